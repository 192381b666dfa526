#pragma once

#include <QVariant>

#include <memory>

namespace db {

class Query;

// Rows read from a query, kept packed as the archive sent them: a value becomes a QVariant only
// when it is read. A list of a hundred thousand rows then costs a copy of their bytes, and the
// values nobody looks at are never converted (a timestamp, for one, asks for the local time
// zone each time it is made). A value reads as Field::asVariant reads it on the query's row.
// Blobs are read at once, since their ids mean nothing once the transaction ends.
//
// Reading a value is not safe from two threads at once: the store remembers where the values of
// the row read last lie, since a row's values are mostly read together.
class RowStore
{
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Forgets every row and takes the columns of `query`, which must be prepared.
    void reset(const Query& query);
    // Forgets rows and columns.
    void clear();
    // Appends the row `query` stands on; it must have the columns given to reset().
    void append(const Query& query);

    int rowCount() const;
    int fieldCount() const;
    // Null past the rows or the columns.
    QVariant value(int row, int field) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
