/*
 * Pairs the services recommended to a client with the services billed on a document, and saves the
 * pairs on confirmation. The lists consigliate_, servizi_ and associazioni_ hold the data; the
 * three memory tables mirror them row for row, so the current row of a table is also the index
 * into its list. Inizializzazione loads the lists and the automatic pairs, the buttons change
 * associazioni_ and have its table redrawn, and only ButtonConfermaClick hands the pairs over to
 * be written. The free functions at the end decide whether the dialog is shown at all.
 */
#include "documents/windows/ass_prestaz_cons_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/icona_finestra.h"
#include "documents/engine/serie.h"
#include "documents/windows/fatture_piano_terapie_form.h"
#include "documents/windows/finestra_fatture.h"
#include "platform/db/mem_table.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace documents {

using core::Collega;
using core::TFormatoColonna;
using Tipo = db::MemTable::Type;

namespace {

// A column of a memory table; `dimensione` is the length of a string column, and the tables below
// pass 0 for numbers.
struct TColonna
{
    const char* nome;
    Tipo tipo;
    int dimensione;
};

// The order of `colonne` fixes the column positions, and the code that fills the tables writes by
// position: moving a column here means changing the setValue indexes too. The columns are added
// before the table is opened. `padre` owns the data set.
core::TDataSetMemoria* Memoria(QObject* padre, const char* nome,
                               std::initializer_list<TColonna> colonne)
{
    auto* m = new core::TDataSetMemoria;
    m->setParent(padre);
    m->setObjectName(QLatin1String(nome));
    for (const TColonna& c : colonne)
        m->Tabella().addColumn(QLatin1String(c.nome), c.tipo, c.dimensione);
    m->Tabella().open();
    m->Apri();
    return m;
}

// Hides by field name, so the data stays in the table; the field's index in the data set is used
// as the grid's column, and a name the data set lacks is skipped.
void Nascondi(core::TQorGrid* g, core::TDataSet* d, std::initializer_list<const char*> campi)
{
    for (const char* c : campi)
        if (const int i = d->IndiceCampo(QLatin1String(c)); i >= 0)
            g->setColumnHidden(i, true);
}

// A number that matches no series falls back to the invoices, so callers need no null check.
const Serie& SerieDi(int numero)
{
    const Serie* s = serie(numero);
    return s ? *s : Fatture();
}

} // namespace

// With a null `uso` the dialog gets neither data module nor context, and Inizializzazione then
// makes no attempt to connect to the archive.
TAssPrestazConsForm*
TAssPrestazConsForm::CreaConDataModule(QWidget* owner, int serie, const QString& id,
                                       const core::TUsoDataModuleKestrumF* uso)
{
    return new TAssPrestazConsForm(owner, SerieDi(serie), id, uso ? uso->DataModule() : nullptr);
}

