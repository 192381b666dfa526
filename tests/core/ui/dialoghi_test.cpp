/*
 * Drives the small dialogs and the save button as a user would, then checks the state they leave
 * in public fields such as Annullato and Esito. exec() blocks until the dialog closes, so a
 * PilotaDialoghi step is queued first and does the typing and clicking from inside it. Questions
 * and warnings go through ScopedPrompts, which supplies queued answers and records what was shown.
 * The three input dialogs share one parameterised test through CasoNim, and the remaining tests
 * cover what is particular to one class.
 */
#include "core/ui/avanzamento_form.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "core/ui/info_elab_form.h"
#include "core/ui/mostra_memo_form.h"
#include "core/ui/pulsante_salva.h"
#include "platform/ui/scripted_prompts.h"
#include "support/nomi_casi.h"
#include "support/pilota_dialoghi.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace core;

// Both answers go to the same form: No has to leave Annullato false, and the later Yes sets it.
// The final checks prove that each click asked exactly once, with the same question.
TEST(TInfoElabForm, AnnullaAsksAndRecordsOnlyYes)
{
    ui::ScopedPrompts prompts;
    TInfoElabForm form;
    EXPECT_FALSE(form.Annullato);

    // The click asks its question before it returns, so the answer must already be in the queue.
    prompts->pushAnswer(ui::Answer::No);
    form.ButtonAnnulla->click();
    EXPECT_FALSE(form.Annullato);

    prompts->pushAnswer(ui::Answer::Yes);
    form.ButtonAnnulla->click();
    EXPECT_TRUE(form.Annullato);

    ASSERT_EQ(prompts->shown.size(), 2);
    EXPECT_EQ(prompts->shown.at(0).kind, ui::ScriptedPrompts::Shown::YesNo);
    EXPECT_EQ(prompts->texts(), QStringList(2, QStringLiteral("Annullare l'elaborazione?")));
}

namespace {

// The window is where its own placing puts it: the middle of the screen's free area.
void VerificaCentrata(const QWidget& w)
{
    const QRect area = w.screen()->availableGeometry();
    // One pixel of slack absorbs integer rounding in QRect::center(). On an area 1920 wide
    // starting at 0 the centre is 959; a window 701 wide gives 959 when placed at 609 but 960 at
    // 610.
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - area.center().y()), 1);
}

