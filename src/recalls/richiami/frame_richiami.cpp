/*
 * Builds the screens for one recall: a read-only view, an entry and edit form, and a panel of
 * search criteria, along with the radio group they use for coded values. A recall reaches the
 * first two as column values, from a data set row or a map, through one shared routine that writes
 * them into the widgets. On saving, the entry form checks its fields against the database, fills
 * in blanks and hands back a map of column values. The search panel passes its typed criteria on
 * to be turned into SQL conditions. The entry form's data access object must be set before its
 * lookups run.
 */
#include "recalls/richiami/frame_richiami.h"

#include "core/datasets/data_set.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"
#include "core/ui/edit_data.h"
#include "core/ui/tastiera.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "recalls/invio/dati_invio.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/sms/sms.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recalls {

namespace {

core::TEditData* EditData(QWidget* padre, const char* nome)
{
    auto* e = new core::TEditData(padre);
    e->setObjectName(QLatin1String(nome));
    e->setMaximumWidth(100);
    return e;
}

// A caption button only moves the focus to its field.
void Focus(QPushButton* b, QWidget* campo)
{
    // The lambda keeps a plain pointer to the field, so the field must live as long as the button
    // can be clicked. Passing the button as context ends the connection with it, and in these
    // frames both are children of the same frame.
    core::Collega(b, &QPushButton::clicked, b, [campo] { campo->setFocus(); });
}

// The position of a caption is the button id and the index into kTipiInvio, and Valori switches on
// the same number: 0 wants a mobile number, 1 a mail address, 2 a phone number, 3 no contact at
// all. Reordering this list means changing those places together.
const QStringList kDidascalieTipi{QStringLiteral("Sms"), QStringLiteral("Mail"),
                                  QStringLiteral("Tel."), QStringLiteral("Lett.")};

// Dates get the user's date format, and other types go through the general conversion. The test is
// for QDate exactly, so a QDateTime value takes the second path.
QString Testo(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? core::TestoData(v.toDate()) : core::TestoValore(v);
}

// The recall's fields of the view or the entry frame, `v` giving a column's text.
template <class Frame, class Valore> void MostraRichiamo(Frame& f, const Valore& v)
{
    // A template because the two frames have fields of the same names but no common base declaring
    // them; the types may differ, as with EditDataRichiamo, a plain field in one and a date field
    // in the other. A column added here must have its widget in both frames.
    f.EditID->setText(v("ID"));
    f.EditDataCreazione->setText(v("DATACREAZIONE"));
    f.EditDataRichiamo->setText(v("DATARICHIAMO"));
    f.EditDataInvio->setText(v("DATAINVIO"));
    f.EditCodiceProfessionista->setText(v("CODICEPROFESSIONISTA"));
    f.EditNomeProfessionista->setText(v("NOMEPROFESSIONISTA"));
    f.EditCodicePrestazione->setText(v("CODICEPRESTAZIONE"));
    f.EditNomePrestazione->setText(v("NOMEPRESTAZIONE"));
    f.EditCodiceCliente->setText(v("CODICECLIENTE"));
    f.EditNomeCliente->setText(v("NOMECLIENTE"));
    f.EditCellulare->setText(v("NUMCELL"));
    f.EditTelefono->setText(v("NUMTEL"));
    f.EditEmail->setText(v("EMAIL"));
    f.MemoTestoSuggerito->setPlainText(v("TESTOSUGGERITO"));
    f.MemoTestoInviato->setPlainText(v("TESTOINVIATO"));
    // The groups receive the stored code, not the caption. Imposta looks it up in the group's
    // value list, so these two columns need the raw text of the column.
    f.RadioTipoInvio->Imposta(v("TIPOINVIO"));
    f.RadioStatus->Imposta(v("STATUS"));
}

} // namespace

// Captions and values are parallel lists: button i shows didascalie[i] and stands for valori[i],
// so both must have the same order. The buttons get object names made of the group's name and the
// index, for instance "RadioStatus0" for the first status.
TGruppoScelte::TGruppoScelte(QWidget* parent, const char* nome, const QString& titolo,
                             const QStringList& didascalie, const QStringList& valori)
    : core::TConGuardia<QGroupBox>(titolo, parent), gruppo_(new QButtonGroup(this)),
      valori_(valori)
{
    setObjectName(QLatin1String(nome));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < didascalie.size(); ++i) {
        auto* r = new QRadioButton(didascalie[i], this);
        r->setObjectName(QLatin1String(nome) + QString::number(i));
        gruppo_->addButton(r, i);
        l->addWidget(r);
    }
    // Starts with the first choice checked, so the group has a selection from the outset. Only the
    // special state handled in Imposta leaves it with none.
    Scegli(0);
}

