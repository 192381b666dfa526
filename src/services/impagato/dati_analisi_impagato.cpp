/*
 * Holds the statement that finds the clients who paid less than their performed services are
 * worth, and stores its result in G_ANALISIIMPAGATO. Riversa first creates or completes the table,
 * then reads the width of its name column, and last empties and refills it in one transaction. The
 * window runs the same statement for its grid, so a change to its columns must also suit the
 * INSERT built here. Database errors caught along the way become a message in errore and a false
 * result.
 */
#include "services/impagato/dati_analisi_impagato.h"

#include "core/archivio/completa_archivio.h"
#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "platform/db/db.h"

using namespace core;

namespace services {

namespace {

const QString kTabella = QStringLiteral("G_ANALISIIMPAGATO");

} // namespace

// Services and instalments are summed in separate subqueries before they meet the client. Joined
// directly, 3 services and 2 instalments would give 6 rows, counting each service twice and each
// instalment three times. A client with services worth 500 and no instalments has PAGATOTOT 0 and
// DIFF 500; one who paid 500 is left out, as 500<500 is false. Without dated services VALORETOT is
// NULL, the comparison is not true and the client drops out despite the LEFT JOIN.
QStringList IstruzioneAnalisiImpagato()
{
    return {"SELECT",
            "  A.CODICE,",
            "  B.VALORETOT,",
            "  COALESCE(C.PAGATOTOT,0) AS PAGATOTOT,",
            "  (B.VALORETOT-COALESCE(C.PAGATOTOT,0)) AS DIFF,",
            "  A.RAGSOC",
            "FROM",
            "  CLIENTI A",
            "  LEFT JOIN",
            "  (",
            "    SELECT",
            "      A1.CODICEPAZIENTE,",
            "      SUM(A1.PREZZOPRESTAZIONE*A1.QUANTITA) AS VALORETOT",
            "    FROM",
            "      G_ESEGUITO A1",
            "    WHERE",
            "      A1.DATAPRESTAZIONE IS NOT NULL",
            "    GROUP BY",
            "      A1.CODICEPAZIENTE",
            "  ) B ON",
            "  A.CODICE=B.CODICEPAZIENTE",
            "  LEFT JOIN",
            "  (",
            "    SELECT",
            "      A2.CODICECLIENTE,",
            "      SUM(A2.PAGATO) AS PAGATOTOT",
            "    FROM",
            "      G_RATE A2",
            "    GROUP BY",
            "      A2.CODICECLIENTE",
            "  ) C ON",
            "  A.CODICE=C.CODICECLIENTE",
            "WHERE",
            "  COALESCE(C.PAGATOTOT,0)<B.VALORETOT",
            "ORDER BY",
            "  DIFF DESC"};
}

bool TDatiAnalisiImpagato::Riversa(QString& errore)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction catalogo(d, db::TransactionOptions::readOnly());
    {
        // The table is made (or given the columns it lacks) with its codes and names as wide
        // as the register's.
        const auto larghezza = [&](const char* colonna, int altrimenti) {
            const int n = db::columnCharLength(d, catalogo, QStringLiteral("CLIENTI"),
                                               QLatin1String(colonna));
            // A width that cannot be read comes back as zero or less, and the fallback passed by
            // the caller takes its place: 20 for the code, 120 for the name.
            return n > 0 ? n : altrimenti;
        };
        // CODICE is the primary key, so the analysis must give one row per client. The GROUP BY in
        // both its subqueries keeps the joins from repeating a client.
        const QString crea = QStringLiteral("CREATE TABLE G_ANALISIIMPAGATO(\n"
                                            "CODICE VARCHAR(%1) NOT NULL PRIMARY KEY,\n"
                                            "VALORETOT DECIMAL(15,2),\n"
                                            "PAGATOTOT DECIMAL(15,2),\n"
                                            "DIFF DECIMAL(15,2),\n"
                                            "RAGSOC VARCHAR(%2)\n"
                                            ")")
                                 .arg(larghezza("CODICE", 20))
                                 .arg(larghezza("RAGSOC", 120));
        try {
            const core::TEsitoCompletamento esito = core::CompletaArchivio(d, crea);
            // Only the first failed step reaches the user. Nothing has been deleted yet, so the
            // rows of an earlier copy are still there.
            if (!esito.completo()) {
                errore = QStringLiteral("Errore interno durante la creazione della tabella "
                                        "G_ANALISIIMPAGATO:\n") +
                         esito.falliti.first().errore;
                return false;
            }
        } catch (const db::Error& e) {
            errore = QStringLiteral("Errore interno durante la creazione della tabella "
                                    "G_ANALISIIMPAGATO:\n") +
                     core::TestoErroreArchivio(e);
            return false;
        }
    }
    // The names are cut to the table's own column, which an older table may have narrower.
    const int ragsoc = db::columnCharLength(d, catalogo, kTabella, QStringLiteral("RAGSOC"));
    // With a column 60 wide the last item becomes SUBSTRING(RAGSOC FROM 1 FOR 60); with no known
    // width the name is copied whole. The items selected must stay in the order of the columns
    // named above them.
    QStringList inserisci{"INSERT INTO G_ANALISIIMPAGATO(",
                          "  CODICE,",
                          "  VALORETOT,",
                          "  PAGATOTOT,",
                          "  DIFF,",
                          "  RAGSOC",
                          ")",
                          "SELECT",
                          "  CODICE,",
                          "  VALORETOT,",
                          "  PAGATOTOT,",
                          "  DIFF,",
                          ragsoc > 0
                              ? QStringLiteral("  SUBSTRING(RAGSOC FROM 1 FOR %1)").arg(ragsoc)
                              : QStringLiteral("  RAGSOC"),
                          "FROM",
                          "  ("};
    // The analysis goes in whole as a derived table, which is why the outer SELECT can use its
    // column names. Its ORDER BY does not last: a table keeps no row order, so a reader who wants
    // the largest debts first must sort by DIFF again.
    for (const QString& riga : IstruzioneAnalisiImpagato())
        inserisci << QStringLiteral("    ") + riga;
    inserisci << QStringLiteral("  )");
    // Tells the handler which step failed. It is still false if the transaction or the DELETE
    // fails, and true if the INSERT or the commit does.
    bool svuotata = false;
    try {
        // One transaction of its own, begun now: the analysis as the archive computes it at
        // this moment replaces the old rows, or nothing changes.
        db::Transaction tr(d, db::TransactionOptions::main());
        db::Query q(d, tr);
        q.setSql(QStringLiteral("DELETE FROM G_ANALISIIMPAGATO"));
        q.execute();
        svuotata = true;
        q.setSql(inserisci);
        q.execute();
        // An error in either statement jumps past this line, so the DELETE is not committed
        // without the new rows.
        tr.commit();
    } catch (const db::Error& e) {
        errore = (svuotata ? QStringLiteral("Errore interno durante il riversamento dati nella "
                                            "tabella G_ANALISIIMPAGATO:\n")
                           : QStringLiteral("Errore interno durante l'azzeramento della tabella "
                                            "G_ANALISIIMPAGATO:\n")) +
                 core::TestoErroreArchivio(e);
        return false;
    }
    return true;
}

} // namespace services
