/*
 * Builds the two frames of an instalment, one that shows it and one that edits it, with the
 * consent group they share. A row arrives as a map of column names; MostraRata fills the boxes
 * common to both frames, and each frame adds its own holder and reason. Changing a code box clears
 * the text beside it and starts a short timer, whose timeout looks the text up through TDatiRate.
 * In the entry frame the caption buttons, or F3 in four of the fields, propose values from the
 * cycle's totals. Saving checks the fields one after another, then hands the values to TDatiRate
 * and turns a failed write into an exception with a readable text.
 */
#include "services/rate/gest_pres_rate_edit.h"

#include "core/ui/widget_nominati.h"
#include "services/rate/dati_rate.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/errori/errore_utente.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "services/componenti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <type_traits>

using namespace core;

namespace services {

namespace {

const QColor kGiallo(255, 255, 0);

// One-shot pause of 200 ms. Starting a running QTimer restarts it, so a code typed quickly leads
// to one look-up, 200 ms after the last key, instead of one query per character.
QTimer* Timer(QObject* padre, const QString& nome)
{
    auto* t = new QTimer(padre);
    t->setObjectName(nome);
    t->setSingleShot(true);
    t->setInterval(200);
    return t;
}

// An amount as the view frame shows it ("1.234,50"), or as the entry frame offers it to be
// typed over ("1234,50"), which reads back the same.
QString TestoImporto(const QVariant& v, bool digitabile)
{
    // A null amount stays blank, so it is not mistaken for 0,00.
    if (v.isNull())
        return {};
    return digitabile ? TestoNumeroDigitabile(v.toDouble(), 2)
                      : FormattaNumero(v.toDouble(), QStringLiteral(",0.00"));
}

using core::AvvisoSulCampo;
using core::Testo;

// A whole number typed by the user (digits, an optional '-'), at most `cifre` digits.
bool Intero(const QString& testo, qint64& valore, int cifre = 9)
{
    TRegoleNumero regole;
    regole.Decimali = 0;
    regole.CifreIntere = cifre;
    const TNumeroDigitato n = LeggiNumeroDigitato(testo, regole);
    if (!n.Valido)
        return false;
    valore = static_cast<qint64>(n.Valore);
    return true;
}

// The name box of a holder: the read-only colour, yellow when the holder is not the patient.
void ColoraIntestatario(QLineEdit* box, bool diverso)
{
    QPalette p = box->palette();
    // The ordinary colour is read from a newly made QLineEdit, because the box's own palette may
    // still hold the yellow of the previous holder.
    p.setColor(QPalette::Base, diverso ? kGiallo : QLineEdit().palette().color(QPalette::Base));
    box->setPalette(p);
}

// The holder's name, after the pause that follows its code: coloured when the holder is not
// `paziente`.
void MostraIntestatario(TDatiRate* dati, const QString& intestatario, const QString& paziente,
                        QLineEdit* ragSoc)
{
    // The colour is reset before the early return, so a box without a holder does not keep the
    // yellow of the row shown before. The test compares the two codes as text.
    ColoraIntestatario(ragSoc, false);
    if (intestatario.isEmpty())
        return;
    ColoraIntestatario(ragSoc, intestatario != paziente);
    if (dati)
        ragSoc->setText(dati->RagioneSociale(intestatario));
}

// The payment's description, after the pause that follows its code.
void MostraPagamento(TDatiRate* dati, const QString& pagamento, QLineEdit* descrizione)
{
    qint64 codice = 0;
    // When the text is not a number, or there is no data object, the box stays blank, as the
    // change of the code left it.
    if (dati && Intero(pagamento, codice))
        descrizione->setText(dati->DescrizionePagamento(static_cast<int>(codice)));
}

// The fields the view frame and the entry frame both show, from the instalment's row: the
// reason and the holder stay with each frame.
template <typename Frame> void MostraRata(Frame* f, const QVariantMap& r)
{
    // Decided at compile time from the frame's type: the entry frame gets "1234,50", which can be
    // typed over, the view frame "1.234,50".
    constexpr bool digitabile = std::is_same_v<Frame, TFrameGestPresRateEdit2>;
    f->EditDataRata->setText(TestoDataCampo(r.value(QStringLiteral("DATARATA"))));
    f->EditNRata->setText(Testo(r.value(QStringLiteral("NUMERORATA"))));
    f->EditPianoPagamento->setText(
        TestoImporto(r.value(QStringLiteral("PIANOPAGAMENTO")), digitabile));
    f->EditPagato->setText(TestoImporto(r.value(QStringLiteral("PAGATO")), digitabile));
    f->EditNote->setText(Testo(r.value(QStringLiteral("NOTE"))));
    f->RadioConsenso->Imposta(Testo(r.value(QStringLiteral("CONSENSOTESSERA"))));
    f->EditCicloDiCura->setText(Testo(r.value(QStringLiteral("CICLODICURA"))));
    f->EditStatoCdc->setText(Testo(r.value(QStringLiteral("STATOCICLODICURA"))));
    f->EditTipoPiano->setText(Testo(r.value(QStringLiteral("TIPOPIANO"))));
    f->EditCodiceParcella->setText(Testo(r.value(QStringLiteral("CODICEINTERNOPARCELLA"))));
    f->EditNumeroParcella->setText(Testo(r.value(QStringLiteral("NUMEROPARCELLA"))));
    f->EditPagamento->setText(Testo(r.value(QStringLiteral("PAGAMENTO"))));
}

// A whole number the user must type: a warning, and false, when the box is blank or holds no
// number.
bool InteroRichiesto(QLineEdit* box, qint64& valore, const QString& seVuoto,
                     const QString& seNonValido)
{
    const QString testo = box->text().trimmed();
    if (testo.isEmpty()) {
        AvvisoSulCampo(box, seVuoto);
        return false;
    }
    if (!Intero(testo, valore)) {
        AvvisoSulCampo(box, seNonValido);
        return false;
    }
    return true;
}

// A whole number the user may leave blank (no value then), at most `cifre` digits: a warning,
// and false, when the box holds something else.
bool InteroFacoltativo(QLineEdit* box, QVariant& valore, const QString& seNonValido, int cifre = 9)
{
    // Blank is accepted and `valore` is not written: callers pass a null QVariant, which then
    // reaches the archive as no value rather than 0.
    const QString testo = box->text().trimmed();
    if (testo.isEmpty())
        return true;
    qint64 n = 0;
    if (!Intero(testo, n, cifre)) {
        AvvisoSulCampo(box, seNonValido);
        return false;
    }
    valore = n;
    return true;
}

} // namespace

// ---- consent group ---------------------------------------------------------------------------

TGruppoConsenso::TGruppoConsenso(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("RadioConsenso"));
    Gruppo = new QGroupBox(QStringLiteral("Consenso tessera"), this);
    // The three buttons share the parent Gruppo, and Qt makes radio buttons of one parent exclude
    // one another. Imposta and Valore rely on this: checking one clears the others.
    RadioDaDecidere = new QRadioButton(QStringLiteral("Da decidere"), Gruppo);
    RadioDaDecidere->setObjectName(QStringLiteral("RadioDaDecidere"));
    RadioAcconsento = new QRadioButton(QStringLiteral("Acconsento"), Gruppo);
    RadioAcconsento->setObjectName(QStringLiteral("RadioAcconsento"));
    RadioNonAcconsento = new QRadioButton(QStringLiteral("Non acconsento"), Gruppo);
    RadioNonAcconsento->setObjectName(QStringLiteral("RadioNonAcconsento"));
    auto* l = new QHBoxLayout(Gruppo);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(RadioDaDecidere);
    l->addWidget(RadioAcconsento);
    l->addWidget(RadioNonAcconsento);
    auto* fuori = new QVBoxLayout(this);
    fuori->setContentsMargins(0, 0, 0, 0);
    fuori->addWidget(Gruppo);
    RadioDaDecidere->setChecked(true);
}

