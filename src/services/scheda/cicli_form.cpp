/*
 * Provides two dialogs on a patient's treatment cycles: a summary with totals per cycle, and an
 * editor that changes the cycle of single services. The summary binds its grid straight to a query
 * of its own and leaves it empty if the archive is not connected. The editor copies the services
 * into a memory table, lets the user type only in the cycle column, and writes through
 * TDatiPannelli when Ok finds each cycle valid; Cancel drops the copy. Both detach the grid from
 * its data before that data is destroyed.
 */
#include "services/scheda/cicli_form.h"

#include "services/scheda/dati_pannelli.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/datasets/modello_data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/icona_finestra.h"
#include "platform/os/paths.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

// Builds "Cicli - Ditta: X - Utente: Y" from the title, firm and user; without a data module or
// context the two names are left blank and the labels stay.
QString Didascalia(const QString& titolo, TDataModuleVelmo* dm)
{
    const TTabXForm* c = dm ? dm->Contesto() : nullptr;
    return titolo + QStringLiteral(" - Ditta: ") + (c ? c->Ditta : QString()) +
           QStringLiteral(" - Utente: ") + (c ? c->NomeUtente : QString());
}

} // namespace

// ---- cycle summary -------------------------------------------------------------------------

TVisCicliForm::TVisCicliForm(QWidget* owner, TDataModuleVelmo* dataModule, const QString& paziente)
    : TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("VisCicliForm"));
    setWindowTitle(Didascalia(QStringLiteral("Cicli"), dataModule));
    core::ImpostaIconaVelmo(this);
    resize(720, 360);

    GridCicli = new TQorGrid(this);
    GridCicli->setObjectName(QStringLiteral("GridCicli"));
    GridCicli->setSelectionBehavior(QAbstractItemView::SelectRows);
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonChiudi);
    auto* l = new QVBoxLayout(this);
    l->addWidget(GridCicli, 1);
    l->addLayout(basso);

    TTabXForm* c = dataModule ? dataModule->Contesto() : nullptr;
    // Set to null before the early return, because the destructor tests this pointer to know
    // whether there is a query to release.
    QueryCicli = nullptr;
    if (!c || !c->IBDatabase1.connected())
        return;
    // A transaction of its own: the summary is what is committed as it opens.
    QueryCicli = new TDataSetQuery(c->IBDatabase1);
    QueryCicli->setParent(this);
    TDatiPannelli::PreparaQueryCicli(*QueryCicli, paziente);
    // The amounts are edited without thousands dots; the grid shows them as money.
    QueryCicli->AfterOpen.Aggiungi([](TDataSet& ds) {
        // The hook is added before Apri at the end of the constructor, so it already runs at the
        // first opening. The first format is for display, with grouping and two decimals; the
        // second is for editing, where 1234.50 loses its final zero.
        for (const char* campo :
             {"TOT_PRESTAZIONI", "TOT_ESEGUITO", "TOT_INCASSATO", "SALDO_ESEGUITO_INCASSATO"})
            ds.ImpostaFormati(QLatin1String(campo), QStringLiteral(",0.00"),
                              QStringLiteral("0.##"));
    });
    GridCicli->ImpostaAspettoPredefinito({
        {QStringLiteral("CICLODICURA"), QStringLiteral("Nr. Ciclo"), 4, TFormatoColonna::Numero},
        {QStringLiteral("TOT_PRESTAZIONI"), QStringLiteral("Tot. Prestaz."), 12,
         TFormatoColonna::Importo},
        {QStringLiteral("TOT_ESEGUITO"), QStringLiteral("Tot. Eseguito"), 12,
         TFormatoColonna::Importo},
        {QStringLiteral("TOT_INCASSATO"), QStringLiteral("Tot. Incassato"), 12,
         TFormatoColonna::Importo},
        {QStringLiteral("SALDO_ESEGUITO_INCASSATO"), QStringLiteral("Saldo Eseguito-Incassato"),
         12, TFormatoColonna::Importo},
    });
    GridCicli->SetSorgenteDati(QueryCicli);
    QueryCicli->Apri();
}

TVisCicliForm::~TVisCicliForm()
{
    // The grid lets go of the query before it dies. Deleting it here also takes it out of the
    // dialog's children, so Qt does not delete it a second time.
    if (QueryCicli) {
        GridCicli->Scollega();
        delete QueryCicli;
    }
}

void TVisCicliForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres at the first showing only; if the dialog is hidden and shown again, it stays where
    // the user moved it.
    if (!centrato_) {
        ui::centerOnScreen(this);
        centrato_ = true;
    }
}

// ---- cycle change ---------------------------------------------------------------------------

