/*
 * Lets the user filter recalls, pick some from a preview and send them by SMS or e-mail. The frame
 * turns its fields into a query, and the page shows that query in a grid and keeps the picked IDs
 * in selezione_, apart from the dataset, so they outlast a reopened preview. A send checks the
 * selection, copies the chosen rows, locks the page through invio_, runs, then reopens the preview
 * and puts the summary text back. Inizializza must create the query before anything filters, and
 * the grid is detached before the query is destroyed.
 */
#include "recalls/invio/frame_invio.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "recalls/invio/dati_invio.h"
#include "recalls/invio/invio_richiami.h"
#include "recalls/richiami/aspetto_richiami.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/richiami/dialoghi_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/sms/sms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace recalls {

using core::Collega;

namespace {

// A date field read for the filter: empty is allowed; false when it is not a date.
bool Data(core::TEditData* campo, QDate& data)
{
    // Cleared first, so an empty or unreadable field leaves a null date and not the caller's
    // previous value.
    data = {};
    const core::DataLetta d = core::LeggiData(campo->text());
    // Empty text counts as success with a null QDate, which is how the filter tells "no limit
    // given" from a typing error.
    if (d.esito == core::EsitoLettura::Vuota)
        return true;
    if (!d.ok())
        return false;
    data = d.data;
    return true;
}

} // namespace

// Builds the widgets only: no query exists until Inizializza, and the page connects the buttons it
// handles. The grid has five columns: filter fields in 0 to 3, status and overlap boxes in 4.
TFrameRichiamiInvia::TFrameRichiamiInvia(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameRichiamiInvia1"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(3);
    // The buddy lets a mnemonic in the label's text move the focus to the field.
    auto etichetta = [this](const QString& t, QWidget* campo) {
        auto* l = new QLabel(t, this);
        l->setBuddy(campo);
        return l;
    };
    EditInizio = core::Nominato(new core::TEditData(this), "EditInizio");
    EditFine = core::Nominato(new core::TEditData(this), "EditFine");
    for (core::TEditData* e : {EditInizio, EditFine})
        e->setMaximumWidth(100);
    g->addWidget(etichetta(QStringLiteral("Inizio rich."), EditInizio), 0, 0);
    g->addWidget(EditInizio, 0, 1);
    g->addWidget(etichetta(QStringLiteral("Fine rich."), EditFine), 0, 2);
    g->addWidget(EditFine, 0, 3);

    // Builds one filter row of button, code and name. The last three parameters are references to
    // the member pointers, so each call also assigns the members; the name field spans columns 2
    // and 3.
    auto riga = [&](int r, const char* bottone, const QString& testo, const char* codice,
                    const char* nome, QPushButton*& b, QLineEdit*& c, QLineEdit*& n) {
        b = core::Pulsante(testo, bottone, this);
        c = core::Nominato(new core::TCampoTesto(this), codice);
        n = core::Nominato(new core::TCampoTesto(this), nome);
        c->setMaximumWidth(100);
        g->addWidget(b, r, 0);
        g->addWidget(c, r, 1);
        g->addWidget(n, r, 2, 1, 2);
    };
    riga(1, "ButtonProfessionista", QStringLiteral("&1.Professionista"),
         "EditCodiceProfessionista", "EditNomeProfessionista", ButtonProfessionista,
         EditCodiceProfessionista, EditNomeProfessionista);
    riga(2, "ButtonPrestazione", QStringLiteral("&2.Prestazione"), "EditCodicePrestazione",
         "EditNomePrestazione", ButtonPrestazione, EditCodicePrestazione, EditNomePrestazione);
    riga(3, "ButtonPaziente", QStringLiteral("&3.Paziente"), "EditCodiceCliente",
         "EditNomeCliente", ButtonPaziente, EditCodiceCliente, EditNomeCliente);

    // The captions are what the user reads; the value read back through Valore() goes into the
    // filter's Stato.
    RadioStatus =
        new TGruppoScelte(this, "RadioStatus", QStringLiteral("Status"), kDidascalieStati, kStati);
    // Takes rows 0 and 1 of column 4. The overlap box below takes rows 2 and 3, so the two
    // together match the height of the four field rows, and the buttons start at row 4.
    g->addWidget(RadioStatus, 0, 4, 2, 1);

    GroupSovrapposizioni = core::Nominato(new QGroupBox(QStringLiteral("Sovrapposizioni"), this),
                                          "GroupSovrapposizioni");
    auto* s = new QGridLayout(GroupSovrapposizioni);
    s->setContentsMargins(4, 2, 4, 2);
    EditInizioSovrapp =
        core::Nominato(new core::TEditData(GroupSovrapposizioni), "EditInizioSovrapp");
    EditFineSovrapp = core::Nominato(new core::TEditData(GroupSovrapposizioni), "EditFineSovrapp");
    ButtonTrovaSovrapposizioni =
        core::Pulsante(QStringLiteral("Trova sovrapposizioni"), "ButtonTrovaSovrapposizioni",
                       GroupSovrapposizioni);
    s->addWidget(new QLabel(QStringLiteral("Inizio sovrapp."), GroupSovrapposizioni), 0, 0);
    s->addWidget(EditInizioSovrapp, 0, 1);
    s->addWidget(new QLabel(QStringLiteral("Fine sovrapp."), GroupSovrapposizioni), 0, 2);
    s->addWidget(EditFineSovrapp, 0, 3);
    s->addWidget(ButtonTrovaSovrapposizioni, 0, 4);
    g->addWidget(GroupSovrapposizioni, 2, 4, 2, 1);

    auto* bottoni = new QHBoxLayout;
    ButtonMostra = core::Pulsante(QStringLiteral("&Mostra"), "ButtonMostra", this);
    ButtonSelTutto = core::Pulsante(QStringLiteral("&Sel. Tutto"), "ButtonSelTutto", this);
    ButtonDeselTutto = core::Pulsante(QStringLiteral("&Desel. Tutto"), "ButtonDeselTutto", this);
    ButtonInviaSMS = core::Pulsante(QStringLiteral("&Invia SMS"), "ButtonInviaSMS", this);
    ButtonInviaEMail = core::Pulsante(QStringLiteral("Invia &E-Mail"), "ButtonInviaEMail", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("&Chiudi"), "ButtonChiudi", this);
    for (QPushButton* b : {ButtonMostra, ButtonSelTutto, ButtonDeselTutto, ButtonInviaSMS,
                           ButtonInviaEMail, ButtonChiudi})
        bottoni->addWidget(b);
    bottoni->addStretch();
    g->addLayout(bottoni, 4, 0, 1, 5);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
}

