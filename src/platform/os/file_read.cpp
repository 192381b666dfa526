/*
 * Reads a whole regular file into memory under a size limit, with Italian messages for failures.
 * The file is opened first and then examined through its descriptor, so the type and size checks
 * concern the very file that is read. The limit is tested against the stated size and again while
 * reading, since the two can differ.
 */
#include "platform/os/file_read.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QString Reason(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("il file non esiste");
    case EACCES:
    case EPERM:
        return QStringLiteral("accesso negato");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

QString Size(qint64 bytes)
{
    constexpr qint64 mega = 1024 * 1024;
    // Only whole megabytes are shortened: 5242880 gives "5 MB", 1500000 stays "1500000 byte".
    if (bytes >= mega && bytes % mega == 0)
        return QStringLiteral("%1 MB").arg(bytes / mega);
    return QStringLiteral("%1 byte").arg(bytes);
}

} // namespace

bool isRegularFile(const QString& path)
{
    struct stat st = {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error)
{
    bytes.clear();
    error.clear();
    if (path.isEmpty()) {
        error = QStringLiteral("nome del file non indicato");
        return false;
    }
    // Without waiting: a pipe opened for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    // Closes the descriptor on each return below. Error texts are built before it runs, so close()
    // cannot disturb the errno they report.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        error = Reason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? QStringLiteral("è una cartella, non un file")
                                    : QStringLiteral("non è un file ordinario");
        return false;
    }
    const QString tooLarge =
        QStringLiteral("il file supera la dimensione massima di %1").arg(Size(maxBytes));
    if (st.st_size > maxBytes) {
        error = tooLarge;
        return false;
    }
    // The file may grow while it is read: never more than the limit and one byte.
    QByteArray read;
    // The spare byte lets an unchanged file end without growing the buffer: 10 bytes fill 10 of
    // 11, and the next read returns 0.
    read.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == read.size()) {
            // A full buffer is not the end of the file. With a limit of 1000 the buffer stops at
            // 1001 bytes, and filling it proves the file too large. Otherwise the new size exceeds
            // `have`, so read() is not asked for zero bytes, which would look like the end.
            if (have > maxBytes) {
                error = tooLarge;
                return false;
            }
            read.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, have * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, read.data() + have, static_cast<size_t>(read.size() - have));
        if (n < 0) {
            // A signal interrupted the read before any byte arrived; it is simply tried again.
            if (errno == EINTR)
                continue;
            error = Reason(errno);
            return false;
        }
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxBytes) {
        error = tooLarge;
        return false;
    }
    read.truncate(have);
    // The caller's array is filled only here, so it stays empty after a failure.
    bytes = std::move(read);
    return true;
}

} // namespace os
