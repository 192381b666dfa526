/*
 * Builds the register window, wires its buttons to the record cycle and answers the base class's
 * hooks for new keys, starting values, storing and closing. Both factories end in the private
 * constructor, which takes over the data module hold and runs Inizializzazione; that one makes
 * dati_ and the frames before Avvia, because the hooks and slots use them without testing for
 * null. From then on the current row of the main query feeds the browse and search frames through
 * MostraCorrente, while CodiceCorrente carries the chosen code from one command to the next. An
 * opener calls one of the SettaPer methods after creation, and ChiudiAlTermine then makes a
 * completed store or a cancel close the window.
 */
#include "professionals/profess_form.h"

#include "core/grid/qor_grid.h"
#include "core/print/campi_profess.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/pagina_lista.h"
#include "core/windows/pagina_record.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "professionals/dati_professionisti.h"
#include "professionals/frame_profess.h"
#include "professionals/frame_profess_prestaz.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using core::Collega;
using core::TModalitaRecord;

namespace professionals {

namespace {

} // namespace

TProfessForm* TProfessForm::CreaConParametri(QWidget* owner, core::TCellaContesto* cellaContesto)
{
    return new TProfessForm(owner, cellaContesto,
                            std::make_unique<core::TUsoDataModuleKestrumF>(cellaContesto));
}

TProfessForm* TProfessForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // Read out before the hold is moved: arguments are evaluated in no fixed order, so uso could
    // already be empty if this were asked inside the constructor call.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TProfessForm(owner, cella, std::move(uso));
}

TProfessForm::TProfessForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("ProfessForm"));
    // The hold itself knows whether it made the data module or borrowed it, so one constructor
    // serves both factories.
    PossiedeDataModule = uso_->Proprietario();
    Inizializzazione();
}

// GridPrestaz is still null if Inizializzazione stopped early, hence the test.
TProfessForm::~TProfessForm()
{
    // The rows go before the grid that shows them.
    if (GridPrestaz)
        GridPrestaz->Scollega();
}

