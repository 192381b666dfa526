// dBase tables through shapelib's DBF reader and writer. Records are read raw and decoded
// here, so texts keep their leading blanks and come out of the table's code page.

#include "platform/localtables/table_files.h"

#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace localtables::detail {

namespace {

// Built in one place so that a bad header, a failed open and an unreadable record give the user
// the same message.
Error damaged(const QString& shown)
{
    return Error(Error::Kind::Damaged,
                 QStringLiteral("Attenzione: il file %1 non è una tabella dBase leggibile "
                                "(file danneggiato o di altro tipo).")
                     .arg(shown));
}

struct Ldid
{
    int id;
    int codePage;
};

// Language driver bytes of the header and the code pages they stand for.
constexpr Ldid kLdids[] = {
    {0x57, 1252}, {0x03, 1252}, {0x58, 1252}, {0x59, 1252}, {0x01, 437},  {0x02, 850},
    {0x64, 852},  {0x65, 866},  {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},
    {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0x7D, 1255}, {0x7E, 1256},
};

// Returns 0 for a driver byte not in the table, the same value as for a file that states nothing;
// decodeText() then reads the texts as 1252.
int codePageOfLdid(int id)
{
    for (const Ldid& l : kLdids) {
        if (l.id == id) {
            return l.codePage;
        }
    }
    return 0;
}

// The first match wins, so the order of kLdids matters: 1252 is listed under four bytes and is
// written as 0x57.
int ldidOfCodePage(int codePage)
{
    for (const Ldid& l : kLdids) {
        if (l.codePage == codePage) {
            return l.id;
        }
    }
    return 0x57;
}

// The code page the file states: its language driver byte, or a .CPG file beside it.
int codePageOf(DBFHandle h)
{
    const char* cp = DBFGetCodePage(h);
    if (cp == nullptr) {
        return 0;
    }
    const QByteArray text = QByteArray(cp).trimmed().toUpper();
    // shapelib reports the header byte as "LDID/" and a decimal number: "LDID/87" is 0x57, hence
    // 1252. An unlisted number ends here with 0.
    if (text.startsWith("LDID/")) {
        return codePageOfLdid(text.mid(5).toInt());
    }
    QByteArray digits = text;
    // Strips the usual prefixes of a .CPG text, so "CP1252", "ANSI 1252" and "WINDOWS-1252" all
    // leave 1252. A text that is still no number, such as "UTF-8", goes on to the names below.
    digits.replace("CP", "").replace("ANSI ", "").replace("WINDOWS-", "");
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (ok) {
        return n;
    }
    // The printable characters of Latin-1 have the same bytes in 1252.
    if (text == "ISO-8859-1" || text == "LATIN1") {
        return 1252;
    }
    return 0;
}

// Checks the fixed 32 bytes of the header before shapelib sees the file, so that a file of another
// type or a truncated one is refused with a clear message. A file that cannot be opened is an Io
// error, one that opens but does not fit the format is Damaged.
void checkHeader(const QString& path, const QString& shown)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore: impossibile leggere la tabella %1.\n%2")
                        .arg(shown, f.errorString()));
    }
    const QByteArray h = f.read(32);
    if (h.size() < 32) {
        throw damaged(shown);
    }
    const int version = static_cast<uchar>(h[0]);
    const auto u = [&](int at) { return static_cast<uchar>(h[at]); };
    // The header's numbers are little-endian. The top byte is widened before its shift, since a
    // count of 2^31 or more would not fit an int.
    const qint64 records = u(4) | (u(5) << 8) | (u(6) << 16) | (qint64(u(7)) << 24);
    const int headerLength = u(8) | (u(9) << 8);
    const int recordLength = u(10) | (u(11) << 8);
    // The low three bits hold the version and the higher ones mark extras such as a memo file:
    // 0x83 gives 3. 0x30 and 0x31 would give 0 and 1, so they are compared whole.
    const int kind = version & 0x07;
    // 33 is the 32 fixed bytes plus the terminator of the field list. Bytes 2 and 3 are the month
    // and day of the last change. The records must fit in the file: a header of 97 bytes and 10
    // records of 20 need at least 297 bytes, and anything after them is allowed.
    const bool ok = (kind == 2 || kind == 3 || kind == 4 || kind == 5 || version == 0x30 ||
                     version == 0x31 || version == 0xF5) &&
                    headerLength >= 33 && recordLength >= 1 && u(2) >= 1 && u(2) <= 12 &&
                    u(3) >= 1 && u(3) <= 31 && headerLength + records * recordLength <= f.size();
    if (!ok) {
        throw damaged(shown);
    }
}

