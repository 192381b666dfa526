/*
 * Joins the base class's record window to the recall frames, the send page and the lookup
 * searches. The constructor builds the frames, connects their buttons and only then opens the
 * table; without a context or a data module it stops before that, and the query and grid pointers
 * stay null. The base class comes back through the overrides for a new key, the starting values,
 * the filling of the entry frame and the checks before a save. The entry frame and the send page
 * share one set of searches, told apart by the group of fields handed in. The sends themselves are
 * left to PaginaInvio.
 */
#include "recalls/richiami/richiami_form.h"

#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "core/ui/edit_data.h"
#include "core/windows/pagina_record.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/ending.h"
#include "platform/ui/prompts.h"
#include "recalls/invio/frame_invio.h"
#include "recalls/richiami/aspetto_richiami.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/sms/sms.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace recalls {

using core::Collega;

namespace {

// A static inside the function is built at its first use, so the opener can be installed before
// any window exists. There is one for the whole program, shared by all the windows of this class.
TAperturaScheda& Apertura()
{
    static TAperturaScheda apertura;
    return apertura;
}

} // namespace

// A second call replaces the opener and an empty function removes it; ButtonSchedaPazienteClick
// tests for the empty one before calling.
void ImpostaAperturaScheda(TAperturaScheda apertura)
{
    Apertura() = std::move(apertura);
}

TRichiamiForm* TRichiamiForm::CreaConSessione(QWidget* owner, core::TCellaContesto* cella)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(cella);
    return new TRichiamiForm(owner, cella, std::move(uso));
}

TRichiamiForm* TRichiamiForm::CreaConDataModule(QWidget* owner,
                                                const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // The cell is read before the move. The arguments of one call are evaluated in no fixed order,
    // so asking `uso` for it inside the call below could find the pointer already emptied.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TRichiamiForm(owner, cella, std::move(uso));
}

