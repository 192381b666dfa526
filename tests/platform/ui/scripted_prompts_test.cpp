/*
 * Exercises two implementations of ui::Prompts: one that answers from queues and one that opens
 * real Qt boxes. The scripted tests install a ScopedPrompts, which ui::prompts() returns until its
 * scope ends, push answers ahead, ask through ui::prompts() and then read back what was recorded.
 * The Qt tests queue a step on a PilotaDialoghi before the call, because the prompt blocks in its
 * own loop and the step has to act on the box from inside it. passiRimasti() falling to 0 proves
 * that the step met its box. The last test turns to the pilot itself and the moment at which it
 * enters a window.
 */
#include "platform/ui/qt_prompts.h"
#include "platform/ui/scripted_prompts.h"
#include "support/pilota_dialoghi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(ScriptedPrompts, EmptyQueueChangesNothingAndScopeRestores)
{
    // Kept as an address because the test compares identity: the very same object has to be back
    // after the outer scope ends.
    ui::Prompts* before = &ui::prompts();
    {
        ui::ScopedPrompts scripted;
        EXPECT_EQ(&ui::prompts(), &*scripted);
        {
            ui::ScopedPrompts inner;
            EXPECT_EQ(&ui::prompts(), &*inner);
        }
        EXPECT_EQ(&ui::prompts(), &*scripted);

        // The starting value makes a refused input visible: the caller's string must be left as it
        // was, not emptied.
        QString value = QStringLiteral("prima");
        EXPECT_FALSE(ui::prompts().yesNo(QStringLiteral("Procedere?")));
        EXPECT_EQ(ui::prompts().yesNoCancel(QStringLiteral("Salvare?")), ui::Answer::Cancel);
        EXPECT_FALSE(
            ui::prompts().input(QStringLiteral("Titolo"), QStringLiteral("Nome:"), value));
        EXPECT_EQ(value, QStringLiteral("prima"));

        // Answers and inputs wait in separate queues, so yesNo takes the Yes and input takes
        // "dopo". The nullopt is a cancelled input that was scripted on purpose, where the earlier
        // one came from an empty queue.
        scripted->pushAnswer(ui::Answer::Yes);
        scripted->pushInput(QStringLiteral("dopo"));
        scripted->pushInput(std::nullopt);
        EXPECT_TRUE(ui::prompts().yesNo(QStringLiteral("Di nuovo?")));
        EXPECT_TRUE(ui::prompts().input({}, QStringLiteral("Nome:"), value));
        EXPECT_EQ(value, QStringLiteral("dopo"));
        EXPECT_FALSE(ui::prompts().input({}, QStringLiteral("Nome:"), value));
        EXPECT_EQ(value, QStringLiteral("dopo"));

        // Questions answered by default are recorded too, six in order. An input is listed by its
        // label, so its caption is checked apart, at index 2.
        EXPECT_EQ(scripted->texts(),
                  QStringList({"Procedere?", "Salvare?", "Nome:", "Di nuovo?", "Nome:", "Nome:"}));
        EXPECT_EQ(scripted->shown.at(2).caption, QStringLiteral("Titolo"));
    }
    EXPECT_EQ(&ui::prompts(), before);
}

TEST(ScriptedPrompts, OkCancelTakesOkOrYesAsOkAndAnythingElseAsCancel)
{
    ui::ScopedPrompts scripted;
    // Nothing is queued yet, so the default answer is Cancel and okCancel returns false.
    EXPECT_FALSE(ui::prompts().okCancel(QStringLiteral("Vuoto?")));
    scripted->pushAnswer(ui::Answer::Ok);
    scripted->pushAnswer(ui::Answer::Yes);
    scripted->pushAnswer(ui::Answer::No);
    scripted->pushAnswer(ui::Answer::Cancel);
    EXPECT_TRUE(ui::prompts().okCancel(QStringLiteral("Uno")));
    EXPECT_TRUE(ui::prompts().okCancel(QStringLiteral("Due"), true));
    EXPECT_FALSE(ui::prompts().okCancel(QStringLiteral("Tre")));
    EXPECT_FALSE(ui::prompts().okCancel(QStringLiteral("Quattro")));
    EXPECT_EQ(scripted->texts(ui::ScriptedPrompts::Shown::OkCancel),
              QStringList({"Vuoto?", "Uno", "Due", "Tre", "Quattro"}));
}

