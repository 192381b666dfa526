#pragma once

// The clipboard of copied documents: one per user, a versioned XML file in the user folder
// that keeps the described record and its detail rows as they were when copied, so a paste
// works also after the original has changed or gone.

#include "core/errori/errore_utente.h"

#include <QString>

#include <stdexcept>

namespace db {
class Database;
}

namespace kolfen {

// The user's clipboard file.
QString FileAppunti(int utente);

// Reads what the Copia document describes from the archive and keeps it in the user's
// clipboard, replacing what was there.
void Copia(int utente, const QString& documento, db::Database& archivio);

// Inserts the kept record as the Incolla document says, with its detail rows, in one
// transaction; answers the new record's key. Nothing is written when anything fails.
qint64 Incolla(int utente, const QString& documento, db::Database& archivio);

} // namespace kolfen
