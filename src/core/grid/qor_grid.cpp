/*
 * Shows a data set in a table view and keeps, per situation, user and project, how its columns
 * look and how it is sorted. Binding hooks the set's opening: beforehand the stored sort is read
 * and a query may get an ORDER BY; afterwards the default look is applied and, unless the set is
 * in memory, the stored look over it. A double click on a caption changes the sort, stores it,
 * then reopens or reorders the set. Look rows and catalogue answers are cached here, so a look
 * table changed from outside needs the cache forgotten.
 */
#include "core/grid/qor_grid.h"

#include "core/datasets/edit_tabella.h"
#include "core/errori/conserva_senza_attesa.h"
#include "core/grid/delegato_celle.h"
#include "core/grid/qor_grid_forms.h"
#include "core/ui/tastiera_griglie.h"

#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace core {

namespace {

// Caption colours of the second sort key and of the third onwards; the first key takes
// ColoreCampoOrd (see ColoraTitoli).
const QColor kColoreChiave1(243, 180, 180);
const QColor kColoreChiaviSeguenti(255, 164, 119);
// The system colour of the desktop background: the selected-record colour when the user has
// not chosen one.
constexpr int kColoreSfondo = static_cast<int>(0xFF000001u);

// Catalogue names can come padded with blanks and lists of fields may be written with spaces, so
// names are stripped before they are compared or joined: "ID   " and "ID" count as the same field.
QString SenzaSpazi(const QString& s)
{
    QString r = s;
    r.remove(QLatin1Char(' '));
    return r;
}

} // namespace

// Its keyboard and its rules, every list's, come with its base (viste.h): Tab walks the cells of
// a grid typed into and passes on from a read-only one; Ctrl+Tab leaves it; a letter moves no
// row; a key selects the row it lands on; the current cell stays in sight, shown or resized;
// Ctrl+End reads to the last row.
TQorGrid::TQorGrid(QWidget* parent, QMenu* menuDelForm)
    : TVista<QTableView>(UsoVista::Record, parent)
{
    // Binding another data set changes the set inside this model and does not call setModel again,
    // so the selection model that SetSorgenteDati connects to stays the same from one binding to
    // the next.
    modello_ = new TModelloDataSet(this);
    setModel(modello_);
    setItemDelegate(new TDelegatoCelle(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    // Double clicks on the captions are delivered to the header's viewport and not to the grid, so
    // FiltroEventi watches for them there.
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The row numbers: the header grows with the widest number of the rows read.
    verticalHeader()->setMinimumWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The lines between the cells are drawn by the grid (DisegnaLinee).
    setGridStyle(Qt::NoPen);
    // Each cell shows one line, cut at the cell's edge, as a data grid does.
    setWordWrap(false);
    // TDelegatoCelle uses its single cached layout only while elision is off and no wrapping is
    // asked; another mode here would send the cells back to the style's own, slower drawing.
    setTextElideMode(Qt::ElideNone);
    ScegliColore = [](QColor& c) { return ui::prompts().chooseColor(c); };

    timer_ = new QTimer(this);
    // One start gives one search, a second later. Starting the timer again while it runs puts the
    // search off by another full second.
    timer_->setInterval(1000);
    timer_->setSingleShot(true);
    Collega(timer_, &QTimer::timeout, this, [this] { Protetto([this] { EseguiRicerca(); }); });

    // The popup items, in the order windows reach them by position.
    struct Voce
    {
        const char* testo;
        QKeySequence tasto;
        void (TQorGrid::*azione)();
    };
    // The positions are a contract: TastoFunzione and AbilitaVociMenu use them as indexes into
    // voci_ (0 is the search on the current field, 3 the query, 4 the halved width, 6 the print),
    // so an item inserted in the middle would shift the commands behind the keys.
    const Voce voci[] = {
        {"Ricerca su campo Corrente", QKeySequence(Qt::Key_F5), &TQorGrid::RicercaSuCampoCorrente},
        {"Annulla ricerca", QKeySequence(Qt::Key_F6), &TQorGrid::AnnullaRicerca},
        {"Ricerca su chiave ", QKeySequence(Qt::Key_F7), nullptr},
        {"Query", QKeySequence(Qt::Key_F8), &TQorGrid::ApriQuery},
        {"Dimezza larghezza colonna", QKeySequence(Qt::Key_F9),
         &TQorGrid::DimezzaLarghezzaColonna},
        {"Personalizza Griglia", QKeySequence(), &TQorGrid::PersonalizzaGriglia},
        {"Stampa", QKeySequence(), &TQorGrid::StampaGriglia},
    };
    proprioMenu_ = new QMenu(this);
    // With a form's menu the grid's items are added after a separator. voci_ holds just the grid's
    // items, so their indexes do not depend on what the form put in the menu.
    menu_ = menuDelForm ? menuDelForm : proprioMenu_;
    if (menuDelForm)
        menu_->addSeparator();
    for (const Voce& v : voci) {
        auto* a = menu_->addAction(QString::fromUtf8(v.testo));
        a->setShortcut(v.tasto);
        a->setShortcutContext(Qt::WidgetShortcut); // the window's key handler sends the keys
        if (v.azione)
            Collega(a, &QAction::triggered, this,
                    [this, f = v.azione] { Protetto([this, f] { (this->*f)(); }); });
        else {
            // An item without an action stays in the list, hidden and disabled, so that the items
            // after it keep their positions.
            a->setVisible(false);
            a->setEnabled(false);
        }
        voci_ << a;
    }
    // A handler the window set on its own menu runs first.
    Collega(menu_, &QMenu::aboutToShow, this, &TQorGrid::AbilitaVociMenu);
}

TQorGrid::~TQorGrid()
{
    // The hooks on the data set capture this grid, and the set may outlive it: left in place, the
    // next opening would call into a destroyed object.
    TogliLavori();
}

// Undoes what SetSorgenteDati attached: the two opening hooks and the connections in legami_. It
// works on ds_, so it has to run before ds_ is changed, or the old set would keep calling this
// grid.
void TQorGrid::TogliLavori()
{
    if (ds_) {
        ds_->AfterOpen.Togli(dopoAperto_);
        ds_->BeforeOpen.Togli(primaDiAprire_);
    }
    dopoAperto_ = primaDiAprire_ = 0;
    // Only the grid's own connections: the view's own, from its selection model to its
    // currentChanged and selectionChanged (the highlight, the scroll to the current row, the
    // rows read as the view nears the end), stay.
    for (QMetaObject::Connection& c : legami_)
        disconnect(c);
    legami_.clear();
}

// ---------------------------------------------------------------------------------------------
// Binding and settings

void TQorGrid::SetSorgenteDati(TDataSet* ds)
{
    // A null set means binding again to the present one, which also reads the settings again;
    // letting go of a set is Scollega's work.
    if (!ds)
        ds = ds_;
    TogliLavori();
    ds_ = ds;
    modello_->ImpostaDataSet(ds);
    if (!ds)
        return;
    TipoTabella = static_cast<int>(ds->Tipo());
    // The window's own work on the hooks runs first, the grid's after it.
    dopoAperto_ = ds->AfterOpen.Aggiungi([this](TDataSet& d) { DopoAperto(d); },
                                         TEventoDataSet::Posto::Griglia);
    primaDiAprire_ = ds->BeforeOpen.Aggiungi([this](TDataSet& d) { PrimaDiAprire(d); },
                                             TEventoDataSet::Posto::Griglia);
    // The grid's current row and the set's current row follow one another through this connection
    // and the one on CorrenteCambiata. Both act only when the two rows differ, which stops the
    // signals from calling each other without end.
    legami_ << Collega(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                       [this](const QModelIndex& i) {
                           if (ds_ && i.isValid() && ds_->RigaCorrente() != i.row())
                               ds_->VaiARiga(i.row());
                       });
    // An in-memory table replaces its rows when it is sorted or filtered, and the view's
    // columns start afresh: they get the default look again.
    legami_ << Collega(ds, &TDataSet::RigheCambiate, this, [this] {
        if (TipoTabella == static_cast<int>(TipoDataSet::Memoria))
            ApplicaAspettoPredefinito();
    });
    legami_ << Collega(ds, &TDataSet::CorrenteCambiata, this, [this](int riga) {
        // The set may announce a row the model does not hold, such as a negative one; there is no
        // cell to move to, so the grid stays where it is.
        if (riga < 0 || riga >= modello_->rowCount())
            return;
        // Moving to another row keeps the column the user is in; with no current cell, column 0 is
        // asked for.
        const QModelIndex c = currentIndex();
        if (c.row() != riga)
            setCurrentIndex(CellaInVista(*this, riga, c.isValid() ? c.column() : 0));
    });

    // Names the window set beforehand are kept. The defaults have to be in place before
    // LeggiImpostazioni, which looks for the settings table by its name.
    if (TabellaAspettoGriglia.isEmpty())
        TabellaAspettoGriglia = QStringLiteral("STOASP1");
    if (TabellaPosizioneFinestre.isEmpty())
        TabellaPosizioneFinestre = QStringLiteral("STOPOS1");
    if (TabellaAspettoGriglie.isEmpty())
        TabellaAspettoGriglie = QStringLiteral("SETGRID");
    LeggiImpostazioni();
}

void TQorGrid::Scollega()
{
    // The hooks go first, because TogliLavori needs the old ds_. Afterwards a null passed to
    // SetSorgenteDati has no set to fall back on, so the grid stays empty until it is given one.
    TogliLavori();
    ds_ = nullptr;
    modello_->ImpostaDataSet(nullptr);
}

// The look and the settings may live in another archive than the rows: DatabaseImpostazioni wins
// when it is set, otherwise the set's own archive is used. With neither the result is null, and
// callers test for it.
db::Database* TQorGrid::DatabaseDelleImpostazioni() const
{
    if (DatabaseImpostazioni)
        return DatabaseImpostazioni;
    return ds_ ? ds_->BaseDati() : nullptr;
}

bool TQorGrid::TabellaValida(const QString& nome) const
{
    db::Database* d = DatabaseDelleImpostazioni();
    // The answer for a missing or closed archive is not remembered, so the question is asked again
    // once the archive is connected.
    if (!d || !d->connected())
        return false;
    // Tables come and go with the archive's structure, never while a grid lives: each is
    // looked up once.
    const QString chiave =
        QStringLiteral("%1|%2").arg(nome.toUpper()).arg(reinterpret_cast<quintptr>(d));
    if (const auto it = tabelleNote_.constFind(chiave); it != tabelleNote_.cend())
        return *it;
    db::Transaction tr(*d, db::TransactionOptions::readOnly());
    const bool nota = db::isKnownTable(*d, tr, nome);
    tr.rollback();
    tabelleNote_.insert(chiave, nota);
    return nota;
}

void TQorGrid::LeggiImpostazioni()
{
    // The defaults come first, so they stay in force when the archive cannot be read or holds no
    // row for this user and project.
    coloreRecordSelezionato_ = ui::colorFromWindows(kColoreSfondo);
    ColoreCampiIndic = QColor(Qt::yellow);
    ColoreCampoOrd = QColor(Qt::red);
    AbilitaTimerRic = true;
    AbilitaRicF5Sempre = false;
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected())
        return;
    db::Transaction tr(*d, db::TransactionOptions::readOnly());
    if (TabellaValida(TabellaAspettoGriglie)) {
        db::Query q(*d, tr);
        q.setSql(QStringList{
            QStringLiteral("SELECT * FROM \"%1\"").arg(TabellaAspettoGriglie.toUpper()),
            QStringLiteral("WHERE (CodiceUtente=:UTENTE)"),
            QStringLiteral("AND (CodiceProgetto=:PROGETTO)")});
        q.setInt(QStringLiteral("UTENTE"), Utente);
        q.setInt(QStringLiteral("PROGETTO"), CodiceProgetto);
        q.open();
        if (!q.eof()) {
            // A stored 0 counts as no choice, and a number that gives no valid colour is ignored;
            // in both cases the default set above survives.
            auto colore = [&](const char* campo, QColor& dove) {
                const int v = q.field(QLatin1String(campo)).asInt();
                if (v != 0 && ui::colorFromWindows(v).isValid())
                    dove = ui::colorFromWindows(v);
            };
            colore("ColoreRecordSelez", coloreRecordSelezionato_);
            colore("ColoreCampiIndic", ColoreCampiIndic);
            colore("ColoreCampoOrd", ColoreCampoOrd);
            // Once a row exists its flags replace the defaults: 1 switches a setting on, another
            // number switches it off. This can turn the search timer off, which is on by default.
            AbilitaTimerRic = q.field(QStringLiteral("AbilitaTimerRic")).asInt() == 1;
            AbilitaRicF5Sempre = q.field(QStringLiteral("AbilitaRicF5Sempre")).asInt() == 1;
        }
    }
    try {
        db::Query q(*d, tr);
        q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  TESTO"),
                             QStringLiteral("FROM"), QStringLiteral("  TABX"),
                             QStringLiteral("WHERE"),
                             QStringLiteral("  NOME='DisabilitaMemPosGriglie'"),
                             QStringLiteral("  AND"), QStringLiteral("  UTENTE=:UTENTE")});
        q.setInt(QStringLiteral("UTENTE"), Utente);
        q.open();
        // Only a text that reads as 1 turns the memory off: " 1 " does, while an empty or
        // non-numeric text converts to 0 and leaves it on.
        if (!q.eof())
            DisabilitaMemPosGriglie = q.field(0).asString().trimmed().toInt() == 1;
    } catch (const db::Error&) {
        // An archive without the setting keeps the grid's memory on.
    }
    tr.rollback();
}

