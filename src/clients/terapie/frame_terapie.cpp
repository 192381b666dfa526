/*
 * Builds the panels through which a therapy plan is viewed, edited and searched. The read-only
 * view fills itself from the current row of a dataset; the edit form loads a plan from a
 * column-value map and hands the checked values back in another; the search form passes its
 * criteria on to AggiungiCriteriTerapie. Both the view and the edit form embed the client details
 * panel, which is told the client code and reads the rest itself. Client details and plan totals
 * are read through TDatiTerapie a short while after the code or plan changes, so that quick
 * changes cost one query. The data object must therefore be set before those reads can give
 * anything, and must stay alive as long as a timer may still fire.
 */
#include "clients/terapie/frame_terapie.h"

#include "clients/terapie/dati_terapie.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clients {

using core::Collega;

namespace {

// The tag matters because the "only executed" choice takes just the diary slots whose note carries
// it; the text is shown beside the check box in both the view and the edit form.
const QString kNotaEseguito = QStringLiteral("La procedura si aspetta il tag *V1 \r\nsulle note "
                                             "delle prestazioni eseguite\r\n(usare Alt+V)");
// The position in this list is the STATUS code: the edit form fills its combo from it and saves
// the combo's index, so CHIUSO, at index 2, is stored as 2. Reordering or inserting an entry would
// change the meaning of the plans already stored; Stato and SettaPerEditazione must follow any
// addition.
const QStringList kStati{QStringLiteral("DA DEFINIRE"), QStringLiteral("APERTO"),
                         QStringLiteral("CHIUSO")};

// Text of a field in the dataset's current row, formatted according to the field. An unknown
// field, a closed dataset or the lack of a current row all give an empty text, so the Mostra
// methods can run on an empty result and simply blank their fields.
QString TestoCorrente(const core::TDataSet& q, const char* campo)
{
    const int i = q.IndiceCampo(QString::fromLatin1(campo));
    // These tests come before ValoreIn because it is called with both the row and the field index,
    // and either can be negative here.
    if (i < 0 || !q.Aperto() || q.RigaCorrente() < 0)
        return {};
    return core::TestoValore(q.ValoreIn(q.RigaCorrente(), i), q.Campo(i));
}

// Turns a stored STATUS into its label. Blanks around the code are ignored, and whatever is not 1
// or 2, null and empty included, reads as DA DEFINIRE: " 2 " gives CHIUSO, "7" gives DA DEFINIRE.
QString Stato(const QVariant& v)
{
    const QString s = v.toString().trimmed();
    if (s == QLatin1String("1"))
        return kStati.at(1);
    if (s == QLatin1String("2"))
        return kStati.at(2);
    return kStati.at(0);
}

// Keeps a null date as an empty field instead of passing an invalid QDate to the formatter.
QString TestoData(const QVariant& v)
{
    return v.isNull() ? QString() : core::TestoData(v.toDate());
}

} // namespace

// ---------------------------------------------------------------------------------------------

TDettagliCliente::TDettagliCliente(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    EditRagSoc = core::Campo("EditRagSoc", this, {.solaLettura = true});
    EditIndirizzo = core::Campo("EditIndirizzo", this, {.solaLettura = true});
    EditCap = core::Campo("EditCap", this, {.solaLettura = true});
    EditCitta = core::Campo("EditCitta", this, {.solaLettura = true});
    EditProvincia = core::Campo("EditProvincia", this, {.solaLettura = true});
    EditPI = core::Campo("EditPI", this, {.solaLettura = true});
    EditCF = core::Campo("EditCF", this, {.solaLettura = true});
    EditNumeroAsl = core::Campo("EditNumeroAsl", this, {.solaLettura = true});
    EditNumeroLibretto = core::Campo("EditNumeroLibretto", this, {.solaLettura = true});
    EditEsenzione = core::Campo("EditEsenzione", this, {.solaLettura = true});
    g->addWidget(EditRagSoc, 0, 0, 1, 4);
    g->addWidget(EditIndirizzo, 1, 0, 1, 4);
    g->addWidget(EditCap, 2, 0);
    g->addWidget(EditCitta, 2, 1, 1, 2);
    g->addWidget(EditProvincia, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("P.IVA / C.F."), this), 3, 0);
    g->addWidget(EditPI, 3, 1);
    g->addWidget(EditCF, 3, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ASL / Libretto / Esenz."), this), 4, 0);
    g->addWidget(EditNumeroAsl, 4, 1);
    g->addWidget(EditNumeroLibretto, 4, 2);
    g->addWidget(EditEsenzione, 4, 3);
    // Single shot with 400 ms: each call of Cambia starts the wait again, and the client is read
    // only when the code has stood still that long.
    TimerCliente.setObjectName(QStringLiteral("TimerCliente"));
    TimerCliente.setInterval(400);
    TimerCliente.setSingleShot(true);
    Collega(&TimerCliente, &QTimer::timeout, this, &TDettagliCliente::TimerClienteTimer);
}

