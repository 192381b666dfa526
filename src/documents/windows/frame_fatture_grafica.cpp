/*
 * Shows a document's services on a tooth chart and lets the user add service lines from it. The
 * page widget draws the chart, remembers the clicked tooth and the typed code, and turns the two
 * into a line after checking the header afresh. The window-side object asks for the document's
 * lock, decides whether the page is read-only and switches pages; it lends the lock to the page as
 * a callback, because the page lets it go while it writes. A modal picker finds the service code
 * through two linked queries, where the current group filters the services. The page needs
 * Inizializza before SettaPerEditazione, which draws the stored id.
 */
#include "documents/windows/frame_fatture_grafica.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/campo_testo.h"
#include "core/ui/dis_denti_form.h"
#include "core/ui/icona_finestra.h"
#include "core/ui/mappa_denti.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_documenti.h"
#include "documents/windows/dati_grafica.h"
#include "documents/windows/dati_testo.h"
#include "documents/windows/finestra_fatture.h"
#include "documents/windows/frame_fatture.h"
#include "documents/windows/frame_fatture_edit2.h"
#include "documents/windows/frame_fatture_testo.h"
#include "platform/ui/prompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

using core::Collega;

namespace {

// Shown in two cases: the lock is refused when the page opens, or it cannot be had again after a
// line was written.
const QString kOccupato = QStringLiteral("DOCUMENTO OCCUPATO DA ALTRO UTENTE");

// The read-only reason of a document, judged on its header as committed now.
QString Motivo(const TTestataTesto& t)
{
    // An empty result means the document may be changed, and the callers test just that. The
    // accounting test comes first, so a document with punteggio "1" and type "INT UNO" is reported
    // as already accounted.
    if (t.punteggio == QLatin1String("1"))
        return QStringLiteral("DOCUMENTO GIA' CONTABILIZZATO");
    if (t.tipoFatt == QLatin1String("INT UNO"))
        return QStringLiteral("DOCUMENTO INTERNO NON MODIFICABILE");
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The frame

TFrameFattureGrafica::TFrameFattureGrafica(QWidget* parent, core::TTabXForm* contesto,
                                           const Serie& serie)
    : TConGuardia<QWidget>(parent), ctx_(contesto), serie_(serie)
{
    setObjectName(QStringLiteral("FrameFattureGrafica1"));
    auto* alto = new QWidget(this);
    alto->setObjectName(QStringLiteral("PanelAlto"));
    ButtonDataNumero = core::Pulsante(QStringLiteral("     Data / Numero"), "ButtonDataNumero",
                                      alto, core::Invio::Escluso);
    ButtonCliente =
        core::Pulsante(QStringLiteral("Cliente "), "ButtonCliente", alto, core::Invio::Escluso);
    EditDataFattura = core::Campo("EditDataFattura", alto, {.solaLettura = true});
    EditNFattura = core::Campo("EditNFattura", alto, {.solaLettura = true});
    EditCodiceCliente = core::Campo("EditCodiceCliente", alto, {.solaLettura = true});
    StaticRagSocC = new core::TMemoTesto(alto);
    StaticRagSocC->setObjectName(QStringLiteral("StaticRagSocC"));
    StaticRagSocC->setReadOnly(true);
    // Room for two lines of text plus 10 pixels: with a font height of 16 the box is 42 pixels
    // high, whatever the length of the name.
    StaticRagSocC->setFixedHeight(2 * fontMetrics().height() + 10);
    ButtonMain = core::Pulsante(QStringLiteral("Main"), "ButtonMain", alto, core::Invio::Escluso);
    ButtonTesto =
        core::Pulsante(QStringLiteral("Testo"), "ButtonTesto", alto, core::Invio::Escluso);
    LabelSolaLettura = new QLabel(alto);
    LabelSolaLettura->setObjectName(QStringLiteral("LabelSolaLettura"));
    LabelSolaLettura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* istruzioni = new QLabel(
        QStringLiteral("Per associare una prestazione: prima selezionare un codice con Assegna "
                       "Prest, poi fare doppio click sul dente oppure premere il pulsante "
                       "Generiche."),
        alto);
    istruzioni->setObjectName(QStringLiteral("LabelIstruzioni"));
    istruzioni->setWordWrap(true);
    ButtonAssegnaPrest = core::Pulsante(QStringLiteral("Assegna prest."), "ButtonAssegnaPrest",
                                        alto, core::Invio::Escluso);
    EditCodPrest = core::Campo("EditCodPrest", alto);
    EditCodPrest->setMaximumWidth(120);
    StaticCodPrest = core::Campo("StaticCodPrest", alto, {.solaLettura = true});
    auto* lt = new QLabel(QStringLiteral("Lt def."), alto);
    ComboLivelloTariffa = new QComboBox(alto);
    ComboLivelloTariffa->setObjectName(QStringLiteral("ComboLivelloTariffa"));
    // The first entry is blank, so a line can be added with no level. The chosen text goes into
    // the new line as it stands, so changing an entry changes what is stored.
    ComboLivelloTariffa->addItems({QString(), QStringLiteral("B"), QStringLiteral("1"),
                                   QStringLiteral("2"), QStringLiteral("3")});
    lt->setBuddy(ComboLivelloTariffa);

    auto* ga = new QGridLayout(alto);
    ga->setContentsMargins(4, 4, 4, 4);
    ga->addWidget(ButtonDataNumero, 0, 0);
    ga->addWidget(EditDataFattura, 0, 1);
    ga->addWidget(EditNFattura, 0, 2);
    ga->addWidget(ButtonCliente, 1, 0);
    ga->addWidget(EditCodiceCliente, 1, 1);
    ga->addWidget(StaticRagSocC, 1, 2, 1, 2);
    ga->addWidget(ButtonMain, 0, 4);
    ga->addWidget(ButtonTesto, 1, 4);
    ga->addWidget(LabelSolaLettura, 0, 3);
    ga->addWidget(istruzioni, 2, 0, 1, 5);
    auto* riga = new QHBoxLayout;
    riga->addWidget(ButtonAssegnaPrest);
    riga->addWidget(EditCodPrest);
    riga->addWidget(StaticCodPrest, 1);
    riga->addWidget(lt);
    riga->addWidget(ComboLivelloTariffa);
    ga->addLayout(riga, 3, 0, 1, 5);
    ga->setColumnStretch(2, 1);
    ga->setColumnStretch(3, 1);

    auto* sinistra = new QWidget(this);
    sinistra->setObjectName(QStringLiteral("PanelSinistra"));
    sinistra->setFixedWidth(150);
    ButtonGeneriche = core::Pulsante(QStringLiteral("Generiche"), "ButtonGeneriche", sinistra,
                                     core::Invio::Escluso);
    ListGeneriche = core::Vista<QListWidget>(sinistra);
    ListGeneriche->setObjectName(QStringLiteral("ListGeneriche"));
    auto* riep = new QLabel(QStringLiteral("Riep. denti"), sinistra);
    ListRiepDenti = core::Vista<QListWidget>(sinistra);
    ListRiepDenti->setObjectName(QStringLiteral("ListRiepDenti"));
    auto* ls = new QVBoxLayout(sinistra);
    ls->setContentsMargins(4, 0, 0, 4);
    ls->addWidget(ButtonGeneriche);
    ls->addWidget(ListGeneriche, 1);
    ls->addWidget(riep);
    ls->addWidget(ListRiepDenti, 1);

    ImageGrafica = new core::TImmagineMappa(this);
    ImageGrafica->setObjectName(QStringLiteral("ImageGrafica"));
    // Picture pixels and mouse points are the same: the picture fills the label from its corner.
    ImageGrafica->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(sinistra);
    corpo->addWidget(ImageGrafica, 1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(alto);
    l->addLayout(corpo, 1);

    TimerCodPrest = new QTimer(this);
    TimerCodPrest->setObjectName(QStringLiteral("TimerCodPrest"));
    // Single shot with restart: each change of the code starts the 200 ms again, so the price list
    // is read once the typing pauses and not at every key.
    TimerCodPrest->setSingleShot(true);
    TimerCodPrest->setInterval(200);

    using F = TFrameFattureGrafica;
    // textEdited comes from the user's typing alone, so the setText below does not call this
    // handler again. setText moves the cursor to the end, hence the saved position: typing "b"
    // between "A" and "C" leaves the cursor at 2 in "ABC", not at 3.
    Collega(EditCodPrest, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = EditCodPrest->cursorPosition();
        EditCodPrest->setText(t.toUpper());
        EditCodPrest->setCursorPosition(c);
    });
    // textChanged also covers the code set by the picker and the clearing on opening. The old
    // description goes at once, so it is not read beside a new code during the pause.
    Collega(EditCodPrest, &QLineEdit::textChanged, this, [this] {
        StaticCodPrest->clear();
        TimerCodPrest->start();
    });
    Collega(TimerCodPrest, &QTimer::timeout, this, &F::TimerCodPrestTimer);
    Collega(ImageGrafica, &core::TImmagineMappa::premuto, this, &F::ImageGraficaMouseDown);
    Collega(ImageGrafica, &core::TImmagineMappa::cliccato, this, &F::ImageGraficaClick);
    Collega(ImageGrafica, &core::TImmagineMappa::doppioClick, this, &F::ImageGraficaDblClick);
    // A hidden page is not redrawn, since each drawing reads the services from the database;
    // SettaPerEditazione draws it when the page is opened.
    Collega(ImageGrafica, &core::TImmagineMappa::ridimensionato, this, [this] {
        if (isVisible())
            CaricaGrafica();
    });
    Collega(ButtonAssegnaPrest, &QPushButton::clicked, this, &F::ButtonAssegnaPrestClick);
    // The empty tooth makes a line on no tooth, even when one is selected on the chart.
    Collega(ButtonGeneriche, &QPushButton::clicked, this,
            [this] { AssegnaPrestazione(QString()); });
    AbilitaControlli(false);
}

// Stores which document the page works on and how to lock it, then fills the header fields; the
// chart is not drawn yet. The callback is asked with an id and true to take the lock, with an
// empty id and false to let it go, and returns whether the request succeeded.
void TFrameFattureGrafica::Inizializza(const QString& id,
                                       std::function<bool(const QString&, bool)> blocca)
{
    id_ = id;
    blocca_ = std::move(blocca);
    MostraTestata();
}

void TFrameFattureGrafica::MostraTestata()
{
    // Without an id or a context an empty header is used, which blanks the fields instead of
    // leaving those of the previous document. The professional is refreshed too, because the price
    // list is looked up by it.
    const TTestataTesto t =
        id_.isEmpty() || !ctx_ ? TTestataTesto{} : LeggiTestataTesto(*ctx_, serie_, id_);
    EditDataFattura->setText(t.data);
    EditNFattura->setText(t.numero);
    EditCodiceCliente->setText(t.cliente);
    StaticRagSocC->setPlainText(t.ragSoc);
    professionista_ = t.professionista;
}

// Only the two ways out are switched here. The assigning controls stay enabled on a read-only
// page, where their handlers refuse with a warning.
void TFrameFattureGrafica::AbilitaControlli(bool abilita)
{
    ButtonMain->setEnabled(abilita);
    ButtonTesto->setEnabled(abilita);
}

void TFrameFattureGrafica::SettaSolaLettura(bool solaLettura, const QString& motivo)
{
    solaLettura_ = solaLettura;
    LabelSolaLettura->setText(solaLettura ? motivo : QString());
}

void TFrameFattureGrafica::SettaPerEditazione()
{
    // The selection is dropped before the drawing, which marks the tooth held in dente_; otherwise
    // the tooth chosen in the previous document would appear selected here.
    dente_.clear();
    CaricaGrafica();
    // If a code was left there, this starts the lookup timer, whose handler returns on an empty
    // code.
    EditCodPrest->clear();
    ComboLivelloTariffa->setCurrentText(QStringLiteral("1"));
}

void TFrameFattureGrafica::ResetGrafica()
{
    ListGeneriche->clear();
    ListRiepDenti->clear();
    // The size is raised to at least 1 by 1, because a QImage with a zero side is null and cannot
    // be painted: a label of 0 by 300 gives an image of 1 by 300.
    QImage vuota(ImageGrafica->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    vuota.fill(palette().color(QPalette::Button));
    ImageGrafica->setPixmap(QPixmap::fromImage(vuota));
}

void TFrameFattureGrafica::CaricaGrafica()
{
    // Lists and picture are emptied before the early return, so a page without a document shows
    // nothing of the one before.
    ResetGrafica();
    if (!ctx_ || id_.isEmpty())
        return;
    // The services are read again at each drawing, so a click, a resize or a new line shows the
    // rows as they are then. One reading serves both the picture and the two lists, which
    // therefore agree.
    const QVector<core::TServizioMappa> servizi = LeggiServiziGrafica(*ctx_, serie_, id_);
    QImage immagine(ImageGrafica->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    core::DisegnaMappaDenti(immagine, servizi, dente_);
    ImageGrafica->setPixmap(QPixmap::fromImage(immagine));
    const TElenchiGrafica e = ElenchiGrafica(servizi);
    ListGeneriche->addItems(e.Generiche);
    ListRiepDenti->addItems(e.RiepDenti);
}

QString TFrameFattureGrafica::OttieniDenteSelezionato() const
{
    // The point is measured against the label's current size, the same size the picture is made
    // in, so no scaling is needed. It gives a place code, which the caller still has to decode
    // into a tooth.
    return core::DenteInPunto(ImageGrafica->width(), ImageGrafica->height(), punto_.x(),
                              punto_.y());
}

void TFrameFattureGrafica::ImageGraficaMouseDown(int x, int y)
{
    // The click signal carries no position, so the point of the press is kept for
    // ImageGraficaClick to read.
    punto_ = QPoint(x, y);
}

void TFrameFattureGrafica::ImageGraficaClick()
{
    // Beyond the sixth deciduous tooth the places have codes (57, 58) that name no tooth: a
    // click there selects nothing, as between the teeth.
    const QString dente = core::TDisDentiForm::DecodificaDenteStandard(OttieniDenteSelezionato());
    dente_ = dente;
    // Redrawn even when no tooth was hit, so that the mark of the earlier selection goes away.
    CaricaGrafica();
}

void TFrameFattureGrafica::ImageGraficaDblClick()
{
    // Takes the tooth selected by the last click and does not work it out again from the point.
    // With none selected the argument is empty, and the request is the same as that of the
    // Generiche button.
    AssegnaPrestazione(dente_);
}

void TFrameFattureGrafica::ButtonAssegnaPrestClick()
{
    if (solaLettura_) {
        ui::prompts().warning(QStringLiteral("Accesso in sola lettura"));
        return;
    }
    // The header is read again because the professional may have been set or changed since the
    // page was opened, and the picker lists that professional's services.
    MostraTestata();
    if (professionista_.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("E' necessario specificare prima il professionista nella testata"));
        return;
    }
    // The unique_ptr deletes the dialog on leaving, instead of letting one more pile up under its
    // parent at each use. The chosen code is read before that, while the picker's query is still
    // open.
    std::unique_ptr<TRPrestazForm> w(TRPrestazForm::CreaConSessione(this, ctx_, professionista_));
    // Setting the text starts the same delayed lookup as typing does, so the description follows
    // without a further call.
    if (w->exec() == QDialog::Accepted)
        EditCodPrest->setText(w->CodiceScelto());
}

void TFrameFattureGrafica::TimerCodPrestTimer()
{
    // Stops a pending timeout when the handler is called directly, so the lookup does not run
    // twice.
    TimerCodPrest->stop();
    const QString codice = EditCodPrest->text().trimmed();
    if (!ctx_ || codice.isEmpty() || professionista_.isEmpty())
        return;
    // A code missing from the price list gives a row without DESCRIZIONE1, so the description
    // stays blank; the warning comes only when the service is assigned.
    StaticCodPrest->setText(LeggiPrestazioneListino(*ctx_, professionista_, codice)
                                .value(QStringLiteral("DESCRIZIONE1"))
                                .toString());
}

// Adds one line for the typed code, on the given tooth or on none when it is empty. The checks
// that need no database come first, then the header, the price list and the question to the user;
// the lock is let go only after a yes, so until then every refusal leaves the document and its
// lock untouched.
void TFrameFattureGrafica::AssegnaPrestazione(const QString& dente)
{
    if (solaLettura_) {
        ui::prompts().warning(QStringLiteral("Accesso in sola lettura"));
        return;
    }
    const QString codice = EditCodPrest->text().trimmed();
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Specificare prima la prestazione da assegnare"));
        return;
    }
    if (!ctx_ || id_.isEmpty())
        return;
    // The header as committed now, under the lock the page holds.
    const TTestataTesto t = LeggiTestataTesto(*ctx_, serie_, id_);
    // The price list must be read for the professional now in the header, not for the one shown
    // when the page was opened.
    professionista_ = t.professionista;
    if (const QString motivo = Motivo(t); !motivo.isEmpty()) {
        // The document became unchangeable while the page was open. Marking the page read-only
        // shows the reason in red and makes later attempts stop at the first check.
        SettaSolaLettura(true, motivo);
        ui::prompts().warning(QStringLiteral("Accesso in sola lettura"));
        return;
    }
    if (t.tipoFatt == QLatin1String("STD MOLTI")) {
        // Its internal documents, stamp and costs follow the body only through the body page.
        ui::prompts().warning(QStringLiteral(
            "Attenzione: il documento è ripartito tra più professionisti: aggiungere la "
            "prestazione dal testo del documento"));
        return;
    }
    if (professionista_.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("E' necessario specificare prima il professionista nella testata"));
        return;
    }
    const QVariantMap p = LeggiPrestazioneListino(*ctx_, professionista_, codice);
    // The code may have been typed by hand and never matched, so an empty row is refused here,
    // before a line without description and price could be made from it.
    if (p.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: il codice prestazione inserito non è stato trovato"));
        return;
    }
    // Only the teeth the chart draws are stored; any other code is a line on no tooth.
    QString sulDente = core::TDisDentiForm::DecodificaDenteStandard(dente);
    // Only the success flag of toInt matters, not the number: a decoded "18" sets it and is kept,
    // while an empty text or one with letters clears it, and the line becomes a generic one.
    bool numero = false;
    sulDente.toInt(&numero);
    if (!numero)
        sulDente.clear();
    // Where the series' lines have no place for the tooth, the request is refused rather than
    // stored without it. A generic line passes, since it has no tooth to lose.
    if (!sulDente.isEmpty() && !RigheConDente(*ctx_, serie_)) {
        ui::prompts().warning(QStringLiteral("Attenzione: le righe di questo documento non "
                                             "registrano il dente: usare il pulsante Generiche"));
        return;
    }
    const QString virgolette = QStringLiteral("\"");
    // The text is joined piece by piece and not filled in with arg(), so a code containing a
    // percent sign and a digit appears just as typed.
    const QString domanda = sulDente.isEmpty()
                                ? QStringLiteral("Assegnare la prestazione generica ") +
                                      virgolette + codice + virgolette + QStringLiteral("?")
                                : QStringLiteral("Assegnare la prestazione ") + virgolette +
                                      codice + virgolette + QStringLiteral(" sul dente ") +
                                      sulDente + QStringLiteral(" ?");
    if (!ui::prompts().yesNo(domanda))
        return;

    // Description, price and group are copied from the price-list row just read, not from the
    // fields on screen, which may lag behind the code by the timer's pause.
    TNuovaRigaGrafica r;
    r.Codice = codice;
    r.Descrizione = p.value(QStringLiteral("DESCRIZIONE1")).toString();
    r.Prezzo = p.value(QStringLiteral("PREZZOUNITARIO")).toDouble();
    r.Gruppo = p.value(QStringLiteral("GRUPPOPRESTAZIONE")).toString().trimmed();
    r.Dente = sulDente;
    r.Livello = ComboLivelloTariffa->currentText();
    // The line and the totals are written in the shared transaction, which the document's own
    // lock would refuse: the lock goes first and is taken back after.
    if (blocca_)
        blocca_(QString(), false);
    QString messaggio;
    // Each outcome breaks instead of returning, because the lock was let go above: whatever
    // happened, it has to be asked for again and the chart redrawn.
    switch (AggiungiRigaGrafica(*ctx_, serie_, id_, r, messaggio)) {
    case TEsitoRigaGrafica::Aggiunta:
        break;
    // Told apart from Errore because the trouble concerns the totals and not the adding of the
    // line. The message may be empty, and then a general text is shown.
    case TEsitoRigaGrafica::Totali:
        ui::prompts().warning(
            messaggio.isEmpty() ? QStringLiteral("Errore interno durante il ricalcolo dei totali")
                                : messaggio);
        break;
    case TEsitoRigaGrafica::Errore:
        ui::prompts().error(
            QStringLiteral("Errore interno durante l'aggiunta della prestazione:") +
            QLatin1Char('\n') + messaggio);
        break;
    }
    // Between the release and this call another operator may have taken the document. The page
    // then turns read-only instead of going on without the lock.
    if (blocca_ && !blocca_(id_, true))
        SettaSolaLettura(true, kOccupato);
    CaricaGrafica();
}

// ---------------------------------------------------------------------------------------------
// The window's side

TGraficaFatture::TGraficaFatture(TFinestraFatture* finestra, core::TTabXForm* contesto,
                                 core::TDataModuleKestrumF* dataModule, const Serie& serie)
    : QObject(finestra), finestra_(finestra), ctx_(contesto), dm_(dataModule), serie_(serie)
{
    setObjectName(QStringLiteral("GraficaFatture"));
    Frame = new TFrameFattureGrafica(nullptr, contesto, serie);
    Collega(Frame->ButtonMain, &QPushButton::clicked, this, [this] { ChiudiGrafica(); });
    // Esc on the page with nothing to cancel goes back to the list as "Main" does.
    finestra->ImpostaViaDiRitorno(Frame, Frame->ButtonMain);
    // The chart is closed first, which lets its lock go and brings the list back to this document;
    // only then is the text page asked to open.
    Collega(Frame->ButtonTesto, &QPushButton::clicked, this, [this] {
        ChiudiGrafica();
        if (finestra_->TestoFatture)
            finestra_->TestoFatture->VaiAlTesto();
    });
    Collega(finestra->FrameFattureEdit1_1->ButtonMappaDentale, &QPushButton::clicked, this,
            [this] { VaiAGrafica(); });
    // The header being edited must be saved before leaving. When the save is refused the user
    // stays on the edit page with the entries, and the chart does not open.
    Collega(finestra->FrameFattureEdit2_1->ButtonMappaDentale, &QPushButton::clicked, this,
            [this] {
                if (finestra_->MemorizzaDocumento())
                    VaiAGrafica();
            });
    // Tested once, here, so the text page must already exist when this object is built, or its
    // chart button stays unconnected.
    if (TTestoFatture* testo = finestra->TestoFatture) {
        QPushButton* b = testo->FrameFattureTestoEdit1->ButtonMappaDentale;
        Collega(b, &QPushButton::clicked, this, [this, testo] {
            // A text page that refuses to close keeps the user there, and the chart does not open
            // over an unfinished edit.
            if (testo->Chiudi())
                VaiAGrafica();
        });
    }
}

// Without a data module each request counts as refused, so VaiAGrafica opens the page read-only
// rather than editable without a lock.
bool TGraficaFatture::Blocca(const QString& id, bool prendi)
{
    return dm_ && CheckLock(serie_, *dm_->TransactionLockFatture(), id, prendi);
}

// Opens the chart on the document the window points to, and does nothing when there is none. A
// refused lock or an unchangeable document does not stop the opening: the page appears read-only,
// with the reason shown.
void TGraficaFatture::VaiAGrafica()
{
    const QString id = DocumentoDaAprire(*finestra_, *ctx_, serie_);
    if (id.isEmpty())
        return;
    // The reasons are judged on the header read after the lock was asked for.
    const bool bloccato = Blocca(id, true);
    // A refused lock is itself the reason and the header is not read. With the lock held, an empty
    // reason means that the page can be used for adding lines.
    QString motivo = bloccato ? Motivo(LeggiTestataTesto(*ctx_, serie_, id)) : kOccupato;
    // A document that cannot be changed gives its lock back at once, so that looking at its chart
    // does not keep other operators out.
    if (bloccato && !motivo.isEmpty())
        Blocca(QString(), false);
    Frame->Inizializza(id, [this](const QString& d, bool prendi) { return Blocca(d, prendi); });
    Frame->SettaSolaLettura(!motivo.isEmpty(), motivo);
    aperta_ = true;
    // The page is shown before SettaPerEditazione draws, because the picture takes the label's
    // size, and resizes redraw it only while it is visible.
    finestra_->SettaPagina(kPagina);
    Frame->AbilitaControlli(true);
    Frame->SettaPerEditazione();
}

void TGraficaFatture::ChiudiGrafica()
{
    // An edit in progress ends where the focus leaves it.
    if (QWidget* w = Frame->focusWidget())
        w->clearFocus();
    // The id is taken from the page so that the list can return to the same document. The lock is
    // let go before Riapri works on it again.
    const QString id = Frame->Id();
    Rilascia();
    Frame->AbilitaControlli(false);
    finestra_->SettaPagina(0);
    finestra_->Riapri(id);
}

void TGraficaFatture::Rilascia()
{
    // A page opened read-only has already given its lock back or never had it. Clearing aperta_
    // makes a second call do nothing, so a lock taken later for another page is not let go by
    // mistake.
    if (aperta_ && !Frame->SolaLettura())
        Blocca(QString(), false);
    aperta_ = false;
}

// ---------------------------------------------------------------------------------------------
// The service picker

TRPrestazForm* TRPrestazForm::CreaConSessione(QWidget* owner, core::TTabXForm* contesto,
                                              const QString& professionista)
{
    // The caller owns the dialog and has to delete it; having a parent only covers the case in
    // which the parent goes first.
    return new TRPrestazForm(owner, contesto, professionista);
}

TRPrestazForm::TRPrestazForm(QWidget* owner, core::TTabXForm* contesto,
                             const QString& professionista)
    : TConGuardia<QDialog>(owner), ctx_(contesto), professionista_(professionista)
{
    setObjectName(QStringLiteral("RPrestazForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Ricerche Prestazioni - Ditta: ") +
                   (ctx_ ? ctx_->Ditta : QString()) + QStringLiteral(" - Utente: ") +
                   (ctx_ ? ctx_->GetNomeUser() : QString()));
    core::ImpostaIconaVelmo(this);
    resize(900, 600);

    ButtonCodice =
        core::Pulsante(QStringLiteral("Codice"), "ButtonCodice", this, core::Invio::Escluso);
    ButtonDescrizione = core::Pulsante(QStringLiteral("Descrizione"), "ButtonNomePrestaz", this,
                                       core::Invio::Escluso);
    ButtonGruppo =
        core::Pulsante(QStringLiteral("Gruppo"), "ButtonGruppo", this, core::Invio::Escluso);
    EditCodice = core::Campo("EditCodice", this);
    EditDescrizione = core::Campo("EditDescrizione", this);
    EditGruppo = core::Campo("EditGruppo", this);
    EditCodice2 = core::Campo("EditCodice2", this, {.solaLettura = true});
    EditDescrizione2 = core::Campo("EditDescrizione2", this, {.solaLettura = true});
    EditGRPrest = core::Campo("EditGRPrest", this, {.solaLettura = true});
    ImageSimbolo = new QLabel(this);
    ImageSimbolo->setObjectName(QStringLiteral("ImageSimbolo"));
    ImageSimbolo->setFixedSize(79, 106);
    ButtonAttivaSel = core::Pulsante(QStringLiteral("Attiva &Selez."), "ButtonAttivaSel", this,
                                     core::Invio::Escluso);
    ButtonAnnullaSel = core::Pulsante(QStringLiteral("&Annulla Selez."), "ButtonAnnullaSel", this,
                                      core::Invio::Escluso);
    ButtonRitorna =
        core::Pulsante(QStringLiteral("&Ritorna"), "ButtonRitorna", this, core::Invio::Escluso);
    ButtonChiudi =
        core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this, core::Invio::Escluso);
    GridGruppi = new core::TQorGrid(this);
    GridGruppi->setObjectName(QStringLiteral("GridGruppi"));
    GridPrestaz = new core::TQorGrid(this);
    GridPrestaz->setObjectName(QStringLiteral("GridPrestaz"));
    for (core::TQorGrid* g : {GridGruppi, GridPrestaz}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    TimerGRPrest = new QTimer(this);
    TimerGRPrest->setObjectName(QStringLiteral("TimerGRPrest"));
    // Moving quickly through the groups restarts the 200 ms, so the services are queried for the
    // group where the user stops and not for each one passed.
    TimerGRPrest->setSingleShot(true);
    TimerGRPrest->setInterval(200);

    auto* ricerca = new QGridLayout;
    ricerca->addWidget(ButtonCodice, 0, 0);
    ricerca->addWidget(EditCodice, 0, 1);
    ricerca->addWidget(EditCodice2, 0, 2);
    ricerca->addWidget(ButtonDescrizione, 1, 0);
    ricerca->addWidget(EditDescrizione, 1, 1);
    ricerca->addWidget(EditDescrizione2, 1, 2);
    ricerca->addWidget(ButtonGruppo, 2, 0);
    ricerca->addWidget(EditGruppo, 2, 1);
    ricerca->addWidget(EditGRPrest, 2, 2);
    ricerca->setColumnStretch(2, 1);
    auto* pulsanti = new QVBoxLayout;
    for (QPushButton* b : {ButtonAttivaSel, ButtonAnnullaSel, ButtonRitorna, ButtonChiudi})
        pulsanti->addWidget(b);
    auto* alto = new QHBoxLayout;
    alto->addLayout(ricerca, 1);
    alto->addWidget(ImageSimbolo);
    alto->addLayout(pulsanti);
    auto* l = new QVBoxLayout(this);
    l->addLayout(alto);
    l->addWidget(new QLabel(QStringLiteral("Gruppi:"), this));
    l->addWidget(GridGruppi, 1);
    l->addWidget(new QLabel(QStringLiteral("Prestazioni:"), this));
    l->addWidget(GridPrestaz, 2);

    // The search texts are put in capitals while typing, with the cursor kept in place as in the
    // page's code field. Typing alone starts no search: that takes Enter or the Attiva button.
    for (QLineEdit* e : {EditCodice, EditDescrizione, EditGruppo})
        Collega(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            const int c = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(c);
        });
    // The three caption buttons only move the focus to their field.
    Collega(ButtonCodice, &QPushButton::clicked, this, [this] { EditCodice->setFocus(); });
    Collega(ButtonDescrizione, &QPushButton::clicked, this,
            [this] { EditDescrizione->setFocus(); });
    Collega(ButtonGruppo, &QPushButton::clicked, this, [this] { EditGruppo->setFocus(); });
    Collega(ButtonAttivaSel, &QPushButton::clicked, this, &TRPrestazForm::ButtonAttivaSelClick);
    Collega(ButtonAnnullaSel, &QPushButton::clicked, this, &TRPrestazForm::ButtonAnnullaSelClick);
    Collega(ButtonRitorna, &QPushButton::clicked, this, &TRPrestazForm::ButtonRitornaClick);
    // QDialog's reject and accept both end in done(), so the grid layouts are saved whichever way
    // the dialog closes.
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { reject(); });
    Collega(TimerGRPrest, &QTimer::timeout, this, &TRPrestazForm::ApriPrestazioni);

    // Without a connection the dialog still opens, with empty grids and no queries; that is why
    // the methods below test the query pointers before using them.
    if (!ctx_ || !ctx_->IBDatabase1.connected())
        return;
    QueryGruppi = new core::TDataSetQuery(ctx_->IBDatabase1);
    QueryGruppi->setParent(this);
    QueryGruppi->setObjectName(QStringLiteral("QueryGruppi"));
    QueryPrestaz = new core::TDataSetQuery(ctx_->IBDatabase1);
    QueryPrestaz->setParent(this);
    QueryPrestaz->setObjectName(QStringLiteral("QueryPrestaz"));
    GridGruppi->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICEGRUPPO"), QStringLiteral("Gruppo"), 10},
        {QStringLiteral("DESCRIZIONEGRUPPO"), QStringLiteral("Descrizione"), 40},
        {QStringLiteral("NUMEROSEQUENZA"), QStringLiteral("Seq."), 5,
         core::TFormatoColonna::Numero},
        {QStringLiteral("GRUPPOSETTORE"), QStringLiteral("Settore"), 5,
         core::TFormatoColonna::Numero},
    });
    GridPrestaz->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Profess."), 8},
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"), 10},
        {QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione"), 40},
        {QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2"), 20},
        {QStringLiteral("PREZZOUNITARIO"), QStringLiteral("Prezzo"), 10,
         core::TFormatoColonna::Importo},
        {QStringLiteral("PERCENTUALE"), QStringLiteral("Perc."), 6,
         core::TFormatoColonna::Importo},
        {QStringLiteral("PUNTEGGIO"), QStringLiteral("Punti"), 6, core::TFormatoColonna::Quantita},
        {QStringLiteral("DESCRIZIONEBREVE"), QStringLiteral("Descr. breve"), 15},
        {QStringLiteral("TIPOSPESA"), QStringLiteral("Tipo spesa"), 8},
        {QStringLiteral("GRUPPOPRESTAZIONE"), QStringLiteral("Gruppo"), 8},
        {QStringLiteral("SIMBOLO"), QStringLiteral("Simboli"), 10},
    });
    // Each grid keeps the user's layout under the module's project: the groups under situation
    // 12, the services under 21. The statements are written before each opening (unless the
    // grid runs its own search) and the layout is saved before each closing.
    const auto collega = [this](core::TQorGrid* g, core::TDataSetQuery* q, int situazione,
                                const QString& tabella, const std::function<void()>& prepara) {
        // The layout keys must be in place before the first opening, since CaricaAspetto runs
        // inside it. The user number is among them, so one operator's columns do not replace
        // another's.
        g->CodiceProgetto = kCodiceProgetto;
        g->setSituazione(situazione);
        g->Utente = ctx_->GetNumUser();
        g->NomeTabella = tabella;
        q->BeforeOpen.Aggiungi([this, g, q, prepara](core::TDataSet&) {
            if (ricercaGriglia_)
                return;
            // The order matters: prepara writes the statement from the current filters,
            // SQLIniziale then takes that same statement, and the layout is loaded last. Copying
            // earlier would give the grid the statement of the previous search.
            prepara();
            g->SQLIniziale = q->SQL;
            g->CaricaAspetto();
        });
        q->BeforeClose.Aggiungi([this, g](core::TDataSet& d) {
            // Nothing is saved for a query that was not open, nor during the grid's own search,
            // when the closing is only a step of that search.
            if (!ricercaGriglia_ && d.Aperto() && !g->SospendiSalvaAspetto)
                g->SalvaAspetto();
        });
        g->SetSorgenteDati(q);
        g->TabellaPiccola = true;
        g->DirectoryBin = ctx_->GetV(QStringLiteral("BinDir"));
        g->DirectoryLavoro = ctx_->GetV(QStringLiteral("TabTempDir"));
        g->Ditta = ctx_->Ditta;
        g->AbilitaRicercaCampoCorrente = true;
        // One flag serves both grids. It is raised for the length of a grid's own search, so the
        // hooks above leave that search's statement alone.
        g->OnInizioRicerca = [this] { ricercaGriglia_ = true; };
        g->OnFineRicerca = [this] { ricercaGriglia_ = false; };
    };
    collega(GridGruppi, QueryGruppi, kSituazioneGruppi, QStringLiteral("GRPREST"),
            [this] { PreparaQueryGruppi(*QueryGruppi, EditGruppo->text().trimmed()); });
    // The filters are read when the query opens, not when this is set up. The group is the current
    // row of the groups grid, so QueryGruppi has to be opened first.
    collega(GridPrestaz, QueryPrestaz, kSituazionePrestazioni, QStringLiteral("PRESTAZ"), [this] {
        PreparaQueryPrestazioniGrafica(*QueryPrestaz, professionista_,
                                       EditCodice->text().trimmed(),
                                       EditDescrizione->text().trimmed(), GruppoCorrente());
    });
    // The services are closed at once, so those of the previous group do not stay beside the new
    // group's code; the timer opens the right ones after the pause.
    Collega(QueryGruppi, &core::TDataSet::CorrenteCambiata, this, [this] {
        if (QueryPrestaz)
            QueryPrestaz->Chiudi();
        EditGRPrest->setText(GruppoCorrente());
        TimerGRPrest->start();
    });
    Collega(QueryPrestaz, &core::TDataSet::CorrenteCambiata, this,
            &TRPrestazForm::MostraPrestazione);
    // The preview listens to the rows as well as to the current row, so it is refreshed also when
    // the list changes without a move.
    Collega(QueryPrestaz, &core::TDataSet::RigheCambiate, this, &TRPrestazForm::MostraPrestazione);
    // Runs the first search with the filters still blank, so the user finds the grids already
    // filled.
    ButtonAttivaSelClick();
}

