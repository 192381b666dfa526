// The query tool on the demo archives: F8 on the card's patient list opens it; a condition
// typed into the name's row, the query run, its answer read, back to the definition, closed.

#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQuery = test::StradaDemo;

// The user walks to the condition cell of the field's row and opens it for typing: its editor,
// focused (nullptr when the definition has no such row or the cell opens no editor).
QLineEdit* ApriCondizione(QTableView* definizione, const QString& campo)
{
    QAbstractItemModel* m = definizione->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, 0).data().toString() != campo)
            continue;
        definizione->setFocus();
        definizione->setCurrentIndex(m->index(r, 2));
        definizione->edit(m->index(r, 2));
        auto* editor = definizione->findChild<QLineEdit*>();
        if (editor)
            editor->setFocus();
        return editor;
    }
    return nullptr;
}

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
        // The user walks to the name's condition and types it; Tab leaves the cell.
        QLineEdit* editor = ApriCondizione(definizione, "RAGSOC");
        ASSERT_NE(editor, nullptr);
        const int riga = definizione->currentIndex().row();
        QTest::keyClicks(editor, "bianchi");
        QTest::keyClick(editor, Qt::Key_Tab);
        visto << definizione->model()->index(riga, 2).data().toString();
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

// The first run of the session, as the user made it: the query window opened by F8, a
// condition typed on the city's row and "Esegui Query" pressed once, the cell still being
// typed. The answer is up at once with the rows the condition keeps. Back to the definition,
// the look changed meanwhile is offered to the history ("Aggiornare lo storico aspetto?", OK);
// the next run shows its answer at the first press too.
TEST_F(StradaQuery, IlPrimoEseguiQueryMostraSubitoLaRisposta)
{
    const QString attese = Principale("SELECT COUNT(*) FROM CLIENTI WHERE CITTA <> 'MILANO'");
    ASSERT_EQ(attese, "2");
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
    pazienti->setFocus();

    QStringList visto;
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        test::Attiva(q);
        // The user types once the window is the active one.
        ASSERT_TRUE(
            test::PilotaDialoghi::Attendi([&] { return QApplication::activeWindow() == &q; }));
        auto* definizione = Trova<QTableView>(q, "DBGrid1");
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
        auto* esegui = Trova<QPushButton>(q, "ButtonEseguiInterrogazione");
        auto* ritorna = Trova<QPushButton>(q, "ButtonRitornaQuery");
        QLineEdit* editor = ApriCondizione(definizione, "CITTA");
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "(CITTA <> 'MILANO')");
        const auto pagina = [&] {
            return risposta->isVisible() && !definizione->isVisible() ? QString("risposta")
                                                                      : QString("definizione");
        };
        const auto righe = [&] {
            QAbstractItemModel* a = risposta->model();
            while (a->canFetchMore({}))
                a->fetchMore({});
            return QString::number(a->rowCount());
        };
        Premi(esegui);
        visto << pagina() << righe();
        Fotografa(q, "query_primo_clic");

        risposta->setColumnWidth(0, risposta->columnWidth(0) / 2);
        scatole.accodaRisposta(QMessageBox::Ok);
        Premi(ritorna);
        visto << pagina();
        Premi(esegui);
        visto << pagina() << righe();
        Premi(ritorna);
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    QTest::keyClick(pazienti, Qt::Key_F8);
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"risposta", attese, "definizione", "risposta", attese}))
        << scatole.testi().join('|').toStdString();
    EXPECT_EQ(scatole.testi().value(0), "Aggiornare lo storico aspetto?")
        << scatole.testi().join('|').toStdString();
}

} // namespace
