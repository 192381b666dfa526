#pragma once

namespace core {

// Puts the core's dialogs behind the seams the engine reaches them through: the two-field
// question for the computer and disk of an archive (connect routine) and the progress window
// of long jobs. Each library's entries call it; the engine itself opens no window, so it runs
// and is tested without one. Installs once; later calls change nothing.
void InstallaDialoghiMotore();

} // namespace core
