/*
 * Runs the insert, edit, delete, save and cancel commands of the services grid over a notebook
 * with a view frame and an entry frame. A command checks the card's data, asks the record engine,
 * and on success calls SettaggioInterfaccia, which fills the entry frame and switches the page.
 * Memorizzazione or ButtonAnnullaClick then brings the page back to view mode. IDEseguitoCorrente
 * and rigaEdit_ carry the row from one step to the next, so they are set before the mode changes.
 * Collega has to run before the buttons do anything.
 */
#include "services/scheda/pannello_prestazioni.h"

#include "services/scheda/cicli_form.h"
#include "services/scheda/dati_eseguito.h"
#include "services/scheda/gest_pres_prestaz_edit.h"
#include "services/scheda_gest_pres.h"

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/grid/qor_grid.h"
#include "core/ui/edit_data.h"
#include "core/windows/pagina_record.h"
#include "platform/ui/prompts.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include <optional>

using namespace core;

namespace services {

namespace {

const QString kInUso = QStringLiteral("Attenzione: la prestazione eseguita selezionata è in uso "
                                      "da parte di un altro utente o è già stato eliminato");
const QString kNessunPaziente = QStringLiteral("Nessun paziente selezionato");

} // namespace

// The card is both the QObject parent and the source of s_, so the panel does not outlive it. The
// grid and the tab set are read here for Bloccati: the card must have built them before it makes
// the panel.
TPannelloPrestazioni::TPannelloPrestazioni(TSchedaGestPres& scheda, QWidget* padre)
    : QObject(&scheda), s_(scheda)
{
    Pagina = new TPaginaRecord(padre, QStringLiteral("Principale_Prestazioni_Notebook"));
    Notebook = Pagina->Notebook();
    FrameEdit1 = new TFrameGestPresPrestazEdit1(Notebook);
    FrameEdit2 = new TFrameGestPresPrestazEdit2(Notebook);
    Pagina->Monta(FrameEdit1, FrameEdit2);
    Pagina->AbilitaVista = [this](bool abilita) { FrameEdit1->AbilitaControlli(abilita); };
    Pagina->AbilitaEdit = [this](bool abilita) { FrameEdit2->AbilitaControlli(abilita); };
    // The typing starts at the date the service was done.
    Pagina->CampoIniziale = [this] { return FrameEdit2->EditData; };
    Pagina->Bloccati << s_.Principale_Eseguito_Grid << s_.TabSetGestPres;
    Notebook->setMinimumHeight(112);
}

TModalitaRecord TPannelloPrestazioni::Modalita() const
{
    return Pagina->Modalita();
}

// May run while the card has no data yet: the frames then get a null Dati and the page no engine,
// and the commands check s_.Dati() again at each click.
void TPannelloPrestazioni::Collega()
{
    TDatiEseguito* dati = s_.Dati();
    FrameEdit1->Dati = FrameEdit2->Dati = dati;
    FrameEdit2->DataModule = s_.DataModule();
    FrameEdit1->Inizializza();
    FrameEdit2->Inizializza();
    if (dati)
        Pagina->ImpostaMotore(&dati->Motore());
    // The callbacks go by position: new, edit, delete, save, cancel. The two buttons connected
    // below have no place in that list.
    Pagina->Collega({[this] { ButtonNuovoClick(); }, [this] { ButtonEditClick(); },
                     [this] { ButtonEliminaClick(); }, [this] { Memorizzazione(); },
                     [this] { ButtonAnnullaClick(); }});
    core::Collega(FrameEdit1->ButtonNuovaSeduta, &QPushButton::clicked, this,
                  &TPannelloPrestazioni::ButtonNuovaSedutaClick);
    core::Collega(FrameEdit1->ButtonCicloCura, &QPushButton::clicked, this,
                  &TPannelloPrestazioni::ButtonCicloCuraClick);
}

void TPannelloPrestazioni::Scollega()
{
    Pagina->ImpostaMotore(nullptr);
    FrameEdit1->Dati = nullptr;
    FrameEdit2->Dati = nullptr;
}

// The position is noted before the query closes, and the query is closed and opened again to fetch
// the rows as they now stand. An empty `id` skips the search and goes straight to the old
// position.
void TPannelloPrestazioni::Riapri(const QString& id)
{
    TDataSetQuery* q = s_.Principale_Eseguito_Query;
    if (!q)
        return;
    const int riga = q->Aperto() ? q->RigaCorrente() : 0;
    q->Chiudi();
    q->Apri();
    bool trovata = false;
    if (!id.isEmpty()) {
        const int c = q->IndiceCampo(QStringLiteral("ID"));
        // All rows are fetched first, so that the count and the search cover the whole result and
        // not just the part already read.
        q->LeggiTutte();
        for (int r = 0; c >= 0 && r < q->NumeroRighe() && !trovata; ++r)
            if (q->ValoreIn(r, c).toString() == id)
                trovata = q->VaiARiga(r);
    }
    // Old position 4 of five rows, one of them now deleted: min(4, 3) stands on the new last row.
    // Position 0 needs no move.
    if (!trovata && riga > 0) {
        q->LeggiTutte();
        q->VaiARiga(std::min(riga, q->NumeroRighe() - 1));
    }
}

QVariantMap TPannelloPrestazioni::RigaCorrente() const
{
    return s_.Principale_Eseguito_Query ? s_.Principale_Eseguito_Query->RigaComeMappa()
                                        : QVariantMap();
}

void TPannelloPrestazioni::MostraCorrente()
{
    FrameEdit1->Mostra(RigaCorrente());
}

// The row is inserted in the archive before the user types anything; the entry frame then works on
// that existing row. This is why ButtonAnnullaClick has to go through the engine and not just
// change the page.
void TPannelloPrestazioni::ButtonNuovoClick()
{
    TDatiEseguito* dati = s_.Dati();
    if (!s_.ClientiConRighe()) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    s_.Principale_ButtonRefreshClick();
    // Read after the refresh and checked again, so that the insert goes to the patient who is
    // current at this point.
    const QString paziente = s_.CodiceClienteCorrente();
    if (paziente.isEmpty() || !dati) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    QString id;
    if (dati->NuovaPrestazione(paziente, id) != TEsitoRecord::Fatto) {
        ui::prompts().error(
            QStringLiteral(
                "Errore interno durante l'inserimento di un nuova prestazione eseguita:") +
            QLatin1Char('\n') + dati->Motore().ErrorePerUtente());
        return;
    }
    IDEseguitoCorrente = id;
    SettaggioInterfaccia(TModalitaRecord::Inserimento);
}

void TPannelloPrestazioni::ButtonNuovaSedutaClick()
{
    TDatiEseguito* dati = s_.Dati();
    if (!s_.ClientiConRighe() || !dati) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    const QVariantMap riga = RigaCorrente();
    if (riga.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessuna prestazione selezionata"));
        return;
    }
    // A mother row holds its own ID in IDMADRE, a visit the ID of its mother. A visit can
    // therefore be added from either, and it always hangs from the mother.
    const QString madre = riga.value(QStringLiteral("IDMADRE")).toString();
    if (madre.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("La prestazione selezionata non ha il campo IDMADRE valorizzato"));
        return;
    }
    s_.Principale_ButtonRefreshClick();
    QString id;
    switch (dati->NuovaSeduta(madre, id)) {
    case TEsitoRecord::Fatto:
        IDEseguitoCorrente = id;
        SettaggioInterfaccia(TModalitaRecord::Inserimento);
        return;
    case TEsitoRecord::Cancellato:
        // No row to copy: nothing was inserted, and the user is told so.
        ui::prompts().warning(QStringLiteral(
            "Attenzione: la prestazione a cui aggiungere la seduta non è più presente in "
            "archivio. Nessuna seduta è stata inserita."));
        return;
    default:
        ui::prompts().error(
            QStringLiteral("Errore interno durante l'inserimento di un nuova seduta:") +
            QLatin1Char('\n') + dati->Motore().ErrorePerUtente());
        return;
    }
}

