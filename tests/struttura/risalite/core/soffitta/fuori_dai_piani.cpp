#include "core/text/importi.h"
