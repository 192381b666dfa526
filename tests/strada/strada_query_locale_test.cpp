// The query tool over the accounting program's local tables, on the second demo company
// (file-based accounting), at 1366x768: ROSSI MARIO's register opened from the card, its
// accounting page put in edit, the payment lookup opened; "Query" opens the tool on PAGAMENT,
// a condition typed, the query run and the code brought back; the one-record view of the
// lookup's record; the code taken into the page and the edit dropped. Then the one-record
// view's definition: changed and kept in the local store, found again at the next opening,
// carried one step forward and brought back.

#include "host/archivi_demo.h"
#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

using test::Attiva;
using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQueryLocale = test::StradaDemo;
using StradaQueryLocaleStorico = test::StradaDemo;

// The user types `testo` into the Condizione cell of the definition row of field `campo`.
void ScriviCondizione(QTableView& definizione, const QString& campo, const QString& testo)
{
    QAbstractItemModel* m = definizione.model();
    int riga = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == campo)
            riga = r;
    ASSERT_GE(riga, 0) << campo.toStdString();
    definizione.setFocus();
    definizione.setCurrentIndex(m->index(riga, 2));
    definizione.edit(m->index(riga, 2));
    auto* editor = definizione.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, testo);
    QTest::keyClick(editor, Qt::Key_Tab);
}

TEST_F(StradaQueryLocale, LaQuerySuiPagamentiDellaContabilitaSuFile)
{
    QString errore;
    ASSERT_TRUE(host::ScegliDitta(*stato.archivioUtentiAperto, 1, "2", &errore))
        << errore.toStdString();
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);

    QStringList visto;
    test::SceltaPagamentiDaRossi(
        scatole, *scheda,
        [&](QWidget& scelta) {
            Attiva(scelta);
            Fotografa(scelta, "query_locale_scelta_pagamento");
            // "Query": the tool on PAGAMENT, the bank transfer searched by its description.
            scatole.accodaPasso("NimQueryForm", [&](QWidget& q) {
                q.resize(1366, 768);
                Attiva(q);
                visto << q.windowTitle();
                EXPECT_FALSE(Trova<QPushButton>(q, "ButtonElabAvanzate")->isVisible());
                ScriviCondizione(*Trova<QTableView>(q, "DBGrid1"), "Descrizione", "bonifico");
                Fotografa(q, "query_locale_definizione");
                Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
                auto* risposta = Trova<QTableView>(q, "DBGrid2");
                ASSERT_TRUE(risposta->isVisible());
                visto << Trova<QLabel>(q, "LabelNumeroRecord")->text();
                visto << risposta->model()->index(0, 1).data().toString();
                Fotografa(q, "query_locale_risposta");
                Premi(Trova<QPushButton>(q, "ButtonRitorna"));
            });
            Premi(Trova<QPushButton>(scelta, "ButtonQuery"));
            visto << Trova<QLabel>(scelta, "StaticCodice")->text();

            // The one-record view of the record the lookup stands on.
            scatole.accodaPasso("NimQueryForm", [&](QWidget& q) {
                Attiva(q);
                auto* unRecord = Trova<QTableView>(q, "DBGridUnRecord");
                ASSERT_TRUE(unRecord->isVisible());
                visto << unRecord->model()->index(1, 1).data().toString();
                EXPECT_FALSE(Trova<QPushButton>(q, "ButtonRitornaQuery")->isEnabled());
                Fotografa(q, "query_locale_un_record");
                Premi(Trova<QPushButton>(q, "ButtonChiudi2"));
            });
            Premi(Trova<QPushButton>(scelta, "ButtonCappotta"));
            Premi(Trova<QPushButton>(scelta, "ButtonRitorna"));
        },
        [&](QWidget& edit) { visto << Trova<QLineEdit>(edit, "EditCodicePagamento")->text(); });
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"Query - Ditta: DEMO2", "1", "Bonifico bancario 30 gg", "2",
                                  "Bonifico bancario 30 gg", "2"}))
        << scatole.testi().join('|').toStdString();
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// The row of the definition grid that shows `campo`; -1 when none.
int RigaDefinizione(QTableView& definizione, const QString& campo)
{
    QAbstractItemModel* m = definizione.model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == campo)
            return r;
    return -1;
}

