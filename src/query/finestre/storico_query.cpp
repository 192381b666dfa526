/*
 * Moves a query window along a chain of stored definitions and keeps definitions and answer looks
 * in the history store. passo_ and chiavePasso_ tell which definition is on screen, and
 * ChiaveCorrente turns them into the store key. A move clears the two flags, sets the step, then
 * loads the stored definition, in that order, because loading can only raise the flags. Going
 * forward first runs the query and writes its answer as the table of the next step; going back
 * takes the previous key from the definition itself.
 */
#include "query/finestre/storico_query.h"

#include "core/errori/guardia.h"
#include "platform/db/error.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/prompts.h"
#include "query/finestre/modello_definizione.h"
#include "query/finestre/storico_comune.h"
#include "query/storico/catena.h"

#include <QLabel>
#include <QTableView>

namespace query {

namespace {

// The local store's files answer with errors of their own; the archive's reach the window's
// guard.
void ErroreStoricoLocale(const localtables::Error& e)
{
    ui::prompts().error(QStringLiteral("Errore nello storico interrogazioni.\n") + e.message());
}

} // namespace

// Both references are kept, so the window and the step store must outlive this object. The helper
// has to set the two label pointers, since MostraF11F12 uses them without a check.
TStoricoQuery::TStoricoQuery(TFinestraStorico& finestra, TPassiStorico& passi, QWidget* pannello,
                             int sotto)
    : f_(finestra), passi_(passi)
{
    AggiungiSuggerimentiF11F12(pannello, sotto, EtichettaF11, EtichettaF12);
}

// With passo_ 2 and chiavePasso_ 57 the result is {kCodice1Passo, 57}; at step 0 chiavePasso_ is
// ignored and the window's own key is given.
TChiaveStorico TStoricoQuery::ChiaveCorrente() const
{
    if (passo_ > 0)
        return {kCodice1Passo, chiavePasso_};
    return f_.ChiaveBase();
}

// Looks at the rows on screen, not at the store, so an unsaved change to them counts too.
bool TStoricoQuery::Catena() const
{
    for (const TRigaDefinizione& r : f_.Definizione().Definizione())
        if (r.Mostra == RigaQueryCollegata)
            return true;
    return false;
}

// The step number, its key and the step store's own idea of the step change together here; setting
// passo_ alone would make ChiaveCorrente pair a step with another step's key.
void TStoricoQuery::ImpostaPasso(int passo, double chiave)
{
    passo_ = passo;
    chiavePasso_ = chiave;
    passi_.ImpostaPasso(passo);
}

// Needed before another definition is loaded: RecuperaInterrogazionedaStorico joins the old flags
// with the new marks, so a leftover true would survive the move.
void TStoricoQuery::AzzeraStati()
{
    precedente_ = false;
    successivaPresente_ = false;
}

void TStoricoQuery::MostraF11F12()
{
    EtichettaF11->setVisible(precedente_);
    EtichettaF12->setVisible(successivaPresente_);
}

// --- the base definition ------------------------------------------------------------------------

void TStoricoQuery::CheckArchiviStorico()
{
    if (!f_.ModoStorico())
        return;
    precedente_ = false;
    successivaPresente_ = false;
    const QString apertura = QStringLiteral("Errore di apertura dello storico interrogazioni.\n");
    try {
        // Read once just to test its fields against the starting table;
        // RecuperaInterrogazionedaStorico reads it again when it passes.
        const TDefinizione d = Archivio().RecuperaInterrogazione(f_.ChiaveBase());
        // The lookups share one key: a definition whose fields the starting table has not is
        // not taken back.
        if (passi_.SullaTabellaIniziale(d))
            RecuperaInterrogazionedaStorico(f_.ChiaveBase());
        // The stored order/total codes name answer positions: they are taken with the look,
        // after a run whose answer it fits, never before.
    } catch (const db::Error& e) {
        // Both kinds of error end here with a message, so the window still opens with the
        // definition it already had.
        ui::prompts().error(apertura + core::TestoErroreArchivio(e));
    } catch (const localtables::Error& e) {
        ui::prompts().error(apertura + e.message());
    }
    MostraF11F12();
}

void TStoricoQuery::RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave)
{
    // A key with no stored rows leaves the definition on screen and both flags as they were; only
    // the hints are refreshed.
    const TDefinizione d = Archivio().RecuperaInterrogazione(chiave);
    if (!d.isEmpty()) {
        precedente_ = precedente_ || HaMarcaPrecedente(d);
        successivaPresente_ = successivaPresente_ || HaMarcaSuccessiva(d);
        f_.DefinizioneDaStorico(d);
        // The rows have just been replaced, so the cursor is put on the condition cell of the
        // first one.
        f_.GrigliaDefinizione().setCurrentIndex(
            f_.Definizione().index(0, TModelloDefinizione::ColCondizione));
    }
    MostraF11F12();
}

