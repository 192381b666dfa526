/*
 * Runs the instalments page of the services card: a patient header, a notebook with a view and an
 * entry frame, and the grid. Collega creates the TDatiRate object and lends it, with its record
 * engine, to the frames and the record page; Scollega takes these back before destroying it.
 * Commands pick the current row of the card's Rate_Query, keep its id in IDRataCorrente, go
 * through the engine and then switch mode with SettaggioInterfaccia. After a write the card is
 * refreshed first and the list is then put back on its row with Riapri, except after renumbering,
 * where the refresh is all.
 */
#include "services/rate/pagina_rate.h"

#include "core/errori/guardia.h"
#include "core/ui/widget_nominati.h"
#include "services/scheda_gest_pres.h"

#include "services/parcelle/parcella_da_rata.h"
#include "services/rate/dati_rate.h"
#include "services/rate/gest_pres_rate_edit.h"
#include "services/rate/manutenzione_n_riga_form.h"
#include "services/scheda/dati_eseguito.h"

#include "api/tesk_api.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/grid/qor_grid.h"
#include "core/text/stringhe.h"
#include "core/ui/edit_data.h"
#include "core/windows/pagina_record.h"
#include "platform/db/db.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

// One text for two causes, because the commands that use it only test whether the engine answered
// Fatto, not why it refused.
const QString kRataInUso = QStringLiteral("Attenzione: la rata selezionata è in uso da parte di "
                                          "un altro utente o è già stata eliminata");
const QString kNessunaRata = QStringLiteral("Nessuna rata selezionata");

using core::Testo;

} // namespace

