#include "platform/ini/ini_file.h"
#include "platform/os/atomic_file.h"

#include "platform/os/codepage.h"
#include "platform/os/file_read.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace ini {

// How a file was written, so that a write gives it back in the same form.
enum class Encoding { Windows1252, Utf8, Utf8Bom, Utf16Le, Utf16Be };

namespace {

QString decodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding e)
{
    QStringDecoder dec(e, QStringDecoder::Flag::Stateless);
    return dec.decode(bytes.mid(2));
}

// Files of the Windows peers are in the Windows code page, some in UTF-16 with a byte-order
// mark; ours were UTF-8 for a while. A file of plain ASCII counts as the code page's, which
// is what a peer would make of it.
QString decode(const QByteArray& bytes, Encoding& encoding)
{
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = Encoding::Utf16Le;
        return decodeUtf16(bytes, QStringDecoder::Utf16LE);
    }
    if (bytes.startsWith("\xFE\xFF")) {
        encoding = Encoding::Utf16Be;
        return decodeUtf16(bytes, QStringDecoder::Utf16BE);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8Bom;
        return QString::fromUtf8(bytes.mid(3));
    }
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    const QString text = os::decodeText(bytes);
    encoding = (!ascii && text.toUtf8() == bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    return text;
}

QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool le = encoding == Encoding::Utf16Le;
        QStringEncoder enc(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::Stateless);
        return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(enc.encode(text));
    }
    case Encoding::Windows1252:
        break;
    }
    return os::encodeWindows1252(text);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The text between leading and trailing spaces and tabs (line breaks are already gone).
QString trimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s.at(from)))
        ++from;
    while (to > from && isBlank(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

struct Line
{
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString name;  // section or key, as spelled
    QString value; // keys only
};

Line parse(const QString& raw)
{
    const QString t = trimBlanks(raw);
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return {};
    if (t.startsWith(QLatin1Char('['))) {
        qsizetype end = t.indexOf(QLatin1Char(']'));
        if (end < 0)
            end = t.size();
        return {Line::Section, trimBlanks(t.mid(1, end - 1)), {}};
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return {};
    const QString key = trimBlanks(t.left(eq));
    if (key.isEmpty())
        return {};
    return {Line::Key, key, trimBlanks(t.mid(eq + 1))};
}

// A value is written on one line: a line break inside it would cut it and turn the rest
// into a line of its own, so breaks become spaces.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

std::optional<int> toInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int n = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toInt(&ok, 16);
    else
        n = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

bool isValidSectionName(const QString& name)
{
    return !trimBlanks(name).isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char(']'));
}

bool isValidKeyName(const QString& name)
{
    const QString t = trimBlanks(name);
    return !t.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char('=')) &&
           !t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char(';'));
}

QString oneLineValue(const QString& value)
{
    return oneLine(value);
}

struct IniFile::Impl
{
    QString path;
    QStringList lines; // without line ends
    // New files take the form the Windows peers give them.
    Encoding encoding = Encoding::Windows1252;
    QString lineEnd = QStringLiteral("\r\n");
    bool unreadable = false; // there, but not a file this class may read or replace

    void load()
    {
        lines.clear();
        unreadable = false;
        QByteArray bytes;
        QString why;
        if (!os::readRegularFile(path, os::kMaxDocumentBytes, bytes, why)) {
            // A missing file reads as empty. One that is there but cannot be read (a device,
            // a pipe, a file beyond any INI file's size, no permission) reads as empty too,
            // and is never replaced by what little a write would put in its place.
            unreadable = QFileInfo::exists(path);
            return;
        }
        QString text = decode(bytes, encoding);
        // The first line end tells how the file ends its lines.
        const qsizetype lf = text.indexOf(QLatin1Char('\n'));
        const qsizetype cr = text.indexOf(QLatin1Char('\r'));
        if (cr >= 0 && (lf < 0 || cr < lf))
            lineEnd = text.mid(cr, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n")
                                                               : QStringLiteral("\r");
        else if (lf >= 0)
            lineEnd = QStringLiteral("\n");
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    // Writes the lines to disk; when that fails the lines go back to what the disk holds, so
    // reads never answer a value that was not stored.
    bool save()
    {
        if (unreadable) {
            load();
            return false;
        }
        if (write())
            return true;
        load();
        return false;
    }

    bool write() const
    {
        QString text;
        for (const QString& l : lines)
            text += l + lineEnd;
        const QByteArray bytes = encode(text, encoding);
        // Written aside and renamed, so a failed write never leaves half a file behind; where
        // nothing can be written beside the file, nothing is written at all.
        return os::writeAtomically(path, bytes);
    }

    // Index of the header of the first section with that name, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line l = parse(lines.at(i));
            if (l.kind == Line::Section && sameName(l.name, section))
                return i;
        }
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines.size() && parse(lines.at(i)).kind != Line::Section)
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString& key) const
    {
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line l = parse(lines.at(i));
            if (l.kind == Line::Key && sameName(l.name, key))
                return i;
        }
        return -1;
    }

    std::optional<QString> value(const QString& section, const QString& key) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return std::nullopt;
        const qsizetype k = findKey(header, key);
        if (k < 0)
            return std::nullopt;
        return parse(lines.at(k)).value;
    }
};

IniFile::IniFile(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->load();
}

IniFile::~IniFile() = default;

const QString& IniFile::path() const
{
    return d->path;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    return d->value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto text = d->value(section, key);
    if (!text)
        return defaultValue;
    return toInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A name that would change the file's structure (open a section of its own, end the key
    // early) is refused rather than written.
    if (!isValidSectionName(section) || !isValidKeyName(key))
        return false;
    // Another program may have changed the file since we read it: its changes are kept.
    d->load();
    const QString v = oneLine(value);
    const qsizetype header = d->findSection(section);
    if (header < 0) {
        d->lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + v;
        return d->save();
    }
    const qsizetype k = d->findKey(header, key);
    if (k >= 0) {
        // The key keeps the spelling it has in the file.
        d->lines[k] = parse(d->lines.at(k)).name + QLatin1Char('=') + v;
        return d->save();
    }
    // After the last key of the section, so blank lines and comments that lead into the
    // next section stay with it.
    qsizetype at = header + 1;
    const qsizetype end = d->sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (parse(d->lines.at(i)).kind == Line::Key)
            at = i + 1;
    }
    d->lines.insert(at, key + QLatin1Char('=') + v);
    return d->save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString& raw : d->lines) {
        const Line l = parse(raw);
        if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const qsizetype header = d->findSection(section);
    if (header < 0)
        return out;
    const qsizetype end = d->sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line l = parse(d->lines.at(i));
        if (l.kind == Line::Key && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const
{
    return d->findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return d->value(section, key).has_value();
}

bool IniFile::eraseSection(const QString& section)
{
    d->load();
    qsizetype header = d->findSection(section);
    if (header < 0)
        return true;
    // Every section spelled that way goes, as no lookup could reach a later one anyway.
    while (header >= 0) {
        d->lines.remove(header, d->sectionEnd(header) - header);
        header = d->findSection(section);
    }
    return d->save();
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    d->load();
    const qsizetype header = d->findSection(section);
    if (header < 0)
        return true;
    const qsizetype k = d->findKey(header, key);
    if (k < 0)
        return true;
    d->lines.removeAt(k);
    return d->save();
}

void IniFile::reload()
{
    d->load();
}

} // namespace ini
