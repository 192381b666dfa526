/*
 * Builds the field dialogs entirely in code: each constructor creates the widgets, lays them out
 * and connects the buttons. Input arrives through the constructor, and the outcome stays in public
 * members after closing, such as Condizione, Espressione or the text of an edit box, while
 * TOrdETotForm writes straight into the codes it was given. A button that records an outcome sets
 * Esito before it closes the dialog, so the value is in place when the modal call returns.
 * TOrdETotForm and TSommaForm keep references to their answer, which must outlive them.
 */
#include "query/finestre/dialoghi_campi.h"

#include "core/archivio/tipi_campo.h"
#include "core/text/importi.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "query/motore/motore_query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace query {

namespace {

// Lays the buttons out at the right end of a row, the stretch taking the free space on the left.
// The layout comes back without a parent, so the caller must add it to another layout, which then
// owns it. A null `b` gives a row with one button.
QHBoxLayout* Barra(QPushButton* a, QPushButton* b = nullptr)
{
    auto* l = new QHBoxLayout;
    l->addStretch();
    l->addWidget(a);
    if (b)
        l->addWidget(b);
    return l;
}

// Long text and binary columns are kept out of the fields offered for the sort key; TOrdETotForm
// asks this before it fills ListDisponibili.
bool TipoSenzaOrdine(db::FieldType t)
{
    return t == db::FieldType::Blob || t == db::FieldType::Memo;
}

// Data roles of a list entry in TOrdETotForm. The bare field name is stored apart from the visible
// text because a descending key field shows a suffix, and comparing the shown text with a column
// name would then fail.
constexpr int kNome = Qt::UserRole;
constexpr int kDiscendente = Qt::UserRole + 1;
// Longest sort key accepted. It bounds both the positions read from the codes and the entries
// Sposta lets into ListChiave, and it keeps the position within the two digits that AggiornaClick
// writes for it.
constexpr int kChiaveMassima = 31;

} // namespace

QString TestoTotale(long double totale)
{
    // Zero is answered with a fixed text before formatting, so its look does not depend on what
    // the formatter makes of a null amount.
    if (core::ImportoNullo(totale))
        return QStringLiteral("0,00");
    // The sum is carried as long double and narrowed to double only here, for display, after all
    // the adding is done.
    return core::FormattaImportoDecimali(static_cast<double>(totale));
}

TDialogoQuery::TDialogoQuery(const QString& titolo, QWidget* parent)
    : core::TConGuardia<QDialog>(parent)
{
    setWindowTitle(titolo);
}

// Centres the dialog at its first showing only. Later show events find centrato_ set and leave the
// window where the user has moved it.
void TDialogoQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!centrato_) {
        ui::centerOnScreen(this);
        centrato_ = true;
    }
}

// --- range --------------------------------------------------------------------------------