// Takes a new client code and blanks the panel at once, so the details of the previous client are
// never seen next to the new code while the read is pending. The code is only remembered here;
// TimerClienteTimer does the reading.
void TDettagliCliente::Cambia(const QString& codice)
{
    codice_ = codice;
    // The fields are found as children of the panel, so a line edit added to it later is cleared
    // too without touching this loop.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    // Starting a running QTimer restarts it: typing 1, 12, 123 with 100 ms between the keys gives
    // a single read, for 123, 400 ms after the last key.
    TimerCliente.start();
}

// Reads the client for the code held at this moment, not for the one that first started the timer.
// With no code, no data object yet or no such client, the fields stay blank as Cambia left them.
void TDettagliCliente::TimerClienteTimer()
{
    // Has no effect after a single-shot timeout; if the method is called directly, it cancels the
    // pending read so that the same client is not read twice.
    TimerCliente.stop();
    if (codice_.isEmpty() || !dati_)
        return;
    const QVariantMap r = dati_->DatiCliente(codice_);
    if (r.isEmpty())
        return;
    EditRagSoc->setText(r.value(QStringLiteral("RAGSOC")).toString());
    EditIndirizzo->setText(r.value(QStringLiteral("INDIRIZZO")).toString());
    EditCap->setText(r.value(QStringLiteral("CAP")).toString());
    EditCitta->setText(r.value(QStringLiteral("CITTA")).toString());
    EditProvincia->setText(r.value(QStringLiteral("PROVINCIA")).toString());
    EditPI->setText(r.value(QStringLiteral("PI")).toString());
    EditCF->setText(r.value(QStringLiteral("CF")).toString());
    EditNumeroAsl->setText(r.value(QStringLiteral("NUMEROASL")).toString());
    EditNumeroLibretto->setText(r.value(QStringLiteral("NUMEROLIBRETTOSANITARIO")).toString());
    EditEsenzione->setText(r.value(QStringLiteral("ESENZIONE")).toString());
}

// ---------------------------------------------------------------------------------------------

