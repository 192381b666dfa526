// Paradox tables through pxlib. pxlib reads every field kind; its writer is used only the
// way it works reliably: a new file filled record after record in key order, a primary
// index built from the finished file, memo data written into a new memo file. Texts go in
// and out as bytes: the conversion to and from the table's code page is ours, since pxlib's
// own conversion cuts texts that grow when converted.

#include "platform/localtables/table_files.h"

extern "C" {
#include <paradox.h>
}

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace localtables::detail {

namespace {

constexpr long kDayOffset = 1721425; // Paradox day numbers count from 1 January of year 1
constexpr qint64 kMsPerDay = 86400000;

struct PxErrors
{
    QString last;
};

void errorHandler(pxdoc_t*, int level, const char* msg, void* data)
{
    if (level == PX_Warning || data == nullptr) {
        return;
    }
    static_cast<PxErrors*>(data)->last = QString::fromUtf8(msg);
}

// One pxlib document, deleted with its files closed.
class Doc
{
public:
    Doc() : m_doc(PX_new3(errorHandler, nullptr, nullptr, nullptr, &m_errors)) {}
    ~Doc()
    {
        if (m_doc != nullptr) {
            PX_delete(m_doc);
        }
    }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    pxdoc_t* get() const { return m_doc; }
    QString lastError() const { return m_errors.last; }

private:
    PxErrors m_errors;
    pxdoc_t* m_doc;
};

quint16 le16(const QByteArray& b, int at)
{
    return static_cast<quint16>(static_cast<uchar>(b[at]) | (static_cast<uchar>(b[at + 1]) << 8));
}

quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<quint32>(u[3]) << 24);
}

Error damaged(const QString& shown, const QString& why = {})
{
    QString text = QStringLiteral("Attenzione: il file %1 non è una tabella Paradox leggibile "
                                  "(file danneggiato o di altro tipo).")
                       .arg(shown);
    if (!why.isEmpty()) {
        text += QLatin1Char('\n') + why;
    }
    return Error(Error::Kind::Damaged, text);
}

// The header is checked before pxlib sees the file, so that a foreign or cut file is
// answered with a message instead of being walked by block numbers that point nowhere.
void checkHeader(const QString& dbPath, const QString& shown)
{
    QFile f(dbPath);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore: impossibile leggere la tabella %1.\n%2")
                        .arg(shown, f.errorString()));
    }
    const qint64 size = f.size();
    const QByteArray h = f.read(0x78);
    if (h.size() < 0x78) {
        throw damaged(shown);
    }
    const int recordSize = le16(h, 0);
    const int headerSize = le16(h, 2);
    const int fileType = static_cast<uchar>(h[4]);
    const int blockKb = static_cast<uchar>(h[5]);
    const int fileBlocks = le16(h, 12);
    const int numFields = le16(h, 33);
    const int keyFields = le16(h, 35);
    const int version = static_cast<uchar>(h[57]);
    const bool ok = recordSize > 0 && headerSize >= 0x78 && headerSize <= size &&
                    (headerSize % 0x800) == 0 && (fileType == 0 || fileType == 2) &&
                    blockKb >= 1 && blockKb <= 32 && recordSize <= blockKb * 1024 - 6 &&
                    numFields >= 1 && numFields <= 255 && keyFields <= numFields && version >= 3 &&
                    version <= 12 && headerSize + qint64(fileBlocks) * blockKb * 1024 <= size;
    if (!ok) {
        throw damaged(shown);
    }
}

FieldType typeOf(int pxType, bool* known)
{
    *known = true;
    switch (pxType) {
    case pxfAlpha:
        return FieldType::Alpha;
    case pxfDate:
        return FieldType::Date;
    case pxfShort:
        return FieldType::Short;
    case pxfLong:
        return FieldType::Long;
    case pxfCurrency:
        return FieldType::Currency;
    case pxfNumber:
        return FieldType::Number;
    case pxfLogical:
        return FieldType::Logical;
    case pxfMemoBLOb:
        return FieldType::Memo;
    case pxfBLOb:
        return FieldType::Blob;
    case pxfFmtMemoBLOb:
        return FieldType::FmtMemo;
    case pxfOLE:
        return FieldType::OLE;
    case pxfGraphic:
        return FieldType::Graphic;
    case pxfTime:
        return FieldType::Time;
    case pxfTimestamp:
        return FieldType::Timestamp;
    case pxfAutoInc:
        return FieldType::AutoInc;
    case pxfBCD:
        return FieldType::BCD;
    case pxfBytes:
        return FieldType::Bytes;
    default:
        *known = false;
        return FieldType::Bytes;
    }
}

