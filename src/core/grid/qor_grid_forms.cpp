/*
 * Builds the dialogs through which a user searches a data grid, edits or resets its stored look,
 * copies another user's look and sets print options, along with the SQL fragments that address the
 * look table. A look is found by situation, user and project, and that key drives both the loading
 * and the saving of the look editor. The editor copies the rows into an in-memory model, lets the
 * user change them there, and writes them back in one transaction when its close button is
 * pressed. The other dialogs touch no database: they hold choices that are read back as widget
 * values, a result number or a filled options structure.
 */
#include "core/grid/qor_grid_forms.h"

#include "core/ui/adatta_schermo.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"

#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace core {

// Returns the filter as separate lines, to be appended straight after the table name or the SET
// list. Without ordering the result ends in a condition, so a caller can add another AND, as Salva
// does with Posizione. With ordering it must be the last part of the statement.
QStringList TChiaveLook::Where(bool conOrdinamento) const
{
    QStringList w{QStringLiteral("WHERE (CodiceSituazione=:SITUAZIONE)"),
                  QStringLiteral("AND (CodiceUtente=:UTENTE)"),
                  QStringLiteral("AND (CodiceProgetto=:PROGETTO)")};
    if (conOrdinamento)
        w << QStringLiteral("ORDER BY Posizione");
    return w;
}

// Fills the three parameters that Where() writes, so a query whose text contains that filter needs
// this call before it is opened or executed. The names here and the ones after the colons in
// Where() have to change together.
void TChiaveLook::Vincola(db::Query& q) const
{
    q.setInt(QStringLiteral("SITUAZIONE"), Situazione);
    q.setInt(QStringLiteral("UTENTE"), Utente);
    q.setInt(QStringLiteral("PROGETTO"), Progetto);
}

// The order of this list is a contract: InserimentoAspetto writes the columns in exactly this
// sequence, so the values completing such an INSERT must follow it. The list is built on the first
// call, and later calls return a reference to the same object.
const QStringList& ColonneAspetto()
{
    static const QStringList colonne{
        QStringLiteral("CODICEPROGETTO"), QStringLiteral("CODICESITUAZIONE"),
        QStringLiteral("CODICEUTENTE"),   QStringLiteral("NOMECAMPO"),
        QStringLiteral("LARGHEZZA"),      QStringLiteral("POSIZIONE"),
        QStringLiteral("NOMECOLONNA"),    QStringLiteral("ORDINAMENTO"),
        QStringLiteral("VISIBILE"),       QStringLiteral("COLORECOLONNA"),
        QStringLiteral("ORIGINE")};
    return colonne;
}

// Yields only the head of the statement, up to the parenthesis closing the column list; the caller
// still has to append the values or a SELECT. The table name goes between double quotes, which
// makes its case significant in SQL, and it is not converted here.
QStringList InserimentoAspetto(const QString& tabella)
{
    return QStringList{QStringLiteral("INSERT INTO \"%1\"(").arg(tabella),
                       QStringLiteral("  ") + ColonneAspetto().join(QStringLiteral(", ")),
                       QStringLiteral(")")};
}

TGruppoScelte::TGruppoScelte(const QString& titolo, const QStringList& voci, int colonne,
                             QWidget* parent)
    : TConGuardia<QGroupBox>(titolo, parent)
{
    // The layout must exist before setVoci runs, because setVoci adds its container through
    // layout().
    new QVBoxLayout(this);
    setVoci(voci, colonne);
}

