/*
 * Shows the dialog that sends a single SMS, from the number and text it opens with to the log row
 * written at the end. Both factories end in the same constructor, which fills the fields and
 * connects the signals; while the user types, the key filter and the counter measure the memo with
 * the same length function that is used again before sending. A click on the send button runs the
 * checks, the confirmation, the send, the reading of the reply, the message to the user and the
 * log, in that order. Any check that fails ends the click before anything is sent or logged.
 */
#include "recalls/sms/sms_singolo_form.h"

#include "core/errori/guardia.h"
#include "core/ui/campo_testo.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "recalls/sms/sms.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace recalls {

using core::Collega;

// Counts what will be sent, not what the memo shows: "Ciao\nAnna" has 9 characters and counts 10.
// This must stay in step with the "\r\n" replacement in ButtonInviaClick, or the limit would be
// checked against a different text. Lengths are in UTF-16 units, so an emoji outside the basic
// plane counts two.
int LunghezzaSMS(const QString& testo)
{
    // The memo holds line feeds; the SMS carries a carriage return with each.
    return static_cast<int>(testo.size() + testo.count(QLatin1Char('\n')));
}

// Without a lender, a data module or a context the dialog still opens, with an empty memo;
// ButtonInviaClick looks for the context again on its own.
TSMSSingoloForm* TSMSSingoloForm::CreaConModello(QWidget* owner,
                                                 const core::TUsoDataModuleKestrumF* prestatore,
                                                 const QString& numero)
{
    core::TDataModuleKestrumF* dm = prestatore ? prestatore->DataModule() : nullptr;
    const QString testo = dm && dm->Contesto()
                              ? dm->Contesto()->ValoreMTabX(QStringLiteral("SingoloSMS"))
                              : QString();
    return CreaConTesto(owner, prestatore, numero, testo);
}

TSMSSingoloForm* TSMSSingoloForm::CreaConTesto(QWidget* owner,
                                               const core::TUsoDataModuleKestrumF* prestatore,
                                               const QString& numero, const QString& testo)
{
    // The dialog gets its own use of the data module, built from the lender's and kept in uso_,
    // and draws its context from that at every send.
    return new TSMSSingoloForm(owner, std::make_unique<core::TUsoDataModuleKestrumF>(prestatore),
                               numero, testo);
}

TSMSSingoloForm::TSMSSingoloForm(QWidget* owner, std::unique_ptr<core::TUsoDataModuleKestrumF> uso,
                                 const QString& numero, const QString& testo)
    : core::TConGuardia<QDialog>(owner), uso_(std::move(uso))
{
    setObjectName(QStringLiteral("SMSSingoloForm"));
    setWindowTitle(QStringLiteral("Invio SMS"));
    auto* l = new QVBoxLayout(this);
    ButtonNumero = new QPushButton(QStringLiteral("Numero"), this);
    ButtonNumero->setObjectName(QStringLiteral("ButtonNumero"));
    ButtonNumero->setFocusPolicy(Qt::NoFocus);
    EditNumero = new core::TCampoTesto(this);
    EditNumero->setObjectName(QStringLiteral("EditNumero"));
    ButtonTesto = new QPushButton(QStringLiteral("Testo"), this);
    ButtonTesto->setObjectName(QStringLiteral("ButtonTesto"));
    ButtonTesto->setFocusPolicy(Qt::NoFocus);
    MemoTesto = new core::TMemoTesto(this);
    MemoTesto->setObjectName(QStringLiteral("MemoTesto"));
    // Tab moves on to the next control instead of entering a tab character, which is why
    // FiltroEventi doesn't count it among the keys that add text.
    MemoTesto->setTabChangesFocus(true);
    MemoTesto->installEventFilter(this);
    LabelContatore = new QLabel(QStringLiteral("(160 car.)"), this);
    LabelContatore->setObjectName(QStringLiteral("LabelContatore"));
    ButtonInvia = new QPushButton(QStringLiteral("&Invia"), this);
    ButtonInvia->setObjectName(QStringLiteral("ButtonInvia"));
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    l->addWidget(ButtonNumero, 0, Qt::AlignLeft);
    l->addWidget(EditNumero);
    auto* riga = new QHBoxLayout;
    riga->addWidget(ButtonTesto);
    riga->addStretch();
    riga->addWidget(LabelContatore);
    l->addLayout(riga);
    l->addWidget(MemoTesto);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(ButtonInvia);
    bottoni->addWidget(ButtonChiudi);
    l->addLayout(bottoni);
    // The caption buttons do nothing.
    Collega(MemoTesto, &QPlainTextEdit::textChanged, this, &TSMSSingoloForm::AggiornaContatore);
    Collega(ButtonInvia, &QPushButton::clicked, this, &TSMSSingoloForm::ButtonInviaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { reject(); });
    resize(460, 300);

    // Shown as the register holds it: the cleaning for the gateway drops a leading 0, and
    // "035 2345678" would then pass for the mobile "35 2345678".
    EditNumero->setText(numero.trimmed());
    MemoTesto->setPlainText(testo);
    AggiornaContatore();
}

