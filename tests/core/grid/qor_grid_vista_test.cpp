// The grid as a view: its current row, whether moved by the keys or by the window through the
// data set, is the one row highlighted and stands in sight; a list longer than one read reads on
// as the user moves down; and binding the grid to another data set drops the grid's own
// connections only. The rules every list keeps, whichever maker form made it (the shared grid,
// core::Vista of a table, a list view or a list widget), are checked on each.

#include "core/datasets/data_set.h"
#include "core/datasets/modello_data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/viste.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/vista_ridipinta.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace core;

namespace {

constexpr int kRigheTabella = 200; // four times the first read of a query
// Many reads long: past the first read and the next one, and the one after, by far.
constexpr int kRigheLunga = 2000;

class GrigliaInVista : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createMainArchive(base.folder() + QStringLiteral("archivio.fdb"));
        db::runScript(*archivio, "CREATE TABLE RIGHEVISTA (ID INTEGER NOT NULL PRIMARY KEY, "
                                 "N VARCHAR(20));");
        AggiungiRighe(1, kRigheTabella);
    }

    // The rows from `prima` to `ultima` written into the table.
    void AggiungiRighe(int prima, int ultima)
    {
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(QStringLiteral("INSERT INTO RIGHEVISTA (ID, N) VALUES (:ID, :N)"));
        for (int i = prima; i <= ultima; ++i) {
            q.setInt(QStringLiteral("ID"), i);
            q.setString(QStringLiteral("N"), QStringLiteral("Riga %1").arg(i));
            q.execute();
        }
        t.commit();
    }

    // A query on the table (its first `righe` rows), ordered by its key, not yet open.
    std::unique_ptr<TDataSetQuery> Query(int righe = kRigheTabella)
    {
        auto q = std::make_unique<TDataSetQuery>(*archivio);
        q->SQL = QStringList{
            QStringLiteral("SELECT ID, N FROM RIGHEVISTA WHERE ID <= %1 ORDER BY ID").arg(righe)};
        return q;
    }

    // The maker forms of a list.
    enum class Forma { Griglia, Tabella, ElencoDiDati, ElencoDiVoci, TabellaDiVoci };
    static const char* Nome(Forma f)
    {
        switch (f) {
        case Forma::Griglia:
            return "TQorGrid";
        case Forma::Tabella:
            return "Vista<QTableView> over a data set";
        case Forma::ElencoDiDati:
            return "Vista<QListView> over a data set";
        case Forma::ElencoDiVoci:
            return "Vista<QListWidget>";
        case Forma::TabellaDiVoci:
            return "Vista<QTableWidget> as the maker makes it";
        }
        return "";
    }
    static constexpr Forma kForme[]{Forma::Griglia, Forma::Tabella, Forma::ElencoDiDati,
                                    Forma::ElencoDiVoci, Forma::TabellaDiVoci};

    // A window of two panels, a tall one holding a list and a short one, and a button; shown, the
    // list on its first row with the keyboard. The lists over a data set read it in parts, as the
    // grid does.
    struct Finestra
    {
        QWidget finestra;
        QWidget* alto = nullptr;
        QWidget* basso = nullptr;
        QPushButton* altro = nullptr;
        QAbstractItemView* vista = nullptr;
        std::unique_ptr<TDataSetQuery> query;
    };
    std::unique_ptr<Finestra> Lista(Forma forma, int righe)
    {
        auto f = std::make_unique<Finestra>();
        auto* l = new QVBoxLayout(&f->finestra);
        f->alto = new QWidget(&f->finestra);
        f->alto->setFixedHeight(400);
        f->basso = new QWidget(&f->finestra);
        f->basso->setFixedHeight(100);
        f->altro = new QPushButton(QStringLiteral("Altro"), &f->finestra);
        new QVBoxLayout(f->alto);
        new QVBoxLayout(f->basso);
        l->addWidget(f->alto);
        l->addWidget(f->basso);
        l->addWidget(f->altro);
        f->query = Query(righe);
        switch (forma) {
        case Forma::Griglia: {
            auto* g = new TQorGrid(f->alto);
            g->SetSorgenteDati(f->query.get());
            f->vista = g;
            break;
        }
        case Forma::Tabella:
        case Forma::ElencoDiDati: {
            if (forma == Forma::Tabella)
                f->vista = Vista<QTableView>(f->alto);
            else
                f->vista = Vista<QListView>(f->alto);
            auto* m = new TModelloDataSet(f->vista);
            m->ImpostaDataSet(f->query.get());
            f->vista->setModel(m);
            // A list of records, as the list page's.
            f->vista->setSelectionBehavior(QAbstractItemView::SelectRows);
            f->vista->setSelectionMode(QAbstractItemView::SingleSelection);
            break;
        }
        case Forma::ElencoDiVoci: {
            auto* e = Vista<QListWidget>(f->alto);
            for (int i = 1; i <= righe; ++i)
                e->addItem(QStringLiteral("Riga %1").arg(i));
            f->vista = e;
            break;
        }
        case Forma::TabellaDiVoci: {
            // No selection mode of its own, as the invoice editor's rows.
            auto* t = Vista<QTableWidget>(righe, 2, f->alto);
            for (int i = 0; i < righe; ++i)
                for (int c = 0; c < 2; ++c)
                    t->setItem(i, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(i).arg(c)));
            f->vista = t;
            break;
        }
        }
        f->vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
        f->alto->layout()->addWidget(f->vista);
        f->query->Apri();
        f->finestra.resize(400, 600);
        f->finestra.show();
        QApplication::setActiveWindow(&f->finestra);
        f->vista->setFocus();
        Vai(*f->vista, 0);
        EXPECT_TRUE(test::PilotaDialoghi::Attendi(
            [&f] { return f->vista->isVisible() && QApplication::focusWidget() == f->vista; },
            5000));
        return f;
    }

    // The window's move of a list to row `riga`.
    static void Vai(QAbstractItemView& v, int riga)
    {
        v.setCurrentIndex(v.model()->index(riga, 0));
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

// Down from the first row walks past the rows of the first read, and one Ctrl+End reaches the
// table's last row, the data set following.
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

    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.currentIndex().row(), kRigheTabella - 1);
    EXPECT_EQ(q->Valore(QStringLiteral("ID")).toInt(), kRigheTabella);
}

