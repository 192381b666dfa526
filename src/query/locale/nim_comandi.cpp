// The local query window's commands on its answer and on its definition: what the answer's
// shared commands (order and totals, sum, the grid's keys) ask of it, the chart, print (also
// print-and-close), the one-record rows, the font of the answer and the keys of the two grids. The
// dialogs, the chart and the print are the archive window's; they read the local answer through
// TDataSetRispostaLocale.

#include "query/locale/nim_query_form.h"

#include "core/errori/errore_utente.h"
#include "core/files/cartelle.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "core/ui/widget_nominati.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/prompts.h"
#include "query/esporta/esporta_form.h"
#include "query/finestre/comandi_definizione.h"
#include "query/finestre/comandi_risposta.h"
#include "query/finestre/dialoghi_campi.h"
#include "query/finestre/modello_definizione.h"
#include "query/grafici/grafico_form.h"
#include "query/locale/motore_locale.h"
#include "query/locale/nim_esporta.h"
#include "query/locale/risposta_locale.h"
#include "query/motore/motore_query.h"
#include "query/stampa/stampa_query.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace query {

namespace {

// Both memo kinds count alike: in the one-record rows their text is passed whole and the extended
// layout applies to them.
bool Memo(localtables::FieldType t)
{
    return t == localtables::FieldType::Memo || t == localtables::FieldType::FmtMemo;
}

} // namespace

// Builds the two command helpers first and the buttons after, because the click handlers and the
// event filters work through those helpers. The grids, the panels with their layouts, the
// definition and the engine's owner must already be in place. It is meant to run once per window:
// a second run would insert the buttons and hints again.
void TNimQueryForm::CostruisciComandi()
{
    FileImpostazioni = core::PercorsoIniMarvito(QCoreApplication::applicationFilePath());
    comandi_ = std::make_unique<TComandiDefinizione>(static_cast<TFinestraDefinizione&>(*this),
                                                     *this, *DBGrid1, *definizione_, ditta_);
    comandi_->CollegaPulsanti(ButtonSelezionaTutto, ButtonDeselezionaTutto, ButtonAggiungiT,
                              ButtonEliminaT, ButtonElabAvanzate);
    risposta_ =
        std::make_unique<TComandiRisposta>(static_cast<TFinestraRisposta&>(*this), *this, *DBGrid2,
                                           QList<QObject*>{DBGrid2, DBGridUnRecord}, ditta_);
    // The engine is looked up through motore_ at each call, so the callback keeps working when the
    // engine is replaced. Columns from kCampi on have no grouping code and answer 0, which means
    // no grouping.
    modelloRisposta_->TipoRaggruppamento = [this](int colonna) {
        return colonna < TCodiciRaggruppa::kCampi
                   ? motore_->CodiciRaggruppa.TipoRaggruppamento(colonna)
                   : 0;
    };

    // The answer's commands, between the font and "&Ritorna a Query".
    const core::TPulsanti pulsante(Panel3, core::Invio::Escluso);
    ButtonFont = pulsante(QStringLiteral("Carattere"), QStringLiteral("ButtonFont"));
    ButtonSomma = pulsante(QStringLiteral("So&mma"), QStringLiteral("ButtonSomma"));
    ButtonOrdina = pulsante(QStringLiteral("&Ord./Tot."), QStringLiteral("ButtonOrdina"));
    ButtonGrafico = pulsante(QStringLiteral("&Grafico"), QStringLiteral("ButtonGrafico"));
    ButtonStampa = pulsante(QStringLiteral("&Stampa"), QStringLiteral("ButtonStampa"));
    auto* barra = static_cast<QHBoxLayout*>(Panel3->layout());
    barra->insertWidget(0, ButtonFont);
    // The position is taken after ButtonFont went in at 0, since that insertion shifts
    // ButtonCappotta by one. With ButtonCappotta now at 1, the four buttons land at 2, 3, 4 and 5,
    // in the order of the list.
    int dopo = barra->indexOf(ButtonCappotta) + 1;
    for (QPushButton* b : {ButtonSomma, ButtonOrdina, ButtonGrafico, ButtonStampa})
        barra->insertWidget(dopo++, b);
    barra->setSpacing(4);
    // Must follow the creation of the buttons, as findChildren returns just those that exist at
    // this moment.
    StringiBarraRisposta(Panel3->findChildren<QPushButton*>(), ButtonFont);

    // The keys' hints: the definition's in the right column, the answer's under the grid.
    auto* destra = static_cast<QVBoxLayout*>(PanelDestro->layout());
    // `riga` grows with each label, so the hints stand under ButtonChiudi in the order Promemoria
    // gives them.
    int riga = destra->indexOf(ButtonChiudi) + 1;
    for (const QString& t : TComandiDefinizione::Promemoria())
        destra->insertWidget(riga++, new QLabel(t, PanelDestro));
    PanelBasso = TComandiRisposta::CreaPromemoria(*this);
    static_cast<QVBoxLayout*>(layout())->addWidget(PanelBasso);

    core::Collega(ButtonFont, &QPushButton::clicked, this, &TNimQueryForm::ButtonFontClick);
    core::Collega(ButtonSomma, &QPushButton::clicked, this, [this] { risposta_->Somma(); });
    core::Collega(ButtonOrdina, &QPushButton::clicked, this, [this] { risposta_->Ordina(); });
    core::Collega(ButtonGrafico, &QPushButton::clicked, this, &TNimQueryForm::ButtonGraficoClick);
    core::Collega(ButtonStampa, &QPushButton::clicked, this, &TNimQueryForm::ButtonStampaClick);
    // A column moved changes the look the print's project was written for.
    core::Collega(DBGrid2->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        // The print object is made at the first print, so before that there is nothing to mark.
        if (stampa_)
            stampa_->Preparato = false;
    });
    // Keys go to a view, but mouse events go to its viewport, so DBGrid1 needs both watched. This
    // comes last because FiltroEventi dereferences comandi_ and risposta_.
    for (QWidget* w : {static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(DBGrid2),
                       static_cast<QWidget*>(DBGridUnRecord), DBGrid1->viewport()})
        w->installEventFilter(this);
}

