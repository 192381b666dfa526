/*
 * Reads and writes therapy plans, whose header is in TERAPIE and whose rows are in RIGHTER, and
 * looks up the clients, professionals, services, invoices and diary appointments that go with
 * them. Plain lookups open a read of their own on the shared connection, while saving and merging
 * rows, and the counts that prepare a merge, work in a transaction handed in by the caller. Inside
 * a plan a row is addressed by IDTERAPIA and NUMERORIGA. The writing methods note the current
 * statement before running it, so that a failure can be saved with the statement that caused it
 * and then passed on.
 */
#include "clients/terapie/dati_terapie.h"

#include "core/context/transazione_condivisa.h"
#include "core/datamodules/istruzione.h"
#include "core/locks/lettura.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"

#include <QHash>

#include <cmath>

namespace clients {

namespace {

using core::Lettura;

// Gives the number to bind for a plan id: " 12 " becomes 12, "" and "12a" become a null value. A
// comparison with NULL matches no record, so lookups with an unreadable id come back empty.
QVariant Id(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

// The LEFT JOIN keeps a plan whose client record is missing; ragSoc is then read from a NULL. An
// unknown id returns the structure as constructed, with no error.
TTestataTerapia TDatiTerapie::LeggiTestata(const QString& id)
{
    TTestataTerapia t;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT A.DATA,A.NUMERO,A.CLIENTE,B.RAGSOC,"),
                         QStringLiteral("A.DATAINIZIALE,A.DATAFINALE,A.SOLOESEGUITO"),
                         QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON"),
                         QStringLiteral("(A.CLIENTE=B.CODICE)"),
                         QStringLiteral("WHERE (A.ID=:ID)")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    if (!q.eof()) {
        // Fields are read by position, so these indexes must follow any change in the order of the
        // SELECT list.
        t.data = q.field(0).asDate();
        t.numero = q.field(1).asString();
        t.cliente = q.field(2).asString();
        t.ragSoc = q.field(3).asString();
        t.dataIniziale = q.field(4).asDate();
        t.dataFinale = q.field(5).asDate();
        t.soloEseguito = q.field(6).asString();
    }
    return t;
}

// kColonneRighe supplies both the SELECT list and the keys of the maps, and ScriviRighe builds its
// INSERT from the same list, so a column added there is both read and saved.
QList<QVariantMap> TDatiTerapie::LeggiRighe(const QString& id)
{
    QList<QVariantMap> righe;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT ") + kColonneRighe.join(QLatin1Char(',')),
                         QStringLiteral("FROM RIGHTER"), QStringLiteral("WHERE IDTERAPIA=:ID"),
                         QStringLiteral("ORDER BY NUMERORIGA")});
    q.setValue(QStringLiteral("ID"), Id(id));
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap r;
        for (const QString& c : kColonneRighe)
            r.insert(c, q.field(c).asVariant());
        righe << r;
    }
    return righe;
}

