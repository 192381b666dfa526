/*
 * Lets the user tie one invoice to one therapy plan in a modal dialog with two grids, the plans
 * above and the services of the current plan below. The constructor reads the stored link and
 * opens both queries; moving between plans restarts a timer that reloads the lower grid.
 * Associating and dissociating touch piano_ alone, and confirming looks at it together with
 * collegato_, the link found at opening, before writing. Two free functions decide when the dialog
 * appears: one stays silent when it has nothing to offer, the other tells the user why it refuses.
 */
#include "documents/windows/fatture_piano_terapie_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/icona_finestra.h"
#include "documents/engine/documenti.h"
#include "documents/windows/dati_piani_terapie.h"
#include "documents/windows/finestra_fatture.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace documents {

using core::Collega;

TFatturePianoTerapieForm*
TFatturePianoTerapieForm::CreaConDataModule(QWidget* owner, const QString& id,
                                            const core::TUsoDataModuleKestrumF* uso)
{
    // A null uso or a null data module becomes a null context. The dialog is still built, but its
    // grids stay empty and the confirm button merely cancels.
    core::TDataModuleKestrumF* dm = uso ? uso->DataModule() : nullptr;
    return new TFatturePianoTerapieForm(owner, id, dm ? dm->Contesto() : nullptr);
}

