/*
 * Keeps the catalogue of services: a window with a list, a view frame, an entry frame and a search
 * frame over the table G_PRESTAZ. The view and entry frames get their shared fields from one
 * template, Campi, and both call back into the window to decode the group and draw the symbols. A
 * new record starts in ChiaveNuova, which asks for a code and draws an ID; the code goes into a
 * skeleton row, the entry frame reads it back, and Memorizza checks and writes the fields. The
 * window must have its data module and have run Avvia before the query and the record engine are
 * used.
 */
#include "services/codici/codifiche_prestazioni_form.h"

#include "core/errori/errore_utente.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/dis_denti_form.h"
#include "core/ui/edit_data.h"
#include "core/ui/simbolo_form.h"
#include "core/ui/tastiera.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/pagina_record.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "services/codici/dati_codifiche.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

// The first two go to the base window and to Avvia for this window and its grid; the other two go
// with the project code into the group look-up started by ButtonGruppoClick.
constexpr int kSituazioneGriglia = 7;
constexpr int kSituazioneFinestra = 6;
constexpr int kSituazioneRicercaGruppi = 11;
constexpr int kSituazioneGrigliaGruppi = 10;

const QString kNonDisponibile =
    QStringLiteral("Funzione non ancora disponibile in questa versione.");
// Shared by the check made before storing and by the refusal of the unique key, so the user reads
// the same warning whichever of the two finds the duplicate.
const QString kCodiceUsato = QStringLiteral("Attenzione: il codice inserito è già stato usato");

// The display and edit formats of the prices and times.
const QString kFormatoVisualizzazione = QStringLiteral(",0.00");
// Decimals are optional here and fixed in the display format: 12.5 is offered for typing with one
// decimal but shown with two.
const QString kFormatoModifica = QStringLiteral("0.##");
// The columns that QueryGPrestazAfterOpen gives the two formats to. A new amount column has to be
// added here too, or it keeps its default format.
const char* const kCampiImporto[] = {"PREZZOBASE",          "PREZZO1",        "PREZZO2", "PREZZO3",
                                     "TEMPOTOTPRESTAZPERS", "TEMPOTOTPRESTAZ"};

// A field laid in the grid at (riga, colonna + 1), its caption, when there is one, at (riga,
// colonna).
QLineEdit* InGriglia(QGridLayout* g, int riga, int colonna, QWidget* didascalia, QLineEdit* e)
{
    if (didascalia)
        g->addWidget(didascalia, riga, colonna);
    g->addWidget(e, riga, colonna + 1);
    // Handed back so that a field can be created, placed and stored in its member in one
    // statement.
    return e;
}

QLabel* Immagine(QWidget* frame, QGridLayout* g)
{
    auto* i = new QLabel(frame);
    i->setObjectName(QStringLiteral("ImageSimbolo"));
    // The fixed size matters beyond the layout: DisegnaSimbolo makes its picture as large as this
    // label, and the constructor calls it before the window is shown. Without it the first picture
    // would take whatever size the label had by then.
    i->setFixedSize(121, 162);
    i->setAlignment(Qt::AlignCenter);
    g->addWidget(i, 0, 4, 6, 1);
    return i;
}

// A value set into a field: the record page shows a stored text longer than what the field
// lets the user type whole, and holds the typing to the field's width.
void Metti(QLineEdit* e, const QString& testo)
{
    e->setText(testo);
}

// The caption of a field of the view frame (a label) or of the entry frame (a button, or a
// label where the entry frame has none).
struct Didascalie
{
    // Filled by position, and the members all have the same type, so two captions swapped in an
    // initializer still compile and end up beside the wrong fields. Keep this order and the two
    // initializers in step.
    QWidget *Codice, *ID, *Gruppo, *Nome, *NSedute, *DataUltimoAgg, *Ord, *PrezzoBase, *Prezzo1,
        *Prezzo2, *Prezzo3, *TempoTotPers, *Simbolo;
};

// The fields the view and the entry frame share, in the same places. The view frame's fields
// are read only and take any length; the entry frame's take what the catalogue stores.
template <typename Frame> QGridLayout* Campi(Frame* f, const Didascalie& d, bool vista)
{
    // Turns the entry frame's limits off for the view frame: n(35) is 35 when typing is allowed
    // and 0, meaning no limit, when vista is true.
    const auto n = [vista](int lunghezza) { return vista ? 0 : lunghezza; };
    auto* g = new QGridLayout;
    // Read only in both frames. In the entry frame the code changes through ButtonCodice, whose
    // dialog checks length and duplicates before the field is touched.
    f->EditCodice = InGriglia(
        g, 0, 0, d.Codice,
        core::Campo(QStringLiteral("EditCodice"), f,
                    {.solaLettura = true,
                     .lunghezza = n(TFrameCodifichePrestazioniEdit2::kLunghezzaCodice)}));
    f->EditID =
        InGriglia(g, 0, 2, d.ID, core::Campo(QStringLiteral("EditID"), f, {.solaLettura = true}));
    f->EditGruppo = InGriglia(
        g, 1, 0, d.Gruppo,
        core::Campo(QStringLiteral("EditGruppo"), f, {.solaLettura = vista, .lunghezza = n(3)}));
    f->StaticGruppo = InGriglia(
        g, 1, 2, nullptr, core::Campo(QStringLiteral("StaticGruppo"), f, {.solaLettura = true}));
    f->EditNome = InGriglia(
        g, 2, 0, d.Nome,
        core::Campo(QStringLiteral("EditNome"), f, {.solaLettura = vista, .lunghezza = n(35)}));
    f->EditNSedute = InGriglia(
        g, 3, 0, d.NSedute, core::Campo(QStringLiteral("EditNSedute"), f, {.solaLettura = vista}));
    // Shown without a caption and read only in both frames; the entry frame keeps the value itself
    // in numeroOperazioni_.
    f->EditNOperazioni =
        InGriglia(g, 3, 2, nullptr,
                  core::Campo(QStringLiteral("EditNOperazioni"), f, {.solaLettura = true}));
    f->EditDataUltimoAgg =
        InGriglia(g, 4, 0, d.DataUltimoAgg,
                  core::Campo(QStringLiteral("EditDataUltimoAgg"), f, {.solaLettura = true}));
    f->EditOrd = InGriglia(
        g, 4, 2, d.Ord,
        core::Campo(QStringLiteral("EditOrd"), f, {.solaLettura = vista, .lunghezza = n(5)}));
    f->EditPrezzoBase =
        InGriglia(g, 5, 0, d.PrezzoBase,
                  core::Campo(QStringLiteral("EditPrezzoBase"), f, {.solaLettura = vista}));
    f->EditPrezzo1 = InGriglia(
        g, 5, 2, d.Prezzo1, core::Campo(QStringLiteral("EditPrezzo1"), f, {.solaLettura = vista}));
    f->EditPrezzo2 = InGriglia(
        g, 6, 0, d.Prezzo2, core::Campo(QStringLiteral("EditPrezzo2"), f, {.solaLettura = vista}));
    f->EditPrezzo3 = InGriglia(
        g, 6, 2, d.Prezzo3, core::Campo(QStringLiteral("EditPrezzo3"), f, {.solaLettura = vista}));
    f->EditTempoTotPers =
        InGriglia(g, 7, 0, d.TempoTotPers,
                  core::Campo(QStringLiteral("EditTempoTotPers"), f, {.solaLettura = vista}));
    f->EditTempoTotPrestaz =
        InGriglia(g, 7, 2, nullptr,
                  core::Campo(QStringLiteral("EditTempoTotPrestaz"), f, {.solaLettura = true}));
    f->EditSimbolo = InGriglia(
        g, 8, 0, d.Simbolo,
        core::Campo(QStringLiteral("EditSimbolo"), f, {.solaLettura = vista, .lunghezza = n(17)}));
    f->ImageSimbolo = Immagine(f, g);
    // Single shot with a 200 ms wait, so the group is looked up after a pause in the typing and
    // not at each key.
    f->TimerGruppo.setSingleShot(true);
    f->TimerGruppo.setInterval(200);
    // Connected once the fields and the picture exist, because the handlers write to them. Frame
    // must therefore offer these three handlers and the TimerGruppo member, or the template does
    // not compile.
    Collega(f->EditGruppo, &QLineEdit::textChanged, f, &Frame::EditGruppoChange);
    Collega(&f->TimerGruppo, &QTimer::timeout, f, &Frame::TimerGruppoTimer);
    Collega(f->EditSimbolo, &QLineEdit::textChanged, f, &Frame::EditSimboloChange);
    return g;
}

