/*
 * Lists fee notes in a grid and opens the chosen one in the editor as a modal dialog. The
 * constructor builds the widgets, has TDatiFatture prepare the query and calls Aggiorna, which
 * reads the list and sets the current row. ButtonApriClick takes the ID from the grid's current
 * row, runs TFatturaForm on the same TDatiFatture and calls Aggiorna again. Grid and query must
 * agree on row numbers, and column 0 of the query must be the ID.
 */
#include "siblings/tesk/consulta_cliente_form.h"

#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "platform/ui/prompts.h"
#include "siblings/tesk/dati_fatture.h"
#include "siblings/tesk/fattura_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace tesk {

TConsultaClienteForm::TConsultaClienteForm(TDatiFatture& dati, const QString& cliente,
                                           const QString& linea, const QString& tipo,
                                           qint64 idCorrente, QWidget* parent)
    : TConGuardia<QDialog>(parent), dati_(dati)
{
    setObjectName(QStringLiteral("ConsultaClienteForm"));
    setWindowTitle(QStringLiteral("Parcelle dell'intestatario ") + cliente);
    resize(640, 480);
    LabelCliente = new QLabel(
        QStringLiteral("Intestatario: %1 - linea %2, tipo documento %3").arg(cliente, linea, tipo),
        this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    GridParcelle = new TQorGrid(this);
    GridParcelle->setObjectName(QStringLiteral("GridParcelle"));
    GridParcelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    ButtonApri = new QPushButton(QStringLiteral("&Apri"), this);
    ButtonApri->setObjectName(QStringLiteral("ButtonApri"));
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    Collega(ButtonApri, &QPushButton::clicked, this, &TConsultaClienteForm::ButtonApriClick);
    Collega(GridParcelle, &QAbstractItemView::doubleClicked, this,
            &TConsultaClienteForm::ButtonApriClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonApri);
    basso->addWidget(ButtonChiudi);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelCliente);
    l->addWidget(GridParcelle, 1);
    l->addLayout(basso);

    // Its own reading transaction at each opening: what the editor stored is seen.
    QueryParcelle = new TDataSetQuery(dati_.Archivio());
    QueryParcelle->setParent(this);
    TDatiFatture::PreparaElenco(*QueryParcelle, cliente, linea, tipo);
    GridParcelle->ImpostaAspettoPredefinito({
        {QStringLiteral("NDOCUMENTO"), QStringLiteral("Numero"), 10},
        {QStringLiteral("DATADOCUMENTO"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("TOTALEDOCUMENTO"), QStringLiteral("Totale"), 12,
         TFormatoColonna::Importo},
    });
    GridParcelle->SetSorgenteDati(QueryParcelle);
    Aggiorna(idCorrente);
}

TConsultaClienteForm::~TConsultaClienteForm()
{
    // The grid is a child widget and outlives this body, so it lets go of the query first;
    // deleting the query before that would leave the grid attached to a destroyed object.
    GridParcelle->Scollega();
    delete QueryParcelle;
}

// Column 0 is the ID, which PreparaElenco selects first although the grid is given no column for
// it. All rows are read before the search, so the fee note is found however far down it stands.
// When it is gone the first row becomes current, and an empty list gets no selection.
void TConsultaClienteForm::Aggiorna(qint64 id)
{
    QueryParcelle->Chiudi();
    QueryParcelle->Apri();
    QueryParcelle->LeggiTutte();
    for (int r = 0; r < QueryParcelle->NumeroRighe(); ++r)
        if (QueryParcelle->ValoreIn(r, 0).toLongLong() == id) {
            QueryParcelle->VaiARiga(r);
            GridParcelle->selectRow(r);
            return;
        }
    if (QueryParcelle->NumeroRighe() > 0) {
        QueryParcelle->VaiARiga(0);
        GridParcelle->selectRow(0);
    }
}

void TConsultaClienteForm::ButtonApriClick()
{
    const int r = GridParcelle->currentIndex().row();
    // Without a current cell the index is invalid and its row is -1.
    if (r < 0 || r >= QueryParcelle->NumeroRighe()) {
        ui::prompts().warning(QStringLiteral("Nessuna parcella selezionata"));
        return;
    }
    const qint64 id = QueryParcelle->ValoreIn(r, 0).toLongLong();
    {
        // The inner block ends the editor's life, and with it the lock its destructor releases,
        // before the list is read again.
        TFatturaForm editor(dati_, id, this);
        if (!editor.Trovata())
            ui::prompts().warning(QStringLiteral("Attenzione: la parcella non è più presente "
                                                 "in archivio"));
        else
            editor.exec();
    }
    // Also runs when the fee note was not found, so that its row leaves the list.
    Aggiorna(id);
}

} // namespace tesk