// Replaces all the buttons while trying to keep the choice by position, not by text. If index 2
// was chosen and the new list has two entries, index 2 no longer exists and no button ends up
// checked.
void TGruppoScelte::setVoci(const QStringList& voci, int colonne)
{
    // Read before the delete, since ItemIndex looks at the buttons that are about to be destroyed.
    const int prima = ItemIndex();
    // Deleting the container takes its grid, button group and radio buttons with it, so bottoni_
    // is emptied at once to leave no dangling pointers. The constructor comes through here too, so
    // contenitore_ has to start out null.
    delete contenitore_;
    bottoni_.clear();
    contenitore_ = new QWidget(this);
    auto* g = new QGridLayout(contenitore_);
    g->setContentsMargins(0, 0, 0, 0);
    auto* gruppo = new QButtonGroup(contenitore_);
    for (int i = 0; i < voci.size(); ++i) {
        auto* b = new QRadioButton(voci[i], contenitore_);
        gruppo->addButton(b, i);
        // Fills row by row: with 2 columns, entry 2 lands in row 1, column 0. The max keeps a
        // column count of zero or less from dividing by zero and gives a single column instead.
        g->addWidget(b, i / std::max(1, colonne), i % std::max(1, colonne));
        bottoni_ << b;
    }
    // The signal is idClicked, which Qt emits for a user's click and not for setChecked, so calls
    // to setItemIndex do not report a change. Each rebuild has a new group and therefore needs its
    // own connection.
    Collega(gruppo, &QButtonGroup::idClicked, this, &TGruppoScelte::cambiato);
    layout()->addWidget(contenitore_);
    setItemIndex(prima);
}

// Returns -1 when nothing is checked, which is the case for a new group until setItemIndex or a
// click; callers have to allow for it.
int TGruppoScelte::ItemIndex() const
{
    for (int i = 0; i < bottoni_.size(); ++i)
        if (bottoni_[i]->isChecked())
            return i;
    return -1;
}

// An index out of range is ignored and the current choice stays, so passing -1 does not clear the
// group. setVoci relies on this when there was no earlier choice.
void TGruppoScelte::setItemIndex(int i)
{
    if (i >= 0 && i < bottoni_.size())
        bottoni_[i]->setChecked(true);
}

// ---------------------------------------------------------------------------------------------

TRQorGridForm::TRQorGridForm(QWidget* parent) : TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("RQorGridForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* l = new QGridLayout(this);
    Label1 =
        Nominato(new QLabel(QStringLiteral("Stringa di ricerca"), this), QStringLiteral("Label1"));
    EditStringa = new core::TCampoTesto(this);
    EditStringa->setObjectName(QStringLiteral("EditStringa"));
    EditData1 = new TEditData(this);
    EditData1->setObjectName(QStringLiteral("EditData1"));
    EditData2 = new TEditData(this);
    EditData2->setObjectName(QStringLiteral("EditData2"));
    Label2 =
        Nominato(new QLabel(QStringLiteral("e (facoltativo):"), this), QStringLiteral("Label2"));
    ButtonAggRete =
        Pulsante(QStringLiteral("&+"), QStringLiteral("ButtonAggRete"), this, Invio::Escluso);
    EditTipoRicerca = new TGruppoScelte(
        QStringLiteral(" Tipo ricerca "),
        {QStringLiteral(">="), QStringLiteral("LIKE %%"), QStringLiteral("LIKE %")}, 3, this);
    EditTipoRicerca->setObjectName(QStringLiteral("EditTipoRicerca"));
    EditTipoRicerca->setItemIndex(0);
    EditUpper = Casella(QStringLiteral("Upper"), QStringLiteral("EditUpper"), this);
    EditUpper->setChecked(true);
    EditOrdinamento = new TGruppoScelte(
        QStringLiteral(" Tipo ordinamento "),
        {QStringLiteral("No"), QStringLiteral("Cresc."), QStringLiteral("Decres.")}, 3, this);
    EditOrdinamento->setObjectName(QStringLiteral("EditOrdinamento"));
    EditOrdinamento->setItemIndex(1);
    EditGenerica = Casella(QStringLiteral("Generica"), QStringLiteral("EditGenerica"), this);
    // Generica and Esegui start disabled and nothing in this class enables them, so whoever drives
    // the dialog decides when they become usable.
    EditGenerica->setEnabled(false);
    ButtonEsegui =
        Pulsante(QStringLiteral("Esegui"), QStringLiteral("ButtonEsegui"), this, Invio::Escluso);
    ButtonEsegui->setEnabled(false);

    l->addWidget(Label1, 0, 0, 1, 3);
    l->addWidget(EditStringa, 1, 0, 1, 2);
    l->addWidget(EditData1, 2, 0);
    l->addWidget(Label2, 2, 1);
    l->addWidget(EditData2, 2, 2);
    l->addWidget(ButtonAggRete, 1, 2);
    l->addWidget(EditTipoRicerca, 3, 0, 1, 2);
    l->addWidget(EditUpper, 3, 2);
    l->addWidget(EditOrdinamento, 4, 0, 1, 2);
    l->addWidget(EditGenerica, 5, 0);
    l->addWidget(ButtonEsegui, 5, 2);
    // The dialog starts in its text form: the two date fields and the label between them are laid
    // out but hidden, and are shown when the search is on a date.
    EditData1->hide();
    EditData2->hide();
    Label2->hide();
    // The casts give the list a single element type, which the loop needs to deduce it. The filter
    // set here is what lets the grid see keys typed in these three fields before the fields do.
    for (QWidget* w : {static_cast<QWidget*>(EditStringa), static_cast<QWidget*>(EditData1),
                       static_cast<QWidget*>(EditData2)})
        w->installEventFilter(this);
}

