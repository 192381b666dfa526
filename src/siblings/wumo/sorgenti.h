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

// True when the text is exactly one SELECT statement (comments and a final ";" allowed).
bool SoloUnaSelect(const QString& sql);
// The message for any other text.
QString MessaggioSoloSelect();

// Runs the SELECT in a read-only transaction of its own; Errore when the text is not one
// SELECT or the archive refuses it.
// The values of `parametri` are bound to the text's ":NAME" markers.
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
