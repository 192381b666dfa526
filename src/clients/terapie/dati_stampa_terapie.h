#pragma once

// The statements of the therapy plan print: the layout of its two print work tables
// ("..._T" with one header row per page group, "..._R" with the rows; their names, life and
// sweep are the print room's, core::TTabelleStampa) and the three fills of the tables from one
// plan. Every value is bound; the tables' text columns are as wide as the columns they copy.
// Without widgets: failures come back as db::Error, the failed statement saved to the user's
// Errore.sql.

#include "core/context/tabx_form.h"
#include "core/datamodules/tabelle_stampa.h"

#include <QString>

namespace clients {

class TDatiStampaTerapie
{
public:
    // Reserves the pair of names for this object's life (and sweeps the user's tables no live
    // window holds). db::Error when no counter can be drawn.
    explicit TDatiStampaTerapie(core::TTabXForm& contesto);

    core::TTabelleStampa& Tabelle() { return tabelle_; }
    QString Testate() const { return tabelle_.Testate(); }
    QString Righe() const { return tabelle_.Righe(); }

    // Both tables in their layout; after a failure neither exists and `fallita` says which.
    void CreaTabelle(core::ParteStampa& fallita);

    // Fill A: the plan's rows one by one, page 1: in mode 0 by row number, then `interspazio`
    // spacing rows, the summary of the services at list price and the grand total; in mode 1 by
    // date, the physiotherapy rows numbered apart. Committed whole, or nothing written.
    void PopolaA(const QString& id, int modo, int interspazio);
    // Fill B: page 1 the other rows, page 2 the physiotherapy rows, each with its totals.
    void PopolaB(const QString& id);
    // Fill C: one row per professional and service with the number of plan rows in it and
    // their amount (a row without amount at its list price). `parte` tells which statement
    // failed: "testata" or "righe".
    void PopolaC(const QString& id, QString& parte);

private:
    core::TTabXForm& ctx_;
    core::TTabelleStampa tabelle_;
};

} // namespace clients
