#include "platform/ui/display_watch.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace ui {

DisplayWatch::~DisplayWatch()
{
    ended_->store(true);
}

std::unique_ptr<DisplayWatch> watchDisplayConnection(std::function<void()> whenLost)
{
    // A program without a display runs a QCoreApplication, which has no display to watch.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    // A copy of the connection's socket: it stays valid whatever Qt does with its own, and
    // waiting on it reads nothing that Qt's reader would miss.
    const int fd = ::fcntl(xcb_get_file_descriptor(connection), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([fd, ended, f = std::move(whenLost)] {
            pollfd p{fd, POLLRDHUP, 0};
            bool closed = false;
            while (!closed) {
                p.revents = 0;
                if (::poll(&p, 1, -1) < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                closed = (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
            }
            ::close(fd);
            // Closed by Qt itself, the watch ended first: the program is ending on its own.
            if (closed && !ended->load())
                f();
        }).detach();
    } catch (...) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DisplayWatch>(new DisplayWatch(std::move(ended)));
}

} // namespace ui
