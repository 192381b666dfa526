/*
 * Modal search window: one text field per search field of the request above a grid fed by the
 * TRicercaQor it is given, which must outlive it. The typing timer, a heading click, OK and the
 * movement keys lead to Aggiorna, which hands the field texts and the sort position to Cerca and
 * attaches the returned rows to the model. The constructor only builds the widgets, so Carica has
 * to run before the window is shown, and ApplicaLayout after Carica, which sets the column widths
 * itself. Accepting stores the chosen row's answer in scelta_ before the dialog closes.
 */
#include "siblings/kolfen/qor_ricerche_form.h"

#include "core/datasets/modello_data_set.h"
#include "core/ui/campo_testo.h"
#include "core/ui/viste.h"
#include "platform/ui/prompts.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace kolfen {

// The rows of the list as the search reads them, on demand: the search columns from the
// query, each description beside its code looked up when its row is shown.
class TModelloQor : public TModelloDataSet
{
public:
    TModelloQor(TRicercaQor& ricerca, QObject* parent) : TModelloDataSet(parent), ricerca_(ricerca)
    {
    }

    int columnCount(const QModelIndex& p = {}) const override
    {
        // There are no columns until an open data set is attached, and none under a valid index
        // because the table is flat.
        return p.isValid() || !DataSet() || !DataSet()->Aperto()
                   ? 0
                   : static_cast<int>(ricerca_.Colonne().size());
    }
    QVariant data(const QModelIndex& i, int ruolo) const override
    {
        // A row beyond the current count gives an empty value and does not reach Testo.
        if (!i.isValid() || ruolo != Qt::DisplayRole || i.row() >= rowCount())
            return {};
        return ricerca_.Testo(i.row(), i.column());
    }
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override
    {
        if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione < ricerca_.Colonne().size())
            return ricerca_.Colonne()[sezione].Intestazione;
        return QAbstractTableModel::headerData(sezione, o, ruolo);
    }

private:
    TRicercaQor& ricerca_;
};

namespace {

// Typing narrows the list once the user pauses.
constexpr int kPausaDigitazione = 250;
// In pixels. It caps the automatic sizing in Carica only: widths the user drags or a kept layout
// restores may be larger.
constexpr int kLarghezzaMassima = 300;

} // namespace

TQorRicercheForm::TQorRicercheForm(TRicercaQor& ricerca, QWidget* parent)
    : core::TConGuardia<QDialog>(parent), ricerca_(ricerca)
{
    setObjectName(QStringLiteral("QorRicercheForm"));
    setWindowTitle(QStringLiteral("Ricerca"));
    setModal(true);
    resize(640, 460);

    auto* layout = new QVBoxLayout(this);
    auto* campi = new QGridLayout;
    layout->addLayout(campi);

    attesa_ = new QTimer(this);
    // Single shot and restarted by each text change: keys at 0, 100 and 200 ms give one search, at
    // about 450 ms.
    attesa_->setSingleShot(true);
    attesa_->setInterval(kPausaDigitazione);
    core::Collega(attesa_, &QTimer::timeout, this, &TQorRicercheForm::Aggiorna);

    const auto& richiesta = ricerca_.Richiesta();
    for (int i = 0; i < richiesta.CampiRic.size(); ++i) {
        const TCampoRicerca& c = richiesta.CampiRic[i];
        auto* etichetta = new QLabel(c.Etichetta.isEmpty() ? c.Nome : c.Etichetta, this);
        auto* campo = new core::TCampoTesto(this);
        campo->setObjectName(QStringLiteral("Ricerca") + c.Nome.toUpper());
        // What is typed is cut to what the column can hold.
        if (const int massimo = ricerca_.LunghezzaRicerca(i); massimo > 0)
            campo->setMaxLength(massimo);
        etichetta->setBuddy(campo); // the "&" of the label reaches the field
        // Lets FiltroEventi see the field's keys before the field handles them.
        campo->installEventFilter(this);
        core::Collega(campo, &QLineEdit::textChanged, attesa_, qOverload<>(&QTimer::start));
        campi->addWidget(etichetta, i, 0);
        campi->addWidget(campo, i, 1);
        // Kept in the order of CampiRic: Aggiorna passes the texts to Cerca by this position, and
        // ColonnaFocus indexes the same list.
        campi_ << campo;
    }

    modello_ = new TModelloQor(ricerca_, this);
    griglia_ = core::Vista<QTableView>(this);
    griglia_->setObjectName(QStringLiteral("GrigliaQor"));
    griglia_->setModel(modello_);
    griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia_->setAlternatingRowColors(true);
    griglia_->verticalHeader()->hide();
    griglia_->verticalHeader()->setDefaultSectionSize(griglia_->fontMetrics().height() + 6);
    griglia_->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(griglia_, 1);
    core::Collega(griglia_, &QAbstractItemView::doubleClicked, this, &TQorRicercheForm::accept);
    // A click on the heading of a search column orders the list by it.
    core::Collega(griglia_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) {
        // A negative Campo marks a column that is not a search column; its heading does not sort.
        const int campo = ricerca_.Colonne().value(s).Campo;
        if (campo < 0)
            return;
        // The grid position is turned into a position among the search columns alone. With Campo
        // values 0, -1, 1, a click on section 2 skips the middle column and sets ordine_ to 1.
        for (int i = 0, n = 0; i < ricerca_.Colonne().size(); ++i) {
            if (ricerca_.Colonne()[i].Campo < 0)
                continue;
            if (i == s) {
                ordine_ = n;
                Aggiorna();
                return;
            }
            ++n;
        }
    });

    auto* pulsanti = new QDialogButtonBox(this);
    auto* ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("Annulla"));
    // An auto-default button becomes the dialog's default when it gets the focus; with this off,
    // OK keeps that role.
    annulla->setAutoDefault(false);
    core::Collega(pulsanti, &QDialogButtonBox::accepted, this, &TQorRicercheForm::accept);
    core::Collega(pulsanti, &QDialogButtonBox::rejected, this, &TQorRicercheForm::reject);
    layout->addWidget(pulsanti);

    if (!campi_.isEmpty())
        campi_[ricerca_.ColonnaFocus()]->setFocus();
}

