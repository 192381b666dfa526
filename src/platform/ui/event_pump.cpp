#include "platform/ui/event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace ui {

void deliverPendingEvents(bool withInput)
{
    if (!QCoreApplication::instance())
        return;
    QEventLoop loop;
    // Queued behind what waits now: the loop ends once that has been delivered.
    QCoreApplication::postEvent(&loop, new QEvent(QEvent::Quit));
    loop.exec(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

} // namespace ui