// A text that is neither of the two decisions, empty included, shows as undecided. Valore then
// returns kDaDecidere rather than the original text.
void TGruppoConsenso::Imposta(const QString& valore)
{
    if (valore == kAcconsento)
        RadioAcconsento->setChecked(true);
    else if (valore == kNonAcconsento)
        RadioNonAcconsento->setChecked(true);
    else
        RadioDaDecidere->setChecked(true);
}

// Returns the stored spellings, not the captions: "Non acconsento" on the screen becomes
// "NonAcconsento" in the archive. With neither decision checked the answer is kDaDecidere.
QString TGruppoConsenso::Valore() const
{
    if (RadioAcconsento->isChecked())
        return kAcconsento;
    if (RadioNonAcconsento->isChecked())
        return kNonAcconsento;
    return kDaDecidere;
}

// ---- view frame ----------------------------------------------------------------------------

TFrameGestPresRateEdit1::TFrameGestPresRateEdit1(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("Rate_FrameEdit1"));
    auto* g = GrigliaCampi();
    EditDataRata = core::Campo(QStringLiteral("EditDataRata"), this, {.solaLettura = true});
    EditNRata = core::Campo(QStringLiteral("EditNRata"), this, {.solaLettura = true});
    EditPianoPagamento =
        core::Campo(QStringLiteral("EditPianoPagamento"), this, {.solaLettura = true});
    EditPagato = core::Campo(QStringLiteral("EditPagato"), this, {.solaLettura = true});
    EditMotivoRata = core::Campo(QStringLiteral("EditMotivoRata"), this, {.solaLettura = true});
    EditNote = core::Campo(QStringLiteral("EditNote"), this, {.solaLettura = true});
    EditCicloDiCura = core::Campo(QStringLiteral("EditCicloDiCura"), this, {.solaLettura = true});
    EditStatoCdc = core::Campo(QStringLiteral("EditStatoCdc"), this, {.solaLettura = true});
    EditTipoPiano = core::Campo(QStringLiteral("EditTipoPiano"), this, {.solaLettura = true});
    EditCodiceParcella =
        core::Campo(QStringLiteral("EditCodiceParcella"), this, {.solaLettura = true});
    EditNumeroParcella =
        core::Campo(QStringLiteral("EditNumeroParcella"), this, {.solaLettura = true});
    EditPagamento = core::Campo(QStringLiteral("EditPagamento"), this, {.solaLettura = true});
    EditDescrizionePagamento =
        core::Campo(QStringLiteral("EditDescrizionePagamento"), this, {.solaLettura = true});
    EditIntestatario =
        core::Campo(QStringLiteral("EditIntestatario"), this, {.solaLettura = true});
    EditRagSocIntestatario =
        core::Campo(QStringLiteral("EditRagSocIntestatario"), this, {.solaLettura = true});
    EditCodiceCliente =
        core::Campo(QStringLiteral("EditCodiceCliente"), this, {.solaLettura = true});
    // Never shown to the user: the box carries the patient's code for the holder's colour, and its
    // change signal starts the count of different holders.
    EditCodiceCliente->setVisible(false);
    RadioConsenso = new TGruppoConsenso(this);
    // A radio group has no read-only state, so it is disabled to keep clicks from changing what is
    // shown.
    RadioConsenso->setEnabled(false);

    // In this frame the button stands where the caption of the number would be, which is why it
    // goes into the grid directly, next to its box.
    ButtonNRata = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("N°"), QStringLiteral("ButtonNRata"), this));
    Etichetta(this, g, QStringLiteral("Data rata"), EditDataRata, 0, 0);
    g->addWidget(ButtonNRata, 0, 2);
    g->addWidget(EditNRata, 0, 3);
    Etichetta(this, g, QStringLiteral("Piano pagamento"), EditPianoPagamento, 1, 0);
    Etichetta(this, g, QStringLiteral("Pagato"), EditPagato, 1, 2);
    Etichetta(this, g, QStringLiteral("Motivo rata"), EditMotivoRata, 2, 0);
    Etichetta(this, g, QStringLiteral("Note"), EditNote, 2, 2);
    g->addWidget(RadioConsenso, 3, 0, 1, 4);
    Etichetta(this, g, QStringLiteral("Ciclo di cura"), EditCicloDiCura, 4, 0);
    Etichetta(this, g, QStringLiteral("Stato c.d.c."), EditStatoCdc, 4, 2);
    Etichetta(this, g, QStringLiteral("Tipo piano"), EditTipoPiano, 5, 0);
    Etichetta(this, g, QStringLiteral("ID parcella"), EditCodiceParcella, 6, 0);
    Etichetta(this, g, QStringLiteral("N° parcella"), EditNumeroParcella, 6, 2);
    Etichetta(this, g, QStringLiteral("Pagamento"), EditPagamento, 7, 0);
    g->addWidget(EditDescrizionePagamento, 7, 2, 1, 2);
    Etichetta(this, g, QStringLiteral("Intestatario"), EditIntestatario, 8, 0);
    g->addWidget(EditRagSocIntestatario, 8, 2, 1, 2);

    // The warning line starts hidden and appears once TimerCodiceClienteTimer has counted more
    // than one holder for the patient.
    PanelIntestatari = new QWidget(this);
    PanelIntestatari->setObjectName(QStringLiteral("PanelIntestatari"));
    auto* pi = new QHBoxLayout(PanelIntestatari);
    pi->setContentsMargins(0, 0, 0, 0);
    auto* figura = new QLabel(PanelIntestatari);
    figura->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    auto* avviso = new QLabel(QStringLiteral("Rate con intestatari differenti"), PanelIntestatari);
    avviso->setObjectName(QStringLiteral("LabelIntestatari"));
    avviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    pi->addWidget(figura);
    pi->addWidget(avviso);
    pi->addStretch();
    PanelIntestatari->setVisible(false);
    g->addWidget(PanelIntestatari, 9, 0, 1, 4);
    CheckEscludiRiporto =
        new QCheckBox(QStringLiteral("Escludi riporto in ft delle prestaz. senza importo"), this);
    CheckEscludiRiporto->setObjectName(QStringLiteral("CheckEscludiRiporto"));
    // Starts checked and is not part of the instalment's row: showing another instalment leaves
    // the user's choice as it is, and AbilitaControlli does not touch it.
    CheckEscludiRiporto->setChecked(true);
    g->addWidget(CheckEscludiRiporto, 10, 0, 1, 4);

    ButtonNuovo = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Nuovo"), QStringLiteral("ButtonNuovo"), this));
    ButtonEdit = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Edit"), QStringLiteral("ButtonEdit"), this));
    ButtonElimina = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Elimina"), QStringLiteral("ButtonElimina"), this));
    ButtonEditaParcella = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Edita parcella"), QStringLiteral("ButtonEditaParcella"), this));
    ButtonConsultaParcelle = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Consulta parcelle"), QStringLiteral("ButtonConsultaParcelle"), this));
    ButtonTornaAScheda = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Torna a scheda"), QStringLiteral("ButtonTornaAScheda"), this));

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(g, 1);
    l->addLayout(ColonnaComandi({ButtonNuovo, ButtonEdit, ButtonElimina, ButtonEditaParcella,
                                 ButtonConsultaParcelle, ButtonTornaAScheda}));

    // Each code has its own timer, so a new row can start the three look-ups together without one
    // cancelling another.
    TimerIntestatario = Timer(this, QStringLiteral("TimerIntestatario"));
    TimerPagamento = Timer(this, QStringLiteral("TimerPagamento"));
    TimerCodiceCliente = Timer(this, QStringLiteral("TimerCodiceCliente"));
    Collega(EditIntestatario, &QLineEdit::textChanged, this,
            &TFrameGestPresRateEdit1::EditIntestatarioChange);
    Collega(TimerIntestatario, &QTimer::timeout, this,
            &TFrameGestPresRateEdit1::TimerIntestatarioTimer);
    Collega(EditPagamento, &QLineEdit::textChanged, this,
            &TFrameGestPresRateEdit1::EditPagamentoChange);
    Collega(TimerPagamento, &QTimer::timeout, this, &TFrameGestPresRateEdit1::TimerPagamentoTimer);
    Collega(EditCodiceCliente, &QLineEdit::textChanged, this,
            &TFrameGestPresRateEdit1::EditCodiceClienteChange);
    Collega(TimerCodiceCliente, &QTimer::timeout, this,
            &TFrameGestPresRateEdit1::TimerCodiceClienteTimer);
}