// A file choice records where it starts and answers from its own queue; an empty queue, or an
// empty answer, is a cancelled choice. Prompts without a window for it answer Cancel too.
TEST(ScriptedPrompts, FileChoicesAnswerFromTheirQueue)
{
    ui::ScopedPrompts scripted;
    scripted->pushFile(QStringLiteral("/tmp/scelto.csv"));
    scripted->pushFile(QString());
    // This Yes waits through three file choices; pendingAnswers() still being 1 shows that none of
    // them consumed it.
    scripted->pushAnswer(ui::Answer::Yes);
    EXPECT_EQ(ui::prompts().saveFile(QStringLiteral("Esporta"), QStringLiteral("/tmp/a.csv"),
                                     QStringLiteral("CSV (*.csv)")),
              QStringLiteral("/tmp/scelto.csv"));
    EXPECT_EQ(ui::prompts().openFile(QStringLiteral("Apri"), QStringLiteral("/tmp")), QString());
    // By now both queued files are used up, so this call meets the empty queue, while the one
    // before it took the empty answer that was pushed.
    EXPECT_EQ(ui::prompts().openFile(QString(), QString()), QString());
    EXPECT_EQ(scripted->pendingAnswers(), 1); // the questions' queue is not the files'
    EXPECT_EQ(scripted->texts(ui::ScriptedPrompts::Shown::SaveFile), QStringList{"/tmp/a.csv"});
    EXPECT_EQ(scripted->texts(ui::ScriptedPrompts::Shown::OpenFile),
              QStringList({"/tmp", QString()}));
    EXPECT_EQ(scripted->shown.at(0).caption, QStringLiteral("Esporta"));

    // Overrides neither file method, so the base class's own versions answer. Its questions all
    // say yes, which shows that the empty paths do not come from them.
    struct Muti : ui::Prompts
    {
        void error(const QString&) override {}
        void warning(const QString&) override {}
        void information(const QString&) override {}
        bool yesNo(const QString&, bool) override { return true; }
        ui::Answer yesNoCancel(const QString&) override { return ui::Answer::Yes; }
        bool input(const QString&, const QString&, QString&) override { return true; }
    } muti;
    EXPECT_TRUE(muti.openFile(QStringLiteral("Apri"), QStringLiteral("/tmp")).isEmpty());
    EXPECT_TRUE(muti.saveFile(QStringLiteral("Salva"), QStringLiteral("/tmp/a")).isEmpty());
}

// The box the user sees: OK and "Annulla", OK the default; Escape is Cancel.
TEST(QtPrompts, OkCancelShowsOkAndAnnullaAndAnswersOnlyOk)
{
    ui::QtPrompts prompts;
    struct Caso
    {
        bool warningIcon;
        std::optional<QMessageBox::StandardButton> risposta; // none: Escape
        bool atteso;
        const char* titolo;
    };
    // Each icon is tried with one acceptance and one refusal, and the refusals differ: a click on
    // Cancel for the question, Escape for the warning. The title follows the icon, "Conferma" or
    // "Attenzione".
    for (const Caso& c : {Caso{false, QMessageBox::Ok, true, "Conferma"},
                          Caso{true, QMessageBox::Ok, true, "Attenzione"},
                          Caso{false, QMessageBox::Cancel, false, "Conferma"},
                          Caso{true, std::nullopt, false, "Attenzione"}}) {
        test::PilotaDialoghi pilota;
        QStringList bottoni;
        // Queued before okCancel is called, since that call returns only once the box has been
        // closed by this step.
        pilota.accodaPasso(QStringLiteral("QMessageBox"), [&](QWidget& w) {
            auto& box = static_cast<QMessageBox&>(w);
            EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.titolo));
            EXPECT_EQ(box.icon(), c.warningIcon ? QMessageBox::Warning : QMessageBox::Question);
            // The cast gives both sides the same pointer type, which EXPECT_EQ needs to compare
            // them.
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()),
                      box.button(QMessageBox::Ok));
            // Collected while the box is open; after okCancel returns there is no box left to ask.
            for (QAbstractButton* b : box.buttons())
                bottoni << b->text();
            if (c.risposta)
                box.button(*c.risposta)->click();
            else {
                // Sent to the box itself rather than clicking a button, so that the box's own
                // choice of escape button is what gets tested.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&box, &esc);
            }
        });
        EXPECT_EQ(prompts.okCancel(QStringLiteral("Procedere?"), c.warningIcon), c.atteso)
            << c.titolo;
        // Sorted because the order of a message box's buttons depends on the platform's style.
        bottoni.sort();
        EXPECT_EQ(bottoni, QStringList({"Annulla", "OK"}));
        // Without this, an okCancel that returned the right value with no box shown would pass,
        // the checks inside the step never having run.
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
}