TFrameTerapieEdit1::TFrameTerapieEdit1(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameTerapieEdit1_1"));
    auto* riga = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    riga->addLayout(g, 1);
    EditID = core::Campo("EditID", this, {.solaLettura = true});
    EditNumero = core::Campo("EditNumero", this, {.solaLettura = true});
    EditData = core::Campo("EditData", this, {.solaLettura = true});
    EditCliente = core::Campo("EditCliente", this, {.solaLettura = true});
    EditTitolo = core::Campo("EditTitolo", this, {.solaLettura = true});
    EditNumImpA = core::Campo("EditNumImpA", this, {.solaLettura = true});
    EditNumImpB = core::Campo("EditNumImpB", this, {.solaLettura = true});
    EditDataImp = core::Campo("EditDataImp", this, {.solaLettura = true});
    EditDataInizio = core::Campo("EditDataInizio", this, {.solaLettura = true});
    EditDataFine = core::Campo("EditDataFine", this, {.solaLettura = true});
    EditStatus = core::Campo("EditStatus", this, {.solaLettura = true});
    // Never placed in the layout: it keeps the raw STATUS code of the plan shown, while
    // LabelStatus carries the readable form.
    EditStatus->hide();
    LabelStatus = new QLabel(kStati.at(0), this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    MemoDiagnosi = new core::TMemoTesto(this);
    MemoDiagnosi->setObjectName(QStringLiteral("MemoDiagnosi"));
    MemoDiagnosi->setReadOnly(true);
    CheckSoloEseguito = new QCheckBox(QStringLiteral("Solo eseguito"), this);
    CheckSoloEseguito->setObjectName(QStringLiteral("CheckSoloEseguito"));
    CheckSoloEseguito->setEnabled(false);
    DettagliCliente = new TDettagliCliente(this);
    EditTotale = core::Campo("EditTotale", this, {.solaLettura = true});
    ButtonTotaleFatturato =
        core::Pulsante(QStringLiteral("Fatturato"), "ButtonTotaleFatturato", this);
    EditTotaleFatturato = core::Campo("EditTotaleFatturato", this, {.solaLettura = true});

    int r = 0;
    // Adds a labelled line and moves r on, which is why r is captured by reference. A single
    // widget spans columns 1 to 3; with a second one, the first takes column 1 and the second
    // columns 2 and 3.
    const auto voce = [&](const QString& etichetta, QWidget* w, QWidget* w2 = nullptr) {
        g->addWidget(new QLabel(etichetta, this), r, 0);
        g->addWidget(w, r, 1, 1, w2 ? 1 : 3);
        if (w2)
            g->addWidget(w2, r, 2, 1, 2);
        ++r;
    };
    voce(QStringLiteral("Data / Num. / ID"), EditData, EditNumero);
    // voce has already moved to the next line, so r - 1 puts the ID on the line of date and
    // number: here r is 1 and the field goes to row 0, column 4.
    g->addWidget(EditID, r - 1, 4);
    voce(QStringLiteral("Cliente"), EditCliente);
    g->addWidget(DettagliCliente, r++, 1, 1, 4);
    voce(QStringLiteral("Titolo"), EditTitolo);
    voce(QStringLiteral("Status piano"), LabelStatus);
    voce(QStringLiteral("Numero Impegnativa"), EditNumImpA, EditNumImpB);
    voce(QStringLiteral("Data impegn."), EditDataImp);
    voce(QStringLiteral("Data inizio / fine"), EditDataInizio, EditDataFine);
    voce(QStringLiteral("Diagnosi"), MemoDiagnosi);
    g->addWidget(CheckSoloEseguito, r, 1);
    // Only this second widget advances r, since the check box and its note share one line.
    g->addWidget(new QLabel(kNotaEseguito, this), r++, 2, 1, 3);
    voce(QStringLiteral("Totale piano"), EditTotale);
    g->addWidget(ButtonTotaleFatturato, r, 0);
    g->addWidget(EditTotaleFatturato, r++, 1);

    auto* pannello = new QWidget(this);
    pannello->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* colonna = new QVBoxLayout(pannello);
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", pannello);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), "ButtonEdit", pannello);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", pannello);
    ButtonRicerche = core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", pannello);
    ButtonListaTerapie =
        core::Pulsante(QStringLiteral("&Lista terapie"), "ButtonListaTerapie", pannello);
    ButtonConsultaCliente =
        core::Pulsante(QStringLiteral("&2. Consulta cl."), "ButtonConsultaCliente", pannello);
    ButtonVisualizza = core::Pulsante(QStringLiteral("&Visualizza"), "ButtonVisualizza", pannello);
    ButtonStampa = core::Pulsante(QStringLiteral("&Stampa"), "ButtonStampa", pannello);
    ButtonStampa2 = core::Pulsante(QStringLiteral("S&tampa 2"), "ButtonStampa2", pannello);
    ButtonStampa3 = core::Pulsante(QStringLiteral("Stampa 3"), "ButtonStampa3", pannello);
    ButtonAggiorna = core::Pulsante(QStringLiteral("\u21bb"), "ButtonAggiorna", pannello);
    ButtonAggiorna->setToolTip(QStringLiteral("Aggiorna"));
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", pannello);
    // The order of this list is the order of the buttons from top to bottom.
    for (QPushButton* b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonListaTerapie,
          ButtonConsultaCliente, ButtonVisualizza, ButtonStampa, ButtonStampa2, ButtonStampa3,
          ButtonAggiorna, ButtonChiudi})
        colonna->addWidget(b);
    colonna->addStretch(1);
    riga->addWidget(pannello);

    // Delays the totals as the client panel delays its details: scrolling through ten plans
    // quickly computes the sums of the last one only.
    TimerID.setObjectName(QStringLiteral("TimerID"));
    TimerID.setInterval(400);
    TimerID.setSingleShot(true);
    Collega(&TimerID, &QTimer::timeout, this, &TFrameTerapieEdit1::TimerIDTimer);
}

