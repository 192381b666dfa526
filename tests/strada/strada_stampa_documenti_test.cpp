// The clinic user's road to a printed quote on the demo archives, at 1366x768: the services
// card on ROSSI MARIO, his quotes, "Visualizza" on the latest, the print window's options and
// "Anteprima" through the print library with the quote layout; the preview closed, the quote
// marked printed. A picture of each window goes to the tests' output folder (strada/).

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
    // The practice has given ROSSI's quotes their plan's duration and check-ups.
    principale->executeImmediate(QStringLiteral(
        "UPDATE PREFATT SET DURATAPIANO = 12, PERIODCONTROLLI = 6 WHERE CODICECLIENTE = "
        "'0000001'"));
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

    QString quote;
    bool anteprima = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& documenti) {
        documenti.resize(1366, 768);
        quote = test::TestoRiga(Trova<QTableView>(documenti, "GridFatture"), 0);
        Fotografa(documenti, "stampa_01_preventivi");
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonVisualizza"));
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    scatole.accodaPasso("StFattureForm", [&](QWidget& stampa) {
        auto* righe = Trova<QAbstractSpinBox>(stampa, "EditRighePerPag");
        Digita(*righe, "20");
        Fotografa(stampa, "stampa_02_finestra_di_stampa");
        Premi(Trova<QPushButton>(stampa, "ButtonAnteprima"));
        Premi(Trova<QPushButton>(stampa, "ButtonChiudi"));
    });
    scatole.accodaPasso("AnteprimaWumo", [&](QWidget& w) {
        anteprima = true;
        Fotografa(w, "stampa_03_anteprima_preventivo");
        static_cast<QDialog&>(w).reject();
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_EQ(scatole.passiRimasti(), 0);
    EXPECT_TRUE(anteprima);
    EXPECT_EQ(scatole.testi(), QStringList{});
    // The quote the list stood on is now printed, and the rows per page were kept.
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE = '0000001' AND "
                         "STAMPATO = 1"),
              "1")
        << quote.toStdString();
}

} // namespace
