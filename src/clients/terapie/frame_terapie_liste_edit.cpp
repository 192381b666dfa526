/*
 * Edits the rows of one therapy plan in an in-memory table and moves them to and from the archive
 * through TDatiTerapie. Table signals bring the current row into the controls through MostraRiga,
 * and a finished field goes back through PostaCampo, with mostrando_, postando_ and postaAttiva_
 * keeping the two directions from feeding each other. Lega must come first, then Inizializza, then
 * the loading, saving and generating methods. Generated rows stay in the table until Memorizza
 * writes them, whereas the two syntheses change the stored rows directly under the plan's lock and
 * then reload the table.
 */
#include "clients/terapie/frame_terapie_liste_edit.h"

#include "clients/terapie/dati_terapie.h"
#include "clients/terapie/sel_data2_form.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>

namespace clients {

using core::Collega;

namespace {

QString AccentoAcuto(const QString& s)
{
    return core::ConAccentoAcuto(s);
}

} // namespace

// The order matters twice. The loading and saving loops pair Campi.at(i) with kColonneRighe.at(i),
// so the leading names must stay aligned with that list, and PersonalizzaGridTesto uses a name's
// position here as its model column, so the order must also match the addColumn calls in
// DefinisciCampi.
const QStringList TFrameTerapieListeEdit::Campi{
    QStringLiteral("NumeroRiga"),  QStringLiteral("Data"),
    QStringLiteral("Ora"),         QStringLiteral("Professionista"),
    QStringLiteral("ProfPers"),    QStringLiteral("Prestazione"),
    QStringLiteral("DescrPers"),   QStringLiteral("PrestFis"),
    QStringLiteral("Note"),        QStringLiteral("PC"),
    QStringLiteral("ImportoPers"), QStringLiteral("Age_IDScheda"),
    QStringLiteral("Age_Ora"),     QStringLiteral("Age_CodiceStanza"),
    QStringLiteral("RigaLetta"),   QStringLiteral("DiarioCambiato")};

void TFrameTerapieListeEdit::DefinisciCampi(core::TTabellaLista& t)
{
    using T = db::MemTable::Type;
    db::MemTable& m = t.Tabella();
    m.addColumn(QStringLiteral("NumeroRiga"), T::SmallInt);
    m.addColumn(QStringLiteral("Data"), T::Date);
    // Times as the diary writes them, "hh:mm".
    m.addColumn(QStringLiteral("Ora"), T::String, 5);
    m.addColumn(QStringLiteral("Professionista"), T::String, 10);
    m.addColumn(QStringLiteral("ProfPers"), T::String, 30);
    m.addColumn(QStringLiteral("Prestazione"), T::String, 10);
    m.addColumn(QStringLiteral("DescrPers"), T::String, 50);
    m.addColumn(QStringLiteral("PrestFis"), T::SmallInt);
    m.addColumn(QStringLiteral("Note"), T::String, 15);
    m.addColumn(QStringLiteral("PC"), T::String, 2);
    m.addColumn(QStringLiteral("ImportoPers"), T::Double);
    m.addColumn(QStringLiteral("Age_IDScheda"), T::Integer);
    m.addColumn(QStringLiteral("Age_Ora"), T::String, 5);
    m.addColumn(QStringLiteral("Age_CodiceStanza"), T::String, 20);
    m.addColumn(QStringLiteral("RigaLetta"), T::Integer);
    m.addColumn(QStringLiteral("DiarioCambiato"), T::Boolean);
    // PostaCampo skips these columns, so the controls cannot write them. Code that fills them
    // lifts the protection with ProteggiSolaLettura(false) and must put it back afterwards.
    t.ImpostaSolaLettura({QStringLiteral("NumeroRiga"), QStringLiteral("Age_IDScheda"),
                          QStringLiteral("Age_Ora"), QStringLiteral("Age_CodiceStanza"),
                          QStringLiteral("RigaLetta"), QStringLiteral("DiarioCambiato")});
}

// Creates the controls first, then legami_, then the signal connections. The bindings copy the
// control pointers and the editingFinished loop walks the bindings, so neither step can move ahead
// of the one before it.
TFrameTerapieListeEdit::TFrameTerapieListeEdit(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameTerapieListeEdit1"));
    auto* g = new QGridLayout(this);
    const auto edit = [this](const char* nome, bool soloLettura = false) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(soloLettura);
        return e;
    };
    const auto pulsante = [this](const char* nome, const QString& testo, int tag = 0) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setProperty("Tag", tag);
        return b;
    };
    LabelSolaLettura = new QLabel(this);
    LabelSolaLettura->setObjectName(QStringLiteral("LabelSolaLettura"));
    LabelSolaLettura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    g->addWidget(LabelSolaLettura, 0, 0, 1, 6);

    g->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 1, 0);
    EditCliente = edit("EditCliente", true);
    EditRagSoc = edit("EditRagSoc", true);
    g->addWidget(EditCliente, 1, 1);
    g->addWidget(EditRagSoc, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data / Numero Terapia:"), this), 1, 4);
    EditDataTerapia = edit("EditDataTerapia", true);
    EditNumeroTerapia = edit("EditNumeroTerapia", true);
    auto* dn = new QHBoxLayout;
    dn->addWidget(EditDataTerapia);
    dn->addWidget(EditNumeroTerapia);
    g->addLayout(dn, 1, 5);

    // Caption buttons that only move the focus keep Tag 1: a read-only list leaves them on.
    ButtonNumeroRiga = pulsante("ButtonNumeroRiga", QStringLiteral("NRiga"), 1);
    EditNumeroRiga = edit("EditNumeroRiga", true);
    ButtonData = pulsante("ButtonData", QStringLiteral("Data"), 1);
    EditData = new core::TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    ButtonOra = pulsante("ButtonOra", QStringLiteral("Ora"), 1);
    EditOra = edit("EditOra");
    ButtonNote = pulsante("ButtonNote", QStringLiteral("Note"), 1);
    EditNote = edit("EditNote");
    ButtonProfessionista = pulsante("ButtonProfessionista", QStringLiteral("P&rofessionista"));
    EditProfessionista = edit("EditProfessionista");
    ButtonProfPers = pulsante("ButtonProfPers", QStringLiteral("Descrizione Professionista"), 1);
    EditProfPers = edit("EditProfPers");
    EditDescrProfessionista = edit("EditDescrProfessionista", true);
    ButtonPrestazione = pulsante("ButtonPrestazione", QStringLiteral("&Prestazione"));
    EditCodicePrestazione = edit("EditCodicePrestazione");
    ButtonDescrPers = pulsante("ButtonDescrPers", QStringLiteral("Descrizione Prestazione"), 1);
    EditDescrPers = edit("EditDescrPers");
    EditDescrizione1 = edit("EditDescrizione1", true);
    EditDescrizione2 = edit("EditDescrizione2", true);
    ButtonPC = pulsante("ButtonPC", QStringLiteral("PC"), 1);
    EditPC = edit("EditPC");
    ButtonImportoPers = pulsante("ButtonImportoPers", QStringLiteral("Importo Pers."), 1);
    EditImportoPers = edit("EditImportoPers");
    CheckPrestFis = new QCheckBox(QStringLiteral("Prest. Fis."), this);
    CheckPrestFis->setObjectName(QStringLiteral("CheckPrestFis"));

    int r = 2;
    // Places a caption button and its field on grid row r and moves on, so the order of the calls
    // is the order on screen. A field alone spans columns 1 to 5; with a companion it takes 1 and
    // 2 and the companion takes 3 to 5. Starting from r = 2, the ten calls fill rows 2 to 11, the
    // check box takes 12 and the generation buttons 13.
    const auto riga = [&](QPushButton* b, QWidget* w, QWidget* w2 = nullptr) {
        g->addWidget(b, r, 0);
        g->addWidget(w, r, 1, 1, w2 ? 2 : 5);
        if (w2)
            g->addWidget(w2, r, 3, 1, 3);
        ++r;
    };
    riga(ButtonNumeroRiga, EditNumeroRiga);
    riga(ButtonData, EditData);
    riga(ButtonOra, EditOra);
    riga(ButtonNote, EditNote);
    riga(ButtonProfessionista, EditProfessionista, EditDescrProfessionista);
    riga(ButtonProfPers, EditProfPers);
    riga(ButtonPrestazione, EditCodicePrestazione, EditDescrizione1);
    riga(ButtonDescrPers, EditDescrPers, EditDescrizione2);
    riga(ButtonPC, EditPC);
    riga(ButtonImportoPers, EditImportoPers);
    g->addWidget(CheckPrestFis, r++, 1);
    ButtonGeneraTerapie = pulsante("ButtonGeneraTerapie", QStringLiteral("Gen. List. &Terapie"));
    ButtonGeneraVisite =
        pulsante("ButtonGeneraVisite", QStringLiteral("Gen. List. Altre &visite"));
    ButtonFissaAppuntamenti =
        pulsante("ButtonFissaAppuntamenti", QStringLiteral("Fissa appuntamenti"));
    auto* generazione = new QHBoxLayout;
    generazione->addWidget(ButtonGeneraTerapie);
    generazione->addWidget(ButtonGeneraVisite);
    generazione->addWidget(ButtonFissaAppuntamenti);
    generazione->addStretch(1);
    g->addLayout(generazione, r, 0, 1, 6);

    // Tab order: date, time, note, professional (not a tab stop), its text, service, its text,
    // PC, amount, check box.
    EditProfessionista->setFocusPolicy(Qt::ClickFocus);
    QWidget* ordine[] = {
        EditData,      EditOra, EditNote,        EditProfPers, EditCodicePrestazione,
        EditDescrPers, EditPC,  EditImportoPers, CheckPrestFis};
    for (size_t i = 1; i < std::size(ordine); ++i)
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);

    // Each pair ties a control to the column it shows and writes. Posta walks the pairs in this
    // order, so it also decides which unreadable field is reported first. CheckPrestFis is not a
    // line edit and is therefore handled apart, in its click handler and in MostraRiga.
    legami_ = {{EditNumeroRiga, QStringLiteral("NumeroRiga")},
               {EditData, QStringLiteral("Data")},
               {EditOra, QStringLiteral("Ora")},
               {EditNote, QStringLiteral("Note")},
               {EditProfessionista, QStringLiteral("Professionista")},
               {EditProfPers, QStringLiteral("ProfPers")},
               {EditCodicePrestazione, QStringLiteral("Prestazione")},
               {EditDescrPers, QStringLiteral("DescrPers")},
               {EditPC, QStringLiteral("PC")},
               {EditImportoPers, QStringLiteral("ImportoPers")}};

    // Every text change restarts the single-shot timer, so a lookup runs once typing pauses rather
    // than at each key: changes at 0, 150 and 300 ms give a single lookup at about 700 ms.
    TimerProfessionista.setInterval(400);
    TimerProfessionista.setSingleShot(true);
    TimerPrestazione.setInterval(400);
    TimerPrestazione.setSingleShot(true);
    Collega(&TimerProfessionista, &QTimer::timeout, this,
            &TFrameTerapieListeEdit::TimerProfessionistaTimer);
    Collega(&TimerPrestazione, &QTimer::timeout, this,
            &TFrameTerapieListeEdit::TimerPrestazioneTimer);
    // textChanged is also emitted when MostraRiga calls setText, so moving to a row with another
    // code refreshes the descriptions just as typing does.
    Collega(EditProfessionista, &QLineEdit::textChanged, this,
            &TFrameTerapieListeEdit::EditProfessionistaChange);
    Collega(EditCodicePrestazione, &QLineEdit::textChanged, this,
            &TFrameTerapieListeEdit::EditCodicePrestazioneChange);
    Collega(ButtonData, &QPushButton::clicked, this, &TFrameTerapieListeEdit::ButtonDataClick);
    Collega(ButtonOra, &QPushButton::clicked, this, &TFrameTerapieListeEdit::ButtonOraClick);
    Collega(ButtonNote, &QPushButton::clicked, this, &TFrameTerapieListeEdit::ButtonNoteClick);
    Collega(ButtonPC, &QPushButton::clicked, this, &TFrameTerapieListeEdit::ButtonPCClick);
    Collega(ButtonImportoPers, &QPushButton::clicked, this,
            &TFrameTerapieListeEdit::ButtonImportoPersClick);
    Collega(ButtonProfessionista, &QPushButton::clicked, this,
            &TFrameTerapieListeEdit::ButtonProfessionistaClick);
    Collega(ButtonPrestazione, &QPushButton::clicked, this,
            &TFrameTerapieListeEdit::ButtonPrestazioneClick);
    // Writing on editingFinished means a column is set when the field is left or Enter is pressed,
    // not while its text is still half typed. Each handler holds its own copy of the binding and
    // so does not depend on the storage of legami_.
    for (const Legame& l : legami_)
        Collega(l.edit, &QLineEdit::editingFinished, this, [this, l] {
            if (!mostrando_)
                PostaCampo(l);
        });
    // A typed point is the decimal comma.
    core::VirgolaDecimale(EditImportoPers);
    // clicked is emitted for the user's action but not for setChecked, so MostraRiga can update
    // the box without the value being written back. Switching to toggled would lose that
    // separation.
    Collega(CheckPrestFis, &QCheckBox::clicked, this, [this](bool spunta) {
        if (tab_ && !tab_->Fine())
            tab_->Imposta(QStringLiteral("PrestFis"), spunta ? 1 : 0);
    });
}