// Must run once before FiltraRichiami, which uses QueryAnteprima without testing it. The context
// is kept by address, so it has to outlive the frame.
void TFrameRichiamiInvia::Inizializza(core::TTabXForm& contesto, TDatiRichiami* dati)
{
    ctx_ = &contesto;
    dati_ = dati;
    QueryAnteprima = new core::TDataSetQuery(contesto.IBDatabase1);
    // Makes the frame the owner of the query, which is deleted with the frame's other children.
    QueryAnteprima->setParent(this);
    QueryAnteprima->setObjectName(QStringLiteral("QueryAnteprima"));
}

void TFrameRichiamiInvia::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMostra, ButtonSelTutto, ButtonDeselTutto, ButtonInviaSMS,
                           ButtonInviaEMail, ButtonChiudi, ButtonTrovaSovrapposizioni})
        b->setEnabled(abilita);
}

// Both dates are read before the query is touched, so a bad one returns with the previous preview
// still open. The other fields are trimmed and passed on as typed; SqlAnteprima turns them into
// SQL text and named values.
bool TFrameRichiamiInvia::FiltraRichiami()
{
    TFiltroInvio f;
    if (!Data(EditInizio, f.Inizio)) {
        core::AvvisoSulCampo(EditInizio, QStringLiteral("Impostare una data inizio valida"));
        return false;
    }
    if (!Data(EditFine, f.Fine)) {
        core::AvvisoSulCampo(EditFine, QStringLiteral("Impostare una data fine valida"));
        return false;
    }
    f.CodiceProfessionista = EditCodiceProfessionista->text().trimmed();
    f.NomeProfessionista = EditNomeProfessionista->text().trimmed();
    f.CodicePrestazione = EditCodicePrestazione->text().trimmed();
    f.NomePrestazione = EditNomePrestazione->text().trimmed();
    f.CodiceCliente = EditCodiceCliente->text().trimmed();
    f.NomeCliente = EditNomeCliente->text().trimmed();
    f.Stato = RadioStatus->Valore();
    QStringList sql;
    QHash<QString, QVariant> valori;
    SqlAnteprima(f, sql, valori);
    // The order matters: the old result is closed before its SQL is replaced, and the old
    // parameters are dropped before the new ones are set, so a value from an earlier filter cannot
    // linger in a query that no longer names it.
    QueryAnteprima->Chiudi();
    QueryAnteprima->SQL = sql;
    QueryAnteprima->SvuotaParametri();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        QueryAnteprima->ImpostaParametro(it.key(), it.value());
    QueryAnteprima->Apri();
    return true;
}

