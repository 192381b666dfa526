/*
 * Builds the dialogs that choose an archive table, link a table to the query, pick a linked table
 * to remove and set the visible fields. TIBAggForm and TIBCamVisForm work on their own
 * Definizione, which the caller should read only when Esito is 1. Both go in two steps: a table
 * choice first, then a larger window with the fields. Their grids are not edited in place: F3 or a
 * double click reaches FiltroEventi, which marks the current row. In TIBAggForm the cells hold the
 * marks, while in TIBCamVisForm lists hold them and the grids are redrawn.
 */
#include "query/finestre/dialoghi_tabelle.h"

#include "core/ui/campo_testo.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "query/motore/motore_query.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace query {

namespace {

// A grid of the dialogs. The tables and fields to mark are entries to pick from: a typed letter
// goes to the one it begins; the links made are rows acted on.
QTableWidget* Griglia(const QString& nome, const QStringList& titoli, QWidget* parent,
                      core::UsoVista uso)
{
    const int colonne = static_cast<int>(titoli.size());
    // Starts with no rows; one column is made for each title, so the titles alone fix the grid's
    // width in columns.
    auto* g = core::VistaPer<QTableWidget>(uso, 0, colonne, parent);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titoli);
    // Cells cannot be typed into, since their text is read back as state by TIBAggForm; marks
    // change only through the dialogs' own methods.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    // Turned off so that each dialog can choose the column that stretches, normally the name, and
    // keep the mark columns narrow.
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

// The cell has no owner until setItem() puts it into a table, which then deletes it when it is
// replaced or the row goes.
QTableWidgetItem* Cella(const QString& testo)
{
    return new QTableWidgetItem(testo);
}

// Tells whether an event asks to change the mark of a row: the release of F3 or a mouse double
// click. Single clicks and other keys answer false, so they keep their usual work of moving
// through the grid. The type is tested before the cast, which is valid only for key events.
bool TastoOClic(QEvent* e)
{
    if (e->type() == QEvent::KeyRelease)
        return static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3;
    return e->type() == QEvent::MouseButtonDblClick;
}

// Background of a marked row, used together with white text in all the grids here.
const QColor kEvidenziato(0x00, 0x00, 0x80);

} // namespace

// --- the archive's table list -----------------------------------------------------------------