// Each entry names a query column, its caption, its width and its format; entries without a format
// take the default of the structure. The names must match the columns of the instalments query.
TAspettoPredefinito AspettoRate()
{
    return {
        {QStringLiteral("NUMERORATA"), QStringLiteral("Nr."), 3, TFormatoColonna::Numero},
        {QStringLiteral("DATARATA"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("PIANOPAGAMENTO"), QStringLiteral("Importo"), 10,
         TFormatoColonna::Importo},
        {QStringLiteral("PAGATO"), QStringLiteral("Pagato"), 10, TFormatoColonna::Importo},
        {QStringLiteral("MOTIVORATA"), QStringLiteral("Motivo"), 10},
        {QStringLiteral("CICLODICURA"), QStringLiteral("Ciclo"), 4, TFormatoColonna::Numero},
        {QStringLiteral("NUMEROPARCELLA"), QStringLiteral("Parcella"), 8},
        {QStringLiteral("NOTE"), QStringLiteral("Note"), 15},
        {QStringLiteral("INTESTATARIO"), QStringLiteral("Intestatario"), 8},
        {QStringLiteral("CONSENSOTESSERA"), QStringLiteral("Consenso tessera"), 12},
    };
}

TPaginaRate::TPaginaRate(TSchedaGestPres& scheda, QWidget* pagina) : QObject(&scheda), s_(scheda)
{
    // Header: the patient's code, surname and name.
    Panel_1 = new QWidget(pagina);
    Panel_1->setObjectName(QStringLiteral("Rate_Panel_1"));
    auto* testata = new QHBoxLayout(Panel_1);
    testata->setContentsMargins(0, 0, 0, 0);
    // Adds a label and a read-only field to the header. A positive width fixes the field; zero
    // makes it stretch, so the surname and name share the room the code's 100 pixels leave.
    auto campo = [this, testata](const QString& etichetta, const QString& nome, int larghezza) {
        testata->addWidget(new QLabel(etichetta, Panel_1));
        auto* e = core::Campo(nome, Panel_1, {.solaLettura = true});
        if (larghezza > 0)
            e->setFixedWidth(larghezza);
        testata->addWidget(e, larghezza > 0 ? 0 : 1);
        return e;
    };
    EditCodice = campo(QStringLiteral("Codice"), QStringLiteral("Rate_EditCodice"), 100);
    EditCognome = campo(QStringLiteral("Cognome"), QStringLiteral("Rate_EditCognome"), 0);
    EditNome = campo(QStringLiteral("Nome"), QStringLiteral("Rate_EditNome"), 0);

    // The record page comes first because its notebook is the parent of both frames, which are
    // then mounted in order: view, then entry.
    Pagina = new TPaginaRecord(pagina, QStringLiteral("Rate_Notebook"));
    Notebook = Pagina->Notebook();
    FrameEdit1 = new TFrameGestPresRateEdit1(Notebook);
    FrameEdit2 = new TFrameGestPresRateEdit2(Notebook);
    Pagina->Monta(FrameEdit1, FrameEdit2);

    Grid = new TQorGrid(pagina);
    Grid->setObjectName(QStringLiteral("Rate_Grid"));
    Grid->ImpostaAspettoPredefinito(AspettoRate());
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* l = new QVBoxLayout(pagina);
    l->addWidget(Panel_1);
    l->addWidget(Notebook);
    l->addWidget(Grid, 1);

    // The record page calls back through these hooks, so it can switch the two frames on and off
    // without knowing their types.
    Pagina->AbilitaVista = [this](bool abilita) { FrameEdit1->AbilitaControlli(abilita); };
    Pagina->AbilitaEdit = [this](bool abilita) { FrameEdit2->AbilitaControlli(abilita); };
    // The typing starts at the instalment's date.
    Pagina->CampoIniziale = [this] { return FrameEdit2->EditDataRata; };
    Pagina->Bloccati << Grid << s_.TabSetGestPres;
    // The list is positional: new, edit, delete, save, cancel. Changing the order would tie a
    // button to another command. The save's bool result is dropped here.
    Pagina->Collega({[this] { ButtonNuovoClick(); }, [this] { ButtonEditClick(); },
                     [this] { ButtonEliminaClick(); }, [this] { Memorizzazione(); },
                     [this] { ButtonAnnullaClick(); }});
    auto* f1 = FrameEdit1;
    // The namespace is spelled out because this class has its own Collega, which hides the free
    // function inside its methods.
    core::Collega(f1->ButtonNRata, &QPushButton::clicked, this, &TPaginaRate::ButtonNRataClick);
    core::Collega(f1->ButtonEditaParcella, &QPushButton::clicked, this,
                  &TPaginaRate::ButtonEditaParcellaClick);
    core::Collega(f1->ButtonConsultaParcelle, &QPushButton::clicked, this,
                  &TPaginaRate::ButtonConsultaParcelleClick);
    core::Collega(f1->ButtonTornaAScheda, &QPushButton::clicked, this,
                  &TPaginaRate::ButtonTornaASchedaClick);
    // Esc on the page with nothing to cancel goes back to the card as "Torna a scheda" does.
    s_.ImpostaViaDiRitorno(pagina, f1->ButtonTornaAScheda);
    Notebook->setCurrentIndex(0);
    // Both frames start disabled; Abilita later turns on the grid and the view frame, while the
    // entry frame follows the record page's hook.
    FrameEdit1->AbilitaControlli(false);
    FrameEdit2->AbilitaControlli(false);
}

// Defined here, where TDatiRate is complete, as the unique_ptr member needs.
TPaginaRate::~TPaginaRate() = default;

TModalitaRecord TPaginaRate::Modalita() const
{
    return Pagina->Modalita();
}

// Needs the card's context and its instalments query; without either it leaves the page unbound,
// with dati_ null, and the commands that test dati_ answer with a warning instead of working.
void TPaginaRate::Collega()
{
    TTabXForm* c = s_.Contesto();
    if (!c || !s_.Rate_Query)
        return;
    dati_ = std::make_unique<TDatiRate>(*c, s_.DataModule());
    Pagina->ImpostaMotore(&dati_->Motore());
    // The frames get a plain pointer while ownership stays with dati_, so Scollega must clear both
    // before the reset. They need it before Inizializza runs.
    FrameEdit1->Dati = FrameEdit2->Dati = dati_.get();
    FrameEdit2->DataModule = s_.DataModule();
    FrameEdit1->Inizializza();
    FrameEdit2->Inizializza();
    // No patient is chosen yet, so the statement is prepared with an empty code; PreparaQuery
    // prepares it again with the code shown on the card.
    dati_->PreparaQueryRate(*s_.Rate_Query, QString());
    // The view frame is refilled both when the current row moves and when the rows themselves
    // change, since new contents can arrive without a move.
    auto mostra = [this] { FrameEdit1->Mostra(RigaCorrente()); };
    core::Collega(s_.Rate_Query, &TDataSet::CorrenteCambiata, this, mostra);
    core::Collega(s_.Rate_Query, &TDataSet::RigheCambiate, this, mostra);
}

void TPaginaRate::Scollega()
{
    // The timers stop first, so that no delayed tick reaches a frame whose data pointer has been
    // cleared.
    for (QTimer* t : {FrameEdit1->TimerIntestatario, FrameEdit1->TimerPagamento,
                      FrameEdit1->TimerCodiceCliente, FrameEdit2->TimerIntestatario,
                      FrameEdit2->TimerPagamento})
        t->stop();
    FrameEdit1->Dati = nullptr;
    FrameEdit2->Dati = nullptr;
    FrameEdit2->DataModule = nullptr;
    // The engine lives inside the object dati_ owns, so the record page must let it go before the
    // reset below, or it would keep a dangling pointer.
    Pagina->ImpostaMotore(nullptr);
    dati_.reset();
}

void TPaginaRate::PreparaQuery()
{
    if (!dati_ || !s_.Rate_Query)
        return;
    // Only prepares the statement; opening the query and choosing the row are left to others, such
    // as Riapri.
    dati_->PreparaQueryRate(*s_.Rate_Query, s_.Principale_Clienti_EditCodice->text());
    AggiornaTestata();
}

void TPaginaRate::AggiornaTestata()
{
    const QString codice = s_.Principale_Clienti_EditCodice->text();
    TDatiEseguito* eseguito = s_.Dati();
    // With no code or no data object the map is empty, which blanks the surname and name rather
    // than leaving those of the previous patient.
    const QVariantMap p =
        eseguito && !codice.isEmpty() ? eseguito->Paziente(codice) : QVariantMap();
    EditCodice->setText(codice);
    EditCognome->setText(Testo(p.value(QStringLiteral("COGNOME"))));
    EditNome->setText(Testo(p.value(QStringLiteral("NOME"))));
}

void TPaginaRate::Abilita(bool abilita)
{
    Grid->setEnabled(abilita);
    FrameEdit1->AbilitaControlli(abilita);
}

QVariantMap TPaginaRate::RigaCorrente() const
{
    return s_.Rate_Query ? s_.Rate_Query->RigaComeMappa() : QVariantMap();
}

void TPaginaRate::Riapri(const QString& id, int riga, bool riapri)
{
    TDataSetQuery* q = s_.Rate_Query;
    if (!q)
        return;
    // A negative position means "where the list stands now". It has to be read before Chiudi,
    // because the reopened query no longer tells it.
    if (riga < 0)
        riga = q->Aperto() ? q->RigaCorrente() : 0;
    if (riapri || !q->Aperto()) {
        q->Chiudi();
        q->Apri();
    }
    // All rows are fetched first, so that the search by id and the row count below cover the whole
    // list and not just the part read so far.
    q->LeggiTutte();
    // If the ID column is not found or the id is empty, the search is skipped and the position
    // decides.
    const int c = q->IndiceCampo(QStringLiteral("ID"));
    if (!id.isEmpty() && c >= 0)
        for (int r = 0; r < q->NumeroRighe(); ++r)
            if (q->ValoreIn(r, c).toString() == id) {
                q->VaiARiga(r);
                return;
            }
    // After deleting the last of five rows, position 4 is clamped to 0..3 and the list stands on
    // row 3. The check for rows matters: with none the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (q->NumeroRighe() > 0)
        q->VaiARiga(std::clamp(riga, 0, q->NumeroRighe() - 1));
}

// ---- commands -------------------------------------------------------------------------------

void TPaginaRate::ButtonNuovoClick()
{
    if (!s_.ClientiConRighe() || !s_.Dati() || !dati_) {
        ui::prompts().warning(QStringLiteral("Nessun paziente selezionato"));
        return;
    }
    const QString paziente = s_.CodiceClienteCorrente();
    // The holder comes from the patient's own record and is passed to the new instalment, so a
    // patient without one is refused before anything is inserted.
    const QString intestatario =
        Testo(s_.Dati()->Paziente(paziente).value(QStringLiteral("INTESTATARIO"))).trimmed();
    if (intestatario.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Il paziente selezionato non ha l'intestatario"));
        return;
    }
    const QString titolo =
        QStringLiteral("Errore interno durante l'inserimento di un nuova rata:");
    QString id;
    TEsitoRecord esito = TEsitoRecord::Errore;
    try {
        esito = dati_->NuovaRata(paziente, intestatario, id);
    } catch (const db::Error& e) {
        ui::prompts().error(titolo + QLatin1Char('\n') + core::TestoErroreArchivio(e));
        return;
    }
    // NuovaRata can fail in two ways: by exception, caught above, or by a result other than Fatto,
    // whose text is asked of the engine.
    if (esito != TEsitoRecord::Fatto) {
        ui::prompts().error(titolo + QLatin1Char('\n') + dati_->Motore().ErrorePerUtente());
        return;
    }
    // Set before the mode change, because SettaggioInterfaccia hands this id to the entry frame.
    IDRataCorrente = id;
    SettaggioInterfaccia(TModalitaRecord::Inserimento);
}

void TPaginaRate::ButtonEditClick()
{
    const QString id = Testo(RigaCorrente().value(QStringLiteral("ID")));
    if (id.isEmpty() || !dati_) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    IDRataCorrente = id;
    QVariantMap riga;
    // Besides granting the edit, Edita fills riga with the row. The entry frame is loaded from
    // that and not from the grid's row, which may be older.
    if (dati_->Motore().Edita(id, riga) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kRataInUso);
        return;
    }
    rigaEdit_ = riga;
    SettaggioInterfaccia(TModalitaRecord::Editazione);
}

