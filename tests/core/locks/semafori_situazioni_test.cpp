/*
 * Checks the named semaphores that let one operator at a time hold a situation, using two
 * attachments to one archive as two operators. Occupying takes the situation's row under the
 * object's lock transaction and writes a log row, whether it succeeds or is refused; releasing
 * marks the log row of the successful attempt. The tests read the outcome from Occupata and IDLog
 * and from the log table itself. The last tests cover the creation of a situation that does not
 * exist yet, where two operators may try at the same moment.
 */
#include "core/locks/semafori_situazioni.h"
#include "support/archivi.h"

#include <barrier>
#include <gtest/gtest.h>
#include <thread>

using namespace core;

namespace {

class SemaforiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The archive must exist before b can attach to it, and the tables are made once through a
        // for both operators.
        a = test::createArchive(file());
        b = test::attachArchive(file());
        QString messaggio;
        ASSERT_TRUE(TSemaforiSituazioni(nullptr, 1, *a).CreaTabelleSemafori(messaggio))
            << messaggio.toStdString();
    }
    QString file() const { return base.path("s.fdb"); }
    // The log rows as "operator:situation:occupied:released", in order.
    QString log()
    {
        // Concatenating NULL gives NULL in SQL and LIST skips it, so a row with a missing detail
        // would vanish from the text. An empty detail shows as two colons together, as in
        // "1:S1::0:-".
        return test::scalar(*a, "SELECT LIST(R, ' ') FROM (SELECT OPERATORE || ':' || "
                                "SITUAZIONE || ':' || DETTAGLIOSITUAZIONE || ':' || "
                                "SITUAZIONEOCCUPATA || ':' || IIF(DATAORALIBERAZIONE IS NULL, "
                                "'-', 'L') AS R FROM SEMAFORI_LOG ORDER BY ID)");
    }
    test::BaseFolder base;
    std::unique_ptr<db::Database> a, b;
};

TEST_F(SemaforiTest, CreatingTheTablesAgainIsHarmless)
{
    // A row that would be lost if the second creation dropped or emptied the tables.
    a->executeImmediate("INSERT INTO SEMAFORI_SITUAZIONI VALUES ('resta')");
    for (db::Database* d : {a.get(), b.get()}) {
        // Starts with old text to show that success clears the message rather than leaving it
        // alone.
        QString messaggio = "vecchio";
        EXPECT_TRUE(TSemaforiSituazioni(nullptr, 1, *d).CreaTabelleSemafori(messaggio));
        EXPECT_EQ(messaggio, "");
    }
    EXPECT_EQ(test::scalar(*a, "SELECT NOMESITUAZIONE FROM SEMAFORI_SITUAZIONI"), "resta");
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM RDB$GENERATORS "
                               "WHERE RDB$GENERATOR_NAME = 'ID_SEMAFORI_LOG_COUNTER'"),
              "1");
}

TEST_F(SemaforiTest, HeldSituationRefusesTheOtherOperatorAndLogsIt)
{
    // The quotes in the situation and detail names would break any SQL built by pasting them in
    // without escaping.
    TSemaforiSituazioni uno(nullptr, 1, *a), due(nullptr, 2, *b);
    // A situation never seen before: the first operator creates it and holds it.
    ASSERT_TRUE(uno.OccupaSituazione("Query'1", "d'uno"));
    EXPECT_TRUE(uno.Occupata);
    EXPECT_GT(uno.IDLog, 0);
    EXPECT_FALSE(due.OccupaSituazione("Query'1", "due"));
    EXPECT_FALSE(due.Occupata);
    // The refusal is in the log as occupied (1), but the object keeps no id for it, so there is
    // nothing for it to release later.
    EXPECT_EQ(due.IDLog, 0);
    EXPECT_EQ(log(), "1:Query'1:d'uno:0:- 2:Query'1:due:1:-");

    uno.LiberaSituazione();
    EXPECT_FALSE(uno.Occupata);
    ASSERT_TRUE(due.OccupaSituazione("Query'1", "due"));
    EXPECT_FALSE(uno.OccupaSituazione("Query'1", "ancora"));
    EXPECT_EQ(log(),
              "1:Query'1:d'uno:0:L 2:Query'1:due:1:- 2:Query'1:due:0:- 1:Query'1:ancora:1:-");
    uno.LiberaSituazione(); // held nothing: no release time is written anywhere
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM SEMAFORI_LOG "
                               "WHERE DATAORALIBERAZIONE IS NOT NULL"),
              "1");
}

TEST_F(SemaforiTest, OccupyingAgainReleasesTheFirstSituation)
{
    TSemaforiSituazioni uno(nullptr, 1, *a), due(nullptr, 2, *b);
    ASSERT_TRUE(uno.OccupaSituazione("S1", ""));
    // Kept to show that the second occupation gets its own log row instead of reusing the first.
    const qint32 primo = uno.IDLog;
    ASSERT_TRUE(uno.OccupaSituazione("S2", ""));
    EXPECT_NE(uno.IDLog, primo);
    EXPECT_EQ(log(), "1:S1::0:L 1:S2::0:-");
    EXPECT_TRUE(due.OccupaSituazione("S1", ""));
    EXPECT_FALSE(due.OccupaSituazione("S2", ""));
}

TEST_F(SemaforiTest, OperatorWhoLosesTheRaceToCreateTheSituationIsRefused)
{
    // Both lock transactions start before the situation exists.
    TSemaforiSituazioni uno(nullptr, 1, *a), due(nullptr, 2, *b);
    uno.TransazioneBlocco.start();
    due.TransazioneBlocco.start();
    EXPECT_TRUE(uno.BloccaSemaforo("Nuova"));
    EXPECT_FALSE(due.BloccaSemaforo("Nuova"));

    // The row made by one operator and taken first by the other: its maker is refused.
    TSemaforiSituazioni tre(nullptr, 3, *a), quattro(nullptr, 4, *b);
    // Creating the row does not hold it, so whoever occupies it first wins, even against its
    // maker.
    ASSERT_TRUE(tre.InserisciSemaforo("Altra"));
    EXPECT_TRUE(quattro.OccupaSituazione("Altra", ""));
    EXPECT_FALSE(tre.OccupaSituazione("Altra", ""));
}

TEST_F(SemaforiTest, TwoOperatorsRacingForNewSituationsExactlyOneWins)
{
    constexpr int kGiri = 20;
    // Two parties, one per thread. Both must reach both waits in every round; a thread leaving the
    // loop early would keep the other waiting forever.
    std::barrier incontro(2);
    // Each thread writes only its own row of separate bool objects, and the main thread reads them
    // after the joins, so no mutex is needed.
    std::array<std::array<bool, kGiri>, 2> esiti{};
    auto operatore = [&](int n) {
        // Every thread opens its own attachment, which makes it a separate operator to the server.
        db::Database d;
        d.setName(file());
        d.attach("SYSDBA", "masterkey");
        TSemaforiSituazioni s(nullptr, static_cast<qint16>(n + 1), d);
        for (int i = 0; i < kGiri; ++i) {
            // Lines both threads up so that they try to create the same new situation together.
            incontro.arrive_and_wait();
            esiti[n][i] = s.OccupaSituazione(QStringLiteral("Gara %1").arg(i), "");
            incontro.arrive_and_wait(); // both have tried while the winner still holds it
            s.LiberaSituazione();
        }
    };
    std::thread t1(operatore, 0), t2(operatore, 1);
    t1.join();
    t2.join();
    for (int i = 0; i < kGiri; ++i)
        EXPECT_NE(esiti[0][i], esiti[1][i]) << "giro " << i;
}

} // namespace
