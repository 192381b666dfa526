// A C library's header inside its extern "C" block stands above the code.
extern "C" {
#include <zlib.h>
}

namespace query {
int Passi();
}

#include "query/finestre/query_form.h"
