/*
 * Checks the two questions the invoicing engine can put to the operator: what to do when the
 * client already has another document, and which date to give a new invoice. The dialogs are first
 * driven directly, then through the engine's own interface once they are installed. They are modal
 * and block the caller, so a test queues its clicks on a zero timer beforehand, and the clicks run
 * inside the dialog's event loop. The installed dialogs are global state, which the last test
 * saves and puts back.
 */
#include "core/ui/edit_data.h"
#include "documents/engine/dialoghi_fatturazione.h"
#include "documents/windows/dialoghi_documenti.h"
#include "documents/windows/dlg_fatt_form.h"
#include "documents/windows/ins_data_fatt_form.h"
#include "platform/ui/scripted_prompts.h"
#include "support/nomi_casi.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace documents;

namespace {

// One way of leaving the choice dialog and the answer expected from it. The action is a function
// because not all the ways are buttons.
struct CasoScelta
{
    const char* titolo;
    std::function<void(TDlgFattForm&)> azione;
    const char* risposta;
};

// GoogleTest finds this by its name and argument type, and prints the title instead of the bytes
// of the struct.
void PrintTo(const CasoScelta& c, std::ostream* os)
{
    *os << c.titolo;
}

class SceltaDocumento : public ::testing::TestWithParam<CasoScelta>
{
};

// Today moved by a number of days, negative for the past, in the day/month/year form the dialogs
// show.
QString oggi(int giorni = 0)
{
    return QDate::currentDate().addDays(giorni).toString("dd/MM/yyyy");
}

TEST_P(SceltaDocumento, EachButtonClosesWithItsAnswerAnythingElseCancels)
{
    const CasoScelta& c = GetParam();
    TDlgFattForm f;
    EXPECT_EQ(f.windowTitle(), "Conferma");
    EXPECT_EQ(f.LabelAvviso->text(),
              "Attenzione: è presente un altro documento relativo al cliente:");
    // The answer is already "ANNULLA" before anything is pressed.
    EXPECT_EQ(f.Risposta, "ANNULLA");
    f.LabelDlgFatt->setText("0000001 in data 02/03/2026");
    // Queued before exec, which does not return until the dialog closes.
    QTimer::singleShot(0, &f, [&] { c.azione(f); });
    f.exec();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Risposta, c.risposta);
}

// The last three cases leave without a choice by different routes: the button, closing the window,
// and reject, which is what Esc calls in a QDialog.
INSTANTIATE_TEST_SUITE_P(
    Casi, SceltaDocumento,
    ::testing::Values(
        CasoScelta{"nuovo documento", [](TDlgFattForm& f) { f.ButtonNuova->click(); }, "NUOVA"},
        CasoScelta{"carica documento", [](TDlgFattForm& f) { f.ButtonCarica->click(); }, "CARICA"},
        CasoScelta{"annulla", [](TDlgFattForm& f) { f.ButtonAnnulla->click(); }, "ANNULLA"},
        CasoScelta{"finestra chiusa", [](TDlgFattForm& f) { f.close(); }, "ANNULLA"},
        CasoScelta{"tasto Esc", [](TDlgFattForm& f) { f.reject(); }, "ANNULLA"}),
    test::PerTitolo());

// The label shows the last date as given, while the box takes the later of the two: ten days ago
// gives today, three days ahead gives that day.
TEST(DataFattura, ProposesTodayOrTheLastDateWhicheverIsLater)
{
    auto passata = TInsDataFattForm::CreaConUltimaData(nullptr, oggi(-10));
    EXPECT_EQ(passata->windowTitle(), "Inserimento data fattura");
    EXPECT_EQ(passata->LabelUltimaDataFattura->text(), oggi(-10));
    EXPECT_EQ(passata->EditDataFattura->text(), oggi());
    auto futura = TInsDataFattForm::CreaConUltimaData(nullptr, oggi(3));
    EXPECT_EQ(futura->EditDataFattura->text(), oggi(3));
    auto odierna = TInsDataFattForm::CreaConUltimaData(nullptr, oggi());
    EXPECT_EQ(odierna->EditDataFattura->text(), oggi());
}

