#pragma once

#include <QColor>

namespace ui {

// Colours as the system stores them: red + 256 * green + 65536 * blue. A stored value may
// also name a system colour (high byte 0xFF, the low byte its index), which maps to the
// matching colour of the application's palette; "no colour" and "default colour" give an
// invalid QColor.
QColor colorFromWindows(int value);
// An invalid colour gives the "no colour" value.
int colorToWindows(const QColor& color);

} // namespace ui
