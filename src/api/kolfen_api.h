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
 * Answers 0, or non-zero when the search could not be carried out (the answer is then empty and
 * the reason is read with KolfenUltimoErrore before the library is unloaded). */
VELMO_EXPORT int32_t VELMO_CALL ShowQorRicercheFormY(int32_t utente, intptr_t finestra,
                                                     const char* richiesta, char16_t* risposta,
                                                     int32_t capacita);
typedef int32_t(VELMO_CALL* ShowQorRicercheFormYFn)(int32_t utente, intptr_t finestra,
                                                    const char* richiesta, char16_t* risposta,
                                                    int32_t capacita);

/* Keeps a copy of the record that the Copia document (XML, UTF-8, zero-terminated) describes,
 * with its detail rows, in the user's clipboard, read from the archive that the user's
 * parameter `parametroArchivio` names. Answers 0, or non-zero when nothing was kept (the reason
 * is then read with KolfenUltimoErrore before the library is unloaded). */
VELMO_EXPORT int32_t VELMO_CALL CopiaE2(int32_t utente, const char* documento,
                                        const char* parametroArchivio);
typedef int32_t(VELMO_CALL* CopiaE2Fn)(int32_t utente, const char* documento,
                                       const char* parametroArchivio);

/* Inserts the record kept in the user's clipboard, with its detail rows, as a new record
 * following the Incolla document (XML, UTF-8, zero-terminated): all of it or nothing. Its new
 * key is written into `nuovaChiave` when not NULL. Answers 0, or non-zero with the reason. */
VELMO_EXPORT int32_t VELMO_CALL IncollaE2(int32_t utente, const char* documento,
                                          const char* parametroArchivio, int64_t* nuovaChiave);
typedef int32_t(VELMO_CALL* IncollaE2Fn)(int32_t utente, const char* documento,
                                         const char* parametroArchivio, int64_t* nuovaChiave);

/* The reason the last lookup, copy or paste answered non-zero, as zero-terminated UTF-16 of at
 * most `capacita` units. */
VELMO_EXPORT void VELMO_CALL KolfenUltimoErrore(char16_t* testo, int32_t capacita);
typedef void(VELMO_CALL* KolfenUltimoErroreFn)(char16_t* testo, int32_t capacita);

enum { kKolfenCapacitaErrore = 4096 };

/* Answers of a lookup whose reason is the archive's, for the user to read as it is: the archive
 * the request names could not be opened, or it failed the search. */
enum { kKolfenArchivioNonConnesso = 3, kKolfenErroreArchivio = 7 };

/* Capacity of the answer buffer the callers pass. */
enum { kKolfenCapacitaRisposta = 8192 };

#endif