TEST(DataFattura, TheDialogSaysWhyItAsksAndNamesItsParts)
{
    auto f = TInsDataFattForm::CreaConUltimaData(nullptr, "15/03/2026");
    QStringList testi;
    // The date label is left out because its text varies; the others are compared in the order
    // they were created.
    for (const QLabel* l : f->findChildren<QLabel*>())
        if (l != f->LabelUltimaDataFattura)
            testi << l->text();
    EXPECT_EQ(testi, (QStringList{"Attenzione: la data appuntamento è antecedente alla",
                                  "data dell'ultima fattura presente negli archivi.",
                                  "Data ultima fattura:",
                                  "Inserire la data da assegnare alla nuova fattura:"}));
    EXPECT_EQ(f->findChild<QLabel*>("LabelUltimaDataFattura"), f->LabelUltimaDataFattura);
    EXPECT_EQ(f->findChild<QWidget*>("EditDataFattura"), f->EditDataFattura);
    EXPECT_EQ(f->OKBtn->text(), "Ok");
    EXPECT_EQ(f->CancelBtn->text(), "Cancel");
    TDlgFattForm d;
    EXPECT_EQ(d.findChild<QLabel*>("LabelDlgFatt"), d.LabelDlgFatt);
}

TEST(DataFattura, OkOnlyOnAValidDateNotBeforeTheLastOne)
{
    // Catches the warnings, which would otherwise open a box and wait for someone to close it.
    ui::ScopedPrompts prompts;
    auto f = TInsDataFattForm::CreaConUltimaData(nullptr, "15/03/2026");
    QStringList rifiutate;
    QTimer::singleShot(0, f.get(), [&] {
        // One day before the last date, a day that does not exist, a word, and an empty box.
        for (const char* testo : {"14/03/2026", "31/02/2026", "domani", ""}) {
            f->EditDataFattura->setText(testo);
            f->OKBtn->click();
            // A text counts as refused when the dialog is still open after OK.
            if (f->isVisible())
                rifiutate << testo;
        }
        // The last date itself is accepted: the limit is inclusive. This valid OK also ends exec.
        f->EditDataFattura->setText("15/03/2026");
        f->OKBtn->click();
    });
    EXPECT_EQ(f->exec(), QDialog::Accepted);
    EXPECT_EQ(rifiutate, (QStringList{"14/03/2026", "31/02/2026", "domani", ""}));
    // One warning for each refused text and none for the accepted date.
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList(4, "Impostare una data valida"));
    EXPECT_EQ(f->EditDataFattura->text(), "15/03/2026");

    auto g = TInsDataFattForm::CreaConUltimaData(nullptr, "15/03/2026");
    QTimer::singleShot(0, g.get(), [&] {
        // A valid, later date is in the box, so the rejection comes from Cancel alone.
        g->EditDataFattura->setText("1/4/2026");
        g->CancelBtn->click();
    });
    EXPECT_EQ(g->exec(), QDialog::Rejected);
}

TEST(DialoghiDocumenti, TheEngineReachesTheRealDialogsOnceInstalled)
{
    // Removes whatever is installed and keeps it for the end of the test.
    DialoghiFatturazione* prima = DialoghiFatturazione::Installa(nullptr);
    QString nonUsata;
    // Nobody is asked before the dialogs are installed.
    EXPECT_EQ(DialoghiFatturazione::Correnti().SceltaDocumento("x"), "ANNULLA");
    EXPECT_FALSE(DialoghiFatturazione::Correnti().DataDocumento(oggi(), nonUsata));

    InstallaDialoghiDocumenti();
    QString etichetta;
    // The dialog is created inside the engine's call, so the test has no pointer to it and finds
    // it as the active modal window.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TDlgFattForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        etichetta = f->LabelDlgFatt->text();
        f->ButtonCarica->click();
    });
    EXPECT_EQ(DialoghiFatturazione::Correnti().SceltaDocumento("0000001 in data 02/03/2026"),
              "CARICA");
    EXPECT_EQ(etichetta, "0000001 in data 02/03/2026");

    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TInsDataFattForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        // Must not be earlier than the last date passed below, today plus one, or OK would be
        // refused.
        f->EditDataFattura->setText(oggi(5));
        f->OKBtn->click();
    });
    QString data;
    EXPECT_TRUE(DialoghiFatturazione::Correnti().DataDocumento(oggi(1), data));
    // The caller receives the date typed by the operator, not the one proposed.
    EXPECT_EQ(data, oggi(5));
    DialoghiFatturazione::Installa(prima);
}

} // namespace
