#include "platform/ui/geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

} // namespace ui
