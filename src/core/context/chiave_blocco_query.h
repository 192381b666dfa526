#pragma once

#include <QString>

namespace core {

// The key the query tool's lock forms are made with: the installation's own when the
// environment (VELMO_CHIAVE_BLOCCO_QUERY) or the base folder's dati.ini (section CONFIG, key
// "Chiave Blocco Query") gives one, else the key every installation has used so far. Never
// logged or shown.
QString ChiaveBloccoQuery();

} // namespace core
