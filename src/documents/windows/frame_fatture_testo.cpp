/*
 * Runs the body-text page of a document: an in-memory table of lines, a row editor over its
 * current line, and the window's logic for opening, saving and closing it. CaricaTesto fills the
 * table, the fields post typed text back into the current row, and SalvaTesto writes the rows to
 * the database. Lega must come before the other calls, since table, flags and context are raw
 * pointers set there. Two switches guard the traffic between fields and table: mostrando_ while
 * the page fills its fields, postaAttiva_ off while rows are added, removed or loaded. Saving
 * gives up the document's lock before it writes.
 */
#include "documents/windows/frame_fatture_testo.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/tastiera.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/aperture_documenti.h"
#include "documents/windows/finestra_fatture.h"
#include "documents/windows/frasi_form.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace documents {

using core::Collega;
using TTabellaColonne = core::TAspettoPredefinito;

// The order here is also the column order of DefinisciCampi and of the grid: the grid's LeggiTesto
// hook turns a column index into a name through Campi followed by CampiBasic. Index 2, for
// example, must stay Descrizione in all three places.
const QStringList TFrameFattureTestoEdit::Campi{
    QStringLiteral("NRiga"),       QStringLiteral("Quantita"),
    QStringLiteral("Descrizione"), QStringLiteral("PrezzoUnitario"),
    QStringLiteral("Importo"),     QStringLiteral("CodicePrestazione"),
    QStringLiteral("Percentuale"), QStringLiteral("AliquotaIva")};
// These follow Campi in the table and the grid, so they hold indexes 8 to 13. The table has them
// in either mode; they are loaded, saved and made visible only in the basic mode.
const QStringList TFrameFattureTestoEdit::CampiBasic{
    QStringLiteral("Dente"),        QStringLiteral("CodiceOperatore"),
    QStringLiteral("PrezzoBase"),   QStringLiteral("LivelloTariffa"),
    QStringLiteral("CodiceGruppo"), QStringLiteral("Urgente")};

namespace {

bool CampoNumero(const QString& campo)
{
    // Columns parsed as decimal numbers and shown through TestoNumeroRiga. NRiga and Urgente are
    // whole numbers and stay out: the first goes through toString, the second has its own branch
    // in LeggiValore.
    static const QStringList numeri{
        QStringLiteral("Quantita"),    QStringLiteral("PrezzoUnitario"),
        QStringLiteral("Importo"),     QStringLiteral("Percentuale"),
        QStringLiteral("AliquotaIva"), QStringLiteral("PrezzoBase")};
    return numeri.contains(campo);
}

// The money columns: shown as "1.234,50" while their field is not being typed into.
bool CampoImporto(const QString& campo)
{
    // Quantita and Percentuale are numbers but not listed here, so they keep the short form: a
    // quantity of 2 shows as "2", a price of 2 as "2,00" once its field is left.
    static const QStringList importi{QStringLiteral("PrezzoUnitario"), QStringLiteral("Importo"),
                                     QStringLiteral("AliquotaIva"), QStringLiteral("PrezzoBase")};
    return importi.contains(campo);
}

// The in-memory column of a line table's column name, and back.
QString Colonna(const QString& campo)
{
    // CaricaTesto and SalvaTesto both key their rows through this, so a line is written back under
    // the same names it was read with.
    return campo.toUpper();
}

// A missing value counts as zero in the arithmetic. Callers that must tell an empty cell from a
// zero test the variant themselves first, as CalcolaImportoRiga does.
double Numero(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

} // namespace

QString TestoNumeroRiga(double v)
{
    // Trailing zeros go, then a comma left bare: "2,50" becomes "2,5" and "3,00" becomes "3".
    // Without the test for a comma, a text such as "100" would be cut down to "1".
    QString t = core::TestoNumeroDigitabile(v, 2);
    if (t.contains(QLatin1Char(','))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char(',')))
            t.chop(1);
    }
    return t;
}

// Must run on the table before Lega and before any row is added. The columns have to be declared
// in the order of Campi and then CampiBasic, because the grid addresses them by index.
void TFrameFattureTestoEdit::DefinisciCampi(core::TTabellaLista& t)
{
    using T = db::MemTable::Type;
    db::MemTable& m = t.Tabella();
    m.addColumn(QStringLiteral("NRiga"), T::SmallInt);
    // Quantities keep the decimals the lines table stores.
    m.addColumn(QStringLiteral("Quantita"), T::Double);
    // The same 50 characters limit EditDescrizione, so a text typed in the row editor fits the
    // column.
    m.addColumn(QStringLiteral("Descrizione"), T::String, 50);
    m.addColumn(QStringLiteral("PrezzoUnitario"), T::Double);
    m.addColumn(QStringLiteral("Importo"), T::Double);
    m.addColumn(QStringLiteral("CodicePrestazione"), T::String, 20);
    m.addColumn(QStringLiteral("Percentuale"), T::Double);
    m.addColumn(QStringLiteral("AliquotaIva"), T::Double);
    m.addColumn(QStringLiteral("Dente"), T::String, 4);
    m.addColumn(QStringLiteral("CodiceOperatore"), T::String, 20);
    m.addColumn(QStringLiteral("PrezzoBase"), T::Double);
    m.addColumn(QStringLiteral("LivelloTariffa"), T::String, 1);
    m.addColumn(QStringLiteral("CodiceGruppo"), T::String, 20);
    m.addColumn(QStringLiteral("Urgente"), T::SmallInt);
    // Starting state until a document is loaded; ColonneServizio then sets the closed columns
    // according to the document's VAT type and whether it takes description lines only.
    t.ImpostaSolaLettura({QStringLiteral("NRiga"), QStringLiteral("CodicePrestazione"),
                          QStringLiteral("Percentuale"), QStringLiteral("AliquotaIva")});
}

