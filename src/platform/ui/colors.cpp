/*
 * Turns the numbers that stand for colours in stored data into QColor and back. Reading tries the
 * two special values, then a system colour looked up in the application's palette, then plain
 * colour bytes. Writing knows plain colours and the no-colour value alone, so a system colour read
 * and written back becomes a fixed colour.
 */
#include "platform/ui/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace ui {

namespace {

constexpr quint32 kSystemColour = 0xFF000000u;
constexpr int kNone = 0x1FFFFFFF;
constexpr int kDefault = 0x20000000;

// Index of a Windows system colour to the palette entry that plays its part here.
QColor systemColour(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 6: // window frame
        return palette.color(QPalette::Shadow);
    case 8: // window text
        return palette.color(QPalette::Text);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15: // button face
        return palette.color(QPalette::Button);
    case 16: // button shadow
        return palette.color(QPalette::Mid);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20: // button highlight
        return palette.color(QPalette::Light);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

QColor colorFromWindows(int value)
{
    // Tested first: read as plain bytes, kNone would come out white and kDefault black.
    if (value == kNone || value == kDefault)
        return {};
    // 0xFF00000F is negative as an int; as unsigned bits, its high byte marks a system colour and
    // its low byte gives index 15, the button face.
    const auto bits = static_cast<quint32>(value);
    if ((bits & 0xFF000000u) == kSystemColour)
        return systemColour(static_cast<int>(bits & 0xFFu));
    return QColor(bits & 0xFFu, (bits >> 8) & 0xFFu, (bits >> 16) & 0xFFu);
}

int colorToWindows(const QColor& color)
{
    if (!color.isValid())
        return kNone;
    // Alpha is lost here: opaque and half-transparent red both give 255.
    const QColor rgb = color.toRgb();
    return rgb.red() + 256 * rgb.green() + 65536 * rgb.blue();
}

} // namespace ui
