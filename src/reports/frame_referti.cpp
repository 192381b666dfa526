/*
 * Builds the view, edit and search panels of the reports window and moves report rows between maps
 * and fields. The view and edit panels share one field layout and one wiring of code fields to
 * descriptions, while the search panel has its own. After construction, Inizializza must supply
 * the data object before lookups or checks can work. Rows enter through Mostra, SettaPerEditazione
 * and MostraCorrente; Memorizza checks the edited fields and gives a map back, leaving the write
 * to its caller. The panels remember the series of the loaded row beside the ID field, because the
 * ID alone does not identify a document.
 */
#include "reports/frame_referti.h"

#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "documents/windows/frame_fatture.h"
#include "platform/ui/prompts.h"
#include "reports/dati_referti.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

using core::Collega;

namespace reports {

namespace {

// A row of fields: the boxes without a width of their own share what is left; a row made only
// of narrow fields keeps them on the left.
QHBoxLayout* Riga(std::initializer_list<QWidget*> campi)
{
    // A line edit with no width limit keeps Qt's very large default maximum, so 2000 pixels
    // separates it from a field narrowed to a few characters. Other widgets get stretch 0 whatever
    // their width.
    auto* h = new QHBoxLayout;
    bool largo = false;
    for (QWidget* w : campi) {
        const bool estendibile = qobject_cast<QLineEdit*>(w) && w->maximumWidth() >= 2000;
        largo = largo || estendibile;
        h->addWidget(w, estendibile ? 1 : 0);
    }
    // The filler is added only when no box can grow. Beside a growing box it would have the same
    // stretch of 1 and take part of the space meant for that box.
    if (!largo)
        h->addStretch(1);
    return h;
}

// The captions of the rows: a label in the view frame, a button in the edit frame.
struct Didascalie
{
    // Both frames fill this struct by position and its members share one type, so swapped captions
    // would compile without a complaint. Keep the order here equal to the order in the two
    // constructors.
    QWidget *codice, *data, *fattura, *cliente, *profess, *prestazione, *testo;
};

// The fields of a report in rows, their decoding wired to the archive.
void CostruisciCampi(QWidget* frame, QGridLayout* g, TCampiReferto& c, bool soloLettura,
                     const Didascalie& d)
{
    // The code stays read-only in the edit frame too, because it is assigned by the program and
    // not typed. Without focus it is also skipped by Tab and by mouse clicks.
    c.EditCodice = core::Campo("EditCodice", frame, {.solaLettura = true, .caratteri = 10});
    c.EditCodice->setFocusPolicy(Qt::NoFocus);
    // The edit frame puts its own date editor into c before calling, and that one is kept.
    // Otherwise a plain field is made here. The object name is set afterwards so that both cases
    // end up the same.
    if (!c.EditDataReferto)
        c.EditDataReferto =
            core::Campo("EditDataReferto", frame, {.solaLettura = soloLettura, .caratteri = 10});
    c.EditDataReferto->setObjectName(QStringLiteral("EditDataReferto"));
    c.EditIDFattura =
        core::Campo("EditIDFattura", frame, {.solaLettura = soloLettura, .caratteri = 10});
    c.StaticDataFattura = core::Statico("StaticDataFattura", frame, 10);
    c.StaticNFattura = core::Statico("StaticNFattura", frame, 12);
    c.EditCodiceCliente =
        core::Campo("EditCodiceCliente", frame, {.solaLettura = soloLettura, .caratteri = 12});
    c.StaticRagSocC = core::Statico("StaticRagSocC", frame);
    c.StaticIndirizzoC = core::Statico("StaticIndirizzoC", frame);
    c.StaticCapC = core::Statico("StaticCapC", frame, 6);
    c.StaticCittaC = core::Statico("StaticCittaC", frame);
    c.StaticProvC = core::Statico("StaticProvC", frame, 4);
    c.StaticPIC = core::Statico("StaticPIC", frame, 12);
    c.StaticCFC = core::Statico("StaticCFC", frame, 17);
    c.EditCodiceProfessionista = core::Campo("EditCodiceProfessionista", frame,
                                             {.solaLettura = soloLettura, .caratteri = 10});
    c.StaticTitoloP = core::Statico("StaticTitoloP", frame, 6);
    c.StaticIscrOMP = core::Statico("StaticIscrOMP", frame, 10);
    c.StaticRagSocP = core::Statico("StaticRagSocP", frame);
    c.StaticSpecialitaP = core::Statico("StaticSpecialitaP", frame);
    c.MemoPrestazione =
        core::Memo("MemoPrestazione", frame, {.solaLettura = soloLettura, .righe = 2});
    c.MemoTesto = core::Memo("MemoTesto", frame, {.solaLettura = soloLettura, .righe = 6});

    // Places one row of the grid: the caption in column 0 and the fields, laid out by Riga, in
    // column 1.
    const auto riga = [&](int r, QWidget* didascalia, std::initializer_list<QWidget*> campi) {
        g->addWidget(didascalia, r, 0);
        g->addLayout(Riga(campi), r, 1);
    };
    riga(0, d.codice, {c.EditCodice, d.data, c.EditDataReferto});
    riga(1, d.fattura,
         {c.EditIDFattura, core::Etichetta(QStringLiteral("del"), frame), c.StaticDataFattura,
          core::Etichetta(QStringLiteral("n."), frame), c.StaticNFattura});
    riga(2, d.cliente, {c.EditCodiceCliente, c.StaticRagSocC});
    // The caption is blank because each frame later puts a client button into this cell, row 3 of
    // column 0. Row 6 is left blank in the same way for the professional's button. Moving these
    // rows means moving those buttons too.
    riga(3, core::Etichetta(QString(), frame),
         {c.StaticIndirizzoC, c.StaticCapC, c.StaticCittaC, c.StaticProvC});
    riga(4, core::Etichetta(QString(), frame),
         {core::Etichetta(QStringLiteral("P.I.:"), frame), c.StaticPIC,
          core::Etichetta(QStringLiteral("C.F.:"), frame), c.StaticCFC});
    riga(5, d.profess, {c.EditCodiceProfessionista, c.StaticTitoloP, c.StaticRagSocP});
    riga(6, core::Etichetta(QString(), frame),
         {core::Etichetta(QStringLiteral("Iscr.O.M.:"), frame), c.StaticIscrOMP,
          c.StaticSpecialitaP});
    g->addWidget(d.prestazione, 7, 0, Qt::AlignTop);
    g->addWidget(c.MemoPrestazione, 7, 1);
    g->addWidget(d.testo, 8, 0, Qt::AlignTop);
    g->addWidget(c.MemoTesto, 8, 1);
    // The service box may grow to four text lines plus 10 pixels: with a line spacing of 15 that
    // is 70 pixels. The remaining height goes to the report text, whose row is the only one with a
    // stretch.
    c.MemoPrestazione->setMaximumHeight(c.MemoPrestazione->fontMetrics().lineSpacing() * 4 + 10);
    g->setRowStretch(8, 1);
    g->setColumnStretch(1, 1);
}

// Ties the three code fields to the labels that describe them. The data pointer is captured as it
// is, so the object must outlive the frame's lookups. The series comes as a function because it
// changes with the row shown: it is asked when a lookup runs, not when the wiring is made.
void CollegaDecodifiche(QObject* frame, TCampiReferto& c, TDatiReferti* dati,
                        std::function<int()> serie)
{
    c.DecodificaFattura = new documents::TDecodificaRitardata(
        c.EditIDFattura, {c.StaticDataFattura, c.StaticNFattura},
        [dati, serie](const QString& id) { return dati->DecodificaDocumento(id, serie()); },
        frame);
    c.DecodificaFattura->Timer->setObjectName(QStringLiteral("TimerFattura"));
    // The labels are listed in the order in which DecodificaCliente returns its texts: RAGSOC,
    // INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF. A change on one side must be made on the other.
    c.DecodificaCliente = new documents::TDecodificaRitardata(
        c.EditCodiceCliente,
        {c.StaticRagSocC, c.StaticIndirizzoC, c.StaticCapC, c.StaticCittaC, c.StaticProvC,
         c.StaticPIC, c.StaticCFC},
        [dati](const QString& codice) { return dati->DecodificaCliente(codice); }, frame);
    c.DecodificaCliente->Timer->setObjectName(QStringLiteral("TimerCliente"));
    // This order matches DecodificaProfessionista: TITOLO, ISCROM, RAGSOC, SPECIALITA. It is not
    // the order in which the labels appear on screen.
    c.DecodificaProfessionista = new documents::TDecodificaRitardata(
        c.EditCodiceProfessionista,
        {c.StaticTitoloP, c.StaticIscrOMP, c.StaticRagSocP, c.StaticSpecialitaP},
        [dati](const QString& codice) { return dati->DecodificaProfessionista(codice); }, frame);
    c.DecodificaProfessionista->Timer->setObjectName(QStringLiteral("TimerProfessionista"));
}

using core::Testo;

// A NULL date becomes a blank field instead of being converted to a date first.
QString TestoData(const QVariant& v)
{
    return v.isNull() ? QString() : core::TestoData(v.toDate());
}

} // namespace

// Runs the lookups that are still waiting on their timers, so the labels match the codes before
// the caller goes on. A lookup with no running timer is skipped, which avoids a needless query.
// The pointers are tested because the lookups are created only by CollegaDecodifiche.
void TCampiReferto::DecodificaSubito()
{
    for (documents::TDecodificaRitardata* d :
         {DecodificaFattura, DecodificaCliente, DecodificaProfessionista})
        if (d && d->Timer->isActive())
            d->Esegui();
}

// ---- View frame -------------------------------------------------------------------------------

TFrameRefertiEdit1::TFrameRefertiEdit1(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameRefertiEdit1_1"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    auto* g = new QGridLayout;
    h->addLayout(g, 1);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonConsultaCliente =
        pulsante(QStringLiteral("&2. Consulta cl."), QStringLiteral("ButtonConsultaCliente"));
    ButtonConsultaProfessionista = pulsante(QStringLiteral("&4. Consulta pr."),
                                            QStringLiteral("ButtonConsultaProfessionista"));
    // The client and professional captions are wrapped in small boxes of their own, which then
    // take the caption cells of rows 2 and 5.
    auto* cliente = new QWidget(this);
    auto* cl = new QVBoxLayout(cliente);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(core::Etichetta(QStringLiteral("Cliente "), this));
    auto* profess = new QWidget(this);
    auto* pl = new QVBoxLayout(profess);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(core::Etichetta(QStringLiteral("Profess."), this));
    CostruisciCampi(this, g, Campi, true,
                    {core::Etichetta(QStringLiteral("Codice"), this),
                     core::Etichetta(QStringLiteral("Data"), this),
                     core::Etichetta(QStringLiteral("Fattura"), this), cliente, profess,
                     core::Etichetta(QStringLiteral("Prestazione"), this),
                     core::Etichetta(QStringLiteral("Testo"), this)});
    // These fill the caption cells left blank under the client and the professional.
    g->addWidget(ButtonConsultaCliente, 3, 0);
    g->addWidget(ButtonConsultaProfessionista, 6, 0);

    auto* v = new QVBoxLayout;
    h->addLayout(v);
    ButtonNuovo = pulsante(QStringLiteral("&Nuovo"), QStringLiteral("ButtonNuovo"));
    ButtonEdit = pulsante(QStringLiteral("Edit &X"), QStringLiteral("ButtonEdit"));
    ButtonElimina = pulsante(QStringLiteral("&Elimina"), QStringLiteral("ButtonElimina"));
    ButtonRicerche = pulsante(QStringLiteral("&Ricerche"), QStringLiteral("ButtonRicerche"));
    ButtonVisualizza = pulsante(QStringLiteral("&Visualizza"), QStringLiteral("ButtonVisualizza"));
    ButtonStampa = pulsante(QStringLiteral("&Stampa"), QStringLiteral("ButtonStampa"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    // The button has no text, so the icon and the tooltip are what tell the user its purpose.
    ButtonAggiorna = pulsante(QString(), QStringLiteral("ButtonAggiorna"));
    ButtonAggiorna->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonAggiorna->setToolTip(QStringLiteral("Aggiorna"));
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche,
                           ButtonVisualizza, ButtonStampa, ButtonChiudi, ButtonAggiorna})
        v->addWidget(b);
    v->addStretch(1);
}

// The function given for the series reads serie_ at each lookup, so Mostra has only to update that
// field for later lookups to use the right table.
void TFrameRefertiEdit1::Inizializza(TDatiReferti* dati)
{
    CollegaDecodifiche(this, Campi, dati, [this] { return serie_; });
}

// The refresh button and the two consultation buttons are not in the list and keep their state
// whatever is passed.
void TFrameRefertiEdit1::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonNuovo, ButtonEdit, ButtonElimina, ButtonRicerche,
                           ButtonVisualizza, ButtonStampa, ButtonChiudi})
        b->setEnabled(abilita);
}

