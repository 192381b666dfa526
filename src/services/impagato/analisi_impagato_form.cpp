/*
 * Lists the clients who owe money in a grid and copies the same analysis into a table that the
 * query tool then opens. The first button reopens QueryInt with the text of
 * IstruzioneAnalisiImpagato, and the grid shows it as its data source. The second needs that query
 * open and not empty, yet it copies no rows from the grid: TDatiAnalisiImpagato computes them
 * again in the archive. QueryInt exists only if the archive was connected when the window was
 * built, so both handlers test it first.
 */
#include "services/impagato/analisi_impagato_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/files/cartelle.h"
#include "core/grid/qor_grid.h"
#include "core/grid/strumento_query.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "services/componenti.h"
#include "services/impagato/dati_analisi_impagato.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace core;

namespace services {

TAnalisiImpagatoForm::TAnalisiImpagatoForm(QWidget* owner, TCellaDataModule* c)
    : TFinestraModulo(owner, c, 22)
{
    setWindowTitle(Didascalia(QStringLiteral("Analisi impagato")));
    Costruisci();
    Inizializzazione();
}

// Members are destroyed before the QWidget base deletes its children. Left to its parent, the grid
// would outlive QueryInt, the data source it was given.
TAnalisiImpagatoForm::~TAnalisiImpagatoForm()
{
    // The grid lets go of the query before the query goes.
    delete GridInt;
    GridInt = nullptr;
}

void TAnalisiImpagatoForm::Costruisci()
{
    GridInt = new TQorGrid(this);
    GridInt->setObjectName(QStringLiteral("GridInt"));
    GridInt->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 8},
        {QStringLiteral("RAGSOC"), QStringLiteral("Paziente"), 30},
        {QStringLiteral("VALORETOT"), QStringLiteral("Eseguito"), 12, TFormatoColonna::Importo},
        {QStringLiteral("PAGATOTOT"), QStringLiteral("Pagato"), 12, TFormatoColonna::Importo},
        {QStringLiteral("DIFF"), QStringLiteral("Da pagare"), 12, TFormatoColonna::Importo},
    });
    ButtonElabora = PulsanteRapido(this, "ButtonElabora", QStringLiteral("&Elabora"), 90);
    // A speed button of a picture only, out of the keyboard as every speed button.
    ButtonRiversa = core::SenzaFuoco(Componente<QToolButton>(this, "ButtonRiversa"));
    ButtonRiversa->setAutoRaise(true);
    ButtonRiversa->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ButtonRiversa->setToolTip(
        QStringLiteral("Riversa l'analisi nella tabella G_ANALISIIMPAGATO e apri lo strumento "
                       "Query"));
    ButtonChiudi = PulsanteRapido(this, "ButtonChiudi", QStringLiteral("&Chiudi"), 90);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonElabora);
    pulsanti->addWidget(ButtonRiversa);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonChiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pulsanti);
    layout->addWidget(GridInt, 1);
    resize(760, 520);

    // Without a connected archive QueryInt stays null: the window still opens, ButtonElaboraClick
    // does nothing and ButtonRiversaClick asks for a query first.
    if (TTabXForm* ctx = Contesto(); ctx && ctx->IBDatabase1.connected()) {
        // Each analysis reads in a transaction of its own, begun as it opens: it sees what
        // every operator has committed until then.
        QueryInt = std::make_unique<TDataSetQuery>(ctx->IBDatabase1);
        GridInt->Utente = ctx->GetNumUser();
        GridInt->SetSorgenteDati(QueryInt.get());
        GridInt->DirectoryBin = ctx->GetV(QStringLiteral("BinDir"));
        GridInt->Ditta = ctx->Ditta;
    }
    GridInt->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Collega(ButtonElabora, &QToolButton::clicked, this, &TAnalisiImpagatoForm::ButtonElaboraClick);
    Collega(ButtonRiversa, &QToolButton::clicked, this, &TAnalisiImpagatoForm::ButtonRiversaClick);
    Collega(ButtonChiudi, &QToolButton::clicked, this, [this] { close(); });
}

void TAnalisiImpagatoForm::ButtonElaboraClick()
{
    if (!QueryInt)
        return;
    // Closing before the text changes makes each press a new reading instead of a second look at
    // the rows already fetched.
    QueryInt->Chiudi();
    QueryInt->SQL.clear();
    QueryInt->SQL = IstruzioneAnalisiImpagato();
    QueryInt->Apri();
}

void TAnalisiImpagatoForm::ButtonRiversaClick()
{
    // The pointer is used below without a test of its own: it relies on QueryInt, which is created
    // only when the constructor found a context.
    TTabXForm* ctx = Contesto();
    if (!QueryInt || !QueryInt->Aperto()) {
        ui::prompts().warning(QStringLiteral("Eseguire prima un'interrogazione"));
        return;
    }
    // Stopping here leaves the table as the last copy filled it, since Riversa would empty it
    // first.
    if (QueryInt->Vuoto()) {
        ui::prompts().warning(QStringLiteral("Nessun dato mostrato in interrogazione"));
        return;
    }
    QString errore;
    // The statement runs again here, so an instalment paid since the grid was filled can make the
    // table differ from what is on screen.
    if (!TDatiAnalisiImpagato(*ctx).Riversa(errore)) {
        ui::prompts().error(errore);
        return;
    }
    TRichiestaQuery r;
    r.Tabella = QStringLiteral("G_ANALISIIMPAGATO");
    r.BaseDati = &ctx->IBDatabase1;
    r.DirectoryBin = ctx->GetV(QStringLiteral("BinDir"));
    r.DirectoryLavoro = ctx->GetV(QStringLiteral("TabTempDir"));
    r.Sezione = ctx->Ditta;
    r.EseguiSubito = false;
    r.FileImpostazioni = PercorsoIniMarvito(os::baseFolder());
    r.Utente = ctx->GetNumUser();
    // By now the copy is committed. A tool that does not open is therefore a warning, and the text
    // tells the user that the table holds the analysis all the same.
    if (!ApriQueryArchivio(r, errore))
        ui::prompts().warning(errore + QStringLiteral("\nL'analisi è stata riversata nella "
                                                      "tabella G_ANALISIIMPAGATO."));
}

} // namespace services
