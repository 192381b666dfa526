#pragma once

namespace ui {

// Delivers the events waiting now, inside an event loop of its own that ends once they are
// delivered: whoever counts the loops running (the library's guard) sees the caller wait, as
// it waits on a question. User input stays queued for later unless `withInput`. The library's
// commands reach this only through core::PompaEventi, which also keeps input away from the
// windows beneath.
void deliverPendingEvents(bool withInput);

} // namespace ui
