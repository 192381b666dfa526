#include "documents/finestra/parte.h"
#include "documents/finestra/finestra.h"
