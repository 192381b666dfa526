#pragma once

// The program asked to end while a test works a window: the cases of the tests that end it from
// different places, and the end taken back once a case is over.

#include "platform/ui/ending.h"
#include "support/pilota_dialoghi.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>

namespace test {

// Where the user stands when the end comes: `entra` walks there from the card and calls `fine`
// (the end request) in the innermost window.
struct CasoFine
{
    const char* nome;
    std::function<void(QWidget& scheda, PilotaDialoghi& scatole,
                       const std::function<void()>& fine)>
        entra;
};

inline void PrintTo(const CasoFine& c, std::ostream* os)
{
    *os << c.nome;
}

// The end lasts for the process: it is taken back so that the next case starts without it, and
// the event loops it stopped may run again.
inline void RitiraLaFine()
{
    ui::announceEnd(false);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace test
