/*
 * Two dialogs on a single recall: one collects the choices for a new recall, the other loads a
 * stored one, lets four columns be changed and saves it. The first writes nothing: its OK only
 * checks the fields and accepts, and the due date is then found through DataPersonalizzata, Mesi
 * and Data. The second keeps the row it read in Riga and hands it to TDatiRichiami::Modifica,
 * which needs it to notice a state changed elsewhere. In both, a check that fails returns before
 * accept(), so the dialog stays open with what was typed.
 */
#include "recalls/richiami/dialoghi_richiami.h"

#include "core/text/date_utente.h"
#include "core/text/testo_valore.h"
#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/sms/sms.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recalls {

using core::Collega;

namespace {

// Indexed by the position of the first five radio buttons, so it must keep the order of their
// labels: button 3, "9", gives 9 months.
constexpr int kMesi[] = {1, 3, 6, 9, 12};

// Ok (the default) and Cancel at the right of the dialog's last row.
QHBoxLayout* OkCancel(QWidget* dialogo, QPushButton*& ok, QPushButton*& cancel)
{
    // The layout is made without a parent; the caller must add it to the dialog's layout, which
    // then owns it. The buttons come back by reference because each constructor connects them to
    // its own handlers.
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    ok = core::Pulsante(QStringLiteral("Ok"), "ButtonOk", dialogo);
    ok->setDefault(true);
    cancel = core::Pulsante(QStringLiteral("Cancel"), "ButtonCancel", dialogo);
    bottoni->addWidget(ok);
    bottoni->addWidget(cancel);
    return bottoni;
}

} // namespace

// The new dialog receives its own TUsoDataModuleKestrumF, built from the lender's, and keeps it as
// long as it lives.
TInsRichiamoForm*
TInsRichiamoForm::CreaConDataModule(QWidget* owner, const core::TUsoDataModuleKestrumF* prestatore)
{
    return new TInsRichiamoForm(owner, std::make_unique<core::TUsoDataModuleKestrumF>(prestatore));
}

