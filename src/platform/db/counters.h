#pragma once

#include <QtGlobal>

namespace db {

// What this process has asked of the archives since it started: transactions begun,
// statements prepared, statements run (cursors opened and executions). Tests compare two
// readings to see what an operation costs the archive; nothing else depends on them.
struct Counters
{
    quint64 transactions = 0;
    quint64 prepares = 0;
    quint64 statements = 0;

    Counters operator-(const Counters& before) const
    {
        return {transactions - before.transactions, prepares - before.prepares,
                statements - before.statements};
    }
};

Counters counters();

namespace detail {
void countTransaction();
void countPrepare();
void countStatement();
} // namespace detail

} // namespace db