TListTabForm::TListTabForm(const QStringList& tabelle, QWidget* parent)
    : TDialogoQuery(QStringLiteral("ListTabForm"), parent)
{
    setObjectName(QStringLiteral("TListTabForm"));
    Lista = core::VistaDiScelta<QListWidget>(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->addItems(tabelle);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonApri = pulsante(QStringLiteral("Apri"), QStringLiteral("ButtonApri"));
    ButtonAnnulla = pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"));
    ButtonApri->setDefault(true);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(ButtonApri);
    barra->addWidget(ButtonAnnulla);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Lista, 1);
    l->addLayout(barra);
    resize(300, 400);
    // Shared by the Apri button and a double click on an entry, so both ways of choosing end
    // alike. It does not check that anything is selected: Apri on a list with no selection also
    // gives Esito 1.
    auto conferma = [this] {
        Esito = 1;
        accept();
    };
    core::Collega(ButtonApri, &QPushButton::clicked, this, conferma);
    core::Collega(Lista, &QListWidget::itemDoubleClicked, this, conferma);
    core::Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// Returns the selected table or an empty string when there is none. Since the dialog can be
// confirmed without a selection, the caller has to test this as well as Esito, as
// ButtonTabellaClick does.
QString TListTabForm::Scelta() const
{
    const QList<QListWidgetItem*> scelti = Lista->selectedItems();
    return scelti.isEmpty() ? QString() : scelti.first()->text();
}

// --- linking a table --------------------------------------------------------------------------

TIBAggForm::TIBAggForm(TMotoreQuery& motore, const QString& ditta, const TDefinizione& definizione,
                       QWidget* parent)
    : TIBAggForm([&motore](const QString& t) { return motore.CampiTabella(t); }, ditta,
                 definizione, parent)
{
    // Set only by this constructor, once the other one has built the dialog; ButtonTabellaClick
    // needs it to list the tables. The engine is also held by reference in the function that reads
    // a table's fields, so it must outlive the dialog.
    motore_ = &motore;
}

// Does the whole construction and needs only a function that gives the fields of a table, so the
// dialog can work without an engine. The definition is taken over into Definizione, which is what
// the join is added to.
TIBAggForm::TIBAggForm(std::function<QStringList(const QString&)> campiDi, const QString& ditta,
                       const TDefinizione& definizione, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Aggiungi tabella - Ditta: ") + ditta, parent),
      Definizione(definizione), campiDi_(std::move(campiDi))
{
    setObjectName(QStringLiteral("TIBAggForm"));
    EditTabella = new core::TCampoTesto(this);
    EditTabella->setObjectName(QStringLiteral("EditTabella"));
    // The name comes only from ScegliTabella, so it cannot be typed by hand and drift from the
    // fields loaded for it.
    EditTabella->setReadOnly(true);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonTabella =
        pulsante(QStringLiteral("Tabella da aggiungere"), QStringLiteral("ButtonTabella"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));

    PanelJoin = new QWidget(this);
    PanelJoin->setObjectName(QStringLiteral("PanelJoin"));
    ComboCampiPrincipale = new QComboBox(PanelJoin);
    ComboCampiPrincipale->setObjectName(QStringLiteral("ComboCampiPrincipale"));
    // Only rows that stand for a field can be one side of a link; the others in the definition are
    // left out.
    for (const TRigaDefinizione& r : Definizione)
        if (r.Mostra == RigaSoloCondizione || r.Mostra == RigaCampoMostrato)
            ComboCampiPrincipale->addItem(r.Nome);
    ComboCampiCollegata = new QComboBox(PanelJoin);
    ComboCampiCollegata->setObjectName(QStringLiteral("ComboCampiCollegata"));
    // A second button maker, for the buttons laid out inside PanelJoin: they appear and vanish
    // with the panel. Riporta and Annulla sit in the outer bar and have to be shown and hidden by
    // name.
    const core::TPulsanti pulsanteJoin(PanelJoin, core::Invio::DelDialogo);
    ButtonAggiungiColl = pulsanteJoin(QStringLiteral("Aggiungi alla tabella"),
                                      QStringLiteral("ButtonAggiungiColl"));
    GrigliaCollegamenti =
        Griglia(QStringLiteral("GrigliaCollegamenti"),
                {QStringLiteral("Campo query"), QStringLiteral("Campo collegato")}, PanelJoin,
                core::UsoVista::Record);
    GrigliaCollegamenti->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    GrigliaCampi =
        Griglia(QStringLiteral("GrigliaCampi"), {QStringLiteral("Campo"), QStringLiteral("M")},
                PanelJoin, core::UsoVista::Scelta);
    GrigliaCampi->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GrigliaCampi->setColumnWidth(1, 30);
    // The filter is needed on both objects: the table receives the keys, while mouse events go to
    // its viewport.
    GrigliaCampi->installEventFilter(this);
    GrigliaCampi->viewport()->installEventFilter(this);
    ButtonSelezionaTutto =
        pulsanteJoin(QStringLiteral("&Seleziona Tutto"), QStringLiteral("ButtonSelezionaTutto"));
    ButtonDeselezionaTutto = pulsanteJoin(QStringLiteral("&Deseleziona Tutto"),
                                          QStringLiteral("ButtonDeselezionaTutto"));
    auto* modo = new QGroupBox(QStringLiteral("Modalità Join"), PanelJoin);
    modo->setObjectName(QStringLiteral("RadioGroupJoin"));
    RadioLeft = new QRadioButton(QStringLiteral("Left"), modo);
    RadioLeft->setObjectName(QStringLiteral("RadioLeft"));
    RadioRight = new QRadioButton(QStringLiteral("Right (con buchi)"), modo);
    RadioRight->setObjectName(QStringLiteral("RadioRight"));
    RadioLeftPrima = new QRadioButton(QStringLiteral("Left (con condizioni prima)"), modo);
    RadioLeftPrima->setObjectName(QStringLiteral("RadioLeftPrima"));
    // One mode is checked from the start and the group lets only one be on, so ButtonRiportaClick
    // always finds a choice.
    RadioLeft->setChecked(true);
    auto* lm = new QVBoxLayout(modo);
    lm->addWidget(RadioLeft);
    lm->addWidget(RadioRight);
    lm->addWidget(RadioLeftPrima);
    auto* nota = new QLabel(
        QStringLiteral("Nota: nel terzo caso le condizioni prima possono filtrare vari record in "
                       "tabella2, aumentando il numero buchi finale sui campi provenienti da "
                       "tabella2"),
        modo);
    nota->setWordWrap(true);
    lm->addWidget(nota);
    ButtonRiporta = pulsante(QStringLiteral("&Riporta"), QStringLiteral("ButtonRiporta"));
    ButtonAnnulla = pulsante(QStringLiteral("&Annulla"), QStringLiteral("ButtonAnnulla"));

    auto* riga1 = new QHBoxLayout;
    riga1->addWidget(new QLabel(QStringLiteral("Tabella:"), this));
    riga1->addWidget(EditTabella, 1);
    riga1->addWidget(ButtonTabella);
    auto* coppie = new QGridLayout;
    coppie->addWidget(new QLabel(QStringLiteral("Campi tabella principale"), PanelJoin), 0, 0);
    coppie->addWidget(new QLabel(QStringLiteral("Campi tabella collegata"), PanelJoin), 0, 1);
    coppie->addWidget(ComboCampiPrincipale, 1, 0);
    coppie->addWidget(ComboCampiCollegata, 1, 1);
    coppie->addWidget(ButtonAggiungiColl, 1, 2);
    auto* campi = new QVBoxLayout;
    campi->addWidget(new QLabel(QStringLiteral("Campi da riportare (F3)"), PanelJoin));
    campi->addWidget(GrigliaCampi, 1);
    auto* tutti = new QHBoxLayout;
    tutti->addWidget(ButtonSelezionaTutto);
    tutti->addWidget(ButtonDeselezionaTutto);
    campi->addLayout(tutti);
    auto* centro = new QHBoxLayout;
    centro->addWidget(GrigliaCollegamenti, 1);
    centro->addLayout(campi, 1);
    centro->addWidget(modo);
    auto* lj = new QVBoxLayout(PanelJoin);
    lj->setContentsMargins(0, 0, 0, 0);
    lj->addLayout(coppie);
    lj->addLayout(centro, 1);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(ButtonRiporta);
    barra->addWidget(ButtonAnnulla);
    barra->addWidget(ButtonChiudi);
    auto* l = new QVBoxLayout(this);
    l->addLayout(riga1);
    l->addWidget(PanelJoin, 1);
    l->addLayout(barra);
    // The dialog opens in its small form, with only the table row and Chiudi; ScegliTabella opens
    // the rest.
    Compatta();

    core::Collega(ButtonTabella, &QPushButton::clicked, this, &TIBAggForm::ButtonTabellaClick);
    core::Collega(ButtonAggiungiColl, &QPushButton::clicked, this,
                  &TIBAggForm::ButtonAggiungiCollClick);
    core::Collega(ButtonRiporta, &QPushButton::clicked, this, &TIBAggForm::ButtonRiportaClick);
    core::Collega(ButtonAnnulla, &QPushButton::clicked, this, &TIBAggForm::ButtonAnnullaClick);
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
    core::Collega(ButtonSelezionaTutto, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < GrigliaCampi->rowCount(); ++i)
            Imposta(i, 1);
    });
    core::Collega(ButtonDeselezionaTutto, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < GrigliaCampi->rowCount(); ++i)
            Imposta(i, 0);
    });
}