// Works on the rows of the open preview, not on the whole archive, so the filter decides what is
// compared. The memo is emptied even when a check fails, while `selezione` is not touched until
// every check has passed.
bool TFrameRichiamiInvia::TrovaSovrapposizioni(QPlainTextEdit* memo, QStringList& selezione)
{
    memo->clear();
    const core::DataLetta inizio = core::LeggiData(EditInizioSovrapp->text());
    const core::DataLetta fine = core::LeggiData(EditFineSovrapp->text());
    // Answers false, so each failed check can warn and leave in one statement.
    auto avvisa = [](const char* t) {
        ui::prompts().warning(QString::fromUtf8(t));
        return false;
    };
    // Unlike the filter's dates, these two are required, so empty and invalid text get separate
    // warnings.
    if (inizio.esito == core::EsitoLettura::Vuota)
        return avvisa("Impostare la data inizio sovrapposizione");
    if (!inizio.ok())
        return avvisa("Impostare una data inizio sovrapposizione valida");
    if (fine.esito == core::EsitoLettura::Vuota)
        return avvisa("Impostare la data fine sovrapposizione");
    if (!fine.ok())
        return avvisa("Impostare una data fine sovrapposizione valida");
    // Equal dates pass and give a one-day period: 10/03 to 10/03 is accepted, 10/03 to 09/03 is
    // refused.
    if (fine.data < inizio.data)
        return avvisa("Impostare un periodo sovrapposizione valido");
    if (!QueryAnteprima || !QueryAnteprima->Aperto() || QueryAnteprima->Vuoto())
        return avvisa("Nessun richiamo in anteprima");
    const int tutte = QueryAnteprima->NumeroRigheTutte();
    QList<TRigaAnteprima> righe;
    const int id = QueryAnteprima->IndiceCampo(QStringLiteral("ID"));
    const int cliente = QueryAnteprima->IndiceCampo(QStringLiteral("CODICECLIENTE"));
    const int nome = QueryAnteprima->IndiceCampo(QStringLiteral("NOMECLIENTE"));
    const int data = QueryAnteprima->IndiceCampo(QStringLiteral("DATARICHIAMO"));
    // Copies the four needed columns into plain rows, so the search itself does not depend on the
    // dataset or its current row.
    for (int r = 0; r < tutte; ++r)
        righe << TRigaAnteprima{QueryAnteprima->ValoreIn(r, id).toString(),
                                QueryAnteprima->ValoreIn(r, cliente).toString(),
                                QueryAnteprima->ValoreIn(r, nome).toString(),
                                QueryAnteprima->ValoreIn(r, data).toDate()};
    TDatiInvio dati(*ctx_);
    const QStringList linee = dati.Sovrapposizioni(righe, inizio.data, fine.data, selezione);
    for (const QString& l : linee)
        memo->appendPlainText(l);
    return true;
}

// ---------------------------------------------------------------------------------------------