// Saves a plan by replacing its rows: it reads the diary slots now in the archive, deletes the
// plan's rows and inserts the given list, as one unit in the caller's transaction. An empty list
// therefore leaves the plan without rows.
void TDatiTerapie::ScriviRighe(db::Transaction& transazione, const QString& id,
                               const QList<TRigaTerapia>& righe)
{
    db::Database& d = ctx_.IBDatabase1;
    // Declared outside the unit so that the handler below can still see which statement was
    // running. It is empty while the slots are being read, and a failure there saves nothing.
    core::Istruzione corrente;
    try {
        core::UnitaDiLavoro(d, transazione, [&] {
            // The slots as the archive holds them now: another operator may have booked or
            // freed one since the list was read.
            QHash<int, QVariantMap> diario;
            {
                // This read has to come before the DELETE, which removes the slots together with
                // the rows. The inner block also ends the query before the writes begin.
                db::Query q(d, transazione);
                q.setSql(QStringList{
                    QStringLiteral("SELECT NUMERORIGA,") + kColonneDiario.join(QLatin1Char(',')),
                    QStringLiteral("FROM RIGHTER"), QStringLiteral("WHERE IDTERAPIA=:ID")});
                q.setValue(QStringLiteral("ID"), Id(id));
                for (q.open(); !q.eof(); q.next()) {
                    QVariantMap slot;
                    for (const QString& c : kColonneDiario)
                        slot.insert(c, q.field(c).asVariant());
                    // Keyed by the row number in the archive, which is what origine is matched
                    // against further down.
                    diario.insert(q.field(0).asInt(), slot);
                }
            }
            corrente = {{QStringLiteral("DELETE FROM RIGHTER WHERE IDTERAPIA=:ID")},
                        {{QStringLiteral("ID"), Id(id)}}};
            corrente.esegui(d, transazione);
            QStringList segnaposti;
            // A placeholder has the name of its column, so the keys of the value map must be the
            // column names. For two columns X and Y the text becomes INSERT INTO
            // RIGHTER(IDTERAPIA,X,Y) VALUES(:ID,:X,:Y).
            for (const QString& c : kColonneRighe)
                segnaposti << QLatin1Char(':') + c;
            const QStringList sql{QStringLiteral("INSERT INTO RIGHTER(IDTERAPIA,") +
                                      kColonneRighe.join(QLatin1Char(',')),
                                  QStringLiteral(") VALUES(:ID,") +
                                      segnaposti.join(QLatin1Char(',')) + QLatin1Char(')')};
            for (const TRigaTerapia& r : righe) {
                QVariantMap v{{QStringLiteral("ID"), Id(id)}};
                // A column missing from the row's values still gets an entry, holding an empty
                // variant, so no placeholder is left without a value.
                for (const QString& c : kColonneRighe)
                    v.insert(c, r.valori.value(c));
                // The text columns are overwritten with their storage form; a NULL passes through
                // toString and reaches the conversion as an empty text.
                for (const char* c : {"PROFESSIONISTA", "PROFPERS", "PRESTAZIONE", "DESCRPERS",
                                      "NOTE", "PC", "ORA"})
                    v.insert(QLatin1String(c),
                             core::TestoDaMemorizzare(v.value(QLatin1String(c)).toString()));
                // Stored strictly as 1 or 0, because the queries on RIGHTER pick physiotherapy
                // rows with PRESTFIS=1; NULL or another number becomes 0.
                v.insert(QStringLiteral("PRESTFIS"),
                         v.value(QStringLiteral("PRESTFIS")).toInt() == 1 ? 1 : 0);
                // A row that came from the archive and whose slot was not edited takes the slot as
                // it is there now, not as it was when the list was loaded. If origine is 3 and row
                // 3 lost its booking meanwhile, the cleared values are saved; if row 3 itself is
                // gone, the lookup gives an empty map and the slot columns become NULL.
                if (!r.diarioCambiato && r.origine > 0) {
                    const QVariantMap slot = diario.value(r.origine);
                    for (const QString& c : kColonneDiario)
                        v.insert(c, slot.value(c));
                }
                // Assigned before it runs, so the handler saves this row's INSERT with its values.
                corrente = {sql, v};
                corrente.esegui(d, transazione);
            }
        });
    } catch (const db::Error&) {
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx_);
        throw;
    }
}

