/*
 * Answers questions about an archive's structure from the engine's RDB$ system tables, and vets
 * names that callers receive as text. The isKnown checks first test the shape of a name, then fold
 * it to upper case and look it up; the require variants throw where their check answers false.
 * Lookups run in the caller's transaction, starting it if needed and leaving its end to the
 * caller, and pass the searched names as parameters.
 */
#include "platform/db/catalogue.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace db {

// Accepts 1 to 63 ASCII characters, the first a letter: "A$1" passes, while "1A", "_A" and "A B"
// do not.
bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    if (!name[0].isLetter() || name[0].unicode() > 127)
        return false;
    for (QChar c : name) {
        // Tested before isLetterOrNumber, which also accepts letters and digits of other scripts.
        if (c.unicode() > 127)
            return false;
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    }
    return true;
}

void requirePlainIdentifier(const QString& name)
{
    if (!isPlainIdentifier(name))
        throw Error(QStringLiteral("Nome non valido: ") + name);
}

// Makes a delimited identifier from text of whatever shape: inner quotes are doubled, so A"B
// becomes "A""B" and cannot end the name early. Case is kept, and counts once quoted.
QString quotedIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

namespace {

// `table` and `column` become part of the SQL text, so they must stay constants of this code;
// `name` is bound. COUNT gives a row even with no match, hence no eof test.
bool catalogueHas(Database& db, Transaction& tr, const char* table, const char* column,
                  const QString& name)
{
    tr.ensureStarted();
    Query q(db, tr);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM %1").arg(table),
                         QStringLiteral("WHERE %1 = :NOME").arg(column)});
    q.setValue(QStringLiteral("NOME"), name);
    q.open();
    return q.field(0).asInt64() > 0;
}

} // namespace

// Compares the name as given, without folding its case, and counts views and system tables too.
bool tableExists(Database& db, Transaction& tr, const QString& name)
{
    return catalogueHas(db, tr, "RDB$RELATIONS", "RDB$RELATION_NAME", name);
}

bool generatorExists(Database& db, Transaction& tr, const QString& name)
{
    return catalogueHas(db, tr, "RDB$GENERATORS", "RDB$GENERATOR_NAME", name);
}

namespace {

// A table or view of the archive's own, not one of the engine's system tables (RDB$, MON$,
// SEC$ ...): those describe the archive and its users and are never named by a request.
bool isUserRelation(Database& db, Transaction& tr, const QString& name)
{
    tr.ensureStarted();
    Query q(db, tr);
    // A null system flag counts as 0, that is, as a relation of the archive's own.
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"),
                         QStringLiteral("WHERE RDB$RELATION_NAME = :NOME"),
                         QStringLiteral("AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")});
    q.setValue(QStringLiteral("NOME"), name);
    q.open();
    return q.field(0).asInt64() > 0;
}

} // namespace

bool isKnownTable(Database& db, Transaction& tr, const QString& name)
{
    // The shape test comes first, so a malformed name costs no query. Folding lets "clienti" find
    // CLIENTI, but a table created with a quoted lower-case name is not found.
    return isPlainIdentifier(name) && isUserRelation(db, tr, name.toUpper());
}

void requireKnownTable(Database& db, Transaction& tr, const QString& name)
{
    if (!isKnownTable(db, tr, name))
        throw Error(QStringLiteral("Tabella inesistente: ") + name);
}

bool isKnownGenerator(Database& db, Transaction& tr, const QString& name)
{
    // Unlike the table check, this one does not filter on the system flag.
    return isPlainIdentifier(name) && generatorExists(db, tr, name.toUpper());
}

bool isKnownColumn(Database& db, Transaction& tr, const QString& table, const QString& column)
{
    // The relation check also makes columns of system tables answer false.
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column) ||
        !isUserRelation(db, tr, table.toUpper()))
        return false;
    tr.ensureStarted();
    Query q(db, tr);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS"),
                         QStringLiteral("WHERE RDB$RELATION_NAME = :TABELLA"),
                         QStringLiteral("AND RDB$FIELD_NAME = :COLONNA")});
    q.setValue(QStringLiteral("TABELLA"), table.toUpper());
    q.setValue(QStringLiteral("COLONNA"), column.toUpper());
    q.open();
    return q.field(0).asInt64() > 0;
}

// Length in characters, not bytes. A column keeps its type in the RDB$FIELDS row that its field
// source names, hence the join. No row, and so 0, means a missing table or column, or a type
// outside the two listed.
int columnCharLength(Database& db, Transaction& tr, const QString& table, const QString& column)
{
    tr.ensureStarted();
    Query q(db, tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF"),
                    QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
                    QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELLA"),
                    QStringLiteral("AND RF.RDB$FIELD_NAME = :COLONNA"),
                    QStringLiteral("AND F.RDB$FIELD_TYPE IN (14, 37)")});
    q.setValue(QStringLiteral("TABELLA"), table.toUpper());
    q.setValue(QStringLiteral("COLONNA"), column.toUpper());
    q.open();
    return q.eof() ? 0 : q.field(0).asInt();
}

// Columns come in key order, which matters for a composite key; a table without a primary key
// gives an empty list. TRIM drops the blanks that pad names in the system tables.
QStringList primaryKeyColumns(Database& db, Transaction& tr, const QString& table)
{
    tr.ensureStarted();
    Query q(db, tr);
    q.setSql(QStringList{
        QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C"),
        QStringLiteral("JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"),
        QStringLiteral("WHERE C.RDB$RELATION_NAME = :TABELLA"),
        QStringLiteral("AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        QStringLiteral("ORDER BY S.RDB$FIELD_POSITION")});
    q.setValue(QStringLiteral("TABELLA"), table.toUpper());
    QStringList colonne;
    for (q.open(); !q.eof(); q.next())
        colonne << q.field(0).asString();
    return colonne;
}

} // namespace db
