/*
 * Runs the client register window: a list with a personal-data page to view and edit, and a second
 * page with what the accounting archive keeps about the same client. Inizializzazione reads the
 * settings once into flags that later decide which commands are refused, builds both pages and
 * binds their buttons to the handlers below. A caller then picks an opening mode, such as
 * browsing, editing or return to another window, before the user takes over. Page 1 goes through
 * the base record window's new, edit, save and delete steps, with hooks here that add the
 * accounting side. CodiceCorrente carries the chosen client's code from one step to the next, so
 * each command sets it before moving on to page 2, therapies or a save.
 */
#include "clients/clienti/clienti_form.h"

#include "clients/clienti/dati_clienti.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "clients/clienti/rclienti_alt_form.h"
#include "clients/codicefiscale/proponi_cf_form.h"
#include "clients/contabilita/frame_clienti_pagina2.h"
#include "clients/terapie/apertura_terapie.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/grid/strumento_query.h"
#include "core/lookup/ricerca_qor.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/testo_valore.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/pagina_record.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

using core::Collega;
using core::TModalitaRecord;

namespace clients {

namespace {

const QString kNonConsentita = QStringLiteral("Operazione non consentita");
// Shown when the accounting archive is relational and AttivaCollegamentiContabilita has not been
// called on this window.
const QString kSoloMenu = QStringLiteral("Questa sezione è utilizzabile solo se si accede "
                                         "all'anagrafica clienti dal menu principale");
const QString kPremereNuovo = QStringLiteral("Premere Nuovo per inserire un nuovo record");
const QString kImpossibileContabile =
    QStringLiteral("Impossibile eliminare il cliente dall'anagrafica della contabilità");

// What the user is told when the client's accounting row or its account could not be deleted;
// the relational archive gives its reason.
void AvvisaEliminazioneContabile(TDatiClienti::TEsitoEliminazione esito, bool relazionale,
                                 const QString& errore)
{
    switch (esito) {
    case TDatiClienti::TEsitoEliminazione::Fatto:
        break;
    case TDatiClienti::TEsitoEliminazione::Cliente:
        // The reason is added on a new line for the relational archive alone; with local tables
        // the fixed sentence stands by itself. The account case below shows the reason in both.
        ui::prompts().warning(kImpossibileContabile +
                              (relazionale ? QStringLiteral("\n") + errore : QString()));
        break;
    case TDatiClienti::TEsitoEliminazione::Conto:
        ui::prompts().error(QStringLiteral("Errore durante l'eliminazione del conto:\n") + errore);
        break;
    }
}

// The town codes the proposal needs: checked, and brought up to date when the check finds
// them missing or old. False when they stay unusable (the user was told why).
bool CodiciCatastaliPronti(TProponiCFForm& dialogo)
{
    // A failed check arrives as an exception, not as a return value. It is shown, and then one
    // update is attempted: if that returns false or throws, the answer is false and the callers
    // give up before showing the dialog. A successful update is accepted without checking again.
    try {
        dialogo.VerificaCodiciCatastali();
    } catch (const core::ErroreUtente& errore) {
        ui::prompts().warning(errore.messaggio());
        try {
            if (!dialogo.AggiornaCodiciCatastali())
                return false;
        } catch (const core::ErroreUtente& errore) {
            ui::prompts().warning(errore.messaggio());
            return false;
        }
    }
    return true;
}

} // namespace

// Opens the register on a context cell, with a data module use of its own built from that cell.
TClientiForm* TClientiForm::CreaConParametri(QWidget* owner, core::TCellaContesto* cellaContesto)
{
    return new TClientiForm(owner, cellaContesto,
                            std::make_unique<core::TUsoDataModuleKestrumF>(cellaContesto));
}

TClientiForm* TClientiForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    // Here the data module use is derived from the lender's, and the cell is asked of the new use.
    // The cell must be read before the move in the return statement, because afterwards uso is
    // null.
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TClientiForm(owner, cella, std::move(uso));
}

// The base and uso_ are complete before the body runs Inizializzazione, which needs the context
// and the data module. Being called from a constructor, it is this class's version that runs, even
// for an object of a derived class.
TClientiForm::TClientiForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : core::TFinestraRecord(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("ClientiForm"));
    Inizializzazione();
}

TClientiForm::~TClientiForm() = default;