struct CasoNim
{
    const char* titolo;
    // A factory, not a ready dialog: cases are built when the tests are registered, while the
    // widget is made inside the test that owns it. It must create the same class that primo casts
    // to, because that static_cast is unchecked.
    std::function<NimDialogBase*()> crea;
    QString etichetta;
    // The first control, focused on show, with its starting text.
    std::function<QLineEdit*(NimDialogBase&)> primo;
    QString testoIniziale;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoNim. Failures then print the title instead of a dump of bytes.
void PrintTo(const CasoNim& c, std::ostream* os)
{
    *os << c.titolo;
}

class NimForms : public ::testing::TestWithParam<CasoNim>
{
};

// One dialog is run three times, by OK, Cancel and Escape, so this also shows that it can be
// executed again after closing.
TEST_P(NimForms, OkAndCancelSetEsitoWithTheFocusOnTheFirstField)
{
    const CasoNim& c = GetParam();
    std::unique_ptr<NimDialogBase> form(c.crea());
    EXPECT_EQ(form->Esito, 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(form->Label1->text(), c.etichetta);
    EXPECT_EQ(c.primo(*form)->text(), c.testoIniziale);

    test::PilotaDialoghi pilota;
    // The pointer is to the base class, but metaObject() is virtual and gives the name of the
    // concrete dialog the step must wait for.
    const char* classe = form->metaObject()->className();
    QWidget* fuoco = nullptr;
    pilota.accodaPasso(classe, [&](QWidget& w) {
        // Focus is read before the step touches anything, and kept in a variable so that it can be
        // compared once exec() has returned.
        fuoco = w.focusWidget();
        VerificaCentrata(w);
        c.primo(*form)->setText(QStringLiteral("42"));
        form->OKBtn->click();
    });
    EXPECT_EQ(form->exec(), QDialog::Accepted);
    EXPECT_EQ(form->Esito, 1);
    EXPECT_EQ(fuoco, c.primo(*form));
    EXPECT_EQ(c.primo(*form)->text(), QStringLiteral("42"));

    // Cancel and Escape alike.
    pilota.accodaPasso(classe, [&](QWidget&) { form->CancelBtn->click(); });
    EXPECT_EQ(form->exec(), QDialog::Rejected);
    EXPECT_EQ(form->Esito, 2);
    // Cancel has just left 2 here. Without the reset, the check after Escape would pass even if
    // Escape set nothing.
    form->Esito = 0;
    pilota.accodaPasso(classe, [&](QWidget& w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A key the field doesn't handle travels up to its parents, so Escape reaches the dialog
        // as it would from a keyboard. With no focused widget it goes straight to the window.
        QCoreApplication::sendEvent(w.focusWidget() ? w.focusWidget() : &w, &esc);
    });
    EXPECT_EQ(form->exec(), QDialog::Rejected);
    EXPECT_EQ(form->Esito, 2);
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Finestre, NimForms,
    ::testing::Values(CasoNim{"un campo", [] { return new TNimIn1Form; },
                              QStringLiteral("Inserisci il valore:"),
                              [](NimDialogBase& f) { return static_cast<TNimIn1Form&>(f).Edit1; },
                              QStringLiteral("Edit1")},
                      CasoNim{"due campi", [] { return new TNimIn2Form; },
                              QStringLiteral("Inserisci data e numero:"),
                              [](NimDialogBase& f) { return static_cast<TNimIn2Form&>(f).Edit1; },
                              QStringLiteral("Edit1")},
                      CasoNim{"data", [] { return new TNimDataForm; },
                              QStringLiteral("Inserisci la data:"),
                              [](NimDialogBase& f) -> QLineEdit* {
                                  return static_cast<TNimDataForm&>(f).EditData1;
                              },
                              QString()}),
    test::PerTitolo());

TEST(TNimIn2Form, TheSecondFieldIsReadBackToo)
{
    TNimIn2Form form;
    EXPECT_TRUE(form.Edit2->text().isEmpty());
    test::PilotaDialoghi pilota;
    pilota.accodaPasso(TNimIn2Form::staticMetaObject.className(), [&](QWidget&) {
        form.Edit1->setText(QStringLiteral("srv"));
        form.Edit2->setText(QStringLiteral("E"));
        form.OKBtn->click();
    });
    form.exec();
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("E"));
}

// A caller's close check (a new client's code, say) keeps the dialog open on a bad value with
// its warning and the focus back in the field; Cancel is never checked.
TEST(TNimIn1Form, TheCloseCheckRefusesOkOnABadValueAndLetsCancelThrough)
{
    ui::ScopedPrompts prompts;
    TNimIn1Form form;
    int controlli = 0;
    // The returned string is the verdict: empty lets the dialog close, anything else is the
    // warning to show. Emptiness is tested before the number because toInt() fails on an empty
    // text too, which would give the wrong message.
    form.ControlloChiusura = [&] {
        ++controlli;
        const QString t = form.Edit1->text();
        bool numero = false;
        t.toInt(&numero);
        return t.isEmpty() ? QStringLiteral("Inserire un codice")
               : !numero   ? QStringLiteral("Inserire un codice numerico valido")
               : t == u"7" ? QStringLiteral("Il codice inserito è già in uso")
                           : QString();
    };
    test::PilotaDialoghi pilota;
    pilota.accodaPasso(TNimIn1Form::staticMetaObject.className(), [&](QWidget& w) {
        // One value for each refusal: empty, not a number, and a number already taken.
        for (const char* cattivo : {"", "12a", "7"}) {
            form.Edit1->setText(QString::fromUtf8(cattivo));
            // click() doesn't move the focus, so it is put on the button by hand; otherwise
            // finding it in Edit1 afterwards would prove nothing.
            form.OKBtn->setFocus();
            form.OKBtn->click();
            EXPECT_TRUE(w.isVisible()) << ::testing::PrintToString(cattivo);
            EXPECT_EQ(form.Esito, 0) << ::testing::PrintToString(cattivo);
            EXPECT_EQ(w.focusWidget(), form.Edit1) << ::testing::PrintToString(cattivo);
        }
        form.Edit1->setText(QStringLiteral("12"));
        form.OKBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.Esito, 1);
    // Three refusals plus the accepted "12" make four calls.
    EXPECT_EQ(controlli, 4);
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList({"Inserire un codice", "Inserire un codice numerico valido",
                           QString::fromUtf8("Il codice inserito è già in uso")}));

    form.Esito = 0;
    pilota.accodaPasso(TNimIn1Form::staticMetaObject.className(), [&](QWidget&) {
        // An empty field would be refused on OK, so closing here with the count still at 4 shows
        // that Cancel bypasses the check.
        form.Edit1->clear();
        form.CancelBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(form.Esito, 2);
    EXPECT_EQ(controlli, 4);
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

TEST(TMostraMemoForm, ShowsTheTextReadOnlyAndClosesOnChiudi)
{
    TMostraMemoForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("MostraMemoForm"));
    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_TRUE(form.Memo->isReadOnly());
    EXPECT_EQ(form.ButtonChiudi->text(), QStringLiteral("Chiudi"));
    form.Memo->setPlainText(QStringLiteral("riga uno\nriga due"));
    test::PilotaDialoghi pilota;
    pilota.accodaPasso(TMostraMemoForm::staticMetaObject.className(), [&](QWidget& w) {
        VerificaCentrata(w);
        EXPECT_EQ(form.Memo->toPlainText(), QStringLiteral("riga uno\nriga due"));
        form.ButtonChiudi->click();
    });
    form.exec();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

TEST(TAvanzamentoForm, ABareBarFromZeroToAHundredInTheMiddle)
{
    TAvanzamentoForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Avanzamento"));
    EXPECT_EQ(form.BarraProgresso->minimum(), 0);
    EXPECT_EQ(form.BarraProgresso->maximum(), 100);
    EXPECT_EQ(form.BarraProgresso->value(), 0);
    EXPECT_FALSE(form.BarraProgresso->isTextVisible());
    EXPECT_EQ(form.width(), 700);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()); // not resizable
    // show() returns at once, unlike exec(), so no driver is needed and the bar can be moved while
    // the window is up.
    form.show();
    VerificaCentrata(form);
    form.BarraProgresso->setValue(40);
    EXPECT_EQ(form.BarraProgresso->value(), 40);
}

TEST(TPulsanteSalva, ShowsTheSaveStateItIsGiven)
{
    QTemporaryDir cartella;
    const QString verde = cartella.filePath("Verde.bmp");
    // The pixels are never filled in: the test only needs a file that loads as a picture.
    QImage(4, 4, QImage::Format_RGB32).save(verde, "BMP");
    TPulsanteSalva pulsante;
    pulsante.Stato.Imposta(1, cartella.filePath("Rosso.bmp")); // no such picture
    EXPECT_EQ(pulsante.Tag(), 1);
    EXPECT_TRUE(pulsante.icon().isNull());
    EXPECT_TRUE(pulsante.styleSheet().contains("#c62828"));
    // Painted red, and green once saved, when the pictures are missing.
    const auto colore = [&pulsante] {
        // A style sheet reaches the palette when the widget is polished, which normally happens on
        // show. This button is never shown, so polishing is forced before the colour is read.
        pulsante.ensurePolished();
        return pulsante.palette().color(QPalette::Button);
    };
    EXPECT_EQ(colore(), QColor(0xc6, 0x28, 0x28));
    pulsante.Stato.Imposta(0, cartella.filePath("Manca.bmp"));
    EXPECT_EQ(colore(), QColor(0x2e, 0x9d, 0x3a));
    // The button still carries the green style from the step before, so the empty style sheet
    // below proves that a picture that loads clears it.
    pulsante.Stato.Imposta(0, verde);
    EXPECT_EQ(pulsante.Tag(), 0);
    EXPECT_FALSE(pulsante.icon().isNull());
    EXPECT_TRUE(pulsante.styleSheet().isEmpty());
}

} // namespace
