#pragma once

// What a close keeps of a window for the next opening (its place on the screen, a grid's look,
// the search dialog's place, a lookup's layout) is kept without making the user wait for it and
// without a word: the close goes on whatever the archive answers.

#include <QString>

#include <functional>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace core {

// Runs `scrivi` in a transaction of its own on `archivio` that waits for no row (a row another
// transaction holds, or one another workstation of the user writes at the same instant, refuses
// the write at once), and commits it once `scrivi` returns. The transaction starts with the
// first statement `scrivi` runs in it: a writer that finds nothing changed costs the archive no
// transaction. An archive error ends the write there, nothing of it kept: the line
// "`nonConservato`: <the archive's words>" goes to Errori.log (RegistraDettaglioTecnico), no box
// is shown and nothing is thrown. Errors other than the archive's go on to the caller.
void ConservaSenzaAttesa(db::Database& archivio, const QString& nonConservato,
                         const std::function<void(db::Transaction&)>& scrivi);

} // namespace core