// Covers the buttons alone; the boxes are read-only in any state, so they need no switching.
void TFrameGestPresRateEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonEditaParcella,
                           ButtonConsultaParcelle, ButtonTornaAScheda, ButtonNRata})
        b->setEnabled(abilita);
}

// Setting the boxes is enough to bring the rest: QLineEdit reports a change when the text differs,
// and that starts the look-ups of holder, payment and patient. Moving between two instalments of
// one patient therefore does not count his holders again.
void TFrameGestPresRateEdit1::Mostra(const QVariantMap& r)
{
    MostraRata(this, r);
    EditMotivoRata->setText(Testo(r.value(QStringLiteral("MOTIVORATA"))));
    // The patient first: the holder's colour compares with him.
    EditCodiceCliente->setText(Testo(r.value(QStringLiteral("CODICECLIENTE"))));
    EditIntestatario->setText(Testo(r.value(QStringLiteral("INTESTATARIO"))));
}

// The old name goes at once, so that during the pause it does not stand beside a code it does not
// belong to.
void TFrameGestPresRateEdit1::EditIntestatarioChange()
{
    EditRagSocIntestatario->clear();
    TimerIntestatario->start();
}

void TFrameGestPresRateEdit1::TimerIntestatarioTimer()
{
    // A single-shot timer has already stopped by its timeout; the stop matters when this is called
    // directly while a pause is still running, and saves a second look-up.
    TimerIntestatario->stop();
    // The codes are read now, not when the pause began, so the name belongs to what the boxes hold
    // at this moment.
    MostraIntestatario(Dati, EditIntestatario->text(), EditCodiceCliente->text(),
                       EditRagSocIntestatario);
}