void TRPrestazForm::done(int r)
{
    // The flag lets the layouts be saved once, even if done() is reached again. A grid without a
    // source is skipped, as happens when there was no connection.
    if (!chiuso_) {
        chiuso_ = true;
        for (core::TQorGrid* g : {GridGruppi, GridPrestaz})
            if (g->SorgenteDati())
                g->SalvaAspetto();
    }
    TConGuardia<QDialog>::done(r);
}

TRPrestazForm::~TRPrestazForm()
{
    // The queries close after the timer is gone: their last moves reach nobody.
    for (QObject* q : {static_cast<QObject*>(QueryGruppi), static_cast<QObject*>(QueryPrestaz)})
        if (q)
            QObject::disconnect(q, nullptr, this, nullptr);
    // Each grid is detached while its query still exists: Qt deletes the dialog's children only
    // after this body, and the grid must not keep a source that is about to go.
    if (QueryGruppi)
        GridGruppi->Scollega();
    if (QueryPrestaz)
        GridPrestaz->Scollega();
}

// Empty when there is no query, when it is closed or when no group matches. The callers therefore
// need no test of their own, and the services are then prepared with an empty group.
QString TRPrestazForm::GruppoCorrente() const
{
    if (!QueryGruppi || !QueryGruppi->Aperto() || QueryGruppi->RigaCorrente() < 0)
        return {};
    return QueryGruppi->Valore(QStringLiteral("CODICEGRUPPO")).toString().trimmed();
}

