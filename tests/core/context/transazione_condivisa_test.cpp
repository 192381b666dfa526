// The unit of work in a shared transaction: what a failed unit wrote is taken back, and only
// that; the work pending before it, and an outer unit around it, go on.

#include "core/context/transazione_condivisa.h"

#include "support/archivi.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace core;

namespace {

class UnitaDiLavoroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::Transaction ddl(*arch, db::TransactionOptions::main());
        db::Query q(*arch, ddl);
        q.setSql(QStringLiteral("CREATE TABLE RIGHE (N INTEGER NOT NULL)"));
        q.execute();
        ddl.commit();
    }

    void scrivi(int n)
    {
        db::Query q(*arch, t);
        q.setSql(QStringLiteral("INSERT INTO RIGHE (N) VALUES (:N)"));
        q.setInt(QStringLiteral("N"), n);
        q.execute();
    }

    // The rows as the shared transaction sees them, in order.
    QStringList righe() { return Leggi(*arch, t); }
    // The rows another operator sees: only what was committed.
    QStringList righeConfermate()
    {
        const auto altro = test::attachArchive(base.path(QStringLiteral("unita.fdb")));
        db::Transaction lettura(*altro, db::TransactionOptions::readOnly());
        return Leggi(*altro, lettura);
    }

    static QStringList Leggi(db::Database& d, db::Transaction& tr)
    {
        db::Query q(d, tr);
        q.setSql(QStringLiteral("SELECT N FROM RIGHE ORDER BY N"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.field(QStringLiteral("N")).asString();
        return r;
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> arch =
        test::createArchive(base.path(QStringLiteral("unita.fdb")));
    // The shared transaction the units write in.
    db::Transaction t{*arch, db::TransactionOptions::main()};
};

// A unit that throws, or answers false, after writing: its rows are gone, the row written
// before it in the same transaction is still pending there, and nothing reached the archive.
TEST_F(UnitaDiLavoroTest, AFailedUnitTakesBackItsOwnWritesOnly)
{
    for (const bool lancia : {true, false}) {
        SCOPED_TRACE(lancia ? "throws" : "answers false");
        t.ensureStarted();
        scrivi(1);
        auto lavoro = [&] {
            scrivi(2);
            scrivi(3);
            if (lancia)
                throw std::runtime_error("a metà");
            return false;
        };
        if (lancia)
            EXPECT_THROW(UnitaDiLavoro(*arch, t, lavoro), std::runtime_error);
        else
            EXPECT_FALSE(UnitaDiLavoro(*arch, t, lavoro));
        ASSERT_TRUE(t.active());
        EXPECT_EQ(righe(), QStringList{"1"});
        EXPECT_TRUE(righeConfermate().isEmpty());
        t.rollback();
    }
}

// A unit that ends well commits its rows and the work that was pending before it, and the
// transaction stays open for the next one.
TEST_F(UnitaDiLavoroTest, AUnitThatEndsWellCommitsKeepingTheTransaction)
{
    t.ensureStarted();
    scrivi(1);
    EXPECT_TRUE(UnitaDiLavoro(*arch, t, [&] { scrivi(2); }));
    EXPECT_TRUE(t.active());
    EXPECT_EQ(righeConfermate(), (QStringList{"1", "2"}));
    EXPECT_TRUE(UnitaDiLavoro(*arch, t, [&] {
        scrivi(3);
        return true;
    }));
    EXPECT_EQ(righeConfermate(), (QStringList{"1", "2", "3"}));
}

// Units nest: an inner unit that fails takes back its rows and not the outer unit's, which
// goes on and commits what it wrote before and after.
TEST_F(UnitaDiLavoroTest, AFailedInnerUnitLeavesTheOuterUnitsWrites)
{
    EXPECT_TRUE(UnitaDiLavoro(*arch, t, [&] {
        scrivi(1);
        EXPECT_THROW(UnitaDiLavoro(*arch, t,
                                   [&] {
                                       scrivi(2);
                                       throw std::runtime_error("interna");
                                   }),
                     std::runtime_error);
        EXPECT_EQ(righe(), QStringList{"1"});
        scrivi(3);
    }));
    EXPECT_EQ(righeConfermate(), (QStringList{"1", "3"}));

    // And the other way round: an outer unit that fails after an inner one failed takes back
    // the rest of its own writes.
    EXPECT_THROW(UnitaDiLavoro(*arch, t,
                               [&] {
                                   scrivi(4);
                                   EXPECT_FALSE(UnitaDiLavoro(*arch, t, [&] {
                                       scrivi(5);
                                       return false;
                                   }));
                                   scrivi(6);
                                   throw std::runtime_error("esterna");
                               }),
                 std::runtime_error);
    EXPECT_EQ(righe(), (QStringList{"1", "3"}));
    EXPECT_EQ(righeConfermate(), (QStringList{"1", "3"}));

    // An inner unit that ends well has committed (the outer unit's rows before it too): what
    // the outer unit writes after it and then fails on is still taken back, and is not
    // committed by the next unit.
    EXPECT_THROW(UnitaDiLavoro(*arch, t,
                               [&] {
                                   scrivi(7);
                                   UnitaDiLavoro(*arch, t, [&] { scrivi(8); });
                                   scrivi(9);
                                   throw std::runtime_error("dopo l'interna");
                               }),
                 std::runtime_error);
    EXPECT_TRUE(UnitaDiLavoro(*arch, t, [&] { scrivi(10); }));
    EXPECT_EQ(righeConfermate(), (QStringList{"1", "3", "7", "8", "10"}));
}

} // namespace
