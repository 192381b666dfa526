/*
 * Runs the dialog where the user chooses the format, the file and the options of an export, and
 * holds the choice for the caller to read after it closes. The constructor builds the widgets,
 * fills them from the company's section of the settings file and only then connects the signals.
 * From there RegoleTipo adapts names, visibility and buttons to the chosen kind, while the action
 * buttons run their checks and end in Conferma, which copies the fields into the public results,
 * saves the settings and accepts. The kind travels as a position from 0 to 7, shared by the radio
 * buttons, Tipi and the numeric tests. The free functions at the top hold layout and behaviour
 * that need only a dialog and its widgets.
 */
#include "query/esporta/esporta_form.h"

#include "core/errori/guardia.h"
#include "core/files/file_utils.h"
#include "core/files/soffice_convert_to.h"
#include "core/ui/widget_nominati.h"
#include "platform/ini/ini_file.h"
#include "platform/os/process.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace query {

namespace {

// Drops any folder and the last extension before adding the new one: "clienti.txt" with ".xlsx"
// gives "clienti.xlsx", while "a.b.xls" gives "a.b.xlsx". An empty name yields the extension
// alone.
QString ConEstensione(const QString& nome, const QString& estensione)
{
    const QFileInfo f(nome);
    return f.completeBaseName() + estensione;
}

} // namespace

// Arranges widgets the caller has already created; only the two labels are made here. Rows run
// from the name, folder and separator grid to the format box beside the options, then the optional
// `Sotto` layout, then the buttons, with a stretch pushing `Destra` to the right edge.
void DisponiEsportazione(QDialog& dialogo, const TDisposizioneEsportazione& parti)
{
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Nome del File"), &dialogo), 0, 0);
    g->addWidget(parti.NomeFile, 0, 1);
    g->addWidget(parti.SelezPercorso, 1, 0);
    g->addWidget(parti.Directory, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Simbolo di separazione campi"), &dialogo), 2, 0);
    g->addWidget(parti.Separatore, 2, 1, Qt::AlignLeft);
    auto* opzioni = new QVBoxLayout;
    for (QWidget* w : parti.Opzioni)
        opzioni->addWidget(w);
    opzioni->addStretch();
    auto* centro = new QHBoxLayout;
    centro->addWidget(parti.Formato);
    centro->addLayout(opzioni, 1);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* b : parti.Sinistra)
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    for (QPushButton* b : parti.Destra)
        pulsanti->addWidget(b);
    // Built on the dialog itself, this becomes its main layout, so the dialog must not have one
    // already.
    auto* l = new QVBoxLayout(&dialogo);
    l->addLayout(g);
    l->addLayout(centro);
    if (parti.Sotto)
        l->addLayout(parti.Sotto);
    l->addLayout(pulsanti);
}

// Swaps the separator between the usual one of each mode, ";" for free length and "|" for fixed
// length. Anything else the user typed, such as ",", is left alone in both directions.
void CollegaLunghezzaFissa(QDialog& dialogo, QCheckBox* lunghezzaFissa, QLineEdit* separatore)
{
    core::Collega(lunghezzaFissa, &QCheckBox::toggled, &dialogo, [separatore](bool fissa) {
        if (fissa && separatore->text() == QLatin1String(";"))
            separatore->setText(QStringLiteral("|"));
        else if (!fissa && separatore->text() == QLatin1String("|"))
            separatore->setText(QStringLiteral(";"));
    });
}

// Lets callers append a file name directly. Either slash counts as an ending, and an empty folder
// stays empty, since adding a slash would turn it into the root.
QString CartellaConBarra(QString cartella)
{
    if (!cartella.isEmpty() && !cartella.endsWith(QLatin1Char('/')) &&
        !cartella.endsWith(QLatin1Char('\\')))
        cartella += QLatin1Char('/');
    return cartella;
}

// Looks first for "localc" on the path, then for "soffice" in the LibreOffice folder. An empty
// answer means there is nothing to propose, and both callers test for it.
QString ProgrammaCalcProposto()
{
    const QString localc = os::executableOnPath(QStringLiteral("localc"));
    if (!localc.isEmpty())
        return localc;
    const QString cartella = core::PercorsoLibreOffice();
    return cartella.isEmpty() ? QString() : os::executableIn(cartella, QStringLiteral("soffice"));
}

