#pragma once

// The grid as its dialogs see it: the few calls the search on a column and the column
// personalisation make on the grid that opened them. TQorGrid implements it; the dialogs
// include this header and never the grid's.

class QColor;
class QKeyEvent;
class QObject;

namespace core {

class TGrigliaDeiDialoghi
{
public:
    // A key pressed in the search text or in a date field of the search dialog; true when the
    // grid took it.
    virtual bool TastoRicerca(QObject* campo, QKeyEvent* e) = 0;
    // The personalisation's commands: the base look, another user's look, and the colour of a
    // look row (false when none was chosen).
    virtual void AspettoBase() = 0;
    virtual void AcquisisciAspettoDa() = 0;
    virtual bool SceltaColore(QColor& colore) = 0;

protected:
    ~TGrigliaDeiDialoghi() = default;
};

} // namespace core
