#include "recalls/aperture_richiami.h"

#include "platform/ui/prompts.h"

namespace recalls {

namespace {

bool NonDisponibile()
{
    ui::prompts().information(
        QStringLiteral("Funzione non ancora disponibile in questa versione: la gestione dei "
                       "richiami."));
    return false;
}

} // namespace

bool ApriRichiamiPaziente(QWidget*, core::TTabXForm&, const QString&)
{
    return NonDisponibile();
}

bool NuovoRichiamoDaPrestazione(QWidget*, core::TTabXForm&, const QString&, const QString&,
                                const QDate&, const QString&, const QString&)
{
    return NonDisponibile();
}

} // namespace recalls