// Same scheme as the holder: blank first, then the description after the pause. A code that is
// unknown or not a number leaves the box empty.
void TFrameGestPresRateEdit1::EditPagamentoChange()
{
    EditDescrizionePagamento->clear();
    TimerPagamento->start();
}

void TFrameGestPresRateEdit1::TimerPagamentoTimer()
{
    TimerPagamento->stop();
    MostraPagamento(Dati, EditPagamento->text(), EditDescrizionePagamento);
}

// The warning of the previous patient is hidden straight away; it returns only if the count for
// the new one calls for it.
void TFrameGestPresRateEdit1::EditCodiceClienteChange()
{
    PanelIntestatari->setVisible(false);
    TimerCodiceCliente->start();
}

void TFrameGestPresRateEdit1::TimerCodiceClienteTimer()
{
    TimerCodiceCliente->stop();
    // With no patient the panel stays as EditCodiceClienteChange left it, hidden.
    const QString paziente = EditCodiceCliente->text();
    if (Dati && !paziente.isEmpty())
        PanelIntestatari->setVisible(Dati->IntestatariDiversi(paziente) > 1);
}

// ---- entry frame ---------------------------------------------------------------------------

TFrameGestPresRateEdit2::TFrameGestPresRateEdit2(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("Rate_FrameEdit2"));
    auto* g = GrigliaCampi();
    EditDataRata = new TEditData(this);
    EditDataRata->setObjectName(QStringLiteral("EditDataRata"));
    // Read-only: the number is given when the instalment is created, and SettaPerInserimento and
    // SettaPerEditazione fill it from the row. Memorizza still checks it, as an instalment may
    // have none.
    EditNRata = core::Campo(QStringLiteral("EditNRata"), this, {.solaLettura = true});
    EditPianoPagamento = core::Campo(QStringLiteral("EditPianoPagamento"), this);
    EditPagato = core::Campo(QStringLiteral("EditPagato"), this);
    ComboMotivoRata = new QComboBox(this);
    ComboMotivoRata->setObjectName(QStringLiteral("ComboMotivoRata"));
    // Not editable, so the reason that is saved is an entry of the list or blank. The exact text
    // matters: "SALDO" is what StatoRate looks for to consider a cycle settled.
    ComboMotivoRata->setEditable(false);
    // The length limits of this and the other text boxes stop the typing; Memorizza does not check
    // the length again.
    EditNote = core::Campo(QStringLiteral("EditNote"), this, {.lunghezza = 15});
    RadioConsenso = new TGruppoConsenso(this);
    EditCicloDiCura = core::Campo(QStringLiteral("EditCicloDiCura"), this);
    EditStatoCdc = core::Campo(QStringLiteral("EditStatoCdc"), this, {.lunghezza = 2});
    EditTipoPiano = core::Campo(QStringLiteral("EditTipoPiano"), this, {.lunghezza = 2});
    EditCodiceParcella = core::Campo(QStringLiteral("EditCodiceParcella"), this);
    EditNumeroParcella =
        core::Campo(QStringLiteral("EditNumeroParcella"), this, {.lunghezza = 20});
    EditPagamento = core::Campo(QStringLiteral("EditPagamento"), this);
    EditDescrizionePagamento =
        core::Campo(QStringLiteral("EditDescrizionePagamento"), this, {.solaLettura = true});
    EditIntestatario =
        core::Campo(QStringLiteral("EditIntestatario"), this, {.solaLettura = true});
    EditRagSocIntestatario =
        core::Campo(QStringLiteral("EditRagSocIntestatario"), this, {.solaLettura = true});

    ButtonDataRata = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Data rata"), QStringLiteral("ButtonDataRata"), this));
    ButtonNRata = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("N°"), QStringLiteral("ButtonNRata"), this));
    ButtonPianoPagamento = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Piano pagamento"), QStringLiteral("ButtonPianoPagamento"), this));
    ButtonPagato = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Pagato"), QStringLiteral("ButtonPagato"), this));
    ButtonMovitoRata = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Motivo rata"), QStringLiteral("ButtonMovitoRata"), this));
    ButtonNote = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Note"), QStringLiteral("ButtonNote"), this));
    ButtonCicloDiCura = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Ciclo di cura"), QStringLiteral("ButtonCicloDiCura"), this));
    ButtonStatoCdc = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Stato c.d.c."), QStringLiteral("ButtonStatoCdc"), this));
    ButtonTipoPiano = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Tipo piano"), QStringLiteral("ButtonTipoPiano"), this));
    ButtonCodiceParcella = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Codice interno parcella"), QStringLiteral("ButtonCodiceParcella"), this));
    ButtonNumeroParcella = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Numero parcella"), QStringLiteral("ButtonNumeroParcella"), this));
    ButtonPagamento = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Pagamento"), QStringLiteral("ButtonPagamento"), this));
    ButtonIntestatario = core::SenzaFuoco(core::Pulsante(
        QStringLiteral("Intestatario"), QStringLiteral("ButtonIntestatario"), this));
    ButtonMemorizza = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Memorizza"), QStringLiteral("ButtonMemorizza"), this));
    ButtonAnnulla = core::SenzaFuoco(
        core::Pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"), this));

    // Caption and box are passed as a pair with the row and column of the caption, so the two stay
    // together when the grid is rearranged.
    const auto coppia = [g](QPushButton* b, QWidget* w, int r, int c) { Coppia(g, b, w, r, c); };
    coppia(ButtonDataRata, EditDataRata, 0, 0);
    coppia(ButtonNRata, EditNRata, 0, 2);
    coppia(ButtonPianoPagamento, EditPianoPagamento, 1, 0);
    coppia(ButtonPagato, EditPagato, 1, 2);
    coppia(ButtonMovitoRata, ComboMotivoRata, 2, 0);
    coppia(ButtonNote, EditNote, 2, 2);
    g->addWidget(RadioConsenso, 3, 0, 1, 4);
    coppia(ButtonCicloDiCura, EditCicloDiCura, 4, 0);
    coppia(ButtonStatoCdc, EditStatoCdc, 4, 2);
    coppia(ButtonTipoPiano, EditTipoPiano, 5, 0);
    coppia(ButtonCodiceParcella, EditCodiceParcella, 6, 0);
    coppia(ButtonNumeroParcella, EditNumeroParcella, 6, 2);
    coppia(ButtonPagamento, EditPagamento, 7, 0);
    g->addWidget(EditDescrizionePagamento, 7, 2, 1, 2);
    coppia(ButtonIntestatario, EditIntestatario, 8, 0);
    g->addWidget(EditRagSocIntestatario, 8, 2, 1, 2);

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(g, 1);
    l->addLayout(ColonnaComandi({ButtonMemorizza, ButtonAnnulla}));

    // The caption buttons move the focus to their field; five of them propose its value. The
    // holder is set when the instalment is made and is not changed here.
    const std::pair<QPushButton*, QWidget*> fuoco[] = {{ButtonNRata, EditNRata},
                                                       {ButtonNote, EditNote},
                                                       {ButtonCicloDiCura, EditCicloDiCura},
                                                       {ButtonStatoCdc, EditStatoCdc},
                                                       {ButtonTipoPiano, EditTipoPiano},
                                                       {ButtonCodiceParcella, EditCodiceParcella},
                                                       {ButtonNumeroParcella, EditNumeroParcella}};
    // The lambda copies the pointer `w`; a reference to the loop's variable would no longer be
    // valid at the first click.
    for (const auto& [b, w] : fuoco)
        Collega(b, &QPushButton::clicked, this, [w] { w->setFocus(); });
    Collega(ButtonDataRata, &QPushButton::clicked, this,
            &TFrameGestPresRateEdit2::ButtonDataRataClick);
    Collega(ButtonPianoPagamento, &QPushButton::clicked, this,
            &TFrameGestPresRateEdit2::ButtonPianoPagamentoClick);
    Collega(ButtonPagato, &QPushButton::clicked, this,
            &TFrameGestPresRateEdit2::ButtonPagatoClick);
    Collega(ButtonMovitoRata, &QPushButton::clicked, this,
            &TFrameGestPresRateEdit2::ButtonMovitoRataClick);
    Collega(ButtonPagamento, &QPushButton::clicked, this,
            &TFrameGestPresRateEdit2::ButtonPagamentoClick);
    // A point typed into an amount is its decimal comma.
    for (QLineEdit* e : {EditPianoPagamento, EditPagato})
        core::VirgolaDecimale(e);
    // These are the four fields FiltroEventi knows an F3 action for; a new one needs an entry here
    // and a branch there. The list's type is written out because the widgets are of different
    // classes.
    for (QWidget* w : std::initializer_list<QWidget*>{EditDataRata, EditPianoPagamento, EditPagato,
                                                      ComboMotivoRata})
        w->installEventFilter(this);

    // The holder's name and the payment's description after a pause.
    TimerIntestatario = Timer(this, QStringLiteral("TimerIntestatario"));
    TimerPagamento = Timer(this, QStringLiteral("TimerPagamento"));
    // As in the view frame, the name is blanked at once and looked up later. The colour here
    // compares with CodicePaziente, so that member must be set before the holder's box is filled.
    Collega(EditIntestatario, &QLineEdit::textChanged, this, [this] {
        EditRagSocIntestatario->clear();
        TimerIntestatario->start();
    });
    Collega(TimerIntestatario, &QTimer::timeout, this, [this] {
        MostraIntestatario(Dati, EditIntestatario->text(), CodicePaziente, EditRagSocIntestatario);
    });
    Collega(EditPagamento, &QLineEdit::textChanged, this, [this] {
        EditDescrizionePagamento->clear();
        TimerPagamento->start();
    });
    Collega(TimerPagamento, &QTimer::timeout, this,
            [this] { MostraPagamento(Dati, EditPagamento->text(), EditDescrizionePagamento); });
}