void TPaginaRate::ButtonEliminaClick()
{
    const QString id = Testo(RigaCorrente().value(QStringLiteral("ID")));
    if (id.isEmpty() || !dati_) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    IDRataCorrente = id;
    TMotoreRecord& motore = dati_->Motore();
    // The lock only proves that nobody is editing the row: released at once.
    if (motore.ProvaElimina(id) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kRataInUso);
        return;
    }
    // An invoiced instalment names its fee note, which stays in the accounting archive.
    const QVariantMap riga = motore.Rileggi(id);
    const QString numero = Testo(riga.value(QStringLiteral("NUMEROPARCELLA")));
    const QString interno = Testo(riga.value(QStringLiteral("CODICEINTERNOPARCELLA")));
    QString domanda = QStringLiteral("Confermare l'eliminazione della rata?");
    // Either number is enough to count as invoiced, and a dash stands for the missing one: number
    // 12 without an internal code reads "n° 12 (ID parcella -)". The plain question is appended
    // after the warning.
    if (!numero.isEmpty() || !interno.isEmpty())
        domanda = QStringLiteral("Attenzione: la rata selezionata è stata fatturata con la "
                                 "parcella n° %1 (ID parcella %2), che resta nell'archivio della "
                                 "contabilità.\n")
                      .arg(numero.isEmpty() ? QStringLiteral("-") : numero,
                           interno.isEmpty() ? QStringLiteral("-") : interno) +
                  domanda;
    if (!ui::prompts().yesNo(domanda))
        return;
    // Read before the deletion and the refresh, since afterwards the row can no longer be found by
    // id and only its old place is left to return to.
    const int posizione =
        s_.Rate_Query && s_.Rate_Query->Aperto() ? s_.Rate_Query->RigaCorrente() : 0;
    switch (motore.Elimina(id)) {
    case TEsitoRecord::Fatto:
        break;
    // A row already deleted by someone else goes on to the same refresh as a successful deletion,
    // since the list is out of date either way. Other results leave the method at once, with the
    // list untouched.
    case TEsitoRecord::Cancellato:
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        break;
    default:
        ui::prompts().error(QStringLiteral("Errore interno durante l'eliminazione:") +
                            QLatin1Char('\n') + motore.ErrorePerUtente());
        return;
    }
    // The card's refresh takes a new snapshot, which sees the row gone.
    s_.Principale_ButtonRefreshClick();
    // The empty id skips the search and goes straight to the old position; the query is not closed
    // and reopened if it is already open.
    Riapri(QString(), posizione, false);
    s_.Principale_AggiornaTotali(true);
}