// Returns the window to its first step. The widgets are hidden before the resize because visible
// ones count towards the smallest size the layout allows, and the minimum height is cleared so
// that it cannot hold the window open.
void TIBAggForm::Compatta()
{
    PanelJoin->hide();
    ButtonRiporta->hide();
    ButtonAnnulla->hide();
    setMinimumHeight(0);
    resize(560, 120);
}

void TIBAggForm::ButtonTabellaClick()
{
    // With no engine there is no table list to offer, so the button does nothing.
    if (!motore_)
        return;
    TListTabForm lista(motore_->TabelleArchivio(), this);
    lista.exec();
    // Both tests are needed, because the list can be confirmed with nothing selected. A cancelled
    // choice leaves the table already loaded as it is.
    if (lista.Esito == 1 && !lista.Scelta().isEmpty())
        ScegliTabella(lista.Scelta());
}

// Loads a table and opens the second step. An empty name or a table already in the query stops it
// early; otherwise the fields fill both the combo for the links and the grid of fields to bring
// over, all unmarked, and the window grows.
void TIBAggForm::ScegliTabella(const QString& tabella)
{
    ComboCampiCollegata->clear();
    EditTabella->setText(tabella);
    if (tabella.isEmpty()) {
        EditTabella->setFocus();
        return;
    }
    if (TabellaGiaCollegata(Definizione, tabella)) {
        ui::prompts().warning(QStringLiteral("Tabella gia presente nella Query!"));
        // Clearing the name matters beyond the look of the box: if the panel is still open from an
        // earlier table, ButtonRiportaClick finds no name and refuses to go on.
        EditTabella->clear();
        return;
    }
    const QStringList campi = campiDi_(tabella);
    ComboCampiCollegata->addItems(campi);
    // Links and marks belong to the table chosen before, so both grids are emptied; otherwise
    // pairs naming the old table's fields would go into the new join.
    GrigliaCollegamenti->setRowCount(0);
    GrigliaCampi->setRowCount(0);
    for (const QString& c : campi) {
        const int r = GrigliaCampi->rowCount();
        GrigliaCampi->insertRow(r);
        GrigliaCampi->setItem(r, 0, Cella(c));
        // The mark cell is created empty because Imposta writes into cells that exist already and
        // does not make them.
        GrigliaCampi->setItem(r, 1, Cella(QString()));
        Imposta(r, 0);
    }
    PanelJoin->show();
    ButtonRiporta->show();
    ButtonAnnulla->show();
    resize(width(), 535);
    ui::centerOnScreen(this);
    // Set last, once the fields are in the grid; ButtonRiportaClick asks for it along with the
    // name.
    caricata_ = true;
}