TFrameFattureTestoEdit::TFrameFattureTestoEdit(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameFattureTestoEdit1"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(2, 2, 2, 2);
    // The fields are children of the page, so Qt deletes them with it; the public pointers do not
    // own them.
    const auto edit = [this](const char* nome, bool soloLettura = false) {
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(soloLettura);
        return e;
    };
    const auto pulsante = [this](const char* nome, const QString& testo) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    g->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    EditCodiceCliente = edit("EditCodiceCliente", true);
    StaticRagSoc = edit("StaticRagSoc", true);
    g->addWidget(EditCodiceCliente, 0, 1);
    g->addWidget(StaticRagSoc, 0, 2, 1, 3);
    LabelDataNumero = new QLabel(QStringLiteral("Data / Numero Fattura:"), this);
    LabelDataNumero->setObjectName(QStringLiteral("LabelDataNumero"));
    g->addWidget(LabelDataNumero, 0, 5);
    EditDataDocumento = edit("EditDataDocumento", true);
    EditNDocumento = edit("EditNDocumento", true);
    g->addWidget(EditDataDocumento, 0, 6);
    g->addWidget(EditNDocumento, 0, 7);
    LabelSolaLettura = new QLabel(this);
    LabelSolaLettura->setObjectName(QStringLiteral("LabelSolaLettura"));
    LabelSolaLettura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    g->addWidget(LabelSolaLettura, 1, 0, 1, 6);
    ButtonMain = pulsante("ButtonMain", QStringLiteral("Main"));
    ButtonMappaDentale = pulsante("ButtonMappaDentale", QStringLiteral("Mappa dentale"));
    g->addWidget(ButtonMain, 1, 6);
    g->addWidget(ButtonMappaDentale, 1, 7);

    // The current line: each caption button above its field.
    ButtonNRiga = pulsante("ButtonNRiga", QStringLiteral("N° Riga"));
    ButtonQuantita = pulsante("ButtonQuantita", QStringLiteral("Quantità"));
    ButtonCodicePrestazione =
        pulsante("ButtonCodicePrestazione", QStringLiteral("&Cod. Prestaz."));
    ButtonPercentuale = pulsante("ButtonPercentuale", QStringLiteral("&Perc."));
    ButtonDescrizione = pulsante("ButtonDescrizione", QStringLiteral("Descrizione"));
    ButtonPrezzoUnitario = pulsante("ButtonPrezzoUnitario", QStringLiteral("Prezzo &unitario"));
    ButtonImporto = pulsante("ButtonImporto", QStringLiteral("Importo"));
    ButtonAliquotaIva = pulsante("ButtonAliquotaIva", QStringLiteral("Aliquota"));
    EditNRiga = edit("EditNRiga", true);
    EditQuantita = edit("EditQuantita");
    EditCodicePrestazione = edit("EditCodicePrestazione", true);
    EditPercentuale = edit("EditPercentuale", true);
    EditDescrizione = edit("EditDescrizione");
    EditDescrizione->setMaxLength(50);
    EditPrezzoUnitario = edit("EditPrezzoUnitario");
    EditImporto = edit("EditImporto");
    EditAliquotaIva = edit("EditAliquotaIva");
    // Each pair takes one grid column, button in row 2 and field in row 3, so the order of this
    // list is the order on screen.
    const std::pair<QPushButton*, QLineEdit*> riga[] = {
        {ButtonNRiga, EditNRiga},
        {ButtonQuantita, EditQuantita},
        {ButtonCodicePrestazione, EditCodicePrestazione},
        {ButtonPercentuale, EditPercentuale},
        {ButtonDescrizione, EditDescrizione},
        {ButtonPrezzoUnitario, EditPrezzoUnitario},
        {ButtonImporto, EditImporto},
        {ButtonAliquotaIva, EditAliquotaIva}};
    int c = 0;
    for (const auto& [b, e] : riga) {
        g->addWidget(b, 2, c);
        g->addWidget(e, 3, c);
        // The description gets four parts of the spare width for each part of the other columns.
        g->setColumnStretch(c, e == EditDescrizione ? 4 : 1);
        ++c;
    }

    PanelModalitaOpBasic = new QWidget(this);
    PanelModalitaOpBasic->setObjectName(QStringLiteral("PanelModalitaOpBasic"));
    auto* pb = new QGridLayout(PanelModalitaOpBasic);
    pb->setContentsMargins(0, 0, 0, 0);
    // Same as the helpers above, but parented to the panel, so that showing or hiding the panel
    // acts on all of these fields at once.
    const auto editB = [this](const char* nome) {
        auto* e = new core::TCampoTesto(PanelModalitaOpBasic);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    const auto pulsanteB = [this](const char* nome, const QString& testo) {
        auto* b = new QPushButton(testo, PanelModalitaOpBasic);
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    ButtonDente = pulsanteB("ButtonDente", QStringLiteral("Dente"));
    ButtonCodiceOperatore = pulsanteB("ButtonCodiceOperatore", QStringLiteral("Cod. Op."));
    ButtonPrezzoBase = pulsanteB("ButtonPrezzoBase", QStringLiteral("Prezzo base"));
    ButtonLivelloTariffa = pulsanteB("ButtonLivelloTariffa", QStringLiteral("Liv. Tar."));
    ButtonGruppo = pulsanteB("ButtonGruppo", QStringLiteral("Gruppo"));
    EditDente = editB("EditDente");
    EditDente->setMaxLength(4);
    EditCodiceOperatore = editB("EditCodiceOperatore");
    EditCodiceOperatore->setMaxLength(4);
    EditPrezzoBase = editB("EditPrezzoBase");
    EditLivelloTariffa = editB("EditLivelloTariffa");
    EditLivelloTariffa->setMaxLength(1);
    EditGruppo = editB("EditGruppo");
    EditGruppo->setMaxLength(3);
    CheckUrgente = new QCheckBox(QStringLiteral("Urgente"), PanelModalitaOpBasic);
    CheckUrgente->setObjectName(QStringLiteral("CheckUrgente"));
    const std::pair<QPushButton*, QLineEdit*> basic[] = {
        {ButtonDente, EditDente},
        {ButtonCodiceOperatore, EditCodiceOperatore},
        {ButtonPrezzoBase, EditPrezzoBase},
        {ButtonLivelloTariffa, EditLivelloTariffa},
        {ButtonGruppo, EditGruppo}};
    c = 0;
    for (const auto& [b, e] : basic) {
        pb->addWidget(b, 0, c);
        pb->addWidget(e, 1, c);
        // The field is copied into a capture of its own, because a structured binding cannot be
        // captured by name before C++20.
        Collega(b, &QPushButton::clicked, this, [e = e] { e->setFocus(); });
        ++c;
    }
    pb->addWidget(CheckUrgente, 1, c);
    g->addWidget(PanelModalitaOpBasic, 4, 0, 1, 8);
    // Stays hidden until Inizializza has read whether the basic mode applies.
    PanelModalitaOpBasic->hide();

    // The keyboard goes quantity, description, unit price, amount, VAT rate.
    for (QLineEdit* e : {EditNRiga, EditCodicePrestazione, EditPercentuale})
        e->setFocusPolicy(Qt::ClickFocus);
    QWidget* ordine[] = {EditQuantita, EditDescrizione, EditPrezzoUnitario, EditImporto,
                         EditAliquotaIva};
    // setTabOrder links two widgets at a time, so the chain is built pair by pair from the second
    // field on.
    for (size_t i = 1; i < std::size(ordine); ++i)
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);

    // The binding of each field to its column; showing, posting, the focus filter and the
    // read-only switch all walk this list. CheckUrgente is not a line edit and is handled apart
    // wherever the list is used.
    legami_ = {{EditNRiga, QStringLiteral("NRiga")},
               {EditQuantita, QStringLiteral("Quantita")},
               {EditDescrizione, QStringLiteral("Descrizione")},
               {EditPrezzoUnitario, QStringLiteral("PrezzoUnitario")},
               {EditImporto, QStringLiteral("Importo")},
               {EditCodicePrestazione, QStringLiteral("CodicePrestazione")},
               {EditPercentuale, QStringLiteral("Percentuale")},
               {EditAliquotaIva, QStringLiteral("AliquotaIva")},
               {EditDente, QStringLiteral("Dente")},
               {EditCodiceOperatore, QStringLiteral("CodiceOperatore")},
               {EditPrezzoBase, QStringLiteral("PrezzoBase")},
               {EditLivelloTariffa, QStringLiteral("LivelloTariffa")},
               {EditGruppo, QStringLiteral("CodiceGruppo")}};
    for (const Legame& l : legami_) {
        // The binding is captured by value, so the handler does not depend on the loop's
        // reference. It does nothing while the page is filling its fields or moving rows, when the
        // text on screen may belong to another line.
        Collega(l.edit, &QLineEdit::editingFinished, this, [this, l] {
            if (mostrando_ || !postaAttiva_)
                return;
            // The result can be ignored here: when the text is unreadable, PostaCampo has already
            // warned and put the stored values back, and the steps below work on those.
            PostaCampo(l);
            // Leaving the quantity, the price or the amount gives quantity x price.
            if (l.edit == EditQuantita || l.edit == EditPrezzoUnitario || l.edit == EditImporto)
                CalcolaImportoRiga(true);
            // Shows what the table now holds, which can differ from what was typed: with quantity
            // 2 and price 50, an amount typed as 120 comes back as 100.
            MostraCampo(l);
        });
    }
    // A typed point is the decimal comma.
    for (QLineEdit* e :
         {EditPrezzoUnitario, EditImporto, EditQuantita, EditAliquotaIva, EditPrezzoBase})
        core::VirgolaDecimale(e);
    // An amount is typed over as "1234,5" and shown again as "1.234,50" when left.
    for (const Legame& l : legami_)
        if (CampoImporto(l.campo))
            l.edit->installEventFilter(this);
    const std::pair<QPushButton*, QLineEdit*> fuoco[] = {{ButtonQuantita, EditQuantita},
                                                         {ButtonDescrizione, EditDescrizione},
                                                         {ButtonImporto, EditImporto},
                                                         {ButtonAliquotaIva, EditAliquotaIva}};
    for (const auto& [b, e] : fuoco)
        Collega(b, &QPushButton::clicked, this, [e = e] { e->setFocus(); });
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this,
            &TFrameFattureTestoEdit::ButtonCodicePrestazioneClick);
    Collega(ButtonPercentuale, &QPushButton::clicked, this,
            &TFrameFattureTestoEdit::ButtonPercentualeClick);
    Collega(ButtonPrezzoUnitario, &QPushButton::clicked, this,
            &TFrameFattureTestoEdit::ButtonPrezzoUnitarioClick);
    // Connected to clicked, which setChecked does not emit, so MostraRiga can set the box without
    // writing to the table.
    Collega(CheckUrgente, &QCheckBox::clicked, this, [this](bool spunta) {
        if (tab_ && !tab_->Fine() && !solaLettura_)
            tab_->Imposta(QStringLiteral("Urgente"), spunta ? 1 : 0);
    });
}