// Selects the button for a stored value. A value without a button falls back to the first one:
// indexOf gives -1 and max turns it into 0. The exception is kStatoInInvio, which is remembered in
// altro_ and shown with no button checked, so that it isn't mistaken for the first status.
void TGruppoScelte::Imposta(const QString& valore)
{
    // Forgets the special state of the recall shown before; otherwise it would outlive the change
    // to another recall.
    altro_.clear();
    // The special path is taken only when the group has no button for this state. If the value
    // list contained it, the normal lookup below would check its button.
    if (valore == kStatoInInvio && !valori_.contains(valore)) {
        altro_ = valore;
        // An exclusive QButtonGroup refuses to uncheck its checked button, so exclusivity is
        // lifted while they are cleared. It must be restored afterwards, or the user could check
        // several buttons at once.
        gruppo_->setExclusive(false);
        for (QAbstractButton* b : gruppo_->buttons())
            b->setChecked(false);
        gruppo_->setExclusive(true);
        return;
    }
    Scegli(std::max<int>(0, static_cast<int>(valori_.indexOf(valore))));
}

// Returns the code to store. While no button is checked, the remembered state comes back
// unchanged, so saving a recall that was being sent doesn't alter its status. As soon as the user
// picks a button, checkedId is 0 or more and that button's value wins, even though altro_ is still
// filled.
QString TGruppoScelte::Valore() const
{
    if (gruppo_->checkedId() < 0 && !altro_.isEmpty())
        return altro_;
    return valori_.value(Indice());
}

int TGruppoScelte::Indice() const
{
    // checkedId is -1 when nothing is checked, and this reports it as 0. The result therefore
    // can't tell "none" from "first", which is why Valore tests checkedId itself before using the
    // index.
    return std::max(0, gruppo_->checkedId());
}

// An index without a button leaves the current selection as it is. altro_ isn't cleared here, but
// it has no effect once a button is checked.
void TGruppoScelte::Scegli(int indice)
{
    if (QAbstractButton* b = gruppo_->button(indice))
        b->setChecked(true);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The fields of a recall in a grid, as the view and the entry frame both show them.
struct Campi
{
    QGridLayout* g;
    QWidget* padre;
    // Puts a caption, either a label or a button, in column c and its field in column c + 1. The
    // span applies to the field only: riga(8, 0, ..., 3) leaves the caption in column 0 and
    // stretches the e-mail field over columns 1 to 3.
    void riga(int r, int c, QWidget* etichetta, QWidget* campo, int span = 1)
    {
        g->addWidget(etichetta, r, c);
        g->addWidget(campo, r, c + 1, 1, span);
    }
    QLabel* l(const QString& t) { return new QLabel(t, padre); }
};

} // namespace

