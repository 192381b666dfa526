#ifndef VELMO_API_KESTRUMF_API_H
#define VELMO_API_KESTRUMF_API_H

/* The C entry of the host's agenda library (libkestrumf.so), as the services card calls it. */

#include <stdint.h>

#include "api/export.h"

/* Shows the diary of the user's current company modally, read only, on the day `data`
 * ("dd/mm/yyyy", or empty for today), with the appointments of the professional `professionista`
 * (empty: every professional) and the row of the time `ora` ("hh:mm", or empty) current; returns
 * when the user closes it. The three texts are zero-terminated UTF-8. Answers 0, or non-zero
 * when the diary could not be shown. */
VELMO_EXPORT int32_t VELMO_CALL ShowModalAgendaFormX(int32_t utente, const char* data,
                                                     const char* professionista, const char* ora);
typedef int32_t(VELMO_CALL* ShowModalAgendaFormXFn)(int32_t utente, const char* data,
                                                    const char* professionista, const char* ora);

#endif
