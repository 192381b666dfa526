#pragma once

#include <QString>

namespace core {

// File-system checks and operations on stored paths (backslashes are accepted).

class TDirectory
{
public:
    TDirectory() = delete;
    static bool Esiste(const QString& Cartella);
};

class TFile
{
public:
    TFile() = delete;

    // A regular file (not a folder) at Percorso.
    static bool Esiste(const QString& Percorso);
    // Copies the file, replacing the target; the copy has the source's permissions. A failure
    // leaves the target as it was (the copy is written beside it and takes its place only when
    // complete) and answers false.
    static bool Copia(const QString& Origine, const QString& Destinazione);
    // Deletes the file; a failure is not reported.
    static void Elimina(const QString& Percorso);
    // Gives the file the name NuovoNome (a name without folder) in its folder, by copy and
    // delete, when its name differs from NuovoNome regardless of case. Answers false, keeping
    // the original, when the copy fails or NuovoNome names a folder; true otherwise.
    static bool Rinomina(const QString& Percorso, const QString& NuovoNome);
    // Whether another holder keeps the file busy: it cannot be opened for reading or holds an
    // advisory lock on it. A missing file is not in use.
    static bool InUso(const QString& Percorso);
};

} // namespace core