// Binds the view, and the client panel inside it, to the data object, which is kept as a plain
// pointer and not owned. Until this is called the timers find no data object and read nothing. An
// empty title leaves the default caption of that print button. Without the link to invoices the
// invoiced total is hidden, and TimerIDTimer does not query it either.
void TFrameTerapieEdit1::Inizializza(TDatiTerapie* dati, const QString& titoloStampa2,
                                     const QString& titoloStampa3, bool collegamentoFt)
{
    dati_ = dati;
    DettagliCliente->Lega(dati);
    if (!titoloStampa2.isEmpty())
        ButtonStampa2->setText(titoloStampa2);
    if (!titoloStampa3.isEmpty())
        ButtonStampa3->setText(titoloStampa3);
    collegamentoFt_ = collegamentoFt;
    ButtonTotaleFatturato->setVisible(collegamentoFt);
    EditTotaleFatturato->setVisible(collegamentoFt);
}

// Switches the buttons together. ButtonAggiorna and ButtonTotaleFatturato are not in the list and
// keep their state.
void TFrameTerapieEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonVisualizza, ButtonStampa,
          ButtonStampa2, ButtonStampa3, ButtonChiudi, ButtonListaTerapie})
        b->setEnabled(abilita);
    // Ristretto wins over the request: with it set, the client button stays disabled even when the
    // others are enabled. It is read only here, so a change of Ristretto shows at the next call.
    ButtonConsultaCliente->setEnabled(abilita && !Ristretto);
}

// Shows the current row of the plans. The plain fields are rewritten at every call; the client
// details and the totals, which need queries of their own, are asked for again only when the
// client or the plan differs from the one on display.
void TFrameTerapieEdit1::Mostra(const core::TDataSet& q)
{
    const QString cliente = TestoCorrente(q, "CLIENTE");
    const QString id = TestoCorrente(q, "ID");
    EditID->setText(id);
    EditNumero->setText(TestoCorrente(q, "NUMERO"));
    EditData->setText(TestoCorrente(q, "DATA"));
    EditTitolo->setText(TestoCorrente(q, "TITOLO"));
    EditNumImpA->setText(TestoCorrente(q, "NUMEROIMPEGNATIVAA"));
    EditNumImpB->setText(TestoCorrente(q, "NUMEROIMPEGNATIVAB"));
    EditDataImp->setText(TestoCorrente(q, "DATAIMPEGNATIVA"));
    EditDataInizio->setText(TestoCorrente(q, "DATAINIZIALE"));
    EditDataFine->setText(TestoCorrente(q, "DATAFINALE"));
    MemoDiagnosi->setPlainText(TestoCorrente(q, "DIAGNOSI"));
    CheckSoloEseguito->setChecked(TestoCorrente(q, "SOLOESEGUITO") == QLatin1String("1"));
    EditStatus->setText(TestoCorrente(q, "STATUS"));
    LabelStatus->setText(Stato(EditStatus->text()));
    // Compared with the field before it is overwritten, since the field itself remembers the
    // previous client. Two plans of one client in a row keep the details without a new read. An
    // empty code always passes, so the details are blanked when there is no row.
    if (cliente != EditCliente->text() || cliente.isEmpty()) {
        EditCliente->setText(cliente);
        DettagliCliente->Cambia(cliente);
    }
    // Showing the same plan again leaves the totals as they are. When the plan changes they are
    // cleared first, so that the sums of the previous plan do not stand beside the new ID during
    // the wait.
    if (id != id_ || id.isEmpty()) {
        id_ = id;
        EditTotale->clear();
        EditTotaleFatturato->clear();
        TimerID.start();
    }
}