void TFrameRefertiEdit1::Mostra(const QVariantMap& riga)
{
    // Set before the ID field changes, because the lookup started by that change reads it. A NULL
    // or absent series converts to 0, the invoice series.
    serie_ = riga.value(QStringLiteral("SERIEFATTURA")).toInt();
    Campi.EditCodice->setText(Testo(riga.value(QStringLiteral("CODICE"))));
    Campi.EditDataReferto->setText(TestoData(riga.value(QStringLiteral("DATA"))));
    // Set again even when unchanged: the series may differ from the row shown before.
    Campi.EditIDFattura->setText(QString());
    Campi.EditIDFattura->setText(Testo(riga.value(QStringLiteral("IDFATTURA"))));
    Campi.EditCodiceCliente->setText(Testo(riga.value(QStringLiteral("CODICEPAZIENTE"))));
    Campi.EditCodiceProfessionista->setText(
        Testo(riga.value(QStringLiteral("CODICEPROFESSIONISTA"))));
    Campi.MemoPrestazione->setPlainText(Testo(riga.value(QStringLiteral("PRESTAZIONE"))));
    Campi.MemoTesto->setPlainText(Testo(riga.value(QStringLiteral("TESTO"))));
}

// ---- Edit frame -------------------------------------------------------------------------------

