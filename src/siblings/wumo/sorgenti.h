#pragma once

// Where the data of a print comes from: an SQL text, the run's header and row work tables,
// or a data set the caller hands over. Every source reads; none writes.

#include "siblings/wumo/dati.h"

#include <QHash>
#include <QVariant>

namespace db {
class Database;
class Query;
class MemTable;
} // namespace db

namespace wumo {

// The longest print statement, in bytes of UTF-8, and its deepest nesting of parentheses. The
// embedded engine runs in the host's process: a statement whose expressions chain some twenty
// thousand operators ends that process on its stack, and a few thousand nested parentheses
// keep it parsing for minutes. Within these limits every operator chain is a few thousand
// deep at most, which the engine takes at once; a print's statement stays well within them.
constexpr int kLunghezzaMassimaSQL = 16 * 1024;
constexpr int kParentesiMassime = 64;

// True when the text is exactly one SELECT statement (comments and a final ";" allowed).
bool SoloUnaSelect(const QString& sql);
// The message for any other text.
QString MessaggioSoloSelect();
// True when the text (outside comments and literals) calls a generator: GEN_ID or NEXT VALUE
// FOR, which change the archive even inside a read-only transaction.
bool UsaGeneratori(const QString& sql);
// What a print's SQL text must be before any archive is opened for it: at most
// kLunghezzaMassimaSQL bytes and kParentesiMassime nested parentheses (outside comments and
// literals), one SELECT, no generator. Errore with the message otherwise.
void ControllaSQLStampa(const QString& sql);

// Runs the SELECT in a read-only transaction of its own, after ControllaSQLStampa;
// core::ErroreUtente when the text is refused there or the archive refuses it. The values of
// `parametri` are bound to the text's ":NAME" markers.
Tabella TabellaDaSQL(db::Database& database, const QString& sql,
                     const QHash<QString, QVariant>& parametri = {});
// One document per row of the header table, with the rows of the row table whose column
// named as the header table's first column holds the header's value (all of them go to the
// first header when the row table has no such column). Names the archive does not have are
// refused.
QList<Documento> DocumentiDaTabelle(db::Database& database, const QString& testate,
                                    const QString& righe);
// The rows of a data set, from its first; the caller's set is left where it was (a memory
// table) or at its end (a query).
Tabella TabellaDaQuery(db::Query& query);
Tabella TabellaDaMemTable(db::MemTable& tabella);

} // namespace wumo