// Values a row at its own amount, else at the list price found through the professional's linked
// code, else at zero. Rows with an amount of 50,00, with a list price of 45,50 and with neither
// add up to 95,50. SUM over no rows is NULL and is returned as 0.
double TDatiTerapie::TotalePiano(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{
        QStringLiteral("SELECT SUM(COALESCE(A.IMPORTOPERS,COALESCE(C.PREZZOUNITARIO,0))) AS TOT"),
        QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
        QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
        QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
        QStringLiteral("WHERE A.IDTERAPIA=:ID")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.eof() || q.field(0).isNull() ? 0.0 : q.field(0).asDouble();
}

// An invoice without a total counts as zero. A plan without invoices gives a NULL sum, returned as
// 0.
double TDatiTerapie::TotaleFatturato(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT SUM(COALESCE(TOTALEFATTURA,0)) AS TOT"),
                         QStringLiteral("FROM FATTURE WHERE PIANOTERAPIE=:ID")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.eof() || q.field(0).isNull() ? 0.0 : q.field(0).asDouble();
}

// COUNT yields one record even when nothing matches, so the field can be read without testing for
// the end; an unreadable id gives 0.
int TDatiTerapie::FattureCollegate(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS TOT FROM FATTURE WHERE PIANOTERAPIE=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.field(0).asInt();
}

// As with the invoices, the count is a record of its own, and a plan without rows gives 0.
int TDatiTerapie::NumeroRighe(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.field(0).asInt();
}

// Returns the client's fields as text under their column names, numbers such as NUMEROASL
// included. A blank code is answered without a query, and an unknown one also gives an empty map,
// so the caller tells "not found" by emptiness.
QVariantMap TDatiTerapie::DatiCliente(const QString& codice)
{
    QVariantMap r;
    if (codice.trimmed().isEmpty())
        return r;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF,"
                                        "NUMEROASL,NUMEROLIBRETTOSANITARIO,ESENZIONE"),
                         QStringLiteral("FROM CLIENTI WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), core::ConAccentoAcuto(codice));
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.fieldName(i), q.field(i).asString());
    return r;
}

// Both outputs are cleared first, so a false result leaves no values from an earlier lookup. A
// true result can still come with an empty collegato, which AgganciaPrestaz takes as the sign to
// use the standard list.
bool TDatiTerapie::AgganciaProfApp(const QString& codice, QString& descrizione, QString& collegato)
{
    descrizione.clear();
    collegato.clear();
    if (codice.isEmpty())
        return false;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE,CODICECOLLEGAMENTO FROM PROFAPP"),
                         QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), core::ConAccentoAcuto(codice));
    q.open();
    if (q.eof())
        return false;
    descrizione = q.field(0).asString();
    collegato = q.field(1).asString();
    return true;
}

// Looks the service up in the price list of the linked professional or, when collegato is empty,
// in PRESTSTD, which has a single description. The outputs are cleared first, so they stay empty
// when the code is empty or not found.
bool TDatiTerapie::AgganciaPrestaz(const QString& codice, const QString& collegato,
                                   QString& descrizione1, QString& descrizione2)
{
    descrizione1.clear();
    descrizione2.clear();
    if (codice.isEmpty())
        return false;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    if (!collegato.isEmpty()) {
        q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2 FROM PRESTAZ"),
                             QStringLiteral("WHERE (CODICEPRESTAZIONE=:CODICE)"),
                             QStringLiteral("AND(CODICEPROFESSIONISTA=:COLLEGATO)")});
        // Bound inside this branch because the other statement has no such parameter.
        q.setString(QStringLiteral("COLLEGATO"), core::ConAccentoAcuto(collegato));
    } else {
        q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE FROM PRESTSTD"),
                             QStringLiteral("WHERE (CODICEPRESTAZIONE=:CODICE)")});
    }
    q.setString(QStringLiteral("CODICE"), core::ConAccentoAcuto(codice));
    q.open();
    if (q.eof())
        return false;
    descrizione1 = q.field(0).asString();
    // The PRESTSTD query returns one field, so the second is read under the same condition that
    // chose the PRESTAZ query.
    if (!collegato.isEmpty())
        descrizione2 = q.field(1).asString();
    return true;
}

