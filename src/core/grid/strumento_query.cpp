#include "core/grid/strumento_query.h"

#include "platform/os/library.h"

namespace core {

bool ApriQueryArchivio(const TRichiestaQuery& r, QString& errore)
{
    if (r.Tabella.trimmed().isEmpty()) {
        errore = QStringLiteral("Attenzione: nessuna tabella su cui aprire lo strumento Query");
        return false;
    }
    os::Library lib(QString::fromLatin1(kLibreriaQuery));
    auto entrata =
        lib.load() ? reinterpret_cast<ApriQueryArchivioFn>(lib.function(kEntrataQuery)) : nullptr;
    if (!entrata) {
        errore = QStringLiteral("Attenzione: lo strumento Query non è installato");
        return false;
    }
    if (r.Prepara && !r.Prepara(errore))
        return false;
    const QByteArray tabella = r.Tabella.toUtf8(), archivio = r.Archivio.toUtf8(),
                     bin = r.DirectoryBin.toUtf8(), lavoro = r.DirectoryLavoro.toUtf8(),
                     sezione = r.Sezione.toUtf8(), impostazioni = r.FileImpostazioni.toUtf8();
    entrata(tabella.constData(), archivio.constData(), bin.constData(), lavoro.constData(),
            sezione.constData(), r.EseguiSubito ? 1 : 0, impostazioni.constData(), r.Utente);
    return true;
}

} // namespace core