TQorRicercheForm::~TQorRicercheForm() = default;

void TQorRicercheForm::Carica()
{
    ordine_ = ricerca_.ColonnaFocus();
    Aggiorna();
    // Aggiorna has already selected row 0, so a negative position leaves the list standing there.
    const int riga = ricerca_.Posizione(*griglia_);
    if (riga >= 0) {
        griglia_->selectRow(riga);
        griglia_->scrollTo(modello_->index(riga, 0), QAbstractItemView::PositionAtCenter);
    }
    // Columns are fitted to their contents, then capped: a fitted width of 420 becomes 300, one of
    // 120 stays.
    griglia_->resizeColumnsToContents();
    for (int c = 0; c < modello_->columnCount(); ++c)
        griglia_->setColumnWidth(c, std::min(griglia_->columnWidth(c), kLarghezzaMassima));
}

void TQorRicercheForm::Aggiorna()
{
    // A heading click or a key may arrive while the timer runs; left running, it would repeat this
    // search.
    attesa_->stop();
    QStringList testi;
    for (QLineEdit* c : campi_)
        testi << c->text();
    // Run from the typing timer and the heading click: nothing may leave it.
    try {
        TDataSetQuery& righe = ricerca_.Cerca(testi, ordine_);
        // While Cerca returns the same data set, model and connections stay as they are; calling
        // Segui again for it would double every signal.
        if (modello_->DataSet() != &righe) {
            modello_->ImpostaDataSet(&righe);
            Segui(righe);
        }
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore nella ricerca:") + QLatin1Char('\n') +
                            core::TestoErroreArchivio(e));
    } catch (const std::exception& e) {
        ui::prompts().error(QStringLiteral("Errore nella ricerca:") + QLatin1Char('\n') +
                            QString::fromUtf8(e.what()));
    }
    if (modello_->rowCount() > 0)
        griglia_->selectRow(0);
}

void TQorRicercheForm::Segui(TDataSet& righe)
{
    // The list's current row is the rows' current one, both ways: the rows reopened to show
    // those above keep standing on the row the user stood on.
    core::Collega(&righe, &TDataSet::CorrenteCambiata, griglia_, [this](int riga) {
        // The comparison with the current row ends the loop between the two connections: a row the
        // grid already stands on is not selected again.
        if (riga >= 0 && riga < modello_->rowCount() && riga != RigaCorrente())
            griglia_->selectRow(riga);
    });
    // The lambda holds righe by reference, so the data set must live as long as this connection
    // can fire.
    core::Collega(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                  [this, &righe](const QModelIndex& i) {
                      if (i.isValid() && righe.Aperto())
                          righe.VaiARiga(i.row());
                  });
}

void TQorRicercheForm::AggiornaSeInAttesa()
{
    // A running timer means typed text not yet searched. Without that, searching again would only
    // throw the user back to row 0.
    if (attesa_->isActive())
        Aggiorna();
}

int TQorRicercheForm::RigaCorrente() const
{
    const QModelIndex i = griglia_->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TQorRicercheForm::accept()
{
    // What was typed last counts, even when the list has not caught up with it yet.
    AggiornaSeInAttesa();
    // Read after the refresh, which may have replaced the rows and moved the selection.
    int riga = RigaCorrente();
    if (riga < 0 && modello_->rowCount() > 0)
        riga = 0;
    if (riga < 0)
        return; // nothing to choose: the window stays
    scelta_ = ricerca_.Risposta(riga);
    QDialog::accept();
}

bool TQorRicercheForm::FiltroEventi(QObject* oggetto, QEvent* evento)
{
    // The arrows and page keys move through the list while the cursor stays in a search field.
    if (evento->type() == QEvent::KeyPress && campi_.contains(oggetto)) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        switch (tasto->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // Down pressed before the pause has run out first searches the new text, which selects
            // row 0, and then moves on from there.
            AggiornaSeInAttesa();
            QKeyEvent copia(tasto->type(), tasto->key(), tasto->modifiers());
            QCoreApplication::sendEvent(griglia_, &copia);
            // The original key stops here, so the field does not act on it as well.
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

// Gives text such as "A=120;B=300", one part per column. Widths go by Chiave, not by position, so
// they still match if the columns come in another order.
QString TQorRicercheForm::Layout() const
{
    QStringList parti;
    const auto& colonne = ricerca_.Colonne();
    for (int c = 0; c < colonne.size(); ++c)
        parti << colonne[c].Chiave + QLatin1Char('=') + QString::number(griglia_->columnWidth(c));
    return parti.join(QLatin1Char(';'));
}

// Parts with an unknown key, a width that is no number or one not above zero are skipped, and
// those columns keep the width they have. From "A=120;B=x" only A is set.
void TQorRicercheForm::ApplicaLayout(const QString& layout)
{
    const auto& colonne = ricerca_.Colonne();
    for (const QString& parte : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString chiave = parte.section(QLatin1Char('='), 0, 0);
        bool ok = false;
        const int larghezza = parte.section(QLatin1Char('='), 1).toInt(&ok);
        if (!ok || larghezza <= 0)
            continue;
        for (int c = 0; c < colonne.size(); ++c)
            if (colonne[c].Chiave == chiave)
                griglia_->setColumnWidth(c, larghezza);
    }
}

} // namespace kolfen