// Gives an opened data set over what the user sees: the one-record rows or the whole answer. The
// window owns it, and the reference holds until the next call for the same view, which destroys
// the old one; RiordinaRisposta also drops the one over the whole answer. Don't keep it across
// such calls.
core::TDataSet& TNimQueryForm::DataSetRisposta()
{
    // Made anew at every use: the engine may have been replaced, or have run again.
    if (unRecord_) {
        dsUnRecord_ = std::make_unique<TDataSetRispostaLocale>(unRecord_Righe_);
        dsUnRecord_->Apri();
        return *dsUnRecord_;
    }
    dsRisposta_ = std::make_unique<TDataSetRispostaLocale>(motore_->Risposta());
    dsRisposta_->Apri();
    return *dsRisposta_;
}

// --- the answer's commands ------------------------------------------------------------------

TCodiciRaggruppa& TNimQueryForm::CodiciRisposta()
{
    // The engine's own object is handed out by reference, so a change made through it shows in the
    // grid, the one-record rows, the print and the text export, which all read the same codes.
    return motore_->CodiciRaggruppa;
}

void TNimQueryForm::RiordinaRisposta()
{
    // Nothing to do when no order is asked and none is applied. With an empty list but an order
    // still applied it goes on, so that the engine gets the empty list too.
    const QStringList righe = motore_->RigheOrdinamento();
    if (righe.isEmpty() && !motore_->OrdinamentoApplicato)
        return;
    // The model and the data set read the answer in place, so both let go of it before the engine
    // rearranges the rows. The model is attached again only when Riordina has finished.
    modelloRisposta_->Imposta(nullptr);
    dsRisposta_.reset();
    motore_->Riordina(righe);
    modelloRisposta_->Imposta(&motore_->Risposta());
}

void TNimQueryForm::AspettoBaseRisposta()
{
    // Every column shown again at its first width.
    const int colonne = modelloRisposta_->columnCount();
    // Hidden columns report a width of 0, so they are shown before anything is measured.
    for (int c = 0; c < colonne; ++c)
        DBGrid2->setColumnHidden(c, false);
    DBGrid2->resizeColumnsToContents();
    // The fitted width is kept between 50 and 260 pixels: 30 becomes 50, 120 stays, and 400 from a
    // long text becomes 260.
    for (int c = 0; c < colonne; ++c)
        DBGrid2->setColumnWidth(c, qBound(50, DBGrid2->columnWidth(c), 260));
}

void TNimQueryForm::TornaAllaRisposta()
{
    // The click handler is called directly, which would bypass a disabled button, hence the test.
    if (ButtonRitornaQuery->isEnabled())
        ButtonRitornaQueryClick();
}

