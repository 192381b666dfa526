#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace ui {

// A watch on the connection to the display server (X11), kept from a thread of its own: once
// the server closes the connection, `whenLost` is called on that thread. Qt ends the program by
// itself when it next touches the display, which a program busy elsewhere (in the database
// engine, say) may not do for a long time; the caller decides what to do meanwhile.
//
// Qt closes the connection itself as the application object goes, and the rest of a normal end
// (the engine's shutdown, the libraries' exit handlers) follows; that is no lost display. The
// watch ends when the object answered is destroyed, which is done before the application object
// goes. Nothing is watched (and null answered) on platforms without such a connection
// (offscreen, Wayland). Called once the application object exists.
class DisplayWatch
{
public:
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

private:
    friend std::unique_ptr<DisplayWatch> watchDisplayConnection(std::function<void()> whenLost);
    explicit DisplayWatch(std::shared_ptr<std::atomic<bool>> ended) : ended_(std::move(ended)) {}
    std::shared_ptr<std::atomic<bool>> ended_;
};

[[nodiscard]] std::unique_ptr<DisplayWatch> watchDisplayConnection(std::function<void()> whenLost);

} // namespace ui
