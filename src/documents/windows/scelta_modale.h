#pragma once

// A documents register opened to pick a record for its opener (a document for a report, a
// phrase for a document's body): the search page's "Ritorna" ends the pick with Ok on the
// record under the grid; its "Chiudi", a save or a cancel end it with Annulla. The register
// keeps whether it is picking and the result its opener reads.

#include "core/windows/finestra_record.h"
#include "platform/ui/prompts.h"

namespace documents {

enum class TRisultatoScelta { Nessuno, Ok, Annulla };

// "Ritorna" of a picking register: Ok and the register closed when a record is under the grid,
// a warning otherwise.
inline void RitornaScelta(core::TFinestraRecord& finestra, TRisultatoScelta& risultato)
{
    if (finestra.ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(finestra.Messaggi.NessunRecord);
        return;
    }
    risultato = TRisultatoScelta::Ok;
    finestra.close();
}

// The end of a pick without a record: Annulla and the register closed, when `scelta` (the
// register is picking). True when it was.
inline bool AnnullaScelta(core::TFinestraRecord& finestra, bool scelta,
                          TRisultatoScelta& risultato)
{
    if (!scelta)
        return false;
    risultato = TRisultatoScelta::Annulla;
    finestra.close();
    return true;
}

} // namespace documents
