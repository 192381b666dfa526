#pragma once

// What the archive holds, asked of its catalogue: tables and generators, the next values of a
// generator, the rows a statement returns.

#include "platform/db/db.h"

#include <QStringList>
#include <QVariantMap>

namespace core {

// True when a table (or view) of that name exists; names are compared as stored (upper
// case). The transaction is started when it is not active and left active.
bool EsisteTabella(const QString& nome, db::Database& database, db::Transaction& transazione);
bool EsisteGeneratore(const QString& nome, db::Database& database, db::Transaction& transazione);

// Number of rows the given SELECT lines return, counted by the server. The lines are the
// caller's own SQL; values go in `parametri` (name -> value) and are bound.
qint64 ContaRecordQuery(const QStringList& righe, db::Transaction& transazione,
                        const QVariantMap& parametri = {});

// GEN_ID(generator, step) read in a short transaction of its own. A name that is not a plain
// identifier or not a generator of the archive is refused with db::Error.
qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Database& database, qint64 passo);
// The same read in a transaction the caller already has (started when idle): generators stand
// outside transactions, so the value is the same, without a transaction of its own to begin
// and end.
qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Transaction& transazione,
                                qint64 passo);

} // namespace core
