/*
 * Replaces :NAME parameters with positional marks and packs the bound values into one input
 * message. Packing goes in passes: each value gets a cell with the type and length it travels in,
 * the cells fix the message layout, then the values are written at the offsets of that layout. The
 * layout and its buffer stay in the query between calls, and a run with the same signature uses
 * them again. Blob contents go to the server during the last pass, inside the transaction given.
 */
#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"
#include "platform/db/error.h"
#include "platform/db/sql_text.h"
#include "platform/os/codepage.h"

#include <algorithm>
#include <cstring>

// The way values reach a statement: :NAME parameters found in the text, and the input message
// built from their values.

using namespace Firebird;

namespace db {

namespace detail {

// Text that scanSql marks as anything but code is copied untouched. Names are collected in upper
// case, one per mark with repeats kept, so their order matches the marks: A = :id OR B = :Id
// becomes A = ? OR B = ? with names ID, ID. A colon not followed by a letter or underscore stays
// in the text.
QString parseParams(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    for (const SqlSegment& part : scanSql(sql)) {
        if (part.kind != SqlPart::Code) {
            out += sql.mid(part.start, part.length);
            continue;
        }
        const qsizetype end = part.start + part.length;
        qsizetype i = part.start;
        while (i < end) {
            const QChar c = sql[i];
            if (c == QLatin1Char(':') && i + 1 < end && isNameStart(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < end && isNameChar(sql[j]))
                    ++j;
                names << sql.mid(i + 1, j - i - 1).toUpper();
                out += QLatin1Char('?');
                i = j;
            } else {
                out += c;
                ++i;
            }
        }
    }
    return out;
}

} // namespace detail

namespace {

using detail::guarded;
using detail::Handle;
using detail::kCharsetOctets;
using detail::kCharsetUtf8;

// Counted in UTF-8 bytes, not characters: a text of 20000 letters è makes 40000 bytes and is
// refused by describeInput.
constexpr int kMaxVarying = 32765;

void writeBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id, const QByteArray& data)
{
    // Empty data still makes a blob, one without segments. Closing through end() keeps the handle
    // as owner if the close throws, so the blob is then released on the way out.
    guarded([&](ThrowStatusWrapper& st) {
        Handle<IBlob> blob(att->createBlob(&st, tra, id, 0, nullptr));
        int pos = 0;
        while (pos < data.size()) {
            const int chunk = std::min<int>(data.size() - pos, 32768);
            blob->putSegment(&st, chunk, data.constData() + pos);
            pos += chunk;
        }
        blob.end([&](IBlob* b) { b->close(&st); });
    });
}

// A value's bytes into the message, in the value's own type and width.
template <typename T> void scrivi(unsigned char* p, const T& valore)
{
    std::memcpy(p, &valore, sizeof valore);
}

} // namespace

// Builds the input message from the parameter values: each value travels in its own type and
// the server converts it to the declared one, as it converts literals.
void Query::Impl::buildInput(IAttachment* att, ITransaction* tra, IMessageMetadata*& meta,
                             unsigned char*& buffer)
{
    // The pointers handed out still belong to this object and hold until a later call lays out the
    // message again. All cells are described before the layout is made, since one value's length
    // can move the offsets of others. An Error thrown while describing passes through guarded()
    // unchanged, because that catches only Firebird's exceptions.
    const size_t n = values.size();
    if (n == 0) {
        meta = nullptr;
        buffer = nullptr;
        return;
    }
    guarded([&](ThrowStatusWrapper& st) {
        std::vector<InputCell> cells(n);
        for (size_t i = 0; i < n; ++i)
            cells[i] = describeInput(st, static_cast<unsigned>(i));
        layoutInput(st, cells);
        for (size_t i = 0; i < n; ++i)
            writeInput(st, att, tra, static_cast<unsigned>(i), cells[i]);
    });
    meta = builtMeta.get();
    buffer = inBuf.data();
}

