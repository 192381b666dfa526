#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// A window's place as the system stores it: the frame's top-left corner and the size of
// the window's contents. It is read and set the same way, so that a place kept at a close is
// the place the window shows at its next opening.
struct WindowRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

WindowRect windowRect(const QWidget* window);
// Puts the window's frame at the place and gives its contents the size (none, 0, leaves the
// window its own), then brings them within the screen (fitOnScreen): a place kept on a larger
// screen, or one a window system left above the screen, never hides the title bar.
void setWindowRect(QWidget* window, const WindowRect& rect);
// Centres the window's frame on the available area of its screen.
void centerOnScreen(QWidget* window);

// Where a window goes within `area`: the top-left corner of its frame and the size of its
// contents, the frame being `frame` around them.
struct FramePlacement
{
    QPoint frameTopLeft;
    QSize contents;

    bool operator==(const FramePlacement&) const = default;
};

// The contents shrink to the area less the frame (not below `minimum`) and the frame moves
// inside the area; a frame larger than the area keeps its top-left corner, and so the title
// bar, on it.
FramePlacement placeWithin(const QRect& area, const QMargins& frame, const QPoint& frameTopLeft,
                           const QSize& contents, const QSize& minimum);

// The frame the window system gives the window, or, until it has framed the window, the room
// reserved for a title bar and borders.
QMargins frameMargins(const QWidget* window);

// Brings the window's frame within the available area of its screen (placeWithin), at the
// size the window will show: the minimum its layout gives it counts, whatever size was asked.
// Called before the window is first shown (from its setVisible, before the window exists), the
// frame then goes where asked whatever the window system adds to it.
void fitOnScreen(QWidget* window);

} // namespace ui
