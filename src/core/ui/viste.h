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
// The structure test Stanze.CampiFattiSoloDaCoreUi refuses a list made or derived elsewhere.

#include "core/errori/guardia.h"
#include "core/ui/tastiera_griglie.h"

#include <QAbstractItemView>

#include <type_traits>
#include <utility>

namespace core {

// A list made for `uso`: `new V(argomenti...)` with the keyboard rule.
template <typename V, typename... A> V* VistaPer(UsoVista uso, A&&... argomenti)
{
    static_assert(std::is_base_of_v<QAbstractItemView, V>, "a list or a grid");
    auto* v = new V(std::forward<A>(argomenti)...);
    InstallaTastieraGriglia(v, uso);
    return v;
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

// The base of a list class of its own, under the guard of its events: the rule is installed
// as the class is made, before anything of the derived class's own (its event filters too).
template <typename V> class TVista : public TConGuardia<V>
{
    static_assert(std::is_base_of_v<QAbstractItemView, V>, "a list or a grid");

public:
    template <typename... A>
    explicit TVista(UsoVista uso, A&&... argomenti) : TConGuardia<V>(std::forward<A>(argomenti)...)
    {
        InstallaTastieraGriglia(this, uso);
    }
};

} // namespace core
