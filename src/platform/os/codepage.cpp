/*
 * Converts text between Unicode and Windows-1252, one byte per UTF-16 unit, with a small table
 * covering the one range where the code page and Latin-1 differ. Checking and encoding share a
 * single reverse lookup, so they agree on what fits, and decoding has an entry for each byte
 * value. Text of uncertain encoding is tried as UTF-8 first.
 */
#include "platform/os/codepage.h"

#include <QStringDecoder>

namespace os {

namespace {

// Characters 0x80..0x9F of Windows-1252; the rest of the code page matches Latin-1. The five
// holes of the code page map to the C1 control of the same value, as Windows does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed: without the cast 0x80 would be negative and miss the table
        // range.
        const auto b = static_cast<unsigned char>(c);
        text += (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return text;
}

int windows1252Code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // U+201C sits at index 19, giving 0x93. Surrogates match nothing, so a character outside the
    // basic plane encodes as two replacements.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

bool fitsWindows1252(const QString& text)
{
    for (const QChar c : text)
        if (windows1252Code(c) < 0)
            return false;
    return true;
}

QByteArray encodeWindows1252(const QString& text, char replacement)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int code = windows1252Code(c);
        bytes += code < 0 ? replacement : static_cast<char>(code);
    }
    return bytes;
}

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless makes a sequence cut off at the end count as an error, so such bytes fall back to
    // the code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

} // namespace os
