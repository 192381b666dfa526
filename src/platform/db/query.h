#pragma once

#include "platform/db/field.h"

#include <QStringList>
#include <QVariant>

#include <memory>

namespace db {

class Database;
class Transaction;

// A statement with its SQL held as lines, parameters written :NAME (case-insensitive, bound by
// name, the same name may stand several times), cursor or execution.
class Query
{
public:
    explicit Query(Database& db);
    Query(Database& db, Transaction& tr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Database& database() const { return *db_; }
    void setTransaction(Transaction& tr);
    Transaction& transaction() const;

    // SQL text, one clause a line. Changing it closes the query and forgets the statement.
    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void addSql(const QString& line);
    void clearSql();
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    // With parameter checking off, :NAME stays in the text as it is (PSQL blocks use it for
    // their own variables) and the statement takes no parameters.
    void setParamCheck(bool on);
    bool paramCheck() const { return paramCheck_; }

    void prepare();
    bool prepared() const;
    // True when the archive prepares the text as one plain SELECT (not a SELECT ... WITH LOCK,
    // not an EXECUTE BLOCK or any statement that writes). Prepares it.
    bool isPlainSelect();

    // Parameters. Values are kept until the SQL changes; setting them on an open query takes
    // effect at the next open or execute.
    int paramCount();
    bool hasParam(const QString& name);
    void setNull(const QString& name);
    void setValue(const QString& name, const QVariant& value); // null QVariant -> NULL
    void setString(const QString& name, const QString& v) { setValue(name, v); }
    void setInt(const QString& name, qint64 v) { setValue(name, v); }
    void setDouble(const QString& name, double v) { setValue(name, v); }
    void setDate(const QString& name, const QDate& v) { setValue(name, v); }
    void setDateTime(const QString& name, const QDateTime& v) { setValue(name, v); }
    void clearParams();

    // Cursor: open() runs the statement and stands on the first row (eof() when none).
    void open();
    bool isOpen() const;
    bool eof() const;
    void next();
    void close();
    // Closes and opens again with the same parameters.
    void reopen();

    // Runs a statement that returns no cursor (insert, update, delete, DDL, execute procedure);
    // a RETURNING clause's values are then readable as fields.
    void execute();
    qint64 rowsAffected() const { return rowsAffected_; }

    int fieldCount() const;
    QString fieldName(int i) const;
    // Where an output column comes from, as the prepared statement describes it: the table
    // (or view) and that table's column; both empty for an expression.
    QString fieldRelation(int i) const;
    QString fieldSource(int i) const;
    // How the archive will read the prepared statement's rows ("PLAN (T ORDER IDX)").
    QString plan();
    // Index of a field by name (case-insensitive), -1 when none.
    int fieldIndex(const QString& name) const;
    // Throws db::Error when there is no such field.
    Field field(const QString& name) const;
    Field field(int i) const { return Field(this, i); }

private:
    friend class Field;
    friend class RowStore;
    friend class Database;
    friend class Transaction;
    struct Impl;
    void releaseStatement();
    void closeCursorOnly();
    Database* db_;
    Transaction* tr_ = nullptr;
    QStringList sql_;
    bool paramCheck_ = true;
    qint64 rowsAffected_ = 0;
    std::unique_ptr<Impl> d;
};

} // namespace db
