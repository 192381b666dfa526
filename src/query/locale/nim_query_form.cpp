/*
 * Builds and drives a dialog that edits a query definition, runs it through the local engine and
 * shows the answer, either as a grid or as one record turned into name and value rows. The
 * definition model holds the rows being edited; the engine holds the answer, which the grid models
 * read through a bare pointer, so engine, models and views depend on a strict order of creation
 * and release. An opener sets the public fields between construction and the first show, since the
 * show event is what reads them and may start a run at once. A run keeps handling the window's
 * events, so a busy flag turns closing into a request to stop. At the end, two ways of opening the
 * dialog are registered with the core.
 */
#include "query/locale/nim_query_form.h"

#include "core/errori/guardia.h"
#include "core/files/tabelle_locali.h"
#include "core/grid/strumento_query_locale.h"
#include "core/text/importi.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "query/finestre/comandi_definizione.h"
#include "query/finestre/dialoghi_tabelle.h"
#include "query/finestre/modello_definizione.h"
#include "query/finestre/storico_comune.h"
#include "query/finestre/storico_query.h"
#include "query/locale/affianca_query.h"
#include "query/locale/aggiungi_tabella.h"
#include "query/locale/campi_visibili.h"
#include "query/locale/motore_locale.h"
#include "query/locale/risposta_locale.h"
#include "query/modello/operazioni.h"
#include "query/stampa/stampa_query.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace query {

namespace {

// Column names of the one-record table: headerData shows them as headings, and RECTMP is written
// with the same names as its fields.
const QString kUnRecordNome = QStringLiteral("NomeCampo");
const QString kUnRecordDato = QStringLiteral("Dato");

} // namespace

// --- the answer's model -------------------------------------------------------------------------

TModelloRispostaLocale::TModelloRispostaLocale(QObject* parent) : QAbstractTableModel(parent) {}

// Keeps the pointer and copies nothing, so the answer must stay alive until another one, or null,
// is set. The reset pair makes the views count rows and columns anew, which is needed even when
// the same object comes back with new contents.
void TModelloRispostaLocale::Imposta(const localsql::Answer* r)
{
    beginResetModel();
    r_ = r;
    endResetModel();
}

// A valid parent gives 0 because the cells of a table have no children; without an answer the
// table is empty.
int TModelloRispostaLocale::rowCount(const QModelIndex& p) const
{
    return p.isValid() || !r_ ? 0 : static_cast<int>(r_->rows.size());
}

int TModelloRispostaLocale::columnCount(const QModelIndex& p) const
{
    return p.isValid() || !r_ ? 0 : static_cast<int>(r_->columns.size());
}

// Null gives an empty text, never a zero. Currency is written with two fixed decimals, Number with
// up to ten and no trailing zeros (2.5 needs one, 3 needs none). Memos are squeezed onto one line,
// line breaks and runs of blanks becoming single blanks, so that they fit a grid row.
QString TModelloRispostaLocale::Testo(const QVariant& v, localtables::FieldType tipo)
{
    if (v.isNull())
        return {};
    if (tipo == localtables::FieldType::Currency)
        return core::FormattaNumero(v.toDouble(), QStringLiteral(",0.00"));
    if (tipo == localtables::FieldType::Number)
        return core::FormattaNumero(v.toDouble(), QStringLiteral("0.##########"));
    if (tipo == localtables::FieldType::Memo || tipo == localtables::FieldType::FmtMemo)
        return v.toString().simplified();
    return core::TestoCampoLocale(v, tipo);
}

