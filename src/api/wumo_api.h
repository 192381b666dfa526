#ifndef VELMO_API_WUMO_API_H
#define VELMO_API_WUMO_API_H

/* The C entries of the print library (libwumo.so), as its callers use them. Each returns
 * only when the library has finished with the files and tables it was given: the callers
 * delete them right after. Each answers 0, or non-zero when the print could not be carried
 * out; the reason is then read with WumoUltimoErrore before the library is unloaded. A print
 * the user cancels answers 0. */

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "api/export.h"

/* Performs a print request (the QorForm XML, UTF-8 or the Windows code page,
 * zero-terminated) for the given user. `riservato` is 0. */
VELMO_EXPORT int32_t VELMO_CALL ShowWumo11UniFormD(int32_t utente, int32_t riservato,
                                                   const char* richiesta);
typedef int32_t(VELMO_CALL* ShowWumo11UniFormDFn)(int32_t utente, int32_t riservato,
                                                  const char* richiesta);

/* Performs the print job in the file at `percorso` (zero-terminated, in the file system's
 * encoding). */
VELMO_EXPORT int32_t VELMO_CALL ShowWumo11XMLFormD(const char* percorso);
typedef int32_t(VELMO_CALL* ShowWumo11XMLFormDFn)(const char* percorso);

/* Prints a data set with the report and title the caller put into the context's parameter
 * rows NomeReport and TitoloStampa. `dati` is an open db::Query (ShowWumo11FormD) or a
 * db::MemTable (ShowWumo11MemFormD); `cella` the context's TCellaContesto. Both objects
 * belong to the caller and must come from the same build of the core as the library. */
VELMO_EXPORT int32_t VELMO_CALL ShowWumo11FormD(void* dati, void* cella);
VELMO_EXPORT int32_t VELMO_CALL ShowWumo11MemFormD(void* dati, void* cella);
typedef int32_t(VELMO_CALL* ShowWumo11DatiFn)(void* dati, void* cella);

/* The reason the last call answered non-zero, as zero-terminated UTF-16 of at most
 * `capacita` units (empty after a call that succeeded). */
VELMO_EXPORT void VELMO_CALL WumoUltimoErrore(char16_t* testo, int32_t capacita);
typedef void(VELMO_CALL* WumoUltimoErroreFn)(char16_t* testo, int32_t capacita);

enum { kWumoCapacitaErrore = 4096 };

/* The answer of ShowWumo11XMLFormD when the project the job names could not be read; any
 * other failure answers 1. */
enum { kWumoProgettoRifiutato = 2 };

#endif