// Builds the window in a fixed order: settings and archives, page 1, page 2, button bindings, and
// only then the list. The flags computed in the first part are read by nearly every command later
// on, and a setting changed while the window is open does not alter them.
void TClientiForm::Inizializzazione()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // Without a context or a data module the set-up ends here, before dati_, the frames and the
    // list exist. This is why some methods below test their pointers first.
    if (!ctx || !dm)
        return;
    dati_ = std::make_unique<TDatiClienti>(*ctx);
    setWindowTitle(QStringLiteral("Gestione clienti - Utente: ") + ctx->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + ctx->Ditta);
    Notebook->setObjectName(QStringLiteral("NotebookPagine"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookPagina1"));
    Messaggi.GrigliaVuotaEdita = kPremereNuovo;
    // The business data module's lock warns by itself.
    Messaggi.Occupato.clear();
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");
    apertoDaAltraFinestra_ = false;
    apertoDaMenuPrincipale_ = false;

    // The same setting later sends the search button to RicercaDueArchivi, which needs this
    // connection.
    if (dati_->Impostazione(QStringLiteral("AbilitaArchiviAlt")) == QStringLiteral("1"))
        dm->ConnettiArchivioAlt();
    const bool relazionale = dati_->ContabilitaRelazionale();
    const bool contabilita =
        ctx->GetV(QStringLiteral("AttivaContabilita")) == QStringLiteral("Si");
    // The services card connects the accounting archive when it opens; a register opened
    // on its own connects it here.
    if (contabilita && relazionale && !ctx->IBDatabase5.connected())
        ctx->ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
    tuttiClientiInContabilita_ = false;
    // One setting that is neither empty nor "0" is enough to treat every client as an accounting
    // client. For example "", "0" and "1" give true, while "", "0" and "0" give false.
    for (const char* nome : {"ContTuttiCliFT", "ContTuttiCliFT2", "ContTuttiCliFTPROF"}) {
        const QString v = dati_->Impostazione(QLatin1String(nome));
        tuttiClientiInContabilita_ =
            tuttiClientiInContabilita_ || (!v.isEmpty() && v != QStringLiteral("0"));
    }
    // Asked after the accounting archive has been connected, since the answer comes from dati_ and
    // concerns whether the accounting clients can be opened.
    pagina2Utilizzabile_ = CheckPagina2();
    // Two different questions: relazionale says which kind of archive the accounting uses,
    // modoRelazionale_ also requires ModoContabScad. A relational archive with modoRelazionale_
    // false is therefore a valid third case, and the page 2 set-up below treats it separately.
    modoRelazionale_ = relazionale && dati_->ModoContabScad();

    auto* vista = FrameClientiPagina1Edit1_1 = new TFrameClientiPagina1Edit1(this);
    auto* edit = FrameClientiPagina1Edit2_1 = new TFrameClientiPagina1Edit2(this);
    const TImpostazioniPagina1 imp =
        TImpostazioniPagina1::Leggi(*dati_, ctx->GetV(QStringLiteral("AttivaContabilita")));
    // Both frames receive a bare pointer to dati_, which this window owns; dati_ must not be
    // replaced while the frames are in use.
    vista->Inizializza(dati_.get(), imp);
    edit->Inizializza(dati_.get(), imp);
    edit->Utente = ctx->GetNumUser();
    edit->CodiceProgetto = dm->CodiceProgetto;
    // Inserting counts as modifying too: every mode except browsing answers true.
    edit->InModifica = [this] { return Modalita() != TModalitaRecord::Consultazione; };
    // The widget passed by the frame is ignored, because ProponiCFPagina1 takes the edit frame
    // itself as the dialog's parent.
    edit->ApriProponiCF = [this](QWidget*) { ProponiCFPagina1(); };
    // The register has no search page of its own: its search is the lookup window.
    Monta(vista, edit, new QWidget(this));

    // Page 2: what the accounting archive keeps about the client. Outside the relational
    // mode its descriptions, checks and pick forms use the accounting program's local tables,
    // which are tried now when the client's row is local too.
    Pagina2 = new QWidget(Notebook);
    auto* l2 = new QVBoxLayout(Pagina2);
    l2->setContentsMargins(0, 0, 0, 0);
    PaginaContabile = new core::TPaginaRecord(Pagina2, QStringLiteral("NotebookPagina2"));
    NotebookPagina2 = PaginaContabile->Notebook();
    l2->addWidget(NotebookPagina2);
    auto* vista2 = FrameClientiPagina2Edit1_1 = new TFrameClientiPagina2Edit1(NotebookPagina2);
    vista2->setObjectName(QStringLiteral("FrameClientiPagina2Edit1_1"));
    auto* edit2 = FrameClientiPagina2Edit2_1 = new TFrameClientiPagina2Edit2(NotebookPagina2);
    edit2->setObjectName(QStringLiteral("FrameClientiPagina2Edit2_1"));
    PaginaContabile->Monta(vista2, edit2);
    PaginaContabile->AbilitaVista = [vista2](bool abilita) { vista2->AbilitaControlli(abilita); };
    PaginaContabile->AbilitaEdit = [edit2](bool abilita) { edit2->AbilitaControlli(abilita); };
    ButtonChiudiPagina2 = vista2->ButtonChiudi;
    Notebook->addWidget(Pagina2);
    // tabelle_ exists only outside modoRelazionale_, so it has to be tested before use. With a
    // relational archive the tables are created here but not checked:
    // AttivaCollegamentiContabilita does that.
    if (!modoRelazionale_) {
        tabelle_ = std::make_unique<TTabelleContabili>(*ctx);
        if (pagina2Utilizzabile_ && !relazionale)
            tabelle_->Verifica();
    }
    // Built after tabelle_, so that both frames get the final pointer; in modoRelazionale_ it is
    // null.
    const TAmbientePagina2 ambiente{ctx, dm, modoRelazionale_, tabelle_.get()};
    vista2->Imposta(ambiente);
    edit2->Imposta(ambiente);
    // The frames are initialised now in two cases: modoRelazionale_, or a client row kept in local
    // tables. With a relational archive outside that mode they wait for
    // AttivaCollegamentiContabilita.
    if (pagina2Utilizzabile_ && (modoRelazionale_ || !relazionale)) {
        vista2->Inizializza();
        edit2->Inizializza();
    }
    // Both halves of page 2 start disabled; SettaggioInterfacciaPagina2 sets the page's mode when
    // it is entered.
    vista2->AbilitaControlli(false);
    edit2->AbilitaControlli(false);

    // The position in the list gives each action its meaning: new, edit, delete, save, cancel.
    // Page 2 uses the same order further down.
    PaginaRecord()->Collega({[this] { FrameClientiPagina1Edit1_1ButtonNuovoClick(); },
                             [this] { FrameClientiPagina1Edit1_1ButtonEditaClick(); },
                             [this] { FrameClientiPagina1Edit1_1ButtonEliminaClick(); },
                             [this] { FrameClientiPagina1Edit2_1ButtonMemorizzaClick(); },
                             [this] { FrameClientiPagina1Edit2_1ButtonAnnullaClick(); }});
    Collega(vista->ButtonChiudi, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonChiudiClick);
    Collega(vista->ButtonRitorna, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonRitornaClick);
    Collega(vista->ButtonAggRete, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonAggReteClick);
    Collega(vista->ButtonPagina2, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonPagina2Click);
    Collega(vista->ButtonRicerche, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonRicercheClick);
    Collega(vista->ButtonTerapie, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonTerapieClick);
    Collega(vista->ButtonStampa, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonStampaClick);
    Collega(vista->ButtonSMS, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonSMSClick);
    Collega(vista->ButtonProponiCF, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonProponiCFClick);
    Collega(edit->ButtonPagina2, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit2_1ButtonPagina2Click);
    Collega(ButtonChiudiPagina2, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina2Edit1_1ButtonChiudiClick);
    // The first action is left empty because page 2 has no command for a new row: the row comes
    // from SincronizzaDatiContabili when the page is entered.
    PaginaContabile->Collega({{},
                              [this] { FrameClientiPagina2Edit1_1ButtonEditaClick(); },
                              [this] { FrameClientiPagina2Edit1_1ButtonEliminaClick(); },
                              [this] { FrameClientiPagina2Edit2_1ButtonMemorizzaClick(); },
                              [this] { FrameClientiPagina2Edit2_1ButtonAnnullaClick(); }});

    resize(1000, 720);
    // Started once the frames are mounted and the buttons bound. The lock function passes its
    // arguments straight to the data module: true asks for the client's lock, false gives it back.
    Avvia(
        QStringLiteral("CLIENTI"), QStringLiteral("CODICE"),
        [dm](const QString& codice, bool blocca) { return dm->CheckLockClienti(codice, blocca); },
        kSituazioneGriglia, QStringLiteral("CLIENTI"));
    // A refused save's statement holds the client's whole record: it goes to no file.
    if (Motore())
        Motore()->SalvaIstruzioneRifiutata = false;
    // The list and its query are tested because they come from Avvia, and the window has to cope
    // with their absence.
    if (Griglia()) {
        Griglia()->setObjectName(QStringLiteral("GridClienti"));
        Griglia()->ImpostaAspettoPredefinito(AspettoListaClienti());
    }
    // Both signals are needed: the current row can change, and so can the contents of the rows
    // under an unchanged position. The direct call at the end shows the row that was already
    // current before the signals were connected.
    if (QueryPrincipale()) {
        Collega(QueryPrincipale(), &core::TDataSet::CorrenteCambiata, this,
                &TClientiForm::MostraCorrente);
        Collega(QueryPrincipale(), &core::TDataSet::RigheCambiate, this,
                &TClientiForm::MostraCorrente);
        MostraCorrente();
    }
    TFinestraModulo::Inizializzazione();
    core::ImpostaIconaKestrum(this);
}

// The stored row the list is on, column by column. With no query the map is empty, and its values
// read as empty text: INVIATODA is then not "0", so ControlliPagina2 refuses unless every client
// is in the accounting.
QVariantMap TClientiForm::RigaCorrente() const
{
    return QueryPrincipale() ? QueryPrincipale()->RigaComeMappa() : QVariantMap();
}

void TClientiForm::MostraCorrente()
{
    FrameClientiPagina1Edit1_1->Mostra(RigaCorrente());
}

// The index of the outer page shown: 1 for the accounting page, 0 for anything else.
int TClientiForm::PaginaEsterna() const
{
    return Notebook->currentWidget() == Pagina2 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The opening protocol

bool TClientiForm::SettaPerConsultazione(const QString& codice)
{
    CodiceCorrente = codice;
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->SettaPerConsultazione();
    return Posiziona(codice);
}

// Raising the flag here also changes Annulla on page 1: from now on it closes the window with a
// cancelled result.
void TClientiForm::AbilitaRitorno(bool visibile)
{
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->AbilitaRitorno(visibile);
}

bool TClientiForm::SettaPerEditazione(const QString& codice)
{
    CodiceCorrente = codice;
    // The client is found first, since the edit command works on the row the list is on. An
    // unknown code leaves the window as it was, apart from CodiceCorrente.
    if (!Posiziona(codice))
        return false;
    apertoDaAltraFinestra_ = true;
    // Goes through the button, so that opening from outside takes the same path as the user, lock
    // included. In Qt a click on a disabled button does nothing, and the mode test below then
    // answers false.
    FrameClientiPagina1Edit1_1->ButtonEdita->click();
    // A refused lock leaves the window browsing: the caller is told so.
    return Modalita() == TModalitaRecord::Editazione;
}

void TClientiForm::DisabilitaRefresh()
{
    FrameClientiPagina1Edit1_1->DisabilitaRefresh();
}

// An empty code is allowed and leaves the list where it is, so that the caller can let the user
// choose a client and come back with it.
void TClientiForm::SettaPerModalitaEsterna(const QString& codice)
{
    if (!codice.isEmpty())
        Posiziona(codice);
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->DisabilitaRefresh();
    FrameClientiPagina1Edit1_1->AbilitaRitorno(true);
}

// Works on CodiceCorrente, so an opening call or a command must have set it beforehand.
bool TClientiForm::SincronizzaDatiContabili()
{
    return dati_->SincronizzaDatiContabili(CodiceCorrente);
}

// The main menu's way in. Raising the flag lifts the refusals that a relational archive puts on
// page 2 and on deletion.
bool TClientiForm::AttivaCollegamentiContabilita()
{
    apertoDaMenuPrincipale_ = true;
    bool risultato = true;
    // In modoRelazionale_ there are no local tables to check and the result stays true. A failed
    // check is reported to the caller, but the page 2 frames are initialised all the same.
    if (tabelle_)
        risultato = tabelle_->Verifica();
    FrameClientiPagina2Edit1_1->Inizializza();
    FrameClientiPagina2Edit2_1->Inizializza();
    return risultato;
}

// The accounting must be switched on with exactly "Si" before the archive is asked whether its
// clients can be opened.
bool TClientiForm::CheckPagina2()
{
    if (Contesto()->GetV(QStringLiteral("AttivaContabilita")) != QStringLiteral("Si"))
        return false;
    return dati_->ClientiContabilitaApribili();
}

// ---------------------------------------------------------------------------------------------
// Page 1

QString TClientiForm::NimIn1FormClose(const QString& codice)
{
    if (codice.isEmpty())
        return QStringLiteral("Inserire un codice");
    // A whole number without sign: the codes are counted upwards from 1.
    core::TRegoleNumero intero;
    intero.Decimali = 0;
    intero.Negativo = false;
    // Ten digits, the same limit as the dialog's edit field in ChiaveNuova; the two should change
    // together.
    intero.CifreIntere = 10;
    if (!core::LeggiNumeroDigitato(codice, intero).Valido)
        return QStringLiteral("Inserire un codice numerico valido");
    // Compared without surrounding blanks, because ChiaveNuova trims the code before using it: "
    // 25 " is looked up as "25".
    if (dati_->EsisteCliente(codice.trimmed()))
        return QStringLiteral("Il codice inserito è già in uso");
    return {};
}

// Gets the key for a new client: the data module proposes one, the user may change it, and
// NimIn1FormClose judges it. An empty result means that no key was obtained, either because there
// was no proposal or because the dialog was left without confirming.
QString TClientiForm::ChiaveNuova()
{
    QString proposto;
    DataModuleKestrumF()->NuovoCodiceCliente(proposto);
    if (proposto.isEmpty())
        return {};
    core::TNimIn1Form dialogo(this);
    dialogo.setObjectName(QStringLiteral("NimIn1Form"));
    dialogo.setWindowTitle(QStringLiteral("Inserisci nuovo codice"));
    dialogo.Label1->setText(QStringLiteral("Impostare un valore:"));
    dialogo.Edit1->setMaxLength(10);
    dialogo.Edit1->setText(proposto);
    // The dialog is captured by reference, which holds because it is modal and the check runs only
    // while this function is waiting in exec.
    dialogo.ControlloChiusura = [this, &dialogo] {
        return NimIn1FormClose(dialogo.Edit1->text());
    };
    dialogo.exec();
    if (dialogo.Esito != 1)
        return {};
    // Kept here as well as returned, since SpiegaErrore names this code if the insert finds it
    // already taken.
    CodiceCorrente = dialogo.Edit1->text().trimmed();
    return CodiceCorrente;
}

// Starting values for a new client's row: the incomplete-data mark and the three consents are all
// "0", so no consent is recorded until someone gives it.
QVariantMap TClientiForm::ValoriScheletro()
{
    return {{QStringLiteral("DATIINCOMPLETI"), QStringLiteral("0")},
            {QStringLiteral("CONSENSO1RICHIAMI"), QStringLiteral("0")},
            {QStringLiteral("CONSENSO2AVVISOVISITE"), QStringLiteral("0")},
            {QStringLiteral("CONSENSO3VARIE"), QStringLiteral("0")}};
}

// Turns an archive error into words for the user. An empty answer means that the error is not one
// recognised here. The match relies on the key constraint's name appearing in the message, so
// renaming PK_CLIENTI in the archive would lose the explanation.
QString TClientiForm::SpiegaErrore(const QString& errore)
{
    // Another operator stored the same code between the dialog's check and the insert.
    if (errore.contains(QStringLiteral("PK_CLIENTI"), Qt::CaseInsensitive))
        return core::TDataModuleKestrumF::MessaggioCodiceDuplicato(CodiceCorrente);
    return {};
}

void TClientiForm::SettaPerInserimento(const QString& chiave)
{
    FrameClientiPagina1Edit2_1->SettaPerInserimento(chiave);
}

void TClientiForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameClientiPagina1Edit2_1->SettaPerEditazione(riga);
}

// The frame checks and collects what was typed under the key held by the record engine; its answer
// is passed on unchanged.
bool TClientiForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameClientiPagina1Edit2_1->Memorizza(Motore()->ChiaveCorrente, valori);
}