bool hasMemoFields(const QVector<Field>& fields)
{
    for (const Field& f : fields) {
        if (f.type == FieldType::Memo) {
            return true;
        }
    }
    return false;
}

} // namespace

// Loads the whole table into memory: the header is checked, the fields are described, then each
// live record is cut into cells by the offsets shapelib keeps. A cell that is blank or does not
// parse becomes a null QVariant instead of an error, so one bad value does not make the table
// unreadable. Throws Error when the file cannot be read as a table.
TableData readDBase(const QString& dbfPath, const QString& shown)
{
    checkHeader(dbfPath, shown);
    DBFHandle h = DBFOpen(QFile::encodeName(dbfPath).constData(), "rb");
    if (h == nullptr) {
        throw damaged(shown);
    }
    // Closes the handle on every way out, including the throws below.
    struct Closer
    {
        DBFHandle h;
        ~Closer() { DBFClose(h); }
    } closer{h};
    TableData data;
    data.format = Format::DBase;
    // Must come before the fields, whose names are decoded with it. It is also kept in the data,
    // so that writeDBase() can encode the texts in the same page.
    data.codePage = codePageOf(h);
    const int fieldCount = DBFGetFieldCount(h);
    if (fieldCount <= 0) {
        throw damaged(shown);
    }
    QVector<char> kinds;
    for (int i = 0; i < fieldCount; ++i) {
        // The extra zeroed byte keeps the name terminated at its longest.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        const char kind = DBFGetNativeFieldType(h, i);
        Field f;
        f.name = decodeText(QByteArray(name), data.codePage);
        f.size = width;
        f.decimals = decimals;
        switch (kind) {
        case 'C':
            f.type = FieldType::Alpha;
            break;
        case 'N':
            // Nine digits reach 999999999 and fit an int, while ten could pass 2147483647. So
            // N(9,0) is read as Long, and N(10,0) or N(5,2) as Number.
            f.type = decimals == 0 && width <= 9 ? FieldType::Long : FieldType::Number;
            break;
        case 'F':
            f.type = FieldType::Number;
            break;
        case 'L':
            f.type = FieldType::Logical;
            break;
        case 'D':
            f.type = FieldType::Date;
            break;
        case 'M':
            f.type = FieldType::Memo;
            break;
        default:
            // Other kinds keep their bytes undecoded, since their cells need not be text.
            f.type = FieldType::Bytes;
            break;
        }
        if (f.type == FieldType::Long) {
            f.size = width;
        }
        kinds.append(kind);
        data.fields.append(f);
    }
    const int count = DBFGetRecordCount(h);
    for (int r = 0; r < count; ++r) {
        // Deleted records stay in the file until it is packed. Skipping them means that an index
        // in data.records is not the record number in the file, and that a table read and written
        // back loses them for good.
        if (DBFIsRecordDeleted(h, r)) {
            continue;
        }
        // The pointer leads into shapelib's own buffer, which the next record overwrites; the
        // QByteArray made for each cell below is a copy.
        const char* raw = DBFReadTuple(h, r);
        if (raw == nullptr) {
            throw damaged(shown);
        }
        Record record;
        for (int i = 0; i < fieldCount; ++i) {
            // shapelib's offsets already count the deletion flag that opens each record, so
            // nothing is added here.
            const QByteArray bytes(raw + h->panFieldOffset[i], h->panFieldSize[i]);
            const Field& f = data.fields[i];
            QVariant v;
            switch (f.type) {
            case FieldType::Alpha: {
                QByteArray t = bytes;
                // Only the padding at the end goes: "  AB   " is read as "  AB". A cell of nothing
                // but padding stays null, so an empty text and a missing one are not told apart.
                while (!t.isEmpty() && (t.endsWith(' ') || t.endsWith('\0'))) {
                    t.chop(1);
                }
                if (!t.isEmpty()) {
                    v = decodeText(t, data.codePage);
                }
                break;
            }
            case FieldType::Long:
            case FieldType::Number: {
                // Numbers are stored as right-justified text. Blanks, or the stars that mark an
                // overflow, fail to parse and leave the value null.
                const QByteArray t = bytes.trimmed();
                bool ok = false;
                if (f.type == FieldType::Long) {
                    const int n = t.toInt(&ok);
                    if (ok) {
                        v = n;
                    }
                } else {
                    const double d = t.toDouble(&ok);
                    if (ok) {
                        v = d;
                    }
                }
                break;
            }
            case FieldType::Logical: {
                // One letter decides; a blank or "?" means not yet filled in and stays null.
                const char c = bytes.isEmpty() ? ' ' : bytes[0];
                if (QByteArray("TtYy").contains(c)) {
                    v = true;
                } else if (QByteArray("FfNn").contains(c)) {
                    v = false;
                }
                break;
            }
            case FieldType::Date: {
                // Stored as eight digits, so 20241231 is 31 December 2024. A blank cell or an
                // impossible day gives an invalid QDate and stays null.
                const QDate d = QDate::fromString(QString::fromLatin1(bytes.trimmed()),
                                                  QStringLiteral("yyyyMMdd"));
                if (d.isValid()) {
                    v = d;
                }
                break;
            }
            case FieldType::Memo:
                break; // shapelib reads no memo files: the value stays empty
            default:
                if (!bytes.trimmed().isEmpty()) {
                    v = bytes;
                }
                break;
            }
            record.append(v);
        }
        data.records.append(record);
    }
    return data;
}

