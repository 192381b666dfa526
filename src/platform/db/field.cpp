/*
 * Turns the raw bytes of a query's current row into Qt values. The typed Field accessors go
 * through valore, which answers a null or a missing row with an empty value and otherwise hands
 * the column's description and bytes to a reader. The readers in detail switch on the SQL type and
 * for other types may fall back on the text form. Blobs hold just an id in the row, so Field opens
 * them itself in the query's transaction.
 */
#include "platform/db/field.h"

#include "platform/os/codepage.h"

#include "platform/db/database.h"
#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace db {

using detail::decodeDate;
using detail::decodeTime;
using detail::FieldInfo;
using detail::guarded;
using detail::Handle;
using detail::kCharsetOctets;

namespace {

// Copies the bytes instead of casting the pointer, which would break the aliasing and alignment
// rules of C++ on a byte buffer.
template <typename T> T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Gives 1 for n of zero or less; the result fits a qint64 up to n = 18.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

qint64 rawInteger(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_SHORT:
        return load<short>(p);
    case SQL_LONG:
        return load<int32_t>(p);
    case SQL_INT64:
        return load<int64_t>(p);
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A value from its bytes (not null), as the row buffer holds it. Blobs hold only an id to open:
// the Field accessors read them.

namespace detail {

// A scaled integer counts as Numeric whatever its width: 12.50, held as 1250 in a SQL_LONG of
// scale -2, is no Integer.
FieldType typeOf(const FieldInfo& f)
{
    switch (f.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
        return f.scale ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG:
        return f.scale ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
        return f.scale ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
        return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_BLOB:
        return f.subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

// Declared ahead because stringOf and these readers call each other. The calls end, since stringOf
// asks a reader just for types that reader decodes itself.
QDate dateOf(const FieldInfo& f, const unsigned char* p);
QTime timeOf(const FieldInfo& f, const unsigned char* p);
QDateTime dateTimeOf(const FieldInfo& f, const unsigned char* p);

QString stringOf(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_VARYING: {
        // A varying text starts with its length in two bytes. Octets go through Latin-1, which
        // maps each byte to one character, so none is lost to failed UTF-8 decoding.
        const unsigned short len = load<unsigned short>(p);
        const char* s = reinterpret_cast<const char*>(p + 2);
        return f.charset == kCharsetOctets ? QString::fromLatin1(s, len)
                                           : QString::fromUtf8(s, len);
    }
    case SQL_TEXT: {
        // CHAR columns come padded with blanks to their byte length: the padding is not data.
        const char* s = reinterpret_cast<const char*>(p);
        int len = static_cast<int>(f.length);
        if (f.charset != kCharsetOctets) {
            // Blanks that were stored on purpose at the end go as well, since they look the same
            // as the padding. Octets keep their full length, as a final 0x20 may be data.
            while (len > 0 && s[len - 1] == ' ')
                --len;
            return QString::fromUtf8(s, len);
        }
        return QString::fromLatin1(s, len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(f, p);
        if (f.scale >= 0)
            return QString::number(raw * pow10(f.scale));
        const qint64 div = pow10(-f.scale);
        const qint64 whole = raw / div;
        const qint64 frac = raw % div;
        // The sign comes from raw, as whole loses it below one: -5 at scale -2 gives whole 0 and
        // frac -5, hence "-0.05". Without padding to the scale's width it would read "-0.5".
        QString s = QString::number(std::abs(whole));
        if (raw < 0)
            s.prepend(QLatin1Char('-'));
        return s + QLatin1Char('.') +
               QStringLiteral("%1").arg(std::abs(frac), -f.scale, 10, QLatin1Char('0'));
    }
    case SQL_FLOAT:
        return QString::number(static_cast<double>(load<float>(p)), 'g', 7);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Fifteen digits hide binary rounding noise: the sum of 0.1 and 0.2 reads 0.3.
        return QString::number(load<double>(p), 'g', 15);
    case SQL_TYPE_DATE:
        return dateOf(f, p).toString(Qt::ISODate);
    case SQL_TYPE_TIME:
        return timeOf(f, p).toString(QStringLiteral("HH:mm:ss"));
    case SQL_TIMESTAMP:
        return dateTimeOf(f, p).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SQL_BOOLEAN:
        return *p ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

namespace {

qint64 int64OfText(const QString& text)
{
    bool ok = false;
    const QString s = text.trimmed();
    // Parsed as an integer first, since a double holds every integer exactly only up to 2^53.
    // Other numbers are rounded, "12.5" to 13, and text that is no number gives 0.
    qint64 v = s.toLongLong(&ok);
    if (!ok)
        v = static_cast<qint64>(std::llround(s.toDouble(&ok)));
    return ok ? v : 0;
}

} // namespace

double doubleOf(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(f, p);
        if (f.scale >= 0)
            return static_cast<double>(raw * pow10(f.scale));
        return static_cast<double>(raw) / static_cast<double>(pow10(-f.scale));
    }
    case SQL_FLOAT:
        return load<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_BOOLEAN:
        return *p ? 1.0 : 0.0;
    default:
        return stringOf(f, p).trimmed().toDouble();
    }
}

qint64 int64Of(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(f, p);
        // Unscaled values skip the double, which would blur large ones. Scaled ones are rounded
        // half away from zero: 1250 at scale -2 is 12.5 and gives 13, -1250 gives -13.
        if (f.scale == 0)
            return raw;
        if (f.scale > 0)
            return raw * pow10(f.scale);
        return static_cast<qint64>(
            std::llround(static_cast<double>(raw) / static_cast<double>(pow10(-f.scale))));
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return static_cast<qint64>(std::llround(doubleOf(f, p)));
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    default:
        return int64OfText(stringOf(f, p));
    }
}

QDate dateOf(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_TYPE_DATE:
        return decodeDate(load<ISC_DATE>(p));
    case SQL_TIMESTAMP:
        return decodeDate(load<ISC_TIMESTAMP>(p).timestamp_date);
    default:
        // yyyy-MM-dd takes ten characters, so a text with a time after the date still reads; text
        // in another form gives an invalid date.
        return QDate::fromString(stringOf(f, p).left(10), Qt::ISODate);
    }
}

QTime timeOf(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_TYPE_TIME:
        return decodeTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP:
        return decodeTime(load<ISC_TIMESTAMP>(p).timestamp_time);
    default:
        // Unlike in dateOf, no text is parsed here: a text column gives an invalid time.
        return {};
    }
}

QDateTime dateTimeOf(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return QDateTime(dateOf(f, p), QTime(0, 0));
    default:
        return {};
    }
}

QVariant variantOf(const FieldInfo& f, const unsigned char* p)
{
    switch (typeOf(f)) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        // The cast loses nothing, because typeOf gives these two kinds to unscaled 16 and 32 bit
        // integers.
        return static_cast<int>(int64Of(f, p));
    case FieldType::BigInt:
        return int64Of(f, p);
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Numeric:
        // Numerics leave as doubles, so past about 15 digits the last ones may change; stringOf
        // works on the integer and keeps them.
        return doubleOf(f, p);
    case FieldType::Date:
        return dateOf(f, p);
    case FieldType::Time:
        return timeOf(f, p);
    case FieldType::Timestamp:
        return dateTimeOf(f, p);
    case FieldType::Boolean:
        return *p != 0;
    case FieldType::Blob:
    case FieldType::Memo:
        return {};
    default:
        return stringOf(f, p);
    }
}

} // namespace detail

