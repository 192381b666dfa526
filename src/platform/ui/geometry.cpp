#include "platform/ui/geometry.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// A title bar and borders as the common window systems draw them.
constexpr QMargins kCorniceRiservata(4, 27, 4, 4);

QScreen* SchermoDi(const QWidget* window)
{
    QScreen* screen = window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Whether the window system has framed the window: until then Qt knows no frame, and the
// place of a window moved once it exists is that of its contents.
bool Incorniciata(const QWidget* window)
{
    return window->testAttribute(Qt::WA_WState_Created) &&
           window->frameGeometry() != window->geometry();
}

} // namespace

WindowRect windowRect(const QWidget* window)
{
    // For a window, pos() is the frame's corner, as move() takes it.
    const QPoint p = window->pos();
    return {p.x(), p.y(), window->width(), window->height()};
}

void setWindowRect(QWidget* window, const WindowRect& rect)
{
    window->move(rect.left, rect.top);
    // A row that keeps no size (0, or NULL read as 0) leaves the window its own.
    if (rect.width > 0 && rect.height > 0)
        window->resize(rect.width, rect.height);
    fitOnScreen(window);
}

void centerOnScreen(QWidget* window)
{
    QScreen* screen = SchermoDi(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the first show the frame is not known yet: the contents' size stands in for it.
    QSize frame = window->frameGeometry().size();
    if (!window->testAttribute(Qt::WA_WState_Created) || frame.isEmpty())
        frame = window->size();
    window->move(area.x() + (area.width() - frame.width()) / 2,
                 area.y() + (area.height() - frame.height()) / 2);
}

FramePlacement placeWithin(const QRect& area, const QMargins& frame, const QPoint& frameTopLeft,
                           const QSize& contents, const QSize& minimum)
{
    const QSize cornice(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize dimensione = contents.boundedTo(area.size() - cornice).expandedTo(minimum);
    const QSize intera = dimensione + cornice;
    // The far edges first, then the near ones: a frame larger than the area stands on its
    // top-left corner.
    const int x =
        std::max(area.left(), std::min(frameTopLeft.x(), area.right() + 1 - intera.width()));
    const int y =
        std::max(area.top(), std::min(frameTopLeft.y(), area.bottom() + 1 - intera.height()));
    return {QPoint(x, y), dimensione};
}

QMargins frameMargins(const QWidget* window)
{
    if (!Incorniciata(window))
        return kCorniceRiservata;
    const QRect f = window->frameGeometry();
    const QRect g = window->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
            f.bottom() - g.bottom()};
}

void fitOnScreen(QWidget* window)
{
    QScreen* screen = SchermoDi(window);
    if (!screen)
        return;
    // The size the window will show: its layout sets the window's minimum only as it is
    // shown, after the window exists, and a resize then would make the window system place the
    // contents, not the frame, where the window was put (the frame a title bar higher). Known
    // now, the minimum is applied here, before the window exists, and nothing is resized later.
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    // A window never sized is given its own size as it is shown: given here, it is counted.
    if (!window->testAttribute(Qt::WA_Resized) && !window->isVisible())
        window->adjustSize();
    const QMargins cornice = frameMargins(window);
    const FramePlacement p = placeWithin(screen->availableGeometry(), cornice, window->pos(),
                                         window->size(), window->minimumSize());
    if (p.contents != window->size())
        window->resize(p.contents);
    if (p.frameTopLeft == window->pos())
        return;
    // Before the window exists, and once it is framed, move() places the frame. In between it
    // places the contents: the frame's room is then left above and to the left of them.
    const bool traIDue = window->testAttribute(Qt::WA_WState_Created) && !Incorniciata(window);
    window->move(traIDue ? p.frameTopLeft + QPoint(cornice.left(), cornice.top())
                         : p.frameTopLeft);
}

} // namespace ui