bool isBlobKind(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::Blob ||
           t == FieldType::Graphic || t == FieldType::OLE;
}

// Length in the record and pxlib type of one field.
void layoutOf(const Field& f, int* pxType, int* length)
{
    switch (f.type) {
    case FieldType::Alpha:
        *pxType = pxfAlpha;
        *length = f.size;
        break;
    case FieldType::Short:
        *pxType = pxfShort;
        *length = 2;
        break;
    case FieldType::Long:
        *pxType = pxfLong;
        *length = 4;
        break;
    case FieldType::AutoInc:
        *pxType = pxfAutoInc;
        *length = 4;
        break;
    case FieldType::Number:
        *pxType = pxfNumber;
        *length = 8;
        break;
    case FieldType::Currency:
        *pxType = pxfCurrency;
        *length = 8;
        break;
    case FieldType::BCD:
        *pxType = pxfBCD;
        *length = 17;
        break;
    case FieldType::Logical:
        *pxType = pxfLogical;
        *length = 1;
        break;
    case FieldType::Date:
        *pxType = pxfDate;
        *length = 4;
        break;
    case FieldType::Time:
        *pxType = pxfTime;
        *length = 4;
        break;
    case FieldType::Timestamp:
        *pxType = pxfTimestamp;
        *length = 8;
        break;
    case FieldType::Memo:
        *pxType = pxfMemoBLOb;
        *length = f.size + 10;
        break;
    case FieldType::FmtMemo:
        *pxType = pxfFmtMemoBLOb;
        *length = f.size + 10;
        break;
    case FieldType::Blob:
        *pxType = pxfBLOb;
        *length = f.size + 10;
        break;
    case FieldType::Graphic:
        *pxType = pxfGraphic;
        *length = f.size + 10;
        break;
    case FieldType::OLE:
        *pxType = pxfOLE;
        *length = f.size + 10;
        break;
    case FieldType::Bytes:
        *pxType = pxfBytes;
        *length = f.size;
        break;
    }
}

