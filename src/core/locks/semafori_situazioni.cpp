/*
 * Lets an operator hold one named situation at a time by keeping a row of SEMAFORI_SITUAZIONI
 * locked in TransazioneBlocco. OccupaSituazione starts that transaction, locks the row through
 * Locker, creating the row when it is missing, and logs the outcome; LiberaSituazione rolls back
 * and stamps the log row. Row creation and log writes run in short transactions of their own, so
 * they survive the rollback that frees the lock. Occupata and IDLog carry the state from taking to
 * release.
 */
#include "core/locks/semafori_situazioni.h"

#include "core/archivio/catalogo.h"
#include "core/archivio/completa_archivio.h"
#include "core/errori/guardia.h"
#include "core/locks/transazioni_blocco.h"

namespace core {

namespace {

const QString kNomeSituazione = QStringLiteral("NOMESITUAZIONE");

// Rollback that does not throw db::Error, since it also runs from the destructor and on paths that
// are already reporting a refusal.
void annulla(db::Transaction& t)
{
    if (!t.active())
        return;
    try {
        t.rollback();
    } catch (const db::Error&) {
    }
}

} // namespace

TSemaforiSituazioni::TSemaforiSituazioni(QObject* owner, qint16 operatore, db::Database& database)
    : QObject(owner), Database(&database),
      TransazioneBlocco(database, db::TransactionOptions::lock()), Operatore(operatore)
{
    // Locker keeps a pointer to TransazioneBlocco. The transaction is declared before Locker in
    // the class and so is destroyed after it; keep that order.
    ImpostaTransazioneNowait(TransazioneBlocco);
    Locker.ImpostaTransazione(TransazioneBlocco);
    Locker.Tabella = QStringLiteral("SEMAFORI_SITUAZIONI");
    Locker.CampiChiave << kNomeSituazione;
}

TSemaforiSituazioni::~TSemaforiSituazioni()
{
    annulla(TransazioneBlocco);
}

// CompletaArchivio compares the archive with this script. An exception and an incomplete result
// both give false with a message, and of several failed objects the first is the one named.
bool TSemaforiSituazioni::CreaTabelleSemafori(QString& messaggio)
{
    messaggio.clear();
    static const QString ddl =
        QStringList{
            QStringLiteral("CREATE TABLE SEMAFORI_SITUAZIONI("),
            QStringLiteral("NOMESITUAZIONE Varchar(30) NOT NULL,"),
            QStringLiteral("CONSTRAINT SEMAFORI_SITUAZIONI_PK PRIMARY KEY (NOMESITUAZIONE)"),
            QStringLiteral(");"),
            QStringLiteral("CREATE TABLE SEMAFORI_LOG("),
            QStringLiteral("ID Integer NOT NULL,"),
            QStringLiteral("DATAORA Timestamp,"),
            QStringLiteral("OPERATORE Smallint,"),
            QStringLiteral("SITUAZIONE Varchar(30),"),
            QStringLiteral("DETTAGLIOSITUAZIONE Varchar(30),"),
            QStringLiteral("SITUAZIONEOCCUPATA Smallint,"),
            QStringLiteral("DATAORALIBERAZIONE Timestamp,"),
            QStringLiteral("CONSTRAINT SEMAFORI_LOG_PK PRIMARY KEY (ID)"),
            QStringLiteral(");"),
            QStringLiteral("CREATE GENERATOR ID_SEMAFORI_LOG_COUNTER;")}
            .join(QLatin1Char('\n'));
    TEsitoCompletamento esito;
    try {
        esito = CompletaArchivio(*Database, ddl);
    } catch (const db::Error& e) {
        messaggio = QStringLiteral("Fallita creazione tabella SEMAFORI_SITUAZIONI\r") +
                    core::TestoErroreArchivio(e);
        return false;
    }
    if (esito.completo())
        return true;
    // "TABELLA X" or "GENERATORE X" (a column added to an older table counts as its table).
    const TEsitoCompletamento::Fallito& f = esito.falliti.first();
    const bool generatore = f.oggetto.startsWith(QStringLiteral("GENERATORE "));
    // Drops the kind, then any column: "TABELLA SEMAFORI_LOG.OPERATORE" becomes
    // "SEMAFORI_LOG.OPERATORE" and then "SEMAFORI_LOG".
    const QString nome = f.oggetto.section(QLatin1Char(' '), 1).section(QLatin1Char('.'), 0, 0);
    messaggio = (generatore ? QStringLiteral("Fallita creazione generatore ")
                            : QStringLiteral("Fallita creazione tabella ")) +
                nome + QLatin1Char('\r') + core::TestoErroreArchivio(db::Error(f.errore));
    return false;
}

bool TSemaforiSituazioni::OccupaSituazione(const QString& nome, const QString& dettaglio)
{
    // One transaction carries the lock, so the situation held before must go first; going through
    // LiberaSituazione also stamps its log row while IDLog still points to it.
    if (Occupata)
        LiberaSituazione();
    try {
        annulla(TransazioneBlocco);
        TransazioneBlocco.start();
    } catch (const db::Error&) {
        // A transaction that cannot start is logged as occupied, like a refused lock.
        RegistraEventoSemaforo(nome, dettaglio, true);
        return false;
    }
    if (!BloccaSemaforo(nome)) {
        // The failed attempt may have left the transaction open; it is ended before the event is
        // logged.
        annulla(TransazioneBlocco);
        RegistraEventoSemaforo(nome, dettaglio, true);
        return false;
    }
    Occupata = true;
    // If this log write fails, IDLog becomes 0 but the situation stays held: the lock does not
    // depend on the log.
    ScriviLogSemaforo(nome, dettaglio, IDLog, false);
    return true;
}

void TSemaforiSituazioni::LiberaSituazione()
{
    // Only a situation really held gets its release time: a second call must not move the
    // time of a release already written.
    const bool eraOccupata = Occupata;
    Occupata = false;
    // The lock goes before the release time is written, so a failing log write cannot keep the
    // situation held.
    annulla(TransazioneBlocco);
    if (eraOccupata && IDLog != 0)
        RegistraLiberazione(IDLog);
}

// Needs TransazioneBlocco free for use: it may be rolled back and restarted here, which would drop
// a lock already held in it. On false the transaction can still be active, and OccupaSituazione
// ends it.
bool TSemaforiSituazioni::BloccaSemaforo(const QString& nome)
{
    // Answers with the codes of BloccaRecord, and 1 also when the transaction or the statement
    // cannot be made ready.
    auto blocca = [&] {
        try {
            TransazioneBlocco.ensureStarted();
            Locker.ParametroChiave(kNomeSituazione).setString(nome);
        } catch (const db::Error&) {
            return 1;
        }
        return Locker.BloccaRecord();
    };
    const int esito = blocca();
    // 2 is held and 1 is refused; 0, no such row, goes on to create it.
    if (esito != 0)
        return esito == 2;
    // No row of that name yet: create it, then hold it like any other. The lock transaction
    // is a snapshot older than the new row, so it starts again to see it; whoever locks the
    // row first wins, and an operator who lost the race to create it is refused.
    if (!InserisciSemaforo(nome))
        return false;
    try {
        annulla(TransazioneBlocco);
        TransazioneBlocco.start();
    } catch (const db::Error&) {
        return false;
    }
    // There is no third try: a row taken by someone else in between gives 1, and the answer is
    // false.
    return blocca() == 2;
}

// Committed at once in its own transaction, so the row outlasts the rollback of TransazioneBlocco
// and is there for later attempts. The primary key refuses a duplicate, which answers false. A
// name too long for the 30 characters of NOMESITUAZIONE cannot be inserted either, so it ends as a
// refusal.
bool TSemaforiSituazioni::InserisciSemaforo(const QString& nome)
{
    try {
        auto t = AvviaTransazioneNowait(*Database);
        db::Query q(*Database, *t);
        q.setSql(QStringList{QStringLiteral("INSERT INTO SEMAFORI_SITUAZIONI(NOMESITUAZIONE)"),
                             QStringLiteral("VALUES(:NOME)")});
        q.setString(QStringLiteral("NOME"), nome);
        q.execute();
        t->commit();
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

void TSemaforiSituazioni::ScriviLogSemaforo(const QString& nome, const QString& dettaglio,
                                            qint32& idLog, bool occupata)
{
    try {
        // The number is taken before the insert because the caller needs it later to stamp the
        // release.
        idLog = static_cast<qint32>(
            ValoreGeneratoreConPasso(QStringLiteral("ID_SEMAFORI_LOG_COUNTER"), *Database, 1));
        auto t = AvviaTransazioneNowait(*Database);
        db::Query q(*Database, *t);
        q.setSql(QStringList{QStringLiteral("INSERT INTO SEMAFORI_LOG("), QStringLiteral("ID,"),
                             QStringLiteral("DATAORA,"), QStringLiteral("OPERATORE,"),
                             QStringLiteral("SITUAZIONE,"), QStringLiteral("DETTAGLIOSITUAZIONE,"),
                             QStringLiteral("SITUAZIONEOCCUPATA"), QStringLiteral(")"),
                             QStringLiteral("VALUES("), QStringLiteral(":ID,"),
                             QStringLiteral("CURRENT_TIMESTAMP,"), QStringLiteral(":OPERATORE,"),
                             QStringLiteral(":SITUAZIONE,"), QStringLiteral(":DETTAGLIO,"),
                             QStringLiteral(":OCCUPATA"), QStringLiteral(")")});
        q.setInt(QStringLiteral("ID"), idLog);
        q.setInt(QStringLiteral("OPERATORE"), Operatore);
        q.setString(QStringLiteral("SITUAZIONE"), nome);
        q.setString(QStringLiteral("DETTAGLIO"), dettaglio);
        q.setInt(QStringLiteral("OCCUPATA"), occupata ? 1 : 0);
        q.execute();
        t->commit();
    } catch (const db::Error&) {
        // The number may already be assigned when the insert fails; 0 tells LiberaSituazione that
        // there is no row to stamp.
        idLog = 0;
    }
}

void TSemaforiSituazioni::RegistraEventoSemaforo(const QString& nome, const QString& dettaglio,
                                                 bool occupata)
{
    // A local id keeps a refused attempt from overwriting IDLog, which belongs to the situation
    // taken last.
    qint32 id = 0;
    ScriviLogSemaforo(nome, dettaglio, id, occupata);
}

// A failure here is dropped: the log row stays without a release time, and the situation is free
// all the same.
void TSemaforiSituazioni::RegistraLiberazione(qint32 id)
{
    try {
        auto t = AvviaTransazioneNowait(*Database);
        db::Query q(*Database, *t);
        q.setSql(QStringList{QStringLiteral("UPDATE SEMAFORI_LOG SET"),
                             QStringLiteral("DATAORALIBERAZIONE=CURRENT_TIMESTAMP"),
                             QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")});
        q.setInt(QStringLiteral("ID"), id);
        q.execute();
        t->commit();
    } catch (const db::Error&) {
    }
}

} // namespace core