void TNimQueryForm::RispostaCambiata()
{
    // Only the mark is cleared: the print object stays and is used again at the next print.
    if (stampa_)
        stampa_->Preparato = false;
}

void TNimQueryForm::ButtonGraficoClick()
{
    // The chart is drawn from the whole answer. Past this test unRecord_ is false, so
    // DataSetRisposta cannot hand over the one-record rows.
    if (!VistaRisposta() || unRecord_)
        return;
    TGraficoForm f(this, ditta_, lavoro_, DataSetRisposta());
    f.exec();
}

void TNimQueryForm::ButtonFontClick()
{
    // The dialog starts from the grid's current font and writes the choice into `f`; on cancel
    // neither grid changes.
    QFont f = DBGrid2->font();
    if (!ui::prompts().chooseFont(f))
        return;
    DBGrid2->setFont(f);
    DBGridUnRecord->setFont(f);
    // From now on the print receives the grid's font; until a choice is made it gets a null
    // pointer instead.
    fontScelto_ = true;
    if (stampa_)
        stampa_->Preparato = false;
}

void TNimQueryForm::ButtonStampaClick()
{
    if (!VistaRisposta())
        return;
    core::TDataSet& ds = DataSetRisposta();
    // Grid and data set are picked by the same flag, so that column c means the same field in
    // both.
    QTableView& griglia = unRecord_ ? *DBGridUnRecord : *DBGrid2;
    std::optional<TabellaStampa> t =
        TabellaDaGriglia(griglia, ds, motore_->CodiciRaggruppa, unRecord_);
    // No table came out of the grid, so the print is not opened.
    if (!t)
        return;
    // Fixed decimals go to the print as text: they are neither numbers nor totals there.
    const auto& locale = static_cast<TDataSetRispostaLocale&>(ds);
    // The cast above holds because both branches of DataSetRisposta make a TDataSetRispostaLocale.
    // The loop relies on the print's fields having the same order as the data set's.
    for (int c = 0; c < t->campi.size(); ++c)
        if (locale.TipoLocale(c) == localtables::FieldType::BCD) {
            t->campi[c].tipo = TipoStringa;
            t->campi[c].totaleAllaFine = false;
        }
    // Made once and kept, so that Preparato lasts from one print to the next until a change of
    // font, columns or answer clears it.
    if (!stampa_) {
        stampa_ = std::make_unique<TStampaQuery>(this, ditta_, bin_, lavoro_);
        stampa_->FinestraLocale = true;
    }
    stampa_->FileImpostazioni = FileImpostazioni;
    const QFont f = griglia.font();
    // The font is passed as a pointer to a local, valid only for the length of this call.
    stampa_->ButtonStampaClick(*t, tabella_, fontScelto_ ? &f : nullptr);
}

// --- the one-record rows --------------------------------------------------------------------

void TNimQueryForm::RigheUnRecord(int riga)
{
    // Adds one name and value pair per row to unRecord_Righe_ without clearing it first, so the
    // caller must start from an empty list. `riga` must be an existing row of the answer.
    const localsql::Answer& r = motore_->Risposta();
    const bool estesi = ini::IniFile(FileImpostazioni)
                            .readString(ditta_, QStringLiteral("StampaMemoEstesi"),
                                        QStringLiteral("No")) == QLatin1String("Si");
    // A row may hold fewer cells than there are columns; a missing cell reads as a null value
    // instead of going past the end.
    const auto valore = [&](int c) {
        return c < r.rows[riga].size() ? r.rows[riga][c] : QVariant();
    };
    const auto testo = [&](int c) {
        const localsql::Column& col = r.columns[c];
        const QVariant v = valore(c);
        const int gruppo =
            c < TCodiciRaggruppa::kCampi ? motore_->CodiciRaggruppa.TipoRaggruppamento(c) : 0;
        // Grouping code 1 writes the amount with decimals, a higher one as a whole number. Nulls,
        // ungrouped numbers and columns of other types fall through to the plain text below.
        if (col.type == localtables::FieldType::Number && !v.isNull() && gruppo > 0)
            return gruppo == 1 ? core::FormattaImportoDecimali(v.toDouble())
                               : core::FormattaImportoIntero(v.toDouble());
        if (Memo(col.type))
            return v.toString();
        return TModelloRispostaLocale::Testo(v, col.type);
    };
    // The namespace must be spelled out, because this method has the same name and would hide the
    // shared function. Titles are cut to 27 characters, and the last callback marks memos as
    // extended only when the setting is "Si".
    for (const auto& [nome, dato] : query::RigheUnRecord(
             *DBGrid2, r.columns.size(), kLarghezzaDato,
             [&](int c) { return r.columns[c].name.left(27); }, testo,
             [&](int c) { return estesi && Memo(r.columns[c].type); }))
        unRecord_Righe_.rows.append({nome, dato});
}