// Keeps the pointers without taking ownership, so context, series, table and flags must outlive
// the page. Call it once: each call adds another set of connections to the table.
void TFrameFattureTestoEdit::Lega(core::TTabXForm* contesto, core::TDataModuleKestrumF* dm,
                                  const Serie* serie, core::TTabellaLista* tabella,
                                  core::TFlagLista* flag)
{
    ctx_ = contesto;
    dm_ = dm;
    serie_ = serie;
    tab_ = tabella;
    flag_ = flag;
    // The table calls back into the page to collect the text still in the fields; the
    // PostaModifiche calls in this code rely on that before they read, move or save rows.
    tab_->Posta = [this] { Posta(); };
    Collega(tab_, &core::TDataSet::CorrenteCambiata, this, [this] { MostraRiga(); });
    Collega(tab_, &core::TDataSet::RigheCambiate, this, [this] { MostraRiga(); });
    // A change to other rows does not touch the fields; they are refreshed only when the current
    // row lies between the first and last changed.
    Collega(tab_, &core::TDataSet::RigheModificate, this, [this](int prima, int ultima) {
        if (tab_->RigaCorrente() >= prima && tab_->RigaCorrente() <= ultima)
            MostraRiga();
    });
}

void TFrameFattureTestoEdit::Inizializza()
{
    if (!ctx_ || !serie_)
        return;
    // The basic mode needs both the first series and the setting; it decides which columns are
    // loaded and saved, so it must be settled before CaricaTesto.
    basic_ = serie_->numero == 1 &&
             ctx_->ValoreTabX(QStringLiteral("ModalitaOpBasic")) == QLatin1String("1");
    PanelModalitaOpBasic->setVisible(basic_);
    if (serie_->numero == 1 &&
        ctx_->ValoreTabX(QStringLiteral("PrefatturePreventivi")) == QLatin1String("1"))
        LabelDataNumero->setText(QStringLiteral("Data / Numero Preventivo:"));
}

// The form used while typing: no thousands separator and no trailing zeros, so 1234.5 gives
// "1234,5". A null gives an empty text, not "0".
QString TFrameFattureTestoEdit::TestoValore(const QString& campo, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return CampoNumero(campo) ? TestoNumeroRiga(v.toDouble()) : v.toString();
}

// The form used when the field has no focus: 1234.5 gives "1.234,50" in a money column. Nulls and
// the other columns fall back to TestoValore.
QString TFrameFattureTestoEdit::TestoVisualizzato(const QString& campo, const QVariant& v)
{
    if (v.isNull() || !v.isValid() || !CampoImporto(campo))
        return TestoValore(campo, v);
    return core::FormattaNumero(v.toDouble(), QStringLiteral(",0.00"));
}

