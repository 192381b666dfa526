/*
 * Builds the two panels for one row of services performed: a read-only view of the row and a form
 * that enters or changes it. Rows arrive as maps keyed by column name; the shared templates spread
 * a map over the fields, and ValoriDaMemorizzare checks the form and gathers its fields into a map
 * for the caller to store. The form must be loaded by one of its two Setta methods before it is
 * read back, since they set the row, mother and patient identifiers that the duplicate check uses.
 * Dati, which answers the price list, duplicate and doctor name queries, belongs to each frame and
 * must be set before saving. UltimoCodice links the loading, focus and search steps, so that a
 * code already dealt with is not looked up again.
 */
#include "services/scheda/gest_pres_prestaz_edit.h"

#include "core/ui/campo_testo.h"
#include "core/ui/widget_nominati.h"
#include "services/scheda/dati_eseguito.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "services/componenti.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

// A stored amount as the user types it back (decimal comma).
QString TestoNumero(const QVariant& v)
{
    // A null amount becomes empty text rather than zero, and ValoriDaMemorizzare turns an empty
    // field back into null, so an amount never entered stays distinct from a real 0.
    return v.isNull() ? QString() : TestoNumeroDigitabile(v.toDouble(), 2);
}

// The service of a row, as the view frame and the entry frame show it: code, tooth, name,
// price, quantity, tariff level and the report flag.
template <typename Frame> void MostraPrestazione(Frame* f, const QVariantMap& r)
{
    // A column absent from the map reads as an invalid QVariant, which gives empty text, so an
    // empty map blanks these fields instead of failing.
    f->EditCodice->setText(r.value(QStringLiteral("CODICEPRESTAZIONE")).toString());
    f->EditDente->setText(r.value(QStringLiteral("DENTE")).toString());
    f->EditNomePrestazione->setText(r.value(QStringLiteral("NOMEPRESTAZIONE")).toString());
    f->EditPrezzo->setText(TestoNumero(r.value(QStringLiteral("PREZZOPRESTAZIONE"))));
    f->EditQta->setText(TestoNumero(r.value(QStringLiteral("QUANTITA"))));
    f->EditLivelloTariffa->setText(r.value(QStringLiteral("LIVELLOTARIFFA")).toString());
    // Only the value 1 ticks the box: null, 0 or another number leaves it clear.
    // ValoriDaMemorizzare writes back 1 or 0, never null.
    f->CheckSegnalaz->setChecked(r.value(QStringLiteral("SEGNALAZ")).toInt() == 1);
}

// Every field of a row: its date, its service, the doctor and the assistants, the cycle and
// the notes.
template <typename Frame> void MostraRiga(Frame* f, const QVariantMap& r)
{
    // The template relies on both frames using the same member names, so a field renamed in one
    // frame stops this from compiling for it.
    f->EditData->setText(TestoDataCampo(r.value(QStringLiteral("DATAPRESTAZIONE"))));
    MostraPrestazione(f, r);
    // Setting the doctor also fires textChanged, so the name label fills itself through
    // NomeDopoPausa and needs no call here.
    f->EditDottore->setText(r.value(QStringLiteral("CODICEDOTTORE")).toString());
    f->EditAss1->setText(r.value(QStringLiteral("CODICEASS1")).toString());
    f->EditAss2->setText(r.value(QStringLiteral("CODICEASS2")).toString());
    f->EditCicloCura->setText(r.value(QStringLiteral("CICLODICURA")).toString());
    f->MemoNote->setPlainText(r.value(QStringLiteral("NOTEPRESTAZIONE")).toString());
}

// Shared by the exit from the code field and the check before saving, so both report an unlisted
// code in the same words.
QString AvvisoListino(const QString& codice, const QString& dottore)
{
    return QStringLiteral("\"") + codice + QStringLiteral("\" non è stata trovata tra le ") +
           QStringLiteral("prestazioni del dottore \"") + dottore + QStringLiteral("\"");
}