// Defaulted here, where TDatiTerapie is a complete type, because the unique_ptr in dati_ needs
// that to delete it.
TFrameTerapieListeEdit::~TFrameTerapieListeEdit() = default;

// Connects the frame to the list's table. The table and the flags must not be null, because they
// are used without a check here or in later methods. The Posta hook lets the table have the
// controls written to the current row, and the signals redraw the controls when the current row or
// the set of rows changes.
void TFrameTerapieListeEdit::Lega(core::TTabXForm* contesto, core::TDataModuleKestrumF* dm,
                                  core::TTabellaLista* tabella, core::TFlagLista* flag)
{
    ctx_ = contesto;
    dm_ = dm;
    tab_ = tabella;
    flag_ = flag;
    tab_->Posta = [this] { Posta(); };
    Collega(tab_, &core::TDataSet::CorrenteCambiata, this, [this] { MostraRiga(); });
    Collega(tab_, &core::TDataSet::RigheCambiate, this, [this] { MostraRiga(); });
    // Redraws when the changed range covers the current row: with row 4 current, a change to rows
    // 2 to 5 redraws and one to rows 5 to 7 does not. During PostaCampo the redraw is suppressed,
    // since it would replace text typed in other fields and not posted yet.
    Collega(tab_, &core::TDataSet::RigheModificate, this, [this](int prima, int ultima) {
        if (!postando_ && tab_->RigaCorrente() >= prima && tab_->RigaCorrente() <= ultima)
            MostraRiga();
    });
}

