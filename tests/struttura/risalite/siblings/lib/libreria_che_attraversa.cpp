#include "api/kolfen_api.h"
#include "core/text/importi.h"
#include "services/aperture.h"
