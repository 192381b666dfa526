#include "host/comandi.h"

#include "avvio/servizi.h"
#include "clients/terapie/terapie_form.h"
#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"
#include "core/windows/finestra_modulo.h"
#include "professionals/profess_form.h"
#include "recalls/richiami/richiami_form.h"
#include "services/aperture.h"

#include <QObject>

#include <cstdio>
#include <functional>
#include <memory>

namespace host {

namespace {

// Opens, for `utente`, a window that the library opens only from another of its windows: the
// library's services, a call, then `apri` makes the window on the call and waits on it through
// Attendi. Answers the exit code: 1 when no window could be opened. Whatever stops the opening
// (an archive that fails as the window reads it) is shown to the user as the library's entries
// show it, and the program ends normally.
int ApriDalHost(int utente, const std::function<void(core::TChiamata&)>& apri)
{
    int esito = 1;
    core::Guardia([&] {
        avvio::PreparaServizi();
        QObject padre;
        std::unique_ptr<core::TChiamata> chiamata = core::TChiamata::Avvia(utente, &padre);
        if (!chiamata)
            return;
        apri(*chiamata);
        esito = 0;
    });
    return esito;
}

// Says the window is open (the line callers wait for) and waits until it closes.
void Attendi(core::TFinestraModulo* finestra, const char* nome)
{
    printf("Finestra aperta: %s\n", nome);
    fflush(stdout);
    core::MostraEAttendiChiusura(finestra);
}

} // namespace

int ApriTerapie(int utente, const QString& cliente)
{
    return ApriDalHost(utente, [&cliente](core::TChiamata& chiamata) {
        core::TUsoDataModuleKestrumF dataModule(chiamata.CellaContesto());
        std::unique_ptr<clients::TTerapieForm> finestra(
            clients::TTerapieForm::CreaConDataModule(nullptr, &dataModule));
        if (!cliente.isEmpty())
            finestra->SettaPerConsEstCli(cliente);
        Attendi(finestra.get(), "terapie");
    });
}

int ApriProfessionisti(int utente)
{
    return ApriDalHost(utente, [](core::TChiamata& chiamata) {
        std::unique_ptr<professionals::TProfessForm> finestra(
            professionals::TProfessForm::CreaConParametri(nullptr, chiamata.CellaContesto()));
        Attendi(finestra.get(), "professionisti");
    });
}

int ApriRichiami(int utente)
{
    return ApriDalHost(utente, [](core::TChiamata& chiamata) {
        recalls::ImpostaAperturaScheda(
            [](int u, const QString& paziente) { services::ApriGestPresCli2Form(u, paziente); });
        core::TUsoDataModuleKestrumF dataModule(chiamata.CellaContesto());
        std::unique_ptr<recalls::TRichiamiForm> finestra(
            recalls::TRichiamiForm::CreaConDataModule(nullptr, &dataModule));
        Attendi(finestra.get(), "richiami");
    });
}

} // namespace host