// A change of the group empties its description and waits for the user to pause.
template <typename Frame> void GruppoCambiato(Frame* f)
{
    f->StaticGruppo->clear();
    // Starting a running timer begins the wait again: three keys typed 100 ms apart give one
    // look-up, 200 ms after the last. The description is emptied at once, so an old one never
    // stands beside a new code in the meantime.
    f->TimerGruppo.start();
}

// Second half of the group look-up, run when the timer fires. An empty group needs no query, since
// GruppoCambiato has already emptied the description.
template <typename Frame> void DecodificaGruppo(Frame* f, TCodifichePrestazioniForm* finestra)
{
    f->TimerGruppo.stop();
    // The group is looked for as it is stored: apostrophes as the acute accent.
    if (!f->EditGruppo->text().isEmpty())
        f->StaticGruppo->setText(
            finestra->DecodificaGruppo(ConAccentoAcuto(f->EditGruppo->text())));
}

// The value of `campo` of the current row, in its field's display format.
QString TestoCorrente(const TDataSet& q, const char* campo)
{
    const int i = q.IndiceCampo(QString::fromLatin1(campo));
    // A missing column, a closed query and a list with no current row all give an empty text, so
    // the frames go blank instead of reading outside the rows.
    if (i < 0 || !q.Aperto() || q.RigaCorrente() < 0)
        return {};
    return TestoValore(q.ValoreIn(q.RigaCorrente(), i), q.Campo(i));
}

// A stored number as the entry frame shows it for typing (the edit format).
QString TestoDaModificare(const QVariant& v)
{
    // Null becomes an empty field and not 0, and Memorizza turns an empty field back into null, so
    // a price never set and a price of zero stay distinct through an edit.
    return v.isNull() ? QString() : FormattaNumero(v.toDouble(), kFormatoModifica);
}

} // namespace

// ---- View frame -----------------------------------------------------------------------------

TFrameCodifichePrestazioniEdit1::TFrameCodifichePrestazioniEdit1(TCodifichePrestazioniForm* f)
    : TConGuardia<QWidget>(f), finestra_(f)
{
    setObjectName(QStringLiteral("FrameCodifichePrestazioniEdit1_1"));
    auto* l = new QHBoxLayout(this);
    // The braces follow the member order of Didascalie. Labels serve here because the view frame
    // has nothing to focus or look up.
    const Didascalie d{core::Etichetta(QStringLiteral("Codice"), this),
                       core::Etichetta(QStringLiteral("ID"), this),
                       core::Etichetta(QStringLiteral("Gruppo"), this),
                       core::Etichetta(QStringLiteral("Nome Prestaz."), this),
                       core::Etichetta(QStringLiteral("Num.Sedute"), this),
                       core::Etichetta(QStringLiteral("Ultimo Agg.:"), this),
                       core::Etichetta(QStringLiteral("Ord."), this),
                       core::Etichetta(QStringLiteral("Prezzo Base:"), this),
                       core::Etichetta(QStringLiteral("Prezzo 1"), this),
                       core::Etichetta(QStringLiteral("Prezzo 2"), this),
                       core::Etichetta(QStringLiteral("Prezzo 3"), this),
                       core::Etichetta(QStringLiteral("Totale Top:"), this),
                       core::Etichetta(QStringLiteral("Simbolo"), this)};
    l->addLayout(Campi(this, d, true), 1);
    auto* pulsanti = new QWidget(this);
    pulsanti->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* lp = new QVBoxLayout(pulsanti);
    ButtonNuovo = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Nuovo"), QStringLiteral("ButtonNuovo"), pulsanti));
    ButtonEdit = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Edit &X"), QStringLiteral("ButtonEdit"), pulsanti));
    ButtonElimina = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Elimina"), QStringLiteral("ButtonElimina"), pulsanti));
    ButtonRicerche =
        core::Disposto(lp, core::Pulsante(QStringLiteral("&Ricerche"),
                                          QStringLiteral("ButtonRicerche"), pulsanti));
    ButtonStampa = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Stampa"), QStringLiteral("ButtonStampa"), pulsanti));
    ButtonVisualizza =
        core::Disposto(lp, core::Pulsante(QStringLiteral("&Visualizza"),
                                          QStringLiteral("ButtonVisualizza"), pulsanti));
    ButtonChiudi = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"), pulsanti));
    lp->addStretch();
    l->addWidget(pulsanti);
}

// Covers the command buttons alone; the fields of this frame are read only and need no disabling.
void TFrameCodifichePrestazioniEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonStampa,
                           ButtonVisualizza, ButtonChiudi})
        b->setEnabled(abilita);
}

