/*
 * Runs the window that lists, edits and searches phrases, through a view frame, an edit frame and
 * a search frame placed in a common record window. The base class drives the record operations,
 * while the form supplies the hooks it needs: new key, values to save, starting box and button
 * states. Moving in the query refreshes the view and search frames together. The ricerca_ flag
 * marks a window opened to choose a phrase; saving, cancelling, returning and closing the search
 * then also deal with the modal result. The form owns its use of the data module through uso_.
 */
#include "documents/windows/frasi_form.h"

#include "core/archivio/codice_progressivo.h"
#include "core/grid/qor_grid.h"
#include "core/text/stringhe.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/pagina_record.h"
#include "documents/windows/dati_documenti.h"
#include "platform/ui/prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace documents {

using core::Collega;

namespace {

// Reads one column of the current row as text. A column the query lacks, or a query past its last
// row, gives an empty string, so the frames go blank without checks of their own.
QString Corrente(const core::TDataSet& q, const char* campo)
{
    const int i = q.IndiceCampo(QLatin1String(campo));
    if (i < 0 || q.Fine())
        return {};
    return q.ValoreIn(q.RigaCorrente(), i).toString();
}

} // namespace

TFrameFrasiEdit1::TFrameFrasiEdit1(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameFrasiEdit1_1"));
    auto* g = new QGridLayout(this);
    EditCodice = core::Campo("EditCodice", this, {.solaLettura = true});
    EditTitolo = core::Campo("EditTitolo", this, {.solaLettura = true});
    MemoFrase = core::Memo("MemoFrase", this, {.solaLettura = true});
    g->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Titolo"), this), 0, 2);
    g->addWidget(EditTitolo, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Frase"), this), 1, 0);
    g->addWidget(MemoFrase, 1, 1, 1, 3);
    auto* b = new QVBoxLayout;
    ButtonRicerche = core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", this);
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), "ButtonEdit", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    for (QPushButton* p : {ButtonRicerche, ButtonNuovo, ButtonElimina, ButtonEdit, ButtonChiudi})
        b->addWidget(p);
    b->addStretch(1);
    // The button column stands to the right of the fields and spans both grid rows, beside the
    // phrase as well as the code and title.
    g->addLayout(b, 0, 4, 2, 1);
}

// The texts come straight from the query's current row, so this has to be called again whenever
// that row moves or changes.
void TFrameFrasiEdit1::Mostra(const core::TDataSet& q)
{
    EditCodice->setText(Corrente(q, "CODICE"));
    EditTitolo->setText(Corrente(q, "TITOLO"));
    MemoFrase->setPlainText(Corrente(q, "MEMOFRASI"));
}

TFrameFrasiEdit2::TFrameFrasiEdit2(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameFrasiEdit2_1"));
    auto* g = new QGridLayout(this);
    EditCodice = core::Campo("EditCodice", this, {.solaLettura = true});
    EditTitolo = core::Campo("EditTitolo", this);
    // The limit holds for setText as well as for typing, so a title loaded from a record is also
    // held to ten characters.
    EditTitolo->setMaxLength(10);
    MemoFrase = core::Memo("MemoFrase", this);
    g->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(core::Didascalia(QStringLiteral("Titolo"), "ButtonTitolo", this, EditTitolo), 0,
                 2);
    g->addWidget(EditTitolo, 0, 3);
    g->addWidget(core::Didascalia(QStringLiteral("Frase"), "ButtonFrase", this, MemoFrase), 1, 0);
    g->addWidget(MemoFrase, 1, 1, 1, 3);
    auto* b = new QVBoxLayout;
    ButtonMemorizza = core::Pulsante(QStringLiteral("&Memorizza"), "ButtonMemorizza", this);
    ButtonAnnulla = core::Pulsante(QStringLiteral("&Annulla"), "ButtonAnnulla", this);
    b->addWidget(ButtonMemorizza);
    b->addWidget(ButtonAnnulla);
    b->addStretch(1);
    g->addLayout(b, 0, 4, 2, 1);
    QWidget::setTabOrder(EditTitolo, MemoFrase);
}

// The code box is read-only, so the key of a new record arrives from the caller. Title and phrase
// are emptied to drop what the previous edit left there.
void TFrameFrasiEdit2::SettaPerInserimento(const QString& codice)
{
    EditCodice->setText(codice);
    EditTitolo->clear();
    MemoFrase->clear();
}

// Works from a copy of the row in a map, not from the query, so moving in the grid does not alter
// what is being edited. A key the map lacks gives an empty box.
void TFrameFrasiEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    EditCodice->setText(riga.value(QStringLiteral("CODICE")).toString());
    EditTitolo->setText(riga.value(QStringLiteral("TITOLO")).toString());
    MemoFrase->setPlainText(riga.value(QStringLiteral("MEMOFRASI")).toString());
}