// Lists the client's diary entries between two dates, both included, for either physiotherapists
// or the other professionals. Although the joins are LEFT, the condition on B.CODICECLIENTE drops
// diary sheets without entries. A professional missing from PROFAPP has a NULL FISIOTERAPIA, which
// COALESCE turns into '0', so those entries are listed with the others.
QList<TAppuntamentoDiario> TDatiTerapie::AppuntamentiCliente(const QString& cliente,
                                                             bool fisioterapia, bool soloEseguito,
                                                             const QDate& inizio,
                                                             const QDate& fine)
{
    QStringList sql{QStringLiteral("SELECT A.DATA,B.ORA,B.CODICEPRESTAZIONE,B.TIPOPRESTAZIONE,"),
                    QStringLiteral("A.CODICEPROFESSIONISTA,"),
                    QStringLiteral("COALESCE(D.DESCRIZIONEBREVE,D.DESCRIZIONE1) AS DESCRPREST,"),
                    QStringLiteral("D.PREZZOUNITARIO,C.DESCRIZIONE AS DESCRPROF"),
                    QStringLiteral(",B.IDSCHEDA,B.CODICESTANZA"),
                    QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                    QStringLiteral("(A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON"),
                    QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
                    QStringLiteral("LEFT JOIN PRESTAZ D ON"),
                    QStringLiteral("(C.CODICECOLLEGAMENTO=D.CODICEPROFESSIONISTA)"),
                    QStringLiteral("AND(B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
                    QStringLiteral("WHERE (A.DATA>=:INIZIO)"),
                    QStringLiteral("AND(A.DATA<=:FINE)"),
                    QStringLiteral("AND(B.CODICECLIENTE=:CLIENTE)"),
                    fisioterapia ? QStringLiteral("AND(C.FISIOTERAPIA='1')")
                                 : QStringLiteral("AND(COALESCE(C.FISIOTERAPIA,'0')='0')")};
    // Keeps the entries whose NOTE contains "*V1" at any position; the asterisk is an ordinary
    // character in LIKE, and a NULL NOTE does not match.
    if (soloEseguito)
        sql << QStringLiteral("AND(B.NOTE LIKE '%*V1%')");
    // Appended last because the optional condition above still belongs to the WHERE.
    sql << QStringLiteral("ORDER BY A.DATA,B.ORA,B.CODICEPRESTAZIONE");
    return core::Istruzione{sql,
                            {{QStringLiteral("INIZIO"), inizio},
                             {QStringLiteral("FINE"), fine},
                             {QStringLiteral("CLIENTE"), core::ConAccentoAcuto(cliente)}}}
        .righe(ctx_.IBDatabase1);
}

namespace {

// The physiotherapy rows of one professional on one date.
const QStringList kFisioterapieDelGiorno{
    QStringLiteral("FROM RIGHTER"), QStringLiteral("WHERE (IDTERAPIA=:ID)"),
    QStringLiteral("AND(DATA=:DATA)"), QStringLiteral("AND(PRESTFIS=1)"),
    QStringLiteral("AND(PROFESSIONISTA=:PROFESSIONISTA)")};

// Runs the writes of a merge as one unit of the lock transaction; a failed statement is saved
// for the user.
template <typename Lavoro> void Sintesi(core::TTabXForm& ctx, db::Transaction& tr, Lavoro&& scrivi)
{
    // The work receives this by reference and must assign a statement to it before running it;
    // otherwise the handler would save the previous one, or nothing.
    core::Istruzione corrente;
    try {
        core::UnitaDiLavoro(ctx.IBDatabase1, tr, [&] { scrivi(corrente); });
    } catch (const db::Error&) {
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx);
        throw;
    }
}

} // namespace

// Shares its conditions with SintetizzaGiorno and runs in the caller's transaction, so it counts
// the very rows a merge would fold together: a result of 3 means one row kept and two deleted.
int TDatiTerapie::ContaFisioterapie(db::Transaction& transazione, const QString& id,
                                    const QDate& data, const QString& professionista)
{
    db::Query q(ctx_.IBDatabase1, transazione);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT")} + kFisioterapieDelGiorno);
    q.setValue(QStringLiteral("ID"), Id(id));
    q.setDate(QStringLiteral("DATA"), data);
    q.setString(QStringLiteral("PROFESSIONISTA"), core::ConAccentoAcuto(professionista));
    q.open();
    return q.field(0).asInt();
}

