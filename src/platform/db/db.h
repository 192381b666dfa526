#pragma once

// Firebird access layer: one attachment (Database), any number of transactions on it, queries
// with their SQL held as lines and every value bound as a parameter. Only the .cpp files of
// this folder see the Firebird headers.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

// Error of the database: the whole status vector and its formatted text.
class Error : public std::runtime_error
{
public:
    Error(const QString& text, std::vector<intptr_t> status = {});

    const QString& text() const { return text_; }
    const std::vector<intptr_t>& status() const { return status_; }
    // True when the vector holds the given ISC error code anywhere.
    bool hasCode(intptr_t code) const;
    // Lock conflict, update conflict, deadlock or concurrent transaction: another operator holds
    // the row.
    bool isLockConflict() const;

private:
    QString text_;
    std::vector<intptr_t> status_;
};

class Transaction;
class Query;

// One attachment to a Firebird database. A plain path opens the file in-process through the
// embedded engine; "server:path" or "server:alias" goes through a server.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }

    // Attaches `name()` with the given login. The connection character set is UTF8.
    void attach(const QString& user, const QString& password);
    // Creates `name()` (dialect 3, default character set UTF8) and stays attached.
    void create(const QString& user, const QString& password, int pageSize = 4096);
    // Ends every transaction (rollback), frees every statement and detaches. Harmless when
    // not connected.
    void detach();
    // Drops the database file (attached); used by tests.
    void drop();
    bool connected() const;

    // The transaction used when a query names none.
    void setDefaultTransaction(Transaction* t) { defaultTransaction_ = t; }
    Transaction* defaultTransaction() const { return defaultTransaction_; }

    // Runs one statement in its own short transaction (DDL of set-up code, tests).
    void executeImmediate(const QString& sql);

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    friend class Transaction;
    friend class Query;
    QString name_;
    Transaction* defaultTransaction_ = nullptr;
    std::unique_ptr<Impl> d;
};

// Items of a transaction parameter block, numbered as the Firebird client numbers them.
enum TpbItem : unsigned char {
    TpbConsistency = 1,
    TpbConcurrency = 2,
    TpbShared = 3,
    TpbProtected = 4,
    TpbExclusive = 5,
    TpbWait = 6,
    TpbNowait = 7,
    TpbRead = 8,
    TpbWrite = 9,
    TpbLockRead = 10,
    TpbLockWrite = 11,
    TpbVerbTime = 12,
    TpbCommitTime = 13,
    TpbIgnoreLimbo = 14,
    TpbReadCommitted = 15,
    TpbAutocommit = 16,
    TpbRecVersion = 17,
    TpbNoRecVersion = 18,
    TpbRestartRequests = 19,
    TpbNoAutoUndo = 20,
};

struct TransactionOptions
{
    enum class Isolation { Concurrency, ReadCommitted, Consistency };
    Isolation isolation = Isolation::Concurrency;
    bool wait = true;
    bool readOnly = false;

    // The parameter block items of these options.
    std::vector<unsigned char> items() const;
    // "isc_tpb_concurrency" + "isc_tpb_nowait": the lock transactions of the system.
    static TransactionOptions nowait() { return {Isolation::Concurrency, false, false}; }
};

// A transaction on one database. Not started until start() (or a query needs it). Ending it
// (commit or rollback, not retaining) closes the cursors opened in it.
class Transaction
{
public:
    explicit Transaction(Database& db);
    Transaction(Database& db, const TransactionOptions& options);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return *db_; }
    // Moves the transaction to another database (ends it first).
    void setDatabase(Database& db);

    // Parameter block as a list of items; empty means the server's default (concurrency,
    // wait, read-write). Takes effect at the next start.
    void setItems(std::vector<unsigned char> items) { items_ = std::move(items); }
    void setOptions(const TransactionOptions& o) { items_ = o.items(); }
    const std::vector<unsigned char>& items() const { return items_; }
    // The parameter lines as the system writes them ("isc_tpb_concurrency", ...).
    QStringList params() const;

    void start();
    bool active() const;
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Starts the transaction unless it is active.
    void ensureStarted();

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    friend class Database;
    friend class Query;
    void closeCursors();
    Database* db_;
    std::vector<unsigned char> items_;
    std::unique_ptr<Impl> d;
};

// Kind of a field or parameter.
enum class FieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric, // scaled integer (NUMERIC/DECIMAL)
    Date,
    Time,
    Timestamp,
    Blob, // binary blob
    Memo, // text blob
    Boolean,
};

// One field of the current row of a query. Cheap to copy; valid while the query stays on that
// row.
class Field
{
public:
    Field(const Query* q, int index) : q_(q), i_(index) {}

    bool isNull() const;
    QString name() const;
    FieldType type() const;
    int scale() const;

    // Text of the value: strings as stored, numbers with a point as decimal separator, dates as
    // yyyy-MM-dd; empty for null.
    QString asString() const;
    int asInt() const;
    qint64 asInt64() const;
    double asDouble() const;
    bool asBool() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QVariant asVariant() const;

private:
    const Query* q_;
    int i_;
};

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
    // Index of a field by name (case-insensitive), -1 when none.
    int fieldIndex(const QString& name) const;
    // Throws db::Error when there is no such field.
    Field field(const QString& name) const;
    Field field(int i) const { return Field(this, i); }

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    friend class Field;
    friend class Database;
    friend class Transaction;
    void releaseStatement();
    void closeCursorOnly();
    Database* db_;
    Transaction* tr_ = nullptr;
    QStringList sql_;
    bool paramCheck_ = true;
    qint64 rowsAffected_ = 0;
    std::unique_ptr<Impl> d;
};

// Runs a script of several statements separated by ";" (SET TERM is understood), each in the
// given transaction, committing after each DDL statement. Comments are skipped.
void runScript(Database& db, const QString& script);
// The statements of a script, as runScript splits it.
QStringList splitScript(const QString& script);

// True when a table (or view) of that name exists; the name is compared as stored (upper case).
bool tableExists(Database& db, Transaction& tr, const QString& name);
bool generatorExists(Database& db, Transaction& tr, const QString& name);
// A valid unquoted SQL identifier (letters, digits, _ and $, not starting with a digit).
bool isPlainIdentifier(const QString& name);
// Names that may be written into statement text: plain identifiers the archive really has
// (compared in upper case, as unquoted names are stored). The transaction is started when
// it is not active.
bool isKnownTable(Database& db, Transaction& tr, const QString& name);
bool isKnownGenerator(Database& db, Transaction& tr, const QString& name);
bool isKnownColumn(Database& db, Transaction& tr, const QString& table, const QString& column);

} // namespace db
