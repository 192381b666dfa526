/*
 * Copies the mode bits of a file, found by path, onto another that is already open.
 */
#include "platform/os/file_mode.h"

#include <QFile>
#include <QFileDevice>

#include <sys/stat.h>

namespace os {

bool copyPermissions(const QString& source, QFileDevice& target)
{
    struct stat st = {};
    const QByteArray nome = QFile::encodeName(source);
    if (::stat(nome.constData(), &st) != 0)
        return false;
    const int fd = target.handle();
    // The mask drops the file type but keeps the set-ID and sticky bits; an unopened target has
    // handle -1.
    return fd >= 0 && ::fchmod(fd, st.st_mode & 07777) == 0;
}

} // namespace os
