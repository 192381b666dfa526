#pragma once

class QWidget;

namespace ui {

// A window's place as the system stores it: the frame's top-left corner and the size of
// the window's contents.
struct WindowRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

WindowRect windowRect(const QWidget* window);
void setWindowRect(QWidget* window, const WindowRect& rect);
// Centres the window's frame on the available area of its screen.
void centerOnScreen(QWidget* window);

// Brings the window's frame within the available area of its screen: the size shrinks to it
// (not below the window's minimum size) and the frame moves inside it.
void fitOnScreen(QWidget* window);

} // namespace ui
