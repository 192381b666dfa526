#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace os {

// The one way the system writes a file: beside its final name, swapped in whole by commit().
// A reader never sees half of it, a write that fails or is dropped leaves the old file as it
// was, and where nothing can be written beside the file nothing is written at all.
//
// A full disk may take only part of a write, or refuse the last buffered bytes at the close:
// every byte handed to the file is accounted for, and commit() swaps the file in only when all
// of them reached it and the file is on the disk; the folder is synced after the swap.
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

    // Puts the file in place of the old one. False, the old file as it was and the reason in
    // errorString(), when any byte written did not reach the file or the file could not be
    // synced; false also when the folder could not be synced after the swap (the new file is
    // then in place, but the disk is not to be trusted). Hides QSaveFile::commit: call it on
    // an AtomicFile.
    bool commit();

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    Access access_;
    bool incompleto_ = false;
};

// All of `data` written to `path` through an AtomicFile. False, with the reason in `error`,
// when it could not be; the old file is then as it was.
bool writeAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                     AtomicFile::Access access = AtomicFile::Access::Default);

} // namespace os
