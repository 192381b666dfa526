/*
 * Turns a query's answer into a print: the grid is described as a table, the options dialog
 * collects the choices, and the print class writes a list project, fills a print job and runs it.
 * The advanced report hands over one row with all its fields for each record, while the two simple
 * reports first lay the answer out as text pages and hand over their lines. The filling goes
 * through one routine that checks the project file, asks for the print options, shows progress and
 * reports failures. The generated projects with no name of their own share one file, so two pieces
 * of state, Preparato and TipoUltimaStampa, record whether that file still matches the last
 * choices. Every choice that is written into the advanced project must therefore clear Preparato
 * when it changes.
 */
#include "query/stampa/stampa_query.h"

#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/print/st_qor_stampa.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "core/ui/campo_testo.h"
#include "core/ui/info_elab_form.h"
#include "core/ui/widget_nominati.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "query/modello/definizione.h"
#include "query/motore/motore_query.h"
#include "query/stampa/opzioni_stampa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace query {

namespace {

// The position in this array is the radio button's id and the number saved as TipoStampa, so
// reordering the texts would change what stored settings select.
const QString kTipi[3] = {QStringLiteral("Avanzato personalizzabile (tecn. Combit (R))"),
                          QStringLiteral("Semplice personalizzabile (tecn. Combit (R))"),
                          QStringLiteral("Semplice/Veloce (tecn. Cristal Report (TM))")};
constexpr int kTesto = 32000; // the longest text value a print hands over

// Packs the colour with red in the lowest byte, then green, then blue: red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023.
CarattereStampa Carattere(const QFont& f, const QColor& colore)
{
    CarattereStampa c;
    c.colore = static_cast<quint32>(colore.red()) | static_cast<quint32>(colore.green()) << 8 |
               static_cast<quint32>(colore.blue()) << 16;
    c.nome = f.family();
    // Qt returns -1 as the point size of a font set in pixels; such a font is printed at 10
    // points.
    c.punti = f.pointSize() > 0 ? f.pointSize() : 10;
    c.grassetto = f.bold();
    c.corsivo = f.italic();
    c.sottolineato = f.underline();
    c.barrato = f.strikeOut();
    return c;
}

// A value as the print library reads it: numbers in plain decimal text, the rest as shown.
QString TestoPerStampa(const TabellaStampa& t, int riga, int campo)
{
    const CampoStampa& c = t.campi.at(campo);
    if (TipoNumerico(c.tipo)) {
        const QVariant v = t.valore(riga, campo);
        // A null number becomes empty text, so it can be told from a real zero.
        if (!v.isValid() || v.isNull())
            return QString();
        // QString::number ignores the locale and always writes a point, with no thousands
        // separators: 1234.5 in a field with 2 decimals gives "1234.50". Float fields get 6
        // decimals whatever their own count, and a negative count is taken as 0.
        return QString::number(v.toDouble(), 'f',
                               c.tipo == TipoFloat ? 6 : std::max(0, c.decimali));
    }
    return t.testo(riga, campo);
}

// The text pages' lines are 136 characters: the simple project's font is made small enough
// for them to fit its portrait list whole.
CarattereStampa CarattereNellaRiga(CarattereStampa c, TGenTabStForm& pagine)
{
    // The size depends on the text really printed, so every line of the pages is gathered, from
    // the column that also fills Descrizione in StampaTesto. The font comes in by value, and the
    // caller's own copy keeps its size.
    QStringList righe;
    localtables::Table& t = pagine.TabRigheT();
    for (int k = 0; k < t.recordCount(); ++k)
        righe << t.record(k).value(3).toString();
    c.punti = PuntiNellaRiga(c, righe);
    return c;
}

// The progress of a print while its rows are handed over, when the user asked for it; the
// window's "Annulla" stops the print before anything reaches the print library.
class AvanzamentoStampa
{
public:
    // An empty text means no window: Passo and Concludi then answer true at once, and callers need
    // no separate path for a print without progress.
    AvanzamentoStampa(QWidget* padre, const QString& testo)
    {
        if (testo.isEmpty())
            return;
        finestra_ = std::make_unique<core::TInfoElabForm>(padre);
        finestra_->setObjectName(QStringLiteral("AvanzamentoStampaQuery"));
        finestra_->Label1->setText(QStringLiteral("Stampa in corso..."));
        finestra_->Label2->setText(testo);
        finestra_->show();
        fermata_ = !core::PompaEventi(finestra_.get());
    }

    // False when the user stopped the print, or the window's close waits for it. The window is
    // brought up to date only when its percentage moves.
    bool Passo(int fatti, int totale)
    {
        if (!finestra_)
            return true;
        // The product is computed as a double, so a large row count cannot overflow an int. With
        // 300 rows, row 1 rounds to 0 and row 2 to 1, so the window is touched about a hundred
        // times however many rows there are. A total of zero counts as 0 percent.
        const int percento =
            totale > 0 ? static_cast<int>(std::lround(fatti * 100.0 / totale)) : 0;
        // Events are pumped only here, when the percentage moves, so "Annulla" is noticed at the
        // next change and not at the next row. Once fermata_ is set nothing is pumped again and
        // every later step answers false.
        if (!fermata_ && percento != finestra_->BarraProgresso->value()) {
            finestra_->BarraProgresso->setValue(percento);
            fermata_ = !core::PompaEventi(finestra_.get());
        }
        return !Fermata();
    }

