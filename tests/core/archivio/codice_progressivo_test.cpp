/*
 * Checks how the next code is found: from the highest one stored, during an insert that competes
 * with another connection, and from a generator that has fallen behind its table. Two connections
 * to one archive file play two operators, so a code asked through one must take account of what
 * the other wrote. The fixture builds a new archive for each test.
 */
#include "core/archivio/codice_progressivo.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

class CodiceProgressivoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = test::createArchive(file());
        for (const char* ddl :
             {"CREATE TABLE CODICI (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
              "CREATE TABLE NUMERI (CODICE INTEGER NOT NULL PRIMARY KEY)",
              "CREATE GENERATOR CODICICOUNTER"})
            a->executeImmediate(ddl);
        b = test::attachArchive(file());
    }
    QString file() const { return base.path("c.fdb"); }
    // The code is quoted for both tables; for NUMERI the engine converts '9' to an integer.
    void righe(const QString& tabella, const QStringList& codici)
    {
        for (const QString& c : codici)
            a->executeImmediate(
                QStringLiteral("INSERT INTO %1 (CODICE) VALUES ('%2')").arg(tabella, c));
    }
    // Inserts a row of CODICI with the code given, in the transaction given.
    static void Inserisci(db::Transaction& t, const QString& codice)
    {
        db::Query q(t.database(), t);
        q.setSql("INSERT INTO CODICI (CODICE) VALUES (:CODICE)");
        q.setString("CODICE", codice);
        q.execute();
    }
    // Declared before the connections so that it is destroyed after them, while nothing holds the
    // file any more.
    test::BaseFolder base;
    std::unique_ptr<db::Database> a, b;
};

TEST_F(CodiceProgressivoTest, TheHighestCodeIsReadAsANumber)
{
    struct Caso
    {
        const char* tabella;
        QStringList codici;
        // Minimum number of digits, filled with zeros on the left: 4 turns 1 into 0001, and 0 adds
        // nothing.
        int larghezza;
        const char* atteso;
    };
    const Caso casi[] = {
        {"CODICI", {}, 0, "1"},
        {"CODICI", {}, 4, "0001"},
        {"CODICI", {"1", "2", "9"}, 0, "10"}, // '9' > '10' as text
        {"CODICI", {"10"}, 0, "11"},
        {"CODICI", {"ABC", "9X", "", " 12 ", "Z99"}, 0, "13"}, // non-digit rows are no codes
        {"NUMERI", {"9"}, 0, "10"},
        {"NUMERI", {"10", "2"}, 3, "011"},
    };
    for (const Caso& c : casi) {
        a->executeImmediate("DELETE FROM CODICI");
        a->executeImmediate("DELETE FROM NUMERI");
        righe(c.tabella, c.codici);
        EXPECT_EQ(ProssimoCodice(*b, c.tabella, "CODICE", c.larghezza), c.atteso)
            << c.tabella << " " << c.codici.join(',').toStdString();
    }
    // Leading zeros do not count in the reading: 0009 is 9, the next is 10, and width 4 writes it
    // 0010.
    a->executeImmediate("DELETE FROM CODICI");
    righe("CODICI", {"0008", "0009"});
    EXPECT_EQ(ProssimoCodice(*b, "CODICI", "CODICE", 4), "0010");
    EXPECT_EQ(FormaCodice(12345, 4), "12345"); // never cut
}

TEST_F(CodiceProgressivoTest, NamesOutsideTheCatalogueAreRefused)
{
    for (const auto& [tabella, colonna] :
         {std::pair{"CODICI; DROP TABLE NUMERI", "CODICE"}, std::pair{"MANCANTE", "CODICE"},
          std::pair{"CODICI", "MANCANTE"}, std::pair{"CODICI", "CODICE) FROM NUMERI --"}})
        EXPECT_THROW(ProssimoCodice(*b, tabella, colonna), db::Error) << tabella << colonna;
}

TEST_F(CodiceProgressivoTest, TwoOperatorsStoringAtOnceNeverGetOneCode)
{
    righe("CODICI", {"0009"});
    QString secondo;
    // The first operator's row is written but not committed when the second one stores.
    const QString primo = InserisciConNuovoCodice(
        *a, "CODICI", "CODICE", 4, [&](db::Transaction& t, const QString& codice) {
            Inserisci(t, codice);
            // Connection b cannot see the uncommitted 0010, yet must end on 0011. The check on
            // secondo keeps a repeated call from storing another row through b.
            if (secondo.isEmpty())
                secondo = InserisciConNuovoCodice(*b, "CODICI", "CODICE", 4, Inserisci);
        });
    EXPECT_EQ(primo, "0010");
    EXPECT_EQ(secondo, "0011");
    EXPECT_EQ(test::scalar(*a, "SELECT LIST(CODICE, ',') FROM (SELECT CODICE FROM CODICI "
                               "ORDER BY CODICE)"),
              "0009,0010,0011");

    // Any other failure is the caller's, and leaves nothing behind.
    EXPECT_THROW(InserisciConNuovoCodice(*a, "CODICI", "CODICE", 4,
                                         [](db::Transaction& t, const QString&) {
                                             db::Query q(t.database(), t);
                                             // The name has 35 characters for a column of 20, so
                                             // the failure is not a duplicate key and no new code
                                             // could cure it.
                                             q.setSql("INSERT INTO CODICI (CODICE, NOME) VALUES "
                                                      "('X', 'UN NOME TROPPO LUNGO PER LA "
                                                      "COLONNA')");
                                             q.execute();
                                         }),
                 db::Error);
    // Still 0009, 0010 and 0011: the failed insert was undone.
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM CODICI"), "3");
}

TEST_F(CodiceProgressivoTest, AGeneratorBehindTheCodesIsMovedPastThem)
{
    righe("NUMERI", {"9"});
    // The new generator starts from 0, but 9 is already stored, so the answer is 10 and not 1.
    EXPECT_EQ(NuovoCodiceDaGeneratore(*a, "CODICICOUNTER", "NUMERI", "CODICE"), "10");
    // No row holds 10, yet b gets 11: the generator itself was moved, and both connections share
    // it.
    EXPECT_EQ(NuovoCodiceDaGeneratore(*b, "CODICICOUNTER", "NUMERI", "CODICE", 4), "0011");
    righe("NUMERI", {"40"});
    // The stored 40 has overtaken the generator, left at 11, which must jump to 41.
    EXPECT_EQ(NuovoCodiceDaGeneratore(*b, "CODICICOUNTER", "NUMERI", "CODICE"), "41");
    EXPECT_EQ(NuovoCodiceDaGeneratore(*a, "CODICICOUNTER", "NUMERI", "CODICE"), "42");
    // NUMERI exists as a table but not as a generator, so it is refused.
    EXPECT_THROW(NuovoCodiceDaGeneratore(*a, "NUMERI", "NUMERI", "CODICE"), db::Error);
}

} // namespace