// Reads the current row afresh, in display format. Setting EditGruppo and EditSimbolo also fires
// their change handlers, so the group description follows after the timer's wait and the tooth
// picture is redrawn at once when the text differs.
void TFrameCodifichePrestazioniEdit1::Mostra(const TDataSet& q)
{
    EditCodice->setText(TestoCorrente(q, "CODICE"));
    EditID->setText(TestoCorrente(q, "ID"));
    EditGruppo->setText(TestoCorrente(q, "GRUPPOPRESTAZIONE"));
    EditNome->setText(TestoCorrente(q, "NOMEPRESTAZIONE"));
    EditNSedute->setText(TestoCorrente(q, "NUMEROSEDUTE"));
    EditNOperazioni->setText(TestoCorrente(q, "NUMEROOPERAZIONI"));
    EditDataUltimoAgg->setText(TestoCorrente(q, "DATAULTIMOAGGIORNAMENTO"));
    EditOrd->setText(TestoCorrente(q, "ORD"));
    EditPrezzoBase->setText(TestoCorrente(q, "PREZZOBASE"));
    EditPrezzo1->setText(TestoCorrente(q, "PREZZO1"));
    EditPrezzo2->setText(TestoCorrente(q, "PREZZO2"));
    EditPrezzo3->setText(TestoCorrente(q, "PREZZO3"));
    EditTempoTotPers->setText(TestoCorrente(q, "TEMPOTOTPRESTAZPERS"));
    EditTempoTotPrestaz->setText(TestoCorrente(q, "TEMPOTOTPRESTAZ"));
    EditSimbolo->setText(TestoCorrente(q, "SIMBOLO"));
}

void TFrameCodifichePrestazioniEdit1::EditSimboloChange()
{
    finestra_->DisegnaSimbolo(ImageSimbolo, EditSimbolo->text());
}

void TFrameCodifichePrestazioniEdit1::EditGruppoChange()
{
    GruppoCambiato(this);
}

void TFrameCodifichePrestazioniEdit1::TimerGruppoTimer()
{
    DecodificaGruppo(this, finestra_);
}

// ---- Entry frame ----------------------------------------------------------------------------

TFrameCodifichePrestazioniEdit2::TFrameCodifichePrestazioniEdit2(TCodifichePrestazioniForm* f)
    : TConGuardia<QWidget>(f), finestra_(f)
{
    setObjectName(QStringLiteral("FrameCodifichePrestazioniEdit2_1"));
    ButtonCodice = core::Pulsante(QStringLiteral("&Codice"), QStringLiteral("ButtonCodice"), this);
    ButtonGruppo = core::Pulsante(QStringLiteral("&Gruppo"), QStringLiteral("ButtonGruppo"), this);
    ButtonNome =
        core::Pulsante(QStringLiteral("Nome Prestaz."), QStringLiteral("ButtonNome"), this);
    ButtonNSedute =
        core::Pulsante(QStringLiteral("Num.Sedute"), QStringLiteral("ButtonNSedute"), this);
    ButtonOrd = core::Pulsante(QStringLiteral("Ord."), QStringLiteral("ButtonOrd"), this);
    ButtonPrezzo1 =
        core::Pulsante(QStringLiteral("Prezzo 1"), QStringLiteral("ButtonPrezzo1"), this);
    ButtonPrezzo2 =
        core::Pulsante(QStringLiteral("Prezzo 2"), QStringLiteral("ButtonPrezzo2"), this);
    ButtonPrezzo3 =
        core::Pulsante(QStringLiteral("Prezzo 3"), QStringLiteral("ButtonPrezzo3"), this);
    ButtonSimbolo =
        core::Pulsante(QStringLiteral("&Simbolo"), QStringLiteral("ButtonSimbolo"), this);
    // Buttons and labels are mixed in the member order of Didascalie. A caption is a button where
    // a click has something to do: focus the field, or open a dialog or a look-up.
    const Didascalie d{ButtonCodice,  core::Etichetta(QStringLiteral("ID"), this),
                       ButtonGruppo,  ButtonNome,
                       ButtonNSedute, core::Etichetta(QStringLiteral("Ultimo Agg.:"), this),
                       ButtonOrd,     core::Etichetta(QStringLiteral("Prezzo Base:"), this),
                       ButtonPrezzo1, ButtonPrezzo2,
                       ButtonPrezzo3, core::Etichetta(QStringLiteral("Totale Top:"), this),
                       ButtonSimbolo};
    auto* l = new QHBoxLayout(this);
    l->addLayout(Campi(this, d, false), 1);
    auto* pulsanti = new QWidget(this);
    pulsanti->setObjectName(QStringLiteral("PanelPulsantiC"));
    auto* lp = new QVBoxLayout(pulsanti);
    ButtonMemorizza =
        core::Disposto(lp, core::Pulsante(QStringLiteral("&Memorizza"),
                                          QStringLiteral("ButtonMemorizza"), pulsanti));
    ButtonAnnulla = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Annulla"), QStringLiteral("ButtonAnnulla"), pulsanti));
    lp->addStretch();
    l->addWidget(pulsanti);

    using F = TFrameCodifichePrestazioniEdit2;
    // These clicks stay inside the frame. Memorizza and Annulla are not connected here, because
    // they act on the whole record and the window wires them through PaginaRecord().
    Collega(ButtonCodice, &QPushButton::clicked, this, &F::ButtonCodiceClick);
    Collega(ButtonGruppo, &QPushButton::clicked, this, &F::ButtonGruppoClick);
    Collega(ButtonSimbolo, &QPushButton::clicked, this, &F::ButtonSimboloClick);
    Collega(ButtonNome, &QPushButton::clicked, this, &F::ButtonNomeClick);
    Collega(ButtonNSedute, &QPushButton::clicked, this, &F::ButtonNSeduteClick);
    Collega(ButtonOrd, &QPushButton::clicked, this, &F::ButtonOrdClick);
    Collega(ButtonPrezzo1, &QPushButton::clicked, this, &F::ButtonPrezzo1Click);
    Collega(ButtonPrezzo2, &QPushButton::clicked, this, &F::ButtonPrezzo2Click);
    Collega(ButtonPrezzo3, &QPushButton::clicked, this, &F::ButtonPrezzo3Click);
}

void TFrameCodifichePrestazioniEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonAnnulla, ButtonGruppo, ButtonSimbolo})
        b->setEnabled(abilita);
}