void TRPrestazForm::ButtonAttivaSelClick()
{
    if (!QueryGruppi)
        return;
    QueryGruppi->Chiudi();
    // Opening runs the BeforeOpen hook, which rewrites the statement from the group field. This is
    // why the query is closed and opened again instead of being refreshed.
    QueryGruppi->Apri();
    EditGRPrest->setText(GruppoCorrente());
    // Opening the groups may have moved the current row and started the timer. Stopping it and
    // opening the services now avoids the same query being run a second time 200 ms later.
    TimerGRPrest->stop();
    ApriPrestazioni();
}

void TRPrestazForm::ApriPrestazioni()
{
    TimerGRPrest->stop();
    if (!QueryPrestaz)
        return;
    // Closing saves the layout and opening rebuilds the statement with the present code,
    // description and group, so both hooks take part in every new search.
    QueryPrestaz->Chiudi();
    // The services of the current group.
    QueryPrestaz->Apri();
    // Called directly as well, so the fields and the symbol are cleared when the search finds
    // nothing.
    MostraPrestazione();
}

void TRPrestazForm::ButtonAnnullaSelClick()
{
    for (QLineEdit* e : {EditCodice, EditDescrizione, EditGruppo})
        e->clear();
    // Clearing the fields does not search by itself, so the search is run again, now without
    // filters.
    ButtonAttivaSelClick();
}

