#pragma once

#include <functional>

namespace ui {

// Watches the connection to the display server (X11) from a thread of its own and calls
// `whenLost` on that thread once, when the server closes it. Qt ends the program by itself
// when it next touches the display, which a program busy elsewhere (in the database engine,
// say) may not do for a long time; the caller decides what to do meanwhile. Nothing happens
// on platforms without such a connection (offscreen, Wayland). Called once the application
// object exists.
void watchDisplayConnection(std::function<void()> whenLost);

} // namespace ui