TModCicliForm::TModCicliForm(QWidget* owner, TDataModuleVelmo* dataModule, const QString& paziente,
                             std::optional<int> ciclo)
    : TConGuardia<QDialog>(owner), dm_(dataModule)
{
    setObjectName(QStringLiteral("ModCicliForm"));
    setWindowTitle(Didascalia(QStringLiteral("Modifica Ciclo di cura"), dataModule));
    core::ImpostaIconaVelmo(this);
    resize(760, 420);

    // The table is a working copy: typing changes nothing in the archive until ButtonOkClick
    // writes it.
    TabCicli = new TDataSetMemoria;
    TabCicli->setParent(this);
    db::MemTable& t = TabCicli->Tabella();
    using Tipo = db::MemTable::Type;
    // The order of these columns is a contract. The setValue calls below use positions 0 to 7, the
    // grid settings use 5 for the name and 6 for the cycle, and ButtonOkClick reads 6 and 7. A
    // column inserted in between would shift them all.
    t.addColumn(QStringLiteral("DATAPRESTAZIONE"), Tipo::Date);
    t.addColumn(QStringLiteral("SEGNALAZ"), Tipo::SmallInt);
    t.addColumn(QStringLiteral("CODICEPRESTAZIONE"), Tipo::String, 50);
    t.addColumn(QStringLiteral("DENTE"), Tipo::String, 4);
    t.addColumn(QStringLiteral("QUANTITA"), Tipo::Double);
    t.addColumn(QStringLiteral("NOMEPRESTAZIONE"), Tipo::String, 50);
    t.addColumn(QStringLiteral("CICLODICURA"), Tipo::Integer);
    t.addColumn(QStringLiteral("ID"), Tipo::Integer);
    t.open();
    TTabXForm* c = dataModule ? dataModule->Contesto() : nullptr;
    if (c && c->IBDatabase1.connected()) {
        TDatiPannelli dati(*c);
        for (const TRigaCiclo& r : dati.RigheCiclo(paziente, ciclo)) {
            t.append();
            // An invalid date is stored as null. The same is done below for a service without a
            // cycle, which then has to be given one before Ok accepts the table.
            t.setValue(0, r.Data.isValid() ? QVariant(r.Data) : QVariant());
            t.setValue(1, r.Segnalazione);
            t.setValue(2, r.Codice);
            t.setValue(3, r.Dente);
            t.setValue(4, r.Quantita);
            t.setValue(5, r.Nome);
            t.setValue(6, r.Ciclo ? QVariant(*r.Ciclo) : QVariant());
            t.setValue(7, r.Id);
        }
    }
    // Appending leaves the table on its last row, so it is moved back to the first before the grid
    // is attached.
    t.first();

    GridCicli = new TQorGrid(this);
    GridCicli->setObjectName(QStringLiteral("GridCicli"));
    GridCicli->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // Only the cycle is typed; the identifier stays hidden.
    GridCicli->ImpostaAspettoPredefinito({
        {QStringLiteral("DATAPRESTAZIONE"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("SEGNALAZ"), QStringLiteral("Segn."), 2, TFormatoColonna::Numero},
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"), 18},
        {QStringLiteral("DENTE"), QStringLiteral("Dente"), 4},
        {QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 4, TFormatoColonna::Quantita},
        {QStringLiteral("NOMEPRESTAZIONE"), QStringLiteral("Prestazione"), 30},
        {QStringLiteral("CICLODICURA"), QStringLiteral("Ciclo di cura"), 6,
         TFormatoColonna::Numero},
    });
    GridCicli->SetSorgenteDati(TabCicli);
    TabCicli->Apri();
    TabCicli->ImpostaFormati(QStringLiteral("QUANTITA"), QStringLiteral("0.00"),
                             QStringLiteral("0.00"));
    // Position 6 is CICLODICURA, in the table as in the list of grid columns above: the two agree
    // because only ID, the last column, is left out of the grid.
    GridCicli->Modello()->ImpostaModificabile(6, true);
    // The name gives way, so that the cycle, the one column to type in, is always in sight.
    GridCicli->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);

    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Ok goes through its own handler and not straight to accept, so the dialog can stay open when
    // a cycle is refused or the save fails. Cancel rejects at once.
    Collega(ButtonOk, &QPushButton::clicked, this, &TModCicliForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(GridCicli, 1);
    l->addLayout(basso);
}

TModCicliForm::~TModCicliForm()
{
    // The table and the grid are both children of the dialog and are destroyed after this body, so
    // the link between them is cut while both still exist.
    GridCicli->Scollega();
}

void TModCicliForm::ButtonOkClick()
{
    // A cell still being typed in is taken first: the editor gives its value up with the
    // focus.
    if (QWidget* w = QApplication::focusWidget();
        w && GridCicli->isAncestorOf(w) && w != GridCicli->viewport())
        GridCicli->setFocus();
    TTabXForm* c = dm_ ? dm_->Contesto() : nullptr;
    if (!c || !c->IBDatabase1.connected())
        return;
    const db::MemTable& t = TabCicli->Tabella();
    QVector<TRigaCiclo> righe;
    // The whole table is checked before anything is written: one bad row stops the save for all of
    // them and leaves the dialog open.
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariant v = t.valueAt(r, 6);
        bool ok = false;
        const int n = v.toInt(&ok);
        // No service leaves the cycles: its totals would be counted nowhere.
        if (v.isNull() || !ok || n <= 0) {
            ui::prompts().warning(QStringLiteral(
                "Attenzione: il ciclo di cura di ogni prestazione deve essere un numero maggiore "
                "di zero."));
            return;
        }
        TRigaCiclo riga;
        riga.Ciclo = n;
        // Just the new cycle and the identifier are carried over. Unchanged rows are sent too,
        // since no record is kept of which cells were edited.
        riga.Id = t.valueAt(r, 7).toInt();
        righe << riga;
    }
    TDatiPannelli dati(*c);
    QString errore;
    // On failure the dialog stays open with the typed cycles still in the table, so the user can
    // press Ok again without retyping them.
    if (!dati.ScriviCicli(righe, errore)) {
        ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio dei dati:") +
                            QLatin1Char('\n') + errore);
        return;
    }
    // Reached only after a successful write, so an Accepted result tells the caller that the
    // cycles were saved.
    accept();
}

void TModCicliForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!centrato_) {
        ui::centerOnScreen(this);
        centrato_ = true;
    }
}

} // namespace services
