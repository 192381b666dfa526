/*
 * Keeps a table in memory, with typed columns and a cursor. Rows stay in rows_ in the order they
 * were added, while view_ lists the indexes of the rows to show, and cur_ is a position in view_,
 * not in rows_. Cells are reached through both steps, so removing a row must mend view_ too.
 * Values are converted to their column's type as they are set. Rebuilding the view applies the
 * filter, drops any sort and moves the cursor to the first row.
 */
#include "platform/db/mem_table.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace db {

void MemTable::addColumn(const QString& name, Type type, int size)
{
    columns_.push_back({name, type, size});
    // Rows already present get an empty cell, which keeps them as long as columns_; the index
    // checks rely on that.
    for (auto& r : rows_)
        r.emplace_back();
}

int MemTable::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void MemTable::open()
{
    open_ = true;
    rebuildView();
}

void MemTable::close()
{
    open_ = false;
    rows_.clear();
    view_.clear();
    cur_ = -1;
}

void MemTable::clear()
{
    // Unlike close, this leaves the table open. Neither resets nextAuto_, so numbering goes on
    // from where it was.
    rows_.clear();
    view_.clear();
    cur_ = -1;
}

bool MemTable::setRecNo(int i)
{
    if (i < 0 || i >= rowCount())
        return false;
    cur_ = i;
    return true;
}

void MemTable::first()
{
    cur_ = view_.empty() ? -1 : 0;
}

void MemTable::next()
{
    // Can step one past the last row and stops there: over three rows the cursor goes 0, 1, 2 and
    // rests at 3.
    if (cur_ >= 0 && cur_ < rowCount())
        ++cur_;
}

void MemTable::append()
{
    if (!open_)
        open();
    std::vector<QVariant> row(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].type == Type::AutoInc)
            row[i] = nextAuto_;
    }
    ++nextAuto_;
    rows_.push_back(std::move(row));
    // A new row shows even under a filter until the view is rebuilt, like a dataset's insert.
    view_.push_back(static_cast<int>(rows_.size()) - 1);
    cur_ = rowCount() - 1;
}

void MemTable::remove()
{
    if (eof())
        return;
    const int idx = view_[static_cast<size_t>(cur_)];
    rows_.erase(rows_.begin() + idx);
    view_.erase(view_.begin() + cur_);
    // Rows after the erased one moved down by one. With view_ 4, 2, 0 and row 2 removed, 4, 0
    // becomes 3, 0. The view may be sorted, so every entry is checked.
    for (int& v : view_) {
        if (v > idx)
            --v;
    }
    // Otherwise the cursor keeps its position and so stands on the following row. After the last
    // row it steps back, to -1 when none remain.
    if (cur_ >= rowCount())
        cur_ = rowCount() - 1;
}

QVariant MemTable::value(int column) const
{
    if (eof() || column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    return rows_[static_cast<size_t>(view_[static_cast<size_t>(cur_)])]
                [static_cast<size_t>(column)];
}

QVariant MemTable::valueAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    return rows_[static_cast<size_t>(view_[static_cast<size_t>(row)])]
                [static_cast<size_t>(column)];
}

QVariant MemTable::value(const QString& column) const
{
    return value(columnIndex(column));
}

QVariant MemTable::convert(int column, const QVariant& v) const
{
    const Column& c = columns_[static_cast<size_t>(column)];
    if (v.isNull())
        return {};
    const bool emptyText = v.typeId() == QMetaType::QString && v.toString().isEmpty();
    switch (c.type) {
    case Type::String: {
        QString s = v.toString();
        if (c.size > 0 && s.size() > c.size)
            s.truncate(c.size);
        return s;
    }
    case Type::Memo:
        return v.toString();
    case Type::AutoInc:
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt: {
        if (emptyText)
            return {};
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        // Text that is no whole number, "12.5" included, is stored as null, not as 0.
        return ok ? QVariant(n) : QVariant();
    }
    case Type::Double: {
        if (emptyText)
            return {};
        bool ok = false;
        double x = v.toDouble(&ok);
        // A second try accepts a decimal comma: "12,5" fails above and gives 12.5 here.
        if (!ok && v.typeId() == QMetaType::QString)
            x = v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(x) : QVariant();
    }
    case Type::Date: {
        if (emptyText)
            return {};
        if (v.typeId() == QMetaType::QString) {
            // Day first: "3/5/2024" is 3 May, and a text in another form, such as 2024-05-03,
            // becomes null.
            const QDate d = QDate::fromString(v.toString(), QStringLiteral("d/M/yyyy"));
            return d.isValid() ? QVariant(d) : QVariant();
        }
        return v.toDate();
    }
    case Type::DateTime:
        return emptyText ? QVariant() : QVariant(v.toDateTime());
    case Type::Boolean:
        // Empty text becomes false here, not null as in the number and date cases.
        return v.toBool();
    }
    return v;
}

