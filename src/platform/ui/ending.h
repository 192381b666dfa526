#pragma once

// The program has been asked to end (SIGTERM, Ctrl+C) and nobody is there to answer. From then
// on the prompts of every module of the process (the host and each library it loaded keep
// prompts of their own) show nothing, whatever is installed: each text becomes one line
// "velmo: in chiusura: ..." on the error output, and each question takes the answer that writes
// nothing and lets a window close (No, Cancel, no file). The mark is kept on the application
// object, which the modules share.

namespace ui {

// Marks the end; `false` takes the mark away.
void announceEnd(bool ending = true);
bool endAnnounced();

} // namespace ui