// Takes what the model holds now: a cell still being edited is included only if the grid was given
// the focus before, as the callers that read user input do.
bool TStoricoQuery::SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave)
{
    return SalvaDefinizioneSuStorico(Archivio(), chiave, f_.Definizione().Definizione());
}

// The tests go from the strongest refusal down: busy, inside a step, no history, answer only,
// answer on screen. Only a window at its base definition gets as far as comparing with the store.
bool TStoricoQuery::Chiusura()
{
    if (f_.InCorso())
        return false;
    if (passo_ > 0) {
        // Closing inside a step goes back without the question about saving; from step 2 it takes
        // another call to leave step 1 and a third to reach the tests below.
        PassaAQueryPrecedente(false);
        return false;
    }
    if (!f_.ModoStorico())
        return true;
    if (passi_.AspettoAllaChiusura()) {
        // Only the answer is shown: its look is what the user may have changed.
        OffriAspetto(f_.ChiaveBase());
        return true;
    }
    if (f_.VistaRisposta())
        return true;
    f_.GrigliaDefinizione().setFocus(); // the cell being typed is written
    try {
        const TChiaveStorico chiave = ChiaveCorrente();
        const TDefinizione d = f_.Definizione().Definizione();
        const TArchivioStorico& storico = Archivio();
        // A false answer means there is nothing to offer, and the window closes without a
        // question.
        if (!storico.ControllaInterrogazioneSalvata(chiave, d))
            return true;
        // The starting definition, where nothing is kept yet, is not worth keeping.
        if (d == passi_.DefinizioneIniziale() && storico.RecuperaInterrogazione(chiave).isEmpty())
            return true;
        // The check is handed over as a function, so the query runs again only if the offer calls
        // for it. The parts stop at the first failure: no field list is asked for after a failed
        // run, and no validation is made without the list.
        return OffriDefinizioneModificata(storico, chiave, d, [this] {
            QStringList campi;
            return EseguiDefinizione() && passi_.CampiNuovoPasso(passo_, campi) &&
                   ValidazioneNuovaRisposta(campi);
        });
    } catch (const localtables::Error& e) {
        // After the message the method goes on to return true, so a failing local store does not
        // keep the window open.
        ErroreStoricoLocale(e);
    }
    return true;
}

// --- the look -----------------------------------------------------------------------------------

void TStoricoQuery::DopoEsecuzione()
{
    // The key is taken after the run and follows the step on screen, so a step gets its own look
    // and not the base query's.
    const TChiaveStorico chiave = ChiaveCorrente();
    if (!f_.ModoStorico() || chiave.Codice1 == kCodice1SenzaAspetto ||
        !passi_.RispostaConAspetto())
        return;
    TAspetto aspetto;
    try {
        aspetto = Archivio().RecuperaAspetto(chiave);
    } catch (const db::Error& e) {
        // A look that cannot be read is only logged: the answer is already there and is shown with
        // the look it has.
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
        return;
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        return;
    }
    passi_.ApplicaAspetto(aspetto);
}

void TStoricoQuery::RitornoAQuery()
{
    // The base key is tested here, not the current one: when the base query keeps no look, its
    // steps are not offered one either. OffriAspetto then tests the key it is given.
    if (!f_.ModoStorico() || f_.ChiaveBase().Codice1 == kCodice1SenzaAspetto)
        return;
    OffriAspetto(ChiaveCorrente());
}