// The doctor's name under a code field, 200 ms after the user stops typing.
void NomeDopoPausa(QWidget* frame, QLineEdit* codice, QLabel* nome, QTimer* timer,
                   TDatiEseguito** dati)
{
    timer->setObjectName(QStringLiteral("TimerDottore"));
    // Single shot, or the name would be queried again every 200 ms while the code stands still.
    timer->setSingleShot(true);
    timer->setInterval(200);
    // The old name goes at once, so it never stands beside a different code. Starting a running
    // timer restarts it: with changes at 0, 150 and 300 ms the lookup runs once, at about 500 ms.
    // Codes set by the program take this path too, not just typed ones.
    Collega(codice, &QLineEdit::textChanged, frame, [nome, timer] {
        nome->clear();
        timer->start();
    });
    // `dati` points to the frame's own pointer and is read when the timer fires, because the
    // constructors set this up before the data object need exist. With no data object or an empty
    // code the label stays blank.
    Collega(timer, &QTimer::timeout, frame, [codice, nome, dati] {
        if (*dati && !codice->text().isEmpty())
            nome->setText((*dati)->NomeDottore(codice->text()));
    });
}

} // namespace

// ---- view frame ----------------------------------------------------------------------------

TFrameGestPresPrestazEdit1::TFrameGestPresPrestazEdit1(QWidget* parent)
    : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("Principale_Eseguito_FrameEdit1"));
    auto* g = GrigliaCampi();
    EditData = core::Campo(QStringLiteral("EditData"), this, {.solaLettura = true});
    EditCodice = core::Campo(QStringLiteral("EditCodice"), this, {.solaLettura = true});
    EditDente = core::Campo(QStringLiteral("EditDente"), this, {.solaLettura = true});
    EditNomePrestazione =
        core::Campo(QStringLiteral("EditNomePrestazione"), this, {.solaLettura = true});
    EditPrezzo = core::Campo(QStringLiteral("EditPrezzo"), this, {.solaLettura = true});
    EditQta = core::Campo(QStringLiteral("EditQta"), this, {.solaLettura = true});
    EditDottore = core::Campo(QStringLiteral("EditDottore"), this, {.solaLettura = true});
    EditAss1 = core::Campo(QStringLiteral("EditAss1"), this, {.solaLettura = true});
    EditAss2 = core::Campo(QStringLiteral("EditAss2"), this, {.solaLettura = true});
    EditLivelloTariffa =
        core::Campo(QStringLiteral("EditLivelloTariffa"), this, {.solaLettura = true});
    EditCicloCura = core::Campo(QStringLiteral("EditCicloCura"), this, {.solaLettura = true});
    EditID = core::Campo(QStringLiteral("EditID"), this, {.solaLettura = true});
    CheckSegnalaz = new QCheckBox(QStringLiteral("Segnalaz."), this);
    CheckSegnalaz->setObjectName(QStringLiteral("CheckSegnalaz"));
    // QCheckBox has no read-only mode as the text fields do, so disabling it is what keeps the
    // user from changing the flag here.
    CheckSegnalaz->setEnabled(false);
    LabelDottore = new QLabel(this);
    LabelDottore->setObjectName(QStringLiteral("LabelDottore"));
    MemoNote = new core::TMemoTesto(this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setReadOnly(true);

    Etichetta(this, g, QStringLiteral("Data"), EditData, 0, 0);
    Etichetta(this, g, QStringLiteral("Codice"), EditCodice, 0, 2);
    Etichetta(this, g, QStringLiteral("Dente"), EditDente, 0, 4);
    Etichetta(this, g, QStringLiteral("Nome prestazione"), EditNomePrestazione, 1, 0, 5);
    // The caption and its field go into soloMadre_ together, so that AbilitaControlliSeduta never
    // hides a field and leaves its caption behind.
    soloMadre_ << Etichetta(this, g, QStringLiteral("Prezzo"), EditPrezzo, 2, 0) << EditPrezzo;
    soloMadre_ << Etichetta(this, g, QStringLiteral("Q."), EditQta, 2, 2) << EditQta;
    soloMadre_ << Etichetta(this, g, QStringLiteral("Liv. T"), EditLivelloTariffa, 2, 4)
               << EditLivelloTariffa;
    Etichetta(this, g, QStringLiteral("Dottore"), EditDottore, 3, 0);
    // The name covers columns 2 to 5, the room of the two caption and field pairs that row 3
    // leaves free beside the doctor's code.
    g->addWidget(LabelDottore, 3, 2, 1, 4);
    Etichetta(this, g, QStringLiteral("Ass. 1"), EditAss1, 4, 0);
    Etichetta(this, g, QStringLiteral("Ass. 2"), EditAss2, 4, 2);
    Etichetta(this, g, QStringLiteral("Ciclo di cura"), EditCicloCura, 5, 0);
    g->addWidget(CheckSegnalaz, 5, 2);
    Etichetta(this, g, QStringLiteral("ID"), EditID, 5, 4);

    // The constructor connects no click handler to these commands; the frame itself only switches
    // four of them on and off.
    ButtonNuovo = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Nuovo"), QStringLiteral("ButtonNuovo"), this));
    ButtonNuovaSeduta = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Nuova seduta"), QStringLiteral("ButtonNuovaSeduta"), this));
    ButtonEdit = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Edit"), QStringLiteral("ButtonEdit"), this));
    ButtonElimina = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Elimina"), QStringLiteral("ButtonElimina"), this));
    ButtonCicloCura = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Ciclo di cura"), QStringLiteral("ButtonCicloCura"), this));

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // With stretch 2 and 1 the fields get two parts of the spare width and the notes one, while
    // the column of commands, without a stretch, keeps to the width it needs.
    l->addLayout(g, 2);
    l->addWidget(MemoNote, 1);
    l->addLayout(ColonnaComandi(
        {ButtonNuovo, ButtonNuovaSeduta, ButtonEdit, ButtonElimina, ButtonCicloCura}));

    TimerDottore = new QTimer(this);
    NomeDopoPausa(this, EditDottore, LabelDottore, TimerDottore, &Dati);
}

