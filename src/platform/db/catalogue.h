#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Database;
class Transaction;

// True when a table (or view) of that name exists; the name is compared as stored (upper case).
bool tableExists(Database& db, Transaction& tr, const QString& name);
bool generatorExists(Database& db, Transaction& tr, const QString& name);
// A valid unquoted SQL identifier (letters, digits, _ and $, not starting with a digit).
bool isPlainIdentifier(const QString& name);
// The same, or db::Error("Nome non valido: <name>"): for names about to be written into text.
void requirePlainIdentifier(const QString& name);
// The name in double quotes, its own quotes doubled: a column named as it is stored.
QString quotedIdentifier(const QString& name);
// Names that may be written into statement text: plain identifiers of tables (and their
// columns) the archive really has, compared in upper case as unquoted names are stored; the
// engine's own system tables are not among them. The transaction is started when it is not
// active.
bool isKnownTable(Database& db, Transaction& tr, const QString& name);
bool isKnownGenerator(Database& db, Transaction& tr, const QString& name);
// The same as isKnownTable, or db::Error("Tabella inesistente: <name>").
void requireKnownTable(Database& db, Transaction& tr, const QString& name);
bool isKnownColumn(Database& db, Transaction& tr, const QString& table, const QString& column);
// The length in characters of a text column (CHAR or VARCHAR) of a table of the archive; 0 for
// a column that is not text or not there.
int columnCharLength(Database& db, Transaction& tr, const QString& table, const QString& column);
// The columns of a table's primary key, in their order; empty when it has none.
QStringList primaryKeyColumns(Database& db, Transaction& tr, const QString& table);

} // namespace db
