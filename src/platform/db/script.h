#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Database;

// Runs a script of several statements separated by ";" (SET TERM is understood), each in the
// given transaction, committing after each DDL statement. Comments are skipped.
void runScript(Database& db, const QString& script);
// The statements of a script, as runScript splits it.
QStringList splitScript(const QString& script);

} // namespace db
