#pragma once

#include <QImage>
#include <QString>

namespace core {

// The text as a QR Code picture: black modules on white, a quiet zone of 4 modules around the
// symbol, each module DimensioneModulo pixels a side (at least 1). Lowest error correction,
// encoding modes chosen for the text. A text that cannot be encoded (empty, too long) gives a
// null picture.
QImage CreaBitmapQRCode(const QString& Testo, int DimensioneModulo);

} // namespace core