    bool Fermata() const { return fermata_ || (finestra_ && finestra_->Annullato); }

    // The rows handed over: what came while the last step ran (its window's close, the
    // program's end, "Annulla") is heard before the print leaves for the print library. False
    // when the print stops.
    bool Concludi()
    {
        if (finestra_ && !Fermata())
            fermata_ = !core::PompaEventi(finestra_.get());
        return !Fermata();
    }

private:
    std::unique_ptr<core::TInfoElabForm> finestra_;
    bool fermata_ = false;
};

} // namespace

// --- the options dialog ----------------------------------------------------------------------

TTitStForm::TTitStForm(QWidget* owner, QString& Titolo, bool& NumeraPagine, const QString& Sezione,
                       QString& Note, const QString& impostazioni, const QString& cartellaReport)
    : core::TConGuardia<QDialog>(owner), titolo_(Titolo), numera_(NumeraPagine), note_(Note),
      sezione_(Sezione), impostazioni_(impostazioni), cartellaReport_(cartellaReport)
{
    setObjectName(QStringLiteral("TitStForm"));
    setWindowTitle(QStringLiteral("Opzioni di stampa"));
    setFont(QFont(QStringLiteral("Tahoma"), -1));
    EditTitolo = new core::TCampoTesto(this);
    EditTitolo->setObjectName(QStringLiteral("EditTitolo"));
    EditNote = new core::TCampoTesto(this);
    EditNote->setObjectName(QStringLiteral("EditNote"));
    EditRighe = new core::TCampoTesto(this);
    EditRighe->setObjectName(QStringLiteral("EditRighe"));
    LabelRighe = new QLabel(QStringLiteral("Numero righe per pagina:"), this);
    EditNomeReport = new core::TCampoTesto(this);
    EditNomeReport->setObjectName(QStringLiteral("EditNomeReport"));
    RadioGroup1 = new QButtonGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* tipi = new QVBoxLayout;
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(kTipi[k], this);
        r->setObjectName(QStringLiteral("RadioTipo%1").arg(k));
        RadioGroup1->addButton(r, k);
        tipi->addWidget(r);
    }
    PannelloOrientamento = new QWidget(this);
    RadioGroup2 = new QButtonGroup(this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto* orient = new QHBoxLayout(PannelloOrientamento);
    orient->setContentsMargins(0, 0, 0, 0);
    const QString orientamenti[2] = {QStringLiteral("Stampa Verticale"),
                                     QStringLiteral("Stampa Orizzontale")};
    for (int k = 0; k < 2; ++k) {
        auto* r = new QRadioButton(orientamenti[k], PannelloOrientamento);
        r->setObjectName(QStringLiteral("RadioOrientamento%1").arg(k));
        RadioGroup2->addButton(r, k);
        orient->addWidget(r);
    }
    CheckNumeraPagine = new QCheckBox(QStringLiteral("Numera pagine"), this);
    CheckNumeraPagine->setObjectName(QStringLiteral("CheckNumeraPagine"));
    // Numbering starts from the caller's value and is not read from the settings file, unlike the
    // memo choice, the report type and the orientation below.
    CheckNumeraPagine->setChecked(NumeraPagine);
    CheckStampaMemoEstesi = new QCheckBox(QStringLiteral("Stampa campi memo estesi"), this);
    CheckStampaMemoEstesi->setObjectName(QStringLiteral("CheckStampaMemoEstesi"));
    const core::TPulsanti pulsante(this, core::Invio::DelDialogo);
    ButtonSfoglia = pulsante(QStringLiteral("Sfoglia"), QStringLiteral("ButtonSfoglia"));
    ButtonFont = pulsante(QStringLiteral("Font"), QStringLiteral("ButtonFont"));
    ButtonEditReport =
        pulsante(QStringLiteral("Edita report"), QStringLiteral("ButtonEditReport"));
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = pulsante(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Seleziona le opzioni di stampa:"), this), 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Titolo:"), this), 1, 0);
    g->addWidget(EditTitolo, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Note def.:"), this), 2, 0);
    g->addWidget(EditNote, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo report:"), this), 3, 0);
    g->addLayout(tipi, 3, 1, 1, 2);
    auto* scelte = new QHBoxLayout;
    scelte->addWidget(CheckNumeraPagine);
    scelte->addWidget(CheckStampaMemoEstesi);
    scelte->addStretch();
    g->addLayout(scelte, 4, 1, 1, 2);
    g->addWidget(PannelloOrientamento, 5, 1, 1, 2);
    g->addWidget(LabelRighe, 6, 0);
    g->addWidget(EditRighe, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("Nome file report:"), this), 7, 0);
    g->addWidget(EditNomeReport, 7, 1);
    g->addWidget(ButtonSfoglia, 7, 2);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : {ButtonFont, ButtonEditReport})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);
    g->addLayout(pulsanti, 8, 0, 1, 3);
    resize(632, 337);

    EditTitolo->setText(Titolo);
    const ini::IniFile f(impostazioni_);
    EditRighe->setText(
        f.readString(sezione_, QStringLiteral("RigheStampaQuery"), QStringLiteral("50")));
    const QString nome = f.readString(sezione_, QStringLiteral("ReportQuery"));
    EditNote->setText(f.readString(sezione_, QStringLiteral("NoteStampaDefault")));
    MemoEstesi = f.readString(sezione_, QStringLiteral("StampaMemoEstesi"), QStringLiteral("No"));
    CheckStampaMemoEstesi->setChecked(MemoEstesi == u"Si");
    // A number out of range in the settings file is brought to the nearest valid id, for example 7
    // to 2, so that button() below finds a button and never returns null.
    const int tipo = std::clamp(f.readInteger(sezione_, QStringLiteral("TipoStampa"), 0), 0, 2);
    const int orientamento =
        std::clamp(f.readInteger(sezione_, QStringLiteral("OrientamentoStampa"), 0), 0, 1);
    RadioGroup1->button(tipo)->setChecked(true);
    RadioGroup2->button(orientamento)->setChecked(true);
    // These must be set before ApplicaTipo, which copies FontBase and ColoreBase into the current
    // font and colour for the advanced type. The Arial 10 set here lasts only when the stored type
    // is 2.
    FontDialog1 = QFont(QStringLiteral("Arial"), 10);
    FontBase = QFont(QStringLiteral("Arial"), 8);
    ColoreFont1 = ColoreBase = palette().color(QPalette::WindowText);
    // setChecked does not emit idClicked, so the stored type has to be applied by hand the first
    // time.
    ApplicaTipo();
    // Set after ApplicaTipo, which clears the name or puts "TEXT" in its place; the other way
    // round the saved name would be lost each time the dialog opens.
    EditNomeReport->setText(nome);

    core::Collega(RadioGroup1, &QButtonGroup::idClicked, this, [this](int) { ApplicaTipo(); });
    core::Collega(ButtonSfoglia, &QPushButton::clicked, this, &TTitStForm::ButtonSfogliaClick);
    core::Collega(ButtonOk, &QPushButton::clicked, this, &TTitStForm::ButtonOkClick);
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] {
        Esito = 2;
        reject();
    });
    EditTitolo->setFocus();
}

void TTitStForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::centerOnScreen(this);
    EditTitolo->setFocus();
}

// checkedId is -1 when no button is checked; that reads as 0, the advanced report.
int TTitStForm::TipoReport() const
{
    return std::max(0, RadioGroup1->checkedId());
}

int TTitStForm::Orientamento() const
{
    return std::max(0, RadioGroup2->checkedId());
}

// Brings the controls, the report name and the font in line with the chosen type. It runs on each
// click of a type button, even the one already checked, so a font picked with "Font" or a name
// typed before that click is replaced for types 0 and 1.
void TTitStForm::ApplicaTipo()
{
    const int tipo = TipoReport();
    const bool testo = tipo != 0;
    EditRighe->setVisible(testo);
    LabelRighe->setVisible(testo);
    if (tipo == 0) {
        ButtonFont->show();
        ButtonEditReport->show();
        EditNomeReport->clear();
        // Goes back to the base font, which ButtonStampaClick may have replaced with the one
        // chosen for the answer.
        FontDialog1 = FontBase;
        ColoreFont1 = ColoreBase;
        PannelloOrientamento->show();
    } else {
        ButtonFont->hide();
        ButtonEditReport->hide();
        PannelloOrientamento->hide();
    }
    if (tipo == 1) {
        EditNomeReport->clear();
        // The branch above has just hidden this button for both simple types; type 1 shows it
        // again because its project uses the chosen font.
        ButtonFont->show();
        // The text pages line up their columns by counting characters, which holds only in a
        // fixed-pitch font.
        FontDialog1 = QFont(QStringLiteral("Courier New"), 8);
        ColoreFont1 = palette().color(QPalette::WindowText);
    } else if (tipo == 2) {
        EditNomeReport->setText(QStringLiteral("TEXT"));
    }
}

void TTitStForm::ButtonSfogliaClick()
{
    const QString filtro =
        TipoReport() == 2 ? QStringLiteral("File report Crystal Report (*.rpt);;Tutti i file (*)")
                          : QStringLiteral("File report List & Label (*.lst);;Tutti i file (*)");
    const QString scelto = ui::prompts().openFile(QString(), cartellaReport_, filtro);
    if (scelto.isEmpty())
        return;
    // Only a project directly in the report folder: the print looks for it there by name.
    const QString cartella = QDir(cartellaReport_).absolutePath();
    // The file's own folder must be the report folder itself, so a file in a subfolder is refused
    // too. Case is ignored in the comparison.
    if (QFileInfo(scelto).absoluteDir().absolutePath().compare(cartella, Qt::CaseInsensitive) !=
        0) {
        ui::prompts().information(
            QStringLiteral("Attenzione: Sono ammessi report presenti nella directory ") +
            QDir::toNativeSeparators(cartella + u'/'));
        return;
    }
    // Only the last extension is dropped, so "vendite.nord.lst" gives "vendite.nord", and
    // FileReport puts ".lst" back when it builds the path.
    EditNomeReport->setText(QFileInfo(scelto).completeBaseName());
}

