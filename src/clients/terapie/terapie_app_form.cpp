/*
 * Runs the booking of a therapy plan's rows into free diary slots, and the question of which
 * bookings to free. The booking dialog keeps rows, slots and summary in three in-memory tables;
 * Carica fills the first two and pairs what matches, then the buttons, a double click or F3 pair
 * and unpair by hand. A pair is recorded in all three tables at once, linked by NUMERORIGA, so
 * Associa and Dissocia must change them together. Both work on the current row of each list, which
 * their callers have to set first. After an accepted exec() the caller takes the result from
 * Prenotazioni, which reads the slots.
 */
#include "clients/terapie/terapie_app_form.h"

#include "core/context/posizioni_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/datasets/modello_data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/icona_finestra.h"
#include "platform/os/paths.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompts.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace clients {

using core::Collega;

namespace {

const QColor kAssociato(0, 255, 0); // lime

// Makes a grid that can't be edited in place: a flag typed into a cell would change one table and
// leave the other two out of step with it.
core::TQorGrid* Griglia(QWidget* owner, const char* nome, core::TDataSetMemoria* ds)
{
    auto* g = new core::TQorGrid(owner);
    g->setObjectName(QLatin1String(nome));
    g->DisabilitaMemPosGriglie = true;
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->SetSorgenteDati(ds);
    return g;
}

// Writes `valore` into field `campo` of the current row of `ds` and repaints that row.
void ImpostaCorrente(core::TDataSetMemoria* ds, const QString& campo, const QVariant& valore)
{
    // A negative number means that the list has no current row; the tables then stay as they are.
    const int r = ds->RigaCorrente();
    if (r < 0)
        return;
    db::MemTable& t = ds->Tabella();
    // setValue writes to the table's current record, so the record has to be set first.
    t.setRecNo(r);
    t.setValue(campo, valore);
    // The value went straight into the table behind the dataset, so the dataset's signal is raised
    // by hand to let its listeners know.
    emit ds->RigheModificate(r, r);
}

} // namespace

