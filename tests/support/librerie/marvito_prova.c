/* A stand-in for the query tool's library: its one entry writes the arguments it was given,
 * one line separated by "|", to the file named by MARVITO_ESITO, so the caller can see what
 * reached the tool. */

#include "api/export.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

VELMO_EXPORT int VELMO_CALL ApriQueryArchivio(const char* tabella, const char* archivio,
                                              const char* directoryBin,
                                              const char* directoryLavoro, const char* sezione,
                                              int eseguiSubito, const char* fileImpostazioni,
                                              int utente)
{
    const char* file = getenv("MARVITO_ESITO");
    FILE* f = file ? fopen(file, "a") : NULL;
    if (!f)
        return 1;
    fprintf(f, "%s|%s|%s|%s|%s|%d|%s|%d\n", tabella, archivio, directoryBin, directoryLavoro,
            sezione, eseguiSubito, fileImpostazioni, utente);
    fclose(f);
    return 0;
}
