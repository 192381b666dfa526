#include "host/fine_programma.h"

#include "core/errori/guardia.h"
#include "platform/ui/ending.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QThread>

namespace host {

namespace {

// A box already waiting when the end is asked, ours or a library's, takes the answer that
// writes nothing and lets a window close, as the ones that follow do: closing it would answer
// its escape button, which for a Yes / No / Cancel question is Cancel, and an edit's window
// asked whether to save would then stay open.
void RispondiAlleDomandeInAttesa()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible())
            continue;
        QAbstractButton* risposta = box->button(QMessageBox::No);
        if (!risposta)
            risposta = box->button(QMessageBox::Cancel);
        if (!risposta)
            risposta = box->escapeButton();
        if (!risposta)
            risposta = box->defaultButton();
        if (risposta)
            risposta->click();
    }
}

// The windows still standing on the screen.
QList<QPointer<QWidget>> FinestreAperte()
{
    QList<QPointer<QWidget>> aperte;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Desktop &&
            !w->testAttribute(Qt::WA_DontShowOnScreen))
            aperte << w;
    return aperte;
}

// The end under way. Every window is asked to close, the modal ones first, the innermost
// first, and a refusal stops nobody else's close. A window whose command waits in an event loop
// started since (on a question, on a window it opened) closes when that command has returned,
// which the guard of the library's windows sees to: its close is asked all the same, and the
// windows it opened are closed meanwhile as cancelled. So each time a window goes the rest is
// asked again, and the event loops end once no window stands: not before, so that no command
// goes on after the program's end, and not never; and a window shown meanwhile is asked as it
// shows. A command that pumps events for its progress counts as waiting too, and learns from its
// pump that its window's close waits (core::PompaEventi). A window still standing once no command
// waits any more (no event loop runs inside the program's own) has refused and said why: the
// program ends all the same.
class TFine : public core::TConGuardia<QObject>
{
public:
    explicit TFine(QCoreApplication& app) : TConGuardia<QObject>(&app)
    {
        app.installEventFilter(this);
    }

    bool Finita() const { return finita_; }

    void Passo()
    {
        if (finita_)
            return;
        if (!ui::endAnnounced()) { // taken back (a test ends there)
            Termina();
            return;
        }
        RispondiAlleDomandeInAttesa();
        QSet<QWidget*> chieste;
        while (QWidget* modale = QApplication::activeModalWidget()) {
            if (chieste.contains(modale))
                break;
            chieste.insert(modale);
            modale->close();
            RispondiAlleDomandeInAttesa();
        }
        for (const QPointer<QWidget>& w : FinestreAperte())
            if (w && !chieste.contains(w.data()))
                w->close();
        if (FinestreAperte().isEmpty() || QThread::currentThread()->loopLevel() <= 1) {
            Termina();
            QCoreApplication::exit(0);
        }
    }

protected:
    // A window gone, or one a command opened once the end was asked (a preview, a question's
    // box): the windows are asked again once the event that closed or showed it is over, so
    // that the new one closes as cancelled too.
    bool FiltroEventi(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Hide || e->type() == QEvent::Show) && !finita_ &&
            !passoInArrivo_ && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            passoInArrivo_ = true;
            core::Differisci(0, this, [this] {
                passoInArrivo_ = false;
                Passo();
            });
        }
        return false;
    }

private:
    void Termina()
    {
        finita_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    }

    bool finita_ = false;
    bool passoInArrivo_ = false;
};

QPointer<TFine> fineInCorso;

} // namespace

void TerminaSuRichiesta(QCoreApplication& app)
{
    // Said first, on the application object: the library's windows ask through prompts of
    // their own, and they answer the same way.
    ui::announceEnd();
    if (!qobject_cast<QApplication*>(&app)) {
        app.quit();
        return;
    }
    if (!fineInCorso || fineInCorso->Finita())
        fineInCorso = new TFine(app);
    fineInCorso->Passo();
}

} // namespace host
