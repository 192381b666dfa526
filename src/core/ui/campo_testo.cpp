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

void TMemoTesto::keyPressEvent(QKeyEvent* event)
{
    if (TastoDiComando(event)) {
        event->ignore();
        return;
    }
    TConGuardia<QPlainTextEdit>::keyPressEvent(event);
}

} // namespace core
