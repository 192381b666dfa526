/*
 * Reads a therapy plan's client, period, bookable rows and the diary's free slots, then books or
 * frees one row and slot at a time. The read methods supply the values that go into a
 * TPrenotazione and a TClienteAgenda, and Prenota writes those to AGERIG and RIGHTER;
 * RighePrenotate returns the slot keys that Libera takes. Nothing read is kept between calls,
 * since the object holds only the context. The two writing methods therefore repeat their
 * conditions inside the UPDATE statements and judge the outcome by the number of rows changed.
 * Each runs both updates in one transaction of its own.
 */
#include "clients/terapie/dati_appuntamenti.h"

#include "core/datamodules/istruzione.h"
#include "core/errori/guardia.h"
#include "core/locks/lettura.h"
#include "core/text/data_sql.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "platform/db/catalogue.h"
#include "platform/db/db.h"

namespace clients {

namespace {

// How long a write waits for a slot that another operator's transaction is changing.
constexpr int kAttesaSlot = 1;

// Plan and sheet ids arrive as text and are bound as numbers: " 12 " becomes 12, while "" or "12a"
// gives an empty QVariant. As an SQL NULL, that value makes a condition such as ID=:ID match no
// row, so a bad id behaves like an id that is not there.
QVariant Id(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

using core::Lettura;

// Used on failure paths, where the caller already has a result to return: an error from the
// rollback itself is swallowed so that it can't replace that result. The active() test lets it be
// called even when start() was what failed.
void Annulla(db::Transaction& tr)
{
    try {
        if (tr.active())
            tr.rollback();
    } catch (const db::Error&) {
    }
}

// The hour as the diary stores it; the text as it is when it is no hour (it then matches no
// slot).
QString OraDiario(const QString& ora)
{
    const core::OraLetta o = core::LeggiOra(ora);
    return o.ok() ? core::TestoOraDiario(o.ora) : ora;
}

} // namespace

// When the plan is not found, the result carries only `tel`. The joins are outer ones, so a plan
// whose client or classifications are missing from their tables still gives a row.
TClienteAgenda TDatiAppuntamenti::ClientePiano(const QString& id, const QString& tel)
{
    TClienteAgenda c;
    c.tel = tel;
    // The query runs in this object's transaction, so it is declared first: locals are destroyed
    // in reverse order and the query goes before the transaction it uses. The other reads here
    // keep the same order.
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT B.CODICE, B.RAGSOC, B.NOTE, B.CLASSIFICAZIONE1,"),
                    QStringLiteral("C.DESCRIZIONE1 AS CLCL1_DESCR1, B.CLASSIFICAZIONE2,"),
                    QStringLiteral("D.DESCRIZIONE1 AS CLCL2_DESCR1"),
                    QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
                    QStringLiteral("LEFT JOIN CLCLI1 C ON (B.CLASSIFICAZIONE1=C.DESCRIZIONE)"),
                    QStringLiteral("LEFT JOIN CLCLI2 D ON (B.CLASSIFICAZIONE2=D.DESCRIZIONE)"),
                    QStringLiteral("WHERE A.ID=:ID")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    if (q.eof())
        return c;
    c.codice = q.field(QStringLiteral("CODICE")).asString();
    c.ragSoc = q.field(QStringLiteral("RAGSOC")).asString();
    const QString class1 = q.field(QStringLiteral("CLASSIFICAZIONE1")).asString();
    c.note = core::SostituisciACapoConSpazio(q.field(QStringLiteral("NOTE")).asString());
    // The classification goes in front before the cut to 40, so the end of the note is what gets
    // lost. With a 10-character classification and a 35-character note the text is 10 + 1 + 35 =
    // 46 long, and 29 characters of the note remain.
    if (ctx_.ValoreTabX(QStringLiteral("OpzioneInfortunistica")) == QLatin1String("1") &&
        !class1.isEmpty())
        c.note = class1 + QLatin1Char(' ') + c.note;
    c.note = c.note.left(40);
    // Each setting picks what its classification adds to the second note: "1" the code, "2" the
    // description from the joined table, any other value nothing.
    const auto parte = [&](const char* impostazione, const char* codice, const char* descr) {
        const QString v = ctx_.ValoreTabX(QLatin1String(impostazione));
        if (v == QLatin1String("1"))
            return q.field(QLatin1String(codice)).asString().trimmed();
        if (v == QLatin1String("2"))
            return q.field(QLatin1String(descr)).asString().trimmed();
        return QString();
    };
    // Empty parts are left out before joining, so a single part gets no stray space. Code "A" with
    // setting "1" and description "Privato" with setting "2" give "A Privato".
    QStringList parti;
    for (const QString& p : {parte("RiportaClass1InAge", "CLASSIFICAZIONE1", "CLCL1_DESCR1"),
                             parte("RiportaClass2InAge", "CLASSIFICAZIONE2", "CLCL2_DESCR1")})
        if (!p.isEmpty())
            parti << p;
    c.note1 = parti.join(QLatin1Char(' ')).left(40);
    return c;
}

std::pair<QDate, QDate> TDatiAppuntamenti::PeriodoPiano(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT DATAINIZIALE, DATAFINALE FROM TERAPIE WHERE ID=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    // The empty pair holds two default QDate values, which are invalid, so callers can test the
    // dates without a separate "not found" result.
    if (q.eof())
        return {};
    return {q.field(0).asDate(), q.field(1).asDate()};
}

// GROUP BY gives each professional once, however many rows he has. The conditions on the row are
// the same as in RigheDaPrenotare and must change together with them, or a professional could be
// listed with no rows to book.
QStringList TDatiAppuntamenti::ProfessionistiDaPrenotare(const QString& id)
{
    QStringList r;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT PROFESSIONISTA FROM RIGHTER"),
                    QStringLiteral("WHERE (IDTERAPIA=:ID) AND(PROFESSIONISTA IS NOT NULL)"),
                    QStringLiteral("AND(PRESTAZIONE IS NOT NULL) AND(AGE_CODICESTANZA IS NULL)"),
                    QStringLiteral("AND(AGE_IDSCHEDA IS NULL) AND(AGE_ORA IS NULL)"),
                    QStringLiteral("GROUP BY PROFESSIONISTA ORDER BY PROFESSIONISTA")});
    q.setValue(QStringLiteral("ID"), Id(id));
    for (q.open(); !q.eof(); q.next())
        r << q.field(0).asString();
    return r;
}