// The names the caller receives in `Tipo`. Their order must match the radio buttons made in the
// constructor, because Conferma picks the name by the button's position and RegoleTipo tests those
// positions as numbers: inserting a kind in the middle shifts all of them.
const QStringList& TQIBEspForm::Tipi()
{
    static const QStringList t{
        QStringLiteral("Testo"),          QStringLiteral("IB"),
        QStringLiteral("Excel"),          QStringLiteral("ExcelX"),
        QStringLiteral("ExcelL"),         QStringLiteral("ExcelLTesto"),
        QStringLiteral("LibreOfficeXLS"), QStringLiteral("LibreOfficeXLSX")};
    return t;
}

TQIBEspForm::TQIBEspForm(const QString& impostazioni, const QString& ditta, int utente,
                         const QString& cartellaProgramma, const QString& separatore,
                         const QString& nomeFile, QWidget* parent)
    : core::TConGuardia<QDialog>(parent), impostazioni_(impostazioni), ditta_(ditta),
      programma_(cartellaProgramma), utente_(utente), nomeIniziale_(nomeFile)
{
    setObjectName(QStringLiteral("QIBEspForm"));
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + ditta);

    EditNomeFile = core::Campo(QStringLiteral("EditNomeFile"), this);
    EditNomeFile->setMaxLength(64);
    EditDirectory = core::Campo(QStringLiteral("EditDirectory"), this);
    const core::TPulsanti pulsante(this, core::Invio::Escluso);
    ButtonSelezPercorso =
        pulsante(QStringLiteral("&Selez.Percorso"), QStringLiteral("ButtonSelezPercorso"));
    EditSeparatore = core::Campo(QStringLiteral("EditSeparatore"), this);
    EditSeparatore->setMaxLength(1);
    EditSeparatore->setFixedWidth(40);
    RadioGroupFormato = new QGroupBox(QStringLiteral("Formato"), this);
    RadioGroupFormato->setObjectName(QStringLiteral("RadioGroupFormato"));
    auto* radio = new QVBoxLayout(RadioGroupFormato);
    for (const char* t :
         {"Formato Testo", "Tabella Interbase", "Excel", "Excel X", "Excel L", "Excel L testo",
          "LibreOffice Convert XLS", "LibreOffice Convert XLSX"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), RadioGroupFormato);
        // The size is read before the button is appended, so the object names run from
        // RadioFormato0 to RadioFormato7 and agree with the positions in the list.
        r->setObjectName(QStringLiteral("RadioFormato%1").arg(RadioFormato.size()));
        radio->addWidget(r);
        RadioFormato << r;
    }
    CheckLunghezzaFissa = core::Casella(QStringLiteral("Imposta i campi a lunghezza fissa"),
                                        QStringLiteral("CheckLunghezzaFissa"), this);
    CheckMemoEstesi = core::Casella(QStringLiteral("Esporta campi memo estesi"),
                                    QStringLiteral("CheckMemoEstesi"), this);
    CheckMemoRtf = core::Casella(QStringLiteral("Esporta memo RTF in chiaro"),
                                 QStringLiteral("CheckMemoRtf"), this);
    CheckNoIntestazioni = core::Casella(QStringLiteral("Non riportare le intestazioni colonne"),
                                        QStringLiteral("CheckNoIntestazioni"), this);
    CheckIntestazioniQualificate =
        core::Casella(QStringLiteral("Riporta intestazioni colonne con qualif. campi"),
                      QStringLiteral("CheckIntestazioniQualificate"), this);
    EditTag = core::Campo(QStringLiteral("EditTag"), this);
    ButtonEseguibileExcel =
        pulsante(QStringLiteral("&Eseguibile Excel"), QStringLiteral("ButtonEseguibileExcel"));
    EditEseguibileExcel = core::Campo(QStringLiteral("EditEseguibileExcel"), this);
    ButtonExcelPreimpostato =
        pulsante(QStringLiteral("Excel preimpostato"), QStringLiteral("ButtonExcelPreimpostato"));
    EditExcelPreimpostato = core::Campo(QStringLiteral("EditExcelPreimpostato"), this);
    ButtonEsportaSemplice =
        pulsante(QStringLiteral("Esporta semplice"), QStringLiteral("ButtonEsportaSemplice"));
    ButtonApriFoglio =
        pulsante(QStringLiteral("Apri foglio calcolo"), QStringLiteral("ButtonApriFoglio"));
    ButtonApriFoglioUnione = pulsante(QStringLiteral("Apri foglio calcolo con unione"),
                                      QStringLiteral("ButtonApriFoglioUnione"));
    ButtonChiudi = pulsante(QStringLiteral("Chiudi"), QStringLiteral("ButtonChiudi"));

    auto* programmi = new QGridLayout;
    programmi->addWidget(ButtonEseguibileExcel, 0, 0);
    programmi->addWidget(EditEseguibileExcel, 0, 1);
    programmi->addWidget(ButtonExcelPreimpostato, 1, 0);
    programmi->addWidget(EditExcelPreimpostato, 1, 1);
    DisponiEsportazione(
        *this,
        {EditNomeFile,
         ButtonSelezPercorso,
         EditDirectory,
         EditSeparatore,
         RadioGroupFormato,
         {CheckLunghezzaFissa, CheckMemoEstesi, CheckMemoRtf, CheckNoIntestazioni,
          CheckIntestazioniQualificate,
          new QLabel(QStringLiteral("Tag (opzionale) per sostituzione ritorno a capo nei memo:"),
                     this),
          EditTag},
         programmi,
         {ButtonEsportaSemplice, ButtonApriFoglio, ButtonApriFoglioUnione},
         {ButtonChiudi}});
    resize(640, 480);

    // The settings.
    const ini::IniFile ini(impostazioni_);
    // Reads from the section named after the company, so each company keeps its own folder,
    // programs and memo options. A missing key comes back empty.
    const auto leggi = [&](const char* chiave) {
        return ini.readString(ditta_, QString::fromUtf8(chiave), QString());
    };
    // The first folder that is not empty wins: the one last chosen for exports, then the temporary
    // tables' folder, then the program's.
    QString cartella = leggi("Directory export Query");
    if (cartella.isEmpty())
        cartella = leggi("Directory tabelle temporanee");
    if (cartella.isEmpty())
        cartella = leggi("Directory bin");
    EditDirectory->setText(CartellaConBarra(cartella));
    EditNomeFile->setText(nomeFile);
    EditSeparatore->setText(separatore.isEmpty() ? QStringLiteral(";") : separatore);
    EditEseguibileExcel->setText(leggi("Programma riferimento Excel"));
    EditExcelPreimpostato->setText(leggi("Excel Preimpostato"));
    // Only the exact text "Si" ticks the box, which is what SalvaImpostazioni writes; a missing
    // key leaves it clear.
    CheckMemoEstesi->setChecked(leggi("StampaMemoEstesi") == QLatin1String("Si"));
    EditTag->setText(leggi("StampaMemoEstesiTag"));
    RadioFormato.at(0)->setChecked(true);
    // Called by hand because the radio signals are not connected yet. It reads and changes most of
    // the widgets, so it has to come after all of them exist and hold their first values.
    RegoleTipo();

    // Changing the format toggles two buttons, the one going off and the one coming on. Reacting
    // only to the second applies the rules once per change.
    for (int i = 0; i < RadioFormato.size(); ++i)
        core::Collega(RadioFormato.at(i), &QRadioButton::toggled, this, [this](bool acceso) {
            if (acceso)
                RegoleTipo();
        });
    CollegaLunghezzaFissa(*this, CheckLunghezzaFissa, EditSeparatore);
    core::Collega(CheckMemoEstesi, &QCheckBox::toggled, this, [this] { RegoleTipo(); });
    // Qualified headings make no sense without headings, so their box is cleared as well as hidden
    // by the rules; showing the headings again does not tick it back.
    core::Collega(CheckNoIntestazioni, &QCheckBox::toggled, this, [this](bool senza) {
        if (senza)
            CheckIntestazioniQualificate->setChecked(false);
        RegoleTipo();
    });
    core::Collega(ButtonSelezPercorso, &QPushButton::clicked, this, [this] {
        QString c =
            ui::prompts().openFolder(QStringLiteral("Selezione directory"), EditDirectory->text());
        if (c.isEmpty())
            return;
        c = CartellaConBarra(c);
        EditDirectory->setText(c);
        // The folder is saved as soon as it is picked. SalvaImpostazioni does not write this key,
        // so a folder merely typed in the field is not remembered.
        if (!ini::IniFile(impostazioni_)
                 .writeString(ditta_, QStringLiteral("Directory export Query"), c))
            core::AvvisaImpostazioniNonSalvate(impostazioni_);
    });
    core::Collega(ButtonEseguibileExcel, &QPushButton::clicked, this, [this] {
        const QString attuale = EditEseguibileExcel->text();
        const QString proposto = ProgrammaCalcProposto();
        // The proposal appears only when the current program is unset or gone and another one was
        // found. Answering no, or having nothing to propose, leads on to the file chooser, and
        // cancelling that keeps the field as it was.
        if ((attuale.isEmpty() || !core::TFile::Esiste(attuale)) && !proposto.isEmpty()) {
            QStringList righe;
            if (!attuale.isEmpty())
                righe << QStringLiteral("\"%1\" non trovato").arg(attuale);
            righe << QStringLiteral("Ho trovato libreoffice calc in questo percorso: ") + proposto
                  << QStringLiteral("Posso impostarlo?") << QStringLiteral("YES - Imposta")
                  << QStringLiteral("NO - Scelgo io");
            if (ui::prompts().yesNo(righe.join('\n'))) {
                EditEseguibileExcel->setText(proposto);
                return;
            }
        }
        const QString scelto = ui::prompts().openFile(QStringLiteral("Eseguibile Excel"), attuale,
                                                      QStringLiteral("File eseguibili (*)"));
        if (!scelto.isEmpty())
            EditEseguibileExcel->setText(scelto);
    });
    core::Collega(ButtonExcelPreimpostato, &QPushButton::clicked, this, [this] {
        const QString scelto = ui::prompts().openFile(QStringLiteral("Eseguibile Excel"),
                                                      EditExcelPreimpostato->text());
        if (!scelto.isEmpty())
            EditExcelPreimpostato->setText(scelto);
    });
    // The simple export also passes through the program check, so without a valid program it stops
    // here.
    core::Collega(ButtonEsportaSemplice, &QPushButton::clicked, this, [this] {
        if (ControllaEseguibile())
            Conferma(Esito::Semplice);
    });
    core::Collega(ButtonApriFoglio, &QPushButton::clicked, this, [this] {
        if (!ControllaEseguibile())
            return;
        if (EditEseguibileExcel->text().isEmpty()) {
            ui::prompts().warning(QStringLiteral("Impostare prima l'eseguibile Excel"));
            return;
        }
        Conferma(Esito::Apri);
    });
    // The checks run from the general to the particular: program, template present, template not
    // open elsewhere, then the LibreOffice rules. Each failure returns with the dialog still open,
    // so the user can correct the field and try again.
    core::Collega(ButtonApriFoglioUnione, &QPushButton::clicked, this, [this] {
        if (!ControllaEseguibile())
            return;
        const QString modello = EditExcelPreimpostato->text();
        if (modello.isEmpty() || !core::TFile::Esiste(modello)) {
            ui::prompts().warning(
                QStringLiteral("Excel preimpostato \"%1\" non trovato").arg(modello));
            return;
        }
        if (core::TFile::InUso(modello)) {
            ui::prompts().warning(
                QStringLiteral("Excel preimpostato \"%1\" aperto in un'altra sessione")
                    .arg(modello));
            return;
        }
        // Positions from 6 on are the LibreOffice kinds. RegoleTipo enables this button only for 7
        // among them, which is why the destination below has the .xlsx extension.
        if (TipoScelto() >= 6) {
            const QString cartella = CartellaModelliLibreOffice();
            // Cleaning both paths removes the closing slash that CartellaModelliLibreOffice adds,
            // which would otherwise make equal folders differ. The template must sit directly in
            // that folder, not in one below it.
            if (QDir::cleanPath(QFileInfo(modello).absolutePath())
                    .compare(QDir::cleanPath(cartella), Qt::CaseInsensitive) != 0) {
                ui::prompts().warning(
                    QStringLiteral("Attenzione: l'unione con LibreOffice "
                                   "funziona solo con template salvati in \"%1\"")
                        .arg(cartella));
                return;
            }
            const QString destinazione = DestinazioneUnione();
            const QString scelta = CartellaConBarra(EditDirectory->text()) + EditNomeFile->text();
            // The merge accepts one destination only, so another choice is replaced after a
            // warning, not a question. The folder is created if needed and both fields are
            // rewritten, because Conferma builds the final path from them.
            if (QDir::cleanPath(scelta).compare(destinazione, Qt::CaseInsensitive) != 0) {
                ui::prompts().warning(
                    QStringLiteral(
                        "Attenzione: sto creando un foglio di calcolo unendo un template "
                        "che contiene macro e pivot, l'export avverrà su \"%1\"")
                        .arg(destinazione));
                QDir().mkpath(QFileInfo(destinazione).absolutePath());
                EditDirectory->setText(CartellaConBarra(QFileInfo(destinazione).absolutePath()));
                EditNomeFile->setText(QStringLiteral("temp_export.xlsx"));
            }
        }
        Conferma(Esito::Unione);
    });
    // Closing without an export still keeps the program, template and memo settings the user
    // entered.
    core::Collega(ButtonChiudi, &QPushButton::clicked, this, [this] {
        Risultato = Esito::Nessuno;
        SalvaImpostazioni();
        reject();
    });
}