// Without a context dati_ is not created, and the loading, saving, generating and code lookup
// methods dereference it directly. Lega must therefore have supplied a context before this is
// called.
void TFrameTerapieListeEdit::Inizializza()
{
    if (ctx_)
        dati_ = std::make_unique<TDatiTerapie>(*ctx_);
}

// Gives the text a control shows for a value, with null shown as empty. PostaCampo compares the
// control against this same text to detect an edit, so a change of format here also changes what
// counts as edited.
QString TFrameTerapieListeEdit::TestoValore(const QString& campo, const QVariant& v)
{
    if (v.isNull())
        return {};
    if (campo == QLatin1String("Data"))
        return core::TestoData(v.toDate());
    if (campo == QLatin1String("ImportoPers"))
        return core::TestoNumeroDigitabile(v.toDouble());
    return v.toString();
}

QString TFrameTerapieListeEdit::TestoCampo(const QString& campo) const
{
    return TestoValore(campo, tab_->Valore(campo));
}

// The reverse of TestoValore: turns typed text into the value to store. An empty date, time or
// amount returns null with ok still true, so clearing the field clears the column; unreadable text
// warns and sets ok to false. Callers must therefore test ok and not the returned value. A time is
// stored as "hh:mm", which fits the five characters of its column, and other columns take the text
// as typed.
QVariant TFrameTerapieListeEdit::LeggiValore(const QString& campo, const QString& testo,
                                             bool& ok) const
{
    ok = true;
    if (campo == QLatin1String("Data")) {
        const core::DataLetta d = core::LeggiData(testo);
        if (d.ok())
            return d.data;
        if (d.esito != core::EsitoLettura::Vuota) {
            ui::prompts().warning(core::MessaggioData(testo, d.esito));
            ok = false;
        }
        return {};
    }
    if (campo == QLatin1String("Ora")) {
        const core::OraLetta o = core::LeggiOra(testo);
        if (o.ok())
            return o.ora.toString(QStringLiteral("hh:mm"));
        if (o.esito != core::EsitoLettura::Vuota) {
            ui::prompts().warning(core::MessaggioOra(testo, o.esito));
            ok = false;
        }
        return {};
    }
    if (campo == QLatin1String("ImportoPers")) {
        if (testo.trimmed().isEmpty())
            return {};
        const core::TNumeroDigitato n = core::LeggiImporto(testo);
        if (!n.Valido) {
            ui::prompts().warning(n.Errore);
            ok = false;
            return {};
        }
        return n.Valore;
    }
    return testo;
}

// Fills the controls from the current row, or empties them when there is none. mostrando_ stays up
// meanwhile, so that Posta and the editingFinished handlers do not write half-filled controls back
// to the row.
void TFrameTerapieListeEdit::MostraRiga()
{
    if (!tab_)
        return;
    mostrando_ = true;
    const bool riga = !tab_->Fine();
    for (const Legame& l : legami_) {
        const QString t = riga ? TestoCampo(l.campo) : QString();
        // Setting a text only when it differs keeps an unchanged code from emitting textChanged,
        // which would clear its description and start another lookup.
        if (l.edit->text() != t)
            l.edit->setText(t);
    }
    CheckPrestFis->setChecked(riga && tab_->Valore(QStringLiteral("PrestFis")).toInt() == 1);
    mostrando_ = false;
}

// Writes one control to its column. True also covers the cases with nothing to do: no current row,
// a read-only list, a read-only column or an unchanged text. False means just that the text was
// refused, after LeggiValore has warned and MostraRiga has put the stored row back in the
// controls.
bool TFrameTerapieListeEdit::PostaCampo(const Legame& l)
{
    if (!tab_ || tab_->Fine() || solaLettura_ || tab_->CampoSolaLettura(l.campo))
        return true;
    const QString testo = l.edit->text();
    if (testo == TestoCampo(l.campo))
        return true;
    bool ok = true;
    const QVariant v = LeggiValore(l.campo, testo, ok);
    if (!ok) {
        MostraRiga();
        return false;
    }
    // The other fields keep what is typed in them until they are posted too.
    postando_ = true;
    tab_->Imposta(l.campo, v);
    postando_ = false;
    return true;
}