void TProfessForm::Inizializzazione()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // Stops before dati_, the frames or the price list exist; their pointers keep their null
    // starting values.
    if (!ctx || !dm)
        return;
    dati_ = std::make_unique<TDatiProfessionisti>(*ctx);
    setWindowTitle(QStringLiteral("Gestione professionisti - Utente: ") + ctx->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + ctx->Ditta);
    Notebook->setObjectName(QStringLiteral("NotebookPagine"));
    ChiudiAlTermine = false;
    // Just the exact text "Si" switches accounting on; an empty or different value counts as off.
    // Needed before FrameProfessEdit1 is initialised with it below.
    ContabilitaAttiva =
        ctx->CaricaParametro(QStringLiteral("Attiva contabilità")) == QStringLiteral("Si");
    // If nativePath yields /srv/app, the result is /srv/app/report/PROFESS1.LST.
    PercorsoReport = QDir(QDir(os::nativePath(ctx->GetV(QStringLiteral("BinDir"))))
                              .filePath(QStringLiteral("report")))
                         .filePath(QStringLiteral("PROFESS1.LST"));
    // The business data module's lock warns by itself.
    Messaggi.Occupato.clear();
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");

    FrameProfessEdit1 = new TFrameProfessEdit1(this);
    FrameProfessEdit2 = new TFrameProfessEdit2(this);
    FrameProfessRicerche = new TFrameProfessRicerche(this);
    FrameProfessEdit1->Inizializza(ContabilitaAttiva);
    MontaFrame(FrameProfessEdit1, FrameProfessEdit2, FrameProfessRicerche);
    CostruisciPrestazioni();

    // Storing and cancelling go through this class's own Memorizza and AnnullaEdit, which add the
    // closing asked for by ChiudiAlTermine.
    PaginaRecord()->Collega({[this] { Nuovo(); }, [this] { Edita(); }, [this] { Elimina(); },
                             [this] { Memorizza(); }, [this] { AnnullaEdit(); }});
    TFrameProfessEdit1* v = FrameProfessEdit1;
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonStampa, &QPushButton::clicked, this, &TProfessForm::Stampa);
    Collega(v->ButtonPrestazioni, &QPushButton::clicked, this, [this] { VaiAPrestazioni(); });
    Collega(v->ButtonProfiloContab, &QPushButton::clicked, this,
            &TProfessForm::ProfiloContabilita);
    Collega(v->ButtonProfiloAgenda, &QPushButton::clicked, this, &TProfessForm::ProfiloAgenda);
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(v->ButtonRefresh, &QPushButton::clicked, this, [this] { Aggiorna(); });
    // The column is looked up at each click, and -1 covers both a missing query and a missing
    // CODICE. The search works on the current field, so the column has to be selected before it
    // starts.
    Collega(v->ButtonCodice, &QPushButton::clicked, this, [this] {
        core::TQorGrid* g = Griglia();
        const int c =
            QueryPrincipale() ? QueryPrincipale()->IndiceCampo(QStringLiteral("CODICE")) : -1;
        if (!g || c < 0)
            return;
        g->setFocus();
        g->SelezionaColonna(c);
        g->RicercaSuCampoCorrente();
    });
    TFrameProfessRicerche* r = FrameProfessRicerche;
    Collega(r->ButtonAttivaSelez, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSelez, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] {
        // With an empty list the key is empty: Scelto then keeps its earlier value, but the page
        // still goes back.
        CodiceCorrente = ChiaveGriglia();
        if (!CodiceCorrente.isEmpty())
            Scelto = CodiceCorrente;
        Ritorna();
    });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });

    resize(1100, 700);
    // The grid and the query are asked for after this call, and both are tested for null. The lock
    // callback keeps the data module pointer fetched at the top, so it doesn't look it up again.
    Avvia(
        QStringLiteral("PROFESS"), QStringLiteral("CODICE"),
        [dm](const QString& codice, bool blocca) { return dm->CheckLockProfess(codice, blocca); },
        kSituazioneGriglia, QStringLiteral("PROFESS"));
    if (Griglia()) {
        Griglia()->setObjectName(QStringLiteral("GridProfess"));
        Griglia()->ImpostaAspettoPredefinito({
            {QStringLiteral("CODICE"), QStringLiteral("Codice"), 6},
            {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 28},
            {QStringLiteral("TITOLO"), QStringLiteral("Titolo"), 8},
            {QStringLiteral("SPECIALITA"), QStringLiteral("Specialità"), 16},
            {QStringLiteral("ISCROM"), QStringLiteral("Iscr. O.M."), 10},
            {QStringLiteral("PI"), QStringLiteral("Partita IVA"), 11},
            {QStringLiteral("CF"), QStringLiteral("Codice fiscale"), 16},
            {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo"), 22},
            {QStringLiteral("CAP"), QStringLiteral("CAP"), 5},
            {QStringLiteral("CITTA"), QStringLiteral("Città"), 14},
            {QStringLiteral("PROVINCIA"), QStringLiteral("Prov."), 4},
            {QStringLiteral("TELEFONO"), QStringLiteral("Telefono"), 13},
            {QStringLiteral("TELCEL"), QStringLiteral("Cellulare"), 13},
        });
    }
    // Two signals are needed: a reload can replace the values while the same row stays current.
    // The direct call fills the frames the first time, since whatever was emitted before the
    // connections has been missed.
    if (QueryPrincipale()) {
        Collega(QueryPrincipale(), &core::TDataSet::CorrenteCambiata, this,
                &TProfessForm::MostraCorrente);
        Collega(QueryPrincipale(), &core::TDataSet::RigheCambiate, this,
                &TProfessForm::MostraCorrente);
        MostraCorrente();
    }
    // The class name is required: unqualified, the call would find this very method and recurse.
    TFinestraModulo::Inizializzazione();
    core::ImpostaIconaKestrum(this);
}

