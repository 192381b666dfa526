/*
 * Fills the caller's list with the section names of UTENTI.INI in the NOMIDIT folder under the
 * base folder, replacing its earlier content.
 */
#include "core/lista_utenti_ini.h"

#include "platform/ini/ini_file.h"
#include "platform/os/percorsi.h"

void CaricaListaUtentiIni(QStringList& Lista)
{
    const ini::IniFile utenti(os::joinPath(
        os::joinPath(os::baseFolder(), QStringLiteral("NOMIDIT")), QStringLiteral("UTENTI.INI")));
    Lista = utenti.sections();
}
