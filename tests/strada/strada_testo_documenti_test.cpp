// A quote's lines on the demo archives: BIANCHI ANNA's quote opened from the services card, its
// "Testo" page: a line added from the service lookup, a discount of 10 %, one of the demo's
// stock phrases, saved with the engine's totals.

#include "support/strada.h"
#include "support/strada_demo.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaTestoDocumenti = test::StradaDemo;

TEST_F(StradaTestoDocumenti, RigheScontoEFraseDiUnPreventivo)
{
    const QString preventivo = Principale(
        "SELECT FIRST 1 ID FROM PREFATT WHERE CODICECLIENTE='0000002' ORDER BY ID DESC");
    ASSERT_FALSE(preventivo.isEmpty());
    const int righePrima =
        Principale("SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=" + preventivo).toInt();

    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "BIANCHI", "BIANCHI ANNA"));
    test::Pausa(300);

    bool percorsa = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonTesto"));
        QWidget* pagina = Trova<QWidget>(f, "PaginaTesto");
        ASSERT_TRUE(pagina && pagina->isVisible());
        QWidget* barra = Trova<QWidget>(*pagina, "FrameFattureTestoButton1");
        QWidget* riga = Trova<QWidget>(*pagina, "FrameFattureTestoEdit1");

        // A new line: its service picked in the lookup window, one of it.
        Premi(Trova<QPushButton>(*barra, "ButtonNuova"));
        scatole.accodaPasso("QorRicercheForm", [](QWidget& r) {
            test::Pausa(300);
            Premi(Trova<QPushButton>(r, "OK"));
        });
        Premi(Trova<QPushButton>(*riga, "ButtonCodicePrestazione"));
        EXPECT_FALSE(Trova<QLineEdit>(*riga, "EditCodicePrestazione")->text().isEmpty());
        Digita(*Trova<QLineEdit>(*riga, "EditQuantita"), "1");
        Fotografa(f, "testo_01_nuova_riga");
        Premi(Trova<QPushButton>(*barra, "ButtonMemorizza"));

        // A discount of 10 % from the page's menu.
        scatole.accodaInput(QStringLiteral("10"));
        auto* menu = Trova<QMenu>(*pagina, "PopupTesto");
        ASSERT_NE(menu, nullptr);
        menu->findChild<QAction*>("Inserisciscontopercentuale1")->trigger();

        // A stock phrase picked from the register.
        scatole.accodaPasso("FrasiForm", [](QWidget& w) {
            w.resize(1366, 768);
            test::Pausa(300);
            Fotografa(w, "testo_02_frasi");
            Premi(Trova<QPushButton>(w, "FrameFrasiRicerche1/ButtonRitorna"));
        });
        Premi(Trova<QPushButton>(*barra, "ButtonFrasi"));
        Fotografa(f, "testo_03_righe");
        Premi(Trova<QPushButton>(*barra, "ButtonMemorizza"));
        percorsa = true;
        Premi(Trova<QPushButton>(*barra, "ButtonChiudi"));
        test::Pausa(200);
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString();
    EXPECT_TRUE(percorsa) << scatole.testi().join('|').toStdString();

    // The new line, the discount and the phrase in the archive, the totals the lines' sum.
    EXPECT_GE(Principale("SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=" + preventivo).toInt(),
              righePrima + 3)
        << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=" + preventivo +
                         " AND CODICEPRESTAZIONE='Sconto'"),
              "1");
    EXPECT_GE(Principale("SELECT COUNT(*) FROM PRERIGH R WHERE R.IDFATTURA=" + preventivo +
                         " AND R.DESCRIZIONE > '' AND EXISTS (SELECT 1 FROM FRASI F WHERE "
                         "CAST(F.MEMOFRASI AS VARCHAR(8000)) STARTING WITH R.DESCRIZIONE)")
                  .toInt(),
              1);
    EXPECT_EQ(Principale("SELECT CAST(TOTALEIMPORTI*100 AS INTEGER) FROM PREFATT WHERE ID=" +
                         preventivo),
              Principale("SELECT CAST(SUM(IMPORTO)*100 AS INTEGER) FROM PRERIGH WHERE IDFATTURA=" +
                         preventivo));
}

} // namespace
