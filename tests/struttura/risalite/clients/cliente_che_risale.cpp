#include "clients/accettabile.h"
#include "host/archivi_demo.h"
