// What the guard check must refuse besides: a filter of events, a menu's entry or a shortcut
// whose code runs outside the guard. Each marked line runs one.

#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QStyledItemDelegate>

class FiltroNudo : public QObject
{
public:
    bool eventFilter(QObject*, QEvent*) override { return false; } // refused: FiltroNudo
};

class DelegatoNudo : public QStyledItemDelegate
{
protected:
    bool eventFilter(QObject* editor, QEvent* evento) override; // refused: a delegate's
};

bool DelegatoNudo::eventFilter(QObject* editor, QEvent* evento) // refused: defined
{
    return QStyledItemDelegate::eventFilter(editor, evento); // allowed: the base's, called
}

void Voci(QMenu& menu, QWidget* w)
{
    menu.addAction(QStringLiteral("Apri"), w, [] {});                 // refused: a lambda
    menu.addAction(QStringLiteral("Chiudi"), w, &QWidget::close);     // refused: a member
    menu.addAction(QStringLiteral("Stampa"), [w] { w->close(); });    // refused: no context
    menu.addAction(QIcon(), QStringLiteral("Vai"), w, SLOT(close())); // refused: SLOT
    menu.addAction( // refused: the call runs on below
        QStringLiteral("Esporta, poi chiudi"), w, [w] { w->close(); });
    menu.addAction(QStringLiteral("Copia, incolla (tutto)")); // allowed: its signal connected
    menu.addAction(QIcon(), QStringLiteral("Taglia, poi (incolla"));                    // allowed
    menu.addAction(QStringLiteral("Nuovo"), QKeySequence(QStringLiteral("Ctrl+N, N"))); // allowed
    new QShortcut(QKeySequence::Save, w, [] {});                    // refused: a shortcut
    auto* c = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), // refused: runs on below
                            w, &QWidget::close);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), w); // allowed: its signal connected
}
