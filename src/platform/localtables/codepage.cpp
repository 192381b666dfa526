#include "platform/localtables/table_files.h"

#include <iconv.h>

#include <cerrno>

namespace localtables::detail {

namespace {

QByteArray iconvName(int codePage)
{
    return "CP" + QByteArray::number(codePage <= 0 ? 1252 : codePage);
}

// Runs iconv over the whole input; false when the input has a character the target lacks.
bool convert(const QByteArray& from, const QByteArray& to, const QByteArray& in, QByteArray* out)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    QByteArray result(in.size() * 4 + 16, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        return false;
    }
    result.truncate(result.size() - static_cast<int>(outLeft));
    *out = result;
    return true;
}

} // namespace

QString decodeText(const QByteArray& bytes, int codePage)
{
    QByteArray utf8;
    if (convert(iconvName(codePage), "UTF-8", bytes, &utf8)) {
        return QString::fromUtf8(utf8);
    }
    // A byte the code page leaves undefined: read it as Latin-1 rather than losing the text.
    return QString::fromLatin1(bytes);
}

bool encodeText(const QString& text, int codePage, QByteArray* bytes)
{
    return convert("UTF-8", iconvName(codePage), text.toUtf8(), bytes);
}

} // namespace localtables::detail
