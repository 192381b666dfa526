#include "platform/db/counters.h"

#include <atomic>

namespace db {

namespace {
std::atomic<quint64> transactions{0};
std::atomic<quint64> prepares{0};
std::atomic<quint64> statements{0};
} // namespace

Counters counters()
{
    return {transactions.load(std::memory_order_relaxed), prepares.load(std::memory_order_relaxed),
            statements.load(std::memory_order_relaxed)};
}

namespace detail {

void countTransaction()
{
    transactions.fetch_add(1, std::memory_order_relaxed);
}

void countPrepare()
{
    prepares.fetch_add(1, std::memory_order_relaxed);
}

void countStatement()
{
    statements.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

} // namespace db
