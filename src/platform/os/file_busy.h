#pragma once

#include <QString>
#include <QStringList>

namespace os {

// True when another holder keeps the existing file at `path` busy: it cannot be read, or
// someone holds an advisory lock on it (a POSIX record lock or a BSD flock, as office suites
// and databases take on the files they have open). A missing file is not busy. Only
// cooperating programs take such locks; a program that merely has the file open is not seen,
// as the platform offers no share modes.
// The file is never opened here: closing a descriptor of a file would drop every POSIX lock
// this process holds on it (a host's own database, for example). The kernel's table of locks
// is read instead, by device and inode.
bool fileBusy(const QString& path);

// The names of the programs other than this one that hold a lock on the file, as the system
// knows them (empty when none, or when the holder cannot be seen).
QStringList fileLockHolders(const QString& path);

} // namespace os