void TClientiForm::AbilitaVista(bool abilita)
{
    if (FrameClientiPagina1Edit1_1)
        FrameClientiPagina1Edit1_1->AbilitaControlli(abilita);
}

void TClientiForm::AbilitaEdit(bool abilita)
{
    if (!FrameClientiPagina1Edit2_1)
        return;
    FrameClientiPagina1Edit2_1->AbilitaControlli(abilita);
}

QWidget* TClientiForm::CampoInizialeEdit() const
{
    // The name: the surname where the layout splits it from the first name.
    if (!FrameClientiPagina1Edit2_1)
        return nullptr;
    if (FrameClientiPagina1Edit2_1->Layout1())
        return FrameClientiPagina1Edit2_1->EditCognome;
    return FrameClientiPagina1Edit2_1->MemoRagSoc;
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonNuovoClick()
{
    Nuovo();
}

// The edit command, also reached through SettaPerEditazione and by the move from the edit page to
// page 2. CodiceCorrente is aligned with the list's row before the base window starts editing.
void TClientiForm::FrameClientiPagina1Edit1_1ButtonEditaClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().information(kPremereNuovo);
        return;
    }
    CodiceCorrente = ChiaveGriglia();
    Edita();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonChiudiClick()
{
    close();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonTerapieClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    CodiceCorrente = ChiaveGriglia();
    // The list may be older than the archive, so the row is read again. An empty row means that
    // another user deleted the client, and therapies must not be opened for a code that no longer
    // exists.
    if (Motore()->Rileggi(CodiceCorrente).isEmpty()) {
        ui::prompts().warning(Messaggi.Cancellato);
        return;
    }
    ApriTerapieCliente(this, uso_.get(), CodiceCorrente);
}