// Merges a day's physiotherapy rows of one professional into the row numbered tenuta, which must
// be one of them. With tenuta 4 and rows 4 at 20,10, 5 without amount and 6 at 15,05, the sum is
// 2010 + 1505 = 3515 cents: row 4 ends up with 35,15, and rows 5 and 6 are deleted.
void TDatiTerapie::SintetizzaGiorno(db::Transaction& transazione, const QString& id,
                                    const QDate& data, const QString& professionista, int tenuta,
                                    const QString& gruppo)
{
    db::Database& d = ctx_.IBDatabase1;
    Sintesi(ctx_, transazione, [&](core::Istruzione& corrente) {
        QVariant importo;
        QList<int> altre;
        {
            db::Query q(d, transazione);
            q.setSql(QStringList{QStringLiteral("SELECT NUMERORIGA,IMPORTOPERS")} +
                     kFisioterapieDelGiorno);
            q.setValue(QStringLiteral("ID"), Id(id));
            q.setDate(QStringLiteral("DATA"), data);
            q.setString(QStringLiteral("PROFESSIONISTA"), core::ConAccentoAcuto(professionista));
            // Summed in cents: an amount is never the sum of rounded halves.
            qint64 centesimi = 0;
            // Tells a sum of zero from no amounts at all; in the second case importo stays null
            // and IMPORTOPERS is written as NULL.
            bool alcuno = false;
            for (q.open(); !q.eof(); q.next()) {
                if (!q.field(1).isNull()) {
                    centesimi += std::llround(q.field(1).asDouble() * 100.0);
                    alcuno = true;
                }
                if (q.field(0).asInt() != tenuta)
                    altre << q.field(0).asInt();
            }
            if (alcuno)
                importo = static_cast<double>(centesimi) / 100.0;
        }
        // The kept row now stands for several, so it loses its single service and its link to one
        // diary slot, and takes the group text as its description.
        corrente = {{QStringLiteral("UPDATE RIGHTER SET"), QStringLiteral("PRESTAZIONE=NULL,"),
                     QStringLiteral("DESCRPERS=:DESCRPERS,"),
                     QStringLiteral("IMPORTOPERS=:IMPORTO"), QStringLiteral(",AGE_IDSCHEDA=NULL,"),
                     QStringLiteral("AGE_ORA=NULL,"), QStringLiteral("AGE_CODICESTANZA=NULL"),
                     QStringLiteral("WHERE (IDTERAPIA=:ID)"),
                     QStringLiteral("AND(NUMERORIGA=:NUMERORIGA)")},
                    {{QStringLiteral("DESCRPERS"), core::TestoDaMemorizzare(gruppo)},
                     {QStringLiteral("IMPORTO"), importo},
                     {QStringLiteral("ID"), Id(id)},
                     {QStringLiteral("NUMERORIGA"), tenuta}}};
        // The update comes before the deletions and must hit exactly one row. If the row to keep
        // has disappeared, the error stops the work before any of the others is deleted.
        if (corrente.esegui(d, transazione) != 1)
            throw db::Error(QStringLiteral("la riga da sintetizzare non è più presente"));
        // The remaining rows are not renumbered, so the deleted numbers leave gaps in NUMERORIGA.
        for (int n : std::as_const(altre)) {
            corrente = {{QStringLiteral("DELETE FROM RIGHTER"),
                         QStringLiteral("WHERE (IDTERAPIA=:ID)"),
                         QStringLiteral("AND(NUMERORIGA=:NUMERORIGA)")},
                        {{QStringLiteral("ID"), Id(id)}, {QStringLiteral("NUMERORIGA"), n}}};
            corrente.esegui(d, transazione);
        }
    });
}

