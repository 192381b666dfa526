/*
 * Turns a quote into entries of the patient's services table, in one transaction.
 * AccettaPreventivo reads the quote's patient and status, has Righe collect its lines into groups,
 * and marks the quote accepted before touching anything else. It then takes the care cycle from
 * Cifre and CicloDiCura, lets undated rows of the same service and tooth grow, and inserts a row
 * for each group that found none. Commit comes last, so the status and the services change
 * together or not at all.
 */
#include "documents/engine/accettazione.h"

#include "documents/engine/documenti.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/locks/transazioni_blocco.h"
#include "platform/db/db.h"

#include <QList>

#include <algorithm>

#include <optional>

namespace documents {

namespace {

// One service on one tooth (or on none) at one price, the quote's lines of it together.
struct Gruppo
{
    // Service and tooth identify the group when matching undated rows; the price only tells groups
    // of the same quote apart.
    QString prestazione;
    QVariant dente; // null: no tooth
    QVariant prezzo;
    long double quantita = 0;
    // Description and tariff level come from the first line that opened the group; later lines add
    // only their quantity.
    QVariant descrizione;
    QVariant livello;
};

// Two missing teeth count as the same, a missing and a given one do not, in step with the IS NOT
// DISTINCT FROM of the UPDATE in AccettaPreventivo. Values are compared as text, so the number 11
// equals the string "11".
bool StessoDente(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

// Only an SQL null becomes a null QVariant. An empty string is not null and keeps its own value,
// which matters to the isNull tests of the two comparisons.
QVariant NullSeVuoto(const db::Field& f)
{
    return f.isNull() ? QVariant() : f.asVariant();
}

// A missing price equals only another missing price, never 0. Given prices go through
// StessiCentesimi instead of ==, since doubles that show the same amount may differ in their last
// bits.
bool StessoPrezzo(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return core::StessiCentesimi(a.toDouble(), b.toDouble());
}

// The lines of the quote whose service is in the price list of the quote's professional, in
// line order, grouped by service, tooth and price: lines at another price stay apart, so
// that every amount the quote asks reaches the services as it stands.
QList<Gruppo> Righe(db::Database& d, db::Transaction& t, const Serie& s, qint64 id,
                    bool soloUrgenti)
{
    db::Query q(d, t);
    // Table names cannot be bound as parameters, so they are spliced in from the Serie; the
    // quote's id is bound.
    QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  A.CODICEPRESTAZIONE, A.DENTE, A.PREZZOUNITARIO, A.QUANTITA,"),
        QStringLiteral("  A.DESCRIZIONE, A.LIVELLOTARIFFA"),
        QStringLiteral("FROM %1 A").arg(s.righe),
        QStringLiteral("INNER JOIN %1 C ON A.IDFATTURA=C.ID").arg(s.testata),
        QStringLiteral("INNER JOIN PRESTAZ B ON"),
        QStringLiteral("  C.CODICEPROFESSIONISTA=B.CODICEPROFESSIONISTA"),
        QStringLiteral("  AND A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE"),
        QStringLiteral("WHERE"),
        QStringLiteral("  A.IDFATTURA=:ID")};
    if (soloUrgenti)
        sql << QStringLiteral("  AND A.URGENTE=1");
    // The order decides which line opens a group, hence the description and level it keeps and the
    // order in which new rows are written.
    sql << QStringLiteral("ORDER BY A.NRIGA");
    q.setSql(sql);
    q.setInt(QStringLiteral("ID"), id);
    QList<Gruppo> gruppi;
    for (q.open(); !q.eof(); q.next()) {
        const QString prestazione = q.field(0).asString();
        QVariant dente = NullSeVuoto(q.field(1));
        QVariant prezzo = NullSeVuoto(q.field(2));
        // A null quantity adds nothing, but its line still opens a group if it is the first of its
        // kind.
        const long double quantita = q.field(3).isNull() ? 0 : q.field(3).asDouble();
        auto it = std::find_if(gruppi.begin(), gruppi.end(), [&](const Gruppo& g) {
            return g.prestazione == prestazione && StessoDente(g.dente, dente) &&
                   StessoPrezzo(g.prezzo, prezzo);
        });
        // Tooth 11 at 50 with quantity 1, again at 50 with quantity 2, then at 60 with quantity 1
        // gives two groups: quantity 3 at 50 and quantity 1 at 60.
        if (it != gruppi.end()) {
            it->quantita += quantita;
            continue;
        }
        gruppi.append({prestazione, dente, prezzo, quantita, NullSeVuoto(q.field(4)),
                       NullSeVuoto(q.field(5))});
    }
    q.close();
    return gruppi;
}

// Reads the patient's highest cycle first, then the figures of that cycle alone. CicloDiCura needs
// nothing more, because earlier cycles play no part in its choice.
TCifreCiclo Cifre(db::Database& d, db::Transaction& t, const QString& paziente)
{
    TCifreCiclo c;
    {
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("SELECT MAX(CICLODICURA) AS CICLODICURA"),
                             QStringLiteral("FROM G_ESEGUITO"),
                             QStringLiteral("WHERE CODICEPAZIENTE=:PAZIENTE")});
        q.setString(QStringLiteral("PAZIENTE"), paziente);
        q.open();
        // MAX without GROUP BY yields a row even for a patient with no services, and that row
        // holds null: it becomes 0, meaning no cycle yet.
        c.ultimo = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt();
        q.close();
    }
    if (c.ultimo <= 0)
        return c;
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT COUNT(*) FROM G_ESEGUITO A1 WHERE A1.CODICEPAZIENTE=:P1"),
        QStringLiteral("   AND A1.CICLODICURA=:C1 AND A1.DATAPRESTAZIONE=CURRENT_DATE)"),
        QStringLiteral("    AS ESEGUITO_OGGI,"),
        QStringLiteral("  (SELECT SUM(A3.PREZZOPRESTAZIONE*A3.QUANTITA) FROM G_ESEGUITO A3"),
        QStringLiteral("   WHERE A3.CODICEPAZIENTE=:P3 AND A3.CICLODICURA=:C3) AS TOT_ESEGUITO,"),
        QStringLiteral("  (SELECT SUM(A4.PAGATO) FROM G_RATE A4"),
        QStringLiteral("   WHERE A4.CODICECLIENTE=:P4 AND A4.CICLODICURA=:C4) AS TOT_PAGATO,"),
        QStringLiteral("  (SELECT COUNT(*) FROM G_ESEGUITO A2 WHERE A2.CODICEPAZIENTE=:P2"),
        QStringLiteral("   AND A2.CICLODICURA=:C2 AND A2.DATAPRESTAZIONE IS NOT NULL)"),
        QStringLiteral("    AS TOT_PRESTAZIONI"), QStringLiteral("FROM RDB$DATABASE")});
    // Each subquery has its own numbered pair of parameters, all bound to the same patient and
    // cycle.
    for (const char* n : {"1", "2", "3", "4"}) {
        q.setString(QStringLiteral("P") + QLatin1String(n), paziente);
        q.setInt(QStringLiteral("C") + QLatin1String(n), c.ultimo);
    }
    q.open();
    // SUM gives null when there are no rows to add, as for a cycle without payments; that counts
    // as 0. The two COUNT columns are never null and are read directly.
    const auto centesimi = [&q](int i) {
        return q.field(i).isNull() ? 0 : core::Centesimi(q.field(i).asDouble());
    };
    c.eseguitoOggi = q.field(0).asInt64();
    c.totaleEseguito = centesimi(1);
    c.totalePagato = centesimi(2);
    c.totalePrestazioni = q.field(3).asInt64();
    q.close();
    return c;
}

} // namespace