// Saves the choices for the next print and passes the edited title, note and numbering on. Cancel
// does neither.
void TTitStForm::ButtonOkClick()
{
    MemoEstesi = CheckStampaMemoEstesi->isChecked() ? QStringLiteral("Si") : QStringLiteral("No");
    ini::IniFile f(impostazioni_);
    // The && chain stops at the first write that fails, so the values before it may already be
    // saved. The user is told, but the dialog is still accepted and the print goes on with the
    // choices made.
    const bool scritto =
        f.writeString(sezione_, QStringLiteral("RigheStampaQuery"), EditRighe->text()) &&
        f.writeString(sezione_, QStringLiteral("ReportQuery"), EditNomeReport->text()) &&
        f.writeString(sezione_, QStringLiteral("NoteStampaDefault"), EditNote->text()) &&
        f.writeString(sezione_, QStringLiteral("StampaMemoEstesi"), MemoEstesi) &&
        f.writeInteger(sezione_, QStringLiteral("TipoStampa"), TipoReport()) &&
        f.writeInteger(sezione_, QStringLiteral("OrientamentoStampa"), Orientamento());
    if (!scritto)
        core::AvvisaImpostazioniNonSalvate(impostazioni_);
    note_ = EditNote->text();
    numera_ = CheckNumeraPagine->isChecked();
    titolo_ = EditTitolo->text();
    Esito = 1;
    accept();
}

// --- the printed table ------------------------------------------------------------------------

std::optional<TabellaStampa> TabellaDaGriglia(const QTableView& griglia, core::TDataSet& ds,
                                              const TCodiciRaggruppa& codici, bool unRecord)
{
    // The whole answer has to be read before the row count is taken below; if it cannot be, the
    // caller gets no table at all.
    if (!core::LeggiRispostaIntera(ds, griglia.window()))
        return std::nullopt;
    TabellaStampa t;
    t.unRecord = unRecord;
    // Kept at 1 or more because the column widths are divided by it.
    const double carattere = std::max(1, griglia.fontMetrics().averageCharWidth());
    for (int c = 0; c < ds.NumeroCampi(); ++c) {
        const core::TCampo& f = ds.Campo(c);
        CampoStampa s;
        s.nome = f.Nome;
        s.nomeReport = NomeReportCampo(f.Nome, c + 1);
        s.tipo = CodiceTipo(f.Tipo);
        // Hidden columns stay in the list with this flag cleared, so a field's position here is
        // always its column number in the data set, which valore and testo rely on.
        s.visibile = !griglia.isColumnHidden(c);
        // The width the grid shows, in characters.
        s.larghezza =
            std::max(1, static_cast<int>((griglia.columnWidth(c) - 12) / carattere + 0.5));
        // In the one-record layout the second column is held between 45 and 100 characters,
        // however narrow or wide the grid shows it.
        if (unRecord && c == 1)
            s.larghezza = std::clamp(s.larghezza, 45, 100);
        s.decimali = std::max(0, f.Decimali);
        // Grouping and total codes exist only for the first kCampi columns; later ones, and all
        // those of a one-record print, keep the defaults of CampoStampa.
        if (!unRecord && c < TCodiciRaggruppa::kCampi) {
            s.tipoRaggruppamento = codici.TipoRaggruppamento(c);
            s.totaleAllaFine = codici.ControlloSuTotali(c);
        }
        t.campi << s;
    }
    const QHeaderView* h = griglia.horizontalHeader();
    // Goes through the columns from left to right as the user has arranged them and stores the
    // field number found at each place: with the third field dragged to the front, the list starts
    // 2, 0, 1.
    for (int v = 0; v < ds.NumeroCampi(); ++v)
        t.colonneGriglia << h->logicalIndex(v);
    t.righe = ds.NumeroRighe();
    // Both functions keep a reference to the data set and read it when called, so the data set
    // must outlive the table and every print made from it.
    t.valore = [&ds](int r, int c) { return ds.ValoreIn(r, c); };
    t.testo = [&ds](int r, int c) { return core::TestoValore(ds.ValoreIn(r, c), ds.Campo(c)); };
    return t;
}

// --- the print --------------------------------------------------------------------------------

TStampaQuery::TStampaQuery(QWidget* finestra, QString ditta, QString bin, QString lavoro)
    : finestra_(finestra), ditta_(std::move(ditta)), bin_(std::move(bin)),
      lavoro_(std::move(lavoro))
{
}

// An empty name stands for QorTemp.lst, the file generated projects go to. The advanced and the
// type 1 report both use it, so each one overwrites the other's.
QString TStampaQuery::FileReport(const QString& nome) const
{
    return QDir(QDir(bin_).filePath(QStringLiteral("Report")))
        .filePath((nome.isEmpty() ? QStringLiteral("QorTemp") : nome) + QStringLiteral(".lst"));
}

