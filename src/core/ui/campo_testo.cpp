#include "core/ui/campo_testo.h"

#include <QKeyEvent>

namespace core {

bool TastoDiComando(const QKeyEvent* tasto)
{
    const Qt::KeyboardModifiers comandi =
        tasto->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (comandi == Qt::NoModifier || comandi == (Qt::AltModifier | Qt::ControlModifier))
        return false;
    const QString testo = tasto->text();
    return !testo.isEmpty() && testo.at(0).isPrint();
}

void TCampoTesto::keyPressEvent(QKeyEvent* event)
{
    if (TastoDiComando(event)) {
        event->ignore();
        return;
    }
    TConGuardia<QLineEdit>::keyPressEvent(event);
}

void TCampoTesto::changeEvent(QEvent* event)
{
    TConGuardia<QLineEdit>::changeEvent(event);
    if (event->type() != QEvent::ReadOnlyChange)
        return;
    // What a field that took the focus from Tab takes while read-only: a click's, if it took it.
    const auto senzaTab = [](Qt::FocusPolicy p) {
        return (p & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus;
    };
    const Qt::FocusPolicy politica = focusPolicy();
    if (isReadOnly()) {
        if (politica & Qt::TabFocus) {
            politicaScrivibile_ = politica;
            setFocusPolicy(senzaTab(politica));
        }
    } else if (politicaScrivibile_) {
        // Unless the window has set the focus its own way since.
        if (politica == senzaTab(*politicaScrivibile_))
            setFocusPolicy(*politicaScrivibile_);
        politicaScrivibile_.reset();
    }
}

void TMemoTesto::keyPressEvent(QKeyEvent* event)
{
    if (TastoDiComando(event)) {
        event->ignore();
        return;
    }
    TConGuardia<QPlainTextEdit>::keyPressEvent(event);
}

} // namespace core