// Returns true only after a completed save. Each failure path returns what the record page answers
// in rifiutata, so callers get one result whatever went wrong.
bool TPaginaRate::Memorizzazione()
{
    // Without the row's lock a refused save ends the edit: the page shows the row as it now is;
    // else the field the check refused is brought into sight.
    const auto rifiutata = [this] {
        return Pagina->SalvataggioRifiutato([this] {
            rigaEdit_.clear();
            s_.Principale_ButtonRefreshClick();
            Riapri(IDRataCorrente, -1, false);
        });
    };
    bool salvata = false;
    try {
        // Three ways to fail: a user error, a database error, or plain false, for which no prompt
        // is raised here.
        salvata = FrameEdit2->Memorizza();
    } catch (const ErroreUtente& e) {
        ui::prompts().error(e.messaggio());
        return rifiutata();
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio dei dati:") +
                            QLatin1Char('\n') + core::TestoErroreArchivio(e));
        return rifiutata();
    }
    if (!salvata)
        return rifiutata();
    // Leaves the edit before refreshing, so that the reload and the repositioning run with the
    // page back in consultation and rigaEdit_ already cleared.
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
    // The card's refresh takes a new snapshot and reloads the patient's lists.
    s_.Principale_ButtonRefreshClick();
    Riapri(IDRataCorrente, -1, false);
    s_.Principale_AggiornaTotali(true);
    return true;
}