void MemTable::setValue(int column, const QVariant& v)
{
    if (eof() || column < 0 || column >= static_cast<int>(columns_.size()))
        return;
    // The view is not rebuilt, so the row keeps its place even if the new value fails the filter
    // or breaks the sort.
    rows_[static_cast<size_t>(view_[static_cast<size_t>(cur_)])][static_cast<size_t>(column)] =
        convert(column, v);
}

void MemTable::setValue(const QString& column, const QVariant& v)
{
    setValue(columnIndex(column), v);
}

bool MemTable::locate(const QStringList& columns, const QVariantList& values, bool caseInsensitive)
{
    std::vector<int> idx;
    for (const QString& c : columns)
        idx.push_back(columnIndex(c));
    for (int i = 0; i < rowCount(); ++i) {
        const auto& row = rows_[static_cast<size_t>(view_[static_cast<size_t>(i)])];
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            // An unknown column name makes every row fail, so the search finds nothing and the
            // cursor stays put.
            if (idx[k] < 0) {
                match = false;
                break;
            }
            const QVariant& have = row[static_cast<size_t>(idx[k])];
            const QVariant want = k < static_cast<size_t>(values.size()) ? values[k] : QVariant();
            if (have.isNull() || want.isNull()) {
                // A null cell is found by null or by empty text, but a stored empty text is not
                // found by null.
                match = have.isNull() && (want.isNull() || want.toString().isEmpty());
            } else {
                // Compared as text, so a stored integer 7 is found by "7" as well as by 7.
                match = have.toString().compare(want.toString(), caseInsensitive
                                                                     ? Qt::CaseInsensitive
                                                                     : Qt::CaseSensitive) == 0;
            }
        }
        if (match) {
            cur_ = i;
            return true;
        }
    }
    return false;
}

void MemTable::sort(const QStringList& columns, const std::vector<bool>& descending,
                    bool caseInsensitive)
{
    std::vector<int> idx;
    for (const QString& c : columns)
        idx.push_back(columnIndex(c));
    // Reorders view_ alone; rows_ stays put, so the indexes remain good. The sort is stable: ties
    // keep their former order.
    std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
        for (size_t k = 0; k < idx.size(); ++k) {
            if (idx[k] < 0)
                continue;
            const QVariant& va = rows_[static_cast<size_t>(a)][static_cast<size_t>(idx[k])];
            const QVariant& vb = rows_[static_cast<size_t>(b)][static_cast<size_t>(idx[k])];
            bool less = false;
            if (caseInsensitive && va.typeId() == QMetaType::QString &&
                vb.typeId() == QMetaType::QString) {
                const int c = va.toString().compare(vb.toString(), Qt::CaseInsensitive);
                if (c == 0)
                    continue;
                less = c < 0;
            } else {
                const auto c = QVariant::compare(va, vb);
                if (c == QPartialOrdering::Equivalent || c == QPartialOrdering::Unordered)
                    continue;
                less = c == QPartialOrdering::Less;
            }
            // Equal values were skipped above, so negating less means greater; otherwise two equal
            // rows would each claim to come first, which std::stable_sort forbids. Columns past
            // the end of `descending` sort ascending.
            const bool desc = k < descending.size() && descending[k];
            return desc ? !less : less;
        }
        return false;
    });
    first();
}

void MemTable::setFilter(std::function<bool(const std::vector<QVariant>&)> accept)
{
    filter_ = std::move(accept);
    rebuildView();
}

void MemTable::rebuildView()
{
    view_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!filter_ || filter_(rows_[i]))
            view_.push_back(static_cast<int>(i));
    }
    first();
}

} // namespace db
