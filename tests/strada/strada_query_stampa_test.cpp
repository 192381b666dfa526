// The print of a query answer on the demo archives: F8 on the card's patient list, the query
// run, "&Stampa" with its options dialog typed into, the print's font given a colour, the print
// options confirmed, the print library's preview shown; once as the advanced list, once as the
// text pages.

#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQueryStampa = test::StradaDemo;

TEST_F(StradaQueryStampa, LaRispostaStampataInAnteprimaNeiDueModi)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
    pazienti->setFocus();

    QStringList visto;
    // The options dialog: a title typed, the report type chosen, OK.
    auto opzioni = [&](const char* tipo, const char* titolo) {
        scatole.accodaPasso("TitStForm", [&, tipo, titolo](QWidget& d) {
            test::Attiva(d);
            auto* edit = Trova<QLineEdit>(d, "EditTitolo");
            visto << edit->text().section("  Data:", 0, 0);
            edit->selectAll();
            QTest::keyClicks(edit, titolo);
            QTest::keyClick(edit, Qt::Key_Tab);
            Trova<QRadioButton>(d, tipo)->click();
            Fotografa(d, QStringLiteral("query_stampa_opzioni_") + tipo);
            // The print's font in blue: the font dialog with its colour list.
            if (QByteArray(tipo) == "RadioTipo0")
                Premi(Trova<QPushButton>(d, "ButtonFont"));
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        if (QByteArray(tipo) == "RadioTipo0")
            scatole.accodaPasso("FontStampaForm", [&](QWidget& f) {
                test::Attiva(f);
                auto* colore = Trova<QComboBox>(f, "ComboColore");
                colore->setFocus();
                while (colore->currentText() != "Blu")
                    QTest::keyClick(colore, Qt::Key_Down);
                visto << colore->currentText();
                Fotografa(f, QStringLiteral("query_stampa_font"));
                Premi(Trova<QPushButton>(f, "ButtonOk"));
            });
        // The print's own options before the preview.
        scatole.accodaPasso("OpzioniStampaLst", [&](QWidget& o) {
            test::Attiva(o);
            visto << o.windowTitle();
            Fotografa(o, QStringLiteral("query_stampa_parametri"));
            Premi(Trova<QPushButton>(o, "ButtonOk"));
        });
        scatole.accodaPasso("AnteprimaWumo", [&, tipo](QWidget& a) {
            visto << a.windowTitle();
            Fotografa(a, QStringLiteral("query_stampa_anteprima_") + tipo);
            static_cast<QDialog&>(a).reject();
        });
    };
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        test::Attiva(q);
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
        ASSERT_TRUE(risposta->isVisible());
        ASSERT_GT(risposta->model()->rowCount(), 0);
        opzioni("RadioTipo0", "Pazienti del mese");
        Premi(Trova<QPushButton>(q, "ButtonStampa"));
        opzioni("RadioTipo1", "Pazienti in righe");
        Premi(Trova<QPushButton>(q, "ButtonStampa"));
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    QTest::keyClick(pazienti, Qt::Key_F8);
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"Ditta: DEMO Tabella: CLIENTI", "Blu",
                                  "Configurazione parametri di stampa", "Pazienti del mese",
                                  "Ditta: DEMO Tabella: CLIENTI",
                                  "Configurazione parametri di stampa", "Pazienti in righe"}))
        << scatole.testi().join('|').toStdString();
}

} // namespace