// ---------------------------------------------------------------------------------------------
// Columns

int TQorGrid::ColonnaSelezionata() const
{
    const QModelIndex i = currentIndex();
    if (i.isValid())
        return i.column();
    // No row yet: the first visible column counts as selected.
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        // Walking the visual positions finds the first column on screen, which need not be field 0
        // once columns have been dragged.
        const int c = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(c))
            return c;
    }
    // Reached when there are no columns or all are hidden; callers have to test for -1 before
    // using the result as a column.
    return -1;
}

void TQorGrid::SelezionaColonna(int campo)
{
    if (campo < 0 || campo >= modello_->columnCount())
        return;
    const QModelIndex i = currentIndex();
    // Without a current cell the first row is used. An empty list has no cell to make current, so
    // the call then does nothing.
    const int riga = i.isValid() ? i.row() : (modello_->rowCount() > 0 ? 0 : -1);
    if (riga >= 0)
        setCurrentIndex(modello_->index(riga, campo));
}

// Turns a place on screen into a field index: after field 3 is dragged to the front, position 0
// gives 3. A position outside the header gives -1.
int TQorGrid::CampoInPosizione(int posizione) const
{
    return horizontalHeader()->logicalIndex(posizione);
}

// Qt reports a width of 0 for a hidden column, so the width meant for it is kept in
// larghezzeNascoste_, where Larghezza finds it; otherwise saving the look would store 0. Set the
// hidden state first, because it decides where the width goes.
void TQorGrid::ImpostaLarghezza(int campo, int larghezza)
{
    if (isColumnHidden(campo))
        larghezzeNascoste_[campo] = larghezza;
    else
        setColumnWidth(campo, larghezza);
}

int TQorGrid::Larghezza(int campo) const
{
    // A hidden column that has been given no width answers with the header's default size.
    if (isColumnHidden(campo))
        return larghezzeNascoste_.value(campo, horizontalHeader()->defaultSectionSize());
    return columnWidth(campo);
}