// Prepares the frame for a record whose skeleton row already exists under id. The clearing has to
// come first: it reaches the read-only fields too, EditID included, and would wipe the ID if it
// ran later.
void TFrameCodifichePrestazioniEdit2::SettaPerInserimento(const QString& id)
{
    for (QLineEdit* l : findChildren<QLineEdit*>())
        Metti(l, QString());
    EditID->setText(id);
    // The code was asked for by ChiaveNuova and put in the row by ValoriScheletro, so it is read
    // back from the archive rather than passed along.
    Metti(EditCodice, finestra_->Motore()->Rileggi(id).value(QStringLiteral("CODICE")).toString());
    // Without this reset the two values kept from the record edited before would be written into
    // the new one by Memorizza.
    numeroOperazioni_ = QVariant();
    tempoTotPrestaz_ = QVariant();
}

// Loads a stored row for typing. Amounts use the edit format and the date its display text.
// EditGruppo and EditSimbolo fire their change handlers as if the user had typed, which brings the
// description and the picture up to date.
void TFrameCodifichePrestazioniEdit2::SettaPerEditazione(const QVariantMap& r)
{
    const auto testo = [&r](const char* c) { return r.value(QString::fromLatin1(c)).toString(); };
    Metti(EditCodice, testo("CODICE"));
    Metti(EditID, testo("ID"));
    Metti(EditGruppo, testo("GRUPPOPRESTAZIONE"));
    Metti(EditNome, testo("NOMEPRESTAZIONE"));
    Metti(EditNSedute, testo("NUMEROSEDUTE"));
    Metti(EditOrd, testo("ORD"));
    // Kept as the value read, not as the text shown, so that Memorizza can write it back
    // unchanged. TEMPOTOTPRESTAZ gets the same treatment below, where the field holds a formatted
    // copy.
    numeroOperazioni_ = r.value(QStringLiteral("NUMEROOPERAZIONI"));
    Metti(EditNOperazioni, numeroOperazioni_.toString());
    Metti(EditDataUltimoAgg,
          TestoValore(r.value(QStringLiteral("DATAULTIMOAGGIORNAMENTO")), db::FieldType::Date));
    Metti(EditPrezzoBase, TestoDaModificare(r.value(QStringLiteral("PREZZOBASE"))));
    Metti(EditPrezzo1, TestoDaModificare(r.value(QStringLiteral("PREZZO1"))));
    Metti(EditPrezzo2, TestoDaModificare(r.value(QStringLiteral("PREZZO2"))));
    Metti(EditPrezzo3, TestoDaModificare(r.value(QStringLiteral("PREZZO3"))));
    Metti(EditTempoTotPers, TestoDaModificare(r.value(QStringLiteral("TEMPOTOTPRESTAZPERS"))));
    tempoTotPrestaz_ = r.value(QStringLiteral("TEMPOTOTPRESTAZ"));
    Metti(EditTempoTotPrestaz, TestoDaModificare(tempoTotPrestaz_));
    Metti(EditSimbolo, testo("SIMBOLO"));
}

// Answers whether the code is taken, counting the matching rows of G_PRESTAZ. Callers pass the ID
// of the record in hand, or an empty one from ChiaveNuova, where the record does not exist yet.
bool TFrameCodifichePrestazioniEdit2::VerificaEsistenzaCodice(const QString& codice,
                                                              const QString& id)
{
    return finestra_->Motore()->Conta(QStringLiteral("G_PRESTAZ"), QStringLiteral("CODICE"),
                                      codice, id) > 0;
}

// Asks until the answer is acceptable or the user cancels; an empty result therefore always means
// cancelled. The order of the tests keeps the archive out of it for blank or overlong answers.
// risposta is a copy that the dialog updates, so after a refusal the user corrects the last text
// instead of starting again.
QString TFrameCodifichePrestazioniEdit2::ChiediCodice(const QString& titolo,
                                                      const QString& domanda, QString risposta,
                                                      const QString& id)
{
    for (;;) {
        if (!ui::prompts().input(titolo, domanda, risposta))
            return {};
        if (risposta.trimmed().isEmpty())
            ui::prompts().warning(QStringLiteral("Attenzione: il codice non può essere vuoto"));
        else if (risposta.size() > kLunghezzaCodice)
            ui::prompts().warning(
                QStringLiteral("Attenzione: il codice non può superare i 5 caratteri"));
        else if (VerificaEsistenzaCodice(risposta, id))
            ui::prompts().warning(
                QStringLiteral("Attenzione: codice \"%1\" già usato").arg(risposta));
        else
            return risposta;
    }
}

