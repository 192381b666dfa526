// A clinic user's walk through the professionals' register on the demo archives, at
// 1366x768: the register with the demo professionals, a change typed and stored, the price
// list changed and stored, the print sent.

#include "core/datamodules/chiamata.h"
#include "core/grid/qor_grid.h"
#include "core/print/richiesta_stampa.h"
#include "platform/ui/scripted_prompts.h"
#include "professionals/frame_profess.h"
#include "professionals/frame_profess_prestaz.h"
#include "professionals/profess_form.h"
#include "support/archivi.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using professionals::TProfessForm;

// A key pressed and released on the widget, as the keyboard sends it.
void Tasto(QWidget* w, int tasto, const QString& testo = {})
{
    QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &su);
}

// Typed character by character (plain ASCII: digits, blanks, letters, points).
void Digita(QWidget* w, const QString& testo)
{
    for (const QChar c : testo) {
        const int tasto = c.isDigit() || c.isLetter() ? c.toUpper().unicode()
                          : c == QLatin1Char('.')     ? int(Qt::Key_Period)
                                                      : int(Qt::Key_Space);
        Tasto(w, tasto, QString(c));
    }
}

TEST(StradaProfessionisti, RegistroListinoEStampaSulleDemo)
{
    test::Ditta ditta;
    ditta.creaArchivio();
    ditta.collegaArchivio();
    auto archivio = test::attachArchive(ditta.archivio);
    ui::ScopedPrompts prompts;
    QObject padre;
    auto chiamata = core::TChiamata::Avvia(1, &padre);
    ASSERT_TRUE(chiamata);
    std::unique_ptr<TProfessForm> f(
        TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    f->resize(1366, 768);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return f->isActiveWindow(); }));

    // The demo professionals, whatever their codes.
    core::TDataSetQuery* q = f->QueryPrincipale();
    q->LeggiTutte();
    ASSERT_GE(q->NumeroRighe(), 3);
    // The user picks a professional with a price list and no VAT number of his own.
    for (int r = 0; r < q->NumeroRighe(); ++r) {
        q->VaiARiga(r);
        const QString c = f->ChiaveGriglia();
        if (q->Valore("PI").toString().isEmpty() &&
            test::scalar(*archivio, "SELECT COUNT(*) FROM PRESTAZ WHERE CODICEPROFESSIONISTA = '" +
                                        c + "'") != "0")
            break;
    }
    const QString codice = f->ChiaveGriglia();
    ASSERT_FALSE(codice.isEmpty());
    EXPECT_FALSE(f->FrameProfessEdit1->Campi.value("RAGSOC")->text().isEmpty());

    // A change: the mobile number typed, Tab, stored.
    f->FrameProfessEdit1->ButtonEdit->click();
    ASSERT_EQ(f->Modalita(), core::TModalitaRecord::Editazione)
        << prompts->texts().join('\n').toStdString();
    QLineEdit* cell = f->FrameProfessEdit2->Campi.value("TELCEL");
    cell->setFocus();
    cell->selectAll();
    Digita(cell, "333 7654321");
    Tasto(cell, Qt::Key_Tab);
    f->FrameProfessEdit2->ButtonMemorizza->click();
    ASSERT_EQ(f->Modalita(), core::TModalitaRecord::Consultazione)
        << prompts->texts().join('\n').toStdString();
    EXPECT_EQ(
        test::scalar(*archivio, "SELECT TELCEL FROM PROFESS WHERE CODICE = '" + codice + "'"),
        "333 7654321");
    EXPECT_EQ(f->FrameProfessEdit1->Campi.value("TELCEL")->text(), "333 7654321");

    // The price list: the first row's price typed with a point, Tab, stored, page closed.
    f->FrameProfessEdit1->ButtonPrestazioni->click();
    ASSERT_TRUE(f->PaginaPrestazioniAperta()) << prompts->texts().join('\n').toStdString();
    ASSERT_GT(f->TablePrestaz->NumeroRighe(), 0);
    EXPECT_EQ(f->GridPrestaz->Modello()->headerData(5, Qt::Horizontal).toString(), "Prezzo un.");
    const QString prestazione = f->FrameProfessPrestazEdit->EditCodicePrestazione->text();
    QLineEdit* prezzo = f->FrameProfessPrestazEdit->EditPrezzoUnitario;
    prezzo->setFocus();
    prezzo->selectAll();
    Digita(prezzo, "1234.5");
    EXPECT_EQ(prezzo->text(), "1234,5");
    Tasto(prezzo, Qt::Key_Tab);
    EXPECT_EQ(f->GridPrestaz->Modello()
                  ->data(f->GridPrestaz->Modello()->index(f->TablePrestaz->RigaCorrente(), 5))
                  .toString(),
              "1.234,50");
    f->FrameProfessPrestazButton->ButtonMemorizza->click();
    EXPECT_FALSE(f->PrestazioniModificate()) << prompts->texts().join('\n').toStdString();
    EXPECT_EQ(test::scalar(*archivio, "SELECT PREZZOUNITARIO FROM PRESTAZ WHERE "
                                      "CODICEPROFESSIONISTA = '" +
                                          codice + "' AND CODICEPRESTAZIONE = '" + prestazione +
                                          "'"),
              "1234.50");
    f->FrameProfessPrestazButton->ButtonChiudi->click();
    EXPECT_FALSE(f->PaginaPrestazioniAperta());

    // The print: the request names the work tables and the project.
    QString richiesta;
    f->InviaRichiesta = [&](const QString& testo, QString&) {
        richiesta = testo;
        return true;
    };
    f->FrameProfessEdit1->ButtonStampa->click();
    core::TRichiestaStampa r;
    QString errore;
    ASSERT_TRUE(core::LeggiRichiestaStampa(richiesta, r, errore)) << errore.toStdString();
    EXPECT_TRUE(r.NomeReport.endsWith("PROFESS1.LST"));
    EXPECT_EQ(r.Azione, core::AzioneStampa::Anteprima);

    f->FrameProfessEdit1->ButtonChiudi->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('\n').toStdString();
}

} // namespace