// Without a query the map is empty, and readers such as MostraCorrente get empty texts for the
// missing columns.
QVariantMap TProfessForm::RigaCorrente() const
{
    return QueryPrincipale() ? QueryPrincipale()->RigaComeMappa() : QVariantMap();
}

void TProfessForm::MostraCorrente()
{
    const QVariantMap riga = RigaCorrente();
    FrameProfessEdit1->Mostra(riga);
    FrameProfessRicerche->MostraCorrente(riga.value(QStringLiteral("CODICE")).toString(),
                                         riga.value(QStringLiteral("RAGSOC")).toString());
}

// ---------------------------------------------------------------------------------------------
// The opening protocol

void TProfessForm::DisabilitaRefresh()
{
    FrameProfessEdit1->DisabilitaRefresh();
}

// CodiceCorrente changes even when the professional is not found, but ChiudiAlTermine is set only
// after he is, so a failed opening leaves the closing behaviour alone.
bool TProfessForm::SettaPerEditazione(const QString& codice)
{
    CodiceCorrente = codice;
    if (!Posiziona(codice))
        return false;
    ChiudiAlTermine = true;
    Edita();
    return true;
}

// The commands are restricted before the positioning, so the window is in consultation even when
// the answer is false.
bool TProfessForm::SettaPerConsultazione(const QString& codice)
{
    ChiudiAlTermine = true;
    FrameProfessEdit1->SettaPerConsultazione();
    CodiceCorrente = codice;
    return Posiziona(codice);
}

// ---------------------------------------------------------------------------------------------
// The record cycle

QString TProfessForm::ChiaveNuova()
{
    // An empty return means that no record is to be created; each refusal below ends that way
    // after its own message, and a cancelled prompt ends so silently. A failed autoincrement is
    // not a refusal: the user is told and can still type a code.
    bool problema = false;
    QString codice = dati_->ProponiCodice(problema);
    if (problema)
        ui::prompts().information(QStringLiteral("Problemi nell'autoincremento codice"));
    if (!ui::prompts().input(QStringLiteral("Nuovo professionista"),
                             QStringLiteral("Inserisci codice"), codice))
        return {};
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Specificare un codice"));
        return {};
    }
    // Ten characters pass, eleven are refused.
    if (codice.size() > 10) {
        ui::prompts().warning(QStringLiteral("Attenzione: il codice professionista non deve "
                                             "superare i 10 caratteri di lunghezza"));
        return {};
    }
    // An early answer that reserves nothing: another operator may still take the code before the
    // record is stored, the case SpiegaErrore words.
    if (DataModuleKestrumF()->VerificaEsistenzaProfess(codice)) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: il codice inserito è già in uso per un altro professionista"));
        return {};
    }
    CodiceCorrente = codice;
    return codice;
}

QVariantMap TProfessForm::ValoriScheletro()
{
    QVariantMap valori;
    // Entries with a null spunta are skipped; the others name a column that starts at "0", so a
    // new record holds an explicit unticked value there.
    for (const core::TCampoProfess& c : core::kCampiProfess)
        if (c.spunta)
            valori.insert(QLatin1String(c.spunta), QStringLiteral("0"));
    return valori;
}

// The text received plays no part: the record engine's mode and its occupied-key flag decide. An
// empty answer means there is no special explanation.
QString TProfessForm::SpiegaErrore(const QString& errore)
{
    Q_UNUSED(errore);
    // Another operator stored or is storing the same code since the check.
    if (Motore()->Modalita() == TModalitaRecord::Consultazione && Motore()->ErroreChiaveOccupata())
        return QStringLiteral(
            "Attenzione: il codice inserito è già in uso per un altro professionista");
    return {};
}

// The base class's hook, given the row to edit; the overload taking a code belongs to the opening
// protocol.
void TProfessForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameProfessEdit2->SettaPerEditazione(riga);
}

