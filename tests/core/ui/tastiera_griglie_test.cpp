#include "core/ui/tastiera_griglie.h"

#include "core/ui/campo_testo.h"
#include "core/ui/viste.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a button before a grid of three rows and three columns and one after it;
// the grid's first column is hidden, as a list's key often is, and its last is ticked (a
// column "Visibile").
struct FinestraConGriglia
{
    explicit FinestraConGriglia(bool scrivibile, core::UsoVista uso = core::UsoVista::Record)
    {
        auto* l = new QVBoxLayout(&finestra);
        prima = new QPushButton(QStringLiteral("Prima"), &finestra);
        griglia = uso == core::UsoVista::Scelta ? core::VistaDiScelta<QTableView>(&finestra)
                                                : core::Vista<QTableView>(&finestra);
        dopo = new QPushButton(QStringLiteral("Dopo"), &finestra);
        l->addWidget(prima);
        l->addWidget(griglia);
        l->addWidget(dopo);
        const char* testi[] = {"DEV", "PON", "ABL"};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                auto* cella = new QStandardItem(QStringLiteral("%1%2").arg(testi[r]).arg(c));
                cella->setEditable(scrivibile);
                if (c == 2) {
                    cella->setCheckable(true);
                    cella->setCheckState(Qt::Unchecked);
                }
                modello.setItem(r, c, cella);
            }
        griglia->setModel(&modello);
        griglia->setItemDelegate(new core::TDelegatoCampi(griglia));
        griglia->setColumnHidden(0, true);
        if (!scrivibile)
            griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
        finestra.show();
        finestra.activateWindow();
        QApplication::setActiveWindow(&finestra);
        griglia->setFocus();
    }

    QWidget finestra;
    QStandardItemModel modello;
    QPushButton* prima;
    QTableView* griglia;
    QPushButton* dopo;
};

// Tab walks the cells of a grid typed into and passes on from a read-only one; Ctrl+Tab leaves
// every grid; a typed letter moves no record, but goes to the entry it begins in a list to pick
// from; Space ticks a cell of a read-only grid.
TEST(TastieraGriglie, TabWalksOnlyTheCellsTypedIntoAndCtrlTabLeavesEveryGrid)
{
    struct Caso
    {
        const char* nome;
        bool scrivibile;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        const char* fuoco; // the button that has the focus after the key, empty: the grid
        int riga;          // the current row after it, from row 1 on its last column
        core::UsoVista uso = core::UsoVista::Record;
        bool spuntata = false; // row 1's last cell ticked after the key
    };
    const Caso casi[] = {
        {"Tab, sola lettura", false, Qt::Key_Tab, Qt::NoModifier, "Dopo", 1},
        {"Maiusc+Tab, sola lettura", false, Qt::Key_Backtab, Qt::ShiftModifier, "Prima", 1},
        {"Ctrl+Tab, sola lettura", false, Qt::Key_Tab, Qt::ControlModifier, "Dopo", 1},
        {"Tab, scrivibile", true, Qt::Key_Tab, Qt::NoModifier, "", 2},
        {"Ctrl+Tab, scrivibile", true, Qt::Key_Tab, Qt::ControlModifier, "Dopo", 1},
        {"Ctrl+Maiusc+Tab, scrivibile", true, Qt::Key_Backtab,
         Qt::ControlModifier | Qt::ShiftModifier, "Prima", 1},
        {"una lettera, sola lettura", false, Qt::Key_A, Qt::NoModifier, "", 1},
        {"una lettera, lista di scelta", false, Qt::Key_A, Qt::NoModifier, "", 2,
         core::UsoVista::Scelta},
        {"spazio, sola lettura", false, Qt::Key_Space, Qt::NoModifier, "", 1,
         core::UsoVista::Record, true},
    };
    for (const Caso& c : casi) {
        FinestraConGriglia f(c.scrivibile, c.uso);
        EXPECT_EQ(core::UsoDellaVista(*f.griglia), c.uso) << c.nome;
        f.griglia->setCurrentIndex(f.modello.index(1, 2));
        ASSERT_EQ(QApplication::focusWidget(), f.griglia) << c.nome;
        QTest::keyClick(f.griglia, c.tasto, c.modificatori);
        QWidget* atteso = f.griglia;
        if (QLatin1String(c.fuoco) == QLatin1String("Dopo"))
            atteso = f.dopo;
        else if (QLatin1String(c.fuoco) == QLatin1String("Prima"))
            atteso = f.prima;
        EXPECT_EQ(QApplication::focusWidget(), atteso) << c.nome;
        EXPECT_EQ(f.griglia->currentIndex().row(), c.riga) << c.nome;
        EXPECT_NE(f.griglia->currentIndex().column(), 0) << c.nome;
        EXPECT_EQ(f.modello.item(1, 2)->checkState() == Qt::Checked, c.spuntata) << c.nome;
    }
}

