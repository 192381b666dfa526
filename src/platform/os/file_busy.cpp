#include "platform/os/file_busy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

bool fileBusy(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;

    const QByteArray nome = QFile::encodeName(path);
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;

    bool busy = false;

    // Record locks of any kind over the whole file; the open-file-description form also sees
    // those of this process. Closing the probe drops this process's own classic record locks
    // on the file, so nothing here may test a file it locks that way itself.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
#ifdef F_OFD_GETLK
    const int cmd = F_OFD_GETLK;
#else
    const int cmd = F_GETLK;
#endif
    if (::fcntl(fd, cmd, &probe) == 0 && probe.l_type != F_UNLCK)
        busy = true;

    // Whole-file locks: take one exclusively without waiting and give it back at once.
    if (!busy) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            busy = errno == EWOULDBLOCK;
        else
            ::flock(fd, LOCK_UN);
    }

    ::close(fd);
    return busy;
}

} // namespace os