// Writes the whole table anew under a scratch name and puts it in the place of dbfPath only once
// it is complete. A value or field that cannot be stored as it is refuses the whole table instead
// of being cut, and up to that point the table at dbfPath has not been touched. Rows are numbered
// from 0 in the order of data.records.
void writeDBase(const TableData& data, const QString& dbfPath, const QString& shown)
{
    // readDBase() leaves memo values empty, so writing such a table back would lose their texts.
    // The check comes before any file is made.
    if (hasMemoFields(data.fields)) {
        throw Error(
            Error::Kind::Refused,
            QStringLiteral("Attenzione: la tabella %1 contiene campi memo dBase che questo "
                           "programma non può scrivere: la tabella non è stata "
                           "modificata.")
                .arg(shown));
    }
    // A table without a stated page is written as 1252, the page its texts were decoded with.
    const int codePage = data.codePage > 0 ? data.codePage : 1252;
    // shapelib names the file it makes itself (base name + ".dbf"): it is made under a
    // scratch name in the same folder and renamed to the wanted one.
    const QFileInfo target(dbfPath);
    // The process id keeps two running programs apart in a shared folder, and staying in the
    // target's folder keeps the final rename within one file system.
    const QString base = target.dir().filePath(QStringLiteral("velmo-dbf-%1").arg(getpid()));
    const QByteArray ldid = "LDID/" + QByteArray::number(ldidOfCodePage(codePage));
    DBFHandle h = DBFCreateEx(QFile::encodeName(base).constData(), ldid.constData());
    if (h == nullptr) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore nella creazione della tabella %1.").arg(shown));
    }
    // Closes and removes the scratch file, then throws, so code after a call to it does not run.
    // It is for use only while h is open: after the DBFClose below it would close the handle
    // twice.
    const auto fail = [&](const Error& e) {
        DBFClose(h);
        QFile::remove(base + QStringLiteral(".dbf"));
        QFile::remove(base + QStringLiteral(".cpg"));
        throw e;
    };
    for (const Field& f : data.fields) {
        char kind = 'C';
        int width = f.size;
        int decimals = 0;
        switch (f.type) {
        case FieldType::Alpha:
            kind = 'C';
            break;
        case FieldType::Short:
        case FieldType::Long:
            kind = 'N';
            // 11 characters hold the longest int, -2147483648, when the field gives no width of
            // its own.
            width = f.size > 0 ? f.size : 11;
            break;
        case FieldType::Number:
        case FieldType::Currency:
        case FieldType::BCD:
            kind = 'N';
            width = f.size > 0 ? f.size : 20;
            decimals = f.decimals;
            break;
        case FieldType::Logical:
            kind = 'L';
            width = 1;
            break;
        case FieldType::Date:
            kind = 'D';
            width = 8;
            break;
        default:
            break;
        }
        QByteArray name;
        // The limit is on the encoded bytes, not the characters. A longer name is refused, since a
        // shortened one could coincide with another field's.
        if (!encodeText(f.name, codePage, &name) || name.size() > XBASE_FLDNAME_LEN_WRITE ||
            DBFAddNativeFieldType(h, name.constData(), kind, width, decimals) < 0) {
            fail(Error(Error::Kind::Refused,
                       QStringLiteral("Attenzione: il campo %1 non può far parte della tabella "
                                      "dBase %2.")
                           .arg(f.name, shown)));
        }
    }
    for (int r = 0; r < data.records.size(); ++r) {
        const Record& record = data.records[r];
        for (int i = 0; i < data.fields.size(); ++i) {
            const Field& f = data.fields[i];
            const QVariant v = record.value(i);
            int ok = 1;
            // A null and an empty text are written alike, and readDBase() gives both back as null.
            if (v.isNull() || (f.type == FieldType::Alpha && v.toString().isEmpty())) {
                // Blanks, as dBase itself leaves an empty field (shapelib would write
                // zeros in dates and stars in numbers).
                char blank[] = "";
                // shapelib fills the cell with blanks before it copies the value, so an empty
                // value leaves the whole cell blank.
                ok = DBFWriteAttributeDirectly(h, r, i, blank);
            } else if (f.type == FieldType::Alpha) {
                QByteArray bytes;
                if (!encodeText(v.toString(), codePage, &bytes)) {
                    fail(Error(Error::Kind::Refused,
                               QStringLiteral("Attenzione: il valore del campo %1 contiene "
                                              "caratteri che la tabella %2 non può memorizzare.")
                                   .arg(f.name, shown)));
                }
                // Measured after encoding, because the width of the field counts bytes. shapelib
                // would cut a longer text.
                if (bytes.size() > f.size) {
                    fail(Error(Error::Kind::Refused,
                               QStringLiteral("Attenzione: il valore del campo %1 supera la "
                                              "lunghezza del campo (%2 caratteri) nella tabella "
                                              "%3.")
                                   .arg(f.name)
                                   .arg(f.size)
                                   .arg(shown)));
                }
                ok = DBFWriteStringAttribute(h, r, i, bytes.constData());
            } else if (f.type == FieldType::Short || f.type == FieldType::Long) {
                // rightJustified() pads but does not cut, so a number too long for the field shows
                // up as a wrong size. In a width of 4, 42 becomes "  42" and is stored, while
                // 12345 keeps its 5 characters and is refused.
                QByteArray cell =
                    QByteArray::number(v.toInt()).rightJustified(h->panFieldSize[i], ' ');
                ok = cell.size() == h->panFieldSize[i] &&
                     DBFWriteAttributeDirectly(h, r, i, cell.data());
            } else if (f.type == FieldType::Logical) {
                ok = DBFWriteLogicalAttribute(h, r, i, v.toBool() ? 'T' : 'F');
            } else if (f.type == FieldType::Date) {
                QByteArray text = v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                // A value that is no valid date gives an empty text, and the size check refuses
                // it.
                ok = text.size() == 8 && DBFWriteAttributeDirectly(h, r, i, text.data());
            } else {
                // Formatted here, so that a value rounds to the field's decimals the same
                // way everywhere in the program.
                const int width = h->panFieldSize[i];
                // With width 8 and 2 decimals, 1234.5 becomes " 1234.50". 1234567.5 needs 10
                // characters and is refused, where shapelib would store something else than the
                // value.
                const QByteArray text =
                    QByteArray::number(v.toDouble(), 'f', h->panFieldDecimals[i])
                        .rightJustified(width, ' ');
                QByteArray cell = text;
                ok = text.size() == width && DBFWriteAttributeDirectly(h, r, i, cell.data());
            }
            if (!ok) {
                fail(Error(Error::Kind::Refused,
                           QStringLiteral("Attenzione: il valore del campo %1 non entra nel campo "
                                          "della tabella %2.")
                               .arg(f.name, shown)));
            }
        }
    }
    // Closing writes out the last record and the final header with its record count, so the file
    // is complete only from here on.
    DBFClose(h);
    // The code page is stated in the header byte, so no side file may remain under the scratch
    // name.
    QFile::remove(base + QStringLiteral(".cpg"));
    QFile written(base + QStringLiteral(".dbf"));
    // The new contents are forced to disk before the old table is removed.
    if (!written.open(QIODevice::ReadWrite) || fsync(written.handle()) != 0) {
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore nella scrittura della tabella %1.").arg(shown));
    }
    written.close();
    QFile::remove(dbfPath);
    if (!written.rename(dbfPath)) {
        QFile::remove(base + QStringLiteral(".dbf"));
        throw Error(Error::Kind::Io,
                    QStringLiteral("Errore nella scrittura della tabella %1.").arg(shown));
    }
}

} // namespace localtables::detail