// Every prompt stands over the active window and lives no longer than it: the window closed
// or deleted while the prompt waits (the prompt's own loop running) closes the prompt, which
// answers as cancelled, and frees nothing it does not own.
TEST(QtPrompts, APromptWhoseWindowClosesOrGoesUnderItAnswersAsCancelled)
{
    ui::QtPrompts prompts;
    const QString cartella = QDir::tempPath();
    const struct
    {
        const char* nome;
        // Asks, and answers whether the answer is the cancelled one.
        std::function<bool()> annullata;
    } domande[] = {
        {"input",
         [&] {
             // A cancelled input has two signs, the false result and the untouched text, and both
             // are required.
             QString valore = QStringLiteral("prima");
             return !prompts.input(QStringLiteral("Codice"), QStringLiteral("Codice:"), valore) &&
                    valore == QStringLiteral("prima");
         }},
        {"yesNo", [&] { return !prompts.yesNo(QStringLiteral("Procedere?")); }},
        {"yesNoCancel",
         [&] { return prompts.yesNoCancel(QStringLiteral("Salvare?")) == ui::Answer::Cancel; }},
        {"okCancel", [&] { return !prompts.okCancel(QStringLiteral("Procedere?"), true); }},
        {"warning",
         [&] {
             // A warning has no answer to compare; that the call returns at all is what is tested.
             prompts.warning(QStringLiteral("Attenzione"));
             return true;
         }},
        {"openFile", [&] { return prompts.openFile(QStringLiteral("Apri"), cartella).isEmpty(); }},
        {"saveFile",
         [&] { return prompts.saveFile(QStringLiteral("Salva"), cartella + "/a.pdf").isEmpty(); }},
        {"openFolder",
         [&] { return prompts.openFolder(QStringLiteral("Cartella"), cartella).isEmpty(); }},
    };
    // Closing leaves the window object alive and hidden, while deleting destroys the prompt's
    // parent in the middle of the prompt's loop.
    for (const bool eliminata : {false, true}) {
        for (const auto& d : domande) {
            SCOPED_TRACE(std::string(d.nome) +
                         (eliminata ? ", window deleted" : ", window closed"));
            // A QPointer turns null when the window is deleted, so the delete at the end of the
            // round frees a closed window and does nothing for one already gone.
            QPointer<QWidget> finestra = new QWidget;
            finestra->setObjectName(QStringLiteral("Finestra"));
            finestra->show();
            QApplication::setActiveWindow(finestra);
            // The prompt takes the active window as its parent, and activation may come later
            // through the event loop, so it is awaited before asking.
            ASSERT_TRUE(test::PilotaDialoghi::Attendi(
                [&] { return QApplication::activeWindow() == finestra; }, 5000));
            test::PilotaDialoghi pilota;
            pilota.accodaPasso(QStringLiteral("QDialog"), [&](QWidget& prompt) {
                // Checked before the window goes: prompt is its child and dies with it, so nothing
                // in the step may touch prompt after the delete.
                EXPECT_EQ(prompt.parentWidget(), finestra.data());
                if (eliminata)
                    delete finestra.data();
                else
                    finestra->close();
            });
            EXPECT_TRUE(d.annullata());
            EXPECT_EQ(pilota.passiRimasti(), 0);
            delete finestra.data();
        }
    }
}

// A window whose show does its first work while letting events through (as a query run does)
// is met by the dialog pilot only once that work is over, however long it takes.
TEST(PilotaDialoghiTest, AWindowIsDrivenOnlyOnceItsShowHasEnded)
{
    // Stands for a window that works inside showEvent: five rounds of events pass, each a chance
    // for the pilot to enter too early, before finito turns true.
    class Lavora : public QDialog
    {
    public:
        bool finito = false;

    protected:
        void showEvent(QShowEvent* e) override
        {
            QDialog::showEvent(e);
            for (int passo = 0; passo < 5; ++passo)
                QCoreApplication::processEvents();
            finito = true;
        }
    };
    test::PilotaDialoghi pilota;
    bool finitoAlPasso = false;
    // Reads finito at the moment the pilot enters; a step run from within showEvent would read
    // false.
    pilota.accodaPasso("Lavora", [&](QWidget& w) {
        finitoAlPasso = static_cast<Lavora&>(w).finito;
        static_cast<Lavora&>(w).accept();
    });
    Lavora d;
    // The step is queued for "Lavora". The class has no Q_OBJECT, so Qt reports it as QDialog and
    // the object name has to carry the name.
    d.setObjectName(QStringLiteral("Lavora"));
    d.setModal(true);
    // Uses show() and not exec(), so control returns here and Attendi below runs the events that
    // let the pilot act.
    d.show();
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return pilota.passiRimasti() == 0; }));
    EXPECT_TRUE(finitoAlPasso);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}
