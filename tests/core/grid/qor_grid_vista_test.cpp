// The grid as a view: its current row, whether moved by the keys or by the window through the
// data set, is the one row highlighted and stands in sight; a list longer than one read reads on
// as the user moves down; and binding the grid to another data set drops the grid's own
// connections only.

#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/vista_ridipinta.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace core;

namespace {

constexpr int kRigheTabella = 200; // four times the first read of a query

class GrigliaInVista : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createMainArchive(base.folder() + QStringLiteral("archivio.fdb"));
        db::runScript(*archivio, "CREATE TABLE RIGHEVISTA (ID INTEGER NOT NULL PRIMARY KEY, "
                                 "N VARCHAR(20));");
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(QStringLiteral("INSERT INTO RIGHEVISTA (ID, N) VALUES (:ID, :N)"));
        for (int i = 1; i <= kRigheTabella; ++i) {
            q.setInt(QStringLiteral("ID"), i);
            q.setString(QStringLiteral("N"), QStringLiteral("Riga %1").arg(i));
            q.execute();
        }
        t.commit();
    }

    // A query on the table, ordered by its key, not yet open.
    std::unique_ptr<TDataSetQuery> Query()
    {
        auto q = std::make_unique<TDataSetQuery>(*archivio);
        q->SQL = QStringList{QStringLiteral("SELECT ID, N FROM RIGHEVISTA ORDER BY ID")};
        return q;
    }

    // `g` shown, a few rows high, with the keyboard.
    static void Mostra(TQorGrid& g)
    {
        g.resize(400, 200);
        g.show();
        QApplication::setActiveWindow(&g);
        g.setFocus();
        ASSERT_TRUE(test::PilotaDialoghi::Attendi(
            [&g] { return g.isVisible() && QApplication::focusWidget() == &g; }, 5000));
    }

    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> archivio;
};

// Every way the current row moves, each after the one before: the keys, and the window moving
// the data set's row (a row just saved, a row found), on a grid bound once and on one bound
// again to another data set, as the windows rebind theirs.
TEST_F(GrigliaInVista, EveryMoveHighlightsTheCurrentRowAloneInSight)
{
    for (const bool rilegata : {false, true}) {
        SCOPED_TRACE(rilegata ? "bound again" : "bound once");
        auto primo = Query();
        auto q = Query();
        TQorGrid g;
        g.SetSorgenteDati(primo.get());
        if (rilegata)
            g.SetSorgenteDati(q.get());
        else
            q = std::move(primo);
        q->Apri();
        Mostra(g);
        test::VistaRidipinta pittura(g.viewport());

        struct Mossa
        {
            const char* nome;
            std::function<void()> muovi;
        };
        const auto tasto = [&g](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return [&g, k, m] { QTest::keyClick(&g, k, m); };
        };
        const int inVista = g.viewport()->height() / g.rowHeight(0);
        std::vector<Mossa> mosse{{"Ctrl+Home", tasto(Qt::Key_Home, Qt::ControlModifier)}};
        for (int i = 0; i <= inVista; ++i)
            mosse.push_back({"Down", tasto(Qt::Key_Down)});
        mosse.push_back({"PgDown", tasto(Qt::Key_PageDown)});
        mosse.push_back({"Ctrl+End", tasto(Qt::Key_End, Qt::ControlModifier)});
        mosse.push_back({"Ctrl+Home", tasto(Qt::Key_Home, Qt::ControlModifier)});
        mosse.push_back({"the window's move to row 40", [&q] { q->VaiARiga(40); }});
        mosse.push_back({"Up", tasto(Qt::Key_Up)});
        mosse.push_back({"the window's move to row 2", [&q] { q->VaiARiga(2); }});
        for (const Mossa& m : mosse) {
            const QModelIndex prima = g.currentIndex();
            pittura.Azzera();
            m.muovi();
            EXPECT_EQ(test::DifettiDellaVista(g, pittura, prima), QString()) << m.nome;
        }
        EXPECT_EQ(g.currentIndex().row(), 2);
    }
}

