#pragma once

// The keyboard conventions the windows share.

#include "core/errori/guardia.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace core {

// Return on the main keyboard or Enter on the keypad: the two keys the user means as one.
inline bool TastoInvio(const QKeyEvent* tasto)
{
    return tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter;
}

// The Enter of a search frame's criteria boxes: it runs `pulsante` (the frame's "Attiva
// selezione") as a click would, and the key goes no further. With the button disabled the key
// goes on to the box. For the frame's event filter: true when the event is taken.
inline bool InvioPremePulsante(QEvent* e, QAbstractButton* pulsante)
{
    if (e->type() != QEvent::KeyPress || !TastoInvio(static_cast<QKeyEvent*>(e)) ||
        !pulsante->isEnabled())
        return false;
    pulsante->click();
    return true;
}

// An amount or a quantity box: a point the user types is its decimal comma, the cursor left
// where it was, the text still the user's typing (isModified).
inline void VirgolaDecimale(QLineEdit* e)
{
    Collega(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (!t.contains(QLatin1Char('.')))
            return;
        const int p = e->cursorPosition();
        e->setText(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')));
        e->setCursorPosition(p);
        e->setModified(true);
    });
}

} // namespace core
