// The main archive's tables read a client at a time, a day or a year at a time, have the
// indexes those reads need: without them every read of one client scans the whole table.

#include "support/archivi.h"

#include <gtest/gtest.h>

namespace {

struct Lettura
{
    const char* tabella;
    const char* colonna; // first column of an index
};

} // namespace

TEST(SchemaPrincipale, ColumnsReadPerClientOrPeriodLeadAnIndex)
{
    test::BaseFolder base;
    auto arch = test::createMainArchive(base.path("archivio.fdb"));
    const Lettura letture[] = {
        {"G_ESEGUITO", "CODICEPAZIENTE"},
        {"G_RATE", "CODICECLIENTE"},
        {"G_RATE", "DATARATA"},
        {"G_RATE", "CODICEINTERNOPARCELLA"},
        {"G_STUDIT", "IDDOCUMENTO"},
        {"REFERTI", "CODICEPAZIENTE"},
        {"RICHIAMI", "CODICECLIENTE"},
        {"RICHIAMI", "DATARICHIAMO"},
        {"TERAPIE", "CLIENTE"},
        {"TERAPIE", "NUMERO"},
        {"AGETEST", "DATA"},
        {"AGERIG", "CODICECLIENTE"},
        {"AGERIG", "DATA"},
        {"RIGHTER", "IDTERAPIA"},
        {"FATTURE", "CODICECLIENTE"},
        {"PREFATT", "CODICECLIENTE"},
        {"FATTUR2", "CODICECLIENTE"},
        {"FATTUR3", "CODICECLIENTE"},
        {"FTPROF", "CODICECLIENTE"},
        {"CLIENTI", "INTESTATARIO"},
        {"CLIENTI", "PERSONACOLLEGATA"},
    };
    for (const Lettura& l : letture) {
        SCOPED_TRACE(std::string(l.tabella) + "." + l.colonna);
        EXPECT_EQ(
            test::scalar(*arch, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES I "
                                               "JOIN RDB$INDEX_SEGMENTS S "
                                               "ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                               "WHERE I.RDB$RELATION_NAME = '%1' "
                                               "AND S.RDB$FIELD_NAME = '%2' "
                                               "AND S.RDB$FIELD_POSITION = 0")
                                    .arg(QLatin1String(l.tabella), QLatin1String(l.colonna))),
            "1");
    }
}

// The client lists open over every client in name order (the card with the demo look, the
// lookup by name with the code breaking ties) or in code order: the archive must walk an index
// to hand over their first screen, not sort the whole table before the first row comes.
TEST(SchemaPrincipale, ClientListsReadInTheirOrderWithoutSortingEveryClient)
{
    test::BaseFolder base;
    auto arch = test::createMainArchive(base.path("archivio.fdb"));
    const char* ordini[] = {"T.RAGSOC", "T.RAGSOC,T.CODICE", "T.CODICE"};
    db::Transaction tr(*arch, db::TransactionOptions::main());
    for (const char* ordine : ordini) {
        db::Query q(*arch, tr);
        q.setSql(QStringLiteral("SELECT T.CODICE,T.RAGSOC FROM CLIENTI T WHERE T.CODICE IS NOT "
                                "NULL ORDER BY %1")
                     .arg(QLatin1String(ordine)));
        const QString piano = q.plan();
        EXPECT_TRUE(piano.contains("ORDER") && !piano.contains("SORT"))
            << ordine << ": " << piano.toStdString();
    }
    tr.rollback();
}

// A client's last document of a series (the services card's last quote) goes to his rows by
// index, whatever the number of documents of the other clients.
TEST(SchemaPrincipale, AClientsLastDocumentIsFoundWithoutReadingEveryHeader)
{
    test::BaseFolder base;
    auto arch = test::createMainArchive(base.path("archivio.fdb"));
    db::Transaction tr(*arch, db::TransactionOptions::main());
    for (const char* testata : {"FATTURE", "PREFATT", "FATTUR2", "FATTUR3", "FTPROF"}) {
        db::Query q(*arch, tr);
        q.setSql(QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE CODICECLIENTE=:PAZIENTE "
                                "ORDER BY DATAFATTURA DESC, NFATTURA DESC")
                     .arg(QLatin1String(testata)));
        const QString piano = q.plan();
        EXPECT_TRUE(piano.contains("INDEX") && !piano.contains("NATURAL"))
            << testata << ": " << piano.toStdString();
    }
    tr.rollback();
}
