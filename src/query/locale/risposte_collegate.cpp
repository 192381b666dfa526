/*
 * Runs a stored query and the steps chained after it, one by one on a single engine, and leaves
 * the last answer as the linked file. Each turn loads a definition by its key, runs it, writes the
 * step's answer, then takes the next key from that same definition. The chain ends well when no
 * further key is named; an empty definition, a failed run, a repeated key or too many steps end it
 * with a message in errore.
 */
#include "query/locale/risposte_collegate.h"

#include "platform/localsql/sql_locale.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "query/locale/motore_locale.h"
#include "query/storico/catena.h"

#include <QDir>
#include <QSet>

namespace query {

QString NomeRispostaCollegata(int codice)
{
    // Written without a thousands separator: the four characters the engine reads back then
    // name the file for every code up to 9999.
    if (codice < 1 || codice > 9999)
        return {};
    return QStringLiteral("%1.DB").arg(codice, 4, 10, QLatin1Char('0'));
}

bool OttieniUltimaRispostaLocale(const TArchivioStorico& storico, int codice,
                                 const QString& cartellaDati, const QString& cartellaScratch,
                                 const QString& cartellaTemporanea,
                                 const QString& cartellaCollegate, QString& errore)
{
    const QString nomeRisposta = NomeRispostaCollegata(codice);
    TQueryCatalogo q;
    if (nomeRisposta.isEmpty() || !storico.LeggiCatalogo(codice, q, errore))
        return false;
    // An empty path means the data folder, and a relative one is taken below it. The test for a
    // colon keeps a path with a drive letter as it stands even where QDir does not count it as
    // absolute.
    QString percorso = os::nativePath(q.Percorso.trimmed());
    if (percorso.isEmpty())
        percorso = cartellaDati;
    else if (!q.Percorso.contains(QLatin1Char(':')) && !QDir::isAbsolutePath(percorso))
        percorso = os::joinPath(cartellaDati, percorso);
    try {
        TAreaLavoroLocale area(cartellaScratch);
        TFunzQuerForm motore(percorso, q.Tabella, cartellaDati, area, cartellaTemporanea);
        TChiaveStorico chiave{kCodice1Catalogo, static_cast<double>(codice)};
        QSet<double> visti{chiave.Codice2};
        for (int passo = 0;; ++passo) {
            const TDefinizione d = storico.RecuperaInterrogazione(chiave);
            if (d.isEmpty()) {
                errore = QStringLiteral("Attenzione: la query memorizzata %1 non ha righe nello "
                                        "storico interrogazioni.")
                             .arg(codice);
                return false;
            }
            // A lock row followed by anything but a chain marker starts a further segment.
            bool blocco = false, segmentata = false;
            for (const TRigaDefinizione& r : d) {
                if (r.Mostra == RigaBlocco)
                    blocco = true;
                else if (blocco && r.Mostra != RigaQueryCollegata)
                    segmentata = true;
            }
            // Set before the run: from step 1 on, the definition reads the answer of the step
            // before instead of the starting table.
            motore.PassoCorrente = passo;
            motore.DimenticaTracciati();
            if (!motore.EseguiInterrogazione(d, segmentata)) {
                errore = QStringLiteral("Errore in esecuzione della query collegata");
                return false;
            }
            // Written before the chain moves on, because the next step queries this table.
            localsql::writeTable(motore.Risposta(), area.CartellaPassi(),
                                 NomeRispostaPasso(passo));
            const double successiva = ChiaveSuccessiva(d);
            if (successiva <= 0) {
                // Reached only at the end of the chain, so a failure in an earlier step leaves the
                // linked file untouched.
                localsql::writeTable(motore.Risposta(), cartellaCollegate, nomeRisposta);
                return true;
            }
            // With passo counting from 0, the base query and up to kPassoMassimo steps after it
            // may run. A key already in visti would lead round the same definitions without end.
            if (visti.contains(successiva) || passo + 1 > kPassoMassimo) {
                errore = QStringLiteral("Attenzione: la catena della query memorizzata %1 torna "
                                        "su se stessa o supera le %2 query successive.")
                             .arg(codice)
                             .arg(kPassoMassimo);
                return false;
            }
            visti.insert(successiva);
            chiave = {kCodice1Passo, successiva};
        }
    } catch (const localtables::Error& e) {
        errore = e.message();
        return false;
    }
}

} // namespace query
