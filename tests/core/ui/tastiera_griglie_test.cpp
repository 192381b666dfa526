#include "core/ui/tastiera_griglie.h"

#include "core/ui/campo_testo.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a button before a grid of three rows and three columns and one after it;
// the grid's first column is hidden, as a list's key often is.
struct FinestraConGriglia
{
    explicit FinestraConGriglia(bool scrivibile)
    {
        auto* l = new QVBoxLayout(&finestra);
        prima = new QPushButton(QStringLiteral("Prima"), &finestra);
        griglia = new QTableView(&finestra);
        dopo = new QPushButton(QStringLiteral("Dopo"), &finestra);
        l->addWidget(prima);
        l->addWidget(griglia);
        l->addWidget(dopo);
        const char* testi[] = {"DEV", "PON", "ABL"};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                auto* cella = new QStandardItem(QStringLiteral("%1%2").arg(testi[r]).arg(c));
                cella->setEditable(scrivibile);
                modello.setItem(r, c, cella);
            }
        griglia->setModel(&modello);
        griglia->setItemDelegate(new core::TDelegatoCampi(griglia));
        core::InstallaTastieraGriglia(griglia);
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
    };
    for (const Caso& c : casi) {
        FinestraConGriglia f(c.scrivibile);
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

} // namespace