void TPannelloPrestazioni::ButtonEditClick()
{
    TDatiEseguito* dati = s_.Dati();
    const QString id = RigaCorrente().value(QStringLiteral("ID")).toString();
    if (id.isEmpty() || !dati) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    IDEseguitoCorrente = id;
    QVariantMap riga;
    // Every result but Fatto is reported as a row in use or already deleted, and the panel stays
    // in view mode.
    if (dati->Motore().Edita(id, riga) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kInUso);
        return;
    }
    // The entry frame is filled from the row the engine answered, not from the grid's copy, which
    // may be older.
    rigaEdit_ = riga;
    s_.Principale_ButtonRefreshClick();
    SettaggioInterfaccia(TModalitaRecord::Editazione);
}

// The order is: the engine's trial on the row, the refresh, the check for visits, the question to
// the user, and only then the deletion.
void TPannelloPrestazioni::ButtonEliminaClick()
{
    TDatiEseguito* dati = s_.Dati();
    const QVariantMap riga = RigaCorrente();
    const QString id = riga.value(QStringLiteral("ID")).toString();
    if (id.isEmpty() || !dati) {
        ui::prompts().warning(QStringLiteral("Nessuna prestazione eseguita selezionata"));
        return;
    }
    IDEseguitoCorrente = id;
    if (dati->Motore().ProvaElimina(id) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kInUso);
        return;
    }
    s_.Principale_ButtonRefreshClick();
    // A service's visits point at its mother row: the mother goes only after its visits.
    if (riga.value(QStringLiteral("IDMADRE")).toString() == id && dati->ContaSedute(id) > 0) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: la prestazione selezionata ha delle sedute successive. Eliminare prima "
            "le sedute, poi la prestazione."));
        return;
    }
    // A row without a date is a service still to perform; only the wording of the question depends
    // on it.
    const bool eseguita = !riga.value(QStringLiteral("DATAPRESTAZIONE")).isNull();
    if (!ui::prompts().yesNo(eseguita ? QStringLiteral("Confermare l'eliminazione della "
                                                       "prestazione eseguita?")
                                      : QStringLiteral("Confermare l'eliminazione della "
                                                       "prestazione da eseguire?")))
        return;
    // A row already deleted by someone else still leads to the reopening below, since the grid
    // shows a row that is gone. An internal error returns and leaves the grid as it is.
    switch (dati->Motore().Elimina(id)) {
    case TEsitoRecord::Fatto:
        break;
    case TEsitoRecord::Cancellato:
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        break;
    default:
        ui::prompts().error(QStringLiteral("Errore interno durante l'eliminazione:") +
                            QLatin1Char('\n') + dati->Motore().ErrorePerUtente());
        return;
    }
    // No id is given because the row no longer exists: the grid stays at the same place, now taken
    // by the following row.
    Riapri(QString());
    s_.Principale_AggiornaTotali(true);
}

