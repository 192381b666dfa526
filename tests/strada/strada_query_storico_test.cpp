// The query tool's history on the demo archives: F8 on the card's patient list opens the tool
// on the patients; three fields are picked with F3, the query goes on to a following step
// through "Elab. a&vanzate", the step gets a typed condition and runs, F11 goes back (keeping
// the step), the window closes. Opened again, the stored query comes back with its step
// marker; F12 walks to the step, it runs, "&Chiudi" steps back and closes.

#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQueryStorico = test::StradaDemo;

int Riga(QAbstractItemModel* m, const QString& nome)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == nome)
            return r;
    return -1;
}

TEST_F(StradaQueryStorico, UnaQuerySalvataRipresaEPassataAllaSuccessivaEIndietro)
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
        auto* definizione = Trova<QTableView>(q, "DBGrid1");
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
        QAbstractItemModel* m = definizione->model();
        Premi(Trova<QPushButton>(q, "ButtonDeselezionaTutto"));
        definizione->setFocus();
        for (const char* campo : {"CODICE", "RAGSOC", "CITTA"}) {
            definizione->setCurrentIndex(m->index(Riga(m, campo), 0));
            QTest::keyClick(definizione, Qt::Key_F3);
        }

        scatole.accodaPasso("query::TElabAvanForm", [](QWidget& e) {
            Premi(Trova<QPushButton>(e, "ButtonPassaSuccessiva"));
        });
        Premi(Trova<QPushButton>(q, "ButtonElabAvanzate"));
        visto << m->index(0, 0).data().toString() << QString::number(m->rowCount());
        visto << QString::number(Trova<QLabel>(q, "LabelF11")->isVisible());

        // The step's condition typed into the city's row; Tab leaves the cell.
        const int citta = Riga(m, "CITTA");
        ASSERT_GE(citta, 0);
        definizione->setFocus();
        definizione->setCurrentIndex(m->index(citta, 2));
        definizione->edit(m->index(citta, 2));
        auto* editor = definizione->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QTest::keyClicks(editor, "roma");
        QTest::keyClick(editor, Qt::Key_Tab);
        Fotografa(q, "query_passo_successivo");
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(risposta->isVisible()) << scatole.testi().join('|').toStdString();
        visto << QString::number(risposta->model()->rowCount());
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));

        // F11 back to the base query, keeping the changed step.
        scatole.accodaRisposta(QMessageBox::Ok);
        definizione->setFocus();
        QTest::keyClick(definizione, Qt::Key_F11);
        visto << m->index(m->rowCount() - 1, 0).data().toString();
        Fotografa(q, "query_base_con_successiva");
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    QTest::keyClick(pazienti, Qt::Key_F8);
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();

    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        test::Attiva(q);
        auto* definizione = Trova<QTableView>(q, "DBGrid1");
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
        QAbstractItemModel* m = definizione->model();
        visto << m->index(m->rowCount() - 1, 0).data().toString();
        visto << QString::number(Trova<QLabel>(q, "LabelF12")->isVisible());
        definizione->setFocus();
        QTest::keyClick(definizione, Qt::Key_F12);
        visto << m->index(Riga(m, "CITTA"), 2).data().toString();
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        ASSERT_TRUE(risposta->isVisible()) << scatole.testi().join('|').toStdString();
        Fotografa(q, "query_passo_risposta");
        visto << risposta->model()->index(0, Riga(m, "RAGSOC") - 1).data().toString();
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
        // "&Chiudi" in the step goes back to the base; a second one closes.
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
        visto << QString::number(q.isVisible()) << m->index(0, 0).data().toString();
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    pazienti->setFocus();
    QTest::keyClick(pazienti, Qt::Key_F8);
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"QUERY PRECEDENTE", "4", "1", "1", "QUERY SUCCESSIVA",
                                  "QUERY SUCCESSIVA", "1", "roma", "ROSSI MARIO", "1", "CODICE"}))
        << scatole.testi().join('|').toStdString();
}

} // namespace
