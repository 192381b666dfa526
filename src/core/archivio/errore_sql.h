#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace core {

// Where a failed write of the business data module leaves its statement: "Errore.sql" in the
// user's own folder, user/<user number>/ under the base folder. The statement comes with the
// values it was given, which may be patients' data: hence never a shared or program folder.
QString PercorsoErroreSql(int numeroUtente);

// Saves the statement's lines and then its values, one "-- :NAME = value" line each, over
// whatever the file held. A file that cannot be written is left alone: the caller is already
// reporting the failure the file would describe.
void SalvaErroreSql(int numeroUtente, const QStringList& sql, const QVariantMap& valori = {});

} // namespace core
