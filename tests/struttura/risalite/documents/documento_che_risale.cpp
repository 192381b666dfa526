#include "clients/clienti/dati_clienti.h"
#include "core/text/importi.h"
