/*
 * Builds the file's path from the base folder and replaces the caller's list, whatever it held,
 * with the section names.
 */
#include "core/context/lista_utenti_ini.h"

#include "platform/ini/ini_file.h"
#include "platform/os/paths.h"

namespace core {

void CaricaListaUtentiIni(QStringList& Lista)
{
    const ini::IniFile utenti(os::joinPath(
        os::joinPath(os::baseFolder(), QStringLiteral("NOMIDIT")), QStringLiteral("UTENTI.INI")));
    Lista = utenti.sections();
}

} // namespace core