// Writes the bound controls to the current row and stops at the first refusal, so the user gets
// one warning at a time. postaAttiva_ is down while rows are loaded or generated; otherwise the
// text left in the controls could be posted into a row that is just being filled.
void TFrameTerapieListeEdit::Posta()
{
    if (mostrando_ || !postaAttiva_)
        return;
    for (const Legame& l : legami_)
        if (!PostaCampo(l))
            break;
}

// Looks for the highest number rather than counting rows, so gaps or another sort order do not
// matter. An empty list gives 0, which makes the first row added by NuovaRiga number 1.
int TFrameTerapieListeEdit::MassimoNumeroRiga() const
{
    const int c = tab_->IndiceCampo(QStringLiteral("NumeroRiga"));
    int massimo = 0;
    for (int r = 0; r < tab_->NumeroRighe(); ++r)
        massimo = std::max(massimo, tab_->ValoreIn(r, c).toInt());
    return massimo;
}

void TFrameTerapieListeEdit::Rinumera(int da, int passo)
{
    core::RinumeraRighe(*tab_, QStringLiteral("NumeroRiga"), da, passo);
}

// Adds a row at the end with the next free number. What is typed in the controls belongs to the
// row being left, so it is posted before Aggiungi makes another row current. The list is marked as
// changed only when the row was really added.
void TFrameTerapieListeEdit::NuovaRiga()
{
    core::TConFlag inserimento(flag_->Inserimento);
    tab_->PostaModifiche();
    tab_->DisabilitaControlli();
    const int numero = MassimoNumeroRiga() + 1;
    tab_->AbilitaControlli();
    if (!tab_->Aggiungi())
        return;
    tab_->ProteggiSolaLettura(false);
    tab_->Imposta(QStringLiteral("NumeroRiga"), numero);
    tab_->Imposta(QStringLiteral("PrestFis"), 0);
    tab_->ProteggiSolaLettura(true);
    flag_->Modificata = true;
}

// Inserts a row in front of the current one. With rows 1, 2, 3 and the cursor on 2, the numbers
// from 2 up move to 3 and 4, the new row takes 2 and the sort brings it into the gap. The number
// is read before Rinumera and Aggiungi because the first changes it and the second changes the
// current row. An empty list starts from 1.
void TFrameTerapieListeEdit::InserimentoRiga()
{
    core::TConFlag inserimento(flag_->Inserimento);
    tab_->PostaModifiche();
    const int numero = tab_->Fine() ? 1 : tab_->Valore(QStringLiteral("NumeroRiga")).toInt();
    Rinumera(numero, 1);
    if (!tab_->Aggiungi())
        return;
    tab_->ProteggiSolaLettura(false);
    tab_->Imposta(QStringLiteral("NumeroRiga"), numero);
    tab_->Imposta(QStringLiteral("PrestFis"), 0);
    tab_->ProteggiSolaLettura(true);
    tab_->OrdinaPer(QStringLiteral("NumeroRiga"));
    flag_->Modificata = true;
}

// Deletes the current row and closes the gap: removing 2 from 1, 2, 3 turns row 3 into 2. The
// number is read first because the row is gone after Elimina. RigaLetta is left alone in the
// remaining rows, so they still carry the number they are stored under.
void TFrameTerapieListeEdit::EliminaRiga()
{
    core::TConFlag eliminazione(flag_->Eliminazione);
    tab_->PostaModifiche();
    if (tab_->Fine())
        return;
    const int numero = tab_->Valore(QStringLiteral("NumeroRiga")).toInt();
    if (!tab_->Elimina())
        return;
    Rinumera(numero + 1, -1);
    flag_->Modificata = true;
}

// Replaces the table with the stored rows of the plan and fills the heading fields. Posting goes
// off before the table is emptied, because the controls still hold a row of the previous content,
// and comes back on once the cursor is on the first row. MostraRiga then brings the controls into
// line.
void TFrameTerapieListeEdit::CaricaLista(const QString& id)
{
    postaAttiva_ = false;
    tab_->Svuota();
    const TTestataTerapia t = dati_->LeggiTestata(id);
    EditCliente->setText(t.cliente);
    EditRagSoc->setText(t.ragSoc);
    EditDataTerapia->setText(core::TestoData(t.data));
    EditNumeroTerapia->setText(t.numero);
    const QList<QVariantMap> righe = dati_->LeggiRighe(id);
    tab_->DisabilitaControlli();
    tab_->ProteggiSolaLettura(false);
    for (const QVariantMap& r : righe) {
        if (!tab_->Aggiungi())
            break;
        for (int i = 0; i < kColonneRighe.size(); ++i)
            tab_->Imposta(Campi.at(i), r.value(kColonneRighe.at(i)));
        // Follows the generic copy so that its result stands: a stored 1 stays 1, and null or
        // another number becomes 0, the two values the check box and the synthesis checks work
        // with.
        tab_->Imposta(QStringLiteral("PrestFis"),
                      r.value(QStringLiteral("PRESTFIS")).toInt() == 1 ? 1 : 0);
        // Remembers the number the row has in the archive. NumeroRiga may change through inserts
        // and deletions, while this one stays as read until the next successful save.
        tab_->Imposta(QStringLiteral("RigaLetta"), r.value(QStringLiteral("NUMERORIGA")));
        tab_->Imposta(QStringLiteral("DiarioCambiato"), false);
    }
    tab_->ProteggiSolaLettura(true);
    tab_->VaiARiga(0);
    tab_->AbilitaControlli();
    postaAttiva_ = true;
    MostraRiga();
}