// Ctrl+Home from another cell of the first row and Ctrl+End from another cell of the last move
// along the row only: the highlight stays on it, in a grid that selects cells and in one that
// selects whole rows (where the table view reads Ctrl as taking the row out of the selection).
TEST_F(GrigliaInVista, CtrlHomeAndCtrlEndAlongTheirOwnRowKeepItsHighlight)
{
    for (const auto comportamento :
         {QAbstractItemView::SelectItems, QAbstractItemView::SelectRows}) {
        SCOPED_TRACE(comportamento == QAbstractItemView::SelectRows ? "rows" : "cells");
        auto q = Query();
        q->SQL =
            QStringList{QStringLiteral("SELECT ID, N FROM RIGHEVISTA WHERE ID <= 3 ORDER BY ID")};
        TQorGrid g;
        g.setSelectionBehavior(comportamento);
        g.SetSorgenteDati(q.get());
        q->Apri();
        Mostra(g);
        struct Caso
        {
            const char* nome;
            Qt::Key tasto;
            Qt::KeyboardModifiers modificatori;
            int riga;
            int colonna;
        };
        const Caso casi[]{
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 2, 1},
            {"Home", Qt::Key_Home, Qt::NoModifier, 2, 0},
            {"Ctrl+End on the last row", Qt::Key_End, Qt::ControlModifier, 2, 1},
            {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, 0},
            {"End", Qt::Key_End, Qt::NoModifier, 0, 1},
            {"Ctrl+Home on the first row", Qt::Key_Home, Qt::ControlModifier, 0, 0},
        };
        for (const Caso& c : casi) {
            QTest::keyClick(&g, c.tasto, c.modificatori);
            EXPECT_EQ(g.currentIndex(), g.model()->index(c.riga, c.colonna)) << c.nome;
            EXPECT_TRUE(g.selectionModel()->isSelected(g.currentIndex())) << c.nome;
        }
    }
}

// Down from the first row walks past the rows of the first read, and Ctrl+End reaches the
// table's last row after as many presses as it takes the list to read to its end.
TEST_F(GrigliaInVista, TheKeysReachTheRowsBeyondTheFirstRead)
{
    auto q = Query();
    TQorGrid g;
    g.SetSorgenteDati(q.get());
    q->Apri();
    Mostra(g);
    const int primaLettura = g.model()->rowCount();
    ASSERT_LT(primaLettura, kRigheTabella);
    QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < primaLettura + 5; ++i)
        QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.currentIndex().row(), primaLettura + 5);
    EXPECT_EQ(q->RigaCorrente(), primaLettura + 5);

    for (int i = 0; i < kRigheTabella && g.currentIndex().row() < kRigheTabella - 1; ++i)
        QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.currentIndex().row(), kRigheTabella - 1);
    EXPECT_EQ(q->Valore(QStringLiteral("ID")).toInt(), kRigheTabella);
}

// Bound to another data set, the grid follows that one only; what a window connected from the
// data set to the grid stays, and so does the view's own following of its selection.
TEST_F(GrigliaInVista, BindingAgainDropsOnlyTheGridsOwnConnections)
{
    auto primo = Query();
    auto secondo = Query();
    TQorGrid g;
    g.SetSorgenteDati(primo.get());
    primo->Apri();
    int sentite = 0;
    QObject::connect(primo.get(), &TDataSet::CorrenteCambiata, &g, [&sentite] { ++sentite; });

    g.SetSorgenteDati(secondo.get());
    secondo->Apri();
    Mostra(g);
    primo->VaiARiga(7);
    EXPECT_EQ(sentite, 1) << "the window's connection was cut";
    EXPECT_EQ(g.currentIndex().row(), 0) << "the grid follows the data set it left";
    secondo->VaiARiga(5);
    EXPECT_EQ(g.currentIndex().row(), 5);

    g.Scollega();
    primo->VaiARiga(8);
    EXPECT_EQ(sentite, 2) << "letting the data set go cut the window's connection";
}

} // namespace