void TPaginaRate::ButtonAnnullaClick()
{
    // The page returns to consultation even if the engine cannot undo; the message then gives the
    // id, so that the leftover record can be removed by hand.
    if (dati_ && dati_->Motore().Annulla() != TEsitoRecord::Fatto)
        ui::prompts().error(QStringLiteral("Errore interno:") + QLatin1Char('\n') +
                            dati_->Motore().ErrorePerUtente() + QStringLiteral("\n\n") +
                            QStringLiteral("cancellare manualmente il record con ID ") +
                            IDRataCorrente);
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
}

// Callers prepare the state first: IDRataCorrente for an insertion, rigaEdit_ for an edit. The
// entry frame is filled before the record page switches mode, so it appears with its data already
// in place.
void TPaginaRate::SettaggioInterfaccia(TModalitaRecord modalita)
{
    if (modalita == TModalitaRecord::Consultazione)
        rigaEdit_.clear();
    else if (modalita == TModalitaRecord::Inserimento)
        FrameEdit2->SettaPerInserimento(IDRataCorrente, s_.CodiceClienteCorrente());
    else
        FrameEdit2->SettaPerEditazione(rigaEdit_);
    Pagina->SettaggioInterfaccia(modalita);
}

void TPaginaRate::ButtonNRataClick()
{
    const QString id = Testo(RigaCorrente().value(QStringLiteral("ID")));
    if (id.isEmpty() || !dati_) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    IDRataCorrente = id;
    // The same probe as for a deletion: renumbering does not start on a row that is locked or
    // gone.
    if (dati_->Motore().ProvaElimina(id) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kRataInUso);
        return;
    }
    {
        // The inner block destroys the dialog, and with it its data object, before the card is
        // refreshed. The refresh is unconditional because the dialog's result is not looked at.
        std::unique_ptr<TManutenzioneNRigaForm> f =
            TManutenzioneNRigaForm::CreaConRata(&s_, id, s_.DataModule());
        f->exec();
    }
    s_.Principale_ButtonRefreshClick();
}