TEST_F(StradaQueryLocaleStorico, LaVistaDiUnRecordConservaLaSuaQueryEPassaAllaSuccessiva)
{
    QString errore;
    ASSERT_TRUE(host::ScegliDitta(*stato.archivioUtentiAperto, 1, "2", &errore))
        << errore.toStdString();
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);

    QStringList visto;
    QString descrizione, condizione;
    test::SceltaPagamentiDaRossi(scatole, *scheda, [&](QWidget& scelta) {
        Attiva(scelta);
        // First opening: the one-record view, its definition changed and kept on close.
        scatole.accodaPasso("NimQueryForm", [&](QWidget& q) {
            Attiva(q);
            auto* unRecord = Trova<QTableView>(q, "DBGridUnRecord");
            ASSERT_TRUE(unRecord->isVisible());
            descrizione = unRecord->model()->index(1, 1).data().toString();
            Premi(Trova<QPushButton>(q, "ButtonCappotta"));
            auto* definizione = Trova<QTableView>(q, "DBGrid1");
            ASSERT_TRUE(definizione->isVisible());
            ScriviCondizione(*definizione, "Descrizione", descrizione.section(' ', 0, 0));
            condizione = definizione->model()
                             ->index(RigaDefinizione(*definizione, "Descrizione"), 2)
                             .data()
                             .toString();
            Fotografa(q, "query_locale_storico_definizione");
            scatole.accodaRisposta(QMessageBox::Ok);
            Premi(Trova<QPushButton>(q, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(scelta, "ButtonCappotta"));

        // Second opening: the kept definition is back; one step forward and back.
        scatole.accodaPasso("NimQueryForm", [&](QWidget& q) {
            Attiva(q);
            ASSERT_TRUE(Trova<QTableView>(q, "DBGridUnRecord")->isVisible());
            Premi(Trova<QPushButton>(q, "ButtonCappotta"));
            auto* definizione = Trova<QTableView>(q, "DBGrid1");
            visto << definizione->model()
                         ->index(RigaDefinizione(*definizione, "Descrizione"), 2)
                         .data()
                         .toString();
            scatole.accodaPasso("query::TElabAvanForm", [&](QWidget& menu) {
                Premi(Trova<QPushButton>(menu, "ButtonPassaSuccessiva"));
            });
            Premi(Trova<QPushButton>(q, "ButtonElabAvanzate"));
            visto << definizione->model()->index(0, 0).data().toString();
            EXPECT_TRUE(Trova<QLabel>(q, "LabelF11")->isVisible());
            Fotografa(q, "query_locale_storico_passo");
            // The step reads the answer of the base query: the one record.
            Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
            auto* unRecord = Trova<QTableView>(q, "DBGridUnRecord");
            ASSERT_TRUE(unRecord->isVisible());
            visto << unRecord->model()->index(1, 1).data().toString();
            Premi(Trova<QPushButton>(q, "ButtonCappotta"));
            // "&Chiudi" in a step goes back to the base query.
            Premi(Trova<QPushButton>(q, "ButtonChiudi"));
            ASSERT_TRUE(q.isVisible());
            visto << definizione->model()
                         ->index(definizione->model()->rowCount() - 1, 0)
                         .data()
                         .toString();
            EXPECT_FALSE(Trova<QLabel>(q, "LabelF11")->isVisible());
            EXPECT_TRUE(Trova<QLabel>(q, "LabelF12")->isVisible());
            Fotografa(q, "query_locale_storico_ritorno");
            Premi(Trova<QPushButton>(q, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(scelta, "ButtonCappotta"));
        scelta.close();
    });
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_FALSE(descrizione.isEmpty());
    EXPECT_EQ(visto,
              QStringList({condizione, "QUERY PRECEDENTE", descrizione, "QUERY SUCCESSIVA"}))
        << scatole.testi().join('|').toStdString();
    // The definition is offered for keeping once: at the close that changed it.
    EXPECT_EQ(scatole.testi().count("Aggiornare lo storico interrogazioni?"), 1);
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// The payment terms worked on as an answer: run whole, ordered by their description from the
// last, printed to the preview and drawn as bars; the code of the first row brought back.
TEST_F(StradaQueryLocale, LaRispostaDeiPagamentiOrdinataStampataEDisegnata)
{
    QString errore;
    ASSERT_TRUE(host::ScegliDitta(*stato.archivioUtentiAperto, 1, "2", &errore))
        << errore.toStdString();
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);

    QStringList visto;
    auto query = [&](QWidget& q) {
        q.resize(1366, 768);
        Attiva(q);
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
        ASSERT_TRUE(risposta->isVisible());

        // "&Ord./Tot.": Descrizione into the key, from the last.
        scatole.accodaPasso("TOrdETotForm", [&](QWidget& d) {
            Attiva(d);
            Premi(Trova<QRadioButton>(d, "RadioDecrescente"));
            auto* disponibili = Trova<QListWidget>(d, "ListDisponibili");
            QListWidgetItem* voce =
                disponibili->findItems("Descrizione", Qt::MatchExactly).value(0);
            ASSERT_NE(voce, nullptr);
            const QPoint punto = disponibili->visualItemRect(voce).center();
            QTest::mouseClick(disponibili->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
            QTest::mouseDClick(disponibili->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
            Fotografa(d, "query_locale_ordina");
            Premi(Trova<QPushButton>(d, "ButtonAggiorna"));
        });
        Premi(Trova<QPushButton>(q, "ButtonOrdina"));
        visto << test::Righe(risposta).join(';');

        // "&Stampa": the advanced list in the print library's preview.
        scatole.accodaPasso("TitStForm", [&](QWidget& d) {
            Attiva(d);
            visto << Trova<QLineEdit>(d, "EditTitolo")->text().section("  Data:", 0, 0);
            Premi(Trova<QRadioButton>(d, "RadioTipo0"));
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        scatole.accodaPasso("OpzioniStampaLst", [&](QWidget& o) {
            Attiva(o);
            Premi(Trova<QPushButton>(o, "ButtonOk"));
        });
        scatole.accodaPasso("AnteprimaWumo", [&](QWidget& a) {
            Fotografa(a, "query_locale_anteprima");
            static_cast<QDialog&>(a).reject();
        });
        Premi(Trova<QPushButton>(q, "ButtonStampa"));

        // "&Grafico": the descriptions on x, the codes as bars.
        scatole.accodaPasso("GraficoForm", [&](QWidget& g) {
            Attiva(g);
            auto* x = Trova<QComboBox>(g, "EditDescrizione1");
            x->setCurrentIndex(x->findText("Descrizione"));
            emit x->activated(x->currentIndex());
            auto* y = Trova<QComboBox>(g, "EditValore");
            y->setCurrentIndex(y->findText("Codice"));
            emit y->activated(y->currentIndex());
            // A click on the round of the radio button.
            auto* barre = Trova<QRadioButton>(g, "TipoUna3");
            QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier,
                              QPoint(8, barre->height() / 2));
            ASSERT_TRUE(barre->isChecked());
            Digita(*Trova<QLineEdit>(g, "EditTitolo"), "Pagamenti");
            Premi(Trova<QPushButton>(g, "ButtonVisualizza"));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "AnteprimaGrafico" && w->isVisible()) {
                    visto << w->windowTitle();
                    Fotografa(*w, "query_locale_grafico");
                    w->close();
                }
            Premi(Trova<QPushButton>(g, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(q, "ButtonGrafico"));
        Fotografa(q, "query_locale_risposta_ordinata");
        risposta->setFocus();
        Premi(Trova<QPushButton>(q, "ButtonRitorna"));
    };
    test::SceltaPagamentiDaRossi(scatole, *scheda, [&](QWidget& scelta) {
        Attiva(scelta);
        scatole.accodaPasso("NimQueryForm", query);
        Premi(Trova<QPushButton>(scelta, "ButtonQuery"));
        visto << Trova<QLabel>(scelta, "StaticCodice")->text();
        Premi(Trova<QPushButton>(scelta, "ButtonRitorna"));
    });
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"1|Rimessa diretta;3|Carta di credito;2|Bonifico bancario 30 gg",
                                  "Ditta: DEMO2 Tabella: PAGAMENT.DB", "STAMPA GRAFICO", "1"}))
        << scatole.testi().join('|').toStdString();
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
