/*
 * Takes a period, an accounting line and a tolerance from the user, and from them starts the
 * sector-study computation, prints its stored result or empties its tables. The computation and
 * the list both pass through LeggiPeriodo, which turns the typed text into a TPeriodoStudi or
 * stops with a warning; the reset needs no period. Each action creates its own TDatiStudiSettore
 * on the stack, so no result is kept in the form between clicks. The two long actions share one
 * progress panel and work inside the click handler, which is why they repaint it directly. The
 * list reads what an earlier computation stored, so a period must be computed before it can be
 * printed.
 */
#include "services/studi/studi_set_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/errori/guardia.h"
#include "core/print/st_qor_stampa.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"
#include "platform/db/error.h"
#include "platform/ui/prompts.h"
#include "services/componenti.h"
#include "services/stampa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace core;

namespace services {

namespace {

// Gives a whole percentage rounded to the nearest unit, halves upwards: 1 of 3 is 33, 1 of 200 is
// 0.5 and becomes 1. The product starts from 100.0, so the division is not an integer one. With n
// at zero or below the answer is 0 instead of a division by zero.
int Percentuale(int k, int n)
{
    return n > 0 ? static_cast<int>(std::lround(100.0 * k / n)) : 0;
}

} // namespace

// Flattens the list into print rows: TipoRiga 0 carries a share, TipoRiga 1 is a separator put in
// where the fee note changes. The change is found by comparing with the row before, so the rows of
// one fee note must stand together, as the order by date, number and group guarantees. Two rows of
// note A followed by one of note B give the types 0, 0, 1, 0; no separator follows the last note.
void CompilaStampaDettagliSettore(TStQorStampa& s, const QString& dataInizio,
                                  const QString& dataFine,
                                  const QVector<TRigaDettaglioSettore>& righe,
                                  const std::function<void(int k)>& avanzamento)
{
    // The constants, the field definitions and the heading are set up even for an empty list, so
    // the job keeps the same structure with no rows in it.
    s.Costanti.AggiungiTesto(QStringLiteral("DataInizio"), 10, dataInizio);
    s.Costanti.AggiungiTesto(QStringLiteral("DataFine"), 10, dataFine);
    // These names are the keys that CercaDato uses on the rows below: a field renamed here must be
    // renamed there too.
    s.Campi.AggiungiTipoDato(QStringLiteral("TipoRiga"), ftInteger, 0);
    s.Campi.AggiungiTipoDato(QStringLiteral("DataDocumento"), ftDate, 0);
    s.Campi.AggiungiTipoDato(QStringLiteral("NumeroDocumento"), ftString, 12);
    s.Campi.AggiungiTipoDato(QStringLiteral("CodiceGruppoSett"), ftInteger, 0);
    s.Campi.AggiungiTipoDato(QStringLiteral("DescrGruppoSett"), ftString, 32);
    s.Campi.AggiungiTipoDato(QStringLiteral("ValoreGruppoNelDoc"), ftFloat, 0);
    TStQorTestata* t = s.AggiungiTestata();
    if (righe.isEmpty())
        return;
    // Starting from the first row's own date and number keeps a separator from appearing above the
    // first fee note.
    QDate data = righe.first().Data;
    QString numero = righe.first().Numero;
    int k = 0;
    for (const TRigaDettaglioSettore& r : righe) {
        if (avanzamento)
            avanzamento(++k);
        // Date and number are compared together because numbers restart every year: number 1 of
        // two different years would otherwise run on as one fee note.
        if (r.Data != data || r.Numero != numero) {
            data = r.Data;
            numero = r.Numero;
            // A separator gets its type and nothing else; its date, number, group and value are
            // not set here.
            t->Righe.AggiungiRiga()->CercaDato(QStringLiteral("TipoRiga"))->ImpostaIntero(1);
        }
        TStQorRiga* riga = t->Righe.AggiungiRiga();
        riga->CercaDato(QStringLiteral("TipoRiga"))->ImpostaIntero(0);
        riga->CercaDato(QStringLiteral("DataDocumento"))->ImpostaData(r.Data);
        riga->CercaDato(QStringLiteral("NumeroDocumento"))->ImpostaTesto(r.Numero);
        riga->CercaDato(QStringLiteral("CodiceGruppoSett"))->ImpostaIntero(r.Gruppo);
        riga->CercaDato(QStringLiteral("DescrGruppoSett"))->ImpostaTesto(r.Descrizione);
        // The list holds cents and the print field is a decimal amount: 12345 becomes 123.45.
        riga->CercaDato(QStringLiteral("ValoreGruppoNelDoc"))
            ->ImpostaDecimale(static_cast<double>(r.Valore) / 100.0);
    }
}

// The order matters: RiempiLinee writes into ComboLinea, which exists only after Costruisci.
TStudiSetForm::TStudiSetForm(QWidget* owner, TCellaDataModule* c) : TFinestraModulo(owner, c, 20)
{
    setWindowTitle(Didascalia(QStringLiteral("Studi settore")));
    Costruisci();
    RiempiLinee();
    Inizializzazione();
}

// Creates the widgets first, then arranges them, then connects the signals, since the layouts and
// connections use the member pointers set at the top.
void TStudiSetForm::Costruisci()
{
    ButtonDataIniziale =
        PulsanteRapido(this, "ButtonDataIniziale", QStringLiteral("Data iniziale"));
    EditDataIniziale = Componente<TEditData>(this, "EditDataIniziale");
    ButtonDataFinale = PulsanteRapido(this, "ButtonDataFinale", QStringLiteral("Data finale"));
    EditDataFinale = Componente<TEditData>(this, "EditDataFinale");
    ButtonLinea = PulsanteRapido(this, "ButtonLinea", QStringLiteral("Linea"));
    ComboLinea = Componente<QComboBox>(this, "ComboLinea");
    ComboLinea->setEditable(false);
    ComboLinea->setMinimumWidth(120);
    ButtonTolleranza = PulsanteRapido(this, "ButtonTolleranza", QStringLiteral("Val. tolleranza"));
    EditTolleranza = core::Campo(QStringLiteral("EditTolleranza"), this);
    ButtonHelpTolleranza = PulsanteRapido(this, "ButtonHelpTolleranza", QStringLiteral("?"), 0);
    for (QLineEdit* e : {static_cast<QLineEdit*>(EditDataIniziale),
                         static_cast<QLineEdit*>(EditDataFinale), EditTolleranza})
        e->setMaximumWidth(110);

    ButtonRiversaFatture =
        PulsanteRapido(this, "ButtonRiversaFatture",
                       QStringLiteral("&Riversa Fatture in archivio Studi Settore"));
    ButtonElencaFatt = PulsanteRapido(this, "ButtonElencaFatt",
                                      QStringLiteral("&Elenca Fatture con dettagli Settori"));
    CheckEditaReport = Componente<QCheckBox>(this, "CheckEditaReport");
    CheckEditaReport->setText(QStringLiteral("Edita report"));
    ButtonAzzera = PulsanteRapido(this, "ButtonAzzera",
                                  QStringLiteral("A&zzera tutti gli archivi per ripetere tutti i "
                                                 "calcoli"));
    ButtonAzzera->setStyleSheet(QStringLiteral("color: teal;"));
    ButtonChiudi = PulsanteRapido(this, "ButtonChiudi", QStringLiteral("Ch&iudi"));

    PanelElab = Componente<QFrame>(this, "PanelElab");
    PanelElab->setFrameShape(QFrame::StyledPanel);
    LabelElab = Componente<QLabel>(PanelElab, "LabelElab");
    ProgressElab = Componente<QProgressBar>(PanelElab, "ProgressElab");
    // The range matches what Percentuale returns, so its result goes to the bar unchanged.
    ProgressElab->setRange(0, 100);
    ProgressElab->setValue(0);
    ProgressElab->setTextVisible(false);
    auto* pannello = new QVBoxLayout(PanelElab);
    pannello->addWidget(LabelElab);
    pannello->addWidget(ProgressElab);
    // Hidden until MostraPannello opens it for a long action.
    PanelElab->hide();

    auto* campi = new QGridLayout;
    campi->addWidget(ButtonDataIniziale, 0, 0);
    campi->addWidget(EditDataIniziale, 0, 1);
    campi->addWidget(ButtonDataFinale, 1, 0);
    campi->addWidget(EditDataFinale, 1, 1);
    campi->addWidget(ButtonLinea, 2, 0);
    campi->addWidget(ComboLinea, 2, 1);
    campi->addWidget(ButtonTolleranza, 3, 0);
    campi->addWidget(EditTolleranza, 3, 1);
    campi->addWidget(ButtonHelpTolleranza, 3, 2);
    campi->setColumnStretch(3, 1);

    auto* stampa = new QHBoxLayout;
    stampa->addWidget(ButtonElencaFatt);
    stampa->addWidget(CheckEditaReport);
    stampa->addStretch();

    auto* chiudi = new QHBoxLayout;
    chiudi->addStretch();
    chiudi->addWidget(ButtonChiudi);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addSpacing(8);
    layout->addWidget(ButtonRiversaFatture, 0, Qt::AlignLeft);
    layout->addLayout(stampa);
    layout->addWidget(ButtonAzzera, 0, Qt::AlignLeft);
    layout->addStretch();
    layout->addWidget(PanelElab);
    layout->addLayout(chiudi);
    resize(560, 340);

    // The buttons beside the fields act as clickable labels: they move the focus to their field
    // and change no value.
    Collega(ButtonDataIniziale, &QToolButton::clicked, this,
            [this] { EditDataIniziale->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonDataFinale, &QToolButton::clicked, this,
            [this] { EditDataFinale->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonLinea, &QToolButton::clicked, this,
            [this] { ComboLinea->setFocus(Qt::OtherFocusReason); });
    Collega(ButtonTolleranza, &QToolButton::clicked, this,
            [this] { EditTolleranza->setFocus(Qt::OtherFocusReason); });
    // textEdited is emitted for the user's edits and not for setText, so the handler can rewrite
    // the text without calling itself again.
    Collega(EditTolleranza, &QLineEdit::textEdited, this, &TStudiSetForm::EditTolleranzaKeyPress);
    Collega(ButtonHelpTolleranza, &QToolButton::clicked, this,
            &TStudiSetForm::ButtonHelpTolleranzaClick);
    Collega(ButtonRiversaFatture, &QToolButton::clicked, this,
            &TStudiSetForm::ButtonRiversaFattureClick);
    Collega(ButtonElencaFatt, &QToolButton::clicked, this, &TStudiSetForm::ButtonElencaFattClick);
    Collega(ButtonAzzera, &QToolButton::clicked, this, &TStudiSetForm::ButtonAzzeraClick);
    Collega(ButtonChiudi, &QToolButton::clicked, this, [this] { close(); });
}

// Fills the combo with the accounting lines and selects the configured one. When the accounting
// archive is not connected, or reading it fails, the user is told and the form still opens; with
// no line selected, LeggiPeriodo then refuses both the computation and the list.
void TStudiSetForm::RiempiLinee()
{
    TDataModuleVelmo* dm = DataModule();
    TTabXForm* ctx = Contesto();
    if (!dm || !ctx)
        return;
    if (!dm->CheckCollegamentoContabilita()) {
        ui::prompts().warning(QStringLiteral("Collegamento con la contabilità non attivo"));
        return;
    }
    try {
        ComboLinea->addItems(dm->LineeFattureContabilita());
        // findText returns -1 when the configured line is not among those loaded. That leaves the
        // combo without a selection, so the user has to choose a line instead of working on a
        // wrong one.
        ComboLinea->setCurrentIndex(ComboLinea->findText(
            ctx->ValoreTabX(QStringLiteral("LineaFTBrelonaFB")), Qt::MatchExactly));
    } catch (const db::Error& e) {
        ui::prompts().error(core::TestoErroreArchivio(e));
    }
}

void TStudiSetForm::ButtonHelpTolleranzaClick()
{
    ui::prompts().information(
        QStringLiteral("Il valore di tolleranza è un importo netto, che verrà utilizzato nei "
                       "calcoli per impedire che escano messaggi del tipo\n"
                       "ERRORE GRAVE ... IL TOTALE DELLA FATTURA SUPERA IL VALORE "
                       "DELL´ESEGUITO...\n"
                       "nei casi in cui le differenze dei totali sono valori molto piccoli, "
                       "tipicamente pari al valore del bollo.\n"
                       "Le differenze tollerate saranno appunto pari al valore di tolleranza "
                       "impostato."));
}

// Turns a typed or pasted point into the decimal comma: "12.50" becomes "12,50". Text without a
// point is left alone, so ordinary typing does not touch the cursor.
void TStudiSetForm::EditTolleranzaKeyPress()
{
    const QString testo = EditTolleranza->text();
    if (!testo.contains(QLatin1Char('.')))
        return;
    // setText moves the cursor to the end, so the position is saved and put back. It stays valid
    // because one character replaces one character and the length does not change.
    const int cursore = EditTolleranza->cursorPosition();
    EditTolleranza->setText(QString(testo).replace(QLatin1Char('.'), QLatin1Char(',')));
    EditTolleranza->setCursorPosition(cursore);
}

// Checks the input in steps and stops at the first problem with one warning, so a false result
// needs no further message from the caller. Callers must use `periodo` only on true: a bad
// tolerance is found after the dates and line have been written into it.
bool TStudiSetForm::LeggiPeriodo(TPeriodoStudi& periodo, bool conTolleranza)
{
    ui::Prompts& p = ui::prompts();
    const QString inizio = EditDataIniziale->text().trimmed();
    const QString fine = EditDataFinale->text().trimmed();
    if (inizio.isEmpty() || fine.isEmpty()) {
        p.warning(QStringLiteral("E' necessario specificare un range date"));
        return false;
    }
    if (ComboLinea->currentIndex() < 0 || ComboLinea->currentText().isEmpty()) {
        p.warning(QStringLiteral("E' necessario specificare una linea"));
        return false;
    }
    const DataLetta di = LeggiData(inizio);
    if (!di.ok()) {
        p.warning(QStringLiteral("E' necessario specificare una data inizio valida"));
        return false;
    }
    const DataLetta df = LeggiData(fine);
    if (!df.ok()) {
        p.warning(QStringLiteral("E' necessario specificare una fine inizio valida"));
        return false;
    }
    // Equal dates pass, giving a period of a single day.
    if (di.data > df.data) {
        p.warning(QStringLiteral("La data fine non può essere precedente alla data inizio"));
        return false;
    }
    periodo.Inizio = di.data;
    periodo.Fine = df.data;
    periodo.Linea = ComboLinea->currentText();
    periodo.Tolleranza = 0;
    // An empty tolerance counts as zero, and the list passes false because it does not use one, so
    // a bad value left in that field cannot block the print. Negative amounts are excluded by the
    // rule set here; a value read as 1.5 is stored as 150 cents.
    if (conTolleranza && !EditTolleranza->text().trimmed().isEmpty()) {
        TRegoleNumero regole;
        regole.Negativo = false;
        const TNumeroDigitato t = LeggiNumeroDigitato(EditTolleranza->text(), regole);
        if (!t.Valido) {
            p.warning(QStringLiteral("Specificare un valore tolleranza valido"));
            return false;
        }
        periodo.Tolleranza = Centesimi(static_cast<long double>(t.Valore));
    }
    return true;
}

// Uses repaint instead of update because the caller goes on working in the same handler: a paint
// request left to the event loop would wait until the work is over.
void TStudiSetForm::MostraPannello(const QString& testo)
{
    LabelElab->setText(testo);
    ProgressElab->setValue(0);
    PanelElab->show();
    PanelElab->repaint();
}

// Can be called on a panel that is already hidden, which happens when a handler hides it early and
// its closing guard does so again.
void TStudiSetForm::NascondiPannello()
{
    LabelElab->clear();
    ProgressElab->setValue(0);
    PanelElab->hide();
}

void TStudiSetForm::ButtonRiversaFattureClick()
{
    TTabXForm* ctx = Contesto();
    TPeriodoStudi periodo;
    if (!ctx || !LeggiPeriodo(periodo, true))
        return;
    if (!ui::prompts().yesNo(QStringLiteral(
            "Procedere al riversamento delle fatture presenti nel periodo indicato?")))
        return;
    MostraPannello(QString());
    // Hides the panel on each way out of the handler, including an early return or an exception
    // from the run.
    struct Chiusura
    {
        TStudiSetForm* f;
        ~Chiusura() { f->NascondiPannello(); }
    } chiusura{this};

    TDatiStudiSettore dati(*ctx);
    // The panel follows the run without slowing it: redrawn when the bar moves, or every
    // tenth of a second for the label.
    QElapsedTimer orologio;
    orologio.start();
    // Percentuale gives no negative value for the counts of a run, so -1 makes the first call
    // draw.
    int ultima = -1;
    // The callback holds references to local variables. This works because `dati` is local too and
    // calls it during Elabora, while they still exist.
    dati.Avanzamento = [&](int k, int n, const TFatturaStudi& f) {
        const int percentuale = Percentuale(k, n);
        // With 1000 fee notes, the first draws 0%, notes 2 to 4 round to 0 as well and are skipped
        // unless a tenth of a second has passed, and note 5 rounds to 1 and draws. The last fee
        // note is drawn in any case, so the bar ends full.
        if (percentuale == ultima && orologio.elapsed() < 100 && k != n)
            return;
        ultima = percentuale;
        orologio.restart();
        ProgressElab->setValue(percentuale);
        // Both texts go into one arg call, which replaces the markers in a single pass, so a
        // percent sign inside the number is not taken for a marker.
        LabelElab->setText(QStringLiteral("Fattura in elaborazione: N° %1 del %2")
                               .arg(f.Numero, TestoData(f.Data)));
        PanelElab->repaint();
    };
    // Elabora has already shown its own messages, so a stopped run ends here without another one.
    if (!dati.Elabora(periodo))
        return;
    // The guard would act only when the handler returns, after the message below has been closed;
    // hiding the panel here keeps it from staying behind that message.
    NascondiPannello();
    QString testo = QStringLiteral("Elaborazione completata");
    // A run can reach its end and still have left fee notes out, so the final message gives their
    // count and the patients concerned.
    if (dati.FattureSaltate > 0) {
        // A QSet has no fixed order, so the codes are sorted to keep the message stable. They are
        // compared as text: "10" comes before "9".
        QStringList pazienti(dati.PazientiSaltati.begin(), dati.PazientiSaltati.end());
        pazienti.sort();
        testo += QStringLiteral("\nFatture non elaborate per le discrepanze in G_STUDIGR "
                                "lasciate invariate: %1 (pazienti cod. %2).")
                     .arg(dati.FattureSaltate)
                     .arg(pazienti.join(QStringLiteral(", ")));
    }
    ui::prompts().information(testo);
}

// Reads the stored shares before asking for confirmation, so an empty period ends with a warning
// and the user is not asked to print nothing.
void TStudiSetForm::ButtonElencaFattClick()
{
    TTabXForm* ctx = Contesto();
    TPeriodoStudi periodo;
    if (!ctx || !LeggiPeriodo(periodo, false))
        return;
    struct Chiusura
    {
        TStudiSetForm* f;
        ~Chiusura() { f->NascondiPannello(); }
    } chiusura{this};
    TDatiStudiSettore dati(*ctx);
    const QVector<TRigaDettaglioSettore> righe =
        dati.DettagliSettore(periodo.Inizio, periodo.Fine, periodo.Linea);
    if (righe.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun dato consolidato nel periodo indicato"));
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Stampo Dettagli Settore del periodo indicato?")))
        return;
    MostraPannello(QStringLiteral("Preparazione dati di stampa"));

    TStQorStampa lavoro;
    ParametriStampa(lavoro.Parametri, *ctx, QStringLiteral("STDETSET.LST"),
                    QStringLiteral("Stampa dettagli Settore"));
    lavoro.Azione = CheckEditaReport->isChecked() ? 4 : 1;
    // Its window closed meanwhile (the program's end among them): nothing is printed.
    if (!core::PompaEventi())
        return;
    // The callback counts list rows and not the separators added between them, so the size of
    // `righe` is the right total and the last row gives 100%.
    const int n = static_cast<int>(righe.size());
    int ultima = -1;
    // The heading receives the dates as the user typed them, while the rows were selected with the
    // dates LeggiPeriodo read from that text.
    CompilaStampaDettagliSettore(lavoro, EditDataIniziale->text(), EditDataFinale->text(), righe,
                                 [&](int k) {
                                     const int percentuale = Percentuale(k, n);
                                     // The row count only grows, so the bar is repainted at most
                                     // 101 times, for 0 to 100, however long the list is.
                                     if (percentuale == ultima)
                                         return;
                                     ultima = percentuale;
                                     ProgressElab->setValue(percentuale);
                                     PanelElab->repaint();
                                 });
    // The bar is already full at this point; the label is repainted at once because EseguiStampa
    // follows in the same handler.
    LabelElab->setText(QStringLiteral("Caricamento dati di stampa"));
    LabelElab->repaint();
    EseguiStampa(lavoro, PrimaDiStampare);
}

// Empties the tables whatever period and line the form shows, hence the stronger question. Fee
// notes are spread according to the earlier ones of their cycle, so after a reset the computation
// has to start again from the first one issued.
void TStudiSetForm::ButtonAzzeraClick()
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return;
    if (!ui::prompts().yesNo(QStringLiteral("ATTENZIONE: AZZERAMENTO TOTALE\n\n"
                                            "Dopo questa operazione bisognerà rielaborare dalla "
                                            "prima fattura emessa.\n\nContinuare?"),
                             true))
        return;
    TDatiStudiSettore dati(*ctx);
    QString errore;
    // On failure the transaction leaves the tables as they were, so the user can simply try again;
    // the database's own text is added to the message.
    if (!dati.Azzera(errore)) {
        ui::prompts().error(QStringLiteral("Errore durante l'azzeramento:") + QLatin1Char('\n') +
                            errore);
        return;
    }
    ui::prompts().information(QStringLiteral("Azzeramento completato"));
}

} // namespace services
