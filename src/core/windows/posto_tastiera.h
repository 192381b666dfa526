#pragma once

// Where the keyboard goes: the one rule of every window, as it opens and after every page
// change. The focus is where the user types next:
//
//   - a page whose rows are browsed (a window's list, a list page of detail rows, a card's
//     page): its list, on its current row;
//   - a search page: its first field that takes text, so that typed criteria land at once (a
//     caption button, a check box or an option before it is passed over);
//   - an edit page: the field its window names as the start of the typing, else its first
//     field that takes text (else its first field of any kind), so that an edit never starts
//     on a button or on nothing. The field is given the focus as Tab gives it: the text of a
//     line field, a spin box or an editable combo box is selected, so that what the user types
//     replaces the value it holds (a memo keeps its caret).
//
// Wherever the place lies inside a scroll area (a window's frames that scroll on a short
// screen, a card's pages), the area shows the whole of it: the field the user types into is
// in sight. A window not shown yet, or a page just swapped in, is laid out later: the areas
// bring the field into sight again once they are shown and laid out, as long as it keeps the
// focus.
//
// A place given the focus another way (the field a refused save or a field's own check names,
// TFinestraRecord, AvvisoSulCampo) is brought into sight by the same scrolling (PortaInVista).
//
// The record window (TFinestraRecord), its record pages (TPaginaRecord, as an edit starts or
// ends), the list page (TPaginaLista) and the windows with pages of their own (the services
// card) call it; none of them decides the place on its own. A window not shown yet is given
// the focus it shows with, so that it opens on its list rather than on its first Tab stop; a
// window inactive behind a dialog is given the focus it gets back when the dialog closes.
//
// The rule never moves a list's row: the list keeps the current row it had.
//
// A save, whatever key or button starts it, first ends the edit of the field with the keyboard
// as a click on its button does (ConcludiModifica): the record pages, the record window and the
// list page call it before they read or check anything.

class QAbstractItemView;
class QString;
class QWidget;

namespace core {

enum class TGenerePagina {
    Lista,   // a page whose rows are browsed
    Ricerca, // a search page
    Edit,    // an edit page
};

// The first field of `pagina` in Tab order that takes typed text (a line field, a memo, a
// spin or date box, an editable combo box, open to typing), or null.
QWidget* PrimoCampoDiTesto(QWidget* pagina);
// The first control of `pagina` in Tab order that takes input (not a button), or null.
QWidget* PrimoCampoDellaPagina(QWidget* pagina);
// The list of `pagina` the keyboard goes to: its first list in Tab order that can have the
// focus, or null.
QAbstractItemView* ListaDellaPagina(QWidget* pagina);

// Gives the keyboard to the place the rule names on `pagina` and brings it into sight:
// answers the widget given the focus, null when nothing on the page can take it (the focus
// then stays where it is). `nominato` is the place the caller names: for a list page the list
// (else the page's own list), for an edit page the field the typing starts in (else, or when
// it cannot take the focus, the page's first field that takes text); a search page names none.
QWidget* FuocoSullaPagina(TGenerePagina genere, QWidget* pagina, QWidget* nominato = nullptr);

// Brings the whole of `campo` into the view of every scroll area that holds it, now and again
// once the areas are shown and laid out, as long as it keeps its window's focus: the rule's own
// scrolling, for a field given the focus by another way (the field a refused save names).
void PortaInVista(QWidget* campo);

// Ends the edit of the field that has the keyboard inside `ambito` (a line field, a memo, a
// box, a list's cell editor) as a click on `pulsante` ends it, before a save reads what the
// fields hold: the focus leaves the field (for `pulsante` when a click gives it the focus, else
// for none), so that the field runs its exit check and hands its text to its row, and a cell
// editor commits its text. False when the field refused what it holds: its check spoke (a box
// was shown) or kept the keyboard; the keyboard is then back on the field, brought into sight
// as a refused save's field is (RiportaAlCampo), and the save stops there without a word of its
// own. True when no field of `ambito` has the keyboard.
bool ConcludiModifica(QWidget* ambito, QWidget* pulsante = nullptr);

// Whether `w` is a field holding text the user typed that it may not have handed to its row yet
// (a line field, a list's cell editor, an editable combo box, a memo, typed into since its text
// was last set): ending its edit (ConcludiModifica) is what hands it on.
bool TestoDigitato(const QWidget* w);

// Gives a refused field the keyboard back, when it can take it, and brings it into sight
// (PortaInVista): the user sees the field the refusal speaks of, however the areas around it
// were scrolled. The one step after every refusal: a save's check, a field's exit check, a
// save stopped by the field it ended.
void RiportaAlCampo(QWidget* campo);

// A check refusing what `campo` holds, a save's or the field's own as it is left: `testo` is
// said in one box, and then the keyboard goes back to the field, in sight (RiportaAlCampo). In
// that order: a box shown while the field has the keyboard takes it from the field, and the
// field's exit check, still running, would run again inside its own box (a second box).
void AvvisoSulCampo(QWidget* campo, const QString& testo);

// The same refusal said by a check that runs inside the field's focus-out event, before the
// field has handled it: the box now, the keyboard back once the event is over. Given back at
// once, the field would then end its own focus-out with the keyboard and no caret.
void AvvisoSulCampoInUscita(QWidget* campo, const QString& testo);

} // namespace core
