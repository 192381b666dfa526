// A clinic user's walk to a medical report on the demo archives, at 1366x768: the card opened
// by the host, ROSSI MARIO's quotes opened from it, a report written from his latest quote
// with "&Genera referto", its text typed and saved, found again through the search page, and
// previewed through the print library.

#include "api/velmo_api.h"
#include "host/archivi_demo.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Attiva;
using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaReferti = test::StradaDemo;

// Runs a chain of windows through nested callbacks: a step is queued under a window's name, then
// the button that opens that window is pressed, so the innermost window closes first and the
// presses return outwards. The quote's ID and number, read in the documents window, travel by
// reference into the report's step, where they tie the new REFERTI row to that quote. Row counts
// taken before and after the walk show that it added exactly one report.
TEST_F(StradaReferti, UnRefertoDalPreventivoScrittoCercatoEVisto)
{
    test::PilotaDialoghi scatole;
    db::Database& utenti = *stato.archivioUtentiAperto;
    // One past the highest window ID in use: a highest of 7 gives 8, and an empty table, where MAX
    // is null, gives 1.
    const int id =
        test::scalar(utenti, "SELECT COALESCE(MAX(IDFINESTRA), 0) + 1 FROM BRELOLOGFUNZ").toInt();
    // The row must be there before the entry point is called, since the call below passes the same
    // ID.
    utenti.executeImmediate(
        QStringLiteral("INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (%1, 0)")
            .arg(id));
    // The function is found by name at run time, so the compiler cannot check the cast: the type
    // must match what the library exports.
    auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(libreria.function("ShowGestPresFormX"));
    ASSERT_NE(apri, nullptr);
    // Taken before the call, so that the card can be told from the windows already open.
    const QWidgetList prima = QApplication::topLevelWidgets();
    ASSERT_EQ(apri(1, id), 0);
    QWidget* scheda = test::FinestraNuova(prima, "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    Attiva(*scheda);

    // ROSSI MARIO picked from the card's patients by typing his name.
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "ROSSI", "ROSSI MARIO"));
    // The code field is polled because the choice may reach the card after the typing has ended;
    // the later steps need this patient.
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return Trova<QLineEdit>(*scheda, "Principale_Clienti_EditCodice")->text() == "0000001";
    }));
    test::Pausa(300);
    const QString referti = Principale("SELECT COUNT(*) FROM REFERTI");

    // A failed ASSERT inside a callback leaves that callback, not the test. This flag, set after
    // the preview, tells the outer body that the report's step got that far.
    bool scritto = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& documenti) {
        Attiva(documenti);
        // The ID is the key used to query REFERTI; the number is what the report's window
        // displays. They are kept apart because the checks below need both.
        const QString preventivo =
            Trova<QLineEdit>(documenti, "FrameFattureEdit1_1/EditID")->text();
        const QString numero =
            Trova<QLineEdit>(documenti, "FrameFattureEdit1_1/EditNumero")->text();
        // An empty ID would leave the later condition on IDFATTURA without a value and the SQL
        // malformed.
        ASSERT_FALSE(preventivo.isEmpty());
        // Queued ahead of "ButtonGeneroReferto", whose confirmation takes this answer before the
        // report's window opens.
        scatole.accodaRisposta(QMessageBox::Yes);
        scatole.accodaPasso("RefertiForm", [&](QWidget& r) {
            Attiva(r);
            EXPECT_TRUE(r.windowTitle().startsWith("Gestione referti - Utente: "));
            // The new report, on the quote it came from (not on an invoice of that ID).
            auto* nFattura = Trova<QLineEdit>(r, "FrameRefertiEdit1_1/StaticNFattura");
            EXPECT_TRUE(
                test::PilotaDialoghi::Attendi([&] { return !nFattura->text().isEmpty(); }));
            EXPECT_EQ(nFattura->text(), numero);
            EXPECT_EQ(Trova<QLineEdit>(r, "FrameRefertiEdit1_1/StaticRagSocC")->text(),
                      "ROSSI MARIO");
            Fotografa(r, "60_referti_nuovo");

            // Its text typed and saved.
            Premi(Trova<QPushButton>(r, "FrameRefertiEdit1_1/ButtonEdit"));
            auto* testo = Trova<QPlainTextEdit>(r, "FrameRefertiEdit2_1/MemoTesto");
            Digita(*testo, "Impronte prese. L'apparecchio sara' pronto in due settimane.");
            Fotografa(r, "61_referti_modifica");
            Premi(Trova<QPushButton>(r, "FrameRefertiEdit2_1/ButtonMemorizza"));
            // The ID needs SERIEFATTURA = 1 beside it to mean the quote. The typed apostrophes are
            // expected back as acute accents: "L'apparecchio" is stored as "L´apparecchio".
            EXPECT_EQ(Principale("SELECT TESTO FROM REFERTI WHERE IDFATTURA = " + preventivo +
                                 " AND SERIEFATTURA = 1"),
                      "Impronte prese. L´apparecchio sara´ pronto in due settimane.")
                << scatole.testi().join('\n').toStdString();

            // Found again by the patient, Enter in the criterion.
            Premi(Trova<QPushButton>(r, "FrameRefertiEdit1_1/ButtonRicerche"));
            auto* criterio = Trova<QLineEdit>(r, "FrameRefertiRicerche1/EditCodicePaziente");
            Digita(*criterio, "0000001", false);
            QTest::keyClick(criterio, Qt::Key_Return);
            auto* griglia = Trova<QTableView>(r, "GridReferti");
            // Compared with a count from the archive, so the check holds however many reports the
            // demo already gives this patient.
            EXPECT_EQ(
                griglia->model()->rowCount(),
                Principale("SELECT COUNT(*) FROM REFERTI WHERE CODICEPAZIENTE='0000001'").toInt());
            // Row 0 is a valid hit, hence the comparison with 0 and not a test for truth.
            EXPECT_GE(test::RigaCon(griglia, {"Impronte prese"}), 0)
                << test::Righe(griglia).join('\n').toStdString();
            Fotografa(r, "62_referti_ricerca");
            Premi(Trova<QPushButton>(r, "FrameRefertiRicerche1/ButtonRitorna"));

            // Previewed through the print library.
            test::ScegliRiga(griglia, test::RigaCon(griglia, {"Impronte prese"}));
            // The preview's step is queued inside the print window's own, before "ButtonAnteprima"
            // is pressed; the print window is closed after the preview has gone.
            scatole.accodaPasso("StRefertiForm", [&](QWidget& s) {
                Fotografa(s, "63_referti_stampa");
                scatole.accodaPasso("AnteprimaWumo", [&](QWidget& a) {
                    Fotografa(a, "64_referti_anteprima");
                    auto* pagine = a.findChild<QPrintPreviewWidget*>();
                    ASSERT_NE(pagine, nullptr);
                    EXPECT_GE(pagine->pageCount(), 1);
                    a.close();
                });
                Premi(Trova<QPushButton>(s, "ButtonAnteprima"));
                Premi(Trova<QPushButton>(s, "ButtonChiudi"));
            });
            Premi(Trova<QPushButton>(r, "FrameRefertiEdit1_1/ButtonVisualizza"));
            scritto = true;
            Premi(Trova<QPushButton>(r, "FrameRefertiEdit1_1/ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonGeneroReferto"));
        Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(scritto) << scatole.testi().join('\n').toStdString() << " | "
                         << scatole.finestre().join(' ').toStdString();
    // A step still queued would mean that its window never appeared, and that the checks inside it
    // never ran.
    EXPECT_EQ(scatole.passiRimasti(), 0);
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM REFERTI").toInt(), referti.toInt() + 1);
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