TFrameFrasiRicerche::TFrameFrasiRicerche(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameFrasiRicerche1"));
    auto* g = new QGridLayout(this);
    EditCodice = core::Campo("EditCodice", this);
    EditTitolo = core::Campo("EditTitolo", this);
    EditFrase = core::Campo("EditFrase", this);
    // The boxes ending in 2 show the current record next to the criteria and are read-only; they
    // take no part in the search.
    EditCodice2 = core::Campo("EditCodice2", this, {.solaLettura = true});
    EditTitolo2 = core::Campo("EditTitolo2", this, {.solaLettura = true});
    MemoFrase2 = core::Memo("MemoFrase2", this, {.solaLettura = true, .altezzaMassima = 60});
    g->addWidget(core::Didascalia(QStringLiteral("Codice"), "ButtonCodice", this, EditCodice), 0,
                 0);
    g->addWidget(EditCodice, 0, 1);
    g->addWidget(core::Didascalia(QStringLiteral("Titolo"), "ButtonTitolo", this, EditTitolo), 0,
                 2);
    g->addWidget(EditTitolo, 0, 3);
    g->addWidget(core::Didascalia(QStringLiteral("Frase"), "ButtonFrase", this, EditFrase), 0, 4);
    g->addWidget(EditFrase, 0, 5);
    g->addWidget(EditCodice2, 1, 1);
    g->addWidget(EditTitolo2, 1, 3);
    g->addWidget(MemoFrase2, 1, 5);
    auto* b = new QVBoxLayout;
    ButtonAttivaSel = core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSel", this);
    ButtonAnnullaSel = core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSel", this);
    ButtonRitorna = core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    for (QPushButton* p : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->addWidget(p);
    g->addLayout(b, 0, 6, 2, 1);
    // Enter in a search field runs the search.
    for (QLineEdit* e : {EditCodice, EditTitolo, EditFrase})
        Collega(e, &QLineEdit::returnPressed, this, [this] { ButtonAttivaSel->click(); });
}

void TFrameFrasiRicerche::Mostra(const core::TDataSet& q)
{
    EditCodice2->setText(Corrente(q, "CODICE"));
    EditTitolo2->setText(Corrente(q, "TITOLO"));
    MemoFrase2->setPlainText(Corrente(q, "MEMOFRASI"));
}

// Empties the three criteria; the boxes showing the current record are left as they are.
void TFrameFrasiRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditTitolo->clear();
    EditFrase->clear();
}

void TFrameFrasiRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                      QHash<QString, QVariant>& valori,
                                                      QString& sommario)
{
    // A code that is no number is emptied, as if never typed.
    if (!AggiungiCriteriFrasi(EditCodice->text().trimmed(), EditTitolo->text().trimmed(),
                              EditFrase->text().trimmed(), sql, valori, sommario))
        EditCodice->clear();
}

// ---------------------------------------------------------------------------------------------
// Window

TFrasiForm* TFrasiForm::CreaConSessione(QWidget* owner, core::TCellaContesto* cella)
{
    // Creates a data module use of its own from the context cell. Ownership moves into the form,
    // so the use lasts as long as the window.
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(cella);
    return new TFrasiForm(owner, cella, std::move(uso));
}

// Opens the window on the data module use of another holder instead of starting from a context
// cell.
TFrasiForm* TFrasiForm::CreaConDataModule(QWidget* owner,
                                          const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // The cell is read before the call because uso is moved in the same argument list, where the
    // order of evaluation is not fixed and uso could already be empty.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TFrasiForm(owner, cella, std::move(uso));
}

TFrasiForm::TFrasiForm(QWidget* owner, core::TCellaContesto* cella,
                       std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("FrasiForm"));
    Notebook->setObjectName(QStringLiteral("NotebookFrasi"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookFrasiEdit"));
    PanelGridPrincipale->setObjectName(QStringLiteral("PanelFrasiGridPagina1"));
    PanelGridRicerche->setObjectName(QStringLiteral("PanelFrasiGridRicerche"));
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");

    // The context can be null. The title then shows blanks for user and company, and the check
    // further down stops before any data is opened.
    core::TTabXForm* c = Contesto();
    setWindowTitle(QStringLiteral("Gestione Frasi - Utente: ") +
                   (c ? c->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (c ? c->Ditta : QString()));
    auto* v = FrameFrasiEdit1_1 = new TFrameFrasiEdit1(this);
    auto* e = FrameFrasiEdit2_1 = new TFrameFrasiEdit2(this);
    auto* r = FrameFrasiRicerche1 = new TFrameFrasiRicerche(this);
    MontaFrame(v, e, r);

    using F = TFrasiForm;
    // The five handlers go by position: new, edit, delete, save, cancel. Save and cancel pass
    // through the form's own methods and not straight to the base, so that they can also close a
    // window opened for choosing.
    PaginaRecord()->Collega({[this] { Nuovo(); }, [this] { Edita(); }, [this] { Elimina(); },
                             [this] { MemorizzaFrase(); }, [this] { AnnullaFrase(); }});
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { Ricerche(); });
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, &F::RitornaRicerche);
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, &F::ChiudiRicercheFrasi);

    resize(900, 600);
    // Without a context or data module the window stays built and sized but opens no query.
    if (!c || !uso_->DataModule())
        return;
    // Gives the base the table, its key column and the record lock. The callback fetches the data
    // module at each call, and a missing one counts as a refused lock.
    Avvia(
        QStringLiteral("FRASI"), QStringLiteral("CODICE"),
        [this](const QString& codice, bool blocca) {
            core::TDataModuleKestrumF* d = uso_->DataModule();
            return d && d->CheckLockFrasi(codice, blocca);
        },
        kSituazioneGriglia, QStringLiteral("FRASI"));
    // The query and grid are taken after Avvia, which sets them up. The query is tested before
    // use, as MostraCorrente dereferences it.
    QueryFrasi = QueryPrincipale();
    GridFrasi = Griglia();
    if (QueryFrasi) {
        QueryFrasi->setObjectName(QStringLiteral("QueryFrasi"));
        GridFrasi->setObjectName(QStringLiteral("GridFrasi"));
        // The phrase gets the room: the code and the title are short.
        GridFrasi->ImpostaAspettoPredefinito(
            {{QStringLiteral("CODICE"), QStringLiteral("Codice"), 6,
              core::TFormatoColonna::Numero},
             {QStringLiteral("TITOLO"), QStringLiteral("Titolo"), 12},
             {QStringLiteral("MEMOFRASI"), QStringLiteral("Frase"), 70}});
        // Both signals are needed: one follows a move to another row, the other a change in the
        // rows themselves. They are connected after the start, so the first display is made by
        // hand.
        Collega(QueryFrasi, &core::TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryFrasi, &core::TDataSet::RigheCambiate, this, &F::MostraCorrente);
        MostraCorrente();
    }
    Inizializzazione();
}