// Builds the tables' columns and the widgets without reading any plan data; Carica does that
// afterwards. A null data module is accepted: the title then shows empty user and company names.
TTerapieFissaAppForm::TTerapieFissaAppForm(QWidget* owner, const QString& id,
                                           core::TDataModuleKestrumF* dm)
    : core::TConGuardia<QDialog>(owner), id_(id), dm_(dm)
{
    setObjectName(QStringLiteral("TerapieFissaAppForm"));
    core::TTabXForm* c = dm ? dm->Contesto() : nullptr;
    setWindowTitle(QStringLiteral("Fissa appuntamenti del ciclo di cura - Utente: ") +
                   (c ? c->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (c ? c->Ditta : QString()));
    core::ImpostaIconaKestrum(this);
    resize(1000, 620);

    using T = db::MemTable::Type;
    MemTabPrestazioni = new core::TDataSetMemoria;
    MemTabPrestazioni->setParent(this);
    MemTabPrestazioni->setObjectName(QStringLiteral("MemTabPrestazioni"));
    {
        // NUMERORIGA identifies a row towards the other two tables. ASSOCIA is a text flag, "1"
        // for a paired row and "0" for an unpaired one.
        db::MemTable& t = MemTabPrestazioni->Tabella();
        t.addColumn(QStringLiteral("PRESTAZIONE"), T::String, 10);
        t.addColumn(QStringLiteral("DESCRIZIONE"), T::String, 50);
        t.addColumn(QStringLiteral("DATA"), T::Date);
        t.addColumn(QStringLiteral("ORA"), T::String, 5);
        t.addColumn(QStringLiteral("NUMERORIGA"), T::Integer);
        t.addColumn(QStringLiteral("PROFESSIONISTA"), T::String, 10);
        t.addColumn(QStringLiteral("ASSOCIA"), T::String, 1);
    }
    MemTabAppuntamenti = new core::TDataSetMemoria;
    MemTabAppuntamenti->setParent(this);
    MemTabAppuntamenti->setObjectName(QStringLiteral("MemTabAppuntamenti"));
    {
        // NUMERORIGA doubles as the state of the slot: null while it is free, otherwise the number
        // of the row that holds it. IDSCHEDA is carried along for Prenotazioni.
        db::MemTable& t = MemTabAppuntamenti->Tabella();
        t.addColumn(QStringLiteral("GIORNO"), T::String, 3);
        t.addColumn(QStringLiteral("DATA"), T::Date);
        t.addColumn(QStringLiteral("ORA"), T::String, 5);
        t.addColumn(QStringLiteral("CODICESTANZA"), T::String, 20);
        t.addColumn(QStringLiteral("NUMERORIGA"), T::Integer);
        t.addColumn(QStringLiteral("PROFESSIONISTA"), T::String, 10);
        t.addColumn(QStringLiteral("IDSCHEDA"), T::Integer);
    }
    MemTabRiepilogo = new core::TDataSetMemoria;
    MemTabRiepilogo->setParent(this);
    MemTabRiepilogo->setObjectName(QStringLiteral("MemTabRiepilogo"));
    {
        // One record per pair, with day, date, time and room from the slot and the rest from the
        // service row.
        db::MemTable& t = MemTabRiepilogo->Tabella();
        t.addColumn(QStringLiteral("GIORNO"), T::String, 3);
        t.addColumn(QStringLiteral("DATA"), T::Date);
        t.addColumn(QStringLiteral("ORA"), T::String, 5);
        t.addColumn(QStringLiteral("CODICESTANZA"), T::String, 20);
        t.addColumn(QStringLiteral("PROFESSIONISTA"), T::String, 10);
        t.addColumn(QStringLiteral("PRESTAZIONE"), T::String, 10);
        t.addColumn(QStringLiteral("DESCRIZIONE"), T::String, 50);
        t.addColumn(QStringLiteral("NUMERORIGA"), T::Integer);
    }

    ComboProfessionista = new QComboBox(this);
    ComboProfessionista->setObjectName(QStringLiteral("ComboProfessionista"));
    GridPrestazioni = Griglia(this, "GridPrestazioni", MemTabPrestazioni);
    GridAppuntamenti = Griglia(this, "GridAppuntamenti", MemTabAppuntamenti);
    GridRiepilogo = Griglia(this, "GridRiepilogo", MemTabRiepilogo);
    // Lets FiltroEventi see the key releases of the slot list, which it needs for F3.
    GridAppuntamenti->installEventFilter(this);
    ButtonAssocia = new QPushButton(QStringLiteral("Associa"), this);
    ButtonAssocia->setObjectName(QStringLiteral("ButtonAssocia"));
    ButtonDissocia = new QPushButton(QStringLiteral("Dissocia"), this);
    ButtonDissocia->setObjectName(QStringLiteral("ButtonDissocia"));
    ButtonOk = new QPushButton(QStringLiteral("Chiudi confermando associazioni"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("Chiudi annullando associazioni"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto* l = new QVBoxLayout(this);
    auto* alto = new QHBoxLayout;
    alto->addWidget(new QLabel(QStringLiteral("Professionista"), this));
    alto->addWidget(ComboProfessionista, 1);
    l->addLayout(alto);
    auto* centro = new QHBoxLayout;
    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(new QLabel(QStringLiteral("Prestazioni:"), this));
    sinistra->addWidget(GridPrestazioni, 1);
    auto* mezzo = new QVBoxLayout;
    mezzo->addStretch(1);
    mezzo->addWidget(ButtonAssocia);
    mezzo->addWidget(ButtonDissocia);
    mezzo->addStretch(1);
    auto* destra = new QVBoxLayout;
    destra->addWidget(new QLabel(QStringLiteral("Appuntamenti liberi:"), this));
    destra->addWidget(GridAppuntamenti, 1);
    centro->addLayout(sinistra, 1);
    centro->addLayout(mezzo);
    centro->addLayout(destra, 1);
    l->addLayout(centro, 2);
    l->addWidget(new QLabel(QStringLiteral("Riepilogo:"), this));
    l->addWidget(GridRiepilogo, 1);
    auto* basso = new QHBoxLayout;
    basso->addStretch(1);
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    l->addLayout(basso);

    using F = TTerapieFissaAppForm;
    Collega(ButtonAssocia, &QPushButton::clicked, this, &F::ButtonAssociaClick);
    Collega(ButtonDissocia, &QPushButton::clicked, this, &F::ButtonDissociaClick);
    Collega(ButtonOk, &QPushButton::clicked, this, &F::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, &F::ButtonCancelClick);
    // Qt emits activated when the user picks an entry, not when code sets the index, which is why
    // Carica calls the handler itself.
    Collega(ComboProfessionista, &QComboBox::activated, this, &F::ComboProfessionistaSelect);
    Collega(GridAppuntamenti, &QAbstractItemView::doubleClicked, this,
            &F::GridAppuntamentiDblClick);

    // Paired rows and slots in lime.
    GridPrestazioni->Modello()->ColoreRiga = [this](int r) {
        // The colour is worked out from the flag at each call, so pairing needs no colour
        // bookkeeping, just a repaint.
        return MemTabPrestazioni->ValoreIn(r, MemTabPrestazioni->IndiceCampo("ASSOCIA"))
                           .toString() == QLatin1String("1")
                   ? kAssociato
                   : QColor();
    };
    GridAppuntamenti->Modello()->ColoreRiga = [this](int r) {
        return MemTabAppuntamenti->ValoreIn(r, MemTabAppuntamenti->IndiceCampo("NUMERORIGA"))
                       .isNull()
                   ? QColor()
                   : kAssociato;
    };
}

TTerapieFissaAppForm::~TTerapieFissaAppForm()
{
    // Grids and datasets are children of the dialog and get deleted later, by the base class
    // destructor. Detaching the grids while both sides still exist keeps the order of that
    // deletion from mattering.
    for (core::TQorGrid* g : {GridPrestazioni, GridAppuntamenti, GridRiepilogo})
        g->Scollega();
}

TTerapieFissaAppForm* TTerapieFissaAppForm::CreaPerTerapia(QWidget* owner, const QString& id,
                                                           core::TDataModuleKestrumF* dataModule)
{
    // Loading runs before the caller gets the dialog, so the automatic pairs are already in place
    // when exec() shows it.
    auto* f = new TTerapieFissaAppForm(owner, id, dataModule);
    f->Carica();
    return f;
}

// The order of the steps counts: tables are opened and filled, datasets opened, rows paired across
// all professionals, and the filter on one professional set last. Filtering earlier would hide the
// other professionals' rows and slots from the pairing.
void TTerapieFissaAppForm::Carica()
{
    core::TTabXForm* c = dm_ ? dm_->Contesto() : nullptr;
    // Owned by a unique_ptr, so the progress window also goes away if loading ends in an
    // exception.
    std::unique_ptr<ui::Progress> info = ui::showProgress();
    info->setTitle(QStringLiteral("Comunicazione applicazione"));
    info->setText(QStringLiteral("Caricamento anteprima"));
    db::MemTable& righe = MemTabPrestazioni->Tabella();
    db::MemTable& slot = MemTabAppuntamenti->Tabella();
    for (db::MemTable* t : {&righe, &slot, &MemTabRiepilogo->Tabella()})
        t->open();
    // Without a context nothing is loaded; the loops below then run over empty tables and the
    // dialog opens empty.
    if (c) {
        TDatiAppuntamenti dati(*c);
        const QStringList professionisti = dati.ProfessionistiDaPrenotare(id_);
        ComboProfessionista->addItems(professionisti);
        const auto [inizio, fine] = dati.PeriodoPiano(id_);
        for (const QString& p : professionisti) {
            for (const QVariantMap& r : dati.RigheDaPrenotare(id_, p)) {
                righe.append();
                for (const char* campo :
                     {"PRESTAZIONE", "DESCRIZIONE", "DATA", "ORA", "NUMERORIGA"})
                    righe.setValue(QLatin1String(campo), r.value(QLatin1String(campo)));
                // The professional comes from the outer loop, not from the record read, and every
                // row starts as unpaired.
                righe.setValue(QStringLiteral("PROFESSIONISTA"), p);
                righe.setValue(QStringLiteral("ASSOCIA"), QStringLiteral("0"));
            }
            // The rows are already listed at this point; without a valid start and end date there
            // is just no period to look for slots in, so they stay without any.
            if (!inizio.isValid() || !fine.isValid())
                continue;
            for (const QVariantMap& s : dati.SlotLiberi(p, inizio, fine)) {
                slot.append();
                for (const char* campo : {"GIORNO", "DATA", "ORA", "CODICESTANZA", "IDSCHEDA"})
                    slot.setValue(QLatin1String(campo), s.value(QLatin1String(campo)));
                slot.setValue(QStringLiteral("PROFESSIONISTA"), p);
            }
        }
    }
    for (core::TDataSetMemoria* ds : {MemTabPrestazioni, MemTabAppuntamenti, MemTabRiepilogo})
        ds->Apri();

    // Each row takes the first free slot of its professional at its planned date and time; a
    // slot is given once.
    const int cData = MemTabAppuntamenti->IndiceCampo("DATA");
    const int cOra = MemTabAppuntamenti->IndiceCampo("ORA");
    const int cProf = MemTabAppuntamenti->IndiceCampo("PROFESSIONISTA");
    const int cRiga = MemTabAppuntamenti->IndiceCampo("NUMERORIGA");
    // Earlier rows are served first. With two rows of one professional planned for the same day at
    // 09:00 and a single slot then, the first row gets it and the second stays at "0", to be
    // paired by hand.
    for (int r = 0; r < MemTabPrestazioni->NumeroRighe(); ++r) {
        MemTabPrestazioni->VaiARiga(r);
        const QVariant data = MemTabPrestazioni->Valore("DATA");
        const QVariant ora = MemTabPrestazioni->Valore("ORA");
        const QVariant prof = MemTabPrestazioni->Valore("PROFESSIONISTA");
        // A row without a planned date or time has nothing to match on and is left for manual
        // pairing.
        if (data.isNull() || ora.isNull())
            continue;
        for (int s = 0; s < MemTabAppuntamenti->NumeroRighe(); ++s) {
            // Times are compared as text, so "9:00" and "09:00" would not match. The last
            // condition skips slots that an earlier row has taken.
            if (MemTabAppuntamenti->ValoreIn(s, cData) == data &&
                MemTabAppuntamenti->ValoreIn(s, cOra).toString() == ora.toString() &&
                MemTabAppuntamenti->ValoreIn(s, cProf).toString() == prof.toString() &&
                MemTabAppuntamenti->ValoreIn(s, cRiga).isNull()) {
                // Associa pairs the two current rows: the service row was set at the top of the
                // loop, the slot is set here. It sorts the summary alone, so r and s keep pointing
                // at the same records.
                MemTabAppuntamenti->VaiARiga(s);
                Associa();
                break;
            }
        }
    }
    info.reset();
    if (ComboProfessionista->count() > 0)
        ComboProfessionista->setCurrentIndex(0);
    // Applies the first professional's filter, since setting the index from code doesn't trigger
    // the handler.
    ComboProfessionistaSelect();

    using core::TFormatoColonna;
    const core::TColonnaPredefinita giorno{QStringLiteral("GIORNO"), QStringLiteral("GG."), 3};
    const core::TColonnaPredefinita data{QStringLiteral("DATA"), QStringLiteral("Data"), 10,
                                         TFormatoColonna::Data};
    const core::TColonnaPredefinita ora{QStringLiteral("ORA"), QStringLiteral("Ora"), 5,
                                        TFormatoColonna::Ora};
    const core::TColonnaPredefinita stanza{QStringLiteral("CODICESTANZA"), QStringLiteral("ST."),
                                           2, TFormatoColonna::Numero};
    const core::TColonnaPredefinita prestazione{QStringLiteral("PRESTAZIONE"),
                                                QStringLiteral("Prestazione"), 8};
    const core::TColonnaPredefinita descrizione{QStringLiteral("DESCRIZIONE"),
                                                QStringLiteral("Descrizione"), 25};
    const core::TColonnaPredefinita professionista{QStringLiteral("PROFESSIONISTA"),
                                                   QStringLiteral("Profess."), 6};
    GridPrestazioni->ImpostaAspettoPredefinito(
        {prestazione, descrizione, data, ora, professionista});
    GridAppuntamenti->ImpostaAspettoPredefinito({giorno, data, ora, stanza});
    GridRiepilogo->ImpostaAspettoPredefinito(
        {giorno, data, ora, stanza, professionista, prestazione, descrizione});
    // Uses the same user, situation and project numbers as the save in done(), so the position
    // stored at closing is the one found at the next opening.
    if (c)
        core::RipristinaPosizioneForm(this, c->GetNumUser(), kSituazione, kProgetto,
                                      c->IBDatabase1);
}

// Linear search in which the first match wins. When nothing matches, the current row stays where
// it was, so callers that go on to use it have to look at the result.
bool TTerapieFissaAppForm::Trova(core::TDataSetMemoria* tabella, const QString& campo,
                                 const QVariant& valore)
{
    const int c = tabella->IndiceCampo(campo);
    for (int r = 0; r < tabella->NumeroRighe(); ++r)
        if (tabella->ValoreIn(r, c) == valore)
            return tabella->VaiARiga(r);
    return false;
}

void TTerapieFissaAppForm::Ordina()
{
    // New pairs are appended at the end of the summary, so the order by date, time and room has to
    // be restored after each change.
    MemTabRiepilogo->Ordina(
        {QStringLiteral("DATA"), QStringLiteral("ORA"), QStringLiteral("CODICESTANZA")}, false);
}

void TTerapieFissaAppForm::Ridisegna()
{
    // Asks for a repaint of the two lists whose row colours depend on the pairing; the summary has
    // no such colouring.
    GridPrestazioni->viewport()->update();
    GridAppuntamenti->viewport()->update();
}

// Does no checks: both lists must have a current row, and both must be unpaired. For example, row
// 5 joined to a slot at 09:30 in room 2 sets the slot's NUMERORIGA to 5 and the row's ASSOCIA to
// "1", and adds a summary line with 09:30, room 2 and the service of row 5.
bool TTerapieFissaAppForm::Associa()
{
    const QVariant numero = MemTabPrestazioni->Valore("NUMERORIGA");
    ImpostaCorrente(MemTabAppuntamenti, QStringLiteral("NUMERORIGA"), numero);
    ImpostaCorrente(MemTabPrestazioni, QStringLiteral("ASSOCIA"), QStringLiteral("1"));
    db::MemTable& t = MemTabRiepilogo->Tabella();
    t.append();
    // Day and time are the slot's, not the planned ones of the row, since a manual pair may differ
    // from the plan.
    for (const char* c : {"GIORNO", "DATA", "ORA", "CODICESTANZA"})
        t.setValue(QLatin1String(c), MemTabAppuntamenti->Valore(QLatin1String(c)));
    for (const char* c : {"PROFESSIONISTA", "PRESTAZIONE", "DESCRIZIONE", "NUMERORIGA"})
        t.setValue(QLatin1String(c), MemTabPrestazioni->Valore(QLatin1String(c)));
    Ordina();
    Ridisegna();
    return true;
}

// Undoes Associa in all three tables. The current slot must be the one that holds the current row;
// ButtonDissociaClick sees to that before calling.
bool TTerapieFissaAppForm::Dissocia()
{
    const QVariant data = MemTabAppuntamenti->Valore("DATA");
    const QVariant ora = MemTabAppuntamenti->Valore("ORA");
    const QVariant stanza = MemTabAppuntamenti->Valore("CODICESTANZA");
    db::MemTable& t = MemTabRiepilogo->Tabella();
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.valueAt(r, t.columnIndex("DATA")) == data &&
            t.valueAt(r, t.columnIndex("ORA")) == ora &&
            t.valueAt(r, t.columnIndex("CODICESTANZA")) == stanza) {
            // remove() acts on the current record, hence the move to it. The loop stops right
            // after, because the removal shifts the records that follow.
            t.setRecNo(r);
            t.remove();
            break;
        }
    // An empty variant, not 0, marks the slot as free again, because the other methods test this
    // field with isNull().
    ImpostaCorrente(MemTabAppuntamenti, QStringLiteral("NUMERORIGA"), QVariant());
    ImpostaCorrente(MemTabPrestazioni, QStringLiteral("ASSOCIA"), QStringLiteral("0"));
    Ordina();
    Ridisegna();
    return true;
}

bool TTerapieFissaAppForm::CoppiaScelta() const
{
    // Fine() is true when the list offers no current row, as with an empty one. The service row is
    // checked first, so with both lists empty the user sees a single warning.
    if (MemTabPrestazioni->Fine()) {
        ui::prompts().warning(QStringLiteral("Nessuna prestazione selezionata"));
        return false;
    }
    if (MemTabAppuntamenti->Fine()) {
        ui::prompts().warning(QStringLiteral("Nessun appuntamento selezionato"));
        return false;
    }
    return true;
}

// The manual way to pair, for rows that found no slot at their planned time: date and time aren't
// compared. The professional does agree, because both lists are filtered on the same one.
void TTerapieFissaAppForm::ButtonAssociaClick()
{
    if (!CoppiaScelta())
        return;
    // Row and slot are tested separately, as either can be taken while the other is free.
    // Otherwise a row could hold two slots, or a slot lose the row it already has.
    if (MemTabPrestazioni->Valore("ASSOCIA").toString() == QLatin1String("1")) {
        ui::prompts().warning(QStringLiteral("Questa riga prestazione è già associata"));
        return;
    }
    if (!MemTabAppuntamenti->Valore("NUMERORIGA").isNull()) {
        ui::prompts().warning(QStringLiteral("Questo appuntamento è già associato"));
        return;
    }
    Associa();
}

// Starts from the service row; whichever slot is selected is replaced by the row's own.
void TTerapieFissaAppForm::ButtonDissociaClick()
{
    if (!CoppiaScelta())
        return;
    if (MemTabPrestazioni->Valore("ASSOCIA").toString() != QLatin1String("1")) {
        ui::prompts().warning(QStringLiteral("Questa riga prestazione non è associata"));
        return;
    }
    // If row 5 is selected, this moves the slot list to the slot whose NUMERORIGA is 5, as
    // Dissocia expects.
    if (!Trova(MemTabAppuntamenti, QStringLiteral("NUMERORIGA"),
               MemTabPrestazioni->Valore("NUMERORIGA"))) {
        ui::prompts().warning(
            QStringLiteral("Non è possibile risalire all'appuntamento associato"));
        return;
    }
    Dissocia();
}

// Works as a switch on the slot: a free one is paired with the selected service row, a taken one
// is released from its row.
void TTerapieFissaAppForm::GridAppuntamentiDblClick()
{
    if (MemTabAppuntamenti->Fine()) {
        ui::prompts().warning(QStringLiteral("Nessun appuntamento selezionato"));
        return;
    }
    const QVariant numero = MemTabAppuntamenti->Valore("NUMERORIGA");
    if (numero.isNull()) {
        ButtonAssociaClick();
        return;
    }
    // The selected service row may be a different one, so the list first moves to the row this
    // slot belongs to; ButtonDissociaClick starts from there.
    Trova(MemTabPrestazioni, QStringLiteral("NUMERORIGA"), numero);
    ButtonDissociaClick();
}

// Shows one professional's rows and slots at a time, which also keeps manual pairs within that
// professional. The summary isn't filtered and goes on listing the pairs of all of them.
void TTerapieFissaAppForm::ComboProfessionistaSelect()
{
    const QString p = ComboProfessionista->currentText();
    for (core::TDataSetMemoria* ds : {MemTabPrestazioni, MemTabAppuntamenti}) {
        const int c = ds->IndiceCampo("PROFESSIONISTA");
        // Name and column index are captured by value, so the predicate doesn't depend on this
        // function's local variables.
        ds->Filtra([p, c](const std::vector<QVariant>& riga) {
            return riga[static_cast<size_t>(c)].toString() == p;
        });
    }
}

void TTerapieFissaAppForm::ButtonOkClick()
{
    // The filters are lifted first so that the counts cover all professionals, not just the one on
    // show.
    MemTabPrestazioni->Filtra({});
    MemTabAppuntamenti->Filtra({});
    // Looks at the lists, not at the pairs: 4 rows and no slots end as a rejection, while 4 rows
    // and 6 slots without a single pair are accepted and give an empty Prenotazioni.
    if (MemTabPrestazioni->NumeroRighe() > 0 && MemTabAppuntamenti->NumeroRighe() > 0)
        accept();
    else
        reject();
}

// Built from the slots, where a non-null NUMERORIGA means a pair; service rows left unpaired don't
// appear. The tables live as long as the dialog, so this can be called after exec() has returned.
QList<TPrenotazione> TTerapieFissaAppForm::Prenotazioni() const
{
    QList<TPrenotazione> r;
    const db::MemTable& s = MemTabAppuntamenti->Tabella();
    const db::MemTable& p = MemTabPrestazioni->Tabella();
    for (int i = 0; i < s.rowCount(); ++i) {
        const QVariant numero = s.valueAt(i, s.columnIndex("NUMERORIGA"));
        if (numero.isNull())
            continue;
        TPrenotazione b;
        b.numeroRiga = numero.toInt();
        b.data = s.valueAt(i, s.columnIndex("DATA")).toDate();
        b.ora = s.valueAt(i, s.columnIndex("ORA")).toString();
        b.stanza = s.valueAt(i, s.columnIndex("CODICESTANZA")).toString();
        b.idScheda = s.valueAt(i, s.columnIndex("IDSCHEDA")).toLongLong();
        // The slot knows just the row's number, so the service and the professional are looked up
        // in the row table by it.
        for (int j = 0; j < p.rowCount(); ++j)
            if (p.valueAt(j, p.columnIndex("NUMERORIGA")).toInt() == b.numeroRiga) {
                b.prestazione = p.valueAt(j, p.columnIndex("PRESTAZIONE")).toString();
                b.professionista = p.valueAt(j, p.columnIndex("PROFESSIONISTA")).toString();
            }
        r << b;
    }
    return r;
}

bool TTerapieFissaAppForm::FiltroEventi(QObject* o, QEvent* e)
{
    // The event type is tested before the cast, since only key events may be treated as QKeyEvent.
    // Returning true consumes the key release.
    if (o == GridAppuntamenti && e->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
        GridAppuntamentiDblClick();
        return true;
    }
    return false;
}

// accept(), reject() and closeEvent all end here, so the window position is saved however the
// dialog is closed.
void TTerapieFissaAppForm::done(int r)
{
    core::TTabXForm* c = dm_ ? dm_->Contesto() : nullptr;
    if (c && !posizioneSalvata_) {
        // Set before saving, so a further call to done() doesn't save again, even if this save
        // fails.
        posizioneSalvata_ = true;
        core::SalvaPosizioneForm(this, c->GetNumUser(), kSituazione, kProgetto, c->IBDatabase1);
    }
    QDialog::done(r);
}

void TTerapieFissaAppForm::closeEvent(QCloseEvent* e)
{
    // Closing the window from its title bar counts as cancelling: exec() returns Rejected and the
    // caller should not take the pairs.
    done(QDialog::Rejected);
    e->accept();
}

// ---- freeing -----------------------------------------------------------------------------

TTerapieLiberaAppForm::TTerapieLiberaAppForm(QWidget* owner) : core::TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("TerapieLiberaAppForm"));
    setWindowTitle(QStringLiteral("Libera appuntamenti"));
    // Without an owner the dialog keeps the default icon.
    if (owner)
        setWindowIcon(owner->windowIcon());
    auto* l = new QVBoxLayout(this);
    l->addWidget(
        new QLabel(QStringLiteral("Liberare gli appuntamenti collegati al ciclo di cura?"), this));
    auto* gruppo = new QGroupBox(QStringLiteral(" Opzioni "), this);
    auto* g = new QVBoxLayout(gruppo);
    Radio0 = new QRadioButton(QStringLiteral("Libera tutte fisioterapie"), gruppo);
    Radio1 = new QRadioButton(QStringLiteral("Libera tutte visite"), gruppo);
    Radio2 = new QRadioButton(QStringLiteral("Libera tutte fisioterapie e tutte visite"), gruppo);
    RadioOpzioni = new QButtonGroup(this);
    RadioOpzioni->setObjectName(QStringLiteral("RadioOpzioni"));
    int i = 0;
    // The position in this list becomes both the button's id and the end of its object name:
    // Radio1 gets id 1 and "RadioOpzioni1". Opzione returns these ids, so changing the order would
    // change the meaning of the answer.
    for (QRadioButton* r : {Radio0, Radio1, Radio2}) {
        r->setObjectName(QStringLiteral("RadioOpzioni%1").arg(i));
        // The id is given explicitly because QButtonGroup would otherwise assign negative ones of
        // its own.
        RadioOpzioni->addButton(r, i++);
        g->addWidget(r);
    }
    // One option is selected from the start, and an exclusive group can't be cleared by clicking,
    // so Opzione has an answer even if the user touches nothing.
    Radio2->setChecked(true);
    l->addWidget(gruppo);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* basso = new QHBoxLayout;
    basso->addStretch(1);
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    l->addLayout(basso);
    Collega(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    Collega(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TTerapieLiberaAppForm::Opzione() const
{
    // Returns a value after a cancel too, so the result of exec() has to be checked first.
    return RadioOpzioni->checkedId();
}

} // namespace clients
