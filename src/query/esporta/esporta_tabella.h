#pragma once

// The answer of a query copied into a new table: of the archive (its SQL run once more as
// INSERT ... SELECT) or local, Paradox or dBase, through the local-table layer.

#include "core/datasets/data_set.h"

#include <QString>
#include <QStringList>

namespace query {

// The column names of the copy: a name that is not a plain identifier (an expression, a
// quoted name) becomes CAMPO followed by its position from 1; a name already taken gets "_"
// and a number; names are cut to `lunghezza` characters.
QStringList NomiColonneCopia(const QVector<core::TCampo>& campi, int lunghezza = 31);

// Whether `nome` (in capitals) is one of the work tables the system makes and drops by itself
// (the print work tables, the chains' step tables, the stored queries' tables, the engine's
// own), which an export never makes nor overwrites.
bool TabellaDiLavoro(const QString& nome);

// Copies the answer of `sql` into a new archive table `nome` (taken in capitals). An existing
// table is overwritten only when its name begins with "TMP" and the user agrees. The user is
// told how it ended; true when the table was made and filled. A fill the archive refuses
// leaves the table made and its statement in the Errore.sql of the user `numeroUtente`.
bool CreaCopiaTabellaExportFDB(db::Database& archivio, const QStringList& sql,
                               const QHash<QString, QVariant>& parametri, const QString& nome,
                               int numeroUtente);

// Copies every row of the data set into the local table `nome` in `cartella` (".DBF": dBase,
// else Paradox), made anew; the folder is made when missing. A text field is `lunghezze[i]`
// characters long when the caller knows it (an answer of local tables), else 100. A dBase
// table holds no memo, time or timestamp: they become texts (a memo of 254 characters at
// most). Answers how many values were cut to fit. Throws localtables::Error.
int EsportaTabellaLocale(core::TDataSet& ds, const QString& cartella, const QString& nome,
                         const QVector<int>& lunghezze = {});

} // namespace query