// ButtonCicloCura is not in the list, so it keeps its state whatever is passed here.
void TFrameGestPresPrestazEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonNuovaSeduta, ButtonEdit, ButtonElimina})
        b->setEnabled(abilita);
}

// Price, quantity and tariff level are shown for a mother row only. They are hidden, not cleared,
// so their text is still there when a mother row is shown next.
void TFrameGestPresPrestazEdit1::AbilitaControlliSeduta(bool madre)
{
    for (QWidget* w : soloMadre_)
        w->setVisible(madre);
}

// A row is a mother when its ID equals its IDMADRE, compared as text. With ID 12 and IDMADRE 12
// the price fields show; with ID 13 and IDMADRE 12 they are hidden. An empty map blanks every
// field and leaves the price fields visible.
void TFrameGestPresPrestazEdit1::Mostra(const QVariantMap& r)
{
    MostraRiga(this, r);
    const QString id = r.value(QStringLiteral("ID")).toString();
    EditID->setText(id);
    AbilitaControlliSeduta(r.isEmpty() || id == r.value(QStringLiteral("IDMADRE")).toString());
}

// ---- entry frame ---------------------------------------------------------------------------

TFrameGestPresPrestazEdit2::TFrameGestPresPrestazEdit2(QWidget* parent)
    : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("Principale_Eseguito_FrameEdit2"));
    auto* g = GrigliaCampi();
    EditData = new TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditCodice = core::Campo(QStringLiteral("EditCodice"), this, {.lunghezza = 5});
    EditNomePrestazione =
        core::Campo(QStringLiteral("EditNomePrestazione"), this, {.lunghezza = 35});
    EditDente = core::Campo(QStringLiteral("EditDente"), this, {.lunghezza = 4});
    EditPrezzo = core::Campo(QStringLiteral("EditPrezzo"), this);
    EditQta = core::Campo(QStringLiteral("EditQta"), this);
    EditDottore = core::Campo(QStringLiteral("EditDottore"), this, {.lunghezza = 10});
    EditAss1 = core::Campo(QStringLiteral("EditAss1"), this, {.lunghezza = 10});
    EditAss2 = core::Campo(QStringLiteral("EditAss2"), this, {.lunghezza = 10});
    EditLivelloTariffa = core::Campo(QStringLiteral("EditLivelloTariffa"), this, {.lunghezza = 1});
    EditCicloCura = core::Campo(QStringLiteral("EditCicloCura"), this);
    CheckSegnalaz = new QCheckBox(QStringLiteral("Segnalaz."), this);
    CheckSegnalaz->setObjectName(QStringLiteral("CheckSegnalaz"));
    LabelDottore = new QLabel(this);
    LabelDottore->setObjectName(QStringLiteral("LabelDottore"));
    MemoNote = new core::TMemoTesto(this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    // Tab leaves the notes for the commands, as it leaves every other field.
    MemoNote->setTabChangesFocus(true);

    ButtonData = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Data"), QStringLiteral("ButtonData"), this));
    ButtonCodice = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Codice"), QStringLiteral("ButtonCodice"), this));
    ButtonDente = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Dente"), QStringLiteral("ButtonDente"), this));
    ButtonNome = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Nome prestazione"), QStringLiteral("ButtonNome"), this));
    ButtonPrezzo = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Prezzo"), QStringLiteral("ButtonPrezzo"), this));
    ButtonQta =
        core::SenzaFuoco(core::Pulsante(QStringLiteral("Q."), QStringLiteral("ButtonQta"), this));
    ButtonDottore = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("&Dottore"), QStringLiteral("ButtonDottore"), this));
    ButtonAss1 = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Ass. 1"), QStringLiteral("ButtonAss1"), this));
    ButtonAss2 = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Ass. 2"), QStringLiteral("ButtonAss2"), this));
    ButtonLivello = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Liv. T"), QStringLiteral("ButtonLivello"), this));
    ButtonCiclo = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Ciclo di cura"), QStringLiteral("ButtonCiclo"), this));
    ButtonMemorizza = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Memorizza"), QStringLiteral("ButtonMemorizza"), this));
    ButtonAnnulla = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"), this));

    Coppia(g, ButtonData, EditData, 0, 0);
    Coppia(g, ButtonCodice, EditCodice, 0, 2);
    Coppia(g, ButtonDente, EditDente, 0, 4);
    Coppia(g, ButtonNome, EditNomePrestazione, 1, 0, 5);
    Coppia(g, ButtonPrezzo, EditPrezzo, 2, 0);
    Coppia(g, ButtonQta, EditQta, 2, 2);
    Coppia(g, ButtonLivello, EditLivelloTariffa, 2, 4);
    Coppia(g, ButtonDottore, EditDottore, 3, 0);
    g->addWidget(LabelDottore, 3, 2, 1, 4);
    Coppia(g, ButtonAss1, EditAss1, 4, 0);
    Coppia(g, ButtonAss2, EditAss2, 4, 2);
    Coppia(g, ButtonCiclo, EditCicloCura, 5, 0);
    g->addWidget(CheckSegnalaz, 5, 2);
    // Fields a session row does not show at all. Each one is listed with its caption button so
    // that the pair disappears together.
    soloMadre_ << ButtonPrezzo << EditPrezzo << ButtonQta << EditQta << ButtonLivello
               << EditLivelloTariffa;
    // Fields a session row shows but cannot change. AbilitaControlliSeduta disables these, while
    // it hides those of soloMadre_.
    identitaServizio_ << ButtonCodice << EditCodice << ButtonNome << EditNomePrestazione
                      << ButtonDente << EditDente << ButtonCiclo << EditCicloCura << CheckSegnalaz;

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(g, 2);
    l->addWidget(MemoNote, 1);
    l->addLayout(ColonnaComandi({ButtonMemorizza, ButtonAnnulla}));

    // The caption buttons move the focus to their field; three of them act.
    const std::pair<QPushButton*, QWidget*> fuoco[] = {{ButtonDente, EditDente},
                                                       {ButtonNome, EditNomePrestazione},
                                                       {ButtonPrezzo, EditPrezzo},
                                                       {ButtonQta, EditQta},
                                                       {ButtonAss1, EditAss1},
                                                       {ButtonAss2, EditAss2},
                                                       {ButtonLivello, EditLivelloTariffa},
                                                       {ButtonCiclo, EditCicloCura}};
    // The lambda copies the pointer `w`, because the local array is gone by the time a button is
    // clicked.
    for (const auto& [b, w] : fuoco)
        Collega(b, &QPushButton::clicked, this, [w] { w->setFocus(); });
    // Tab walks the fields as they are laid out, row by row, then the notes and the two
    // commands; the caption buttons take the focus only from the mouse.
    for (QPushButton* b :
         {ButtonData, ButtonCodice, ButtonDente, ButtonNome, ButtonPrezzo, ButtonQta,
          ButtonDottore, ButtonAss1, ButtonAss2, ButtonLivello, ButtonCiclo})
        b->setFocusPolicy(Qt::ClickFocus);
    QWidget* const ordine[] = {
        EditData,   EditCodice,      EditDente,          EditNomePrestazione,
        EditPrezzo, EditQta,         EditLivelloTariffa, EditDottore,
        EditAss1,   EditAss2,        EditCicloCura,      CheckSegnalaz,
        MemoNote,   ButtonMemorizza, ButtonAnnulla};
    // Each pass links a widget to the one before it, hence the start at 1: the first call puts
    // EditCodice after EditData, and the 15 widgets take 14 calls. The calls must run in this
    // order to form one chain, which FiltroEventi also follows when Enter moves the focus on.
    for (std::size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
    Collega(ButtonData, &QPushButton::clicked, this, &TFrameGestPresPrestazEdit2::ButtonDataClick);
    Collega(ButtonCodice, &QPushButton::clicked, this,
            &TFrameGestPresPrestazEdit2::ButtonCodiceClick);
    Collega(ButtonDottore, &QPushButton::clicked, this,
            &TFrameGestPresPrestazEdit2::ButtonDottoreClick);

    // Codes are upper case; a point typed into an amount is its decimal comma.
    Collega(EditCodice, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires for the user's typing but not for setText, so the correction below does
        // not call this handler again.
        if (t != t.toUpper()) {
            // setText sends the cursor to the end, so its place is kept and restored. Typing c
            // after the A of "AB1" gives "AcB1" with the cursor at 2; without this it would jump
            // to 4 and the next letter would land at the end.
            const int p = EditCodice->cursorPosition();
            EditCodice->setText(t.toUpper());
            EditCodice->setCursorPosition(p);
        }
    });
    for (QLineEdit* e : {EditPrezzo, EditQta})
        core::VirgolaDecimale(e);
    // MemoNote is left out on purpose of the Enter handling in FiltroEventi: in the notes Enter
    // does not move the focus on. A new field needs adding here to get that behaviour.
    for (QWidget* w : std::initializer_list<QWidget*>{
             EditData, EditCodice, EditNomePrestazione, EditDente, EditPrezzo, EditQta,
             EditDottore, EditAss1, EditAss2, EditLivelloTariffa, EditCicloCura, CheckSegnalaz})
        w->installEventFilter(this);

    TimerDottore = new QTimer(this);
    NomeDopoPausa(this, EditDottore, LabelDottore, TimerDottore, &Dati);
}

