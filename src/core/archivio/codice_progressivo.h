#pragma once

// New codes of tables numbered "highest + 1". The highest is read as a number whatever the
// column's type, so that a text code "10" comes after "9"; the proposal keeps the width the
// codes are written with ("0009" -> "0010"); two operators never store one code.

#include <QString>

#include <functional>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace core {

// The highest code of `colonna` in `tabella` as a number: a numeric column's highest value, a
// text column's highest row made of digits alone (the others are not codes of the numbering
// and are ignored); 0 when there is none. Table and column must be plain names the archive
// has (db::Error otherwise). The transaction is started when it is not active.
qint64 CodiceMassimo(db::Database& database, db::Transaction& transazione, const QString& tabella,
                     const QString& colonna);

// A number written as a code: with leading zeros up to `larghezza` (0: as it is); a number
// longer than the width is never cut.
QString FormaCodice(qint64 valore, int larghezza = 0);

// The code proposed for a new row: the highest + 1 in the width, read in a short transaction.
// A proposal only: two operators may be shown the same one; storing goes through
// InserisciConNuovoCodice or NuovoCodiceDaGeneratore.
QString ProssimoCodice(db::Database& database, const QString& tabella, const QString& colonna,
                       int larghezza = 0);

// Stores a row under a new code: `inserisci` writes it with the code it is given in the
// transaction it is given, which is then committed. When the code is taken meanwhile (a
// duplicate key, or another operator's uncommitted row with it) the transaction is rolled
// back and the next code is tried, up to 50 times. Answers the code stored; any other error,
// or the attempts running out, throws db::Error.
QString InserisciConNuovoCodice(
    db::Database& database, const QString& tabella, const QString& colonna, int larghezza,
    const std::function<void(db::Transaction& transazione, const QString& codice)>& inserisci);

// A new code from a generator, never one the table already holds: a generator behind the
// highest code (rows numbered by hand, an older archive) is moved past it first. A generator
// gives each value once, so two operators never receive one code.
QString NuovoCodiceDaGeneratore(db::Database& database, const QString& generatore,
                                const QString& tabella, const QString& colonna, int larghezza = 0);

} // namespace core
