#pragma once

#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Database;
class Query;
class Field;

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
    // Followed by a length byte and the time-out in seconds, little-endian.
    TpbLockTimeout = 21,
};

// How a transaction is begun. Every transaction of the system uses one of the named options
// below; the fields say what each of them is made of.
struct TransactionOptions
{
    enum class Isolation { Concurrency, ReadCommitted, Consistency };
    // Unstated leaves the access to the server's default (read-write) and writes no item.
    enum class Access { Unstated, ReadWrite, ReadOnly };
    Isolation isolation = Isolation::Concurrency;
    bool wait = true;
    Access access = Access::ReadWrite;
    // With wait: how many seconds a statement waits for a row another transaction holds
    // before it fails with a lock conflict; 0 waits as long as it takes.
    int lockTimeout = 0;

    // The parameter block items of these options.
    std::vector<unsigned char> items() const;

    // A short read that sees what the other operators have committed and holds nothing: read
    // committed, read only. Lists, look-ups and checks read in a transaction of their own
    // with these.
    static TransactionOptions readOnly()
    {
        return {Isolation::ReadCommitted, true, Access::ReadOnly};
    }
    // A read of several statements that must agree with one another (a print's header and row
    // tables): one snapshot, read only.
    static TransactionOptions readOnlySnapshot()
    {
        return {Isolation::Concurrency, true, Access::ReadOnly};
    }
    // "isc_tpb_concurrency" + "isc_tpb_nowait" and nothing else: the lock transactions of the
    // system, so that a second operator's attempt on a held row fails at once.
    static TransactionOptions lock() { return {Isolation::Concurrency, false, Access::Unstated}; }
    // What the server begins when asked for nothing (concurrency, wait, read-write): the
    // writes that wait their turn, the setup of archives.
    static TransactionOptions main() { return {Isolation::Concurrency, true, Access::ReadWrite}; }
    // Read committed, waiting at most `seconds` for a row another transaction holds.
    static TransactionOptions waitAtMost(int seconds)
    {
        return {Isolation::ReadCommitted, true, Access::ReadWrite, seconds};
    }
};

// A transaction on one database. Not started until start() (or a query needs it). Ending it
// (commit or rollback, not retaining) closes the cursors opened in it.
class Transaction
{
public:
    // Every transaction names its options: there is no default, so that a read never runs
    // read-write by omission.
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

private:
    friend class Database;
    friend class Query;
    friend class Field;
    struct Impl;
    void closeCursors();
    Database* db_;
    std::vector<unsigned char> items_;
    std::unique_ptr<Impl> d;
};

} // namespace db
