#pragma once

#include <QString>

#include <vector>

namespace ui {

// The modules of a QR Code symbol (ISO/IEC 18004), without its quiet zone.
struct QrSymbol
{
    int size = 0; // modules a side; 0 when the text could not be encoded
    std::vector<bool> dark;

    bool isDark(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// The symbol of a text at the lowest error-correction level (L), in the smallest version that
// holds it, with the encoding modes (numeric, alphanumeric, bytes) chosen for the text. A text
// that ISO 8859-1 can write is written in it (the symbol's default character set), any other
// as UTF-8. Empty or too long a text gives size 0.
QrSymbol encodeQr(const QString& text);

} // namespace ui
