#include "documents/finestra/finestra.h"
#include "documents/finestra/parte.h"