void TStoricoQuery::OffriAspetto(const TChiaveStorico& chiave)
{
    if (chiave.Codice1 == kCodice1SenzaAspetto)
        return;
    const TAspetto aspetto = passi_.AspettoRisposta();
    // An empty look means there is nothing to compare or store.
    if (aspetto.isEmpty())
        return;
    try {
        OffriAspettoSuStorico(Archivio(), chiave, aspetto, passi_.AspettoDiBase(aspetto));
    } catch (const localtables::Error& e) {
        ErroreStoricoLocale(e);
    }
}

// --- chained steps ------------------------------------------------------------------------------

bool TStoricoQuery::EseguiDefinizione()
{
    f_.GrigliaDefinizione().setFocus(); // the cell being typed is written
    return passi_.EseguiPasso();
}

// Compares the new answer's fields with what the stored chain expects; the function passed along
// puts a stored definition back on screen if the check asks for it.
bool TStoricoQuery::ValidazioneNuovaRisposta(const QStringList& campi)
{
    return ValidaNuovaRisposta(Archivio(), ChiaveCorrente(), f_.Definizione().Definizione(), campi,
                               [this](const TDefinizione& salvata) {
                                   f_.DefinizioneDaStorico(salvata);
                                   MostraF11F12();
                               });
}

// passo_ and chiavePasso_ stay untouched until the answer is written and the next key is known, so
// an early return leaves the user on the same step.
void TStoricoQuery::PassaAQuerySuccessiva()
{
    if (passo_ >= kPassoMassimo) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: una catena non può superare le %1 query successive.")
                .arg(kPassoMassimo));
        return;
    }
    try {
        // Leaving the base query starts the chain afresh, so step tables from an earlier pass are
        // removed before the run.
        if (passo_ == 0)
            passi_.EliminaPassiPrecedenti();
        if (!EseguiDefinizione())
            return;
        // Read after the run, which has also written the cell being typed into the model.
        const TDefinizione definizione = f_.Definizione().Definizione();
        const double esistente = ChiaveSuccessiva(definizione);
        QStringList campi;
        if (!passi_.CampiNuovoPasso(passo_, campi))
            return;
        // A next step that already exists was built on the fields of the earlier answer, so the
        // new fields are checked before they replace it.
        if (esistente > 0 && !ValidazioneNuovaRisposta(campi))
            return;
        // The answer becomes the table the next step reads.
        if (!passi_.ScriviRispostaPasso(passo_))
            return;
        // A positive key reuses the linked step; zero or less makes a new one, and
        // AggiungiPassoSuccessivo supplies its key.
        double chiave = esistente;
        if (chiave <= 0) {
            QString errore;
            if (!AggiungiPassoSuccessivo(Archivio(), ChiaveCorrente(), definizione, campi, chiave,
                                         errore)) {
                ui::prompts().error(errore);
                return;
            }
        }
        AzzeraStati();
        ImpostaPasso(passo_ + 1, chiave);
        RecuperaInterrogazionedaStorico({kCodice1Passo, chiave});
    } catch (const localtables::Error& e) {
        ErroreStoricoLocale(e);
    }
}

void TStoricoQuery::PassaAQueryPrecedente(bool chiedi)
{
    f_.GrigliaDefinizione().setFocus();
    try {
        const TDefinizione d = f_.Definizione().Definizione();
        // The question comes only in a step, when asked for, and when the store reports a
        // difference. Cancel keeps the stored version and the move back still happens.
        if (chiedi && passo_ > 0 &&
            Archivio().ControllaInterrogazioneSalvata({kCodice1Passo, chiavePasso_}, d) &&
            ui::prompts().okCancel(kAggiornaStorico))
            SalvaInterrogazioneSuStorico({kCodice1Passo, chiavePasso_});
        // The way back is read from the mark in the definition, so without that mark the method
        // does nothing.
        const double chiave = ChiavePrecedente(d);
        if (passo_ == 0 || chiave <= 0)
            return;
        const int passo = passo_ - 1;
        AzzeraStati();
        ImpostaPasso(passo, chiave);
        RecuperaInterrogazionedaStorico(ChiaveDelPasso(passo, f_.ChiaveBase(), chiave));
        passi_.RilasciaSemaforo();
    } catch (const localtables::Error& e) {
        ErroreStoricoLocale(e);
    }
}

