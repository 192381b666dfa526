#pragma once

// The keyboard of every grid and list of the windows, one rule for all:
//  - a grid the user types into walks its cells at Tab and Shift+Tab; one that cannot be typed
//    into (read only, no rows) passes Tab and Shift+Tab to the window's next and previous
//    control, so that the row the user stands on stays where it is;
//  - Ctrl+Tab and Ctrl+Shift+Tab leave any grid, from a cell being typed into too (what was
//    typed is kept);
//  - a letter typed where no cell takes it moves nothing in a list of records: the toolkit's
//    search by the first letters is off (the lists' search is F5); in a list to pick one entry
//    from it goes to the entry that begins with it, as the toolkit does;
//  - the current cell stays on a column in sight: put on a hidden column (by the grid, by a
//    window, or as its column is hidden), it moves to its row's first column in sight.
// Every grid and list gets it from its maker (viste.h), as it is made; the cell editors of
// TDelegatoCampi let Ctrl+Tab out the same way.

#include <QModelIndex>

#include <optional>

class QAbstractItemView;
class QKeyEvent;
class QTableView;

namespace core {

// What the rows of a list are to the user: records the window acts on, or entries to pick one
// from (typed letters go to the entry that begins with them).
enum class UsoVista { Record, Scelta };

// Puts the rule on `griglia` (once; installing it again changes nothing). The makers of
// viste.h call it as they make the list, before any event filter of the window's own on it, so
// that the window's sees the keys first.
void InstallaTastieraGriglia(QAbstractItemView* griglia, UsoVista uso);

// The use the rule on `griglia` was installed for; none when it has no rule.
std::optional<UsoVista> UsoDellaVista(const QAbstractItemView& griglia);

// Whether the user can type into `griglia` now: it is enabled, opens a cell's editor from the
// keyboard or a click, and its current row (its first, with none current) has a cell in sight
// that takes text.
bool GrigliaScrivibile(const QAbstractItemView& griglia);

// Gives the focus to the window's control after `griglia` (`avanti`) or before it in the Tab
// order, skipping the grid's own parts. False when the window has no other.
bool LasciaGriglia(QAbstractItemView& griglia, bool avanti);

// Whether `tasto` is Ctrl+Tab (`avanti` set) or Ctrl+Shift+Tab (`avanti` cleared).
bool CtrlTab(const QKeyEvent& tasto, bool& avanti);

// The cell of row `riga` on column `colonna` when that column is in sight, else on the row's
// first column in sight in the order shown; invalid when the row has none.
QModelIndex CellaInVista(const QTableView& griglia, int riga, int colonna);

} // namespace core
