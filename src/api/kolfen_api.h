#ifndef VELMO_API_KOLFEN_API_H
#define VELMO_API_KOLFEN_API_H

/* The C entries of the lookup and copy library (libkolfen.so), as its callers use them. */

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "api/export.h"

/* Shows the modal search window that the lookup request (the QorForm XML, UTF-8,
 * zero-terminated) describes and writes the answer into `risposta` as zero-terminated UTF-16
 * of at most `capacita` units: the return fields of the chosen row joined by ";", or empty
 * when the user chose nothing. `finestra` is the native handle of the owner window, or 0.
 * Answers 0, or non-zero when the search could not be carried out (the answer is then empty). */
VELMO_EXPORT int32_t VELMO_CALL ShowQorRicercheFormY(int32_t utente, intptr_t finestra,
                                                     const char* richiesta, char16_t* risposta,
                                                     int32_t capacita);
typedef int32_t(VELMO_CALL* ShowQorRicercheFormYFn)(int32_t utente, intptr_t finestra,
                                                    const char* richiesta, char16_t* risposta,
                                                    int32_t capacita);

/* Capacity of the answer buffer the callers pass. */
enum { kKolfenCapacitaRisposta = 8192 };

#endif
