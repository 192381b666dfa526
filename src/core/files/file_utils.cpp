/*
 * Answers questions about stored paths and copies, deletes or renames the files behind them,
 * turning paths into their native form first. Copying is the base for renaming: the new name is
 * written first, and the original is deleted only once that copy is committed.
 */
#include "core/files/file_utils.h"

#include "platform/os/atomic_file.h"
#include "platform/os/file_busy.h"
#include "platform/os/file_mode.h"
#include "platform/os/paths.h"

#include <QFile>
#include <QFileInfo>

namespace core {

bool TDirectory::Esiste(const QString& Cartella)
{
    return !Cartella.isEmpty() && QFileInfo(os::nativePath(Cartella)).isDir();
}

bool TFile::Esiste(const QString& Percorso)
{
    return !Percorso.isEmpty() && QFileInfo(os::nativePath(Percorso)).isFile();
}

namespace {

bool copia(const QString& origine, const QString& destinazione)
{
    QFile sorgente(os::nativePath(origine));
    if (!QFileInfo(sorgente).isFile() || !sorgente.open(QIODevice::ReadOnly))
        return false;
    os::AtomicFile destino(os::nativePath(destinazione));
    if (!destino.open())
        return false;
    // The copy is as private as its source: an archive readable by its owner alone stays so.
    if (!os::copyPermissions(sorgente.fileName(), destino))
        return false;
    char blocco[64 * 1024];
    for (;;) {
        const qint64 letti = sorgente.read(blocco, sizeof blocco);
        if (letti < 0)
            return false; // the unfinished copy is discarded with `destino`
        if (letti == 0)
            break;
        // A short write counts as a failure, so a full disk ends here and commit is not reached.
        if (destino.write(blocco, letti) != letti)
            return false;
    }
    return destino.commit();
}

} // namespace

bool TFile::Copia(const QString& Origine, const QString& Destinazione)
{
    return copia(Origine, Destinazione);
}

void TFile::Elimina(const QString& Percorso)
{
    const QString nativo = os::nativePath(Percorso);
    // isFile follows links, so a link whose target is gone passes only the isSymLink test.
    if (QFileInfo(nativo).isFile() || QFileInfo(nativo).isSymLink())
        QFile::remove(nativo);
}

bool TFile::Rinomina(const QString& Percorso, const QString& NuovoNome)
{
    if (NuovoNome.isEmpty() || NuovoNome.contains(QLatin1Char('/')) ||
        NuovoNome.contains(QLatin1Char('\\')) || NuovoNome == QLatin1String(".") ||
        NuovoNome == QLatin1String(".."))
        return false;
    const QFileInfo info(os::nativePath(Percorso));
    // Where the file system ignores case both names are one file, and copying then deleting would
    // lose it. So "dati.csv" to "DATI.CSV" answers true with nothing done.
    if (info.fileName().toUpper() == NuovoNome.toUpper())
        return true;
    const QString nuovo = os::joinPath(info.path(), NuovoNome);
    if (!copia(info.filePath(), nuovo))
        return false;
    // Elimina reports nothing, so true means that the copy exists, not that the original is gone.
    Elimina(info.filePath());
    return true;
}

bool TFile::InUso(const QString& Percorso)
{
    return os::fileBusy(os::nativePath(Percorso));
}

} // namespace core
