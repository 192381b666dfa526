/* A host that is not a Qt program: loads the library by name, opens a modeless window and
 * ends. Used by the tests to check that the library makes its own application object. */
#include "api/velmo_api.h"

#include <dlfcn.h>
#include <stdio.h>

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
    VelmoEntrataFinestraFn f = (VelmoEntrataFinestraFn)dlsym(lib, "ShowImpoFormX");
    if (!f)
        return 1;
    printf("esito %d\n", f(1, 5));
    return 0;
}
