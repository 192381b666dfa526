/*
 * Turns SIGTERM and SIGINT into a plain call on the event loop: the handler writes one byte into a
 * pipe, the notifier on its read end wakes the loop, and the callback runs there, free to use Qt.
 */
#include "host/richiesta_fine.h"

#include "core/errori/guardia.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

int segnali[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into the pipe the event loop watches.
void alSegnale(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(segnali[1], &c, 1);
}

} // namespace

void onTerminationRequest(QObject* contesto, std::function<void()> quandoRichiesto)
{
    // A second call changes nothing. Non-blocking ends keep the handler from stalling on a full
    // pipe and let the drain below stop once it is empty.
    if (segnali[0] >= 0 || ::pipe2(segnali, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* avviso = new QSocketNotifier(segnali[0], QSocketNotifier::Read, contesto);
    core::Collega(avviso, &QSocketNotifier::activated, contesto, [f = std::move(quandoRichiesto)] {
        char c[16];
        // Emptied first, so that signals already queued give one call.
        while (::read(segnali[0], c, sizeof c) > 0) {
        }
        f();
    });
    struct sigaction sa = {};
    sa.sa_handler = alSegnale;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace host