// The tables come first, then the grids that show them, then the buttons; Inizializzazione runs
// last because it fills the tables and hides columns of the grids.
TAssPrestazConsForm::TAssPrestazConsForm(QWidget* owner, const Serie& serie, const QString& id,
                                         core::TDataModuleKestrumF* dm)
    : TConGuardia<QDialog>(owner), serie_(serie), id_(id), dm_(dm),
      ctx_(dm ? dm->Contesto() : nullptr)
{
    setObjectName(QStringLiteral("AssPrestazConsForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Associazione prestazioni consigliate"));
    core::ImpostaIconaKestrum(this);
    resize(1100, 640);

    MemConsigliate = Memoria(this, "MemConsigliate",
                             {{"ID", Tipo::BigInt, 0},
                              {"CODICEPRESTAZCONSIGLIATA", Tipo::String, 20},
                              {"NOMEMEDICOCONSIGLIATO", Tipo::String, 120},
                              {"CODICEMEDICOCONSIGLIATO", Tipo::String, 20},
                              {"NOMEMEDICOINSERIMENTO", Tipo::String, 120}});
    MemFattura = Memoria(this, "MemFattura",
                         {{"CODICEPRESTAZIONE", Tipo::String, 20},
                          {"MEDICOPRESTAZIONE", Tipo::String, 120},
                          {"CODICE", Tipo::String, 20},
                          {"QUANTITA", Tipo::Double, 0},
                          {"PREZZOUNITARIO", Tipo::Double, 0},
                          {"IMPORTO", Tipo::Double, 0},
                          {"PERCENTUALE", Tipo::Double, 0}});
    // ID is that of the recommendation, not of the pair. S is "2" on the pairs made with
    // ButtonAssocia and "1" on those ButtonDissocia refuses to remove. Quantita is an integer here
    // but a double in MemFattura, hence the rounding in MostraAssociazioni.
    MemTabAss = Memoria(this, "MemTabAss",
                        {{"ID", Tipo::BigInt, 0},
                         {"PrestazConsigliata", Tipo::String, 10},
                         {"MedicoConsigliato", Tipo::String, 64},
                         {"MedicoInserimento", Tipo::String, 64},
                         {"PrestazEsecuzione", Tipo::String, 10},
                         {"MedicoEsecuzione", Tipo::String, 64},
                         {"CodiceMedicoEsecuzione", Tipo::String, 10},
                         {"Quantita", Tipo::Integer, 0},
                         {"ValoreUnitario", Tipo::Double, 0},
                         {"ValoreTotale", Tipo::Double, 0},
                         {"Percentuale", Tipo::Double, 0},
                         {"S", Tipo::String, 1}});

    const auto griglia = [this](const char* nome) {
        auto* g = new core::TQorGrid(this);
        g->setObjectName(QLatin1String(nome));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return g;
    };
    GridConsigliate = griglia("GridConsigliate");
    GridFattura = griglia("GridFattura");
    GridAssociazioni = griglia("GridAssociazioni");
    GridConsigliate->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICEPRESTAZCONSIGLIATA"), QStringLiteral("Prestazione"), 10},
        {QStringLiteral("NOMEMEDICOCONSIGLIATO"), QStringLiteral("Medico consigliato"), 25},
        {QStringLiteral("NOMEMEDICOINSERIMENTO"), QStringLiteral("Inserita da"), 25},
    });
    GridFattura->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Prestazione"), 10},
        {QStringLiteral("MEDICOPRESTAZIONE"), QStringLiteral("Medico"), 25},
        {QStringLiteral("QUANTITA"), QStringLiteral("Quantità"), 6, TFormatoColonna::Quantita},
        {QStringLiteral("PREZZOUNITARIO"), QStringLiteral("Prezzo"), 10, TFormatoColonna::Importo},
        {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), 10, TFormatoColonna::Importo},
        {QStringLiteral("PERCENTUALE"), QStringLiteral("Perc."), 6, TFormatoColonna::Importo},
    });
    GridAssociazioni->ImpostaAspettoPredefinito({
        {QStringLiteral("PrestazConsigliata"), QStringLiteral("Prest. consigliata"), 10},
        {QStringLiteral("MedicoConsigliato"), QStringLiteral("Medico consigliato"), 20},
        {QStringLiteral("MedicoInserimento"), QStringLiteral("Inserita da"), 20},
        {QStringLiteral("PrestazEsecuzione"), QStringLiteral("Prest. eseguita"), 10},
        {QStringLiteral("MedicoEsecuzione"), QStringLiteral("Medico esecuzione"), 20},
        {QStringLiteral("Quantita"), QStringLiteral("Quantità"), 6, TFormatoColonna::Quantita},
        {QStringLiteral("ValoreUnitario"), QStringLiteral("Prezzo"), 10, TFormatoColonna::Importo},
        {QStringLiteral("ValoreTotale"), QStringLiteral("Importo"), 10, TFormatoColonna::Importo},
        {QStringLiteral("Percentuale"), QStringLiteral("Perc."), 6, TFormatoColonna::Importo},
    });
    GridConsigliate->SetSorgenteDati(MemConsigliate);
    GridFattura->SetSorgenteDati(MemFattura);
    GridAssociazioni->SetSorgenteDati(MemTabAss);
    // Proposed matches on the button face, the user's own on the window colour.
    GridAssociazioni->Modello()->ColoreRiga = [this](int riga) {
        // The grid's row is looked up directly in associazioni_, which has the same order as
        // MemTabAss; a row outside the list gets an invalid colour instead of an out-of-range
        // access.
        if (riga < 0 || riga >= associazioni_.size())
            return QColor();
        return associazioni_.at(riga).S == QLatin1String("1") ? palette().color(QPalette::Button)
                                                              : palette().color(QPalette::Base);
    };

    const auto pulsante = [this](const char* nome, const char* testo) {
        auto* b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QLatin1String(nome));
        // In a QDialog push buttons are auto-default, so Enter pressed in a grid could otherwise
        // trigger one of them.
        b->setAutoDefault(false);
        return b;
    };
    ButtonAssocia = pulsante("ButtonAssocia", "A&ssocia");
    ButtonDissocia = pulsante("ButtonDissocia", "&Dissocia");
    ButtonConferma = pulsante("ButtonConferma", "&Conferma");
    ButtonAnnulla = pulsante("ButtonAnnulla", "&Annulla");

    LabelFattura = new QLabel(QStringLiteral("Prestazioni fattura corrente"), this);
    auto* alto = new QGridLayout;
    alto->addWidget(new QLabel(QStringLiteral("Prestazioni consigliate non associate"), this), 0,
                    0);
    alto->addWidget(LabelFattura, 0, 1);
    alto->addWidget(GridConsigliate, 1, 0);
    alto->addWidget(GridFattura, 1, 1);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {ButtonAssocia, ButtonDissocia})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    for (QPushButton* b : {ButtonConferma, ButtonAnnulla})
        pulsanti->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(alto, 1);
    l->addLayout(pulsanti);
    l->addWidget(new QLabel(QStringLiteral("Associazioni"), this));
    l->addWidget(GridAssociazioni, 1);

    using F = TAssPrestazConsForm;
    Collega(ButtonAssocia, &QPushButton::clicked, this, &F::ButtonAssociaClick);
    Collega(ButtonDissocia, &QPushButton::clicked, this, &F::ButtonDissociaClick);
    Collega(ButtonConferma, &QPushButton::clicked, this, &F::ButtonConfermaClick);
    // Closing this way needs no undo: the pairs live only in memory until they are confirmed.
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { reject(); });
    Inizializzazione();
}