// The order of the tests matters. With last cycle 3: nothing charged stays at 3, even with
// services dated today; charged 500 and paid 500 with a dated service gives 4; charged 500 and
// paid 200 gives 4 if a service is dated today, otherwise 3.
int CicloDiCura(const TCifreCiclo& c)
{
    if (c.ultimo <= 0)
        return 1;
    if (c.totaleEseguito == 0)
        return c.ultimo;
    // Without a dated service, a fully paid cycle does not close here: the payment may precede the
    // work.
    if (c.totalePrestazioni > 0 && c.totaleEseguito <= c.totalePagato)
        return c.ultimo + 1;
    if (c.eseguitoOggi > 0)
        return c.ultimo + 1;
    return c.ultimo;
}

// Database errors do not leave this function: they become Occupato or Errore, and messaggio is
// filled only for Errore. Every other outcome leaves it empty.
EsitoAccettazione AccettaPreventivo(core::TTabXForm& ctx, const Serie& s, const QString& id,
                                    bool soloUrgenti, QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return EsitoAccettazione::Cancellato;
    db::Database& d = ctx.IBDatabase1;
    // Both are declared outside the try so that the handler can reach them: the transaction to
    // roll it back, the last prepared write to record it.
    std::optional<Istruzione> corrente;
    std::unique_ptr<db::Transaction> t;
    try {
        t = core::AvviaTransazioneNowait(d);
        QString paziente, stato;
        {
            db::Query q(d, *t);
            q.setSql(QStringList{QStringLiteral("SELECT CODICECLIENTE, STATODOCUMENTO"),
                                 QStringLiteral("FROM %1").arg(s.testata),
                                 QStringLiteral("WHERE ID=:ID")});
            q.setInt(QStringLiteral("ID"), chiave);
            q.open();
            if (q.eof())
                return EsitoAccettazione::Cancellato;
            paziente = q.field(0).asString();
            // Trimmed so that padding around the stored status does not defeat the exact
            // comparisons below.
            stato = q.field(1).asString().trimmed();
            q.close();
        }
        if (stato == QLatin1String("ACCETTATO"))
            return EsitoAccettazione::GiaAccettato;
        if (stato == QLatin1String("RIFIUTATO"))
            return EsitoAccettazione::Rifiutato;
        const QList<Gruppo> gruppi = Righe(d, *t, s, chiave, soloUrgenti);
        // Checked before the status is written, so a quote with no usable line, or no urgent one
        // when only those are asked for, is not marked accepted.
        if (gruppi.isEmpty())
            return EsitoAccettazione::SenzaDati;

        // The status first: a second acceptance, here or elsewhere, stops on this row.
        corrente =
            Istruzione{{QStringLiteral("UPDATE %1 SET").arg(s.testata),
                        QStringLiteral("  STATODOCUMENTO='ACCETTATO'"), QStringLiteral("WHERE"),
                        QStringLiteral("  ID=:ID"),
                        QStringLiteral("  AND (STATODOCUMENTO IS NULL OR STATODOCUMENTO NOT IN "
                                       "('ACCETTATO','RIFIUTATO'))")},
                       {{QStringLiteral("ID"), chiave}}};
        // The UPDATE repeats the status test because the value read above may have changed
        // meanwhile; no row touched means it no longer holds. The IS NULL branch is needed since
        // NOT IN is never true for a null status.
        if (corrente->esegui(d, *t) != 1) {
            t->rollback();
            return EsitoAccettazione::GiaAccettato;
        }

        // Worked out once, before any service row is changed or added, so this acceptance cannot
        // alter its own figures and all its new rows share one cycle.
        const int ciclo = CicloDiCura(Cifre(d, *t, paziente));
        const int utente = ctx.GetNumUser();
        // A service already waiting on the same tooth grows by one, once for all the lines
        // of it; the waiting rows are matched before any new row is written, so a new row is
        // never taken for a waiting one.
        QList<const Gruppo*> nuovi;
        // Both lists point into gruppi, which is const and outlives them.
        QList<const Gruppo*> cresciuti;
        for (const Gruppo& g : gruppi) {
            // Price is left out on purpose of the match: with tooth 11 quoted at 50 and at 60 and
            // a row already waiting, the first group makes it grow and the second is skipped. With
            // no row waiting, both groups end up in nuovi and give two rows.
            const bool giaCresciuto =
                std::any_of(cresciuti.begin(), cresciuti.end(), [&](const Gruppo* c) {
                    return c->prestazione == g.prestazione && StessoDente(c->dente, g.dente);
                });
            if (giaCresciuto)
                continue;
            corrente =
                Istruzione{{QStringLiteral("UPDATE G_ESEGUITO SET"),
                            QStringLiteral("  QUANTITA=COALESCE(QUANTITA,0)+1"),
                            QStringLiteral("WHERE"), QStringLiteral("  CODICEPAZIENTE=:PAZIENTE"),
                            QStringLiteral("  AND DATAPRESTAZIONE IS NULL"),
                            QStringLiteral("  AND CODICEPRESTAZIONE=:PRESTAZIONE"),
                            QStringLiteral("  AND DENTE IS NOT DISTINCT FROM :DENTE")},
                           {{QStringLiteral("PAZIENTE"), paziente},
                            {QStringLiteral("PRESTAZIONE"), g.prestazione},
                            {QStringLiteral("DENTE"), g.dente}}};
            if (corrente->esegui(d, *t) > 0)
                cresciuti.append(&g);
            else
                nuovi.append(&g);
        }
        for (const Gruppo* n : nuovi) {
            const Gruppo& g = *n;
            const QVariantMap chiaveServizio{{QStringLiteral("PAZIENTE"), paziente},
                                             {QStringLiteral("PRESTAZIONE"), g.prestazione},
                                             {QStringLiteral("DENTE"), g.dente}};
            qint64 nuovo = 0;
            {
                // The id is drawn before the INSERT because the row needs it twice, as ID and as
                // IDMADRE. Generators stand outside transactions, so a rollback leaves a gap in
                // the numbers.
                db::Query q(d, *t);
                q.setSql(
                    QStringLiteral("SELECT GEN_ID(ID_G_ESEGUITO_COUNTER,1) FROM RDB$DATABASE"));
                q.open();
                nuovo = q.field(0).asInt64();
                q.close();
            }
            QVariantMap valori = chiaveServizio;
            valori.insert(QStringLiteral("ID"), nuovo);
            valori.insert(QStringLiteral("PREZZO"), g.prezzo);
            valori.insert(QStringLiteral("QUANTITA"), static_cast<double>(g.quantita));
            valori.insert(QStringLiteral("NOME"), g.descrizione);
            valori.insert(QStringLiteral("LIVELLO"), g.livello);
            valori.insert(QStringLiteral("PREVENTIVO"), chiave);
            valori.insert(QStringLiteral("CICLO"), ciclo);
            valori.insert(QStringLiteral("UTENTE"), utente);
            corrente = Istruzione{
                {QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CODICEPRESTAZIONE,"),
                 QStringLiteral("  DENTE, PREZZOPRESTAZIONE, QUANTITA, NOMEPRESTAZIONE,"),
                 QStringLiteral("  LIVELLOTARIFFA, CODICEPREVENTIVO, CICLODICURA, NRSEDUTA,"),
                 QStringLiteral(
                     "  OPERATORECREAZIONE, OPERATOREULTIMAMODIFICA, VALUTA, SEGNALAZ,"),
                 QStringLiteral("  IDMADRE)"),
                 QStringLiteral("VALUES (:ID, :PAZIENTE, :PRESTAZIONE, :DENTE, :PREZZO,"),
                 QStringLiteral("  :QUANTITA, :NOME, :LIVELLO, :PREVENTIVO, :CICLO, 1, :UTENTE,"),
                 QStringLiteral("  :UTENTE, 1, 0, :ID)")},
                valori};
            corrente->esegui(d, *t);
        }
        t->commit();
        return EsitoAccettazione::Accettato;
    } catch (const db::Error& e) {
        // A failing rollback is swallowed so that the first error still decides the outcome. The
        // pointer is null when starting the transaction was what failed.
        try {
            if (t && t->active())
                t->rollback();
        } catch (const db::Error&) {
        }
        // A lock held by someone else is an expected outcome, so it returns before anything is
        // recorded or any message is built.
        if (e.isLockConflict())
            return EsitoAccettazione::Occupato;
        // Empty when the failure came before the first write, for instance while reading the
        // quote.
        if (corrente)
            corrente->salvaErrore(ctx);
        messaggio = QStringLiteral("Errore interno durante il ribaltamento:") + QLatin1Char('\n') +
                    core::TestoErroreArchivio(e);
        return EsitoAccettazione::Errore;
    }
}

} // namespace documents