// Computes the totals of the plan remembered in id_ by Mostra. An empty ID leaves both fields
// blank rather than showing 0,00 for a plan that does not exist.
void TFrameTerapieEdit1::TimerIDTimer()
{
    TimerID.stop();
    if (id_.isEmpty() || !dati_)
        return;
    EditTotale->setText(
        core::FormattaNumero(dati_->TotalePiano(id_), QStringLiteral("###,##0.00")));
    if (collegamentoFt_)
        EditTotaleFatturato->setText(
            core::FormattaNumero(dati_->TotaleFatturato(id_), QStringLiteral("###,##0.00")));
}

// ---------------------------------------------------------------------------------------------

TFrameTerapieEdit2::TFrameTerapieEdit2(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameTerapieEdit2_1"));
    auto* riga = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    riga->addLayout(g, 1);
    EditID = core::Campo("EditID", this, {.solaLettura = true});
    EditNumero = core::Campo("EditNumero", this, {.solaLettura = true});
    EditData = core::Campo("EditData", this, {.solaLettura = true});
    EditCliente = core::Campo("EditCliente", this);
    EditTitolo = core::Campo("EditTitolo", this);
    EditNumImpA = core::Campo("EditNumImpA", this);
    EditNumImpB = core::Campo("EditNumImpB", this);
    // The three dates the user can type use the date editor; the plan's own date above is a
    // read-only field, because it comes from the record and is not typed.
    const auto data = [this](const char* nome) {
        auto* e = new core::TEditData(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    EditDataImp = data("EditDataImp");
    EditDataInizio = data("EditDataInizio");
    EditDataFine = data("EditDataFine");
    ComboStatus = new QComboBox(this);
    ComboStatus->setObjectName(QStringLiteral("ComboStatus"));
    // Same list and order as the labels of the view, because the selected index is what Valori
    // saves as STATUS.
    ComboStatus->addItems(kStati);
    MemoDiagnosi = new core::TMemoTesto(this);
    MemoDiagnosi->setObjectName(QStringLiteral("MemoDiagnosi"));
    CheckSoloEseguito = new QCheckBox(QStringLiteral("Solo eseguito"), this);
    CheckSoloEseguito->setObjectName(QStringLiteral("CheckSoloEseguito"));
    DettagliCliente = new TDettagliCliente(this);
    ButtonCodiceCliente =
        core::Pulsante(QStringLiteral("&1. Cliente "), "ButtonCodiceCliente", this);
    ButtonEditaCliente =
        core::Pulsante(QStringLiteral("&2.Edita cl."), "ButtonEditaCliente", this);
    ButtonTitolo = core::Pulsante(QStringLiteral("Titolo"), "ButtonTitolo", this);
    ButtonStatus = core::Pulsante(QStringLiteral("Status piano"), "ButtonStatus", this);
    ButtonNumImp = core::Pulsante(QStringLiteral("Numero Impegnativa"), "ButtonNumImp", this);
    ButtonDataImp = core::Pulsante(QStringLiteral("Data impegn."), "ButtonDataImp", this);
    ButtonDataInizio = core::Pulsante(QStringLiteral("Data inizio"), "ButtonDataInizio", this);
    ButtonDataFine = core::Pulsante(QStringLiteral("Data fine"), "ButtonDataFine", this);
    ButtonDiagnosi = core::Pulsante(QStringLiteral("Diagnosi"), "ButtonDiagnosi", this);

    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Data / Num. / ID"), this), r, 0);
    g->addWidget(EditData, r, 1);
    g->addWidget(EditNumero, r, 2);
    g->addWidget(EditID, r++, 3);
    g->addWidget(ButtonCodiceCliente, r, 0);
    g->addWidget(EditCliente, r, 1);
    g->addWidget(ButtonEditaCliente, r++, 2);
    g->addWidget(DettagliCliente, r++, 1, 1, 3);
    // Like voce in the view, but the first column holds a button that leads to the field instead
    // of a plain label.
    const auto voce = [&](QPushButton* b, QWidget* w, QWidget* w2 = nullptr) {
        g->addWidget(b, r, 0);
        g->addWidget(w, r, 1, 1, w2 ? 1 : 3);
        if (w2)
            g->addWidget(w2, r, 2, 1, 2);
        ++r;
    };
    voce(ButtonTitolo, EditTitolo);
    voce(ButtonStatus, ComboStatus);
    voce(ButtonNumImp, EditNumImpA, EditNumImpB);
    voce(ButtonDataImp, EditDataImp);
    voce(ButtonDataInizio, EditDataInizio);
    voce(ButtonDataFine, EditDataFine);
    voce(ButtonDiagnosi, MemoDiagnosi);
    g->addWidget(CheckSoloEseguito, r, 1);
    g->addWidget(new QLabel(kNotaEseguito, this), r++, 2, 1, 2);

    auto* pannello = new QWidget(this);
    pannello->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* colonna = new QVBoxLayout(pannello);
    ButtonMemorizza = core::Pulsante(QStringLiteral("&Memorizza"), "ButtonMemorizza", pannello);
    ButtonAnnulla = core::Pulsante(QStringLiteral("&Annulla"), "ButtonAnnulla", pannello);
    ButtonListaTerapie =
        core::Pulsante(QStringLiteral("&Lista terapie"), "ButtonListaTerapie", pannello);
    colonna->addWidget(ButtonMemorizza);
    colonna->addWidget(ButtonAnnulla);
    colonna->addWidget(ButtonListaTerapie);
    colonna->addStretch(1);
    riga->addWidget(pannello);

    // Makes a caption button move the focus to its field. The widget is captured by value because
    // the click comes long after the parameters of this lambda are gone.
    const auto fuoco = [this](QPushButton* b, QWidget* w) {
        Collega(b, &QPushButton::clicked, this, [w] { w->setFocus(); });
    };
    fuoco(ButtonTitolo, EditTitolo);
    fuoco(ButtonStatus, ComboStatus);
    fuoco(ButtonNumImp, EditNumImpA);
    fuoco(ButtonDataImp, EditDataImp);
    fuoco(ButtonDataInizio, EditDataInizio);
    fuoco(ButtonDataFine, EditDataFine);
    fuoco(ButtonDiagnosi, MemoDiagnosi);
    // textChanged also fires when the text is set by code, so loading a plan fills the client
    // panel through this connection and the Setta methods need not call Cambia themselves.
    Collega(EditCliente, &QLineEdit::textChanged, this,
            [this](const QString& codice) { DettagliCliente->Cambia(codice); });
}

void TFrameTerapieEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonMemorizza, ButtonAnnulla, ButtonListaTerapie, ButtonCodiceCliente})
        b->setEnabled(abilita);
    ButtonEditaCliente->setEnabled(abilita && !Ristretto);
}