// Posts the pending text, gathers the rows and writes them under the plan's lock. On failure it
// shows an error and returns false with the table's markers untouched, so the edited rows are
// still there for another attempt.
bool TFrameTerapieListeEdit::Memorizza(const QString& id)
{
    tab_->PostaModifiche();
    QList<TRigaTerapia> righe;
    for (int r = 0; r < tab_->NumeroRighe(); ++r) {
        TRigaTerapia riga;
        for (int i = 0; i < kColonneRighe.size(); ++i)
            riga.valori.insert(kColonneRighe.at(i),
                               tab_->ValoreIn(r, tab_->IndiceCampo(Campi.at(i))));
        // Tells ScriviRighe which stored row this one comes from. A row read as 5 and renumbered 4
        // after a deletion above it is passed with number 4 and origin 5; a row added since the
        // last load or save has a null RigaLetta, which converts to 0.
        riga.origine = tab_->ValoreIn(r, tab_->IndiceCampo(QStringLiteral("RigaLetta"))).toInt();
        riga.diarioCambiato =
            tab_->ValoreIn(r, tab_->IndiceCampo(QStringLiteral("DiarioCambiato"))).toBool();
        righe << riga;
    }
    // Writing needs the transaction that holds the plan's lock, and it must still be active. A
    // missing lock throws into the same catch as a failed write, so both end with the same message
    // and false. No commit is made here.
    db::Transaction* blocco = dm_ ? dm_->TransactionLockTerapie() : nullptr;
    try {
        if (!blocco || !blocco->active())
            throw db::Error(QStringLiteral("la lista non è bloccata"));
        setEnabled(false);
        dati_->ScriviRighe(*blocco, id, righe);
        setEnabled(true);
    } catch (const db::Error&) {
        setEnabled(true);
        ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio del testo"));
        return false;
    }
    // The rows are stored as numbered now, with the slots written.
    postaAttiva_ = false;
    tab_->DisabilitaControlli();
    tab_->ProteggiSolaLettura(false);
    for (int r = 0; r < tab_->NumeroRighe(); ++r) {
        // Brings the origin up to date: the row saved as 4 with origin 5 now has 4 in both. If
        // this were left out, the next save would refer to numbers the archive no longer uses.
        // Clearing DiarioCambiato likewise keeps the next save from reporting the slot as changed
        // again.
        tab_->Imposta(r, QStringLiteral("RigaLetta"),
                      tab_->ValoreIn(r, tab_->IndiceCampo(QStringLiteral("NumeroRiga"))));
        tab_->Imposta(r, QStringLiteral("DiarioCambiato"), false);
    }
    tab_->ProteggiSolaLettura(true);
    tab_->AbilitaControlli();
    postaAttiva_ = true;
    return true;
}

bool TFrameTerapieListeEdit::GeneraTerapie(const QString& cliente, const QString& soloEseguito,
                                           const QDate& inizio, const QDate& fine)
{
    return Genera(true, cliente, soloEseguito, inizio, fine);
}

bool TFrameTerapieListeEdit::GeneraVisite(const QString& cliente, const QString& soloEseguito,
                                          const QDate& inizio, const QDate& fine)
{
    return Genera(false, cliente, soloEseguito, inizio, fine);
}

// Appends one row for each of the client's diary appointments that the list does not name yet, for
// physiotherapy or for other visits according to the first argument. The rows are not written to
// the archive here. The result is true even when nothing was added.
bool TFrameTerapieListeEdit::Genera(bool fisioterapia, const QString& cliente,
                                    const QString& soloEseguito, const QDate& inizio,
                                    const QDate& fine)
{
    const QList<TAppuntamentoDiario> appuntamenti = dati_->AppuntamentiCliente(
        cliente, fisioterapia, soloEseguito == QLatin1String("1"), inizio, fine);
    // Has to come before postaAttiva_ goes down: after that, the PostaModifiche inside NuovaRiga
    // can no longer save the text typed in the controls.
    tab_->PostaModifiche();
    // The slots the list names already: a second generation over the same days adds nothing
    // twice.
    const auto chiaveSlot = [](const QVariant& scheda, const QVariant& ora,
                               const QVariant& stanza) {
        // Card, time and room identify a slot, for example "12|09:00|A1". The bars keep the parts
        // apart, so that different values cannot run together into the same key.
        return scheda.toString() + QLatin1Char('|') + ora.toString() + QLatin1Char('|') +
               stanza.toString();
    };
    QSet<QString> presenti;
    const int cScheda = tab_->IndiceCampo(QStringLiteral("Age_IDScheda"));
    const int cOra = tab_->IndiceCampo(QStringLiteral("Age_Ora"));
    const int cStanza = tab_->IndiceCampo(QStringLiteral("Age_CodiceStanza"));
    // Rows without a card are not tied to a slot, such as those typed by hand or detached by
    // ScollegaDiarioRigaCorrente. They do not take part in the comparison, even if their date and
    // time equal an appointment's.
    for (int r = 0; r < tab_->NumeroRighe(); ++r)
        if (!tab_->ValoreIn(r, cScheda).isNull())
            presenti.insert(chiaveSlot(tab_->ValoreIn(r, cScheda), tab_->ValoreIn(r, cOra),
                                       tab_->ValoreIn(r, cStanza)));
    postaAttiva_ = false;
    for (const TAppuntamentoDiario& a : appuntamenti) {
        const QString chiave =
            chiaveSlot(a.value(QStringLiteral("IDSCHEDA")), a.value(QStringLiteral("ORA")),
                       a.value(QStringLiteral("CODICESTANZA")));
        if (presenti.contains(chiave))
            continue;
        // New keys are added as well, so a slot that occurs twice in the query result still gives
        // one row.
        presenti.insert(chiave);
        // NuovaRiga turns the column protection back on before it returns, so the protection must
        // be lifted after this call for the Age_ columns to be filled.
        NuovaRiga();
        tab_->ProteggiSolaLettura(false);
        // Keeps a null column null; a plain toString would turn it into an empty text.
        const auto testo = [&a](const char* colonna) {
            const QVariant v = a.value(QLatin1String(colonna));
            return v.isNull() ? QVariant() : QVariant(v.toString());
        };
        tab_->Imposta(QStringLiteral("Data"), a.value(QStringLiteral("DATA")));
        tab_->Imposta(QStringLiteral("Ora"), testo("ORA"));
        tab_->Imposta(QStringLiteral("Prestazione"), testo("CODICEPRESTAZIONE"));
        tab_->Imposta(QStringLiteral("DescrPers"), testo("DESCRPREST"));
        tab_->Imposta(QStringLiteral("Professionista"), testo("CODICEPROFESSIONISTA"));
        tab_->Imposta(QStringLiteral("ProfPers"), testo("DESCRPROF"));
        tab_->Imposta(QStringLiteral("PC"), testo("TIPOPRESTAZIONE"));
        const QVariant prezzo = a.value(QStringLiteral("PREZZOUNITARIO"));
        tab_->Imposta(QStringLiteral("ImportoPers"),
                      prezzo.isNull() ? QVariant() : QVariant(prezzo.toDouble()));
        // Replaces the 0 set by NuovaRiga. Physiotherapy rows need the 1 to be accepted later as
        // the model row of a synthesis.
        tab_->Imposta(QStringLiteral("PrestFis"), fisioterapia ? 1 : 0);
        tab_->Imposta(QStringLiteral("Age_IDScheda"), a.value(QStringLiteral("IDSCHEDA")));
        tab_->Imposta(QStringLiteral("Age_Ora"), testo("ORA"));
        tab_->Imposta(QStringLiteral("Age_CodiceStanza"), testo("CODICESTANZA"));
        // Marks the link to the diary slot as new, which Memorizza passes on to ScriviRighe as
        // diarioCambiato.
        tab_->Imposta(QStringLiteral("DiarioCambiato"), true);
        tab_->ProteggiSolaLettura(true);
    }
    postaAttiva_ = true;
    MostraRiga();
    return true;
}