// Turns typed text into a column value for both the row editor and the grid. On an unreadable
// number it warns, clears ok and returns a null that the caller must not store.
QVariant TFrameFattureTestoEdit::LeggiValore(const QString& campo, const QString& testo,
                                             bool& ok) const
{
    ok = true;
    if (campo == QLatin1String("Urgente"))
        return testo.trimmed() == QLatin1String("1") ? 1 : 0;
    if (!CampoNumero(campo))
        return core::TestoONull(testo);
    // An emptied number is stored as null rather than zero; CalcolaImportoRiga depends on this to
    // tell a blank line from one priced at zero.
    if (testo.trimmed().isEmpty())
        return {};
    // Points are turned into commas before reading, so "12.5" is taken as 12,5. This is meant for
    // typed text, which carries no thousands separator.
    const core::TNumeroDigitato n =
        core::LeggiImporto(QString(testo).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (!n.Valido) {
        ui::prompts().warning(n.Errore);
        ok = false;
        return {};
    }
    return n.Valore;
}

// Fills the whole editor from the current row. With no current row the fields are emptied and the
// box unchecked, so nothing of the previous line stays on screen.
void TFrameFattureTestoEdit::MostraRiga()
{
    if (!tab_)
        return;
    // Raised for the whole refresh so that Posta and the editingFinished handlers do not write
    // half-refreshed fields back to the table.
    mostrando_ = true;
    const bool riga = !tab_->Fine() && tab_->NumeroRighe() > 0;
    for (const Legame& l : legami_)
        MostraCampo(l, riga);
    CheckUrgente->setChecked(riga && tab_->Valore(QStringLiteral("Urgente")).toInt() == 1);
    mostrando_ = false;
}

void TFrameFattureTestoEdit::MostraCampo(const Legame& l)
{
    if (!tab_)
        return;
    // The previous state is restored rather than cleared, so a call made during a wider refresh
    // does not lift that refresh's guard.
    const bool era = mostrando_;
    mostrando_ = true;
    MostraCampo(l, !tab_->Fine() && tab_->NumeroRighe() > 0);
    mostrando_ = era;
}

void TFrameFattureTestoEdit::MostraCampo(const Legame& l, bool riga)
{
    QString t;
    if (riga) {
        const QVariant v = tab_->Valore(l.campo);
        // Focus picks the form: plain while the user can type, formatted otherwise.
        t = l.edit->hasFocus() ? TestoValore(l.campo, v) : TestoVisualizzato(l.campo, v);
    }
    // Setting an identical text would still move the cursor, drop the selection and clear the undo
    // history, so it is skipped.
    if (l.edit->text() != t)
        l.edit->setText(t);
}

// Swaps an amount between its two forms as focus comes and goes. Qt has already updated hasFocus
// when these events arrive, so MostraCampo picks the right one: for 1234.5, "1.234,50" becomes
// "1234,5" on entering and the reverse on leaving.
bool TFrameFattureTestoEdit::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
        return core::TConGuardia<QWidget>::FiltroEventi(o, e);
    for (const Legame& l : legami_) {
        if (l.edit != o || !tab_ || tab_->Fine() || tab_->NumeroRighe() == 0)
            continue;
        const QVariant v = tab_->Valore(l.campo);
        // Only a text nobody changed takes the other form; a typed one is read on leaving.
        // (The field then selects its text as on any Tab.)
        if (l.edit->text() == (e->type() == QEvent::FocusIn ? TestoVisualizzato(l.campo, v)
                                                            : TestoValore(l.campo, v)))
            MostraCampo(l);
    }
    // The event is passed on in every case, since the field still needs it for its cursor, its
    // selection and editingFinished.
    return core::TConGuardia<QWidget>::FiltroEventi(o, e);
}

// Returns false only for text that cannot be read; a closed column, a read-only page or an
// unchanged field counts as success, so that Posta goes on to the next field.
bool TFrameFattureTestoEdit::PostaCampo(const Legame& l)
{
    if (!tab_ || tab_->Fine() || solaLettura_ || tab_->CampoSolaLettura(l.campo) ||
        l.edit->isReadOnly())
        return true;
    const QString testo = l.edit->text();
    // Text equal to either form of the stored value was not edited. Skipping it keeps the
    // thousands separator of "1.234,50" away from LeggiValore, and avoids rewriting a value with
    // the decimals shown on screen.
    if (testo == TestoValore(l.campo, tab_->Valore(l.campo)) ||
        testo == TestoVisualizzato(l.campo, tab_->Valore(l.campo)))
        return true;
    bool ok = true;
    const QVariant v = LeggiValore(l.campo, testo, ok);
    if (!ok) {
        // The whole row is shown again from the table, which discards the unreadable text.
        MostraRiga();
        return false;
    }
    tab_->Imposta(l.campo, v);
    return true;
}

// Writes every field of the editor into the current row, then applies the line's rules. It stops
// at the first unreadable field, so RegolaRiga does not judge a line posted halfway.
void TFrameFattureTestoEdit::Posta()
{
    if (mostrando_ || !postaAttiva_ || solaLettura_)
        return;
    for (const Legame& l : legami_)
        if (!PostaCampo(l))
            return;
    RegolaRiga();
}

// Applies when a line is posted, and only while the page is in use (Tag is 1, set by
// TTestoFatture::AbilitaControlli) and something was modified; merely browsing a document does not
// rewrite its amounts.
void TFrameFattureTestoEdit::RegolaRiga()
{
    if (!tab_ || tab_->Fine() || tab_->NumeroRighe() == 0 || tab_->property("Tag").toInt() != 1 ||
        !flag_->Modificata)
        return;
    CalcolaImportoRiga();
    const double importo = Numero(tab_->Valore(QStringLiteral("Importo")));
    // An amount of one cent either way is tolerated: 0,01 passes without a service, 0,02 does not.
    // The sign is ignored, so negative lines follow the same rule.
    if (std::llabs(core::Centesimi(importo)) > 1 &&
        tab_->Valore(QStringLiteral("CodicePrestazione")).toString().trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: ad ogni importo deve risultare associata una prestazione"));
        // The price is zeroed with the amount; otherwise the next quantity x price would bring the
        // refused amount back.
        tab_->Imposta(QStringLiteral("Importo"), 0.0);
        tab_->Imposta(QStringLiteral("PrezzoUnitario"), 0.0);
    }
}

