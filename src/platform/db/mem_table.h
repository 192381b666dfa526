#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {

// An in-memory table: typed columns, rows, a current row, locate, sort and filter. Stands in
// for the toolkit's memory datasets.
class MemTable
{
public:
    enum class Type {
        AutoInc,
        String,
        SmallInt,
        Integer,
        BigInt,
        Double,
        Date,
        DateTime,
        Memo,
        Boolean
    };
    struct Column
    {
        QString name;
        Type type;
        int size; // characters, for strings
    };

    void addColumn(const QString& name, Type type, int size = 0);
    const std::vector<Column>& columns() const { return columns_; }
    // Index of a column (case-insensitive), -1 when none.
    int columnIndex(const QString& name) const;

    void open();
    void close(); // forgets the rows
    bool isOpen() const { return open_; }
    void clear(); // removes every row, keeps the table open

    // Rows seen through the filter, in the current order.
    int rowCount() const { return static_cast<int>(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const { return cur_; } // 0-based position in the view, -1 when none
    bool setRecNo(int i);
    void first();
    void next();
    bool eof() const { return cur_ < 0 || cur_ >= rowCount(); }

    // Appends a row and makes it current (auto-increment columns get their next number).
    void append();
    // Removes the current row; the next one becomes current.
    void remove();

    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    // A value of any row seen through the filter, without moving the current row.
    QVariant valueAt(int row, int column) const;
    QString text(const QString& column) const { return value(column).toString(); }
    // Sets a value of the current row; the value is converted to the column's type (an empty
    // text clears a numeric or date column). Strings longer than the column are cut.
    void setValue(const QString& column, const QVariant& v);
    void setValue(int column, const QVariant& v);

    // Makes the first matching row current; `caseInsensitive` compares texts without case.
    bool locate(const QStringList& columns, const QVariantList& values,
                bool caseInsensitive = false);
    // Orders the rows by the given columns (each ascending unless its flag says descending).
    void sort(const QStringList& columns, const std::vector<bool>& descending = {},
              bool caseInsensitive = false);
    // Keeps only the rows the predicate accepts (it reads values by column index);
    // an empty function removes the filter.
    void setFilter(std::function<bool(const std::vector<QVariant>&)> accept);

private:
    QVariant convert(int column, const QVariant& v) const;
    void rebuildView();
    std::vector<Column> columns_;
    std::vector<std::vector<QVariant>> rows_;
    std::vector<int> view_; // indexes into rows_
    std::function<bool(const std::vector<QVariant>&)> filter_;
    int cur_ = -1;
    qint64 nextAuto_ = 1;
    bool open_ = false;
};

} // namespace db