// ---------------------------------------------------------------------------------------------

template <typename T, typename Leggi> T Field::valore(Leggi leggi) const
{
    // Tested first, so `leggi` may assume that the buffer holds a row and the column is not null.
    if (isNull())
        return T{};
    const FieldInfo& f = q_->d->info(i_);
    return leggi(f, q_->d->data(f));
}

bool Field::isNull() const
{
    const Query::Impl* d = q_->d.get();
    if (!d->onRow)
        return true;
    const FieldInfo& f = d->fields[static_cast<size_t>(i_)];
    // The null indicator is a two-byte flag at its own offset, apart from the value; anything but
    // 0 means null.
    return f.sqlType == SQL_NULL || load<short>(d->outBuf.data() + f.nullOffset) != 0;
}

QString Field::name() const
{
    return q_->d->info(i_).name;
}

FieldType Field::type() const
{
    return detail::typeOf(q_->d->info(i_));
}

int Field::scale() const
{
    return q_->d->info(i_).scale;
}

QByteArray Field::asBytes() const
{
    return valore<QByteArray>([&](const FieldInfo& f, const unsigned char* p) -> QByteArray {
        switch (f.sqlType) {
        case SQL_VARYING: {
            const unsigned short len = load<unsigned short>(p);
            return QByteArray(reinterpret_cast<const char*>(p + 2), len);
        }
        case SQL_TEXT:
            // The blank padding stays here, unlike in asString: a five-byte column holding "AB"
            // gives "AB" and three blanks.
            return QByteArray(reinterpret_cast<const char*>(p), static_cast<int>(f.length));
        case SQL_BLOB: {
            // The id is opened in the query's transaction. Nothing is kept between calls, so each
            // one reads the whole blob again.
            ISC_QUAD id = load<ISC_QUAD>(p);
            Transaction& tr = q_->transaction();
            QByteArray out;
            guarded([&](ThrowStatusWrapper& st) {
                Handle<IBlob> blob(
                    q_->database().d->att->openBlob(&st, tr.d->tra.get(), &id, 0, nullptr));
                char buf[16384];
                for (;;) {
                    unsigned got = 0;
                    const int r = blob->getSegment(&st, sizeof buf, buf, &got);
                    // RESULT_SEGMENT means the segment was longer than buf and the next call
                    // brings more of it, so these bytes count too. Any other result ends the loop.
                    if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                        out.append(buf, static_cast<int>(got));
                    else
                        break;
                }
                blob.end([&](IBlob* b) { b->close(&st); });
            });
            return out;
        }
        default:
            // This cannot loop: asString calls back here for blobs alone, and those were handled
            // above.
            return asString().toUtf8();
        }
    });
}