// Builds the view frame with its text fields read-only. Widgets are created with the frame as
// parent, so the frame owns and deletes them. The grid has four columns, holding two caption and
// field pairs per row, or a caption, a code and a name that spans the last two.
TFrameRichiamiEdit1::TFrameRichiamiEdit1(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameRichiamiEdit1"));
    auto* principale = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    principale->addLayout(g, 1);
    Campi c{g, this};
    EditID = core::Campo("EditID", this, {.solaLettura = true, .larghezza = 90});
    EditDataCreazione =
        core::Campo("EditDataCreazione", this, {.solaLettura = true, .larghezza = 100});
    EditDataRichiamo =
        core::Campo("EditDataRichiamo", this, {.solaLettura = true, .larghezza = 100});
    EditDataInvio = core::Campo("EditDataInvio", this, {.solaLettura = true, .larghezza = 100});
    c.riga(0, 0, c.l(QStringLiteral("ID")), EditID);
    c.riga(0, 2, c.l(QStringLiteral("Creazione")), EditDataCreazione);
    c.riga(1, 0, c.l(QStringLiteral("Richiamo")), EditDataRichiamo);
    c.riga(1, 2, c.l(QStringLiteral("Invio")), EditDataInvio);
    RadioTipoInvio = new TGruppoScelte(this, "RadioTipoInvio", QStringLiteral("Tipo invio"),
                                       kDidascalieTipi, kTipiInvio);
    RadioStatus =
        new TGruppoScelte(this, "RadioStatus", QStringLiteral("Status"), kDidascalieStati, kStati);
    // Radio buttons have no read-only mode, so the groups are disabled to keep the user from
    // changing them. Imposta still works, since setChecked from code doesn't depend on the enabled
    // state.
    RadioTipoInvio->setEnabled(false);
    RadioStatus->setEnabled(false);
    g->addWidget(RadioTipoInvio, 2, 0, 1, 4);
    g->addWidget(RadioStatus, 3, 0, 1, 4);
    EditCodiceProfessionista =
        core::Campo("EditCodiceProfessionista", this, {.solaLettura = true, .larghezza = 90});
    EditNomeProfessionista = core::Campo("EditNomeProfessionista", this, {.solaLettura = true});
    EditCodicePrestazione =
        core::Campo("EditCodicePrestazione", this, {.solaLettura = true, .larghezza = 90});
    EditNomePrestazione = core::Campo("EditNomePrestazione", this, {.solaLettura = true});
    EditCodiceCliente =
        core::Campo("EditCodiceCliente", this, {.solaLettura = true, .larghezza = 90});
    EditNomeCliente = core::Campo("EditNomeCliente", this, {.solaLettura = true});
    c.riga(4, 0, c.l(QStringLiteral("Professionista")), EditCodiceProfessionista);
    g->addWidget(EditNomeProfessionista, 4, 2, 1, 2);
    c.riga(5, 0, c.l(QStringLiteral("Prestazione")), EditCodicePrestazione);
    g->addWidget(EditNomePrestazione, 5, 2, 1, 2);
    c.riga(6, 0, c.l(QStringLiteral("Paziente")), EditCodiceCliente);
    g->addWidget(EditNomeCliente, 6, 2, 1, 2);
    EditCellulare = core::Campo("EditCellulare", this, {.solaLettura = true});
    EditTelefono = core::Campo("EditTelefono", this, {.solaLettura = true});
    EditEmail = core::Campo("EditEmail", this, {.solaLettura = true});
    c.riga(7, 0, c.l(QStringLiteral("Cellulare")), EditCellulare);
    c.riga(7, 2, c.l(QStringLiteral("Telefono")), EditTelefono);
    c.riga(8, 0, c.l(QStringLiteral("E-Mail")), EditEmail, 3);
    auto* testi = new QVBoxLayout;
    principale->addLayout(testi, 1);
    MemoTestoSuggerito =
        core::Memo("MemoTestoSuggerito", this, {.solaLettura = true, .altezzaMinima = 48});
    MemoTestoInviato =
        core::Memo("MemoTestoInviato", this, {.solaLettura = true, .altezzaMinima = 48});
    testi->addWidget(new QLabel(QStringLiteral("Testo suggerito"), this));
    testi->addWidget(MemoTestoSuggerito);
    testi->addWidget(new QLabel(QStringLiteral("Testo inviato"), this));
    testi->addWidget(MemoTestoInviato);

    auto* bottoni = new QVBoxLayout;
    principale->addLayout(bottoni);
    ButtonNuovo = core::Pulsante(QStringLiteral("&Nuovo"), "ButtonNuovo", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonEdit = core::Pulsante(QStringLiteral("Edit &X"), "ButtonEdit", this);
    ButtonRicerche = core::Pulsante(QStringLiteral("&Ricerche"), "ButtonRicerche", this);
    ButtonAggiorna = core::Pulsante(QStringLiteral("\u21bb"), "ButtonAggiorna", this);
    ButtonAggiorna->setToolTip(QStringLiteral("Aggiorna"));
    ButtonRichiamiVelmo =
        core::Pulsante(QStringLiteral("Richiami Ve&lmo"), "ButtonRichiamiVelmo", this);
    ButtonInviaRichiami =
        core::Pulsante(QStringLiteral("In&via richiami"), "ButtonInviaRichiami", this);
    ButtonSchedaPaziente =
        core::Pulsante(QStringLiteral("Scheda paziente"), "ButtonSchedaPaziente", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    // The order from top to bottom comes from this list, not from the order of creation above. A
    // new button must also be added to the list in AbilitaControlli, or it stays clickable while
    // the others are disabled.
    for (QPushButton* b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonAggiorna,
          ButtonRichiamiVelmo, ButtonInviaRichiami, ButtonSchedaPaziente, ButtonChiudi})
        bottoni->addWidget(b);
    bottoni->addStretch();
}

void TFrameRichiamiEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche, ButtonAggiorna,
          ButtonRichiamiVelmo, ButtonInviaRichiami, ButtonSchedaPaziente, ButtonChiudi})
        b->setEnabled(abilita);
}

