/*
 * Drives the register window: it builds the view, edit and search frames, binds their buttons to
 * commands and feeds them from the main query. The row current in that query flows to the view and
 * search frames through MostraCorrente; on an edit the row goes into the edit frame, whose checks
 * and values come back through ValoriDaMemorizzare. Creating, locking and storing a record go
 * through the record engine of the base window, while this code supplies the codes, the messages
 * and the lookups. CodiceCorrente carries the code of the report in hand between these steps.
 * Inizializzazione must have run to its end before the other methods are used, since they reach
 * the frames and dati_ without testing them.
 */
#include "reports/referti_form.h"

#include "clients/clienti/clienti_form.h"
#include "core/grid/colonne_predefinite.h"
#include "core/grid/qor_grid.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "core/ui/edit_data.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/pagina_record.h"
#include "documents/windows/fatture_form.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "professionals/aperture_professionisti.h"
#include "reports/dati_referti.h"
#include "reports/frame_referti.h"
#include "reports/st_referti_form.h"

#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

using core::Collega;
using core::TModalitaRecord;

namespace reports {

namespace {

// Attempts at a new code while other operators keep taking the one proposed.
constexpr int kTentativiCodice = 50;

// Default look of the grid, handed over once the grid exists. The first string of each entry is
// the column name in the query's rows, the second the Italian heading the user reads.
core::TAspettoPredefinito AspettoReferti()
{
    using core::TFormatoColonna;
    return {
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 7, TFormatoColonna::Numero},
        {QStringLiteral("DATA"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("CODICEPAZIENTE"), QStringLiteral("Paziente"), 10},
        {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Professionista"), 10},
        {QStringLiteral("IDFATTURA"), QStringLiteral("ID Fattura"), 8, TFormatoColonna::Numero},
        {QStringLiteral("PRESTAZIONE"), QStringLiteral("Prestazione"), 30},
        {QStringLiteral("TESTO"), QStringLiteral("Referto"), 40},
    };
}

} // namespace

TRefertiForm* TRefertiForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // The cell is fetched in its own statement because uso is moved in the next one: with both in
    // one argument list, the order of evaluation could leave uso null before it is dereferenced.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TRefertiForm(owner, cella, std::move(uso));
}

// The base receives the cell that uso provides, and uso_ then keeps that object for the life of
// the window. The body must read uso_, since the parameter is null after the move.
TRefertiForm::TRefertiForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("RefertiForm"));
    PossiedeDataModule = uso_->Proprietario();
    Inizializzazione();
}

TRefertiForm::~TRefertiForm() = default;

