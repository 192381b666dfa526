#include "core/locks/semafori_situazioni.h"

#include "core/archivio/catalogo.h"
#include "core/locks/transazioni_blocco.h"

namespace core {

namespace {

const QString kNomeSituazione = QStringLiteral("NOMESITUAZIONE");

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
    ImpostaTransazioneNowait(TransazioneBlocco);
    Locker.ImpostaTransazione(TransazioneBlocco);
    Locker.Tabella = QStringLiteral("SEMAFORI_SITUAZIONI");
    Locker.CampiChiave << kNomeSituazione;
}

TSemaforiSituazioni::~TSemaforiSituazioni()
{
    annulla(TransazioneBlocco);
}

bool TSemaforiSituazioni::CreaTabelleSemafori(QString& messaggio)
{
    messaggio.clear();
    struct Oggetto
    {
        bool generatore;
        QString nome;
        QStringList ddl;
        QString fallimento;
    };
    const Oggetto oggetti[] = {
        {false,
         QStringLiteral("SEMAFORI_SITUAZIONI"),
         {QStringLiteral("CREATE TABLE SEMAFORI_SITUAZIONI("),
          QStringLiteral("NOMESITUAZIONE Varchar(30) NOT NULL,"),
          QStringLiteral("CONSTRAINT SEMAFORI_SITUAZIONI_PK PRIMARY KEY (NOMESITUAZIONE)"),
          QStringLiteral(")")},
         QStringLiteral("Fallita creazione tabella SEMAFORI_SITUAZIONI")},
        {false,
         QStringLiteral("SEMAFORI_LOG"),
         {QStringLiteral("CREATE TABLE SEMAFORI_LOG("), QStringLiteral("ID Integer NOT NULL,"),
          QStringLiteral("DATAORA Timestamp,"), QStringLiteral("OPERATORE Smallint,"),
          QStringLiteral("SITUAZIONE Varchar(30),"),
          QStringLiteral("DETTAGLIOSITUAZIONE Varchar(30),"),
          QStringLiteral("SITUAZIONEOCCUPATA Smallint,"),
          QStringLiteral("DATAORALIBERAZIONE Timestamp,"),
          QStringLiteral("CONSTRAINT SEMAFORI_LOG_PK PRIMARY KEY (ID)"), QStringLiteral(")")},
         QStringLiteral("Fallita creazione tabella SEMAFORI_LOG")},
        {true,
         QStringLiteral("ID_SEMAFORI_LOG_COUNTER"),
         {QStringLiteral("CREATE GENERATOR ID_SEMAFORI_LOG_COUNTER")},
         QStringLiteral("Fallita creazione generatore ID_SEMAFORI_LOG_COUNTER")},
    };

    std::unique_ptr<db::Transaction> t;
    try {
        t = AvviaTransazioneNowait(*Database);
    } catch (const db::Error& e) {
        messaggio = oggetti[0].fallimento + QLatin1Char('\r') + e.text();
        return false;
    }
    for (const Oggetto& o : oggetti) {
        try {
            const bool esiste = o.generatore ? EsisteGeneratore(o.nome, *Database, *t)
                                             : EsisteTabella(o.nome, *Database, *t);
            if (esiste)
                continue;
            db::Query q(*Database, *t);
            q.setParamCheck(false);
            q.setSql(o.ddl);
            q.execute();
            t->commitRetaining();
        } catch (const db::Error& e) {
            messaggio = o.fallimento + QLatin1Char('\r') + e.text();
            return false;
        }
    }
    return true;
}

bool TSemaforiSituazioni::OccupaSituazione(const QString& nome, const QString& dettaglio)
{
    if (Occupata)
        LiberaSituazione();
    try {
        annulla(TransazioneBlocco);
        TransazioneBlocco.start();
    } catch (const db::Error&) {
        RegistraEventoSemaforo(nome, dettaglio, true);
        return false;
    }
    if (!BloccaSemaforo(nome)) {
        annulla(TransazioneBlocco);
        RegistraEventoSemaforo(nome, dettaglio, true);
        return false;
    }
    Occupata = true;
    ScriviLogSemaforo(nome, dettaglio, IDLog, false);
    return true;
}

void TSemaforiSituazioni::LiberaSituazione()
{
    // Only a situation really held gets its release time: a second call must not move the
    // time of a release already written.
    const bool eraOccupata = Occupata;
    Occupata = false;
    annulla(TransazioneBlocco);
    if (eraOccupata && IDLog != 0)
        RegistraLiberazione(IDLog);
}

bool TSemaforiSituazioni::BloccaSemaforo(const QString& nome)
{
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
    return blocca() == 2;
}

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
        idLog = 0;
    }
}

void TSemaforiSituazioni::RegistraEventoSemaforo(const QString& nome, const QString& dettaglio,
                                                 bool occupata)
{
    qint32 id = 0;
    ScriviLogSemaforo(nome, dettaglio, id, occupata);
}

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
