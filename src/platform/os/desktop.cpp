/*
 * Forwards requests to open a path or start a program to the installed desktop, or to a built-in
 * one created at first use when none is installed. The built-in one uses Qt's desktop services and
 * detached processes.
 */
#include "platform/os/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace os {

namespace {

class RealDesktop : public Desktop
{
public:
    bool openPath(const QString& path) override
    {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return false;
        // The path is made absolute because a file URL has no current folder to resolve against.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        if (program.isEmpty())
            return false;
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // The detached program reads end of file at once instead of sharing this process's input.
        process.setStandardInputFile(QProcess::nullDevice());
        return process.startDetached();
    }
};

Desktop* installed = nullptr;

Desktop& realDesktop()
{
    static RealDesktop instance;
    return instance;
}

} // namespace

Desktop& Desktop::current()
{
    return installed ? *installed : realDesktop();
}

Desktop* Desktop::install(Desktop* desktop)
{
    // The caller can hand the returned pointer back later to restore it; nullptr means the real
    // desktop was in use.
    Desktop* previous = installed;
    installed = desktop;
    return previous;
}

} // namespace os