// Writes the mark of one row: "1" or "0" in the second column, with the colours of the whole row
// to match. That text is the only record of the choice, which CambiaCampo and ButtonRiportaClick
// read back, so marks have to pass through here. Both cells of the row must exist.
void TIBAggForm::Imposta(int riga, int mostra)
{
    QTableWidgetItem* m = GrigliaCampi->item(riga, 1);
    QTableWidgetItem* n = GrigliaCampi->item(riga, 0);
    m->setText(QString::number(mostra));
    for (QTableWidgetItem* c : {n, m}) {
        // An empty brush gives the cell back the grid's normal colours when the mark is taken off.
        c->setBackground(mostra == 1 ? QBrush(kEvidenziato) : QBrush());
        c->setForeground(mostra == 1 ? QBrush(Qt::white) : QBrush());
    }
}

// Inverts the mark of the current row, "1" becoming 0 and anything else 1. With no current row
// nothing happens.
void TIBAggForm::CambiaCampo()
{
    const int r = GrigliaCampi->currentRow();
    if (r < 0)
        return;
    Imposta(r, GrigliaCampi->item(r, 1)->text() == QLatin1String("1") ? 0 : 1);
}

// Adds the pair shown in the two combos to the links, unless one side is empty or the same pair is
// there already; in both cases it returns without a message. Only the exact pair counts as a
// repeat, so one query field may be linked to two different fields.
void TIBAggForm::ButtonAggiungiCollClick()
{
    const QString query = ComboCampiPrincipale->currentText();
    const QString collegato = ComboCampiCollegata->currentText();
    if (query.isEmpty() || collegato.isEmpty())
        return;
    for (int i = 0; i < GrigliaCollegamenti->rowCount(); ++i)
        if (GrigliaCollegamenti->item(i, 0)->text() == query &&
            GrigliaCollegamenti->item(i, 1)->text() == collegato)
            return;
    const int r = GrigliaCollegamenti->rowCount();
    GrigliaCollegamenti->insertRow(r);
    GrigliaCollegamenti->setItem(r, 0, Cella(query));
    GrigliaCollegamenti->setItem(r, 1, Cella(collegato));
}

