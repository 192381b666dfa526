#include "core/datasets/data_set.h"
#include "core/datasets/modello_data_set.h"
#include "support/archivi.h"

#include <QCoreApplication>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>

using core::TDataSet;
using core::TDataSetMemoria;
using core::TDataSetQuery;

namespace {

class DataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createArchive(base.folder() + QStringLiteral("a.fdb"));
        archivio->executeImmediate(
            "CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))");
        archivio->executeImmediate(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO "
            "BEGIN INSERT INTO R VALUES (:I, 'riga ' || :I); I = I + 1; END END");
    }
    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
};

TEST_F(DataSet, AQueryReadsAboutAScreenAtOpeningAndTheRestOnDemand)
{
    TDataSetQuery q(*archivio);
    q.SQL = {QStringLiteral("SELECT ID, NOME FROM R"), QStringLiteral("ORDER BY ID")};
    q.Apri();
    EXPECT_LT(q.NumeroRighe(), 100);
    EXPECT_TRUE(q.AltreDaLeggere());
    EXPECT_EQ(q.RigaCorrente(), 0);

    // A view asks for rows only as far as it shows them.
    core::TModelloDataSet modello;
    modello.ImpostaDataSet(&q);
    QTableView vista;
    vista.setModel(&modello);
    vista.resize(300, 200);
    vista.show();
    QCoreApplication::processEvents();
    EXPECT_LT(modello.rowCount(), 300);
    // A scroll past them reads one batch more, not the rest of the list: only a view that asks
    // again right after a batch reads on.
    vista.scrollToBottom();
    EXPECT_LT(modello.rowCount(), 300);
    EXPECT_GT(modello.rowCount(), 50);

    // A reader walking the set reaches every row.
    int n = 0;
    for (q.Primo(); !q.Fine(); q.Prossimo())
        ++n;
    EXPECT_EQ(n, 1000);
    EXPECT_FALSE(q.AltreDaLeggere());
    EXPECT_EQ(modello.rowCount(), 1000);
    EXPECT_EQ(modello.data(modello.index(999, 1)).toString(), "riga 1000");
}

// What means the whole answer counts every row of it, whatever a view has read; a read that
// may be stopped is told how far it has come, and stopped it keeps what it read and reads on
// from there when asked again.
TEST_F(DataSet, TheWholeAnswerIsEveryRowAndItsReadStopsWhereAsked)
{
    TDataSetQuery q(*archivio);
    q.SQL = {QStringLiteral("SELECT ID, NOME FROM R"), QStringLiteral("ORDER BY ID")};
    q.Apri();
    ASSERT_LT(q.NumeroRighe(), 1000);
    QList<int> letti;
    EXPECT_FALSE(q.LeggiTutte([&](int n) {
        letti << n;
        return false;
    }));
    ASSERT_EQ(letti.size(), 1);
    EXPECT_EQ(letti[0], q.NumeroRighe());
    EXPECT_LT(q.NumeroRighe(), 1000);
    EXPECT_TRUE(q.AltreDaLeggere());

    letti.clear();
    EXPECT_TRUE(q.LeggiTutte([&](int n) {
        letti << n;
        return true;
    }));
    EXPECT_EQ(letti.value(letti.size() - 1), 1000);
    EXPECT_TRUE(std::is_sorted(letti.begin(), letti.end()));
    EXPECT_EQ(q.ValoreIn(999, 1).toString(), "riga 1000");

    q.Chiudi();
    q.Apri();
    EXPECT_EQ(q.NumeroRigheTutte(), 1000);
    EXPECT_EQ(q.NumeroRighe(), 1000);
}

TEST_F(DataSet, FieldsKnowTheirOriginAndExpressionsHaveNone)
{
    TDataSetQuery q(*archivio);
    q.SQL = {QStringLiteral("SELECT R.ID, X.NOME AS N, UPPER(R.NOME) AS U, 1 AS UNO"),
             QStringLiteral("FROM R JOIN R X ON X.ID = R.ID")};
    q.Apri();
    ASSERT_EQ(q.NumeroCampi(), 4);
    EXPECT_EQ(q.Campo(0).Origine, "R.ID");
    EXPECT_EQ(q.Campo(1).Origine, "R.NOME");
    EXPECT_EQ(q.Campo(1).Nome, "N");
    EXPECT_EQ(q.Campo(2).Origine, "");
    EXPECT_EQ(q.Campo(3).Origine, "");
    EXPECT_EQ(q.IndiceCampo("u"), 2);
}

TEST_F(DataSet, ValuesStayBoundWhileTheStatementTextChanges)
{
    TDataSetQuery q(*archivio);
    q.ImpostaParametro(QStringLiteral("DA"), 990);
    q.ImpostaParametro(QStringLiteral("NONUSATO"),
                       1); // a value the statement does not name is left out
    q.SQL = {QStringLiteral("SELECT ID FROM R WHERE ID > :DA")};
    q.Apri();
    q.LeggiTutte();
    EXPECT_EQ(q.NumeroRighe(), 10);
    q.Chiudi();
    q.SQL << QStringLiteral("AND ID < :DA + 5");
    q.Apri();
    q.LeggiTutte();
    EXPECT_EQ(q.NumeroRighe(), 4);
}

