#pragma once

#include <functional>

class QObject;

namespace host {

// Runs `quandoRichiesto` in the event loop of `contesto`'s thread when the process is asked to
// end (SIGTERM, or SIGINT from a terminal), instead of ending it on the spot: the program can
// close its windows and archives in order. Installed once, before the database engine is
// first used.
void onTerminationRequest(QObject* contesto, std::function<void()> quandoRichiesto);

} // namespace host