// Needs Dati to be set beforehand: without it the basic list is loaded whatever the setting says.
// Clearing first allows it to run again without doubling the entries.
void TFrameGestPresRateEdit2::Inizializza()
{
    ComboMotivoRata->clear();
    // The blank entry must stay first, because Svuota selects index 0 to mean no reason.
    ComboMotivoRata->addItem(QString());
    if (Dati && Dati->MotiviEstesi()) {
        ComboMotivoRata->addItem(QStringLiteral("FT LIBERA"));
        ComboMotivoRata->addItems(Dati->TitoliFrasi());
    } else {
        ComboMotivoRata->addItems(
            {QStringLiteral("ACCONTO"), QStringLiteral("SALDO"), QStringLiteral("FT LIBERA")});
    }
}

// The fields stay as they are; what is switched is the way out of the frame, by saving or by
// giving up.
void TFrameGestPresRateEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonAnnulla})
        b->setEnabled(abilita);
}

void TFrameGestPresRateEdit2::Svuota()
{
    // Names and descriptions are missing from the list because clearing their codes blanks them
    // through the change signals. The cast gives the braced list one element type, as EditDataRata
    // is a TEditData.
    for (QLineEdit* e : {static_cast<QLineEdit*>(EditDataRata), EditNRata, EditPianoPagamento,
                         EditPagato, EditNote, EditCicloDiCura, EditStatoCdc, EditTipoPiano,
                         EditCodiceParcella, EditNumeroParcella, EditPagamento, EditIntestatario})
        e->clear();
    ComboMotivoRata->setCurrentIndex(0);
    RadioConsenso->Imposta(kDaDecidere);
}

