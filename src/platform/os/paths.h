#pragma once

#include <QString>

namespace os {

// The folder of the running host executable, always ending with '/'. The environment
// variable VELMO_BASE overrides it (tests, packaging, `make run`).
QString baseFolder();

// A stored path (possibly written with backslashes, as the archives keep them) as a native
// path of this machine. A Windows network path \\server\share\rest is looked for where such
// shares are mounted here: <VELMO_RETE>/server/share/rest, with VELMO_RETE "/mnt" unless the
// environment says otherwise.
QString nativePath(const QString& stored);

// Joins a folder and a name, putting exactly one separator between them.
QString joinPath(const QString& folder, const QString& name);

} // namespace os
