#pragma once

// The default look of the grids that list recalls (the recalls window's list and the send
// page's preview): what a recall is at a glance, the due date first; the key and the launch
// columns stay hidden.

#include "core/grid/colonne_predefinite.h"

namespace recalls {

// `conTesto` adds the suggested text at the end, for a grid with no frame below it that shows
// the text.
inline core::TAspettoPredefinito AspettoRichiami(bool conTesto)
{
    using core::TFormatoColonna;
    core::TAspettoPredefinito a{
        {QStringLiteral("DATARICHIAMO"), QStringLiteral("Data richiamo"), 10,
         TFormatoColonna::Data},
        {QStringLiteral("NOMECLIENTE"), QStringLiteral("Paziente"), 26},
        {QStringLiteral("TIPOINVIO"), QStringLiteral("Tipo invio"), 10},
        {QStringLiteral("STATUS"), QStringLiteral("Stato"), 16},
        {QStringLiteral("NOMEPRESTAZIONE"), QStringLiteral("Prestazione"), 24},
        {QStringLiteral("NOMEPROFESSIONISTA"), QStringLiteral("Professionista"), 22},
        {QStringLiteral("NUMCELL"), QStringLiteral("Cellulare"), 13},
        {QStringLiteral("EMAIL"), QStringLiteral("E-Mail"), 24},
        {QStringLiteral("DATAINVIO"), QStringLiteral("Data invio"), 10, TFormatoColonna::Data},
        {QStringLiteral("DATACREAZIONE"), QStringLiteral("Creazione"), 10, TFormatoColonna::Data},
        {QStringLiteral("CODICECLIENTE"), QStringLiteral("Cod. paziente"), 8},
        {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Cod. prof."), 6},
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Cod. prest."), 10},
        {QStringLiteral("NUMTEL"), QStringLiteral("Telefono"), 13},
    };
    if (conTesto)
        a.push_back({QStringLiteral("TESTOSUGGERITO"), QStringLiteral("Testo suggerito"), 40});
    return a;
}

} // namespace recalls
