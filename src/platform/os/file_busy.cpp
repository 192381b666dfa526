/*
 * Finds who holds locks on a file by matching its device and inode against the kernel's lock
 * table. One lookup serves both questions: whether the file is busy, and which programs hold it.
 * The second turns process numbers into names through /proc.
 */
#include "platform/os/file_busy.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace os {

namespace {

struct Holder
{
    qint64 pid; // -1 for locks of an open file description, which name no process
};

// The locks the kernel lists for the file's device and inode.
std::optional<std::vector<Holder>> locksOn(const QString& path)
{
    // A missing result means the lookup itself failed; an empty list means no lock was found.
    struct stat st = {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0)
        return std::nullopt;

    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Lines read "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters are marked "->".
    const QByteArray want = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(static_cast<qulonglong>(st.st_ino));
    std::vector<Holder> out;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // The arrow of a waiter shifts the later fields by one, and a waiter holds nothing yet.
        // The size test also drops the empty piece after the last newline.
        if (f.size() < 6 || f.contains("->"))
            continue;
        // Device numbers are two-digit hex and the inode is decimal: major 8, minor 1, inode 5678
        // gives 08:01:5678.
        if (f.at(5).toLower() != want.toLower())
            continue;
        bool ok = false;
        const qint64 pid = f.at(4).toLongLong(&ok);
        out.push_back({ok ? pid : -1});
    }
    return out;
}

} // namespace

bool fileBusy(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return true;
    const auto locks = locksOn(path);
    // When the lock table cannot be read the answer is false, the same as for no locks.
    return locks && !locks->empty();
}

QStringList fileLockHolders(const QString& path)
{
    QStringList out;
    const auto locks = locksOn(path);
    if (!locks)
        return out;
    const qint64 self = ::getpid();
    for (const Holder& h : *locks) {
        // Locks without a process number have no /proc entry to name them.
        if (h.pid <= 0 || h.pid == self)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(h.pid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString nome = QString::fromLocal8Bit(comm.readAll()).trimmed();
        // A program with several locks, or several processes of one name, is listed once.
        if (!nome.isEmpty() && !out.contains(nome))
            out << nome;
    }
    return out;
}

} // namespace os
