// The print work tables: their names per user and counter, one pair per window, their making
// from column definitions, their life, and the sweep of the tables no live window holds (held
// on another attachment, or by another program through the server).

#include "core/datamodules/tabelle_stampa.h"

#include "core/archivio/errore_sql.h"
#include "platform/db/catalogue.h"
#include "support/contesto_di_prova.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using core::ColonnaStampa;
using core::DefinizioneTabellaStampa;
using core::ParteStampa;
using core::TTabelleStampa;

class TabelleStampa : public ::testing::Test
{
protected:
    // A second operator's context on an attachment of its own, same user unless told.
    std::unique_ptr<core::TTabXForm> altroContesto(const QString& archivio, int utente = 1)
    {
        auto ctx = std::make_unique<core::TTabXForm>(nullptr, 0);
        ctx->NumeroUtente = utente;
        ctx->IBDatabase1.setName(archivio);
        ctx->IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        return ctx;
    }
    // The work tables and generators of the archive, in name order.
    static QStringList oggetti(const QString& archivio)
    {
        return righe(archivio,
                     "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                     "STARTING WITH 'TMP_ST_' UNION ALL SELECT TRIM(RDB$GENERATOR_NAME) FROM "
                     "RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING WITH 'TMP_ST_' ORDER BY 1");
    }
    // First column of every row, through an attachment gone right after: an attachment that
    // has read a table keeps it in use, and nobody could drop it.
    static QStringList righe(const QString& archivio, const QString& sql)
    {
        auto a = test::attachArchive(archivio);
        QStringList r;
        db::Transaction t(*a, db::TransactionOptions::main());
        db::Query q(*a, t);
        q.setSql(sql);
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    static void esegui(const QString& archivio, const QString& script)
    {
        auto a = test::attachArchive(archivio);
        db::runScript(*a, script);
    }
    QString archivio() const { return c.ctx->IBDatabase1.name(); }

    test::ContestoDiProva c;
};

const DefinizioneTabellaStampa kTestate{
    {{"NPAGINA", "SMALLINT NOT NULL"}, {"RAGSOC", "", 10, {"CLIENTI.RAGSOC"}}}, "NPAGINA"};
const DefinizioneTabellaStampa kRighe{{{"NPAGINA", "INTEGER NOT NULL"},
                                       {"NRIGA", "SMALLINT NOT NULL"},
                                       {"TESTO", "BLOB SUB_TYPE 1"}},
                                      "NPAGINA,NRIGA"};

TEST_F(TabelleStampa, NamesCarryTheUserAndTheNextCounterAndEachWindowHasItsOwnPair)
{
    struct Caso
    {
        int utente;
        int contatore; // the generator's value before
        const char* base;
    };
    for (const Caso& k : {Caso{3, 1206, "TMP_ST_USER3_1207"}, Caso{12, 0, "TMP_ST_USER12_1"}}) {
        esegui(archivio(), QStringLiteral("SET GENERATOR WUMOCOUNTER TO %1;").arg(k.contatore));
        c.ctx->NumeroUtente = k.utente;
        TTabelleStampa t(*c.ctx, QStringLiteral("Prova"));
        EXPECT_EQ(t.Base(), k.base);
        EXPECT_EQ(t.Testate(), QString(k.base) + "_T");
        EXPECT_EQ(t.Righe(), QString(k.base) + "_R");
        EXPECT_EQ(t.Generatore(), QString(k.base) + "_T_C");
        EXPECT_TRUE(t.Trattenute());
    }
    // Two windows of one user, on one workstation and on another: three pairs.
    c.ctx->NumeroUtente = 1;
    auto altro = altroContesto(archivio());
    TTabelleStampa uno(*c.ctx, "Prova"), due(*c.ctx, "Prova"), tre(*altro, "Prova");
    EXPECT_EQ(QSet<QString>({uno.Base(), due.Base(), tre.Base()}).size(), 3);
    EXPECT_TRUE(uno.Trattenute() && due.Trattenute() && tre.Trattenute());
}

TEST_F(TabelleStampa, TablesAreMadeFromTheirColumnsAndTextsAsWideAsWhatTheyCopy)
{
    const DefinizioneTabellaStampa testate{
        {{"NPAGINA", "SMALLINT NOT NULL"},
         {"RAGSOC", "", 10, {"CLIENTI.RAGSOC"}},
         {"DESCRIZIONE", "", 0, {"PRESTAZ.DESCRIZIONE1+PRESTAZ.DESCRIZIONE2"}},
         {"LARGA", "", 200, {"CLIENTI.CAP"}},
         {"DATANASCITA", "DATE", 0, {"CLIENTI.DATANASCITA"}},
         {"NOTA", "", 7}},
        "NPAGINA"};
    TTabelleStampa t(*c.ctx, "Prova");
    ParteStampa fallita = ParteStampa::Generatore;
    t.CreaTabelle(testate, kRighe, fallita);
    EXPECT_TRUE(t.Esiste(ParteStampa::Testate));
    EXPECT_TRUE(t.Esiste(ParteStampa::Righe));
    EXPECT_FALSE(t.Esiste(ParteStampa::Generatore));
    {
        auto a = test::attachArchive(archivio());
        db::Transaction tr(*a, db::TransactionOptions::main());
        const auto largo = [&](const QString& tabella, const QString& colonna) {
            return db::columnCharLength(*a, tr, tabella, colonna);
        };
        EXPECT_EQ(largo(t.Testate(), "RAGSOC"), std::max(10, largo("CLIENTI", "RAGSOC")));
        EXPECT_EQ(largo(t.Testate(), "DESCRIZIONE"),
                  largo("PRESTAZ", "DESCRIZIONE1") + largo("PRESTAZ", "DESCRIZIONE2") + 1);
        EXPECT_EQ(largo(t.Testate(), "LARGA"), 200);
        EXPECT_EQ(largo(t.Testate(), "DATANASCITA"), 0); // a date stays a date
        EXPECT_EQ(largo(t.Testate(), "NOTA"), 7);
        EXPECT_EQ(db::primaryKeyColumns(*a, tr, t.Righe()), (QStringList{"NPAGINA", "NRIGA"}));
    }
    EXPECT_EQ(c.main("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                     "RDB$RELATION_NAME = '" +
                     t.Testate() + "' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              t.Testate() + "_CHIAVE");

    // Values bound as they are: the stored accent, a typed apostrophe; an empty text is NULL.
    {
        core::TRiempimentoStampa r(*c.ctx);
        r.esegui(t.Inserimento(ParteStampa::Testate, {{"NPAGINA", 1},
                                                      {"RAGSOC", QStringLiteral("D´ANGELO")},
                                                      {"LARGA", "L'ALTRO'); DROP TABLE CLIENTI"},
                                                      {"NOTA", ""}}));
        r.conferma();
    }
    EXPECT_EQ(righe(archivio(), "SELECT RAGSOC || '|' || LARGA || '|' || COALESCE(NOTA, 'NULL') "
                                "FROM " +
                                    t.Testate()),
              QStringList{"D´ANGELO|L'ALTRO'); DROP TABLE CLIENTI|NULL"});
    // A fill left unconfirmed leaves nothing.
    {
        core::TRiempimentoStampa r(*c.ctx);
        r.esegui(t.Inserimento(ParteStampa::Testate, {{"NPAGINA", 2}}));
    }
    t.Svuota(ParteStampa::Testate);
    EXPECT_EQ(righe(archivio(), "SELECT COUNT(*) FROM " + t.Testate()), QStringList{"0"});
}

TEST_F(TabelleStampa, ACreationThatFailsLeavesNoTableAndSaysWhichFailed)
{
    struct Caso
    {
        const char* nome;
        DefinizioneTabellaStampa testate, righe;
        ParteStampa fallita;
        bool salvata; // the failed statement in Errore.sql (a refused definition never ran)
    };
    const Caso casi[] = {
        {"column name that is no identifier",
         {{{"NPAGINA", "SMALLINT NOT NULL"}, {"A); DROP TABLE CLIENTI; --", "SMALLINT"}},
          "NPAGINA"},
         kRighe,
         ParteStampa::Testate,
         false},
        {"type that is no type",
         kTestate,
         {{{"NPAGINA", "INTEGER') --"}}, "NPAGINA"},
         ParteStampa::Righe,
         false},
        {"key on a column the table lacks",
         kTestate,
         {{{"NPAGINA", "INTEGER NOT NULL"}}, "NRIGA"},
         ParteStampa::Righe,
         true},
    };
    const QString errore = core::PercorsoErroreSql(1);
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        QFile::remove(errore);
        TTabelleStampa t(*c.ctx, "Prova");
        ParteStampa fallita = ParteStampa::Generatore;
        EXPECT_THROW(t.CreaTabelle(k.testate, k.righe, fallita), db::Error);
        EXPECT_EQ(fallita, k.fallita);
        EXPECT_FALSE(t.Esiste(ParteStampa::Testate));
        EXPECT_FALSE(t.Esiste(ParteStampa::Righe));
        QFile f(errore);
        if (k.salvata) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().startsWith(("CREATE TABLE " + t.Righe() + " (\n").toUtf8()));
        } else {
            EXPECT_FALSE(f.exists());
        }
    }
}