// Finds the field a look row names, or -1; ds_ must be set. When the exact name is unknown, the
// first longer field name that starts with it is taken: in a column of ten characters DESCRIZIONE
// is stored as DESCRIZION and still finds its field.
int TQorGrid::CampoDelLook(const QString& nome) const
{
    const int campo = ds_->IndiceCampo(nome);
    // An empty name has to stop here, because the search below would accept it as the beginning of
    // the first field.
    if (campo >= 0 || nome.isEmpty())
        return campo;
    // A name longer than the look's column was stored cut.
    for (int c = 0; c < ds_->NumeroCampi(); ++c) {
        const QString n = MaiuscoleAZ(ds_->NomeCampo(c));
        if (n.size() > nome.size() && n.startsWith(nome))
            return c;
    }
    return -1;
}

QString TQorGrid::OrigineDi(int campo) const
{
    return ds_ && campo >= 0 && campo < ds_->NumeroCampi() ? ds_->Campo(campo).Origine : QString();
}

// Picks the text ORDER BY uses for a field. The two lists of personalised fields run in parallel:
// entry i of the second is the expression for name i of the first. Without such an entry the
// field's origin is used, and failing that its name, both in capitals.
QString TQorGrid::EspressioneDi(const QString& nome, const QString& origine) const
{
    const int i = CampiPersonalizzati.indexOf(MaiuscoleAZ(nome));
    if (i >= 0 && i < CampiPersonalizzatiDecodifica.size())
        return CampiPersonalizzatiDecodifica[i];
    if (!origine.isEmpty())
        return MaiuscoleAZ(origine);
    return MaiuscoleAZ(nome);
}

// Decides whether a column may be searched or sorted on. A small table or the user's setting lifts
// the limit; otherwise the name must be in CampiIndicizzati, which is split at semicolons and
// compared without blanks or case, so "cognome ; nome" allows NOME.
bool TQorGrid::Permesso(const QString& nome) const
{
    if (TabellaPiccola || AbilitaRicF5Sempre)
        return true;
    const QString n = SenzaSpazi(nome).toUpper();
    for (const QString& c : CampiIndicizzati.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (SenzaSpazi(c).toUpper() == n)
            return true;
    return false;
}

void TQorGrid::Rifiuta()
{
    ui::prompts().information(
        QStringLiteral("Attenzione: Non è possibile eseguire la ricerca su un campo non "
                       "indicizzato di una tabella di grandi dimensioni"));
}

TChiaveLook TQorGrid::ChiaveLook() const
{
    return {situazione_, Utente, CodiceProgetto};
}

QStringList TQorGrid::WhereLook(bool conOrdinamento) const
{
    return ChiaveLook().Where(conOrdinamento);
}

// ---------------------------------------------------------------------------------------------
// Look

TQorGrid::RigaAspetto TQorGrid::LeggiRigaAspetto(db::Query& q)
{
    // Null and 0 are kept apart. A row with null takes no part in the sort, while in single-sort
    // mode a 0 on the leading row leaves the present sort as it is (see OrdinamentoDaRighe).
    const db::Field ordinamento = q.field(QStringLiteral("ORDINAMENTO"));
    return RigaAspetto{q.field(QStringLiteral("NOMECAMPO")).asString().trimmed(),
                       q.field(QStringLiteral("NOMECOLONNA")).asString(),
                       q.field(QStringLiteral("ORIGINE")).asString().trimmed(),
                       q.field(QStringLiteral("LARGHEZZA")).asInt(),
                       q.field(QStringLiteral("POSIZIONE")).asInt(),
                       q.field(QStringLiteral("COLORECOLONNA")).asInt(),
                       q.field(QStringLiteral("VISIBILE")).asInt() != 0,
                       ordinamento.isNull() ? std::nullopt
                                            : std::optional<int>(ordinamento.asInt())};
}

// Reads the stored look once and answers from memory afterwards. An empty result is remembered
// too, since the optional then holds an empty list; ScriviAspetto and DimenticaAspetto discard it,
// as does a change of ChiaveAspetto.
QVector<TQorGrid::RigaAspetto> TQorGrid::RigheAspetto(db::Database& d)
{
    AspettoLetto& letto = AspettoInMemoria();
    if (letto.righe)
        return *letto.righe;
    db::Transaction tr(d, db::TransactionOptions::readOnly());
    db::Query q(d, tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT * FROM \"%1\"").arg(TabellaAspettoGriglia.toUpper())} +
        WhereLook());
    ChiaveLook().Vincola(q);
    QVector<RigaAspetto> righe;
    for (q.open(); !q.eof(); q.next())
        righe << LeggiRigaAspetto(q);
    q.close();
    tr.rollback();
    letto.righe = righe;
    return righe;
}

// Maps the look table's column names to their declared lengths in characters, taken from the
// Firebird catalogue. The names are trimmed because the catalogue pads them, and a padded name
// would not be found by the lookup in ScriviAspetto.
QHash<QString, int> TQorGrid::LunghezzeAspetto(db::Database& d)
{
    AspettoLetto& letto = AspettoInMemoria();
    if (letto.lunghezze)
        return *letto.lunghezze;
    QHash<QString, int> lunghezze;
    db::Transaction tr(d, db::TransactionOptions::readOnly());
    db::Query c(d, tr);
    c.setSql(
        QStringList{QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH"),
                    QStringLiteral("FROM RDB$RELATION_FIELDS RF"),
                    QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE"),
                    QStringLiteral("WHERE RF.RDB$RELATION_NAME=:TABELLA")});
    c.setString(QStringLiteral("TABELLA"), TabellaAspettoGriglia.toUpper());
    for (c.open(); !c.eof(); c.next())
        lunghezze.insert(c.field(0).asString(), c.field(1).asInt());
    c.close();
    tr.rollback();
    letto.lunghezze = lunghezze;
    return lunghezze;
}

// Names what the cached look belongs to. When the table, situation, user, project or database
// changes, the key differs and AspettoInMemoria starts an empty cache, so no caller has to clear
// it for that. Situations 5 and -5 are two separate looks.
QString TQorGrid::ChiaveAspetto() const
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(TabellaAspettoGriglia.toUpper())
        .arg(situazione_)
        .arg(Utente)
        .arg(CodiceProgetto)
        .arg(reinterpret_cast<quintptr>(DatabaseDelleImpostazioni()));
}

TQorGrid::AspettoLetto& TQorGrid::AspettoInMemoria()
{
    const QString chiave = ChiaveAspetto();
    if (aspettoLetto_.chiave != chiave) {
        aspettoLetto_ = {};
        aspettoLetto_.chiave = chiave;
    }
    return aspettoLetto_;
}

// Covers the changes ChiaveAspetto cannot show, such as rows edited elsewhere or a look table
// created meanwhile: the next use asks the archive again.
void TQorGrid::DimenticaAspetto()
{
    aspettoLetto_ = {};
    tabelleNote_.clear();
}

bool TQorGrid::TabellaAspettoValida()
{
    return TabellaValida(TabellaAspettoGriglia);
}

