// A clinic user's road to the query tool: the services card opened through the library's
// entry on the demo archive, F8 on the patient list, and in the tool's window (at 1366x768) a
// condition typed into the name's row, the query run, its answer read, back to the definition
// and the window closed.

#include "api/velmo_api.h"
#include "platform/os/library.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

void Tasto(QWidget* w, int tasto, const QString& testo = {})
{
    QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

void Scrivi(QWidget* w, const QString& testo)
{
    for (QChar c : testo)
        Tasto(w, c.toUpper().unicode(), QString(c));
}

TEST(StradaQuery, F8OnThePatientListOpensTheToolWhichRunsATypedCondition)
{
    test::Ditta ditta;
    ditta.creaArchivio();
    ditta.collegaArchivio();
    os::Library libreria(QStringLiteral("Velmo"));
    ASSERT_TRUE(libreria.load());
    auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(libreria.function("ShowGestPresFormX"));
    ASSERT_NE(apri, nullptr);
    // The card's own warnings (the accounting link of the demo) are answered as a user would.
    test::PilotaDialoghi pilota;
    apri(1, 5);
    QWidget* scheda = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QTableView*>("Principale_Clienti_Grid"))
            scheda = w;
    ASSERT_NE(scheda, nullptr);
    scheda->resize(1366, 768);
    auto* pazienti = scheda->findChild<QTableView*>("Principale_Clienti_Grid");
    QApplication::setActiveWindow(scheda);
    pazienti->setFocus();

    QStringList visto;
    pilota.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        visto << q.windowTitle();
        auto* definizione = q.findChild<QTableView*>("DBGrid1");
        auto* risposta = q.findChild<QTableView*>("DBGrid2");
        QAbstractItemModel* m = definizione->model();
        int ragsoc = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == "RAGSOC")
                ragsoc = r;
        ASSERT_GE(ragsoc, 0);
        // The user walks to the name's condition and types it; Tab leaves the cell.
        definizione->setFocus();
        definizione->setCurrentIndex(m->index(ragsoc, 2));
        definizione->edit(m->index(ragsoc, 2));
        auto* editor = definizione->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        Scrivi(editor, "bianchi");
        Tasto(editor, Qt::Key_Tab);
        visto << m->index(ragsoc, 2).data().toString();
        q.findChild<QPushButton*>("ButtonEseguiInterrogazione")->click();
        ASSERT_TRUE(risposta->isVisible());
        visto << QString::number(risposta->model()->rowCount());
        const int colonna = [&] {
            for (int c = 0; c < risposta->model()->columnCount(); ++c)
                if (risposta->model()->headerData(c, Qt::Horizontal).toString() == "RAGSOC")
                    return c;
            return -1;
        }();
        visto << risposta->model()->index(0, colonna).data().toString();
        q.findChild<QPushButton*>("ButtonRitornaQuery")->click();
        EXPECT_TRUE(definizione->isVisible());
        q.findChild<QPushButton*>("ButtonChiudi")->click();
    });
    Tasto(pazienti, Qt::Key_F8);
    EXPECT_EQ(pilota.passiRimasti(), 0) << pilota.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"Query - Ditta: DEMO", "bianchi", "1", "BIANCHI ANNA"}))
        << pilota.testi().join('|').toStdString();
    scheda->close();
    QApplication::processEvents();
}

} // namespace
