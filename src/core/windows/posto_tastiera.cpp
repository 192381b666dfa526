#include "core/windows/posto_tastiera.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>

#include <functional>

namespace core {

namespace {

// In sight on its page and open to the keyboard: shown as far as its window (which may not be
// shown yet), enabled, reached by Tab and not standing for another widget.
bool RaggiuntoDaTab(const QWidget* w)
{
    return w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// The first widget of `pagina` in Tab order that `adatto` accepts, or null.
QWidget* Primo(QWidget* pagina, const std::function<bool(QWidget*)>& adatto)
{
    if (!pagina)
        return nullptr;
    for (QWidget* w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain())
        if (pagina->isAncestorOf(w) && RaggiuntoDaTab(w) && adatto(w))
            return w;
    return nullptr;
}

bool PrendeTestoDigitato(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return !m->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

// A control that takes a value: not a command button, and not a bare scroll area around the
// page's frames.
bool PrendeValore(QWidget* w)
{
    if (qobject_cast<QAbstractButton*>(w))
        return qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    return !qobject_cast<QScrollArea*>(w);
}

} // namespace

QWidget* PrimoCampoDiTesto(QWidget* pagina)
{
    return Primo(pagina, PrendeTestoDigitato);
}

QWidget* PrimoCampoDellaPagina(QWidget* pagina)
{
    return Primo(pagina, PrendeValore);
}

QAbstractItemView* ListaDellaPagina(QWidget* pagina)
{
    return qobject_cast<QAbstractItemView*>(
        Primo(pagina, [](QWidget* w) { return qobject_cast<QAbstractItemView*>(w) != nullptr; }));
}

QWidget* FuocoSullaPagina(TGenerePagina genere, QWidget* pagina, QAbstractItemView* lista)
{
    QWidget* posto = nullptr;
    switch (genere) {
    case TGenerePagina::Lista:
        posto = lista ? lista : ListaDellaPagina(pagina);
        break;
    case TGenerePagina::Ricerca:
        posto = PrimoCampoDiTesto(pagina);
        break;
    case TGenerePagina::Edit:
        posto = PrimoCampoDellaPagina(pagina);
        break;
    }
    // A list in sight and enabled takes the focus even where Tab passes it by.
    if (!posto || !posto->isEnabled() || !posto->isVisibleTo(posto->window()) ||
        posto->focusPolicy() == Qt::NoFocus)
        return nullptr;
    posto->setFocus(Qt::OtherFocusReason);
    return posto;
}

} // namespace core
