/*
 * Computes a document's taxable amounts, VAT and grand total from its lines and header, then
 * writes them back to the header row. CalcolaImportiTotali reads the line sum first, then the
 * header, and branches on TIPOIVA: no VAT, one rate for everything, or up to three rates grouped
 * from the lines. Reads and the final UPDATE share the main transaction, so line changes still
 * pending there count in the totals.
 */
#include "documents/engine/documenti.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "platform/ui/prompts.h"

#include <vector>

namespace documents {

namespace {

// One row of the per-rate query: a VAT rate and the sum of the line amounts that carry it.
struct GruppoAliquota
{
    long double aliquota;
    long double imponibile;
};

// A rate as the user reads it: "22", "5,5".
QString TestoAliquota(long double aliquota)
{
    // The zero loop stops at the decimal point, so whole tens survive: 10 goes from "10.00" to
    // "10." to "10" and ends as "10%", while 5.5 ends as "5,5%".
    QString t = QString::number(static_cast<double>(R2(aliquota)), 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t.replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

// A null instead of a non-positive amount leaves unused slots empty and clears what an earlier
// calculation stored there.
QVariant ValoreOppureNull(long double valore)
{
    return ImportoPositivo(valore) ? QVariant(static_cast<double>(R2(valore))) : QVariant();
}

} // namespace

// Widening the price first makes the product run in long double, with a single rounding at the
// end: 19.99 times 3 gives 59.97.
double ImportoRiga(double prezzoUnitario, double quantita)
{
    return static_cast<double>(R2(static_cast<long double>(prezzoUnitario) * quantita));
}

// False has two meanings: with messaggio filled, the document has too many rates and nothing was
// shown to the user; with messaggio empty, a database error was already shown here. Without
// commit, the totals stay pending until the owner of the shared transaction commits.
bool CalcolaImportiTotali(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                          QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true; // no such document: nothing to total
    db::Database& d = ctx.IBDatabase1;
    Istruzione scrivi;
    try {
        db::Transaction& t = TransazionePrincipale(ctx);
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("SELECT SUM(COALESCE(IMPORTO,0)) AS TOT_IMPORTI"),
                             QStringLiteral("FROM ") + s.righe,
                             QStringLiteral("WHERE IDFATTURA=:ID")});
        q.setInt(QStringLiteral("ID"), chiave);
        q.open();
        const long double righe = q.field(0).asDouble();
        q.close();

        q.setSql(QStringList{QStringLiteral("SELECT TIPOIVA,FLAG1,PERCIVA,SPESEAMMINISTRATIVE,"
                                            "ESCLUSIONESPESEAMMINISTRATIVE"),
                             QStringLiteral("FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")});
        q.setInt(QStringLiteral("ID"), chiave);
        q.open();
        const bool esiste = !q.eof();
        // A header without TIPOIVA reads 0, VAT exempt, for the stamp duty as here.
        const int tipoIva = esiste ? q.field(0).asInt() : 0;
        const long double bollo = esiste ? q.field(1).asDouble() : 0;
        const long double percIva = esiste ? q.field(2).asDouble() : 0;
        // The expenses count unless the exclusion flag is exactly 1.
        const long double spese = esiste && q.field(4).asInt() != 1
                                      ? static_cast<long double>(q.field(3).asDouble())
                                      : 0;
        q.close();

        long double iva = 0, totale = 0;
        long double imponibile[3] = {0, 0, 0}, aliquota[3] = {0, 0, 0}, imposta[3] = {0, 0, 0};
        if (tipoIva == 0) {
            totale = righe + spese + bollo;
        } else if (tipoIva == 1) {
            iva = R2((righe + spese) * percIva / 100);
            totale = righe + spese + iva + bollo;
        } else if (tipoIva == 2) {
            // The descending order matters: the rate with the largest taxable amount must come
            // first, because slot 0 takes the expenses.
            q.setSql(QStringList{QStringLiteral("SELECT COALESCE(ALIQUOTAIVA,0) AS PERCIVA,"),
                                 QStringLiteral("SUM(COALESCE(IMPORTO,0)) AS IMPONIBILE"),
                                 QStringLiteral("FROM ") + s.righe,
                                 QStringLiteral("WHERE (IDFATTURA=:ID)"),
                                 QStringLiteral("GROUP BY 1"), QStringLiteral("ORDER BY 2 DESC")});
            q.setInt(QStringLiteral("ID"), chiave);
            std::vector<GruppoAliquota> gruppi;
            for (q.open(); !q.eof(); q.next())
                gruppi.push_back({q.field(0).asDouble(), q.field(1).asDouble()});
            q.close();
            if (gruppi.size() > 3) {
                // Lines with no amount (blank separators, or amounts that cancel out) take no
                // slot from a rate that carries one; the document is refused only when a rate
                // with an amount would be left out of the three slots, never totalled short.
                std::erase_if(gruppi,
                              [](const GruppoAliquota& g) { return ImportoNullo(g.imponibile); });
            }
            if (gruppi.size() > 3) {
                QStringList aliquote;
                for (const GruppoAliquota& g : gruppi)
                    aliquote << TestoAliquota(g.aliquota);
                messaggio = QStringLiteral("Attenzione: superato il numero massimo di aliquote "
                                           "gestibili. Il documento ha %1 aliquote IVA (%2), "
                                           "al massimo se ne possono usare tre: i totali non "
                                           "sono stati calcolati.")
                                .arg(gruppi.size())
                                .arg(aliquote.join(QStringLiteral(", ")));
                return false;
            }
            // Tax is rounded rate by rate. With 100 at 22%, 50 at 10%, expenses 10 and duty 2, the
            // slots hold 110 with 24.20 and 50 with 5.00, for a total of 191.20.
            for (size_t k = 0; k < gruppi.size(); ++k) {
                imponibile[k] = gruppi[k].imponibile + (k == 0 ? spese : 0);
                aliquota[k] = gruppi[k].aliquota;
                imposta[k] = R2(imponibile[k] / 100 * aliquota[k]);
            }
            totale = imponibile[0] + imponibile[1] + imponibile[2] + imposta[0] + imposta[1] +
                     imposta[2] + bollo;
        }

        scrivi.sql = QStringList{QStringLiteral("UPDATE %1 SET").arg(s.testata),
                                 QStringLiteral("TOTALEIMPORTI=:TOTALEIMPORTI,"),
                                 QStringLiteral("TOTALEFATTURA=:TOTALEFATTURA"),
                                 QStringLiteral(",IMPORTOIVA=:IMPORTOIVA")};
        scrivi.valori = {{QStringLiteral("ID"), chiave},
                         {QStringLiteral("TOTALEIMPORTI"), static_cast<double>(R2(righe))},
                         {QStringLiteral("TOTALEFATTURA"), static_cast<double>(R2(totale))},
                         {QStringLiteral("IMPORTOIVA"), ValoreOppureNull(iva)}};
        // The two arrays must keep the same order, since c indexes both. Each name, from
        // IMPONIBILE1 to IMPOSTA3, serves as column and as parameter.
        const char* colonne[3] = {"IMPONIBILE", "ALIQUOTA", "IMPOSTA"};
        const long double* valori[3] = {imponibile, aliquota, imposta};
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                const QString nome = QLatin1String(colonne[c]) + QString::number(k + 1);
                scrivi.sql << QStringLiteral(",%1=:%1").arg(nome);
                scrivi.valori.insert(nome, ValoreOppureNull(valori[c][k]));
            }
        }
        scrivi.sql << QStringLiteral("WHERE ID=:ID");
        // Written to be committed, the totals are taken back alone when refused: the rest of
        // the shared transaction's pending work stays for its owner.
        if (commit)
            UnitaDiLavoro(d, t, [&] { scrivi.esegui(d, t); });
        else
            scrivi.esegui(d, t);
        return true;
    } catch (const db::Error& e) {
        ui::prompts().error(
            QStringLiteral(
                "Errore interno durante il calcolo degli imponibili e delle imposte\n") +
            core::TestoErroreArchivio(e));
        return false;
    }
}

} // namespace documents