// Of the caption buttons only the doctor's follows the two commands; the others keep their state.
void TFrameGestPresPrestazEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonAnnulla, ButtonDottore})
        b->setEnabled(abilita);
}

// Clears what the user sees, not IDRiga, IDMadre, CodicePaziente or UltimoCodice. Both callers set
// these right afterwards, so a new caller must do the same.
void TFrameGestPresPrestazEdit2::Svuota()
{
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(EditData), EditCodice, EditNomePrestazione, EditDente,
          EditPrezzo, EditQta, EditDottore, EditAss1, EditAss2, EditLivelloTariffa, EditCicloCura})
        e->clear();
    MemoNote->clear();
    CheckSegnalaz->setChecked(false);
}

// Prepares a new row from an existing one: doctor, cycle and service are carried over, while date,
// assistants and notes stay blank. The map also decides the kind of row: equal ID and IDMADRE, or
// both empty, give a mother row, and an empty ID with IDMADRE 7 gives a session of row 7.
void TFrameGestPresPrestazEdit2::SettaPerInserimento(const QVariantMap& r)
{
    Svuota();
    IDRiga = r.value(QStringLiteral("ID")).toString();
    EditDottore->setText(r.value(QStringLiteral("CODICEDOTTORE")).toString());
    EditCicloCura->setText(r.value(QStringLiteral("CICLODICURA")).toString());
    CodicePaziente = r.value(QStringLiteral("CODICEPAZIENTE")).toString();
    IDMadre = r.value(QStringLiteral("IDMADRE")).toString();
    MostraPrestazione(this, r);
    // The loaded code counts as already looked up, so merely passing through the field does not
    // replace the price and name that came with the row. It is read from the field because that is
    // the text UscitaCodice compares.
    UltimoCodice = EditCodice->text();
    AbilitaControlliSeduta(IDMadre == IDRiga);
}