// Reloads the plan after a synthesis and numbers the rows from 1 in the order they are read. If
// the archive holds 1, 3 and 4, they show as 1, 2 and 3 while RigaLetta keeps 1, 3 and 4, so the
// next save can still match them. With tenuta 3 the cursor lands on index 1, the second row; if
// that number is not found it stays on the first.
void TFrameTerapieListeEdit::RicaricaRinumerando(const QString& id, int tenuta)
{
    postaAttiva_ = false;
    int cursore = 0;
    {
        core::TConFlag inserimento(flag_->Inserimento);
        tab_->Svuota();
        const QList<QVariantMap> righe = dati_->LeggiRighe(id);
        tab_->DisabilitaControlli();
        tab_->ProteggiSolaLettura(false);
        int numero = 0;
        for (const QVariantMap& r : righe) {
            if (!tab_->Aggiungi())
                break;
            ++numero;
            for (int i = 0; i < kColonneRighe.size(); ++i)
                tab_->Imposta(Campi.at(i), r.value(kColonneRighe.at(i)));
            tab_->Imposta(QStringLiteral("NumeroRiga"), numero);
            tab_->Imposta(QStringLiteral("PrestFis"),
                          r.value(QStringLiteral("PRESTFIS")).toInt() == 1 ? 1 : 0);
            const int letta = r.value(QStringLiteral("NUMERORIGA")).toInt();
            tab_->Imposta(QStringLiteral("RigaLetta"), letta);
            tab_->Imposta(QStringLiteral("DiarioCambiato"), false);
            if (letta == tenuta)
                cursore = numero - 1;
        }
        tab_->ProteggiSolaLettura(true);
        tab_->VaiARiga(cursore);
        tab_->AbilitaControlli();
    }
    postaAttiva_ = true;
    MostraRiga();
}

namespace {

// The checks on the model row of a synthesis, in the given order; each refusal warns.
bool ControllaModello(const core::TTabellaLista& tab, bool dataPrima)
{
    if (tab.Fine()) {
        ui::prompts().warning(QStringLiteral("Nessuna riga presente"));
        return false;
    }
    if (tab.Valore(QStringLiteral("PrestFis")).toInt() != 1) {
        ui::prompts().warning(QStringLiteral("Selezionare una prestazione di fisioterapia"));
        return false;
    }
    const auto data = [&tab] {
        if (!tab.Valore(QStringLiteral("Data")).isNull())
            return true;
        ui::prompts().warning(
            QStringLiteral("Selezionare una prestazione di fisioterapia con data"));
        return false;
    };
    const auto professionista = [&tab] {
        if (!tab.Valore(QStringLiteral("Professionista")).toString().isEmpty())
            return true;
        ui::prompts().warning(
            QStringLiteral("Selezionare una prestazione di fisioterapia con professionista"));
        return false;
    };
    // The lambdas run only when reached, and && stops at the first refusal, so one warning
    // appears. For a row lacking both values, dataPrima true reports the date and false reports
    // the professional.
    return dataPrima ? data() && professionista() : professionista() && data();
}

// Whatever happens to a synthesis, the list counts as changed afterwards.
auto ListaCambiataAllaFine(core::TFlagLista* f)
{
    // The caller must keep the returned guard in a named variable, because a discarded one would
    // act immediately. It then runs on every way out of the synthesis, including refusals and a
    // cancelled prompt, and after any reload.
    return qScopeGuard([f] {
        f->Modificata = true;
        f->Inserimento = false;
    });
}

// The model row of a synthesis and the plan's lock it is written under.
struct ModelloSintesi
{
    QDate data;
    QString professionista;
    // The number the row is stored under, taken from RigaLetta and not from NumeroRiga; 0 for a
    // row that has not been saved. The members are filled and unpacked by position, so reordering
    // them means changing LeggiModello and both structured bindings.
    int riga = 0;
    db::Transaction* blocco = nullptr;
};

// No lock when a check on the row refused it or the lock is not held.
ModelloSintesi LeggiModello(const core::TTabellaLista& tab, core::TDataModuleKestrumF* dm,
                            bool dataPrima)
{
    if (!ControllaModello(tab, dataPrima))
        return {};
    db::Transaction* blocco = dm ? dm->TransactionLockTerapie() : nullptr;
    return {tab.Valore(QStringLiteral("Data")).toDate(),
            tab.Valore(QStringLiteral("Professionista")).toString(),
            tab.Valore(QStringLiteral("RigaLetta")).toInt(),
            blocco && blocco->active() ? blocco : nullptr};
}

} // namespace