TPaginaInvioRichiami::TPaginaInvioRichiami(QWidget* parent, core::TTabXForm* contesto,
                                           const core::TUsoDataModuleKestrumF* uso,
                                           TDatiRichiami* dati)
    : TConGuardia<QWidget>(parent), uso_(uso), ctx_(contesto)
{
    setObjectName(QStringLiteral("PaginaInviaRichiami"));
    FrameRichiamiInvia1 = new TFrameRichiamiInvia(this);
    GridAnteprima = new core::TQorGrid(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAnteprima->setToolTip(QStringLiteral("Doppio click o F3 per selezionare/deselezionare"));
    MemoRiepilogo = core::Nominato(new core::TMemoTesto(this), "MemoRiepilogo");
    MemoRiepilogo->setReadOnly(true);
    MemoRiepilogo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoRiepilogo->setMaximumHeight(130);
    MemoStato = core::Nominato(new core::TMemoTesto(this), "MemoStato");
    // Hidden but still in use: InviaSMS hands it to the file-based send for its status lines.
    MemoStato->hide();
    ButtonEdita = core::Pulsante(QStringLiteral("Edita"), "ButtonEdita", this);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FrameRichiamiInvia1);
    l->addWidget(GridAnteprima, 1);
    auto* basso = new QHBoxLayout;
    auto* riepilogo = new QVBoxLayout;
    auto* titolo = new QLabel(QStringLiteral("Riepilogo:"), this);
    titolo->setBuddy(MemoRiepilogo);
    riepilogo->addWidget(titolo);
    riepilogo->addWidget(MemoRiepilogo);
    basso->addLayout(riepilogo, 1);
    basso->addWidget(ButtonEdita, 0, Qt::AlignBottom);
    l->addLayout(basso);

    TFrameRichiamiInvia* f = FrameRichiamiInvia1;
    using P = TPaginaInvioRichiami;
    Collega(f->ButtonMostra, &QPushButton::clicked, this, &P::MostraRichiami);
    Collega(f->ButtonSelTutto, &QPushButton::clicked, this, &P::SelezionaTutto);
    Collega(f->ButtonDeselTutto, &QPushButton::clicked, this, &P::DeselezionaTutto);
    Collega(f->ButtonTrovaSovrapposizioni, &QPushButton::clicked, this, &P::TrovaSovrapposizioni);
    Collega(f->ButtonInviaSMS, &QPushButton::clicked, this, &P::InviaSMS);
    Collega(f->ButtonInviaEMail, &QPushButton::clicked, this, &P::InviaEMail);
    Collega(ButtonEdita, &QPushButton::clicked, this, &P::Edita);
    // Two filters are needed because Qt delivers mouse events of a scroll area to its viewport and
    // key events to the widget itself. FiltroEventi tells them apart by the object.
    GridAnteprima->viewport()->installEventFilter(this);
    GridAnteprima->installEventFilter(this);
    // Without a context or recall data the page keeps its widgets, but no query is created and the
    // grid gets no source.
    if (!ctx_ || !dati)
        return;
    f->Inizializza(*ctx_, dati);
    // As the recalls list, with the text that is going to be sent.
    GridAnteprima->ImpostaAspettoPredefinito(AspettoRichiami(true));
    GridAnteprima->SetSorgenteDati(f->QueryAnteprima);
    // The selected rows on the desktop's colour, those left under way on amber, the others on
    // the window's.
    GridAnteprima->Modello()->ColoreRiga = [this](int riga) {
        core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
        const int id = q->IndiceCampo(QStringLiteral("ID"));
        if (id >= 0 && selezione_.contains(q->ValoreIn(riga, id).toString()))
            return QColor(0x3A, 0x6E, 0xA5);
        const int stato = q->IndiceCampo(QStringLiteral("STATUS"));
        if (stato >= 0 && q->ValoreIn(riga, stato).toString() == kStatoInInvio)
            return QColor(0xFF, 0xD8, 0x8A);
        return palette().color(QPalette::Base);
    };
}

