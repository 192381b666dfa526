#include "core/ui/bitmap_qr_code.h"

#include "platform/ui/qr_code.h"

#include <QPainter>

#include <algorithm>

namespace core {

namespace {

constexpr int kZonaMuta = 4; // modules of white around the symbol

} // namespace

QImage CreaBitmapQRCode(const QString& Testo, int DimensioneModulo)
{
    const ui::QrSymbol simbolo = ui::encodeQr(Testo);
    if (simbolo.size == 0)
        return {};
    const int modulo = std::max(1, DimensioneModulo);
    const int moduli = simbolo.size + 2 * kZonaMuta; // the symbol is square
    QImage bitmap(moduli * modulo, moduli * modulo, QImage::Format_RGB32);
    bitmap.fill(Qt::white);

    // Each run of black modules in a row is one rectangle, as the symbol is read.
    QPainter p(&bitmap);
    for (int y = 0; y < simbolo.size; ++y) {
        int x = 0;
        while (x < simbolo.size) {
            if (!simbolo.isDark(x, y)) {
                ++x;
                continue;
            }
            const int inizio = x;
            while (x < simbolo.size && simbolo.isDark(x, y))
                ++x;
            p.fillRect((inizio + kZonaMuta) * modulo, (y + kZonaMuta) * modulo,
                       (x - inizio) * modulo, modulo, Qt::black);
        }
    }
    return bitmap;
}

} // namespace core