// Hands the selected client back to the window that opened this one. The outcome is set before
// closing, so that it is already there when the caller looks at it.
void TClientiForm::FrameClientiPagina1Edit1_1ButtonRitornaClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    risultato_ = TRisultato::Ok;
    close();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonAggReteClick()
{
    Aggiorna();
}

// Saves page 1 through the base window, then brings the accounting row into line. The result
// speaks for the personal data alone: a synchronisation that fails afterwards still returns true,
// because the client is already stored.
bool TClientiForm::Memorizzazione()
{
    // Mode and key are read before the base save, because a successful save takes the window back
    // to browsing and the insert could no longer be told from an edit.
    const bool nuovo = Modalita() == TModalitaRecord::Inserimento;
    const QString codice = Motore()->ChiaveCorrente;
    if (!TFinestraRecord::Memorizzazione())
        return false;
    CodiceCorrente = codice;
    // An automatic account needs all of this: a usable page 2, a relational archive, CreaContoAuto
    // at "1" and a MastroContoAuto that is not empty.
    const bool contoAutomatico =
        pagina2Utilizzabile_ && dati_->ContabilitaRelazionale() &&
        dati_->Impostazione(QStringLiteral("CreaContoAuto")) == QStringLiteral("1") &&
        !dati_->Impostazione(QStringLiteral("MastroContoAuto")).isEmpty();
    // The row is read after the save, so INVIATODA is the stored value. With INVIATODA at "0" the
    // client is synchronised; with "2" it is not, unless every client belongs to the accounting or
    // accounts are created automatically.
    const bool sincronizza =
        (pagina2Utilizzabile_ &&
         (tuttiClientiInContabilita_ ||
          RigaCorrente().value(QStringLiteral("INVIATODA")).toString() == QStringLiteral("0"))) ||
        contoAutomatico;
    // The order of the conditions matters: the synchronisation runs first, and the account is
    // created only if it succeeded and the client is new. Editing an existing client with
    // automatic accounts on synchronises the row but creates no account.
    if (sincronizza && dati_->SincronizzaDatiContabili(codice) && contoAutomatico && nuovo)
        dati_->CreaContoAutomatico(codice);
    return true;
}

