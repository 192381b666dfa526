// What a close keeps for the next opening is written without waiting and without a word: all of
// it or nothing, a failure a line in the log for support, and a writer that finds nothing to
// write costs the archive no transaction.

#include "core/errori/conserva_senza_attesa.h"

#include "platform/db/counters.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/entro_il_limite.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ConservaSenzaAttesaTest : public ::testing::Test
{
protected:
    test::BaseFolder base;
    std::unique_ptr<db::Database> arch = test::createArchive(base.path("archivio.fdb"));
    ui::ScopedPrompts prompts;

    void SetUp() override
    {
        arch->executeImmediate("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, "
                               "V INTEGER CHECK (V <> 77))");
        arch->executeImmediate("INSERT INTO K (ID, V) VALUES (1, 1)");
        QFile::remove(Registro());
    }
    QString Registro() const { return base.path(QStringLiteral("user/Errori.log")); }
    QByteArray Registrato() const
    {
        QFile f(Registro());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes `v` into row 1 and then row 2 (added), both in the one transaction given.
    void Scrivi(const int v[2])
    {
        core::ConservaSenzaAttesa(*arch, QStringLiteral("Prova non conservata"),
                                  [&](db::Transaction& tr) {
                                      db::Query q(*arch, tr);
                                      q.setSql("UPDATE K SET V = :V WHERE ID = 1");
                                      q.setInt("V", v[0]);
                                      q.execute();
                                      q.setSql("UPDATE OR INSERT INTO K (ID, V) VALUES (2, :V) "
                                               "MATCHING (ID)");
                                      q.setInt("V", v[1]);
                                      q.execute();
                                  });
    }
    QString Righe()
    {
        return test::scalar(*arch, "SELECT LIST(V, ',') FROM (SELECT V FROM K "
                                   "ORDER BY ID)");
    }
};

// Refused half way (by the archive's own rule, or by a row another operator holds): what was
// written before the refusal is not kept either, nothing is thrown, no box is shown, and the
// log names what was not kept and why. Free again, the next write keeps the whole.
TEST_F(ConservaSenzaAttesaTest, ARefusalHalfWayKeepsNothingAndOnlyTheLogSaysSo)
{
    const int regolaRifiutata[2] = {5, 77};
    Scrivi(regolaRifiutata);
    EXPECT_EQ(Righe(), "1");
    EXPECT_TRUE(Registrato().contains("Prova non conservata: ")) << Registrato().toStdString();

    QFile::remove(Registro());
    const std::unique_ptr<db::Database> altro = test::attachArchive(base.path("archivio.fdb"));
    db::Transaction tiene(*altro, db::TransactionOptions::main());
    db::Query q(*altro, tiene);
    q.setSql("INSERT INTO K (ID, V) VALUES (2, 9)");
    q.execute();
    const int tenutaDaUnAltro[2] = {6, 6};
    test::EntroIlLimiteDi(std::chrono::seconds(30), "a write while another holds its row",
                          [&] { Scrivi(tenutaDaUnAltro); });
    EXPECT_TRUE(tiene.active());
    EXPECT_TRUE(Registrato().contains("Prova non conservata: ")) << Registrato().toStdString();
    tiene.rollback();
    EXPECT_EQ(Righe(), "1");

    const int libera[2] = {7, 8};
    Scrivi(libera);
    EXPECT_EQ(Righe(), "7,8");
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
}

// A writer that reads nothing and writes nothing (its values unchanged, found in memory) starts
// no transaction; one that writes has it committed.
TEST_F(ConservaSenzaAttesaTest, ATransactionOnlyForAWriterThatRunsAStatement)
{
    const db::Counters prima = db::counters();
    core::ConservaSenzaAttesa(*arch, QStringLiteral("Niente"), [](db::Transaction&) {});
    EXPECT_EQ((db::counters() - prima).transactions, 0u);
    const int valori[2] = {3, 4};
    Scrivi(valori);
    EXPECT_EQ(Righe(), "3,4");
    EXPECT_EQ(Registrato(), QByteArray());
}

} // namespace