TQIBEspForm::~TQIBEspForm() = default;

QString TQIBEspForm::DestinazioneUnione() const
{
    // One per user: two operators merging at once never write into each other's workbook.
    return QDir::cleanPath(programma_ +
                           QStringLiteral("/dati/export_xls/%1/temp_export.xlsx").arg(utente_));
}

// The slash is added after the cleaning, which would strip it, so the warning shows the path
// plainly as a folder.
QString TQIBEspForm::CartellaModelliLibreOffice() const
{
    return QDir::cleanPath(programma_ + QStringLiteral("/dati/macro_libre_office")) +
           QLatin1Char('/');
}

// Falls back to 0, the text format, when no button is checked, so the result can always index
// Tipi.
int TQIBEspForm::TipoScelto() const
{
    for (int i = 0; i < RadioFormato.size(); ++i)
        if (RadioFormato.at(i)->isChecked())
            return i;
    return 0;
}

// `tipo` must be a valid position, 0 to 7. Selecting a different button fires its signal and so
// applies RegoleTipo; selecting the current one changes nothing.
void TQIBEspForm::ImpostaTipo(int tipo)
{
    RadioFormato.at(tipo)->setChecked(true);
}

// Recomputes names, visibility and enabled buttons from the present state of the widgets, so it
// can be called after any change without saying what changed. Only the previous kind is remembered
// between calls.
void TQIBEspForm::RegoleTipo()
{
    const int t = TipoScelto();
    // The name proposed for the kind: the one in the field, unless it names a table.
    const QString nome = EditNomeFile->text().isEmpty() || tipoPrecedente_ == 1
                             ? nomeIniziale_
                             : EditNomeFile->text();
    tipoPrecedente_ = t;
    switch (t) {
    case 0:
        EditNomeFile->setText(nomeIniziale_);
        break;
    case 1:
        // A dot marks the initial name as a file name, which is not used for a table; a name
        // without one is kept.
        EditNomeFile->setText(nomeIniziale_.contains(QLatin1Char('.')) ? QStringLiteral("EXPORT")
                                                                       : nomeIniziale_);
        break;
    case 3:
    case 7:
        EditNomeFile->setText(ConEstensione(nome, QStringLiteral(".xlsx")));
        break;
    default:
        EditNomeFile->setText(ConEstensione(nome, QStringLiteral(".xls")));
    }
    const bool testo = t == 0;
    ButtonSelezPercorso->setText(t == 1 ? QStringLiteral("Nome Tabella")
                                        : QStringLiteral("&Selez.Percorso"));
    // Hiding a box does not clear it: Conferma reads CheckMemoEstesi for every kind, and the RTF
    // box below depends on its state even where it is not shown.
    EditSeparatore->setVisible(testo);
    CheckLunghezzaFissa->setVisible(testo);
    CheckMemoEstesi->setVisible(testo);
    EditDirectory->setVisible(t != 1);
    ButtonSelezPercorso->setEnabled(t != 1);
    CheckNoIntestazioni->setVisible(testo);
    const bool libreOffice = t >= 6;
    EditTag->setVisible(!libreOffice);
    CheckMemoRtf->setVisible(!libreOffice && CheckMemoEstesi->isChecked());
    CheckIntestazioniQualificate->setVisible(!libreOffice && !CheckNoIntestazioni->isChecked());
    // A spreadsheet can be opened for every kind but text and table; merging with a template is
    // limited to Excel, Excel X and LibreOffice XLSX.
    ButtonApriFoglio->setEnabled(t >= 2);
    ButtonApriFoglioUnione->setEnabled(t == 2 || t == 3 || t == 7);
}

