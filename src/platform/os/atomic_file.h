#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace os {

// The one way the system writes a file: beside its final name, swapped in whole by commit().
// A reader never sees half of it, a write that fails or is dropped leaves the old file as it
// was, and where nothing can be written beside the file nothing is written at all.
class AtomicFile : public QSaveFile
{
public:
    enum class Access {
        Default,  // as the process makes its files
        OwnerOnly // readable and writable by the user alone, from the moment it exists
    };
    explicit AtomicFile(const QString& path, Access access = Access::Default);

    // Write only; the access is given to the file aside before anything is written into it.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;

private:
    Access access_;
};

// All of `data` written to `path` through an AtomicFile. False, with the reason in `error`,
// when it could not be; the old file is then as it was.
bool writeAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                     AtomicFile::Access access = AtomicFile::Access::Default);

} // namespace os
