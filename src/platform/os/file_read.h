#pragma once

// Reading a whole file that the program was handed by name (a print project or job, an INI
// file, a clipboard file, a memo file). A name may point anywhere: at a device that never
// ends (/dev/zero), at a pipe that blocks until someone writes, at a folder. Only a regular
// file is read, and only up to a size the caller sets.

#include <QByteArray>
#include <QString>

namespace os {

// The size limit of the text documents the program reads by name: projects, jobs, INI files,
// the clipboard.
constexpr qint64 kMaxDocumentBytes = 64LL * 1024 * 1024;

// Reads the whole file at `path` (links followed) into `bytes` when it is a regular file of at
// most `maxBytes` bytes. Otherwise answers false with the Italian reason in `error` (the file
// is missing or unreadable, it is a device, a pipe or a folder, it is larger than the limit);
// nothing else is read. Opening never waits for a pipe's writer.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error);

// Whether `path` (links followed) names a regular file.
bool isRegularFile(const QString& path);

} // namespace os
