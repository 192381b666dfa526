#include "documents/finestra/parte.h"
