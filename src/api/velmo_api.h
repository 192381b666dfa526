#ifndef VELMO_API_VELMO_API_H
#define VELMO_API_VELMO_API_H

/* The entries of libvelmo.so, as the host calls them. Each opens one window for the user
 * `utente` (the code in the user archive) and answers 0; no exception leaves the library.
 * The modeless windows take `idFinestra`, the host's row in its window table; the modal
 * client windows take the client's code (UTF-8, zero-terminated). */

#include <stdint.h>

#include "api/export.h"

VELMO_EXPORT int32_t VELMO_CALL ShowGestPresFormX(int32_t utente, int32_t idFinestra);
VELMO_EXPORT int32_t VELMO_CALL ShowCodPrestazFormX(int32_t utente, int32_t idFinestra);
VELMO_EXPORT int32_t VELMO_CALL ShowImpoFormX(int32_t utente, int32_t idFinestra);
VELMO_EXPORT int32_t VELMO_CALL ShowStudiSetFormX(int32_t utente, int32_t idFinestra);
VELMO_EXPORT int32_t VELMO_CALL ShowAnalisiImpagatoFormX(int32_t utente, int32_t idFinestra);
VELMO_EXPORT int32_t VELMO_CALL ShowGestPresCliFormX(int32_t utente, const char* codiceCliente);
VELMO_EXPORT int32_t VELMO_CALL ShowGestPresCli2FormX(int32_t utente, const char* codiceCliente);

/* The two shapes of entry, for a host that loads the library by name. */
typedef int32_t(VELMO_CALL* VelmoEntrataFinestraFn)(int32_t utente, int32_t idFinestra);
typedef int32_t(VELMO_CALL* VelmoEntrataClienteFn)(int32_t utente, const char* codiceCliente);

#endif