QString Field::asString() const
{
    return valore<QString>([&](const FieldInfo& f, const unsigned char* p) -> QString {
        if (f.sqlType != SQL_BLOB)
            return detail::stringOf(f, p);
        // Texts in binary blobs are written by the peers in the Windows code page, by us in
        // that code page or, when it cannot hold them, in UTF-8.
        const QByteArray b = asBytes();
        if (f.subType == 1)
            return QString::fromUtf8(b);
        return os::decodeText(b);
    });
}

qint64 Field::asInt64() const
{
    return valore<qint64>([&](const FieldInfo& f, const unsigned char* p) -> qint64 {
        return f.sqlType == SQL_BLOB ? detail::int64OfText(asString()) : detail::int64Of(f, p);
    });
}

int Field::asInt() const
{
    // Narrows to int, so call asInt64 for values that may pass 32 bits.
    return static_cast<int>(asInt64());
}

double Field::asDouble() const
{
    return valore<double>([&](const FieldInfo& f, const unsigned char* p) -> double {
        return f.sqlType == SQL_BLOB ? asString().trimmed().toDouble() : detail::doubleOf(f, p);
    });
}

bool Field::asBool() const
{
    return valore<bool>([this](const FieldInfo& f, const unsigned char* p) {
        // Other types are true when their rounded integer is not 0: the text "1" is true, a text
        // that is no number is false.
        return f.sqlType == SQL_BOOLEAN ? *p != 0 : asInt64() != 0;
    });
}

QDate Field::asDate() const
{
    return valore<QDate>([&](const FieldInfo& f, const unsigned char* p) -> QDate {
        return f.sqlType == SQL_BLOB ? QDate::fromString(asString().left(10), Qt::ISODate)
                                     : detail::dateOf(f, p);
    });
}

QTime Field::asTime() const
{
    return valore<QTime>(&detail::timeOf);
}

QDateTime Field::asDateTime() const
{
    return valore<QDateTime>(&detail::dateTimeOf);
}

QVariant Field::asVariant() const
{
    if (isNull())
        return {};
    const FieldInfo& f = q_->d->info(i_);
    switch (f.sqlType) {
    case SQL_BLOB:
        // Blobs are read here because variantOf has no transaction to open them in.
        return f.subType == 1 ? QVariant(asString()) : QVariant(asBytes());
    default:
        return detail::variantOf(f, q_->d->data(f));
    }
}

} // namespace db
