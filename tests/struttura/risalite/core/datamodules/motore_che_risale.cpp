#include "platform/db/db.h"
#include "services/scheda/scheda.h"