// Builds the window in a fixed order: data object, frames, connections, then Avvia with the query
// and grid. Without a context or a data module it returns at once, leaving dati_ and the frames
// uncreated.
void TRefertiForm::Inizializzazione()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    if (!ctx || !dm)
        return;
    // Created before the frames, which are given the raw pointer and do not own it.
    dati_ = std::make_unique<TDatiReferti>(*ctx);
    setWindowTitle(QStringLiteral("Gestione referti - Utente: ") + ctx->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + ctx->Ditta);
    Notebook->setObjectName(QStringLiteral("NotebookReferti"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookRefertiEdit"));
    PanelGridPrincipale->setObjectName(QStringLiteral("PanelRefertiGridPagina1"));
    PanelGridRicerche->setObjectName(QStringLiteral("PanelRefertiGridRicerche"));
    // The business data module's lock warns by itself.
    Messaggi.Occupato.clear();
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");

    auto* v = FrameRefertiEdit1_1 = new TFrameRefertiEdit1(this);
    auto* e = FrameRefertiEdit2_1 = new TFrameRefertiEdit2(this);
    auto* r = FrameRefertiRicerche1 = new TFrameRefertiRicerche(this);
    v->Inizializza(dati_.get());
    e->Inizializza(dati_.get());
    r->Inizializza(dati_.get());
    MontaFrame(v, e, r);

    PaginaRecord()->Collega({[this] { NuovoReferto(); }, [this] { Edita(); },
                             [this] { Elimina(); },
                             [this] {
                                 // The code is taken from the engine's current key before storing,
                                 // so CodiceCorrente names the record being edited even if another
                                 // value was left there.
                                 CodiceCorrente = Motore()->ChiaveCorrente;
                                 Memorizzazione();
                             },
                             [this] { Annulla(); }});
    using F = TRefertiForm;
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonVisualizza, &QPushButton::clicked, this, &F::Visualizza);
    Collega(v->ButtonStampa, &QPushButton::clicked, this, &F::Stampa);
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(v->ButtonAggiorna, &QPushButton::clicked, this, [this] { Aggiorna(); });
    Collega(v->ButtonConsultaCliente, &QPushButton::clicked, this, &F::ConsultaCliente);
    Collega(v->ButtonConsultaProfessionista, &QPushButton::clicked, this,
            &F::ConsultaProfessionista);
    // The series goes along with the ID so that the list is not positioned on a quote's number.
    // The choice is set through ImpostaFattura, not as plain text: if the report was loaded with
    // quote 120 and the user picks invoice 120, the text is the same but the series must still
    // become 0. An empty result leaves the field alone.
    Collega(e->ButtonCodiceFattura, &QPushButton::clicked, this, [this, e] {
        const QString id = CercaFattura(e->Campi.EditIDFattura->text(), e->Serie());
        if (!id.isEmpty())
            e->ImpostaFattura(id);
    });
    Collega(e->ButtonCodiceCliente, &QPushButton::clicked, this,
            [this, e] { CercaCliente(e->Campi.EditCodiceCliente); });
    Collega(e->ButtonCodiceProfessionista, &QPushButton::clicked, this,
            [this, e] { CercaProfessionista(e->Campi.EditCodiceProfessionista); });
    Collega(e->ButtonEditaCliente, &QPushButton::clicked, this, &F::EditaCliente);
    Collega(e->ButtonEditaProfessionista, &QPushButton::clicked, this, &F::EditaProfessionista);
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    // The key is read from the grid before Ritorna, so the row chosen in the search is the one
    // CodiceCorrente names on the way back.
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] {
        CodiceCorrente = ChiaveGriglia();
        Ritorna();
    });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });
    // A search criterion has no loaded document behind it, so its ID is passed with series 0 and
    // the list may stand on it.
    Collega(r->ButtonIDFattura, &QPushButton::clicked, this, [this, r] {
        const QString id = CercaFattura(r->EditIDFattura->text(), 0);
        if (id.isEmpty())
            return;
        r->EditIDFattura->setFocus(Qt::OtherFocusReason);
        r->EditIDFattura->setText(id);
    });
    Collega(r->ButtonCodicePaziente, &QPushButton::clicked, this,
            [this, r] { CercaCliente(r->EditCodicePaziente); });
    Collega(r->ButtonCodiceProfess, &QPushButton::clicked, this,
            [this, r] { CercaProfessionista(r->EditCodiceProfess); });
    r->Invio = [this] { AttivaSel(); };

    resize(1100, 720);
    core::TEventiRecord eventi;
    // Started after the frames are mounted and the messages set. The lambda keeps dm as a plain
    // pointer, so the data module must outlive the lock checks; uso_ holds its use for that long.
    Avvia(
        QStringLiteral("REFERTI"), QStringLiteral("CODICE"),
        [dm](const QString& codice, bool blocca) { return dm->CheckLockReferti(codice, blocca); },
        kSituazioneGriglia, QStringLiteral("REFERTI"), std::move(eventi));
    // Asked for only after Avvia; either may be null, hence the tests below.
    QueryReferti = QueryPrincipale();
    GridReferti = Griglia();
    if (GridReferti) {
        GridReferti->setObjectName(QStringLiteral("GridReferti"));
        GridReferti->ImpostaAspettoPredefinito(AspettoReferti());
    }
    if (QueryReferti) {
        QueryReferti->setObjectName(QStringLiteral("QueryReferti"));
        // Both signals are needed: a reload can change the values of a row without making another
        // one current. The direct call below fills the frames with the row already current before
        // the connections existed.
        Collega(QueryReferti, &core::TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryReferti, &core::TDataSet::RigheCambiate, this, &F::MostraCorrente);
        MostraCorrente();
    }
    TFinestraModulo::Inizializzazione();
    core::ImpostaIconaKestrum(this);
}

// With no query the map is empty, which the frames take as no row.
QVariantMap TRefertiForm::RigaCorrente() const
{
    return QueryReferti ? QueryReferti->RigaComeMappa() : QVariantMap();
}

void TRefertiForm::MostraCorrente()
{
    const QVariantMap riga = RigaCorrente();
    FrameRefertiEdit1_1->Mostra(riga);
    FrameRefertiRicerche1->MostraCorrente(riga);
}

// ---------------------------------------------------------------------------------------------
// The record cycle

QString TRefertiForm::NuovoCodiceReferti()
{
    return dati_->NuovoCodiceReferti();
}

QString TRefertiForm::ChiaveNuova()
{
    return NuovoCodiceReferti();
}