void TFrameGestPresRateEdit2::SelezionaMotivo(const QString& motivo)
{
    // A reason the list does not hold (an "ACCONTO" seen in the extended mode) shows none.
    const int i = motivo.isEmpty() ? -1 : ComboMotivoRata->findText(motivo, Qt::MatchExactly);
    // Index -1 selects nothing, and currentText() is then empty. The match is on the whole text,
    // so "SALDO" is not met by a longer phrase that begins with it.
    ComboMotivoRata->setCurrentIndex(i);
}

// Expects the skeleton row to exist already, as NuovaRata leaves it: number, holder, cycle and
// consent are read back from there, so the frame shows what was stored rather than working it out
// again. Amounts, reason and notes start blank.
void TFrameGestPresRateEdit2::SettaPerInserimento(const QString& id, const QString& paziente)
{
    // Key and patient come before the boxes: the holder's colour uses the patient, and the
    // proposals use both to leave this instalment out of the totals.
    IDRata = id;
    CodicePaziente = paziente;
    Svuota();
    EditDataRata->setText(TestoData(QDate::currentDate()));
    const QVariantMap r = Dati ? Dati->Motore().Rileggi(id) : QVariantMap();
    EditNRata->setText(Testo(r.value(QStringLiteral("NUMERORATA"))));
    EditIntestatario->setText(Testo(r.value(QStringLiteral("INTESTATARIO"))));
    EditCicloDiCura->setText(Testo(r.value(QStringLiteral("CICLODICURA"))));
    RadioConsenso->Imposta(Testo(r.value(QStringLiteral("CONSENSOTESSERA"))));
}

// Takes the row as given and does not read it again. Inizializza must have filled the list before
// this, or SelezionaMotivo finds no entry to select.
void TFrameGestPresRateEdit2::SettaPerEditazione(const QVariantMap& r)
{
    Svuota();
    IDRata = Testo(r.value(QStringLiteral("ID")));
    // Set before the holder's box below, whose delayed colouring compares with it.
    CodicePaziente = Testo(r.value(QStringLiteral("CODICECLIENTE")));
    MostraRata(this, r);
    EditIntestatario->setText(Testo(r.value(QStringLiteral("INTESTATARIO"))));
    SelezionaMotivo(Testo(r.value(QStringLiteral("MOTIVORATA"))));
}

void TFrameGestPresRateEdit2::ButtonDataRataClick()
{
    // Today's date is proposed only into an empty box, so a click, or F3, does not overwrite a
    // date already typed.
    if (EditDataRata->text().isEmpty())
        EditDataRata->setText(TestoData(QDate::currentDate()));
    EditDataRata->setFocus();
}