void TRQorGridForm::setVisible(bool visible)
{
    // Placed as every window is (its fields and font are set after its place is read).
    AdattaAlPrimoIngresso(*this, visible, adattata_);
    TConGuardia<QDialog>::setVisible(visible);
}

// Offers key presses in the search fields to the grid first. When TastoRicerca returns true the
// key is consumed and the field never receives it; otherwise normal handling goes on. Without a
// grid attached nothing is intercepted, and tastiAttivi_ governs the text field alone, so the date
// fields keep their keys even when it is off.
bool TRQorGridForm::FiltroEventi(QObject* o, QEvent* e)
{
    // The search over every field detaches the search text's keys.
    if (e->type() == QEvent::KeyPress && griglia_ &&
        (o == EditData1 || o == EditData2 || (o == EditStringa && tastiAttivi_)) &&
        griglia_->TastoRicerca(o, static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(o, e);
}

void TRQorGridForm::keyPressEvent(QKeyEvent* e)
{
    // Enter belongs to the search fields; the dialog itself has no default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    // The property is set before the base handler runs, because QDialog rejects the dialog on
    // Escape and code reacting to the closing can then already tell that this key caused it.
    if (e->key() == Qt::Key_Escape)
        setProperty("esc", true);
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

TAvQorGrForm::TAvQorGrForm(QWidget* parent) : TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("AvQorGrForm"));
    setWindowTitle(QStringLiteral("Avviso"));
    auto* l = new QVBoxLayout(this);
    auto* riga = new QHBoxLayout;
    auto* icona = new QLabel(this);
    icona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    riga->addWidget(icona);
    auto* testo = new QLabel(
        QStringLiteral("ATTENZIONE CON QUESTA OPERAZIONE SI PERDONO TUTTE LE PERSONALIZZAZIONI "
                       "DELL'ASPETTO DELLA GRIGLIA.\nPREMERE CANCEL SE NON SI STA CAPENDO COSA "
                       "SI STA FACENDO"),
        this);
    testo->setWordWrap(true);
    testo->setAlignment(Qt::AlignCenter);
    testo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    riga->addWidget(testo, 1);
    l->addLayout(riga);
    auto* pulsanti = new QHBoxLayout;
    BitBtn1 = Pulsante(QStringLiteral("OK"), QStringLiteral("BitBtn1"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = Pulsante(QStringLiteral("Cancel"), QStringLiteral("BitBtn2"), this);
    pulsanti->addStretch();
    pulsanti->addWidget(BitBtn1);
    pulsanti->addWidget(BitBtn2);
    l->addLayout(pulsanti);
    Collega(BitBtn1, &QPushButton::clicked, this, [this] {
        // Set before accept(), which ends a modal exec(), so the caller finds the value ready.
        // Cancel goes straight to reject and leaves Risultato as it was.
        Risultato = 1;
        accept();
    });
    Collega(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------------------------

TAcqAspettoDaQorGridForm::TAcqAspettoDaQorGridForm(QWidget* parent) : TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("AcqAspettoDaQorGridForm"));
    setWindowTitle(QStringLiteral("Informazione richiesta"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(
        new QLabel(QStringLiteral("Inserire id utente da cui acquisire aspetto griglia:"), this));
    // No entries are added here, so the opener has to fill the list before showing the dialog. As
    // the combo is not editable, the user can pick only from those entries.
    ComboUtente = Nominato(new QComboBox(this), QStringLiteral("ComboUtente"));
    ComboUtente->setEditable(false);
    l->addWidget(ComboUtente);
    auto* pulsanti = new QHBoxLayout;
    ButtonConferma = Pulsante(QStringLiteral("Conferma"), QStringLiteral("ButtonConferma"), this);
    ButtonConferma->setDefault(true);
    ButtonAnnulla = Pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"), this);
    pulsanti->addWidget(ButtonConferma);
    pulsanti->addWidget(ButtonAnnulla);
    l->addLayout(pulsanti);
    Collega(ButtonConferma, &QPushButton::clicked, this, [this] {
        // An empty choice shows the warning and returns without accept(), so the dialog stays open
        // and an accepted dialog has a non-empty user text.
        if (UtenteScelto().isEmpty()) {
            ui::prompts().warning(QStringLiteral("E' necessario inserire l'id utente"));
            return;
        }
        accept();
    });
    Collega(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the displayed text, not an index or item data, so the entries must be worded in the form
// the caller expects to read back.
QString TAcqAspettoDaQorGridForm::UtenteScelto() const
{
    return ComboUtente->currentText();
}

// ---------------------------------------------------------------------------------------------

namespace {

// These are model column numbers and must keep the same order as the SELECT list, the header
// labels and the appendRow call in CaricaGriglia. Salva, the colour commands and the delegate all
// address cells through them.
enum ColonneLook { kNomeCampo, kNomeColonna, kColoreColonna, kVisibile, kPosizione };

// The colour column shows its colour and no text; a title is typed no longer than the look
// table's column holds.
class DelegatoColore : public TDelegatoCampi
{
public:
    using TDelegatoCampi::TDelegatoCampi;
    // Zero or less means the length is unknown and typing is not limited. CaricaGriglia sets it
    // again at each load.
    int LunghezzaTitolo = 0;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override
    {
        // The editor is a QLineEdit only for textual cells, so the cast result is tested before
        // the limit is applied. The limit concerns the title column and nothing else.
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* testo = qobject_cast<QLineEdit*>(w);
            testo && i.column() == kNomeColonna && LunghezzaTitolo > 0)
            testo->setMaxLength(LunghezzaTitolo);
        return w;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        if (i.column() != kColoreColonna) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // An empty cell converts to 0, so null and 0 both mean that the column has no colour of
        // its own, and the cell takes the palette's base colour. The same base is the fallback
        // when the conversion gives an invalid colour.
        const int v = i.data(Qt::EditRole).toInt();
        const QColor c = v != 0 ? ui::colorFromWindows(v) : o.palette.color(QPalette::Base);
        p->fillRect(o.rect, c.isValid() ? c : o.palette.color(QPalette::Base));
    }
};

} // namespace

// The name is uppercased once here because the statements put it in double quotes, where case
// counts: "aspetto" becomes "ASPETTO" in both the SELECT and the UPDATE. The key is initialised by
// position as situation, user, project, which is not the order of the constructor's parameters.
TPQorGridForm::TPQorGridForm(QWidget* parent, TGrigliaDeiDialoghi& griglia,
                             const QString& tabellaAspetto, int progetto, int utente,
                             int situazione, db::Database& database)
    : TConGuardia<QDialog>(parent), griglia_(griglia),
      tabella_(tabellaAspetto.toUpper()), chiave_{situazione, utente, progetto}, db_(database)
{
    setObjectName(QStringLiteral("PQorGridForm"));
    setSizeGripEnabled(true);
    resize(560, 380);
    auto* l = new QHBoxLayout(this);
    IBQuery1 = Nominato(new QStandardItemModel(this), QStringLiteral("IBQuery1"));
    DBGrid1 = Vista<QTableView>(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(IBQuery1);
    // The view does not take ownership of a delegate given to setItemDelegate, so DBGrid1 is made
    // its parent to have it destroyed with the view.
    delegato_ = new DelegatoColore(DBGrid1);
    DBGrid1->setItemDelegate(delegato_);
    DBGrid1->verticalHeader()->hide();
    l->addWidget(DBGrid1, 1);
    auto* destra = new QVBoxLayout;
    const TPulsanti pulsante(this, Invio::Escluso);
    SpeedButton1 = pulsante(QStringLiteral("Cambia Colore"), QStringLiteral("SpeedButton1"));
    ButtonColoreDefault =
        pulsante(QStringLiteral("Colore Default"), QStringLiteral("ButtonColoreDefault"));
    ButtonAspettoBase =
        pulsante(QStringLiteral("Aspetto Base"), QStringLiteral("ButtonAspettoBase"));
    ButtonAcqAspettoDa =
        pulsante(QStringLiteral("Acq. aspetto da"), QStringLiteral("ButtonAcqAspettoDa"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    for (QPushButton* b :
         {SpeedButton1, ButtonColoreDefault, ButtonAspettoBase, ButtonAcqAspettoDa, ButtonChiudi})
        destra->addWidget(b);
    destra->addStretch();
    l->addLayout(destra);
    Collega(SpeedButton1, &QPushButton::clicked, this, &TPQorGridForm::CambiaColore);
    Collega(ButtonColoreDefault, &QPushButton::clicked, this, &TPQorGridForm::ColoreDefault);
    // This button and the next only hand over to the grid. Neither handler reloads the list, so if
    // the stored rows change, CaricaGriglia has to be called for the dialog to show them.
    Collega(ButtonAspettoBase, &QPushButton::clicked, this, [this] { griglia_.AspettoBase(); });
    Collega(ButtonAcqAspettoDa, &QPushButton::clicked, this,
            [this] { griglia_.AcquisisciAspettoDa(); });
    // Edits live only in the model until this handler saves them. Escape makes QDialog reject
    // without passing through here, so it leaves the table as it was.
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] {
        Salva();
        accept();
    });
    // Comes last because loading writes to the model, the delegate and the view created above.
    CaricaGriglia();
}

// Reloads the list from the table, discarding edits not yet saved. It can be called repeatedly,
// and for that reason sets up headers, hidden column and current cell each time.
void TPQorGridForm::CaricaGriglia()
{
    // clear() removes the columns and their headers as well as the rows, which is why the labels
    // are set again right after it.
    IBQuery1->clear();
    IBQuery1->setHorizontalHeaderLabels({QStringLiteral("NOMECAMPO"),
                                         QStringLiteral("NOMECOLONNA"),
                                         QStringLiteral("COLORECOLONNA"),
                                         QStringLiteral("VISIBILE"), QStringLiteral("POSIZIONE")});
    db::Transaction tr(db_, db::TransactionOptions::readOnly());
    db::Query q(db_, tr);
    q.setSql(
        QStringList{QStringLiteral(
                        "SELECT NomeCampo, NomeColonna, ColoreColonna, Visibile, Posizione FROM "
                        "\"%1\"")
                        .arg(tabella_)} +
        chiave_.Where());
    chiave_.Vincola(q);
    lunghezzaTitolo_ = db::columnCharLength(db_, tr, tabella_, QStringLiteral("NOMECOLONNA"));
    static_cast<DelegatoColore*>(delegato_)->LunghezzaTitolo = lunghezzaTitolo_;
    for (q.open(); !q.eof(); q.next()) {
        auto* nome = new QStandardItem(q.field(0).asString().trimmed());
        nome->setEditable(false);
        auto* titolo = new QStandardItem(q.field(1).asString());
        auto* colore = new QStandardItem;
        // Null stays an empty variant instead of becoming 0, so a column without a colour is
        // handed back empty by Salva and not as a number.
        colore->setData(q.field(2).isNull() ? QVariant() : QVariant(q.field(2).asInt()),
                        Qt::EditRole);
        colore->setEditable(false);
        auto* visibile = new QStandardItem;
        visibile->setCheckable(true);
        visibile->setEditable(false);
        visibile->setCheckState(q.field(3).asInt() != 0 ? Qt::Checked : Qt::Unchecked);
        auto* posizione = new QStandardItem;
        // The position is not meant for the user: it travels with the row, in a column hidden
        // below, so that Salva can find the record again.
        posizione->setData(q.field(4).asInt(), Qt::EditRole);
        IBQuery1->appendRow({nome, titolo, colore, visibile, posizione});
    }
    q.close();
    // The transaction only read, so there is nothing to commit; the query is closed first because
    // it runs inside it.
    tr.rollback();
    DBGrid1->setColumnHidden(kPosizione, true);
    // Selecting a cell at once gives the colour buttons a row to work on, since they act on the
    // current index. An empty look has no row to select.
    if (IBQuery1->rowCount() > 0)
        DBGrid1->setCurrentIndex(IBQuery1->index(0, kNomeColonna));
}

// Writes title, colour and visibility of each row and leaves the field name alone. Rows are
// matched by position within the key, so the position must be unique there: two rows sharing it
// would overwrite each other. The single commit after the loop stores all the rows together.
void TPQorGridForm::Salva()
{
    db::Transaction tr(db_, db::TransactionOptions::main());
    tr.start();
    db::Query u(db_, tr);
    u.setSql(QStringList{QStringLiteral("UPDATE \"%1\" SET").arg(tabella_),
                         QStringLiteral("NomeColonna=:NOMECOLONNA,"),
                         QStringLiteral("ColoreColonna=:COLORECOLONNA,"),
                         QStringLiteral("Visibile=:VISIBILE")} +
             chiave_.Where() + QStringList{QStringLiteral("AND(Posizione=:POSIZIONE)")});
    // The key is the same for all rows, so it is bound once; the loop rebinds just the four values
    // that vary and executes the same statement again.
    chiave_.Vincola(u);
    for (int r = 0; r < IBQuery1->rowCount(); ++r) {
        // A title longer than the column (pasted, or set by a window) is cut to it.
        const QString titolo = IBQuery1->item(r, kNomeColonna)->text();
        // With a length of 30, a title of 35 characters is stored as its first 30. When the length
        // is not known the whole title is passed on.
        u.setString(QStringLiteral("NOMECOLONNA"),
                    lunghezzaTitolo_ > 0 ? titolo.left(lunghezzaTitolo_) : titolo);
        u.setValue(QStringLiteral("COLORECOLONNA"),
                   IBQuery1->item(r, kColoreColonna)->data(Qt::EditRole));
        u.setInt(QStringLiteral("VISIBILE"),
                 IBQuery1->item(r, kVisibile)->checkState() == Qt::Checked ? 1 : 0);
        u.setInt(QStringLiteral("POSIZIONE"),
                 IBQuery1->item(r, kPosizione)->data(Qt::EditRole).toInt());
        u.execute();
    }
    tr.commit();
}

// Changes the model only; the table is written by Salva. The picker opens on the row's colour, or
// on white if it has none, and when SceltaColore returns false the cell keeps its value.
void TPQorGridForm::CambiaColore()
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid())
        return;
    QStandardItem* c = IBQuery1->item(i.row(), kColoreColonna);
    const int v = c->data(Qt::EditRole).toInt();
    QColor colore = v != 0 ? ui::colorFromWindows(v) : QColor(Qt::white);
    if (!griglia_.SceltaColore(colore))
        return;
    c->setData(ui::colorToWindows(colore), Qt::EditRole);
}

void TPQorGridForm::ColoreDefault()
{
    const QModelIndex i = DBGrid1->currentIndex();
    // An empty variant, not a colour number, marks the default: the delegate then paints the base
    // colour, and Salva passes the empty value on.
    if (i.isValid())
        IBQuery1->item(i.row(), kColoreColonna)->setData(QVariant(), Qt::EditRole);
}

// ---------------------------------------------------------------------------------------------

TStQorGridForm::TStQorGridForm(QWidget* owner, const QString& nomeTabella)
    : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("StQorGridForm"));
    setWindowTitle(QStringLiteral("Stampa ") + nomeTabella);
    auto* l = new QVBoxLayout(this);
    auto* intestazione = GroupIntestazione = Nominato(
        new QGroupBox(QStringLiteral("Intestazione"), this), QStringLiteral("GroupIntestazione"));
    auto* gi = new QGridLayout(intestazione);
    EditIntestazione1 = Campo(QStringLiteral("EditIntestazione1"), intestazione);
    EditIntestazione2 = Campo(QStringLiteral("EditIntestazione2"), intestazione);
    gi->addWidget(new QLabel(QStringLiteral("Riga 1:"), intestazione), 0, 0);
    gi->addWidget(EditIntestazione1, 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("Riga 2:"), intestazione), 1, 0);
    gi->addWidget(EditIntestazione2, 1, 1);
    RadioAllineaIntestazione = new TGruppoScelte(
        QStringLiteral("Allineamento"), {QStringLiteral("A sinistra"), QStringLiteral("Centrale")},
        1, intestazione);
    RadioAllineaIntestazione->setObjectName(QStringLiteral("RadioAllineaIntestazione"));
    RadioAllineaIntestazione->setItemIndex(0);
    gi->addWidget(RadioAllineaIntestazione, 0, 2, 2, 1);
    l->addWidget(intestazione);

    auto* opzioni = GroupOpzioni = Nominato(new QGroupBox(QStringLiteral("Opzioni stampa"), this),
                                            QStringLiteral("GroupOpzioni"));
    auto* go = new QVBoxLayout(opzioni);
    RadioOrientamentoPagina = new TGruppoScelte(
        QStringLiteral("Orientamento pagina"),
        {QStringLiteral("Verticale"), QStringLiteral("Orizzontale")}, 2, opzioni);
    RadioOrientamentoPagina->setObjectName(QStringLiteral("RadioOrientamentoPagina"));
    RadioOrientamentoPagina->setItemIndex(0);
    go->addWidget(RadioOrientamentoPagina);
    CheckNumeraPagine = Casella(QStringLiteral("Esponi numerazione pagine"),
                                QStringLiteral("CheckNumeraPagine"), opzioni);
    CheckTroncaTesti = Casella(QStringLiteral("Tronca testi che eccedono i bordi in griglia"),
                               QStringLiteral("CheckTroncaTesti"), opzioni);
    CheckForzaUltimaColonna = Casella(QStringLiteral("Forza esposizione ultima colonna"),
                                      QStringLiteral("CheckForzaUltimaColonna"), opzioni);
    CheckForzaUltimaColonna->setChecked(true);
    go->addWidget(CheckNumeraPagine);
    go->addWidget(CheckTroncaTesti);
    go->addWidget(CheckForzaUltimaColonna);
    go->addWidget(new QLabel(QStringLiteral("(verrà utilizzato tutto lo spazio disponibile in "
                                            "stampa, troncando l'ultima colonna)"),
                             opzioni));
    // The order of these entries is tied to the size table in LeggiOpzioni, which turns the chosen
    // index into points. Adding or moving an entry means changing that table and its bound of 4 as
    // well.
    RadioDimensioneFont = new TGruppoScelte(
        QStringLiteral("Dimensione font dati"),
        {QStringLiteral("Mini (Arial 6)"), QStringLiteral("Piccola (Arial 8)"),
         QStringLiteral("Media (Arial 10)"), QStringLiteral("Grande (Arial 12)")},
        1, opzioni);
    RadioDimensioneFont->setObjectName(QStringLiteral("RadioDimensioneFont"));
    RadioDimensioneFont->setItemIndex(2);
    go->addWidget(RadioDimensioneFont);
    l->addWidget(opzioni);

    auto* pulsanti = new QHBoxLayout;
    ButtonAnteprima =
        Pulsante(QStringLiteral("Anteprima"), QStringLiteral("ButtonAnteprima"), this);
    ButtonAnteprima->setDefault(true);
    ButtonChiudi = Pulsante(QStringLiteral("Chiudi"), QStringLiteral("ButtonChiudi"), this);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonAnteprima);
    pulsanti->addWidget(ButtonChiudi);
    l->addLayout(pulsanti);

    Aprieditazionereportassistenzatecnica1 =
        Nominato(new QAction(QStringLiteral("Apri editazione report (assistenza tecnica)"), this),
                 QStringLiteral("Aprieditazionereportassistenzatecnica1"));
    // With this policy Qt builds the right-click menu from the widget's own actions, so addAction
    // is enough to offer report editing without a visible button.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(Aprieditazionereportassistenzatecnica1);

    // Options are read anew at each click and the dialog stays open, so the user can adjust them
    // and preview again. Anteprima and EditaReport are set by the owner; while one is unset, its
    // command does nothing.
    Collega(ButtonAnteprima, &QPushButton::clicked, this, [this] {
        TOpzioniStampaQorGrid o;
        LeggiOpzioni(o);
        if (Anteprima)
            Anteprima(o);
    });
    Collega(Aprieditazionereportassistenzatecnica1, &QAction::triggered, this, [this] {
        TOpzioniStampaQorGrid o;
        LeggiOpzioni(o);
        if (EditaReport)
            EditaReport(o);
    });
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// Copies the widgets into the structure, with a fallback where a group has no choice: alignment
// becomes 0 (left), orientation vertical and font size 10.
void TStQorGridForm::LeggiOpzioni(TOpzioniStampaQorGrid& o) const
{
    o.Intestazione1 = EditIntestazione1->text();
    o.Intestazione2 = EditIntestazione2->text();
    o.AllineamentoIntestazione = std::max(0, RadioAllineaIntestazione->ItemIndex());
    o.Orientamento = RadioOrientamentoPagina->ItemIndex() == 1 ? QStringLiteral("ORIZZONTALE")
                                                               : QStringLiteral("VERTICALE");
    o.NumeraPagine = CheckNumeraPagine->isChecked();
    o.TroncaTesti = CheckTroncaTesti->isChecked();
    o.ForzaUltimaColonna = CheckForzaUltimaColonna->isChecked();
    static const int dimensioni[] = {6, 8, 10, 12};
    const int i = RadioDimensioneFont->ItemIndex();
    // The default index 2 gives 10 points and index 3 gives 12. The range check also covers the -1
    // of an empty choice, which would otherwise read outside the array.
    o.DimensioneFont = i >= 0 && i < 4 ? dimensioni[i] : 10;
}

} // namespace core