TPaginaInvioRichiami::~TPaginaInvioRichiami()
{
    // The query belongs to the frame, and the base destructor deletes the child widgets after
    // selezione_ is already gone. Detaching here stops the grid from using either while they are
    // being destroyed.
    GridAnteprima->Scollega();
}

void TPaginaInvioRichiami::Ridisegna()
{
    // A change in selezione_ alters no data, so the grid has no reason to repaint by itself; every
    // change to the selection has to end here for the row colours to follow.
    GridAnteprima->viewport()->update();
}

void TPaginaInvioRichiami::AbilitaControlli(bool abilita)
{
    // During a send a request to enable is overruled by invio_, so outside callers cannot unlock
    // the page halfway through.
    FrameRichiamiInvia1->AbilitaControlli(abilita && !invio_);
    ButtonEdita->setEnabled(abilita && !invio_);
}

void TPaginaInvioRichiami::MostraRichiami()
{
    // The selection is dropped even if a bad date then stops the filter; in that case the old rows
    // remain, with none selected. Callers that need the selection afterwards must save it or call
    // FiltraRichiami directly.
    selezione_.clear();
    FrameRichiamiInvia1->FiltraRichiami();
    Ridisegna();
}

bool TPaginaInvioRichiami::FiltroEventi(QObject* o, QEvent* e)
{
    const bool doppio = o == GridAnteprima->viewport() && e->type() == QEvent::MouseButtonDblClick;
    const bool f3 = o == GridAnteprima && e->type() == QEvent::KeyRelease &&
                    static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3;
    // Returning true consumes the event, so the grid does not also act on the double click or key.
    // During a send the event passes through and the selection stays as it is.
    if ((doppio || f3) && !invio_) {
        SelezionaCorrente();
        return true;
    }
    return false;
}

void TPaginaInvioRichiami::SelezionaCorrente()
{
    core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
    if (!q || !q->Aperto() || q->Vuoto())
        return;
    // The grid's current cell is preferred; the dataset's current row is the fallback when the
    // grid has none.
    const int riga = GridAnteprima->currentIndex().isValid() ? GridAnteprima->currentIndex().row()
                                                             : q->RigaCorrente();
    if (riga < 0)
        return;
    const QString stato = q->ValoreIn(riga, q->IndiceCampo(QStringLiteral("STATUS"))).toString();
    // Tested before the general status check, which would otherwise refuse these rows with a
    // warning and leave no way to settle them.
    if (stato == kStatoInInvio) {
        RisolviInInvio(riga);
        return;
    }
    if (stato != kStati.at(0)) {
        ui::prompts().warning(
            QStringLiteral("E' possibile selezionare solo richiami con status \"DA SEGNALARE\""));
        return;
    }
    const QString id = q->ValoreIn(riga, q->IndiceCampo(QStringLiteral("ID"))).toString();
    // removeOne answers false when the ID was absent, which makes this a toggle without
    // duplicates: with 12 and 15 selected, picking 15 leaves 12, and picking it again appends 15.
    if (!selezione_.removeOne(id))
        selezione_ << id;
    Ridisegna();
}