// The price list is keyed by the professional's CODICECOLLEGAMENTO, not by the code stored in the
// row, hence the step through PROFAPP. The service match stays in the ON clause: moved to WHERE,
// it would drop the rows whose service has no price list entry.
QList<QVariantMap> TDatiAppuntamenti::RigheDaPrenotare(const QString& id,
                                                       const QString& professionista)
{
    const QStringList sql{
        QStringLiteral("SELECT A.PRESTAZIONE, COALESCE(A.DESCRPERS,C.DESCRIZIONE1) AS "
                       "DESCRIZIONE,"),
        QStringLiteral("A.NUMERORIGA, A.DATA, A.ORA"),
        QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
        QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
        QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
        QStringLiteral("WHERE (A.IDTERAPIA=:ID) AND(A.PROFESSIONISTA=:PROFESSIONISTA)"),
        QStringLiteral("AND(A.PRESTAZIONE IS NOT NULL) AND(A.AGE_CODICESTANZA IS NULL)"),
        QStringLiteral("AND(A.AGE_IDSCHEDA IS NULL) AND(A.AGE_ORA IS NULL)"),
        QStringLiteral("ORDER BY A.NUMERORIGA")};
    return core::Istruzione{
        sql, {{QStringLiteral("ID"), Id(id)}, {QStringLiteral("PROFESSIONISTA"), professionista}}}
        .righe(ctx_.IBDatabase1);
}

