#include "services/aperture.h"

#include "services/codici/codifiche_prestazioni_form.h"
#include "services/gest_pres_form.h"
#include "services/impagato/analisi_impagato_form.h"
#include "services/impo_form.h"
#include "services/scheda/dati_eseguito.h"
#include "services/studi/studi_set_form.h"

#include "core/windows/finestra_modulo.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QApplication>

using namespace core;

namespace services {

namespace {

void ApriSuCliente(int utente, const QString& codiceCliente, bool senzaRichiami)
{
    std::unique_ptr<TChiamata> c = TChiamata::Avvia(utente, qApp);
    if (!c)
        return;
    auto f = std::make_unique<TGestPresForm>(nullptr, c->CellaDataModule(), codiceCliente);
    // A code no client has opens nothing: the card must never stand on another patient,
    // whose services the user would then change believing them to be this client's. What
    // holds is where the card stands: it opens on this client and comes back to him after a
    // search of the list. The list is positioned on him, not restricted to him: the user may
    // still pick another patient in it, whose name the card then shows.
    if (!f->Dati() || f->Dati()->Paziente(codiceCliente).isEmpty() ||
        !f->PosizionaCliente(codiceCliente)) {
        ui::prompts().warning(QStringLiteral("Attenzione: nessun paziente ha il codice \"%1\". "
                                             "La scheda delle prestazioni non viene aperta.")
                                  .arg(codiceCliente));
        f.reset();
        return;
    }
    f->ModalitaCliente = true;
    f->ColoraPanelAgenda(33023);
    if (senzaRichiami) {
        f->Principale_Clienti_ManutenzioneRichiami->setEnabled(false);
        f->Principale_Eseguito_NuovoRichiamo->setEnabled(false);
    }
    MostraEAttendiChiusura(f.get());
    // The window goes first, then the call's objects.
    f.reset();
}

} // namespace

void ApriGestPresForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TGestPresForm>(utente, idFinestra, qApp);
}

void ApriCodPrestazForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TCodifichePrestazioniForm>(utente, idFinestra, qApp);
}

void ApriImpoForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TImpoForm>(utente, idFinestra, qApp);
}

void ApriStudiSetForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TStudiSetForm>(utente, idFinestra, qApp);
}

void ApriAnalisiImpagatoForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TAnalisiImpagatoForm>(utente, idFinestra, qApp);
}

void ApriGestPresCliForm(int utente, const QString& codiceCliente)
{
    ApriSuCliente(utente, codiceCliente, false);
}

void ApriGestPresCli2Form(int utente, const QString& codiceCliente)
{
    ApriSuCliente(utente, codiceCliente, true);
}

} // namespace services
