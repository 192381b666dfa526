#pragma once

// TCampoTesto and TMemoTesto: the line field and the memo of the windows. A key pressed with Alt
// (or Ctrl, or the system key) types nothing into it: where the platform hands an Alt and a letter
// that is no access key to the focused field as that letter, the user who pressed another window's
// save key (Alt+M) would find an "m" in the field, and saved. AltGr, which some platforms report
// as Ctrl and Alt together, types its characters ("@", "#", "€") as ever; Ctrl's own commands
// (copy, paste, select all) work as in any field. core::Campo makes the line field, the windows
// make their other line fields and their memos as these, and the fields with more to do (the date
// field) derive from them.

#include "core/errori/guardia.h"

#include <QLineEdit>
#include <QPlainTextEdit>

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
};

class TMemoTesto : public TConGuardia<QPlainTextEdit>
{
    Q_OBJECT

public:
    using TConGuardia<QPlainTextEdit>::TConGuardia;

protected:
    // A command key goes on to the window, untyped.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace core