void TPannelloPrestazioni::ButtonCicloCuraClick()
{
    const QVariantMap riga = RigaCorrente();
    if (riga.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessuna prestazione eseguita selezionata"));
        return;
    }
    // A null cycle is passed as nullopt, because toInt would turn it into cycle 0.
    const QVariant ciclo = riga.value(QStringLiteral("CICLODICURA"));
    {
        TModCicliForm f(&s_, s_.DataModule(), s_.CodiceClienteCorrente(),
                        ciclo.isNull() ? std::nullopt : std::optional<int>(ciclo.toInt()));
        f.exec();
    }
    // Done whatever the dialog answered. The id comes from the copy of the row taken before the
    // dialog opened.
    Riapri(riga.value(QStringLiteral("ID")).toString());
    s_.Principale_AggiornaTotali(true);
}

bool TPannelloPrestazioni::Memorizzazione()
{
    TDatiEseguito* dati = s_.Dati();
    if (!dati)
        return false;
    TFrameGestPresPrestazEdit2* f = FrameEdit2;
    // Without the row's lock a refused save ends the edit: the panel shows the row as it now
    // is; else the field the check refused is brought into sight.
    const auto rifiutata = [this] {
        return Pagina->SalvataggioRifiutato([this] {
            // These first two steps are the ones SettaggioInterfaccia takes on the return to view
            // mode: the edited copy is dropped and the patients are enabled again.
            rigaEdit_.clear();
            s_.Principale_Clienti_Abilita(true);
            s_.Principale_ButtonRefreshClick();
            Riapri(IDEseguitoCorrente);
        });
    };
    QVariantMap valori;
    if (!f->ValoriDaMemorizzare(valori))
        return rifiutata();
    // The second argument tells a mother row from a visit: row 120 with mother 120 is a service,
    // row 120 with mother 118 one of its visits.
    if (dati->Memorizza(valori, f->IDRiga == f->IDMadre) != TEsitoRecord::Fatto) {
        ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio dei dati:") +
                            QLatin1Char('\n') + dati->Motore().ErrorePerUtente());
        return rifiutata();
    }
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
    s_.Principale_ButtonRefreshClick();
    Riapri(IDEseguitoCorrente);
    s_.Principale_AggiornaTotali(true);
    return true;
}

// The page returns to view mode even when the engine fails. The message then gives the ID of the
// row, which the user needs to delete it by hand.
void TPannelloPrestazioni::ButtonAnnullaClick()
{
    TDatiEseguito* dati = s_.Dati();
    if (dati && dati->Motore().Annulla() != TEsitoRecord::Fatto)
        ui::prompts().error(QStringLiteral("Errore interno:") + QLatin1Char('\n') +
                            dati->Motore().ErrorePerUtente() + QStringLiteral("\n\n") +
                            QStringLiteral("cancellare manualmente il record con ID ") +
                            IDEseguitoCorrente);
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
    s_.Principale_ButtonRefreshClick();
}

// The patients can be changed only in view mode. Outside it the entry frame is filled before the
// page switches. Inserimento uses s_.Dati() unchecked, so the caller must have verified it.
void TPannelloPrestazioni::SettaggioInterfaccia(TModalitaRecord modalita)
{
    const bool consultazione = modalita == TModalitaRecord::Consultazione;
    s_.Principale_Clienti_Abilita(consultazione);
    if (consultazione) {
        rigaEdit_.clear();
    } else if (modalita == TModalitaRecord::Inserimento) {
        FrameEdit2->SettaPerInserimento(s_.Dati()->Motore().Rileggi(IDEseguitoCorrente));
    } else {
        FrameEdit2->SettaPerEditazione(rigaEdit_);
    }
    Pagina->SettaggioInterfaccia(modalita);
}

} // namespace services