// Collects the pairs, the marked fields and the join mode from the widgets and passes them to
// AggiungiTabellaCollegata along with Definizione. If it refuses, its message is shown and the
// dialog stays open with everything as entered.
void TIBAggForm::ButtonRiportaClick()
{
    const QString tabella = EditTabella->text();
    if (tabella.isEmpty() || !caricata_) {
        ui::prompts().warning(QStringLiteral("Si prega di scegliere una tabella da collegare!!"));
        return;
    }
    QVector<TCollegamento> coppie;
    for (int i = 0; i < GrigliaCollegamenti->rowCount(); ++i)
        coppie.append(
            {GrigliaCollegamenti->item(i, 0)->text(), GrigliaCollegamenti->item(i, 1)->text()});
    // Fields keep the grid's order. With marks 1, 0, 1 on CODICE, NOME, CITTA the list is CODICE,
    // CITTA; it may also be empty if nothing is marked.
    QStringList campi;
    for (int i = 0; i < GrigliaCampi->rowCount(); ++i)
        if (GrigliaCampi->item(i, 1)->text() == QLatin1String("1"))
            campi << GrigliaCampi->item(i, 0)->text();
    // Left is what remains when neither of the other two buttons is on, so a new button added to
    // the group would need its own branch here or count as Left.
    const ModoJoin modo = RadioRight->isChecked()       ? ModoJoin::RightConBuchi
                          : RadioLeftPrima->isChecked() ? ModoJoin::LeftCondizioniPrima
                                                        : ModoJoin::Left;
    QString errore;
    if (!AggiungiTabellaCollegata(Definizione, tabella, modo, coppie, campi, errore)) {
        ui::prompts().warning(errore);
        return;
    }
    Esito = 1;
    accept();
}

// Drops the table being prepared but keeps the dialog open, unlike Chiudi. The grids and the name
// are left as they are: Riporta is hidden, and the next ScegliTabella refills them.
void TIBAggForm::ButtonAnnullaClick()
{
    ComboCampiCollegata->clear();
    Compatta();
    ui::centerOnScreen(this);
    EditTabella->setFocus();
}

// Turns F3 or a double click on the field grid into a change of mark and consumes the event; the
// rest goes on to QDialog's filter.
bool TIBAggForm::FiltroEventi(QObject* o, QEvent* e)
{
    if ((o == GrigliaCampi || o == GrigliaCampi->viewport()) && TastoOClic(e)) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex i =
                GrigliaCampi->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            // A double click below the last row has no row to act on. It is swallowed, so the
            // current row, which may be elsewhere, does not change its mark.
            if (!i.isValid())
                return true;
            // CambiaCampo works on the current row, so the row under the mouse is made current
            // first. F3 needs no such step, since it is meant for the current row.
            GrigliaCampi->setCurrentCell(i.row(), 0);
        }
        CambiaCampo();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- unlinking a table ------------------------------------------------------------------------