// Turns the stored sort values into the grid's sort. Single mode stores 1 for ascending and 2 for
// descending. The mode with several keys stores tens, the size giving the rank and a minus sign
// the descending direction: 10 and -20 mean a first key ascending and a second descending.
void TQorGrid::OrdinamentoDaRighe(const QVector<RigaAspetto>& righe)
{
    // The rows that hold a sort value; of equal keys the table's order decides.
    QVector<RigaAspetto> ordinate;
    for (const RigaAspetto& r : righe)
        if (r.ordinamento)
            ordinate << r;
    // Mode 0 means not yet known, and the stored values decide it: a size above 2 belongs to the
    // form with several keys. Values 10 and -20 give mode 2, a lone 2 gives mode 1, and so does a
    // look without sort values.
    if (ModoOrdinamento == 0) {
        const bool diverse = std::any_of(ordinate.cbegin(), ordinate.cend(), [](const auto& r) {
            return std::abs(*r.ordinamento) > 2;
        });
        ModoOrdinamento = diverse ? 2 : 1;
    }
    if (ModoOrdinamento == 1) {
        // Of several rows holding a sort value, the one of the lowest position wins.
        std::stable_sort(ordinate.begin(), ordinate.end(),
                         [](const auto& a, const auto& b) { return a.posizione < b.posizione; });
        // No stored sort value clears the sort, whereas a 0 on the leading row falls through both
        // branches and changes nothing.
        if (ordinate.isEmpty()) {
            CampoOrdinamento.clear();
        } else if (const RigaAspetto& r = ordinate.front(); *r.ordinamento != 0) {
            VersoOrdinamento = *r.ordinamento == 2 ? 2 : 1;
            CampoOrdinamento = r.nome;
            OrigineOrdinamento = EspressioneDi(CampoOrdinamento, r.origine);
            ColonnaOrdinamento = r.posizione;
        }
        return;
    }
    // The sign is only the direction, so the rank is compared by size: 10, -20, 30 is the order of
    // the keys. Rows with 0 are passed over below.
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const auto& a, const auto& b) {
        return std::abs(*a.ordinamento) < std::abs(*b.ordinamento);
    });
    ChiaviOrdinamento.clear();
    for (const RigaAspetto& r : ordinate) {
        const int o = *r.ordinamento;
        if (o != 0)
            ChiaviOrdinamento << TChiaveOrdinamento{r.nome, EspressioneDi(r.nome, r.origine),
                                                    r.posizione, o < 1 ? 2 : 1};
    }
}

void TQorGrid::CaricaAspetto()
{
    // Asked from outside on an open list: the look table may have been changed meanwhile.
    if (ds_ && ds_->Aperto())
        DimenticaAspetto();
    ApplicaAspetto();
}

// Does two different jobs. On a closed query it prepares the text and parameters of the pending
// search; on an open set it lays the stored look over whatever the columns show now, then colours
// the caption of the sorted field.
void TQorGrid::ApplicaAspetto()
{
    if (!ds_)
        return;
    if (!ds_->Aperto()) {
        if (auto* q = qobject_cast<TDataSetQuery*>(ds_.data())) {
            // The condition is appended to the text as it stands, so SQL must not hold it already.
            if (!CondizioneRicerca.isEmpty())
                q->SQL << CondizioneRicerca;
            for (auto it = ParametriRicerca.cbegin(); it != ParametriRicerca.cend(); ++it)
                q->ImpostaParametro(it.key(), it.value());
        }
        return;
    }
    // A table set is sorted through Ordina and not through an ORDER BY; this waits while the
    // search dialog is open.
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella) && !CampoOrdinamento.isEmpty() &&
        !dialogo_)
        ds_->Ordina({CampoOrdinamento}, VersoOrdinamento == 2);

    db::Database* d = DatabaseDelleImpostazioni();
    if (d && d->connected() && TabellaAspettoValida()) {
        QVector<RigaAspetto> righe = RigheAspetto(*d);
        // Moving columns one at a time gives the stored order only when the positions are
        // taken from the first: the rows may come in any order (a copied look, the host's).
        std::stable_sort(righe.begin(), righe.end(),
                         [](const auto& a, const auto& b) { return a.posizione < b.posizione; });
        QHeaderView* h = horizontalHeader();
        // First the order of the columns, then what each one shows. A row naming a field the
        // query no longer has, or a position past the last column, is skipped in both: its
        // width, title and visibility must not land on whichever column took its place.
        for (const RigaAspetto& r : righe) {
            const int campo = CampoDelLook(r.nome);
            if (campo < 0 || r.posizione < 0 || r.posizione >= h->count())
                continue;
            // moveSection works on visual positions, so the field's present place is looked up at
            // each step, as earlier moves may have shifted it. To turn A, B, C into C, A, B, C
            // goes from 2 to 0, after which A is already at 1 and stays there.
            h->moveSection(h->visualIndex(campo), r.posizione);
        }
        for (const RigaAspetto& r : righe) {
            const int campo = CampoDelLook(r.nome);
            if (campo < 0 || r.posizione < 0 || r.posizione >= h->count())
                continue;
            // The visibility goes before the width, because ImpostaLarghezza looks at the hidden
            // state to choose where the width is kept.
            setColumnHidden(campo, !r.visibile);
            ImpostaLarghezza(campo, r.larghezza);
            modello_->ImpostaTitolo(campo, r.titolo);
            modello_->ImpostaColoreColonna(campo, r.colore != 0 ? ui::colorFromWindows(r.colore)
                                                                : QColor());
        }
    }
    if (!CampoOrdinamento.isEmpty()) {
        if (TipoTabella == static_cast<int>(TipoDataSet::Memoria))
            ds_->Ordina({CampoOrdinamento}, VersoOrdinamento == 2);
        const int c = ds_->IndiceCampo(CampoOrdinamento);
        if (c >= 0 && c < modello_->columnCount())
            modello_->ImpostaColoreTitolo(c, ColoreCampoOrd);
    }
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella)) {
        CampiIndicizzatiDaTabella();
        ColoraTitoli();
    }
}

void TQorGrid::ImpostaAspettoPredefinito(TAspettoPredefinito colonne)
{
    predefinito_ = std::move(colonne);
    for (const TColonnaPredefinita& c : predefinito_) {
        modello_->ImpostaTitoloPredefinito(c.Campo, c.Titolo);
        modello_->ImpostaAllineamento(c.Campo, AllineatoADestra(c.Formato) ? Qt::AlignRight
                                                                           : Qt::AlignLeft);
    }
    // On a closed set the look waits for DopoAperto. On an open one it takes effect now, and the
    // stored look is laid over it again so that the user's choices still win.
    if (ds_ && ds_->Aperto()) {
        ApplicaAspettoPredefinito();
        if (TipoTabella != static_cast<int>(TipoDataSet::Memoria))
            ApplicaAspetto();
    }
}

int TQorGrid::LarghezzaPredefinita(int campo, const QString& titolo, int caratteri) const
{
    int valori = 0;
    if (caratteri <= 0 && ds_) {
        // The widest value of the first rows, up to forty characters.
        const QFontMetrics fm = fontMetrics();
        // Measuring stops at a hundred rows, so its cost does not grow with the list; a wider
        // value further down does not count.
        const int righe = std::min(modello_->rowCount(), 100);
        for (int r = 0; r < righe; ++r)
            valori = std::max(valori, fm.horizontalAdvance(
                                          modello_->data(modello_->index(r, campo)).toString()));
        // With characters averaging 7 pixels the cap is 280, so a note 900 pixels long cannot
        // stretch the column. The margins are added afterwards by the shared function.
        valori = std::min(valori, 40 * fm.averageCharWidth());
    }
    return core::LarghezzaPredefinita(*this, titolo, caratteri, valori);
}

// Puts the named fields from position 0 on, in the look's order, and hides the others. The
// position advances just for fields the set has, so a missing one leaves no gap, and a field named
// twice keeps its first place.
void TQorGrid::ApplicaAspettoPredefinito()
{
    if (!ds_ || !ds_->Aperto() || predefinito_.isEmpty())
        return;
    QHeaderView* h = horizontalHeader();
    QVector<bool> nominato(ds_->NumeroCampi(), false);
    int posizione = 0;
    for (const TColonnaPredefinita& c : predefinito_) {
        const int campo = ds_->IndiceCampo(c.Campo);
        if (campo < 0 || nominato[campo])
            continue;
        nominato[campo] = true;
        const TCampo& f = ds_->Campo(campo);
        const QString formato = FormatoVisualizzazioneDi(c.Formato);
        // ImpostaFormati takes both formats, so the field's own edit format is handed back
        // together with the new display format.
        if (!formato.isEmpty())
            ds_->ImpostaFormati(f.Nome, formato, f.FormatoModifica);
        setColumnHidden(campo, false);
        // The places before `posizione` are already final, and a column brought in from further
        // along does not disturb them.
        h->moveSection(h->visualIndex(campo), posizione++);
    }
    // Widths after the formats: the values are measured as they are shown.
    for (const TColonnaPredefinita& c : predefinito_) {
        const int campo = ds_->IndiceCampo(c.Campo);
        if (campo >= 0)
            setColumnWidth(campo, LarghezzaPredefinita(campo, c.Titolo, c.Caratteri));
    }
    for (int campo = 0; campo < ds_->NumeroCampi(); ++campo)
        if (!nominato[campo])
            setColumnHidden(campo, true);
}