// The inner query yields one record per date with more than one physiotherapy row, and the outer
// one counts those dates. Days with 1, 3 and 2 rows give 2. Both ends of the interval are
// included.
int TDatiTerapie::GiorniDaSintetizzare(db::Transaction& transazione, const QString& id,
                                       const QString& professionista, const QDate& inizio,
                                       const QDate& fine)
{
    db::Query q(ctx_.IBDatabase1, transazione);
    q.setSql(QStringList{
        QStringLiteral("SELECT COUNT(*) AS TOT FROM("), QStringLiteral("SELECT DATA"),
        QStringLiteral("FROM RIGHTER"), QStringLiteral("WHERE (IDTERAPIA=:ID)"),
        QStringLiteral("AND(DATA>=:INIZIO)"), QStringLiteral("AND(DATA<=:FINE)"),
        QStringLiteral("AND(PRESTFIS=1)"), QStringLiteral("AND(PROFESSIONISTA=:PROFESSIONISTA)"),
        QStringLiteral("GROUP BY DATA"), QStringLiteral("HAVING COUNT(*)>1"),
        QStringLiteral(")")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.setDate(QStringLiteral("INIZIO"), inizio);
    q.setDate(QStringLiteral("FINE"), fine);
    q.setString(QStringLiteral("PROFESSIONISTA"), core::ConAccentoAcuto(professionista));
    q.open();
    return q.field(0).asInt();
}

// Merges all the days of an interval that hold more than one physiotherapy row of the
// professional. Here the lowest row number of a day is kept and the texts and amount come from the
// caller, whereas SintetizzaGiorno is told which row to keep and adds up the amounts.
void TDatiTerapie::SintetizzaIntervallo(db::Transaction& transazione, const QString& id,
                                        const QString& professionista, const QDate& inizio,
                                        const QDate& fine, const QVariant& profPers,
                                        const QVariant& descrPers, const QVariant& importo)
{
    db::Database& d = ctx_.IBDatabase1;
    Sintesi(ctx_, transazione, [&](core::Istruzione& corrente) {
        QList<int> tenute, eliminate;
        {
            db::Query q(d, transazione);
            // The inner count looks at the same plan, professional and date, so days with a single
            // row are left out and keep their service and diary slot.
            q.setSql(QStringList{
                QStringLiteral("SELECT A.DATA,A.NUMERORIGA"), QStringLiteral("FROM RIGHTER A"),
                QStringLiteral("WHERE (A.IDTERAPIA=:ID)"),
                QStringLiteral("AND(A.PROFESSIONISTA=:PROFESSIONISTA)"),
                QStringLiteral("AND(A.PRESTFIS=1)"), QStringLiteral("AND(A.DATA>=:INIZIO)"),
                QStringLiteral("AND(A.DATA<=:FINE)"),
                QStringLiteral(
                    "AND((SELECT COUNT(*) FROM RIGHTER B WHERE (B.IDTERAPIA=A.IDTERAPIA)"),
                QStringLiteral("AND(B.PROFESSIONISTA=A.PROFESSIONISTA)AND(B.PRESTFIS=1)"),
                QStringLiteral("AND(B.DATA=A.DATA))>1)"),
                QStringLiteral("ORDER BY A.DATA,A.NUMERORIGA")});
            q.setValue(QStringLiteral("ID"), Id(id));
            q.setString(QStringLiteral("PROFESSIONISTA"), core::ConAccentoAcuto(professionista));
            q.setDate(QStringLiteral("INIZIO"), inizio);
            q.setDate(QStringLiteral("FINE"), fine);
            QDate ultima;
            for (q.open(); !q.eof(); q.next()) {
                // Depends on the ORDER BY: the first row of a date is kept and those following it
                // with the same date are deleted. Day one with rows 3 and 7 and day two with rows
                // 4 and 9 give 3 and 4 to keep, 7 and 9 to delete. ultima starts as an invalid
                // date, which no selected row can equal.
                const QDate data = q.field(0).asDate();
                (data == ultima ? eliminate : tenute) << q.field(1).asInt();
                ultima = data;
            }
        }
        // The amount is written whole to every kept row, so it is a price per day: 50,00 over two
        // merged days adds 100,00 to the plan. A null importo clears the amount.
        for (int n : std::as_const(tenute)) {
            corrente = {
                {QStringLiteral("UPDATE RIGHTER SET"), QStringLiteral("PRESTAZIONE=NULL,"),
                 QStringLiteral("PROFPERS=:PROFPERS,"), QStringLiteral("DESCRPERS=:DESCRPERS,"),
                 QStringLiteral("IMPORTOPERS=:IMPORTO"), QStringLiteral(",AGE_IDSCHEDA=NULL,"),
                 QStringLiteral("AGE_ORA=NULL,"), QStringLiteral("AGE_CODICESTANZA=NULL"),
                 QStringLiteral("WHERE (IDTERAPIA=:ID)"),
                 QStringLiteral("AND(NUMERORIGA=:NUMERORIGA)")},
                {{QStringLiteral("PROFPERS"), core::TestoDaMemorizzare(profPers.toString())},
                 {QStringLiteral("DESCRPERS"), core::TestoDaMemorizzare(descrPers.toString())},
                 {QStringLiteral("IMPORTO"), importo},
                 {QStringLiteral("ID"), Id(id)},
                 {QStringLiteral("NUMERORIGA"), n}}};
            corrente.esegui(d, transazione);
        }
        for (int n : std::as_const(eliminate)) {
            corrente = {{QStringLiteral("DELETE FROM RIGHTER"),
                         QStringLiteral("WHERE (IDTERAPIA=:ID)"),
                         QStringLiteral("AND(NUMERORIGA=:NUMERORIGA)")},
                        {{QStringLiteral("ID"), Id(id)}, {QStringLiteral("NUMERORIGA"), n}}};
            corrente.esegui(d, transazione);
        }
    });
}

// Appends search conditions to a statement that must already be inside its WHERE, since each
// begins with AND. A date or id that cannot be read is skipped without an error. sommario is
// rebuilt from scratch, while sql and valori keep what they held. With no date, numero "12a" and
// id "7", the summary is "UPPER(NUMERO) LIKE %12A%;ID=7;".
void AggiungiCriteriTerapie(const QString& data, const QString& numero, const QString& id,
                            QStringList& sql, QHash<QString, QVariant>& valori, QString& sommario)
{
    sommario.clear();
    const QString testoData = data.trimmed();
    const core::DataLetta letta = core::LeggiData(testoData);
    if (letta.ok()) {
        sql << QStringLiteral("AND(DATA=:CR_DATA)");
        valori.insert(QStringLiteral("CR_DATA"), letta.data);
        sommario += QStringLiteral("DATA=") + testoData + QLatin1Char(';');
    }
    if (!numero.isEmpty()) {
        // Upper case on both sides makes the match ignore case, and the wildcards around the text
        // find it anywhere in the number.
        const QString maiuscolo = core::ConAccentoAcuto(numero).toUpper();
        sql << QStringLiteral("AND(UPPER(NUMERO) LIKE :CR_NUMERO)");
        valori.insert(QStringLiteral("CR_NUMERO"),
                      QLatin1Char('%') + maiuscolo + QLatin1Char('%'));
        sommario +=
            QStringLiteral("UPPER(NUMERO) LIKE %") + numero.toUpper() + QStringLiteral("%;");
    }
    // An empty text fails the conversion too, so a blank id adds no condition.
    const QString testoId = id.trimmed();
    bool intero = false;
    const qint64 n = testoId.toLongLong(&intero);
    if (intero) {
        sql << QStringLiteral("AND(ID=:CR_ID)");
        valori.insert(QStringLiteral("CR_ID"), n);
        sommario += QStringLiteral("ID=") + testoId + QLatin1Char(';');
    }
}

} // namespace clients
