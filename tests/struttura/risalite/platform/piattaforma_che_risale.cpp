#include <QString>
#include <core/text/importi.h>
