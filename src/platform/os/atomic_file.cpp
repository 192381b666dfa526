#include "platform/os/atomic_file.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QString testoErrno(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// The folder's entry of a renamed file reaches the disk only with the folder itself.
int syncCartella(const QString& file)
{
    const QByteArray cartella = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(cartella.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int esito = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        esito = errno;
    ::close(fd);
    return esito;
}

} // namespace

AtomicFile::AtomicFile(const QString& path, Access access) : QSaveFile(path), access_(access)
{
    setDirectWriteFallback(false);
}

bool AtomicFile::open(OpenMode mode)
{
    incompleto_ = false;
    if (!QSaveFile::open(mode))
        return false;
    if (access_ == Access::OwnerOnly && ::fchmod(handle(), S_IRUSR | S_IWUSR) != 0) {
        cancelWriting();
        setErrorString(QStringLiteral("cannot make the file private"));
        return false;
    }
    return true;
}

qint64 AtomicFile::writeData(const char* data, qint64 len)
{
    if (incompleto_)
        return -1;
    const qint64 scritti = QSaveFile::writeData(data, len);
    // A part taken (a disk filled half way through) is a failed write all the same: the next
    // bytes would land after a gap.
    if (scritti != len)
        incompleto_ = true;
    return scritti;
}

bool AtomicFile::commit()
{
    if (!isOpen())
        return QSaveFile::commit();
    // The buffered tail goes out first, and the file must hold every byte before the swap.
    QString motivo;
    if (incompleto_ || !flush() || error() != QFileDevice::NoError) {
        motivo = errorString().isEmpty() || error() == QFileDevice::NoError
                     ? QStringLiteral("the file was written only in part")
                     : errorString();
    } else if (::fsync(handle()) != 0 && errno != EINVAL && errno != EROFS) {
        motivo = testoErrno(errno);
    }
    if (!motivo.isEmpty()) {
        cancelWriting();
        QSaveFile::commit(); // drops the file aside; the old one stays as it was
        setErrorString(motivo);
        return false;
    }
    if (!QSaveFile::commit())
        return false;
    if (const int e = syncCartella(fileName()); e != 0) {
        setErrorString(testoErrno(e));
        return false;
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& data, QString* error,
                     AtomicFile::Access access)
{
    AtomicFile f(path, access);
    const bool ok = f.open() && f.write(data) == data.size() && f.commit();
    if (!ok) {
        if (error)
            *error = f.errorString();
        if (f.isOpen())
            f.cancelWriting();
    }
    return ok;
}

} // namespace os