QVariant readValue(pxdoc_t* doc, char* p, const Field& field, int length, int codePage,
                   qint64 memoSize, const QString& shown)
{
    // An empty fixed-size field is all zero bytes. Checked here: pxlib's own test for
    // 4-byte fields reads past the field on 64-bit systems.
    if (!isBlobKind(field.type) && QByteArray::fromRawData(p, length).count('\0') == length) {
        return {};
    }
    switch (field.type) {
    case FieldType::Alpha: {
        const int n = static_cast<int>(strnlen(p, static_cast<size_t>(length)));
        if (n == 0) {
            return {};
        }
        return decodeText(QByteArray(p, n), codePage);
    }
    case FieldType::Short: {
        short v = 0;
        return PX_get_data_short(doc, p, 2, &v) > 0 ? QVariant(int(v)) : QVariant();
    }
    case FieldType::Long:
    case FieldType::AutoInc: {
        long v = 0;
        return PX_get_data_long(doc, p, 4, &v) > 0 ? QVariant(int(v)) : QVariant();
    }
    case FieldType::Number:
    case FieldType::Currency: {
        double v = 0;
        return PX_get_data_double(doc, p, 8, &v) > 0 ? QVariant(v) : QVariant();
    }
    case FieldType::BCD: {
        char* text = nullptr;
        const int rc =
            PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(p), field.decimals, &text);
        if (rc <= 0 || text == nullptr) {
            return {};
        }
        QString s = QString::fromLatin1(text).replace(QLatin1Char(','), QLatin1Char('.'));
        doc->free(doc, text);
        return s.toDouble();
    }
    case FieldType::Logical: {
        char v = 0;
        return PX_get_data_byte(doc, p, 1, &v) > 0 ? QVariant(v != 0) : QVariant();
    }
    case FieldType::Date: {
        long v = 0;
        if (PX_get_data_long(doc, p, 4, &v) <= 0) {
            return {};
        }
        return QDate::fromJulianDay(v + kDayOffset);
    }
    case FieldType::Time: {
        long v = 0;
        if (PX_get_data_long(doc, p, 4, &v) <= 0) {
            return {};
        }
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(v % kMsPerDay));
    }
    case FieldType::Timestamp: {
        double v = 0;
        if (PX_get_data_double(doc, p, 8, &v) <= 0) {
            return {};
        }
        const qint64 ms = static_cast<qint64>(v);
        const qint64 days = ms / kMsPerDay;
        return QDateTime(QDate::fromJulianDay(days + kDayOffset),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % kMsPerDay)),
                         Qt::UTC);
    }
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OLE: {
        const int leader = length - 10;
        const quint32 size = le32(p + leader + 4);
        if (size == 0) {
            return {};
        }
        if (static_cast<int>(size) > leader && size > static_cast<quint32>(memoSize)) {
            throw damaged(shown, QStringLiteral("Il file dei memo manca o è danneggiato."));
        }
        int mod = 0;
        int blobSize = 0;
        char* blob = nullptr;
        const int rc = field.type == FieldType::Graphic
                           ? PX_get_data_graphic(doc, p, length, &mod, &blobSize, &blob)
                           : PX_get_data_blob(doc, p, length, &mod, &blobSize, &blob);
        if (rc <= 0 || blob == nullptr) {
            throw damaged(shown, QStringLiteral("Il file dei memo manca o è danneggiato."));
        }
        const QByteArray bytes(blob, blobSize);
        doc->free(doc, blob);
        if (field.type == FieldType::Memo || field.type == FieldType::FmtMemo) {
            return decodeText(bytes, codePage);
        }
        return bytes;
    }
    case FieldType::Bytes: {
        const QByteArray bytes(p, length);
        return bytes.count('\0') == length ? QVariant() : QVariant(bytes);
    }
    }
    return {};
}

QString fieldMessage(const QString& text, const Field& f, const QString& shown)
{
    return text.arg(f.name, shown);
}

Error refused(const QString& text)
{
    return Error(Error::Kind::Refused, text);
}