bool TFrameGestPresRateEdit2::CicloDigitato(int& ciclo)
{
    qint64 n = 0;
    if (!InteroRichiesto(EditCicloDiCura, n, QStringLiteral("Ciclo di cura non specificato"),
                         QStringLiteral("Il ciclo di cura specificato non è valido")))
        return false;
    // Narrowing is harmless because Intero accepts at most 9 digits. On false `ciclo` is unchanged
    // and the user has already been warned, so callers simply return.
    ciclo = static_cast<int>(n);
    return true;
}

// Replaces what the plan box holds. With services for 1.000,50 in the cycle and 300,00 paid by the
// other instalments, 700,50 is left and "700" is proposed: whole euros, the form Memorizza
// accepts. If the others have paid 600,00 against 500,00 of services the proposal is "-100".
void TFrameGestPresRateEdit2::ButtonPianoPagamentoClick()
{
    int ciclo = 0;
    if (!Dati || !CicloDigitato(ciclo))
        return;
    const TTotaliCiclo t = Dati->TotaliCiclo(CodicePaziente, ciclo, IDRata);
    EditPianoPagamento->setText(QString::number(PianoProposto(t)));
    EditPianoPagamento->setFocus();
}

void TFrameGestPresRateEdit2::ButtonPagatoClick()
{
    // Copies the text as it stands, without reading it: a blank or mistyped plan is copied too and
    // is judged on saving.
    EditPagato->setText(EditPianoPagamento->text());
    EditPagato->setFocus();
}

// Proposes the reason by comparing plan plus earlier payments with the cycle's services. With
// services for 1.000,00 and 300,00 already paid, a plan of 700 gives 70000 + 30000 = 100000 cents
// and "SALDO"; a plan of 500 gives "ACCONTO".
void TFrameGestPresRateEdit2::ButtonMovitoRataClick()
{
    int ciclo = 0;
    if (!Dati || !CicloDigitato(ciclo))
        return;
    const TNumeroDigitato piano = LeggiImporto(EditPianoPagamento->text());
    // A plan that cannot be read counts as 0, so "SALDO" is then proposed only if the other
    // instalments already match the services to the cent.
    const qint64 cent = piano.Valido ? Centesimi(static_cast<long double>(piano.Valore)) : 0;
    const TTotaliCiclo t = Dati->TotaliCiclo(CodicePaziente, ciclo, IDRata);
    // "SALDO" or "ACCONTO" by name: the second and third entries of the basic list, stock
    // phrases of those titles in the extended one. An extended list without them proposes
    // nothing rather than whichever phrase stands in that place.
    const int i = ComboMotivoRata->findText(SaldaCiclo(t, cent) ? QStringLiteral("SALDO")
                                                                : QStringLiteral("ACCONTO"),
                                            Qt::MatchExactly);
    // With no such entry findText gives -1, which as an index would wipe the user's choice; the
    // test keeps it.
    if (i >= 0)
        ComboMotivoRata->setCurrentIndex(i);
    ComboMotivoRata->setFocus();
}

void TFrameGestPresRateEdit2::ButtonPagamentoClick()
{
    if (!DataModule)
        return;
    const QString codice = DataModule->RicercaPagamento(EditPagamento->text());
    // An empty answer from the search leaves the typed code alone. A new code starts the look-up
    // of its description through the box's change signal.
    if (!codice.isEmpty())
        EditPagamento->setText(codice);
}

// Makes F3 the keyboard form of the caption button of the field. It acts on the release of the key
// and takes that event, so the field does not see it; other events go on to the base class.
bool TFrameGestPresRateEdit2::FiltroEventi(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
        if (o == EditDataRata)
            ButtonDataRataClick();
        else if (o == EditPianoPagamento)
            ButtonPianoPagamentoClick();
        else if (o == EditPagato)
            ButtonPagatoClick();
        else if (o == ComboMotivoRata)
            ButtonMovitoRataClick();
        return true;
    }
    return TConGuardia<QWidget>::FiltroEventi(o, e);
}

