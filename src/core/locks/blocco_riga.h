#pragma once

// The row lock of the data modules' CheckLock operations: one per locked table, with its own
// snapshot no-wait transaction on the archive. A lock lives exactly as long as that
// transaction: every call ends the previous one first, so it holds at most one row.

#include "core/locks/record_locker.h"
#include "platform/db/db.h"

namespace core {

class TBloccoRiga
{
public:
    // `chiave` is the key column; table and column must exist in the archive (they are
    // checked before they reach the statement text).
    TBloccoRiga(db::Database& database, const QString& tabella, const QString& chiave);
    TBloccoRiga(const TBloccoRiga&) = delete;
    TBloccoRiga& operator=(const TBloccoRiga&) = delete;

    // With `blocca` true: ends the previous lock and locks the row whose key equals `valore`;
    // false when another operator holds the row, it changed since, or anything else fails.
    // A value that matches no row answers true and locks nothing. With `blocca` false: ends
    // the lock; true.
    bool Blocca(const QVariant& valore, bool blocca);

    db::Transaction& Transazione() { return transazione_; }

private:
    db::Transaction transazione_;
    TDBRecordLocker locker_;
    QString chiave_;
};

} // namespace core
