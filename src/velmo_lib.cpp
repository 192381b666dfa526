// libvelmo.so. Loading and unloading the library run nothing of the system's own: all work
// starts in an exported entry function.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* VelmoVersione()
{
    return "0.1";
}