void TClientiForm::FrameClientiPagina1Edit2_1ButtonMemorizzaClick()
{
    Memorizzazione();
}

// When another window opened this one for a single client, giving up the edit also ends the visit,
// and the caller finds a cancelled outcome. Otherwise the window goes back to the list.
void TClientiForm::FrameClientiPagina1Edit2_1ButtonAnnullaClick()
{
    Annulla();
    if (apertoDaAltraFinestra_) {
        risultato_ = TRisultato::Annulla;
        close();
    }
}

// Page 2 is open to a client whose INVIATODA is "0", or to everyone when
// tuttiClientiInContabilita_ is set. A missing or empty value is refused just like any other.
bool TClientiForm::ControlliPagina2(const QVariantMap& riga)
{
    if (!tuttiClientiInContabilita_ &&
        riga.value(QStringLiteral("INVIATODA")).toString() != QStringLiteral("0")) {
        ui::prompts().warning(kNonConsentita);
        return false;
    }
    return true;
}

// From the view page. The refusals go from the general to the particular: no row, page 2 unusable,
// wrong way in, this client not allowed. Only after them is CodiceCorrente moved to the selected
// client.
void TClientiForm::FrameClientiPagina1Edit1_1ButtonPagina2Click()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().information(kPremereNuovo);
        return;
    }
    if (!pagina2Utilizzabile_) {
        ui::prompts().warning(kNonConsentita);
        return;
    }
    if (dati_->ContabilitaRelazionale() && !apertoDaMenuPrincipale_) {
        ui::prompts().warning(kSoloMenu);
        return;
    }
    if (!ControlliPagina2(RigaCorrente()))
        return;
    CodiceCorrente = ChiaveGriglia();
    VaiADatiContabili();
}

void TClientiForm::FrameClientiPagina1Edit2_1ButtonPagina2Click()
{
    if (!pagina2Utilizzabile_) {
        ui::prompts().warning(kNonConsentita);
        return;
    }
    // The stored row decides, not what is being typed.
    if (!ControlliPagina2(RigaCorrente()))
        return;
    if (dati_->ContabilitaRelazionale() && !apertoDaMenuPrincipale_) {
        ui::prompts().warning(kSoloMenu);
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Attenzione: per passare alla Pagina 2 è necessario "
                                            "salvare prima le modifiche. Procedere?")))
        return;
    // Each step only after the one before succeeded: a failed save must not lock and open
    // whichever client happens to be current.
    FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
    // A mode other than browsing means that the save was refused; the user stays on the edit page
    // with what was typed.
    if (Modalita() != TModalitaRecord::Consultazione)
        return;
    // Editing starts again, so page 1 holds the client's lock while page 2 is open. It also sets
    // CodiceCorrente from the list, the code that the next call uses.
    FrameClientiPagina1Edit1_1->ButtonEdita->click();
    if (Modalita() != TModalitaRecord::Editazione)
        return;
    VaiADatiContabili();
}

// The accounting row is created or updated before the page is shown, since the page loads it by
// CodiceCorrente. If that fails, page 1 stays in front and the result is false.
bool TClientiForm::VaiADatiContabili()
{
    if (!dati_->SincronizzaDatiContabili(CodiceCorrente))
        return false;
    Notebook->setCurrentWidget(Pagina2);
    SettaggioInterfacciaPagina2(TModalitaRecord::Consultazione);
    return true;
}

// Before page 2 is built it counts as browsing, so the closing checks can ask at any time.
TModalitaRecord TClientiForm::ModalitaPagina2() const
{
    return PaginaContabile ? PaginaContabile->Modalita() : TModalitaRecord::Consultazione;
}

// Switches page 2 to a mode. The matching frame is loaded first, and only then are its controls
// enabled, so the user does not see the previous client's values in an active page.
void TClientiForm::SettaggioInterfacciaPagina2(TModalitaRecord modalita)
{
    if (modalita == TModalitaRecord::Consultazione)
        FrameClientiPagina2Edit1_1->CaricaConsultazione(CodiceCorrente);
    else if (modalita == TModalitaRecord::Inserimento)
        FrameClientiPagina2Edit2_1->SettaPerInserimento(CodiceCorrente);
    else
        FrameClientiPagina2Edit2_1->SettaPerEditazione(CodiceCorrente);
    PaginaContabile->SettaggioInterfaccia(modalita);
    // The list stays disabled for as long as page 2 is in front, whatever its mode: moving to
    // another row would separate the list from CodiceCorrente, which page 2 reads and writes. The
    // page's close button restores it.
    if (Griglia()) {
        Griglia()->setEnabled(false);
        Griglia()->viewport()->update();
    }
}

void TClientiForm::FrameClientiPagina2Edit1_1ButtonEditaClick()
{
    SettaggioInterfacciaPagina2(TModalitaRecord::Editazione);
}

void TClientiForm::FrameClientiPagina2Edit2_1ButtonMemorizzaClick()
{
    // If the frame refuses to save, the page stays in editing with the typed values. Otherwise
    // browsing mode loads the stored row again.
    if (FrameClientiPagina2Edit2_1->Memorizza(CodiceCorrente))
        SettaggioInterfacciaPagina2(TModalitaRecord::Consultazione);
}

void TClientiForm::FrameClientiPagina2Edit2_1ButtonAnnullaClick()
{
    // Going back to browsing loads the stored row again, which is what discards the typed values.
    SettaggioInterfacciaPagina2(TModalitaRecord::Consultazione);
}

void TClientiForm::AbbandonaModifiche()
{
    // Page 2 is abandoned first, because page 1 may be in editing beneath it when the user came
    // from the edit page.
    if (ModalitaPagina2() != TModalitaRecord::Consultazione)
        FrameClientiPagina2Edit2_1ButtonAnnullaClick();
    TFinestraRecord::AbbandonaModifiche();
}

bool TClientiForm::PuoChiudere()
{
    // An edit open on page 2 is unknown to the base window, so it is refused here before the base
    // judges page 1.
    if (ModalitaPagina2() != TModalitaRecord::Consultazione) {
        ui::prompts().warning(Messaggi.ChiusuraRifiutata);
        return false;
    }
    return TFinestraRecord::PuoChiudere();
}

