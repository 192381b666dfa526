#include "core/locks/blocco_riga.h"
#include "core/locks/record_locker.h"
#include "core/locks/stessa_riga.h"
#include "core/locks/transazioni_blocco.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

#include <limits>

using namespace core;

namespace {

// Two operators on one archive: two attachments.
class BloccoRigaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = test::createArchive(base.path("b.fdb"));
        db::runScript(*a, "CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, "
                          "NOME VARCHAR(30));"
                          "CREATE TABLE RIGHE (ANNO INTEGER NOT NULL, SERIE VARCHAR(5) NOT NULL,"
                          " PRIMARY KEY (ANNO, SERIE));"
                          "INSERT INTO CLIENTI VALUES (1, 'uno');"
                          "INSERT INTO CLIENTI VALUES (2, 'due');"
                          "INSERT INTO RIGHE VALUES (2024, 'A');");
        b = test::attachArchive(base.path("b.fdb"));
    }
    test::BaseFolder base;
    std::unique_ptr<db::Database> a, b;
};

TEST_F(BloccoRigaTest, SecondOperatorRefusedAtOnceUntilTheFirstReleases)
{
    TBloccoRiga primo(*a, "CLIENTI", "CODICE");
    TBloccoRiga secondo(*b, "CLIENTI", "CODICE");
    ASSERT_TRUE(primo.Blocca(1, true));
    EXPECT_FALSE(secondo.Blocca(1, true));
    EXPECT_TRUE(secondo.Blocca(2, true)); // another row is free

    // The held row is protected from plain edits too.
    auto t = AvviaTransazioneNowait(*b);
    db::Query q(*b, *t);
    q.setSql("UPDATE CLIENTI SET NOME = 'x' WHERE CODICE = 1");
    EXPECT_THROW(q.execute(), db::Error);
    t->rollback();

    EXPECT_TRUE(primo.Blocca(1, false));
    EXPECT_FALSE(primo.Transazione().active());
    EXPECT_TRUE(secondo.Blocca(1, true)); // releases row 2, takes row 1
    EXPECT_TRUE(primo.Blocca(2, true));
    EXPECT_FALSE(primo.Blocca(1, true)); // gives up row 2 and finds row 1 held
}

TEST_F(BloccoRigaTest, KeyWithNoRowAnswersTrueAndBadNamesAreRefused)
{
    TBloccoRiga blocco(*a, "CLIENTI", "CODICE");
    EXPECT_TRUE(blocco.Blocca(99, true));
    EXPECT_TRUE(blocco.Blocca("1", true)); // a key given as text is converted by the server

    const std::pair<const char*, const char*> cattivi[] = {
        {"CLIENTI SET CODICE=CODICE; --", "CODICE"},
        {"NESSUNA", "CODICE"},
        {"CLIENTI", "CODICE=1 OR 1"},
        {"CLIENTI", "MANCA"},
    };
    for (const auto& [tabella, chiave] : cattivi) {
        TBloccoRiga b2(*a, tabella, chiave);
        EXPECT_FALSE(b2.Blocca(2, true)) << tabella << " " << chiave;
    }
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM CLIENTI"), "2");
}

TEST_F(BloccoRigaTest, BloccaRecordAnswersTwoOneZeroOnACompositeKey)
{
    db::Transaction ta(*a, db::TransactionOptions::lock());
    db::Transaction tb(*b, db::TransactionOptions::lock());
    TDBRecordLocker la, lb;
    for (auto [locker, tr] : {std::pair{&la, &ta}, std::pair{&lb, &tb}}) {
        locker->ImpostaTransazione(*tr);
        locker->Tabella = "RIGHE";
        locker->CampiChiave = QStringList{"ANNO", "SERIE"};
    }
    EXPECT_EQ(la.Database, a.get());
    ta.start();
    tb.start();
    la.ParametroChiave("ANNO").setInt(2024);
    la.ParametroChiave("SERIE").setString("A");
    EXPECT_EQ(la.BloccaRecord(), 2);
    lb.ParametroChiave("ANNO").setInt(2024);
    lb.ParametroChiave("SERIE").setString("A");
    EXPECT_EQ(lb.BloccaRecord(), 1);
    lb.ParametroChiave("SERIE").setString("B");
    EXPECT_EQ(lb.BloccaRecord(), 0);

    // Later changes of the table or keys do not touch the prepared statement.
    la.Tabella = "CLIENTI";
    EXPECT_EQ(la.PreparaIstruzione().sql(),
              (QStringList{"UPDATE RIGHE SET", "ANNO=ANNO", ",", "SERIE=SERIE", "WHERE",
                           "ANNO=:ANNO", "AND", "SERIE=:SERIE"}));
}

// The compare a save makes of the row with what its edit read, where the lock was let go: a
// column that held NaN and holds it still is unchanged, but NaN against a number or against
// NULL is a change, either way round, in a value, a row and a list of rows.
TEST(StessaRiga, NaNEUgualeSoloANaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariant nullo;
    const QVariant nulloDouble{QMetaType::fromType<double>()};
    struct Caso
    {
        const char* nome;
        QVariant prima, dopo;
        bool stessa;
    };
    const Caso casi[] = {
        {"NaN, NaN", nan, nan, true},
        {"NaN float, NaN", QVariant(std::numeric_limits<float>::quiet_NaN()), nan, true},
        {"NaN, number", nan, 1.5, false},
        {"number, NaN", 0.0, nan, false},
        {"NaN, NULL", nan, nullo, false},
        {"NULL, NaN", nullo, nan, false},
        {"NaN, NULL double", nan, nulloDouble, false},
        {"NULL double, NaN", nulloDouble, nan, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(StessoValore(c.prima, c.dopo), c.stessa);
        const QVariantMap prima{{"CODICE", 1}, {"QUOTA", c.prima}};
        const QVariantMap dopo{{"CODICE", 1}, {"QUOTA", c.dopo}};
        EXPECT_EQ(StessaRiga(prima, dopo), c.stessa);
        EXPECT_EQ(StesseRighe({prima, prima}, {prima, dopo}), c.stessa);
    }
}

} // namespace
