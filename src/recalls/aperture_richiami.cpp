/*
 * Opens the recalls windows and the single-SMS window as modal steps for callers elsewhere in the
 * program. The two recalls openers wrap the caller's context in a local cell that must outlive the
 * windows built on it. For a new recall, control passes from a date check to the insertion dialog,
 * then to the database insert, and last to the recalls window placed on the new ID, with one data
 * module use serving the whole path.
 */
#include "recalls/aperture_richiami.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"
#include "core/windows/finestra_modulo.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/richiami/dialoghi_richiami.h"
#include "recalls/richiami/richiami_form.h"
#include "recalls/sms/sms.h"
#include "recalls/sms/sms_singolo_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include <memory>

namespace recalls {

bool ApriRichiamiPaziente(QWidget* owner, core::TTabXForm& contesto, const QString& paziente)
{
    // Must stay declared before the form: locals are destroyed in reverse order, so the form goes
    // while the cell it was given still exists.
    core::TCellaContesto cella{&contesto};
    std::unique_ptr<TRichiamiForm> f(TRichiamiForm::CreaConSessione(owner, &cella));
    f->DaSchedaServizi = true;
    f->SelezionaPaziente(paziente);
    core::MostraEAttendiChiusura(f.get());
    return true;
}

bool NuovoRichiamoDaPrestazione(QWidget* owner, core::TTabXForm& contesto, const QString& dottore,
                                const QString& prestazione, const QDate& data,
                                const QString& paziente, const QString& nominativo)
{
    // Without the service's date there is nothing to count the months from.
    if (!data.isValid()) {
        ui::prompts().warning(QStringLiteral(
            "La prestazione selezionata non ha una data: impossibile calcolare il richiamo"));
        return false;
    }
    core::TCellaContesto cella{&contesto};
    core::TUsoDataModuleKestrumF uso(&cella);
    core::TDataModuleKestrumF* dm = uso.DataModule();
    if (!dm)
        return false;
    TDatiRichiami dati(contesto);
    TNuovoRichiamo r;
    r.CodiceCliente = paziente;
    r.NomeCliente = nominativo;
    r.CodiceDottore = dottore;
    r.CodicePrestazione = prestazione;
    r.CodiceProfApp = dati.ProfAppDelDottore(dottore);

    std::unique_ptr<TInsRichiamoForm> d(TInsRichiamoForm::CreaConDataModule(owner, &uso));
    d->LabelMedico->setText(r.CodiceProfApp);
    d->LabelPaziente->setText(nominativo);
    d->NomePaziente = nominativo;
    dati.LeggiPrestazione(prestazione, dottore, d->NomePrestazione);
    const QString recapito = dati.LeggiCliente(paziente).Cellulare;
    d->EditCellulare->setText(recapito);
    // A number that cannot take an SMS (a landline) is shown for the user to replace.
    const bool modificabile = recapito.isEmpty() || !NumeroCellulareSMS(recapito);
    // A number that already takes an SMS is locked: read-only, out of the focus order and painted
    // in the window's colour. An empty field or a landline stays editable.
    if (!modificabile) {
        d->EditCellulare->setReadOnly(true);
        d->EditCellulare->setFocusPolicy(Qt::NoFocus);
        QPalette p = d->EditCellulare->palette();
        p.setColor(QPalette::Base, d->palette().color(QPalette::Window));
        d->EditCellulare->setPalette(p);
    }
    d->ButtonCompAutoClick();
    if (d->exec() != QDialog::Accepted)
        return false;

    r.Cellulare = d->EditCellulare->text();
    // Asks for the customer's number to be updated only if the field was editable and is not
    // empty, so a blank field does not replace the stored number.
    r.AggiornaCellulare = modificabile && !r.Cellulare.isEmpty();
    r.Testo = d->MemoTesto->toPlainText();
    r.DataRichiamo = d->DataPersonalizzata() ? d->Data() : DataRichiamo(data, d->Mesi());
    QString id;
    try {
        bool occupato = false;
        QString erroreCliente;
        id = dati.Inserisci(*dm, r, occupato, &erroreCliente);
        // A failed customer update arrives here as text and does not stop the opener, which goes
        // on with the recall's ID; a db::Error ends it with false.
        if (!erroreCliente.isEmpty())
            ui::prompts().error(
                QStringLiteral("Impossibile aggiornare il cliente con il cellulare impostato:\r") +
                erroreCliente);
    } catch (const db::Error& e) {
        ui::prompts().error(
            QStringLiteral("Errore interno durante l'inserimento del richiamo:\r") +
            core::TestoErroreArchivio(e));
        return false;
    }
    // Destroys the dialog before the recalls window is made; the data module use given to both
    // lives on until the function returns.
    d.reset();
    std::unique_ptr<TRichiamiForm> f(TRichiamiForm::CreaConDataModule(owner, &uso));
    f->DaSchedaServizi = true;
    f->Posiziona(id);
    core::MostraEAttendiChiusura(f.get());
    return true;
}

void ApriSMSSingolo(QWidget* owner, const core::TUsoDataModuleKestrumF* dataModule,
                    const QString& numero)
{
    std::unique_ptr<TSMSSingoloForm> f(TSMSSingoloForm::CreaConModello(owner, dataModule, numero));
    f->exec();
}

} // namespace recalls