// Writes the project from the font, colour, numbering and memo choice held in the members, so
// these must be up to date before the call.
void TStampaQuery::ScriviAvanzato(const TabellaStampa& t, const QString& file, bool orizzontale)
{
    OpzioniProgetto o;
    o.campi = t.campi;
    o.colonneGriglia = t.colonneGriglia;
    o.carattere = Carattere(FontStampa, ColoreStampa);
    o.orizzontale = orizzontale;
    o.numeraPagine = NumeraPagine;
    o.memoEstesi = StampaMemoEstesi;
    o.unRecord = t.unRecord;
    ScriviProgettoLst(file, RigheLstAvanzato(o));
    // From here QorTemp.lst can be used as it stands, with any changes saved from the designer,
    // until something clears the flag.
    Preparato = true;
    TipoUltimaStampa = 0;
    if (const QString avviso = AvvisoCampiFuoriPagina(o); !avviso.isEmpty())
        ui::prompts().information(avviso);
}

// Runs one job from start to end and returns true only if it was carried out. Action 3 prints and
// 4 opens the designer; the options and the progress window come only with action 3. The job is
// filled before it runs, and a stop at any stage returns false without a message, while a failure
// is explained to the user first.
bool TStampaQuery::Esegui(const QString& file, const QString& titolo, const Riempi& riempi,
                          int azione, bool opzioni, const QString& avanzamento)
{
    if (!QFileInfo::exists(file)) {
        ui::prompts().warning(QStringLiteral("Attenzione: file ") +
                              QDir::toNativeSeparators(file) +
                              QStringLiteral(" non trovato, impossibile continuare"));
        return false;
    }
    // The print's own options before anything is prepared: cancelled, nothing is printed.
    const bool chiedi = azione == 3 && opzioni;
    // This also settles Avanzamento, which the lines below read, so it has to come before the job
    // is set up.
    if (chiedi && !OpzioniPrimaDellaStampa(finestra_, Avanzamento))
        return false;
    core::TStQorStampa lavoro;
    lavoro.Parametri.Report = file;
    lavoro.Parametri.MostraProgressBar = chiedi && Avanzamento;
    lavoro.Parametri.Modalita = 1;
    lavoro.Parametri.DirectoryTemp = QDir::tempPath();
    lavoro.Parametri.TitoloStampa = titolo;
    lavoro.Azione = static_cast<uint8_t>(azione);
    // One progress window for the whole print: the fill, then the job's write, step through
    // it, and it stands until the print returns.
    AvanzamentoStampa progresso(finestra_, chiedi && Avanzamento ? avanzamento : QString());
    const Passo passo = [&progresso](int fatti, int totale) {
        return progresso.Passo(fatti, totale);
    };
    // A fill that returns false was stopped by the user. Concludi then catches an "Annulla"
    // pressed after the last change of percentage.
    if (!riempi(lavoro, passo) || !progresso.Concludi())
        return false;
    try {
        // Stopped while the job was written: no file, nothing printed.
        if (!lavoro.Esegui(passo))
            return false;
    } catch (const core::ErroreProgettoStampa& e) {
        // The project does not suit what the query hands over.
        core::RegistraDettaglioTecnico(e.messaggio());
        ui::prompts().warning(
            QStringLiteral("Attenzione: il file ") + QDir::toNativeSeparators(file) +
            QStringLiteral(" non è un report valido per questa query") +
            (FinestraLocale
                 ? QString()
                 : QStringLiteral("\r\nSugg.: controllare i campi con totali alla fine.")));
        return false;
    } catch (const core::ErroreUtente& e) {
        // The job too large, the file not written, the print failed: the user reads why.
        ui::prompts().warning(e.messaggio());
        return false;
    }
    return true;
}