// A slot counts as free when service, client, note and name are all NULL, the same four columns
// Prenota tests again. Both end dates are included. The result is only a snapshot: another
// operator may take a slot before it is booked.
QList<QVariantMap> TDatiAppuntamenti::SlotLiberi(const QString& professionista,
                                                 const QDate& inizio, const QDate& fine)
{
    const QStringList sql{
        QStringLiteral("SELECT (CASE EXTRACT(WEEKDAY FROM A.DATA) WHEN 0 THEN 'DOM' WHEN 1 "
                       "THEN 'LUN'"),
        QStringLiteral("WHEN 2 THEN 'MAR' WHEN 3 THEN 'MER' WHEN 4 THEN 'GIO' WHEN 5 THEN "
                       "'VEN'"),
        QStringLiteral("WHEN 6 THEN 'SAB' END) AS GIORNO, A.DATA, B.ORA, B.CODICESTANZA,"),
        QStringLiteral("A.ID AS IDSCHEDA"),
        QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)"),
        QStringLiteral("WHERE (A.CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
        QStringLiteral("AND(A.DATA>=:INIZIO) AND(A.DATA<=:FINE)"),
        QStringLiteral("AND(B.CODICEPRESTAZIONE IS NULL) AND(B.CODICECLIENTE IS NULL)"),
        QStringLiteral("AND(B.NOTE IS NULL) AND(B.COGNOMENOME IS NULL)"),
        QStringLiteral("ORDER BY A.DATA, B.ORA, B.CODICESTANZA")};
    return core::Istruzione{sql,
                            {{QStringLiteral("PROFESSIONISTA"), professionista},
                             {QStringLiteral("INIZIO"), inizio},
                             {QStringLiteral("FINE"), fine}}}
        .righe(ctx_.IBDatabase1);
}

