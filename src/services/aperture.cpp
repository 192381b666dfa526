#include "services/aperture.h"

#include "services/finestre_servizi.h"
#include "services/gest_pres_form.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>

using namespace core;

namespace services {

namespace {

// The objects of one call.
struct Chiamata
{
    TCellaContesto* contesto = nullptr;
    TCellaDataModule* dataModule = nullptr;

    void Libera()
    {
        LiberaDataModule(dataModule);
        LiberaContesto(contesto);
    }
};

// Context object and module data module; false (everything freed) when the main archive is
// not connected: the data module has already said why.
bool Avvio(int utente, Chiamata& c)
{
    auto* ctx = new TTabXForm(qApp, 0);
    c.contesto = new TCellaContesto{ctx};
    ctx->SetUserPerNum(utente);
    c.dataModule = new TCellaDataModule{new TDataModuleVelmo(qApp, c.contesto)};
    if (!ctx->IBDatabase1.connected()) {
        c.Libera();
        return false;
    }
    return true;
}

template <typename Finestra>
void ApriSenzaAttesa(int utente, int idFinestra)
{
    Chiamata c;
    if (!Avvio(utente, c))
        return;
    auto* f = new Finestra(nullptr, c.dataModule);
    f->CellaFinestra = new TCellaFinestra{f};
    c.contesto->Contesto->ScritturaHandleDiApertura(idFinestra, static_cast<qint64>(f->winId()));
    f->AperturaEsterna = true;
    f->show();
}

void ApriSuCliente(int utente, const QString& codiceCliente, bool senzaRichiami)
{
    Chiamata c;
    if (!Avvio(utente, c))
        return;
    auto* f = new TGestPresForm(nullptr, c.dataModule);
    f->PosizionaCliente(codiceCliente);
    f->ModalitaCliente = true;
    f->ColoraPanelAgenda(33023);
    if (senzaRichiami) {
        f->Principale_Clienti_ManutenzioneRichiami->setEnabled(false);
        f->Principale_Eseguito_NuovoRichiamo->setEnabled(false);
    }
    f->setWindowModality(Qt::ApplicationModal);
    QEventLoop attesa;
    QObject::connect(f, &TFinestraModulo::chiusa, &attesa, &QEventLoop::quit);
    f->show();
    attesa.exec();
    delete f;
    c.Libera();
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