// Puts one value into the record buffer.
void writeValue(pxdoc_t* doc, char* p, const QVariant& v, const Field& field, int length,
                int codePage, const QString& shown)
{
    if (v.isNull()) {
        return; // the buffer is zeroed: an empty field
    }
    switch (field.type) {
    case FieldType::Alpha: {
        QByteArray bytes;
        if (!encodeText(v.toString(), codePage, &bytes)) {
            throw refused(fieldMessage(
                QStringLiteral("Attenzione: il valore del campo %1 contiene caratteri che la "
                               "tabella %2 non può memorizzare."),
                field, shown));
        }
        if (bytes.size() > length) {
            throw refused(QStringLiteral("Attenzione: il valore del campo %1 supera la lunghezza "
                                         "del campo (%2 caratteri) nella tabella %3.")
                              .arg(field.name)
                              .arg(length)
                              .arg(shown));
        }
        memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
        return;
    }
    case FieldType::Short: {
        const int n = v.toInt();
        if (n < -32767 || n > 32767) {
            throw refused(fieldMessage(QStringLiteral("Attenzione: il valore del campo %1 è "
                                                      "fuori dai limiti nella tabella %2."),
                                       field, shown));
        }
        PX_put_data_short(doc, p, 2, static_cast<short>(n));
        return;
    }
    case FieldType::Long:
    case FieldType::AutoInc:
        PX_put_data_long(doc, p, 4, v.toInt());
        return;
    case FieldType::Number:
    case FieldType::Currency:
        PX_put_data_double(doc, p, 8, v.toDouble());
        return;
    case FieldType::BCD: {
        QByteArray text = QByteArray::number(v.toDouble(), 'f', field.decimals);
        PX_put_data_bcd(doc, p, field.decimals, text.data());
        return;
    }
    case FieldType::Logical:
        PX_put_data_byte(doc, p, 1, v.toBool() ? 1 : 0);
        return;
    case FieldType::Date:
        PX_put_data_long(doc, p, 4, static_cast<int>(v.toDate().toJulianDay() - kDayOffset));
        return;
    case FieldType::Time:
        PX_put_data_long(doc, p, 4, v.toTime().msecsSinceStartOfDay());
        return;
    case FieldType::Timestamp: {
        const QDateTime dt = v.toDateTime();
        const qint64 ms =
            (dt.date().toJulianDay() - kDayOffset) * kMsPerDay + dt.time().msecsSinceStartOfDay();
        PX_put_data_double(doc, p, 8, static_cast<double>(ms));
        return;
    }
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Blob: {
        QByteArray bytes;
        if (field.type == FieldType::Blob) {
            bytes = v.toByteArray();
        } else if (!encodeText(v.toString(), codePage, &bytes)) {
            throw refused(fieldMessage(
                QStringLiteral("Attenzione: il valore del campo %1 contiene caratteri che la "
                               "tabella %2 non può memorizzare."),
                field, shown));
        }
        if (bytes.isEmpty()) {
            return;
        }
        if (PX_put_data_blob(doc, p, length, bytes.data(), static_cast<int>(bytes.size())) < 0) {
            throw Error(Error::Kind::Io,
                        QStringLiteral("Errore nella scrittura del file dei memo della tabella "
                                       "%1.")
                            .arg(shown));
        }
        return;
    }
    case FieldType::Graphic:
    case FieldType::OLE:
        return; // canWrite() keeps such tables from being written
    case FieldType::Bytes: {
        const QByteArray bytes = v.toByteArray();
        memcpy(p, bytes.constData(), static_cast<size_t>(qMin(int(bytes.size()), length)));
        return;
    }
    }
}

FILE* createFile(const QString& path, const QString& shown)
{
    FILE* fp = fopen(QFile::encodeName(path).constData(), "w+");
    if (fp == nullptr) {
        throw Error(Error::Kind::Io, QStringLiteral("Errore: impossibile scrivere la tabella %1 "
                                                    "nella sua cartella.")
                                         .arg(shown));
    }
    return fp;
}

void flushAndClose(FILE* fp, const QString& shown)
{
    const bool ok = fflush(fp) == 0 && fsync(fileno(fp)) == 0;
    if (fclose(fp) != 0 || !ok) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore nella scrittura della tabella %1.").arg(shown));
    }
}

pxfield_t* makeFields(pxdoc_t* doc, const QVector<Field>& fields, int count, int codePage)
{
    auto* out = static_cast<pxfield_t*>(
        doc->malloc(doc, sizeof(pxfield_t) * static_cast<size_t>(count), "fields"));
    for (int i = 0; i < count; ++i) {
        QByteArray name;
        if (!encodeText(fields[i].name, codePage, &name)) {
            name = fields[i].name.toLatin1();
        }
        int type = 0;
        int length = 0;
        layoutOf(fields[i], &type, &length);
        out[i].px_fname = PX_strdup(doc, name.constData());
        out[i].px_ftype = static_cast<char>(type);
        out[i].px_flen = length;
        out[i].px_fdc = fields[i].type == FieldType::BCD ? fields[i].decimals : 0;
    }
    return out;
}

} // namespace

bool needsMemoFile(const QVector<Field>& fields)
{
    for (const Field& f : fields) {
        if (isBlobKind(f.type)) {
            return true;
        }
    }
    return false;
}

