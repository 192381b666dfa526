#pragma once

#include <QString>

namespace core {

// Creates Cartella with any missing parent folders and makes it the library's current folder:
// the folder against which the library resolves relative file names (see
// PercorsoNellaCartellaCorrente). The host's own current folder is left alone: the library
// lives in the host's process, and moving the process's folder under the host's feet would
// change where the host's relative paths point. Throws ErroreUtente when the folder cannot be
// created.
void CambiaDirectoryCorrente(const QString& Cartella);

// The library's current folder: the last one set by CambiaDirectoryCorrente, else the
// process's current folder. Always absolute.
QString CartellaCorrente();

// A relative file name resolved against CartellaCorrente(); an absolute path is returned as it
// is (both made native).
QString PercorsoNellaCartellaCorrente(const QString& Nome);

// The query tool's settings file for a file path: the folder "ini_log_err" beside that file
// holds "marvito.ini" when the folder exists; otherwise the file is "marvito.ini" in the host
// program's folder.
QString PercorsoIniMarvito(const QString& Percorso);

} // namespace core
