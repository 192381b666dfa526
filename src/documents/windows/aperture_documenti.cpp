#include "documents/windows/aperture_documenti.h"

#include "platform/ui/prompts.h"

namespace documents {

bool ApriPreventiviCliente(QWidget*, core::TTabXForm&, const QString&, std::optional<int>)
{
    ui::prompts().information(
        QStringLiteral("Funzione non ancora disponibile in questa versione: la gestione dei "
                       "preventivi."));
    return false;
}

} // namespace documents