TableData readParadox(const QString& dbPath, const QString& mbPath, const QString& shown)
{
    checkHeader(dbPath, shown);
    Doc doc;
    if (doc.get() == nullptr) {
        throw Error(Error::Kind::Io, QStringLiteral("Errore: memoria insufficiente."));
    }
    FILE* fp = fopen(QFile::encodeName(dbPath).constData(), "r");
    if (fp == nullptr) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore: impossibile leggere la tabella %1.").arg(shown));
    }
    struct Closer
    {
        FILE* fp;
        ~Closer() { fclose(fp); }
    } closer{fp};
    if (PX_open_fp(doc.get(), fp) < 0) {
        throw damaged(shown, doc.lastError());
    }
    pxhead_t* head = doc.get()->px_head;
    TableData data;
    data.format = Format::Paradox;
    data.keyFields = head->px_primarykeyfields;
    data.codePage = head->px_doscodepage;
    data.fileVersion = head->px_fileversion;
    data.blockSizeKb = head->px_maxtablesize;
    data.encrypted = head->px_encryption != 0;
    QVector<int> lengths;
    int total = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& pf = head->px_fields[i];
        bool known = false;
        Field f;
        f.name = decodeText(QByteArray(pf.px_fname ? pf.px_fname : ""), data.codePage);
        f.type = typeOf(pf.px_ftype, &known);
        if (!known || pf.px_flen <= 0) {
            throw damaged(shown);
        }
        if (f.type == FieldType::Alpha || f.type == FieldType::Bytes) {
            f.size = pf.px_flen;
        } else if (isBlobKind(f.type)) {
            if (pf.px_flen < 10) {
                throw damaged(shown);
            }
            f.size = pf.px_flen - 10;
        } else if (f.type == FieldType::BCD) {
            f.size = pf.px_fdc;
            f.decimals = pf.px_fdc;
        }
        lengths.append(pf.px_flen);
        total += pf.px_flen;
        data.fields.append(f);
    }
    if (total != head->px_recordsize) {
        throw damaged(shown);
    }
    // The memo file is handed to pxlib from memory with one byte more than it has: the
    // pxlib of the distribution overruns a buffer on its stack while listing the blocks of
    // a memo file made of whole 4 KiB blocks (every sound one), and skips that listing,
    // which reading does not need, when the size is not a multiple of 4 KiB.
    QByteArray memo;
    FILE* memoFp = nullptr;
    struct MemoCloser
    {
        FILE** fp;
        ~MemoCloser()
        {
            if (*fp != nullptr) {
                fclose(*fp);
            }
        }
    } memoCloser{&memoFp};
    if (needsMemoFile(data.fields) && !mbPath.isEmpty() && QFileInfo::exists(mbPath)) {
        QFile mb(mbPath);
        if (!mb.open(QIODevice::ReadOnly)) {
            throw damaged(shown, QStringLiteral("Il file dei memo non si può leggere."));
        }
        memo = mb.readAll();
        if (memo.size() < 4096 || memo[0] != '\0') {
            throw damaged(shown, QStringLiteral("Il file dei memo manca o è danneggiato."));
        }
        memo.append('\0');
        memoFp = fmemopen(memo.data(), static_cast<size_t>(memo.size()), "r");
        if (memoFp == nullptr || PX_set_blob_fp(doc.get(), memoFp) < 0) {
            throw damaged(shown, QStringLiteral("Il file dei memo manca o è danneggiato."));
        }
    }
    QByteArray buffer(head->px_recordsize, '\0');
    const int count = PX_get_num_records(doc.get());
    data.records.reserve(count);
    for (int r = 0; r < count; ++r) {
        if (PX_get_record(doc.get(), r, buffer.data()) == nullptr) {
            throw damaged(shown, doc.lastError());
        }
        Record record;
        record.reserve(data.fields.size());
        int offset = 0;
        for (int i = 0; i < data.fields.size(); ++i) {
            record.append(readValue(doc.get(), buffer.data() + offset, data.fields[i], lengths[i],
                                    data.codePage, memo.size(), shown));
            offset += lengths[i];
        }
        data.records.append(record);
    }
    return data;
}

