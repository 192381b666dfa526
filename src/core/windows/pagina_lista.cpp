/*
 * Shows and edits the list of rows that belongs to one key, under that key's lock. Vai takes the
 * lock through the window's links, has the frame load the rows into TableLista and settles whether
 * the list is read-only; the button handlers then work on the rows through the frame or the table,
 * and closing stores any changes, releases the lock and returns to the window. TModelloLista
 * presents the table to the grid, and TDelegatoLista carries typed text back to it. The handlers
 * share Flag.Modificata, solaLettura_ and bloccata_, so Vai must have succeeded before a save or a
 * reload makes sense.
 */
#include "core/windows/pagina_lista.h"

#include "core/archivio/tipi_campo.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/ui/campo_testo.h"
#include "core/ui/tastiera.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace core {

// ---------------------------------------------------------------------------------------------
// Button bar

TFrameListeButton::TFrameListeButton(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    // The stretch added just before ButtonChiudi keeps that button at the far end, apart from the
    // commands.
    setObjectName(QStringLiteral("FrameListeButton"));
    riga_ = new QHBoxLayout(this);
    riga_->setContentsMargins(0, 0, 0, 0);
    const auto pulsante = [this](const char* nome, const QString& didascalia) {
        auto* b = Pulsante(didascalia, QLatin1String(nome), this, Invio::DelDialogo);
        riga_->addWidget(b);
        return b;
    };
    ButtonMemorizza = pulsante("ButtonMemorizza", QStringLiteral("&Memorizza"));
    ButtonNuova = pulsante("ButtonNuova", QStringLiteral("&Nuova R."));
    ButtonInserisci = pulsante("ButtonInserisci", QStringLiteral("In&s. riga"));
    ButtonDuplica = pulsante("ButtonDuplica", QStringLiteral("&Duplica"));
    ButtonElimina = pulsante("ButtonElimina", QStringLiteral("&Elimina"));
    ButtonAnnulla = pulsante("ButtonAnnulla", QStringLiteral("&Annulla"));
    ButtonAzzera = pulsante("ButtonAzzera", QStringLiteral("A&zzera tutto"));
    riga_->addStretch(1);
    ButtonChiudi = pulsante("ButtonChiudi", QStringLiteral("Ch&iudi"));
}

// Adds a window's own button just before ButtonChiudi, after the stretch. The bar is its parent,
// so it owns the button, and AbilitaControlli and ControlliSolaLettura find it among the direct
// children without further registration.
QPushButton* TFrameListeButton::AggiungiPulsante(const QString& nome, const QString& didascalia)
{
    auto* b = new QPushButton(didascalia, this);
    b->setObjectName(nome);
    riga_->insertWidget(riga_->indexOf(ButtonChiudi), b);
    return b;
}

void TFrameListeButton::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        b->setEnabled(abilita);
}

// The argument says whether the editing buttons are usable, so false is what makes the bar
// read-only. ButtonChiudi is left as it is, since a read-only list must still be closed.
void TFrameListeButton::ControlliSolaLettura(bool abilita)
{
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (b != ButtonChiudi)
            b->setEnabled(abilita);
}

// ---------------------------------------------------------------------------------------------
// Model

TModelloLista::TModelloLista(TTabellaLista* tabella, QObject* parent)
    : QAbstractTableModel(parent), tab_(tabella)
{
    // The table announces a change of rows before and after it, and the two signals bracket the
    // model reset. They must come in pairs: an unmatched one would leave the view with indexes
    // that no longer fit the rows.
    Collega(tab_, &TDataSet::RigheInCambio, this, [this] { beginResetModel(); });
    Collega(tab_, &TDataSet::RigheCambiate, this, [this] { endResetModel(); });
    Collega(tab_, &TDataSet::RigheModificate, this, [this](int prima, int ultima) {
        emit dataChanged(index(prima, 0), index(ultima, columnCount() - 1));
    });
}

