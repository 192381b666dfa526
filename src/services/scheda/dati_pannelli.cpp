/*
 * Prepares the statements of the card's grids and reads or writes the lists behind its windows,
 * chart and prints, returned as plain structures with amounts in cents. The PreparaQuery methods
 * fill a dataset and leave its opening to the caller; the others run their statement at once. Most
 * reads use a Lettura of their own, while RigheCiclo, ScriviCicli, UltimoPreventivo and
 * NominativoPaziente work in the context's main transaction. The change of cycles is a round trip:
 * RigheCiclo hands out rows with their Id, and ScriviCicli takes them back and writes them as one
 * unit. Fields are read by position, so the column order of a SELECT and the reads after it must
 * change together.
 */
#include "services/scheda/dati_pannelli.h"

#include "services/lettura.h"

#include "core/context/tabx_form.h"
#include "core/context/transazione_condivisa.h"
#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "platform/db/db.h"

using namespace core;

namespace services {

namespace {

// "<colonna>=:PAZIENTE", or "<colonna> IS NULL" without a patient (no row).
void CondizionePaziente(TDataSetQuery& q, const QString& colonna, const QString& paziente)
{
    // Appends to a statement that must already end where a condition can follow, such as after
    // WHERE. The column name goes into the text as it is, so it has to come from the code; the
    // patient's code is bound.
    if (paziente.isEmpty()) {
        q.SQL << QStringLiteral("  ") + colonna + QStringLiteral(" IS NULL");
        // The text no longer mentions :PAZIENTE, so the value left by an earlier patient is
        // removed with it.
        q.TogliParametro(QStringLiteral("PAZIENTE"));
    } else {
        q.SQL << QStringLiteral("  ") + colonna + QStringLiteral("=:PAZIENTE");
        q.ImpostaParametro(QStringLiteral("PAZIENTE"), paziente);
    }
}

// " AND CICLODICURA=:CICLO", or every row with a cycle.
QStringList CondizioneCiclo(db::Query& q, std::optional<int> ciclo)
{
    // Returns text and binds nothing: the caller must set CICLO itself, after setSql and just when
    // a cycle is given. No cycle here means the rows of any numbered cycle, the opposite of
    // RigheCiclo, where it means the rows without one.
    if (!ciclo)
        return {QStringLiteral("  AND"), QStringLiteral("  CICLODICURA IS NOT NULL")};
    Q_UNUSED(q);
    return {QStringLiteral("  AND"), QStringLiteral("  CICLODICURA=:CICLO")};
}

} // namespace

// Takes the appointment's date, time, code and notes from AGERIG, and the professional and
// TIPOTEMPO from the AGETEST sheet it belongs to.
void TDatiPannelli::PreparaQueryAgenda(TDataSetQuery& q, const QString& paziente)
{
    // The patient's rows first, by their index, then the day sheet of each: a diary of many
    // years is not read to find one patient's appointments (a sheet without rows is never
    // his anyway).
    q.SQL = QStringList{QStringLiteral("SELECT"),
                        QStringLiteral("  AGETEST.CODICEPROFESSIONISTA,"),
                        QStringLiteral("  AGERIG.DATA,"),
                        QStringLiteral("  AGERIG.ORA,"),
                        QStringLiteral("  AGERIG.CODICEPRESTAZIONE,"),
                        QStringLiteral("  AGERIG.NOTE,"),
                        QStringLiteral("  AGETEST.TIPOTEMPO"),
                        QStringLiteral("FROM"),
                        QStringLiteral("  AGERIG"),
                        QStringLiteral("  JOIN AGETEST ON"),
                        QStringLiteral("  AGETEST.ID=AGERIG.IDSCHEDA"),
                        QStringLiteral("WHERE")};
    // The join already needs AGETEST.ID to equal a value, so it cannot be null and the grid stays
    // empty. The null test of CondizionePaziente on CODICECLIENTE would instead bring in
    // appointments entered without a patient.
    if (paziente.isEmpty()) {
        q.SQL << QStringLiteral("  AGETEST.ID IS NULL");
        q.TogliParametro(QStringLiteral("PAZIENTE"));
    } else {
        CondizionePaziente(q, QStringLiteral("AGERIG.CODICECLIENTE"), paziente);
    }
}

void TDatiPannelli::PreparaQueryRichiami(TDataSetQuery& q, const QString& paziente)
{
    // There is no ORDER BY here or in PreparaQueryRate: the rows come in whatever order the
    // database gives, and a display that needs an order must set it.
    q.SQL = QStringList{QStringLiteral("SELECT"),       QStringLiteral("  DATARICHIAMO,"),
                        QStringLiteral("  DATAINVIO,"), QStringLiteral("  TIPOINVIO"),
                        QStringLiteral("FROM"),         QStringLiteral("  RICHIAMI"),
                        QStringLiteral("WHERE")};
    CondizionePaziente(q, QStringLiteral("CODICECLIENTE"), paziente);
}

void TDatiPannelli::PreparaQueryRate(TDataSetQuery& q, const QString& paziente)
{
    q.SQL = QStringList{QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"),
                        QStringLiteral("  G_RATE"), QStringLiteral("WHERE")};
    CondizionePaziente(q, QStringLiteral("CODICECLIENTE"), paziente);
}

void TDatiPannelli::PreparaQueryCicli(TDataSetQuery& q, const QString& paziente)
{
    // A cycle left empty is a cycle of its own here, so that its services and instalments
    // are seen and counted like the others.
    q.SQL = QStringList{
        QStringLiteral("WITH"),
        QStringLiteral("CICLI AS("),
        QStringLiteral(
            "  SELECT DISTINCT CICLODICURA FROM G_ESEGUITO WHERE CODICEPAZIENTE=:PAZIENTE"),
        QStringLiteral("  UNION"),
        QStringLiteral("  SELECT DISTINCT CICLODICURA FROM G_RATE WHERE CODICECLIENTE=:PAZIENTE"),
        QStringLiteral("),"),
        QStringLiteral("PRESTAZIONI AS("),
        QStringLiteral("  SELECT CICLODICURA, SUM(PREZZOPRESTAZIONE*QUANTITA) AS TOT_PRESTAZIONI"),
        QStringLiteral("  FROM G_ESEGUITO WHERE CODICEPAZIENTE=:PAZIENTE GROUP BY CICLODICURA"),
        QStringLiteral("),"),
        QStringLiteral("ESEGUITO AS("),
        QStringLiteral("  SELECT CICLODICURA, SUM(PREZZOPRESTAZIONE*QUANTITA) AS TOT_ESEGUITO"),
        QStringLiteral("  FROM G_ESEGUITO WHERE CODICEPAZIENTE=:PAZIENTE"),
        QStringLiteral("  AND DATAPRESTAZIONE IS NOT NULL GROUP BY CICLODICURA"),
        QStringLiteral("),"),
        QStringLiteral("INCASSATO AS("),
        QStringLiteral("  SELECT CICLODICURA, SUM(PAGATO) AS TOT_INCASSATO"),
        QStringLiteral("  FROM G_RATE WHERE CODICECLIENTE=:PAZIENTE GROUP BY CICLODICURA"),
        QStringLiteral(")"),
        QStringLiteral("SELECT"),
        QStringLiteral("  A.CICLODICURA,"),
        QStringLiteral("  COALESCE(B.TOT_PRESTAZIONI,0) AS TOT_PRESTAZIONI,"),
        QStringLiteral("  COALESCE(C.TOT_ESEGUITO,0) AS TOT_ESEGUITO,"),
        QStringLiteral("  COALESCE(D.TOT_INCASSATO,0) AS TOT_INCASSATO,"),
        QStringLiteral("  (COALESCE(C.TOT_ESEGUITO,0)-COALESCE(D.TOT_INCASSATO,0))"),
        QStringLiteral("    AS SALDO_ESEGUITO_INCASSATO"),
        QStringLiteral("FROM"),
        QStringLiteral("  CICLI A"),
        QStringLiteral(
            "  LEFT JOIN PRESTAZIONI B ON A.CICLODICURA IS NOT DISTINCT FROM B.CICLODICURA"),
        QStringLiteral(
            "  LEFT JOIN ESEGUITO C ON A.CICLODICURA IS NOT DISTINCT FROM C.CICLODICURA"),
        QStringLiteral(
            "  LEFT JOIN INCASSATO D ON A.CICLODICURA IS NOT DISTINCT FROM D.CICLODICURA"),
        QStringLiteral("ORDER BY"),
        QStringLiteral("  A.CICLODICURA DESC")};
    // One binding serves the five places where :PAZIENTE appears. An empty code is bound like any
    // other, as this statement has no IS NULL form.
    q.ImpostaParametro(QStringLiteral("PAZIENTE"), paziente);
}

// Sums over the whole patient, whatever the cycle, rows without one included. An empty code
// returns the structure as constructed, without a read.
TTotaliPaziente TDatiPannelli::Totali(const QString& paziente)
{
    TTotaliPaziente t;
    if (paziente.isEmpty())
        return t;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    // Three independent subselects over the single row of RDB$DATABASE, so services and
    // instalments do not multiply each other as they would in a join.
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT COALESCE(SUM(PREZZOPRESTAZIONE*QUANTITA),0) FROM G_ESEGUITO"),
        QStringLiteral("   WHERE CODICEPAZIENTE=:PAZIENTE) AS TOT_PRESTAZIONI,"),
        QStringLiteral("  (SELECT COALESCE(SUM(PREZZOPRESTAZIONE*QUANTITA),0) FROM G_ESEGUITO"),
        QStringLiteral("   WHERE CODICEPAZIENTE=:PAZIENTE AND DATAPRESTAZIONE IS NOT NULL)"),
        QStringLiteral("   AS TOT_ESEGUITO,"),
        QStringLiteral("  (SELECT SUM(COALESCE(PAGATO,0)) FROM G_RATE"),
        QStringLiteral("   WHERE CODICECLIENTE=:PAZIENTE) AS TOT_INCASSATO"),
        QStringLiteral("FROM"), QStringLiteral("  RDB$DATABASE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    t.Prestazioni = CentesimiDi(q.field(0));
    t.Eseguito = CentesimiDi(q.field(1));
    // The first two sums turn an empty set into 0, but here COALESCE sits inside SUM, so a patient
    // without instalments gives a null field to CentesimiDi.
    t.Incassato = CentesimiDi(q.field(2));
    return t;
}

// Loads the rows for the window that changes cycles. Without a cycle it selects the services whose
// cycle is null, which is how they can be given one.
QVector<TRigaCiclo> TDatiPannelli::RigheCiclo(const QString& paziente, std::optional<int> ciclo)
{
    QVector<TRigaCiclo> righe;
    // The same transaction ScriviCicli writes in, so the rows shown and the rows updated belong to
    // one view of the archive.
    db::Query q(ctx_.IBDatabase1, TransazionePrincipale(ctx_));
    // Flagged services come first, then the latest dates. COALESCE sorts a null flag together with
    // 0 instead of leaving its place to the database's rule for nulls.
    q.setSql(QStringList{
        QStringLiteral("SELECT"), QStringLiteral("  DATAPRESTAZIONE,"),
        QStringLiteral("  SEGNALAZ,"), QStringLiteral("  CODICEPRESTAZIONE,"),
        QStringLiteral("  DENTE,"), QStringLiteral("  QUANTITA,"),
        QStringLiteral("  NOMEPRESTAZIONE,"), QStringLiteral("  CICLODICURA,"),
        QStringLiteral("  ID"), QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
        QStringLiteral("WHERE"), QStringLiteral("  CODICEPAZIENTE=:PAZIENTE"),
        QStringLiteral("  AND"),
        ciclo ? QStringLiteral("  CICLODICURA=:CICLO") : QStringLiteral("  CICLODICURA IS NULL"),
        QStringLiteral("ORDER BY"), QStringLiteral("  COALESCE(SEGNALAZ,0) DESC,"),
        QStringLiteral("  DATAPRESTAZIONE DESC,"), QStringLiteral("  CODICEPRESTAZIONE DESC")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    // :CICLO is in the text just when a cycle was given, so the binding follows the same
    // condition.
    if (ciclo)
        q.setInt(QStringLiteral("CICLO"), *ciclo);
    for (q.open(); !q.eof(); q.next()) {
        TRigaCiclo r;
        // A null date becomes an invalid QDate, which marks a service still to perform.
        r.Data = q.field(0).isNull() ? QDate() : q.field(0).asDate();
        r.Segnalazione = q.field(1).asInt();
        r.Codice = q.field(2).asString();
        r.Dente = q.field(3).asString();
        r.Quantita = q.field(4).asDouble();
        r.Nome = q.field(5).asString();
        // Ciclo stays empty for a null, so "no cycle" is not confused with a cycle numbered 0, and
        // ScriviCicli can write the null back.
        if (!q.field(6).isNull())
            r.Ciclo = q.field(6).asInt();
        r.Id = q.field(7).asInt();
        righe << r;
    }
    return righe;
}

// Updates the rows one by one by Id inside a single unit of work. The result tells whether the
// whole change was kept; errore is set on failure and left untouched on success.
bool TDatiPannelli::ScriviCicli(const QVector<TRigaCiclo>& righe, QString& errore)
{
    // Database errors become false with a readable message. Exceptions of other types are not
    // caught here and reach the caller.
    try {
        // The lambda's result decides the outcome: false gives up the updates already made. If the
        // third of three rows is gone, the first two also keep their old cycle.
        return UnitaDiLavoro(ctx_, [&] {
            db::Query u(ctx_.IBDatabase1, TransazionePrincipale(ctx_));
            // The text is set once and executed again for each row with new values, so both
            // parameters must be set on every turn.
            u.setSql(QStringList{QStringLiteral("UPDATE G_ESEGUITO SET"),
                                 QStringLiteral("  CICLODICURA=:CICLODICURA"),
                                 QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")});
            // An empty list runs no update and returns true.
            for (const TRigaCiclo& r : righe) {
                // An empty Ciclo is written as null. The rule that a cycle must be above 0 is not
                // checked here, so the caller has to apply it beforehand.
                if (r.Ciclo)
                    u.setInt(QStringLiteral("CICLODICURA"), *r.Ciclo);
                else
                    u.setValue(QStringLiteral("CICLODICURA"), QVariant());
                u.setInt(QStringLiteral("ID"), r.Id);
                u.execute();
                // A row deleted meanwhile: nothing of the change is kept.
                if (u.rowsAffected() != 1) {
                    errore = QStringLiteral("la prestazione con ID %1 non è più presente in "
                                            "archivio")
                                 .arg(r.Id);
                    return false;
                }
            }
            return true;
        });
    } catch (const db::Error& e) {
        // Replaces whatever message was there with the text of the archive's error.
        errore = core::TestoErroreArchivio(e);
        return false;
    }
}

// Returns one element per service, in no set order, with the symbol of its standard code. The
// symbol comes from a subselect limited to one row, so a code present twice in PRESTSTD does not
// draw the service twice, as a join would.
QVector<TServizioGrafica> TDatiPannelli::ServiziGrafica(const QString& paziente)
{
    QVector<TServizioGrafica> servizi;
    if (paziente.isEmpty())
        return servizi;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    // The standard service of each row by its code, as the chart looks each one up.
    q.setSql(QStringList{
        QStringLiteral("SELECT"), QStringLiteral("  G_ESEGUITO.DENTE,"),
        QStringLiteral("  G_ESEGUITO.CODICEPRESTAZIONE,"),
        QStringLiteral("  G_ESEGUITO.NOMEPRESTAZIONE,"), QStringLiteral("  G_ESEGUITO.QUANTITA,"),
        QStringLiteral("  G_ESEGUITO.DATAPRESTAZIONE,"),
        QStringLiteral("  (SELECT FIRST 1 P.SIMBOLO FROM PRESTSTD P"),
        QStringLiteral("   WHERE P.CODICEPRESTAZIONE=G_ESEGUITO.CODICEPRESTAZIONE"),
        QStringLiteral("  ) AS SIMBOLO,"), QStringLiteral("  (SELECT COUNT(*) FROM PRESTSTD P"),
        QStringLiteral("   WHERE P.CODICEPRESTAZIONE=G_ESEGUITO.CODICEPRESTAZIONE"),
        QStringLiteral("  ) AS STANDARD"), QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
        QStringLiteral("WHERE"), QStringLiteral("  G_ESEGUITO.CODICEPAZIENTE=:PAZIENTE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    for (q.open(); !q.eof(); q.next()) {
        TServizioGrafica s;
        s.Dente = q.field(0).asString();
        s.Codice = q.field(1).asString();
        s.Nome = q.field(2).asString();
        s.Quantita = q.field(3).asDouble();
        // Any date counts as performed, whatever day it holds; the date itself is not passed on.
        s.Eseguito = !q.field(4).isNull();
        // The count tells a code missing from PRESTSTD from one that is there without a symbol.
        // Simbolo is assigned just in the second case and otherwise keeps its initial value.
        if (q.field(6).asInt() > 0)
            s.Simbolo = q.field(5).asString();
        servizi << s;
    }
    return servizi;
}

// The latest by date and, within the same date, the one with the highest number: of numbers 7 and
// 8 dated the same day, 8 is returned. Nothing comes back when the patient has none.
std::optional<int> TDatiPannelli::UltimoPreventivo(const QString& paziente)
{
    db::Query q(ctx_.IBDatabase1, TransazionePrincipale(ctx_));
    q.setSql(QStringList{QStringLiteral("SELECT FIRST 1"), QStringLiteral("  ID"),
                         QStringLiteral("FROM"), QStringLiteral("  PREFATT"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICECLIENTE=:PAZIENTE"),
                         QStringLiteral("ORDER BY"), QStringLiteral("  DATAFATTURA DESC,"),
                         QStringLiteral("  NFATTURA DESC")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asInt();
}

// Gives RAGSOC as stored, without replacing line breaks as TDatiEseguito::NomeDottore does. An
// unknown code gives an empty string, not an error.
QString TDatiPannelli::NominativoPaziente(const QString& paziente)
{
    db::Query q(ctx_.IBDatabase1, TransazionePrincipale(ctx_));
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  RAGSOC"),
                         QStringLiteral("FROM"), QStringLiteral("  CLIENTI"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:PAZIENTE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Lists the cycle numbers found in the services, lowest first. A cycle that has instalments alone
// is missing here, although PreparaQueryCicli shows it. Nulls are filtered out in the statement
// because a plain int could not represent them.
QVector<int> TDatiPannelli::CicliPaziente(const QString& paziente)
{
    QVector<int> cicli;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT DISTINCT"), QStringLiteral("  CICLODICURA"),
                         QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICEPAZIENTE=:PAZIENTE"),
                         QStringLiteral("  AND"), QStringLiteral("  CICLODICURA IS NOT NULL"),
                         QStringLiteral("ORDER BY"), QStringLiteral("  CICLODICURA")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    for (q.open(); !q.eof(); q.next())
        cicli << q.field(0).asInt();
    return cicli;
}

// Assembles the statement from the two choices of the print, which services and which cycle,
// before setting it, so the parameters are bound once the text is final.
QVector<TServizioStampa> TDatiPannelli::ServiziStampa(const QString& paziente, int quali,
                                                      std::optional<int> ciclo)
{
    QVector<TServizioStampa> servizi;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    QStringList sql{QStringLiteral("SELECT"),
                    QStringLiteral("  DATAPRESTAZIONE,"),
                    QStringLiteral("  CODICEPRESTAZIONE,"),
                    QStringLiteral("  DENTE,"),
                    QStringLiteral("  QUANTITA,"),
                    QStringLiteral("  NOMEPRESTAZIONE,"),
                    QStringLiteral("  CICLODICURA,"),
                    QStringLiteral("  PREZZOPRESTAZIONE,"),
                    QStringLiteral("  NOTEPRESTAZIONE"),
                    QStringLiteral("FROM"),
                    QStringLiteral("  G_ESEGUITO"),
                    QStringLiteral("WHERE"),
                    QStringLiteral("  CODICEPAZIENTE=:PAZIENTE")};
    // 0 takes the services still to perform, 1 those performed; any other value adds no condition
    // and prints both.
    if (quali == 0)
        sql << QStringLiteral("  AND") << QStringLiteral("  DATAPRESTAZIONE IS NULL");
    else if (quali == 1)
        sql << QStringLiteral("  AND") << QStringLiteral("  DATAPRESTAZIONE IS NOT NULL");
    // The cycle condition continues the WHERE clause, so it must be added before ORDER BY.
    sql << CondizioneCiclo(q, ciclo);
    // ID settles ties between services of the same cycle and date, so repeated prints list them in
    // the same order.
    sql << QStringLiteral("ORDER BY") << QStringLiteral("  CICLODICURA,")
        << QStringLiteral("  DATAPRESTAZIONE,") << QStringLiteral("  ID");
    q.setSql(sql);
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    if (ciclo)
        q.setInt(QStringLiteral("CICLO"), *ciclo);
    for (q.open(); !q.eof(); q.next()) {
        TServizioStampa s;
        s.Data = q.field(0).isNull() ? QDate() : q.field(0).asDate();
        s.Codice = q.field(1).asString();
        s.Dente = q.field(2).asString();
        s.Quantita = q.field(3).asDouble();
        s.Nome = q.field(4).asString();
        // Read without a null test because CondizioneCiclo excludes null cycles in both its forms.
        s.Ciclo = q.field(5).asInt();
        // This is the unit price; Quantita is passed separately and not multiplied in.
        s.Prezzo = CentesimiDi(q.field(6));
        s.Note = q.field(7).asString();
        servizi << s;
    }
    return servizi;
}

// Reads the instalments to print. As in ServiziStampa, those without a cycle are left out even
// when no cycle is chosen.
QVector<TRataStampa> TDatiPannelli::RateStampa(const QString& paziente, std::optional<int> ciclo,
                                               bool soloDaPagare)
{
    QVector<TRataStampa> rate;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    QStringList sql{QStringLiteral("SELECT"),        QStringLiteral("  DATARATA,"),
                    QStringLiteral("  NUMERORATA,"), QStringLiteral("  PIANOPAGAMENTO,"),
                    QStringLiteral("  PAGATO,"),     QStringLiteral("  MOTIVORATA"),
                    QStringLiteral("FROM"),          QStringLiteral("  G_RATE"),
                    QStringLiteral("WHERE"),         QStringLiteral("  CODICECLIENTE=:PAZIENTE")};
    sql << CondizioneCiclo(q, ciclo);
    // Keeps the instalments with nothing collected, a null counting as 0. One of 50.00 with 20.00
    // already paid is therefore not listed.
    if (soloDaPagare)
        sql << QStringLiteral("  AND") << QStringLiteral("  COALESCE(PAGATO,0)=0");
    // The order is by number alone, so when no cycle is chosen the instalments of different cycles
    // are mixed: the number 1 of each comes before any number 2.
    sql << QStringLiteral("ORDER BY") << QStringLiteral("  NUMERORATA");
    q.setSql(sql);
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    if (ciclo)
        q.setInt(QStringLiteral("CICLO"), *ciclo);
    for (q.open(); !q.eof(); q.next()) {
        TRataStampa r;
        // An instalment without a date gets an invalid QDate, so the print must test it before
        // formatting.
        r.Data = q.field(0).isNull() ? QDate() : q.field(0).asDate();
        r.Numero = q.field(1).asInt();
        r.Piano = CentesimiDi(q.field(2));
        r.Pagato = CentesimiDi(q.field(3));
        r.Motivo = q.field(4).asString();
        rate << r;
    }
    return rate;
}

} // namespace services
