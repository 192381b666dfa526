/* Preloaded into the host by its tests: once the program has closed its connection to the
 * display, the rest of its end lasts FINE_LENTA_MS milliseconds longer, as on a machine busy
 * with other work (the engine's shutdown and the exit handlers follow that moment). */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

typedef struct xcb_connection_t xcb_connection_t;

__attribute__((visibility("default"))) void xcb_disconnect(xcb_connection_t* c)
{
    void (*vera)(xcb_connection_t*) =
        (void (*)(xcb_connection_t*))dlsym(RTLD_NEXT, "xcb_disconnect");
    if (vera)
        vera(c);
    const char* ms = getenv("FINE_LENTA_MS");
    const long n = ms ? atol(ms) : 0;
    struct timespec t = {n / 1000, (n % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}