// --- the grids' keys ------------------------------------------------------------------------

bool TNimQueryForm::FiltroEventi(QObject* o, QEvent* e)
{
    // The definition's keys are tried first; the answer's commands see the event only if those did
    // not take it, and the base class only if neither did.
    if (comandi_->Filtro(o, e) || risposta_->Filtro(o, e))
        return true;
    return TConGuardia<QDialog>::FiltroEventi(o, e);
}

int TNimQueryForm::TipoCampo(const QString& nome)
{
    // Asked against the definition as it stands now, so the type follows the user's latest edits.
    return motore_->DeterminaTipoCampo(nome, definizione_->Definizione()).Tipo;
}

// Any key other than F11 counts as F12, so callers must pass just these two.
void TNimQueryForm::TastoStorico(int tasto)
{
    // F11 and F12 press "Precedente" and "Successiva" as they are.
    (tasto == Qt::Key_F11 ? Precedente1 : Successiva1)->trigger();
}

// "&Esporta": the dialog, then the chosen road.
void TNimQueryForm::ButtonEsportaClick()
{
    const localsql::Answer& risposta = TabRispTmp();
    // The separator lives in a dynamic property of the window, so it is remembered between exports
    // while the window exists. Unset, it reads as an empty string, for which the dialog shows ";".
    QString separatore = property("SeparatoreEsportazione").toString();
    QString file = NomeFileEsportazioneLocale(Motore().TabellaPrincipale());
    TQEsportaForm d(core::PercorsoIniMarvito(QCoreApplication::applicationFilePath()), Ditta(),
                    CartellaLavoro(), separatore, file, this);
    d.exec();
    // Tipo is filled only by a successful OK, so it is empty both on Cancel and when the dialog is
    // closed; the remembered separator then stays as it was.
    if (d.Tipo.isEmpty())
        return;
    setProperty("SeparatoreEsportazione", separatore);
    QVector<int> visibili;
    // Indexes follow the answer's own order, so columns the user has moved are exported in their
    // original places. The text and the workbook use this list, while the tables take every
    // column.
    for (int c = 0; c < risposta.columns.size(); ++c)
        if (!DBGrid2->isColumnHidden(c))
            visibili << c;
    const QFileInfo f(file);
    if (d.Tipo == QLatin1String("Testo")) {
        TOpzioniTesto o;
        // at(0) needs at least one character, which ButtonOkClick ensures by putting ";" for an
        // empty field.
        o.Separatore = separatore.at(0);
        o.LunghezzaFissa = d.CheckLunghezzaFissa->isChecked();
        o.MemoEstesi = d.CheckMemoEstesi->isChecked();
        try {
            EsportaTestoLocale(risposta, visibili, &Motore().CodiciRaggruppa, file, o);
        } catch (const core::ErroreUtente& e) {
            ui::prompts().error(e.messaggio());
            return;
        }
        ui::prompts().information(QStringLiteral("EXPORT SU FILE TERMINATO !!!"));
    } else if (d.Tipo == QLatin1String("Paradox") || d.Tipo == QLatin1String("DBF")) {
        const bool dbf = d.Tipo == QLatin1String("DBF");
        try {
            // The folder comes from the chosen path, but the extension comes from the kind: a name
            // EXPORT.TXT exported as DBF becomes EXPORT.DBF.
            EsportaTabellaRisposta(risposta, f.absolutePath(),
                                   ConEstensioneTabella(f.fileName(), dbf ? QStringLiteral("DBF")
                                                                          : QStringLiteral("DB")));
        } catch (const localtables::Error& e) {
            ui::prompts().error(e.message());
            return;
        }
        ui::prompts().information(dbf ? QStringLiteral("EXPORT SU TABELLA IN FORMATO DBF "
                                                       "TERMINATO !!!")
                                      : QStringLiteral("EXPORT SU TABELLA IN FORMATO PARADOX "
                                                       "TERMINATO !!!"));
    } else if (ExportQuerySuFileExcel(risposta, visibili, file)) {
        // Only success is announced here, since the function shows its own error messages.
        ui::prompts().information(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
    }
}

} // namespace query
