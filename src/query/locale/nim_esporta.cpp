/*
 * Lets the user choose how and where a local answer is exported, then writes it as text, as a
 * Paradox or DBF table or as an Excel workbook. The export dialog returns the kind in a public
 * member, and the separator and path through references to the caller's strings; it opens the
 * folder picker to change the directory. Each writer builds a data set over the answer for its own
 * call and opens it before reading. The workbook is converted from a temporary text file. The text
 * and table writers let errors out as exceptions, while the workbook one reports them to the user
 * and answers false.
 */
#include "query/locale/nim_esporta.h"

#include "core/datasets/data_set_tabella_locale.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/files/cartelle.h"
#include "core/ui/campo_testo.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ini/ini_file.h"
#include "platform/os/paths.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "query/esporta/esporta_fogli.h"
#include "query/esporta/esporta_form.h"
#include "query/esporta/esporta_tabella.h"
#include "query/locale/motore_locale.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace query {

// The comparison ignores case, so "dati.dbf" stays as it is for "DBF". Otherwise only the last
// suffix is replaced: "a.b.txt" with "DB" gives "a.b.DB". Pass a bare file name, because a
// rewritten name loses its folder.
QString ConEstensioneTabella(const QString& nome, const QString& estensione)
{
    const QFileInfo f(nome);
    if (f.suffix().compare(estensione, Qt::CaseInsensitive) == 0)
        return nome;
    return f.completeBaseName() + QLatin1Char('.') + estensione;
}

namespace {

const QString kParadox = QStringLiteral("EXPORT.DB");
const QString kDbf = QStringLiteral("EXPORT.DBF");
constexpr int kLunghezzaNomeEsportazione = 12;

} // namespace

// --- the folder picker --------------------------------------------------------------------------

TNimGDirForm::TNimGDirForm(const QString& ditta, QString& cartella, QWidget* parent)
    : core::TConGuardia<QDialog>(parent), cartella_(cartella)
{
    setObjectName(QStringLiteral("NimGDirForm"));
    setWindowTitle(QStringLiteral("Selezione directory file export - Ditta: ") + ditta);
    LabelDirectory = new QLabel(this);
    LabelDirectory->setObjectName(QStringLiteral("LabelDirectory"));
    LabelDirectory->setWordWrap(true);
    DirectoryListBox1 = core::VistaDiScelta<QListWidget>(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    const core::TPulsanti pulsante(this, core::Invio::Escluso);
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonAnnulla = pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonAnnulla);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelDirectory);
    l->addWidget(DirectoryListBox1, 1);
    l->addLayout(pulsanti);
    resize(420, 360);

    // A folder is entered by a double click or Enter; ".." goes up.
    core::Collega(DirectoryListBox1, &QListWidget::itemActivated, this,
                  [this](QListWidgetItem* voce) {
                      // Apri clears the list and so deletes `voce`, which must not be touched
                      // afterwards. From /dati/export, ".." opens /dati and "vecchi" opens
                      // /dati/export/vecchi.
                      const QString nome = voce->text();
                      Apri(nome == QLatin1String("..") ? QFileInfo(corrente_).absolutePath()
                                                       : QDir(corrente_).absoluteFilePath(nome));
                  });
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] {
        Esito = QStringLiteral("ok");
        // This writes into the caller's own string, which must therefore outlive the dialog. It
        // happens before accept, so the value is ready when exec returns.
        cartella_ = CartellaConBarra(corrente_);
        accept();
    });
    core::Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        // The caller's folder is left as it was.
        Esito = QStringLiteral("cancel");
        reject();
    });
    // A folder that is not there shows the nearest one that is.
    QString c = QDir::cleanPath(os::nativePath(cartella));
    // Climbs one level at a time until a folder exists: if only /dati is there, /dati/a/b becomes
    // /dati/a and then /dati. The last condition ends the loop at the root, whose parent is
    // itself.
    while (!c.isEmpty() && !QFileInfo(c).isDir() && QFileInfo(c).absolutePath() != c)
        c = QFileInfo(c).absolutePath();
    // An empty path, or one with no existing ancestor, opens the home folder. The call comes last
    // because it fills the label and the list made above.
    Apri(c.isEmpty() || !QFileInfo(c).isDir() ? QDir::homePath() : c);
}

