/*
 * Builds the preview's statement and runs the checks, claims and outcomes of sending recalls
 * against the table RICHIAMI. A claim works on two levels: a short transaction commits the new
 * state for everybody to see, then the long transaction of TPresaRichiamo holds the row by an
 * uncommitted update. Log rows and the final state go through that same long transaction, so one
 * commit in Chiudi records them and lets the rows go. A row lock met without waiting is read as
 * the sign of a live sender, both when claiming and when the user settles a recall left behind.
 * Each update that moves a state also tests the old one, and the count of rows affected tells
 * whether it took place.
 */
#include "recalls/invio/dati_invio.h"

#include "core/context/tabx_form.h"
#include "core/locks/lettura.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"
#include "recalls/sms/sms.h"

namespace recalls {

namespace {

// Turns an ID's text into a number for binding: " 42 " gives 42, while "" or "abc" gives a null
// value. In SQL a comparison with NULL is not true, so an ID=:ID or IN test on such an ID matches
// no row.
QVariant Id(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// " IN (:I0,:I1,...)" for one slice, its values bound on `q`.
QString Lista(const QStringList& fetta)
{
    // Three IDs give "  ID IN (:I0,:I1,:I2)". The slice must not be empty, as "IN ()" is not valid
    // SQL; the loops that call this stop before the end of the list, so each slice has at least
    // one ID.
    QStringList nomi;
    for (int i = 0; i < fetta.size(); ++i)
        nomi << QStringLiteral(":I%1").arg(i);
    return QStringLiteral("  ID IN (") + nomi.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Must number its parameters exactly as Lista does, from I0 upwards, on the same slice.
void Lega(db::Query& q, const QStringList& fetta)
{
    for (int i = 0; i < fetta.size(); ++i)
        q.setValue(QStringLiteral("I%1").arg(i), Id(fetta.at(i)));
}

using core::Lettura;

// The transactions that claim, hold and settle recalls: they see what others committed, and
// a row another one holds fails at once instead of waiting for it.
db::TransactionOptions SenzaAttesa()
{
    return {db::TransactionOptions::Isolation::ReadCommitted, false,
            db::TransactionOptions::Access::ReadWrite};
}

// Holds the recall `id` left under way in `t` (its row updated onto itself): Libero when held,
// Altrove when another transaction holds it, Finito when it is no longer under way.
TInInvio Tieni(db::Database& archivio, db::Transaction& t, const QString& id)
{
    // The transaction is left open on purpose of the hold: the lock lasts until the caller commits
    // or rolls back. TPresaRichiamo keeps it for the send, StatoInInvio drops it at once.
    t.ensureStarted();
    db::Query u(archivio, t);
    u.setSql(QStringList{QStringLiteral("UPDATE RICHIAMI SET"), QStringLiteral("STATUS=STATUS"),
                         QStringLiteral("WHERE"), QStringLiteral("  ID=:ID"),
                         QStringLiteral("  AND"), QStringLiteral("  STATUS=:INVIO")});
    u.setValue(QStringLiteral("ID"), Id(id));
    u.setValue(QStringLiteral("INVIO"), kStatoInInvio);
    try {
        u.execute();
    } catch (const db::Error& e) {
        // Only a lock conflict means another sender; any other failure goes to the caller, so that
        // a broken connection is not taken for a busy row.
        if (!e.isLockConflict())
            throw;
        return TInInvio::Altrove;
    }
    // No row is affected when the state has moved on, the recall is gone or the ID was not a
    // number: all three count as Finito.
    return u.rowsAffected() == 1 ? TInInvio::Libero : TInInvio::Finito;
}

} // namespace

// The first condition holds for any stored recall with an ID, so every filter can be appended as a
// further AND. Both outputs are replaced, and a value is bound only when its clause is added,
// which keeps markers and values in step.
void SqlAnteprima(const TFiltroInvio& f, QStringList& sql, QHash<QString, QVariant>& valori)
{
    sql = QStringList{QStringLiteral("SELECT * FROM RICHIAMI"),
                      QStringLiteral("WHERE (ID IS NOT NULL)")};
    valori.clear();
    if (f.Inizio.isValid()) {
        sql << QStringLiteral("AND(DATARICHIAMO>=:INIZIO)");
        valori.insert(QStringLiteral("INIZIO"), f.Inizio);
    }
    if (f.Fine.isValid()) {
        sql << QStringLiteral("AND(DATARICHIAMO<=:FINE)");
        valori.insert(QStringLiteral("FINE"), f.Fine);
    }
    const std::pair<const char*, const QString*> contiene[] = {
        {"CODICEPROFESSIONISTA", &f.CodiceProfessionista},
        {"NOMEPROFESSIONISTA", &f.NomeProfessionista},
        {"CODICEPRESTAZIONE", &f.CodicePrestazione},
        {"NOMEPRESTAZIONE", &f.NomePrestazione},
        {"CODICECLIENTE", &f.CodiceCliente},
        {"NOMECLIENTE", &f.NomeCliente}};
    for (const auto& [colonna, valore] : contiene) {
        if (valore->isEmpty())
            continue;
        // The column name comes from the fixed list above and serves as parameter name too: for
        // NOMECLIENTE the clause is AND(UPPER(NOMECLIENTE) LIKE :NOMECLIENTE). The user's text
        // travels only as a bound value, in upper case between two % signs, so it matches anywhere
        // in the column.
        const QString nome = QLatin1String(colonna);
        sql << QStringLiteral("AND(UPPER(%1) LIKE :%1)").arg(nome);
        valori.insert(nome, QLatin1Char('%') + core::ConAccentoAcuto(valore->toUpper()) +
                                QLatin1Char('%'));
    }
    if (f.Stato == QLatin1String("DA SEGNALARE")) {
        sql << QStringLiteral("AND(STATUS IN (:STATUS,:INVIO))");
        valori.insert(QStringLiteral("INVIO"), kStatoInInvio);
    } else {
        sql << QStringLiteral("AND(STATUS=:STATUS)");
    }
    valori.insert(QStringLiteral("STATUS"), f.Stato);
}

// Adds up one COUNT per slice within a single read: 1200 IDs are counted as 500, 500 and 200. An
// empty list runs no statement and gives 0. An ID repeated inside a slice counts once, since IN
// tests each row a single time.
int TDatiInvio::ContaSenza(const QStringList& ids, TMancanza mancanza)
{
    QString condizione;
    switch (mancanza) {
    case TMancanza::Cellulare:
        condizione = QStringLiteral("  NUMCELL IS NULL");
        break;
    case TMancanza::Testo:
        condizione = QStringLiteral("  COALESCE(TESTOSUGGERITO,'')=''");
        break;
    case TMancanza::Email:
        condizione = QStringLiteral("  EMAIL IS NULL");
        break;
    }
    int totale = 0;
    Lettura l(ctx_.IBDatabase1);
    for (int da = 0; da < ids.size(); da += kFettaId) {
        const QStringList fetta = ids.mid(da, kFettaId);
        db::Query q(ctx_.IBDatabase1, l.tr);
        q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                             QStringLiteral("FROM"), QStringLiteral("  RICHIAMI"),
                             QStringLiteral("WHERE"), Lista(fetta), QStringLiteral("  AND"),
                             condizione});
        Lega(q, fetta);
        q.open();
        totale += q.field(0).asInt();
        q.close();
    }
    return totale;
}

// Both statements are set once and reopened for each preview row with new values, being closed
// before the next binding. Each appointment found gets a line of its own, while a patient's other
// recalls are gathered into one line. When two recalls of the same patient are in the preview and
// in the range, each reports the other.
QStringList TDatiInvio::Sovrapposizioni(const QList<TRigaAnteprima>& righe, const QDate& inizio,
                                        const QDate& fine, QStringList& selezione)
{
    QStringList memo;
    selezione.clear();
    Lettura l(ctx_.IBDatabase1);
    db::Query app(ctx_.IBDatabase1, l.tr);
    app.setSql(QStringList{
        QStringLiteral("SELECT"), QStringLiteral("  B.CODICECLIENTE,"),
        QStringLiteral("  B.COGNOMENOME,"), QStringLiteral("  B.CODICEPRESTAZIONE,"),
        QStringLiteral("  A.DATA"), QStringLiteral("FROM"), QStringLiteral("  AGETEST A"),
        QStringLiteral("  INNER JOIN AGERIG B ON"), QStringLiteral("  A.ID=B.IDSCHEDA"),
        QStringLiteral("WHERE"), QStringLiteral("  B.CODICECLIENTE=:CODICECLIENTE"),
        QStringLiteral("  AND"), QStringLiteral("  A.DATA BETWEEN :INIZIO AND :FINE"),
        QStringLiteral("ORDER BY"), QStringLiteral("  A.DATA")});
    db::Query ric(ctx_.IBDatabase1, l.tr);
    ric.setSql(QStringList{
        QStringLiteral("SELECT"), QStringLiteral("  A.CODICECLIENTE,"),
        QStringLiteral("  A.NOMECLIENTE,"), QStringLiteral("  A.DATARICHIAMO"),
        QStringLiteral("FROM"), QStringLiteral("  RICHIAMI A"), QStringLiteral("WHERE"),
        QStringLiteral("  A.CODICECLIENTE=:CODICECLIENTE"), QStringLiteral("  AND"),
        QStringLiteral("  A.ID<>:ID"), QStringLiteral("  AND"),
        QStringLiteral("  A.DATARICHIAMO BETWEEN :INIZIO AND :FINE"), QStringLiteral("ORDER BY"),
        QStringLiteral("  A.DATARICHIAMO")});
    for (const TRigaAnteprima& r : righe) {
        bool trovato = false;
        app.setValue(QStringLiteral("CODICECLIENTE"), r.CodiceCliente);
        app.setValue(QStringLiteral("INIZIO"), inizio);
        app.setValue(QStringLiteral("FINE"), fine);
        app.open();
        while (!app.eof()) {
            trovato = true;
            memo << QStringLiteral("Trovato app.to paziente cod.: ") + app.field(0).asString() +
                        QStringLiteral(", nome: ") + app.field(1).asString() +
                        QStringLiteral(", prestaz.: ") + app.field(2).asString() +
                        QStringLiteral(", data: ") + core::TestoData(app.field(3).asDate());
            app.next();
        }
        app.close();
        ric.setValue(QStringLiteral("CODICECLIENTE"), r.CodiceCliente);
        ric.setValue(QStringLiteral("ID"), Id(r.Id));
        ric.setValue(QStringLiteral("INIZIO"), inizio);
        ric.setValue(QStringLiteral("FINE"), fine);
        ric.open();
        QString codice, nome;
        // Starts with the row's own date, which the query leaves out through A.ID<>:ID. A size
        // above 1 therefore means at least one other recall: one hit gives two dates, and no hit
        // gives no line.
        QStringList date{core::TestoData(r.DataRichiamo)};
        while (!ric.eof()) {
            trovato = true;
            codice = ric.field(0).asString();
            nome = ric.field(1).asString();
            date << core::TestoData(ric.field(2).asDate());
            ric.next();
        }
        ric.close();
        if (date.size() > 1)
            memo << QStringLiteral("Trovato richiamo multiplo paziente cod.: ") + codice +
                        QStringLiteral(", nome: ") + nome + QStringLiteral(", date: ") +
                        date.join(QStringLiteral(", "));
        if (trovato && !selezione.contains(r.Id))
            selezione << r.Id;
    }
    return memo;
}

TPresaRichiamo::TPresaRichiamo(core::TTabXForm& contesto)
    : ctx_(contesto), tr_(std::make_unique<db::Transaction>(contesto.IBDatabase1, SenzaAttesa()))
{
}

TPresaRichiamo::~TPresaRichiamo()
{
    // Conferma and SenzaEsito set chiusa_ even when they fail, so a recall that was sent, or may
    // have been, is not put back to "DA SEGNALARE" here.
    if (!chiusa_)
        Rilascia();
}

// Starts the long transaction at first use and returns the same one afterwards. Row holds, log
// rows and final states must all pass through it to be committed together.
db::Transaction& TPresaRichiamo::Lavoro()
{
    tr_->ensureStarted();
    return *tr_;
}

// Tries to claim one recall, and leaves the reason in motivo_ when it cannot. The state test
// inside the UPDATE decides between two operators: only the one whose statement affects the row
// goes on to hold it. Over several calls presa_ stays true once one recall is taken, and motivo_
// keeps the latest refusal.
bool TPresaRichiamo::Aggiungi(const QString& id)
{
    // The claim: committed at once, so that the send is under way for everybody before
    // anything leaves, and stays so if this program ends.
    db::Transaction t(ctx_.IBDatabase1, SenzaAttesa());
    t.start();
    db::Query u(ctx_.IBDatabase1, t);
    u.setSql(QStringList{QStringLiteral("UPDATE RICHIAMI SET"), QStringLiteral("STATUS=:INVIO"),
                         QStringLiteral("WHERE"), QStringLiteral("  ID=:ID"),
                         QStringLiteral("  AND"), QStringLiteral("  STATUS='DA SEGNALARE'")});
    u.setValue(QStringLiteral("INVIO"), kStatoInInvio);
    u.setValue(QStringLiteral("ID"), Id(id));
    bool preso = false;
    try {
        u.execute();
        preso = u.rowsAffected() == 1;
        if (preso)
            t.commit();
        else
            t.rollback();
    } catch (const db::Error& e) {
        if (t.active())
            t.rollback();
        if (!e.isLockConflict())
            throw;
        motivo_ = QStringLiteral("in invio da parte di un altro operatore");
        return false;
    }
    if (preso) {
        // Then held for the length of the send: a row another workstation cannot change, and
        // the sign that this send is alive (see StatoInInvio).
        switch (Tieni(ctx_.IBDatabase1, Lavoro(), id)) {
        case TInInvio::Libero:
            presi_ << id;
            presa_ = true;
            return true;
        case TInInvio::Altrove:
        case TInInvio::Finito:
            // Settled by another workstation in the instant between: not ours to send.
            motivo_ = QStringLiteral("indicato nel frattempo da un'altra postazione");
            return false;
        }
    }
    const QVariantMap riga = TDatiInvio(ctx_).Richiamo(id);
    // A recall that is gone gives an empty map, so its state differs from kStatoInInvio and it
    // falls under the first reason. One still under way is probed for a live sender to tell the
    // other two reasons apart.
    if (riga.value(QStringLiteral("STATUS")).toString() != kStatoInInvio)
        motivo_ = QStringLiteral("già inviato o non più da segnalare");
    else if (TDatiInvio(ctx_).StatoInInvio(id) == TInInvio::Altrove)
        motivo_ = QStringLiteral("in invio da parte di un altro operatore");
    else
        motivo_ = QStringLiteral("invio rimasto senza esito");
    return false;
}

void TPresaRichiamo::ScriviLog(const QString& mittente, const QString& destinatario,
                               const QString& testo, const QString& esito)
{
    ScriviRigaLogSMS(ctx_.IBDatabase1, Lavoro(), QStringLiteral("SMSMULTI"), mittente,
                     destinatario, testo, esito);
}

// Runs the given SET clauses on the recalls held, slice by slice, and commits. With an empty `set`
// no state changes, but the commit still stores pending log rows and releases the holds. If 500
// recalls are asked for and 498 rows change, altrove_ grows by 2.
void TPresaRichiamo::Chiudi(const QStringList& set)
{
    // Nothing was started and there is nothing to write, so no transaction is opened just to be
    // committed.
    if (!tr_->active() && (set.isEmpty() || presi_.isEmpty())) {
        chiusa_ = true;
        return;
    }
    db::Transaction& t = Lavoro();
    try {
        for (int da = 0; !set.isEmpty() && da < presi_.size(); da += kFettaId) {
            const QStringList fetta = presi_.mid(da, kFettaId);
            db::Query u(ctx_.IBDatabase1, t);
            u.setSql(QStringList{QStringLiteral("UPDATE RICHIAMI SET")} + set +
                     QStringList{QStringLiteral("WHERE"), Lista(fetta), QStringLiteral("  AND"),
                                 QStringLiteral("  STATUS=:INVIO")});
            Lega(u, fetta);
            u.setValue(QStringLiteral("INVIO"), kStatoInInvio);
            u.execute();
            // A recall no longer under way was settled by someone else: left as it is.
            altrove_ += static_cast<int>(fetta.size() - u.rowsAffected());
        }
        t.commit();
    } catch (const db::Error&) {
        // Undoes the state change, the log rows and the holds together. The claim, committed
        // earlier by Aggiungi, remains, so the recalls stay under way. chiusa_ is not yet set:
        // each caller does that in its own handler.
        if (t.active())
            t.rollback();
        throw;
    }
    chiusa_ = true;
}

void TPresaRichiamo::Conferma()
{
    try {
        // The text sent is copied from the row itself; the hold has kept others from changing that
        // row since the claim.
        Chiudi({QStringLiteral("STATUS='SEGNALATO',"), QStringLiteral("DATAINVIO=CURRENT_DATE,"),
                QStringLiteral("TESTOINVIATO=TESTOSUGGERITO")});
    } catch (const db::Error&) {
        // Sent but not recorded: left under way, never put back to be sent again.
        chiusa_ = true;
        throw;
    }
}

// Also called by the destructor, which is why a db::Error ends here instead of going on. Log rows
// already written are committed along with the return to "DA SEGNALARE".
void TPresaRichiamo::Rilascia()
{
    try {
        Chiudi({QStringLiteral("STATUS='DA SEGNALARE'")});
    } catch (const db::Error&) {
        // Left under way: the user decides in the window.
        chiusa_ = true;
    }
    presa_ = false;
}

void TPresaRichiamo::SenzaEsito()
{
    try {
        // An empty list leaves the state as claimed and commits only the log rows, ending the
        // hold. From then on StatoInInvio finds the recall Libero and the user can settle it.
        Chiudi({});
    } catch (const db::Error&) {
        chiusa_ = true;
        throw;
    }
}

// Returns an object even when the claim is refused, so the caller must look at Presa() before
// sending. The constructor is private and open to this class as a friend, hence the plain new in
// place of make_unique.
std::unique_ptr<TPresaRichiamo> TDatiInvio::Prendi(const QString& id)
{
    std::unique_ptr<TPresaRichiamo> p(new TPresaRichiamo(ctx_));
    p->Aggiungi(id);
    return p;
}

// Each claim is committed on its own by Aggiungi; what the recalls share is the transaction that
// holds them. Refused IDs are skipped and `presi` keeps the order of `ids`. If one claim throws,
// the object is destroyed and those already taken are released.
std::unique_ptr<TPresaRichiamo> TDatiInvio::PrendiTutti(const QStringList& ids, QStringList& presi)
{
    std::unique_ptr<TPresaRichiamo> p(new TPresaRichiamo(ctx_));
    for (const QString& id : ids)
        p->Aggiungi(id);
    presi = p->presi_;
    return p;
}

// Takes the hold and gives it up at once, so nothing is changed. The answer is true only for that
// instant, which is why Risolvi tests the state and the lock again by itself.
TInInvio TDatiInvio::StatoInInvio(const QString& id)
{
    db::Transaction t(ctx_.IBDatabase1, SenzaAttesa());
    const TInInvio stato = Tieni(ctx_.IBDatabase1, t, id);
    if (t.active())
        t.rollback();
    return stato;
}

TInInvio TDatiInvio::Risolvi(const QString& id, TSceltaInInvio scelta)
{
    db::Transaction t(ctx_.IBDatabase1, SenzaAttesa());
    t.start();
    try {
        db::Query u(ctx_.IBDatabase1, t);
        QStringList sql{QStringLiteral("UPDATE RICHIAMI SET")};
        if (scelta == TSceltaInInvio::Inviato)
            sql << QStringLiteral("STATUS='SEGNALATO',")
                << QStringLiteral("DATAINVIO=CURRENT_DATE,")
                << QStringLiteral("TESTOINVIATO=TESTOSUGGERITO");
        else
            sql << QStringLiteral("STATUS='DA SEGNALARE'");
        sql << QStringLiteral("WHERE") << QStringLiteral("  ID=:ID") << QStringLiteral("  AND")
            << QStringLiteral("  STATUS=:INVIO");
        u.setSql(sql);
        u.setValue(QStringLiteral("ID"), Id(id));
        u.setValue(QStringLiteral("INVIO"), kStatoInInvio);
        u.execute();
        // The recall was settled in the meantime or no longer exists: the user's choice is dropped
        // instead of overwriting the newer state.
        if (u.rowsAffected() != 1) {
            t.rollback();
            return TInInvio::Finito;
        }
        t.commit();
    } catch (const db::Error& e) {
        if (t.active())
            t.rollback();
        // A sender still waiting for its outcome holds the row.
        if (e.isLockConflict())
            return TInInvio::Altrove;
        throw;
    }
    return TInInvio::Libero;
}

void TDatiInvio::ScriviLog(const QString& mittente, const QString& destinatario,
                           const QString& testo, const QString& esito)
{
    // Being separate from any claim, this row stays stored whatever becomes of the recall
    // afterwards.
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::main());
    t.start();
    try {
        ScriviRigaLogSMS(ctx_.IBDatabase1, t, QStringLiteral("SMSMULTI"), mittente, destinatario,
                         testo, esito);
        t.commit();
    } catch (const db::Error&) {
        if (t.active())
            t.rollback();
        throw;
    }
}

// Reads the row into a map keyed by column name. An ID that is not a number is bound as NULL and
// gives an empty map, just like a deleted recall.
QVariantMap TDatiInvio::Richiamo(const QString& id)
{
    QVariantMap riga;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT * FROM RICHIAMI WHERE ID=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.field(i).name(), q.field(i).asVariant());
    q.close();
    return riga;
}

} // namespace recalls