// Whatever made a row current (a key, a click, a Ctrl+click on the row already highlighted,
// the focus, the window while the list was hidden or as it moved it into another panel or made
// it shorter), every list of one row at a time highlights that row alone and shows it.
TEST_F(GrigliaInVista, EveryListHighlightsItsCurrentRowAloneInSightWhateverMadeItCurrent)
{
    const auto tasto = [](QAbstractItemView& v, Qt::Key k,
                          Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&v, k, m); };
    struct Caso
    {
        const char* nome;
        int righe;
        int iniziale; // the current row, highlighted, before the move
        std::function<void(Finestra&)> muovi;
        int attesa; // the current row after it
    };
    const Caso casi[]{
        {"Right, then Ctrl+Home on the first row", 3, 0,
         [&](Finestra& f) {
             tasto(*f.vista, Qt::Key_Right);
             tasto(*f.vista, Qt::Key_Home, Qt::ControlModifier);
         },
         0},
        {"Ctrl+End on the last row", 3, 2,
         [&](Finestra& f) { tasto(*f.vista, Qt::Key_End, Qt::ControlModifier); }, 2},
        {"a click below the last row", 3, 1,
         [](Finestra& f) {
             QWidget* area = f.vista->viewport();
             QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, area->height() - 5));
         },
         1},
        {"a Ctrl+click on the highlighted row", 3, 1,
         [](Finestra& f) {
             const QModelIndex riga = f.vista->model()->index(1, 0);
             QTest::mouseClick(f.vista->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               f.vista->visualRect(riga).center());
         },
         1},
        {"the focus given with a current row and no highlight", 3, 1,
         [](Finestra& f) {
             f.altro->setFocus();
             f.vista->selectionModel()->clearSelection();
             f.vista->selectionModel()->setCurrentIndex(f.vista->model()->index(1, 0),
                                                        QItemSelectionModel::NoUpdate);
             f.vista->setFocus(Qt::TabFocusReason);
         },
         1},
        {"a row set while the list was hidden, then shown", 40, 0,
         [](Finestra& f) {
             f.vista->hide();
             Vai(*f.vista, 30);
             f.vista->show();
             test::PilotaDialoghi::Attendi([&f] { return f.vista->isVisible(); }, 5000);
         },
         30},
        {"the list moved into a shorter panel", 40, 12,
         [](Finestra& f) {
             f.basso->layout()->addWidget(f.vista);
             test::PilotaDialoghi::Attendi(
                 [&f] {
                     return f.vista->isVisible() && f.vista->parentWidget() == f.basso &&
                            f.vista->height() < f.basso->height();
                 },
                 5000);
         },
         12},
        {"the list's panel made shorter", 40, 12,
         [](Finestra& f) {
             f.alto->setFixedHeight(100);
             test::PilotaDialoghi::Attendi([&f] { return f.vista->height() < 100; }, 5000);
         },
         12},
    };
    for (const Forma forma : kForme)
        for (const Caso& c : casi) {
            SCOPED_TRACE(testing::Message() << Nome(forma) << ", " << c.nome);
            auto f = Lista(forma, c.righe);
            Vai(*f->vista, c.iniziale);
            test::VistaRidipinta pittura(f->vista->viewport());
            const QModelIndex prima = f->vista->currentIndex();
            c.muovi(*f);
            EXPECT_EQ(f->vista->currentIndex().row(), c.attesa);
            EXPECT_EQ(test::DifettiDellaVista(*f->vista, pittura, prima), QString());
        }
}