void TNimGDirForm::Apri(const QString& cartella)
{
    // corrente_ is kept absolute and normalised, since the way up, the entries of the list and the
    // folder returned are all worked out from it.
    corrente_ = QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
    LabelDirectory->setText(corrente_);
    DirectoryListBox1->clear();
    const QDir d(corrente_);
    // The root has nothing above it, so it gets no "..".
    if (!d.isRoot())
        DirectoryListBox1->addItem(QStringLiteral(".."));
    DirectoryListBox1->addItems(
        d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    // Puts the keyboard on the first entry; on an empty list no row becomes current.
    DirectoryListBox1->setCurrentRow(0);
}

// --- the export dialog --------------------------------------------------------------------------

TQEsportaForm::TQEsportaForm(const QString& impostazioni, const QString& ditta,
                             const QString& cartella, QString& separatore, QString& nomeFile,
                             QWidget* parent)
    : core::TConGuardia<QDialog>(parent), impostazioni_(impostazioni), ditta_(ditta),
      separatore_(separatore), nomeFile_(nomeFile), nomeIniziale_(nomeFile)
{
    // separatore_ and nomeFile_ are references to the caller's strings, which must outlive the
    // dialog and change only in ButtonOkClick. nomeIniziale_ is a copy, so the proposed name can
    // come back when the text format is chosen again.
    setObjectName(QStringLiteral("QEsportaForm"));
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + ditta);

    EditNomeFile = new core::TCampoTesto(nomeFile, this);
    EditNomeFile->setObjectName(QStringLiteral("EditNomeFile"));
    // Twelve characters, as the names of the files this window proposes; a longer proposal
    // (a long table name) is never cut.
    EditNomeFile->setMaxLength(
        qMax(kLunghezzaNomeEsportazione, static_cast<int>(nomeFile.size())));
    const core::TPulsanti pulsante(this, core::Invio::Escluso);
    ButtonSelezPercorso =
        pulsante(QStringLiteral("&Selez.Percorso"), QStringLiteral("ButtonSelezPercorso"));
    EditDirectory = new core::TCampoTesto(CartellaConBarra(cartella), this);
    EditDirectory->setObjectName(QStringLiteral("EditDirectory"));
    EditSeparatore =
        new core::TCampoTesto(separatore.isEmpty() ? QStringLiteral(";") : separatore, this);
    EditSeparatore->setObjectName(QStringLiteral("EditSeparatore"));
    // One character is all the text export uses: it takes the first of the string.
    EditSeparatore->setMaxLength(1);
    EditSeparatore->setFixedWidth(40);
    auto* gruppo = new QGroupBox(QStringLiteral("Formato"), this);
    gruppo->setObjectName(QStringLiteral("GroupFormato"));
    RadioTesto = new QRadioButton(QStringLiteral("Formato testo"), gruppo);
    RadioTesto->setObjectName(QStringLiteral("RadioTesto"));
    RadioParadox = new QRadioButton(QStringLiteral("Tabella Paradox"), gruppo);
    RadioParadox->setObjectName(QStringLiteral("RadioParadox"));
    RadioDBF = new QRadioButton(QStringLiteral("Tabella DBF"), gruppo);
    RadioDBF->setObjectName(QStringLiteral("RadioDBF"));
    RadioExcel = new QRadioButton(QStringLiteral("Excel"), gruppo);
    RadioExcel->setObjectName(QStringLiteral("RadioExcel"));
    auto* radio = new QVBoxLayout(gruppo);
    for (QRadioButton* r : {RadioTesto, RadioParadox, RadioDBF, RadioExcel})
        radio->addWidget(r, 0, Qt::AlignLeft); // a click on the caption chooses it
    CheckLunghezzaFissa = new QCheckBox(QStringLiteral("Imposta i campi a lunghezza fissa"), this);
    CheckLunghezzaFissa->setObjectName(QStringLiteral("CheckLunghezzaFissa"));
    CheckMemoEstesi = new QCheckBox(QStringLiteral("Esporta campi memo estesi"), this);
    CheckMemoEstesi->setObjectName(QStringLiteral("CheckMemoEstesi"));
    ButtonOk = pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonAnnulla = pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"));

    DisponiEsportazione(*this, {EditNomeFile,
                                ButtonSelezPercorso,
                                EditDirectory,
                                EditSeparatore,
                                gruppo,
                                {CheckLunghezzaFissa, CheckMemoEstesi},
                                nullptr,
                                {},
                                {ButtonOk, ButtonAnnulla}});
    resize(480, 300);

    // A missing entry reads as "No" and leaves the box off; ButtonOkClick writes the choice back
    // to the same entry.
    CheckMemoEstesi->setChecked(ini::IniFile(impostazioni_)
                                    .readString(ditta_, QStringLiteral("StampaMemoEstesi"),
                                                QStringLiteral("No")) == QLatin1String("Si"));
    // The radio buttons' signals are not connected yet, so the rules for the starting format are
    // applied by hand.
    RadioTesto->setChecked(true);
    RegoleTipo();

    for (QRadioButton* r : {RadioTesto, RadioParadox, RadioDBF, RadioExcel})
        core::Collega(r, &QRadioButton::toggled, this, [this](bool acceso) {
            // Changing format sends two signals, one from the button going off and one from the
            // button going on. Only the second applies the rules, when the new choice is in place.
            if (acceso)
                RegoleTipo();
        });
    CollegaLunghezzaFissa(*this, CheckLunghezzaFissa, EditSeparatore);
    core::Collega(ButtonSelezPercorso, &QPushButton::clicked, this,
                  &TQEsportaForm::ButtonSelezPercorsoClick);
    core::Collega(ButtonOk, &QPushButton::clicked, this, &TQEsportaForm::ButtonOkClick);
    core::Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        // An empty Tipo is how the caller recognises a cancelled export.
        Tipo.clear();
        reject();
    });
}