bool TProfessForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameProfessEdit2->Memorizza(valori);
}

void TProfessForm::Memorizza()
{
    // Copied before the store, so that CodiceCorrente names the record being stored whatever the
    // outcome.
    CodiceCorrente = Motore()->ChiaveCorrente;
    // A failed store keeps the window open with the typed data, whereas AnnullaEdit closes without
    // asking for a result.
    if (Memorizzazione() && ChiudiAlTermine)
        close();
}

void TProfessForm::AnnullaEdit()
{
    Annulla();
    if (ChiudiAlTermine)
        close();
}

// The base class is asked first and its refusal is final. The price list raises a question only
// while its page is in front, modified and writable. Yes closes only if the store succeeds, No
// drops the changes, and any other answer keeps the window open.
bool TProfessForm::PuoChiudere()
{
    if (!core::TFinestraRecord::PuoChiudere())
        return false;
    if (PaginaPrestazioniAperta() && PrestazioniModificate() && !PrestazioniSolaLettura()) {
        switch (ui::prompts().yesNoCancel(
            QStringLiteral("Le prestazioni del professionista sono state modificate: "
                           "memorizzarle prima di chiudere?"))) {
        case ui::Answer::Yes:
            if (!MemorizzazionePrestazioni())
                return false;
            break;
        case ui::Answer::No:
            break;
        default:
            return false;
        }
    }
    return true;
}

// The list page is released before the base class does its own closing work; the pointer is null
// if the window was never fully built.
void TProfessForm::AllaChiusura()
{
    if (PaginaPrestaz_)
        PaginaPrestaz_->Rilascia();
    core::TFinestraRecord::AllaChiusura();
}

// ---------------------------------------------------------------------------------------------
// The professional print

void TProfessForm::Stampa()
{
    const QString codice = ChiaveGriglia();
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    CodiceCorrente = codice;
    core::TTabXForm* ctx = Contesto();
    // isHidden looks at the box's own state, so a tick left in a box that was hidden is ignored,
    // while a box that merely sits on a page not in front still counts.
    const bool editaReport = FrameProfessEdit1->CheckBoxEditRep->isChecked() &&
                             !FrameProfessEdit1->CheckBoxEditRep->isHidden();
    // Captures by reference, so it must be called before Stampa returns. dati_->Stampa hands it
    // the names of the work tables to put in the request.
    const auto invia = [&](const QString& testate, const QString& righe, QString& messaggio) {
        core::TRichiestaStampa r;
        r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
        r.NomeReport = PercorsoReport;
        r.TitoloStampa = editaReport ? QStringLiteral("Editazione stampa professionista")
                                     : QStringLiteral("Stampa professionista");
        r.PercorsoTemporaneo = ctx->GetV(QStringLiteral("TabTempDir"));
        r.NascondiOpzioniPrint = true;
        r.TabellaTestate = testate;
        r.TabellaRighe = righe;
        r.Azione = editaReport ? core::AzioneStampa::EditaReport : core::AzioneStampa::Anteprima;
        bool fatto = false;
        if (InviaRichiesta)
            fatto = InviaRichiesta(r.Testo(), messaggio);
        else
            fatto = core::StampaRichiesta(ctx->GetNumUser(), r.Testo(), messaggio);
        // Runs after editing the report whether or not the request succeeded.
        if (editaReport)
            core::TDataModuleKestrumF::PuliziaFileTemporaneiStampa(PercorsoReport);
        return fatto;
    };
    QString messaggio;
    // A failure with no message stays silent here.
    if (!dati_->Stampa(codice, invia, messaggio) && !messaggio.isEmpty())
        ui::prompts().error(messaggio);
}

// ChiaveNuova has already asked for a new record's code by now, so typing starts at the title.
QWidget* TProfessForm::CampoInizialeEdit() const
{
    return FrameProfessEdit2->Campi.value(QStringLiteral("TITOLO"));
}

} // namespace professionals