TRangeForm::TRangeForm(const QString& campo, int tipo, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Range Valori"), parent), campo_(campo), tipo_(tipo)
{
    setObjectName(QStringLiteral("TRangeForm"));
    // Starts from 0 instead of the inherited 2. Only OkClick and the Cancel button change it, so a
    // dialog closed in another way, such as with Esc, ends with 0, which is neither confirmed nor
    // cancelled.
    Esito = 0;
    // Tipo decides which pair of boxes is shown here and which pair OkClick reads, so the two
    // always have to be judged by the same text.
    Tipo = TipoDataOData(tipo) ? QStringLiteral("Data") : QStringLiteral("Valore");
    EditData1 = core::Nominato(new core::TEditData(this), QStringLiteral("EditData1"));
    EditData2 = core::Nominato(new core::TEditData(this), QStringLiteral("EditData2"));
    Edit1 = core::Nominato(new core::TCampoTesto(this), QStringLiteral("Edit1"));
    Edit2 = core::Nominato(new core::TCampoTesto(this), QStringLiteral("Edit2"));
    const bool date = Tipo == QLatin1String("Data");
    // All four boxes exist whatever the field's kind, so the public pointers are valid in both
    // cases; the pair not in use is hidden and left out of the grid below.
    EditData1->setVisible(date);
    EditData2->setVisible(date);
    Edit1->setVisible(!date);
    Edit2->setVisible(!date);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    ButtonOk->setDefault(true);

    auto* griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Inserisci i valori dell' intervallo"), this), 0,
                       0, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("iniziale:"), this), 1, 0);
    griglia->addWidget(new QLabel(QStringLiteral("finale  :"), this), 2, 0);
    // The cast gives both branches of the conditional a common type, QWidget*, since the date box
    // and the text box are different classes.
    griglia->addWidget(date ? static_cast<QWidget*>(EditData1) : Edit1, 1, 1);
    griglia->addWidget(date ? static_cast<QWidget*>(EditData2) : Edit2, 2, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(griglia);
    l->addLayout(Barra(ButtonOk, ButtonCancel));
    (date ? static_cast<QWidget*>(EditData1) : Edit1)->setFocus();

    core::Collega(ButtonOk, &QPushButton::clicked, this, &TRangeForm::OkClick);
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// Reads the visible pair of boxes and lets CondizioneRange build the condition. On success
// Condizione holds the text and the dialog closes with Esito 1; on failure it stays open and the
// message in `errore` is shown, preceded by a general heading unless it already begins with
// "Impostare".
void TRangeForm::OkClick()
{
    const bool date = Tipo == QLatin1String("Data");
    const QString da = date ? EditData1->text() : Edit1->text();
    const QString a = date ? EditData2->text() : Edit2->text();
    QString errore;
    // The kind passed on follows the boxes that were read. A date field read through the plain
    // value boxes goes as TipoStringa, because its bounds are then free text and not the content
    // of date boxes; other fields keep their own kind.
    if (CondizioneRange(campo_, date ? tipo_ : (TipoDataOData(tipo_) ? TipoStringa : tipo_), da, a,
                        Condizione, errore)) {
        Esito = 1;
        accept();
        return;
    }
    // A bound that does not read keeps the dialog open on it, to be put right.
    ui::prompts().warning(errore.startsWith(QLatin1String("Impostare"))
                              ? errore
                              : QStringLiteral("Impostare correttamente i valori del range\n") +
                                    errore);
}

// --- formula ------------------------------------------------------------------------------

TFormuleForm::TFormuleForm(const TDefinizione& definizione, const QString& campoCorrente,
                           QWidget* parent)
    : TDialogoQuery(QStringLiteral("Inserisci Formule"), parent)
{
    setObjectName(QStringLiteral("TFormuleForm"));
    ComboCampi = core::Nominato(new QComboBox(this), QStringLiteral("ComboCampi"));
    // Editable, so that the text may be something other than a listed field: the current field set
    // below appears even when the loop has not added it.
    ComboCampi->setEditable(true);
    // Only rows that stand for a field, shown or used just for a condition, are offered; rows of
    // other kinds in the definition are passed over.
    for (const TRigaDefinizione& r : definizione)
        if (r.Mostra == RigaSoloCondizione || r.Mostra == RigaCampoMostrato)
            ComboCampi->addItem(r.Nome);
    ComboCampi->setEditText(campoCorrente);
    EditFormula = core::Nominato(new core::TCampoTesto(this), QStringLiteral("EditFormula"));
    EditNomeRisposta =
        core::Nominato(new core::TCampoTesto(this), QStringLiteral("EditNomeRisposta"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonAggiungiCampo = pulsante(QStringLiteral("Aggiungi campo alla formula"),
                                   QStringLiteral("ButtonAggiungiCampo"));
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));

    auto* aiuto = new QLabel(
        QStringLiteral(
            "Operatori fra numeri: x+y  x-y  x/y  x*y\n"
            "Operatori fra date: x+n  x-n\n"
            "Operatori fra stringhe: x+y  UPPER()\n"
            "Funzioni: SUM  COUNT  MIN  MAX  AVG  SUMNOGROUP  SOMMAPROG\n"
            "Funzioni procedurali:* SUMNOGROUP  SOMMAPROG  INTEROQOR\n"
            "* Le funzioni procedurali non sono implementate avvalendosi del solo motore\n"
            "SQL. Presentano pertanto dei limiti:\n"
            "- Non sono abbinabili ad altre funzioni in una espressione;\n"
            "- Il campo a cui si applica la funzione procedurale deve risultare\n"
            "selezionato;\n"
            "- In generale si consiglia di usare una funzione procedurale da sola \n"
            "nell'ambito di una query e usare altre funzioni nelle query successive.\n"
            "Parametri SOMMAPROG: (CampoDaSommare,CampoOrdinamento1,..CampoOrdinamentoN)"),
        this);
    aiuto->setStyleSheet(QStringLiteral("color: blue"));
    auto* f = new QFormLayout;
    auto* campo = new QHBoxLayout;
    campo->addWidget(ComboCampi, 1);
    campo->addWidget(ButtonAggiungiCampo);
    f->addRow(QStringLiteral("Campo:"), campo);
    f->addRow(QStringLiteral("Formula:"), EditFormula);
    f->addRow(QStringLiteral("Nome campo di risposta:"), EditNomeRisposta);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addWidget(aiuto);
    l->addLayout(Barra(ButtonOk, ButtonCancel));
    EditFormula->setFocus();

    // The chosen name is added at the end of the formula, wherever the cursor is, and nothing is
    // put between the two: with "SUM(" typed and PREZZO chosen the box reads "SUM(PREZZO".
    core::Collega(ButtonAggiungiCampo, &QPushButton::clicked, this, [this] {
        EditFormula->setText(EditFormula->text() + ComboCampi->currentText());
    });
    core::Collega(ButtonOk, &QPushButton::clicked, this, &TFormuleForm::OkClick);
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// An empty or blank formula is not given a second try: after the warning the dialog closes through
// reject() without touching Esito, which starts at 2, so the window sees a cancel.
// EditNomeRisposta is not checked here; whoever reads the dialog has to deal with a blank name.
void TFormuleForm::OkClick()
{
    if (EditFormula->text().trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Formula non impostata!"));
        reject();
        return;
    }
    Esito = 1;
    accept();
}

// --- year or month ------------------------------------------------------------------------

TRaggMesiForm::TRaggMesiForm(const QStringList& campiData, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Estrazione anni e mesi"), parent)
{
    setObjectName(QStringLiteral("TRaggMesiForm"));
    ListCampi = core::Nominato(new QComboBox(this), QStringLiteral("ListCampi"));
    ListCampi->addItems(campiData);
    RadioAnno = core::Nominato(new QRadioButton(QStringLiteral("Anno"), this),
                               QStringLiteral("RadioAnno"));
    RadioMese = core::Nominato(new QRadioButton(QStringLiteral("Mese"), this),
                               QStringLiteral("RadioMese"));
    EditNome = core::Nominato(new core::TCampoTesto(this), QStringLiteral("EditNome"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonSelezioneCampo =
        pulsante(QStringLiteral("Selezione campo data"), QStringLiteral("ButtonSelezioneCampo"));
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));

    auto* gruppo = new QGroupBox(QStringLiteral("Dato da estrarre:"), this);
    auto* g = new QHBoxLayout(gruppo);
    g->addWidget(RadioAnno);
    g->addWidget(RadioMese);
    auto* f = new QFormLayout;
    auto* campo = new QHBoxLayout;
    campo->addWidget(ButtonSelezioneCampo);
    campo->addWidget(ListCampi, 1);
    f->addRow(campo);
    f->addRow(gruppo);
    f->addRow(QStringLiteral("Nome campo di risposta:"), EditNome);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(Barra(ButtonOk, ButtonCancel));

    // Proposes the answer field's name only while the box is empty, so a name already there is
    // never overwritten. Choosing Anno on an empty box writes "Anno"; passing to Mese afterwards
    // leaves that text, as the box is no longer empty.
    const auto proponi = [this](const QString& nome) {
        if (EditNome->text().isEmpty())
            EditNome->setText(nome);
    };
    // A radio button also emits toggled when it is switched off by its partner, hence the test on
    // `on`: only the button just chosen may propose its name.
    core::Collega(RadioAnno, &QRadioButton::toggled, this, [proponi](bool on) {
        if (on)
            proponi(QStringLiteral("Anno"));
    });
    core::Collega(RadioMese, &QRadioButton::toggled, this, [proponi](bool on) {
        if (on)
            proponi(QStringLiteral("Mese"));
    });
    // The button chooses nothing itself; it only moves the focus to the list of date fields.
    core::Collega(ButtonSelezioneCampo, &QPushButton::clicked, this,
                  [this] { ListCampi->setFocus(); });
    core::Collega(ButtonOk, &QPushButton::clicked, this, &TRaggMesiForm::OkClick);
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// Checks field, year or month, and name in that order, stopping at the first one missing with the
// dialog still open. The radio test is needed because neither button is checked at the start.
// Espressione is written only when all three are present.
void TRaggMesiForm::OkClick()
{
    if (ListCampi->currentText().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Selezionare un campo data!"));
        return;
    }
    if (!RadioAnno->isChecked() && !RadioMese->isChecked()) {
        ui::prompts().warning(QStringLiteral("Selezionare il dato da estrarre!"));
        return;
    }
    if (EditNome->text().trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Impostare il nome del campo di risposta!"));
        return;
    }
    // The first argument is true for the year and false for the month; after the checks above
    // exactly one of the two radio buttons is on. The name is passed without its outer blanks.
    Espressione = TestoEstrazione(RadioAnno->isChecked(), ListCampi->currentText(),
                                  EditNome->text().trimmed());
    Esito = 1;
    accept();
}

// --- free condition -----------------------------------------------------------------------

TEditCondForm::TEditCondForm(QWidget* parent)
    : TDialogoQuery(QStringLiteral("EDITAZIONE CONDIZIONE QUERY"), parent)
{
    setObjectName(QStringLiteral("TEditCondForm"));
    resize(560, 300);
    Memo = core::Nominato(new core::TMemoTesto(this), QStringLiteral("Memo"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    ButtonOk->setDefault(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Memo, 1);
    l->addLayout(Barra(ButtonOk, ButtonCancel));
    // The text is taken as typed, with no check here; an empty memo is confirmed like any other,
    // and the window reads it from Memo.
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        accept();
    });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

void TEditCondForm::showEvent(QShowEvent* event)
{
    // Set again at each showing, so a dialog object shown a second time does not carry over the 1
    // of an earlier confirmation if it is then closed without a button.
    Esito = 2;
    TDialogoQuery::showEvent(event);
    Memo->setFocus();
}

// --- order and totals ---------------------------------------------------------------------

TOrdETotForm::TOrdETotForm(const core::TDataSet& risposta, TCodiciRaggruppa& codici,
                           const QString& ditta, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Ordinamento e Totali"), parent), risposta_(risposta),
      codici_(codici)
{
    Q_UNUSED(ditta);
    setObjectName(QStringLiteral("TOrdETotForm"));
    ListDisponibili =
        core::Nominato(core::VistaDiScelta<QListWidget>(this), QStringLiteral("ListDisponibili"));
    ListChiave =
        core::Nominato(core::VistaDiScelta<QListWidget>(this), QStringLiteral("ListChiave"));
    ListNumerici =
        core::Nominato(core::VistaDiScelta<QListWidget>(this), QStringLiteral("ListNumerici"));
    ListTotali =
        core::Nominato(core::VistaDiScelta<QListWidget>(this), QStringLiteral("ListTotali"));
    RadioCrescente = core::Nominato(new QRadioButton(QStringLiteral("Crescente"), this),
                                    QStringLiteral("RadioCrescente"));
    RadioDecrescente = core::Nominato(new QRadioButton(QStringLiteral("Decrescente"), this),
                                      QStringLiteral("RadioDecrescente"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonAggiorna = pulsante(QStringLiteral("&Aggiorna"), QStringLiteral("ButtonAggiorna"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    RadioCrescente->setChecked(true);

    // One slot for each key position, used from 1 to 31, so the index is the position itself and
    // slot 0 stays empty. Fields are met in column order, and the slots put them back in key
    // order.
    QVector<QListWidgetItem*> slot(kChiaveMassima + 1, nullptr);
    // The codes cover at most kCampi fields, so columns of the answer beyond that number appear in
    // none of the lists. AggiornaClick uses the same limit.
    const int campi = std::min(risposta.NumeroCampi(), TCodiciRaggruppa::kCampi);
    for (int p = 0; p < campi; ++p) {
        const core::TCampo& c = risposta.Campo(p);
        const int posizione = codici.PosizioneOrdinamento(p);
        // A field joins the key only with a position in range that no earlier column has taken.
        // Otherwise, for instance with position 0 or as the second field claiming position 2, it
        // falls among the available ones, provided its type can be sorted.
        if (posizione >= 1 && posizione <= kChiaveMassima && !slot[posizione])
            slot[posizione] = NuovaVoce(c.Nome, codici.Discendente(p));
        else if (!TipoSenzaOrdine(c.Tipo))
            ListDisponibili->addItem(NuovaVoce(c.Nome));
        // Independent of the sort key: the same field may stand in the key and among the totals. A
        // field already marked for totals is listed there without asking whether it is numeric.
        if (codici.ControlloSuTotali(p))
            ListTotali->addItem(NuovaVoce(c.Nome));
        else if (core::CampoNumerico(c.Tipo))
            ListNumerici->addItem(NuovaVoce(c.Nome));
    }
    // Empty slots are skipped, which closes gaps: positions 1 and 3 become the first and second
    // entry, and AggiornaClick will number them 1 and 2. Each entry belongs to the list from here
    // on.
    for (QListWidgetItem* v : slot)
        if (v)
            ListChiave->addItem(v);

    auto* criterio = new QGroupBox(QStringLiteral("Criterio di ordinamento:"), this);
    auto* c = new QHBoxLayout(criterio);
    c->addWidget(RadioCrescente);
    c->addWidget(RadioDecrescente);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Chiave di ordinamento:"), this), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Campi disponibili:"), this), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Chiave:"), this), 1, 1);
    g->addWidget(ListDisponibili, 2, 0);
    g->addWidget(ListChiave, 2, 1);
    g->addWidget(criterio, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Campi con totali alla fine:"), this), 4, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Campi numerici:"), this), 5, 0);
    g->addWidget(new QLabel(QStringLiteral("Campi con totali:"), this), 5, 1);
    g->addWidget(ListNumerici, 6, 0);
    g->addWidget(ListTotali, 6, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(Barra(ButtonAggiorna, ButtonChiudi));

    for (QListWidget* lista : {ListDisponibili, ListChiave, ListNumerici, ListTotali})
        core::Collega(lista, &QListWidget::itemDoubleClicked, this,
                      [this, lista] { Sposta(lista); });
    // The direction shown is the selected key field's; choosing another changes that field's.
    core::Collega(ListChiave, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* v) {
        // There is no current entry when the key has been emptied; the buttons then keep the last
        // direction, which is the one the next field to enter will take.
        if (!v)
            return;
        (v->data(kDiscendente).toBool() ? RadioDecrescente : RadioCrescente)->setChecked(true);
    });
    // One connection is enough, because the two buttons exclude each other and every change of
    // direction toggles this one on or off. It also fires when the buttons follow a newly selected
    // key field; DirezioneScelta then writes back the value that field already has.
    core::Collega(RadioDecrescente, &QRadioButton::toggled, this, [this] { DirezioneScelta(); });
    core::Collega(ButtonAggiorna, &QPushButton::clicked, this, &TOrdETotForm::AggiornaClick);
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// Makes an entry with no list yet; the caller has to add it to one, which takes ownership. Text
// and data must agree, so DirezioneScelta repeats the same suffix rule when the direction changes.
QListWidgetItem* TOrdETotForm::NuovaVoce(const QString& nome, bool discendente)
{
    auto* v = new QListWidgetItem;
    v->setData(kNome, nome);
    v->setData(kDiscendente, discendente);
    v->setText(discendente ? nome + QStringLiteral(" (decrescente)") : nome);
    return v;
}

// Applies the direction of the buttons to the current key field, both in its data, which
// AggiornaClick reads, and in its text. With no current key field nothing is changed, and the
// choice waits for the next field that enters.
void TOrdETotForm::DirezioneScelta()
{
    QListWidgetItem* v = ListChiave->currentItem();
    if (!v)
        return;
    const bool discendente = RadioDecrescente->isChecked();
    const QString nome = v->data(kNome).toString();
    v->setData(kDiscendente, discendente);
    v->setText(discendente ? nome + QStringLiteral(" (decrescente)") : nome);
}

// Moves the current entry of `da` to its partner list by deleting it and making a new one at the
// end. Order counts only in ListChiave, where it is the key order, so a field is moved to last
// place in the key by taking it out and putting it back. Leaving the key loses the descending
// mark.
void TOrdETotForm::Sposta(QListWidget* da)
{
    QListWidgetItem* v = da->currentItem();
    if (!v)
        return;
    QListWidget* a = da == ListDisponibili ? ListChiave
                     : da == ListChiave    ? ListDisponibili
                     : da == ListNumerici  ? ListTotali
                                           : ListNumerici;
    // Checked before anything is taken out, so a refused move leaves both lists as they were. With
    // 31 fields in the key the next one is turned away.
    if (a == ListChiave && ListChiave->count() >= kChiaveMassima) {
        ui::prompts().warning(QStringLiteral("Attenzione: Troppi campi in Chiave di ordinamento"));
        return;
    }
    // The name is copied first, because the entry holding it is deleted on the next line.
    // takeItem() hands the entry over to the caller, so it has to be deleted here.
    const QString nome = v->data(kNome).toString();
    delete da->takeItem(da->row(v));
    // A field entering the key takes the direction chosen now, and becomes the key field the
    // direction buttons act on.
    QListWidgetItem* nuova = NuovaVoce(nome, a == ListChiave && RadioDecrescente->isChecked());
    a->addItem(nuova);
    if (a == ListChiave)
        ListChiave->setCurrentItem(nuova);
}

// Rewrites the code of each field from the lists and closes with Esito 1. Until this runs the
// caller's codes are untouched, so closing in another way discards the changes. Fields are matched
// to entries by name.
void TOrdETotForm::AggiornaClick()
{
    const int campi = std::min(risposta_.NumeroCampi(), TCodiciRaggruppa::kCampi);
    for (int p = 0; p < campi; ++p) {
        const QString nome = risposta_.NomeCampo(p);
        QString s = CifreRaggruppa(codici_[p]);
        // Position in the key counted from 1; 0 means the field is not in it.
        int k = 0;
        bool discendente = false;
        for (int i = 0; i < ListChiave->count(); ++i)
            if (ListChiave->item(i)->data(kNome).toString() == nome) {
                k = i + 1;
                discendente = ListChiave->item(i)->data(kDiscendente).toBool();
                break;
            }
        // The first three digits hold the sorting: the direction, 1 for descending, then the
        // position on two digits. Second in the key and descending gives "102", first and
        // ascending "001", not in the key "000". The digits after the fourth stay as they were
        // read.
        s.replace(0, 3,
                  k > 0 ? (discendente ? QStringLiteral("1") : QStringLiteral("0")) +
                              QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("000"));
        bool totale = false;
        for (int i = 0; i < ListTotali->count(); ++i)
            totale = totale || ListTotali->item(i)->data(kNome).toString() == nome;
        // The fourth digit is the total flag, so the descending second field of the key with a
        // total begins "1021". The text goes back to a number below, where leading zeros are lost.
        s[3] = totale ? QLatin1Char('1') : QLatin1Char('0');
        codici_[p] = s.toInt();
    }
    Esito = 1;
    accept();
}

// --- sum ----------------------------------------------------------------------------------

TSommaForm::TSommaForm(core::TDataSet& risposta, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Calcolo somma"), parent), risposta_(risposta)
{
    setObjectName(QStringLiteral("TSommaForm"));
    ListCampi = core::Nominato(new QComboBox(this), QStringLiteral("ListCampi"));
    // Only numeric columns are offered. If the answer has none the list stays empty, Somma finds
    // no column and CalcolaClick shows nothing.
    for (int c = 0; c < risposta.NumeroCampi(); ++c)
        if (core::CampoNumerico(risposta.Campo(c).Tipo))
            ListCampi->addItem(risposta.NomeCampo(c));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonCalcola = pulsante(QStringLiteral("&Calcola somma"), QStringLiteral("ButtonCalcola"));
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Selezionare il campo da sommare:"), this));
    l->addWidget(ListCampi);
    l->addLayout(Barra(ButtonCalcola, ButtonOk));
    core::Collega(ButtonCalcola, &QPushButton::clicked, this, &TSommaForm::CalcolaClick);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        accept();
    });
}

// Adds the chosen column over the rows and returns the formatted total, or an empty string if the
// column is not found. Null values are skipped, so a column holding nothing else adds up to zero
// and still gives a text.
QString TSommaForm::Somma()
{
    const int c = risposta_.IndiceCampo(ListCampi->currentText());
    if (c < 0)
        return {};
    const int righe = risposta_.NumeroRigheTutte();
    const core::TCampo& campo = risposta_.Campo(c);
    // Fixed decimals add up exactly, in units of their last digit; only floats are floats.
    const bool scalato = campo.Tipo != db::FieldType::Float && campo.Tipo != db::FieldType::Double;
    // Decimals count only for Numeric; the other non-floating types are added as whole units. With
    // 2 decimals the scale is 100: 0.10 and 0.25 become 10 and 25, add up to 35 and come back as
    // 0.35.
    const int decimali = campo.Tipo == db::FieldType::Numeric ? std::max(0, campo.Decimali) : 0;
    const long double scala = std::pow(10.0L, decimali);
    qint64 unita = 0;
    long double totale = 0;
    for (int r = 0; r < righe; ++r) {
        const QVariant v = risposta_.ValoreIn(r, c);
        if (v.isNull())
            continue;
        // Rounding to the nearest unit takes away the binary error of the double, so a value read
        // as slightly less than 10 units still counts as 10 and errors do not pile up over many
        // rows.
        if (scalato)
            unita += static_cast<qint64>(std::llround(v.toDouble() * scala));
        else
            totale += v.toDouble();
    }
    if (scalato)
        totale = static_cast<long double>(unita) / scala;
    return TestoTotale(totale);
}

// Shows the total and leaves the dialog open, so several columns can be summed in turn; OK is what
// closes it.
void TSommaForm::CalcolaClick()
{
    const QString s = Somma();
    if (!s.isEmpty())
        ui::prompts().information(s);
}

// --- sum with grouping --------------------------------------------------------------------

TCalcSommaForm::TCalcSommaForm(TMotoreQuery& motore, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Inserimento somma"), parent)
{
    setObjectName(QStringLiteral("TCalcSommaForm"));
    ListCampi = core::Nominato(new QComboBox(this), QStringLiteral("ListCampi"));
    QStringList campi;
    // The columns are those of the starting table, so their types are asked for with an empty
    // definition, with no rows from the query in play.
    TDefinizione vuota;
    for (const QString& c : motore.CampiTabella(motore.TabellaPrincipale())) {
        const int t = motore.DeterminaTipoCampo(c, vuota).Tipo;
        if (t == TipoIntero16 || t == TipoIntero || t == TipoFloat || t == TipoBCD ||
            t == TipoIntero64)
            campi << c;
    }
    // Sorted by name, so the list does not follow the column order of the table.
    campi.sort();
    ListCampi->addItems(campi);
    EditTitolo = core::Nominato(new core::TCampoTesto(QStringLiteral("Tot"), this),
                                QStringLiteral("EditTitolo"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonCampo = pulsante(QStringLiteral("Campo Da Sommare"), QStringLiteral("ButtonCampo"));
    ButtonTitolo = pulsante(QStringLiteral("Titolo Somma"), QStringLiteral("ButtonTitolo"));
    ButtonOk = pulsante(QStringLiteral("Ok"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    auto* g = new QGridLayout;
    g->addWidget(ButtonCampo, 0, 0);
    g->addWidget(ListCampi, 0, 1);
    g->addWidget(ButtonTitolo, 1, 0);
    g->addWidget(EditTitolo, 1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Viene prodotta una somma per ogni riga di "
                                           "raggruppamento;\nil raggruppamento segue i campi "
                                           "evidenziati (mostrati)."),
                            this));
    l->addLayout(Barra(ButtonOk, ButtonCancel));
    core::Collega(ButtonCampo, &QPushButton::clicked, this, [this] { ListCampi->setFocus(); });
    core::Collega(ButtonTitolo, &QPushButton::clicked, this, [this] { EditTitolo->setFocus(); });
    core::Collega(ButtonOk, &QPushButton::clicked, this, &TCalcSommaForm::OkClick);
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// With no field chosen or a blank title the click does nothing and gives no message; the dialog
// just stays open. The title is tested without its outer blanks but left in the box as typed.
void TCalcSommaForm::OkClick()
{
    if (ListCampi->currentText().isEmpty() || EditTitolo->text().trimmed().isEmpty())
        return;
    Esito = 1;
    accept();
}

// --- count and sum ------------------------------------------------------------------------

TQRaggruppamentiForm::TQRaggruppamentiForm(QWidget* parent)
    : TDialogoQuery(QStringLiteral("Raggruppamenti"), parent)
{
    setObjectName(QStringLiteral("TQRaggruppamentiForm"));
    EditCampoFuoco = core::Nominato(new core::TCampoTesto(this), QStringLiteral("EditCampoFuoco"));
    EditNomeConteggi = core::Nominato(new core::TCampoTesto(QStringLiteral("TOT"), this),
                                      QStringLiteral("EditNomeConteggi"));
    CheckBoxDeseleziona =
        core::Nominato(new QCheckBox(QStringLiteral("Deseleziona tutti i campi"), this),
                       QStringLiteral("CheckBoxDeseleziona"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("Ok"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Campo:"), EditCampoFuoco);
    f->addRow(QStringLiteral("Nome del risultato:"), EditNomeConteggi);
    f->addRow(CheckBoxDeseleziona);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(Barra(ButtonOk, ButtonCancel));
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        // done() is given the same number as Esito, so exec() returns 1 for Ok and 2 for Cancel,
        // where reject() would have returned 0. Neither box is checked before closing.
        done(1);
    });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        done(2);
    });
}

} // namespace query