void TClientiForm::FrameClientiPagina2Edit1_1ButtonChiudiClick()
{
    // The list is usable again before the page is shown: it takes the keyboard there.
    if (Griglia()) {
        // Page 1 may still be in editing if page 2 was opened from there; the list then stays
        // disabled until that edit ends.
        Griglia()->setEnabled(Modalita() == TModalitaRecord::Consultazione);
        Griglia()->viewport()->update();
    }
    SettaPagina(0);
}

// Proposes the tax code from what is being typed on the edit page and puts the accepted values
// back into its fields. Nothing reaches the archive here: the values are stored, or dropped, with
// the rest of the edit. The view page's command writes directly instead.
void TClientiForm::ProponiCFPagina1()
{
    TFrameClientiPagina1Edit2* e = FrameClientiPagina1Edit2_1;
    TProponiCFForm dialogo(e, DataModuleKestrumF());
    if (!CodiciCatastaliPronti(dialogo))
        return;
    // With the split layout the full name is composed from surname and first name. Otherwise the
    // full name is what the user sees, and the two parts live in the frame's hidden values.
    if (e->Layout1()) {
        dialogo.MemoRagSoc->setPlainText(e->EditCognome->text() + QLatin1Char(' ') +
                                         e->EditNome->text());
        dialogo.EditCognome->setText(e->EditCognome->text());
        dialogo.EditNome->setText(e->EditNome->text());
    } else {
        dialogo.MemoRagSoc->setPlainText(e->MemoRagSoc->toPlainText());
        dialogo.EditCognome->setText(e->CognomeNascosto);
        dialogo.EditNome->setText(e->NomeNascosto);
    }
    // The full name is split only when both parts are empty, so a surname or first name already
    // present is not overwritten by a guess.
    if (dialogo.EditCognome->text().isEmpty() && dialogo.EditNome->text().isEmpty() &&
        !dialogo.MemoRagSoc->toPlainText().isEmpty())
        dialogo.SuddividiNominativo();
    // Copied by position, here and on the way back, so the two boxes must list the same entries in
    // the same order.
    dialogo.ComboSesso->setCurrentIndex(e->ComboSesso->currentIndex());
    dialogo.EditDataNascita->setText(e->EditDataNascita->text());
    dialogo.EditLuogoNascita->setText(e->EditLuogoNascita->text());
    dialogo.EditProvincia->setText(e->EditProvinciaNascita->text());
    dialogo.EditCF->setText(e->EditCf->text());
    try {
        dialogo.ProponiCF();
    } catch (const core::ErroreUtente&) {
        // Shown all the same: the user completes what is missing.
    }
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The full name is taken back in both layouts, so that it agrees with the parts the user
    // confirmed in the dialog.
    e->MemoRagSoc->setPlainText(dialogo.MemoRagSoc->toPlainText());
    if (e->Layout1()) {
        e->EditCognome->setText(dialogo.EditCognome->text());
        e->EditNome->setText(dialogo.EditNome->text());
    } else {
        e->CognomeNascosto = dialogo.EditCognome->text();
        e->NomeNascosto = dialogo.EditNome->text();
    }
    e->ComboSesso->setCurrentIndex(dialogo.ComboSesso->currentIndex());
    e->EditDataNascita->setText(dialogo.EditDataNascita->text());
    e->EditLuogoNascita->setText(dialogo.EditLuogoNascita->text());
    e->EditProvinciaNascita->setText(dialogo.EditProvincia->text());
    e->EditCf->setText(dialogo.EditCF->text());
}

// ---------------------------------------------------------------------------------------------
// Deletion

bool TClientiForm::ControllaContoDaEliminare(const QString& conto, QString& daEliminare)
{
    daEliminare.clear();
    if (conto.isEmpty())
        return true;
    const qint64 movimenti = dati_->MovimentiConto(conto, modoRelazionale_);
    if (movimenti > 0) {
        ui::prompts().warning(QStringLiteral("Attenzione: il cliente non si può eliminare "
                                             "perché associato ad un conto con movimenti"));
        return false;
    }
    // Deleted with the row, after it, so that a row is never left without its account.
    if (movimenti == 0 &&
        ui::prompts().yesNo(QStringLiteral("Attenzione: il cliente è associato ad un conto "
                                           "senza movimenti. Elimino tale conto?"),
                            true))
        daEliminare = conto;
    return true;
}

// Runs before a client is deleted; true means refused, with the reason already shown. It also
// prepares the accounting half of the work: whether the client has a row there, and which account
// goes with it, are kept for DopoElimina.
bool TClientiForm::RifiutaElimina(const QString& chiave)
{
    CodiceCorrente = chiave;
    // Cleared before any refusal, so that what an earlier attempt left cannot reach DopoElimina
    // for a different client.
    inContabilita_ = false;
    contoDaEliminare_.clear();
    if (dati_->ContabilitaRelazionale() && !apertoDaMenuPrincipale_) {
        ui::prompts().warning(QStringLiteral("L'eliminazione è consentita solo se si accede "
                                             "all'anagrafica clienti dal menu principale"));
        return true;
    }
    QString conto;
    if (pagina2Utilizzabile_) {
        const TDatiClienti::TClienteContabile c = dati_->ClienteContabile(chiave);
        inContabilita_ = c.Presente;
        conto = c.Conto;
    }
    // In the basic mode a client with an accounting row cannot be deleted at all, not even when
    // its account has no movements.
    if (inContabilita_ &&
        dati_->Impostazione(QStringLiteral("ModalitaOpBasic")) == QStringLiteral("1")) {
        ui::prompts().warning(QStringLiteral("Attenzione: il cliente non si può eliminare "
                                             "perché è codificato nella contabilità"));
        return true;
    }
    // Whatever the setting: a client something refers to is never deleted.
    const QString riferimento = dati_->RiferimentoCliente(chiave);
    if (!riferimento.isEmpty()) {
        ui::prompts().warning(riferimento);
        return true;
    }
    // Comes last because it may ask the user about the account, a question that would be pointless
    // if a reference blocked the deletion. A client outside the accounting skips it and is not
    // refused.
    return inContabilita_ && !ControllaContoDaEliminare(conto, contoDaEliminare_);
}

QString TClientiForm::RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                                 db::Transaction& transazione)
{
    // A reference made while the confirmation was open keeps the client.
    return dati_->RiferimentoCliente(chiave, database, transazione);
}

