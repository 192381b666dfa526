// Paradox tables through pxlib. pxlib reads every field kind; its writer is used only the
// way it works reliably: a new file filled record after record in key order, a primary
// index built from the finished file, memo data written into a new memo file. Texts go in
// and out as bytes: the conversion to and from the table's code page is ours, since pxlib's
// own conversion cuts texts that grow when converted.

#include "platform/localtables/table_files.h"
#include "platform/os/file_read.h"

extern "C" {
#include <paradox.h>
}

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace localtables::detail {

namespace {

constexpr long kDayOffset = 1721425; // Paradox day numbers count from 1 January of year 1
constexpr qint64 kMsPerDay = 86400000;
// A memo file is read whole into memory; one beyond this is no memo file of a table.
constexpr qint64 kMaxMemoBytes = 1024LL * 1024 * 1024;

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

// pxlib's memory comes zeroed: its writer leaves some header bytes unset, and they must not
// carry whatever the heap held before into a file others read.
void* zeroedAlloc(pxdoc_t*, size_t size, const char*)
{
    return calloc(1, size);
}

void* zeroedRealloc(pxdoc_t*, void* mem, size_t size, const char*)
{
    const size_t old = mem != nullptr ? malloc_usable_size(mem) : 0;
    void* out = realloc(mem, size);
    if (out != nullptr && size > old) {
        memset(static_cast<char*>(out) + old, 0, size - old);
    }
    return out;
}

void zeroedFree(pxdoc_t*, void* mem)
{
    free(mem);
}

// One pxlib document, deleted with its files closed.
class Doc
{
public:
    Doc() : m_doc(PX_new3(errorHandler, zeroedAlloc, zeroedRealloc, zeroedFree, &m_errors)) {}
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

// A document of this thread for turning values into record bytes and back, which needs no
// file: made once instead of at every record.
pxdoc_t* scratchDoc()
{
    thread_local Doc doc;
    return doc.get();
}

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

void putLe16(char* p, int v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void putLe32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

qint16 sle16(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return static_cast<qint16>(u[0] | (u[1] << 8));
}

constexpr int kBlockHead = 6; // next block, previous block, bytes of records after the first
constexpr quint32 kEncryptedV4 = 0xFF00FF00u;

// The header and the block chain are checked before pxlib sees the file, so that a foreign,
// cut or damaged file is answered with a message instead of being walked by block numbers
// that point nowhere or round in a circle. A table protected by a password is refused here
// too: pxlib decrypts with whatever key the header holds, and a damaged key has it walk
// decrypted garbage for ever. Fills in where the records sit.
void checkFile(const QByteArray& file, const QString& shown, TableData* data)
{
    const qint64 size = file.size();
    if (size < 0x78) {
        throw damaged(shown);
    }
    const QByteArray h = file.left(0x78);
    const int recordSize = le16(h, 0);
    const int headerSize = le16(h, 2);
    const int fileType = static_cast<uchar>(h[4]);
    const int blockKb = static_cast<uchar>(h[5]);
    const qint64 numRecords = le32(h.constData() + 6);
    const int nextBlock = le16(h, 10);
    const int fileBlocks = le16(h, 12);
    const int firstBlock = le16(h, 14);
    const int lastBlock = le16(h, 16);
    const int numFields = le16(h, 33);
    const int keyFields = le16(h, 35);
    const int version = static_cast<uchar>(h[57]);
    const bool ok = recordSize > 0 && headerSize >= 0x78 && headerSize <= size &&
                    (headerSize % 0x800) == 0 && (fileType == 0 || fileType == 2) &&
                    blockKb >= 1 && blockKb <= 32 && recordSize <= blockKb * 1024 - kBlockHead &&
                    numFields >= 1 && numFields <= 255 && keyFields <= numFields && version >= 3 &&
                    version <= 12 && headerSize + qint64(fileBlocks) * blockKb * 1024 <= size;
    if (!ok) {
        throw damaged(shown);
    }
    const quint32 encryption1 = le32(h.constData() + 0x25);
    const quint32 encryption2 = version >= 5 ? le32(h.constData() + 0x5C) : 0;
    if (version >= 5 && encryption1 != 0 && encryption1 != kEncryptedV4) {
        throw damaged(shown);
    }
    if ((version < 5 && encryption1 != 0) || (encryption1 == kEncryptedV4 && encryption2 != 0)) {
        throw Error(Error::Kind::Damaged,
                    QStringLiteral("Attenzione: la tabella %1 è protetta da password: questo "
                                   "programma non può leggerla.")
                        .arg(shown));
    }

    // The chain of data blocks, each visited once at most.
    const int blockSize = blockKb * 1024;
    const int perBlock = (blockSize - kBlockHead) / recordSize;
    ParadoxLayout& l = data->layout;
    l = {};
    l.headerSize = headerSize;
    l.blockSize = blockSize;
    l.recordSize = recordSize;
    l.fileBlocks = fileBlocks;
    l.autoInc = static_cast<int>(le32(h.constData() + 0x49));
    l.header = h;
    QVector<bool> seen(fileBlocks + 1, false);
    bool sound = nextBlock == fileBlocks;
    qint64 counted = 0;
    int previous = 0;
    for (int b = firstBlock; b != 0;) {
        if (b < 0 || b > fileBlocks || seen[b]) {
            throw damaged(shown, QStringLiteral("La catena dei blocchi della tabella è "
                                                "interrotta o chiusa su se stessa."));
        }
        seen[b] = true;
        const char* head = file.constData() + headerSize + qint64(b - 1) * blockSize;
        const int added = sle16(head + 4);
        const int count = added / recordSize + 1;
        if (added % recordSize != 0 || count < 1 || count > perBlock ||
            le16(QByteArray::fromRawData(head, 4), 2) != previous) {
            sound = false;
        }
        l.blocks.append(static_cast<quint16>(b));
        l.counts.append(qBound(0, count, perBlock));
        counted += qBound(0, count, perBlock);
        previous = b;
        b = le16(QByteArray::fromRawData(head, 2), 0);
    }
    if (counted != numRecords || previous != lastBlock) {
        sound = false;
    }
    l.inPlace = sound;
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
    QFile f(dbPath);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore: impossibile leggere la tabella %1.\n%2")
                        .arg(shown, f.errorString()));
    }
    return readParadoxBytes(f.readAll(), mbPath, shown);
}

TableData readParadoxBytes(const QByteArray& db, const QString& mbPath, const QString& shown)
{
    TableData data;
    checkFile(db, shown, &data);
    Doc doc;
    if (doc.get() == nullptr) {
        throw Error(Error::Kind::Io, QStringLiteral("Errore: memoria insufficiente."));
    }
    // pxlib reads the very bytes that were checked (only reads: the buffer is not copied).
    FILE* fp = fmemopen(const_cast<char*>(db.constData()), static_cast<size_t>(db.size()), "r");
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
        QString why;
        if (!os::readRegularFile(mbPath, kMaxMemoBytes, memo, why)) {
            throw damaged(shown,
                          QStringLiteral("Il file dei memo non si può leggere: %1.").arg(why));
        }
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
    ParadoxLayout& layout = data.layout;
    for (int i = 0; i < data.keyFields && i < lengths.size(); ++i) {
        layout.keyLength += lengths[i];
    }
    // A sound block chain gives where every record sits: the records are decoded when first
    // read, and opening touches only their key bytes.
    const bool lazy = layout.inPlace && !data.encrypted && !needsMemoFile(data.fields) &&
                      layout.recordSize == head->px_recordsize;
    int autoInc = -1;
    int autoIncOffset = 0;
    for (int i = 0, offset = 0; i < data.fields.size(); offset += lengths[i], ++i) {
        if (data.fields[i].type == FieldType::AutoInc) {
            autoInc = i;
            autoIncOffset = offset;
        }
        if (isBlobKind(data.fields[i].type)) {
            layout.inPlace = false;
        }
    }
    // Room for the records a change adds, so that the first one does not move them all.
    const qsizetype room = count + count / 16 + 64;
    if (layout.keyLength > 0) {
        layout.keys.reserve(room * layout.keyLength);
        layout.keysSorted = true;
    }
    if (lazy) {
        for (int k = 0; k < layout.blocks.size(); ++k) {
            const qint64 first =
                layout.headerSize + qint64(layout.blocks[k] - 1) * layout.blockSize + kBlockHead;
            for (int c = 0; c < layout.counts[k]; ++c) {
                data.rawAt.append(first + qint64(c) * layout.recordSize);
            }
        }
    }
    if (lazy && data.rawAt.size() == count) {
        data.image = db;
        data.records.fill(count);
        const char* bytes = db.constData();
        const int length = layout.keyLength;
        for (int r = 0; r < count; ++r) {
            const char* p = bytes + data.rawAt[r];
            if (length > 0) {
                if (r > 0 &&
                    memcmp(bytes + data.rawAt[r - 1], p, static_cast<size_t>(length)) >= 0) {
                    layout.inPlace = false;
                    layout.keysSorted = false;
                }
                layout.keys.append(p, length);
            }
            if (autoInc >= 0) {
                long v = 0;
                if (QByteArray::fromRawData(p + autoIncOffset, 4).count('\0') != 4 &&
                    PX_get_data_long(doc.get(), const_cast<char*>(p) + autoIncOffset, 4, &v) > 0) {
                    layout.autoInc = qMax(layout.autoInc, static_cast<int>(v));
                }
            }
        }
        if (length > 0 && layout.inPlace &&
            std::find(layout.counts.cbegin(), layout.counts.cend(), 0) == layout.counts.cend()) {
            layout.firstKeys.reserve(layout.blocks.size() * length);
            const char* keys = layout.keys.constData();
            qsizetype record = 0;
            for (int c : layout.counts) {
                layout.firstKeys.append(keys + record * length, length);
                record += c;
            }
        }
        return data;
    }
    data.rawAt.clear();
    for (int r = 0; r < count; ++r) {
        if (PX_get_record(doc.get(), r, buffer.data()) == nullptr) {
            throw damaged(shown, doc.lastError());
        }
        if (layout.keyLength > 0) {
            // Records of a keyed table follow each other in the order of their key bytes.
            const char* key = buffer.constData();
            if (r > 0 && memcmp(layout.keys.constData() + layout.keys.size() - layout.keyLength,
                                key, static_cast<size_t>(layout.keyLength)) >= 0) {
                layout.inPlace = false;
                layout.keysSorted = false;
            }
            layout.keys.append(key, layout.keyLength);
        }
        Record record;
        record.reserve(data.fields.size());
        int offset = 0;
        for (int i = 0; i < data.fields.size(); ++i) {
            record.append(readValue(doc.get(), buffer.data() + offset, data.fields[i], lengths[i],
                                    data.codePage, memo.size(), shown));
            offset += lengths[i];
        }
        if (autoInc >= 0 && !record[autoInc].isNull()) {
            layout.autoInc = qMax(layout.autoInc, record[autoInc].toInt());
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

namespace {

// The bytes each field takes in a record: a few, made where they are needed.
QVarLengthArray<int, 64> fieldLengths(const TableData& data)
{
    QVarLengthArray<int, 64> lengths;
    for (const Field& f : data.fields) {
        int type = 0;
        int length = 0;
        layoutOf(f, &type, &length);
        lengths.append(length);
    }
    return lengths;
}

// The blocks a change touches, read from the file once (or taken from those known) and
// written back whole; what each held before is kept for the undo file. A change touches a
// few blocks: they are kept in a short list.
class Blocks
{
public:
    Blocks(int fd, const ParadoxLayout& l, KnownBlocks* known)
        : m_fd(fd), m_layout(l), m_known(known)
    {
    }

    // The block's bytes, to be changed; they stay where they are while the change is planned.
    char* block(quint16 number)
    {
        for (Entry& e : m_blocks) {
            if (e.number == number) {
                return e.bytes.data();
            }
        }
        Entry e{number, {}, {}};
        if (number <= m_old) {
            if (m_known != nullptr) {
                e.before = m_known->value(number);
            }
            if (e.before.size() != m_layout.blockSize) {
                e.before = QByteArray(m_layout.blockSize, '\0');
                const qint64 at = m_layout.headerSize + qint64(number - 1) * m_layout.blockSize;
                if (pread(m_fd, e.before.data(), static_cast<size_t>(e.before.size()), at) !=
                    e.before.size()) {
                    m_failed = true;
                } else if (m_known != nullptr) {
                    m_known->insert(number, e.before);
                }
            }
            if (m_known != nullptr) {
                e.bytes = m_known->room(0, m_layout.blockSize);
                memcpy(e.bytes.data(), e.before.constData(), static_cast<size_t>(e.before.size()));
            } else {
                e.bytes = e.before;
            }
        } else {
            e.bytes = QByteArray(m_layout.blockSize, '\0');
        }
        m_blocks.append(std::move(e));
        return m_blocks.last().bytes.data();
    }
    bool failed() const { return m_failed; }
    void setOldBlocks(int n) { m_old = n; }
    // The writes of the blocks, in the order of the file.
    void writeTo(QVector<BlockWrite>* writes)
    {
        std::sort(m_blocks.begin(), m_blocks.end(),
                  [](const Entry& a, const Entry& b) { return a.number < b.number; });
        for (Entry& e : m_blocks) {
            writes->append({0, m_layout.headerSize + qint64(e.number - 1) * m_layout.blockSize,
                            std::move(e.bytes), std::move(e.before)});
        }
    }

private:
    struct Entry
    {
        quint16 number;
        QByteArray bytes;
        QByteArray before;
    };
    int m_fd;
    const ParadoxLayout& m_layout;
    KnownBlocks* m_known;
    int m_old = 0;
    bool m_failed = false;
    QVarLengthArray<Entry, 4> m_blocks;
};

quint16 nextOf(const char* b)
{
    return static_cast<quint16>(le16(QByteArray::fromRawData(b, 2), 0));
}

void setLinks(char* b, int next, int previous)
{
    putLe16(b, next);
    putLe16(b + 2, previous);
}

// Sets a block's count of records and clears what follows them.
void setCount(char* b, const ParadoxLayout& l, int count)
{
    putLe16(b + 4, (count - 1) * l.recordSize);
    const qsizetype used = kBlockHead + qsizetype(count) * l.recordSize;
    memset(b + used, 0, static_cast<size_t>(l.blockSize - used));
}

// Writes the records of a block from `records` (count of them) and clears the rest.
void fillBlock(char* b, const ParadoxLayout& l, const char* records, int count)
{
    memcpy(b + kBlockHead, records, static_cast<size_t>(count) * l.recordSize);
    setCount(b, l, count);
}

// A short integer as Paradox keeps it (pxlib's form): big-endian, its sign bit flipped.
void putPxShort(char* p, int v)
{
    const quint16 u = static_cast<quint16>(static_cast<qint16>(v)) ^ 0x8000u;
    p[0] = static_cast<char>(u >> 8);
    p[1] = static_cast<char>(u & 0xFF);
}

bool allZero(const char* p, qsizetype length)
{
    return length <= 0 || (p[0] == 0 && memcmp(p, p + 1, static_cast<size_t>(length - 1)) == 0);
}

// The sizes of a primary index as its header gives them, checked against the key length.
struct IndexShape
{
    int recordSize = 0; // key bytes and three numbers
    int headerSize = 0;
    int blockSize = 0;
    int perBlock = 0; // entries in one index block

    bool read(const QByteArray& index, int keyLength)
    {
        if (index.size() < 0x58) {
            return false;
        }
        recordSize = le16(index, 0);
        headerSize = le16(index, 2);
        blockSize = static_cast<uchar>(index[5]) * 1024;
        if (recordSize != keyLength + 6 || headerSize < 0x58 || headerSize > index.size() ||
            blockSize <= kBlockHead) {
            return false;
        }
        perBlock = (blockSize - kBlockHead) / recordSize;
        return true;
    }
};

// An entry of the index: the key of a block's first record, the block's number, its records
// and a zero.
void putEntry(char* at, const char* key, int keyLength, int number, int count)
{
    memcpy(at, key, static_cast<size_t>(keyLength));
    putPxShort(at + keyLength, number);
    putPxShort(at + keyLength + 2, count);
    putPxShort(at + keyLength + 4, 0);
}

// The primary index for the blocks of `l` is the one pxlib's writer makes from a table: one
// entry per data block in index blocks of the index file's own size, and above them, when
// they need more than one block, a first block with one entry per index block (never a third
// level). These are the writes that bring `old`, that index for the blocks before the change,
// to the one for the blocks of `l`: its header, and of the index blocks from the one holding
// the entry of data block `from` (all of them when the change adds a level) to the one
// holding the entry of data block `to` - 1, those that differ. `to` is past the last data
// block the change touched when it added or took away none: the entries after it are the
// old ones, and so are the index blocks that hold only them. `total` is the records of `l`.
// False when the index cannot be made here.
bool indexWrites(const QByteArray& old, const ParadoxLayout& l, qint64 total, int from, int to,
                 QVector<BlockWrite>* writes, KnownBlocks* known)
{
    IndexShape shape;
    if (!shape.read(old, l.keyLength)) {
        return false;
    }
    const int recordSize = shape.recordSize;
    const int headerSize = shape.headerSize;
    const int blockSize = shape.blockSize;
    const int perBlock = shape.perBlock;
    const int entries = static_cast<int>(l.blocks.size());
    const int groups = entries > perBlock ? (entries + perBlock - 1) / perBlock : 0;
    if (groups > perBlock) {
        return false; // a third level: never written here
    }
    const int levels = entries == 0 ? 0 : groups > 0 ? 2 : 1;
    const int leaves = (entries + perBlock - 1) / perBlock;
    const int n = leaves + (levels == 2 ? 1 : 0);
    const int top = levels == 2 ? 1 : 0; // index blocks above the leaves
    const qint64 oldBlocks = (old.size() - headerSize) / blockSize;
    if (old.size() > headerSize + qint64(n) * blockSize) {
        return false; // the index never shrinks here: blocks are never given back
    }
    const bool partial = from > 0 && static_cast<uchar>(old[0x20]) == levels &&
                         old.size() == headerSize + oldBlocks * blockSize && oldBlocks <= n;
    const int firstLeaf = partial ? from / perBlock : 0;
    const int firstEntry = firstLeaf * perBlock;

    // The header: what the writer states of the blocks.
    char h[0x58];
    memcpy(h, old.constData(), sizeof h);
    putLe32(h + 6, static_cast<quint32>(entries + groups));
    putLe16(h + 10, n);
    putLe16(h + 12, n);
    putLe16(h + 14, n > 0 ? 1 : 0);
    putLe16(h + 16, n);
    putLe16(h + 0x1E, levels > 0 ? 1 : 0);
    h[0x20] = static_cast<char>(levels);
    putLe16(h + 0x3A, n);
    if (memcmp(h, old.constData(), sizeof h) != 0) {
        writes->append(
            {1, 0, QByteArray(h, sizeof h), QByteArray::fromRawData(old.constData(), sizeof h)});
    }
    const auto offsetOf = [&](int block) { return headerSize + qint64(block) * blockSize; };
    // A block made anew is written when the file does not hold it already.
    // `sameFront` and `sameBack` bytes at its ends are known to be the old block's.
    const auto put = [&](int block, QByteArray* bytes, qint64 sameFront, qint64 sameBack) {
        const qint64 at = offsetOf(block);
        const bool existed = at + blockSize <= old.size();
        const qint64 middle = blockSize - sameFront - sameBack;
        if (existed && memcmp(old.constData() + at + sameFront, bytes->constData() + sameFront,
                              static_cast<size_t>(middle)) == 0) {
            return;
        }
        writes->append(
            {1, at, std::move(*bytes),
             existed ? QByteArray::fromRawData(old.constData() + at, blockSize) : QByteArray(),
             existed ? sameFront : 0, existed ? sameBack : 0});
        *bytes = QByteArray();
    };
    // The first block keeps the entries of the groups before the first made again.
    QByteArray root;
    if (top > 0) {
        root = partial ? old.mid(offsetOf(0), blockSize) : QByteArray(blockSize, '\0');
    }
    // The entries before `from` stay as they are: the leaf holding it is the old one with
    // the entries from there made again. The records before the first leaf made again and
    // before `from`:
    // (counted from the nearer end: a change near the end, the most usual, counts a few)
    const int kept = partial ? qMin(from, entries) : 0;
    qint64 leafRecord = 0;
    if (firstEntry <= entries - firstEntry) {
        for (int i = 0; i < firstEntry; ++i) {
            leafRecord += l.counts[i];
        }
    } else {
        leafRecord = total;
        for (int i = firstEntry; i < entries; ++i) {
            leafRecord -= l.counts[i];
        }
    }
    // and before the first entry made again, counted the same way.
    qint64 record = leafRecord;
    if (kept - firstEntry <= entries - kept) {
        for (int i = firstEntry; i < kept; ++i) {
            record += l.counts[i];
        }
    } else {
        record = total;
        for (int i = kept; i < entries; ++i) {
            record -= l.counts[i];
        }
    }
    const char* keys = l.keys.constData();
    const int keyLength = l.keyLength;
    QByteArray leaf;
    // The index blocks whose entries may differ: to the end unless the blocks stay the same.
    const int lastLeaf =
        partial && to < entries ? qMin(leaves, (to + perBlock - 1) / perBlock) : leaves;
    for (int j = firstLeaf; j < lastLeaf; ++j) {
        const int first = j * perBlock;
        const int last = qMin(entries, first + perBlock);
        const qint64 at = offsetOf(top + j);
        int i = first;
        bool copied = false;
        if (kept > first && at + blockSize <= old.size()) {
            copied = true;
            if (known != nullptr) {
                leaf = known->room(1, blockSize);
                memcpy(leaf.data(), old.constData() + at, static_cast<size_t>(blockSize));
            } else {
                leaf = old.mid(at, blockSize);
            }
            i = kept;
        } else if (leaf.isEmpty()) {
            leaf = QByteArray(blockSize, '\0');
        } else {
            leaf.fill('\0');
        }
        char* b = leaf.data();
        for (; i < last; ++i) {
            putEntry(b + kBlockHead + (i - first) * recordSize,
                     keys + qsizetype(record) * keyLength, keyLength, l.blocks[i], l.counts[i]);
            record += l.counts[i];
        }
        // Zeros follow the entries: the old leaf is the writer's and entries are never
        // taken away.
        putLe16(b + 4, (last - first - 1) * recordSize);
        setLinks(b, top + j + 1 < n ? top + j + 2 : 0, top + j);
        // A leaf copied from the old one differs from it at most in its head and in the
        // entries made again; those before and what follows them stay as they were.
        qint64 sameFront = 0;
        qint64 sameBack = 0;
        if (copied) {
            const qint64 entriesEnd = kBlockHead + qint64(last - first) * recordSize;
            sameBack = blockSize - qMax<qint64>(entriesEnd, kBlockHead);
            if (memcmp(b, old.constData() + at, kBlockHead) == 0) {
                sameFront = qMin<qint64>(kBlockHead + qint64(kept - first) * recordSize,
                                         blockSize - sameBack);
            }
        }
        if (top > 0) {
            putEntry(root.data() + kBlockHead + j * recordSize,
                     keys + qsizetype(leafRecord) * keyLength, keyLength, 2 + j,
                     static_cast<int>(record - leafRecord));
        }
        leafRecord = record;
        put(top + j, &leaf, sameFront, sameBack);
    }
    if (top > 0) {
        putLe16(root.data() + 4, (groups - 1) * recordSize);
        setLinks(root.data(), n > 1 ? 2 : 0, 0);
        put(0, &root, 0, 0);
        // The first block comes first in the file: its write goes before the leaves'.
        for (qsizetype i = writes->size() - 1; i > 0; --i) {
            BlockWrite& w = (*writes)[i];
            BlockWrite& p = (*writes)[i - 1];
            if (w.file != 1 || p.file != 1 || p.offset <= w.offset) {
                break;
            }
            std::swap(w, p);
        }
    }
    return true;
}

} // namespace

QVector<QByteArray> encodeParadox(const TableData& data, const QVector<Record>& records,
                                  const QString& shown)
{
    const int codePage = data.codePage > 0 ? data.codePage : 1252;
    const QVarLengthArray<int, 64> lengths = fieldLengths(data);
    pxdoc_t* doc = scratchDoc();
    QVector<QByteArray> out;
    out.reserve(records.size());
    for (const Record& r : records) {
        QByteArray buffer(data.layout.recordSize, '\0');
        int offset = 0;
        for (int i = 0; i < data.fields.size(); ++i) {
            writeValue(doc, buffer.data() + offset, r.value(i), data.fields[i], lengths[i],
                       codePage, shown);
            offset += lengths[i];
        }
        out.append(buffer);
    }
    return out;
}

Record decodeParadox(const TableData& data, const char* raw, const QString& shown)
{
    pxdoc_t* doc = scratchDoc();
    Record record;
    record.reserve(data.fields.size());
    int offset = 0;
    for (const Field& f : data.fields) {
        int type = 0;
        int length = 0;
        layoutOf(f, &type, &length);
        // pxlib's readers take the bytes as writable; they only read them.
        record.append(
            readValue(doc, const_cast<char*>(raw) + offset, f, length, data.codePage, 0, shown));
        offset += length;
    }
    return record;
}

Record decodeParadox(const TableData& data, const QByteArray& raw, const QString& shown)
{
    return decodeParadox(data, raw.constData(), shown);
}

QVector<int> fieldOffsets(const TableData& data)
{
    QVector<int> offsets;
    offsets.reserve(data.fields.size() + 1);
    int offset = 0;
    for (const Field& f : data.fields) {
        int type = 0;
        int length = 0;
        layoutOf(f, &type, &length);
        offsets.append(offset);
        offset += length;
    }
    offsets.append(offset);
    return offsets;
}

QVariant decodeParadoxField(const TableData& data, const char* raw, int field, int offset,
                            int length)
{
    return readValue(scratchDoc(), const_cast<char*>(raw) + offset, data.fields[field], length,
                     data.codePage, 0, {});
}

bool decodeParadoxText(const char* raw, int length, int codePage, std::string& out)
{
    // As readValue reads it: the bytes up to the first zero, none being an empty field.
    const auto n = static_cast<qsizetype>(strnlen(raw, static_cast<size_t>(length)));
    if (n == 0) {
        return false;
    }
    decodeTextUtf8(raw, n, codePage, out);
    return true;
}

const Record& recordAt(const TableData& data, int index)
{
    if (!data.rawAt.isEmpty() && data.rawAt[index] >= 0) {
        // Decoding fills in what the table already holds: the table stays the same.
        auto& d = const_cast<TableData&>(data);
        d.records[index] = decodeParadox(data, data.image.constData() + data.rawAt[index], {});
        d.rawAt[index] = -1;
    }
    return data.records[index];
}

void decodeAll(TableData& data)
{
    if (data.rawAt.isEmpty()) {
        return;
    }
    for (int r = 0; r < data.records.size(); ++r) {
        recordAt(data, r);
    }
    data.rawAt.clear();
    data.image.clear();
}

void LayoutUndo::begin(const ParadoxLayout& l)
{
    m_steps.clear();
    m_begun = true;
    m_fileBlocks = l.fileBlocks;
    m_autoInc = l.autoInc;
    m_header = l.header;
    m_firstKeys = l.firstKeys;
}

void LayoutUndo::keyInserted(int position)
{
    m_steps.append({Kind::KeyInserted, position, 0, {}});
}

void LayoutUndo::keyRemoved(int position, QByteArray old)
{
    m_steps.append({Kind::KeyRemoved, position, 0, std::move(old)});
}

void LayoutUndo::keyReplaced(int position, QByteArray old)
{
    m_steps.append({Kind::KeyReplaced, position, 0, std::move(old)});
}

void LayoutUndo::countSet(int block, int old)
{
    m_steps.append({Kind::CountSet, block, old, {}});
}

void LayoutUndo::blockInserted(int at)
{
    m_steps.append({Kind::BlockInserted, at, 0, {}});
}

void LayoutUndo::revert(ParadoxLayout* l)
{
    if (!m_begun) {
        return;
    }
    const qsizetype length = l->keyLength;
    for (qsizetype i = m_steps.size() - 1; i >= 0; --i) {
        const Step& s = m_steps[i];
        switch (s.kind) {
        case Kind::KeyInserted:
            l->keys.remove(s.at * length, length);
            break;
        case Kind::KeyRemoved:
            l->keys.insert(s.at * length, s.bytes);
            break;
        case Kind::KeyReplaced:
            l->keys.replace(s.at * length, length, s.bytes);
            break;
        case Kind::CountSet:
            l->counts[s.at] = s.old;
            break;
        case Kind::BlockInserted:
            l->blocks.remove(s.at);
            l->counts.remove(s.at);
            break;
        }
    }
    l->fileBlocks = m_fileBlocks;
    l->autoInc = m_autoInc;
    l->header = m_header;
    l->firstKeys = m_firstKeys;
    clear();
}

void LayoutUndo::clear()
{
    m_steps.clear();
    m_header.clear();
    m_firstKeys.clear();
    m_begun = false;
}

namespace {

// Where a position of the table's order falls: block `k`, `at` records into it (`at` may
// equal the block's count: the end of it). Looked for from the nearer end of the chain.
void locate(const ParadoxLayout& l, qint64 total, int position, int* k, int* at)
{
    const int blocks = static_cast<int>(l.blocks.size());
    if (blocks > 0 && position > total / 2) {
        int b = blocks - 1;
        qint64 before = total - l.counts[b];
        if (position <= total) {
            while (b > 0 && position <= before) {
                --b;
                before -= l.counts[b];
            }
            *k = b;
            *at = static_cast<int>(position - before);
            return;
        }
        *k = blocks;
        *at = static_cast<int>(position - total);
        return;
    }
    int b = 0;
    int left = position;
    while (b < blocks && left > l.counts[b]) {
        left -= l.counts[b];
        ++b;
    }
    *k = b;
    *at = left;
}

} // namespace

bool planParadox(TableData& data, int autoInc, int fd, const QByteArray& index, bool indexChecked,
                 const QVector<RecordEdit>& edits, QVector<BlockWrite>* writes, LayoutUndo* undo,
                 KnownBlocks* known)
{
    ParadoxLayout& l = data.layout;
    undo->clear();
    // An index that is not what the writer here makes stays with the whole rewrite.
    if (!l.inPlace || l.recordSize <= 0 || (data.keyFields > 0) != (l.keyLength > 0) ||
        (l.keyLength > 0 && !indexChecked)) {
        return false;
    }
    const int perBlock = (l.blockSize - kBlockHead) / l.recordSize;
    const int length = l.keyLength;
    qint64 total = 0;
    for (int c : l.counts) {
        total += c;
    }
    // The entries before the first data block an edit may touch stay as they are.
    int from = 0;
    if (!edits.isEmpty()) {
        int first = edits.first().position;
        for (const RecordEdit& e : edits) {
            first = qMin(first, e.position);
        }
        int at = 0;
        locate(l, total, first, &from, &at);
        from = qMin(from, static_cast<int>(l.blocks.size()));
    }
    // From here the layout is edited: put back unless the plan is made whole.
    undo->begin(l);
    struct Guard
    {
        LayoutUndo* undo;
        ParadoxLayout* l;
        bool made = false;
        ~Guard()
        {
            if (!made) {
                undo->revert(l);
            }
        }
    } guard{undo, &l};
    l.autoInc = autoInc;
    l.firstKeys.clear();
    const auto setCountOf = [&](int k, int count) {
        undo->countSet(k, l.counts[k]);
        l.counts[k] = count;
    };
    Blocks blocks(fd, l, known);
    blocks.setOldBlocks(l.fileBlocks);
    const int oldFileBlocks = l.fileBlocks;
    const qsizetype blocksBefore = l.blocks.size();
    const qsizetype rs = l.recordSize;
    // Past the last data block an edit touches.
    int to = from;
    for (const RecordEdit& e : edits) {
        // The block that holds the position, and the position inside it.
        int k = 0;
        int at = 0;
        locate(l, total, e.position, &k, &at);
        if (e.remove) {
            while (k < l.blocks.size() && at == l.counts[k]) {
                at = 0;
                ++k;
            }
            if (k >= l.blocks.size()) {
                return false;
            }
            if (!e.insert && l.counts[k] == 1) {
                return false; // a block left empty: the table is rewritten whole
            }
            if (e.insert && e.raw.size() != rs) {
                return false;
            }
            to = qMax(to, k + 1);
            char* b = blocks.block(l.blocks[k]);
            char* r = b + kBlockHead + at * rs;
            if (e.insert) {
                memcpy(r, e.raw.constData(), static_cast<size_t>(rs));
            } else {
                memmove(r, r + rs, static_cast<size_t>((l.counts[k] - at - 1) * rs));
                setCountOf(k, l.counts[k] - 1);
                --total;
            }
            setCount(b, l, l.counts[k]);
            if (length > 0) {
                const qsizetype keyAt = qsizetype(e.position) * length;
                if (e.insert) {
                    undo->keyReplaced(e.position, l.keys.mid(keyAt, length));
                    l.keys.replace(keyAt, length, e.raw.constData(), length);
                } else {
                    undo->keyRemoved(e.position, l.keys.mid(keyAt, length));
                    l.keys.remove(keyAt, length);
                }
            }
            continue;
        }
        if (e.raw.size() != rs) {
            return false;
        }
        // An insertion: into the block that ends at the position when it has room, else
        // into the next one when it has, else into a new block linked after it.
        if (l.blocks.isEmpty()) {
            if (l.fileBlocks >= 0xFFFF) {
                return false;
            }
            const quint16 n = static_cast<quint16>(++l.fileBlocks);
            char* b = blocks.block(n);
            setLinks(b, 0, 0);
            fillBlock(b, l, e.raw.constData(), 1);
            l.blocks.append(n);
            l.counts.append(1);
            undo->blockInserted(0);
        } else {
            if (k >= l.blocks.size()) {
                k = static_cast<int>(l.blocks.size()) - 1;
                at = l.counts[k];
            }
            if (at == l.counts[k] && l.counts[k] == perBlock && k + 1 < l.blocks.size() &&
                l.counts[k + 1] < perBlock) {
                ++k;
                at = 0;
            }
            to = qMax(to, k + 1);
            char* b = blocks.block(l.blocks[k]);
            const int count = l.counts[k];
            if (count < perBlock) {
                char* r = b + kBlockHead + at * rs;
                memmove(r + rs, r, static_cast<size_t>((count - at) * rs));
                memcpy(r, e.raw.constData(), static_cast<size_t>(rs));
                setCountOf(k, count + 1);
                setCount(b, l, count + 1);
            } else {
                if (l.fileBlocks >= 0xFFFF) {
                    return false;
                }
                // Full: a new block after it takes the new record alone when it comes last,
                // else the upper half.
                QByteArray recs(b + kBlockHead, count * rs);
                recs.insert(at * rs, e.raw);
                const int keep = at == count ? count : (count + 1) / 2;
                const int moved = count + 1 - keep;
                const quint16 n = static_cast<quint16>(++l.fileBlocks);
                const quint16 after = nextOf(b);
                fillBlock(b, l, recs.constData(), keep);
                char* nb = blocks.block(n);
                setLinks(b, n, le16(QByteArray::fromRawData(b + 2, 2), 0));
                setLinks(nb, after, l.blocks[k]);
                fillBlock(nb, l, recs.constData() + keep * rs, moved);
                if (after != 0) {
                    char* ab = blocks.block(after);
                    setLinks(ab, nextOf(ab), n);
                }
                setCountOf(k, keep);
                l.blocks.insert(k + 1, n);
                l.counts.insert(k + 1, moved);
                undo->blockInserted(k + 1);
            }
        }
        ++total;
        if (length > 0) {
            l.keys.insert(qsizetype(e.position) * length, e.raw.constData(), length);
            undo->keyInserted(e.position);
        }
    }
    if (blocks.failed()) {
        return false;
    }

    // The header: records, blocks and the chain's ends; the time of the change.
    QByteArray h = l.header;
    putLe32(h.data() + 6, static_cast<quint32>(total));
    putLe16(h.data() + 10, l.fileBlocks);
    putLe16(h.data() + 12, l.fileBlocks);
    putLe16(h.data() + 14, l.blocks.isEmpty() ? 0 : l.blocks.first());
    putLe16(h.data() + 16, l.blocks.isEmpty() ? 0 : l.blocks.last());
    if (le16(l.header, 0x3A) == oldFileBlocks) {
        putLe16(h.data() + 0x3A, l.fileBlocks);
    }
    putLe32(h.data() + 0x49, static_cast<quint32>(l.autoInc));
    if (static_cast<uchar>(h[57]) >= 5) {
        putLe32(h.data() + 0x60, static_cast<quint32>(time(nullptr)));
    }

    writes->clear();
    writes->reserve(8);
    writes->append({0, 0, h, l.header});
    blocks.writeTo(writes);
    // The index is made again from the blocks; only its blocks that differ are written.
    // Blocks added or taken away move every entry after them.
    if (l.blocks.size() != blocksBefore) {
        to = static_cast<int>(l.blocks.size());
    }
    if (length > 0 && !indexWrites(index, l, total, from, to, writes, known)) {
        writes->clear();
        return false;
    }
    l.header = h;
    guard.made = true;
    return true;
}

namespace {

// `n` index entries from `at`, `recordSize` bytes apart, against the blocks they name: the
// keys from `key` on, one after the other, then each block's number and records and a zero.
// K is the key length when it is one of the usual ones (the comparisons are then made
// inline), 0 otherwise.
template <int K>
bool entriesAre(const char* at, int recordSize, const char* key, int keyLength,
                const quint16* blocks, const int* counts, int n)
{
    const int length = K > 0 ? K : keyLength;
    for (int i = 0; i < n; ++i, at += recordSize, key += length) {
        if (memcmp(at, key, static_cast<size_t>(length)) != 0) {
            return false;
        }
        const auto* p = reinterpret_cast<const uchar*>(at + length);
        const quint32 stored =
            quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
        const quint32 wanted = quint32(blocks[i] ^ 0x8000u) << 16 |
                               quint32(static_cast<quint16>(counts[i]) ^ 0x8000u);
        if (stored != wanted || p[4] != 0x80 || p[5] != 0) {
            return false;
        }
    }
    return true;
}

bool entriesAre(const char* at, int recordSize, const char* key, int keyLength,
                const quint16* blocks, const int* counts, int n)
{
    switch (keyLength) {
    case 4:
        return entriesAre<4>(at, recordSize, key, keyLength, blocks, counts, n);
    case 8:
        return entriesAre<8>(at, recordSize, key, keyLength, blocks, counts, n);
    default:
        return entriesAre<0>(at, recordSize, key, keyLength, blocks, counts, n);
    }
}

} // namespace

bool indexMatches(const QByteArray& index, const ParadoxLayout& l)
{
    IndexShape shape;
    if (l.keyLength <= 0 || l.counts.size() != l.blocks.size() ||
        !shape.read(index, l.keyLength)) {
        return false;
    }
    const int recordSize = shape.recordSize;
    const int headerSize = shape.headerSize;
    const int blockSize = shape.blockSize;
    const int perBlock = shape.perBlock;
    const int entries = static_cast<int>(l.blocks.size());
    qint64 records = 0;
    for (int c : l.counts) {
        records += c;
    }
    if (l.keys.size() < records * l.keyLength) {
        return false;
    }
    // Above the blocks' entries, when they need more than one index block, a first block
    // with one entry per index block; never a third level.
    const int groups = entries > perBlock ? (entries + perBlock - 1) / perBlock : 0;
    if (groups > perBlock) {
        return false;
    }
    const int levels = groups > 0 ? 2 : entries > 0 ? 1 : 0;
    const int top = groups > 0 ? 1 : 0;
    const int leaves = (entries + perBlock - 1) / perBlock;
    const int n = top + leaves;
    if (index.size() != headerSize + qsizetype(n) * blockSize) {
        return false;
    }
    const char* h = index.constData();
    const auto word = [&](int at) { return le16(index, at); };
    const auto same = [](quint16 stored, int v) { return stored == static_cast<quint16>(v); };
    if (le32(h + 6) != static_cast<quint32>(entries + groups) || !same(word(10), n) ||
        !same(word(12), n) || !same(word(14), n > 0 ? 1 : 0) || !same(word(16), n) ||
        !same(word(0x1E), levels > 0 ? 1 : 0) || static_cast<uchar>(h[0x20]) != levels ||
        !same(word(0x3A), n)) {
        return false;
    }
    // Each block as the writer makes it: links, the offset of its last entry, its entries,
    // zeros after them.
    const char* keys = l.keys.constData();
    const int keyLength = l.keyLength;
    const auto blockIs = [&](const char* b, int k, int count) {
        char head[kBlockHead];
        setLinks(head, k + 1 < n ? k + 2 : 0, k);
        putLe16(head + 4, (count - 1) * recordSize);
        const qsizetype used = kBlockHead + qsizetype(count) * recordSize;
        return memcmp(b, head, kBlockHead) == 0 && allZero(b + used, blockSize - used);
    };
    // An entry as the writer makes it. Keys are a few bytes: compared in place rather than
    // through a call each; the numbers are read back rather than made.
    const auto pxShort = [](const char* p) {
        return static_cast<quint16>((static_cast<uchar>(p[0]) << 8 | static_cast<uchar>(p[1])) ^
                                    0x8000u);
    };
    const auto entryIs = [&](const char* at, const char* key, int number, int count) {
        int j = 0;
        for (; j + 4 <= keyLength; j += 4) {
            quint32 a = 0;
            quint32 b = 0;
            memcpy(&a, at + j, 4);
            memcpy(&b, key + j, 4);
            if (a != b) {
                return false;
            }
        }
        for (; j < keyLength; ++j) {
            if (at[j] != key[j]) {
                return false;
            }
        }
        const char* p = at + keyLength;
        return pxShort(p) == static_cast<quint16>(number) &&
               pxShort(p + 2) == static_cast<quint16>(count) && p[4] == '\x80' && p[5] == 0;
    };
    // The key of entry `i`, whose block's first record is `record`: from the keys taken at
    // the opening when the layout is still as read (read in order, rather than one key in
    // each block's worth of a large array).
    const bool byBlock = l.firstKeys.size() == qsizetype(entries) * keyLength;
    const char* firstKeys = l.firstKeys.constData();
    const auto keyOf = [&](int i, qint64 record) {
        return byBlock ? firstKeys + qsizetype(i) * keyLength : keys + record * keyLength;
    };
    // The leaves first; the first block's entries are what the leaves hold.
    std::vector<qint64> groupFirst(static_cast<size_t>(leaves) + 1, 0);
    qint64 record = 0;
    for (int j = 0; j < leaves; ++j) {
        const char* b = h + headerSize + qsizetype(top + j) * blockSize;
        const int first = j * perBlock;
        const int last = qMin(entries, first + perBlock);
        if (!blockIs(b, top + j, last - first)) {
            return false;
        }
        groupFirst[j] = record;
        const char* at = b + kBlockHead;
        if (byBlock) {
            if (!entriesAre(at, recordSize, keyOf(first, 0), keyLength,
                            l.blocks.constData() + first, l.counts.constData() + first,
                            last - first)) {
                return false;
            }
            for (int i = first; i < last; ++i) {
                record += l.counts[i];
            }
            continue;
        }
        for (int i = first; i < last; ++i, at += recordSize) {
            if (!entryIs(at, keyOf(i, record), l.blocks[i], l.counts[i])) {
                return false;
            }
            record += l.counts[i];
        }
    }
    groupFirst[leaves] = record;
    if (top > 0) {
        if (!blockIs(h + headerSize, 0, groups)) {
            return false;
        }
        const char* at = h + headerSize + kBlockHead;
        for (int g = 0; g < groups; ++g, at += recordSize) {
            if (!entryIs(at, keyOf(g * perBlock, groupFirst[g]), 2 + g,
                         static_cast<int>(groupFirst[g + 1] - groupFirst[g]))) {
                return false;
            }
        }
    }
    return true;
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