TAssPrestazConsForm::~TAssPrestazConsForm()
{
    // Grids and data sets are all children of the dialog and are destroyed after this body, so the
    // grids let go of their data first, whichever child goes before the other.
    for (core::TQorGrid* g : {GridConsigliate, GridFattura, GridAssociazioni})
        g->Scollega();
}

// Also called again by ButtonConfermaClick when other operators got there first. It starts from
// empty lists, so pairs made by hand before the call are dropped and the automatic ones are worked
// out anew.
void TAssPrestazConsForm::Inizializzazione()
{
    consigliate_.clear();
    servizi_.clear();
    associazioni_.clear();
    if (ctx_ && dm_)
        connesso_ = ConnettiArchivioConsigliate(*dm_, *ctx_);
    if (connesso_) {
        documento_ = LeggiDocumentoConsigliate(*ctx_, serie_, id_);
        if (documento_.trovato && !documento_.cliente.isEmpty()) {
            // Only the reading of the recommendations is covered: when it fails consigliate_ stays
            // empty, the billed services are still read, and the caller learns of it through
            // connesso_.
            try {
                consigliate_ = LeggiConsigliate(*ctx_, documento_.cliente, ctx_->Ditta);
            } catch (const db::Error&) {
                // An archive without the table is an archive that cannot be reached.
                connesso_ = false;
            }
            servizi_ = LeggiServiziDocumento(*ctx_, serie_, documento_);
            associazioni_ = AssociazioniAutomatiche(consigliate_, servizi_);
        }
    }
    // The indexes follow the column order given in the constructor. The table is filled even when
    // nothing was read, so a reload also clears the old rows.
    db::MemTable& c = MemConsigliate->Tabella();
    c.clear();
    for (const TConsigliata& r : consigliate_) {
        c.append();
        c.setValue(0, r.Id);
        c.setValue(1, r.Prestazione);
        c.setValue(2, r.NomeMedico);
        c.setValue(3, r.CodiceMedico);
        c.setValue(4, r.NomeInserimento);
    }
    MemConsigliate->Aggiornato();
    db::MemTable& f = MemFattura->Tabella();
    f.clear();
    for (const TServizioDocumento& s : servizi_) {
        f.append();
        f.setValue(0, s.Prestazione);
        f.setValue(1, s.Medico);
        f.setValue(2, s.CodiceMedico);
        f.setValue(3, s.Quantita);
        f.setValue(4, s.Prezzo);
        f.setValue(5, s.Importo);
        f.setValue(6, s.Percentuale);
    }
    MemFattura->Aggiornato();
    MostraAssociazioni();
    // The hidden fields are the ids, the doctors' codes and the S mark.
    Nascondi(GridConsigliate, MemConsigliate, {"ID", "CODICEMEDICOCONSIGLIATO"});
    Nascondi(GridFattura, MemFattura, {"CODICE"});
    Nascondi(GridAssociazioni, MemTabAss, {"ID", "CodiceMedicoEsecuzione", "S"});
    // Puts each table on its first row, so ButtonAssocia has a row to work on as soon as the
    // dialog opens, if there are rows.
    for (core::TDataSet* d :
         {static_cast<core::TDataSet*>(MemConsigliate), static_cast<core::TDataSet*>(MemFattura),
          static_cast<core::TDataSet*>(MemTabAss)})
        d->Primo();
}

