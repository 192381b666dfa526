/*
 * Works out the program's base folder and turns stored Windows-style paths into local ones.
 * Joining passes the folder, but not the name, through the same conversion.
 */
#include "platform/os/paths.h"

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
    if (!over.isEmpty())
        return withSlash(QDir::cleanPath(QDir(over).absolutePath()));
    return withSlash(executableFolder());
}

QString nativePath(const QString& stored)
{
    QString p = stored;
    // Has to be tested before the backslashes are replaced. With the default root, \\srv\dati\a
    // becomes //srv/dati/a, mid(1) drops one slash, and the result is /mnt/srv/dati/a.
    const bool network = p.startsWith(QStringLiteral("\\\\"));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (network) {
        QString root = qEnvironmentVariable("VELMO_RETE", QStringLiteral("/mnt"));
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
        p = root + p.mid(1);
    }
    return p;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    QString f = nativePath(folder);
    QString n = name;
    // Leading separators go, so that folder "a/" and name "/b" give "a/b".
    while (n.startsWith(QLatin1Char('/')) || n.startsWith(QLatin1Char('\\')))
        n.remove(0, 1);
    return withSlash(f) + n;
}

} // namespace os