// Shows the current row of the data set. If it is closed, has no rows or has no current row, each
// column reads as an empty text, so the frame is blanked instead of keeping the previous recall.
// The check comes first because the lambda must not ask for a value without a row.
void TFrameRichiamiEdit1::Mostra(const core::TDataSet& q)
{
    const bool riga = q.Aperto() && q.RigaCorrente() >= 0 && q.NumeroRighe() > 0;
    const auto v = [&](const char* campo) {
        return riga ? Testo(q.Valore(QString::fromLatin1(campo))) : QString();
    };
    MostraRichiamo(*this, v);
}

// ---------------------------------------------------------------------------------------------

TFrameRichiamiEdit2::TFrameRichiamiEdit2(QWidget* parent) : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameRichiamiEdit2"));
    auto* principale = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    principale->addLayout(g, 1);
    Campi c{g, this};
    // The ID, creation date, sending date and sent text are read-only here too: they are displayed
    // for reference, and Valori doesn't return them.
    EditID = core::Campo("EditID", this, {.solaLettura = true, .larghezza = 90});
    EditDataCreazione =
        core::Campo("EditDataCreazione", this, {.solaLettura = true, .larghezza = 100});
    EditDataRichiamo = EditData(this, "EditDataRichiamo");
    EditDataInvio = core::Campo("EditDataInvio", this, {.solaLettura = true, .larghezza = 100});
    ButtonRichiamo = core::Pulsante(QStringLiteral("Richiamo"), "ButtonRichiamo", this);
    c.riga(0, 0, c.l(QStringLiteral("ID")), EditID);
    c.riga(0, 2, c.l(QStringLiteral("Creazione")), EditDataCreazione);
    c.riga(1, 0, ButtonRichiamo, EditDataRichiamo);
    c.riga(1, 2, c.l(QStringLiteral("Invio")), EditDataInvio);
    RadioTipoInvio = new TGruppoScelte(this, "RadioTipoInvio", QStringLiteral("Tipo invio"),
                                       kDidascalieTipi, kTipiInvio);
    RadioStatus =
        new TGruppoScelte(this, "RadioStatus", QStringLiteral("Status"), kDidascalieStati, kStati);
    g->addWidget(RadioTipoInvio, 2, 0, 1, 4);
    g->addWidget(RadioStatus, 3, 0, 1, 4);
    // These three captions are buttons with a digit as shortcut and, unlike the captions passed to
    // Focus below, they get no focus handler here. AbilitaControlli switches them together with
    // the command buttons.
    ButtonProfessionista =
        core::Pulsante(QStringLiteral("&1. Professionista"), "ButtonProfessionista", this);
    ButtonPrestazione =
        core::Pulsante(QStringLiteral("&2. Prestazione"), "ButtonPrestazione", this);
    ButtonPaziente = core::Pulsante(QStringLiteral("&3. Paziente"), "ButtonPaziente", this);
    EditCodiceProfessionista = core::Campo("EditCodiceProfessionista", this, {.larghezza = 90});
    EditNomeProfessionista = core::Campo("EditNomeProfessionista", this);
    EditCodicePrestazione = core::Campo("EditCodicePrestazione", this, {.larghezza = 90});
    EditNomePrestazione = core::Campo("EditNomePrestazione", this);
    EditCodiceCliente = core::Campo("EditCodiceCliente", this, {.larghezza = 90});
    EditNomeCliente = core::Campo("EditNomeCliente", this);
    c.riga(4, 0, ButtonProfessionista, EditCodiceProfessionista);
    g->addWidget(EditNomeProfessionista, 4, 2, 1, 2);
    c.riga(5, 0, ButtonPrestazione, EditCodicePrestazione);
    g->addWidget(EditNomePrestazione, 5, 2, 1, 2);
    c.riga(6, 0, ButtonPaziente, EditCodiceCliente);
    g->addWidget(EditNomeCliente, 6, 2, 1, 2);
    ButtonCellulare = core::Pulsante(QStringLiteral("Cellulare"), "ButtonCellulare", this);
    ButtonTelefono = core::Pulsante(QStringLiteral("Telefono"), "ButtonTelefono", this);
    ButtonEmail = core::Pulsante(QStringLiteral("E-Mail"), "ButtonEmail", this);
    EditCellulare = core::Campo("EditCellulare", this);
    EditTelefono = core::Campo("EditTelefono", this);
    EditEmail = core::Campo("EditEmail", this);
    c.riga(7, 0, ButtonCellulare, EditCellulare);
    c.riga(7, 2, ButtonTelefono, EditTelefono);
    c.riga(8, 0, ButtonEmail, EditEmail, 3);
    auto* testi = new QVBoxLayout;
    principale->addLayout(testi, 1);
    ButtonTestoSuggerito =
        core::Pulsante(QStringLiteral("Testo suggerito"), "ButtonTestoSuggerito", this);
    ButtonCompAuto = core::Pulsante(QStringLiteral("Comp. auto."), "ButtonCompAuto", this);
    ButtonTestoInviato =
        core::Pulsante(QStringLiteral("Testo inviato"), "ButtonTestoInviato", this);
    MemoTestoSuggerito = core::Memo("MemoTestoSuggerito", this, {.altezzaMinima = 48});
    MemoTestoInviato =
        core::Memo("MemoTestoInviato", this, {.solaLettura = true, .altezzaMinima = 48});
    auto* riga = new QHBoxLayout;
    riga->addWidget(ButtonTestoSuggerito);
    riga->addWidget(ButtonCompAuto);
    riga->addStretch();
    testi->addLayout(riga);
    testi->addWidget(MemoTestoSuggerito);
    testi->addWidget(ButtonTestoInviato, 0, Qt::AlignLeft);
    testi->addWidget(MemoTestoInviato);
    auto* bottoni = new QVBoxLayout;
    principale->addLayout(bottoni);
    ButtonMemorizza = core::Pulsante(QStringLiteral("&Memorizza"), "ButtonMemorizza", this);
    ButtonAnnulla = core::Pulsante(QStringLiteral("&Annulla"), "ButtonAnnulla", this);
    bottoni->addWidget(ButtonMemorizza);
    bottoni->addWidget(ButtonAnnulla);
    bottoni->addStretch();

    Focus(ButtonRichiamo, EditDataRichiamo);
    Focus(ButtonCellulare, EditCellulare);
    Focus(ButtonTelefono, EditTelefono);
    Focus(ButtonEmail, EditEmail);
    Focus(ButtonTestoSuggerito, MemoTestoSuggerito);
    Focus(ButtonTestoInviato, MemoTestoInviato);
    // Each call links just one pair, so the chain has to be written in sequence, each call
    // starting from the field where the last one ended. It runs from the due date to the save
    // button and leaves out the professional's and the service's names, which Valori can fill from
    // their codes.
    setTabOrder(EditDataRichiamo, EditCodiceProfessionista);
    setTabOrder(EditCodiceProfessionista, EditCodicePrestazione);
    setTabOrder(EditCodicePrestazione, EditCodiceCliente);
    setTabOrder(EditCodiceCliente, EditNomeCliente);
    setTabOrder(EditNomeCliente, EditCellulare);
    setTabOrder(EditCellulare, EditTelefono);
    setTabOrder(EditTelefono, EditEmail);
    setTabOrder(EditEmail, MemoTestoSuggerito);
    setTabOrder(MemoTestoSuggerito, ButtonMemorizza);
}

