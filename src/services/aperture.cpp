#include "services/aperture.h"

#include "services/codici/codifiche_prestazioni_form.h"
#include "services/finestre_servizi.h"
#include "services/gest_pres_form.h"
#include "services/impo_form.h"

#include "core/windows/finestra_modulo.h"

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
    auto f = std::make_unique<TGestPresForm>(nullptr, c->CellaDataModule());
    f->PosizionaCliente(codiceCliente);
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
