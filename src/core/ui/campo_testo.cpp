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

TDelegatoCampi::TDelegatoCampi(QObject* parent) : QStyledItemDelegate(parent)
{
    setItemEditorFactory(&editori_);
}

bool TDelegatoCampi::eventFilter(QObject* editor, QEvent* evento)
{
    bool preso = false;
    Guardia([&] {
        auto* campo = qobject_cast<QWidget*>(editor);
        bool avanti = true;
        if (campo && evento->type() == QEvent::KeyPress &&
            CtrlTab(*static_cast<QKeyEvent*>(evento), avanti)) {
            QWidget* p = campo->parentWidget();
            while (p && !qobject_cast<QAbstractItemView*>(p))
                p = p->parentWidget();
            if (auto* griglia = qobject_cast<QAbstractItemView*>(p)) {
                emit commitData(campo);
                emit closeEditor(campo, NoHint);
                LasciaGriglia(*griglia, avanti);
                preso = true;
                return;
            }
        }
        preso = QStyledItemDelegate::eventFilter(editor, evento);
    });
    return preso;
}

} // namespace core