// Defined here, where the type held by uso_ is complete, as unique_ptr requires in order to delete
// it.
TFrasiForm::~TFrasiForm() = default;

// Requires QueryFrasi to be set. Both frames are refreshed together, so switching between view and
// search shows the same record.
void TFrasiForm::MostraCorrente()
{
    FrameFrasiEdit1_1->Mostra(*QueryFrasi);
    FrameFrasiRicerche1->Mostra(*QueryFrasi);
}

// Turns the window into one for choosing a phrase. The flag changes what return, close, save and
// cancel do afterwards, so this belongs before the user starts working.
void TFrasiForm::SettaPerRicerca()
{
    ricerca_ = true;
    SettaPagina(1);
}

QString TFrasiForm::ChiaveNuova()
{
    // The highest code read as a number: 10 follows 9.
    return core::ProssimoCodice(Contesto()->IBDatabase1, QStringLiteral("FRASI"),
                                QStringLiteral("CODICE"));
}

void TFrasiForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameFrasiEdit2_1->SettaPerEditazione(riga);
}

// Editing starts at the title, because the code box is read-only.
QWidget* TFrasiForm::CampoInizialeEdit() const
{
    return FrameFrasiEdit2_1->EditTitolo;
}

// Makes no checks and always returns true. The key is not among the values, and both texts pass
// through ConAccentoAcuto before they are stored.
bool TFrasiForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    valori = {
        {QStringLiteral("TITOLO"), core::ConAccentoAcuto(FrameFrasiEdit2_1->EditTitolo->text())},
        {QStringLiteral("MEMOFRASI"),
         core::ConAccentoAcuto(FrameFrasiEdit2_1->MemoFrase->toPlainText())}};
    return true;
}

// A failed save returns false before the modal result is touched, so the user stays on the record.
// The choice is dealt with after a successful save.
bool TFrasiForm::MemorizzaFrase()
{
    if (!Memorizzazione())
        return false;
    AnnullaScelta(*this, ricerca_, RisultatoModale);
    return true;
}

// The edit is undone first, then the choosing mode is dealt with, so the window does not finish
// with an edit still open.
void TFrasiForm::AnnullaFrase()
{
    Annulla();
    AnnullaScelta(*this, ricerca_, RisultatoModale);
}

// When choosing, this button hands back the choice through the modal result; otherwise it is the
// base window's ordinary return.
void TFrasiForm::RitornaRicerche()
{
    if (ricerca_)
        RitornaScelta(*this, RisultatoModale);
    else
        Ritorna();
}

// AnnullaScelta answers true when it has dealt with the closing itself. The ordinary closing of
// the search follows only when it answers false.
void TFrasiForm::ChiudiRicercheFrasi()
{
    if (AnnullaScelta(*this, ricerca_, RisultatoModale))
        return;
    ChiudiRicerche();
}

// findChildren searches nested widgets too, so a push button added to the frame later is covered
// without a list to maintain. Text boxes are not affected.
void TFrasiForm::AbilitaVista(bool abilita)
{
    for (QPushButton* b : FrameFrasiEdit1_1->findChildren<QPushButton*>())
        b->setEnabled(abilita);
}

void TFrasiForm::AbilitaEdit(bool abilita)
{
    for (QPushButton* b : FrameFrasiEdit2_1->findChildren<QPushButton*>())
        b->setEnabled(abilita);
}

// Disabling the search button also stops Enter in the criteria boxes, since that key works by
// clicking it.
void TFrasiForm::AbilitaRicerche(bool abilita)
{
    for (QPushButton* b : FrameFrasiRicerche1->findChildren<QPushButton*>())
        b->setEnabled(abilita);
}

} // namespace documents
