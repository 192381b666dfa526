/*
 * Holds three modal-style dialogs around a query's advanced operations. The menu tests each choice
 * against the state given at construction and hands back a command word for the caller to act on.
 * The lock dialog works directly on the caller's definition and flag: it reads the lock found at
 * opening, follows the check boxes and the key, and at OK carries out the one transition between
 * the found mode and the chosen one. The last dialog shows a fixed help text. Outcomes are left in
 * Esito and, for the menu, in Comando.
 */
#include "query/finestre/dialoghi_avanzati.h"

#include "core/ui/campo_testo.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace query {

namespace {

// The two lock modes; an empty string is the third state, no lock. ButtonOKClick picks the
// transition by comparing these values.
const QString kModoSemplice = QStringLiteral("Semplice");
const QString kModoConChiave = QStringLiteral("ConChiave");
const QString kChiaveNonValida = QStringLiteral("Impossibile proseguire: Chiave non valida");

} // namespace

// --- the advanced operations' menu --------------------------------------------------------------

TElabAvanForm::TElabAvanForm(int passo, bool successiva, bool affiancata, bool bloccata,
                             const QString& ditta, QWidget* parent)
    : TDialogoQuery(QStringLiteral("Elaborazioni avanzate - Ditta: ") + ditta, parent),
      passo_(passo), successiva_(successiva), affiancata_(affiancata), bloccata_(bloccata)
{
    setObjectName(QStringLiteral("TElabAvanForm"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonCampiVisibili =
        pulsante(QStringLiteral("&Campi visibili"), QStringLiteral("ButtonCampiVisibili"));
    ButtonBloccaQuery =
        pulsante(QStringLiteral("&Blocca Query"), QStringLiteral("ButtonBloccaQuery"));
    ButtonAggiungiAffiancata = pulsante(QStringLiteral("&Aggiungi query affiancata"),
                                        QStringLiteral("ButtonAggiungiAffiancata"));
    ButtonTogliAffiancata = pulsante(QStringLiteral("&Togli query affiancata"),
                                     QStringLiteral("ButtonTogliAffiancata"));
    ButtonPassaPrecedente = pulsante(QStringLiteral("Passa a query &precedente"),
                                     QStringLiteral("ButtonPassaPrecedente"));
    ButtonPassaSuccessiva = pulsante(QStringLiteral("Passa a query &successiva"),
                                     QStringLiteral("ButtonPassaSuccessiva"));
    ButtonEliminaSuccessiva = pulsante(QStringLiteral("&Elimina query successiva"),
                                       QStringLiteral("ButtonEliminaSuccessiva"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    auto* l = new QVBoxLayout(this);
    for (QPushButton* b :
         {ButtonCampiVisibili, ButtonBloccaQuery, ButtonAggiungiAffiancata, ButtonTogliAffiancata,
          ButtonPassaPrecedente, ButtonPassaSuccessiva, ButtonEliminaSuccessiva, ButtonChiudi})
        l->addWidget(b);
    resize(300, 300);

    // Common start of the refusals. The lambdas copy it, since this local is gone by the time a
    // button is clicked, while the state members are read through `this`.
    const QString no = QStringLiteral("Attenzione: operazione non possibile, ");
    // Each pair holds a condition that forbids the command and its message. The order decides what
    // the user reads: a query both locked and successive gets the message about the lock.
    core::Collega(ButtonCampiVisibili, &QPushButton::clicked, this, [=, this] {
        Scegli(QStringLiteral("CampiVisibili"),
               {{bloccata_, no + QStringLiteral("la Query è bloccata!")},
                {successiva_, no + QStringLiteral("la Query è successiva!")}});
    });
    core::Collega(ButtonBloccaQuery, &QPushButton::clicked, this, [=, this] {
        Scegli(QStringLiteral("BloccaQuery"),
               {{affiancata_, no + QStringLiteral("la Query è affiancata!")}});
    });
    core::Collega(ButtonAggiungiAffiancata, &QPushButton::clicked, this, [=, this] {
        Scegli(QStringLiteral("QueryAffiancata"),
               {{!bloccata_, no + QStringLiteral("la Query deve essere bloccata!")}});
    });
    core::Collega(ButtonTogliAffiancata, &QPushButton::clicked, this, [=, this] {
        Scegli(
            QStringLiteral("TogliQueryAffiancata"),
            {{!affiancata_, no + QStringLiteral("la Query deve avere almeno un affiancamento!")}});
    });
    core::Collega(ButtonPassaPrecedente, &QPushButton::clicked, this, [=, this] {
        Scegli(QStringLiteral("PassaPrecedente"),
               {{!successiva_, no + QStringLiteral("la Query non è successiva!")},
                {passo_ == 0, no + QStringLiteral("nessuna query precedente!")}});
    });
    // With no checks to fail, this command is accepted in any state.
    core::Collega(ButtonPassaSuccessiva, &QPushButton::clicked, this,
                  [this] { Scegli(QStringLiteral("PassaSuccessiva"), {}); });
    // At step 0 with a successive query the first check passes and the second refuses with "query
    // iniziale!"; the lock is looked at last.
    core::Collega(ButtonEliminaSuccessiva, &QPushButton::clicked, this, [=, this] {
        Scegli(QStringLiteral("EliminaSuccessiva"),
               {{!successiva_, no + QStringLiteral("nessuna query successiva presente!")},
                {passo_ == 0, no + QStringLiteral("query iniziale!")},
                {bloccata_, no + QStringLiteral("query bloccata!")}});
    });
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, [this] {
        Comando.clear();
        reject();
    });
}

// Walks the checks in order and stops at the first that forbids the command. The dialog then stays
// open for another choice, with Comando empty; only when no check fails are the word and Esito
// set, just before closing. A caller can therefore take an empty Comando as nothing chosen.
void TElabAvanForm::Scegli(const QString& comando,
                           const QVector<std::pair<bool, QString>>& controlli)
{
    for (const auto& [fallito, messaggio] : controlli)
        if (fallito) {
            Comando.clear();
            ui::prompts().warning(messaggio);
            return;
        }
    Comando = comando;
    Esito = 1;
    accept();
}

// --- the lock ---------------------------------------------------------------------------------

TBloccaQForm::TBloccaQForm(bool& bloccata, const QString& ditta, TDefinizione& definizione,
                           QWidget* parent)
    : TDialogoQuery(QStringLiteral("Elaborazione Blocco/Sblocco query - Ditta: ") + ditta, parent),
      bloccata_(bloccata), definizione_(definizione)
{
    setObjectName(QStringLiteral("TBloccaQForm"));
    ButtonQueryBloccata = new QCheckBox(QStringLiteral("Query bloccata"), this);
    ButtonQueryBloccata->setObjectName(QStringLiteral("ButtonQueryBloccata"));
    ButtonBloccoConChiave = new QCheckBox(QStringLiteral("Blocco con chiave"), this);
    ButtonBloccoConChiave->setObjectName(QStringLiteral("ButtonBloccoConChiave"));
    PanelChiave = new QWidget(this);
    PanelChiave->setObjectName(QStringLiteral("PanelChiave"));
    EditChiave = new core::TCampoTesto(PanelChiave);
    EditChiave->setObjectName(QStringLiteral("EditChiave"));
    // Limits only the length typed; whether the key is acceptable is decided by ChiaveAmmessa.
    EditChiave->setMaxLength(6);
    ButtonAccettaChiave =
        core::Pulsante(QStringLiteral("&Accetta chiave"), QStringLiteral("ButtonAccettaChiave"),
                       PanelChiave, core::Invio::DelDialogo);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    auto* lc = new QHBoxLayout(PanelChiave);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(new QLabel(QStringLiteral("Chiave:"), PanelChiave));
    lc->addWidget(EditChiave);
    lc->addWidget(ButtonAccettaChiave);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(ButtonOk);
    barra->addWidget(ButtonCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(ButtonQueryBloccata);
    l->addWidget(ButtonBloccoConChiave);
    l->addWidget(PanelChiave);
    l->addStretch();
    l->addLayout(barra);
    resize(380, 180);

    // The mode comes from the lock row, not from the flag alone: if the flag is set but no row is
    // found, the dialog opens as unlocked. An empty Condizione means a simple lock, any other
    // value is the stored form of the key.
    if (bloccata_) {
        const int i = RigaBloccoIn(definizione_);
        if (i >= 0) {
            chiaveTrovata_ = definizione_[i].Condizione;
            modoTrovato_ = chiaveTrovata_.isEmpty() ? kModoSemplice : kModoConChiave;
        }
    }
    // setChecked does not emit clicked, so the click handlers do not run here and the visible and
    // enabled states must be set by hand to match.
    ButtonQueryBloccata->setChecked(!modoTrovato_.isEmpty());
    ButtonBloccoConChiave->setVisible(!modoTrovato_.isEmpty());
    ButtonBloccoConChiave->setChecked(modoTrovato_ == kModoConChiave);
    PanelChiave->setVisible(modoTrovato_ == kModoConChiave);
    // A keyed lock starts with both boxes frozen. ButtonAccettaChiaveClick frees the key box once
    // the right key is given, and unticking that box frees the other.
    if (modoTrovato_ == kModoConChiave) {
        ButtonQueryBloccata->setEnabled(false);
        ButtonBloccoConChiave->setEnabled(false);
    }

    core::Collega(ButtonQueryBloccata, &QCheckBox::clicked, this,
                  &TBloccaQForm::ButtonQueryBloccataClick);
    core::Collega(ButtonBloccoConChiave, &QCheckBox::clicked, this,
                  &TBloccaQForm::ButtonBloccoConChiaveClick);
    core::Collega(ButtonAccettaChiave, &QPushButton::clicked, this,
                  &TBloccaQForm::ButtonAccettaChiaveClick);
    // Esito 1 says that OK was pressed, not that the lock changed: after a refused key the dialog
    // closes too, and bloccata_ and the definition tell the real state.
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        Esito = 1;
        accept();
    });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
}

// The key option makes sense only on a locked query, so it shows and hides with this box.
void TBloccaQForm::ButtonQueryBloccataClick()
{
    ButtonBloccoConChiave->setVisible(ButtonQueryBloccata->isChecked());
}

void TBloccaQForm::ButtonBloccoConChiaveClick()
{
    const bool chiave = ButtonBloccoConChiave->isChecked();
    PanelChiave->setVisible(chiave);
    // While the key box is ticked the lock box cannot be unticked. This keeps a keyed choice from
    // existing without a lock, so the key must be given up first and the lock after it.
    ButtonQueryBloccata->setEnabled(!chiave);
}

// Compares encoded forms, never the plain key, and accepts either of the two encodings. Without a
// key found at opening it is false for every input.
bool TBloccaQForm::ValidaChiave(const QString& chiave) const
{
    return !chiaveTrovata_.isEmpty() && (CriptaChiave(chiave) == chiaveTrovata_ ||
                                         CriptaChiaveVecchia(chiave) == chiaveTrovata_);
}

// Has two uses. With a keyed lock found, the typed key must match it and opens the way to changing
// the lock; otherwise the key is a new one and is only checked for form. In both cases
// ChiaveAmmessa comes first, and a refusal leaves the dialog as it was.
void TBloccaQForm::ButtonAccettaChiaveClick()
{
    QString errore;
    if (!ChiaveAmmessa(EditChiave->text(), errore)) {
        ui::prompts().warning(errore);
        return;
    }
    if (modoTrovato_ == kModoConChiave) {
        if (!ValidaChiave(EditChiave->text())) {
            ui::prompts().warning(QStringLiteral("Chiave Errata"));
            return;
        }
        accettata_ = true;
        // ValidaChiave has just matched one of the two forms, so if today's differs the match was
        // with the earlier one.
        formaVecchia_ = CriptaChiave(EditChiave->text()) != chiaveTrovata_;
        ButtonBloccoConChiave->setEnabled(true);
        // The text must stay the accepted key, because ButtonOKClick may encode it again from this
        // field.
        EditChiave->setReadOnly(true);
        EditChiave->setBackgroundRole(QPalette::Window);
        ButtonAccettaChiave->setEnabled(false);
        return;
    }
    // The field stays editable here, so this acceptance is not final: the methods that write a new
    // key check the text again at OK.
    accettata_ = true;
    ui::prompts().information(QStringLiteral("Nuova chiave corretta"));
}

// Compares the chosen mode with the one found and runs one transition. For example, found
// "Semplice" and chosen "ConChiave" leads to TraformaBloccoSemplice, while found "ConChiave" and
// both boxes unticked leads to TogliBloccoConChiave.
void TBloccaQForm::ButtonOKClick()
{
    // The key box is asked first, because with a keyed lock the lock box is ticked as well.
    const QString scelto = ButtonBloccoConChiave->isChecked() ? kModoConChiave
                           : ButtonQueryBloccata->isChecked() ? kModoSemplice
                                                              : QString();
    if (scelto == modoTrovato_) {
        // The mode is unchanged, but a key accepted in the earlier form is stored again in
        // today's. Only lock rows holding exactly the form found are touched; without an accepted
        // key nothing is written.
        if (scelto == kModoConChiave && accettata_ && formaVecchia_)
            for (TRigaDefinizione& r : definizione_)
                if (r.Mostra == RigaBlocco && r.Condizione == chiaveTrovata_)
                    r.Condizione = CriptaChiave(EditChiave->text());
        return;
    }
    // The equal case has already returned, so each else branch below stands for a single remaining
    // mode.
    if (modoTrovato_.isEmpty())
        scelto == kModoSemplice ? MettiBloccoSemplice() : MettiBloccoConChiave();
    else if (modoTrovato_ == kModoSemplice)
        scelto.isEmpty() ? TogliBloccoSemplice() : TraformaBloccoSemplice();
    else
        scelto.isEmpty() ? TogliBloccoConChiave() : TraformaBloccoConChiave();
}

// Judges the text as it is now, whether or not the accept button was pressed, and warns with one
// fixed message in place of the reason in `errore`.
bool TBloccaQForm::ChiaveDigitataValida()
{
    QString errore;
    if (ChiaveAmmessa(EditChiave->text(), errore))
        return true;
    ui::prompts().warning(kChiaveNonValida);
    return false;
}

// An empty condition is what marks the lock as simple when the dialog is next opened on this
// definition.
void TBloccaQForm::MettiBloccoSemplice()
{
    MettiBlocco(definizione_, QString());
    bloccata_ = true;
}

void TBloccaQForm::MettiBloccoConChiave()
{
    // On a refused key both the definition and the flag stay as they were, so the two never
    // disagree.
    if (!ChiaveDigitataValida())
        return;
    MettiBlocco(definizione_, CriptaChiave(EditChiave->text()));
    bloccata_ = true;
}

void TBloccaQForm::TogliBloccoSemplice()
{
    TogliBlocco(definizione_, false);
    bloccata_ = false;
}

void TBloccaQForm::TogliBloccoConChiave()
{
    // The boxes already block this path until the key is accepted, but the method is public and
    // can be called without them.
    if (!accettata_) {
        ui::prompts().warning(kChiaveNonValida);
        return;
    }
    TogliBlocco(definizione_, true);
    bloccata_ = false;
}

// Adds a key to a simple lock. Nothing has to be proved to leave the simple mode, so only the new
// key is checked.
void TBloccaQForm::TraformaBloccoSemplice()
{
    if (!ChiaveDigitataValida())
        return;
    TrasformaBlocco(definizione_, CriptaChiave(EditChiave->text()));
    bloccata_ = true;
}

// Drops the key and keeps the lock: the condition becomes empty, so the query stays locked in the
// simple mode. Like removal, it needs the old key accepted first.
void TBloccaQForm::TraformaBloccoConChiave()
{
    if (!accettata_) {
        ui::prompts().warning(kChiaveNonValida);
        return;
    }
    TrasformaBlocco(definizione_, QString());
    bloccata_ = true;
}

// --- the help on stitching --------------------------------------------------------------------

THelpCuciForm::THelpCuciForm(QWidget* parent)
    : TDialogoQuery(QStringLiteral("Help Tipo Cuci"), parent)
{
    setObjectName(QStringLiteral("THelpCuciForm"));
    auto* testo = new core::TMemoTesto(this);
    testo->setObjectName(QStringLiteral("MemoHelp"));
    testo->setReadOnly(true);
    // The tables in the text are aligned with spaces, so their columns line up only in a
    // fixed-width font.
    testo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The example is written by hand, not computed by the stitching code, so a change in how
    // stitching works must be carried over here. ROSSI and VERDI are in both answers and stay in
    // both results; BIANCHI and NERI are in one each and appear only "con buchi", with a dash for
    // the missing value.
    testo->setPlainText(QStringLiteral(
        "Ipotesi:\n"
        "due query Q1 e Q2 le cui risposte hanno gli stessi due campi NOME e VALORE.\n\n"
        "Eseguendo Q1 e Q2 separatamente le risposte sono:\n\n"
        "Q1:  NOME      VALORE        Q2:  NOME      VALORE\n"
        "     ROSSI        100             ROSSI        120\n"
        "     BIANCHI       30             NERI         180\n"
        "     VERDI         50             VERDI         40\n\n"
        "Affiancamento con campo comune NOME, modalità \"con buchi\":\n\n"
        "     NOME      VALORE   A.VALORE\n"
        "     BIANCHI       30          -\n"
        "     NERI           -        180\n"
        "     ROSSI        100        120\n"
        "     VERDI         50         40\n\n"
        "Affiancamento con campo comune NOME, modalità \"senza buchi\":\n\n"
        "     NOME      VALORE   A.VALORE\n"
        "     ROSSI        100        120\n"
        "     VERDI         50         40\n"));
    ButtonOk = core::Pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"), this,
                              core::Invio::DelDialogo);
    auto* l = new QVBoxLayout(this);
    l->addWidget(testo, 1);
    l->addWidget(ButtonOk, 0, Qt::AlignRight);
    resize(520, 480);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = 1;
        accept();
    });
}

} // namespace query