// The engine must have accepted the new code before the edit frame is prepared and the window
// enters insertion mode; on failure neither is touched.
void TRefertiForm::NuovoReferto()
{
    // Another operator may store, or be storing, the code proposed: the next one is tried,
    // above every code tried already (a row not yet committed is not seen by the proposal).
    qint64 ultimo = 0;
    for (int tentativo = 0; tentativo < kTentativiCodice; ++tentativo) {
        // If 12 is proposed and found taken, ultimo is 12; a second proposal of 12 then gives
        // max(12, 13) = 13, while a proposal of 20 would be used as it is. Text that is not a
        // number counts as 0, so the first attempt would use 1.
        const qint64 numero = std::max(NuovoCodiceReferti().toLongLong(), ultimo + 1);
        ultimo = numero;
        const QString codice = QString::number(numero);
        if (Motore()->Nuovo(codice, {}) == core::TEsitoRecord::Fatto) {
            CodiceCorrente = codice;
            SettaPerInserimento(codice);
            SettaggioInterfaccia(TModalitaRecord::Inserimento);
            return;
        }
        // Only a taken key is worth another attempt. Any other failure leaves the loop at once and
        // ends in the same error box as running out of attempts.
        if (!Motore()->ErroreChiaveOccupata())
            break;
    }
    ui::prompts().error(Messaggi.ErroreNuovo);
}

void TRefertiForm::SettaPerEditazione(const QVariantMap& riga)
{
    CodiceCorrente = riga.value(QStringLiteral("CODICE")).toString();
    FrameRefertiEdit2_1->SettaPerEditazione(riga);
}

// False means that a check failed; the frame has already warned and placed the focus, so nothing
// is said here.
bool TRefertiForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameRefertiEdit2_1->Memorizza(valori);
}

void TRefertiForm::AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                               QString& sommario)
{
    FrameRefertiRicerche1->AggiungiSQLCriteriDiRicerca(sql, valori, sommario, dati_->ConSerie());
}

// ---------------------------------------------------------------------------------------------
// A report from a document

bool TRefertiForm::GeneraRefertoDaFattura(const QString& id, int serie)
{
    // Both failures, a database error and an empty code for a document not found, show a box and
    // return false with CodiceCorrente unchanged. Only a code actually obtained is made current
    // and reopened.
    QString codice;
    try {
        codice = dati_->GeneraDaDocumento(id, serie);
    } catch (const db::Error&) {
        ui::prompts().error(QStringLiteral("Errore interno durante l'inserimento del referto"));
        return false;
    }
    if (codice.isEmpty()) {
        ui::prompts().error(QStringLiteral("Impossibile trovare la fattura con ID ") + id);
        return false;
    }
    CodiceCorrente = codice;
    Riapri(codice);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The print

std::unique_ptr<TStRefertiForm> TRefertiForm::FinestraStampa()
{
    // Built for the report selected in the grid, so callers first make sure there is one. The
    // caller owns the window although it has this form as parent: Qt detaches a child that is
    // deleted first. PreparaStampa, when set, acts on it before it is shown or printed.
    std::unique_ptr<TStRefertiForm> f(
        TStRefertiForm::CreaPerReferto(this, ChiaveGriglia(), *Contesto()));
    if (PreparaStampa)
        PreparaStampa(*f);
    return f;
}

void TRefertiForm::Visualizza()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().information(QStringLiteral("Nessun record selezionato"));
        return;
    }
    std::unique_ptr<TStRefertiForm> f = FinestraStampa();
    f->exec();
}

// Prints after a confirmation without running the print window as a dialog, unlike Visualizza.
// EliminaTabelle comes last, once Esegui has returned.
void TRefertiForm::Stampa()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().information(QStringLiteral("Nessun record selezionato"));
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Stampare il referto?")))
        return;
    std::unique_ptr<TStRefertiForm> f = FinestraStampa();
    f->Esegui(core::AzioneStampa::Stampa);
    f->EliminaTabelle();
}

// ---------------------------------------------------------------------------------------------
// Patients, professionals and documents

void TRefertiForm::ConsultaCliente()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    // The code comes from the view frame, which follows the current row, so an empty field means
    // the report has no patient.
    const QString codice = FrameRefertiEdit1_1->Campi.EditCodiceCliente->text();
    if (codice.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Nessun cliente specificato. Per inserire un cliente premere Edit"));
        return;
    }
    // The patients' window works on this form's data module through uso_, so it has to end first;
    // waiting for its closure within this scope ensures that.
    std::unique_ptr<clients::TClientiForm> f(
        clients::TClientiForm::CreaConDataModule(this, uso_.get()));
    if (!f->SettaPerConsultazione(codice)) {
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
        return;
    }
    core::MostraEAttendiChiusura(f.get());
}

void TRefertiForm::ConsultaProfessionista()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    const QString codice = FrameRefertiEdit1_1->Campi.EditCodiceProfessionista->text();
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Nessun professionista specificato. Per inserire un professionista premere Edit"));
        return;
    }
    // The handling of a code that does not exist is left to the called function, whereas
    // ConsultaCliente warns by itself.
    professionals::ApriProfessionistaInConsultazione(this, uso_.get(), codice);
}