// Declares the fields first and adds the rows afterwards, since each row looks up its data by the
// declared names. With disegno set it hands over samples for the designer in place of the whole
// answer. Returns false only when a step reports a stop.
bool TStampaQuery::DefinisciReportAvanzato(const TabellaStampa& t, core::TStQorStampa& s,
                                           bool disegno, const Passo& passo)
{
    using namespace core;
    s.Variabili.AggiungiTipoDato(QStringLiteral("NumeraPagine"), ftString, 2);
    s.Variabili.AggiungiTipoDato(QStringLiteral("Titolo"), ftString, kTesto);
    s.Variabili.AggiungiTipoDato(QStringLiteral("Note"), ftString, kTesto);
    // A text-page project knows only Descrizione, so one sample line is enough and the query's own
    // fields are left out.
    const bool riga = TipoUltimaStampa == 1;
    if (riga) {
        // Laid out for the text pages: one line of text stands for the record.
        s.Campi.AggiungiTipoDato(QStringLiteral("Descrizione"), ftString, kTesto);
    } else {
        for (const CampoStampa& c : t.campi)
            s.Campi.AggiungiTipoDato(c.nomeReport, ftString, kTesto);
        s.Campi.AggiungiTipoDato(QStringLiteral("TipoRiga"), ftString, 10);
    }
    // One visible field with a total at the end is enough to turn totals on for the whole list. A
    // one-record print has none.
    bool totaliAllaFine = false;
    if (!t.unRecord)
        for (const CampoStampa& c : t.campi)
            totaliAllaFine = totaliAllaFine || (c.visibile && c.totaleAllaFine);
    // The designer gets a sample of every total it may place, flag or not.
    QList<int> totalizzati;
    // The field number is also the index into Totali, so the search stops before 256; later fields
    // are printed without a total.
    for (int c = 0; !riga && c < t.campi.size() && c < 256; ++c)
        if ((totaliAllaFine || disegno) && CampoTotalizzabile(t.campi[c])) {
            totalizzati << c;
            s.Campi.AggiungiTipoDato(QStringLiteral("Totale.") + t.campi[c].nomeReport, ftString,
                                     40);
        }
    TStQorTestata* testata = s.AggiungiTestata();
    testata->Variabili.CercaDato(QStringLiteral("NumeraPagine"))
        ->ImpostaTesto(NumeraPagine ? QStringLiteral("Si") : QStringLiteral("No"));
    testata->Variabili.CercaDato(QStringLiteral("Titolo"))->ImpostaTesto(Titolo);
    testata->Variabili.CercaDato(QStringLiteral("Note"))->ImpostaTesto(Note);
    if (riga) {
        testata->Righe.AggiungiRiga()
            ->CercaDato(QStringLiteral("Descrizione"))
            ->ImpostaTesto(QStringLiteral("Riga di prova"));
        return true;
    }
    // The totals are kept in a member, so they are cleared here or a second print would add to the
    // first.
    Totali.fill(0);
    auto totale = [&](int c) {
        return QString::number(static_cast<double>(Totali[c]) / 1e6, 'f', 6);
    };
    // The designer is shown one record: the first.
    const int righe = disegno ? std::min(t.righe, 1) : t.righe;
    for (int r = 0; r < righe; ++r) {
        // The step function may be empty, as when the designer is opened; the rows are then added
        // without progress and cannot be stopped.
        if (passo && !passo(r + 1, righe))
            return false;
        TStQorRiga* dettaglio = testata->Righe.AggiungiRiga();
        for (int c = 0; c < t.campi.size(); ++c)
            dettaglio->CercaDato(t.campi[c].nomeReport)->ImpostaTesto(TestoPerStampa(t, r, c));
        dettaglio->CercaDato(QStringLiteral("TipoRiga"))->ImpostaTesto(QStringLiteral("DETTAGLI"));
        for (const int c : totalizzati) {
            const QString nome = QStringLiteral("Totale.") + t.campi[c].nomeReport;
            if (disegno) {
                dettaglio->CercaDato(nome)->ImpostaTesto(TestoPerStampa(t, r, c));
                continue;
            }
            const double v = t.valore(r, c).toDouble();
            // Totals are added up in millionths, each value rounded first, so small binary errors
            // do not pile up: ten times 0.1 is 10 * 100000 = 1000000, printed as "1.000000".
            // Infinite and not-a-number values add nothing, and a null value counts as 0.
            Totali[c] += std::isfinite(v) ? std::llround(v * 1e6) : 0;
            // Every detail row carries the total so far: values 10.25 and 5 give "10.250000" and
            // then "15.250000".
            dettaglio->CercaDato(nome)->ImpostaTesto(totale(c));
        }
    }
    // The closing row repeats the final totals and leaves the ordinary fields unset; TipoRiga lets
    // the project tell it from the detail rows. An answer with no rows still gets it, with totals
    // of zero.
    if (totaliAllaFine && !disegno) {
        TStQorRiga* totali = testata->Righe.AggiungiRiga();
        totali->CercaDato(QStringLiteral("TipoRiga"))->ImpostaTesto(QStringLiteral("TOTALI"));
        for (const int c : totalizzati)
            totali->CercaDato(QStringLiteral("Totale.") + t.campi[c].nomeReport)
                ->ImpostaTesto(totale(c));
    }
    return true;
}

void TStampaQuery::StampaAvanzata(const TabellaStampa& t, const QString& file)
{
    Esegui(
        file, Titolo,
        [&](core::TStQorStampa& s, const Passo& passo) {
            return DefinisciReportAvanzato(t, s, false, passo);
        },
        3, true, QStringLiteral("Preparazione alla stampa in corso..."));
    // Cleared whether or not the print succeeded, so the next advanced print without a report name
    // writes its project again.
    Preparato = false;
}

