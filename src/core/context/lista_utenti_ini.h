#pragma once

#include <QStringList>

namespace core {

// The users of the INI mode: Lista is replaced by the section names of NOMIDIT/UTENTI.INI in
// the host program's folder, one section a user, in file order.
void CaricaListaUtentiIni(QStringList& Lista);

} // namespace core