// Merges the physiotherapy rows of one day and one professional into a group, with the current row
// as the one to keep. Counting and merging work on the stored rows through the lock's transaction,
// so the table shows the result only after RicaricaRinumerando. If the merge fails, the table is
// not reloaded.
bool TFrameTerapieListeEdit::SintesiFisioTerapia(const QString& id)
{
    tab_->PostaModifiche();
    const auto fine = ListaCambiataAllaFine(flag_);
    const auto [data, professionista, tenuta, blocco] = LeggiModello(*tab_, dm_, true);
    if (!blocco)
        return false;
    // The kept row must exist in the archive, hence a number above 0, and at least two stored rows
    // are needed: with a count of 1 there is nothing to merge.
    if (tenuta <= 0 || dati_->ContaFisioterapie(*blocco, id, data, professionista) < 2) {
        ui::prompts().warning(
            QStringLiteral("Nella data indicata non ci sono prestazioni di "
                           "fisioterapia da sintetizzare per il professionista ") +
            professionista);
        return false;
    }
    // The current description is offered as the group's name. Cancelling the prompt leaves before
    // anything is written.
    QString gruppo = tab_->Valore(QStringLiteral("DescrPers")).toString();
    if (!ui::prompts().input(QStringLiteral("Sintesi fisioterapie"),
                             QStringLiteral("indicare il nome del raggruppamento:"), gruppo))
        return false;
    try {
        dati_->SintetizzaGiorno(*blocco, id, data, professionista, tenuta, gruppo);
    } catch (const db::Error&) {
        ui::prompts().error(QStringLiteral("Errore interno durante la sintesi"));
        return false;
    }
    RicaricaRinumerando(id, tenuta);
    return true;
}

// Applies the day synthesis idea to a range of dates, using the current row as the pattern for the
// professional's text, description and amount. It asks for the opposite of SintesiFisioTerapia:
// there the day must have at least two rows, here the model's day may not have more than one.
bool TFrameTerapieListeEdit::SintesiFisioTerapieRange(const QString& id)
{
    tab_->PostaModifiche();
    const auto fine = ListaCambiataAllaFine(flag_);
    const auto [data, professionista, modello, blocco] = LeggiModello(*tab_, dm_, false);
    if (!blocco)
        return false;
    if (dati_->ContaFisioterapie(*blocco, id, data, professionista) > 1) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: per avviare la procedura di sintesi da data a data è necessario "
            "posizionarsi su una riga di fisioterapia che sia l'unica presente in quella data "
            "(riga eventualmente prodotta da una sintesi precedente)"));
        return false;
    }
    TSelData2Form intervallo(this);
    // Both ends start at the model row's date, so accepting the dialog unchanged selects that
    // single day.
    intervallo.EditGiornoInizio->setDate(data);
    intervallo.EditGiornoFine->setDate(data);
    if (intervallo.exec() != QDialog::Accepted)
        return false;
    const QDate inizio = intervallo.EditGiornoInizio->date();
    const QDate fine2 = intervallo.EditGiornoFine->date();
    // These values are taken while the model row is still current; the reload at the end empties
    // the table.
    const QVariant descrPers = tab_->Valore(QStringLiteral("DescrPers"));
    const QVariant profPers = tab_->Valore(QStringLiteral("ProfPers"));
    const QVariant importo = tab_->Valore(QStringLiteral("ImportoPers"));
    if (dati_->GiorniDaSintetizzare(*blocco, id, professionista, inizio, fine2) == 0) {
        ui::prompts().warning(
            QStringLiteral("nel range selezionato non ci sono prestazioni di "
                           "fisioterapia da sintetizzare per il professionista ") +
            professionista);
        return false;
    }
    try {
        dati_->SintetizzaIntervallo(*blocco, id, professionista, inizio, fine2, profPers,
                                    descrPers, importo);
    } catch (const db::Error&) {
        ui::prompts().error(QStringLiteral("Errore interno durante la sintesi"));
        return false;
    }
    RicaricaRinumerando(id, modello);
    return true;
}

// Clears the current row's reference to its diary slot in the table alone. The changed flag is
// saved and restored, so earlier edits still count as unsaved while the detachment by itself does
// not. Once the reference is gone, Genera no longer finds the slot in the list and can add it
// again.
void TFrameTerapieListeEdit::ScollegaDiarioRigaCorrente()
{
    if (tab_->Fine())
        return;
    // The archive already holds the row so: nothing is left to save for it.
    const bool modificata = flag_->Modificata;
    tab_->ProteggiSolaLettura(false);
    for (const char* c : {"Age_IDScheda", "Age_Ora", "Age_CodiceStanza"})
        tab_->Imposta(QLatin1String(c), QVariant());
    tab_->ProteggiSolaLettura(true);
    flag_->Modificata = modificata;
    MostraRiga();
}

// A grid whose model is not a TModelloLista is left as it is, because qobject_cast then gives
// null.
void TFrameTerapieListeEdit::PersonalizzaGridTesto(QTableView* griglia)
{
    if (auto* m = qobject_cast<core::TModelloLista*>(griglia->model()))
        m->ImpostaTitolo(static_cast<int>(Campi.indexOf(QStringLiteral("NumeroRiga"))),
                         QStringLiteral("N."));
}

void TFrameTerapieListeEdit::FormattaVisualizzazioneCampi()
{
    // Times are kept as "hh:mm" texts: shown as they are.
}

void TFrameTerapieListeEdit::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonProfessionista, ButtonPrestazione, ButtonGeneraTerapie, ButtonGeneraVisite})
        b->setEnabled(abilita);
}

// Switches the bound fields and the buttons whose Tag is not 1. findChildren also reaches nested
// widgets, and a button without the property reads as 0, so a new button is switched off with the
// rest unless it is given Tag 1. The check box is left to SettaSolaLettura.
void TFrameTerapieListeEdit::ControlliSolaLettura(bool abilita)
{
    for (const Legame& l : legami_)
        l.edit->setEnabled(abilita);
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("Tag").toInt() != 1)
            b->setEnabled(abilita);
}

// Sets the flag that makes PostaCampo skip writing, and shows or clears the banner. The fields and
// buttons are not disabled here; that is the part of ControlliSolaLettura.
void TFrameTerapieListeEdit::SettaSolaLettura(bool solaLettura, const QString& banner)
{
    solaLettura_ = solaLettura;
    LabelSolaLettura->setText(solaLettura ? banner : QString());
    CheckPrestFis->setEnabled(!solaLettura);
}

bool TFrameTerapieListeEdit::AgganciaProfApp(const QString& codice, QString& descrizione,
                                             QString& collegato)
{
    return dati_->AgganciaProfApp(codice, descrizione, collegato);
}

bool TFrameTerapieListeEdit::AgganciaPrestaz(const QString& codice, const QString& collegato,
                                             QString& descrizione1, QString& descrizione2)
{
    return dati_->AgganciaPrestaz(codice, collegato, descrizione1, descrizione2);
}