// Unlike SettaPerInserimento this loads the whole row, date, assistants and notes included.
void TFrameGestPresPrestazEdit2::SettaPerEditazione(const QVariantMap& r)
{
    Svuota();
    IDRiga = r.value(QStringLiteral("ID")).toString();
    CodicePaziente = r.value(QStringLiteral("CODICEPAZIENTE")).toString();
    IDMadre = r.value(QStringLiteral("IDMADRE")).toString();
    MostraRiga(this, r);
    UltimoCodice = EditCodice->text();
    AbilitaControlliSeduta(IDMadre == IDRiga);
}

// Hidden and disabled fields keep their text, and ValoriDaMemorizzare reads them like the others,
// so a session row is saved with the service values it was loaded with.
void TFrameGestPresPrestazEdit2::AbilitaControlliSeduta(bool madre)
{
    for (QWidget* w : soloMadre_)
        w->setVisible(madre);
    for (QWidget* w : identitaServizio_)
        w->setEnabled(madre);
}

// Copies name and price from the doctor's price list. False means that no entry could be read, and
// UscitaCodice then warns; in that case the fields are left as they were.
bool TFrameGestPresPrestazEdit2::AgganciaPrestazione(const QString& dottore, const QString& codice)
{
    if (!Dati)
        return false;
    // Any one of the three fields being filled is enough to ask, since all three are about to be
    // overwritten; a blank form is filled without a question.
    if (!EditNomePrestazione->text().isEmpty() || !EditPrezzo->text().isEmpty() ||
        !EditQta->text().isEmpty()) {
        // A refusal returns true, because the user's choice to keep his values is not a missing
        // entry and must not raise the price list warning. The new code stays in its field.
        if (!ui::prompts().yesNo(
                QStringLiteral("Confermare modifica nome prestazione, quantità e prezzo?")))
            return true;
    }
    const auto voce = Dati->VoceListino(dottore, codice);
    if (!voce)
        return false;
    EditNomePrestazione->setText(voce->Nome.left(EditNomePrestazione->maxLength()));
    EditPrezzo->setText(TestoNumero(voce->Prezzo));
    // The quantity restarts at 1 with every service taken from the list, whatever it was before.
    EditQta->setText(QStringLiteral("1"));
    return true;
}