// Prints pages already laid out: each page becomes a header record and its lines become the rows
// below it. With opzioni false the print starts without the options and without a progress window.
void TStampaQuery::StampaTesto(TGenTabStForm& pagine, const QString& file,
                               const QString& titoloAnteprima, bool opzioni)
{
    Esegui(
        file, titoloAnteprima,
        [&](core::TStQorStampa& s, const Passo& passo) {
            using namespace core;
            s.Variabili.AggiungiTipoDato(QStringLiteral("NumeroPagina"), ftInteger, 0);
            s.Campi.AggiungiTipoDato(QStringLiteral("NumeroPagina"), ftInteger, 0);
            s.Campi.AggiungiTipoDato(QStringLiteral("NumeroRiga"), ftInteger, 0);
            s.Campi.AggiungiTipoDato(QStringLiteral("TipoRiga"), ftInteger, 0);
            s.Campi.AggiungiTipoDato(QStringLiteral("Descrizione"), ftString,
                                     TGenTabStForm::kLarghezzaRiga);
            localtables::Table& righe = pagine.TabRigheT();
            localtables::Table& testate = pagine.TabTestatT();
            int k = 0;
            for (int p = 0; p < testate.recordCount(); ++p) {
                const int numero = testate.record(p).value(0).toInt();
                TStQorTestata* testata = s.AggiungiTestata();
                testata->Variabili.CercaDato(QStringLiteral("NumeroPagina"))
                    ->ImpostaIntero(numero);
                // RIGHET is kept in page and line order.
                for (; k < righe.recordCount() && righe.record(k).value(0).toInt() == numero;
                     ++k) {
                    // Progress counts lines over the whole print, not pages.
                    if (passo && !passo(k + 1, righe.recordCount()))
                        return false;
                    const localtables::Record& r = righe.record(k);
                    TStQorRiga* riga = testata->Righe.AggiungiRiga();
                    riga->CercaDato(QStringLiteral("NumeroPagina"))->ImpostaIntero(numero);
                    riga->CercaDato(QStringLiteral("NumeroRiga"))
                        ->ImpostaIntero(r.value(1).toInt());
                    riga->CercaDato(QStringLiteral("Descrizione"))
                        ->ImpostaTesto(r.value(3).toString());
                }
            }
            return true;
        },
        3, opzioni, QStringLiteral("Stampa in corso..."));
}

// Opens a report in the designer. A named report is opened as it is, and Esegui warns if its file
// does not exist; with no name the generated project is used and written first if needed.
void TStampaQuery::EditaReport(const TabellaStampa& t, const QString& nome, bool orizzontale)
{
    QString file = FileReport(nome);
    if (nome.isEmpty()) {
        // After a text print QorTemp.lst may hold the one-line layout, so the advanced project
        // must be written again.
        if (TipoUltimaStampa != 0)
            Preparato = false;
        // A project that is still valid is not rewritten, or changes made in an earlier visit to
        // the designer would be lost.
        if (!Preparato)
            ScriviAvanzato(t, file, orizzontale);
        Preparato = true;
    }
    // The designer is offered the print's variables and fields, with a sample of each.
    Esegui(
        file, QStringLiteral("Design Lists"),
        [&](core::TStQorStampa& s, const Passo&) { return DefinisciReportAvanzato(t, s, true); },
        4);
}

