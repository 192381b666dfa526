/* A library of the libraries folder as the table windows call it: one integer entry. It
 * writes the integer it was given to the file named by FUNZPROVA_ESITO, so the caller can
 * see the call arrived with its argument. */

#include "api/export.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

VELMO_EXPORT void VELMO_CALL Avvia(int32_t argomento)
{
    const char* file = getenv("FUNZPROVA_ESITO");
    FILE* f = file ? fopen(file, "a") : NULL;
    if (!f)
        return;
    fprintf(f, "%d\n", (int)argomento);
    fclose(f);
}