TFatturePianoTerapieForm::TFatturePianoTerapieForm(QWidget* owner, const QString& id,
                                                   core::TTabXForm* contesto)
    : TConGuardia<QDialog>(owner), ctx_(contesto), id_(id)
{
    setObjectName(QStringLiteral("FatturePianoTerapieForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Piani terapie collegati al paziente - Utente: ") +
                   (ctx_ ? ctx_->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (ctx_ ? ctx_->Ditta : QString()));
    core::ImpostaIconaKestrum(this);
    resize(1000, 620);

    GridPiani = new core::TQorGrid(this);
    GridPiani->setObjectName(QStringLiteral("GridPiani"));
    GridRighe = new core::TQorGrid(this);
    GridRighe->setObjectName(QStringLiteral("GridRighe"));
    for (core::TQorGrid* g : {GridPiani, GridRighe}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    const auto pulsante = [this](const char* nome, const char* testo) {
        auto* b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QLatin1String(nome));
        // Qt makes push buttons inside a dialog auto-default, so Enter could press one of them.
        // Switched off here, an association is confirmed or dropped by a deliberate click.
        b->setAutoDefault(false);
        return b;
    };
    ButtonAssocia = pulsante("ButtonAssocia", "Associa piano a fattura");
    ButtonDissocia = pulsante("ButtonDissocia", "Dissocia piano da fattura");
    ButtonConferma = pulsante("ButtonConferma", "Chiudi confermando associazioni");
    ButtonAnnulla = pulsante("ButtonAnnulla", "Chiudi annullando associazioni");
    TimerRighe = new QTimer(this);
    TimerRighe->setObjectName(QStringLiteral("TimerRighe"));
    // Each start replaces the pending one, so holding an arrow key over ten plans reads the
    // services once, 400 ms after the last move, and not ten times.
    TimerRighe->setSingleShot(true);
    TimerRighe->setInterval(400);

    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Piani terapie collegati al paziente:"), this));
    l->addWidget(GridPiani, 1);
    l->addWidget(new QLabel(QStringLiteral("Prestazioni piano terapie:"), this));
    l->addWidget(GridRighe, 1);
    auto* basso = new QHBoxLayout;
    for (QPushButton* b : {ButtonAssocia, ButtonDissocia})
        basso->addWidget(b);
    basso->addStretch();
    for (QPushButton* b : {ButtonConferma, ButtonAnnulla})
        basso->addWidget(b);
    l->addLayout(basso);

    using F = TFatturePianoTerapieForm;
    Collega(ButtonAssocia, &QPushButton::clicked, this, &F::ButtonAssociaClick);
    Collega(ButtonDissocia, &QPushButton::clicked, this, &F::ButtonDissociaClick);
    Collega(ButtonConferma, &QPushButton::clicked, this, &F::ButtonConfermaClick);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { reject(); });
    Collega(TimerRighe, &QTimer::timeout, this, &F::ApriRighe);

    // Without a connected database the constructor ends here and both queries stay null.
    // PianoCorrente, ApriRighe, ButtonAssociaClick and the destructor test for this, so keep those
    // tests when changing them.
    if (!ctx_ || !ctx_->IBDatabase1.connected())
        return;
    const TPianoFattura p = LeggiPianoFattura(*ctx_, id_);
    cliente_ = p.cliente;
    // collegato_ keeps the link as stored and does not change afterwards, while piano_ is the link
    // the dialog works on. They can differ from the start: a stored plan that is no longer closed
    // leaves piano_ empty.
    collegato_ = p.collegato;
    piano_ = p.piano;

    QueryPiani = new core::TDataSetQuery(ctx_->IBDatabase1);
    // As children of the dialog the queries are deleted by Qt after the destructor body has run,
    // which is why that body only detaches them.
    QueryPiani->setParent(this);
    QueryPiani->setObjectName(QStringLiteral("QueryPiani"));
    QueryRighe = new core::TDataSetQuery(ctx_->IBDatabase1);
    QueryRighe->setParent(this);
    QueryRighe->setObjectName(QStringLiteral("QueryRighe"));
    using core::TFormatoColonna;
    GridPiani->ImpostaAspettoPredefinito({
        {QStringLiteral("ID"), QStringLiteral("ID"), 6, TFormatoColonna::Numero},
        {QStringLiteral("DATA"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("NUMERO"), QStringLiteral("Numero"), 8},
        {QStringLiteral("DATAINIZIALE"), QStringLiteral("Data iniziale"), 10,
         TFormatoColonna::Data},
        {QStringLiteral("DATAFINALE"), QStringLiteral("Data finale"), 10, TFormatoColonna::Data},
        {QStringLiteral("TITOLO"), QStringLiteral("Titolo"), 40},
        {QStringLiteral("STATUS"), QStringLiteral("Stato"), 12},
    });
    GridRighe->ImpostaAspettoPredefinito({
        {QStringLiteral("RIGA"), QStringLiteral("Riga"), 4, TFormatoColonna::Numero},
        {QStringLiteral("DATA"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("ORA"), QStringLiteral("Ora"), 5, TFormatoColonna::Ora},
        {QStringLiteral("CODICE_PROF"), QStringLiteral("Cod. prof."), 8},
        {QStringLiteral("NOME_PROF"), QStringLiteral("Professionista"), 25},
        {QStringLiteral("CODICE_PRESTAZ"), QStringLiteral("Cod. prest."), 8},
        {QStringLiteral("DESCRIZIONE_PRESTAZ"), QStringLiteral("Prestazione"), 30},
        {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), 10, TFormatoColonna::Importo},
        {QStringLiteral("APPUNTAMENTO"), QStringLiteral("Appunt."), 6},
    });
    GridPiani->SetSorgenteDati(QueryPiani);
    GridRighe->SetSorgenteDati(QueryRighe);
    // The linked plan in lime.
    GridPiani->Modello()->ColoreRiga = [this](int riga) {
        const int c = QueryPiani->IndiceCampo(QStringLiteral("ID"));
        // An invalid QColor means no colour of its own for the row. With no linked plan, no ID
        // column or a row outside the data nothing is looked up; otherwise the trimmed ID is
        // compared with piano_, which is trimmed in the same way when it comes from PianoCorrente.
        if (piano_.isEmpty() || c < 0 || riga < 0 || riga >= QueryPiani->NumeroRighe())
            return QColor();
        return QueryPiani->ValoreIn(riga, c).toString().trimmed() == piano_ ? QColor(Qt::green)
                                                                            : QColor();
    };
    Collega(QueryPiani, &core::TDataSet::CorrenteCambiata, this, [this] {
        // The old services are closed at once, before the wait, so that they are not shown under a
        // plan they do not belong to while the timer runs.
        QueryRighe->Chiudi();
        TimerRighe->start();
    });
    PreparaQueryPianiFattura(*QueryPiani, id_);
    QueryPiani->Apri();
    // The connection above already exists when the plans open, so the first move may have started
    // the timer. This direct call stops it and fills the lower grid without the delay.
    ApriRighe();
}

TFatturePianoTerapieForm::~TFatturePianoTerapieForm()
{
    // The queries close after the timer is gone: their last moves reach nobody.
    for (QObject* q : {static_cast<QObject*>(QueryPiani), static_cast<QObject*>(QueryRighe)})
        if (q)
            QObject::disconnect(q, nullptr, this, nullptr);
    // The query is null when the constructor stopped early. Otherwise the grid lets go of it here,
    // while both objects still exist.
    if (QueryPiani)
        GridPiani->Scollega();
    if (QueryRighe)
        GridRighe->Scollega();
}

// Gives the ID of the plan under the cursor, trimmed so that it can be compared with piano_. Empty
// stands for no query, a closed query or no current row, and callers treat the three alike.
QString TFatturePianoTerapieForm::PianoCorrente() const
{
    if (!QueryPiani || !QueryPiani->Aperto() || QueryPiani->RigaCorrente() < 0)
        return {};
    return QueryPiani->Valore(QStringLiteral("ID")).toString().trimmed();
}

void TFatturePianoTerapieForm::ApriRighe()
{
    // Reached from the timer and also directly from the constructor; stopping first keeps a
    // pending timeout from reading the same services again.
    TimerRighe->stop();
    if (!QueryRighe)
        return;
    // Closed before the plan is known, so with no current plan the lower grid ends up empty.
    QueryRighe->Chiudi();
    const QString piano = PianoCorrente();
    if (piano.isEmpty())
        return;
    PreparaQueryRighePiano(*QueryRighe, piano);
    QueryRighe->Apri();
}

void TFatturePianoTerapieForm::ButtonAssociaClick()
{
    if (!QueryPiani || !QueryPiani->Aperto() || QueryPiani->NumeroRighe() == 0) {
        ui::prompts().warning(QStringLiteral("Nessun piano terapia selezionato"));
        return;
    }
    // One invoice holds one plan, so a second choice does not replace the first: the user has to
    // dissociate it beforehand.
    if (!piano_.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: è già associato un piano terapia.\rEffettuare prima la "
                           "dissociazione"));
        return;
    }
    if (QueryPiani->Valore(QStringLiteral("STATUS")).toString().trimmed() !=
        QLatin1String("CHIUSO")) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: è possibile associare solo piani terapia chiusi"));
        return;
    }
    const QString piano = PianoCorrente();
    // An early answer for the user, not a guarantee: another operator can link the plan between
    // this check and the confirmation. ScriviPianoFattura therefore has its own GiaCollegato
    // outcome.
    if (!FatturaDelPiano(*ctx_, piano, id_).isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: il piano terapia è già associato ad un'altra fattura"));
        return;
    }
    piano_ = piano;
    // The data has not changed, only piano_ has, so the repaint is what makes ColoreRiga run again
    // and move the lime row.
    GridPiani->viewport()->update();
}

