#include "core/archivio/completa_archivio.h"
#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_velmo.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/ditta.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace core;

namespace {

// What an archive holds, one line per object: "T.C type length nullability" for the columns of
// the archive's own tables, "G name" for generators, "I name" for the indices named by the
// schema (the engine names the others itself, differently in each archive).
QStringList Forma(db::Database& d)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || "
        "F.RDB$FIELD_TYPE || ' ' || COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || ' ' "
        "|| COALESCE(F.RDB$FIELD_SCALE, 0) FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'G ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'I ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'");
    QStringList righe;
    for (q.open(); !q.eof(); q.next())
        righe << q.field(0).asString();
    righe.sort();
    return righe;
}

// The main archive's schema as an earlier build had it: without the last module's files, a
// column of the settings table and one of the register, a generator and an index.
QString SchemaPrecedente()
{
    QString testo = test::schemaText("principale.sql");
    for (const char* riga :
         {"    UTENTE SMALLINT,\n", "    PEC VARCHAR(100),\n",
          "CREATE GENERATOR CODICETABXCOUNTER;\n", "CREATE INDEX TABX_NOME ON TABX (NOME);\n"}) {
        EXPECT_TRUE(testo.contains(QLatin1String(riga))) << riga;
        testo.remove(QLatin1String(riga));
    }
    return testo + test::schemaText("principale_anagrafiche.sql");
}

TEST(CompletaArchivio, AnOlderMainArchiveGainsWhatItLacksWhenTheLibraryOpensIt)
{
    test::Ditta ditta;
    QDir().mkpath(ditta.base.path("DEMO"));
    {
        auto vecchio = test::createArchive(ditta.archivio);
        db::runScript(*vecchio, SchemaPrecedente());
        vecchio->executeImmediate("INSERT INTO TABX (CODICE, NOME) VALUES (1, 'resta')");
        vecchio->executeImmediate("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI')");
    }
    ui::ScopedPrompts prompts;
    {
        TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.SettaParametro("Archivio Kestrum", ditta.archivio);
        TCellaContesto cella;
        cella.Contesto = &ctx;
        TDataModuleVelmo dm(nullptr, &cella);
        ASSERT_TRUE(ctx.IBDatabase1.connected());
    }
    EXPECT_EQ(prompts->texts(), QStringList{});

    auto completo = test::createMainArchive(ditta.base.path("completo.fdb"));
    auto d = test::attachArchive(ditta.archivio);
    EXPECT_EQ(Forma(*d), Forma(*completo));
    EXPECT_EQ(test::scalar(*d, "SELECT NOME FROM TABX WHERE CODICE = 1"), "resta");
    EXPECT_EQ(test::scalar(*d, "SELECT RAGSOC || COALESCE(PEC, '-') FROM CLIENTI"), "ROSSI-");

    // A second opening finds nothing missing, in one read of the catalogue.
    const QStringList prima = Forma(*d);
    const db::Counters inizio = db::counters();
    const TEsitoCompletamento esito = CompletaArchivioPrincipale(*d, 1);
    const db::Counters costo = db::counters() - inizio;
    EXPECT_FALSE(esito.mancava()) << esito.creati.join(", ").toStdString();
    EXPECT_EQ(costo.statements, 1u);
    EXPECT_EQ(costo.transactions, 1u);
    EXPECT_EQ(Forma(*d), prima);
}

TEST(CompletaArchivio, WhatExistsKeepsItsFormAndOnlyTheMissingIsMade)
{
    test::BaseFolder base;
    auto d = test::createArchive(base.path("a.fdb"), {"principale.sql"});
    d->executeImmediate("INSERT INTO TABX (CODICE, NOME) VALUES (1, 'testo')");
    const QStringList prima = Forma(*d);

    // NOME exists as text: a statement that has it as a number leaves it as it is. The new
    // NOT NULL column comes although a row is there already.
    const TEsitoCompletamento esito = CompletaArchivio(
        *d, "-- an older or a different form\n"
            "CREATE TABLE TABX (CODICE INTEGER NOT NULL, NOME INTEGER, NUOVA VARCHAR(5) NOT NULL,"
            " IMPORTO NUMERIC(15,2), CONSTRAINT PK_TABX PRIMARY KEY (CODICE));\n"
            "CREATE GENERATOR CODICETABXCOUNTER;\n"
            "CREATE SEQUENCE NUOVO_COUNTER;\n"
            "CREATE UNIQUE INDEX TABX_NUOVA_CODICE ON TABX (NUOVA, CODICE);\n"
            "CREATE TABLE ALTRA (ID INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(10));\n"
            "ALTER TABLE ALTRA ADD NOTE VARCHAR(20), ADD ID INTEGER;\n"
            "CREATE DESCENDING INDEX ALTRA_TESTO ON ALTRA (TESTO);\n"
            "INSERT INTO ALTRA (ID) VALUES (1);\n"
            "INSERT INTO TABX (CODICE, NOME) VALUES (2, 'aggiunta');\n"
            "DROP TABLE TABX;\n");
    EXPECT_TRUE(esito.completo());
    EXPECT_EQ(esito.creati,
              (QStringList{"COLONNA TABX.NUOVA", "COLONNA TABX.IMPORTO",
                           "GENERATORE NUOVO_COUNTER", "INDICE TABX_NUOVA_CODICE", "TABELLA ALTRA",
                           "COLONNA ALTRA.NOTE", "INDICE ALTRA_TESTO"}));
    QStringList dopo = Forma(*d);
    for (const QString& r : prima)
        EXPECT_TRUE(dopo.removeOne(r)) << r.toStdString();
    EXPECT_EQ(dopo, (QStringList{"ALTRA.ID 8 4 0", "ALTRA.NOTE 37 20 0", "ALTRA.TESTO 37 10 0",
                                 "G NUOVO_COUNTER", "I ALTRA_TESTO", "I TABX_NUOVA_CODICE",
                                 "TABX.IMPORTO 16 8 -2", "TABX.NUOVA 37 5 0"}));
    // Rows go only into the table made now.
    EXPECT_EQ(test::scalar(*d, "SELECT LIST(NOME) FROM TABX"), "testo");
    EXPECT_EQ(test::scalar(*d, "SELECT LIST(ID) FROM ALTRA"), "1");
}