// Rebuilds the amount from quantity and price, replacing whatever was in it. The warning about a
// missing quantity is asked for only when a field is left, so posting a row does not repeat it.
void TFrameFattureTestoEdit::CalcolaImportoRiga(bool avvisa)
{
    if (!tab_ || tab_->Fine() || tab_->NumeroRighe() == 0 || solaLettura_)
        return;
    const QVariant quantita = tab_->Valore(QStringLiteral("Quantita"));
    const QVariant prezzo = tab_->Valore(QStringLiteral("PrezzoUnitario"));
    const bool senzaQuantita = quantita.isNull() || !quantita.isValid();
    if (avvisa && senzaQuantita && !core::ImportoNullo(Numero(prezzo)))
        ui::prompts().warning(QStringLiteral(
            "Attenzione: indicare la quantità della riga, senza quantità l'importo è zero"));
    // A missing quantity enters as zero: price 50 with no quantity gives an amount of 0.
    const double importo = ImportoRiga(Numero(prezzo), Numero(quantita));
    // A blank line stays blank.
    if (senzaQuantita && (prezzo.isNull() || !prezzo.isValid()) &&
        tab_->Valore(QStringLiteral("Importo")).isNull())
        return;
    tab_->Imposta(QStringLiteral("Importo"), importo);
}

// For values the program sets in columns closed to the user, such as the line number. The
// protection is switched back on at once, so do not use it inside a block that has lifted it for
// longer.
void TFrameFattureTestoEdit::Scrivi(const QString& campo, const QVariant& valore)
{
    tab_->ProteggiSolaLettura(false);
    tab_->Imposta(campo, valore);
    tab_->ProteggiSolaLettura(true);
}

// Appends a line numbered one past the row count: the sixth line of a five-line document gets 6.
// This counts on the numbers running from 1 without gaps, which InserimentoRiga and EliminaRiga
// maintain.
void TFrameFattureTestoEdit::NuovaRiga()
{
    core::TConFlag inserimento(flag_->Inserimento);
    // The line being left is posted while it is still current; once the new row exists, the fields
    // would be written into the wrong line.
    tab_->PostaModifiche();
    const int numero = tab_->NumeroRighe() + 1;
    const bool era = postaAttiva_;
    // While the row is added the fields still show the previous line, so posting is held off until
    // the new one is in place.
    postaAttiva_ = false;
    const bool aggiunta = tab_->Aggiungi();
    postaAttiva_ = era;
    if (!aggiunta)
        return;
    Scrivi(QStringLiteral("NRiga"), numero);
    flag_->Modificata = true;
    MostraRiga();
}

void TFrameFattureTestoEdit::InserimentoRiga()
{
    core::TConFlag inserimento(flag_->Inserimento);
    tab_->PostaModifiche();
    const int numero = tab_->Fine() || tab_->NumeroRighe() == 0
                           ? 1
                           : tab_->Valore(QStringLiteral("NRiga")).toInt();
    const bool era = postaAttiva_;
    postaAttiva_ = false;
    core::RinumeraRighe(*tab_, QStringLiteral("NRiga"), numero, 1);
    const bool aggiunta = tab_->Aggiungi();
    if (aggiunta) {
        Scrivi(QStringLiteral("NRiga"), numero);
        tab_->OrdinaPer(QStringLiteral("NRiga"));
        flag_->Modificata = true;
    }
    postaAttiva_ = era;
    MostraRiga();
}

void TFrameFattureTestoEdit::EliminaRiga()
{
    tab_->PostaModifiche();
    if (tab_->Fine() || tab_->NumeroRighe() == 0)
        return;
    // In a split document the service lines are fixed, so a line with a service code is refused;
    // description lines can go.
    if (soloDescrittive_ &&
        !tab_->Valore(QStringLiteral("CodicePrestazione")).toString().trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Non è possibile eliminare una riga con prestazione in questo documento"));
        return;
    }
    core::TConFlag eliminazione(flag_->Eliminazione);
    const int numero = tab_->Valore(QStringLiteral("NRiga")).toInt();
    // The fields still hold the deleted line and would otherwise be posted into the row that
    // becomes current.
    postaAttiva_ = false;
    const bool eliminata = tab_->Elimina();
    if (eliminata) {
        core::RinumeraRighe(*tab_, QStringLiteral("NRiga"), numero + 1, -1);
        flag_->Modificata = true;
    }
    postaAttiva_ = true;
    MostraRiga();
}

// Replaces the page's content with a document's header and lines. Posting is off from the first
// step to the last, so the fields of the previous document cannot reach the new rows.
void TFrameFattureTestoEdit::CaricaTesto(const QString& id)
{
    postaAttiva_ = false;
    tab_->Svuota();
    // The restriction belongs to one document, so it is dropped here with its tooltips; VaiAlTesto
    // sets it again after loading when the new document needs it.
    soloDescrittive_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonQuantita, ButtonCodicePrestazione,
                                                      ButtonPercentuale, ButtonAliquotaIva,
                                                      EditQuantita, EditAliquotaIva})
        w->setToolTip(QString());
    // On a read-only page the label holds the reason, which must survive the load.
    if (!solaLettura_)
        LabelSolaLettura->clear();
    ColonneServizio(true);
    const TTestataTesto t = LeggiTestataTesto(*ctx_, *serie_, id);
    EditCodiceCliente->setText(t.cliente);
    StaticRagSoc->setText(t.ragSoc);
    EditDataDocumento->setText(t.data);
    EditNDocumento->setText(t.numero);
    multiAliquota_ = t.tipoIva == QLatin1String("2");
    // For series 4 the professional comes from the window instead, set by VaiAlTesto before the
    // page loads.
    if (serie_->numero != 4)
        professionista_ = t.professionista;
    const QList<TRigaTesto> righe = LeggiRigheTesto(*ctx_, *serie_, id, basic_);
    tab_->DisabilitaControlli();
    // Columns such as NRiga and CodicePrestazione are closed to the user, and the load has to
    // write them too.
    tab_->ProteggiSolaLettura(false);
    QStringList campi = Campi;
    if (basic_)
        campi += CampiBasic;
    for (const TRigaTesto& r : righe) {
        if (!tab_->Aggiungi())
            break;
        for (const QString& c : campi)
            tab_->Imposta(c, r.value(Colonna(c)));
    }
    tab_->ProteggiSolaLettura(true);
    tab_->VaiARiga(0);
    tab_->AbilitaControlli();
    // Applied again because multiAliquota_ has been read from this document's header in the
    // meantime, and it decides whether the VAT rate can be edited.
    ColonneServizio(true);
    postaAttiva_ = true;
    MostraRiga();
}

// Collects all rows after posting the current one, then writes them. A caller must expect the
// document's lock to be gone afterwards, whether or not the write succeeded.
bool TFrameFattureTestoEdit::SalvaTesto(const QString& id)
{
    tab_->PostaModifiche();
    QList<TRigaTesto> righe;
    QStringList campi = Campi;
    if (basic_)
        campi += CampiBasic;
    for (int r = 0; r < tab_->NumeroRighe(); ++r) {
        TRigaTesto riga;
        // Read by row index, so the current line does not move and no row is posted or
        // recalculated halfway through the collection.
        for (const QString& c : campi)
            riga.insert(Colonna(c), tab_->ValoreIn(r, tab_->IndiceCampo(c)));
        righe << riga;
    }
    // The lines and the header's totals are written in the shared transaction, which the
    // document's own lock would refuse: the lock goes first, and the page takes it back after.
    if (Blocca)
        Blocca(QString(), false);
    return ScriviRigheTesto(*ctx_, *serie_, id, righe, basic_);
}

