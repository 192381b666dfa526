// A quote's body typed as the user types it on the demo archives: BIANCHI ANNA's latest quote
// from the services card, "&Testo": a service line from the lookup, two of it, its price
// discounted by 10 % in the discounted-price dialog, a stock phrase after it; the money fields
// read as money; stored, the plan's length and check-ups typed into the header, then "&Visualizza"
// and the print library's preview. The archive holds the lines as typed and totals that are their
// sum.

#include "support/strada.h"
#include "support/strada_demo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaCorpoPreventivo = test::StradaDemo;

TEST_F(StradaCorpoPreventivo, RigheDigitateScontateConFraseEViste)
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

    QString prezzo, scontato, codice;
    bool percorsa = false, anteprima = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonTesto"));
        QWidget* pagina = Trova<QWidget>(f, "PaginaTesto");
        ASSERT_TRUE(pagina && pagina->isVisible());
        QWidget* barra = Trova<QWidget>(*pagina, "FrameFattureTestoButton1");
        QWidget* riga = Trova<QWidget>(*pagina, "FrameFattureTestoEdit1");
        auto* campoPrezzo = Trova<QLineEdit>(*riga, "EditPrezzoUnitario");
        auto* campoImporto = Trova<QLineEdit>(*riga, "EditImporto");

        // A service line: the service from the lookup, two of it.
        Premi(Trova<QPushButton>(*barra, "ButtonNuova"));
        scatole.accodaPasso("QorRicercheForm", [](QWidget& r) {
            test::Pausa(300);
            Premi(Trova<QPushButton>(r, "OK"));
        });
        Premi(Trova<QPushButton>(*riga, "ButtonCodicePrestazione"));
        codice = Trova<QLineEdit>(*riga, "EditCodicePrestazione")->text();
        ASSERT_FALSE(codice.isEmpty());
        Digita(*Trova<QLineEdit>(*riga, "EditQuantita"), "2");
        prezzo = campoPrezzo->text();
        ASSERT_GT(test::Centesimi(prezzo), 0) << prezzo.toStdString();
        EXPECT_EQ(prezzo, test::Soldi(test::Centesimi(prezzo)));
        EXPECT_EQ(campoImporto->text(), test::Soldi(2 * test::Centesimi(prezzo)));

        // Its price discounted by 10 %.
        scatole.accodaPasso("InsSconForm", [&](QWidget& d) {
            auto* percentuale = Trova<QLineEdit>(d, "EditPercSconto");
            Digita(*percentuale, "10");
            scontato = Trova<QLineEdit>(d, "EditImportoScontato")->text();
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        Premi(Trova<QPushButton>(*riga, "ButtonPrezzoUnitario"));
        ASSERT_FALSE(scontato.isEmpty()) << scatole.finestre().join('|').toStdString();
        EXPECT_EQ(test::Centesimi(campoPrezzo->text()), test::Centesimi(scontato));
        EXPECT_EQ(test::Centesimi(campoImporto->text()), 2 * test::Centesimi(scontato));

        // A stock phrase after it.
        scatole.accodaPasso("FrasiForm", [](QWidget& w) {
            w.resize(1366, 768);
            test::Pausa(300);
            Premi(Trova<QPushButton>(w, "FrameFrasiRicerche1/ButtonRitorna"));
        });
        Premi(Trova<QPushButton>(*barra, "ButtonFrasi"));
        Fotografa(f, "corpo_01_righe");
        Premi(Trova<QPushButton>(*barra, "ButtonMemorizza"));
        Premi(Trova<QPushButton>(*barra, "ButtonChiudi"));
        test::Pausa(200);

        // The plan's length and its check-ups, which a quote needs to be printed, typed into its
        // header.
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonEdit"));
        QWidget* testata = Trova<QWidget>(f, "FrameFattureEdit2_1");
        ASSERT_TRUE(testata && testata->isVisible()) << scatole.testi().join('|').toStdString();
        Digita(*Trova<QLineEdit>(*testata, "EditDurataPiano"), "6");
        Digita(*Trova<QLineEdit>(*testata, "EditPeriodControlli"), "3");
        Premi(Trova<QPushButton>(*testata, "ButtonMemorizza"));
        ASSERT_FALSE(testata->isVisible()) << scatole.testi().join('|').toStdString();

        // Seen through the print library.
        scatole.accodaPasso("StFattureForm", [&](QWidget& s) {
            test::GuardaAnteprima(scatole, anteprima, "corpo_02_anteprima");
            Premi(Trova<QPushButton>(s, "ButtonAnteprima"));
            Premi(Trova<QPushButton>(s, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonVisualizza"));
        percorsa = true;
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString() << " | "
        << scatole.testi().join('|').toStdString();
    EXPECT_TRUE(percorsa) << scatole.testi().join('|').toStdString();
    EXPECT_TRUE(anteprima);
    EXPECT_EQ(Principale("SELECT DURATAPIANO || '/' || PERIODCONTROLLI FROM PREFATT WHERE ID=" +
                         preventivo),
              "6/3");

    // The service line as typed and discounted, the phrase after it, the totals their sum.
    EXPECT_GE(Principale("SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=" + preventivo).toInt(),
              righePrima + 2);
    EXPECT_EQ(Principale("SELECT CAST(QUANTITA AS INTEGER) || '|' || CAST(PREZZOUNITARIO*100 AS "
                         "INTEGER) || '|' || CAST(IMPORTO*100 AS INTEGER) FROM PRERIGH WHERE "
                         "IDFATTURA=" +
                         preventivo + " AND NRIGA=" + QString::number(righePrima + 1)),
              QStringLiteral("2|%1|%2")
                  .arg(test::Centesimi(scontato))
                  .arg(2 * test::Centesimi(scontato)));
    EXPECT_GT(Principale("SELECT COUNT(*) FROM PRERIGH R WHERE R.IDFATTURA=" + preventivo +
                         " AND R.NRIGA > " + QString::number(righePrima + 1) +
                         " AND R.CODICEPRESTAZIONE IS NULL AND R.DESCRIZIONE > ''")
                  .toInt(),
              0);
    EXPECT_EQ(Principale("SELECT CAST(TOTALEIMPORTI*100 AS INTEGER) FROM PREFATT WHERE ID=" +
                         preventivo),
              Principale("SELECT CAST(SUM(IMPORTO)*100 AS INTEGER) FROM PRERIGH WHERE IDFATTURA=" +
                         preventivo));
}

} // namespace