// Rebuilds the whole table from associazioni_ instead of patching single rows, which keeps row and
// list index equal. The current row is left to the callers: the first after a load, the new pair
// after associating, a neighbour after dissociating.
void TAssPrestazConsForm::MostraAssociazioni()
{
    db::MemTable& t = MemTabAss->Tabella();
    t.clear();
    for (const TAssociazione& a : associazioni_) {
        t.append();
        t.setValue(0, a.Id);
        t.setValue(1, a.PrestazConsigliata);
        t.setValue(2, a.MedicoConsigliato);
        t.setValue(3, a.MedicoInserimento);
        t.setValue(4, a.PrestazEsecuzione);
        t.setValue(5, a.MedicoEsecuzione);
        t.setValue(6, a.CodiceMedicoEsecuzione);
        // A missing quantity stays null rather than showing 0; 2.5 shows as 3. The rounding
        // touches the table only: associazioni_, which is what gets confirmed, keeps the quantity
        // as it was.
        t.setValue(7, a.Quantita.isNull() ? QVariant() : QVariant(qRound(a.Quantita.toDouble())));
        t.setValue(8, a.ValoreUnitario);
        t.setValue(9, a.ValoreTotale);
        t.setValue(10, a.Percentuale);
        t.setValue(11, a.S);
    }
    MemTabAss->Aggiornato();
}

// Joins the current recommendation to the current billed service. Neither leaves its grid
// afterwards, so the check for an existing pair is what stops a repeat.
void TAssPrestazConsForm::ButtonAssociaClick()
{
    const int c = MemConsigliate->RigaCorrente();
    // Covers both an empty table with no current row and an index the list does not have.
    if (c < 0 || c >= consigliate_.size()) {
        ui::prompts().warning(QStringLiteral("Nessuna prestazione consigliata selezionata"));
        return;
    }
    const int s = MemFattura->RigaCorrente();
    if (s < 0 || s >= servizi_.size()) {
        ui::prompts().warning(QStringLiteral("Nessuna prestazione fatturata selezionata"));
        return;
    }
    // A recommendation takes one pair at most, automatic or made by hand. The billed service is
    // not compared, so the same one can answer several recommendations.
    for (const TAssociazione& a : associazioni_)
        if (a.Id == consigliate_.at(c).Id) {
            ui::prompts().warning(QStringLiteral("Questa associazione è già stata effettuata"));
            return;
        }
    // The "2" marks the pair as the user's own: it can be dissociated and is painted on the window
    // colour.
    associazioni_ << Associa(consigliate_.at(c), servizi_.at(s), QStringLiteral("2"));
    MostraAssociazioni();
    // The new pair was appended, so it is the last row: with three pairs, row 2.
    MemTabAss->VaiARiga(associazioni_.size() - 1);
}