// Prepares the form for a new plan. The form is reused, so everything left from the plan edited
// before is cleared first; only then are DATA, NUMERO and ID taken from the skeleton, otherwise
// the clearing would wipe them.
void TFrameTerapieEdit2::SettaPerInserimento(const QVariantMap& scheletro)
{
    // The casts give the braced list a single element type: the date editors are a subclass of
    // QLineEdit, and a mixed list would not compile.
    for (QLineEdit* e :
         {EditID, EditNumero, EditData, EditCliente, EditTitolo, EditNumImpA, EditNumImpB,
          static_cast<QLineEdit*>(EditDataImp), static_cast<QLineEdit*>(EditDataInizio),
          static_cast<QLineEdit*>(EditDataFine)})
        e->clear();
    MemoDiagnosi->clear();
    CheckSoloEseguito->setChecked(false);
    ComboStatus->setCurrentIndex(0);
    // The date is kept as a QDate beside its text, since Valori saves this value and does not
    // parse the read-only field again.
    data_ = scheletro.value(QStringLiteral("DATA")).toDate();
    EditData->setText(TestoData(scheletro.value(QStringLiteral("DATA"))));
    EditNumero->setText(scheletro.value(QStringLiteral("NUMERO")).toString());
    EditID->setText(scheletro.value(QStringLiteral("ID")).toString());
}