// Adapts the dialog to the chosen format. The file name is set again at each change, so a name
// typed before switching is not kept. The separator and the two boxes matter only to text and are
// hidden otherwise, but they keep their values while hidden.
void TQEsportaForm::RegoleTipo()
{
    const bool testo = RadioTesto->isChecked();
    if (testo)
        EditNomeFile->setText(nomeIniziale_);
    else
        EditNomeFile->setText(RadioParadox->isChecked() ? kParadox : kDbf);
    EditSeparatore->setVisible(testo);
    CheckLunghezzaFissa->setVisible(testo);
    CheckMemoEstesi->setVisible(testo);
}

void TQEsportaForm::ButtonSelezPercorsoClick()
{
    // The picker keeps a reference to this local string, so it has to live until exec is over. The
    // field is then filled from the folder the picker was showing.
    QString cartella = EditDirectory->text();
    TNimGDirForm d(ditta_, cartella, this);
    d.exec();
    if (d.Esito == QLatin1String("ok"))
        EditDirectory->setText(CartellaConBarra(d.CartellaMostrata()));
}

void TQEsportaForm::ButtonOkClick()
{
    const QString nome = EditNomeFile->text().trimmed();
    // A name of spaces alone counts as empty. The dialog stays open and nothing has been written
    // back yet.
    if (nome.isEmpty()) {
        core::AvvisoSulCampo(EditNomeFile, QStringLiteral("Indicare il nome del file"));
        return;
    }
    Tipo = RadioTesto->isChecked()     ? QStringLiteral("Testo")
           : RadioParadox->isChecked() ? QStringLiteral("Paradox")
           : RadioDBF->isChecked()     ? QStringLiteral("DBF")
                                       : QStringLiteral("Excel");
    // The folder gets its final "/" before the name is added: "/dati" and "PAGAMENT.TXT" give
    // "/dati/PAGAMENT.TXT".
    nomeFile_ = CartellaConBarra(EditDirectory->text()) + nome;
    // Never left empty, because the text export reads the first character without checking.
    separatore_ = EditSeparatore->text().isEmpty() ? QStringLiteral(";") : EditSeparatore->text();
    // Without a settings file nothing is saved. A failed save only warns the user, and the export
    // goes on. The memo choice is stored for every format, even when its box is hidden.
    if (!impostazioni_.isEmpty() &&
        !ini::IniFile(impostazioni_)
             .writeString(ditta_, QStringLiteral("StampaMemoEstesi"),
                          CheckMemoEstesi->isChecked() ? QStringLiteral("Si")
                                                       : QStringLiteral("No")))
        core::AvvisaImpostazioniNonSalvate(impostazioni_);
    accept();
}

void TQEsportaForm::showEvent(QShowEvent* e)
{
    // The base class handles the event first, then the window is centred, again at each showing.
    core::TConGuardia<QDialog>::showEvent(e);
    ui::centerOnScreen(this);
}

// --- the roads ----------------------------------------------------------------------------------

namespace {

// The text columns of the answer's fields `visibili`: a text as wide as its field (or its
// title), the grouping kinds from `codici`.
QVector<TColonnaTesto> ColonneLocali(const localsql::Answer& risposta, const core::TDataSet& ds,
                                     const QVector<int>& visibili, const TCodiciRaggruppa* codici)
{
    QVector<TColonnaTesto> colonne;
    // `i` indexes the answer and the data set alike. The result follows the order of `visibili`,
    // so its entry k describes field visibili[k]; the writer receives both lists and relies on
    // that match.
    for (int i : visibili) {
        const localsql::Column& col = risposta.columns[i];
        TColonnaTesto c;
        c.Nome = c.Etichetta = col.name;
        c.Tipo = ds.Campo(i).Tipo;
        // Only Alpha fields carry a width of their own; 0 means that the field gives none.
        c.Lunghezza = col.type == localtables::FieldType::Alpha ? col.size : 0;
        // A negative number of decimals is brought up to 0.
        c.Decimali = qMax(0, ds.Campo(i).Decimali);
        // `codici` is null when called for the workbook, which takes no grouping kinds from the
        // answer.
        CompletaColonnaTesto(c, i, codici);
        colonne << c;
    }
    return colonne;
}

} // namespace