// Checks the fields, gathers the row and stores it. False means the user has been warned and can
// correct the entry; an exception means a failure that typing cannot mend. Nothing is written
// until all the checks have passed.
bool TFrameCodifichePrestazioniEdit2::Memorizza(const QString& id, TModalitaRecord modalita)
{
    const QString codice = EditCodice->text();
    if (codice.trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: il codice non può essere vuoto"));
        return false;
    }
    // Repeated here although ChiediCodice has tested the code, since another operator may have
    // stored it in the meantime. The unique key still covers the moment between this test and the
    // write.
    if (VerificaEsistenzaCodice(codice, id)) {
        ui::prompts().warning(kCodiceUsato);
        return false;
    }
    // Returns false so that a failed check can warn about its field and leave Memorizza in one
    // statement.
    const auto avviso = [](QLineEdit* campo, const QString& nome) {
        core::AvvisoSulCampo(
            campo, QStringLiteral("Inserire un valore numerico valido per \"%1\"").arg(nome));
        return false;
    };
    QVariantMap v;
    // Whole visits; the prices and times have the two decimals of their columns.
    const QString sedute = EditNSedute->text();
    if (sedute.trimmed().isEmpty())
        v.insert(QStringLiteral("NUMEROSEDUTE"), QVariant());
    else {
        const TNumeroDigitato n = LeggiNumeroDigitato(sedute, TRegoleNumero{0, 9, true, false});
        if (!n.Valido)
            return avviso(EditNSedute, QStringLiteral("Num.Sedute"));
        // The text has passed as a whole number by now, so the cast to an integer drops no
        // decimals.
        v.insert(QStringLiteral("NUMEROSEDUTE"), static_cast<qint64>(n.Valore));
    }
    const struct
    {
        // Ties each amount field to the name used in the warning and to its column. The loop stops
        // at the first invalid field, so the user gets one warning at a time, in this order.
        QLineEdit* campo;
        const char* nome;
        const char* colonna;
    } numeri[] = {{EditPrezzoBase, "Prezzo base", "PREZZOBASE"},
                  {EditPrezzo1, "Prezzo 1", "PREZZO1"},
                  {EditPrezzo2, "Prezzo 2", "PREZZO2"},
                  {EditPrezzo3, "Prezzo 3", "PREZZO3"},
                  {EditTempoTotPers, "Totale Top", "TEMPOTOTPRESTAZPERS"}};
    for (const auto& n : numeri) {
        const QString testo = n.campo->text();
        if (testo.trimmed().isEmpty()) {
            // A blank amount is stored as null, not as zero.
            v.insert(QString::fromLatin1(n.colonna), QVariant());
            continue;
        }
        const TNumeroDigitato letto = LeggiNumeroDigitato(testo);
        if (!letto.Valido)
            return avviso(n.campo, QString::fromLatin1(n.nome));
        // The decimal text, so the column stores exactly what was typed.
        v.insert(QString::fromLatin1(n.colonna),
                 testo.trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
    }
    v.insert(QStringLiteral("CODICE"), codice);
    v.insert(QStringLiteral("GRUPPOPRESTAZIONE"), core::TestoDaMemorizzare(EditGruppo->text()));
    v.insert(QStringLiteral("NOMEPRESTAZIONE"), core::TestoDaMemorizzare(EditNome->text()));
    // Not editable here: written back as read.
    v.insert(QStringLiteral("NUMEROOPERAZIONI"), numeroOperazioni_);
    // Written back as read, like the number of operations; the rounded text in EditTempoTotPrestaz
    // is not used.
    v.insert(QStringLiteral("TEMPOTOTPRESTAZ"), tempoTotPrestaz_);
    // The day of saving, not the text of EditDataUltimoAgg: storing a record sets its date even
    // when no other field has changed.
    v.insert(QStringLiteral("DATAULTIMOAGGIORNAMENTO"), QDate::currentDate());
    v.insert(QStringLiteral("ORD"), core::TestoDaMemorizzare(EditOrd->text()));
    v.insert(QStringLiteral("SIMBOLO"), core::TestoDaMemorizzare(EditSimbolo->text()));

    TMotoreRecord* m = finestra_->Motore();
    if (m->Memorizza(v) == TEsitoRecord::Fatto)
        return true;
    // Copied before Rileggi below makes a further call on the same engine. The tests that follow
    // go by urgency: first a skeleton row that is still there, then a duplicate code, then the
    // remaining failures.
    const QString errore = m->Errore();
    // In insert mode the skeleton row was removed; when it is still there, it could not be.
    if (modalita == TModalitaRecord::Inserimento && !m->Rileggi(id).isEmpty())
        throw ErroreUtente(QStringLiteral("Errore interno durante l'annullamento:\r%1\r\r"
                                          "Cancellare manualmente il record con ID %2")
                               .arg(errore, id));
    // Another operator stored the same code meanwhile: the archive's unique key refused it.
    if (errore.contains(QStringLiteral("UQ_G_PRESTAZ_CODICE"), Qt::CaseInsensitive)) {
        ui::prompts().warning(kCodiceUsato);
        return false;
    }
    // What reaches this point is neither a leftover row nor a duplicate code, so it is raised as
    // an internal error with the archive's own text.
    throw ErroreUtente(QStringLiteral("Errore interno durante il salvataggio dei dati:\r") +
                       errore);
}

// Offers the current code for correction and passes the record's own ID to the duplicate test. The
// new code goes into the field only; the archive sees it when Memorizza runs.
void TFrameCodifichePrestazioniEdit2::ButtonCodiceClick()
{
    const QString codice = ChiediCodice(QStringLiteral("Cambio codice"),
                                        QStringLiteral("Inserire codice prestazione"),
                                        EditCodice->text(), EditID->text());
    if (!codice.isEmpty())
        Metti(EditCodice, codice);
}

// Opens the look-up of the groups, starting from what is typed. The focus moves first, so the
// button still serves as a caption when there is no data module and the method stops there.
void TFrameCodifichePrestazioniEdit2::ButtonGruppoClick()
{
    EditGruppo->setFocus();
    TDataModuleVelmo* dm = finestra_->DataModule();
    if (!dm)
        return;
    const QString scelto = dm->RicercaQorForm(
        RichiestaGruppiPrestazioni(
            TCodiciRicerca{dm->CodiceProgetto, kSituazioneRicercaGruppi, kSituazioneGrigliaGruppi},
            ConAccentoAcuto(EditGruppo->text()))
            .Testo());
    // Cancelling keeps the group typed before. A chosen one goes in through the field, so the
    // change handler and its timer fetch the description as they do for typing.
    if (!scelto.isEmpty())
        Metti(EditGruppo, scelto);
}

void TFrameCodifichePrestazioniEdit2::ButtonSimboloClick()
{
    TSimboloForm scelta(this);
    scelta.exec();
    // The choice itself is tested, not the result of exec(): an empty one means there is nothing
    // to add.
    if (scelta.SimboloScelto.isEmpty())
        return;
    // Symbols form a comma separated list and a new one goes to the end, with no comma before the
    // first. The 17 characters of the field count the commas: 13 characters plus a comma and a
    // three-character symbol make 17 and fit, while 14 make 18 and are refused.
    const QString simboli = EditSimbolo->text().isEmpty()
                                ? scelta.SimboloScelto
                                : EditSimbolo->text() + QLatin1Char(',') + scelta.SimboloScelto;
    // The field would cut the list inside a code.
    if (simboli.size() > EditSimbolo->maxLength()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: il campo Simbolo non può superare i %1 caratteri")
                .arg(EditSimbolo->maxLength()));
        return;
    }
    // Fires EditSimboloChange, which redraws the tooth with the added symbol.
    EditSimbolo->setText(simboli);
}

// This and the four kinds of click below it use the button as a caption: they move the focus and
// change no value.
void TFrameCodifichePrestazioniEdit2::ButtonNomeClick()
{
    EditNome->setFocus();
}

void TFrameCodifichePrestazioniEdit2::ButtonNSeduteClick()
{
    EditNSedute->setFocus();
}

void TFrameCodifichePrestazioniEdit2::ButtonOrdClick()
{
    EditOrd->setFocus();
}

void TFrameCodifichePrestazioniEdit2::ButtonPrezzo1Click()
{
    EditPrezzo1->setFocus();
}

void TFrameCodifichePrestazioniEdit2::ButtonPrezzo2Click()
{
    EditPrezzo2->setFocus();
}

void TFrameCodifichePrestazioniEdit2::ButtonPrezzo3Click()
{
    EditPrezzo3->setFocus();
}

void TFrameCodifichePrestazioniEdit2::EditSimboloChange()
{
    finestra_->DisegnaSimbolo(ImageSimbolo, EditSimbolo->text());
}

void TFrameCodifichePrestazioniEdit2::EditGruppoChange()
{
    GruppoCambiato(this);
}

