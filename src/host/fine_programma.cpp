#include "host/fine_programma.h"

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

} // namespace

void TerminaSuRichiesta(QCoreApplication& app)
{
    // Said first, on the application object: the library's windows ask through prompts of
    // their own, and they answer the same way.
    ui::announceEnd();
    if (qobject_cast<QApplication*>(&app)) {
        RispondiAlleDomandeInAttesa();
        QApplication::closeAllWindows();
    }
    app.quit();
}

} // namespace host
