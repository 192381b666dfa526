/*
 * Carries out three document commands: applying a stamp template to the body, emptying the body,
 * and splitting the amount among professionals. CollegaTimbri ties them to their buttons. The two
 * body commands start from the page's document, post the row being edited, write through the data
 * module's context and end in Ricarica, which reads the page again. Ripartizioni works instead on
 * the key selected in the grid and refreshes only the list.
 */
#include "documents/windows/timbri_testo.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_timb_mul.h"
#include "documents/windows/finestra_fatture.h"
#include "documents/windows/frame_fatture.h"
#include "documents/windows/frame_fatture_testo.h"
#include "documents/windows/prof_rip_form.h"
#include "documents/windows/timb_mul_form.h"
#include "platform/ui/prompts.h"

#include <QPushButton>

#include <memory>

namespace documents {

namespace {

// Compared exactly with tipoFatt: Ripartizioni accepts just these two values, and the second also
// marks a document that may have internal ones linked to it.
const QString kStdUno = QStringLiteral("STD UNO");
const QString kStdMolti = QStringLiteral("STD MOLTI");

// The body page read again from the archive, under the document's lock, and, for a split
// document, kept to description lines where the company wants it so.
void Ricarica(TFinestraFatture& finestra, TTestoFatture& testo, const QString& id)
{
    // Not tested for null here: both callers have already returned when there is no data module.
    core::TTabXForm* ctx = finestra.DataModuleKestrumF()->Contesto();
    const Serie& s = *serie(finestra.Serie());
    if (!testo.Pagina->Vai(id) || testo.Pagina->SolaLettura())
        return;
    if (ctx->ValoreTabX(QStringLiteral("SoloRigheDescrittive")) != QLatin1String("1") &&
        LeggiTestataTesto(*ctx, s, id).tipoFatt == kStdMolti) {
        testo.FrameFattureTestoEdit1->ControlliSoloRigheDescrittive();
        testo.AbilitaControlli(true);
    }
}

} // namespace

// Without a body page nothing is wired, not even the Ripartizioni button, so the call must come
// after TestoFatture is set.
void CollegaTimbri(TFinestraFatture& finestra)
{
    TTestoFatture* testo = finestra.TestoFatture;
    if (!testo)
        return;
    QPushButton* ripartizioni = finestra.FrameFattureEdit1_1->ButtonRipartizioni;
    QPushButton* timbro = testo->FrameFattureTestoButton1->ButtonTimbro;
    QPushButton* azzera = testo->FrameFattureTestoButton1->ButtonAzzera;
    TFinestraFatture* f = &finestra;
    core::Collega(ripartizioni, &QPushButton::clicked, testo, [f] { Ripartizioni(*f); });
    core::Collega(timbro, &QPushButton::clicked, testo,
                  [f, testo] { AggiungiTimbro(*f, *testo); });
    core::Collega(azzera, &QPushButton::clicked, testo, [f, testo] { AzzeraTutto(*f, *testo); });
}

void AggiungiTimbro(TFinestraFatture& finestra, TTestoFatture& testo)
{
    core::TDataModuleKestrumF* dm = finestra.DataModuleKestrumF();
    core::TPaginaLista& pagina = *testo.Pagina;
    if (!dm || pagina.SolaLettura())
        return;
    TFrameFattureTestoEdit* frame = testo.FrameFattureTestoEdit1;
    const Serie& s = *serie(finestra.Serie());
    const QString id = testo.Id();
    // Posted first, so that a row still being typed counts in the Modificata test below.
    pagina.TableLista.PostaModifiche();
    if (pagina.Flag.Modificata) {
        const bool salvato = frame->SalvaTesto(id);
        // Riblocca stands first in the condition so that it runs even after a failed save. With
        // salvato false and the lock regained, the command stops here with Modificata still true,
        // and the next click tries the save again.
        if (!pagina.Riblocca() || !salvato)
            return;
        pagina.Flag.Modificata = false;
    }
    if (!dm->CheckLockTimbMul(QStringLiteral("0"),
                              QStringLiteral("Attenzione: un altro utente sta utilizzando il "
                                             "timbro predefinito. Attendere che lo liberi"),
                              true))
        return;
    // The first call only finds out whether template 0 is free; its lock is given up before the
    // template window opens.
    dm->CheckLockTimbMul(QStringLiteral("0"), QString(), false);
    // The template as the window held it when it was chosen: another operator emptying the
    // scratch template meanwhile does not change what is applied.
    const std::optional<TTimbroMultiplo> t = ScegliTimbro(&finestra, finestra.Uso(), id, s.numero);
    // With no template chosen the document gets no stamp, but edits saved above stay saved.
    if (!t)
        return;
    ApplicaTimbro(*dm, s, id, *t, frame->Basic());
    finestra.Riapri(id);
    Ricarica(finestra, testo, id);
}

void AzzeraTutto(TFinestraFatture& finestra, TTestoFatture& testo)
{
    core::TDataModuleKestrumF* dm = finestra.DataModuleKestrumF();
    core::TPaginaLista& pagina = *testo.Pagina;
    if (!dm || pagina.SolaLettura())
        return;
    core::TTabXForm* ctx = dm->Contesto();
    const Serie& s = *serie(finestra.Serie());
    const QString id = testo.Id();
    pagina.TableLista.PostaModifiche();
    if (pagina.TableLista.NumeroRighe() == 0) {
        ui::prompts().warning(QStringLiteral("Nessuna riga presente"));
        return;
    }
    // The type changes only the wording of the question; AzzeraTestoDocumento receives the same
    // arguments either way.
    const bool molti = LeggiTestataTesto(*ctx, s, id).tipoFatt == kStdMolti;
    if (!ui::prompts().yesNo(
            molti ? QStringLiteral("Eliminare tutte le righe e le eventuali interne collegate?")
                  : QStringLiteral("Eliminare tutte le righe?")))
        return;
    // Lines, header and internal documents change together; the lock goes for the writes.
    testo.FrameFattureTestoEdit1->Blocca(QString(), false);
    const bool fatto = AzzeraTestoDocumento(*ctx, s, id);
    // On failure the lock released above is asked for again and the page is not reread; on success
    // Ricarica does both through Vai.
    if (!fatto) {
        pagina.Riblocca();
        return;
    }
    Ricarica(finestra, testo, id);
}

void Ripartizioni(TFinestraFatture& finestra)
{
    core::TDataModuleKestrumF* dm = finestra.DataModuleKestrumF();
    if (!dm)
        return;
    const QString id = finestra.ChiaveGriglia();
    if (id.isEmpty()) {
        ui::prompts().information(QStringLiteral("Nessun record selezionato"));
        return;
    }
    const QString tipo = LeggiTestataTesto(*dm->Contesto(), *serie(finestra.Serie()), id).tipoFatt;
    // "STD MOLTI" passes because the second comparison is false; any other text, an empty one
    // included, gets the warning.
    if (tipo != kStdUno && tipo != kStdMolti) {
        ui::prompts().warning(
            QStringLiteral("OPERAZIONE IMPOSSIBILE:\nNon è possibile ripartire l'importo di una "
                           "fattura interna.\nLa fattura deve essere Standard UNO oppure "
                           "Standard MOLTI."));
        return;
    }
    std::unique_ptr<TProfRipForm> f(
        TProfRipForm::CreaConDataModule(&finestra, dm, id, finestra.Serie()));
    if (f)
        f->exec();
    // The split window is destroyed before the list is read again. The reread happens however the
    // window was closed, and even when none was created.
    f.reset();
    finestra.Riapri(id);
}

} // namespace documents