void TFrameCodifichePrestazioniEdit2::TimerGruppoTimer()
{
    DecodificaGruppo(this, finestra_);
}

// ---- Search frame ---------------------------------------------------------------------------

TFrameCodifichePrestazioniRicerche::TFrameCodifichePrestazioniRicerche(QWidget* parent)
    : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameCodifichePrestazioniRicerche1"));
    auto* l = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    ButtonCodice = core::Pulsante(QStringLiteral("Codice"), QStringLiteral("ButtonCodice"), this);
    ButtonGruppo = core::Pulsante(QStringLiteral("Gruppo"), QStringLiteral("ButtonGruppo"), this);
    ButtonNome =
        core::Pulsante(QStringLiteral("Nome Prestaz."), QStringLiteral("ButtonNome"), this);
    ButtonDataUltimoAgg =
        core::Pulsante(QStringLiteral("Ultimo Agg."), QStringLiteral("ButtonDataUltimoAgg"), this);
    // The code criterion takes a whole code.
    EditCodice =
        InGriglia(g, 0, 0, ButtonCodice,
                  core::Campo(QStringLiteral("EditCodice"), this,
                              {.lunghezza = TFrameCodifichePrestazioniEdit2::kLunghezzaCodice}));
    EditCodice2 = InGriglia(
        g, 0, 2, nullptr, core::Campo(QStringLiteral("EditCodice2"), this, {.solaLettura = true}));
    EditGruppo = InGriglia(g, 1, 0, ButtonGruppo,
                           core::Campo(QStringLiteral("EditGruppo"), this, {.lunghezza = 3}));
    EditGruppo2 = InGriglia(
        g, 1, 2, nullptr, core::Campo(QStringLiteral("EditGruppo2"), this, {.solaLettura = true}));
    EditNome = InGriglia(g, 2, 0, ButtonNome,
                         core::Campo(QStringLiteral("EditNome"), this, {.lunghezza = 35}));
    EditNome2 = InGriglia(g, 2, 2, nullptr,
                          core::Campo(QStringLiteral("EditNome2"), this, {.solaLettura = true}));
    EditDataUltimoAgg = new TEditData(this);
    EditDataUltimoAgg->setObjectName(QStringLiteral("EditDataUltimoAgg"));
    g->addWidget(ButtonDataUltimoAgg, 3, 0);
    g->addWidget(EditDataUltimoAgg, 3, 1);
    EditDataUltimoAgg2 =
        InGriglia(g, 3, 2, nullptr,
                  core::Campo(QStringLiteral("EditDataUltimoAgg2"), this, {.solaLettura = true}));
    l->addLayout(g, 1);
    auto* lp = new QVBoxLayout;
    ButtonAttivaSel = core::Disposto(lp, core::Pulsante(QStringLiteral("Attiva &Selez."),
                                                        QStringLiteral("ButtonAttivaSel"), this));
    ButtonAnnullaSel =
        core::Disposto(lp, core::Pulsante(QStringLiteral("&Annulla Selez."),
                                          QStringLiteral("ButtonAnnullaSel"), this));
    ButtonRitorna = core::Disposto(
        lp, core::Pulsante(QStringLiteral("&Ritorna"), QStringLiteral("ButtonRitorna"), this));
    ButtonChiudi = core::Disposto(
        lp, core::Pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"), this));
    l->addLayout(lp);
    // Pairs each caption with its criterion. The loop gives the button its focus click and puts
    // the field under this frame's event filter, so a criterion left out of the table would not
    // react to Enter.
    const std::pair<QPushButton*, QWidget*> didascalie[] = {
        {ButtonCodice, EditCodice},
        {ButtonGruppo, EditGruppo},
        {ButtonNome, EditNome},
        {ButtonDataUltimoAgg, EditDataUltimoAgg}};
    for (const auto& [pulsante, campo] : didascalie) {
        // A plain copy of the pointer for the lambda, which runs on a later click, when the loop
        // and its array are gone.
        QWidget* c = campo;
        Collega(pulsante, &QPushButton::clicked, this, [c] { c->setFocus(); });
        campo->installEventFilter(this);
    }
}

// Sees the events of the four criterion fields before they do. True stops the key there; other
// events and keys go on to the base filter.
bool TFrameCodifichePrestazioniRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && EventoEditKeyPress(o, static_cast<QKeyEvent*>(e)))
        return true;
    return TConGuardia<QWidget>::FiltroEventi(o, e);
}

// Enter in a criterion starts the search. Which field it came from makes no difference, because
// the search reads all the criteria together.
bool TFrameCodifichePrestazioniRicerche::EventoEditKeyPress(QObject* campo, QKeyEvent* tasto)
{
    Q_UNUSED(campo);
    if (!TastoInvio(tasto))
        return false;
    if (ButtonAttivaSel->isEnabled())
        ButtonAttivaSel->click();
    // Enter is consumed even when the button is disabled, so it does nothing then rather than
    // reaching the field.
    return true;
}

void TFrameCodifichePrestazioniRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        b->setEnabled(abilita);
}

// Empties the criteria and nothing else. The read-only fields beside them show the current row and
// change with it, and the list itself is not touched here.
void TFrameCodifichePrestazioniRicerche::AnnullaCriteriDiRicerca()
{
    EditCodice->clear();
    EditGruppo->clear();
    EditNome->clear();
    EditDataUltimoAgg->clear();
}

// The arguments go code, name, group, date, while the frame shows the group before the name. The
// first three are all texts, so swapping them would compile and search the wrong columns.
void TFrameCodifichePrestazioniRicerche::AggiungiSQLCriteriDiRicerca(
    QStringList& sql, QHash<QString, QVariant>& valori, QString& sommario) const
{
    AggiungiCriteriCodifiche(EditCodice->text(), EditNome->text(), EditGruppo->text(),
                             EditDataUltimoAgg->text(), sql, valori, sommario);
}

// Shows the current row's values next to the criteria; MostraCorrente calls it together with the
// view frame's Mostra, so both pages follow the same row.
void TFrameCodifichePrestazioniRicerche::Mostra(const TDataSet& q)
{
    EditCodice2->setText(TestoCorrente(q, "CODICE"));
    EditGruppo2->setText(TestoCorrente(q, "GRUPPOPRESTAZIONE"));
    EditNome2->setText(TestoCorrente(q, "NOMEPRESTAZIONE"));
    EditDataUltimoAgg2->setText(TestoCorrente(q, "DATAULTIMOAGGIORNAMENTO"));
}

// ---- The window -----------------------------------------------------------------------------