// Covers the buttons that start an action. Captions that only move the focus are left out and stay
// usable.
void TFrameRichiamiEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonProfessionista, ButtonPrestazione, ButtonPaziente, ButtonCompAuto,
                           ButtonMemorizza, ButtonAnnulla})
        b->setEnabled(abilita);
}

// Prepares the form for a new recall with the given ID. The search finds the date field as well,
// since TEditData is a QLineEdit, and also the read-only fields. ID and creation date must
// therefore be written after the loop, or it would erase them.
void TFrameRichiamiEdit2::SettaPerInserimento(const QString& id)
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    MemoTestoSuggerito->clear();
    MemoTestoInviato->clear();
    // Checking the first button also ends any special state left by the recall edited before,
    // because Valore looks at altro_ only when nothing is checked.
    RadioTipoInvio->Scegli(0);
    RadioStatus->Scegli(0);
    EditID->setText(id);
    EditDataCreazione->setText(core::TestoData(QDate::currentDate()));
}

// The map is keyed by column name, the same names Mostra reads from a data set. It replaces the
// content of all the fields handled by MostraRichiamo, so no clearing is needed first.
void TFrameRichiamiEdit2::SettaPerEditazione(const QVariantMap& r)
{
    MostraRichiamo(*this, [&](const char* c) { return Testo(r.value(QString::fromLatin1(c))); });
}

