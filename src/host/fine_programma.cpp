#include "host/fine_programma.h"

#include "core/errori/guardia.h"
#include "platform/ui/ending.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

// Every window closes (those refusing said why, on the error output) and the event loops end.
void ChiudiTutto(QCoreApplication& app)
{
    QApplication::closeAllWindows();
    app.quit();
}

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
    RispondiAlleDomandeInAttesa();
    // The modal windows first, the innermost first. The others close once the waits of the
    // modal ones have returned: a window that opened a modal one from a handler then closes
    // after that handler has finished, never under it (the handler would go on with the
    // window's call, its archives and data module, already freed). A deferred deletion is run
    // by Qt only once the event loops running when it was asked have returned.
    bool chiusa = false;
    for (int i = 0; i < 100; ++i) {
        QWidget* modale = QApplication::activeModalWidget();
        if (!modale)
            break;
        if (!modale->close() || modale->isVisible()) {
            // It refused and said why: the rest closes at once, as far as it can.
            ChiudiTutto(app);
            return;
        }
        chiusa = true;
        RispondiAlleDomandeInAttesa();
    }
    if (!chiusa) {
        ChiudiTutto(app);
        return;
    }
    auto* attesa = new QObject;
    core::Collega(attesa, &QObject::destroyed, &app, [&app] {
        if (ui::endAnnounced()) // not taken back meanwhile (a test ends there)
            ChiudiTutto(app);
    });
    attesa->deleteLater();
}

} // namespace host