void TFrameTerapieListeEdit::ButtonDataClick()
{
    EditData->setFocus();
}

void TFrameTerapieListeEdit::ButtonOraClick()
{
    EditOra->setFocus();
}

void TFrameTerapieListeEdit::ButtonNoteClick()
{
    EditNote->setFocus();
}

void TFrameTerapieListeEdit::ButtonPCClick()
{
    EditPC->setFocus();
}

void TFrameTerapieListeEdit::ButtonImportoPersClick()
{
    EditImportoPers->setFocus();
}

// Runs an external lookup and puts the chosen code into the given field. An empty answer leaves
// the field as it was. The active window's handle goes with the request, or 0 when the application
// has no active window.
void TFrameTerapieListeEdit::Ricerca(QLineEdit* edit, const QString& richiesta, bool)
{
    const quintptr finestra = QApplication::activeWindow()
                                  ? static_cast<quintptr>(QApplication::activeWindow()->winId())
                                  : 0;
    const QString risposta = core::ChiamaRicercaQor(ctx_ ? ctx_->GetNumUser() : 0, finestra,
                                                    richiesta, core::TAvvisiKolfen::Silenzioso);
    edit->setFocus();
    if (risposta.isEmpty())
        return;
    // A list without rows has no row for the chosen code.
    if (tab_->Fine()) {
        ui::prompts().warning(QStringLiteral("Nessuna riga presente"));
        return;
    }
    // setText does not emit editingFinished, so the value has to be posted explicitly or it would
    // stay in the control without reaching the row.
    edit->setText(risposta);
    Posta();
}

void TFrameTerapieListeEdit::ButtonProfessionistaClick()
{
    core::TRichiestaQor r;
    r.NomeTabella = QStringLiteral("PROFAPP");
    r.CodiceProgettoForm = 511;
    r.SituazioneForm = 25;
    r.CodiceProgetto = 511;
    r.SituazioneQorGrid = 26;
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    r.FocusIniziale = QStringLiteral("CODICE");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    r.PosizionaCampo = {{QStringLiteral("CODICE"), AccentoAcuto(EditProfessionista->text())}};
    Ricerca(EditProfessionista, r.Testo(), true);
}

// The list of services depends on the professional, so a missing or unknown professional is
// refused before the lookup is built. AgganciaProfApp also supplies the linked code that selects
// the table to search.
void TFrameTerapieListeEdit::ButtonPrestazioneClick()
{
    const QString professionista = EditProfessionista->text();
    if (professionista.isEmpty()) {
        core::AvvisoSulCampo(EditProfessionista,
                             QStringLiteral("E' necessario specificare prima il professionista"));
        return;
    }
    QString descrizione, collegato;
    if (!AgganciaProfApp(professionista, descrizione, collegato)) {
        core::AvvisoSulCampo(EditProfessionista,
                             QStringLiteral("Specificare un professionista esistente"));
        return;
    }
    core::TRichiestaQor r;
    r.CodiceProgettoForm = 511;
    r.CodiceProgetto = 511;
    // With a linked code the search goes to PRESTAZ, filtered on that professional; without one it
    // goes to PRESTSTD with no filter. Both offer CODICEPRESTAZIONE, which is why the return field
    // and the starting position can be set once after the branch.
    if (!collegato.isEmpty()) {
        r.NomeTabella = QStringLiteral("PRESTAZ");
        r.SituazioneForm = 33;
        r.SituazioneQorGrid = 34;
        r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
            .Campo(QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1"))
            .Campo(QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2"));
        r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
        r.Filtro =
            core::TFiltroRicerca::Uguale(QStringLiteral("CODICEPROFESSIONISTA"), {collegato});
    } else {
        r.NomeTabella = QStringLiteral("PRESTSTD");
        r.SituazioneForm = 31;
        r.SituazioneQorGrid = 32;
        r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
            .Campo(QStringLiteral("DESCRIZIONEPRESTAZIONE"), QStringLiteral("Descrizione"))
            .Campo(QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo prestaz."))
            .Campo(QStringLiteral("PREZZOBASE"), QStringLiteral("Prezzo base"))
            .Campo(QStringLiteral("PREZZO1"), QStringLiteral("Prezzo 1"))
            .Campo(QStringLiteral("PREZZO2"), QStringLiteral("Prezzo 2"))
            .Campo(QStringLiteral("PREZZO3"), QStringLiteral("Prezzo 3"));
    }
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    r.PosizionaSu(QStringLiteral("CODICEPRESTAZIONE"),
                  AccentoAcuto(EditCodicePrestazione->text()));
    Ricerca(EditCodicePrestazione, r.Testo(), false);
}

// The description is cleared at once, so the old one does not stand beside the new code while the
// timer runs.
void TFrameTerapieListeEdit::EditProfessionistaChange()
{
    EditDescrProfessionista->clear();
    TimerProfessionista.start();
}

// Reads the code as it is when the timer fires, not as it was when the timer started. For an empty
// or unknown code the description stays cleared.
void TFrameTerapieListeEdit::TimerProfessionistaTimer()
{
    TimerProfessionista.stop();
    QString descrizione, collegato;
    if (!EditProfessionista->text().isEmpty() &&
        AgganciaProfApp(EditProfessionista->text(), descrizione, collegato))
        EditDescrProfessionista->setText(descrizione);
}

void TFrameTerapieListeEdit::EditCodicePrestazioneChange()
{
    EditDescrizione1->clear();
    EditDescrizione2->clear();
    TimerPrestazione.start();
}

// The professional is looked up first because the linked code decides how the service is found.
// With no professional entered, collegato stays empty and the service is still looked up with it;
// when nothing is found, both descriptions stay empty.
void TFrameTerapieListeEdit::TimerPrestazioneTimer()
{
    TimerPrestazione.stop();
    QString descrizione, collegato, d1, d2;
    if (!EditProfessionista->text().isEmpty())
        AgganciaProfApp(EditProfessionista->text(), descrizione, collegato);
    if (AgganciaPrestaz(EditCodicePrestazione->text(), collegato, d1, d2)) {
        EditDescrizione1->setText(d1);
        EditDescrizione2->setText(d2);
    }
}

} // namespace clients
