// The services card on the screen of the road (1366x768, a clinic's common laptop, and
// 1920x1080): on both of its working pages every command lies on the screen, is not cut by
// the window or by a scrolled area, and shows its whole caption; the services grid shows the
// rows of the patient's services the height allows.

#include "support/strada.h"
#include "support/strada_demo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using test::Fotografa;
using test::ScegliScheda;
using test::SuRossi;
using test::Trova;

// The same road runs on each screen in a program of its own, under a name of its own.
#ifndef VELMO_STRADA_SCHERMO
#define VELMO_STRADA_SCHERMO StradaSchermo
#endif
using VELMO_STRADA_SCHERMO = test::StradaDemo;

// The commands of `pagina` the user cannot read or reach whole: a button that leaves the
// screen, is cut by one of the widgets holding it (a scrolled area's window, the card's
// edge) or is smaller than its caption needs.
QStringList ComandiNonInteri(QWidget& pagina)
{
    const QRect schermo = QGuiApplication::primaryScreen()->geometry();
    QStringList male;
    for (QAbstractButton* b : pagina.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(pagina.window()) || b->text().isEmpty())
            continue;
        // The grids' own corner buttons are not commands.
        if (qobject_cast<QAbstractItemView*>(b->parentWidget()))
            continue;
        const QString nome = QStringLiteral("%1 \"%2\"").arg(b->objectName(), b->text());
        const QSize serve = b->sizeHint();
        if (b->width() < serve.width() || b->height() < serve.height())
            male << nome + QStringLiteral(" %1x%2 < %3x%4")
                               .arg(b->width())
                               .arg(b->height())
                               .arg(serve.width())
                               .arg(serve.height());
        if (!schermo.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
            male << nome + QStringLiteral(" off the screen");
        for (QWidget* w = b; !w->isWindow(); w = w->parentWidget()) {
            QWidget* padre = w->parentWidget();
            const QRect dentro(b->mapTo(padre, QPoint(0, 0)), b->size());
            if (!padre->rect().contains(dentro)) {
                male << nome + QStringLiteral(" cut by ") + padre->objectName() +
                            QLatin1Char(' ') + padre->metaObject()->className();
                break;
            }
        }
    }
    return male;
}

} // namespace

TEST_F(VELMO_STRADA_SCHERMO, LaSchedaMostraOgniComandoInteroELePrestazioniInAltezza)
{
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    const QSize schermo = QGuiApplication::primaryScreen()->size();
    const QString misura = QStringLiteral("%1x%2").arg(schermo.width()).arg(schermo.height());
    Fotografa(*scheda, QStringLiteral("scheda_%1").arg(misura));

    auto* pagine = Trova<QWidget>(*scheda, "NotebookGestPres");
    EXPECT_EQ(ComandiNonInteri(*scheda), QStringList{});

    // ROSSI's services: the grid gets the height the page leaves, not a strip of three rows.
    auto* eseguito = Trova<QTableView>(*scheda, "Principale_Eseguito_Grid");
    const int riga = eseguito->verticalHeader()->defaultSectionSize();
    EXPECT_GE(eseguito->viewport()->height(), 8 * riga)
        << eseguito->viewport()->height() << " px for rows of " << riga;

    ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 2);
    Fotografa(*scheda, QStringLiteral("scheda_rate_%1").arg(misura));
    EXPECT_EQ(ComandiNonInteri(*pagine), QStringList{});
    ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 0);
}