// Looks up the professional by code and returns whether one was found. `nome` receives the
// description, and `collegamento` the link that AgganciaPrestaz needs to look up a service, so
// this call has to come first. dati_ is used without a check and must already be set.
bool TFrameRichiamiEdit2::AgganciaProfApp(const QString& codice, QString& nome,
                                          QString& collegamento)
{
    nome.clear();
    collegamento.clear();
    const TProfAppRichiamo p = dati_->LeggiProfApp(core::ConAccentoAcuto(codice));
    nome = p.Descrizione;
    collegamento = p.Collegamento;
    return p.Trovato;
}

bool TFrameRichiamiEdit2::AgganciaPrestaz(const QString& servizio, const QString& collegamento,
                                          QString& nome)
{
    return dati_->LeggiPrestazione(core::ConAccentoAcuto(servizio), collegamento, nome);
}

// Checks the form and collects the values to store. It stops at the first problem, warns on the
// field concerned and returns false, leaving `valori` untouched. The order matters: the client's
// data fills blank contact fields before the sending type is checked, and the professional
// supplies the link for the service lookup. Fields already filled in stay so even when a later
// check fails.
bool TFrameRichiamiEdit2::Valori(QVariantMap& valori)
{
    const QString testoData = EditDataRichiamo->text().trimmed();
    const core::DataLetta data = core::LeggiData(testoData);
    // An empty date and an unreadable one are told apart so that each gets its own message. Only
    // the unreadable text is cleared from the field.
    if (data.esito == core::EsitoLettura::Vuota) {
        core::AvvisoSulCampo(EditDataRichiamo, QStringLiteral("Specificare la data richiamo"));
        return false;
    }
    if (!data.ok()) {
        EditDataRichiamo->clear();
        core::AvvisoSulCampo(EditDataRichiamo,
                             QStringLiteral("Specificare una data valida per \"Richiamo\""));
        return false;
    }
    const QString cliente = EditCodiceCliente->text().trimmed();
    if (cliente.isEmpty()) {
        core::AvvisoSulCampo(EditCodiceCliente, QStringLiteral("Specificare il paziente"));
        return false;
    }
    const TClienteRichiamo c = dati_->LeggiCliente(core::ConAccentoAcuto(cliente));
    if (!c.Trovato) {
        core::AvvisoSulCampo(EditCodiceCliente,
                             QStringLiteral("Attenzione: paziente non trovato."));
        return false;
    }
    // Fills a field only when it is empty, so what the user typed takes precedence over the stored
    // data. A mobile number typed for this recall, for example, isn't replaced by the client's
    // own.
    const auto riempi = [](QLineEdit* e, const QString& valore) {
        if (e->text().isEmpty())
            e->setText(valore);
    };
    riempi(EditNomeCliente, c.RagSoc);
    // With type "Sms" and an empty mobile field, the client's stored number lands here, and the
    // check in case 0 below then sees that number. The warning about a missing number appears only
    // if the client has none either.
    riempi(EditCellulare, c.Cellulare);
    riempi(EditTelefono, c.Telefono);
    riempi(EditEmail, c.Email);
    const QString profApp = EditCodiceProfessionista->text().trimmed();
    if (profApp.isEmpty()) {
        core::AvvisoSulCampo(EditCodiceProfessionista, QStringLiteral("Specificare il medico"));
        return false;
    }
    QString nome, collegamento;
    // `collegamento` is filled here and handed to AgganciaPrestaz further down, so the service is
    // searched with the link of the professional just found.
    if (!AgganciaProfApp(profApp, nome, collegamento)) {
        core::AvvisoSulCampo(EditCodiceProfessionista,
                             QStringLiteral("Attenzione: medico non trovato."));
        return false;
    }
    riempi(EditNomeProfessionista, nome);
    const QString servizio = EditCodicePrestazione->text().trimmed();
    if (servizio.isEmpty()) {
        core::AvvisoSulCampo(EditCodicePrestazione, QStringLiteral("Specificare la prestazione"));
        return false;
    }
    QString nomeServizio;
    if (!AgganciaPrestaz(servizio, collegamento, nomeServizio)) {
        core::AvvisoSulCampo(EditCodicePrestazione,
                             QStringLiteral("Attenzione: prestazione non trovata."));
        return false;
    }
    riempi(EditNomePrestazione, nomeServizio);
    // Requires the contact that the chosen type depends on. The cases are button positions, in the
    // order of kDidascalieTipi.
    switch (RadioTipoInvio->Indice()) {
    case 0:
        if (EditCellulare->text().isEmpty()) {
            core::AvvisoSulCampo(EditCellulare,
                                 QStringLiteral("Specificare un numero di cellulare."));
            return false;
        }
        // A mobile number must also pass the SMS test, whereas mail address and phone number are
        // only required to be present.
        if (!NumeroCellulareSMS(EditCellulare->text())) {
            core::AvvisoSulCampo(EditCellulare, AvvisoNonCellulare(EditCellulare->text()));
            return false;
        }
        break;
    case 1:
        if (EditEmail->text().isEmpty()) {
            core::AvvisoSulCampo(EditEmail, QStringLiteral("Specificare un indirizzo mail."));
            return false;
        }
        break;
    case 2:
        if (EditTelefono->text().isEmpty()) {
            core::AvvisoSulCampo(EditTelefono,
                                 QStringLiteral("Specificare un numero di telefono."));
            return false;
        }
        break;
    // Index 3, the letter, needs none of the three contacts.
    default:
        break;
    }
    // Typed texts with the acute accent; numbers and address as typed; empty fields NULL.
    const auto testo = [](const QString& s, bool accento) {
        return accento ? core::TestoDaMemorizzare(s) : core::TestoONull(s);
    };
    // Assigned only after all the checks have passed. The codes come from the trimmed copies that
    // were looked up, not from the raw fields, so surrounding blanks typed by the user aren't
    // stored. STATUS uses Valore, which keeps a state that has no button.
    valori = {
        {QStringLiteral("DATARICHIAMO"), data.data},
        {QStringLiteral("TIPOINVIO"), RadioTipoInvio->Valore()},
        {QStringLiteral("CODICECLIENTE"), testo(cliente, true)},
        {QStringLiteral("NOMECLIENTE"), testo(EditNomeCliente->text(), true)},
        {QStringLiteral("CODICEPROFESSIONISTA"), testo(profApp, true)},
        {QStringLiteral("NOMEPROFESSIONISTA"), testo(EditNomeProfessionista->text(), true)},
        {QStringLiteral("CODICEPRESTAZIONE"), testo(servizio, true)},
        {QStringLiteral("NOMEPRESTAZIONE"), testo(EditNomePrestazione->text(), true)},
        {QStringLiteral("STATUS"), RadioStatus->Valore()},
        {QStringLiteral("TESTOSUGGERITO"), testo(MemoTestoSuggerito->toPlainText(), true)},
        {QStringLiteral("NUMCELL"), testo(EditCellulare->text(), false)},
        {QStringLiteral("NUMTEL"), testo(EditTelefono->text(), false)},
        {QStringLiteral("EMAIL"), testo(EditEmail->text(), false)},
    };
    return true;
}

