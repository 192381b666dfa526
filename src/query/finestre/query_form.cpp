/*
 * Runs the query window: a definition is edited in one grid, the engine executes it, and a second
 * grid in the same place shows the answer with its commands. Execution detaches the old answer,
 * runs motore_, formats the result and binds it through LegaRisposta. Which panels are hidden is
 * the window's state, and SettaggioControlli derives the enabled buttons from it, so it must
 * follow every switch. unRecord_ marks a further view, where recTmp_ holds one record as rows of
 * name and value. Export and chart are free functions working on the window from outside.
 */
#include "query/finestre/query_form.h"

#include "core/files/cartelle.h"
#include "core/ui/viste.h"
#include "query/stampa/stampa_query.h"

#include "core/text/stringhe.h"
#include "core/ui/mostra_memo_form.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "query/esporta/esporta_query.h"
#include "query/finestre/comandi_definizione.h"
#include "query/finestre/comandi_risposta.h"
#include "query/finestre/dialoghi_campi.h"
#include "query/finestre/dialoghi_tabelle.h"
#include "query/finestre/storico_comune.h"
#include "query/finestre/storico_query.h"
#include "query/grafici/grafico_form.h"
#include "query/modello/operazioni.h"
#include "query/motore/motore_query.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace query {

// --- the window ---------------------------------------------------------------------------

TIBLQueryForm::TIBLQueryForm(db::Database& archivio, const QString& tabella,
                             const QString& directoryBin, const QString& directoryLavoro,
                             const QString& ditta, int utente, QWidget* parent)
    : core::TConGuardia<QDialog>(parent),
      motore_(std::make_unique<TMotoreQuery>(archivio, tabella, utente, directoryLavoro)),
      definizione_(new TModelloDefinizione(this)),
      modelloRisposta_(new core::TModelloDataSet(this)), ditta_(ditta), bin_(directoryBin),
      lavoro_(directoryLavoro), utente_(utente)
{
    setObjectName(QStringLiteral("TIBLQueryForm"));
    setWindowTitle(QStringLiteral("Query - Ditta: ") + ditta);
    Costruisci();
    CostruisciStorico(archivio);
    // The model was created empty in the initialiser list; the engine supplies the rows the window
    // opens with.
    NuovaDefinizione(motore_->DefinizioneIniziale());
    // The two columns of the single-record view, filled by position in MostraUnRecord. The 100
    // characters of Dato match the limit passed there to RigheUnRecord.
    recTmp_.Tabella().addColumn(QStringLiteral("NomeCampo"), db::MemTable::Type::String, 40);
    recTmp_.Tabella().addColumn(QStringLiteral("Dato"), db::MemTable::Type::String, 100);
    // Comes last because it reads the panels and touches buttons that Costruisci makes. The
    // answer's bar is hidden at this point, so its commands start disabled.
    SettaggioControlli();
}

TIBLQueryForm::~TIBLQueryForm()
{
    // The model is a child object and is destroyed after the members, motore_ and its answer
    // included. Detaching it here keeps it from pointing at a data set that is gone.
    modelloRisposta_->ImpostaDataSet(nullptr);
}

core::TDataSet* TIBLQueryForm::Risposta() const
{
    return motore_->Risposta();
}

