#pragma once

// TCampoTesto and TMemoTesto: the line field and the memo of the windows. A key pressed with Alt
// (or Ctrl, or the system key) types nothing into it: where the platform hands an Alt and a letter
// that is no access key to the focused field as that letter, the user who pressed another window's
// save key (Alt+M) would find an "m" in the field, and saved. AltGr, which some platforms report
// as Ctrl and Alt together, types its characters ("@", "#", "€") as ever; Ctrl's own commands
// (copy, paste, select all) work as in any field. A field or memo made read-only is passed by at
// Tab (keys typed after Tab would be lost in it; a click still selects in it) and takes the Tab
// again when it is made editable. The rules live in the classes, so that no way of making a field
// misses them: core::Campo, core::Statico and core::Memo make them, a window that builds a field
// its own way makes it as one of these, and the fields with more to do (the date field) derive
// from them here in core/ui. No other source makes a QLineEdit, a QPlainTextEdit or a QTextEdit:
// a structure test holds the rule. The editor a list opens in a cell is one of these fields too:
// a list whose cells are typed into has a TDelegatoCampi (or a delegate derived from it).

#include "core/errori/guardia.h"

#include <QItemEditorFactory>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include <optional>

class QKeyEvent;

namespace core {

// Whether `tasto` is a key pressed with Alt, Ctrl or the system key (not with Ctrl and Alt
// together, AltGr) that would bring a printable character: a command, never text.
bool TastoDiComando(const QKeyEvent* tasto);

class TCampoTesto : public TConGuardia<QLineEdit>
{
    Q_OBJECT

public:
    using TConGuardia<QLineEdit>::TConGuardia;

protected:
    // A command key goes on to the window, untyped.
    void keyPressEvent(QKeyEvent* event) override;
    // Read-only: no Tab stop; editable again: the Tab stop it had.
    void changeEvent(QEvent* event) override;

private:
    // The focus policy the field had before it was made read-only, while it is.
    std::optional<Qt::FocusPolicy> politicaScrivibile_;
};

class TMemoTesto : public TConGuardia<QPlainTextEdit>
{
    Q_OBJECT

public:
    using TConGuardia<QPlainTextEdit>::TConGuardia;

protected:
    // A command key goes on to the window, untyped.
    void keyPressEvent(QKeyEvent* event) override;
    // Read-only: no Tab stop; editable again: the Tab stop it had.
    void changeEvent(QEvent* event) override;

private:
    std::optional<Qt::FocusPolicy> politicaScrivibile_;
};

// The editors a list opens in its cells: a TCampoTesto wherever Qt's would be a line field (a
// text, or a value of a kind Qt types as text), Qt's own editor for the other kinds (a number's
// spin box, a date's box, a yes/no list).
class TEditoriCelle : public QItemEditorFactory
{
public:
    QWidget* createEditor(int tipo, QWidget* parent) const override;
};

// The delegate of a list whose cells are typed into: its cells' editors are TEditoriCelle's.
// The grids' own delegates derive from it. It filters its editors' events inside the guard, as a
// window's handler: a cell's commit reaches the list's data, so nothing of it runs once the
// list's window is closed.
class TDelegatoCampi : public TConGuardia<QStyledItemDelegate>
{
public:
    explicit TDelegatoCampi(QObject* parent = nullptr);

protected:
    // Tab and Shift+Tab in a cell's line field hand what was typed to the list and go on to the
    // next or previous cell; Ctrl+Tab and Ctrl+Shift+Tab hand it on too and leave the list for
    // the window's next or previous control (tastiera_griglie.h). A text the list refuses
    // (TestoRifiutato) keeps the user on its cell at any of them.
    bool FiltroEventi(QObject* editor, QEvent* evento) override;
    // Whether the list refused the text `editor` has just handed it (a delegate whose list
    // checks what is typed says so); none is refused here.
    virtual bool TestoRifiutato(const QWidget* editor) const;

private:
    TEditoriCelle editori_;
};

} // namespace core