// The labels of patient and doctor are created empty and are to be filled after construction.
// LabelMedico is more than decoration: ButtonCompAutoClick reads the doctor's name back from it.
TInsRichiamoForm::TInsRichiamoForm(QWidget* owner,
                                   std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : core::TConGuardia<QDialog>(owner), uso_(std::move(uso))
{
    setObjectName(QStringLiteral("InsRichiamoForm"));
    setWindowTitle(QStringLiteral("Inserimento richiamo"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    l->addLayout(g);
    LabelPaziente = new QLabel(this);
    LabelPaziente->setObjectName(QStringLiteral("LabelPaziente"));
    LabelMedico = new QLabel(this);
    LabelMedico->setObjectName(QStringLiteral("LabelMedico"));
    g->addWidget(new QLabel(QStringLiteral("Inserimento richiamo per il paziente:"), this), 0, 0);
    g->addWidget(LabelPaziente, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Del medico:"), this), 1, 0);
    g->addWidget(LabelMedico, 1, 1);
    ButtonCellulare = core::Pulsante(QStringLiteral("Cellulare"), "ButtonCellulare", this);
    EditCellulare = core::Campo("EditCellulare", this);
    EditCellulare->setMaxLength(15);
    g->addWidget(ButtonCellulare, 2, 0);
    g->addWidget(EditCellulare, 2, 1);
    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Testo suggerito:"), this));
    ButtonCompAuto = core::Pulsante(QStringLiteral("Comp. auto."), "ButtonCompAuto", this);
    riga->addWidget(ButtonCompAuto);
    riga->addStretch();
    l->addLayout(riga);
    MemoTesto = new core::TMemoTesto(this);
    MemoTesto->setObjectName(QStringLiteral("MemoTesto"));
    // Tab moves to the next field instead of putting a tab character into the text of the message.
    MemoTesto->setTabChangesFocus(true);
    l->addWidget(MemoTesto);

    auto* mesi = new QGroupBox(QStringLiteral("Mesi richiamo"), this);
    mesi->setObjectName(QStringLiteral("RadioMesi"));
    auto* gm = new QGridLayout(mesi);
    auto* gruppo = new QButtonGroup(mesi);
    const QStringList scelte{QStringLiteral("1"),
                             QStringLiteral("3"),
                             QStringLiteral("6"),
                             QStringLiteral("9"),
                             QStringLiteral("12"),
                             QStringLiteral("Personalizzato mese:"),
                             QStringLiteral("Personalizzato data:")};
    // The position in `scelte` is at once the button's id, the suffix of its object name, its
    // place in RadioMesi and the argument of Scelta. Scelta, Mesi and DataPersonalizzata use 5 and
    // 6 for the custom choices, so a new entry in the list means changing them too.
    for (int i = 0; i < scelte.size(); ++i) {
        auto* r = new QRadioButton(scelte[i], mesi);
        r->setObjectName(QStringLiteral("RadioMesi%1").arg(i));
        gruppo->addButton(r, i);
        RadioMesi << r;
        // The five fixed choices share row 0. Buttons 5 and 6 go to rows 1 and 2 across two
        // columns, which leaves column 2 free for their fields.
        if (i < 5)
            gm->addWidget(r, 0, i);
        else
            gm->addWidget(r, i - 4, 0, 1, 2);
        // A change of choice fires toggled twice, for the button left and for the one taken. Only
        // the latter may act, or the field just shown could be hidden again.
        Collega(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Scelta(i);
        });
    }
    EditMesi = core::Campo("EditMesi", mesi);
    EditMesi->setMaximumWidth(60);
    EditData = new core::TEditData(mesi);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setMaximumWidth(100);
    gm->addWidget(EditMesi, 1, 2);
    gm->addWidget(EditData, 2, 2);
    l->addWidget(mesi);
    l->addLayout(OkCancel(this, ButtonOk, ButtonCancel));

    // Checking the button fires toggled and so runs Scelta(0), which touches EditMesi and
    // EditData: both must have been created before this line.
    RadioMesi[0]->setChecked(true);
    // At opening neither custom field shows.
    AbilitaMesiPersonalizzati(false);
    AbilitaDataPersonalizzata(false);
    Collega(ButtonCellulare, &QPushButton::clicked, this, [this] { EditCellulare->setFocus(); });
    Collega(ButtonCompAuto, &QPushButton::clicked, this, &TInsRichiamoForm::ButtonCompAutoClick);
    Collega(ButtonOk, &QPushButton::clicked, this, &TInsRichiamoForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(520, 420);
}

// Shows at most one custom field: 5 shows the months, 6 the date, the others neither. The field
// not chosen is emptied as well as hidden.
void TInsRichiamoForm::Scelta(int indice)
{
    AbilitaMesiPersonalizzati(indice == 5);
    AbilitaDataPersonalizzata(indice == 6);
}

// Emptied when shown too, so a number typed before the user tried another choice does not come
// back.
void TInsRichiamoForm::AbilitaMesiPersonalizzati(bool on)
{
    EditMesi->clear();
    EditMesi->setVisible(on);
}

// The date offered at the start is the one past date that ButtonOkClick lets through, so it can be
// confirmed unchanged.
void TInsRichiamoForm::AbilitaDataPersonalizzata(bool on)
{
    if (on)
        EditData->setText(QStringLiteral("01/01/1999"));
    else
        EditData->clear();
    EditData->setVisible(on);
}

// The custom date answers 0, the same as a custom count of 0 months, so a caller must ask
// DataPersonalizzata first. A text that is not a number also gives 0, but ButtonOkClick does not
// accept the dialog with one.
int TInsRichiamoForm::Mesi() const
{
    for (int i = 0; i < 5; ++i)
        if (RadioMesi[i]->isChecked())
            return kMesi[i];
    return RadioMesi[5]->isChecked() ? EditMesi->text().trimmed().toInt() : 0;
}

// Tells which answer holds the due date: Data() when true, Mesi() when false.
bool TInsRichiamoForm::DataPersonalizzata() const
{
    return RadioMesi[6]->isChecked();
}

// Has a meaning only with the custom date chosen and the dialog accepted, since the check that the
// text is a date is made in ButtonOkClick.
QDate TInsRichiamoForm::Data() const
{
    return core::LeggiData(EditData->text()).data;
}

// Replaces the whole text, including what the user has typed. The patient's name comes from
// NomePaziente and not from LabelPaziente. Without a context the text stays as it is.
void TInsRichiamoForm::ButtonCompAutoClick()
{
    core::TTabXForm* c = uso_->DataModule() ? uso_->DataModule()->Contesto() : nullptr;
    if (c)
        MemoTesto->setPlainText(
            ComponiTestoRichiami(*c, NomePrestazione, LabelMedico->text(), NomePaziente));
}

// Checks the custom months or date first, then the mobile, and stops at the first failure so that
// the user gets one message at a time. The fixed choices need no check.
void TInsRichiamoForm::ButtonOkClick()
{
    if (RadioMesi[5]->isChecked()) {
        const QString testo = EditMesi->text().trimmed();
        bool ok = false;
        const int n = testo.toInt(&ok);
        // Tested before `ok`, because toInt also fails on an empty text and the user would get the
        // message for a wrong number. "abc", "1.5" and "-1" fall to the next test; "0" passes.
        if (testo.isEmpty()) {
            core::AvvisoSulCampo(EditMesi, QStringLiteral("Specificare un numero di mesi"));
            return;
        }
        // A recall is due after the service, never before it.
        if (!ok || n < 0) {
            core::AvvisoSulCampo(EditMesi, QStringLiteral("Specificare un numero di mesi valido"));
            return;
        }
    }
    if (DataPersonalizzata()) {
        const QString testo = EditData->text().trimmed();
        const core::DataLetta d = core::LeggiData(testo);
        // An empty date has its own message, so it must be told apart before the general test on
        // ok(), which an empty text fails as well.
        if (d.esito == core::EsitoLettura::Vuota) {
            core::AvvisoSulCampo(EditData, QStringLiteral("Specificare una data"));
            return;
        }
        if (!d.ok()) {
            core::AvvisoSulCampo(EditData, QStringLiteral("Specificare una data valida"));
            return;
        }
        // Today passes. The exception is tested on the typed text and not on the date, so it holds
        // only for this exact spelling.
        if (d.data < QDate::currentDate() && testo != QLatin1String("01/01/1999")) {
            core::AvvisoSulCampo(EditData,
                                 QStringLiteral("La data richiamo non può essere precedente alla "
                                                "data odierna (ad eccezione di 01/01/1999)"));
            return;
        }
    }
    if (EditCellulare->text().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Specificare un numero di cellulare"));
        return;
    }
    // A number that is present must also be one that an SMS can be sent to; this test decides, and
    // AvvisoNonCellulare words the refusal around the number typed.
    if (!NumeroCellulareSMS(EditCellulare->text())) {
        // When the field is read-only the user cannot correct it there, so the warning is given
        // without a field.
        core::AvvisoSulCampo(EditCellulare->isReadOnly() ? nullptr : EditCellulare,
                             AvvisoNonCellulare(EditCellulare->text()));
        return;
    }
    // Nothing has been stored at this point: the accepted dialog only holds checked values for its
    // caller.
    accept();
}

// ---------------------------------------------------------------------------------------------

TModRichiamoForm* TModRichiamoForm::CreaPerRichiamo(QWidget* owner,
                                                    const core::TUsoDataModuleKestrumF* prestatore,
                                                    qint64 id)
{
    return new TModRichiamoForm(owner, std::make_unique<core::TUsoDataModuleKestrumF>(prestatore),
                                id);
}

// Builds the fields first and fills them at the end from the stored row. Without a context the
// dialog opens empty, and its OK ends without saving.
TModRichiamoForm::TModRichiamoForm(QWidget* owner,
                                   std::unique_ptr<core::TUsoDataModuleKestrumF> uso, qint64 id)
    : core::TConGuardia<QDialog>(owner), uso_(std::move(uso)), id_(id)
{
    setObjectName(QStringLiteral("ModRichiamoForm"));
    core::TTabXForm* c = uso_->DataModule() ? uso_->DataModule()->Contesto() : nullptr;
    setWindowTitle(QStringLiteral("Modifica richiamo - Utente: %1 - Ditta: %2")
                       .arg(c ? c->GetNomeUser() : QString(), c ? c->Ditta : QString()));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    l->addLayout(g);
    // These five are read-only because they only show which recall is open; Modifica writes none
    // of them.
    EditDataCreazione = core::Campo("EditDataCreazione", this, {.solaLettura = true});
    EditDataInvio = core::Campo("EditDataInvio", this, {.solaLettura = true});
    EditCliente = core::Campo("EditCliente", this, {.solaLettura = true});
    EditPrestazione = core::Campo("EditPrestazione", this, {.solaLettura = true});
    EditProfessionista = core::Campo("EditProfessionista", this, {.solaLettura = true});
    EditDataRichiamo = new core::TEditData(this);
    EditDataRichiamo->setObjectName(QStringLiteral("EditDataRichiamo"));
    EditCellulare = core::Campo("EditCellulare", this);
    ButtonDataRichiamo =
        core::Pulsante(QStringLiteral("Data richiamo"), "ButtonDataRichiamo", this);
    ButtonCellulare = core::Pulsante(QStringLiteral("Cellulare"), "ButtonCellulare", this);
    ButtonTesto = core::Pulsante(QStringLiteral("Testo"), "ButtonTesto", this);
    int r = 0;
    // `r` counts the grid rows for this helper and also for the RadioStatus line, which takes a
    // row of its own across both columns. The order of the calls is thus the order on the screen.
    const auto riga = [&](QWidget* etichetta, QWidget* campo) {
        g->addWidget(etichetta, r, 0);
        g->addWidget(campo, r++, 1);
    };
    riga(new QLabel(QStringLiteral("Data creazione"), this), EditDataCreazione);
    riga(new QLabel(QStringLiteral("Data invio"), this), EditDataInvio);
    riga(new QLabel(QStringLiteral("Paziente"), this), EditCliente);
    riga(new QLabel(QStringLiteral("Prestazione"), this), EditPrestazione);
    riga(new QLabel(QStringLiteral("Professionista"), this), EditProfessionista);
    riga(ButtonDataRichiamo, EditDataRichiamo);
    // The labels are for the user; what reaches the STATUS column is the group's Valore(), with
    // kStati given beside the labels.
    RadioStatus = new TGruppoScelte(this, "RadioStatus", QStringLiteral("Status"),
                                    {QStringLiteral("Da segnalare"), QStringLiteral("Segnalato"),
                                     QStringLiteral("Visita prenotata"),
                                     QStringLiteral("Visita effettuata")},
                                    kStati);
    g->addWidget(RadioStatus, r++, 0, 1, 2);
    riga(ButtonCellulare, EditCellulare);
    l->addWidget(ButtonTesto, 0, Qt::AlignLeft);
    MemoTesto = new core::TMemoTesto(this);
    MemoTesto->setObjectName(QStringLiteral("MemoTesto"));
    MemoTesto->setTabChangesFocus(true);
    l->addWidget(MemoTesto);
    l->addLayout(OkCancel(this, ButtonOk, ButtonCancel));
    Collega(ButtonDataRichiamo, &QPushButton::clicked, this,
            [this] { EditDataRichiamo->setFocus(); });
    Collega(ButtonCellulare, &QPushButton::clicked, this, [this] { EditCellulare->setFocus(); });
    Collega(ButtonTesto, &QPushButton::clicked, this, [this] { MemoTesto->setFocus(); });
    Collega(ButtonOk, &QPushButton::clicked, this, &TModRichiamoForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(520, 480);

    if (!c)
        return;
    // The row is kept whole and not just shown: ButtonOkClick needs its TIPOINVIO and passes its
    // STATUS on as the state first read.
    Riga = TDatiRichiami(*c).LeggiRichiamo(QString::number(id_));
    // Dates are written with TestoData, other values as their plain text. A column that is missing
    // or null gives an empty text, so a recall that no longer exists opens with empty fields.
    const auto v = [this](const char* col) {
        const QVariant x = Riga.value(QString::fromLatin1(col));
        return x.typeId() == QMetaType::QDate ? core::TestoData(x.toDate()) : x.toString();
    };
    // Joins what there is: "12" and "ROSSI" give "12 - ROSSI", while a code or a name alone stands
    // without the dash.
    const auto codiceNome = [&](const char* codice, const char* nome) {
        const QString a = v(codice), b = v(nome);
        return a.isEmpty() ? b : b.isEmpty() ? a : a + QStringLiteral(" - ") + b;
    };
    EditDataCreazione->setText(v("DATACREAZIONE"));
    EditDataInvio->setText(v("DATAINVIO"));
    EditCliente->setText(codiceNome("CODICECLIENTE", "NOMECLIENTE"));
    EditPrestazione->setText(codiceNome("CODICEPRESTAZIONE", "NOMEPRESTAZIONE"));
    EditProfessionista->setText(codiceNome("CODICEPROFESSIONISTA", "NOMEPROFESSIONISTA"));
    // The text written here by TestoData is read back by LeggiData on OK, so the two must agree on
    // the format or an untouched date would be refused.
    EditDataRichiamo->setText(v("DATARICHIAMO"));
    // If the user leaves the group alone, Valore() has to answer the same text given here:
    // Modifica takes any difference for a change made by the user.
    RadioStatus->Imposta(v("STATUS"));
    EditCellulare->setText(v("NUMCELL"));
    MemoTesto->setPlainText(v("TESTOSUGGERITO"));
}

void TModRichiamoForm::ButtonOkClick()
{
    // An empty date and an unreadable one share the same message. A past date is accepted, so an
    // old recall can be corrected without moving its due date.
    const core::DataLetta d = core::LeggiData(EditDataRichiamo->text());
    if (!d.ok()) {
        ui::prompts().warning(QStringLiteral("Data richiamo obbligatoria"));
        return;
    }
    if (EditCellulare->text().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Cellulare obbligatorio"));
        return;
    }
    // Only a recall sent by SMS needs a number fit for it; with another TIPOINVIO any text that is
    // not empty will do.
    if (Riga.value(QStringLiteral("TIPOINVIO")).toString() == QLatin1String("SMS") &&
        !NumeroCellulareSMS(EditCellulare->text())) {
        core::AvvisoSulCampo(EditCellulare, AvvisoNonCellulare(EditCellulare->text()));
        return;
    }
    if (MemoTesto->toPlainText().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Testo obbligatorio"));
        return;
    }
    core::TDataModuleKestrumF* dm = uso_->DataModule();
    if (!dm || !dm->Contesto())
        return;
    // The keys are the column names that Modifica looks up, so they must match it exactly. The due
    // date goes as a QDate, not as the text typed.
    const QVariantMap nuovi{{QStringLiteral("DATARICHIAMO"), d.data},
                            {QStringLiteral("STATUS"), RadioStatus->Valore()},
                            {QStringLiteral("NUMCELL"), EditCellulare->text()},
                            {QStringLiteral("TESTOSUGGERITO"), MemoTesto->toPlainText()}};
    QString errore;
    // Riga stays as it was at opening, even after a failed save. Once the state has changed
    // elsewhere, a second OK with the same choice is refused again, which is why that message asks
    // to reopen the recall.
    if (!TDatiRichiami(*dm->Contesto()).Modifica(*dm, QString::number(id_), Riga, nuovi, errore)) {
        // False with an empty `errore` means that the lock was refused and the user has already
        // been told; a second message would only repeat it.
        if (!errore.isEmpty())
            ui::prompts().error(QStringLiteral("Salvataggio delle modifiche fallito\r\n") +
                                errore);
        return;
    }
    accept();
}

} // namespace recalls