// Emptied, dropped part by part, and whatever is left goes with the reservation.
TEST_F(TabelleStampa, WhatIsLeftIsDroppedWhenTheWindowGoes)
{
    {
        TTabelleStampa t(*c.ctx, "Prova");
        ParteStampa fallita;
        t.CreaTabelle(kTestate, kRighe, fallita, true);
        EXPECT_EQ(oggetti(archivio()), (QStringList{t.Righe(), t.Testate(), t.Generatore()}));
        EXPECT_TRUE(t.Elimina(ParteStampa::Righe));
        EXPECT_FALSE(t.Elimina(ParteStampa::Righe)); // gone already: no failure
        EXPECT_EQ(oggetti(archivio()), (QStringList{t.Testate(), t.Generatore()}));
    }
    EXPECT_TRUE(oggetti(archivio()).isEmpty());
    // The names were freed (the semaphore log has the release), and their semaphore row went
    // with the tables.
    EXPECT_EQ(c.main("SELECT COUNT(*) FROM SEMAFORI_LOG WHERE DETTAGLIOSITUAZIONE = 'Prova' "
                     "AND DATAORALIBERAZIONE IS NULL"),
              "0");
    EXPECT_EQ(c.main("SELECT COUNT(*) FROM SEMAFORI_SITUAZIONI"), "0");
}