TEST(TastieraGriglie, TheCurrentCellStaysOnAColumnInSight)
{
    FinestraConGriglia f(false);
    // Put on the hidden key column, as a list puts its row.
    f.griglia->setCurrentIndex(f.modello.index(2, 0));
    EXPECT_EQ(f.griglia->currentIndex(), f.modello.index(2, 1));
    // Its column hidden under it.
    f.griglia->setCurrentIndex(f.modello.index(1, 1));
    f.griglia->setColumnHidden(1, true);
    EXPECT_EQ(f.griglia->currentIndex(), f.modello.index(1, 2));
    // In the order shown: the column moved first is the first in sight.
    f.griglia->setColumnHidden(1, false);
    f.griglia->horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(core::CellaInVista(*f.griglia, 0, 0), f.modello.index(0, 2));
}

// In a list where several entries can be chosen, a typed letter goes to the entry it begins and
// changes no choice (the toolkit's search would tick the entry it lands on, or choose it alone);
// Space chooses.
TEST(TastieraGriglie, ALetterInAListOfSeveralChoicesMovesOnlyTheCurrentEntry)
{
    for (const auto modo :
         {QAbstractItemView::MultiSelection, QAbstractItemView::ExtendedSelection}) {
        SCOPED_TRACE(modo == QAbstractItemView::MultiSelection ? "multi" : "extended");
        QWidget finestra;
        auto* l = new QVBoxLayout(&finestra);
        auto* lista = core::VistaDiScelta<QListWidget>(&finestra);
        l->addWidget(lista);
        lista->addItems({QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("DELTA"),
                         QStringLiteral("GAMMA")});
        lista->setSelectionMode(modo);
        lista->item(0)->setSelected(true);
        lista->item(2)->setSelected(true);
        lista->selectionModel()->setCurrentIndex(lista->model()->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
        finestra.show();
        QApplication::setActiveWindow(&finestra);
        lista->setFocus();
        const auto scelte = [lista] {
            QList<int> r;
            for (int i = 0; i < lista->count(); ++i)
                if (lista->item(i)->isSelected())
                    r << i;
            return r;
        };
        QTest::keyClick(lista, Qt::Key_G);
        EXPECT_EQ(lista->currentRow(), 3);
        EXPECT_EQ(scelte(), (QList<int>{0, 2}));
        QTest::keyClick(lista, Qt::Key_Space);
        EXPECT_EQ(scelte(), (QList<int>{0, 2, 3}));
    }
}

TEST(TastieraGriglie, CtrlTabInACellEditorKeepsTheTextAndLeaves)
{
    FinestraConGriglia f(true);
    const QModelIndex cella = f.modello.index(1, 1);
    f.griglia->setCurrentIndex(cella);
    f.griglia->edit(cella);
    auto* editore = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editore, nullptr);
    editore->selectAll();
    QTest::keyClicks(editore, QStringLiteral("NUOVO"));
    QTest::keyClick(editore, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.dopo);
    EXPECT_EQ(cella.data().toString(), QStringLiteral("NUOVO"));
    EXPECT_EQ(f.griglia->currentIndex(), cella);
}

// A delegate whose list refuses the text "NO" (as a list page refuses a number it cannot read).
class DelegatoCheRifiuta : public core::TDelegatoCampi
{
public:
    using TDelegatoCampi::TDelegatoCampi;

    void setModelData(QWidget* editor, QAbstractItemModel* modello,
                      const QModelIndex& indice) const override
    {
        const auto* campo = qobject_cast<QLineEdit*>(editor);
        rifiutato_ = campo && campo->text() == QLatin1String("NO");
        if (!rifiutato_)
            TDelegatoCampi::setModelData(editor, modello, indice);
    }

protected:
    bool TestoRifiutato(const QWidget*) const override { return rifiutato_; }

private:
    mutable bool rifiutato_ = false;
};

// A text the list refuses keeps the user on its cell at every key that would leave it: the
// editor closes, and the grid keeps the focus and its current cell, which keeps its text.
TEST(TastieraGriglie, ATextTheListRefusesKeepsTheUserOnItsCell)
{
    struct Caso
    {
        const char* nome;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
    };
    const Caso casi[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"Maiusc+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
        {"Ctrl+Maiusc+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        FinestraConGriglia f(true);
        f.griglia->setItemDelegate(new DelegatoCheRifiuta(f.griglia));
        const QModelIndex cella = f.modello.index(1, 1);
        f.griglia->setCurrentIndex(cella);
        f.griglia->edit(cella);
        auto* editore = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editore) << "the cell's editor did not open";
        editore->selectAll();
        QTest::keyClicks(editore, QStringLiteral("NO"));
        QTest::keyClick(editore, c.tasto, c.modificatori);
        const QWidget* fuoco = QApplication::focusWidget();
        EXPECT_TRUE(fuoco == f.griglia)
            << "the focus is on " << (fuoco ? fuoco->metaObject()->className() : "nothing")
            << (fuoco ? " " + fuoco->objectName().toStdString() : std::string());
        EXPECT_EQ(f.griglia->currentIndex(), cella);
        EXPECT_EQ(cella.data().toString(), QStringLiteral("PON1"));
    }
}

} // namespace