// Fills in today's date only when the field is empty, so a date already typed survives the click.
// F3 in the date field comes here too.
void TFrameGestPresPrestazEdit2::ButtonDataClick()
{
    if (EditData->text().isEmpty())
        EditData->setText(TestoData(QDate::currentDate()));
    EditData->setFocus();
}

void TFrameGestPresPrestazEdit2::ButtonCodiceClick()
{
    // The search and the price list both work by doctor, so without one there is nothing to search
    // in.
    if (EditDottore->text().isEmpty()) {
        ui::prompts().warning(QStringLiteral("E' necessario inserire prima il dottore"));
        return;
    }
    EditCodice->setFocus();
    if (!DataModule)
        return;
    const QString codice = DataModule->RicercaPrestaz(EditDottore->text(), EditCodice->text());
    // An empty result leaves the code, price and name as they were.
    if (codice.isEmpty())
        return;
    EditCodice->setText(codice.toUpper().left(EditCodice->maxLength()));
    // Recorded before the price list is read: the question AgganciaPrestazione may ask takes the
    // focus away, and the exit from the field would otherwise look up the same code and ask a
    // second time.
    UltimoCodice = EditCodice->text();
    AgganciaPrestazione(EditDottore->text(), EditCodice->text());
}

// Only puts the chosen code in the field. Completing it and looking up a waiting service code
// happen in UscitaDottore, when the focus leaves.
void TFrameGestPresPrestazEdit2::ButtonDottoreClick()
{
    EditDottore->setFocus();
    if (!DataModule)
        return;
    const QString codice = DataModule->RicercaProfessionista(EditDottore->text());
    if (!codice.isEmpty())
        EditDottore->setText(codice.left(EditDottore->maxLength()));
}