// A window opening sweeps the user's tables of programs that ended with a print window open;
// those of a window still open on another workstation, other users' tables and tables of
// other names stay.
TEST_F(TabelleStampa, TheSweepTakesOnlyTheUsersTablesNoLiveWindowHolds)
{
    auto altro = altroContesto(archivio());
    auto viva = std::make_unique<TTabelleStampa>(*altro, "Prova");
    ParteStampa fallita;
    viva->CreaTabelle(kTestate, kRighe, fallita, true);
    // Left by programs that ended with a print window open.
    esegui(archivio(), "CREATE TABLE TMP_ST_USER1_7_T (NPAGINA SMALLINT);"
                       "CREATE TABLE TMP_ST_USER1_7_R (NPAGINA SMALLINT);"
                       "CREATE GENERATOR TMP_ST_USER1_7_T_C;"
                       "CREATE TABLE TMP_ST_USER1_8_R (NPAGINA SMALLINT);"
                       "CREATE TABLE TMP_ST_USER2_7_T (NPAGINA SMALLINT);"
                       "CREATE TABLE TMP_ST_USER12_7_T (NPAGINA SMALLINT);"
                       "CREATE TABLE TMP_ST_USER1_PROVA_T (NPAGINA SMALLINT);");
    const QStringList restano{"TMP_ST_USER12_7_T", "TMP_ST_USER1_PROVA_T", "TMP_ST_USER2_7_T"};

    TTabelleStampa nuova(*c.ctx, "Prova");
    QStringList attesi = restano + QStringList{viva->Generatore(), viva->Righe(), viva->Testate()};
    attesi.sort();
    EXPECT_EQ(oggetti(archivio()), attesi);

    // Closed, it takes its own with it.
    viva.reset();
    EXPECT_EQ(oggetti(archivio()), restano);
}

// Through the server, the names held by another program (the semaphore's row lock taken by an
// isql session): its tables stay until that program ends.
TEST_F(TabelleStampa, TablesHeldByAnotherProgramStayUntilItEnds)
{
    QString perche;
    ASSERT_TRUE(test::serverAvailable(&perche)) << perche.toStdString();
    const QString file =
        test::serverFolder() +
        QStringLiteral("/tabelle_stampa_%1.fdb").arg(QCoreApplication::applicationPid());
    QFile::remove(file);
    test::createArchive(file, {QStringLiteral("principale.sql")})->detach();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther);
    const QString remoto = QStringLiteral("localhost:") + file;
    auto ctx = altroContesto(remoto);
    {
        // The semaphore tables, made by a first window.
        TTabelleStampa prima(*ctx, "Prova");
    }
    esegui(remoto, "CREATE TABLE TMP_ST_USER1_7_T (NPAGINA SMALLINT);"
                   "CREATE TABLE TMP_ST_USER1_7_R (NPAGINA SMALLINT);"
                   "INSERT INTO SEMAFORI_SITUAZIONI (NOMESITUAZIONE) VALUES ('TMP_ST_USER1_7');");

    test::AltroProgramma isql(remoto, "SET TRANSACTION NO WAIT;\n"
                                      "UPDATE SEMAFORI_SITUAZIONI SET NOMESITUAZIONE = "
                                      "NOMESITUAZIONE WHERE NOMESITUAZIONE = 'TMP_ST_USER1_7';\n");
    ASSERT_TRUE(isql.tiene()) << isql.uscita();

    {
        TTabelleStampa t(*ctx, "Prova");
        EXPECT_EQ(oggetti(remoto), (QStringList{"TMP_ST_USER1_7_R", "TMP_ST_USER1_7_T"}));
    }
    ASSERT_TRUE(isql.Termina("ROLLBACK;\nQUIT;\n"));
    {
        TTabelleStampa t(*ctx, "Prova");
        EXPECT_TRUE(oggetti(remoto).isEmpty());
    }
    ctx->IBDatabase1.detach();
    QFile::remove(file);
}

} // namespace
