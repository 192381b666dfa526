/*
 * Runs one search in the Kolfen library and hands back its answer as a string. A replacement
 * function, kept in a single static object, takes over the whole call when one is installed.
 * Otherwise the library is loaded, its entry found by name, the request passed as UTF-8 and the
 * answer read from a UTF-16 buffer. A nonzero result becomes a message, which has to be asked of
 * the same library while it is still loaded.
 */
#include "core/lookup/ricerca_qor.h"

#include "api/kolfen_api.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include <vector>

namespace core {

namespace {

TChiamataRicerca& chiamataInstallata()
{
    static TChiamataRicerca chiamata;
    return chiamata;
}

// What the user reads when the library could not carry the search out: why the archive could
// not be opened or failed, in the archive's words; any other failure as the library's, with
// its reason when it gives one.
QString MotivoRicercaFallita(os::Library& lib, int32_t esito)
{
    QString motivo;
    // The reason is optional: when the entry is not found, motivo stays empty and the caller gets
    // the general text.
    if (auto ultimo = reinterpret_cast<KolfenUltimoErroreFn>(lib.function("KolfenUltimoErrore"))) {
        std::vector<char16_t> testo(kKolfenCapacitaErrore, u'\0');
        ultimo(testo.data(), kKolfenCapacitaErrore);
        // fromUtf16 without a length reads up to a zero, so the last unit is forced to zero even
        // if the buffer was filled.
        testo.back() = u'\0';
        motivo = QString::fromUtf16(testo.data());
    }
    const bool dellArchivio =
        esito == kKolfenArchivioNonConnesso || esito == kKolfenErroreArchivio;
    if (dellArchivio && !motivo.isEmpty())
        return motivo;
    QString m = QStringLiteral("Errore nell'accesso alla DLL Kolfen");
    if (!motivo.isEmpty())
        m += QLatin1Char('\n') + motivo;
    return m;
}

} // namespace

TChiamataRicerca InstallaChiamataRicerca(TChiamataRicerca chiamata)
{
    TChiamataRicerca prima = std::move(chiamataInstallata());
    // Follows the move at once, because a moved-from std::function has no defined content.
    chiamataInstallata() = std::move(chiamata);
    return prima;
}

QString ChiamaRicercaQor(int utente, quintptr finestra, const QString& richiesta,
                         TAvvisiKolfen avvisi)
{
    if (const TChiamataRicerca& installata = chiamataInstallata())
        return installata(utente, finestra, richiesta, avvisi);
    os::Library lib(QStringLiteral("Kolfen"));
    if (!lib.load()) {
        if (avvisi == TAvvisiKolfen::DataModule)
            ui::prompts().warning(QStringLiteral("Attenzione: file \"Kolfen.dll\" mancante"));
        else if (avvisi == TAvvisiKolfen::Comuni)
            ui::prompts().error(QStringLiteral("Non trovato file \"Kolfen.dll\""));
        return {};
    }
    auto fn = reinterpret_cast<ShowQorRicercheFormYFn>(lib.function("ShowQorRicercheFormY"));
    if (!fn) {
        if (avvisi == TAvvisiKolfen::DataModule)
            ui::prompts().warning(QStringLiteral("Attenzione: funzione \"ShowQorRicercheFormY\" "
                                                 "non trovata nel file \"Kolfen.dll\""));
        else if (avvisi == TAvvisiKolfen::Comuni)
            ui::prompts().error(QStringLiteral("Non trovata funzione \"ShowQorRicercheFormY\" "
                                               "all'interno del fiel \"Kolfen.dll\""));
        return {};
    }
    std::vector<char16_t> risposta(kKolfenCapacitaRisposta, u'\0');
    // Kept in a local so that the pointer from constData stays valid throughout the call.
    const QByteArray testo = richiesta.toUtf8();
    const int32_t esito = fn(utente, static_cast<intptr_t>(finestra), testo.constData(),
                             risposta.data(), kKolfenCapacitaRisposta);
    if (esito != 0) {
        ui::prompts().error(MotivoRicercaFallita(lib, esito));
        return {};
    }
    // Ends the text here at the latest, as in MotivoRicercaFallita.
    risposta.back() = u'\0';
    return QString::fromUtf16(risposta.data());
}

} // namespace core
