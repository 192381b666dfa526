/* A host that is not a Qt program: loads the library by name, opens a modeless window and
 * ends. Used by the tests to check that the library makes its own application object and
 * leaves the host's locale and signals as they were. */
#include "api/velmo_api.h"

#include <dlfcn.h>
#include <locale.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "uso: host_senza_qt LIBRERIA\n");
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    /* A window that asks nothing as it opens: nobody is there to answer a box. */
    VelmoEntrataFinestraFn f = (VelmoEntrataFinestraFn)dlsym(lib, "ShowCodPrestazFormX");
    if (!f)
        return 1;
    printf("esito %d\n", f(1, 5));
    /* The host's own formats stay as they were: the C locale it started with. */
    printf("%s %.1f\n", setlocale(LC_ALL, NULL), 1.5);
    fflush(stdout);
    if (argc > 2 && strcmp(argv[2], "termina") == 0) {
        /* A host that never handled SIGTERM ends on it, database engine or not. */
        raise(SIGTERM);
        sleep(5);
        printf("ancora in vita\n");
    }
    return 0;
}