void TAssPrestazConsForm::ButtonDissociaClick()
{
    const int r = MemTabAss->RigaCorrente();
    if (r < 0 || r >= associazioni_.size()) {
        ui::prompts().warning(QStringLiteral("Nessuna associazione selezionata"));
        return;
    }
    // Pairs marked "1" were not made in this dialog by the user, and they stay until the lists are
    // reloaded.
    if (associazioni_.at(r).S == QLatin1String("1")) {
        ui::prompts().warning(QStringLiteral("Attenzione: l'associazione corrente era già "
                                             "presente, non è possibile eliminarla"));
        return;
    }
    associazioni_.removeAt(r);
    MostraAssociazioni();
    // Stays on the same position, or on the new last row when the last was removed: with four
    // pairs, removing row 3 gives min(3, 2) = 2, removing row 1 stays on 1. Removing the only pair
    // gives -1. The cast gives qMin two arguments of one type.
    MemTabAss->VaiARiga(qMin(r, static_cast<int>(associazioni_.size()) - 1));
}

// Hands all the pairs over together, automatic ones included, with the document read at the last
// load. The dialog closes with accept only when they were saved; after an error it stays open with
// the pairs intact, so the user can confirm again.
void TAssPrestazConsForm::ButtonConfermaClick()
{
    if (associazioni_.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessuna associazione presente"));
        return;
    }
    // Without context or lock transaction nothing is attempted and the dialog stays as it is.
    db::Transaction* t = dm_ ? dm_->TransactionLockPrestCons() : nullptr;
    if (!ctx_ || !t)
        return;
    QString messaggio;
    switch (ConfermaAssociazioni(*ctx_, *t, documento_, associazioni_, messaggio)) {
    case TEsitoConferma::Confermate:
        accept();
        return;
    case TEsitoConferma::Occupate:
        ui::prompts().warning(QStringLiteral(
            "Attenzione: altri operatori hanno già associato alcune delle prestazioni "
            "consigliate; nessuna associazione è stata salvata. Le prestazioni ancora da "
            "associare vengono ricaricate."));
        // The lists on screen are out of date at this point, so they are read again; if the reload
        // leaves nothing to propose, the dialog closes as cancelled.
        Inizializzazione();
        if (!DaProporre())
            reject();
        return;
    case TEsitoConferma::Errore:
        ui::prompts().error(
            QStringLiteral("Errore interno durante il salvataggio delle associazioni"));
        return;
    }
}

// Builds the dialog for document `id` and shows it only if there is something to propose. The
// conditions that need no reading of the document come first: a context, an id, a series other
// than 1, the setting at exactly "1".
void ControlloPrestazioniConsigliate(TFinestraFatture& f, const QString& id)
{
    core::TDataModuleKestrumF* dm = f.DataModuleKestrumF();
    core::TTabXForm* ctx = dm ? dm->Contesto() : nullptr;
    // Quotes and pre-invoices perform nothing.
    if (!ctx || id.isEmpty() || f.Serie() == 1)
        return;
    if (ctx->ValoreTabX(QStringLiteral("AbilitaPrestazConsigliate")) != QLatin1String("1"))
        return;
    // A document without a client, or not found, has nobody to whom services were recommended;
    // leaving here avoids building the dialog and the archive warning.
    if (LeggiDocumentoConsigliate(*ctx, SerieDi(f.Serie()), id).cliente.isEmpty())
        return;
    // The dialog is also a child of `f`; the unique_ptr destroys it on leaving this function, so
    // dialogs do not pile up until the window closes.
    std::unique_ptr<TAssPrestazConsForm> w(
        TAssPrestazConsForm::CreaConDataModule(&f, f.Serie(), id, f.Uso()));
    // The constructor has already tried the archive and loaded the lists, so both answers are
    // known before anything is shown.
    if (!w->Connesso()) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: l'archivio delle prestazioni consigliate non è raggiungibile; le "
            "prestazioni consigliate non vengono proposte"));
        return;
    }
    if (w->DaProporre())
        w->exec();
}

// The recommended services come first and their dialog is modal, so the therapy plans are checked
// once it is closed. The second check runs whatever the outcome of the first, but only for series
// 0 and with its own setting at "1".
void OfferteDopoIControlli(TFinestraFatture& f, const QString& id)
{
    ControlloPrestazioniConsigliate(f, id);
    core::TDataModuleKestrumF* dm = f.DataModuleKestrumF();
    if (f.Serie() == 0 && dm && dm->Contesto() &&
        dm->Contesto()->ValoreTabX(QStringLiteral("CollegamentoFtTerapie")) == QLatin1String("1"))
        CheckPianiTerapie(f);
}

} // namespace documents