// The order of the steps matters: dati_ comes before the frame and the page that receive its
// address, the frames before the connections to their buttons, and the opening of the table last.
TRichiamiForm::TRichiamiForm(QWidget* owner, core::TCellaContesto* cella,
                             std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("RichiamiForm"));
    Notebook->setObjectName(QStringLiteral("NotebookRichiami"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookRichiamiEdit"));
    PanelGridPrincipale->setObjectName(QStringLiteral("PanelRichiamiGridPagina1"));
    PanelGridRicerche->setObjectName(QStringLiteral("PanelRichiamiGridRicerche"));
    // The business data module's lock warns by itself.
    Messaggi.Occupato.clear();
    Messaggi.ErroreNuovo = QStringLiteral("Errore interno di inserimento nuovo record.");

    core::TTabXForm* c = Contesto();
    setWindowTitle(QStringLiteral("Gestione richiami - Utente: ") +
                   (c ? c->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (c ? c->Ditta : QString()));
    // Without a context dati_ stays null, and the entry frame and the send page are handed that
    // null. They only borrow the pointer; this window owns the object.
    if (c)
        dati_ = std::make_unique<TDatiRichiami>(*c);

    auto* v = FrameRichiamiEdit1 = new TFrameRichiamiEdit1(this);
    auto* e = FrameRichiamiEdit2 = new TFrameRichiamiEdit2(this);
    auto* r = FrameRichiamiRicerche = new TFrameRichiamiRicerche(this);
    e->Lega(dati_.get());
    MontaFrame(v, e, r);
    PaginaInvio = new TPaginaInvioRichiami(this, c, uso_.get(), dati_.get());
    FrameRichiamiInvia1 = PaginaInvio->FrameRichiamiInvia1;
    MontaLista(PaginaInvio);

    using F = TRichiamiForm;
    // The five actions are matched by position: new, edit, delete, save, cancel. They all have the
    // same shape, so a swapped pair would still compile and put an action on the wrong command.
    PaginaRecord()->Collega({[this] { Nuovo(); }, [this] { Edita(); }, [this] { Elimina(); },
                             [this] { Memorizzazione(); }, [this] { Annulla(); }});
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonAggiorna, &QPushButton::clicked, this, [this] { Aggiorna(); });
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    // Kept for the practices that name it; it does nothing.
    Collega(v->ButtonRichiamiVelmo, &QPushButton::clicked, this, [] {});
    Collega(v->ButtonInviaRichiami, &QPushButton::clicked, this, &F::ButtonInviaRichiamiClick);
    Collega(v->ButtonSchedaPaziente, &QPushButton::clicked, this, &F::ButtonSchedaPazienteClick);
    Collega(e->ButtonCompAuto, &QPushButton::clicked, this, &F::ButtonCompAutoClick);
    Collega(e->ButtonProfessionista, &QPushButton::clicked, this, &F::ButtonProfessionistaClick);
    Collega(e->ButtonPrestazione, &QPushButton::clicked, this, &F::ButtonPrestazioneClick);
    Collega(e->ButtonPaziente, &QPushButton::clicked, this, &F::ButtonPazienteClick);
    Collega(r->ButtonCodicePaziente, &QPushButton::clicked, this, &F::ButtonCodicePazienteClick);
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });
    TFrameRichiamiInvia* i = FrameRichiamiInvia1;
    // This button only goes back to page 0; the one of the view frame above closes the window.
    Collega(i->ButtonChiudi, &QPushButton::clicked, this, [this] { SettaPagina(0); });
    Collega(i->ButtonProfessionista, &QPushButton::clicked, this, &F::InviaProfessionistaClick);
    Collega(i->ButtonPrestazione, &QPushButton::clicked, this, &F::InviaPrestazioneClick);
    Collega(i->ButtonPaziente, &QPushButton::clicked, this, &F::InviaPazienteClick);
    // The send page tells when it has changed recalls, and the main list is then read again to
    // show them as they now stand.
    Collega(PaginaInvio, &TPaginaInvioRichiami::RichiamiCambiati, this, [this] { Aggiorna(); });

    resize(1200, 700);
    // The widgets and connections exist by now, but no table is opened. QueryRichiami and
    // GridRichiami stay null in that case, which is why the methods using the query test it first.
    if (!c || !DataModuleKestrumF())
        return;
    Avvia(
        QStringLiteral("RICHIAMI"), QStringLiteral("ID"),
        [this](const QString& id, bool blocca) {
            // The data module is asked for at each lock, not captured once. With none the answer
            // is false, the same as for a lock that was not obtained.
            core::TDataModuleKestrumF* d = DataModuleKestrumF();
            return d && d->CheckLockRichiami(id, blocca);
        },
        kSituazioneGriglia, QStringLiteral("RICHIAMI"));
    QueryRichiami = QueryPrincipale();
    GridRichiami = Griglia();
    if (QueryRichiami) {
        QueryRichiami->setObjectName(QStringLiteral("QueryRichiami"));
        GridRichiami->setObjectName(QStringLiteral("GridRichiami"));
        // The texts stay hidden too: the view frame below shows them.
        GridRichiami->ImpostaAspettoPredefinito(AspettoRichiami(false));
        // The view frame has to follow both a move to another row and a change of the rows
        // themselves. Whatever the query signalled during Avvia came before these connections, so
        // the frame is filled once by hand after them.
        Collega(QueryRichiami, &core::TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryRichiami, &core::TDataSet::RigheCambiate, this, &F::MostraCorrente);
        MostraCorrente();
    }
    Inizializzazione();
}

// Defined here because the header only declares TDatiRichiami, and unique_ptr needs the complete
// type to delete it. Members are destroyed in reverse order of declaration, so dati_ goes before
// uso_.
TRichiamiForm::~TRichiamiForm() = default;

void TRichiamiForm::MostraCorrente()
{
    if (QueryRichiami)
        FrameRichiamiEdit1->Mostra(*QueryRichiami);
}

// Only the patient code is written; the other search fields keep what they hold. It uses the same
// AttivaSel as the button, so the search runs as if the user had typed the code and pressed it.
void TRichiamiForm::SelezionaPaziente(const QString& codice)
{
    FrameRichiamiRicerche->EditCodicePaziente->setText(codice);
    AttivaSel();
}