void TFrameGestPresPrestazEdit2::UscitaCodice()
{
    const QString dottore = EditDottore->text(), codice = EditCodice->text();
    // A missing doctor returns without touching UltimoCodice, so the code stays pending and
    // UscitaDottore can look it up later.
    if (dottore.isEmpty() || codice.isEmpty() || codice == UltimoCodice)
        return;
    // Set before the lookup because its dialogs move the focus and bring the control back here. It
    // also means that an unlisted code is reported once, not at every exit: after "A1", typing
    // "A2" looks up "A2", and leaving the field again does nothing.
    UltimoCodice = codice;
    if (!AgganciaPrestazione(dottore, codice))
        ui::prompts().warning(AvvisoListino(codice, dottore));
}

void TFrameGestPresPrestazEdit2::UscitaDottore()
{
    const QString completo = CompletaCodiceDottore(EditDottore->text());
    if (completo != EditDottore->text())
        EditDottore->setText(completo);
    // A code typed before the doctor could not be looked up then: it is now.
    UscitaCodice();
}

bool TFrameGestPresPrestazEdit2::FiltroEventi(QObject* o, QEvent* e)
{
    // Remembers the code as it stands on entry, so that only a change made during this visit
    // starts a lookup on the way out.
    if (e->type() == QEvent::FocusIn && o == EditCodice) {
        // Without a doctor the code in the field was never looked up: it stays to be.
        if (!EditDottore->text().isEmpty())
            UltimoCodice = EditCodice->text();
    } else if (e->type() == QEvent::FocusOut && o == EditCodice) {
        UscitaCodice();
    } else if (e->type() == QEvent::FocusOut && o == EditDottore) {
        UscitaDottore();
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning true consumes the key, so the field itself never sees F3.
        if (o == EditData && k->key() == Qt::Key_F3) {
            ButtonDataClick();
            return true;
        }
        // Return and the keypad's Enter both act as Tab. The event stops here, so it does not go
        // on to the field or the window around it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == EditDottore) {
                // Enter does not leave an empty doctor field; Tab and the mouse still do.
                if (EditDottore->text().isEmpty())
                    return true;
                // Runs before the focus moves, so the code is completed and any question answered
                // first. The FocusOut that follows calls it again, but the service code is by then
                // recorded and is not looked up twice.
                UscitaDottore();
            }
            focusNextChild();
            return true;
        }
    }
    return TConGuardia<QWidget>::FiltroEventi(o, e);
}

