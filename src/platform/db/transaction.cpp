/*
 * Turns transaction options into a parameter block and drives a Firebird transaction through its
 * start, commit and rollback. The items are kept between starts, so one object can be started
 * again after it ends; whether it is active is read from the interface handle alone. Each object
 * is also listed in its Database from construction to destruction, and moves to the other list
 * when the database changes. Commit and rollback close the open cursors first, while the retaining
 * forms leave them and the transaction in place.
 */
#include "platform/db/transaction.h"

#include "platform/db/counters.h"
#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"
#include "platform/db/error.h"

#include <algorithm>
#include <cstdint>

using namespace Firebird;

namespace db {

using detail::guarded;

std::vector<unsigned char> TransactionOptions::items() const
{
    std::vector<unsigned char> out;
    switch (isolation) {
    case Isolation::Concurrency:
        out.push_back(TpbConcurrency);
        break;
    case Isolation::Consistency:
        out.push_back(TpbConsistency);
        break;
    case Isolation::ReadCommitted:
        // With the record version item a reader gets the last committed version of a row that
        // another transaction has changed but not yet committed, instead of waiting for it.
        out.push_back(TpbReadCommitted);
        out.push_back(TpbRecVersion);
        break;
    }
    out.push_back(wait ? TpbWait : TpbNowait);
    if (access != Access::Unstated)
        out.push_back(access == Access::ReadOnly ? TpbRead : TpbWrite);
    // The time-out goes with waiting only, and zero or less writes no item. waitAtMost(300) gives
    // 15, 17, 6, 9, then 21, 4, 44, 1, 0, 0, as 300 is 1 * 256 + 44.
    if (wait && lockTimeout > 0) {
        const auto t = static_cast<std::uint32_t>(lockTimeout);
        out.insert(out.end(), {TpbLockTimeout, 4, static_cast<unsigned char>(t & 0xff),
                               static_cast<unsigned char>((t >> 8) & 0xff),
                               static_cast<unsigned char>((t >> 16) & 0xff),
                               static_cast<unsigned char>((t >> 24) & 0xff)});
    }
    return out;
}

Transaction::Transaction(Database& db, const TransactionOptions& options)
    : db_(&db), items_(options.items()), d(std::make_unique<Impl>())
{
    db_->d->transactions.push_back(this);
}

Transaction::~Transaction()
{
    if (db_) {
        if (active()) {
            // An exception leaving a destructor would end the program, so a failed rollback is
            // dropped and the object still leaves the database's list.
            try {
                rollback();
            } catch (const Error&) {
            }
        }
        auto& v = db_->d->transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Transaction::setDatabase(Database& db)
{
    if (&db == db_)
        return;
    // Uncommitted work is rolled back, not committed. This comes before the lists change: if it
    // throws, the object is still listed under its old database.
    if (active())
        rollback();
    if (db_) {
        auto& v = db_->d->transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    db_ = &db;
    db_->d->transactions.push_back(this);
}

QStringList Transaction::params() const
{
    // clang-format off
    static const char* const names[] = {
        "",           "consistency",  "concurrency",   "shared",        "protected",
        "exclusive",  "wait",         "nowait",        "read",          "write",
        "lock_read",  "lock_write",   "verb_time",     "commit_time",   "ignore_limbo",
        "read_committed", "autocommit", "rec_version", "no_rec_version", "restart_requests",
        "no_auto_undo"};
    // clang-format on
    QStringList out;
    for (size_t k = 0; k < items_.size(); ++k) {
        const unsigned char i = items_[k];
        // The item's number is its index in names. Numbers outside the table, other than the
        // time-out, give no line.
        if (i >= 1 && i <= 20) {
            out << QStringLiteral("isc_tpb_") + QLatin1String(names[i]);
        } else if (i == TpbLockTimeout && k + 1 < items_.size()) {
            // The time-out's value bytes are no items of their own.
            out << QStringLiteral("isc_tpb_lock_timeout");
            // For 21, 4, 44, 1, 0, 0 from index 0, k becomes 5 and the loop's own step makes it 6.
            // Without the skip the byte 1 would be listed as consistency.
            k += 1 + items_[k + 1];
        }
    }
    return out;
}

void Transaction::start()
{
    if (!db_ || !db_->connected())
        throw Error(QStringLiteral("Database non connesso"));
    if (active())
        throw Error(QStringLiteral("Transazione già attiva"));
    std::vector<unsigned char> tpb;
    // The version byte must lead the block. With no items there is no block at all, and the server
    // applies its defaults.
    if (!items_.empty()) {
        tpb.push_back(isc_tpb_version3);
        tpb.insert(tpb.end(), items_.begin(), items_.end());
    }
    // Counted before the server is asked, so a start that fails counts as well.
    detail::countTransaction();
    d->tra.reset(guarded([&](ThrowStatusWrapper& st) {
        return db_->d->att->startTransaction(&st, static_cast<unsigned>(tpb.size()),
                                             tpb.empty() ? nullptr : tpb.data());
    }));
}

bool Transaction::active() const
{
    return static_cast<bool>(d->tra);
}

// After a commit or rollback this begins a new transaction with the items set by then.
void Transaction::ensureStarted()
{
    if (!active())
        start();
}

void Transaction::closeCursors()
{
    // The loop walks a copy, so a change to d->cursors while a query closes cannot upset it.
    auto cursors = d->cursors;
    for (Query* q : cursors)
        q->closeCursorOnly();
    d->cursors.clear();
}

void Transaction::commit()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    // The cursors stay closed even if the commit then fails and the transaction remains active.
    closeCursors();
    // A failed commit leaves the transaction active: the caller may still roll it back.
    d->tra.end([](ITransaction* t) { guarded([&](ThrowStatusWrapper& st) { t->commit(&st); }); });
}

void Transaction::rollback()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    closeCursors();
    // A failed rollback still ends the transaction here: the holder gives the interface back.
    detail::Handle<ITransaction> t = std::move(d->tra);
    t.end([](ITransaction* p) { guarded([&](ThrowStatusWrapper& st) { p->rollback(&st); }); });
}

void Transaction::commitRetaining()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    // The handle is kept, so active() stays true and no new start is needed.
    guarded([&](ThrowStatusWrapper& st) { d->tra->commitRetaining(&st); });
}

void Transaction::rollbackRetaining()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    // Undoes the work but keeps the handle; a later commit or rollback must still end the
    // transaction.
    guarded([&](ThrowStatusWrapper& st) { d->tra->rollbackRetaining(&st); });
}

} // namespace db
