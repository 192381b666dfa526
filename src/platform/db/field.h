#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db {

class Query;

// Kind of a field or parameter.
enum class FieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric, // scaled integer (NUMERIC/DECIMAL)
    Date,
    Time,
    Timestamp,
    Blob, // binary blob
    Memo, // text blob
    Boolean,
};

// One field of the current row of a query. Cheap to copy; valid while the query stays on that
// row.
class Field
{
public:
    Field(const Query* q, int index) : q_(q), i_(index) {}

    bool isNull() const;
    QString name() const;
    FieldType type() const;
    int scale() const;

    // Text of the value: strings as stored, numbers with a point as decimal separator, dates as
    // yyyy-MM-dd; empty for null.
    QString asString() const;
    int asInt() const;
    qint64 asInt64() const;
    double asDouble() const;
    bool asBool() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QVariant asVariant() const;

private:
    // T{} for null; otherwise what `leggi` makes of the field's description and raw bytes.
    template <typename T, typename Leggi> T valore(Leggi leggi) const;

    const Query* q_;
    int i_;
};

} // namespace db
