#include "core/ui/campo_testo.h"

#include "core/ui/tastiera_griglie.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyle>

#include <memory>

namespace core {

namespace {

// A field or memo made read-only passes the Tab by: it keeps a click's focus, if it took one, and
// `scrivibile` keeps the focus it had; made editable again it takes that focus back, unless the
// window has set the focus its own way since.
void SeguiSolaLettura(QWidget& campo, bool solaLettura, std::optional<Qt::FocusPolicy>& scrivibile)
{
    const auto senzaTab = [](Qt::FocusPolicy p) {
        return (p & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus;
    };
    const Qt::FocusPolicy politica = campo.focusPolicy();
    if (solaLettura) {
        if (politica & Qt::TabFocus) {
            scrivibile = politica;
            campo.setFocusPolicy(senzaTab(politica));
        }
    } else if (scrivibile) {
        if (politica == senzaTab(*scrivibile))
            campo.setFocusPolicy(*scrivibile);
        scrivibile.reset();
    }
}

} // namespace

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
    if (event->type() == QEvent::ReadOnlyChange)
        SeguiSolaLettura(*this, isReadOnly(), politicaScrivibile_);
}

void TMemoTesto::keyPressEvent(QKeyEvent* event)
{
    if (TastoDiComando(event)) {
        event->ignore();
        return;
    }
    TConGuardia<QPlainTextEdit>::keyPressEvent(event);
}

void TMemoTesto::changeEvent(QEvent* event)
{
    TConGuardia<QPlainTextEdit>::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        SeguiSolaLettura(*this, isReadOnly(), politicaScrivibile_);
}

QWidget* TEditoriCelle::createEditor(int tipo, QWidget* parent) const
{
    // Qt's choice for the kind, kept where it is no line field.
    std::unique_ptr<QWidget> diQt(
        QItemEditorFactory::defaultFactory()->createEditor(tipo, parent));
    if (!qobject_cast<QLineEdit*>(diQt.get()))
        return diQt.release();
    diQt.reset();
    auto* campo = new TCampoTesto(parent);
    // Framed only where the style frames a cell's editor, as Qt's own.
    campo->setFrame(
        campo->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, campo));
    return campo;
}

TDelegatoCampi::TDelegatoCampi(QObject* parent) : TConGuardia<QStyledItemDelegate>(parent)
{
    setItemEditorFactory(&editori_);
}

bool TDelegatoCampi::TestoRifiutato(const QWidget*) const
{
    return false;
}

bool TDelegatoCampi::FiltroEventi(QObject* editor, QEvent* evento)
{
    auto* campo = qobject_cast<QWidget*>(editor);
    const auto* k = evento->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(evento) : nullptr;
    const int tasto = k ? k->key() : 0;
    QAbstractItemView* griglia = nullptr;
    if (campo && (tasto == Qt::Key_Tab || tasto == Qt::Key_Backtab))
        for (QWidget* p = campo->parentWidget(); p && !griglia; p = p->parentWidget())
            griglia = qobject_cast<QAbstractItemView*>(p);
    bool avanti = true;
    const bool esce = griglia && CtrlTab(*k, avanti);
    // Tab in a line field whose text Qt's own walk would first mend (one its validator does not
    // accept yet), or in an editor that is no line field, walks as Qt's.
    const auto* linea = qobject_cast<const QLineEdit*>(campo);
    if (!esce && (!griglia || !linea || (linea->validator() && !linea->hasAcceptableInput())))
        return TConGuardia<QStyledItemDelegate>::FiltroEventi(editor, evento);
    emit commitData(campo);
    const bool rifiutato = TestoRifiutato(campo);
    emit closeEditor(campo, rifiutato || esce      ? NoHint
                            : tasto == Qt::Key_Tab ? EditNextItem
                                                   : EditPreviousItem);
    if (esce && !rifiutato)
        LasciaGriglia(*griglia, avanti);
    return true;
}

} // namespace core