// The slot is written first and the row second, each in its own try block, so that the result
// tells which of the two failed. Every exit other than Fatta rolls back or comes before the
// transaction starts.
EsitoPrenotazione TDatiAppuntamenti::Prenota(const QString& id, const TPrenotazione& p,
                                             const TClienteAgenda& cliente, int operatore)
{
    db::Database& d = ctx_.IBDatabase1;
    // This also turns away the line that SlotLiberi gives for a day sheet without slots, which has
    // no time or room, before a transaction is opened.
    if (p.ora.isEmpty() || p.stanza.isEmpty() || p.idScheda <= 0)
        return EsitoPrenotazione::NonDisponibile;
    db::Transaction tr(d, db::TransactionOptions::waitAtMost(kAttesaSlot));
    core::Istruzione slot;
    core::Istruzione riga;
    try {
        tr.start();
        // Texts as wide as the diary's columns hold them.
        const auto adatta = [&](const QString& testo, const char* colonna) {
            // The width is read from the database instead of being fixed here: a 35-character name
            // going into a 30-character column keeps its first 30. When no positive width comes
            // back, the text is passed on whole.
            const int n =
                db::columnCharLength(d, tr, QStringLiteral("AGERIG"), QLatin1String(colonna));
            return core::TestoONull(n > 0 ? testo.left(n) : testo);
        };
        slot.sql = QStringList{
            QStringLiteral("UPDATE AGERIG SET CODICEPRESTAZIONE=:CODICEPRESTAZIONE,"),
            QStringLiteral("CODICECLIENTE=:CODICECLIENTE, OPERATORE=:OPERATORE,"),
            QStringLiteral("DATAULTIMAMODIFICA=CURRENT_DATE, NOTE=:NOTE,"),
            QStringLiteral("COGNOMENOME=:COGNOMENOME, TEL=:TEL, NOTE1=:NOTE1"),
            QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA) AND(ORA=:ORA) AND(CODICESTANZA=:STANZA)"),
            // Still free, and still a slot of the row's professional on that day.
            QStringLiteral("AND(CODICEPRESTAZIONE IS NULL) AND(CODICECLIENTE IS NULL)"),
            QStringLiteral("AND(NOTE IS NULL) AND(COGNOMENOME IS NULL)"),
            QStringLiteral("AND(EXISTS(SELECT 1 FROM AGETEST A WHERE (A.ID=AGERIG.IDSCHEDA)"),
            QStringLiteral("AND(A.DATA=:DATA) AND(A.CODICEPROFESSIONISTA=:PROFESSIONISTA)))")};
        // The note skips the width lookup and relies on the 40-character cut made by ClientePiano;
        // a caller that fills TClienteAgenda in another way must respect that limit.
        slot.valori = {
            {QStringLiteral("CODICEPRESTAZIONE"), adatta(p.prestazione, "CODICEPRESTAZIONE")},
            {QStringLiteral("CODICECLIENTE"), adatta(cliente.codice, "CODICECLIENTE")},
            {QStringLiteral("OPERATORE"), operatore},
            {QStringLiteral("NOTE"), core::TestoONull(cliente.note)},
            {QStringLiteral("COGNOMENOME"), adatta(cliente.ragSoc, "COGNOMENOME")},
            {QStringLiteral("TEL"), adatta(cliente.tel, "TEL")},
            {QStringLiteral("NOTE1"), adatta(cliente.note1, "NOTE1")},
            {QStringLiteral("IDSCHEDA"), p.idScheda},
            {QStringLiteral("ORA"), OraDiario(p.ora)},
            {QStringLiteral("STANZA"), p.stanza},
            {QStringLiteral("DATA"), p.data},
            {QStringLiteral("PROFESSIONISTA"), p.professionista}};
        // The free test and the write are one statement, so no other booking can slip in between
        // them. Zero rows changed means that the slot is taken, or doesn't exist for that
        // professional on that day.
        if (slot.esegui(d, tr) != 1) {
            Annulla(tr);
            return EsitoPrenotazione::NonDisponibile;
        }
    } catch (const db::Error& e) {
        Annulla(tr);
        // A lock conflict means that another transaction is changing the slot, so it is reported
        // like a slot already taken and no statement is saved as an error.
        if (e.isLockConflict())
            return EsitoPrenotazione::NonDisponibile;
        // The statement is still empty if start() failed, and then there is nothing to save.
        if (!slot.sql.isEmpty())
            slot.salvaErrore(ctx_);
        return EsitoPrenotazione::ErroreSlot;
    }
    try {
        // The row must still have all three AGE_ columns NULL. The hour is bound once and fills
        // both ORA and AGE_ORA, so the row's own time and its link to the slot agree.
        riga = {
            {QStringLiteral("UPDATE RIGHTER SET DATA=:DATA, ORA=:ORA, AGE_IDSCHEDA=:IDSCHEDA,"),
             QStringLiteral("AGE_ORA=:ORA, AGE_CODICESTANZA=:STANZA"),
             QStringLiteral("WHERE (IDTERAPIA=:ID) AND(NUMERORIGA=:NUMERORIGA)"),
             QStringLiteral("AND(AGE_IDSCHEDA IS NULL) AND(AGE_ORA IS NULL)"),
             QStringLiteral("AND(AGE_CODICESTANZA IS NULL)")},
            {{QStringLiteral("DATA"), p.data},
             {QStringLiteral("ORA"), OraDiario(p.ora)},
             {QStringLiteral("IDSCHEDA"), p.idScheda},
             {QStringLiteral("STANZA"), p.stanza},
             {QStringLiteral("ID"), Id(id)},
             {QStringLiteral("NUMERORIGA"), p.numeroRiga}}};
        // If the row is gone or was booked meanwhile, the rollback also undoes the slot update
        // above; without it the diary would show an appointment that no plan row names.
        if (riga.esegui(d, tr) != 1) {
            Annulla(tr);
            return EsitoPrenotazione::ErroreRiga;
        }
        // The commit is inside the try, so a failure here is also reported as ErroreRiga and
        // neither update remains.
        tr.commit();
        return EsitoPrenotazione::Fatta;
    } catch (const db::Error&) {
        Annulla(tr);
        riga.salvaErrore(ctx_);
        return EsitoPrenotazione::ErroreRiga;
    }
}

