#include "platform/os/atomic_file.h"

#include <sys/stat.h>

namespace os {

AtomicFile::AtomicFile(const QString& path, Access access) : QSaveFile(path), access_(access)
{
    setDirectWriteFallback(false);
}

bool AtomicFile::open(OpenMode mode)
{
    if (!QSaveFile::open(mode))
        return false;
    if (access_ == Access::OwnerOnly && ::fchmod(handle(), S_IRUSR | S_IWUSR) != 0) {
        cancelWriting();
        setErrorString(QStringLiteral("cannot make the file private"));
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
        f.cancelWriting();
    }
    return ok;
}

} // namespace os