// Loads a stored plan into the form. Every editable field is assigned, so nothing needs clearing
// beforehand; a column missing from the map gives an empty text, an empty date or an unchecked
// box.
void TFrameTerapieEdit2::SettaPerEditazione(const QVariantMap& r)
{
    const auto testo = [&r](const char* c) { return r.value(QLatin1String(c)).toString(); };
    data_ = r.value(QStringLiteral("DATA")).toDate();
    EditData->setText(TestoData(r.value(QStringLiteral("DATA"))));
    EditNumero->setText(testo("NUMERO"));
    EditID->setText(testo("ID"));
    EditTitolo->setText(testo("TITOLO"));
    EditCliente->setText(testo("CLIENTE"));
    EditNumImpA->setText(testo("NUMEROIMPEGNATIVAA"));
    EditNumImpB->setText(testo("NUMEROIMPEGNATIVAB"));
    EditDataImp->setText(TestoData(r.value(QStringLiteral("DATAIMPEGNATIVA"))));
    EditDataInizio->setText(TestoData(r.value(QStringLiteral("DATAINIZIALE"))));
    EditDataFine->setText(TestoData(r.value(QStringLiteral("DATAFINALE"))));
    MemoDiagnosi->setPlainText(testo("DIAGNOSI"));
    const QString stato = testo("STATUS").trimmed();
    // Same reading as Stato: other codes and null select index 0. Saving such a plan without
    // touching the combo therefore writes STATUS 0.
    ComboStatus->setCurrentIndex(stato == QLatin1String("1")   ? 1
                                 : stato == QLatin1String("2") ? 2
                                                               : 0);
    CheckSoloEseguito->setChecked(testo("SOLOESEGUITO").trimmed() == QLatin1String("1"));
}

// Checks the form and collects the columns to save into v. It stops at the first wrong field with
// a warning on it and returns false; v is filled only after the last check, so a refused form
// leaves it untouched. The existence of the client is asked through the callback, which keeps the
// query out of this class. ID is not among the columns written: the caller must already know which
// plan it is saving.
bool TFrameTerapieEdit2::Valori(QVariantMap& v,
                                const std::function<bool(const QString&)>& esisteCliente)
{
    const QString cliente = EditCliente->text();
    if (cliente.isEmpty()) {
        core::AvvisoSulCampo(EditCliente,
                             QStringLiteral("Attenzione: è necessario specificare un cliente"));
        return false;
    }
    // The code is looked up in the form in which texts are stored, with the acute accent for the
    // apostrophe; a typed D'1 searched as it stands would not match its stored form. The same
    // conversion is applied when CLIENTE is put into v.
    if (!esisteCliente(core::ConAccentoAcuto(cliente))) {
        core::AvvisoSulCampo(EditCliente,
                             QStringLiteral("Attenzione: il cliente inserito è inesistente"));
        return false;
    }
    // Reads one optional date. An empty field is accepted and gives a null value; a text that is
    // not a date is reported, cleared and refused. Since the field is then empty, saving again
    // without retyping it stores no date.
    const auto data = [](core::TEditData* e, const char* nome, QVariant& valore) {
        const core::DataLetta d = core::LeggiData(e->text());
        if (!d.ok() && d.esito != core::EsitoLettura::Vuota) {
            core::AvvisoSulCampo(
                e,
                QStringLiteral("Impostare una data valida per \"%1\"").arg(QLatin1String(nome)));
            e->clear();
            return false;
        }
        valore = d.ok() ? QVariant(d.data) : QVariant();
        return true;
    };
    QVariant dataImp, dataInizio, dataFine;
    // The || stops at the first refused date, so the user gets one warning at a time and the later
    // fields are not cleared yet.
    if (!data(EditDataImp, "Data impegn.", dataImp) ||
        !data(EditDataInizio, "Data inizio", dataInizio) ||
        !data(EditDataFine, "Data fine", dataFine))
        return false;
    // The date the plan was loaded with, passed back unchanged; an invalid one becomes null.
    v.insert(QStringLiteral("DATA"), data_.isValid() ? QVariant(data_) : QVariant());
    v.insert(QStringLiteral("NUMERO"), core::TestoDaMemorizzare(EditNumero->text()));
    v.insert(QStringLiteral("TITOLO"), core::TestoDaMemorizzare(EditTitolo->text()));
    v.insert(QStringLiteral("CLIENTE"), core::ConAccentoAcuto(cliente));
    v.insert(QStringLiteral("NUMEROIMPEGNATIVAA"), core::TestoDaMemorizzare(EditNumImpA->text()));
    v.insert(QStringLiteral("NUMEROIMPEGNATIVAB"), core::TestoDaMemorizzare(EditNumImpB->text()));
    v.insert(QStringLiteral("DATAIMPEGNATIVA"), dataImp);
    v.insert(QStringLiteral("DATAINIZIALE"), dataInizio);
    v.insert(QStringLiteral("DATAFINALE"), dataFine);
    v.insert(QStringLiteral("DIAGNOSI"), core::TestoDaMemorizzare(MemoDiagnosi->toPlainText()));
    v.insert(QStringLiteral("SOLOESEGUITO"), CheckSoloEseguito->isChecked() ? 1 : 0);
    // The index is the code itself: APERTO is at index 1 and is saved as 1.
    v.insert(QStringLiteral("STATUS"), ComboStatus->currentIndex());
    return true;
}