TEST(CompletaArchivio, AnotherOperatorMakingTheSameTableDoesNotBreakTheOpening)
{
    test::BaseFolder base;
    auto a = test::createArchive(base.path("a.fdb"), {"principale.sql"});
    auto b = test::attachArchive(base.path("a.fdb"));
    const QString ddl = "CREATE TABLE CONTESA (ID INTEGER NOT NULL PRIMARY KEY);\n"
                        "CREATE GENERATOR DOPO_COUNTER;\n";

    // The other operator's creation is not committed yet when this opening reaches it.
    db::Transaction altro(*b, db::TransactionOptions::main());
    altro.start();
    db::Query q(*b, altro);
    q.setSql("CREATE TABLE CONTESA (ID INTEGER NOT NULL PRIMARY KEY)");
    q.execute();

    TEsitoCompletamento esito;
    ASSERT_NO_THROW(esito = CompletaArchivio(*a, ddl));
    EXPECT_EQ(esito.creati, QStringList{"GENERATORE DOPO_COUNTER"});
    ASSERT_EQ(esito.falliti.size(), 1);
    EXPECT_EQ(esito.falliti.first().oggetto, "TABELLA CONTESA");
    EXPECT_FALSE(esito.falliti.first().errore.isEmpty());

    altro.commit();
    // The next opening finds it made.
    const TEsitoCompletamento poi = CompletaArchivio(*a, ddl);
    EXPECT_FALSE(poi.mancava());
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM CONTESA"), "0");
}

TEST(CompletaArchivio, AnArchiveThatIsNotAMainArchiveIsLeftAlone)
{
    // The accounting program's archive (a peer's) and an empty archive.
    test::BaseFolder base;
    for (const QStringList& schemi : {QStringList{"contabilita.sql"}, QStringList{}}) {
        auto d = test::createArchive(base.path(schemi.join("") + "x.fdb"), schemi);
        const QStringList prima = Forma(*d);
        EXPECT_FALSE(CompletaArchivioPrincipale(*d, 1).mancava()) << schemi.join("").toStdString();
        EXPECT_EQ(Forma(*d), prima);
    }
}

// An archive made before the indexes the new codes are read from (every existing company's)
// gets them from the completion as the library opens it, with the rows it already holds.
TEST(CompletaArchivio, AnArchiveWithoutTheNewCodesIndexesGetsThem)
{
    test::BaseFolder base;
    auto d = test::createMainArchive(base.path("archivio.fdb"));
    const QStringList indici{"CLIENTI_CODICE_NUMERICO", "PERSONE_CODICE_NUMERICO",
                             "TERAPIE_NUMERO_NUMERICO", "REFERTI_CODICE_DESC"};
    for (const QString& i : indici)
        d->executeImmediate("DROP INDEX " + i);
    d->executeImmediate("INSERT INTO CLIENTI (CODICE) VALUES ('0000041')");
    const TEsitoCompletamento esito = CompletaArchivioPrincipale(*d, 1);
    EXPECT_TRUE(esito.completo());
    QStringList creati = esito.creati, attesi;
    for (const QString& i : indici)
        attesi << "INDICE " + i;
    creati.sort();
    attesi.sort();
    EXPECT_EQ(creati, attesi);
    for (const QString& i : indici)
        EXPECT_EQ(test::scalar(*d, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '" +
                                       i + "' AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"),
                  "1")
            << i.toStdString();
}

TEST(CompletaArchivio, TheMainSchemaIsReachableFromTheCore)
{
    const QString schema = TestoSchemaArchivio("principale");
    // principale.sql first, then the modules' files.
    EXPECT_TRUE(schema.startsWith(test::schemaText("principale.sql")));
    EXPECT_TRUE(schema.contains(test::schemaText("principale_servizi.sql")));
    // The recommended services live in the main archive unless a separate one is set.
    EXPECT_TRUE(schema.contains("CREATE TABLE PRESTAZCONSIGLIATE"));
    EXPECT_TRUE(TestoSchemaArchivio("inesistente").trimmed().isEmpty());
}

} // namespace