// Removes the accounting row, and the account if the user agreed, using what RifiutaElimina
// stored. A failure here is only reported: the client itself has already been deleted.
void TClientiForm::DopoElimina(const QString& chiave)
{
    if (!pagina2Utilizzabile_ || !inContabilita_)
        return;
    QString errore;
    const TDatiClienti::TEsitoEliminazione esito =
        dati_->EliminaClienteContabile(chiave, contoDaEliminare_, modoRelazionale_, errore);
    AvvisaEliminazioneContabile(esito, dati_->ContabilitaRelazionale(), errore);
    inContabilita_ = false;
    contoDaEliminare_.clear();
}

// Takes the client out of the accounting only; the personal data stay. The code is copied at the
// start so that every later step works on the same client, even across the dialogs.
void TClientiForm::FrameClientiPagina2Edit1_1ButtonEliminaClick()
{
    const QString codice = CodiceCorrente;
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // Nobody may be editing the client at this moment (the data module says who does).
    if (!dm->CheckLockClienti(codice, true))
        return;
    dm->CheckLockClienti(QString(), false);
    // The row as stored now, not as the page showed it: its account is the one examined.
    const TDatiClienti::TClienteContabile riga = dati_->ClienteContabile(codice);
    if (!riga.Presente) {
        ui::prompts().warning(kImpossibileContabile + QStringLiteral("\nIl cliente ") + codice +
                              QStringLiteral(" non è più in contabilità."));
        return;
    }
    QString conto;
    // The local conto, not contoDaEliminare_, receives the account, so this command leaves the
    // state of a page 1 deletion alone.
    if (!ControllaContoDaEliminare(riga.Conto, conto))
        return;
    if (!ui::prompts().yesNo(QStringLiteral("Eliminare il cliente dalla contabilità?")))
        return;
    QString errore;
    const TDatiClienti::TEsitoEliminazione esito =
        dati_->EliminaClienteContabile(codice, conto, modoRelazionale_, errore);
    // If the account could not be deleted, the row may be gone all the same, since it is deleted
    // first. For this reason the test below looks at the archive as well as at the outcome.
    AvvisaEliminazioneContabile(esito, dati_->ContabilitaRelazionale(), errore);
    // The page stays only on a row that is still there.
    if (esito == TDatiClienti::TEsitoEliminazione::Fatto ||
        !dati_->ClienteContabile(codice).Presente)
        ButtonChiudiPagina2->click();
}

// ---------------------------------------------------------------------------------------------
// The view page's commands

void TClientiForm::FrameClientiPagina1Edit1_1ButtonRicercheClick()
{
    // A search the grid applied is cancelled first, so that the chosen client is found in the
    // whole list; the list stays on the client it showed.
    const QString corrente = ChiaveGriglia();
    if (Griglia()) {
        Griglia()->AnnullaRicerca();
        Posiziona(corrente);
    }
    if (dati_->Impostazione(QStringLiteral("AbilitaArchiviAlt")) == QStringLiteral("1")) {
        RicercaDueArchivi();
        FuocoAllaGriglia();
        return;
    }
    const core::TRichiestaQor richiesta =
        core::RichiestaClienti(core::TCodiciRicerca{kCodiceProgetto, 0, 0}, ChiaveGriglia(), true);
    // An empty answer means that nothing was chosen, and the list stays where it was.
    const QString scelto = core::ChiamaRicercaQor(Contesto()->GetNumUser(), 0, richiesta.Testo(),
                                                  core::TAvvisiKolfen::Silenzioso);
    if (!scelto.isEmpty())
        Posiziona(scelto);
    // Chosen or not, the keyboard goes on from the list, on its row.
    FuocoAllaGriglia();
}

// Searches the current archive and the alternative firm's together. A client of the current one is
// simply selected; one found in the alternative archive is copied here under a new code and then
// selected.
void TClientiForm::RicercaDueArchivi()
{
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    if (!Contesto()->IBDatabase2.connected()) {
        ui::prompts().warning(QStringLiteral("L'archivio della ditta alternativa non è "
                                             "collegato: controllare il percorso impostato in "
                                             "\"ArchivioAlt\"."));
        return;
    }
    TRClientiAltForm ricerca(this, dm);
    if (ricerca.exec() != QDialog::Accepted)
        return;
    // In mode "S", or with the current archive active, the chosen code already belongs to this
    // list and no copy is needed.
    if (ricerca.ModalitaRicerca() == QStringLiteral("S") || ricerca.AttivoCorrenti()) {
        CodiceCorrente = ricerca.CodiceCorrente();
        Posiziona(CodiceCorrente);
        return;
    }
    if (!ricerca.AttivoAlternativi())
        return;
    QString codice;
    dm->NuovoCodiceCliente(codice);
    if (codice.isEmpty())
        return;
    // The copy may take another code when this one was taken meanwhile.
    if (!dm->RibaltamentoPazienteDaDittaAlt(ricerca.CodiceAlternativo(), codice))
        return;
    // Taken after the copy, not before, so that it is the code the client was really stored under.
    // The list is then reloaded before moving to it, since it does not contain the new row yet.
    CodiceCorrente = codice;
    Aggiorna();
    Posiziona(codice);
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonStampaClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(Messaggi.GrigliaVuotaElimina);
        return;
    }
    core::TTabXForm* ctx = Contesto();
    core::TRichiestaQuery r;
    r.Tabella = QStringLiteral("CLIENTI");
    // The request carries the address of the context's own connection, so the query tool works on
    // the connection already open for this window.
    r.BaseDati = &ctx->IBDatabase1;
    r.DirectoryBin = ctx->GetV(QStringLiteral("BinDir"));
    r.DirectoryLavoro = ctx->GetV(QStringLiteral("TabTempDir"));
    r.Sezione = ctx->Ditta;
    r.Utente = ctx->GetNumUser();
    QString errore;
    if (!core::ApriQueryArchivio(r, errore))
        ui::prompts().warning(errore);
}

