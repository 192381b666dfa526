// A clinic user's road through the query tool's structure commands on the demo archive, at
// 1366x768: F8 on the patient list opens the tool; "&Aggiungi tabella" links the invoices
// picked from the archive's list, joined on the client's code, with two fields carried over;
// the query runs; "Elab. a&vanzate" locks it with a key; a locked query refuses a new table;
// a UNION segment is appended and run; the window is closed.

#include "api/velmo_api.h"
#include "platform/os/library.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

void Tasto(QWidget* w, int tasto)
{
    QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier);
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

int Riga(QAbstractItemModel* m, const QString& testo)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == testo)
            return r;
    return -1;
}

QStringList Nomi(QAbstractItemModel* m)
{
    QStringList n;
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->index(r, 0).data().toString() + "/" + m->index(r, 1).data().toString();
    return n;
}

void Scegli(QComboBox* c, const QString& testo)
{
    c->setFocus();
    c->setCurrentIndex(c->findText(testo));
    ASSERT_EQ(c->currentText(), testo);
}

TEST(StradaQueryStruttura, LinkedInvoicesRunThenALockedQueryGetsAUnion)
{
    test::Ditta ditta;
    ditta.creaArchivio();
    ditta.collegaArchivio();
    os::Library libreria(QStringLiteral("Velmo"));
    ASSERT_TRUE(libreria.load());
    auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(libreria.function("ShowGestPresFormX"));
    ASSERT_NE(apri, nullptr);
    test::PilotaDialoghi pilota;
    apri(1, 5);
    QWidget* scheda = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QTableView*>("Principale_Clienti_Grid"))
            scheda = w;
    ASSERT_NE(scheda, nullptr);
    auto* pazienti = scheda->findChild<QTableView*>("Principale_Clienti_Grid");
    QApplication::setActiveWindow(scheda);
    pazienti->setFocus();

    QStringList visto;
    pilota.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        auto* definizione = q.findChild<QTableView*>("DBGrid1");
        auto* risposta = q.findChild<QTableView*>("DBGrid2");
        QAbstractItemModel* m = definizione->model();
        test::Premi(q.findChild<QPushButton*>("ButtonDeselezionaTutto"));

        // The invoices, picked from the archive's list, joined on the client's code.
        pilota.accodaPasso("query::TIBAggForm", [&](QWidget& a) {
            pilota.accodaPasso("query::TListTabForm", [&](QWidget& l) {
                auto* lista = test::Trova<QListWidget>(l, "Lista");
                lista->setFocus();
                lista->setCurrentItem(lista->findItems("FATTURE", Qt::MatchExactly).value(0));
                test::Premi(test::Trova<QPushButton>(l, "ButtonApri"));
            });
            test::Premi(test::Trova<QPushButton>(a, "ButtonTabella"));
            test::Fotografa(a, "query_aggiungi_tabella");
            Scegli(test::Trova<QComboBox>(a, "ComboCampiPrincipale"), "CODICE");
            Scegli(test::Trova<QComboBox>(a, "ComboCampiCollegata"), "CODICECLIENTE");
            test::Premi(test::Trova<QPushButton>(a, "ButtonAggiungiColl"));
            auto* campi = test::Trova<QTableWidget>(a, "GrigliaCampi");
            for (const char* c : {"NFATTURA", "TOTALEFATTURA"}) {
                campi->setFocus();
                campi->setCurrentCell(campi->findItems(c, Qt::MatchExactly).value(0)->row(), 0);
                Tasto(campi, Qt::Key_F3);
            }
            test::Premi(test::Trova<QPushButton>(a, "ButtonRiporta"));
        });
        test::Premi(q.findChild<QPushButton*>("ButtonAggiungiT"));
        visto << Nomi(m).mid(Riga(m, "FATTURE = A"));

        definizione->setFocus();
        definizione->setCurrentIndex(m->index(Riga(m, "RAGSOC"), 0));
        Tasto(definizione, Qt::Key_F3);
        test::Premi(q.findChild<QPushButton*>("ButtonEseguiInterrogazione"));
        ASSERT_TRUE(risposta->isVisible()) << pilota.testi().join('|').toStdString();
        test::Fotografa(q, "query_tabella_collegata");
        visto << QString::number(risposta->model()->columnCount());
        const int righe = risposta->model()->rowCount();
        EXPECT_GE(righe, 3);
        test::Premi(q.findChild<QPushButton*>("ButtonRitornaQuery"));

        // Locked with a key.
        pilota.accodaPasso("query::TElabAvanForm", [](QWidget& e) {
            test::Premi(test::Trova<QPushButton>(e, "ButtonBloccaQuery"));
        });
        pilota.accodaPasso("query::TBloccaQForm", [&](QWidget& b) {
            // The boxes are ticked with the space bar, as a user tabbing through them does.
            for (const char* casella : {"ButtonQueryBloccata", "ButtonBloccoConChiave"}) {
                QWidget* c = test::TrovaWidget(b, casella);
                c->setFocus();
                Tasto(c, Qt::Key_Space);
            }
            test::Digita(*test::TrovaWidget(b, "EditChiave"), "clinic");
            test::Premi(test::Trova<QPushButton>(b, "ButtonAccettaChiave"));
            test::Fotografa(b, "query_blocco");
            test::Premi(test::Trova<QPushButton>(b, "ButtonOk"));
        });
        test::Premi(q.findChild<QPushButton*>("ButtonElabAvanzate"));
        visto << m->index(m->rowCount() - 1, 0).data().toString();
        test::Premi(q.findChild<QPushButton*>("ButtonAggiungiT"));

        // The UNION segment: the same rows again, which UNION keeps once.
        pilota.accodaPasso("query::TElabAvanForm", [&](QWidget& e) {
            auto* unione = test::Trova<QPushButton>(e, "ButtonAggiungiAffiancata");
            visto << unione->text();
            test::Premi(unione);
        });
        test::Premi(q.findChild<QPushButton*>("ButtonElabAvanzate"));
        test::Premi(q.findChild<QPushButton*>("ButtonEseguiInterrogazione"));
        ASSERT_TRUE(risposta->isVisible()) << pilota.testi().join('|').toStdString();
        EXPECT_EQ(risposta->model()->rowCount(), righe);
        test::Premi(q.findChild<QPushButton*>("ButtonRitornaQuery"));
        test::Premi(q.findChild<QPushButton*>("ButtonChiudi"));
    });
    Tasto(pazienti, Qt::Key_F8);
    EXPECT_EQ(pilota.passiRimasti(), 0) << pilota.finestre().join(',').toStdString();
    EXPECT_EQ(visto, QStringList({"FATTURE = A/9", "A.CODICECLIENTE/8", "A.NFATTURA/1",
                                  "A.TOTALEFATTURA/1", "3", "QUERY BLOCCATA",
                                  "Affiancamento tramite UNION"}))
        << pilota.testi().join('|').toStdString();
    // The card's own notice of the demo's accounting link comes first.
    QStringList testi = pilota.testi();
    testi.removeAll("Collegamento con la contabilità non abilitato");
    // The answers keep the look the window gives them, so going back offers no look to keep;
    // closing offers to keep the changed query in the history; left unanswered, it is not.
    EXPECT_EQ(testi, QStringList({"Nuova chiave corretta",
                                  "Attenzione: operazione non possibile, la Query è bloccata!",
                                  "Aggiornare lo storico interrogazioni?"}));
    scheda->close();
    QApplication::processEvents();
}

} // namespace
