#pragma once

// The end of a process that holds embedded archives.
//
// A program may end from code that is not its own: Qt's X11 platform calls exit(1) when the
// display connection breaks, from inside whatever the windows were doing. The exit handlers
// then reach the engine's own shutdown, which unloading its plugins starts: it runs on the
// exiting thread with no time limit, while the engine's background threads are still at work
// and the process's static objects are being destroyed around them, and it can stay spinning
// for ever with the archive files held. A process whose owner asks for it therefore shuts the
// engine down itself, first thing at exit: every attachment rolled back and detached within a
// time limit, the engine's threads stopped while everything they use still exists. Whatever
// is stuck after that, the process still ends a few seconds later, with the code exit was
// given, and a signal to end (SIGTERM, Ctrl+C) ends it at once from then on.

namespace db {

// Asked once by the module that owns the process's windows (the host program, the library's
// entries). Harmless to ask again. The module stays loaded from then on, since its code runs
// at exit.
void shutDownEngineAtExit();

// Shuts the engine down as at exit and ends the process at once with `status`, running no
// further exit handler: for a thread of the program that finds the thread which should end it
// held elsewhere (inside the engine, say), while the rest of the program goes on around it.
[[noreturn]] void endProcessNow(int status);

namespace detail {
// Called after each attachment is made: modules the engine loaded since then (its plugins)
// run their exit handlers before ours unless ours is registered again after them.
void engineModulesMayHaveChanged();
} // namespace detail

} // namespace db