// Asks for the options and runs the chosen kind of print. Designer visits happen while the dialog
// is open; the print itself starts only after OK.
void TStampaQuery::ButtonStampaClick(const TabellaStampa& tabella, const QString& nomeTabella,
                                     const QFont* fontRisposta)
{
    if (!FinestraLocale && (bin_.isEmpty() || bin_ == u"C:\\WINDOWS"))
        bin_ = QDir::currentPath() + u'/';
    Titolo = QStringLiteral("Ditta: ") + ditta_ + QStringLiteral(" Tabella: ") + nomeTabella +
             QStringLiteral("  Data: ") + core::TestoData(QDate::currentDate());
    Note.clear();
    NumeraPagine = true;
    // ditta_ is passed as the settings section, so each ditta keeps its own print choices.
    TTitStForm d(finestra_, Titolo, NumeraPagine, ditta_, Note, FileImpostazioni,
                 QDir(bin_).filePath(QStringLiteral("Report")));
    if (finestra_ && !FinestraLocale)
        d.setFont(finestra_->font());
    // Memo fields, numbering, orientation, font and colour are all written into the advanced
    // project, so a click on any of them makes the prepared one out of date.
    auto annulla = [this] { Preparato = false; };
    core::Collega(d.CheckStampaMemoEstesi, &QCheckBox::clicked, &d, annulla);
    core::Collega(d.CheckNumeraPagine, &QCheckBox::clicked, &d, annulla);
    core::Collega(d.RadioGroup2, &QButtonGroup::idClicked, &d, [annulla](int) { annulla(); });
    // Leaving the font choice unconfirmed keeps the prepared project.
    core::Collega(d.ButtonFont, &QPushButton::clicked, &d, [&d, annulla] {
        if (ScegliFontStampa(&d, d.FontDialog1, d.ColoreFont1))
            annulla();
    });
    // The designer opens before exec() returns, so the dialog's current choices are copied to the
    // members here; ScriviAvanzato and the fill read them from there.
    core::Collega(d.ButtonEditReport, &QPushButton::clicked, &d, [&] {
        StampaMemoEstesi = d.CheckStampaMemoEstesi->isChecked();
        NumeraPagine = d.CheckNumeraPagine->isChecked();
        FontStampa = d.FontDialog1;
        ColoreStampa = d.ColoreFont1;
        EditaReport(tabella, d.EditNomeReport->text(), d.Orientamento() == 1);
    });
    // A font the user chose for the answer is the advanced print's font too.
    if (fontRisposta) {
        // The dialog was built with Arial as its base. Replacing the base keeps this font when the
        // user changes type and comes back, and the current font is replaced only if the advanced
        // type is already selected.
        d.FontBase = *fontRisposta;
        if (d.TipoReport() == 0)
            d.FontDialog1 = *fontRisposta;
    }
    FontStampa = d.FontDialog1;
    ColoreStampa = d.ColoreFont1;
    d.exec();
    FontStampa = d.FontDialog1;
    ColoreStampa = d.ColoreFont1;
    // This runs after Cancel too: the type left selected is remembered, and a different one makes
    // the prepared project unusable.
    if (d.TipoReport() != TipoUltimaStampa) {
        TipoUltimaStampa = d.TipoReport();
        Preparato = false;
    }
    NumeraPagine = d.CheckNumeraPagine->isChecked();
    StampaMemoEstesi = d.CheckStampaMemoEstesi->isChecked();
    if (d.Esito != 1)
        return;
    const QString nome = d.EditNomeReport->text().trimmed();
    const int tipo = d.TipoReport();
    if (tipo == 1 || tipo == 2) {
        TabellaTesto testo;
        // A column is at least as wide as its heading: a field 5 wide named "Descrizione" gets 11
        // characters. Hidden fields are passed on with their flag, so the numbering still fits
        // valore and testo.
        for (const CampoStampa& c : tabella.campi)
            testo.colonne << ColonnaTesto{c.nome,
                                          c.tipo,
                                          c.visibile,
                                          std::max<int>(c.larghezza, c.nome.size()),
                                          c.tipoRaggruppamento,
                                          c.totaleAllaFine};
        testo.righe = tabella.righe;
        testo.valore = tabella.valore;
        testo.testo = tabella.testo;
        const int righePerPagina = RighePerPaginaDa(d.EditRighe->text());
        QStringList tagliati;
        std::unique_ptr<TGenTabStForm> pagine;
        // The pages are built in tables under lavoro_; if that fails the reason is shown and
        // nothing is printed.
        try {
            pagine = CostruisciPagineTesto(testo, lavoro_, righePerPagina, NumeraPagine,
                                           d.MemoEstesi == u"Si", Titolo, Note, Totali, tagliati);
        } catch (const localtables::Error& e) {
            ui::prompts().warning(e.message());
            return;
        }
        // Both notices only inform: the print goes on with the columns or memo texts cut short.
        if (const QStringList fuori = ColonneFuoriRiga(testo.colonne); !fuori.isEmpty())
            ui::prompts().information(
                QStringLiteral("Le colonne seguenti non entrano nella riga di 136 caratteri e "
                               "sono tagliate o non stampate: ") +
                fuori.join(QStringLiteral(", ")) + u'.');
        if (!tagliati.isEmpty())
            ui::prompts().information(
                QStringLiteral("I campi memo seguenti sono più lunghi di 5.000 caratteri e sono "
                               "stampati solo in parte: ") +
                tagliati.join(QStringLiteral(", ")) + u'.');
        if (tipo == 1) {
            QString file = FileReport(nome);
            if (nome.isEmpty()) {
                // Written at every unnamed print, since the font size depends on the lines of
                // these very pages. A named project is used as it is, with its own font.
                ScriviProgettoLst(file, RigheLstStandard(CarattereNellaRiga(
                                            Carattere(FontStampa, ColoreStampa), *pagine)));
                // QorTemp.lst now holds the text layout, and type 1 recorded here is what makes a
                // later advanced print or designer visit write it again.
                Preparato = true;
                TipoUltimaStampa = 1;
            }
            StampaTesto(*pagine, file, Titolo, true);
        } else {
            // The fast text print: the same pages through the built-in text-page project.
            const QString cartella = QDir(bin_).filePath(QStringLiteral("report"));
            // The folder and its project are deleted when this block ends, so StampaTesto must
            // finish with the file before then.
            QTemporaryDir temporanea;
            if (!QFileInfo(cartella).isDir() && !QFileInfo(FileReport(QString())).dir().exists()) {
                ui::prompts().warning(
                    QStringLiteral("ATTENZIONE: directory bin errata o CRW non inizializzato"));
                return;
            }
            // The project is always generated here, in fixed Courier New and black, so the report
            // name and the font chosen in the dialog play no part.
            const QString file = temporanea.filePath(QStringLiteral("TEXT.lst"));
            ScriviProgettoLst(
                file, RigheLstStandard(CarattereNellaRiga(
                          Carattere(QFont(QStringLiteral("Courier New"), 8), QColor(Qt::black)),
                          *pagine)));
            StampaTesto(*pagine, file, QStringLiteral("STAMPA QUERY"), false);
        }
        return;
    }
    // The advanced list.
    const QString file = FileReport(nome);
    // With no name the prepared project is used if it is still valid, which is how changes made in
    // the designer reach the print.
    if (nome.isEmpty()) {
        if (!Preparato)
            ScriviAvanzato(tabella, file, d.Orientamento() == 1);
    } else if (!QFileInfo::exists(file)) {
        if (!ui::prompts().yesNo(
                QStringLiteral("Report di tipo LST non trovato. Stampo con tracciati standard?")))
            return;
        // The standard layout goes to QorTemp.lst even if a prepared project is there, replacing
        // it; the name the user gave is not used to create a file.
        const QString temporaneo = FileReport(QString());
        ScriviAvanzato(tabella, temporaneo, d.Orientamento() == 1);
        StampaAvanzata(tabella, temporaneo);
        return;
    }
    StampaAvanzata(tabella, file);
}

} // namespace query