TEliminaForm::TEliminaForm(const TDefinizione& definizione, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Elimina tabella collegata"), parent)
{
    setObjectName(QStringLiteral("TEliminaForm"));
    ComboTabelle = new QComboBox(this);
    ComboTabelle->setObjectName(QStringLiteral("ComboTabelle"));
    // Only the tables that TabelleEliminabili returns are offered. The dialog removes nothing
    // itself: it leaves the choice in ComboTabelle, to be read when Esito is 1.
    ComboTabelle->addItems(TabelleEliminabili(definizione));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    ButtonOk->setDefault(true);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(ButtonOk);
    barra->addWidget(ButtonCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Tabella da eliminare"), this));
    l->addWidget(ComboTabelle);
    l->addLayout(barra);
    resize(320, 120);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        accept();
    });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// --- visible fields ---------------------------------------------------------------------------

TIBCamVisForm::TIBCamVisForm(TMotoreQuery& motore, const QString& ditta,
                             const TDefinizione& definizione, QWidget* parent)
    : TIBCamVisForm(
          motore.TabellaPrincipale(),
          [&motore](const QString& t) { return motore.CampiTabella(t); }, ditta, definizione,
          parent)
{
}

// Takes the table list from the definition and the main table, and the fields through a function
// that is called only when the second step opens. The constructor above passes a function that
// refers to the engine, which therefore has to live as long as the dialog.
TIBCamVisForm::TIBCamVisForm(const QString& tabellaPrincipale,
                             std::function<QStringList(const QString&)> campiDi,
                             const QString& ditta, const TDefinizione& definizione,
                             QWidget* parent)
    : TDialogoQuery(QStringLiteral("Elaborazione Campi Visibili - Ditta: ") + ditta, parent),
      Definizione(definizione), campiDi_(std::move(campiDi)),
      tabelle_(TabelleCampiVisibili(definizione, tabellaPrincipale))
{
    setObjectName(QStringLiteral("TIBCamVisForm"));
    GrigliaTabelle = Griglia(QStringLiteral("GrigliaTabelle"),
                             {QStringLiteral("Tabella"), QStringLiteral("L"), QStringLiteral("S")},
                             this, core::UsoVista::Scelta);
    GrigliaTabelle->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GrigliaTabelle->setColumnWidth(1, 24);
    GrigliaTabelle->setColumnWidth(2, 24);
    GrigliaTabelle->installEventFilter(this);
    GrigliaTabelle->viewport()->installEventFilter(this);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonMostraCampi =
        pulsante(QStringLiteral("&Mostra campi"), QStringLiteral("ButtonMostraCampi"));
    LabelCampi = new QLabel(QStringLiteral("CAMPI TABELLE SELEZIONATE:"), this);
    GrigliaCampi =
        Griglia(QStringLiteral("GrigliaCampi"), {QStringLiteral("Campo"), QStringLiteral("S")},
                this, core::UsoVista::Scelta);
    GrigliaCampi->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GrigliaCampi->setColumnWidth(1, 24);
    GrigliaCampi->installEventFilter(this);
    GrigliaCampi->viewport()->installEventFilter(this);
    ButtonTuttoVisibile =
        pulsante(QStringLiteral("Rendi tutto vis."), QStringLiteral("ButtonTuttoVisibile"));
    ButtonTuttoInvisibile =
        pulsante(QStringLiteral("Rendi tutto invis."), QStringLiteral("ButtonTuttoInvisibile"));
    ButtonAggiorna =
        pulsante(QStringLiteral("Aggiorna e chiudi"), QStringLiteral("ButtonAggiorna"));
    ButtonAnnulla = pulsante(QStringLiteral("Annulla e chiudi"), QStringLiteral("ButtonAnnulla"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));

    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(new QLabel(QStringLiteral("TABELLE QUERY (F3):"), this));
    sinistra->addWidget(GrigliaTabelle, 1);
    auto* barraSinistra = new QHBoxLayout;
    barraSinistra->addWidget(ButtonMostraCampi);
    barraSinistra->addWidget(ButtonChiudi);
    sinistra->addLayout(barraSinistra);
    auto* destra = new QVBoxLayout;
    destra->addWidget(LabelCampi);
    destra->addWidget(GrigliaCampi, 1);
    auto* pulsanti = new QGridLayout;
    pulsanti->addWidget(ButtonTuttoVisibile, 0, 0);
    pulsanti->addWidget(ButtonTuttoInvisibile, 0, 1);
    pulsanti->addWidget(ButtonAggiorna, 1, 0);
    pulsanti->addWidget(ButtonAnnulla, 1, 1);
    destra->addLayout(pulsanti);
    auto* l = new QHBoxLayout(this);
    l->addLayout(sinistra, 2);
    l->addLayout(destra, 3);
    // The widgets of the second step stay hidden until ButtonMostraCampiClick shows the same set.
    // The casts are there because the braced list needs one common type for labels, grids and
    // buttons.
    for (QWidget* w :
         {static_cast<QWidget*>(LabelCampi), static_cast<QWidget*>(GrigliaCampi),
          static_cast<QWidget*>(ButtonTuttoVisibile), static_cast<QWidget*>(ButtonTuttoInvisibile),
          static_cast<QWidget*>(ButtonAggiorna), static_cast<QWidget*>(ButtonAnnulla)})
        w->hide();
    resize(250, 300);
    MostraTabelle();

    core::Collega(ButtonMostraCampi, &QPushButton::clicked, this,
                  &TIBCamVisForm::ButtonMostraCampiClick);
    core::Collega(ButtonAggiorna, &QPushButton::clicked, this,
                  &TIBCamVisForm::ButtonAggiornaClick);
    // Annulla belongs to the second step and Chiudi to the first, with the same effect:
    // Definizione is left as it was received, because only ButtonAggiornaClick writes it.
    for (QPushButton* b : {ButtonAnnulla, ButtonChiudi})
        core::Collega(b, &QPushButton::clicked, this, [this] {
            Esito = 2;
            reject();
        });
    // The two buttons exchange the same pair of states in opposite directions; this one highlights
    // the plain rows and the next one takes the highlight away.
    core::Collega(ButtonTuttoVisibile, &QPushButton::clicked, this,
                  [this] { Rendi(CampoSenzaRiga, CampoNascosto); });
    core::Collega(ButtonTuttoInvisibile, &QPushButton::clicked, this,
                  [this] { Rendi(CampoNascosto, CampoSenzaRiga); });
}

// Redraws the grid from tabelle_, which holds the real state. Row i is always element i, and
// CambiaTabella relies on that, so the grid must not be sorted or filtered on its own.
void TIBCamVisForm::MostraTabelle()
{
    // The current row is remembered so that marking a table does not send the user back to the
    // top. With no current row, -1 becomes 0.
    const int corrente = std::max(0, GrigliaTabelle->currentRow());
    GrigliaTabelle->setRowCount(static_cast<int>(tabelle_.size()));
    for (int i = 0; i < tabelle_.size(); ++i) {
        const TTabellaVisibile& t = tabelle_[i];
        const QStringList testi{t.Nome, t.Lettera, QString::number(t.Selezione)};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* cella = Cella(testi[c]);
            if (t.Selezione == 1) {
                cella->setBackground(kEvidenziato);
                cella->setForeground(Qt::white);
            }
            GrigliaTabelle->setItem(i, c, cella);
        }
    }
    if (!tabelle_.isEmpty())
        GrigliaTabelle->setCurrentCell(std::min(corrente, GrigliaTabelle->rowCount() - 1), 0);
}