// Libero means no other station is waiting on the send, so the user may decide its outcome;
// Altrove and Finito only lead to a warning. Cancelling returns before anything is changed or
// reloaded, while every other path reopens the preview.
void TPaginaInvioRichiami::RisolviInInvio(int riga)
{
    core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
    auto v = [q, riga](const char* n) {
        return q->ValoreIn(riga, q->IndiceCampo(QLatin1String(n)));
    };
    const QString id = v("ID").toString();
    const QString richiamo = QStringLiteral("Il richiamo di ") + v("NOMECLIENTE").toString() +
                             QStringLiteral(" per il ") +
                             core::TestoData(v("DATARICHIAMO").toDate());
    const QString altrove =
        richiamo + QStringLiteral(" è in invio da un'altra postazione, che ne attende ancora "
                                  "l'esito: attendere la fine di quell'invio.");
    // Asked only of a send that ended: one still waiting settles its recall itself.
    TDatiInvio dati(*ctx_);
    TInInvio stato = dati.StatoInInvio(id);
    if (stato == TInInvio::Libero) {
        const ui::Answer a = ui::prompts().yesNoCancel(
            richiamo +
            QStringLiteral(" è \"INVIO IN CORSO\": un invio precedente è finito senza un esito "
                           "certo e il messaggio potrebbe essere già arrivato al paziente. "
                           "Verificare se il fornitore lo ha ricevuto.\n\n"
                           "Sì: segnarlo come inviato\n"
                           "No: rimetterlo da segnalare e selezionarlo per inviarlo di nuovo\n"
                           "Annulla: lasciarlo com'è"));
        if (a != ui::Answer::Yes && a != ui::Answer::No)
            return;
        // The state is replaced by what Risolvi answers, so the tests below judge the result of
        // the change and not the value read before the question was shown.
        stato = dati.Risolvi(id, a == ui::Answer::Yes ? TSceltaInInvio::Inviato
                                                      : TSceltaInInvio::DaInviare);
        // The recall joins the selection only if it was really put back to be sent. Answering yes
        // marks it as sent and adds nothing.
        if (stato == TInInvio::Libero && a == ui::Answer::No && !selezione_.contains(id))
            selezione_ << id;
    }
    if (stato == TInInvio::Altrove)
        ui::prompts().warning(altrove);
    else if (stato == TInInvio::Finito)
        ui::prompts().warning(QStringLiteral("Il richiamo non è più in invio: l'anteprima viene "
                                             "aggiornata"));
    // The preview shows the new state; the selection stays.
    const QStringList selezione = selezione_;
    // The selection is copied before the signal, since directly connected receivers run inside the
    // emit. FiltraRichiami is called rather than MostraRichiami because the latter would clear the
    // selection.
    emit RichiamiCambiati();
    FrameRichiamiInvia1->FiltraRichiami();
    selezione_ = selezione;
    Ridisegna();
}

// Replaces the selection instead of adding to it. Rows with another status are passed over: among
// "DA SEGNALARE", "INVIO IN CORSO", "DA SEGNALARE" the first and third are taken.
void TPaginaInvioRichiami::SelezionaTutto()
{
    selezione_.clear();
    core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
    if (q && q->Aperto() && !q->Vuoto()) {
        const int righe = q->NumeroRigheTutte();
        const int id = q->IndiceCampo(QStringLiteral("ID"));
        const int stato = q->IndiceCampo(QStringLiteral("STATUS"));
        for (int r = 0; r < righe; ++r)
            if (q->ValoreIn(r, stato).toString() == kStati.at(0))
                selezione_ << q->ValoreIn(r, id).toString();
        q->Primo();
    }
    if (selezione_.isEmpty())
        ui::prompts().warning(QStringLiteral("Nessnu richiamo selezionabile"));
    Ridisegna();
}

void TPaginaInvioRichiami::DeselezionaTutto()
{
    if (selezione_.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun richiamo selezionato"));
        return;
    }
    selezione_.clear();
    Ridisegna();
}

void TPaginaInvioRichiami::TrovaSovrapposizioni()
{
    core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
    // Remembers the current row so that it can be restored after the search; -1 means there is no
    // query and nothing to restore.
    const int riga = q ? q->RigaCorrente() : -1;
    FrameRichiamiInvia1->TrovaSovrapposizioni(MemoRiepilogo, selezione_);
    if (q && riga >= 0)
        q->VaiARiga(riga);
    Ridisegna();
}