QVariant TModelloRispostaLocale::data(const QModelIndex& i, int role) const
{
    // Also covers an index kept from an earlier, longer answer: a row past the end gives no value
    // instead of reading beyond the list.
    if (!r_ || !i.isValid() || i.row() >= r_->rows.size())
        return {};
    const localsql::Column& c = r_->columns[i.column()];
    if (role == Qt::DisplayRole) {
        const auto& riga = r_->rows[i.row()];
        // A row may hold fewer values than there are columns; the missing ones show as blank.
        if (i.column() >= riga.size())
            return QString();
        // Digit grouping (F5) on float fields only.
        const int gruppo = TipoRaggruppamento ? TipoRaggruppamento(i.column()) : 0;
        if (c.type == localtables::FieldType::Number && !riga[i.column()].isNull() && gruppo > 0)
            return gruppo == 1 ? core::FormattaImportoDecimali(riga[i.column()].toDouble())
                               : core::FormattaImportoIntero(riga[i.column()].toDouble());
        return Testo(riga[i.column()], c.type);
    }
    if (role == Qt::TextAlignmentRole) {
        using localtables::FieldType;
        // Numeric types are set to the right so that their digits line up; the list must grow with
        // any new numeric type, or its columns fall to the left.
        switch (c.type) {
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Number:
        case FieldType::Currency:
        case FieldType::BCD:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant TModelloRispostaLocale::headerData(int s, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headings count from 1, so row 0 of the answer is headed 1.
    if (o == Qt::Vertical)
        return s + 1;
    return r_ && s < r_->columns.size() ? r_->columns[s].name : QVariant();
}

// --- the window ---------------------------------------------------------------------------------

TNimQueryForm::TNimQueryForm(QWidget* owner, const QString& cartellaTabella,
                             const QString& tabella, const QString& cartellaLavoro,
                             const QString& cartellaBin, const QString& ditta)
    : TConGuardia<QDialog>(owner), cartellaTabella_(os::nativePath(cartellaTabella)),
      tabella_(tabella), lavoro_(os::nativePath(cartellaLavoro)), bin_(cartellaBin), ditta_(ditta)
{
    setObjectName(QStringLiteral("NimQueryForm"));
    setWindowTitle(QStringLiteral("Query - Ditta: ") + ditta);
    resize(640, 474);
    // The work area comes before Costruisci, which creates the engine on it and writes the first
    // INTTMP there.
    area_ = std::make_unique<TAreaLavoroLocale>(lavoro_);
    Costruisci();
}

TNimQueryForm::~TNimQueryForm()
{
    // The grids outlive this body (they go with the dialog): they must not read answers that
    // are gone when the dialog hides them.
    modelloRisposta_->Imposta(nullptr);
    modelloUnRecord_->Imposta(nullptr);
    // The engine was built on the work area, so it is released before it, and the data sets go
    // ahead of both.
    dsRisposta_.reset();
    dsUnRecord_.reset();
    motore_.reset();
    area_.reset();
}

const localsql::Answer& TNimQueryForm::TabRispTmp() const
{
    return motore_->Risposta();
}

// Runs once, from the constructor, when the opener's fields still have their defaults. Models are
// made before their views and the engine before the starting definition, which it supplies;
// history and commands come last, when the widgets and the engine already exist.
void TNimQueryForm::Costruisci()
{
    definizione_ = new TModelloDefinizione(this);
    modelloRisposta_ = new TModelloRispostaLocale(this);
    modelloUnRecord_ = new TModelloRispostaLocale(this);

    DBGrid1 = core::Vista<QTableView>(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(definizione_);
    // A condition is typed in core's field: a command key types nothing into it.
    DBGrid1->setItemDelegate(new core::TDelegatoCampi(DBGrid1));
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // Widths can be set only once the model is in place: before that the grid has no columns to
    // size.
    DBGrid1->setColumnWidth(TModelloDefinizione::ColNome, 190);
    DBGrid1->setColumnWidth(TModelloDefinizione::ColMostra, 30);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupDefinizione = new QMenu(this);
    Precedente1 = PopupDefinizione->addAction(QStringLiteral("Precedente"));
    Successiva1 = PopupDefinizione->addAction(QStringLiteral("Successiva"));
    CopiaSqlnelclipboard1 = PopupDefinizione->addAction(QStringLiteral("Copia SQL nel Clipboard"));
    Azzeraquerycorrenteechiudi1 =
        PopupDefinizione->addAction(QStringLiteral("Azzera query corrente e chiudi"));
    Azzeraquerycorrenteechiudi1->setVisible(false);
    // The position arrives in the coordinates of the grid's viewport, not of the grid with its
    // headers, so the viewport is what maps it to the screen.
    core::Collega(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupDefinizione->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    core::Collega(CopiaSqlnelclipboard1, &QAction::triggered, this,
                  &TNimQueryForm::CopiaSqlnelclipboard1Click);

    QVBoxLayout* destra = CreaColonnaDefinizione(*this, false);
    for (const char* t : {"OPERATORI:", "like, IS NULL", "<, >, =, <>", "AND, OR, NOT", "+,-,*,/",
                          "FORMATO DATE:", "'gg/mm/aaaa'"})
        destra->addWidget(new QLabel(QString::fromUtf8(t), PanelDestro));
    destra->addStretch();

    // The answer's top bar: the record count on the left, the commands on the right.
    PanelAlto = new QWidget(this);
    PanelAlto->setObjectName(QStringLiteral("PanelAlto"));
    LabelNumeroRecord = new QLabel(QStringLiteral(".........."), PanelAlto);
    LabelNumeroRecord->setObjectName(QStringLiteral("LabelNumeroRecord"));
    Panel3 = new QWidget(PanelAlto);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    const core::TPulsanti pulsante(Panel3, core::Invio::Escluso);
    ButtonCappotta = pulsante(QStringLiteral("Un record"), QStringLiteral("ButtonCappotta"));
    ButtonRitornaQuery =
        pulsante(QStringLiteral("&Ritorna a Query"), QStringLiteral("ButtonRitornaQuery"));
    ButtonEsporta = pulsante(QStringLiteral("&Esporta"), QStringLiteral("ButtonEsporta"));
    ButtonChiudi2 = pulsante(QStringLiteral("&Chiudi"), QStringLiteral("ButtonChiudi2"));
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {ButtonCappotta, ButtonRitornaQuery, ButtonEsporta, ButtonChiudi2})
        p3->addWidget(b);
    auto* alto = new QHBoxLayout(PanelAlto);
    alto->setContentsMargins(0, 0, 0, 0);
    alto->addWidget(LabelNumeroRecord);
    alto->addStretch();
    alto->addWidget(Panel3);
    PanelAlto->hide();

    DBGrid2 = core::Vista<QTableView>(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(modelloRisposta_);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One record at a time, the one "un record" shows, highlighted whole.
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->verticalHeader()->setDefaultSectionSize(20);
    AmmettiColonneStrette(*DBGrid2);
    // Both answer grids start hidden, and VistaRisposta relies on it: a grid not hidden here would
    // make the window believe it is showing an answer.
    DBGrid2->hide();

    DBGridUnRecord = core::Vista<QTableView>(this);
    DBGridUnRecord->setObjectName(QStringLiteral("DBGridUnRecord"));
    DBGridUnRecord->setModel(modelloUnRecord_);
    DBGridUnRecord->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridUnRecord->verticalHeader()->setDefaultSectionSize(20);
    DBGridUnRecord->horizontalHeader()->setStretchLastSection(true);
    DBGridUnRecord->hide();

    Timer1 = new QTimer(this);
    // Fires once, a millisecond after it is started, and closes the window from the event loop
    // instead of from inside the caller. The print-and-close road starts it.
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    core::Collega(Timer1, &QTimer::timeout, this, &QDialog::close);

    // The three grids share one place and the view switches show one of them at a time, so equal
    // stretch gives the shown one all the width the right panel leaves.
    auto* centro = new QHBoxLayout;
    centro->addWidget(DBGrid1, 1);
    centro->addWidget(DBGrid2, 1);
    centro->addWidget(DBGridUnRecord, 1);
    centro->addWidget(PanelDestro);
    auto* principale = new QVBoxLayout(this);
    principale->addWidget(PanelAlto);
    principale->addLayout(centro, 1);

    core::Collega(ButtonEseguiInterrogazione, &QPushButton::clicked, this,
                  [this] { ButtonEseguiInterrogazioneClick(); });
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, &TNimQueryForm::ButtonChiudiClick);
    core::Collega(ButtonChiudi2, &QPushButton::clicked, this, &TNimQueryForm::ButtonChiudiClick);
    core::Collega(ButtonRitornaQuery, &QPushButton::clicked, this,
                  &TNimQueryForm::ButtonRitornaQueryClick);
    core::Collega(ButtonCappotta, &QPushButton::clicked, this,
                  &TNimQueryForm::ButtonCappottaClick);
    core::Collega(ButtonEsporta, &QPushButton::clicked, this, [this] { ButtonEsportaClick(); });

    // The engine, and the starting definition: one shown row per field of the table.
    CreaMotore();
    definizione_->Imposta(motore_->RiempiTabIntTmp());
    SalvaIntTmp();
    CostruisciStorico();
    CostruisciComandi();
}

// Called by Costruisci with CartellaBase still empty, and again at the first show when the opener
// has set it. The new engine takes the place of the old one and its answer goes too, so no model
// may be pointing at that answer when this runs. The definition rows live in their own model and
// survive the change.
void TNimQueryForm::CreaMotore()
{
    motore_ =
        std::make_unique<TFunzQuerForm>(cartellaTabella_, tabella_, CartellaBase, *area_, lavoro_);
    // While a run works (the statement on the local engine's own thread) the window's events
    // go on every few hundredths of a second, its controls waiting: it paints, and its Esc is
    // heard and stops the statement; closing the window stops it too, and the window closes
    // once the run has returned.
    motore_->ImpostaInterruzione([this] {
        // Outside a run the engine is told to go on without handling events: work such as
        // composing the SQL text must not let the user act on the window halfway.
        if (!occupata_)
            return false;
        return !core::PompaEventi(this) || fermaRichiesta_;
    });
}

// Writes the rows on screen to INTTMP. Names are cut to the 27 characters of their field, and an
// empty condition is stored as null, not as an empty text. A failed write is shown to the user and
// goes no further, so the command that called this continues.
void TNimQueryForm::SalvaIntTmp()
{
    localsql::Answer a;
    using localtables::FieldType;
    a.columns = {{QStringLiteral("Numero"), FieldType::Short, 0, 0, true},
                 {QStringLiteral("Nome"), FieldType::Alpha, 27, 0, true},
                 {QStringLiteral("Mostra"), FieldType::Short, 0, 0, true},
                 {QStringLiteral("Condizione"), FieldType::Alpha, kLunghezzaCondizione, 0, true}};
    for (const TRigaDefinizione& r : definizione_->Definizione())
        a.rows.append({r.Numero, r.Nome.left(27), r.Mostra,
                       r.Condizione.isEmpty() ? QVariant() : QVariant(r.Condizione)});
    try {
        localsql::writeTable(a, area_->CartellaDefinizione(), QStringLiteral("INTTMP"), 1);
    } catch (const localtables::Error& e) {
        ui::prompts().error(e.message());
    }
}

// One block is enough to lock the definition, while Affiancata needs at least two: with 0 blocks
// both are false, with 1 only this one is true, with 2 both are.
bool TNimQueryForm::Bloccata() const
{
    return BlocchiIn(definizione_->Definizione()) > 0;
}

bool TNimQueryForm::Affiancata() const
{
    return BlocchiIn(definizione_->Definizione()) > 1;
}

// Asks for the hidden flag rather than for visibility, which would also be false whenever the
// dialog itself is not on screen.
bool TNimQueryForm::VistaRisposta() const
{
    return !DBGrid2->isHidden() || !DBGridUnRecord->isHidden();
}

// Without a current cell the first row counts as current, so commands that need a record work on
// any answer that has rows; -1 means that the answer is empty.
int TNimQueryForm::RigaRispostaCorrente() const
{
    const QModelIndex i = DBGrid2->currentIndex();
    if (i.isValid())
        return i.row();
    return TabRispTmp().rows.isEmpty() ? -1 : 0;
}

// Needs the opener's CartellaBase, so it runs at the first show and not during construction, and
// again on each return to the definition.
void TNimQueryForm::SettaggioControlli()
{
    const bool struttura = !CartellaBase.isEmpty();
    for (QPushButton* b : {ButtonAggiungiT, ButtonEliminaT, ButtonElabAvanzate}) {
        b->setVisible(struttura);
        b->setEnabled(struttura);
    }
}

// The opening work is done on the first show alone; later ones, such as after the window was
// hidden, only reach the base class. The order matters: engine on the final data folder, controls,
// history, preset condition, then whatever run or print was asked for.
void TNimQueryForm::showEvent(QShowEvent* e)
{
    TConGuardia<QDialog>::showEvent(e);
    if (attivato_)
        return;
    // Set before the work begins: a run handles events, and another show event arriving meanwhile
    // must not start everything again.
    attivato_ = true;
    {
        if (!CartellaBase.isEmpty())
            CreaMotore();
        SettaggioControlli();
        storico_->CheckArchiviStorico();
        // Row numbers start above 0, which stands for no preset. The match is on Numero while
        // ImpostaCondizione takes the list position, and the two need not agree. Coming after the
        // history check, the condition is written into the rows that check leaves; if no row has
        // the number, nothing is set.
        if (RigaCondizione > 0) {
            auto& d = definizione_->Definizione();
            for (int i = 0; i < d.size(); ++i)
                if (d[i].Numero == RigaCondizione) {
                    definizione_->ImpostaCondizione(i, TestoCondizione);
                    break;
                }
        }
        if (SoloRisposta)
            VRVisualizza();
        // The one-record view is tried only when the run succeeded, since a failed one has no new
        // answer to take a record from.
        if (EseguiSubito && ButtonEseguiInterrogazioneClick() && MostraUnRecordSubito)
            MostraUnRecord();
        // Put off to the event loop so that the show event is over before printing starts; the
        // closing timer is started only when the print call has returned.
        if (StampaEChiudi)
            core::Differisci(0, this, [this] {
                ButtonStampaClick();
                Timer1->start();
            });
    }
}

// Saves the definition, runs it and switches to the answer. On false, whether the preparation
// refused or the run failed or was stopped, the view is left as it was and the history is not told
// of a run.
bool TNimQueryForm::ButtonEseguiInterrogazioneClick()
{
    SalvaIntTmp();
    motore_->SoloTestoSQL = false;
    if (!PrimaDellEsecuzione())
        return false;
    bool eseguita = false;
    {
        // The controls wait while the run works; the window itself still hears Esc.
        QList<QWidget*> attivi;
        // Direct children are enough, because disabling a panel also disables what is in it and
        // leaves the own state of its buttons untouched. Only those found enabled are listed, so a
        // control that was off before the run is still off after it.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isEnabled()) {
                attivi << w;
                w->setEnabled(false);
            }
        occupata_ = true;
        // Cleared for each run; a stop left over from the previous one would end this one at the
        // engine's first question.
        fermaRichiesta_ = false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Undoes the waiting state on every way out, exceptions included. The block ends before
        // the answer is laid out because setFocus has no effect on a grid that is still disabled.
        const auto fine = qScopeGuard([&] {
            QApplication::restoreOverrideCursor();
            occupata_ = false;
            for (QWidget* w : std::as_const(attivi))
                w->setEnabled(true);
        });
        eseguita = motore_->EseguiInterrogazione(definizione_->Definizione(), Affiancata());
    }
    if (!eseguita)
        return false;
    SettaFormRisposta();
    storico_->DopoEsecuzione();
    // The request is good for one run: it is read and cleared together, so the run after that
    // shows the whole answer again.
    if (std::exchange(richiestaUnRecord_, false))
        MostraUnRecord();
    return true;
}

// Does two things: the flag makes the engine's next question answer "stop", which covers the
// moments when no statement is in progress, and the interrupt ends the one that is.
void TNimQueryForm::FermaInterrogazione()
{
    fermaRichiesta_ = true;
    // The statement works on the local engine's own thread: it is stopped now, not at the
    // engine's next question.
    motore_->SqlLocale().interrupt();
}

// Esc reaches a dialog as reject. During a run it asks for the stop and leaves the dialog open;
// pressed again when the run is over, it closes as usual.
void TNimQueryForm::reject()
{
    if (occupata_) {
        FermaInterrogazione();
        return;
    }
    TConGuardia<QDialog>::reject();
}

void TNimQueryForm::closeEvent(QCloseEvent* e)
{
    if (occupata_) {
        FermaInterrogazione();
        // Ignored so that the window does not close under EseguiInterrogazione, which is still on
        // the call stack and returns into this object.
        e->ignore();
        return;
    }
    TConGuardia<QDialog>::closeEvent(e);
}

// Switches the window from the definition to the answer the engine now holds. Both a run and the
// answer-only opening pass through here, so anything special to one of them has to be applied
// afterwards.
void TNimQueryForm::SettaFormRisposta()
{
    stampa_.reset(); // a new answer: the print state as at the window's creation
    modelloRisposta_->Imposta(&motore_->Risposta());
    LabelNumeroRecord->setText(core::FormattaNumero(
        static_cast<double>(motore_->Risposta().rows.size()), QStringLiteral(",0")));
    DBGrid1->hide();
    PanelDestro->hide();
    DBGridUnRecord->hide();
    PanelAlto->show();
    PanelBasso->show();
    DBGrid2->show();
    DBGrid2->resizeColumnsToContents();
    // Fitted widths are kept between 50 and 260 pixels: a column fitted at 20 becomes 50, one
    // fitted at 700 by a long text becomes 260, and one at 120 stays.
    for (int c = 0; c < modelloRisposta_->columnCount(); ++c)
        DBGrid2->setColumnWidth(c, qBound(50, DBGrid2->columnWidth(c), 260));
    ButtonRitornaQuery->setEnabled(true);
    unRecord_ = false;
    // Puts the cursor on the first record so that the one-record view and the code return have a
    // row to work on; an empty answer has no index to select.
    if (!motore_->Risposta().rows.isEmpty())
        DBGrid2->setCurrentIndex(modelloRisposta_->index(0, 0));
    DBGrid2->setFocus();
}

void TNimQueryForm::VRVisualizza()
{
    motore_->OrdinamentoApplicato = false;
    // When the table cannot be opened the window stays on the definition, with the way back still
    // available.
    if (!motore_->ApriTabellaIntera())
        return;
    SettaFormRisposta();
    storico_->DopoEsecuzione();
    PanelDestro->hide();
    // Must follow SettaFormRisposta, which enables this button again.
    ButtonRitornaQuery->hide();
    ButtonRitornaQuery->setEnabled(false);
    ButtonChiudi2->show();
    ButtonChiudi2->setEnabled(true);
}

// Only hides the answer: the engine and the grid model keep it until a new run replaces it.
void TNimQueryForm::VistaDefinizione()
{
    PanelAlto->hide();
    PanelBasso->hide();
    DBGrid2->hide();
    DBGridUnRecord->hide();
    DBGrid1->show();
    PanelDestro->show();
    unRecord_ = false;
    SettaggioControlli();
    DBGrid1->setFocus();
}

// Goes back one step at a time: from one record to the answer grid, and from the grid to the
// definition. The first step touches neither the engine nor the history, and brings back the
// buttons that MostraUnRecord hid.
void TNimQueryForm::ButtonRitornaQueryClick()
{
    if (unRecord_) {
        // From the one-record view back to the answer.
        DBGridUnRecord->hide();
        DBGrid2->show();
        unRecord_ = false;
        ButtonRitornaQuery->setEnabled(true);
        for (QPushButton* b : {ButtonSomma, ButtonOrdina, ButtonGrafico})
            b->show();
        return;
    }
    storico_->RitornoAQuery();
    VistaDefinizione();
}

void TNimQueryForm::ButtonCappottaClick()
{
    if (MostraUnRecordSubito && unRecord_) {
        // Remembered for ButtonEseguiInterrogazioneClick, which goes straight back to one record
        // after the next successful run.
        richiestaUnRecord_ = true;
        VistaDefinizione();
        return;
    }
    MostraUnRecord();
}

void TNimQueryForm::ButtonChiudiClick()
{
    // The history can refuse the closing by returning false, and then the window stays open.
    if (storico_->Chiusura())
        close();
}

void TNimQueryForm::CopiaSqlnelclipboard1Click()
{
    // With this flag on, the engine is asked for the statement's text alone, which is then taken
    // from MemoPerClipboard. It is switched off before the result is examined, so a failure cannot
    // leave it on for the next use of the engine.
    motore_->SoloTestoSQL = true;
    const bool ok = motore_->EseguiInterrogazione(definizione_->Definizione(), Affiancata());
    motore_->SoloTestoSQL = false;
    if (!ok)
        return;
    // The local statement is shown as it runs: its apostrophes are not doubled.
    TIBFQuerForm f(motore_->MemoPerClipboard, this);
    f.exec();
}

// Turns the current answer row into rows of field name and value. Does nothing when the definition
// is showing or the answer is empty. The grid reads the rows from memory, so a failed write of
// RECTMP is reported but does not prevent the view.
void TNimQueryForm::MostraUnRecord()
{
    const int riga = RigaRispostaCorrente();
    if (!VistaRisposta() || riga < 0)
        return;
    using localtables::FieldType;
    unRecord_Righe_ = localsql::Answer();
    unRecord_Righe_.columns = {{kUnRecordNome, FieldType::Alpha, 27, 0, true},
                               {kUnRecordDato, FieldType::Alpha, kLarghezzaDato, 0, true}};
    RigheUnRecord(riga);
    try {
        localsql::writeTable(unRecord_Righe_, area_->CartellaUnRecord(), QStringLiteral("RECTMP"));
    } catch (const localtables::Error& e) {
        ui::prompts().error(e.message());
    }
    // Set after the rows are filled, even though the model may already point at this same object:
    // only the reset tells the grid that the number of rows has changed.
    modelloUnRecord_->Imposta(&unRecord_Righe_);
    DBGrid2->hide();
    DBGridUnRecord->show();
    DBGridUnRecord->setColumnWidth(0, 190);
    unRecord_ = true;
    for (QPushButton* b : {ButtonSomma, ButtonOrdina, ButtonGrafico})
        b->hide();
    // Back to the definition only through the answer.
    ButtonRitornaQuery->setEnabled(!MostraUnRecordSubito);
}

// --- what the definition's commands ask of the window -----------------------------------------

bool TNimQueryForm::CollegaTabella(TDefinizione& definizione)
{
    TAggiungiForm d(ditta_, motore_->CartellaDati(), cartellaTabella_, tabella_, definizione,
                    this);
    d.exec();
    // Only outcome 1 replaces the caller's definition; with any other outcome the assignment is
    // skipped and false is returned.
    if (d.Esito != 1)
        return false;
    definizione = d.Definizione;
    return true;
}

bool TNimQueryForm::CampiVisibili(TDefinizione& definizione)
{
    TCampiVisForm d(*motore_, ditta_, definizione, this);
    d.exec();
    if (d.Esito != 1)
        return false;
    definizione = d.Definizione;
    return true;
}

bool TNimQueryForm::AffiancaQuery(TDefinizione& definizione)
{
    // A local copy handed to the dialog. Nothing is copied back from it, since Affiancata works
    // the state out from the definition rows each time.
    bool affiancata = Affiancata();
    TAffiancQForm d(definizione, affiancata, ditta_, lavoro_, motore_->CartellaDati(),
                    CartellaSorgente(), TabellaSorgente(), this);
    d.ImpostaCodiceQuery(static_cast<int>(ChiaveStorico.Codice2));
    d.exec();
    return true;
}

void TNimQueryForm::TogliQueryAffiancata(TDefinizione& definizione)
{
    EliminaUltimoSegmento(definizione);
}

// Keeps INTTMP in step with the grid after a command has changed the rows, without waiting for the
// next run.
void TNimQueryForm::DefinizioneCambiata()
{
    SalvaIntTmp();
}

int TNimQueryForm::PassoStorico()
{
    return storico_->Passo();
}

bool TNimQueryForm::StoricoConSuccessiva()
{
    return storico_->Catena();
}

void TNimQueryForm::ComandoStorico(const QString& comando)
{
    storico_->Comando(comando);
}

// --- the openers --------------------------------------------------------------------------------

namespace {

// Opens the dialog modally in one of two ways and returns true only when a code was chosen. The
// code is cleared first, so closing without a choice does not hand back an old value.
bool ApriQueryLocale(const core::TRichiestaQueryLocale& r, QString& codice)
{
    codice.clear();
    TNimQueryForm f(r.Padre ? r.Padre : QApplication::activeWindow(), r.CartellaTabella, r.Tabella,
                    r.DirectoryLavoro, r.DirectoryBin, r.Ditta);
    if (r.UnRecord) {
        // The one-record view of the lookup's current record.
        f.RigaCondizione = 1;
        // A copy, because replace works in place and the request is const. Apostrophes are doubled
        // to keep the literal whole: the code AB'1 gives (Codice = 'AB''1').
        QString valore = r.Codice;
        f.TestoCondizione = QStringLiteral("(Codice = '") +
                            valore.replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QStringLiteral("')");
        f.EseguiSubito = true;
        f.MostraUnRecordSubito = true;
        f.ArchivioStorico = true;
        f.ChiaveStorico = {kCodice1SenzaAspetto, 2};
        // Has to be set before exec, since the first show rebuilds the engine with this folder.
        f.CartellaBase = r.CartellaDati;
        f.resize(800, 600);
        // Centred after the resize, so that the offset comes from the new size; a window without a
        // screen is left where it is.
        if (const QScreen* s = f.screen())
            f.move(s->availableGeometry().center() - f.rect().center());
        f.exec();
        return false;
    }
    f.ButtonRitornaQuery->setText(QStringLiteral("S&trutt."));
    f.ButtonRitornaQuery->setFixedWidth(67);
    auto* ritorna = new QPushButton(QStringLiteral("&Ritorna"), f.Panel3);
    ritorna->setObjectName(QStringLiteral("ButtonRitorna"));
    ritorna->setFixedSize(67, 25);
    f.Panel3->layout()->addWidget(ritorna);
    bool scelto = false;
    // Captures the local variables by reference, which holds because exec below does not return
    // until the dialog is finished.
    core::Collega(ritorna, &QPushButton::clicked, &f, [&] {
        const localsql::Answer& a = f.TabRispTmp();
        const int c = a.columnIndex(QStringLiteral("Codice"));
        const int riga = f.RigaRispostaCorrente();
        // Without a Codice column or a row to take it from, the user is warned and the window
        // stays open, to run another query or choose again.
        if (c < 0 || riga < 0) {
            ui::prompts().warning(r.AvvisoRitorno);
            return;
        }
        codice = a.rows[riga][c].toString();
        scelto = true;
        // Goes through the close button instead of calling close, so the history is consulted as
        // in any other closing. The click works even while the button's panel is hidden; it only
        // needs the button enabled.
        f.ButtonChiudi->click();
    });
    f.exec();
    return scelto;
}

} // namespace

void InstallaStrumentoQueryLocale()
{
    static bool installato = false;
    if (installato)
        return;
    installato = true;
    core::InstallaStrumentoQueryLocale(ApriQueryLocale);
}

} // namespace query