TCodifichePrestazioniForm* TCodifichePrestazioniForm::CreaConDataModule(QWidget* owner,
                                                                        TCellaDataModule* c)
{
    return new TCodifichePrestazioniForm(owner, c);
}

// Builds the frames, wires the commands and then starts the list. The order matters: MontaFrame
// needs the three frames, and the list's handlers write into them, so they must exist before
// Avvia. Without a data module the constructor stops halfway, with the window laid out but no
// query or grid set here.
TCodifichePrestazioniForm::TCodifichePrestazioniForm(QWidget* owner, TCellaDataModule* c)
    : TFinestraRecordFrame(owner, c, kSituazioneFinestra)
{
    setObjectName(QStringLiteral("CodifichePrestazioniForm"));
    setWindowTitle(Didascalia(QStringLiteral("Codifica Prestazioni")));
    Notebook->setObjectName(QStringLiteral("NotebookCodifichePrestazioni"));
    Messaggi.GrigliaVuotaEdita = QStringLiteral("Nessuna codifica prestazione selezionata");
    Messaggi.GrigliaVuotaElimina = QStringLiteral("Nessuna prestazione selezionata");
    Messaggi.Occupato = QStringLiteral("Attenzione: la codifica prestazione selezionata è in uso "
                                       "da parte di un altro utente o è stata eliminata");
    Messaggi.OccupatoElimina = QStringLiteral("Attenzione: la codifica prestazione selezionata è "
                                              "in uso da parte di un altro utente o è già stata "
                                              "eliminata");
    Messaggi.ConfermaElimina =
        QStringLiteral("Confermare l'eliminazione della codifica prestazione?");
    Messaggi.ErroreNuovo =
        QStringLiteral("Errore interno durante l'inserimento di una nuova codifica prestazione:");
    Messaggi.ErroreElimina = QStringLiteral("Errore interno durante l'eliminazione:");
    Messaggi.ErroreMemorizza = QStringLiteral("Errore interno durante il salvataggio dei dati:");
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno:\r%2\r\rcancellare manualmente il record con ID %1");
    Messaggi.ConMessaggioArchivio = true;

    auto* v = FrameCodifichePrestazioniEdit1_1 = new TFrameCodifichePrestazioniEdit1(this);
    auto* e = FrameCodifichePrestazioniEdit2_1 = new TFrameCodifichePrestazioniEdit2(this);
    auto* r = FrameCodifichePrestazioniRicerche1 = new TFrameCodifichePrestazioniRicerche(this);
    // The previews show the bare tooth until a row's symbols come.
    DisegnaSimbolo(v->ImageSimbolo, {});
    DisegnaSimbolo(e->ImageSimbolo, {});
    MontaFrame(v, e, r);

    using F = TCodifichePrestazioniForm;
    // The five record commands are passed by position: new, edit, delete, store, cancel. The
    // remaining buttons are connected one by one below.
    PaginaRecord()->Collega({[this] { FrameCodifichePrestazioniEdit1_1ButtonNuovoClick(); },
                             [this] { FrameCodifichePrestazioniEdit1_1ButtonEditClick(); },
                             [this] { FrameCodifichePrestazioniEdit1_1ButtonEliminaClick(); },
                             [this] { FrameCodifichePrestazioniEdit2_1ButtonMemorizzaClick(); },
                             [this] { FrameCodifichePrestazioniEdit2_1ButtonAnnullaClick(); }});
    Collega(v->ButtonRicerche, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniEdit1_1ButtonRicercheClick);
    Collega(v->ButtonVisualizza, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniEdit1_1ButtonVisualizzaClick);
    Collega(v->ButtonStampa, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniEdit1_1ButtonStampaClick);
    Collega(v->ButtonChiudi, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniEdit1_1ButtonChiudiClick);
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniRicerche1ButtonAttivaSelClick);
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniRicerche1ButtonAnnullaSelClick);
    Collega(r->ButtonRitorna, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniRicerche1ButtonRitornaClick);
    Collega(r->ButtonChiudi, &QPushButton::clicked, this,
            &F::FrameCodifichePrestazioniRicerche1ButtonChiudiClick);

    resize(900, 600);
    TDataModuleVelmo* dm = DataModule();
    // What follows needs the archive, so the frames are not initialised and the list is not
    // started without it.
    if (!dm)
        return;
    v->Inizializzazione();
    e->Inizializzazione();
    r->Inizializza();
    // Filled before Avvia, which takes the handlers over. They receive the data set as a parameter
    // because QueryGPrestaz is assigned only after Avvia has returned.
    TEventiRecord eventi;
    eventi.PrimaDiAprire = [this](TDataSet& d) { QueryGPrestazBeforeOpen(d); };
    eventi.PrimaDiChiudere = [this](TDataSet& d) { QueryGPrestazBeforeClose(d); };
    eventi.DopoAperta = [this](TDataSet& d) { QueryGPrestazAfterOpen(d); };
    eventi.InizioRicerca = [this] { GridGPrestazInizioRicerca(); };
    eventi.FineRicerca = [this] { GridGPrestazFineRicerca(); };
    eventi.TastoGriglia = [this](QKeyEvent* k) { GridGPrestazKeyUp(k); };
    // G_PRESTAZ is the table and ID its key; the lambda lets the base window lock or release a
    // record by that key through the data module.
    Avvia(
        QStringLiteral("G_PRESTAZ"), QStringLiteral("ID"),
        [dm](const QString& id, bool blocca) { return dm->CheckLockGPrestaz(id, blocca); },
        kSituazioneGriglia, QStringLiteral("G_PRESTAZ"), std::move(eventi));
    QueryGPrestaz = QueryPrincipale();
    GridGPrestaz = Griglia();
    // The query can be missing even after Avvia. MostraCorrente dereferences it without a test, so
    // its connections and first call stay inside this condition.
    if (QueryGPrestaz) {
        QueryGPrestaz->setObjectName(QStringLiteral("QueryGPrestaz"));
        GridGPrestaz->setObjectName(QStringLiteral("GridGPrestaz"));
        // The default columns leave out ID, NUMEROOPERAZIONI and TEMPOTOTPRESTAZ, which the view
        // frame shows for the current row.
        GridGPrestaz->ImpostaAspettoPredefinito({
            {QStringLiteral("CODICE"), QStringLiteral("Codice"), 6},
            {QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo"), 4},
            {QStringLiteral("NOMEPRESTAZIONE"), QStringLiteral("Descrizione"), 35},
            {QStringLiteral("NUMEROSEDUTE"), QStringLiteral("Sedute"), 3, TFormatoColonna::Numero},
            {QStringLiteral("PREZZOBASE"), QStringLiteral("Prezzo base"), 10,
             TFormatoColonna::Importo},
            {QStringLiteral("PREZZO1"), QStringLiteral("Prezzo 1"), 10, TFormatoColonna::Importo},
            {QStringLiteral("PREZZO2"), QStringLiteral("Prezzo 2"), 10, TFormatoColonna::Importo},
            {QStringLiteral("PREZZO3"), QStringLiteral("Prezzo 3"), 10, TFormatoColonna::Importo},
            {QStringLiteral("TEMPOTOTPRESTAZPERS"), QStringLiteral("Totale Top"), 8,
             TFormatoColonna::Numero},
            {QStringLiteral("ORD"), QStringLiteral("Ord."), 5},
            {QStringLiteral("SIMBOLO"), QStringLiteral("Simboli"), 12},
            {QStringLiteral("DATAULTIMOAGGIORNAMENTO"), QStringLiteral("Ultimo agg."), 10,
             TFormatoColonna::Data},
        });
        Collega(QueryGPrestaz, &TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryGPrestaz, &TDataSet::RigheCambiate, this, &F::MostraCorrente);
        // Called by hand once, because a row that became current during Avvia did so before the
        // two connections above were made.
        MostraCorrente();
    }
    Inizializzazione();
}

