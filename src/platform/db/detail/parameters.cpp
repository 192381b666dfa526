#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"
#include "platform/db/error.h"
#include "platform/os/codepage.h"

#include <algorithm>
#include <cstring>

// The way values reach a statement: :NAME parameters found in the text, and the input message
// built from their values.

using namespace Firebird;

namespace db {

namespace detail {

QString parseParams(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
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

constexpr int kMaxVarying = 32765;

void writeBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id, const QByteArray& data)
{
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
    Query::Impl& d = *this;
    const size_t n = d.values.size();
    if (n == 0) {
        meta = nullptr;
        buffer = nullptr;
        return;
    }
    struct Slot
    {
        unsigned type;
        unsigned length;
        int subType;
        unsigned charset;
        int scale;
        QByteArray bytes;
        bool isNull;
    };
    std::vector<Slot> cells(n);
    guarded([&](ThrowStatusWrapper& st) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned k = static_cast<unsigned>(i);
            const QVariant& v = d.values[i];
            const unsigned declared = d.inMeta->getType(&st, k) & ~1u;
            Slot& s = cells[i];
            s.isNull = v.isNull();
            s.subType = 0;
            s.charset = 0;
            s.scale = 0;
            if (s.isNull) {
                s.type = declared;
                s.length = d.inMeta->getLength(&st, k);
                s.subType = d.inMeta->getSubType(&st, k);
                s.charset = d.inMeta->getCharSet(&st, k);
                s.scale = d.inMeta->getScale(&st, k);
                continue;
            }
            const auto tipo = [&s](unsigned type, unsigned length) {
                s.type = type;
                s.length = length;
            };
            switch (v.typeId()) {
            case QMetaType::Bool:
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
                // Bytes travel as they are; anything else as its text, in UTF-8 but for a
                // binary blob (below).
                const bool testo = v.typeId() != QMetaType::QByteArray;
                s.bytes = testo ? v.toString().toUtf8() : v.toByteArray();
                if (declared == SQL_BLOB) {
                    tipo(SQL_BLOB, 8);
                    s.subType = d.inMeta->getSubType(&st, k);
                    if (testo) {
                        s.charset = d.inMeta->getCharSet(&st, k);
                        // Text kept in a binary blob is read by the Windows peers in their
                        // code page. A text holding a character the code page lacks stays
                        // UTF-8, so that nothing of it is lost (our reading takes either form).
                        const QString text = v.toString();
                        if (s.subType != 1 && os::fitsWindows1252(text))
                            s.bytes = os::encodeWindows1252(text);
                    }
                } else {
                    if (testo && s.bytes.size() > kMaxVarying)
                        throw Error(QStringLiteral("Testo troppo lungo per il parametro %1")
                                        .arg(d.paramNames[static_cast<int>(i)]));
                    tipo(SQL_VARYING,
                         static_cast<unsigned>(std::max<qsizetype>(1, s.bytes.size())));
                    s.charset = testo ? kCharsetUtf8 : kCharsetOctets;
                }
                break;
            }
            }
        }

        std::vector<std::pair<unsigned, unsigned>> sig(n);
        for (size_t i = 0; i < n; ++i)
            sig[i] = {cells[i].type | (cells[i].charset << 16), cells[i].length};
        if (!d.builtMeta || sig != d.builtSignature) {
            Handle<IMetadataBuilder> b(d.inMeta->getBuilder(&st));
            for (size_t i = 0; i < n; ++i) {
                const unsigned k = static_cast<unsigned>(i);
                b->setType(&st, k, cells[i].type | 1u);
                b->setSubType(&st, k, cells[i].subType);
                b->setLength(&st, k, cells[i].length);
                b->setCharSet(&st, k, cells[i].charset);
                b->setScale(&st, k, cells[i].scale);
            }
            d.builtMeta.reset(b->getMetadata(&st));
            d.builtSignature = sig;
            d.inBuf.assign(d.builtMeta->getMessageLength(&st), 0);
        }
        meta = d.builtMeta.get();
        unsigned char* buf = d.inBuf.data();
        for (size_t i = 0; i < n; ++i) {
            const unsigned k = static_cast<unsigned>(i);
            const Slot& s = cells[i];
            const unsigned off = meta->getOffset(&st, k);
            auto* nul = reinterpret_cast<short*>(buf + meta->getNullOffset(&st, k));
            *nul = s.isNull ? -1 : 0;
            if (s.isNull)
                continue;
            unsigned char* p = buf + off;
            const QVariant& v = d.values[i];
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
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP x;
                x.timestamp_date = detail::encodeDate(dt.date());
                x.timestamp_time = detail::encodeTime(dt.time());
                scrivi(p, x);
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                writeBlob(att, tra, &id, s.bytes);
                scrivi(p, id);
                break;
            }
            case SQL_VARYING: {
                const unsigned short len = static_cast<unsigned short>(s.bytes.size());
                scrivi(p, len);
                std::memcpy(p + 2, s.bytes.constData(), len);
                break;
            }
            default:
                break;
            }
        }
        buffer = buf;
    });
}

} // namespace db
