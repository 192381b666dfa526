// The register's two profile commands: the accounting profile and the agenda profiles.

#include "core/context/tabx_form.h"
#include "core/errori/errore_utente.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "professionals/ant_pr_form.h"
#include "professionals/prof_app_form.h"
#include "professionals/profess_form.h"
#include "professionals/profilo_contabile.h"

#include <memory>

namespace professionals {

namespace {

// The profile's own refusals are warnings; the failures of a write are error boxes.
void Mostra(const core::ErroreUtente& e)
{
    // The choice of box rests on the message text alone, and the match is case-sensitive: "Errore
    // di scrittura" opens an error box, while "errore di scrittura" or an empty message opens a
    // warning. Rewording a message can therefore change its box.
    if (e.messaggio().startsWith(QLatin1String("Errore")))
        ui::prompts().error(e.messaggio());
    else
        ui::prompts().warning(e.messaggio());
}

} // namespace

// Works in two stages around a dialog: Prepara fills the preview from the selected key, and Crea
// runs only once the user has accepted that preview.
void TProfessForm::ProfiloContabilita()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    if (!ctx || !dm)
        return;
    // The accounting archive first: nothing is worked out on an archive that is not there.
    if (!CollegaContabilita(*ctx)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: l'archivio della contabilità non è collegato.\r"
                           "Impossibile creare il profilo contabile"));
        return;
    }
    const quint8 stato = dm->StatoContabScad();
    // Zero is the one value refused here; any other goes on to the profile object unchanged.
    if (stato == 0) {
        ui::prompts().warning(
            QStringLiteral("Criterio di configurazione contabilità non riconosciuto"));
        return;
    }
    const QString codice = ChiaveGriglia();
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    // Both objects are declared outside the try because the dialog and Crea still need them after
    // Prepara has returned.
    TProfiloContabile profilo(*ctx, stato);
    TAnteprimaProfilo anteprima;
    try {
        anteprima = profilo.Prepara(codice);
    } catch (const core::ErroreUtente& e) {
        Mostra(e);
        return;
    }
    std::unique_ptr<TAntPrForm> dialogo(new TAntPrForm(this, anteprima));
    if (dialogo->exec() != QDialog::Accepted)
        return;
    // The answers must be copied out before reset() destroys the dialog that holds them.
    const QString tipo = dialogo->Tipo();
    const bool ribaltato = dialogo->Ribaltato();
    dialogo.reset();
    try {
        profilo.Crea(anteprima, tipo, ribaltato);
    } catch (const core::ErroreUtente& e) {
        // With the dialog already gone, a failure here ends the command, and the user has to start
        // again from the grid.
        Mostra(e);
    }
}

void TProfessForm::ProfiloAgenda()
{
    const QString codice = ChiaveGriglia();
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Premere Nuovo per inserire un nuovo record"));
        return;
    }
    std::unique_ptr<TProfAppForm> f(TProfAppForm::CreaConDataModule(this, uso_.get()));
    // A null form ends the command with no message from here.
    if (!f)
        return;
    f->ApriDaProfess(codice);
    // The pointer is only lent: f keeps ownership and destroys the form when this method returns.
    core::MostraEAttendiChiusura(f.get());
}

} // namespace professionals
