#ifndef VELMO_API_TESK_API_H
#define VELMO_API_TESK_API_H

/* The C entries of the documents library (libtesk.so), as its callers use them. */

#include <stdint.h>

#include "api/export.h"

/* Shows the fee notes of one client in the accounting archive, standing on the fee note
 * `idFattura` (an ID of the accounting archive's FATTURE). `linea`, `tipoDocumento` and
 * `codiceCliente` are zero-terminated UTF-8 texts, whole, as FATTURE keeps them: the
 * accounting line and document type of the fee notes and the holder's code.
 * Returns when its window closes; the caller does not use the answer. */
VELMO_EXPORT int32_t VELMO_CALL VelmoConsultaClienteE(int32_t utente, int32_t idFattura,
                                                      const char* linea, const char* tipoDocumento,
                                                      const char* codiceCliente);
typedef int32_t(VELMO_CALL* VelmoConsultaClienteEFn)(int32_t utente, int32_t idFattura,
                                                     const char* linea, const char* tipoDocumento,
                                                     const char* codiceCliente);

/* Shows the fee note `idFattura` (an ID of the accounting archive's FATTURE) in the editor, for
 * the accounting line `linea` and document type `tipoDocumento` (zero-terminated UTF-8 texts,
 * whole, as FATTURE keeps them). Returns when the editor closes: the fee note is then in the
 * archive under the same ID as the user left it, or gone when the user deleted it. The caller
 * does not use the answer. */
VELMO_EXPORT int32_t VELMO_CALL VelmoEditaFatturaE(int32_t utente, int32_t idFattura,
                                                   const char* linea, const char* tipoDocumento);
typedef int32_t(VELMO_CALL* VelmoEditaFatturaEFn)(int32_t utente, int32_t idFattura,
                                                  const char* linea, const char* tipoDocumento);

#endif