TEST_F(DataSet, HooksRunAroundOpeningAndClosing)
{
    TDataSetQuery q(*archivio);
    QStringList visto;
    q.BeforeOpen.Aggiungi([&](TDataSet& d) {
        visto << "prima:" + QString::number(d.Aperto());
        static_cast<TDataSetQuery&>(d).SQL = {QStringLiteral("SELECT ID FROM R WHERE ID=7")};
    });
    q.AfterOpen.Aggiungi([&](TDataSet& d) { visto << "dopo:" + d.Valore(0).toString(); });
    q.BeforeClose.Aggiungi(
        [&](TDataSet& d) { visto << "chiusura:" + QString::number(d.Aperto()); });
    q.Apri();
    q.Chiudi();
    EXPECT_EQ(visto, QStringList({"prima:0", "dopo:7", "chiusura:1"}));
}

TEST_F(DataSet, ItsOwnTransactionSeesWhatOthersCommittedAtEachOpening)
{
    TDataSetQuery q(*archivio);
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM R")};
    q.Apri();
    EXPECT_EQ(q.Valore(0).toInt(), 1000);
    q.Chiudi();
    EXPECT_FALSE(q.Transazione().active());
    auto altro = test::attachArchive(base.folder() + QStringLiteral("a.fdb"));
    altro->executeImmediate(QStringLiteral("INSERT INTO R VALUES (5000, 'nuova')"));
    q.Apri();
    EXPECT_EQ(q.Valore(0).toInt(), 1001);
}

TEST_F(DataSet, AFaultyStatementLeavesTheSetClosed)
{
    TDataSetQuery q(*archivio);
    q.SQL = {QStringLiteral("SELECT NONCE FROM R")};
    EXPECT_THROW(q.Apri(), db::Error);
    EXPECT_FALSE(q.Aperto());
    EXPECT_EQ(q.NumeroRighe(), 0);
}

// A set that only reads takes what the archive prepares as a plain SELECT and nothing else:
// a row lock taken from a reading window would hold other operators' saves.
TEST_F(DataSet, ASetThatOnlyReadsRefusesWhatTheArchiveDoesNotPrepareAsASelect)
{
    db::Transaction tr(*archivio, db::TransactionOptions::main());
    TDataSetQuery q(*archivio, &tr);
    q.SoloSelect = true;
    q.SQL = {QStringLiteral("SELECT ID FROM R WHERE ID = 1 FOR UPDATE WITH LOCK")};
    EXPECT_THROW(q.Apri(), db::Error);
    EXPECT_FALSE(q.Aperto());
    q.SQL = {QStringLiteral("SELECT ID FROM R WHERE ID = 1")};
    q.Apri();
    EXPECT_EQ(q.Valore(0).toInt(), 1);
}

TEST(DataSetMemoria, SortsWithoutCaseAndFiltersTheRowsTheViewsSee)
{
    TDataSetMemoria m;
    m.Tabella().addColumn("NOME", db::MemTable::Type::String, 20);
    m.Tabella().addColumn("N", db::MemTable::Type::Integer);
    m.Tabella().open();
    for (auto [nome, n] : {std::pair{"bianchi", 1}, {"Rossi", 2}, {"alfa", 3}}) {
        m.Tabella().append();
        m.Tabella().setValue("NOME", nome);
        m.Tabella().setValue("N", n);
    }
    m.Apri();
    core::TModelloDataSet modello;
    modello.ImpostaDataSet(&m);
    EXPECT_EQ(m.Campo(1).Tipo, db::FieldType::Integer);
    m.Ordina({"NOME"}, false);
    EXPECT_EQ(modello.data(modello.index(0, 0)).toString(), "alfa");
    EXPECT_EQ(modello.data(modello.index(2, 0)).toString(), "Rossi");
    m.Filtra([](const std::vector<QVariant>& r) { return r[1].toInt() > 1; });
    EXPECT_EQ(modello.rowCount(), 2);
    m.Filtra({});
    EXPECT_EQ(modello.rowCount(), 3);
}

// The work on a hook runs by its place (the window's, the grid's, what follows the grid's),
// whatever the order it was added in; whoever added a piece takes away that piece only.
TEST_F(DataSet, AHooksWorkRunsByItsPlaceAndGoesOnlyWithWhoAddedIt)
{
    using Posto = core::TEventoDataSet::Posto;
    TDataSetQuery q(*archivio);
    QStringList visto;
    q.BeforeOpen.Aggiungi([&](TDataSet&) { visto << "dopo la griglia"; }, Posto::DopoGriglia);
    const int griglia =
        q.BeforeOpen.Aggiungi([&](TDataSet&) { visto << "griglia"; }, Posto::Griglia);
    q.BeforeOpen.Aggiungi([&](TDataSet& d) {
        visto << "finestra 1";
        static_cast<TDataSetQuery&>(d).SQL = {QStringLiteral("SELECT ID FROM R WHERE ID=7")};
    });
    q.BeforeOpen.Aggiungi([&](TDataSet&) { visto << "finestra 2"; });
    q.Apri();
    q.Chiudi();
    EXPECT_EQ(visto, QStringList({"finestra 1", "finestra 2", "griglia", "dopo la griglia"}));

    visto.clear();
    q.BeforeOpen.Togli(griglia);
    q.BeforeOpen.Togli(griglia); // a second time: nothing else goes
    q.Apri();
    EXPECT_EQ(visto, QStringList({"finestra 1", "finestra 2", "dopo la griglia"}));
}

} // namespace
