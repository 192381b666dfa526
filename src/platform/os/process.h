#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace os {

// An outside program run with an argument list, never through a shell: no argument is ever
// read as shell syntax, whatever it holds.
struct ProcessOptions
{
    // Milliseconds to wait for the program; 0 or less waits as long as it takes.
    int timeoutMs = 0;
    // Variables added to (or replacing those of) the caller's environment, "NAME=value".
    QStringList environment;
};

struct ProcessResult
{
    bool started = false;  // false: the program could not be started at all
    bool timedOut = false; // ended by force when the time limit ran out
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QByteArray standardError; // everything it wrote there; its standard output is discarded
};

// Starts the program in a process group of its own, with no input, and waits for it to end.
// While it runs, the caller's event loop keeps turning (windows repaint, timers fire) but user
// input is held back, so nothing the user does can start a second call meanwhile. On a
// time-out the whole group is ended, so that helpers the program started go with it.
ProcessResult runAndWait(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options = {});

// The executable file `name` in `folder`, or empty when there is none there.
QString executableIn(const QString& folder, const QString& name);
// The executable file `name` on the PATH, or empty.
QString executableOnPath(const QString& name);

} // namespace os
