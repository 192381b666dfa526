/*
 * Gives the base folder with its closing slash, and maps stored paths, network shares included,
 * onto this machine's file system. Two environment variables steer it and are read again at each
 * call.
 */
#include "platform/os/percorsi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace os {

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object (a host that is not a Qt program): ask the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString baseFolder()
{
    const QString over = qEnvironmentVariable("VELMO_BASE");
    // A relative override is resolved against the working folder: in /srv, "x/../dati" gives
    // /srv/dati/.
    if (!over.isEmpty())
        return withSlash(QDir::cleanPath(QDir(over).absolutePath()));
    return withSlash(executableFolder());
}

QString nativePath(const QString& stored)
{
    QString p = stored;
    const bool rete = p.startsWith(QStringLiteral("\\\\"));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rete) {
        QString radice = qEnvironmentVariable("VELMO_RETE", QStringLiteral("/mnt"));
        // Closing slashes are cut because the remaining path starts with one; a root of "/"
        // becomes empty and \\srv\dati gives /srv/dati.
        while (radice.endsWith(QLatin1Char('/')))
            radice.chop(1);
        p = radice + p.mid(1);
    }
    return p;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    QString f = nativePath(folder);
    QString n = name;
    while (n.startsWith(QLatin1Char('/')) || n.startsWith(QLatin1Char('\\')))
        n.remove(0, 1);
    return withSlash(f) + n;
}

} // namespace os
