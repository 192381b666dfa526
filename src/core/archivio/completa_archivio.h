#pragma once

// An archive given what a schema text makes and it lacks: tables, columns, generators and
// indices, created one by one. What exists is never dropped nor altered, whatever its form.

#include <QString>
#include <QStringList>

namespace db {
class Database;
} // namespace db

namespace core {

// What a completion did: the objects it made ("TABELLA X", "COLONNA X.Y", "GENERATORE G",
// "INDICE I"), the ones it found made by another operator while it was making them, and the
// ones it could not make, each with its statement and the engine's text.
struct TEsitoCompletamento
{
    struct Fallito
    {
        QString oggetto;
        QString istruzione;
        QString errore;
    };
    QStringList creati;
    QStringList trovati;
    QList<Fallito> falliti;
    bool completo() const { return falliti.isEmpty(); }
    // Whether the archive lacked anything when it was read.
    bool mancava() const { return !creati.isEmpty() || !trovati.isEmpty() || !completo(); }
};

// Reads the statements of `ddl` (CREATE TABLE, ALTER TABLE ... ADD, CREATE GENERATOR or
// SEQUENCE, CREATE [UNIQUE] [ASC|DESC] INDEX, as the schema files write them; an INSERT only
// into a table made by this completion, which gets the first rows its schema gives it; any
// other statement is ignored), compares them with the archive's catalogue in one read and creates
// what is missing, in the order of the text: a missing table with its whole statement, a
// missing column of an existing table with ALTER TABLE ADD (a NOT NULL column without a
// default that the rows already there refuse is added without NOT NULL), a missing generator,
// a missing index of a table that exists. A column that exists keeps its type.
// Each object is made in a short transaction of its own that waits a moment for another
// operator's work on the catalogue; one that cannot be made (another operator making it at
// the same time, a lock, data the index refuses) is listed in `falliti` unless it exists
// afterwards, and the rest go on: the next completion tries it again. Throws db::Error only
// when the catalogue cannot be read.
// An archive that is not the one the text is meant for is left alone: nothing is made unless
// it holds every table of `richieste` and none of `estranee`.
TEsitoCompletamento CompletaArchivio(db::Database& database, const QString& ddl,
                                     const QStringList& richieste = {},
                                     const QStringList& estranee = {});

// The schema compiled into the program for one archive: the file <prefisso>.sql and then every
// <prefisso>_<modulo>.sql in name order, one text. Empty when the program holds none.
QString TestoSchemaArchivio(const QString& prefisso);

// The schema files of one archive in the order they run: "principale" gives principale.sql and
// then every principale_<modulo>.sql in name order. Only the files the program holds.
QStringList SchemiArchivio(const QString& prefisso);

// Text of one schema file compiled into the program ("utenti.sql", "principale.sql", ...).
// Throws db::Error when the program does not hold it.
QString TestoSchema(const QString& nome);

// A company's main archive completed from the program's schema (prefix "principale"), as the
// library opens it. Only an archive with the settings table (TABX) and without the accounting
// program's journal (PNOTAMOV) is taken for one: a parameter naming the accounting program's
// archive, or any other, leaves it untouched. Never throws: a failure is written to the user's
// Errore.sql and to the log, and the opening goes on.
TEsitoCompletamento CompletaArchivioPrincipale(db::Database& database, int numeroUtente);

} // namespace core