bool canWrite(const TableData& data, const QString& shown, QString* why)
{
    if (data.format == Format::Paradox) {
        if (data.encrypted) {
            *why = QStringLiteral("Attenzione: la tabella %1 è protetta da password: questo "
                                  "programma non può modificarla.")
                       .arg(shown);
            return false;
        }
        if (data.fileVersion != 0 && data.fileVersion < 40) {
            *why = QStringLiteral("Attenzione: la tabella %1 è in un formato Paradox troppo "
                                  "vecchio perché questo programma possa modificarla.")
                       .arg(shown);
            return false;
        }
        for (const Field& f : data.fields) {
            if (f.type == FieldType::Graphic || f.type == FieldType::OLE) {
                *why = QStringLiteral("Attenzione: la tabella %1 contiene campi di tipo %2 che "
                                      "questo programma non può riscrivere: la tabella non è "
                                      "stata modificata.")
                           .arg(shown, typeName(f.type));
                return false;
            }
        }
        return true;
    }
    for (const Field& f : data.fields) {
        const bool ok = f.type == FieldType::Alpha || f.type == FieldType::Short ||
                        f.type == FieldType::Long || f.type == FieldType::Number ||
                        f.type == FieldType::Currency || f.type == FieldType::BCD ||
                        f.type == FieldType::Logical || f.type == FieldType::Date;
        if (!ok) {
            *why = QStringLiteral("Attenzione: la tabella %1 contiene campi di tipo %2 che "
                                  "questo programma non può riscrivere: la tabella non è "
                                  "stata modificata.")
                       .arg(shown, typeName(f.type));
            return false;
        }
    }
    return true;
}

