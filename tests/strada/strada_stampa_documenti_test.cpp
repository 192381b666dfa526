// The clinic user's road to a printed quote on the demo archives, at 1366x768: the services
// card on ROSSI MARIO, his quotes, his plan's header edited and saved, its lines, "Visualizza",
// the print window's options and "Anteprima" through the print library with the quote layout;
// the preview closed, the quote marked printed. Then the same quote walked whole from the
// keyboard: edited, a line changed and one added, previewed, a medical report written from it, and
// accepted into the patient's services, the archive read after each step. A picture of each window
// goes to the tests' output folder (strada/).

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
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::PremiDaTastiera;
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
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "ROSSI", "ROSSI MARIO"));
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

TEST_F(StradaStampaDocumenti, IlPreventivoDiRossiPercorsoTuttoDaTastiera)
{
    const QString preventivo = Principale(
        "SELECT ID FROM PREFATT WHERE CODICECLIENTE = '0000001' AND NFATTURA = '00004'");
    ASSERT_FALSE(preventivo.isEmpty());
    const auto testata = [&](const char* colonna) {
        return Principale(
            QStringLiteral("SELECT %1 FROM PREFATT WHERE ID = ").arg(QLatin1String(colonna)) +
            preventivo);
    };
    const int refertiPrima = Principale("SELECT COUNT(*) FROM REFERTI").toInt();
    // The worth of what ROSSI has still to perform, in cents.
    const auto daEseguire = [&] {
        return Principale(
            "SELECT CAST(SUM(PREZZOPRESTAZIONE * QUANTITA) * 100 AS BIGINT) FROM "
            "G_ESEGUITO WHERE CODICEPAZIENTE = '0000001' AND DATAPRESTAZIONE IS NULL");
    };
    const QString daEseguirePrima = daEseguire();
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);

    QPointer<QWidget> documenti;
    bool refertato = false, accettazione = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& w) {
        documenti = &w;
        w.resize(1366, 768);
        test::Attiva(w);
        // 00004 reached with the arrow keys from the list's first row.
        auto* griglia = Trova<QTableView>(w, "GridFatture");
        const int riga = test::RigaCon(griglia, {"00004"});
        ASSERT_GE(riga, 0) << test::Righe(griglia).join('\n').toStdString();
        test::ScegliRiga(griglia, 0);
        for (int r = 0; r < riga; ++r)
            QTest::keyClick(griglia, Qt::Key_Down);
        QWidget* vista = Trova<QWidget>(w, "FrameFattureEdit1_1");
        ASSERT_TRUE(test::PilotaDialoghi::Attendi(
            [&] { return Trova<QLineEdit>(*vista, "EditNumero")->text() == "00004"; }));

        // The header: the plan lasts 18 months instead of 12.
        PremiDaTastiera(Trova<QPushButton>(*vista, "ButtonEdit"));
        QWidget* modifica = Trova<QWidget>(w, "FrameFattureEdit2_1");
        ASSERT_TRUE(modifica && modifica->isVisible()) << scatole.testi().join('|').toStdString();
        Digita(*Trova<QLineEdit>(*modifica, "EditDurataPiano"), "18");
        PremiDaTastiera(Trova<QPushButton>(*modifica, "ButtonMemorizza"));
        ASSERT_FALSE(modifica->isVisible()) << scatole.testi().join('|').toStdString();
        EXPECT_EQ(testata("DURATAPIANO"), "18");

        // Its lines: the oral hygiene twice, the totals following the lines.
        PremiDaTastiera(Trova<QPushButton>(*vista, "ButtonTesto"));
        QWidget* pagina = Trova<QWidget>(w, "PaginaTesto");
        ASSERT_TRUE(pagina && pagina->isVisible());
        auto* righe = Trova<QTableView>(*pagina, "GridTesto");
        const int igiene = test::RigaCon(righe, {"Igiene orale"});
        ASSERT_GE(igiene, 0) << test::Righe(righe).join('\n').toStdString();
        test::ScegliRiga(righe, igiene);
        Digita(*Trova<QLineEdit>(*pagina, "FrameFattureTestoEdit1/EditQuantita"), "2");
        QWidget* barra = Trova<QWidget>(*pagina, "FrameFattureTestoButton1");
        PremiDaTastiera(Trova<QPushButton>(*barra, "ButtonMemorizza"));
        // A second radiograph of the 38 at a lower price: a new line, its service picked from
        // the price list with the arrow keys and Enter.
        PremiDaTastiera(Trova<QPushButton>(*barra, "ButtonNuova"));
        scatole.accodaPasso("QorRicercheForm", [&](QWidget& r) {
            test::Pausa(300);
            auto* listino = r.findChild<QTableView*>();
            ASSERT_NE(listino, nullptr);
            const int rx = test::RigaCon(listino, {"RX"});
            ASSERT_GE(rx, 0) << test::Righe(listino).join('\n').toStdString();
            test::ScegliRiga(listino, 0);
            for (int k = 0; k < rx; ++k)
                QTest::keyClick(listino, Qt::Key_Down);
            // Enter takes the row: "OK" is the window's default button.
            QTest::keyClick(listino, Qt::Key_Return);
        });
        QWidget* editor = Trova<QWidget>(*pagina, "FrameFattureTestoEdit1");
        PremiDaTastiera(Trova<QPushButton>(*editor, "ButtonCodicePrestazione"));
        EXPECT_EQ(Trova<QLineEdit>(*editor, "EditCodicePrestazione")->text(), "RX");
        Digita(*Trova<QLineEdit>(*editor, "EditDente"), "38");
        Digita(*Trova<QLineEdit>(*editor, "EditQuantita"), "1");
        Digita(*Trova<QLineEdit>(*editor, "EditPrezzoUnitario"), "25");
        PremiDaTastiera(Trova<QPushButton>(*barra, "ButtonMemorizza"));
        Fotografa(w, "tastiera_01_righe");
        EXPECT_EQ(
            Principale(
                "SELECT CAST(QUANTITA AS INTEGER) || '|' || CAST(IMPORTO * 100 AS INTEGER) FROM "
                "PRERIGH WHERE CODICEPRESTAZIONE = 'IGO' AND IDFATTURA = " +
                preventivo),
            "2|14000")
            << scatole.testi().join('|').toStdString();
        EXPECT_EQ(Principale("SELECT LIST(CAST(PREZZOUNITARIO * 100 AS INTEGER), ' ') FROM "
                             "PRERIGH WHERE CODICEPRESTAZIONE = 'RX' AND DENTE = '38' AND "
                             "IDFATTURA = " +
                             preventivo),
                  "3000 2500");
        EXPECT_EQ(testata("CAST(TOTALEIMPORTI * 100 AS INTEGER)"), "151500");
        PremiDaTastiera(Trova<QPushButton>(*barra, "ButtonChiudi"));
        test::Pausa(200);

        // The preview, closed with Esc; the quote is marked printed.
        scatole.accodaPasso("StFattureForm", [&](QWidget& stampa) {
            scatole.accodaPasso("AnteprimaWumo", [&](QWidget& a) {
                Fotografa(a, "tastiera_02_anteprima");
                QTest::keyClick(&a, Qt::Key_Escape);
            });
            PremiDaTastiera(Trova<QPushButton>(stampa, "ButtonAnteprima"));
            PremiDaTastiera(Trova<QPushButton>(stampa, "ButtonChiudi"));
        });
        PremiDaTastiera(Trova<QPushButton>(*vista, "ButtonVisualizza"));
        EXPECT_EQ(testata("STAMPATO"), "1");

        // A medical report made from it, its text typed and saved.
        scatole.accodaRisposta(QMessageBox::Yes);
        scatole.accodaPasso("RefertiForm", [&](QWidget& r) {
            test::Attiva(r);
            auto* numero = Trova<QLineEdit>(r, "FrameRefertiEdit1_1/StaticNFattura");
            EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return numero->text() == "00004"; }))
                << numero->text().toStdString();
            PremiDaTastiera(Trova<QPushButton>(r, "FrameRefertiEdit1_1/ButtonEdit"));
            Digita(*Trova<QPlainTextEdit>(r, "FrameRefertiEdit2_1/MemoTesto"),
                   "Estrazione del 38 programmata, poi l'impianto.", false);
            PremiDaTastiera(Trova<QPushButton>(r, "FrameRefertiEdit2_1/ButtonMemorizza"));
            Fotografa(r, "tastiera_03_referto");
            refertato = true;
            PremiDaTastiera(Trova<QPushButton>(r, "FrameRefertiEdit1_1/ButtonChiudi"));
        });
        PremiDaTastiera(Trova<QPushButton>(*vista, "ButtonGeneroReferto"));
        EXPECT_EQ(Principale("SELECT TESTO FROM REFERTI WHERE SERIEFATTURA = 1 AND IDFATTURA = " +
                             preventivo),
                  "Estrazione del 38 programmata, poi l´impianto.")
            << scatole.testi().join('|').toStdString();

        // Accepted: "Ritorna" reached with Tab, every service taken with Enter.
        scatole.accodaPasso("RitornaPrevVelmoForm", [&](QWidget& d) {
            test::Attiva(d);
            EXPECT_TRUE(Trova<QRadioButton>(d, "RadioTipoScelta_0")->isChecked());
            Fotografa(d, "tastiera_04_accetta");
            accettazione = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        PremiDaTastiera(Trova<QPushButton>(*vista, "ButtonRitornaVelmo"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString();
    EXPECT_TRUE(refertato);
    EXPECT_TRUE(accettazione);
    EXPECT_EQ(scatole.testi(), QStringList{"Confermare la generazione del referto?"});
    EXPECT_TRUE(documenti.isNull() || !documenti->isVisible()) << "the documents stayed open";
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM REFERTI").toInt(), refertiPrima + 1);

    // Every line a service to perform at its own price (the two radiographs apart); the implant
    // on 46, already waiting, one more. What the patient has to perform grew by the quote's total
    // to the cent.
    EXPECT_EQ(testata("STATODOCUMENTO"), "ACCETTATO");
    EXPECT_EQ(Principale("SELECT LIST(R, ' ') FROM (SELECT CODICEPRESTAZIONE || ':' || "
                         "COALESCE(DENTE, '-') || ':' || CAST(QUANTITA AS INTEGER) || ':' || "
                         "CAST(PREZZOPRESTAZIONE * 100 AS INTEGER) AS R FROM G_ESEGUITO WHERE "
                         "DATAPRESTAZIONE IS NULL AND IDMADRE = ID AND CODICEPAZIENTE = '0000001' "
                         "AND CODICEPREVENTIVO = " +
                         preventivo + " ORDER BY ID)"),
              "EST:38:1:12000 RX:38:1:3000 IGO:-:2:7000 RX:38:1:2500");
    EXPECT_EQ(Principale("SELECT CAST(QUANTITA AS INTEGER) FROM G_ESEGUITO WHERE CODICEPAZIENTE = "
                         "'0000001' AND DATAPRESTAZIONE IS NULL AND CODICEPRESTAZIONE = 'IMP'"),
              "2");
    EXPECT_EQ(daEseguire().toLongLong() - daEseguirePrima.toLongLong(), 151500);
    auto* servizi = Trova<QTableView>(*scheda, "Principale_Eseguito_Grid");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return test::RigaCon(servizi, {"Impianto"}) >= 0;
    })) << test::Righe(servizi).join('\n').toStdString();
    Fotografa(*scheda, "tastiera_05_scheda");
}

} // namespace
