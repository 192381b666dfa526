#pragma once

// The windows the stand-in host opens in its own process, which the library opens only from
// another of its windows: the therapy plans, the professionals' register and the recalls. Each
// runs the library's one set-up of its services first, as its entries do, so that a window
// reached this way (and every window opened from it) works as when reached through the library.
// Each shows its window, says so on the output ("Finestra aperta: <nome>", the line callers wait
// for), waits until it closes and answers the exit code.

#include <QString>

namespace host {

// The therapy plans, on every client or, with `cliente`, on one.
int ApriTerapie(int utente, const QString& cliente);
// The professionals' register, browsing.
int ApriProfessionisti(int utente);
// The recalls of every patient, as the host's main menu would open them; their "Scheda
// paziente" opens the services card on the recall's patient in this process.
int ApriRichiami(int utente);

} // namespace host