// Walks the preview and not selezione_, so the order of picking is lost: with rows 10, 20, 30 and
// picks 30 then 10, the result is 10, 30. An ID that the present filter does not show is left out.
// The result is a copy that stays valid when the preview is reopened.
QList<TRichiamoDaInviare> TPaginaInvioRichiami::Selezionati()
{
    QList<TRichiamoDaInviare> lista;
    core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
    if (!q || !q->Aperto())
        return lista;
    const int righe = q->NumeroRigheTutte();
    auto c = [q](const char* n) { return q->IndiceCampo(QLatin1String(n)); };
    const int id = c("ID"), nome = c("NOMECLIENTE"), cell = c("NUMCELL"),
              testo = c("TESTOSUGGERITO"), email = c("EMAIL"), data = c("DATARICHIAMO");
    // A set keeps each lookup quick even when the whole of a long preview is selected.
    const QSet<QString> scelti(selezione_.cbegin(), selezione_.cend());
    for (int r = 0; r < righe; ++r) {
        const QString i = q->ValoreIn(r, id).toString();
        if (!scelti.contains(i))
            continue;
        lista << TRichiamoDaInviare{i,
                                    q->ValoreIn(r, nome).toString(),
                                    q->ValoreIn(r, cell).toString(),
                                    q->ValoreIn(r, testo).toString(),
                                    q->ValoreIn(r, email).toString(),
                                    q->ValoreIn(r, data).toDate()};
    }
    return lista;
}

void TPaginaInvioRichiami::InizioInvio()
{
    // Set before AbilitaControlli, which reads it. The grid is disabled too, so the selection
    // cannot be changed from it while the send works on its copy.
    invio_ = true;
    AbilitaControlli(false);
    GridAnteprima->setEnabled(false);
}

void TPaginaInvioRichiami::FineInvio()
{
    // Must be reset before AbilitaControlli(true), which would otherwise leave the buttons off.
    invio_ = false;
    GridAnteprima->setEnabled(true);
    AbilitaControlli(true);
}

// The signal lets the window reopen its own list; MostraRichiami then reloads the preview and
// empties the selection, so recalls just handled are not still picked for the next send.
void TPaginaInvioRichiami::DopoInvio(bool effettuato)
{
    if (effettuato)
        ui::prompts().information(QStringLiteral("Inivio effettuato"));
    emit RichiamiCambiati();
    MostraRichiami();
}

bool TPaginaInvioRichiami::SelezioneInviabile(TMancanza recapito, const QString& nomeRecapito)
{
    if (invio_ || !ctx_)
        return false;
    MemoRiepilogo->clear();
    if (selezione_.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun richiamo selezionato"));
        return false;
    }
    TDatiInvio dati(*ctx_);
    // The contact is checked first, then the text, and the first shortage stops the send. One bad
    // recall blocks them all: with five selected and one lacking a number, nothing is sent.
    for (const auto& [mancanza, nome] :
         {std::pair{recapito, nomeRecapito}, std::pair{TMancanza::Testo, QStringLiteral("testo")}})
        if (dati.ContaSenza(selezione_, mancanza) > 0) {
            ui::prompts().warning(QStringLiteral("Tra i richiami selezionati ce ne sono uno o più "
                                                 "senza %1. Non sarà possibile inviare i richiami")
                                      .arg(nome));
            return false;
        }
    return true;
}

void TPaginaInvioRichiami::InviaSMS()
{
    if (!SelezioneInviabile(TMancanza::Cellulare, QStringLiteral("numero di cellulare")))
        return;
    // Exactly "HTTP" chooses the gateway; any other value, an empty one included, takes the file
    // route.
    const bool gateway = ctx_->ValoreTabX(QStringLiteral("TipoInvioSMS")) == QLatin1String("HTTP");
    TParametriSMS parametri;
    // The gateway's settings are read before the confirmation, so a wrong setup is reported
    // without first asking the user to agree to a send that cannot start.
    if (gateway) {
        QString errore;
        if (!LeggiParametriSMS(*ctx_, parametri, errore)) {
            ui::prompts().error(errore);
            return;
        }
    }
    if (!ui::prompts().yesNo(QStringLiteral("Confermare invio SMS?")))
        return;
    const QList<TRichiamoDaInviare> richiami = Selezionati();
    InizioInvio();
    // Unlocks the page on every way out, early returns and exceptions included. It is declared
    // before `invio`, so that object is destroyed first and the page is still locked while the
    // preview is reloaded below.
    const auto fine = qScopeGuard([this] { FineInvio(); });
    TInvioRichiami invio(*ctx_, [this](const QString& r) { MemoRiepilogo->appendPlainText(r); });
    bool effettuato = false;
    if (gateway) {
        // One message sent is enough: three out of five still count as a send made, and the
        // details are in the summary.
        effettuato = invio.InviaSMSGateway(parametri, richiami).Inviati > 0;
    } else {
        MemoStato->clear();
        const TEsitoFileSMS esito = invio.InviaFileSMS(richiami, MemoStato);
        // Nothing went out, so the preview and the selection are left as they are for another try.
        // Any other outcome reloads, but only Inviato brings up the final message.
        if (esito == TEsitoFileSMS::NonInviato)
            return;
        effettuato = esito == TEsitoFileSMS::Inviato;
    }
    // The summary stays: the list is rebuilt around it.
    const QString riepilogo = MemoRiepilogo->toPlainText();
    DopoInvio(effettuato);
    MemoRiepilogo->setPlainText(riepilogo);
}