QString TRichiamiForm::ChiaveNuova()
{
    return Contesto()->ValoreGeneratore(QStringLiteral("IDRICHIAMICOUNTER"));
}

// A new recall starts from today, with the first channel and the first state: "SMS" and "DA
// SEGNALARE". These are the stored values, not the captions, so reordering kTipiInvio or kStati
// changes what new records begin with.
QVariantMap TRichiamiForm::ValoriScheletro()
{
    return {{QStringLiteral("DATACREAZIONE"), QDate::currentDate()},
            {QStringLiteral("TIPOINVIO"), kTipiInvio.at(0)},
            {QStringLiteral("STATUS"), kStati.at(0)}};
}

QWidget* TRichiamiForm::CampoInizialeEdit() const
{
    return FrameRichiamiEdit2->EditDataRichiamo;
}

void TRichiamiForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameRichiamiEdit2->SettaPerEditazione(riga);
}

bool TRichiamiForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameRichiamiEdit2->Valori(valori);
}

void TRichiamiForm::ButtonCompAutoClick()
{
    TFrameRichiamiEdit2* e = FrameRichiamiEdit2;
    // The whole suggested text is replaced, including anything typed there by hand. When no
    // template is configured the composed text is empty and the field is emptied.
    e->MemoTestoSuggerito->setPlainText(
        ComponiTestoRichiami(*Contesto(), e->EditNomePrestazione->text(),
                             e->EditCodiceProfessionista->text(), e->EditNomeCliente->text()));
}

// `campi` pairs each searchable column with its caption, `focus` is the column where the search
// starts, and `ritorno` is the one column handed back. `corrente`, the code now in the field, is
// looked for in that same column, so the list opens on the present choice.
QString TRichiamiForm::Cerca(const QString& tabella, const QList<QPair<QString, QString>>& campi,
                             const QString& focus, const QString& ritorno, const QString& corrente,
                             int situazioneForm, int situazioneGriglia, const QString& filtro)
{
    core::TRichiestaQor r;
    r.NomeTabella = tabella;
    r.CodiceProgettoForm = kCodiceProgetto;
    r.SituazioneForm = situazioneForm;
    r.CodiceProgetto = kCodiceProgetto;
    r.SituazioneQorGrid = situazioneGriglia;
    for (const auto& c : campi)
        r.Campo(c.first, c.second);
    r.FocusIniziale = focus;
    r.CampiRitorno = {ritorno};
    // A filter, when given, is matched against CODICEPROFESSIONISTA whatever the table, so only a
    // search on a table with that column may pass one. Here that is PRESTAZ; the other callers
    // leave it empty and search the whole table.
    if (!filtro.isEmpty())
        r.Filtro = core::TFiltroRicerca::Uguale(QStringLiteral("CODICEPROFESSIONISTA"),
                                                {core::ConAccentoAcuto(filtro)});
    r.PosizionaSu(ritorno, core::ConAccentoAcuto(corrente));
    return core::ChiamaRicercaQor(Contesto()->GetNumUser(), static_cast<quintptr>(winId()),
                                  r.Testo(), core::TAvvisiKolfen::Silenzioso);
}

// The struct is filled by position and its five members share one type. A swapped pair would
// compile and write a code into a name field, so the order must follow the declaration of
// TCampiLookup, here and in CampiInvio.
TRichiamiForm::TCampiLookup TRichiamiForm::CampiScheda() const
{
    TFrameRichiamiEdit2* e = FrameRichiamiEdit2;
    return {e->EditCodiceProfessionista, e->EditNomeProfessionista, e->EditCodicePrestazione,
            e->EditNomePrestazione, e->EditCodiceCliente};
}

TRichiamiForm::TCampiLookup TRichiamiForm::CampiInvio() const
{
    TFrameRichiamiInvia* f = FrameRichiamiInvia1;
    return {f->EditCodiceProfessionista, f->EditNomeProfessionista, f->EditCodicePrestazione,
            f->EditNomePrestazione, f->EditCodiceCliente};
}