QString TRPrestazForm::CodiceScelto() const
{
    // The current row counts as the choice, even if the user never clicked it. The query is not
    // closed by done(), so the code can still be read after exec() returns, as long as the dialog
    // exists.
    if (!QueryPrestaz || !QueryPrestaz->Aperto() || QueryPrestaz->RigaCorrente() < 0)
        return {};
    return QueryPrestaz->Valore(QStringLiteral("CODICEPRESTAZIONE")).toString().trimmed();
}

void TRPrestazForm::MostraPrestazione()
{
    const bool riga = QueryPrestaz && QueryPrestaz->Aperto() && QueryPrestaz->RigaCorrente() >= 0;
    // Without a current row every value is empty, so the same lines below either fill the preview
    // or blank it, and no stale service is left on view.
    const auto valore = [&](const char* c) {
        return riga ? QueryPrestaz->Valore(QLatin1String(c)).toString().trimmed() : QString();
    };
    EditCodice2->setText(valore("CODICEPRESTAZIONE"));
    EditDescrizione2->setText(valore("DESCRIZIONE1"));
    QImage anteprima(ImageSimbolo->size(), QImage::Format_RGB32);
    core::DisegnaAnteprimaSimboli(anteprima, valore("SIMBOLO"), 44, 25);
    ImageSimbolo->setPixmap(QPixmap::fromImage(anteprima));
}

void TRPrestazForm::ButtonRitornaClick()
{
    // The dialog is accepted only with a code in hand, so a caller that sees Accepted does not
    // replace its field with an empty text.
    if (!CodiceScelto().isEmpty()) {
        accept();
        return;
    }
    ui::prompts().warning(QStringLiteral("Nessuna prestazione selezionata"));
}

void TRPrestazForm::keyPressEvent(QKeyEvent* e)
{
    // Enter in a search field would otherwise reach QDialog, which presses its default button.
    // Here it starts the search and goes no further; Key_Enter is the one on the numeric keypad.
    // Elsewhere the keys keep the dialog's usual meaning, Esc included.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (EditCodice->hasFocus() || EditDescrizione->hasFocus() || EditGruppo->hasFocus())) {
        ButtonAttivaSelClick();
        return;
    }
    TConGuardia<QDialog>::keyPressEvent(e);
}

} // namespace documents
