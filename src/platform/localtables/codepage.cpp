/*
 * Converts table text between a numbered code page and Unicode, going through iconv only where it
 * must. Pages with an ASCII lower half take shortcuts: plain ASCII passes unchanged, and when
 * decoding, other bytes are looked up in a table that iconv filled once. Decoding ends in a
 * Latin-1 fallback and so yields a text for whatever bytes come in, while encoding reports failure
 * instead of dropping a character. Descriptors and tables belong to the thread, so no lock is
 * needed and each thread pays for its own first use.
 */
#include "platform/localtables/table_files.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <utility>

namespace localtables::detail {

namespace {

// Zero or less means the table states no code page, and 1252 is taken; asciiCompatible() applies
// the same rule and the two must agree.
QByteArray iconvName(int codePage)
{
    return "CP" + QByteArray::number(codePage <= 0 ? 1252 : codePage);
}

// Code pages whose first 128 characters are ASCII: a text of ASCII alone is the same bytes
// in them as in UTF-8, and needs no conversion.
bool asciiCompatible(int codePage)
{
    // byteTable() maps one byte to one character, so a multi-byte page must not be added to this
    // list.
    const int cp = codePage <= 0 ? 1252 : codePage;
    return (cp >= 1250 && cp <= 1258) || cp == 437 || cp == 737 || cp == 775 || cp == 850 ||
           cp == 852 || cp == 855 || cp == 857 || cp == 858 || cp == 860 || cp == 861 ||
           cp == 862 || cp == 863 || cp == 865 || cp == 866 || cp == 869;
}

bool isAscii(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        // Plain char may be signed: without the cast, bytes from 0x80 up would be negative and
        // pass as ASCII.
        if (static_cast<uchar>(p[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The conversion descriptors of this thread, opened once per pair of encodings: opening one
// costs more than converting a field.
class Converters
{
public:
    ~Converters()
    {
        for (auto& [names, cd] : m_open) {
            if (cd != invalid()) {
                iconv_close(cd);
            }
        }
    }
    iconv_t get(const QByteArray& from, const QByteArray& to)
    {
        const auto key = std::make_pair(from, to);
        auto it = m_open.find(key);
        if (it == m_open.end()) {
            // iconv_open takes the target first and the source second. A failed open is stored
            // too, so an unknown code page is not tried again for each field.
            it = m_open.emplace(key, iconv_open(to.constData(), from.constData())).first;
        }
        return it->second;
    }
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    std::map<std::pair<QByteArray, QByteArray>, iconv_t> m_open;
};

// Runs iconv over the whole input; false when the input has a character the target lacks.
bool convert(const QByteArray& from, const QByteArray& to, const QByteArray& in, QByteArray* out)
{
    // A descriptor carries conversion state, so two threads must not use the same one at once.
    thread_local Converters converters;
    iconv_t cd = converters.get(from, to);
    if (cd == Converters::invalid()) {
        return false;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    // A UTF-8 character takes at most 4 bytes, so 10 input bytes get room for 56.
    QByteArray result(in.size() * 4 + 16, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // The partial result is dropped and *out keeps its former value.
    if (rc == static_cast<size_t>(-1)) {
        return false;
    }
    result.truncate(result.size() - static_cast<int>(outLeft));
    *out = result;
    return true;
}

// The characters of the 256 bytes of a one-byte code page, made once per thread through
// iconv; 0xFFFF for a byte the code page leaves undefined.
const std::array<char16_t, 256>& byteTable(int codePage)
{
    // Entries of a std::map do not move, so the returned reference stays good when other code
    // pages are added.
    thread_local std::map<int, std::array<char16_t, 256>> tables;
    auto it = tables.find(codePage);
    if (it == tables.end()) {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            QByteArray utf8;
            const QString c =
                convert(iconvName(codePage), "UTF-8", QByteArray(1, static_cast<char>(b)), &utf8)
                    ? QString::fromUtf8(utf8)
                    : QString();
            t[static_cast<size_t>(b)] = c.size() == 1 ? c.at(0).unicode() : char16_t(0xFFFF);
        }
        it = tables.emplace(codePage, t).first;
    }
    return it->second;
}

} // namespace

QString decodeText(const QByteArray& bytes, int codePage)
{
    if (asciiCompatible(codePage)) {
        if (isAscii(bytes.constData(), bytes.size())) {
            return QString::fromLatin1(bytes);
        }
        const std::array<char16_t, 256>& table = byteTable(codePage);
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        bool defined = true;
        // Stops at the first undefined byte; the whole text then goes through the slower path
        // below.
        for (qsizetype i = 0; i < bytes.size() && defined; ++i) {
            out[i] = table[static_cast<uchar>(bytes[i])];
            defined = out[i] != 0xFFFF;
        }
        if (defined) {
            return text;
        }
    }
    QByteArray utf8;
    if (convert(iconvName(codePage), "UTF-8", bytes, &utf8)) {
        return QString::fromUtf8(utf8);
    }
    // A byte the code page leaves undefined: read it as Latin-1 rather than losing the text.
    return QString::fromLatin1(bytes);
}

// Gives the same text as decodeText(), as UTF-8 and without building a QString on the usual path.
// In page 1252 the byte 0xE9 is U+00E9 and becomes C3 A9, while 0x80 is U+20AC and becomes E2 82
// AC.
void decodeTextUtf8(const char* bytes, qsizetype size, int codePage, std::string& out)
{
    if (asciiCompatible(codePage)) {
        const std::array<char16_t, 256>* table = nullptr;
        // Three bytes are the most one table entry can need; the surplus is cut off after the
        // loop.
        out.resize(static_cast<size_t>(size) * 3);
        char* o = out.data();
        bool defined = true;
        for (qsizetype i = 0; i < size && defined; ++i) {
            const auto b = static_cast<uchar>(bytes[i]);
            if (b < 0x80) {
                *o++ = static_cast<char>(b);
                continue;
            }
            if (!table) {
                table = &byteTable(codePage);
            }
            const char16_t c = (*table)[b];
            // The 0xFFFF mark is still written out as three bytes, which fit, and the fallback
            // then replaces the whole of out.
            defined = c != 0xFFFF;
            if (c < 0x800) {
                *o++ = static_cast<char>(0xC0 | (c >> 6));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                *o++ = static_cast<char>(0xE0 | (c >> 12));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        if (defined) {
            out.resize(static_cast<size_t>(o - out.data()));
            return;
        }
    }
    const QByteArray utf8 = decodeText(QByteArray(bytes, size), codePage).toUtf8();
    out.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// On false, *bytes is left as it was; callers must check the result before using it.
bool encodeText(const QString& text, int codePage, QByteArray* bytes)
{
    if (asciiCompatible(codePage)) {
        bool ascii = true;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            *bytes = text.toLatin1();
            return true;
        }
    }
    return convert("UTF-8", iconvName(codePage), text.toUtf8(), bytes);
}

} // namespace localtables::detail