// True when the field names an existing program, or when the user accepts the one found on the
// machine, which is then written into the field. Refusing the proposal gives false with no further
// message; with nothing to propose, a warning explains what to set.
bool TQIBEspForm::ControllaEseguibile()
{
    const QString programma = EditEseguibileExcel->text();
    if (!programma.isEmpty() && core::TFile::Esiste(programma))
        return true;
    QStringList righe;
    righe << (programma.isEmpty()
                  ? QStringLiteral("Eseguibile Excel non indicato")
                  : QStringLiteral("Eseguibile Excel \"%1\" non trovato").arg(programma));
    const QString proposto = ProgrammaCalcProposto();
    if (!proposto.isEmpty()) {
        righe << QStringLiteral("Propongo di assegnare \"%1\"").arg(proposto)
              << QStringLiteral("Procedo?");
        if (!ui::prompts().yesNo(righe.join('\n'), true))
            return false;
        EditEseguibileExcel->setText(proposto);
        return true;
    }
    righe << QStringLiteral("Si prega di impostare un programma valido eseguibile Excel da aprire "
                            "(Libre Office Calc) nell'apposita sezione");
    ui::prompts().warning(righe.join('\n'));
    return false;
}

// Copies the widgets into the public results before accepting, so that the caller finds them
// complete when the dialog ends. For the table kind the file is the bare table name, with no
// folder in front; an empty separator becomes ";".
void TQIBEspForm::Conferma(Esito esito)
{
    Risultato = esito;
    Tipo = Tipi().at(TipoScelto());
    FileScelto = TipoScelto() == 1
                     ? EditNomeFile->text()
                     : CartellaConBarra(EditDirectory->text()) + EditNomeFile->text();
    Separatore = EditSeparatore->text().isEmpty() ? QStringLiteral(";") : EditSeparatore->text();
    MemoEstesi = CheckMemoEstesi->isChecked();
    Tag = EditTag->text();
    SalvaImpostazioni();
    accept();
}