// Chooses the client's number for a text message. With IdTelSMS empty, "0" or not a number, it is
// CELLRICHIAMIEAVVISI, or TELCEL when that is empty. With "1" the data module chooses among four
// numbers. With any other number, such as "2", the result is empty.
QString TClientiForm::NumeroSMS()
{
    const QVariantMap riga = RigaCorrente();
    const auto testo = [&riga](const char* colonna) {
        return riga.value(QLatin1String(colonna)).toString();
    };
    bool numero = false;
    const int scelta = dati_->Impostazione(QStringLiteral("IdTelSMS")).trimmed().toInt(&numero);
    if (!numero || scelta == 0)
        return !testo("CELLRICHIAMIEAVVISI").isEmpty() ? testo("CELLRICHIAMIEAVVISI")
                                                       : testo("TELCEL");
    if (scelta != 1)
        return {};
    QString scelto;
    core::TDataModuleKestrumF::CheckNumInvioSMS(testo("CELLRICHIAMIEAVVISI"), testo("TELCEL"),
                                                testo("TELAB"), testo("TELUFF"), scelto);
    return scelto;
}

namespace {
TAperturaSMS& AperturaSMS()
{
    // Created on first use, so ImpostaAperturaSMS can be called at any point of the start-up. It
    // stays empty until then, and the button tests for that.
    static TAperturaSMS apertura;
    return apertura;
}
} // namespace

void ImpostaAperturaSMS(TAperturaSMS apertura)
{
    AperturaSMS() = std::move(apertura);
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonSMSClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun cliente selezionato"));
        return;
    }
    const QString numero = NumeroSMS();
    // The installed function is called even when no number was found; it receives the empty text
    // and has to deal with it.
    if (AperturaSMS()) {
        AperturaSMS()(this, uso_.get(), numero);
        return;
    }
    ui::prompts().information(
        QStringLiteral("L'invio di un SMS non è ancora disponibile in questa versione.") +
        (numero.isEmpty() ? QString() : QStringLiteral("\nNumero del cliente: ") + numero));
}

// Proposes the tax code for the client selected in the list and, once accepted, writes the
// personal data straight to the archive without opening the edit page. Refusals after the dialog
// drop what was changed in it.
void TClientiForm::FrameClientiPagina1Edit1_1ButtonProponiCFClick()
{
    const QString codice = ChiaveGriglia();
    if (codice.isEmpty()) {
        ui::prompts().information(kPremereNuovo);
        return;
    }
    CodiceCorrente = codice;
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    if (!dm->CheckLockClienti(codice, true))
        return;
    {
        // The lock is held while the dialog is open and until the write, and released
        // whatever happens.
        const auto rilascia = qScopeGuard([dm, &codice] { dm->CheckLockClienti(codice, false); });
        TProponiCFForm dialogo(this, dm);
        if (!CodiciCatastaliPronti(dialogo))
            return;
        const QVariantMap riga = RigaCorrente();
        const auto testo = [&riga](const char* colonna) {
            return core::TestoValore(riga.value(QLatin1String(colonna)));
        };
        dialogo.MemoRagSoc->setPlainText(testo("RAGSOC"));
        dialogo.EditCognome->setText(testo("COGNOME"));
        dialogo.EditNome->setText(testo("NOME"));
        if (dialogo.EditCognome->text().isEmpty() && dialogo.EditNome->text().isEmpty() &&
            !dialogo.MemoRagSoc->toPlainText().isEmpty())
            dialogo.SuddividiNominativo();
        // Looked up by text, because the row stores the letter or word and not a position. A value
        // not in the box gives -1, which leaves nothing selected.
        dialogo.ComboSesso->setCurrentIndex(dialogo.ComboSesso->findText(testo("SESSO")));
        dialogo.EditDataNascita->setText(testo("DATANASCITA"));
        dialogo.EditLuogoNascita->setText(testo("LUOGONASCITA"));
        dialogo.EditProvincia->setText(testo("PROVINCIADINASCITA"));
        dialogo.EditCF->setText(testo("CF"));
        try {
            dialogo.ProponiCF();
        } catch (const core::ErroreUtente&) {
            // Shown all the same: the user completes what is missing.
        }
        if (dialogo.exec() != QDialog::Accepted)
            return;
        // The checks of the personal-data page: a code it would refuse is not stored here
        // either, nor a birth date that is no date.
        QString messaggio;
        const QString cf = dialogo.EditCF->text().trimmed();
        if (!CodiceFiscaleAccettabile(cf, messaggio)) {
            ui::prompts().warning(messaggio);
            return;
        }
        const QString testoNascita = dialogo.EditDataNascita->text().trimmed();
        const core::DataLetta nascita = core::LeggiData(testoNascita);
        // An empty date is accepted and stored as null; only text that cannot be read as a date is
        // refused.
        if (!testoNascita.isEmpty() && !nascita.ok()) {
            ui::prompts().warning(core::MessaggioData(testoNascita, nascita.esito));
            return;
        }
        const QVariantMap valori = {
            {QStringLiteral("RAGSOC"), dialogo.MemoRagSoc->toPlainText()},
            {QStringLiteral("COGNOME"), dialogo.EditCognome->text()},
            {QStringLiteral("NOME"), dialogo.EditNome->text()},
            {QStringLiteral("SESSO"), dialogo.ComboSesso->currentText()},
            {QStringLiteral("DATANASCITA"), nascita.ok() ? QVariant(nascita.data) : QVariant()},
            {QStringLiteral("LUOGONASCITA"), dialogo.EditLuogoNascita->text()},
            {QStringLiteral("PROVINCIADINASCITA"), dialogo.EditProvincia->text()},
            {QStringLiteral("CF"), cf}};
        // Written under the lock, in its transaction: nobody can change the row between the
        // dialog and the write.
        try {
            // Without the lock's transaction there is nothing to write in, so the error is thrown
            // to the handler just below and reaches the user like any other failed save.
            db::Transaction* blocco = dm->TransactionLockClienti();
            if (!blocco)
                throw db::Error(QStringLiteral("il cliente ") + codice +
                                QStringLiteral(" non è bloccato per la modifica"));
            dati_->AggiornaDatiAnagrafici(*blocco, codice, valori);
        } catch (const db::Error& e) {
            ui::prompts().error(
                QStringLiteral("Errore interno durante il salvataggio delle modifiche\n") +
                core::TestoErroreArchivio(e));
            return;
        }
    }
    // Outside the block on purpose: the lock has been released by now, and the list is read again
    // before returning to the same client, so that it shows the new values.
    Aggiorna();
    Posiziona(codice);
}

} // namespace clients