// One Ctrl+End reaches the last row of a list longer than one read, and PgDn across the end of
// a read moves a whole page (or to the last row), on every list, read in parts or not.
TEST_F(GrigliaInVista, CtrlEndAndPgDnMoveAsFarInAListReadInParts)
{
    for (const Forma forma : kForme) {
        SCOPED_TRACE(Nome(forma));
        auto f = Lista(forma, kRigheTabella);
        QAbstractItemView& v = *f->vista;
        const bool inParti = forma != Forma::ElencoDiVoci && forma != Forma::TabellaDiVoci;
        ASSERT_EQ(v.model()->rowCount() < kRigheTabella, inParti);

        // A row a few above the end of what was read, at the foot of the view.
        const int partenza = v.model()->rowCount() - 4;
        Vai(v, partenza);
        const int inVista = v.viewport()->height() / v.visualRect(v.currentIndex()).height();
        test::VistaRidipinta pittura(v.viewport());
        QModelIndex prima = v.currentIndex();
        QTest::keyClick(&v, Qt::Key_PageDown);
        EXPECT_GE(v.currentIndex().row(), std::min(partenza + inVista - 1, kRigheTabella - 1))
            << "PgDn from row " << partenza << " with " << inVista << " rows in sight";
        EXPECT_EQ(test::DifettiDellaVista(v, pittura, prima), QString()) << "PgDn";

        QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
        pittura.Azzera();
        prima = v.currentIndex();
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v.currentIndex().row(), kRigheTabella - 1) << "one Ctrl+End";
        EXPECT_EQ(test::DifettiDellaVista(v, pittura, prima), QString()) << "Ctrl+End";
    }
}

// One Ctrl+End, the first key pressed on a list many reads long, reaches its last row: the list
// is read to its end, not one read further.
TEST_F(GrigliaInVista, OneCtrlEndAtOnceReachesTheLastRowOfAListManyReadsLong)
{
    AggiungiRighe(kRigheTabella + 1, kRigheLunga);
    for (const Forma forma : {Forma::Griglia, Forma::Tabella, Forma::ElencoDiDati}) {
        SCOPED_TRACE(Nome(forma));
        auto f = Lista(forma, kRigheLunga);
        QAbstractItemView& v = *f->vista;
        ASSERT_LT(v.model()->rowCount(), kRigheLunga / 4) << "read whole at once";
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v.currentIndex().row(), kRigheLunga - 1);
    }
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
