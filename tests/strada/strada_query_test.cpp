// The query tool on the demo archives: F8 on the card's patient list opens it; a condition
// typed into the name's row, the query run, its answer read, back to the definition, closed.

#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTest>

namespace {

using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQuery = test::StradaDemo;

TEST_F(StradaQuery, F8SulleListaDeiPazientiEUnaCondizioneScritta)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
    pazienti->setFocus();

    QStringList visto;
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        test::Attiva(q);
        visto << q.windowTitle();
        auto* definizione = Trova<QTableView>(q, "DBGrid1");
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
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
        QTest::keyClicks(editor, "bianchi");
        QTest::keyClick(editor, Qt::Key_Tab);
        visto << m->index(ragsoc, 2).data().toString();
        Fotografa(q, "query_definizione");
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(risposta->isVisible());
        Fotografa(q, "query_risposta");
        visto << QString::number(risposta->model()->rowCount());
        int colonna = -1;
        for (int c = 0; c < risposta->model()->columnCount(); ++c)
            if (risposta->model()->headerData(c, Qt::Horizontal).toString() == "RAGSOC")
                colonna = c;
        visto << risposta->model()->index(0, colonna).data().toString();
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
        EXPECT_TRUE(definizione->isVisible());
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    QTest::keyClick(pazienti, Qt::Key_F8);
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"Query - Ditta: DEMO", "bianchi", "1", "BIANCHI ANNA"}))
        << scatole.testi().join('|').toStdString();
}

} // namespace