qint64 EsportaTestoLocale(const localsql::Answer& risposta, const QVector<int>& visibili,
                          const TCodiciRaggruppa* codici, const QString& file,
                          const TOpzioniTesto& opzioni)
{
    TDataSetRispostaLocale ds(risposta);
    ds.Apri();
    const QVector<TColonnaTesto> colonne = ColonneLocali(risposta, ds, visibili, codici);
    // Works on a copy: the separator, the fixed length and the extended memos stay as the caller
    // chose, while the options set below are forced whatever was passed in.
    TOpzioniTesto o = opzioni;
    o.SeparatoreFinale = true;
    o.ImportiADestra = false;
    o.MemoSuPiuRighe = true;
    o.SenzaIntestazioni = false;
    o.IntestazioniQualificate = false;
    o.MemoRtfInChiaro = false;
    o.TagACapo.clear();
    return ScriviTestoDataSet(ds, visibili, colonne, file, o);
}

// There is no list of visible columns here, so hidden ones are written to the table too.
int EsportaTabellaRisposta(const localsql::Answer& risposta, const QString& cartella,
                           const QString& nome)
{
    TDataSetRispostaLocale ds(risposta);
    ds.Apri();
    QVector<int> lunghezze;
    // One entry per column, in the answer's order, so that widths and fields match by position;
    // types other than Alpha get 0.
    for (const localsql::Column& c : risposta.columns)
        lunghezze << (c.type == localtables::FieldType::Alpha ? c.size : 0);
    return EsportaTabellaLocale(ds, cartella, nome, lunghezze);
}

bool ExportQuerySuFileExcel(const localsql::Answer& risposta, const QVector<int>& visibili,
                            const QString& file)
{
    // The workbook is made from a UTF-8 text of the answer by the conversion library, under a
    // name of the moment, and then takes the name chosen.
    const QFileInfo destinazione(file);
    // The folder can be typed by hand in the dialog, so it may not exist yet.
    QDir().mkpath(destinazione.absolutePath());
    // The name is the present time down to the millisecond, 17 digits, which keeps it apart from
    // the user's own files in the same folder.
    const QString testo =
        destinazione.absolutePath() + QLatin1Char('/') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
        QStringLiteral(".csv");
    TOpzioniTesto o;
    o.Utf8 = true;
    // A memo goes whole into its cell, on one line.
    o.MemoEstesi = true;
    o.TagACapo = QStringLiteral(" ");
    TDataSetRispostaLocale ds(risposta);
    ds.Apri();
    QVector<core::TCampo> campi;
    // Collected in the order of `visibili`, the same order in which the text's columns are
    // written, so the converter can pair fields and columns by position.
    for (int i : visibili)
        campi << ds.Campo(i);
    try {
        ScriviTestoDataSet(ds, visibili, ColonneLocali(risposta, ds, visibili, nullptr), testo, o);
    } catch (const core::ErroreUtente& e) {
        // The message is shown here and the caller just gets false, unlike EsportaTestoLocale,
        // whose exceptions reach the caller.
        ui::prompts().error(e.messaggio());
        return false;
    }
    TRispostaDaEsportare r;
    r.Campi = campi;
    // The separator passed is the one the text was written with; a different one would split the
    // columns wrongly.
    const QString xls = EsportaDremix(r, testo, true, o.Separatore);
    // Removed before the result is looked at, so the temporary text goes away even when the
    // conversion gives nothing.
    QFile::remove(testo);
    if (xls.isEmpty())
        return false;
    // The converter may already have used the chosen name. This must come before the removal
    // below, which would otherwise delete the new workbook itself.
    if (QFileInfo(xls).absoluteFilePath() == destinazione.absoluteFilePath())
        return true;
    // QFile::rename does not overwrite, so an earlier file of that name has to go first.
    QFile::remove(destinazione.absoluteFilePath());
    if (!QFile::rename(xls, destinazione.absoluteFilePath())) {
        // The workbook could not take its final name, so the one under the provisional name is not
        // left behind.
        QFile::remove(xls);
        ui::prompts().error(QStringLiteral("Impossibile scrivere il file \"%1\"")
                                .arg(destinazione.absoluteFilePath()));
        return false;
    }
    return true;
}

// The folder is dropped and only the last suffix is replaced: "/dati/Ordini.2.db" gives
// "ORDINI.2.TXT".
QString NomeFileEsportazioneLocale(const QString& tabella)
{
    return (QFileInfo(tabella).completeBaseName() + QStringLiteral(".TXT")).toUpper();
}

} // namespace query