// Redraws the field grid from campi_, row by row in the same order. The colour tells the state:
// red for a table heading, green for a field in use, white on dark blue for CampoNascosto, and the
// normal colours for the others.
void TIBCamVisForm::MostraCampi()
{
    const int corrente = std::max(0, GrigliaCampi->currentRow());
    GrigliaCampi->setRowCount(static_cast<int>(campi_.size()));
    for (int i = 0; i < campi_.size(); ++i) {
        const TCampoVisibile& c = campi_[i];
        QTableWidgetItem* nome = Cella(c.Nome);
        QTableWidgetItem* sel = Cella(QString::number(c.Selezione));
        for (QTableWidgetItem* cella : {nome, sel}) {
            switch (c.Selezione) {
            case IntestazioneTabella:
                cella->setForeground(Qt::red);
                break;
            case CampoUsato:
                cella->setForeground(QColor(0x00, 0x80, 0x00));
                break;
            case CampoNascosto:
                cella->setBackground(kEvidenziato);
                cella->setForeground(Qt::white);
                break;
            default:
                break;
            }
        }
        GrigliaCampi->setItem(i, 0, nome);
        GrigliaCampi->setItem(i, 1, sel);
    }
    // The row is kept within the new length: if row 7 was current and only 5 rows remain, row 4 is
    // chosen. An empty list has no cell to select.
    if (!campi_.isEmpty())
        GrigliaCampi->setCurrentCell(std::min(corrente, GrigliaCampi->rowCount() - 1), 0);
}