// Unlike Prenota, this has no separate result for a lock conflict: any database error ends as
// Errore with its text in `errore`. Only the three AGE_ columns of the row are cleared; its DATA
// and ORA keep the values of the booking.
EsitoLiberazione TDatiAppuntamenti::Libera(const QString& id, int numeroRiga,
                                           const QString& idScheda, const QString& ora,
                                           const QString& stanza, const QString& cliente,
                                           QString& errore)
{
    errore.clear();
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction tr(d, db::TransactionOptions::waitAtMost(kAttesaSlot));
    // Holds whichever statement is being run, so the handler below saves the one that failed. It
    // stays empty until start() has succeeded.
    core::Istruzione corrente;
    try {
        tr.start();
        corrente = {
            {QStringLiteral("UPDATE AGERIG SET CODICEPRESTAZIONE=NULL, CODICECLIENTE=NULL,"),
             QStringLiteral("CODICECOLLEGAMENTO=NULL, TIPOPRESTAZIONE=NULL, NOTE=NULL, "
                            "NOTE1=NULL,"),
             QStringLiteral("OPERATORE=NULL, COGNOMENOME=NULL, TEL=NULL, IDAGENDA=NULL,"),
             QStringLiteral("NUMEROCICLOTERAPIA=NULL, NOMEINFORTUNISTICA=NULL, EFFETTUATA=NULL,"),
             QStringLiteral(
                 "FATTURATA=NULL, INCASSATA=NULL, VALOREPRESTAZIONE=NULL, CHIUSA=NULL,"),
             QStringLiteral("INF=NULL"),
             QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA) AND(ORA=:ORA) AND(CODICESTANZA=:STANZA)"),
             // Another patient's appointment made in that slot meanwhile is not touched.
             QStringLiteral("AND(CODICECLIENTE=:CLIENTE)")},
            {{QStringLiteral("IDSCHEDA"), Id(idScheda)},
             {QStringLiteral("ORA"), OraDiario(ora)},
             {QStringLiteral("STANZA"), stanza},
             {QStringLiteral("CLIENTE"), cliente}}};
        // The count is kept, not checked at once: with zero rows the slot is no longer this
        // client's, yet the row must still be unlinked. It only decides between Liberata and
        // NonTrovata after the commit.
        const qint64 slot = corrente.esegui(d, tr);
        corrente = {{QStringLiteral("UPDATE RIGHTER SET AGE_IDSCHEDA=NULL, AGE_ORA=NULL,"),
                     QStringLiteral("AGE_CODICESTANZA=NULL"),
                     QStringLiteral("WHERE (IDTERAPIA=:ID) AND(NUMERORIGA=:NUMERORIGA)")},
                    {{QStringLiteral("ID"), Id(id)}, {QStringLiteral("NUMERORIGA"), numeroRiga}}};
        // A missing row cancels the release as well, so a slot already emptied by the first update
        // gets its appointment back.
        if (corrente.esegui(d, tr) != 1) {
            Annulla(tr);
            errore =
                QStringLiteral("la riga %1 del ciclo di cura non è più presente").arg(numeroRiga);
            return EsitoLiberazione::Errore;
        }
        tr.commit();
        return slot == 1 ? EsitoLiberazione::Liberata : EsitoLiberazione::NonTrovata;
    } catch (const db::Error& e) {
        Annulla(tr);
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx_);
        errore = core::TestoErroreArchivio(e);
        return EsitoLiberazione::Errore;
    }
}

QList<QVariantMap> TDatiAppuntamenti::RighePrenotate(const QString& id, int opzione)
{
    QStringList sql{
        QStringLiteral("SELECT A.NUMERORIGA, A.AGE_IDSCHEDA, A.AGE_ORA, A.AGE_CODICESTANZA"),
        QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
        QStringLiteral("WHERE (A.IDTERAPIA=:ID) AND(A.AGE_IDSCHEDA IS NOT NULL)"),
        QStringLiteral("AND(A.AGE_ORA IS NOT NULL) AND(A.AGE_CODICESTANZA IS NOT NULL)")};
    // The filter is added before ORDER BY because it continues the WHERE clause. Any value other
    // than 0 or 1 adds no filter and returns all booked rows. COALESCE turns a NULL flag into '0';
    // without it, such rows would match neither choice.
    if (opzione == 0)
        sql << QStringLiteral("AND(COALESCE(B.FISIOTERAPIA,'0')='1')");
    else if (opzione == 1)
        sql << QStringLiteral("AND(COALESCE(B.FISIOTERAPIA,'0')='0')");
    sql << QStringLiteral("ORDER BY A.NUMERORIGA");
    return core::Istruzione{sql, {{QStringLiteral("ID"), Id(id)}}}.righe(ctx_.IBDatabase1);
}

} // namespace clients