void TIBLQueryForm::Costruisci()
{
    resize(640, 650);
    // Set before the grids are made: they inherit it, and their column widths are computed from
    // its metrics.
    setFont(QFont(QStringLiteral("Tahoma"), -1));

    // The definition grid and the answer grid share the centre; one shows at a time.
    DBGrid1 = core::Vista<QTableView>(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(definizione_);
    // A condition is typed in core's field: a command key types nothing into it.
    DBGrid1->setItemDelegate(new core::TDelegatoCampi(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing or the edit key opens the editor; a double click does not.
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->hide();
    // Widths follow the font. With an average character of 6 pixels, Nome gets 21 * 6 + 8 = 134
    // pixels and M gets 3 * 6 + 8 = 26; Condizione stretches over the rest.
    const int carattere = DBGrid1->fontMetrics().averageCharWidth();
    DBGrid1->setColumnWidth(TModelloDefinizione::ColNome, 21 * carattere + 8);
    DBGrid1->setColumnWidth(TModelloDefinizione::ColMostra, 3 * carattere + 8);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Both objects are watched because keys reach the grid while mouse events reach its viewport.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window is passed twice: once as the interface the commands call back, once as itself.
    // The grid and the model must already exist.
    comandi_ = std::make_unique<TComandiDefinizione>(static_cast<TFinestraDefinizione&>(*this),
                                                     *this, *DBGrid1, *definizione_, ditta_);

    PopupDefinizione = new QMenu(this);
    Precedente1 = PopupDefinizione->addAction(QStringLiteral("Precedente"));
    Precedente1->setShortcut(Qt::Key_F11);
    Successiva1 = PopupDefinizione->addAction(QStringLiteral("Successiva"));
    Successiva1->setShortcut(Qt::Key_F12);
    CopiaSqlnelclipboard1 = PopupDefinizione->addAction(QStringLiteral("Copia Sql nel clipboard"));
    Inseriscisommaconraggruppamentocorrente1 =
        PopupDefinizione->addAction(QStringLiteral("Inserisci somma con raggruppamento corrente"));
    Precedente1->setEnabled(false);
    Successiva1->setEnabled(false);
    core::Collega(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupDefinizione->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    core::Collega(CopiaSqlnelclipboard1, &QAction::triggered, this,
                  &TIBLQueryForm::CopiaSqlnelclipboard1Click);
    core::Collega(Inseriscisommaconraggruppamentocorrente1, &QAction::triggered, this,
                  &TIBLQueryForm::Inseriscisommaconraggruppamentocorrente1Click);

    DBGrid2 = core::Vista<QTableView>(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    PopupMostra = new QMenu(this);
    PopupMostra->setObjectName(QStringLiteral("PopupMostra"));
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    core::Collega(DBGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // LegaRisposta adds an entry for each memo or blob field; an answer without any opens no
        // menu.
        if (!PopupMostra->isEmpty())
            PopupMostra->popup(DBGrid2->viewport()->mapToGlobal(p));
    });
    DBGrid2->setModel(modelloRisposta_);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One record at a time, the one "un record" shows, highlighted whole.
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->verticalHeader()->setDefaultSectionSize(20);
    AmmettiColonneStrette(*DBGrid2);
    DBGrid2->installEventFilter(this);
    risposta_ = std::make_unique<TComandiRisposta>(static_cast<TFinestraRisposta&>(*this), *this,
                                                   *DBGrid2, QList<QObject*>{DBGrid2}, ditta_);
    DBGrid2->hide();

    // Right column: the definition's commands and the keys' reminders.
    QVBoxLayout* destra = CreaColonnaDefinizione(*this, true);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonCount = pulsante(QStringLiteral("COUNT"), QStringLiteral("ButtonCount"));
    ButtonSum = pulsante(QStringLiteral("SUM"), QStringLiteral("ButtonSum"));
    for (const QString& t : TComandiDefinizione::Promemoria())
        destra->addWidget(core::Etichetta(t, PanelDestro));
    destra->addWidget(
        core::Etichetta(QStringLiteral("OPERATORI:"), PanelDestro, "font-weight: bold"));
    for (const char* t : {"like, IS NULL", "<, >, =, <>", "AND, OR, NOT", "+,-,*,/"})
        destra->addWidget(core::Etichetta(QString::fromUtf8(t), PanelDestro));
    destra->addWidget(
        core::Etichetta(QStringLiteral("FORMATO DATE:"), PanelDestro, "font-weight: bold"));
    destra->addWidget(core::Etichetta(QStringLiteral("'gg/mm/aaaa'"), PanelDestro));
    auto* conteggi = new QHBoxLayout;
    conteggi->addWidget(ButtonCount);
    conteggi->addWidget(ButtonSum);
    destra->addStretch();
    destra->addLayout(conteggi);

    // Top bar of the answer.
    PanelAlto = new QWidget(this);
    PanelAlto->setObjectName(QStringLiteral("PanelAlto"));
    ButtonNumeroRecord = pulsante(QStringLiteral("N.Rec."), QStringLiteral("ButtonNumeroRecord"));
    ButtonFont = pulsante(QStringLiteral("Carattere"), QStringLiteral("ButtonFont"));
    ButtonCappotta = pulsante(QStringLiteral("Un record"), QStringLiteral("ButtonCappotta"));
    ButtonSomma = pulsante(QStringLiteral("So&mma"), QStringLiteral("ButtonSomma"));
    ButtonOrdina = pulsante(QStringLiteral("&Ord./Tot."), QStringLiteral("ButtonOrdina"));
    ButtonGrafico = pulsante(QStringLiteral("&Grafico"), QStringLiteral("ButtonGrafico"));
    ButtonStampa = pulsante(QStringLiteral("&Stampa"), QStringLiteral("ButtonStampa"));
    ButtonEsporta = pulsante(QStringLiteral("&Esporta"), QStringLiteral("ButtonEsporta"));
    ButtonRitornaQuery =
        pulsante(QStringLiteral("&Ritorna a Query"), QStringLiteral("ButtonRitornaQuery"));
    ButtonChiudi2 = pulsante(QStringLiteral("&Chiudi"), QStringLiteral("ButtonChiudi2"));
    // Stays out of sight until MostraUnRecord shows it in the single-record view, where
    // ButtonRitornaQuery is hidden.
    ButtonChiudi2->hide();
    auto* alto = new QHBoxLayout(PanelAlto);
    alto->setContentsMargins(0, 0, 0, 0);
    alto->addWidget(ButtonNumeroRecord);
    alto->addStretch();
    alto->setSpacing(4);
    for (QPushButton* b : {ButtonFont, ButtonCappotta, ButtonSomma, ButtonOrdina, ButtonGrafico,
                           ButtonStampa, ButtonEsporta, ButtonRitornaQuery, ButtonChiudi2})
        alto->addWidget(b);
    StringiBarraRisposta(PanelAlto->findChildren<QPushButton*>(), ButtonFont);
    // Not just looks: VistaRisposta and SettaggioControlli take this hidden state as meaning that
    // the definition is on show.
    PanelAlto->hide();

    PanelBasso = TComandiRisposta::CreaPromemoria(*this);

    auto* centro = new QHBoxLayout;
    centro->addWidget(DBGrid1, 1);
    centro->addWidget(DBGrid2, 1);
    centro->addWidget(PanelDestro);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(PanelAlto);
    l->addLayout(centro, 1);
    l->addWidget(PanelBasso);

    core::Collega(ButtonEseguiInterrogazione, &QPushButton::clicked, this,
                  [this] { ButtonEseguiInterrogazioneClick(); });
    comandi_->CollegaPulsanti(ButtonSelezionaTutto, ButtonDeselezionaTutto, ButtonAggiungiT,
                              ButtonEliminaT, ButtonElabAvanzate);
    core::Collega(ButtonStampa, &QPushButton::clicked, this, [this] {
        // Prints what the grid shows: the single record's rows when that view is on, otherwise the
        // answer.
        core::TDataSet* ds = unRecord_ ? &recTmp_ : Risposta();
        if (!ds || !ds->Aperto())
            return;
        // Made at the first print and then kept, so its state carries over to later prints;
        // RispostaCambiata marks it when the answer changes.
        if (!stampa_)
            stampa_ = std::make_unique<TStampaQuery>(this, ditta_, bin_, lavoro_);
        stampa_->FileImpostazioni =
            core::PercorsoIniMarvito(QCoreApplication::applicationFilePath());
        const std::optional<TabellaStampa> t =
            TabellaDaGriglia(*DBGrid2, *ds, motore_->CodiciRaggruppa, unRecord_);
        if (!t)
            return;
        const QFont f = DBGrid2->font();
        // A null font says the user picked none, so the grid's default is not taken for a choice.
        // The pointer is to a local copy and must not be kept after the call.
        stampa_->ButtonStampaClick(*t, motore_->TabellaPrincipale(), fontScelto_ ? &f : nullptr);
    });
    core::Collega(ButtonEsporta, &QPushButton::clicked, this,
                  [this] { EsportaDallaFinestra(*this, ditta_, utente_); });
    core::Collega(ButtonGrafico, &QPushButton::clicked, this,
                  [this] { GraficoDallaFinestra(*this, ditta_); });
    for (QPushButton* b : {ButtonChiudi, ButtonChiudi2})
        core::Collega(b, &QPushButton::clicked, this, &TIBLQueryForm::ButtonChiudiClick);
    core::Collega(ButtonCount, &QPushButton::clicked, this, &TIBLQueryForm::ButtonCountClick);
    core::Collega(ButtonSum, &QPushButton::clicked, this, &TIBLQueryForm::ButtonSumClick);
    core::Collega(ButtonRitornaQuery, &QPushButton::clicked, this,
                  &TIBLQueryForm::ButtonRitornaQueryClick);
    core::Collega(ButtonNumeroRecord, &QPushButton::clicked, this,
                  &TIBLQueryForm::ButtonNumeroRecordClick);
    core::Collega(ButtonSomma, &QPushButton::clicked, this, [this] { risposta_->Somma(); });
    core::Collega(ButtonOrdina, &QPushButton::clicked, this, [this] { risposta_->Ordina(); });
    core::Collega(ButtonCappotta, &QPushButton::clicked, this, &TIBLQueryForm::MostraUnRecord);
    core::Collega(ButtonFont, &QPushButton::clicked, this, [this] {
        QFont f = DBGrid2->font();
        // A cancelled choice changes neither the grid nor fontScelto_, so printing goes on without
        // a chosen font.
        if (ui::prompts().chooseFont(f)) {
            DBGrid2->setFont(f);
            fontScelto_ = true;
        }
    });
}

void TIBLQueryForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show events come again whenever the window is shown anew; the steps below belong to the
    // first one.
    if (attivato_)
        return;
    attivato_ = true;
    ui::centerOnScreen(this);
    storico_->CheckArchiviStorico(); // the first activation only: a dialog never undoes work
    DBGrid1->setFocus();
    if (!definizione_->Definizione().isEmpty())
        DBGrid1->setCurrentIndex(definizione_->index(0, TModelloDefinizione::ColCondizione));
    // Deferred so that this event finishes first and the query does not run from inside it.
    if (EseguiSubito)
        core::Differisci(0, this, [this] { ButtonEseguiInterrogazioneClick(); });
}

bool TIBLQueryForm::VistaRisposta() const
{
    // isHidden reflects an explicit hide, so the result holds even before the window itself is
    // shown, when isVisible would be false for every child.
    return !PanelAlto->isHidden();
}

// Reads the panels rather than taking a parameter, so it must be called after they have been
// switched. Called before, it would enable the commands of the view being left.
void TIBLQueryForm::SettaggioControlli()
{
    const bool risposta = !PanelAlto->isHidden();
    for (QPushButton* b : {ButtonSomma, ButtonOrdina, ButtonGrafico, ButtonStampa, ButtonEsporta,
                           ButtonCappotta, ButtonChiudi2, ButtonRitornaQuery, ButtonNumeroRecord})
        b->setEnabled(risposta);
    const bool definizione = !PanelDestro->isHidden();
    for (QPushButton* b :
         {ButtonEseguiInterrogazione, ButtonSelezionaTutto, ButtonDeselezionaTutto,
          ButtonAggiungiT, ButtonEliminaT, ButtonElabAvanzate, ButtonChiudi})
        b->setEnabled(definizione);
}

void TIBLQueryForm::FormatiRisposta(core::TDataSet& ds)
{
    // Money as money: two decimals with thousands separators.
    for (int c = 0; c < ds.NumeroCampi(); ++c) {
        const core::TCampo& f = ds.Campo(c);
        // The type and the scale must both match: a Numeric with three decimals, or a Double,
        // keeps the format it has. Formats belong to the data set, so each new answer needs this
        // call again.
        if (f.Tipo == db::FieldType::Numeric && f.Decimali == 2)
            ds.ImpostaFormati(f.Nome, QStringLiteral(",0.00"), QStringLiteral("0.00"));
    }
}

// Binds an answer to the grid and rebuilds what depends on its fields: the menu of long fields,
// the visible columns and their widths. A null data set just unbinds and leaves the menu empty.
void TIBLQueryForm::LegaRisposta(core::TDataSet* ds)
{
    modelloRisposta_->ImpostaDataSet(ds);
    // The old entries carry column numbers of the previous answer; clear also deletes the actions
    // the menu created, and their connections with them.
    PopupMostra->clear();
    if (!ds)
        return;
    for (int c = 0; c < ds->NumeroCampi(); ++c) {
        const db::FieldType tipo = ds->Campo(c).Tipo;
        if (tipo != db::FieldType::Memo && tipo != db::FieldType::Blob)
            continue;
        QAction* voce = PopupMostra->addAction(QStringLiteral("Mostra campo ") + ds->NomeCampo(c));
        voce->setData(c);
        core::Collega(voce, &QAction::triggered, this, [this, c] { PopupMostraClick(c); });
    }
    for (int c = 0; c < ds->NumeroCampi(); ++c) {
        // The grid remembers hidden columns by position, so those hidden earlier would hide
        // unrelated fields here. A caller that wants them hidden must do it again after this call,
        // as MostraUnRecord does.
        DBGrid2->setColumnHidden(c, false);
        // As wide as the field's display size (a text its declared length), not its name.
        const int lettere = motore_->DimensioneVisualizzazione(ds->Campo(c));
        // A field displayed in 30 characters, at 6 pixels on average, gets 30 * 6 + 12 = 192
        // pixels.
        DBGrid2->setColumnWidth(c, lettere * DBGrid2->fontMetrics().averageCharWidth() + 12);
    }
}

// Returns true once the answer is on screen. When it returns false the panels have not been
// switched, so the user is still at the definition and can correct it.
bool TIBLQueryForm::ButtonEseguiInterrogazioneClick()
{
    if (QWidget* editor = DBGrid1->indexWidget(DBGrid1->currentIndex()))
        Q_UNUSED(editor);
    DBGrid1->setFocus(); // the cell being typed is written
    // CopiaSqlnelclipboard1Click leaves this flag set, and it must be cleared for the engine to
    // produce an answer.
    motore_->SoloTestoSQL = false;
    // The engine is about to replace its answer, so the model must let go of the old one first.
    modelloRisposta_->ImpostaDataSet(nullptr);
    // PrimaDellEsecuzione can stop the command, in which case the engine is not called at all.
    if (!PrimaDellEsecuzione() ||
        !motore_->EseguiInterrogazione(definizione_->Definizione(), Affiancata()))
        return false;
    // Formats are set before the grid is bound, so the first drawing already uses them. From here
    // on the code relies on success having left an answer.
    FormatiRisposta(*Risposta());
    SettaFormRisposta();
    storico_->DopoEsecuzione();
    return true;
}

void TIBLQueryForm::SettaFormRisposta()
{
    PanelDestro->hide();
    PanelAlto->show();
    PanelBasso->show();
    DBGrid1->hide();
    DBGrid2->show();
    // A new answer starts as a grid of records, whatever view the previous one was left in.
    unRecord_ = false;
    ButtonChiudi2->hide();
    LegaRisposta(Risposta());
    SettaggioControlli();
    if (SoloRisposta)
        VRVisualizza();
    DBGrid2->setFocus();
    // An empty answer has no first cell to make current.
    if (modelloRisposta_->rowCount() > 0)
        DBGrid2->setCurrentIndex(modelloRisposta_->index(0, 0));
}

void TIBLQueryForm::PopupMostraClick(int campo)
{
    core::TDataSet* ds = Risposta();
    const int riga = DBGrid2->currentIndex().row();
    // Without a current cell the row is -1. The row and field limits are checked again because the
    // action holds a column number fixed when the menu was built.
    if (!ds || campo < 0 || campo >= ds->NumeroCampi() || riga < 0 || riga >= ds->NumeroRighe())
        return;
    core::TMostraMemoForm f(this);
    f.setWindowIcon(windowIcon());
    f.setWindowTitle(QStringLiteral("Campo ") + ds->NomeCampo(campo));
    f.Memo->setPlainText(ds->ValoreIn(riga, campo).toString());
    f.exec();
}

// Switches the panels back without unbinding the answer or touching the definition's rows; the
// answer is let go when the engine is next used.
void TIBLQueryForm::ButtonRitornaQueryClick()
{
    // MostraUnRecord is a toggle: called while the single record is shown, it binds the answer
    // again and brings back the buttons it had hidden.
    if (unRecord_)
        MostraUnRecord();
    PanelAlto->hide();
    PanelBasso->hide();
    PanelDestro->show();
    DBGrid2->hide();
    DBGrid1->show();
    SettaggioControlli();
    DBGrid1->setFocus();
    storico_->RitornoAQuery();
}

void TIBLQueryForm::ButtonChiudiClick()
{
    // A false result from the history keeps the window open.
    if (storico_->Chiusura())
        reject();
}

// --- the structure: linked tables, visible fields, lock, UNION segments -----------------------

void TIBLQueryForm::NuovaDefinizione(TDefinizione d)
{
    definizione_->Imposta(std::move(d));
}

bool TIBLQueryForm::Bloccata() const
{
    // This and Affiancata read the same count: with 0 neither is true, with 1 just this one, with
    // 2 both. No flag is stored, so the result can't drift from the rows.
    return BlocchiIn(definizione_->Definizione()) > 0;
}

bool TIBLQueryForm::Affiancata() const
{
    return BlocchiIn(definizione_->Definizione()) > 1;
}

// --- what the definition's commands ask of the window -----------------------------------------

bool TIBLQueryForm::CollegaTabella(TDefinizione& definizione)
{
    TIBAggForm d(*motore_, ditta_, definizione, this);
    d.exec();
    // The outcome is read from Esito, not from exec. With any value but 1 the dialog's rows are
    // discarded, and false tells the caller that nothing changed.
    if (d.Esito != 1)
        return false;
    definizione = d.Definizione;
    return true;
}

bool TIBLQueryForm::CampiVisibili(TDefinizione& definizione)
{
    TIBCamVisForm d(*motore_, ditta_, definizione, this);
    d.exec();
    if (d.Esito != 1)
        return false;
    definizione = d.Definizione;
    return true;
}

bool TIBLQueryForm::AffiancaQuery(TDefinizione& definizione)
{
    QString errore;
    // The main table is passed for the new segment to start from; on refusal the reason is shown
    // here, so the caller needs no message of its own.
    if (AggiungiUnione(definizione, motore_->TabellaPrincipale(), errore))
        return true;
    ui::prompts().warning(errore);
    return false;
}

void TIBLQueryForm::TogliQueryAffiancata(TDefinizione& definizione)
{
    EliminaUltimaUnione(definizione);
}

QString TIBLQueryForm::TestoAffiancamento() const
{
    return QStringLiteral("Affiancamento tramite UNION");
}

void TIBLQueryForm::DefinizioneCambiata()
{
    // Nothing to keep up to date: the lock and segment states are read from the rows.
}

int TIBLQueryForm::PassoStorico()
{
    return storico_->Passo();
}

bool TIBLQueryForm::StoricoConSuccessiva()
{
    return storico_->Catena();
}

void TIBLQueryForm::TastoStorico(int tasto)
{
    storico_->Tasto(tasto);
}

void TIBLQueryForm::ComandoStorico(const QString& comando)
{
    storico_->Comando(comando);
}

void TIBLQueryForm::ButtonCountClick()
{
    InserisciTotale(QStringLiteral("TOT"), TestoConteggio);
}

void TIBLQueryForm::ButtonSumClick()
{
    InserisciTotale(QStringLiteral("VALORE"), TestoSomma);
}

// Shared by COUNT and SUM, which differ in the proposed name and in the function that builds the
// condition's text. That text goes into the current row through the model, so it is checked like a
// typed condition.
void TIBLQueryForm::InserisciTotale(const QString& nome,
                                    QString (*testo)(const QString& campo, const QString& nome))
{
    // A negative row means there is none to write to; the index is used unchecked just below.
    const int riga = comandi_->Riga();
    if (riga < 0)
        return;
    TQRaggruppamentiForm d(this);
    d.EditCampoFuoco->setText(definizione_->Definizione()[riga].Nome);
    d.EditNomeConteggi->setText(nome);
    if (d.exec() != 1)
        return;
    // The order matters: the other fields are deselected after the condition has been accepted. A
    // refused text has already shown its warning and leaves the selection alone.
    if (definizione_->ImpostaCondizione(
            riga, testo(d.EditCampoFuoco->text(), d.EditNomeConteggi->text())) &&
        d.CheckBoxDeseleziona->isChecked())
        comandi_->DeselezionaTutto();
}

int TIBLQueryForm::TipoCampo(const QString& nome)
{
    return motore_->DeterminaTipoCampo(nome, definizione_->Definizione()).Tipo;
}

void TIBLQueryForm::CopiaSqlnelclipboard1Click()
{
    DBGrid1->setFocus();
    // With this flag the engine's statement is taken from its MemoPerClipboard instead of an
    // answer. The flag stays set until the next ordinary execution clears it.
    motore_->SoloTestoSQL = true;
    // The engine is used here too, so the grid's model gives up its answer just as before a real
    // execution.
    modelloRisposta_->ImpostaDataSet(nullptr);
    if (!motore_->EseguiInterrogazione(definizione_->Definizione(), false))
        return;
    TIBFQuerForm d(motore_->MemoPerClipboard, this);
    // The dialog has already done the copying when it accepts; closing it otherwise copies nothing
    // and shows no message.
    if (d.exec() == QDialog::Accepted)
        ui::prompts().information(QStringLiteral("Script SQL copiato!"));
}

void TIBLQueryForm::Inseriscisommaconraggruppamentocorrente1Click()
{
    TCalcSommaForm d(*motore_, this);
    if (d.exec() != QDialog::Accepted)
        return;
    const QString campo = d.ListCampi->currentText();
    TDefinizione& def = definizione_->Definizione();
    // Stops at the first row with the chosen name, so a later row with the same name is untouched.
    // The cursor moves there if the condition was accepted.
    for (int i = 0; i < def.size(); ++i)
        if (def[i].Nome == campo) {
            if (definizione_->ImpostaCondizione(
                    i, TestoSommaRaggruppamento(campo, d.EditTitolo->text().trimmed())))
                DBGrid1->setCurrentIndex(
                    definizione_->index(i, TModelloDefinizione::ColCondizione));
            return;
        }
}

void TIBLQueryForm::ButtonNumeroRecordClick()
{
    core::TDataSet* r = Risposta();
    if (!r || !r->Aperto())
        return;
    // Counts the answer's records even while the single-record view is on. The Italian locale
    // groups thousands with a dot, so 12345 reads 12.345.
    ui::prompts().information(QStringLiteral("Numero record presenti: ") +
                              QLocale(QLocale::Italian).toString(r->NumeroRigheTutte()));
}

TCodiciRaggruppa& TIBLQueryForm::CodiciRisposta()
{
    return motore_->CodiciRaggruppa;
}

// Sorts the answer by the positions held in CodiciRaggruppa. An in-memory answer is sorted where
// it is; another kind is produced again by the engine, so pointers to the old one must not be used
// afterwards.
void TIBLQueryForm::RiordinaRisposta()
{
    core::TDataSet* r = Risposta();
    // Slot k of the key holds the answer column (from 1) and its direction.
    QVector<std::pair<int, bool>> slot(32, {0, false});
    // Limited by both counts, so neither the answer's fields nor the codes are read past their
    // end.
    const int campi = std::min(r->NumeroCampi(), TCodiciRaggruppa::kCampi);
    // Say column 2 (from 0) has position 1, descending, and column 0 has position 2: slot[1]
    // becomes {3, true} and slot[2] {1, false}, which gives the keys "3 DESCENDING" and "1". If
    // two columns share a position, the later one wins.
    for (int p = 0; p < campi; ++p) {
        const int k = motore_->CodiciRaggruppa.PosizioneOrdinamento(p);
        if (k >= 1 && k <= 31)
            slot[k] = {p + 1, motore_->CodiciRaggruppa.Discendente(p)};
    }
    // The same key in two forms: column numbers with direction for the engine, names and flags for
    // the in-memory sort.
    QStringList righe, colonne;
    std::vector<bool> discendenti;
    for (const auto& [colonna, discendente] : slot) {
        // Zero marks an unused slot, which is why columns are stored counting from 1. Gaps in the
        // positions are simply skipped.
        if (colonna == 0)
            continue;
        righe << QString::number(colonna) +
                     (discendente ? QStringLiteral(" DESCENDING") : QString());
        colonne << r->NomeCampo(colonna - 1);
        discendenti.push_back(discendente);
    }
    // Every element but the last gets its comma, since the engine receives them as pieces of one
    // list.
    for (int i = 0; i + 1 < righe.size(); ++i)
        righe[i] += QStringLiteral(", ");
    if (r->Tipo() == core::TipoDataSet::Memoria) {
        auto* m = static_cast<core::TDataSetMemoria*>(r);
        // Without a key the in-memory rows keep their present order.
        if (!colonne.isEmpty())
            m->Tabella().sort(colonne, discendenti);
        m->Aggiornato();
    } else if (!righe.isEmpty() || motore_->OrdinamentoApplicato) {
        // Also reached with an empty key if an order had been applied before: the answer is then
        // produced again without it. The model is detached first because the engine replaces the
        // data set.
        modelloRisposta_->ImpostaDataSet(nullptr);
        motore_->Riordina(righe);
        // Risposta is asked again because r may no longer be valid, and the new data set has none
        // of the money formats yet.
        FormatiRisposta(*Risposta());
        LegaRisposta(Risposta());
    }
}

// Gives a numeric column a display format suited to its grouping type: two decimals for 1, none
// for 2, and an empty format for other values. Integer and text fields are left alone. An answer
// must exist, since r is used unchecked.
void TIBLQueryForm::RaggruppamentoCambiato(int colonna, int tipo)
{
    core::TDataSet* r = Risposta();
    const core::TCampo& f = r->Campo(colonna);
    if (f.Tipo == db::FieldType::Float || f.Tipo == db::FieldType::Double ||
        f.Tipo == db::FieldType::Numeric)
        r->ImpostaFormati(f.Nome,
                          tipo == 1   ? QStringLiteral(",0.00")
                          : tipo == 2 ? QStringLiteral(",0")
                                      : QString(),
                          QString());
}

void TIBLQueryForm::TornaAllaRisposta()
{
    // The test is needed because MostraUnRecord toggles: without it, a call from the normal grid
    // would open the single-record view.
    if (unRecord_)
        MostraUnRecord();
}

void TIBLQueryForm::RispostaCambiata()
{
    // Until the first print there is no object to mark.
    if (stampa_)
        stampa_->Preparato = false;
}

// Toggles between the answer's grid and one record turned on its side. Entering saves the row, the
// column and the hidden columns before rebinding, because the grid loses them; leaving puts them
// back in the first half of the method.
void TIBLQueryForm::MostraUnRecord()
{
    core::TDataSet* r = Risposta();
    if (unRecord_) {
        unRecord_ = false;
        for (QPushButton* b :
             {ButtonSomma, ButtonOrdina, ButtonEsporta, ButtonGrafico, ButtonRitornaQuery})
            b->show();
        ButtonChiudi2->hide();
        const QStringList nascoste = nascosteUnRecord_;
        LegaRisposta(r);
        // Has to follow LegaRisposta, which brings every column back into sight.
        risposta_->Nascondi(nascoste);
        SettaggioControlli();
        if (SoloRisposta)
            VRVisualizza();
        // Bound again, the answer has no current row: the one just shown is made current,
        // highlighted and in sight, so that the keys go on from it.
        if (rigaUnRecord_ < modelloRisposta_->rowCount()) {
            // Its column, unless that is hidden now: then the first in sight.
            int colonna = colonnaUnRecord_;
            // The test looks at the previous candidate before taking the next. With column 3 saved
            // but hidden, 0 hidden and 1 visible, colonna goes 3, 0, 1 and the loop stops there.
            for (int c = 0;
                 c < modelloRisposta_->columnCount() && DBGrid2->isColumnHidden(colonna); ++c)
                colonna = c;
            const QModelIndex cella = modelloRisposta_->index(rigaUnRecord_, colonna);
            DBGrid2->setCurrentIndex(cella);
            DBGrid2->scrollTo(cella);
        }
        return;
    }
    if (!r || !r->Aperto())
        return;
    nascosteUnRecord_ = risposta_->Nascoste();
    // Without a current cell the index is -1, raised here to the first record.
    const int riga = std::max(0, DBGrid2->currentIndex().row());
    rigaUnRecord_ = riga;
    colonnaUnRecord_ = std::max(0, DBGrid2->currentIndex().column());
    // The view holds the record F7 was pressed on, and nothing of the one shown before.
    recTmp_.Svuota();
    db::MemTable& t = recTmp_.Tabella();
    const auto memo = [r](int c) { return r->Campo(c).Tipo == db::FieldType::Memo; };
    const auto righe = RigheUnRecord(
        *DBGrid2, r->NumeroCampi(), 100, [r](int c) { return r->Campo(c).Nome; },
        [&](int c) {
            const QVariant v = r->ValoreIn(riga, c);
            // A memo is passed as its plain text; other values go through TestoValore with their
            // field's description.
            return memo(c) ? v.toString() : core::TestoValore(v, r->Campo(c));
        },
        memo);
    for (const auto& [nome, dato] : righe) {
        t.append();
        t.setValue(0, nome);
        t.setValue(1, dato);
    }
    // The rows were written straight into the table, so the data set is told before the grid is
    // bound to it.
    recTmp_.Aggiornato();
    modelloRisposta_->ImpostaDataSet(&recTmp_);
    // These two positions may be hidden because of the answer's own columns, which would hide the
    // names or the values here.
    DBGrid2->setColumnHidden(0, false);
    DBGrid2->setColumnHidden(1, false);
    DBGrid2->setColumnWidth(0, 24 * DBGrid2->fontMetrics().averageCharWidth());
    DBGrid2->setColumnWidth(1, 100 * DBGrid2->fontMetrics().averageCharWidth());
    // These commands act on the whole answer or leave it. Printing stays in sight because it can
    // take the single record's rows, and ButtonCappotta because it leads back.
    for (QPushButton* b :
         {ButtonSomma, ButtonOrdina, ButtonEsporta, ButtonGrafico, ButtonRitornaQuery})
        b->hide();
    ButtonChiudi2->show();
    unRecord_ = true;
    SettaggioControlli();
}

bool TIBLQueryForm::FiltroEventi(QObject* o, QEvent* e)
{
    // The definition's commands see the event first; once one of the two consumes it, the other is
    // not asked and the widget does not receive it.
    if (comandi_->Filtro(o, e) || risposta_->Filtro(o, e))
        return true;
    return QDialog::eventFilter(o, e);
}

// The window over the export and chart commands.

void SegnaOccupata(TIBLQueryForm& finestra, bool occupata)
{
    // Override cursors stack up, so a repeated call with the same value would push or pop one too
    // many and leave the wrong cursor.
    if (finestra.Occupata == occupata)
        return;
    finestra.Occupata = occupata;
    // The answer and its commands wait while the window is busy; the user sees it.
    for (QWidget* w :
         {finestra.PanelAlto, finestra.PanelBasso, static_cast<QWidget*>(finestra.DBGrid2)})
        w->setEnabled(!occupata);
    if (occupata)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Gathers what the export needs from the window into one TEsportazione. The callback and the
// pointers in it refer to the window and its answer, which must outlive the export.
void EsportaDallaFinestra(TIBLQueryForm& finestra, const QString& ditta, int utente)
{
    core::TDataSet* risposta = finestra.Risposta();
    if (!risposta || !risposta->Aperto())
        return;
    TEsportazione e;
    e.Finestra = &finestra;
    e.Archivio = finestra.Motore().RispostaQuery().BaseDati();
    e.Risposta = risposta;
    e.Codici = &finestra.Motore().CodiciRaggruppa;
    e.Occupata = [&finestra](bool occupata) { SegnaOccupata(finestra, occupata); };
    e.Impostazioni = finestra.FileImpostazioni;
    e.Ditta = ditta;
    e.Utente = utente;
    e.CartellaProgramma = QCoreApplication::applicationDirPath();
    // Unless the window has been given a name, the file is called after the main table: clienti
    // becomes CLIENTI.CSV.
    e.NomeFile = finestra.NomeFileEsportazione.isEmpty()
                     ? finestra.Motore().TabellaPrincipale().toUpper() + QStringLiteral(".CSV")
                     : finestra.NomeFileEsportazione;
    // Hidden columns are left out, by position. That is right while the grid shows the answer
    // itself, and ButtonEsporta is hidden in the single-record view.
    for (int c = 0; c < risposta->NumeroCampi(); ++c)
        if (!finestra.DBGrid2->isColumnHidden(c))
            e.Visibili << c;
    ButtonEsportaClick(e);
}

void GraficoDallaFinestra(TIBLQueryForm& finestra, const QString& ditta)
{
    core::TDataSet* risposta = finestra.Risposta();
    if (!risposta || !risposta->Aperto())
        return;
    // The chart works on the answer by reference; the window is modal, so the user can't run
    // another query while it is open.
    TGraficoForm f(&finestra, ditta, finestra.CartellaLavoro(), *risposta);
    // A separate window does not take its parent's font by itself.
    f.setFont(finestra.font());
    f.exec();
}

} // namespace query