Query::Impl::InputCell Query::Impl::describeInput(ThrowStatusWrapper& st, unsigned k) const
{
    const QVariant& v = values[k];
    // The lowest bit of a type is its nullable flag; with it cleared the type compares equal to
    // the SQL_ constants.
    const unsigned declared = inMeta->getType(&st, k) & ~1u;
    InputCell s;
    s.isNull = v.isNull();
    if (s.isNull) {
        // NULL travels in the declared type.
        s.type = declared;
        s.length = inMeta->getLength(&st, k);
        s.subType = inMeta->getSubType(&st, k);
        s.charset = inMeta->getCharSet(&st, k);
        s.scale = inMeta->getScale(&st, k);
        return s;
    }
    const auto tipo = [&s](unsigned type, unsigned length) {
        s.type = type;
        s.length = length;
    };
    switch (v.typeId()) {
    case QMetaType::Bool:
        // For a parameter declared as anything but BOOLEAN, a bool travels as the integer 1 or 0.
        if (declared == SQL_BOOLEAN)
            tipo(SQL_BOOLEAN, 1);
        else
            tipo(SQL_INT64, 8);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        tipo(SQL_INT64, 8);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        tipo(SQL_DOUBLE, 8);
        break;
    case QMetaType::QDate:
        tipo(SQL_TYPE_DATE, 4);
        break;
    case QMetaType::QTime:
        tipo(SQL_TYPE_TIME, 4);
        break;
    case QMetaType::QDateTime:
        tipo(SQL_TIMESTAMP, 8);
        break;
    default: {
        // Bytes travel as they are; anything else as its text, in UTF-8 but for a binary blob
        // (below).
        const bool testo = v.typeId() != QMetaType::QByteArray;
        s.bytes = testo ? v.toString().toUtf8() : v.toByteArray();
        if (declared == SQL_BLOB) {
            // The length is that of the blob's id, the only part the message carries; the bytes
            // wait in the cell until writeInput stores them.
            tipo(SQL_BLOB, 8);
            s.subType = inMeta->getSubType(&st, k);
            if (testo) {
                s.charset = inMeta->getCharSet(&st, k);
                // Text kept in a binary blob is read by the Windows peers in their code page.
                // A text holding a character the code page lacks stays UTF-8, so that nothing
                // of it is lost (our reading takes either form).
                const QString text = v.toString();
                // Subtype 1 is a text blob and keeps UTF-8. In the other subtypes è goes as the
                // single byte E8 instead of two bytes.
                if (s.subType != 1 && os::fitsWindows1252(text))
                    s.bytes = os::encodeWindows1252(text);
            }
        } else {
            if (testo && s.bytes.size() > kMaxVarying)
                throw Error(QStringLiteral("Testo troppo lungo per il parametro %1")
                                .arg(paramNames[static_cast<int>(k)]));
            // An empty value declares length 1, while writeInput still sends its real length, 0.
            tipo(SQL_VARYING, static_cast<unsigned>(std::max<qsizetype>(1, s.bytes.size())));
            s.charset = testo ? kCharsetUtf8 : kCharsetOctets;
        }
        break;
    }
    }
    return s;
}

void Query::Impl::layoutInput(ThrowStatusWrapper& st, const std::vector<InputCell>& cells)
{
    const size_t n = cells.size();
    std::vector<std::pair<unsigned, unsigned>> sig(n);
    // Type and charset share one number: a UTF-8 varying gives 448 + 4 * 65536 = 262592. The
    // length counts as well, so abc followed by abcd leads to a new layout.
    for (size_t i = 0; i < n; ++i)
        sig[i] = {cells[i].type | (cells[i].charset << 16), cells[i].length};
    if (builtMeta && sig == builtSignature)
        return;
    Handle<IMetadataBuilder> b(inMeta->getBuilder(&st));
    for (size_t i = 0; i < n; ++i) {
        const unsigned k = static_cast<unsigned>(i);
        // The low bit makes each field nullable, whatever the statement declared, so that the null
        // flag has a place in the message.
        b->setType(&st, k, cells[i].type | 1u);
        b->setSubType(&st, k, cells[i].subType);
        b->setLength(&st, k, cells[i].length);
        b->setCharSet(&st, k, cells[i].charset);
        b->setScale(&st, k, cells[i].scale);
    }
    builtMeta.reset(b->getMetadata(&st));
    builtSignature = sig;
    // The size can be asked only of the finished metadata, which has placed the values and their
    // null flags.
    inBuf.assign(builtMeta->getMessageLength(&st), 0);
}

void Query::Impl::writeInput(ThrowStatusWrapper& st, IAttachment* att, ITransaction* tra,
                             unsigned k, const InputCell& s)
{
    unsigned char* buf = inBuf.data();
    // The flag is written on every run, as the buffer may hold the previous one's. For a null, -1
    // is enough and the value bytes stay as they were.
    auto* nul = reinterpret_cast<short*>(buf + builtMeta->getNullOffset(&st, k));
    *nul = s.isNull ? -1 : 0;
    if (s.isNull)
        return;
    unsigned char* p = buf + builtMeta->getOffset(&st, k);
    const QVariant& v = values[k];
    switch (s.type) {
    case SQL_BOOLEAN:
        *p = v.toBool() ? 1 : 0;
        break;
    case SQL_INT64:
        scrivi(p, v.typeId() == QMetaType::Bool ? qint64(v.toBool() ? 1 : 0)
                                                : qint64(v.toLongLong()));
        break;
    case SQL_DOUBLE:
        scrivi(p, v.toDouble());
        break;
    case SQL_TYPE_DATE:
        scrivi(p, detail::encodeDate(v.toDate()));
        break;
    case SQL_TYPE_TIME:
        scrivi(p, detail::encodeTime(v.toTime()));
        break;
    case SQL_TIMESTAMP: {
        // Date and time are taken as the QDateTime holds them, with no time zone conversion.
        const QDateTime dt = v.toDateTime();
        ISC_TIMESTAMP x;
        x.timestamp_date = detail::encodeDate(dt.date());
        x.timestamp_time = detail::encodeTime(dt.time());
        scrivi(p, x);
        break;
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        // The blob is written first because creating it fills in the id that goes into the
        // message.
        writeBlob(att, tra, &id, s.bytes);
        scrivi(p, id);
        break;
    }
    case SQL_VARYING: {
        // A varying is a two-byte length followed by the bytes, with no terminator: abc takes five
        // bytes, the number 3 and then the letters.
        const unsigned short len = static_cast<unsigned short>(s.bytes.size());
        scrivi(p, len);
        std::memcpy(p + 2, s.bytes.constData(), len);
        break;
    }
    default:
        break;
    }
}

} // namespace db