// Shows what is left, not what is used: with a limit of 160, 150 characters including 2 line feeds
// leave 8. A long template or a paste can take it below zero; nothing is cut, and ButtonInviaClick
// refuses the text.
void TSMSSingoloForm::AggiornaContatore()
{
    LabelContatore->setText(
        QStringLiteral("(%1 car.)").arg(kLimiteSMS - LunghezzaSMS(MemoTesto->toPlainText())));
    LabelContatore->repaint();
}

bool TSMSSingoloForm::FiltroEventi(QObject* o, QEvent* e)
{
    // At the limit typing adds nothing; Backspace (and the keys that add no character) pass.
    if (o == MemoTesto && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Arrows and function keys carry no text, but Backspace, Tab and Escape can, so they are
        // excluded by key. Ctrl combinations pass too, so a paste is not stopped here and its
        // length is judged at sending.
        const bool aggiunge = !k->text().isEmpty() && k->key() != Qt::Key_Backspace &&
                              k->key() != Qt::Key_Delete && k->key() != Qt::Key_Tab &&
                              k->key() != Qt::Key_Backtab && k->key() != Qt::Key_Escape &&
                              !(k->modifiers() & Qt::ControlModifier);
        if (aggiunge && LunghezzaSMS(MemoTesto->toPlainText()) == kLimiteSMS)
            return true;
    }
    return core::TConGuardia<QDialog>::FiltroEventi(o, e);
}

void TSMSSingoloForm::ButtonInviaClick()
{
    // A send waiting for the gateway is not started again.
    if (InvioInCorso() || !ButtonInvia->isEnabled())
        return;
    core::TDataModuleKestrumF* dm = uso_->DataModule();
    core::TTabXForm* c = dm ? dm->Contesto() : nullptr;
    if (!c)
        return;
    // Number and text are copied once, so the checks, the send and the log row all work on the
    // same values.
    const QString numeroCampo = EditNumero->text();
    const QString memo = MemoTesto->toPlainText();
    if (numeroCampo.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Inserire il numero del destinatario"));
        return;
    }
    // Judged as written, as the recalls judge theirs: a landline never gets the text, and the
    // gateway is given the number so read, never another reading of the same text.
    const TNumeroSMS letto = LeggiNumeroSMS(numeroCampo);
    if (!letto.Cellulare) {
        ui::prompts().warning(AvvisoNonCellulare(numeroCampo));
        return;
    }
    if (memo.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Inserire il testo da inviare"));
        return;
    }
    if (LunghezzaSMS(memo) > kLimiteSMS) {
        ui::prompts().warning(QStringLiteral("Il testo da inviare supera i 160 caratteri"));
        return;
    }
    // The comparison is exact: any other value, an empty one included, stops the send here.
    if (c->ValoreTabX(QStringLiteral("TipoInvioSMS")) != QLatin1String("HTTP")) {
        ui::prompts().warning(QStringLiteral("Attenzione: l'unico tipo invio consentito è "
                                             "\"tramite http diretto\" (vedi sezione di "
                                             "configurazione)"));
        return;
    }
    TParametriSMS p;
    QString errore;
    if (!LeggiParametriSMS(*c, p, errore)) {
        ui::prompts().error(errore);
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Inviare SMS?")))
        return;

    const QString testo =
        SenzaAccentoAcuto(memo).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The window keeps handling events during the wait, so the button stays disabled until this
    // method ends, through the outcome message and the log write as well.
    ButtonInvia->setEnabled(false);
    struct Riabilita
    {
        QPushButton* b;
        // Runs on every way out, exceptions included, so the button can't stay disabled.
        ~Riabilita() { b->setEnabled(true); }
    } riabilita{ButtonInvia};
    const TRispostaSMS r = InvioSMSHttp(p, letto.Pulito, testo);
    QString messaggio;
    const TEsitoSMS esito = LeggiRisposta(r, messaggio);
    const QString frase = FraseEsito(esito, messaggio, true);
    // The two undetermined outcomes get a warning rather than an error because the gateway may
    // already have the message, and sending again could deliver it twice.
    switch (esito) {
    case TEsitoSMS::NonRiconosciuto:
    case TEsitoSMS::SenzaRisposta:
        ui::prompts().warning(frase);
        break;
    case TEsitoSMS::Inviato:
        ui::prompts().information(frase);
        break;
    case TEsitoSMS::Fallito:
        ui::prompts().error(frase);
        break;
    }
    try {
        // Written whatever the outcome, with the number as typed rather than the cleaned one the
        // gateway received.
        ScriviLogSMS(*c, QStringLiteral("SMSSINGOLO"), p.Mittente, numeroCampo, testo, frase);
    } catch (const db::Error& e) {
        // By now the send is over and its outcome shown, so a failed log write is only reported
        // and changes neither.
        ui::prompts().error(QStringLiteral("Errore interno durante l'aggiornamento del log:\r") +
                            core::TestoErroreArchivio(e));
    }
}

} // namespace recalls
