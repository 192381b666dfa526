/* The due-dates library as the documents window calls it, for the tests only: each of the
 * five entries writes its name and the three integers it was given to the file named by
 * VENDU_ESITO, so the caller can see which entry was called with what. */

#include "api/export.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static int32_t Scrivi(const char* entrata, int32_t utente, int32_t finestra, int32_t id)
{
    const char* file = getenv("VENDU_ESITO");
    FILE* f = file ? fopen(file, "a") : NULL;
    if (!f)
        return 0;
    fprintf(f, "%s %d %d %d\n", entrata, (int)utente, finestra != 0 ? 1 : 0, (int)id);
    fclose(f);
    return 0;
}

VELMO_EXPORT int32_t VELMO_CALL ShowScadPagFTForm(int32_t utente, int32_t finestra, int32_t id)
{
    return Scrivi("ShowScadPagFTForm", utente, finestra, id);
}

VELMO_EXPORT int32_t VELMO_CALL ShowScadPagPreFTForm(int32_t utente, int32_t finestra, int32_t id)
{
    return Scrivi("ShowScadPagPreFTForm", utente, finestra, id);
}

VELMO_EXPORT int32_t VELMO_CALL ShowScadPagFT2Form(int32_t utente, int32_t finestra, int32_t id)
{
    return Scrivi("ShowScadPagFT2Form", utente, finestra, id);
}

VELMO_EXPORT int32_t VELMO_CALL ShowScadPagFT3Form(int32_t utente, int32_t finestra, int32_t id)
{
    return Scrivi("ShowScadPagFT3Form", utente, finestra, id);
}

VELMO_EXPORT int32_t VELMO_CALL ShowScadPagFTProfForm(int32_t utente, int32_t finestra, int32_t id)
{
    return Scrivi("ShowScadPagFTProfForm", utente, finestra, id);
}
