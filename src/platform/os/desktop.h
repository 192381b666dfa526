#pragma once

#include <QString>
#include <QStringList>

namespace os {

// What the system hands to the desktop and to outside programs without waiting for them: a
// file or folder opened with the program the desktop associates with it, and a program
// started by its path with an argument list. The program installs nothing and gets the real
// desktop; tests install a ScriptedDesktop, which records the calls and starts nothing.
// (A program the caller must wait for runs through runAndWait of process.h.)
class Desktop
{
public:
    virtual ~Desktop() = default;

    // Opens the existing file or folder `path` with the desktop's program for it (a folder in
    // the file browser); false when there is no such file or folder or nothing could open it.
    virtual bool openPath(const QString& path) = 0;
    // Starts the program at `program` with `arguments`, each passed as one argument and never
    // read by a shell, and returns at once, leaving it running; false when it could not start.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    // The installed desktop (the real one until something else is installed).
    static Desktop& current();
    // Installs `desktop` (not owned; nullptr restores the real one) and answers the previous.
    static Desktop* install(Desktop* desktop);
};

// Shortcut for Desktop::current().
inline Desktop& desktop()
{
    return Desktop::current();
}

} // namespace os