// ---------------------------------------------------------------------------------------------

TFrameRichiamiRicerche::TFrameRichiamiRicerche(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameRichiamiRicerche"));
    auto* principale = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    principale->addLayout(g, 1);
    EditDataCreazione = EditData(this, "EditDataCreazione");
    EditDataRichiamo = EditData(this, "EditDataRichiamo");
    EditDataInvio = EditData(this, "EditDataInvio");
    EditPaziente = core::Campo("EditPaziente", this);
    EditCodicePaziente = core::Campo("EditCodicePaziente", this, {.larghezza = 120});
    EditProfessionista = core::Campo("EditProfessionista", this);
    EditPrestazione = core::Campo("EditPrestazione", this);
    EditIDLancio = core::Campo("EditIDLancio", this, {.larghezza = 120});
    EditTitoloLancio = core::Campo("EditTitoloLancio", this);
    ButtonDataCreazione =
        core::Pulsante(QStringLiteral("Data creaz."), "ButtonDataCreazione", this);
    ButtonDataRichiamo =
        core::Pulsante(QStringLiteral("Data richiamo"), "ButtonDataRichiamo", this);
    ButtonDataInvio = core::Pulsante(QStringLiteral("Data invio"), "ButtonDataInvio", this);
    ButtonPaziente = core::Pulsante(QStringLiteral("Paziente"), "ButtonPaziente", this);
    ButtonCodicePaziente =
        core::Pulsante(QStringLiteral("&Cod. Paziente"), "ButtonCodicePaziente", this);
    ButtonProfessionista =
        core::Pulsante(QStringLiteral("Professionsta"), "ButtonProfessionista", this);
    ButtonPrestazione = core::Pulsante(QStringLiteral("Prestazione"), "ButtonPrestazione", this);
    ButtonIDLancio = core::Pulsante(QStringLiteral("ID Lancio"), "ButtonIDLancio", this);
    ButtonTitoloLancio =
        core::Pulsante(QStringLiteral("Titolo Lancio"), "ButtonTitoloLancio", this);
    // Pairs each caption button with its field; the loop derives grid position, event filter and
    // focus handler from this one list. A criterion added here must also be passed on in
    // AggiungiSQLCriteriDiRicerca to have any effect on the search.
    const QList<QPair<QPushButton*, QWidget*>> righe{
        {ButtonDataCreazione, EditDataCreazione},   {ButtonDataRichiamo, EditDataRichiamo},
        {ButtonDataInvio, EditDataInvio},           {ButtonPaziente, EditPaziente},
        {ButtonCodicePaziente, EditCodicePaziente}, {ButtonProfessionista, EditProfessionista},
        {ButtonPrestazione, EditPrestazione},       {ButtonIDLancio, EditIDLancio},
        {ButtonTitoloLancio, EditTitoloLancio}};
    for (int i = 0; i < righe.size(); ++i) {
        // Five pairs fill the first two columns from top to bottom and the rest go into the next
        // two. Pair 7, ID Lancio, gets row 7 % 5 = 2 and columns (7 / 5) * 2 = 2 for the button
        // and 3 for the field.
        g->addWidget(righe[i].first, i % 5, (i / 5) * 2);
        g->addWidget(righe[i].second, i % 5, (i / 5) * 2 + 1);
        // Sends the field's events to the frame's filter, which is how FiltroEventi gets to see
        // the Enter key typed in a criterion.
        righe[i].second->installEventFilter(this);
        // This button gets no focus handler; AbilitaControlli enables and disables it with the
        // command buttons.
        if (righe[i].first != ButtonCodicePaziente)
            Focus(righe[i].first, righe[i].second);
    }
    auto* bottoni = new QVBoxLayout;
    principale->addLayout(bottoni);
    ButtonAttivaSel = core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSel", this);
    ButtonAnnullaSel = core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSel", this);
    ButtonRitorna = core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        bottoni->addWidget(b);
    bottoni->addStretch();
}

void TFrameRichiamiRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi, ButtonCodicePaziente})
        b->setEnabled(abilita);
}

void TFrameRichiamiRicerche::AnnullaCriteriDiRicerca()
{
    // The date fields are cast because a braced list in a range-for needs a single element type,
    // and TEditData* mixed with QLineEdit* wouldn't compile.
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(EditDataCreazione), static_cast<QLineEdit*>(EditDataRichiamo),
          static_cast<QLineEdit*>(EditDataInvio), EditPaziente, EditProfessionista,
          EditPrestazione, EditIDLancio, EditTitoloLancio})
        e->clear();
}

void TFrameRichiamiRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                         QHash<QString, QVariant>& valori,
                                                         QString& sommario) const
{
    // The texts are passed as typed and matched by position only. Since they are all strings,
    // swapping two would still compile but would search the wrong column, so this order must
    // follow the declaration of the criteria type.
    AggiungiCriteriRichiami(
        {EditDataCreazione->text(), EditDataRichiamo->text(), EditDataInvio->text(),
         EditPaziente->text(), EditCodicePaziente->text(), EditProfessionista->text(),
         EditPrestazione->text(), EditIDLancio->text(), EditTitoloLancio->text()},
        sql, valori, sommario);
}

// Enter in a criterion field acts as a click on ButtonAttivaSel. When that test returns true, the
// event counts as handled and the base class isn't called; other events go on to it.
bool TFrameRichiamiRicerche::FiltroEventi(QObject* o, QEvent* e)
{
    return core::InvioPremePulsante(e, ButtonAttivaSel) ||
           core::TConGuardia<QWidget>::FiltroEventi(o, e);
}

} // namespace recalls
