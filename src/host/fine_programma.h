#pragma once

// The end of the program when it is asked to end (SIGTERM, Ctrl+C) rather than by the user.

class QCoreApplication;

namespace host {

// Closes every window as when the user closes them (each saves its place and drops its work
// tables) and ends the event loops. Nobody is there to answer: from now on every message is a
// line on the error output instead of a box, and every question takes the answer that writes
// nothing and lets the window close (No), so that the program ends at once and leaves the
// archives free for the next one. A box already waiting takes that answer too. That holds for
// the windows of the libraries it loaded as well. A window in the middle of an edit drops it
// as its cancel would. Every window is asked to close, the modal ones first, the innermost
// first; one whose command waits on a window opened above it, or works letting events run (a
// print under its progress window), closes once that command has returned, never under it; a
// window a command shows after the request closes as cancelled as it shows. The event loops end
// once no window stands (or, should a window refuse, once no command waits any more), with code 0.
void TerminaSuRichiesta(QCoreApplication& app);

} // namespace host
