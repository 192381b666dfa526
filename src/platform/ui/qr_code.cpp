#include "platform/ui/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace ui {

namespace {

bool latin1Only(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

QrSymbol encodeQr(const QString& text)
{
    QrSymbol symbol;
    // The encoder reads a zero-terminated text: a NUL would cut it short.
    if (text.isEmpty() || text.contains(QChar(0)))
        return symbol;
    const QByteArray bytes = latin1Only(text) ? text.toLatin1() : text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return symbol;
    symbol.size = code->width;
    symbol.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    for (std::size_t i = 0; i < symbol.dark.size(); ++i)
        symbol.dark[i] = (code->data[i] & 1) != 0; // bit 0 is the module's colour
    return symbol;
}

} // namespace ui