void TPaginaRate::ButtonEditaParcellaClick()
{
    const QString id = Testo(RigaCorrente().value(QStringLiteral("ID")));
    TTabXForm* ctx = s_.Contesto();
    TDataModuleVelmo* dm = s_.DataModule();
    if (id.isEmpty() || !ctx || !dm) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    IDRataCorrente = id;
    TParcellaDaRata parcella(*ctx, *dm);
    // The carry-over choice is read from the view frame's check box at the moment of the click.
    const bool fatta =
        parcella.Esegui(TRichiestaParcella{id, s_.Principale_Clienti_EditCodice->text().trimmed(),
                                           FrameEdit1->CheckEscludiRiporto->isChecked()});
    if (fatta) {
        // The card's refresh takes a new snapshot: the instalment shows its fee note.
        s_.Principale_ButtonRefreshClick();
        Riapri(id, -1, false);
    }
    // Back from the editor, the keyboard goes on from the instalments' list.
    s_.FuocoSullaScheda();
}

void TPaginaRate::ButtonConsultaParcelleClick()
{
    const QVariantMap riga = RigaCorrente();
    if (riga.isEmpty() || !dati_) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    const QString intestatario = Testo(riga.value(QStringLiteral("INTESTATARIO"))).trimmed();
    if (intestatario.isEmpty()) {
        ui::prompts().warning(QStringLiteral("La rata selezionata non ha l'intestatario"));
        return;
    }
    TDataModuleVelmo* dm = s_.DataModule();
    // Leaves with no message from here when the accounting link is refused.
    if (!dm || !dm->CheckCollegamentoContabilita())
        return;
    // The fee note is searched by holder, line and document type together, so both settings must
    // be present before the archive is asked.
    const QString linea = dati_->Impostazione(QStringLiteral("LineaFTBrelonaFB"));
    if (linea.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Manca l'impostazione della linea fatture contabilità"));
        return;
    }
    const QString tipo = dati_->Impostazione(QStringLiteral("TipoDocumentoFtBrelonaFB"));
    if (tipo.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Manca l'impostazione del tipo documento fatture contabilità"));
        return;
    }
    const qint64 parcella = dati_->UltimaParcella(intestatario, linea, tipo);
    // Zero stands for "none found", so the library is loaded only when there is a fee note to
    // show.
    if (parcella == 0) {
        ui::prompts().warning(QStringLiteral("Non sono state trovate parcelle collegate "
                                             "all'intestatario del paziente corrente"));
        return;
    }
    // The documents library, for this call only.
    os::Library tesk(QStringLiteral("Tesk"));
    if (!tesk.load()) {
        ui::prompts().warning(QStringLiteral("Attenzione: file \"Tesk.dll\" mancante"));
        return;
    }
    // The function is found by name at run time, so the compiler cannot check it: the type
    // declared in tesk_api.h must agree with what the library exports.
    auto consulta =
        reinterpret_cast<VelmoConsultaClienteEFn>(tesk.function("VelmoConsultaClienteE"));
    if (!consulta) {
        ui::prompts().warning(QStringLiteral("Attenzione: funzione \"VelmoConsultaClienteE\" non "
                                             "trovata nel file \"Tesk.dll\""));
        return;
    }
    // The UTF-8 copies are locals that outlive the call, which keeps the pointers passed to the
    // library valid while it runs.
    const QByteArray l = linea.toUtf8();
    const QByteArray t = tipo.toUtf8();
    const QByteArray i = intestatario.toUtf8();
    consulta(dati_->NumeroUtente(), static_cast<int32_t>(parcella), l.constData(), t.constData(),
             i.constData());
    s_.FuocoSullaScheda();
}

void TPaginaRate::ButtonTornaASchedaClick()
{
    s_.TornaAllaScheda();
}

} // namespace services