// Returns the ID of the chosen invoice, or an empty string when the user gives up. With text 120,
// series 0 opens the list on 120; any other series opens it with no position.
QString TRefertiForm::CercaFattura(const QString& testo, int serie)
{
    // The list shows invoices: it stands on the field's document only when that is one (a
    // quote's ID names another patient's invoice there).
    const QString posizione = serie == 0 ? testo : QString();
    // When set, this function replaces the whole window and its answer is returned as it is.
    if (ScegliFattura)
        return ScegliFattura(posizione);
    std::unique_ptr<documents::TFattureForm> f(
        documents::TFattureForm::CreaConDataModule(this, 0, uso_.get()));
    f->SettaPerRicerca(posizione);
    core::MostraEAttendiChiusura(f.get());
    // Both the Ok result and a live query are required. The ID is copied into a string before f,
    // and the query with it, is destroyed.
    if (f->RisultatoModale == documents::TFattureForm::TRisultato::Ok && f->QueryFatture)
        return f->QueryFatture->Valore(QStringLiteral("ID")).toString();
    return {};
}

// Shared end of the code lookups. The answer may hold several parts separated by semicolons and
// only the first is the code: "45;ABC" gives "45", and an answer without a semicolon is taken
// whole. An empty one leaves field and focus as they were.
void TRefertiForm::Cerca(QLineEdit* campo, const core::TRichiestaQor& r)
{
    core::TTabXForm* ctx = Contesto();
    const QString scelto =
        core::ChiamaRicercaQor(ctx->GetNumUser(), static_cast<quintptr>(winId()), r.Testo(),
                               core::TAvvisiKolfen::Silenzioso)
            .section(QLatin1Char(';'), 0, 0);
    if (scelto.isEmpty())
        return;
    campo->setFocus(Qt::OtherFocusReason);
    campo->setText(scelto);
}

void TRefertiForm::CercaCliente(QLineEdit* campo)
{
    // Apostrophes become acute accents, the form in which the edit frame stores its codes, so that
    // the list is positioned on the same spelling.
    const QString codice = core::ConAccentoAcuto(campo->text());
    Cerca(campo, core::RichiestaClienti({kCodiceProgetto, 0, 0}, codice));
}

void TRefertiForm::CercaProfessionista(QLineEdit* campo)
{
    core::TRichiestaQor r = core::RichiestaProfessionisti({kCodiceProgetto, 61, 62}, {});
    // The professionals' list is always told where to stand, an empty field included.
    r.PosizionaCampo = {{QStringLiteral("CODICE"), core::ConAccentoAcuto(campo->text())}};
    Cerca(campo, r);
}

void TRefertiForm::EditaCliente()
{
    QLineEdit* campo = FrameRefertiEdit2_1->Campi.EditCodiceCliente;
    const QString codice = campo->text();
    std::unique_ptr<clients::TClientiForm> f(
        clients::TClientiForm::CreaConParametri(this, uso_->CellaContesto()));
    f->AbilitaRitorno(true);
    f->DisabilitaRefresh();
    // An empty field opens the window without a position. An unknown code only warns: the window
    // still opens, so the user can choose or enter another patient.
    if (!codice.isEmpty() && !f->SettaPerEditazione(codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
    core::MostraEAttendiChiusura(f.get());
    if (f->Risultato() != clients::TClientiForm::TRisultato::Ok || !f->QueryClienti())
        return;
    // The code is copied out while the query is alive; the window is then destroyed before the
    // field is touched.
    const QString scelto = f->QueryClienti()->Valore(QStringLiteral("CODICE")).toString();
    f.reset();
    // Emptied first because a QLineEdit given the text it already holds emits no textChanged. If
    // patient 45 was edited and chosen again, setting 45 alone would leave the old name and
    // address beside the code.
    FrameRefertiEdit2_1->Imposta(campo, QString());
    FrameRefertiEdit2_1->Imposta(campo, scelto);
}

void TRefertiForm::EditaProfessionista()
{
    QLineEdit* campo = FrameRefertiEdit2_1->Campi.EditCodiceProfessionista;
    // An empty answer means nothing was chosen and the field keeps its code. Otherwise it is
    // emptied and refilled, as for the patient, so that changed details are decoded again under
    // the same code.
    const QString scelto =
        professionals::ApriProfessionistaInModifica(this, uso_->CellaContesto(), campo->text());
    if (scelto.isEmpty())
        return;
    FrameRefertiEdit2_1->Imposta(campo, QString());
    FrameRefertiEdit2_1->Imposta(campo, scelto);
}

// Editing starts on the date, since the report's code is already assigned by then, on insertion
// too.
QWidget* TRefertiForm::CampoInizialeEdit() const
{
    return FrameRefertiEdit2_1->EditDataReferto;
}

} // namespace reports
