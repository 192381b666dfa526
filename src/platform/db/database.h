#pragma once

#include <QString>

#include <memory>

namespace db {

class Transaction;
class Query;
class Field;

// How the engine writes a database's pages. Forced: every page reaches the disk before the
// engine goes on, so that a crash loses no committed work; a new database has it and a live
// archive keeps it. Buffered: the system's cache decides when; for filling a new database from
// its schema, whose half-made file is thrown away anyway when the filling fails.
enum class Writes { Forced, Buffered };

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
    // Attaches and sets the database's write mode, which the file keeps from then on (its
    // owner or SYSDBA may change it).
    void attach(const QString& user, const QString& password, Writes writes);
    // Creates `name()` (dialect 3, default character set UTF8) and stays attached.
    void create(const QString& user, const QString& password, int pageSize = 4096,
                Writes writes = Writes::Forced);
    // Ends every transaction (rollback), frees every statement and detaches. Harmless when
    // not connected.
    void detach();
    // Drops the database file (attached); used by tests.
    void drop();
    bool connected() const;
    // The write mode of the attached database, as the engine reports it.
    Writes writes();

    // The transaction used when a query names none.
    void setDefaultTransaction(Transaction* t) { defaultTransaction_ = t; }
    Transaction* defaultTransaction() const { return defaultTransaction_; }

    // Runs one statement in its own short transaction (DDL of set-up code, tests).
    void executeImmediate(const QString& sql);

private:
    friend class Transaction;
    friend class Query;
    friend class Field;
    struct Impl;
    void open(const QString& user, const QString& password, const Writes* writes);
    QString name_;
    Transaction* defaultTransaction_ = nullptr;
    std::unique_ptr<Impl> d;
};

} // namespace db