// Closing the window saves the settings too, before the base class handles the event.
void TQIBEspForm::closeEvent(QCloseEvent* e)
{
    SalvaImpostazioni();
    core::TConGuardia<QDialog>::closeEvent(e);
}

void TQIBEspForm::SalvaImpostazioni()
{
    // With no settings file there is nowhere to write, and the user is not warned.
    if (impostazioni_.isEmpty())
        return;
    ini::IniFile ini(impostazioni_);
    // The writes are chained, so the first failure skips the rest and a single warning covers them
    // all. Values already written stay.
    const bool scritto =
        ini.writeString(ditta_, QStringLiteral("StampaMemoEstesi"),
                        CheckMemoEstesi->isChecked() ? QStringLiteral("Si")
                                                     : QStringLiteral("No")) &&
        ini.writeString(ditta_, QStringLiteral("StampaMemoEstesiTag"), EditTag->text()) &&
        ini.writeString(ditta_, QStringLiteral("Programma riferimento Excel"),
                        EditEseguibileExcel->text()) &&
        ini.writeString(ditta_, QStringLiteral("Excel Preimpostato"),
                        EditExcelPreimpostato->text());
    if (!scritto)
        core::AvvisaImpostazioniNonSalvate(impostazioni_);
}

void TQIBEspForm::showEvent(QShowEvent* e)
{
    core::TConGuardia<QDialog>::showEvent(e);
    // Centred on the first showing only, so a dialog that is hidden and shown again stays where
    // the user moved it.
    if (!centrato_) {
        centrato_ = true;
        ui::centerOnScreen(this);
    }
}

} // namespace query