// Requires QueryGPrestaz to be set. With no current row it empties the fields, as TestoCorrente
// then gives empty texts.
void TCodifichePrestazioniForm::MostraCorrente()
{
    FrameCodifichePrestazioniEdit1_1->Mostra(*QueryGPrestaz);
    FrameCodifichePrestazioniRicerche1->Mostra(*QueryGPrestaz);
}

// Draws a new picture each time instead of adding to the one shown, so symbols deleted from the
// text disappear. Both frames call it from EditSimboloChange, and the constructor calls it with an
// empty text.
void TCodifichePrestazioniForm::DisegnaSimbolo(QLabel* immagine, const QString& simbolo)
{
    // Tooth 11 in the middle of the picture with the code's symbols on it.
    QImage figura(immagine->size(), QImage::Format_RGB32);
    DisegnaAnteprimaSimboli(figura, simbolo, 88, 50);
    immagine->setPixmap(QPixmap::fromImage(figura));
}

QString TCodifichePrestazioniForm::DecodificaGruppo(const QString& gruppo)
{
    // The frames can ask before the engine exists, or when it was never started; the description
    // then stays empty.
    if (!Motore())
        return {};
    return Motore()->Decodifica(QStringLiteral("GRPREST"), QStringLiteral("CODICEGRUPPO"), gruppo,
                                QStringLiteral("DESCRIZIONEGRUPPO"));
}

// This handler and those after it hand the buttons over to the base window's commands. What is
// particular to the catalogue comes back through ChiaveNuova, ValoriScheletro, SettaPerEditazione
// and MemorizzaEdit at the end.
void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonNuovoClick()
{
    Nuovo();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonEditClick()
{
    Edita();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonEliminaClick()
{
    Elimina();
}

// Turns to the search page; its ButtonRitorna leaves it again through Ritorna().
void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonRicercheClick()
{
    SettaPagina(1);
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonVisualizzaClick()
{
    // The catalogue's prints come with the print projects of the services module.
    ui::prompts().information(kNonDisponibile);
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonStampaClick()
{
    ui::prompts().information(kNonDisponibile);
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit1_1ButtonChiudiClick()
{
    Chiudi();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit2_1ButtonMemorizzaClick()
{
    Memorizzazione();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniEdit2_1ButtonAnnullaClick()
{
    Annulla();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniRicerche1ButtonAttivaSelClick()
{
    AttivaSel();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniRicerche1ButtonAnnullaSelClick()
{
    AnnullaSel();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniRicerche1ButtonRitornaClick()
{
    Ritorna();
}

void TCodifichePrestazioniForm::FrameCodifichePrestazioniRicerche1ButtonChiudiClick()
{
    ChiudiRicerche();
}

void TCodifichePrestazioniForm::QueryGPrestazBeforeOpen(TDataSet&)
{
    PrimaDiAprire();
}

void TCodifichePrestazioniForm::QueryGPrestazBeforeClose(TDataSet&)
{
    PrimaDiChiudere();
}

// Runs with the query open, when its columns can be given formats. The view frame's amounts depend
// on it, because TestoCorrente shows a value by the format of its column.
void TCodifichePrestazioniForm::QueryGPrestazAfterOpen(TDataSet& query)
{
    for (const char* campo : kCampiImporto)
        query.ImpostaFormati(QString::fromLatin1(campo), kFormatoVisualizzazione,
                             kFormatoModifica);
}

void TCodifichePrestazioniForm::GridGPrestazInizioRicerca()
{
    InizioRicerca();
}

void TCodifichePrestazioniForm::GridGPrestazFineRicerca()
{
    FineRicerca();
}

void TCodifichePrestazioniForm::GridGPrestazKeyUp(QKeyEvent* tasto)
{
    TastoGriglia(tasto);
}

// Gives the ID of a new record, or an empty text when the user cancels. The code is asked for
// before the generator is read, so a cancelled request uses up no ID.
QString TCodifichePrestazioniForm::ChiaveNuova()
{
    const QString codice = FrameCodifichePrestazioniEdit2_1->ChiediCodice(
        QStringLiteral("Nuova codifica prestazione"), QStringLiteral("Inserire un codice"),
        nuovoCodice_, {});
    if (codice.isEmpty())
        return {};
    // Kept for ValoriScheletro and also offered as the starting answer next time: after a record
    // with code "AB1" the dialog opens on "AB1", ready to be changed into "AB2".
    nuovoCodice_ = codice;
    return Contesto()->ValoreGeneratore(QStringLiteral("ID_G_PRESTAZ_COUNTER"));
}

// Puts the accepted code in the row from the start, where SettaPerInserimento reads it back. It
// relies on ChiaveNuova having set nuovoCodice_ just before.
QVariantMap TCodifichePrestazioniForm::ValoriScheletro()
{
    return {{QStringLiteral("CODICE"), nuovoCodice_}};
}

void TCodifichePrestazioniForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameCodifichePrestazioniEdit2_1->SettaPerEditazione(riga);
}

// The frame's answer is passed on as it is: false leaves the user with a warning already shown,
// and the exceptions thrown by Memorizza go through to the caller.
bool TCodifichePrestazioniForm::MemorizzaEdit(const QString& chiave, TModalitaRecord modalita)
{
    return FrameCodifichePrestazioniEdit2_1->Memorizza(chiave, modalita);
}

} // namespace services
