// The clinic user's road to a printed quote on the demo archives, at 1366x768: the services
// card on ROSSI MARIO, his quotes, his plan's header edited and saved, its lines, "Visualizza",
// the print window's options and "Anteprima" through the print library with the quote layout;
// the preview closed, the quote marked printed. A picture of each window goes to the tests' output
// folder (strada/).

#include "api/velmo_api.h"
#include "host/archivi_demo.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaStampaDocumenti = test::StradaDemo;

TEST_F(StradaStampaDocumenti, IlPreventivoDiRossiVistoInAnteprimaEStampato)
{
    // ROSSI's plan, as the demo gives it: no setting or row changed by hand.
    const QString preventivo = Principale(
        "SELECT ID FROM PREFATT WHERE CODICECLIENTE = '0000001' AND NFATTURA = '00004'");
    ASSERT_FALSE(preventivo.isEmpty());
    test::PilotaDialoghi scatole;
    db::Database& utenti = *stato.archivioUtentiAperto;
    const int finestra =
        test::scalar(utenti, "SELECT COALESCE(MAX(IDFINESTRA), 0) + 1 FROM BRELOLOGFUNZ").toInt();
    utenti.executeImmediate(
        QStringLiteral("INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (%1, 0)")
            .arg(finestra));
    auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(libreria.function("ShowGestPresFormX"));
    ASSERT_NE(apri, nullptr);
    const QWidgetList prima = QApplication::topLevelWidgets();
    ASSERT_EQ(apri(1, finestra), 0);
    QWidget* scheda = test::FinestraNuova(prima, "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::Attiva(*scheda);
    Digita(*Trova<QLineEdit>(*scheda, "Principale_Clienti_EditRicerca"), "ROSSI", false);
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
    ASSERT_TRUE(test::PilotaDialoghi::Attendi(
        [&] { return test::RigaCon(pazienti, {"ROSSI MARIO"}) >= 0; }));
    test::ScegliRiga(pazienti, test::RigaCon(pazienti, {"ROSSI MARIO"}));
    test::Pausa(300);

    bool anteprima = false, percorsa = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& documenti) {
        documenti.resize(1366, 768);
        auto* griglia = Trova<QTableView>(documenti, "GridFatture");
        const int riga = test::RigaCon(griglia, {"00004"});
        ASSERT_GE(riga, 0) << test::Righe(griglia).join('\n').toStdString();
        test::ScegliRiga(griglia, riga);
        Fotografa(documenti, "stampa_01_preventivi");
        // The header edited and saved as it stands.
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonEdit"));
        QWidget* e = Trova<QWidget>(documenti, "FrameFattureEdit2_1");
        ASSERT_TRUE(e && e->isVisible()) << scatole.testi().join('|').toStdString();
        Premi(Trova<QPushButton>(*e, "ButtonMemorizza"));
        ASSERT_FALSE(e->isVisible()) << scatole.testi().join('|').toStdString();
        // Its lines, open to changes, and back.
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonTesto"));
        QWidget* pagina = Trova<QWidget>(documenti, "PaginaTesto");
        ASSERT_TRUE(pagina && pagina->isVisible());
        QWidget* righe = Trova<QWidget>(*pagina, "FrameFattureTestoEdit1");
        EXPECT_TRUE(Trova<QLineEdit>(*righe, "EditQuantita")->isEnabled());
        Fotografa(documenti, "stampa_02_righe_del_preventivo");
        Premi(Trova<QPushButton>(*Trova<QWidget>(*pagina, "FrameFattureTestoButton1"),
                                 "ButtonChiudi"));
        test::Pausa(200);
        percorsa = true;
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonVisualizza"));
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    scatole.accodaPasso("StFattureForm", [&](QWidget& stampa) {
        EXPECT_EQ(stampa.windowTitle(), "Stampa preventivo");
        auto* righe = Trova<QAbstractSpinBox>(stampa, "EditRighePerPag");
        Digita(*righe, "20");
        Fotografa(stampa, "stampa_03_finestra_di_stampa");
        Premi(Trova<QPushButton>(stampa, "ButtonAnteprima"));
        Premi(Trova<QPushButton>(stampa, "ButtonChiudi"));
    });
    scatole.accodaPasso("AnteprimaWumo", [&](QWidget& w) {
        anteprima = true;
        Fotografa(w, "stampa_04_anteprima_preventivo");
        static_cast<QDialog&>(w).reject();
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join('|').toStdString();
    EXPECT_TRUE(percorsa);
    EXPECT_TRUE(anteprima);
    EXPECT_EQ(scatole.testi(), QStringList{});
    // The quote the user walked is now printed.
    EXPECT_EQ(Principale("SELECT STAMPATO FROM PREFATT WHERE ID = " + preventivo), "1");
}

} // namespace