// Here the server connection comes before the confirmation, so the user is asked only when sending
// is possible. A failed connection or a refusal returns with the selection intact, and the guard
// unlocks the page.
void TPaginaInvioRichiami::InviaEMail()
{
    if (!SelezioneInviabile(TMancanza::Email, QStringLiteral("indirizzo mail")))
        return;
    const TImpostazioniEmail impostazioni = TImpostazioniEmail::Leggi(*ctx_);
    const QList<TRichiamoDaInviare> richiami = Selezionati();
    InizioInvio();
    const auto fine = qScopeGuard([this] { FineInvio(); });
    TInvioRichiami invio(*ctx_, [this](const QString& r) { MemoRiepilogo->appendPlainText(r); });
    if (!invio.ConnettiSMTP(impostazioni))
        return;
    if (!ui::prompts().yesNo(QStringLiteral("Confermare invio e-mail?")))
        return;
    int inviate = 0;
    const bool ok = invio.InviaEmail(impostazioni, richiami, inviate);
    const QString riepilogo = MemoRiepilogo->toPlainText();
    // A run that did not end well still reopens the lists, as recalls may have changed before it
    // stopped, but without the closing message of DopoInvio.
    if (ok)
        DopoInvio(inviate > 0);
    else {
        emit RichiamiCambiati();
        MostraRichiami();
    }
    MemoRiepilogo->setPlainText(riepilogo);
}

void TPaginaInvioRichiami::Edita()
{
    core::TDataSetQuery* q = FrameRichiamiInvia1->QueryAnteprima;
    if (!q || !q->Aperto() || q->Vuoto()) {
        ui::prompts().warning(QStringLiteral("Selezionare un richiamo"));
        return;
    }
    const int riga = GridAnteprima->currentIndex().isValid() ? GridAnteprima->currentIndex().row()
                                                             : q->RigaCorrente();
    // If neither the grid nor the dataset has a current row, the first one is used; it exists
    // because an empty preview was refused above. The ID is kept because row numbers may change
    // after the reload.
    const qint64 id =
        q->ValoreIn(std::max(0, riga), q->IndiceCampo(QStringLiteral("ID"))).toLongLong();
    // The page is passed to the dialog's factory, but the unique_ptr deletes the dialog on return,
    // so repeated edits do not pile up forms.
    std::unique_ptr<TModRichiamoForm> d(TModRichiamoForm::CreaPerRichiamo(this, uso_, id));
    if (d->exec() != QDialog::Accepted)
        return;
    emit RichiamiCambiati();
    MostraRichiami();
    // All rows are read first so that NumeroRighe covers the whole preview in the search below.
    q->LeggiTutte();
    const int col = q->IndiceCampo(QStringLiteral("ID"));
    // Finds the edited recall by ID and moves both the dataset and the grid to it. If the edit
    // took it out of the filter, the loop ends without a match and no row is chosen.
    for (int r = 0; r < q->NumeroRighe(); ++r)
        if (q->ValoreIn(r, col).toLongLong() == id) {
            q->VaiARiga(r);
            GridAnteprima->selectRow(r);
            break;
        }
}

} // namespace recalls