void TFatturePianoTerapieForm::ButtonDissociaClick()
{
    if (piano_.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun piano associato"));
        return;
    }
    // Nothing is written yet: cancelling the dialog afterwards leaves the stored link as it was.
    piano_.clear();
    GridPiani->viewport()->update();
}

void TFatturePianoTerapieForm::ButtonConfermaClick()
{
    if (!ctx_)
        return reject();
    // A link stored on a plan reopened since is dropped only when the user says so.
    if (piano_.isEmpty() && !collegato_.isEmpty() &&
        !ui::prompts().yesNo(QStringLiteral("Attenzione: il piano terapia associato alla "
                                            "fattura non è più chiuso.\rEliminare "
                                            "l'associazione?"),
                             true))
        return;
    QString messaggio;
    // The outcomes differ in what happens to the dialog. Salvato closes it as accepted;
    // GiaCollegato keeps it open so that another plan can be chosen; a deleted document or a
    // failed write leaves nothing to continue with, so both fall through to reject.
    switch (ScriviPianoFattura(*ctx_, id_, piano_, messaggio)) {
    case TEsitoPiano::Salvato:
        accept();
        return;
    case TEsitoPiano::GiaCollegato:
        ui::prompts().warning(
            QStringLiteral("Attenzione: il piano terapia è già associato ad un'altra fattura"));
        return;
    case TEsitoPiano::Cancellata:
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        break;
    case TEsitoPiano::Errore:
        ui::prompts().error(
            QStringLiteral("Errore interno durante il salvataggio delle modifiche:\r") +
            messaggio);
        break;
    }
    reject();
}

namespace {

// The window is the Qt parent, yet the unique_ptr frees the dialog as soon as exec returns;
// otherwise one dialog would pile up under the window at each call.
void MostraPiani(TFinestraFatture& f, const QString& id)
{
    std::unique_ptr<TFatturePianoTerapieForm> w(
        TFatturePianoTerapieForm::CreaConDataModule(&f, id, f.Uso()));
    w->exec();
}

} // namespace

// Goes through its conditions from the cheapest to the dearest: the key and the series, then the
// stored link, then the search for a free closed plan, and last the lock. A failed condition ends
// it without a message of its own, since the user did not ask for this dialog.
void CheckPianiTerapie(TFinestraFatture& f)
{
    core::TDataModuleKestrumF* dm = f.DataModuleKestrumF();
    core::TTabXForm* ctx = dm ? dm->Contesto() : nullptr;
    const QString id = f.ChiaveGriglia();
    if (!ctx || id.isEmpty() || f.Serie() != 0)
        return;
    const TPianoFattura p = LeggiPianoFattura(*ctx, id);
    if (!p.trovata || p.cliente.isEmpty() || !p.collegato.isEmpty())
        return;
    QString libero;
    TrovaPrimoPianoTerapiaChiuso(*ctx, p.cliente, libero);
    if (libero.isEmpty())
        return;
    // The lock only proves that no other operator holds the document.
    if (!dm->CheckLockFatture(id, true))
        return;
    // Released before the dialog opens, so the document is not held while the user thinks.
    dm->CheckLockFatture(QString(), false);
    MostraPiani(f, id);
}

void PianiTerapieCollegati(TFinestraFatture& f)
{
    core::TDataModuleKestrumF* dm = f.DataModuleKestrumF();
    core::TTabXForm* ctx = dm ? dm->Contesto() : nullptr;
    const QString id = f.ChiaveGriglia();
    if (!ctx || id.isEmpty()) {
        ui::prompts().warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    // The link is written apart from the record being edited, so pending changes must be saved or
    // cancelled first.
    if (f.Modalita() != core::TModalitaRecord::Consultazione) {
        ui::prompts().warning(QStringLiteral("Memorizzare o annullare le modifiche"));
        return;
    }
    if (!LeggiPianoFattura(*ctx, id).trovata) {
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        return;
    }
    MostraPiani(f, id);
    // Runs whether the dialog was confirmed or cancelled, because its result is not passed back by
    // MostraPiani.
    f.Aggiorna();
}

} // namespace documents