// Saves and then runs the internal-invoice check, which the basic mode skips. False can therefore
// also mean that the lines were written and the check failed.
bool TFrameFattureTestoEdit::Memorizza(const QString& id)
{
    if (!SalvaTesto(id))
        return false;
    if (basic_)
        return true;
    return CheckFattureInterne(*ctx_, *serie_, id, nullptr);
}

bool TFrameFattureTestoEdit::ControlliTestoDoc(const QString& id, bool valore)
{
    Q_UNUSED(id);
    Q_UNUSED(valore);
    return true;
}

// Sets which columns the user can change. With false the service columns close, while description,
// price and amount stay open; RegolaRiga still zeroes an amount that has no service code.
void TFrameFattureTestoEdit::ColonneServizio(bool scrivibili)
{
    if (!tab_)
        return;
    // The list is built from scratch on each call, and the line number is in it in every case,
    // since the numbering is the program's own.
    QStringList chiusi{QStringLiteral("NRiga")};
    if (!scrivibili) {
        chiusi << QStringLiteral("Quantita") << QStringLiteral("CodicePrestazione")
               << QStringLiteral("Percentuale") << QStringLiteral("AliquotaIva");
        if (basic_)
            chiusi += CampiBasic;
    } else {
        // Service code and percentage change through their commands only; the VAT rate only
        // in a several-rate document.
        chiusi << QStringLiteral("CodicePrestazione") << QStringLiteral("Percentuale");
        if (!multiAliquota_)
            chiusi << QStringLiteral("AliquotaIva");
    }
    tab_->ImpostaSolaLettura(chiusi);
    // The VAT field and its button follow the column, and a read-only page keeps them off even in
    // a document with several rates.
    const bool aliquota = scrivibili && multiAliquota_ && !solaLettura_;
    ButtonAliquotaIva->setEnabled(aliquota);
    EditAliquotaIva->setEnabled(aliquota);
}

void TFrameFattureTestoEdit::PersonalizzaGridTesto(QTableView* griglia)
{
    Q_UNUSED(griglia);
}

void TFrameFattureTestoEdit::FormattaVisualizzazioneCampi() {}

void TFrameFattureTestoEdit::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonCodicePrestazione, ButtonPercentuale, ButtonPrezzoUnitario,
                           ButtonMain, ButtonMappaDentale})
        b->setEnabled(abilita);
}

// Switches the whole editor on or off for the read-only state. It covers every button found under
// the page, including those of the basic panel.
void TFrameFattureTestoEdit::ControlliSolaLettura(bool abilita)
{
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setEnabled(abilita);
    for (const Legame& l : legami_)
        l.edit->setEnabled(abilita);
    CheckUrgente->setEnabled(abilita);
    // Leaving stays possible.
    ButtonMain->setEnabled(true);
    // Enabling everything above also opened what this document keeps closed, so the narrower
    // restrictions are put back last.
    if (abilita) {
        ColonneServizio(!soloDescrittive_);
        if (soloDescrittive_)
            ControlliSoloRigheDescrittive();
    }
}

namespace {

// Why a split document's body takes description lines only.
const char* const kSoloDescrittive =
    "Documento ripartito fra professionisti: si possono aggiungere solo righe descrittive. "
    "Per cambiare le prestazioni azzerare prima il testo con \"Azzera tutto\"";

} // namespace

void TFrameFattureTestoEdit::SettaSolaLettura(bool solaLettura, const QString& banner)
{
    // The read-only reason wins over the split-document notice; the notice shows again once the
    // page is writable.
    solaLettura_ = solaLettura;
    LabelSolaLettura->setText(solaLettura        ? banner
                              : soloDescrittive_ ? QString::fromUtf8(kSoloDescrittive)
                                                 : QString());
}

// Leaves only descriptive work possible on a split document. The state stays until the next
// CaricaTesto, and ControlliSolaLettura and AbilitaControlli call this again after enabling the
// controls.
void TFrameFattureTestoEdit::ControlliSoloRigheDescrittive()
{
    soloDescrittive_ = true;
    // The fields closed say why they are.
    const QString perche = QString::fromUtf8(kSoloDescrittive);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonQuantita, ButtonCodicePrestazione,
                                                      ButtonPercentuale, ButtonAliquotaIva,
                                                      EditQuantita, EditAliquotaIva}) {
        w->setEnabled(false);
        w->setToolTip(perche);
    }
    if (!solaLettura_)
        LabelSolaLettura->setText(perche);
    ColonneServizio(false);
}

// ---------------------------------------------------------------------------------------------
// Button bar

TFrameFattureTestoButton::TFrameFattureTestoButton(core::TFrameListeButton* barra) : Barra(barra)
{
    // The buttons belong to the shared list bar; this class keeps pointers under the documents'
    // names, so the bar must outlive it.
    barra->setObjectName(QStringLiteral("FrameFattureTestoButton1"));
    ButtonMemorizza = barra->ButtonMemorizza;
    ButtonNuovo = barra->ButtonNuova;
    ButtonNuovo->setText(QStringLiteral("&Nuova Riga"));
    ButtonInserisci = barra->ButtonInserisci;
    ButtonInserisci->setText(QStringLiteral("In&serisci Riga"));
    ButtonElimina = barra->ButtonElimina;
    ButtonAnnulla = barra->ButtonAnnulla;
    ButtonChiudi = barra->ButtonChiudi;
    ButtonAzzera = barra->ButtonAzzera;
    // Documents have no line copying.
    barra->ButtonDuplica->hide();
    // Both are added to the shared bar for documents alone; the Frasi button is connected in
    // TTestoFatture.
    ButtonFrasi = barra->AggiungiPulsante(QStringLiteral("ButtonFrasi"), QStringLiteral("&Frasi"));
    ButtonTimbro = barra->AggiungiPulsante(QStringLiteral("ButtonTimbro"),
                                           QStringLiteral("Aggiungi &Timbro"));
}

// ---------------------------------------------------------------------------------------------
// The window's side

