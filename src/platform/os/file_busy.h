#pragma once

#include <QString>

namespace os {

// True when another holder keeps the existing file at `path` busy: it cannot be opened for
// reading, or someone holds an advisory lock on it (a POSIX record lock or a BSD flock, as
// office suites and databases take on the files they have open). A missing file is not busy.
// Only cooperating programs take such locks; a program that merely has the file open is not
// seen, as the platform offers no share modes.
bool fileBusy(const QString& path);

} // namespace os