// A title set here wins over the caption of the default look and over the field name, in the order
// headerData tries them.
void TModelloLista::ImpostaTitolo(int campo, const QString& titolo)
{
    titoli_.insert(campo, titolo);
    emit headerDataChanged(Qt::Horizontal, campo, campo);
}

void TModelloLista::ImpostaAspettoPredefinito(const TAspettoPredefinito& colonne)
{
    predefinite_.clear();
    // Names are stored in upper case, and Predefinita looks them up the same way, so the case used
    // by the look and by the table need not agree.
    for (const TColonnaPredefinita& c : colonne)
        predefinite_.insert(c.Campo.toUpper(), c);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Answers null for a column outside the table or one the look does not name. The pointer refers to
// an entry of predefinite_, so it must not be kept across a call to ImpostaAspettoPredefinito.
const TColonnaPredefinita* TModelloLista::Predefinita(int campo) const
{
    if (campo < 0 || campo >= tab_->NumeroCampi())
        return nullptr;
    const auto it = predefinite_.constFind(tab_->NomeCampo(campo).toUpper());
    return it == predefinite_.cend() ? nullptr : &*it;
}

bool TModelloLista::ColonnaDecimale(int campo) const
{
    const TColonnaPredefinita* p = Predefinita(campo);
    return p &&
           (p->Formato == TFormatoColonna::Importo || p->Formato == TFormatoColonna::Quantita);
}

Qt::Alignment TModelloLista::Allineamento(int campo) const
{
    // The look's format decides the side when there is one; otherwise the type of the field does,
    // with numeric fields on the right.
    const TColonnaPredefinita* p = Predefinita(campo);
    const bool destra =
        p ? AllineatoADestra(p->Formato)
          : campo >= 0 && campo < tab_->NumeroCampi() && CampoNumerico(tab_->Campo(campo).Tipo);
    return (destra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

int TModelloLista::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : tab_->NumeroRighe();
}

int TModelloLista::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A negative visibili_ means no limit. Otherwise the lower number counts: with visibili_ 5 and
    // 3 fields the grid has 3 columns, with visibili_ 2 it has 2.
    return visibili_ < 0 ? tab_->NumeroCampi() : std::min(visibili_, tab_->NumeroCampi());
}

// A value goes through the look's format for display, then through MostraValore if the window set
// it, and last through TestoValore. The edit role skips the first step, so the editor does not
// receive the text formatted for display.
QVariant TModelloLista::data(const QModelIndex& i, int role) const
{
    const TColonnaPredefinita* p = i.isValid() ? Predefinita(i.column()) : nullptr;
    if (i.isValid() && role == Qt::TextAlignmentRole)
        return static_cast<int>(Allineamento(i.column()));
    if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = tab_->ValoreIn(i.row(), i.column());
    // Shown in the column's format; typed over as the frame reads it.
    if (role == Qt::DisplayRole && p && !v.isNull() && v.isValid()) {
        const QString formato = FormatoVisualizzazioneDi(p->Formato);
        if (p->Formato == TFormatoColonna::Importo || p->Formato == TFormatoColonna::Quantita) {
            bool numero = false;
            const double d = v.toDouble(&numero);
            // A value that does not convert to a number is not shown as zero: it falls through to
            // MostraValore or TestoValore below.
            if (numero)
                return FormattaNumero(d, formato);
        } else if (p->Formato == TFormatoColonna::Data && v.toDate().isValid()) {
            return v.toDate().toString(formato);
        }
    }
    if (MostraValore)
        return MostraValore(i.column(), v);
    return TestoValore(v, tab_->Campo(i.column()));
}

// The answer matters to TDelegatoLista: false, whether from LeggiTesto or from the table, marks
// the editor as refused and keeps the keyboard on its cell.
bool TModelloLista::setData(const QModelIndex& i, const QVariant& valore, int role)
{
    if (!i.isValid() || role != Qt::EditRole || solaLettura_)
        return false;
    const QString testo = valore.toString();
    QVariant v = testo;
    // Without LeggiTesto the table is handed the typed text itself, as a string.
    if (LeggiTesto) {
        bool ok = true;
        v = LeggiTesto(i.column(), testo, ok);
        if (!ok)
            return false;
    }
    return tab_->Imposta(i.row(), tab_->NomeCampo(i.column()), v);
}

Qt::ItemFlags TModelloLista::flags(const QModelIndex& i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    // A cell is editable only if both the whole list and its own field allow it; solaLettura_
    // covers the first, the table's mark on the field the second.
    if (i.isValid() && !solaLettura_ && !tab_->CampoSolaLettura(tab_->NomeCampo(i.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TModelloLista::headerData(int section, Qt::Orientation o, int role) const
{
    // A caption stands where its column's values stand.
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return static_cast<int>(Allineamento(section));
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    if (titoli_.contains(section))
        return titoli_.value(section);
    if (const TColonnaPredefinita* p = Predefinita(section))
        return p->Titolo;
    return section < tab_->NumeroCampi() ? tab_->NomeCampo(section) : QVariant();
}

// ---------------------------------------------------------------------------------------------
// Page

namespace {

// The editors of the page's cells are core/ui's fields; in an amount or a quantity a typed point
// is the decimal comma, as in every amount box. A text the list refuses (after its warning)
// leaves the keyboard on its cell: Tab does not go on to the next one, and the grid takes the
// focus back as the editor closes, not whatever the window finds once the box is gone.
class TDelegatoLista : public TDelegatoCampi
{
public:
    explicit TDelegatoLista(QAbstractItemView* vista) : TDelegatoCampi(vista), vista_(vista) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opzioni,
                          const QModelIndex& indice) const override
    {
        QWidget* editor = TDelegatoCampi::createEditor(parent, opzioni, indice);
        auto* modello = qobject_cast<const TModelloLista*>(indice.model());
        // The decimal comma is set up only for a line edit in an amount or quantity column of the
        // look; other editors stay as the base class made them.
        if (auto* campo = qobject_cast<QLineEdit*>(editor);
            campo && modello && modello->ColonnaDecimale(indice.column()))
            VirgolaDecimale(campo);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* modello,
                      const QModelIndex& indice) const override
    {
        auto* campo = qobject_cast<QLineEdit*>(editor);
        if (!campo) {
            TDelegatoCampi::setModelData(editor, modello, indice);
            return;
        }
        // A line edit's text goes to the model here rather than through the base class, because
        // the model's answer is needed: a refusal leaves this editor in rifiutato_ for
        // TestoRifiutato and destroyEditor, and an accepted text clears the earlier mark.
        rifiutato_ = modello->setData(indice, campo->text(), Qt::EditRole) ? nullptr : editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& indice) const override
    {
        // The comparison comes before the mark is cleared and before the base class disposes of
        // the editor. The focus is set last, so that closing the box cannot move it elsewhere
        // afterwards.
        const bool rifiutato = editor == rifiutato_;
        rifiutato_ = nullptr;
        TDelegatoCampi::destroyEditor(editor, indice);
        if (rifiutato)
            vista_->setFocus(Qt::OtherFocusReason);
    }

protected:
    // Tab and Ctrl+Tab keep the user on the cell whose text the list refused (TDelegatoCampi).
    bool TestoRifiutato(const QWidget* editor) const override
    {
        return editor && editor == rifiutato_;
    }

private:
    QAbstractItemView* vista_;
    // The editor whose text the list refused last.
    mutable QPointer<QWidget> rifiutato_;
};

} // namespace

// The frame must be a widget that also implements TFrameLista. Placing it in the layout makes the
// page its parent.
TPaginaLista::TPaginaLista(QWidget* parent, QWidget* frame, TLegamiLista legami, TVistaLista vista)
    : TConGuardia<QWidget>(parent), frame_(dynamic_cast<TFrameLista*>(frame)),
      legami_(std::move(legami))
{
    Q_ASSERT(frame_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(frame);

    // Rows come and go only through the list's own operations.
    TableLista.PrimaDiInserire = [this] { return Flag.Inserimento; };
    // Deletion is governed like insertion: the hook answers with the flag, so an operation that
    // removes rows has to raise Flag.Eliminazione around its work.
    TableLista.PrimaDiEliminare = [this] { return Flag.Eliminazione; };
    TableLista.DopoModifica = [this] { Flag.Modificata = true; };
    TableLista.AfterOpen.Aggiungi([this](TDataSet&) { frame_->FormattaVisualizzazioneCampi(); });
    // With DelFrame the frame brings its own view: no grid, model or button bar is made here,
    // which is why the other methods test those pointers before using them. The table hooks above
    // hold in both cases.
    if (vista == TVistaLista::DelFrame)
        return;

    GridListe = Vista<QTableView>(this);
    GridListe->setObjectName(QStringLiteral("GridListe"));
    GridListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridListe->verticalHeader()->setDefaultSectionSize(20);
    // A cell is typed into through core/ui's field, which takes no letter from a command key.
    GridListe->setItemDelegate(new TDelegatoLista(GridListe));
    SourceLista = new TModelloLista(&TableLista, this);
    SourceLista->setObjectName(QStringLiteral("SourceLista"));
    GridListe->setModel(SourceLista);
    GridListe->installEventFilter(this);
    l->addWidget(GridListe, 1);
    Bottoni = new TFrameListeButton(this);
    l->addWidget(Bottoni);

    // The grid and the table share one current row.
    Collega(GridListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid() && i.row() != TableLista.RigaCorrente())
                    TableLista.VaiARiga(i.row());
            });
    Collega(&TableLista, &TDataSet::CorrenteCambiata, this, [this](int riga) {
        if (riga >= 0 && GridListe->currentIndex().row() != riga)
            GridListe->setCurrentIndex(
                CellaInVista(*GridListe, riga, GridListe->currentIndex().column()));
    });
    // The model was connected to this signal earlier, in its constructor, so its reset has ended
    // by the time the columns are arranged and a current cell is chosen. Making the model after
    // this connection would reverse that order.
    Collega(&TableLista, &TDataSet::RigheCambiate, this, [this] {
        // The view's columns start afresh with the rows.
        ApplicaAspettoPredefinito();
        if (TableLista.RigaCorrente() >= 0)
            GridListe->setCurrentIndex(CellaInVista(*GridListe, TableLista.RigaCorrente(), 0));
    });

    // The connection is kept with its button so that LasciaPulsante can cut just that one later.
    const auto comando = [this](QPushButton* b, void (TPaginaLista::*f)()) {
        comandi_.insert(b, Collega(b, &QPushButton::clicked, this, f));
    };
    comando(Bottoni->ButtonNuova, &TPaginaLista::ButtonNuovaClick);
    comando(Bottoni->ButtonInserisci, &TPaginaLista::ButtonInserisciClick);
    comando(Bottoni->ButtonDuplica, &TPaginaLista::ButtonDuplicaClick);
    comando(Bottoni->ButtonElimina, &TPaginaLista::ButtonEliminaClick);
    comando(Bottoni->ButtonAzzera, &TPaginaLista::ButtonAzzeraClick);
    comando(Bottoni->ButtonAnnulla, &TPaginaLista::ButtonAnnullaClick);
    comando(Bottoni->ButtonMemorizza, &TPaginaLista::ButtonMemorizzaClick);
    comando(Bottoni->ButtonChiudi, &TPaginaLista::ButtonChiudiClick);
    PulsanteAnnulla = Bottoni->ButtonAnnulla;
    PulsanteChiudi = Bottoni->ButtonChiudi;
    PulsanteMemorizza = Bottoni->ButtonMemorizza;
}

// Detaches the page's own handler from a button, leaving it free for another command. A button
// without a handler here, or one already detached, is ignored.
void TPaginaLista::LasciaPulsante(QPushButton* b)
{
    const auto it = comandi_.find(b);
    if (it == comandi_.end())
        return;
    disconnect(*it);
    comandi_.erase(it);
}

void TPaginaLista::ImpostaAspettoPredefinito(TAspettoPredefinito colonne)
{
    // Kept even when there is no grid, and reapplied after each change of rows, because a model
    // reset makes the view's columns start afresh.
    predefinito_ = std::move(colonne);
    if (!SourceLista)
        return;
    SourceLista->ImpostaAspettoPredefinito(predefinito_);
    ApplicaAspettoPredefinito();
}

// Puts the columns named by the look first, in its order, and hides the rest. With fields A, B, C
// and a look naming C then A, C moves from place 2 to 0, A is then found at place 1 and stays
// there, and B is hidden.
void TPaginaLista::ApplicaAspettoPredefinito()
{
    if (predefinito_.isEmpty() || !GridListe)
        return;
    QHeaderView* h = GridListe->horizontalHeader();
    const int colonne = SourceLista->columnCount();
    QVector<bool> nominato(colonne, false);
    int posizione = 0;
    for (const TColonnaPredefinita& c : predefinito_) {
        const int campo = TableLista.IndiceCampo(c.Campo);
        // A name the table lacks, a column beyond the visible ones or a repeated name is skipped
        // without using up a position, so the columns that follow leave no gap.
        if (campo < 0 || campo >= colonne || nominato[campo])
            continue;
        nominato[campo] = true;
        GridListe->setColumnHidden(campo, false);
        // The visual index is read again for each column, since every earlier move may have
        // shifted it.
        h->moveSection(h->visualIndex(campo), posizione++);
        GridListe->setColumnWidth(campo, LarghezzaPredefinita(*GridListe, c.Titolo, c.Caratteri));
    }
    for (int campo = 0; campo < colonne; ++campo)
        if (!nominato[campo])
            GridListe->setColumnHidden(campo, true);
}

void TPaginaLista::AbilitaControlli(bool abilita)
{
    // Enabling or disabling the page also forgets that the rows were changed, so unsaved changes
    // must be dealt with before this call.
    Flag.Modificata = false;
    frame_->AbilitaControlli(abilita);
    if (Bottoni)
        Bottoni->AbilitaControlli(abilita);
    if (!abilita)
        return;
    if (GridListe) {
        SourceLista->ImpostaSolaLettura(solaLettura_);
        GridListe->setEditTriggers(solaLettura_ ? QAbstractItemView::NoEditTriggers
                                                : QAbstractItemView::DoubleClicked |
                                                      QAbstractItemView::EditKeyPressed |
                                                      QAbstractItemView::AnyKeyPressed);
    }
    frame_->PersonalizzaGridTesto(GridListe);
    // Enabling the bar and the frame above switched on the editing controls too; in a read-only
    // list they have to be switched off again here, after it.
    if (solaLettura_) {
        if (Bottoni)
            Bottoni->ControlliSolaLettura(false);
        frame_->ControlliSolaLettura(false);
    }
}

// Setting read-only takes effect on the frame, the model, the grid and the buttons at once.
// Lifting it here changes only the flag, the banner, the frame's setting and the model; Vai
// enables the buttons and AbilitaControlli(true) restores the grid's edit triggers.
void TPaginaLista::ImpostaSolaLettura(bool solaLettura, const QString& banner)
{
    solaLettura_ = solaLettura;
    banner_ = solaLettura ? banner : QString();
    frame_->SettaSolaLettura(solaLettura_, banner_);
    if (SourceLista)
        SourceLista->ImpostaSolaLettura(solaLettura_);
    if (solaLettura_) {
        if (GridListe)
            GridListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
        if (Bottoni)
            Bottoni->ControlliSolaLettura(false);
        frame_->ControlliSolaLettura(false);
    }
}

// Opens the list of a key. An empty key, or one that Esiste reports gone, answers false before the
// lock is tried and leaves the current list as it was. A row held by another operator still opens,
// but read-only and with a banner.
bool TPaginaLista::Vai(const QString& chiave)
{
    if (chiave.isEmpty()) {
        ui::prompts().information(QStringLiteral("Premere Nuovo per inserire un nuovo record"));
        return false;
    }
    if (legami_.Esiste && !legami_.Esiste(chiave)) {
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        return false;
    }
    chiave_ = chiave;
    bloccata_ = legami_.Blocca(chiave, true);
    QString banner = bloccata_ ? QString() : BannerOccupata();
    const QString motivo =
        legami_.MotivoSolaLettura ? legami_.MotivoSolaLettura(chiave) : QString();
    // The window's reason replaces the notice about the lock. The lock, if obtained, is kept even
    // then, and bloccata_ remembers it so that Rilascia gives it back.
    if (!motivo.isEmpty())
        banner = motivo;
    {
        // The load adds rows to the table, and PrimaDiInserire answers with this flag, so it has
        // to be up while CaricaLista runs.
        TConFlag inserimento(Flag.Inserimento);
        // A banner text is what makes the list read-only, so the two cannot disagree: no text
        // means the lock was obtained and the window had no objection.
        solaLettura_ = !banner.isEmpty();
        banner_ = banner;
        frame_->SettaSolaLettura(solaLettura_, banner_);
        frame_->CaricaLista(chiave);
    }
    // Cleared after the load, because filling the rows is not a change made by the user.
    Flag.Modificata = false;
    if (Bottoni)
        Bottoni->ControlliSolaLettura(true);
    // Everything is enabled first, as the previous list may have been read-only, and
    // ImpostaSolaLettura then closes it again if this one is.
    frame_->ControlliSolaLettura(true);
    ImpostaSolaLettura(solaLettura_, banner_);
    return true;
}

// True means there is nothing to work on and the user has been told, so the callers simply return.
bool TPaginaLista::NessunaRiga()
{
    if (!TableLista.Vuoto())
        return false;
    ui::prompts().warning(legami_.NessunaRiga.isEmpty() ? kNessunaRiga : legami_.NessunaRiga);
    return true;
}

void TPaginaLista::ButtonNuovaClick()
{
    if (solaLettura_)
        return;
    frame_->NuovaRiga();
}

void TPaginaLista::ButtonInserisciClick()
{
    if (solaLettura_)
        return;
    frame_->InserimentoRiga();
}

void TPaginaLista::ButtonEliminaClick()
{
    if (solaLettura_ || NessunaRiga())
        return;
    if (!ui::prompts().yesNo(QStringLiteral("Eliminare la riga selezionata?")))
        return;
    frame_->EliminaRiga();
}

void TPaginaLista::ButtonDuplicaClick()
{
    if (solaLettura_ || NessunaRiga())
        return;
    // Pending edits are posted before the row is read, so that both the proposed date and the copy
    // include them.
    TableLista.PostaModifiche();
    QString risposta = TestoData(TableLista.Valore(legami_.CampoData).toDate());
    if (!ui::prompts().input(QStringLiteral("Duplicazione riga"),
                             QStringLiteral("Inserire una data"), risposta))
        return;
    if (risposta.trimmed().isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Per la duplicazione è necessario specificare una data"));
        return;
    }
    const DataLetta data = LeggiData(risposta);
    if (!data.ok()) {
        ui::prompts().warning(QStringLiteral("Data indicata non valida"));
        return;
    }
    // The values are taken before NuovaRiga, which may make another row the current one. Fields
    // listed in CampiNonCopiati are left out, whatever the case of their names.
    QVariantMap copia;
    for (int c = 0; c < TableLista.NumeroCampi(); ++c) {
        const QString nome = TableLista.NomeCampo(c);
        bool escluso = false;
        for (const QString& n : legami_.CampiNonCopiati)
            escluso = escluso || n.compare(nome, Qt::CaseInsensitive) == 0;
        if (!escluso)
            copia.insert(nome, TableLista.Valore(c));
    }
    const int prima = TableLista.NumeroRighe();
    frame_->NuovaRiga();
    // The frame may decline to add a row. With 4 rows before and still 4 after, writing the copy
    // would only overwrite an existing row, so nothing more is done.
    if (TableLista.NumeroRighe() == prima)
        return;
    for (auto it = copia.cbegin(); it != copia.cend(); ++it)
        TableLista.Imposta(it.key(), it.value());
    // The date comes last because the copy may contain the original row's date, which would
    // otherwise replace the one just entered.
    TableLista.Imposta(legami_.CampoData, data.data);
}

void TPaginaLista::ButtonAzzeraClick()
{
    if (solaLettura_ || NessunaRiga())
        return;
    if (!ui::prompts().yesNo(QStringLiteral("Eliminare tutte le righe?")))
        return;
    TableLista.Svuota();
    frame_->PersonalizzaGridTesto(GridListe);
    // Marked by hand so that emptying the list counts as a change: the save looks at this flag,
    // not at the number of rows, and so passes an empty list on to the frame.
    Flag.Modificata = true;
}

void TPaginaLista::ButtonAnnullaClick()
{
    if (solaLettura_)
        return;
    TableLista.PostaModifiche();
    if (!Flag.Modificata) {
        ui::prompts().warning(QStringLiteral("Nessuna modifica da annullare"));
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Annullare le modifiche apportate?")))
        return;
    {
        // Cancelling is a fresh load of the same key, again with insertion allowed. The lock is
        // not touched, so editing can go on; the changed mark falls only once the reload is over.
        TConFlag inserimento(Flag.Inserimento);
        frame_->CaricaLista(chiave_);
    }
    frame_->PersonalizzaGridTesto(GridListe);
    Flag.Modificata = false;
    // The rows taken back: the keyboard goes on from the list, not from the field the reload
    // left it in.
    FuocoSullaPagina(TGenerePagina::Lista, this, GridListe);
}

bool TPaginaLista::MemorizzazioneLista()
{
    if (!ConcludiModifica(this, PulsanteMemorizza))
        return false;
    TableLista.PostaModifiche();
    if (!Flag.Modificata) {
        ui::prompts().warning(QStringLiteral("Nessuna modifica da salvare"));
        return false;
    }
    if (solaLettura_ || !bloccata_)
        return false;
    const bool scritta = frame_->Memorizza(chiave_);
    if (scritta)
        Flag.Modificata = false;
    // The save ended the lock's transaction (committed, or taken back when the archive could
    // not keep its own savepoint): the row is taken again at once, and a list that cannot have
    // it any more is not left editable.
    Riblocca();
    // The rows stored, the keyboard goes on from the list, on its row, as after "Annulla": the
    // save may have taken it from the control that had it (a frame is disabled while it writes).
    if (scritta && isVisible())
        FuocoSullaPagina(TGenerePagina::Lista, this, GridListe);
    return scritta;
}

// Asks for the lock again and records the answer, so that Rilascia does not release a lock the
// page no longer has. Failure turns the list read-only; success does not lift a read-only state
// set for another reason.
bool TPaginaLista::Riblocca()
{
    bloccata_ = legami_.Blocca(chiave_, true);
    if (!bloccata_)
        ImpostaSolaLettura(true, BannerOccupata());
    return bloccata_;
}

QString TPaginaLista::BannerOccupata() const
{
    return legami_.BannerOccupata.isEmpty() ? kListaOccupata : legami_.BannerOccupata;
}

// An empty key with false is the release. A second call releases nothing, as bloccata_ is already
// down. The changed mark goes too, so whoever calls this must have stored or given up the changes
// first.
void TPaginaLista::Rilascia()
{
    if (bloccata_)
        legami_.Blocca(QString(), false);
    bloccata_ = false;
    Flag.Modificata = false;
}

void TPaginaLista::TastoEsc()
{
    // Text typed in a field of the page and not yet left may be a change too: the field is
    // left first, as a click on the button leaves it, so that a field that feeds the rows hands
    // its text to the row (and its own check speaks as it would). What counts is what the rows
    // then hold: a field that feeds none (a filter), a text the row already holds (a field
    // typed into before a save) or one the field's check refused leaves nothing to cancel.
    QWidget* fuoco = QApplication::focusWidget();
    if (fuoco && isAncestorOf(fuoco) && TestoDigitato(fuoco))
        ConcludiModifica(this, PulsanteAnnulla);
    TableLista.PostaModifiche();
    // Esc cancels when an editable list has changes and closes in the other cases.
    const bool annulla = !solaLettura_ && Flag.Modificata;
    QPushButton* pulsante = annulla ? PulsanteAnnulla : PulsanteChiudi;
    // The button is clicked rather than its handler called, so a command that replaced the page's
    // own after LasciaPulsante is respected. A click on a disabled button would do nothing, hence
    // the direct calls for a missing or disabled one.
    if (pulsante && pulsante->isEnabled())
        pulsante->click();
    else if (annulla)
        ButtonAnnullaClick();
    else
        ButtonChiudiClick();
}

void TPaginaLista::ButtonChiudiClick()
{
    // A close stores what was typed: the field being typed in ends its edit first.
    if (!ConcludiModifica(this, PulsanteChiudi))
        return;
    TableLista.PostaModifiche();
    // A save that fails keeps the page open, with its changes.
    if (Flag.Modificata && !MemorizzazioneLista())
        return;
    // The lock goes before the window is called back, so that the window does not find the row
    // still held by this page.
    Rilascia();
    if (legami_.Ritorna)
        legami_.Ritorna(chiave_);
}

bool TPaginaLista::FiltroEventi(QObject* o, QEvent* e)
{
    if (o == GridListe && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // With 3 rows the last is row 2, and Down there asks for a new one instead of moving. In
        // an empty table the bound is -1, so Down asks for a first row.
        const bool ultima = TableLista.RigaCorrente() >= TableLista.NumeroRighe() - 1;
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Down && ultima)) {
            // The request still passes through PrimaDiInserire, as Ctrl+Delete below passes
            // through PrimaDiEliminare. The key is consumed whatever the table answers, so the
            // grid does not handle it as well.
            TableLista.Aggiungi();
            return true;
        }
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            TableLista.Elimina();
            return true;
        }
    }
    return TConGuardia<QWidget>::FiltroEventi(o, e);
}

// Adds passo to each number from da upwards. With 1, 2, 3, 4, da 3 and passo 1 the result is 1, 2,
// 4, 5, which frees 3 for an inserted row; a passo of -1 closes a gap. An empty value reads as 0
// and stays untouched while da is positive. The field must exist in the table.
void RinumeraRighe(TTabellaLista& tabella, const QString& campo, int da, int passo)
{
    const int c = tabella.IndiceCampo(campo);
    tabella.DisabilitaControlli();
    // The number field may be read-only for the user, so the protection is lifted for the loop. It
    // is switched on again afterwards regardless of its state before the call.
    tabella.ProteggiSolaLettura(false);
    for (int r = 0; r < tabella.NumeroRighe(); ++r) {
        const int n = tabella.ValoreIn(r, c).toInt();
        if (n >= da)
            tabella.Imposta(r, campo, n + passo);
    }
    tabella.ProteggiSolaLettura(true);
    tabella.AbilitaControlli();
}

} // namespace core