TTestoFatture::TTestoFatture(TFinestraFatture* finestra, core::TTabXForm* contesto,
                             core::TDataModuleKestrumF* dataModule, const Serie& serie)
    : QObject(finestra), finestra_(finestra), ctx_(contesto), dm_(dataModule), serie_(serie)
{
    auto* frame = FrameFattureTestoEdit1 = new TFrameFattureTestoEdit(finestra);
    core::TLegamiLista legami;
    // The page and the row editor share this one function, so taking and releasing act on the same
    // lock. An empty id with false releases it; without a data module it reports failure.
    const auto blocca = [this](const QString& id, bool prendi) {
        return dm_ && CheckLock(serie_, *dm_->TransactionLockFatture(), id, prendi);
    };
    legami.Blocca = blocca;
    // The page asks this hook whether a document must open read only; an empty answer means
    // writable.
    legami.MotivoSolaLettura = [this](const QString& id) { return MotivoSolaLettura(id); };
    legami.BannerOccupata = QStringLiteral("TESTO OCCUPATO DA UN ALTRO UTENTE");
    legami.Ritorna = [this](const QString& id) {
        finestra_->SettaPagina(0);
        finestra_->Riapri(id);
    };
    Pagina = new core::TPaginaLista(nullptr, frame, std::move(legami));
    Pagina->setObjectName(QStringLiteral("PaginaTesto"));
    Pagina->GridListe->setObjectName(QStringLiteral("GridTesto"));
    Pagina->TableLista.setObjectName(QStringLiteral("TableTesto"));
    // The columns must exist before Lega connects the editor and before the grid's appearance is
    // set on them.
    TFrameFattureTestoEdit::DefinisciCampi(Pagina->TableLista);
    frame->Blocca = blocca;
    frame->Lega(ctx_, dm_, &serie_, &Pagina->TableLista, &Pagina->Flag);
    // Must come before the calls to Basic() below, which choose between 8 and 14 visible columns.
    frame->Inizializza();
    Pagina->SourceLista->ImpostaColonneVisibili(frame->Basic() ? 14 : 8);
    // Same order as Campi, since LeggiTesto below looks the column name up by its index.
    TTabellaColonne colonne{
        {QStringLiteral("NRiga"), QStringLiteral("N."), 3, core::TFormatoColonna::Numero},
        {QStringLiteral("Quantita"), QStringLiteral("Quantità"), 6,
         core::TFormatoColonna::Quantita},
        {QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 40},
        {QStringLiteral("PrezzoUnitario"), QStringLiteral("Prezzo"), 10,
         core::TFormatoColonna::Importo},
        {QStringLiteral("Importo"), QStringLiteral("Importo"), 10, core::TFormatoColonna::Importo},
        {QStringLiteral("CodicePrestazione"), QStringLiteral("Prestazione"), 10},
        {QStringLiteral("Percentuale"), QStringLiteral("Perc."), 6,
         core::TFormatoColonna::Importo},
        {QStringLiteral("AliquotaIva"), QStringLiteral("IVA"), 6, core::TFormatoColonna::Importo}};
    if (frame->Basic())
        colonne += TTabellaColonne{{QStringLiteral("Dente"), QStringLiteral("Dente"), 4},
                                   {QStringLiteral("CodiceOperatore"), QStringLiteral("Op."), 4},
                                   {QStringLiteral("PrezzoBase"), QStringLiteral("Prezzo base"),
                                    10, core::TFormatoColonna::Importo},
                                   {QStringLiteral("LivelloTariffa"), QStringLiteral("Liv."), 2},
                                   {QStringLiteral("CodiceGruppo"), QStringLiteral("Gruppo"), 4},
                                   {QStringLiteral("Urgente"), QStringLiteral("Urgente"), 2,
                                    core::TFormatoColonna::Numero}};
    Pagina->ImpostaAspettoPredefinito(colonne);
    // Text typed in the grid is read by the same rules as in the row editor, so "12.5" means the
    // same in both. An index outside the list gives an empty name and the text is taken as plain
    // text.
    Pagina->SourceLista->LeggiTesto = [frame](int campo, const QString& testo, bool& ok) {
        QStringList campi = TFrameFattureTestoEdit::Campi + TFrameFattureTestoEdit::CampiBasic;
        return frame->LeggiValore(campi.value(campo), testo, ok);
    };

    FrameFattureTestoButton1 = std::make_unique<TFrameFattureTestoButton>(Pagina->Bottoni);
    TFrameFattureTestoButton* b = FrameFattureTestoButton1.get();
    // Leaving the page is the documents' own sequence.
    for (QPushButton* p : {b->ButtonChiudi, b->ButtonMemorizza, b->ButtonAzzera})
        Pagina->LasciaPulsante(p);
    // Close, save and reset were just taken off the page's own handling; closing and saving are
    // connected here to the documents' sequence instead.
    Collega(b->ButtonChiudi, &QPushButton::clicked, this, [this] { Chiudi(); });
    Collega(b->ButtonMemorizza, &QPushButton::clicked, this, [this] { MemorizzazioneTesto(); });
    Collega(frame->ButtonMain, &QPushButton::clicked, this, [this] { Chiudi(); });
    Collega(b->ButtonFrasi, &QPushButton::clicked, this, [this] { Frasi(); });

    // "Inserisci sconto percentuale", on the grid and on the row editor.
    auto* menu = new QMenu(Pagina);
    menu->setObjectName(QStringLiteral("PopupTesto"));
    QAction* sconto = menu->addAction(QStringLiteral("Inserisci sconto percentuale"));
    sconto->setObjectName(QStringLiteral("Inserisciscontopercentuale1"));
    Collega(sconto, &QAction::triggered, this, [this] { InserisciScontoPercentuale(); });
    for (QWidget* w : {static_cast<QWidget*>(Pagina->GridListe), static_cast<QWidget*>(frame)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is shared, and the point arrives in the coordinates of the widget clicked, so
        // it is mapped through that widget.
        Collega(w, &QWidget::customContextMenuRequested, this,
                [menu, w](const QPoint& p) { menu->popup(w->mapToGlobal(p)); });
    }
}

TTestoFatture::~TTestoFatture() = default;

QString TTestoFatture::MotivoSolaLettura(const QString& id)
{
    // Judged on the header as committed now, read after the lock was asked for.
    const TTestataTesto t = LeggiTestataTesto(*ctx_, serie_, id);
    // Kept before either return, because VaiAlTesto needs the type later to decide on
    // description-only lines.
    tipoFatt_ = t.tipoFatt;
    if (t.punteggio == QLatin1String("1"))
        return QStringLiteral("DOCUMENTO GIA' CONTABILIZZATO");
    if (t.tipoFatt == QLatin1String("INT UNO"))
        return QStringLiteral("DOCUMENTO INTERNO NON MODIFICABILE");
    return {};
}

// Gives the key of the document selected in the grid, or an empty string after telling the user
// why there is none. Callers just stop on empty and add no message.
QString DocumentoDaAprire(TFinestraFatture& finestra, core::TTabXForm& ctx, const Serie& s)
{
    const QString id = finestra.ChiaveGriglia();
    if (id.isEmpty()) {
        ui::prompts().information(QStringLiteral("Premere Nuovo per inserire un nuovo record"));
        return {};
    }
    // The grid may be older than the database, so the record is looked up again before a page is
    // opened on it.
    if (!VerificaEsistenza(ctx, s, id)) {
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è stato cancellato da un altro utente"));
        return {};
    }
    return id;
}

// Opens the selected document on the text page. The order matters: professional first, then the
// load, then the restrictions, and last a first line if the document has none.
void TTestoFatture::VaiAlTesto()
{
    const QString id = DocumentoDaAprire(*finestra_, *ctx_, serie_);
    if (id.isEmpty())
        return;
    if (serie_.numero == 4)
        FrameFattureTestoEdit1->ImpostaProfessionista(finestra_->Professionista());
    // When the page cannot open the document, the window stays on the page it was showing.
    if (!Pagina->Vai(id))
        return;
    finestra_->SettaPagina(2);
    // A read-only text is shown as it is: no restrictions to add, no first line to create.
    if (Pagina->SolaLettura())
        return;
    // A document split among several professionals takes description lines only, unless the
    // setting already has that value at "1".
    if (ctx_->ValoreTabX(QStringLiteral("SoloRigheDescrittive")) != QLatin1String("1") &&
        tipoFatt_ == QLatin1String("STD MOLTI"))
        FrameFattureTestoEdit1->ControlliSoloRigheDescrittive();
    if (Pagina->TableLista.NumeroRighe() == 0)
        Pagina->ButtonNuovaClick();
    FrameFattureTestoEdit1->EditQuantita->setFocus();
}

void TTestoFatture::AbilitaControlli(bool abilita)
{
    Pagina->AbilitaControlli(abilita);
    // RegolaRiga reads this tag, so the line rules run only while the page is enabled.
    Pagina->TableLista.setProperty("Tag", abilita ? 1 : 0);
    // Enabling the page opens all its controls again, so the split document's closed fields are
    // shut once more.
    if (abilita && !Pagina->SolaLettura() && FrameFattureTestoEdit1->SoloRigheDescrittive())
        FrameFattureTestoEdit1->ControlliSoloRigheDescrittive();
}

// On a read-only page it warns and returns false without writing, so a caller does not take the
// text for saved.
bool TTestoFatture::MemorizzazioneTesto()
{
    if (Pagina->SolaLettura()) {
        Pagina->TableLista.PostaModifiche();
        ui::prompts().warning(QStringLiteral("Testo in sola lettura: nessuna modifica salvata"));
        return false;
    }
    return Pagina->MemorizzazioneLista();
}

// Leaves the page in a fixed order: post and save the lines, check linked services, release the
// lock, run the closing checks on the stored document, then go back to the grid. Any false keeps
// the page open.
bool TTestoFatture::Chiudi()
{
    core::TTabellaLista& t = Pagina->TableLista;
    const QString id = Id();
    // The field being typed in is left first, so that its amount is computed.
    Pagina->GridListe->setFocus();
    t.PostaModifiche();
    if (!Pagina->SolaLettura() && Pagina->Flag.Modificata) {
        // Every line is left once: each gets its amount and its rules.
        for (int r = 0; r < t.NumeroRighe(); ++r)
            t.VaiARiga(r);
        t.PostaModifiche();
        // Moving off the last row leaves that one too, before the save collects the lines.
        t.VaiARiga(0);
        if (!MemorizzazioneTesto())
            return false;
    }
    // Only a page that holds its document writes anything more into it.
    const bool scrive = !Pagina->SolaLettura() && Pagina->Bloccata();
    // Evaluated left to right: the linked-service check runs whenever the page may write, and the
    // second save follows only if it returns true and the page is marked modified.
    if (scrive && FrameFattureTestoEdit1->CheckPrestazioniCollegate(id) &&
        Pagina->Flag.Modificata && !MemorizzazioneTesto())
        return false;
    // Released before the closing checks for the reason given in SalvaTesto: the document's own
    // lock would stand in the way of writes to its header.
    Pagina->Rilascia();
    FrameFattureTestoEdit1->ControlliTestoDoc(id, true);
    if (scrive && !Pagina->SolaLettura()) {
        const bool basicFinestra =
            serie_.numero <= 1 &&
            ctx_->ValoreTabX(QStringLiteral("ModalitaOpBasic")) == QLatin1String("1");
        QString messaggio;
        // Each step runs only if the one before succeeded, so stamp duty is not assigned to a
        // document that failed the internal check, nor expenses after a failed stamp duty. The
        // basic mode skips the first check alone.
        const bool fatto = (basicFinestra || CheckFattureInterne(*ctx_, serie_, id, nullptr)) &&
                           VerificaEAssegnaBollo(*ctx_, serie_, id, messaggio) &&
                           VerificaEAssegnaSpeseAmm(*ctx_, serie_, id, messaggio);
        if (!fatto) {
            // The page stays open, on its document again.
            Pagina->Riblocca();
            return false;
        }
    }
    finestra_->SettaPagina(0);
    // The document is reopened by key, so the window shows the totals and charges just written.
    finestra_->Riapri(id);
    return true;
}

void TTestoFatture::Frasi()
{
    if (Pagina->SolaLettura())
        return;
    // Owned here and deleted on return; the chosen code is copied out before that.
    std::unique_ptr<TFrasiForm> w(TFrasiForm::CreaConDataModule(finestra_, finestra_->Uso()));
    w->SettaPerRicerca();
    core::MostraEAttendiChiusura(w.get());
    if (w->RisultatoModale != TFrasiForm::TRisultato::Ok)
        return;
    const QString codice = w->CodiceScelto();
    core::TTabellaLista& t = Pagina->TableLista;
    // The line being typed is posted first, since the place of the phrase is worked out from the
    // row count and the current row.
    t.PostaModifiche();
    FrameFattureTestoEdit1->RiportaFrase(codice, ModoAggiunta(t.NumeroRighe(), t.RigaCorrente()));
}

bool TTestoFatture::Modificato()
{
    // Posting comes first so that text still in a field counts as a change; asking can therefore
    // alter the table and show a warning.
    Pagina->TableLista.PostaModifiche();
    return Pagina->Flag.Modificata;
}

void TTestoFatture::Rilascia()
{
    Pagina->Rilascia();
}

} // namespace documents