void TStoricoQuery::EliminaUltimaQuerySuccessiva()
{
    const TDefinizione d = f_.Definizione().Definizione();
    // A linked row at the end means another step follows; removing this one would break the chain
    // in the middle.
    if (!d.isEmpty() && d.last().Mostra == RigaQueryCollegata) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!"));
        return;
    }
    const double precedente = ChiavePrecedente(d);
    if (passo_ == 0 || precedente <= 0)
        return;
    try {
        QString errore;
        double ignora = 0;
        // The store is changed first: if the removal fails, the step stays on screen with its key.
        if (!Archivio().EliminaDaStorico({kCodice1Passo, chiavePasso_}, ignora, errore)) {
            ui::prompts().error(errore);
            return;
        }
        const int passo = passo_ - 1;
        AzzeraStati();
        ImpostaPasso(passo, precedente);
        RecuperaInterrogazionedaStorico(ChiaveDelPasso(passo, f_.ChiaveBase(), precedente));
        // The definition just loaded still carries the mark towards the removed step and has
        // raised successivaPresente_, so both are cleared.
        f_.DefinizioneDaStorico(SenzaMarcaSuccessiva(f_.Definizione().Definizione()));
        successivaPresente_ = false;
        if (passo == 0) {
            precedente_ = false;
            passi_.RilasciaSemaforo();
        }
        MostraF11F12();
        // ImpostaPasso has already moved the current key, so this writes the definition without
        // its mark under the previous step and not under the removed one.
        SalvaInterrogazioneSuStorico(ChiaveCorrente());
    } catch (const localtables::Error& e) {
        ErroreStoricoLocale(e);
    }
}

// True means the word was recognised, even when the command was then refused or cancelled, so the
// caller should not look for another meaning.
bool TStoricoQuery::Comando(const QString& comando)
{
    if (comando != QLatin1String("PassaPrecedente") &&
        comando != QLatin1String("PassaSuccessiva") &&
        comando != QLatin1String("EliminaSuccessiva"))
        return false;
    if (!f_.ModoStorico()) {
        ui::prompts().warning(kSoloStorico);
        return true;
    }
    if (comando == QLatin1String("PassaPrecedente")) {
        PassaAQueryPrecedente(true);
    } else if (comando == QLatin1String("PassaSuccessiva")) {
        // The named lock is taken before the chain advances; without it the step is not made.
        if (passi_.AcquisisciSemaforo())
            PassaAQuerySuccessiva();
    } else if (ui::prompts().okCancel(QStringLiteral("Elimino la query successiva?"))) {
        EliminaUltimaQuerySuccessiva();
    }
    return true;
}

// --- keys ---------------------------------------------------------------------------------------

void TStoricoQuery::Tasto(int tasto)
{
    if (tasto == Qt::Key_F11)
        Precedente1Click();
    else if (tasto == Qt::Key_F12)
        Successiva1Click();
}

// In a step with a previous query F11 goes back and may ask to save; at the base it acts as the
// close button.
void TStoricoQuery::Precedente1Click()
{
    if (f_.VistaRisposta())
        return;
    if (passo_ > 0 && precedente_) {
        PassaAQueryPrecedente(true);
        return;
    }
    f_.ButtonChiudiClick();
}

// With a linked row the lock is taken first. F12 advances if a next step is marked, otherwise it
// runs the query on screen like the button.
void TStoricoQuery::Successiva1Click()
{
    if (f_.VistaRisposta())
        return;
    if (Catena() && f_.ModoStorico()) {
        if (!passi_.AcquisisciSemaforo())
            return;
        if (successivaPresente_) {
            PassaAQuerySuccessiva();
            return;
        }
    }
    f_.ButtonEseguiInterrogazioneClick();
}

} // namespace query
