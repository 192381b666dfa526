#pragma once

#include <QString>

#include <memory>

namespace db {

class Transaction;
class Query;
class Field;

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

private:
    friend class Transaction;
    friend class Query;
    friend class Field;
    struct Impl;
    QString name_;
    Transaction* defaultTransaction_ = nullptr;
    std::unique_ptr<Impl> d;
};

} // namespace db