void TIBCamVisForm::CambiaTabella()
{
    const int r = GrigliaTabelle->currentRow();
    // Once the fields are on show the table grid is disabled and the marks must not change: campi_
    // was built from them, and ButtonAggiornaClick passes both lists together.
    if (r < 0 || r >= tabelle_.size() || !GrigliaTabelle->isEnabled())
        return;
    tabelle_[r].Selezione = tabelle_[r].Selezione == 1 ? 0 : 1;
    MostraTabelle();
}

// Inverts the current field between CampoSenzaRiga and CampoNascosto. Headings and fields in use
// match neither test, so F3 or a double click leaves them as they are.
void TIBCamVisForm::CambiaCampo()
{
    const int r = GrigliaCampi->currentRow();
    if (r < 0 || r >= campi_.size())
        return;
    // A reference into campi_, so the assignments below change the stored state; the redraw then
    // shows it.
    int& s = campi_[r].Selezione;
    if (s == CampoSenzaRiga)
        s = CampoNascosto;
    else if (s == CampoNascosto)
        s = CampoSenzaRiga;
    MostraCampi();
}

// Passes every field in state `da` to state `a` and leaves the others alone. From CampoSenzaRiga
// to CampoNascosto, a list of one heading, one used field and two plain ones ends with just the
// last two changed.
void TIBCamVisForm::Rendi(int da, int a)
{
    for (TCampoVisibile& c : campi_)
        if (c.Selezione == da)
            c.Selezione = a;
    MostraCampi();
}

// Goes from the choice of tables to the choice of fields, and there is no way back: the button
// hides itself, and other tables can be chosen only by opening the dialog again.
void TIBCamVisForm::ButtonMostraCampiClick()
{
    // At least one table must be marked. An empty table list gives the same warning, since none_of
    // is true on an empty range.
    if (std::none_of(tabelle_.begin(), tabelle_.end(),
                     [](const TTabellaVisibile& t) { return t.Selezione == 1; })) {
        ui::prompts().warning(QStringLiteral("Selezionare almeno una tabella per proseguire"));
        return;
    }
    ButtonMostraCampi->hide();
    ButtonChiudi->hide();
    GrigliaTabelle->setEnabled(false);
    // Built after the table grid has been disabled, so the list matches marks that can no longer
    // change. MostraCampi then draws it before the widgets appear.
    campi_ = ElencoCampiVisibili(Definizione, tabelle_, campiDi_);
    MostraCampi();
    for (QWidget* w :
         {static_cast<QWidget*>(LabelCampi), static_cast<QWidget*>(GrigliaCampi),
          static_cast<QWidget*>(ButtonTuttoVisibile), static_cast<QWidget*>(ButtonTuttoInvisibile),
          static_cast<QWidget*>(ButtonAggiorna), static_cast<QWidget*>(ButtonAnnulla)})
        w->show();
    resize(640, 480);
    ui::centerOnScreen(this);
    GrigliaCampi->setFocus();
}

// Rebuilds Definizione from its present rows and the two lists, and closes with Esito 1. The
// button is shown only in the second step, so campi_ has been filled by then.
void TIBCamVisForm::ButtonAggiornaClick()
{
    Definizione = RicostruisciCampiVisibili(Definizione, tabelle_, campi_);
    Esito = 1;
    accept();
}

// Serves both grids with the same rules: the event must come from a grid or its viewport and be F3
// or a double click, and it is then consumed. Anything else leaves the loop and goes to QDialog's
// filter.
bool TIBCamVisForm::FiltroEventi(QObject* o, QEvent* e)
{
    for (QTableWidget* g : {GrigliaTabelle, GrigliaCampi}) {
        if ((o != g && o != g->viewport()) || !TastoOClic(e))
            continue;
        if (e->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex i = g->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (!i.isValid())
                return true;
            // The change acts on the current row, so the row under the mouse becomes current
            // first; a double click outside the rows has already been swallowed above.
            g->setCurrentCell(i.row(), 0);
        }
        if (g == GrigliaTabelle)
            CambiaTabella();
        else
            CambiaCampo();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace query