// Checks the fields one after the other and stops at the first that fails, returning false. `v` is
// written only after the last check, so a failure leaves it untouched; on success its other keys
// are kept. The identifiers are not among the values inserted.
bool TFrameGestPresPrestazEdit2::ValoriDaMemorizzare(QVariantMap& v)
{
    // The field being left runs its own exit first (the code's price list, the doctor's
    // four digits), as when the focus moves on.
    QWidget* attivo = focusWidget();
    // Saving need not move the focus, in which case no FocusOut has run and the last code typed
    // would be saved without its lookup or completion.
    if (attivo == EditCodice)
        UscitaCodice();
    else if (attivo == EditDottore)
        UscitaDottore();

    const QString testoData = EditData->text().trimmed();
    const DataLetta letta = LeggiData(testoData);
    const QDate data = letta.data;
    // An empty date is accepted and stored as null; only text that does not read as a date is
    // refused.
    if (!testoData.isEmpty() && !letta.ok()) {
        AvvisoSulCampo(EditData, QStringLiteral("E' necessario impostare una data valida"));
        return false;
    }
    const QString codice = EditCodice->text().trimmed();
    if (codice.isEmpty()) {
        AvvisoSulCampo(EditCodice, QStringLiteral("E' necessario impostare un codice"));
        return false;
    }
    // A blank field never assigns its number, and the code relies on an unassigned one not being
    // Valido to store null further down.
    TNumeroDigitato prezzo, qta;
    if (!EditPrezzo->text().trimmed().isEmpty()) {
        prezzo = LeggiImporto(EditPrezzo->text());
        if (!prezzo.Valido) {
            AvvisoSulCampo(EditPrezzo, QStringLiteral("Il prezzo inserito non è valido"));
            return false;
        }
    }
    if (!EditQta->text().trimmed().isEmpty()) {
        qta = LeggiNumeroDigitato(EditQta->text());
        if (!qta.Valido) {
            AvvisoSulCampo(EditQta, QStringLiteral("La quantità inserita non è valida"));
            return false;
        }
    }
    const QString dottore = EditDottore->text().trimmed();
    if (dottore.isEmpty()) {
        AvvisoSulCampo(EditDottore, QStringLiteral("E' necessario inserire un dottore"));
        return false;
    }
    // Checked again although UscitaCodice has warned already, because that warning does not stop
    // the user and the doctor may have changed since.
    if (!Dati->VoceListino(dottore, codice)) {
        AvvisoSulCampo(EditCodice, AvvisoListino(codice, dottore));
        return false;
    }
    const QString dente = EditDente->text().trimmed();
    // Compares the trimmed code and tooth, the same texts stored below. The warning names no
    // single field, as the clash lies in date, code and tooth together.
    if (Dati->Duplicato(CodicePaziente, data, codice, dente, IDRiga, IDMadre)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: per questo paziente esiste già una prestazione con "
                           "stessi valori per data, codice e dente."));
        return false;
    }
    const QString testoCiclo = EditCicloCura->text().trimmed();
    if (testoCiclo.isEmpty()) {
        AvvisoSulCampo(EditCicloCura, QStringLiteral("E' necessario inserire un ciclo di cura"));
        return false;
    }
    bool cicloOk = false;
    // toInt wants the whole text to be an integer: "12" gives 12, while "12a" and "2,5" are
    // refused.
    const int ciclo = testoCiclo.toInt(&cicloOk);
    if (!cicloOk) {
        AvvisoSulCampo(EditCicloCura, QStringLiteral("Il ciclo di cura inserito non è valido"));
        return false;
    }
    v.insert(QStringLiteral("DATAPRESTAZIONE"), data.isValid() ? QVariant(data) : QVariant());
    v.insert(QStringLiteral("CODICEPRESTAZIONE"), codice);
    v.insert(QStringLiteral("DENTE"), TestoONull(dente));
    // A blank price goes in as null, not 0, the reverse of what TestoNumero does on loading, so
    // opening and saving a row without a price does not give it one.
    v.insert(QStringLiteral("PREZZOPRESTAZIONE"),
             prezzo.Valido ? QVariant(prezzo.Valore) : QVariant());
    v.insert(QStringLiteral("QUANTITA"), qta.Valido ? QVariant(qta.Valore) : QVariant());
    v.insert(QStringLiteral("NOMEPRESTAZIONE"), TestoONull(EditNomePrestazione->text()));
    v.insert(QStringLiteral("CICLODICURA"), ciclo);
    v.insert(QStringLiteral("LIVELLOTARIFFA"), TestoONull(EditLivelloTariffa->text()));
    v.insert(QStringLiteral("CODICEDOTTORE"), dottore);
    v.insert(QStringLiteral("NOTEPRESTAZIONE"), TestoONull(MemoNote->toPlainText()));
    v.insert(QStringLiteral("CODICEASS1"), TestoONull(EditAss1->text()));
    v.insert(QStringLiteral("CODICEASS2"), TestoONull(EditAss2->text()));
    v.insert(QStringLiteral("SEGNALAZ"), CheckSegnalaz->isChecked() ? 1 : 0);
    return true;
}

} // namespace services