// Checks in a fixed order and stops at the first refusal, with a warning on its field and nothing
// written. False therefore means that the user has something to correct (or that Dati is not set),
// true that the row is stored, and a failed write leaves as ErroreUtente.
bool TFrameGestPresRateEdit2::Memorizza()
{
    if (!Dati)
        return false;
    // 1. date
    const QString testoData = EditDataRata->text().trimmed();
    if (testoData.isEmpty()) {
        AvvisoSulCampo(EditDataRata, QStringLiteral("E' necessario impostare una data"));
        return false;
    }
    // Reading is kept apart from the blank test above so that the two cases get different
    // messages; the parsed date, not the text, is what gets stored.
    const DataLetta data = LeggiData(testoData);
    if (!data.ok()) {
        AvvisoSulCampo(EditDataRata, QStringLiteral("E' necessario impostare una data valida"));
        return false;
    }
    // 2. number
    qint64 numero = 0;
    if (!InteroRichiesto(EditNRata, numero, QStringLiteral("E' necessario impostare un numero"),
                         QStringLiteral("Il numero inserito non è valido")))
        return false;
    // 3. plan: whole euros only ("150" or "150,00"), stored as an amount; the refusal says
    // what is taken
    QVariant piano;
    // A blank plan skips the block and `piano` stays null, so no amount is stored instead of 0.
    if (const QString t = EditPianoPagamento->text().trimmed(); !t.isEmpty()) {
        const TNumeroDigitato n = LeggiImporto(t);
        const QString rifiuto = QStringLiteral("Il piano pagamento inserito non è valido");
        if (!n.Valido) {
            AvvisoSulCampo(EditPianoPagamento, rifiuto + QLatin1Char('\n') + n.Errore);
            return false;
        }
        // Tested on whole cents, as the remainder needs integers: "150,50" is 15050 and leaves 50,
        // so it is refused, while "150,00" is 15000 and passes. Negative amounts with cents leave
        // a negative remainder and are refused as well.
        if (Centesimi(static_cast<long double>(n.Valore)) % 100 != 0) {
            AvvisoSulCampo(EditPianoPagamento,
                           rifiuto +
                               QStringLiteral("\nIl piano pagamento si indica in euro interi, "
                                              "senza centesimi (ad esempio 150)."));
            return false;
        }
        // The amount itself is kept, in euros; the cents above served the test alone.
        piano = n.Valore;
    }
    // 4. paid amount
    QVariant pagato;
    // Blank stays null here too, but unlike the plan the paid amount may have cents.
    if (const QString t = EditPagato->text().trimmed(); !t.isEmpty()) {
        const TNumeroDigitato n = LeggiImporto(t);
        if (!n.Valido) {
            AvvisoSulCampo(EditPagato,
                           QStringLiteral("L'importo pagato inserito non è valido\n") + n.Errore);
            return false;
        }
        pagato = n.Valore;
    }
    // 5. cycle
    qint64 ciclo = 0;
    if (!InteroRichiesto(EditCicloDiCura, ciclo,
                         QStringLiteral("E' necessario indicare il ciclo di cura"),
                         QStringLiteral("Il ciclo di cura inserito non è valido")))
        return false;
    // 6. payment terms: a number, known to the accounting archive when it is connected
    QVariant pagamento;
    if (!InteroFacoltativo(EditPagamento, pagamento,
                           QStringLiteral("Il codice del pagamento inserito non è valido")))
        return false;
    // The connection is tested before the query, because PagamentoCodificato goes straight to the
    // accounting archive. While that is not connected, the code is stored on its form alone,
    // without knowing whether it exists.
    if (!pagamento.isNull() && Dati->ContabilitaCollegata() &&
        !Dati->PagamentoCodificato(pagamento.toInt())) {
        AvvisoSulCampo(EditPagamento, QStringLiteral("Il pagamento inserito non è codificato"));
        return false;
    }
    // 7. the fee note: a number, a fee note of the accounting archive when it is connected
    QVariant parcella;
    if (!InteroFacoltativo(EditCodiceParcella, parcella,
                           QStringLiteral("Il codice interno parcella inserito non è valido")))
        return false;
    // Same rule as the payment terms. A fee note stored here also marks the instalment as
    // invoiced: from then on, saving another instalment of the patient no longer overwrites this
    // one's consent.
    if (!parcella.isNull() && Dati->ContabilitaCollegata() &&
        !Dati->ParcellaEsistente(parcella.toLongLong())) {
        AvvisoSulCampo(EditCodiceParcella,
                       QStringLiteral("La parcella indicata non è presente nell'archivio della "
                                      "contabilità"));
        return false;
    }

    const QString consenso = RadioConsenso->Valore();
    // The keys are column names of G_RATE. Patient and holder are left out because this frame does
    // not change them; columns whose box was left blank are still listed, so that emptying a box
    // can clear the stored value.
    const QVariantMap valori{
        {QStringLiteral("DATARATA"), data.data},
        {QStringLiteral("NUMERORATA"), numero},
        {QStringLiteral("PIANOPAGAMENTO"), piano},
        {QStringLiteral("PAGATO"), pagato},
        {QStringLiteral("MOTIVORATA"), TestoONull(ComboMotivoRata->currentText())},
        {QStringLiteral("NOTE"), TestoONull(EditNote->text())},
        {QStringLiteral("CONSENSOTESSERA"), consenso},
        {QStringLiteral("CICLODICURA"), ciclo},
        {QStringLiteral("STATOCICLODICURA"), TestoONull(EditStatoCdc->text())},
        {QStringLiteral("TIPOPIANO"), TestoONull(EditTipoPiano->text())},
        {QStringLiteral("CODICEINTERNOPARCELLA"), parcella},
        {QStringLiteral("NUMEROPARCELLA"), TestoONull(EditNumeroParcella->text())},
        {QStringLiteral("PAGAMENTO"), pagamento}};
    // A decided consent goes to the patient's other instalments not invoiced yet.
    const QString daCopiare = consenso == kDaDecidere ? QString() : consenso;
    // Results other than Fatto are treated alike, including an instalment deleted in the meantime.
    // ErroreConsenso() refers to this very call, so the title must be chosen before another save
    // resets the flag.
    if (Dati->Memorizza(valori, CodicePaziente, daCopiare) != TEsitoRecord::Fatto) {
        const QString titolo =
            Dati->ErroreConsenso()
                ? QStringLiteral("Errore interno durante l'aggiornamento del consenso tessera "
                                 "sulle rate del paziente:")
                : QStringLiteral("Errore interno durante il salvataggio dei dati:");
        throw ErroreUtente(titolo + QLatin1Char('\n') + Dati->Motore().ErrorePerUtente());
    }
    return true;
}

} // namespace services