// ---------------------------------------------------------------------------------------------

TFrameTerapieRicerche::TFrameTerapieRicerche(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameTerapieRicerche1"));
    auto* g = new QGridLayout(this);
    EditData = new core::TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditNumero = core::Campo("EditNumero", this);
    EditID = core::Campo("EditID", this);
    // The fields ending in 2 are read-only and show the current plan beside the criteria; they
    // take no part in the search.
    EditData2 = core::Campo("EditData2", this, {.solaLettura = true});
    EditNumero2 = core::Campo("EditNumero2", this, {.solaLettura = true});
    EditID2 = core::Campo("EditID2", this, {.solaLettura = true});
    ButtonDataNumero = core::Pulsante(QStringLiteral("Data / Num."), "ButtonDataNumero", this);
    ButtonID = core::Pulsante(QStringLiteral("ID"), "ButtonID", this);
    g->addWidget(ButtonDataNumero, 0, 0);
    g->addWidget(EditData, 0, 1);
    g->addWidget(EditNumero, 0, 2);
    g->addWidget(EditData2, 0, 3);
    g->addWidget(EditNumero2, 0, 4);
    g->addWidget(ButtonID, 1, 0);
    g->addWidget(EditID, 1, 1);
    g->addWidget(EditID2, 1, 3);
    ButtonAttivaSel = core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSel", this);
    ButtonAnnullaSel = core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSel", this);
    ButtonRitorna = core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        pulsanti->addWidget(b);
    g->addLayout(pulsanti, 2, 0, 1, 5);
    Collega(ButtonDataNumero, &QPushButton::clicked, this, [this] { EditData->setFocus(); });
    Collega(ButtonID, &QPushButton::clicked, this, [this] { EditID->setFocus(); });
    // Only the three criteria fields are watched, so that Enter in them can start the search
    // through FiltroEventi.
    for (QLineEdit* e : {static_cast<QLineEdit*>(EditData), EditNumero, EditID})
        e->installEventFilter(this);
}

void TFrameTerapieRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
}

// Empties the criteria only; applying the now empty selection is left to the caller.
void TFrameTerapieRicerche::AnnullaCriteriDiRicerca()
{
    EditData->clear();
    EditNumero->clear();
    EditID->clear();
}

// Passes the texts as typed: deciding whether a date or an ID is usable, and binding the values,
// belongs to AggiungiCriteriTerapie. The summary in sommario is replaced, not extended.
void TFrameTerapieRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                        QHash<QString, QVariant>& valori,
                                                        QString& sommario) const
{
    AggiungiCriteriTerapie(EditData->text(), EditNumero->text(), EditID->text(), sql, valori,
                           sommario);
}

// Follows the current plan in the read-only fields and leaves the typed criteria alone; with no
// current row they become empty.
void TFrameTerapieRicerche::Mostra(const core::TDataSet& q)
{
    EditData2->setText(TestoCorrente(q, "DATA"));
    EditNumero2->setText(TestoCorrente(q, "NUMERO"));
    EditID2->setText(TestoCorrente(q, "ID"));
}

// InvioPremePulsante has the first say, with ButtonAttivaSel as the button to press. When it
// returns true the event is reported as handled and the base class does not see it; otherwise the
// base class decides.
bool TFrameTerapieRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    return core::InvioPremePulsante(e, ButtonAttivaSel) ||
           core::TConGuardia<QWidget>::FiltroEventi(o, e);
}

} // namespace clients
