#pragma once

// The C entries of the lookup and copy library (libkolfen.so), as its callers use them.

#include <cstdint>

#include "platform/os/esportazione.h"

// Shows the modal search window that the lookup request (the QorForm XML, UTF-8,
// zero-terminated) describes and writes the answer into `risposta` as zero-terminated UTF-16
// of at most `capacita` units: the return fields of the chosen row joined by ";", or empty
// when the user chose nothing. `finestra` is the native handle of the owner window, or 0.
// Answers 0, or non-zero when the search could not be carried out (the answer is then empty).
using ShowQorRicercheFormYFn = int32_t(VELMO_CALL*)(int32_t utente, intptr_t finestra,
                                                    const char* richiesta, char16_t* risposta,
                                                    int32_t capacita);

// Capacity of the answer buffer the callers pass.
inline constexpr int32_t kKolfenCapacitaRisposta = 8192;
