/*
 * Runs an outside program to its end or its time limit and reports how it ended. The wait uses an
 * event loop when the caller has an application object, and blocks otherwise. Both ways then meet
 * in one place that ends the group if needed and fills the result.
 */
#include "platform/os/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace os {

namespace {

// The negative number addresses the whole group, which works because the child made itself group
// leader under its own pid. The check matters: with pid 0 the signal would go to the caller's own
// group. The last wait, at most 5 seconds, lets QProcess collect the ended child.
void endGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

ProcessResult runAndWait(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options)
{
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!options.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& pair : options.environment) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            // Entries without "=" or with nothing before it are skipped. Only the first "="
            // splits, so "A=b=c" sets A to "b=c".
            if (eq > 0)
                env.insert(pair.left(eq), pair.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
    }
    // A group of its own: a time-out ends the program's helpers too, and a signal meant for
    // the caller's group does not reach it.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    process.start();
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;

    bool finished = false;
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (options.timeoutMs > 0)
            limit.start(options.timeoutMs);
        // A very short program may have ended before the signal was connected; the loop would then
        // wait for a signal already gone.
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        else
            finished = true;
    } else {
        finished = process.waitForFinished(options.timeoutMs > 0 ? options.timeoutMs : -1);
    }

    // A program that ended just as the limit ran out is not running any more, and keeps its own
    // exit code.
    if (!finished && process.state() != QProcess::NotRunning) {
        result.timedOut = true;
        endGroup(process);
    }
    result.standardError = process.readAllStandardError();
    result.crashed = !result.timedOut && process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.timedOut || result.crashed ? -1 : process.exitCode();
    return result;
}

QString executableIn(const QString& folder, const QString& name)
{
    // Without this an empty folder would mean the root folder, "/name".
    if (folder.isEmpty())
        return {};
    const QFileInfo info(QDir::cleanPath(folder + QLatin1Char('/') + name));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString executableOnPath(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace os