void TQorGrid::SalvaAspetto()
{
    // What is saved is read from the header and from the set's fields, so a closed set has no look
    // to save.
    if (!ds_ || !ds_->Aperto())
        return;
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected())
        return;
    ConservaSenzaAttesa(
        *d,
        QStringLiteral("Aspetto della griglia (progetto %1, situazione %2) non conservato")
            .arg(CodiceProgetto)
            .arg(situazione_),
        [&](db::Transaction& tr) { ScriviAspetto(*d, tr); });
}

// Replaces the stored rows with one per column, hidden ones included, in their order on screen.
// Nothing is written when the stored rows already match in number, name, position, width and sort.
// The deletion and the insertions share the caller's transaction, so that the look is not left
// half replaced.
void TQorGrid::ScriviAspetto(db::Database& d, db::Transaction& tr)
{
    if (!TabellaValida(TabellaAspettoGriglia))
        return;
    // What the table holds, as this grid last read or wrote it: a look that has not changed
    // since costs the archive nothing.
    QVector<RigaAspetto> memorizzate = RigheAspetto(d);
    std::stable_sort(memorizzate.begin(), memorizzate.end(),
                     [](const auto& a, const auto& b) { return a.posizione < b.posizione; });
    // The declared widths of the three texts, from the catalogue.
    const QHash<QString, int> lunghezze = LunghezzeAspetto(d);
    // Firebird refuses a text longer than its column, so texts are cut to the declared length. The
    // comparison below cuts names the same way, or a long name would look changed at each save. A
    // text whose length is unknown stays whole.
    auto taglia = [&](const QString& s, const char* colonna) {
        const int n = lunghezze.value(QLatin1String(colonna), 0);
        return n > 0 ? s.left(n) : s;
    };

    QHeaderView* h = horizontalHeader();
    const int colonne = h->count();
    // Gives the sort value to store for a field, or null when it is not sorted on. With several
    // keys, key i gets 10 * i + 10, negative when descending: a second key, descending, is stored
    // as -20. OrdinamentoDaRighe reads this form back, so the two must change together.
    auto ordinamentoDi = [&](const QString& nome) -> QVariant {
        if (ModoOrdinamento == 2) {
            for (int i = 0; i < ChiaviOrdinamento.size(); ++i)
                if (ChiaviOrdinamento[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
                    return ChiaviOrdinamento[i].Verso == 2 ? -(10 * i + 10) : 10 * i + 10;
            return {};
        }
        if (!CampoOrdinamento.isEmpty() &&
            CampoOrdinamento.compare(nome, Qt::CaseInsensitive) == 0)
            return VersoOrdinamento;
        return {};
    };
    // Equal counts are required first, which also keeps memorizzate[p] within range in the loop.
    bool diverso = memorizzate.size() != colonne;
    // The stored rows are sorted by position, so row p has to describe the column at place p; a
    // gap or a repeated position therefore shows up as a difference.
    for (int p = 0; p < colonne && !diverso; ++p) {
        const int campo = h->logicalIndex(p);
        const QString nome = MaiuscoleAZ(taglia(ds_->NomeCampo(campo), "NOMECAMPO"));
        const RigaAspetto& r = memorizzate[p];
        if (r.nome != nome || r.posizione != p || r.larghezza != Larghezza(campo))
            diverso = true;
    }
    for (const RigaAspetto& r : memorizzate) {
        if (diverso)
            break;
        const QVariant atteso = ordinamentoDi(r.nome);
        // Null has to meet null, and a number the same number. A sort just moved to another column
        // is noticed this way: its old row holds 1 where null is now expected.
        if (atteso.isNull() != !r.ordinamento.has_value() ||
            (!atteso.isNull() && atteso.toInt() != *r.ordinamento))
            diverso = true;
    }
    if (!diverso)
        return;

    // The table's rows change: what they held is forgotten, and read again when next needed;
    // the table and the widths of its texts stay as they were.
    AspettoInMemoria().righe.reset();
    const QString tabella = TabellaAspettoGriglia.toUpper();
    db::Query w(d, tr);
    w.setSql(QStringList{QStringLiteral("DELETE FROM \"%1\"").arg(tabella)} + WhereLook());
    ChiaveLook().Vincola(w);
    w.execute();
    QStringList valori;
    // The placeholders are built from ColonneAspetto, so a column added there also needs a value
    // in the loop below.
    for (const QString& c : ColonneAspetto())
        valori << QLatin1Char(':') + c;
    db::Query ins(d, tr);
    ins.setSql(InserimentoAspetto(tabella) +
               QStringList{QStringLiteral("VALUES(") + valori.join(QStringLiteral(", ")) +
                           QLatin1Char(')')});
    for (int p = 0; p < colonne; ++p) {
        // p is the place on screen, which becomes the stored position; the field behind it has to
        // be asked of the header, since columns can be dragged.
        const int campo = h->logicalIndex(p);
        const QString nome = ds_->NomeCampo(campo);
        ins.setInt(QStringLiteral("CODICEPROGETTO"), CodiceProgetto);
        ins.setInt(QStringLiteral("CODICESITUAZIONE"), situazione_);
        ins.setInt(QStringLiteral("CODICEUTENTE"), Utente);
        ins.setString(QStringLiteral("NOMECAMPO"), MaiuscoleAZ(taglia(nome, "NOMECAMPO")));
        ins.setString(QStringLiteral("ORIGINE"), MaiuscoleAZ(taglia(OrigineDi(campo), "ORIGINE")));
        ins.setInt(QStringLiteral("POSIZIONE"), p);
        ins.setInt(QStringLiteral("LARGHEZZA"), Larghezza(campo));
        ins.setString(QStringLiteral("NOMECOLONNA"),
                      taglia(modello_->Titolo(campo), "NOMECOLONNA"));
        // 0 stands for a column without a colour of its own, and ApplicaAspetto turns it back into
        // an invalid colour.
        ins.setInt(QStringLiteral("COLORECOLONNA"),
                   modello_->ColoreColonna(campo).isValid()
                       ? ui::colorToWindows(modello_->ColoreColonna(campo))
                       : 0);
        ins.setInt(QStringLiteral("VISIBILE"), isColumnHidden(campo) ? 0 : 1);
        ins.setValue(QStringLiteral("ORDINAMENTO"), ordinamentoDi(nome));
        ins.execute();
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

void TQorGrid::PrimaDiAprire(TDataSet& ds)
{
    // Where the look table can be read, the stored sort replaces the one in memory at each
    // opening. A sort changed in the grid therefore has to be saved before the set is reopened, as
    // TitoloDoppioClic does.
    db::Database* d = DatabaseDelleImpostazioni();
    if (d && d->connected() && TabellaAspettoValida())
        OrdinamentoDaRighe(RigheAspetto(*d));

    auto* q = qobject_cast<TDataSetQuery*>(&ds);
    // From here on the statement's text may change, which concerns queries alone. While the search
    // dialog is open, or when OrderBy is off, the query keeps the text it has.
    if (!q || !OrderBy || dialogo_)
        return;
    // The order is written only with expressions the query really has: a personalised field,
    // or the origin the archive reports for one of its result fields.
    // What the archive says of a statement does not change while the grid lives: a text it
    // was asked about once (a list reopened at each search keystroke keeps its text, the
    // typed value being bound) is not prepared again.
    const QString archivio = QString::number(reinterpret_cast<quintptr>(q->BaseDati()));
    const QString testo = archivio + QLatin1Char('\n') + q->SQL.join(QLatin1Char('\n'));
    if (!campiDi_.contains(testo)) {
        try {
            campiDi_.insert(testo,
                            TDataSetQuery::CampiDi(*q->BaseDati(), q->Transazione(), q->SQL));
        } catch (const db::Error&) {
            return; // the opening itself will report the statement's fault
        }
    }
    const QVector<TCampo> campi = campiDi_.value(testo);
    // The order goes in only when the statement still prepares with it: a table known by an
    // alias, a statement that orders or groups itself, would otherwise not open at all.
    auto aggiungi = [this, q, &testo](const QStringList& righe) {
        if (righe.isEmpty())
            return;
        // `testo` already starts with the archive, so the answer is remembered per archive and
        // complete statement. A refused order is remembered too, and is not prepared again at the
        // next opening.
        const QString conOrdine = testo + QLatin1Char('\n') + righe.join(QLatin1Char('\n'));
        if (!preparabile_.contains(conOrdine)) {
            bool prepara = true;
            try {
                TDataSetQuery::CampiDi(*q->BaseDati(), q->Transazione(), q->SQL + righe);
            } catch (const db::Error&) {
                prepara = false;
            }
            preparabile_.insert(conOrdine, prepara);
        }
        if (preparabile_.value(conOrdine))
            q->SQL << righe;
    };
    if (!CampoOrdinamento.isEmpty() || !ChiaviOrdinamento.isEmpty()) {
        // The sort may yield no line, when the query does not have its expressions. The primary
        // key is skipped even then, and the rows come as the statement gives them.
        aggiungi(RigheOrdine(campi));
        return;
    }
    // Nothing sorted: the primary key of the grid's table, read from the catalogue.
    if (NomeTabella.isEmpty() || !db::isPlainIdentifier(NomeTabella))
        return;
    if (const auto it = chiavePrimaria_.constFind(archivio + NomeTabella.toUpper());
        it != chiavePrimaria_.cend()) {
        // An empty list is remembered as well: a table without a primary key is looked up once and
        // then opens without an added order.
        if (!it->isEmpty())
            aggiungi({QStringLiteral("ORDER BY ") + it->join(QLatin1Char(','))});
        return;
    }
    db::Query pk(*q->BaseDati(), q->Transazione());
    pk.setSql(QStringList{QStringLiteral("SELECT B.RDB$FIELD_NAME"),
                          QStringLiteral("FROM RDB$RELATION_CONSTRAINTS A LEFT JOIN"),
                          QStringLiteral("RDB$INDEX_SEGMENTS B ON"),
                          QStringLiteral("(A.RDB$INDEX_NAME=B.RDB$INDEX_NAME)"),
                          QStringLiteral("WHERE (A.RDB$RELATION_NAME=:TABELLA)"),
                          QStringLiteral("AND(A.RDB$CONSTRAINT_TYPE='PRIMARY KEY')"),
                          QStringLiteral("ORDER BY B.RDB$FIELD_POSITION")});
    pk.setString(QStringLiteral("TABELLA"), NomeTabella.toUpper());
    QStringList chiave;
    // The fields come in their order within the key, so a key on two columns gives, for instance,
    // VISITE.ANNO,VISITE.NUMERO. The table's name goes in front because a joined table may have a
    // column of the same name.
    for (pk.open(); !pk.eof(); pk.next()) {
        const QString c = SenzaSpazi(pk.field(0).asString());
        // The text is put together without quotes, so a name that is not a plain identifier is
        // left out.
        if (db::isPlainIdentifier(c))
            chiave << NomeTabella.toUpper() + QLatin1Char('.') + c;
    }
    pk.close();
    chiavePrimaria_.insert(archivio + NomeTabella.toUpper(), chiave);
    if (!chiave.isEmpty())
        aggiungi({QStringLiteral("ORDER BY ") + chiave.join(QLatin1Char(','))});
}

QStringList TQorGrid::RigheOrdine(const QVector<TCampo>& campi) const
{
    // Tells whether the query can be sorted on a field. A personalised field is accepted by its
    // name; for another one the expression must equal, letter for letter, the origin of a result
    // field. A result field without an origin, such as a computed one, matches nothing.
    auto presente = [&](const QString& nome, const QString& espressione) {
        if (CampiPersonalizzati.contains(MaiuscoleAZ(nome)))
            return true;
        for (const TCampo& c : campi)
            if (!c.Origine.isEmpty() && c.Origine == espressione)
                return true;
        return false;
    };
    QStringList righe;
    if (ModoOrdinamento == 2) {
        for (const TChiaveOrdinamento& k : ChiaviOrdinamento) {
            // The opening words depend on what has been written so far and not on the key's index,
            // so a skipped first key still leaves a valid clause. Keys A ascending and B
            // descending give "ORDER BY A" and ",B DESC".
            if (k.Nome.isEmpty() || !presente(k.Nome, k.Origine))
                continue;
            righe << (righe.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(",")) +
                         k.Origine + (k.Verso == 2 ? QStringLiteral(" DESC") : QString());
        }
    } else if (!CampoOrdinamento.isEmpty() && presente(CampoOrdinamento, OrigineOrdinamento)) {
        righe << QStringLiteral("ORDER BY ") + OrigineOrdinamento +
                     (VersoOrdinamento == 2 ? QStringLiteral(" DESC") : QString());
    }
    return righe;
}

void TQorGrid::DopoAperto(TDataSet& ds)
{
    // These widths are filed by field index, and the result just opened may number its fields
    // differently.
    larghezzeNascoste_.clear();
    // The default look goes first so that the stored one, laid over it, wins; an in-memory set
    // gets the default alone here.
    ApplicaAspettoPredefinito();
    if (TipoTabella != static_cast<int>(TipoDataSet::Memoria))
        ApplicaAspetto();
    // SelezionaColonna ignores a negative index, so a search field the set does not have leaves
    // the current cell alone.
    if (!CampoRicerca.isEmpty())
        SelezionaColonna(ds.IndiceCampo(CampoRicerca));
    // Has to come before ColoraTitoli, which takes the fields to mark as indexed from the list
    // filled here.
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
        CampiIndicizzatiDaTabella();
    if (TipoTabella != static_cast<int>(TipoDataSet::Memoria))
        ColoraTitoli();
    // Testing for a positive code makes this happen once: 12 becomes -12, and the next opening
    // reads -12. The sign changes before SalvaAspetto, since the code chooses both the rows
    // compared and the rows replaced.
    if (DisabilitaMemPosGriglie && situazione_ > 0) {
        // From now on this grid's look lives under the negative code; the one stored under the
        // positive code, applied above, stays as it was.
        situazione_ = -situazione_;
        negata_ = true;
        SalvaAspetto();
    }
}

void TQorGrid::CampiIndicizzatiDaTabella()
{
    db::Database* d = ds_ ? ds_->BaseDati() : nullptr;
    // The indexes are those of the table the set holds, whatever the window named.
    auto* t = qobject_cast<TDataSetTabella*>(ds_.data());
    const QString tabella = t ? t->NomeTabella() : NomeTabella;
    // Leaving here keeps the CampiIndicizzati there were, for instance those the window set
    // itself.
    if (!d || !d->connected() || tabella.isEmpty())
        return;
    db::Transaction tr(*d, db::TransactionOptions::readOnly());
    db::Query q(*d, tr);
    q.setSql(QStringList{QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME)"),
                         QStringLiteral("FROM RDB$INDICES I"),
                         QStringLiteral("JOIN RDB$INDEX_SEGMENTS S ON "
                                        "S.RDB$INDEX_NAME=I.RDB$INDEX_NAME"),
                         QStringLiteral("WHERE I.RDB$RELATION_NAME=:TABELLA"),
                         QStringLiteral("ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")});
    q.setString(QStringLiteral("TABELLA"), tabella.toUpper());
    // A field that belongs to several indexes is listed once for each; the list is just searched
    // by name, so repeats change nothing. The later fields of an index on several columns count as
    // indexed too.
    QStringList campi;
    for (q.open(); !q.eof(); q.next())
        campi << q.field(0).asString();
    q.close();
    tr.rollback();
    CampiIndicizzati = campi.join(QLatin1Char(';'));
}

// Repaints the captions from the start: the indexed fields first, then the sort keys, whose colour
// therefore covers the other. It has to be called again when the sort or CampiIndicizzati changes.
void TQorGrid::ColoraTitoli()
{
    modello_->AzzeraColoriTitoli();
    if (!ds_)
        return;
    if (TipoTabella != static_cast<int>(TipoDataSet::Memoria)) {
        for (int c = 0; c < ds_->NumeroCampi(); ++c) {
            const QString n = SenzaSpazi(ds_->NomeCampo(c)).toUpper();
            for (const QString& k : CampiIndicizzati.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (SenzaSpazi(k).toUpper() == n)
                    modello_->ImpostaColoreTitolo(c, ColoreCampiIndic);
        }
    }
    if (ModoOrdinamento == 2) {
        for (int i = 0; i < ChiaviOrdinamento.size(); ++i) {
            const int c = ds_->IndiceCampo(ChiaviOrdinamento[i].Nome);
            if (c < 0)
                continue;
            modello_->ImpostaColoreTitolo(
                c, i == 0 ? ColoreCampoOrd : (i == 1 ? kColoreChiave1 : kColoreChiaviSeguenti));
        }
    } else if (!CampoOrdinamento.isEmpty()) {
        const int c = ds_->IndiceCampo(CampoOrdinamento);
        if (c >= 0)
            modello_->ImpostaColoreTitolo(c, ColoreCampoOrd);
    }
}

// ---------------------------------------------------------------------------------------------
// Sort

void TQorGrid::CambiaModoOrdinamento()
{
    // ModoOrdinamento must already hold the new mode when this runs. Going to several keys, the
    // single sort becomes the first key; going back, the first key becomes the single sort and the
    // others are dropped. Without keys the single sort stays as it was.
    if (ModoOrdinamento == 2) {
        ChiaviOrdinamento.clear();
        if (!CampoOrdinamento.isEmpty())
            ChiaviOrdinamento << TChiaveOrdinamento{CampoOrdinamento, OrigineOrdinamento,
                                                    ColonnaOrdinamento, VersoOrdinamento};
    } else if (ModoOrdinamento == 1) {
        if (!ChiaviOrdinamento.isEmpty()) {
            const TChiaveOrdinamento k = ChiaviOrdinamento.first();
            CampoOrdinamento = k.Nome;
            OrigineOrdinamento = k.Origine;
            ColonnaOrdinamento = k.Colonna;
            VersoOrdinamento = k.Verso;
        }
        ChiaviOrdinamento.clear();
    }
}

void TQorGrid::RiapriConRicerca()
{
    auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
    if (!q)
        return;
    // The text opened last may also hold an earlier condition and ORDER BY, and appending to it
    // would pile them up, so it starts again from SQLIniziale. The condition goes in before Apri,
    // because PrimaDiAprire adds the order at the end and SQL wants it after the condition.
    q->Chiudi();
    q->SQL = SQLIniziale;
    if (!CondizioneRicerca.isEmpty())
        q->SQL << CondizioneRicerca;
    q->Apri();
}

bool TQorGrid::CtrlPremuto(const QInputEvent* e)
{
    // An event carries the keys held when it happened; without one the keyboard is asked for its
    // state at this moment.
    const Qt::KeyboardModifiers m = e ? e->modifiers() : QGuiApplication::queryKeyboardModifiers();
    return m.testFlag(Qt::ControlModifier);
}

void TQorGrid::RiconciliaModo(bool ctrl)
{
    // Before any opening has read the stored sort, a double click counts as one on a single
    // sort, so that Ctrl asks for several keys at once.
    if (ModoOrdinamento == 0)
        ModoOrdinamento = 1;
    // The mode is set before the call because CambiaModoOrdinamento reads it to know which way to
    // carry the sort. When the mode already agrees with Ctrl, the keys stay as they are.
    if (ctrl && ModoOrdinamento == 1) {
        ModoOrdinamento = 2;
        CambiaModoOrdinamento();
    } else if (!ctrl && ModoOrdinamento == 2) {
        ModoOrdinamento = 1;
        CambiaModoOrdinamento();
    }
}

void TQorGrid::Protetto(const std::function<void()>& comando)
{
    Guardia(comando, [this] {
        // A search cut short has raised its start and not its end: the window's search mark
        // must not stay set (while the search dialog is open, its closing raises the end).
        if (!dialogo_ && OnFineRicerca)
            OnFineRicerca();
    });
}

// Sorts on the column of a caption. In single mode the first double click sorts ascending, a
// second on the same column descending, a third ascending again. With several keys it reverses a
// column that is already a key, or adds the column as the last key, ascending.
void TQorGrid::TitoloDoppioClic(int colonna, bool ctrl)
{
    RiconciliaModo(ctrl);
    if (!ds_ || colonna < 0 || colonna >= ds_->NumeroCampi())
        return;
    const QString nome = MaiuscoleAZ(ds_->NomeCampo(colonna));
    const QString espressione = EspressioneDi(nome, OrigineDi(colonna));
    const bool memoria = TipoTabella == static_cast<int>(TipoDataSet::Memoria);
    if (ModoOrdinamento != 2) {
        VersoOrdinamento =
            CampoOrdinamento.compare(nome, Qt::CaseInsensitive) == 0 && VersoOrdinamento == 1 ? 2
                                                                                              : 1;
        CampoOrdinamento = nome;
        OrigineOrdinamento = espressione;
        ColonnaOrdinamento = colonna;
    } else {
        int i = 0;
        while (i < ChiaviOrdinamento.size() &&
               ChiaviOrdinamento[i].Nome.compare(nome, Qt::CaseInsensitive) != 0)
            ++i;
        if (i < ChiaviOrdinamento.size()) {
            // Reversing a key keeps its rank: with keys A and B, a double click on A gives A
            // descending and then B. Name, expression and column are refreshed too, since the key
            // may come from the stored look.
            TChiaveOrdinamento& k = ChiaviOrdinamento[i];
            k.Verso = k.Verso == 1 ? 2 : 1;
            k.Nome = nome;
            k.Origine = espressione;
            k.Colonna = colonna;
        } else if (ChiaviOrdinamento.size() < 65536) {
            ChiaviOrdinamento << TChiaveOrdinamento{nome, espressione, colonna, 1};
        }
    }
    if (!memoria && !Permesso(nome)) {
        Rifiuta();
        return;
    }
    // Saving comes before reopening: PrimaDiAprire takes the sort from the stored rows and would
    // otherwise bring the previous one back.
    SalvaAspetto();
    QStringList campi;
    bool discendente = false;
    if (ModoOrdinamento == 2) {
        for (const TChiaveOrdinamento& k : ChiaviOrdinamento)
            campi << k.Nome;
        // Ordina takes a single direction for the whole list, so the first key's is passed. A
        // query does not use it: RigheOrdine writes a direction for each key.
        discendente = !ChiaviOrdinamento.isEmpty() && ChiaviOrdinamento.first().Verso == 2;
    } else {
        campi << CampoOrdinamento;
        discendente = VersoOrdinamento == 2;
    }
    if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
        RiapriConRicerca();
        // The opening may have moved the current cell to the column of CampoRicerca, so the column
        // that was double-clicked is made current again.
        SelezionaColonna(colonna);
    } else {
        ds_->Ordina(campi, discendente);
        if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
            ApplicaAspetto();
    }
    ColoraTitoli();
}

// ---------------------------------------------------------------------------------------------
// Mouse, keys, menu

bool TQorGrid::FiltroEventi(QObject* o, QEvent* e)
{
    if (o == horizontalHeader()->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        // The result is a field index whatever the order of the columns on screen. It is -1 in the
        // empty space past the last caption, and that click is left to the base class.
        const int campo = horizontalHeader()->logicalIndexAt(m->position().toPoint());
        if (campo >= 0) {
            Protetto([this, campo, m] { TitoloDoppioClic(campo, CtrlPremuto(m)); });
            return true;
        }
    }
    return QTableView::eventFilter(o, e);
}

void TQorGrid::paintEvent(QPaintEvent* e)
{
    TConGuardia<QTableView>::paintEvent(e);
    // With Qt::NoPen the base class paints no lines, so they are added here over the region just
    // repainted. A window that sets another pen style gets Qt's own lines and not both.
    if (showGrid() && gridStyle() == Qt::NoPen)
        DisegnaLinee(e->region());
}

// Draws the lines as filled strips one pixel wide, for the rows and columns that cross the areas
// being repainted, so scrolling by a few pixels does not redraw the whole grid.
void TQorGrid::DisegnaLinee(const QRegion& regione)
{
    const QHeaderView* righe = verticalHeader();
    const QHeaderView* colonne = horizontalHeader();
    if (!model() || righe->count() == 0 || colonne->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem opzioni;
    initViewItemOption(&opzioni);
    const QColor colore = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &opzioni, this)));
    const bool destraSinistra = isRightToLeft();
    QPainter p(viewport());
    const auto linea = [&](const QPoint& da, const QPoint& a) {
        p.fillRect(QRect(da, a), colore);
    };
    // The areas, rows and columns the view walks to paint the cells and their lines.
    const int x = colonne->length() - colonne->offset() - (destraSinistra ? 0 : 1);
    // The last pixel row with content, in viewport coordinates: ten rows of 22 pixels scrolled by
    // 50 end at 220 - 50 - 1 = 169. Cutting the area there keeps the vertical lines out of the
    // empty space under the last row.
    const int y = righe->length() - righe->offset() - 1;
    for (QRect area : regione) {
        area.setBottom(std::min(area.bottom(), y));
        if (destraSinistra)
            area.setLeft(std::max(area.left(), viewport()->width() - x));
        else
            area.setRight(std::min(area.right(), x));
        // An area that lay wholly beyond the last row or column is turned inside out by the cuts
        // above, and has nothing to draw.
        if (!area.isValid())
            continue;
        // visualIndexAt gives -1 where no column lies; the two ends then fall back to the first
        // and the last column.
        int sinistra = colonne->visualIndexAt(area.left());
        int destra = colonne->visualIndexAt(area.right());
        // Right to left, the area's left edge shows the later column, so the ends are exchanged to
        // let the loop below count upwards.
        if (destraSinistra)
            std::swap(sinistra, destra);
        if (sinistra == -1)
            sinistra = 0;
        if (destra == -1)
            destra = colonne->count() - 1;
        int basso = righe->visualIndexAt(area.bottom());
        if (basso == -1)
            basso = righe->count() - 1;
        const int alto = righe->visualIndexAt(area.top());
        if (alto == -1 || alto > basso)
            continue;
        while (basso > alto && righe->isSectionHidden(righe->logicalIndex(basso)))
            --basso;
        for (int v = alto; v <= basso; ++v) {
            const int riga = righe->logicalIndex(v);
            if (righe->isSectionHidden(riga))
                continue;
            // The line lies on the row's own last pixel: a row at 44 with a height of 22 has it at
            // 65.
            const int fondo = rowViewportPosition(riga) + rowHeight(riga) - 1;
            linea(QPoint(area.left(), fondo), QPoint(area.right(), fondo));
        }
        for (int v = sinistra; v <= destra; ++v) {
            const int colonna = colonne->logicalIndex(v);
            if (colonne->isSectionHidden(colonna))
                continue;
            // The line stands where the column ends in reading direction: on its last pixel from
            // left to right, on its first from right to left.
            int bordo = columnViewportPosition(colonna);
            if (!destraSinistra)
                bordo += columnWidth(colonna) - 1;
            linea(QPoint(bordo, area.top()), QPoint(bordo, area.bottom()));
        }
    }
}

void TQorGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click on a row settles the sort mode too (without Ctrl the several-column mode
    // gives way to its first key), then does the window's own double-click action.
    RiconciliaModo(CtrlPremuto(e));
    QTableView::mouseDoubleClickEvent(e);
}

// Runs the menu item that belongs to a function key. The result is true even when the item is
// disabled, so keyPressEvent does not pass the key on to the table; false means the key is not one
// of these.
bool TQorGrid::TastoFunzione(int tasto)
{
    int voce = -1;
    switch (tasto) {
    case Qt::Key_F5:
        voce = 0;
        break;
    case Qt::Key_F6:
        voce = 1;
        break;
    case Qt::Key_F8:
        voce = 3;
        break;
    case Qt::Key_F9:
        voce = 4;
        break;
    default:
        return false;
    }
    // The states are otherwise refreshed when the menu is about to show, so a key pressed without
    // opening the menu would be judged by old ones.
    AbilitaVociMenu();
    if (voci_[voce]->isEnabled())
        voci_[voce]->trigger();
    return true;
}

void TQorGrid::keyPressEvent(QKeyEvent* e)
{
    // Just the bare key counts: Ctrl+F5 or Shift+F9 goes on to the table.
    if (e->modifiers() == Qt::NoModifier && TastoFunzione(e->key()))
        return;
    QTableView::keyPressEvent(e);
}

void TQorGrid::contextMenuEvent(QContextMenuEvent* e)
{
    // Showing the menu raises aboutToShow, which brings the items up to date through
    // AbilitaVociMenu before the user sees them.
    menu_->popup(e->globalPos());
}

void TQorGrid::AbilitaVociMenu()
{
    const bool aperto = ds_ && ds_->Aperto();
    // The items from 2 on need an open set, and item 2, which has no action, stays disabled. The
    // tests below only disable items further, so this loop has to come first.
    for (int i = 2; i < voci_.size(); ++i)
        voci_[i]->setEnabled(aperto && i != 2);
    if (!AbilitaRicercaCampoCorrente)
        voci_[0]->setEnabled(false);
    const bool memoria = TipoTabella == static_cast<int>(TipoDataSet::Memoria);
    const bool query = TipoTabella == static_cast<int>(TipoDataSet::Query);
    // The query item needs a table name: an in-memory set has to be given NomeTabella, while for a
    // query the name quoted in its SQL will do.
    if ((memoria && NomeTabella.isEmpty()) ||
        (query && NomeTabella.isEmpty() && TabellaDaSQL().isEmpty()))
        voci_[3]->setEnabled(false);
    voci_[6]->setVisible(query);
    if (query && NomeTabella.isEmpty())
        voci_[6]->setEnabled(false);
}

QString TQorGrid::TabellaDaSQL() const
{
    // Takes the first name in double quotes after FROM: SELECT * FROM "VISITE" gives VISITE.
    // Without FROM in capitals, or without a quoted name after it, the result is empty and
    // AbilitaVociMenu relies on NomeTabella.
    const QString testo = SQLIniziale.join(QString());
    const int da = testo.indexOf(QStringLiteral("FROM"));
    if (da < 0)
        return {};
    const int a = testo.indexOf(QLatin1Char('"'), da + 1);
    if (a < 0)
        return {};
    const int b = testo.indexOf(QLatin1Char('"'), a + 1);
    if (b < 0)
        return {};
    return testo.mid(a + 1, b - a - 1);
}

void TQorGrid::DimezzaLarghezzaColonna()
{
    // Halves in whole pixels, so 75 becomes 37. Both calls handle a hidden column, whose
    // remembered width is then halved instead.
    const int c = ColonnaSelezionata();
    if (c >= 0)
        ImpostaLarghezza(c, Larghezza(c) / 2);
}

} // namespace core