void writeParadox(const TableData& data, const QString& dbPath, const QString& pxPath,
                  const QString& mbPath, const QString& tableName, const QString& shown)
{
    const int codePage = data.codePage > 0 ? data.codePage : 1252;
    const int n = static_cast<int>(data.fields.size());
    QVector<int> lengths;
    int recordSize = 0;
    for (const Field& f : data.fields) {
        int type = 0;
        int length = 0;
        layoutOf(f, &type, &length);
        lengths.append(length);
        recordSize += length;
    }
    Doc doc;
    FILE* fp = createFile(dbPath, shown);
    pxfield_t* fields = makeFields(doc.get(), data.fields, n, codePage);
    const int fileType = data.keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
    if (PX_create_fp(doc.get(), fields, n, fp, fileType) < 0) {
        fclose(fp);
        throw Error(Error::Kind::Io, QStringLiteral("Errore nella creazione della tabella %1.\n%2")
                                         .arg(shown, doc.lastError()));
    }
    pxhead_t* head = doc.get()->px_head;
    if (data.keyFields > 0) {
        PX_set_value(doc.get(), "numprimkeys", static_cast<float>(data.keyFields));
    }
    // The table keeps its form: code page, version and block size as the file had them.
    head->px_doscodepage = codePage;
    if (data.fileVersion >= 40) {
        head->px_fileversion = data.fileVersion;
    }
    if (data.blockSizeKb > 0 && data.blockSizeKb * 1024 - 6 >= recordSize) {
        head->px_maxtablesize = data.blockSizeKb;
    }
    int autoInc = 0;
    for (const Record& r : data.records) {
        for (int i = 0; i < n; ++i) {
            if (data.fields[i].type == FieldType::AutoInc && !r[i].isNull()) {
                autoInc = qMax(autoInc, r[i].toInt());
            }
        }
    }
    head->px_autoinc = autoInc;
    PX_set_tablename(doc.get(), QFile::encodeName(tableName).constData());

    const bool memo = needsMemoFile(data.fields);
    if (memo) {
        pxblob_t* blob = PX_new_blob(doc.get());
        if (blob == nullptr ||
            PX_create_blob_file(blob, QFile::encodeName(mbPath).constData()) < 0) {
            fclose(fp);
            throw Error(Error::Kind::Io,
                        QStringLiteral("Errore nella creazione del file dei memo della tabella "
                                       "%1.")
                            .arg(shown));
        }
    }
    QByteArray buffer(recordSize, '\0');
    try {
        for (const Record& r : data.records) {
            buffer.fill('\0');
            int offset = 0;
            for (int i = 0; i < n; ++i) {
                writeValue(doc.get(), buffer.data() + offset, r.value(i), data.fields[i],
                           lengths[i], codePage, shown);
                offset += lengths[i];
            }
            if (PX_put_record(doc.get(), buffer.data()) < 0) {
                throw Error(Error::Kind::Io,
                            QStringLiteral("Errore nella scrittura della tabella %1.\n%2")
                                .arg(shown, doc.lastError()));
            }
        }
    } catch (...) {
        PX_close(doc.get());
        fclose(fp);
        throw;
    }
    if (data.keyFields > 0 && !data.records.isEmpty()) {
        Doc index;
        FILE* ip = createFile(pxPath, shown);
        pxfield_t* keys = makeFields(index.get(), data.fields, data.keyFields, codePage);
        const bool ok =
            PX_create_fp(index.get(), keys, data.keyFields, ip, pxfFileTypPrimIndex) >= 0 &&
            PX_write_primary_index(doc.get(), index.get()) >= 0;
        PX_close(index.get());
        flushAndClose(ip, shown);
        if (!ok) {
            PX_close(doc.get());
            fclose(fp);
            throw Error(Error::Kind::Io,
                        QStringLiteral("Errore nella scrittura dell'indice della tabella %1.\n%2")
                            .arg(shown, index.lastError()));
        }
    } else if (data.keyFields > 0) {
        // An empty keyed table still has its index file: header only.
        Doc index;
        FILE* ip = createFile(pxPath, shown);
        pxfield_t* keys = makeFields(index.get(), data.fields, data.keyFields, codePage);
        const bool ok =
            PX_create_fp(index.get(), keys, data.keyFields, ip, pxfFileTypPrimIndex) >= 0;
        PX_close(index.get());
        flushAndClose(ip, shown);
        if (!ok) {
            PX_close(doc.get());
            fclose(fp);
            throw Error(
                Error::Kind::Io,
                QStringLiteral("Errore nella scrittura dell'indice della tabella %1.").arg(shown));
        }
    }
    PX_close(doc.get()); // closes the memo file too
    flushAndClose(fp, shown);
    if (memo) {
        // pxlib leaves the last block of the memo file short; the format wants whole 4 KiB
        // blocks, and pxlib's own reader complains otherwise.
        QFile mb(mbPath);
        if (!mb.open(QIODevice::ReadWrite)) {
            throw Error(Error::Kind::Io, QStringLiteral("Errore nella scrittura del file dei "
                                                        "memo della tabella %1.")
                                             .arg(shown));
        }
        const qint64 size = mb.size();
        const qint64 whole = (size + 4095) / 4096 * 4096;
        const bool ok = mb.resize(whole) && mb.flush() && fsync(mb.handle()) == 0;
        mb.close();
        if (!ok) {
            throw Error(Error::Kind::Io, QStringLiteral("Errore nella scrittura del file dei "
                                                        "memo della tabella %1.")
                                             .arg(shown));
        }
    }
}

QString canonical(const QVariant& value, const Field& field)
{
    if (value.isNull()) {
        return QStringLiteral("<null>");
    }
    switch (field.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo: {
        const QString s = value.toString();
        return s.isEmpty() ? QStringLiteral("<null>") : s;
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        return QString::number(value.toInt());
    case FieldType::Number:
    case FieldType::Currency:
        // dBase numbers have a width and fixed decimals; Paradox ones are plain doubles.
        if (field.size > 0) {
            return QString::number(value.toDouble(), 'f', field.decimals);
        }
        return QString::number(value.toDouble(), 'g', 17);
    case FieldType::BCD:
        return QString::number(value.toDouble(), 'f', field.decimals);
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return QString::number(value.toTime().msecsSinceStartOfDay());
    case FieldType::Timestamp: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') +
               QString::number(dt.time().msecsSinceStartOfDay());
    }
    default: {
        const QByteArray b = value.toByteArray();
        return b.isEmpty() ? QStringLiteral("<null>") : QString::fromLatin1(b.toHex());
    }
    }
}

} // namespace localtables::detail
