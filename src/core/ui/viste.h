#pragma once

// The one maker of the lists and grids of the windows: every QTableView, QListView,
// QTreeView, QTableWidget, QListWidget and QTreeWidget of the library, and every class of its
// own derived from one (the shared grid), is made here, so that each has the keyboard of
// tastiera_griglie.h from the moment it exists and no window has to remember to give it.
//
// A list is made for one of two uses:
//  - Vista: its rows are records the window acts on (services, patients, lines of a
//    document). A letter typed where no cell takes it moves no row: the row the user stands
//    on is the record the commands act on, and the lists' search is F5;
//  - VistaDiScelta: its rows are entries to pick one from (tables, fields, stored queries,
//    folders). A typed letter goes to the entry whose text begins with what was typed, as the
//    toolkit's lists do.
// Every list is a TVista<V>, which holds one row at a time unless its window lets several be
// chosen, and keeps the rules that need the view's own virtuals: in a list of one row at a
// time a key selects the row it lands on, a press on a row selects that row, Ctrl held or
// not, and a list given the focus on a row selects it; a click on no row leaves the
// selection; the current row comes into sight as the list is shown or resized; Ctrl+End
// reads a list read in parts to its end and PgDn a page past the current row; in a list
// where several entries can be chosen, typed letters only move the current entry.
// The structure test Stanze.CampiFattiSoloDaCoreUi refuses a list made or derived elsewhere.

#include "core/errori/guardia.h"
#include "core/ui/tastiera_griglie.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScopeGuard>

#include <type_traits>
#include <utility>

namespace core {

// The rules of every list that only the view's own virtuals can keep (viste.cpp); TVista
// calls them, so that the template stays thin.
namespace vista {

// The toolkit's answer `delToolkit` for `indice` and `evento`, made the list's rule:
//  - in a list of one row at a time, a key that moves the current cell selects the row it
//    lands on, and a mouse press on a row selects that row, Ctrl held or not (the toolkit reads
//    Ctrl as a toggle: Ctrl+Home on the first row, or a Ctrl+click on the highlighted row,
//    would take the highlight off it);
//  - a mouse press or release on no row (the blank area below the last) leaves the selection
//    as it is;
//  - in a list where several entries can be chosen, the keyboard's search (`cercando`) moves
//    the current entry only.
QItemSelectionModel::SelectionFlags
ComandoSelezione(const QAbstractItemView& v, const QModelIndex& indice, const QEvent* evento,
                 bool cercando, QItemSelectionModel::SelectionFlags delToolkit);

// A list of one row at a time that has taken the focus with a current row and no selection
// selects that row.
void SelezionaCorrenteAlFuoco(QAbstractItemView& v);

// The current row brought into sight (the list scrolls, the row stays), as the list is shown
// or resized: a row set while the list was hidden or moved to another panel is the one seen.
void CorrenteInVista(QAbstractItemView& v);

// The moves of the current cell that read a list read in parts first.
enum class Movimento { Fine, PaginaGiu, Altro };

// Before the toolkit moves the current cell, in a list read in parts: Ctrl+End (End in a list
// of one column) reads to the end, under the wait cursor, and PgDn a page past the current
// row, so that the move lands where it would in a list read whole.
void LeggiPerIlMovimento(QAbstractItemView& v, Movimento movimento,
                         Qt::KeyboardModifiers modificatori);

} // namespace vista

// The base of every list: the keyboard rule installed as it is made, before anything of the
// derived class's own (its event filters too), its events under the guard, and the rules of
// the namespace vista above.
template <typename V> class TVista : public TConGuardia<V>
{
    static_assert(std::is_base_of_v<QAbstractItemView, V>, "a list or a grid");

public:
    template <typename... A>
    explicit TVista(UsoVista uso, A&&... argomenti) : TConGuardia<V>(std::forward<A>(argomenti)...)
    {
        // One row at a time, whatever the toolkit's class would hold: a list where several
        // entries can be chosen says so once made.
        this->setSelectionMode(QAbstractItemView::SingleSelection);
        InstallaTastieraGriglia(this, uso);
    }

    void keyboardSearch(const QString& testo) override
    {
        cercando_ = true;
        const auto fine = qScopeGuard([this] { cercando_ = false; });
        V::keyboardSearch(testo);
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& indice,
                                                         const QEvent* e) const override
    {
        return vista::ComandoSelezione(*this, indice, e, cercando_,
                                       V::selectionCommand(indice, e));
    }
    QModelIndex moveCursor(typename V::CursorAction azione,
                           Qt::KeyboardModifiers modificatori) override
    {
        vista::LeggiPerIlMovimento(*this,
                                   azione == V::MoveEnd        ? vista::Movimento::Fine
                                   : azione == V::MovePageDown ? vista::Movimento::PaginaGiu
                                                               : vista::Movimento::Altro,
                                   modificatori);
        return V::moveCursor(azione, modificatori);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        V::focusInEvent(e);
        vista::SelezionaCorrenteAlFuoco(*this);
    }
    void showEvent(QShowEvent* e) override
    {
        V::showEvent(e);
        vista::CorrenteInVista(*this);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        V::resizeEvent(e);
        vista::CorrenteInVista(*this);
    }

private:
    bool cercando_ = false;
};

// A list made for `uso`: `new TVista<V>(uso, argomenti...)`, with the keyboard rule and the
// rules of TVista.
template <typename V, typename... A> V* VistaPer(UsoVista uso, A&&... argomenti)
{
    static_assert(std::is_base_of_v<QAbstractItemView, V>, "a list or a grid");
    return new TVista<V>(uso, std::forward<A>(argomenti)...);
}

// A list whose rows are records.
template <typename V, typename... A> V* Vista(A&&... argomenti)
{
    return VistaPer<V>(UsoVista::Record, std::forward<A>(argomenti)...);
}

// A list to pick one entry from, typed letters going to the entry.
template <typename V, typename... A> V* VistaDiScelta(A&&... argomenti)
{
    return VistaPer<V>(UsoVista::Scelta, std::forward<A>(argomenti)...);
}

} // namespace core
