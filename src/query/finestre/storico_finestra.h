#pragma once

// The archive window's side of the query history: its step store (the chained steps' answers
// kept as tables of the archive, with the named lock that keeps one user from working on
// chains in two instances of the program at once), the answers of the linked stored queries
// made before each run, and the window's history mode.

#include <QString>

namespace db {
class Database;
}

namespace query {

class TIBLQueryForm;

// Opens the window in history mode when its archive holds the stored tables: the base key
// is the user's own for the starting table.
void ImpostaStoricoFinestra(TIBLQueryForm& finestra, db::Database& archivio,
                            const QString& tabella, int utente);

} // namespace query
