#include "services/aperture.h"

#include "services/finestre_servizi.h"
#include "services/gest_pres_form.h"

#include "core/datamodules/chiamata.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>

using namespace core;

namespace services {

namespace {

template <typename Finestra>
void ApriSenzaAttesa(int utente, int idFinestra)
{
    std::unique_ptr<TChiamata> c = TChiamata::Avvia(utente, qApp);
    if (!c)
        return;
    auto* f = new Finestra(nullptr, c->CellaDataModule());
    f->CellaFinestra = std::make_unique<TCellaFinestra>(TCellaFinestra{f});
    c->Contesto()->ScritturaHandleDiApertura(idFinestra, static_cast<qint64>(f->winId()));
    f->PrendiChiamata(std::move(c));
    f->show();
}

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
    f->setWindowModality(Qt::ApplicationModal);
    QEventLoop attesa;
    QObject::connect(f.get(), &TFinestraModulo::chiusa, &attesa, &QEventLoop::quit);
    f->show();
    attesa.exec();
    // The window goes first, then the call's objects.
    f.reset();
}

} // namespace

void ApriGestPresForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TGestPresForm>(utente, idFinestra);
}

void ApriCodPrestazForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TCodifichePrestazioniForm>(utente, idFinestra);
}

void ApriImpoForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TImpoForm>(utente, idFinestra);
}

void ApriStudiSetForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TStudiSetForm>(utente, idFinestra);
}

void ApriAnalisiImpagatoForm(int utente, int idFinestra)
{
    ApriSenzaAttesa<TAnalisiImpagatoForm>(utente, idFinestra);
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
