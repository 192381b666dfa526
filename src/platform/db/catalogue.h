#pragma once

#include <QString>

namespace db {

class Database;
class Transaction;

// True when a table (or view) of that name exists; the name is compared as stored (upper case).
bool tableExists(Database& db, Transaction& tr, const QString& name);
bool generatorExists(Database& db, Transaction& tr, const QString& name);
// A valid unquoted SQL identifier (letters, digits, _ and $, not starting with a digit).
bool isPlainIdentifier(const QString& name);
// Names that may be written into statement text: plain identifiers the archive really has
// (compared in upper case, as unquoted names are stored). The transaction is started when
// it is not active.
bool isKnownTable(Database& db, Transaction& tr, const QString& name);
bool isKnownGenerator(Database& db, Transaction& tr, const QString& name);
bool isKnownColumn(Database& db, Transaction& tr, const QString& table, const QString& column);

} // namespace db