TFrameRefertiEdit2::TFrameRefertiEdit2(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameRefertiEdit2_1"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    auto* g = new QGridLayout;
    h->addLayout(g, 1);
    // Created before CostruisciCampi and stored in Campi, so that function adopts this editor
    // instead of making a plain field.
    EditDataReferto = new core::TEditData(this);
    // Room for about twelve characters: with an average width of 7 pixels the limit is 92. Being
    // far under 2000, it also makes Riga treat the editor as a narrow field.
    EditDataReferto->setMaximumWidth(EditDataReferto->fontMetrics().averageCharWidth() * 12 + 8);
    Campi.EditDataReferto = EditDataReferto;
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonCodiceFattura =
        pulsante(QStringLiteral("&Fattura"), QStringLiteral("ButtonCodiceFattura"));
    ButtonCodiceCliente =
        pulsante(QStringLiteral("&1. Cliente "), QStringLiteral("ButtonCodiceCliente"));
    ButtonEditaCliente =
        pulsante(QStringLiteral("&2. Edita cl."), QStringLiteral("ButtonEditaCliente"));
    ButtonCodiceProfessionista =
        pulsante(QStringLiteral("&2. Profess."), QStringLiteral("ButtonCodiceProfessionista"));
    ButtonEditaProfessionista =
        pulsante(QStringLiteral("&4. Edita pr."), QStringLiteral("ButtonEditaProfessionista"));
    ButtonDataReferto = pulsante(QStringLiteral("Data"), QStringLiteral("ButtonDataReferto"));
    ButtonCodicePrestazione =
        pulsante(QStringLiteral("Prestazione"), QStringLiteral("ButtonCodicePrestazione"));
    ButtonTesto = pulsante(QStringLiteral("Testo"), QStringLiteral("ButtonTesto"));
    // Buttons stand in for most captions here. Those of the codes open a choice elsewhere or stay
    // unconnected in this constructor, while the date, service and text buttons are connected
    // below.
    CostruisciCampi(this, g, Campi, false,
                    {core::Etichetta(QStringLiteral("Codice"), this), ButtonDataReferto,
                     ButtonCodiceFattura, ButtonCodiceCliente, ButtonCodiceProfessionista,
                     ButtonCodicePrestazione, ButtonTesto});
    g->addWidget(ButtonEditaCliente, 3, 0);
    g->addWidget(ButtonEditaProfessionista, 6, 0);
    // FiltroEventi sees the focus leaving these three fields only because of this installation.
    // Another code field that needs a check on leaving must be added here and in the filter.
    for (QLineEdit* e :
         {Campi.EditIDFattura, Campi.EditCodiceCliente, Campi.EditCodiceProfessionista})
        e->installEventFilter(this);

    auto* v = new QVBoxLayout;
    h->addLayout(v);
    ButtonMemorizza = pulsante(QStringLiteral("&Memorizza"), QStringLiteral("ButtonMemorizza"));
    ButtonAnnulla = pulsante(QStringLiteral("&Annulla"), QStringLiteral("ButtonAnnulla"));
    v->addWidget(ButtonMemorizza);
    v->addWidget(ButtonAnnulla);
    v->addStretch(1);
    // Qt's default tab order follows creation, and the buttons were created before most of the
    // fields. This chain leads straight from the date through the codes and the two text boxes to
    // "&Memorizza". Each call links one pair, so a new field has to be inserted between its
    // neighbours.
    setTabOrder(EditDataReferto, Campi.EditIDFattura);
    setTabOrder(Campi.EditIDFattura, Campi.EditCodiceCliente);
    setTabOrder(Campi.EditCodiceCliente, Campi.EditCodiceProfessionista);
    setTabOrder(Campi.EditCodiceProfessionista, Campi.MemoPrestazione);
    setTabOrder(Campi.MemoPrestazione, Campi.MemoTesto);
    setTabOrder(Campi.MemoTesto, ButtonMemorizza);

    // OtherFocusReason is not among the reasons that FiltroEventi treats as leaving a field, so
    // this move by itself starts no check.
    Collega(ButtonDataReferto, &QPushButton::clicked, this,
            [this] { EditDataReferto->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this,
            [this] { Campi.MemoPrestazione->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonTesto, &QPushButton::clicked, this,
            [this] { Campi.MemoTesto->setFocus(Qt::OtherFocusReason); });
}

// The exit checks and Memorizza use dati_ directly, so this call must come before them.
// FiltroEventi stays quiet while the pointer is null.
void TFrameRefertiEdit2::Inizializza(TDatiReferti* dati)
{
    dati_ = dati;
    CollegaDecodifiche(this, Campi, dati, [this] { return Serie(); });
}

// The date, service and text buttons are left out: they only move the keyboard and change nothing.
void TFrameRefertiEdit2::AbilitaControlli(bool abilita)
{
    for (QPushButton* b :
         {ButtonMemorizza, ButtonAnnulla, ButtonCodiceFattura, ButtonCodiceCliente,
          ButtonEditaCliente, ButtonCodiceProfessionista, ButtonEditaProfessionista})
        b->setEnabled(abilita);
}

// The loaded series holds only while the field still shows the loaded ID. With document 15 of
// series 2 loaded, "15" answers 2; typing "16" answers 0, an invoice; typing "15" again answers 2.
int TFrameRefertiEdit2::Serie() const
{
    return Campi.EditIDFattura->text() == idCaricato_ ? serieCaricata_ : 0;
}

// Prepares an empty report under the given code. The remembered series and ID are reset first, so
// nothing from the row edited before can influence a later lookup.
void TFrameRefertiEdit2::SettaPerInserimento(const QString& codice)
{
    serieCaricata_ = 0;
    idCaricato_.clear();
    // This reaches every line edit below the frame, including the read-only code and any label
    // built as a line edit. The code is therefore written last; set earlier, it would be wiped.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    Campi.MemoPrestazione->clear();
    Campi.MemoTesto->clear();
    Campi.EditCodice->setText(codice);
}

void TFrameRefertiEdit2::SettaPerEditazione(const QVariantMap& riga)
{
    // The series and the ID are stored before the fields are filled, because Serie() compares the
    // field with idCaricato_ as soon as a lookup or a check asks.
    serieCaricata_ = riga.value(QStringLiteral("SERIEFATTURA")).toInt();
    idCaricato_ = Testo(riga.value(QStringLiteral("IDFATTURA")));
    Campi.EditCodice->setText(Testo(riga.value(QStringLiteral("CODICE"))));
    Campi.EditDataReferto->setText(TestoData(riga.value(QStringLiteral("DATA"))));
    // QLineEdit signals no change when it is given the text it already holds. Passing through the
    // empty text makes sure a change is seen when two rows share an ID but not a series.
    Campi.EditIDFattura->setText(QString());
    Campi.EditIDFattura->setText(idCaricato_);
    Campi.EditCodiceCliente->setText(Testo(riga.value(QStringLiteral("CODICEPAZIENTE"))));
    Campi.EditCodiceProfessionista->setText(
        Testo(riga.value(QStringLiteral("CODICEPROFESSIONISTA"))));
    Campi.MemoPrestazione->setPlainText(Testo(riga.value(QStringLiteral("PRESTAZIONE"))));
    Campi.MemoTesto->setPlainText(Testo(riga.value(QStringLiteral("TESTO"))));
}

// Gives the field the keyboard before writing the code, with a focus reason that does not start
// the exit checks of the field being left.
void TFrameRefertiEdit2::Imposta(QLineEdit* campo, const QString& codice)
{
    campo->setFocus(Qt::OtherFocusReason);
    campo->setText(codice);
}

// An ID chosen this way names an invoice, even when it equals the loaded one. With document 15 of
// series 2 loaded and invoice 15 chosen, forgetting idCaricato_ makes Serie() answer 0; otherwise
// the report would stay tied to series 2.
void TFrameRefertiEdit2::ImpostaFattura(const QString& id)
{
    idCaricato_.clear();
    // Emptied first so that choosing the number already shown still counts as a change and is
    // looked up again.
    Imposta(Campi.EditIDFattura, QString());
    Imposta(Campi.EditIDFattura, id);
}

// Checks the fields in turn and stops at the first refusal with one message and false. The map is
// filled only after the last check, so a refusal leaves valori as it was. A database error during
// a lookup passes through to the caller.
bool TFrameRefertiEdit2::Memorizza(QVariantMap& valori)
{
    const QString testoData = EditDataReferto->text().trimmed();
    const core::DataLetta data = core::LeggiData(testoData);
    // An empty date is allowed and becomes NULL below; only text that cannot be read as a date is
    // refused.
    if (!testoData.isEmpty() && !data.ok()) {
        core::AvvisoSulCampo(EditDataReferto,
                             QStringLiteral("Specificare una data valida per \"Data\""));
        EditDataReferto->clear();
        return false;
    }
    const QString id = Campi.EditIDFattura->text().trimmed();
    // The check uses Serie(), so a report made from another series is looked up in that series'
    // own table and not among the invoices.
    if (!id.isEmpty() && !dati_->EsisteDocumento(id, Serie())) {
        core::AvvisoSulCampo(Campi.EditIDFattura,
                             QStringLiteral("Attenzione: la fattura inserita è inesistente"));
        return false;
    }
    // The converted code is the one to be stored. The lookup below is given the typed text because
    // DecodificaCliente makes the same conversion itself.
    const QString paziente = core::ConAccentoAcuto(Campi.EditCodiceCliente->text());
    if (paziente.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: è necessario inserire un paziente"));
        return false;
    }
    if (dati_->DecodificaCliente(Campi.EditCodiceCliente->text()).isEmpty()) {
        core::AvvisoSulCampo(Campi.EditCodiceCliente,
                             QStringLiteral("Attenzione: il cliente inserito è inesistente"));
        return false;
    }
    // Unlike the patient, the professional may be missing: an empty code skips the lookup.
    const QString professionista = core::ConAccentoAcuto(Campi.EditCodiceProfessionista->text());
    if (!professionista.isEmpty() &&
        dati_->DecodificaProfessionista(Campi.EditCodiceProfessionista->text()).isEmpty()) {
        core::AvvisoSulCampo(
            Campi.EditCodiceProfessionista,
            QStringLiteral("Attenzione: impostato un codice professionista inesistente"));
        return false;
    }
    valori.insert(QStringLiteral("DATA"), testoData.isEmpty() ? QVariant() : QVariant(data.data));
    // Taking the value of IdDocumento without a test is possible because EsisteDocumento has
    // already answered true for this text, which it does only after parsing it.
    valori.insert(QStringLiteral("IDFATTURA"),
                  id.isEmpty() ? QVariant() : QVariant(*IdDocumento(id)));
    valori.insert(QStringLiteral("CODICEPAZIENTE"), paziente);
    valori.insert(QStringLiteral("CODICEPROFESSIONISTA"),
                  core::TestoDaMemorizzare(professionista));
    valori.insert(QStringLiteral("PRESTAZIONE"),
                  core::TestoDaMemorizzare(Campi.MemoPrestazione->toPlainText()));
    valori.insert(QStringLiteral("TESTO"),
                  core::TestoDaMemorizzare(Campi.MemoTesto->toPlainText()));
    // The empty ID is tested before the series because Serie() compares texts: after
    // ImpostaFattura, an emptied field equals the cleared idCaricato_ and would bring back the old
    // series. On an archive without the column nothing is added, so the write does not name it.
    if (dati_->ConSerie())
        valori.insert(QStringLiteral("SERIEFATTURA"),
                      id.isEmpty() || Serie() == 0 ? QVariant() : QVariant(Serie()));
    return true;
}

// Makes the existence test of Memorizza at the moment the field is left. Empty text passes, since
// a report need not have a document. The answer is false when a warning was given.
bool TFrameRefertiEdit2::EditIDFatturaExit()
{
    const QString id = Campi.EditIDFattura->text().trimmed();
    if (id.isEmpty() || dati_->EsisteDocumento(id, Serie()))
        return true;
    core::AvvisoSulCampoInUscita(Campi.EditIDFattura,
                                 QStringLiteral("Attenzione: impostata una fattura inesistente"));
    return false;
}

// An empty code passes here although Memorizza requires a patient, so the user can move through
// the field and fill it later.
bool TFrameRefertiEdit2::EditCodiceClienteExit()
{
    const QString codice = Campi.EditCodiceCliente->text();
    if (codice.isEmpty() || !dati_->DecodificaCliente(codice).isEmpty())
        return true;
    core::AvvisoSulCampoInUscita(
        Campi.EditCodiceCliente,
        QStringLiteral("Attenzione: impostato un codice cliente inesistente"));
    return false;
}

// An empty code passes, as it does in Memorizza; a code that is filled in must belong to a known
// professional.
bool TFrameRefertiEdit2::EditCodiceProfessionistaExit()
{
    const QString codice = Campi.EditCodiceProfessionista->text();
    if (codice.isEmpty() || !dati_->DecodificaProfessionista(codice).isEmpty())
        return true;
    core::AvvisoSulCampoInUscita(
        Campi.EditCodiceProfessionista,
        QStringLiteral("Attenzione: impostato un codice professionista inesistente"));
    return false;
}

bool TFrameRefertiEdit2::FiltroEventi(QObject* o, QEvent* e)
{
    // Leaving a code field for another field (not for a box the check itself shows, nor for
    // "&Annulla", which gives the edit up anyway).
    if (e->type() == QEvent::FocusOut && !controllo_ && dati_) {
        // Only Tab, Shift+Tab, the mouse and keyboard shortcuts count as leaving. A change of
        // active window or an opened menu has another reason and starts no check.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        const bool uscita = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
                            r == Qt::MouseFocusReason || r == Qt::ShortcutFocusReason;
        // When Qt delivers the focus-out, focusWidget() already names the widget that receives the
        // keyboard, which is how the cancel button is recognised.
        if (uscita && QApplication::focusWidget() != ButtonAnnulla) {
            // A warning can itself take the focus and send another focus-out through this filter.
            // The flag stops a second check from starting inside the first.
            controllo_ = true;
            // Clears the flag on every way out of the block, including an exception thrown by a
            // lookup. If it stayed set, the exit checks would not run again.
            const struct Sblocca
            {
                bool& b;
                ~Sblocca() { b = false; }
            } sblocca{controllo_};
            // A refusing check hands the keyboard back once the field has handled its
            // focus-out.
            if (o == Campi.EditIDFattura)
                EditIDFatturaExit();
            else if (o == Campi.EditCodiceCliente)
                EditCodiceClienteExit();
            else if (o == Campi.EditCodiceProfessionista)
                EditCodiceProfessionistaExit();
        }
    }
    // The results of the checks are not used to swallow the event: it goes on to the base class in
    // every case, so the field completes its own focus handling.
    return TConGuardia<QWidget>::FiltroEventi(o, e);
}

// ---- Search frame -----------------------------------------------------------------------------

TFrameRefertiRicerche::TFrameRefertiRicerche(QWidget* parent) : TConGuardia<QWidget>(parent)
{
    // Lays out three columns: the criteria to type, the current row for comparison, and the
    // command buttons.
    setObjectName(QStringLiteral("FrameRefertiRicerche1"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    auto* criteri = new QGridLayout;
    h->addLayout(criteri, 1);
    EditCodice = core::Campo("EditCodice", this, {.caratteri = 10});
    EditDataReferto = new core::TEditData(this);
    EditDataReferto->setObjectName(QStringLiteral("EditDataReferto"));
    EditDataReferto->setMaximumWidth(EditDataReferto->fontMetrics().averageCharWidth() * 12 + 8);
    EditIDFattura = core::Campo("EditIDFattura", this, {.caratteri = 10});
    EditCodicePaziente = core::Campo("EditCodicePaziente", this, {.caratteri = 12});
    EditCodiceProfess = core::Campo("EditCodiceProfess", this, {.caratteri = 10});
    StaticDataFattura = core::Statico("StaticDataFattura", this, 10);
    StaticNFattura = core::Statico("StaticNFattura", this, 12);
    StaticRagSocPaziente = core::Statico("StaticRagSocPaziente", this);
    StaticRagSocProfess = core::Statico("StaticRagSocProfess", this);
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonCodice = pulsante(QStringLiteral("Codice"), QStringLiteral("ButtonCodice"));
    ButtonDataReferto = pulsante(QStringLiteral("Data"), QStringLiteral("ButtonDataReferto"));
    ButtonIDFattura =
        pulsante(QStringLiteral("&1. ID Fattura"), QStringLiteral("ButtonIDFattura"));
    ButtonCodicePaziente =
        pulsante(QStringLiteral("&2. Cod. Paziente"), QStringLiteral("ButtonCodicePaziente"));
    ButtonCodiceProfess =
        pulsante(QStringLiteral("&3. Cod. Profess."), QStringLiteral("ButtonCodiceProfess"));
    // Same arrangement as in the shared field layout, but the caption is always a button, either
    // to move to the field or to choose a code.
    const auto riga = [&](int r, QPushButton* b, std::initializer_list<QWidget*> campi) {
        criteri->addWidget(b, r, 0);
        criteri->addLayout(Riga(campi), r, 1);
    };
    riga(0, ButtonCodice, {EditCodice});
    riga(1, ButtonDataReferto, {EditDataReferto});
    riga(2, ButtonIDFattura, {EditIDFattura, StaticDataFattura, StaticNFattura});
    riga(3, ButtonCodicePaziente, {EditCodicePaziente, StaticRagSocPaziente});
    riga(4, ButtonCodiceProfess, {EditCodiceProfess, StaticRagSocProfess});
    criteri->setRowStretch(5, 1);

    auto* corrente = new QGridLayout;
    h->addLayout(corrente, 1);
    // The fields ending in 2 mirror the criteria for the current row. They are display fields, yet
    // Inizializza uses the code ones as sources for lookups just like the typed criteria.
    EditCodice2 = core::Statico("EditCodice2", this, 10);
    DataReferto2 = core::Statico("DataReferto2", this, 10);
    EditIDFattura2 = core::Statico("EditIDFattura2", this, 10);
    StaticDataFattura2 = core::Statico("StaticDataFattura2", this, 10);
    StaticNFattura2 = core::Statico("StaticNFattura2", this, 12);
    EditCodicePaziente2 = core::Statico("EditCodicePaziente2", this, 12);
    StaticRagSocPaziente2 = core::Statico("StaticRagSocPaziente2", this);
    EditCodiceProfess2 = core::Statico("EditCodiceProfess2", this, 10);
    StaticRagSocProfess2 = core::Statico("StaticRagSocProfess2", this);
    const auto riga2 = [&](int r, const QString& didascalia, std::initializer_list<QWidget*> c) {
        corrente->addWidget(core::Etichetta(didascalia, this), r, 0);
        corrente->addLayout(Riga(c), r, 1);
    };
    riga2(0, QStringLiteral("Codice"), {EditCodice2});
    riga2(1, QStringLiteral("Data"), {DataReferto2});
    riga2(2, QStringLiteral("Fattura"), {EditIDFattura2, StaticDataFattura2, StaticNFattura2});
    riga2(3, QStringLiteral("Paziente"), {EditCodicePaziente2, StaticRagSocPaziente2});
    riga2(4, QStringLiteral("Profess."), {EditCodiceProfess2, StaticRagSocProfess2});
    corrente->setRowStretch(5, 1);

    auto* v = new QVBoxLayout;
    h->addLayout(v);
    ButtonAttivaSel =
        pulsante(QStringLiteral("Attiva &Selez."), QStringLiteral("ButtonAttivaSel"));
    ButtonAnnullaSel =
        pulsante(QStringLiteral("&Annulla Selez."), QStringLiteral("ButtonAnnullaSel"));
    ButtonRitorna = pulsante(QStringLiteral("&Ritorna"), QStringLiteral("ButtonRitorna"));
    ButtonChiudi = pulsante(QStringLiteral("Ch&iudi"), QStringLiteral("ButtonChiudi"));
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        v->addWidget(b);
    v->addStretch(1);

    Collega(ButtonCodice, &QPushButton::clicked, this,
            [this] { EditCodice->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonDataReferto, &QPushButton::clicked, this,
            [this] { EditDataReferto->setFocus(Qt::OtherFocusReason); });
    // The cast gives the braced list a single element type, which the loop needs, because the date
    // editor is declared with a class of its own.
    for (QLineEdit* e : {EditCodice, static_cast<QLineEdit*>(EditDataReferto), EditIDFattura,
                         EditCodicePaziente, EditCodiceProfess})
        Collega(e, &QLineEdit::returnPressed, this, [this] {
            // The callback is tested when Return is pressed, not when the connection is made, so
            // the owner may set it after construction or leave it empty.
            if (Invio)
                Invio();
        });
}

// Creates six lookups: three for the criteria and three for the current row. The data pointer is
// captured in them and must stay valid as long as they can run.
void TFrameRefertiRicerche::Inizializza(TDatiReferti* dati)
{
    const auto nome = [](const QString& n, QTimer* t) { t->setObjectName(n); };
    // Series 0 is fixed because the criterion names an invoice, in agreement with the condition
    // that AggiungiCriteriReferti writes.
    auto* f = new documents::TDecodificaRitardata(
        EditIDFattura, {StaticDataFattura, StaticNFattura},
        [dati](const QString& id) { return dati->DecodificaDocumento(id, 0); }, this);
    nome(QStringLiteral("TimerFattura"), f->Timer);
    // The criterion's patient is named as the professional is: the box would stay blank else.
    auto* p = new documents::TDecodificaRitardata(
        EditCodicePaziente, {StaticRagSocPaziente},
        [dati](const QString& c) { return dati->DecodificaCliente(c).mid(0, 1); }, this);
    nome(QStringLiteral("TimerPaziente"), p->Timer);
    // The single text is wrapped in a list to suit the one label. An unknown code gives a list
    // holding an empty text, which blanks the label, and not an empty list.
    auto* r = new documents::TDecodificaRitardata(
        EditCodiceProfess, {StaticRagSocProfess},
        [dati](const QString& c) { return QStringList{dati->RagSocProfessionista(c)}; }, this);
    nome(QStringLiteral("TimerProfessionista"), r->Timer);
    // Reads serieCorrente_ when the lookup runs, so the number is sought in the series of the row
    // shown at that moment.
    auto* f2 = new documents::TDecodificaRitardata(
        EditIDFattura2, {StaticDataFattura2, StaticNFattura2},
        [this, dati](const QString& id) { return dati->DecodificaDocumento(id, serieCorrente_); },
        this);
    nome(QStringLiteral("TimerFattura2"), f2->Timer);
    auto* p2 = new documents::TDecodificaRitardata(
        EditCodicePaziente2, {StaticRagSocPaziente2},
        [dati](const QString& c) { return dati->DecodificaCliente(c).mid(0, 1); }, this);
    nome(QStringLiteral("TimerPaziente2"), p2->Timer);
    auto* r2 = new documents::TDecodificaRitardata(
        EditCodiceProfess2, {StaticRagSocProfess2},
        [dati](const QString& c) { return QStringList{dati->RagSocProfessionista(c)}; }, this);
    nome(QStringLiteral("TimerProfessionista2"), r2->Timer);
    // Criteria first, then the current row, each group in the order document, patient,
    // professional.
    Decodifiche = {f, p, r, f2, p2, r2};
}

// The code and date buttons are left out, as they only move the keyboard to their field.
void TFrameRefertiRicerche::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi,
                           ButtonIDFattura, ButtonCodicePaziente, ButtonCodiceProfess})
        b->setEnabled(abilita);
}

// Empties only the typed criteria; the fields of the current row stay, and no search is started
// from here.
void TFrameRefertiRicerche::AnnullaCriteriDiRicerca()
{
    for (QLineEdit* e : {EditCodice, static_cast<QLineEdit*>(EditDataReferto), EditIDFattura,
                         EditCodicePaziente, EditCodiceProfess})
        e->clear();
}

void TFrameRefertiRicerche::AggiungiSQLCriteriDiRicerca(QStringList& sql,
                                                        QHash<QString, QVariant>& valori,
                                                        QString& sommario, bool conSerie) const
{
    // The texts are matched to the members of TCriteriReferti by position, and since they are all
    // strings a swap would go unnoticed by the compiler. They are passed as typed: the called
    // function decides which of them are usable.
    AggiungiCriteriReferti({EditCodice->text(), EditDataReferto->text(), EditIDFattura->text(),
                            EditCodicePaziente->text(), EditCodiceProfess->text()},
                           conSerie, sql, valori, sommario);
}

void TFrameRefertiRicerche::MostraCorrente(const QVariantMap& riga)
{
    // The series is stored before the ID changes, for the lookup of the current document. An
    // absent value gives 0.
    serieCorrente_ = riga.value(QStringLiteral("SERIEFATTURA")).toInt();
    EditCodice2->setText(Testo(riga.value(QStringLiteral("CODICE"))));
    DataReferto2->setText(TestoData(riga.value(QStringLiteral("DATA"))));
    // Emptied first for the same reason as in the other frames: an equal ID from another series
    // must still be looked up again.
    EditIDFattura2->setText(QString());
    EditIDFattura2->setText(Testo(riga.value(QStringLiteral("IDFATTURA"))));
    EditCodicePaziente2->setText(Testo(riga.value(QStringLiteral("CODICEPAZIENTE"))));
    EditCodiceProfess2->setText(Testo(riga.value(QStringLiteral("CODICEPROFESSIONISTA"))));
}

} // namespace reports