void TRichiamiForm::CercaProfessionista(const TCampiLookup& c)
{
    const QString codice = Cerca(QStringLiteral("PROFAPP"),
                                 {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                  {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}},
                                 QStringLiteral("CODICE"), QStringLiteral("CODICE"),
                                 c.CodiceProfessionista->text(), 25, 26);
    // An empty code means that nothing was chosen, and the fields keep what they held. The other
    // searches treat it the same way.
    if (codice.isEmpty())
        return;
    c.CodiceProfessionista->setText(codice);
    const TProfAppRichiamo p = dati_->LeggiProfApp(core::ConAccentoAcuto(codice));
    if (p.Trovato)
        c.NomeProfessionista->setText(p.Descrizione);
}

// Services are listed by professional, so this search needs a valid one first. The code typed in
// the field is read from the archive, not taken on its word, because its Collegamento is what
// filters the list and later finds the service's name. When it is blank or unknown, the warning
// goes to the professional's field and no search opens.
void TRichiamiForm::CercaPrestazione(const TCampiLookup& c)
{
    const QString profApp = c.CodiceProfessionista->text().trimmed();
    if (profApp.isEmpty()) {
        core::AvvisoSulCampo(c.CodiceProfessionista,
                             QStringLiteral("E' necessario specificare prima il professionista"));
        return;
    }
    const TProfAppRichiamo p = dati_->LeggiProfApp(core::ConAccentoAcuto(profApp));
    if (!p.Trovato) {
        core::AvvisoSulCampo(c.CodiceProfessionista,
                             QStringLiteral("Specificare un professionista esistente"));
        return;
    }
    const QString codice =
        Cerca(QStringLiteral("PRESTAZ"),
              {{QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice")},
               {QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1")},
               {QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2")}},
              QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("CODICEPRESTAZIONE"),
              c.CodicePrestazione->text(), 33, 34, p.Collegamento);
    if (codice.isEmpty())
        return;
    c.CodicePrestazione->setText(codice);
    QString servizio;
    // The service is looked up by its code together with the same Collegamento that filtered the
    // list, so the name belongs to the service as offered by this professional.
    if (dati_->LeggiPrestazione(core::ConAccentoAcuto(codice), p.Collegamento, servizio))
        c.NomePrestazione->setText(servizio);
}

// Writes only the patient code; the other details go back to the caller, because the entry frame
// also shows phone numbers and e-mail while the send page shows just the name. When nothing is
// chosen it returns an empty result, and both callers then leave their fields alone on its
// Trovato.
TClienteRichiamo TRichiamiForm::CercaPaziente(const TCampiLookup& c)
{
    const QString codice =
        Cerca(QStringLiteral("CLIENTI"),
              {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
               {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}},
              QStringLiteral("RAGSOC"), QStringLiteral("CODICE"), c.CodiceCliente->text(), 0, 0);
    if (codice.isEmpty())
        return {};
    c.CodiceCliente->setText(codice);
    return dati_->LeggiCliente(codice);
}

void TRichiamiForm::ButtonProfessionistaClick()
{
    CercaProfessionista(CampiScheda());
}

void TRichiamiForm::ButtonPrestazioneClick()
{
    CercaPrestazione(CampiScheda());
}

void TRichiamiForm::ButtonPazienteClick()
{
    const TClienteRichiamo c = CercaPaziente(CampiScheda());
    if (!c.Trovato)
        return;
    TFrameRichiamiEdit2* e = FrameRichiamiEdit2;
    e->EditNomeCliente->setText(c.RagSoc);
    e->EditCellulare->setText(c.Cellulare);
    e->EditTelefono->setText(c.Telefono);
    e->EditEmail->setText(c.Email);
}

// This search has its own column list, with the tax code added, and only fills the criterion. The
// recalls are not filtered until the user presses ButtonAttivaSel.
void TRichiamiForm::ButtonCodicePazienteClick()
{
    QLineEdit* campo = FrameRichiamiRicerche->EditCodicePaziente;
    const QString codice =
        Cerca(QStringLiteral("CLIENTI"),
              {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
               {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")},
               {QStringLiteral("CF"), QStringLiteral("Cod. Fiscale")}},
              QStringLiteral("RAGSOC"), QStringLiteral("CODICE"), campo->text(), 0, 0);
    if (!codice.isEmpty())
        campo->setText(codice);
}

void TRichiamiForm::ButtonInviaRichiamiClick()
{
    // The page is switched first, so that the focus goes to a field of the page on view.
    SettaPagina(2);
    FrameRichiamiInvia1->EditInizio->setFocus();
}

void TRichiamiForm::AbilitaLista(bool abilita)
{
    PaginaInvio->AbilitaControlli(abilita);
}

// A send keeps handling events while it waits (AttesaInvio in sms.cpp), so a request to close can
// arrive in the middle of one. Closing then would take away the window and the page while the send
// still has to return to them.
bool TRichiamiForm::PuoChiudere()
{
    if (PaginaInvio && PaginaInvio->InvioInCorso()) {
        ui::prompts().warning(QStringLiteral(
            "Attendere la fine dell'invio dei richiami prima di chiudere la finestra"));
        return false;
    }
    return TFinestraRecord::PuoChiudere();
}

// The user's close during a send is refused as at any other time, with its word; the program's
// end waits for the batch and closes the window once it has returned.
bool TRichiamiForm::RifiutaChiusuraNelComando()
{
    // The order of the tests matters, since PuoChiudere shows its warning when called. It is
    // reached only while a send runs and the program is not ending; it then warns and answers
    // false, which makes this true. In the other cases nothing is shown and the close is not
    // refused here.
    return !ui::endAnnounced() && PaginaInvio && PaginaInvio->InvioInCorso() && !PuoChiudere();
}

void TRichiamiForm::MostraRichiami()
{
    PaginaInvio->MostraRichiami();
}

void TRichiamiForm::TrovaSovrapposizioni()
{
    PaginaInvio->TrovaSovrapposizioni();
}

void TRichiamiForm::FrameRichiamiInvia1ButtonInviaSMSClick()
{
    PaginaInvio->InviaSMS();
}

void TRichiamiForm::FrameRichiamiInvia1ButtonInviaEMailClick()
{
    PaginaInvio->InviaEMail();
}

void TRichiamiForm::InviaProfessionistaClick()
{
    CercaProfessionista(CampiInvio());
}

void TRichiamiForm::InviaPrestazioneClick()
{
    CercaPrestazione(CampiInvio());
}

void TRichiamiForm::InviaPazienteClick()
{
    const TClienteRichiamo c = CercaPaziente(CampiInvio());
    if (c.Trovato)
        FrameRichiamiInvia1->EditNomeCliente->setText(c.RagSoc);
}

// Three conditions are checked before the card opens, each with its own message: the window was
// not opened from the card itself, a recall is current, and that recall has a patient. A code made
// only of blanks counts as missing, since it is trimmed first.
void TRichiamiForm::ButtonSchedaPazienteClick()
{
    if (DaSchedaServizi) {
        ui::prompts().warning(
            QStringLiteral("Questa funzione è disponibile solo quando la finestra Richiami viene "
                           "aperta dal menu principale"));
        return;
    }
    if (!QueryRichiami || QueryRichiami->Vuoto()) {
        ui::prompts().warning(QStringLiteral("Selezionare un richiamo"));
        return;
    }
    const QString paziente =
        QueryRichiami->Valore(QStringLiteral("CODICECLIENTE")).toString().trimmed();
    if (paziente.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Il richiamo corrente non ha un paziente specificato"));
        return;
    }
    // Calling an empty std::function throws, so without an installed opener the card is skipped.
    if (Apertura())
        Apertura()(Contesto()->GetNumUser(), paziente);
    // The opener is modal, so this runs after the card has closed and shows the recalls as they
    // are after any change made there.
    Aggiorna();
}

} // namespace recalls
