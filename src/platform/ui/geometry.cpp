#include "platform/ui/geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

WindowRect windowRect(const QWidget* window)
{
    const QPoint p = window->pos();
    return {p.x(), p.y(), window->width(), window->height()};
}

void setWindowRect(QWidget* window, const WindowRect& rect)
{
    window->move(rect.left, rect.top);
    window->resize(rect.width, rect.height);
}

void centerOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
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

void fitOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Until the window system has framed the window its frame is not known: a title bar and
    // borders are reserved.
    QSize cornice = window->frameGeometry().size() - window->size();
    if (cornice.width() <= 0 && cornice.height() <= 0)
        cornice = QSize(8, 31);
    const QSize massima = area.size() - cornice;
    const QSize dimensione = window->size().boundedTo(massima).expandedTo(window->minimumSize());
    if (dimensione != window->size())
        window->resize(dimensione);
    const QSize frame = dimensione + cornice;
    const int x = std::clamp(window->x(), area.left(),
                             std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(window->y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != window->pos())
        window->move(x, y);
}

} // namespace ui
