/*
 * Prints, previews, edits or mails one document of one of five series. The commands at the end
 * check the document selected in the documents window, then create the print window, which makes a
 * pair of support tables for heads and rows. A print fills the tables, sends the print library a
 * text request that names them, and empties them again; closing the window saves its options and
 * drops the tables. Two smaller dialogs serve these commands: one confirms the number of copies,
 * the other shows the outcome of the customer check and offers a correction.
 */
#include "documents/windows/st_fatture_form.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/print/richiesta_stampa.h"
#include "core/ui/campo_testo.h"
#include "core/ui/icona_finestra.h"
#include "documents/engine/serie.h"
#include "documents/stampa/archivio_pdf.h"
#include "documents/stampa/controlli_cliente.h"
#include "documents/stampa/dati_stampa_documenti.h"
#include "documents/windows/aperture_documenti.h"
#include "documents/windows/ass_prestaz_cons_form.h"
#include "documents/windows/finestra_fatture.h"
#include "documents/windows/frame_fatture.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace documents {

using core::AzioneStampa;
using core::Collega;

namespace {

// Meant for plain ASCII names: each byte becomes one character, so an accented letter in a UTF-8
// source would come out as two.
QString L(const char* testo)
{
    return QString::fromLatin1(testo);
}

// The settings of a series.
struct TImpostazioniSerie
{
    // Parameter with the rows per page, read on opening and written back on closing.
    const char* righe;
    // Parameter that holds "Si" or "No" for the fiscal data box.
    const char* cornici;
    // Parameter with the number of copies; StampaDocumento saves it, not the print window.
    const char* copie;
    // TabX setting, "1" or "0", behind the electronic invoice box.
    const char* fte;
    // A prefix, not a whole key: "Dir", "File", "OggettoMail" or "CorpoMail" is appended, as in
    // PDFTmpFattureDir.
    const char* mail;
    // Title of the window and of the print request.
    const char* titolo;
    // Title of the request when the report itself is being edited.
    const char* titoloEdita;
};

// Indexed by the series number, 0 to 4, so the order of the entries matters. The keys follow no
// single pattern (NCopieFatture2 but GeneraFTElettronicaFattur2), which is why they are written
// out and not composed from the number.
const TImpostazioniSerie kSerie[5] = {
    {"MaxRigheFatture", "Stampa fatture con cornici", "NCopieFatture",
     "GeneraFTElettronicaFatture", "PDFTmpFatture", "Stampa fattura", "Editazione stampa fattura"},
    {"MaxRighePreFatture", "Stampa prefatture con cornici", "NCopiePreFatture",
     "GeneraFTElettronicaPreFatture", "PDFTmpPreFatture", "Stampa prefattura",
     "Editazione stampa prefattura"},
    {"MaxRigheFatture2", "Stampa fatture 2 con cornici", "NCopieFatture2",
     "GeneraFTElettronicaFattur2", "PDFTmpFatture2", "Stampa fattura linea 2",
     "Editazione stampa fattura linea 2"},
    {"MaxRigheFatture3", "Stampa fatture 3 con cornici", "NCopieFatture3",
     "GeneraFTElettronicaFattur3", "PDFTmpFatture3", "Stampa fattura linea 3",
     "Editazione stampa fattura linea 3"},
    {"MaxRigheFattureProf", "Stampa fatture prof con cornici", "NCopieFattureProf",
     "GeneraFTElettronicaFtProf", "PDFTmpFtProf", "Stampa fattura professionista",
     "Editazione stampa fattura professionista "}};

// An unknown number falls back to Fatture(), so callers always get a valid series.
const Serie& SerieDi(int numero)
{
    const Serie* s = serie(numero);
    return s ? *s : Fatture();
}

// Spaces around the number are accepted; empty or non-numeric text gives the default. The range is
// not checked here, so " 12 " gives 12 and "-3" gives -3: callers clamp the value where it
// matters.
int Intero(const QString& testo, int predefinito)
{
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    return ok ? n : predefinito;
}

// A static inside a function is built at its first use, so it does not depend on the order in
// which other global objects start. While it is empty, Invia calls the print library.
TInvioStampaDocumenti& Invio()
{
    static TInvioStampaDocumenti invio;
    return invio;
}

// An entry of `cartella` named `nome` in any letter case; `nome` itself when none is.
QString VoceSenzaMaiuscole(const QDir& cartella, const QString& nome)
{
    // A folder that does not exist lists no entries, so the name comes back unchanged and the path
    // can still be composed.
    for (const QString& voce : cartella.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (voce.compare(nome, Qt::CaseInsensitive) == 0)
            return voce;
    return nome;
}

} // namespace

TInvioStampaDocumenti InstallaInvioStampaDocumenti(TInvioStampaDocumenti invio)
{
    // After the swap the parameter holds the previous sender, which goes back to the caller so
    // that it can be installed again later.
    std::swap(Invio(), invio);
    return invio;
}

// Resolves the folder and then the file without regard to case, since on a case-sensitive file
// system "Report" may be stored as "REPORT". The path is returned even when the file does not
// exist.
QString ProgettoStampaDocumento(const QString& binDir, const QString& nome)
{
    const QDir bin(os::nativePath(binDir));
    const QDir report(bin.filePath(VoceSenzaMaiuscole(bin, QStringLiteral("Report"))));
    return report.filePath(VoceSenzaMaiuscole(report, nome));
}

// An empty folder gives an empty path and an absolute one is simply joined to the file name. A
// relative one goes under the temporary folder: "mail" and "a.pdf" with "/tmp/k" give
// "/tmp/k/mail/a.pdf".
QString PercorsoPdfMail(const QString& cartella, const QString& file, const QString& temporanea)
{
    if (cartella.isEmpty())
        return {};
    QString c = os::nativePath(cartella);
    if (!c.endsWith(u'/'))
        c += u'/';
    // The folder is also tested as it was typed, because a drive letter or a network path may not
    // look absolute to QDir on another platform.
    const bool assoluta = QDir::isAbsolutePath(c) || cartella.contains(u':') ||
                          cartella.contains(QLatin1String("\\\\"));
    if (assoluta)
        return c + file;
    if (file.isEmpty())
        return c;
    const QString radice = QDir::cleanPath(os::nativePath(temporanea));
    // cleanPath resolves ".." before the comparison: with root "/tmp/k", the folder "../x" gives
    // "/tmp/x/a.pdf", which is refused. The slash added to the root in the test keeps "/tmp/k2"
    // from passing as a subfolder of "/tmp/k".
    const QString percorso = QDir::cleanPath(radice + u'/' + c + file);
    // A relative folder stays inside the temporary folder.
    if (radice.isEmpty() || !percorso.startsWith(radice + u'/'))
        return {};
    return percorso;
}

// ---------------------------------------------------------------------------------------------
// Conferma

TConfStFtForm::TConfStFtForm(QWidget* owner) : core::TConGuardia<QDialog>(owner)
{
    setObjectName(QStringLiteral("ConfStFtForm"));
    setWindowTitle(QStringLiteral("Conferma"));
    // With these flags the title bar is asked for without a close button, so the user answers with
    // the two buttons or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(this);
    LabelConferma = new QLabel(QStringLiteral("Confermare la stampa?"), this);
    auto* copie = new QLabel(QStringLiteral("N° copie:"), this);
    SpinNCopie = new QSpinBox(this);
    SpinNCopie->setObjectName(QStringLiteral("SpinNCopie"));
    // QSpinBox clamps what setValue receives, so a saved 0 shows as 1 and 150 as 99.
    SpinNCopie->setRange(1, 99);
    copie->setBuddy(SpinNCopie);
    ButtonSi = new QPushButton(QStringLiteral("&Si"), this);
    ButtonSi->setObjectName(QStringLiteral("ButtonSi"));
    ButtonSi->setDefault(true);
    ButtonNo = new QPushButton(QStringLiteral("No"), this);
    ButtonNo->setObjectName(QStringLiteral("ButtonNo"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelConferma);
    auto* riga = new QHBoxLayout;
    riga->addWidget(copie);
    riga->addWidget(SpinNCopie);
    riga->addStretch(1);
    l->addLayout(riga);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(ButtonSi);
    pulsanti->addWidget(ButtonNo);
    l->addLayout(pulsanti);
    Collega(ButtonSi, &QPushButton::clicked, this, [this] { accept(); });
    Collega(ButtonNo, &QPushButton::clicked, this, [this] { reject(); });
    setFixedSize(sizeHint().expandedTo(QSize(260, 120)));
}

// ---------------------------------------------------------------------------------------------
// Controllo dati cliente

TControlloDatiCompletiCliForm::TControlloDatiCompletiCliForm(QWidget* owner,
                                                             core::TDataModuleKestrumF* dm)
    : core::TConGuardia<QDialog>(owner), dm_(dm)
{
    setObjectName(QStringLiteral("ControlloDatiCompletiCliForm"));
    // Without a data module the dialog still opens, with the user and company names left blank in
    // the title.
    core::TTabXForm* c = dm ? dm->Contesto() : nullptr;
    setWindowTitle(QStringLiteral("Controllo dati cliente - Utente: ") +
                   (c ? c->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (c ? c->Ditta : QString()));
    core::ImpostaIconaKestrum(this);
    LabelNonSuperato = new QLabel(QStringLiteral("Controllo dati cliente non superato:"), this);
    LabelNonSuperato->setObjectName(QStringLiteral("LabelNonSuperato"));
    MemoRiepilogo = new core::TMemoTesto(this);
    MemoRiepilogo->setObjectName(QStringLiteral("MemoRiepilogo"));
    MemoRiepilogo->setReadOnly(true);
    MemoRiepilogo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LabelAzione = new QLabel(this);
    LabelAzione->setObjectName(QStringLiteral("LabelAzione"));
    ButtonEsegui = new QPushButton(QStringLiteral("&Esegui"), this);
    ButtonEsegui->setObjectName(QStringLiteral("ButtonEsegui"));
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelNonSuperato);
    l->addWidget(MemoRiepilogo, 1);
    auto* azione = new QHBoxLayout;
    azione->addWidget(LabelAzione);
    azione->addWidget(ButtonEsegui);
    azione->addStretch(1);
    azione->addWidget(ButtonAnnulla);
    l->addLayout(azione);
    // The dialog closes only when the check repeated after the correction passes; otherwise it
    // stays open on the new outcome.
    Collega(ButtonEsegui, &QPushButton::clicked, this, [this] {
        if (EseguiCorrezione())
            accept();
    });
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { reject(); });
    resize(520, 320);
    // State 0 hides the failure label and the action until EseguiControllo has an outcome to show.
    SettaStato(0);
}

// The state is the outcome of the check: 0 passed, 1 offers to assign the country code, 2 offers
// to edit the customer. Another value shows the failure without an action, leaving just the cancel
// button.
void TControlloDatiCompletiCliForm::SettaStato(int stato)
{
    stato_ = stato;
    LabelNonSuperato->setVisible(stato != 0);
    LabelAzione->setText(stato == 1   ? QStringLiteral("Assegna sigla nazione IT:")
                         : stato == 2 ? QStringLiteral("Edita cliente:")
                                      : QString());
    ButtonEsegui->setVisible(stato == 1 || stato == 2);
}

// CodiceCliente must be set before the call. The verifier's result becomes the dialog's state and
// thus decides which correction EseguiCorrezione will run.
bool TControlloDatiCompletiCliForm::EseguiControllo()
{
    MemoRiepilogo->clear();
    core::TTabXForm* c = dm_ ? dm_->Contesto() : nullptr;
    TVerificatore verificatore(this, c ? &c->IBDatabase1 : nullptr);
    const int esito = verificatore.VerificaCliente(CodiceCliente);
    // The summary opens with a line naming the customer, followed by the verifier's own lines.
    MemoRiepilogo->setPlainText(
        (QStringList{QStringLiteral("Controllo cliente \"") + CodiceCliente + u'"'} +
         verificatore.Righe())
            .join(u'\n'));
    SettaStato(esito);
    return esito == 0;
}

// Runs the correction that suits the current state, then repeats the whole check. True therefore
// means that the customer now passes, not merely that something was corrected; if a different
// problem remains, the state moves on to it and the dialog offers that one next.
bool TControlloDatiCompletiCliForm::EseguiCorrezione()
{
    if (!dm_)
        return false;
    if (stato_ == 1) {
        if (!AssegnaSiglaNazioneIT(*dm_, CodiceCliente))
            return false;
    } else if (stato_ == 2) {
        // ConsultaClienti() gives the function that opens the customer register; it may be empty,
        // and calling it then would throw.
        if (!ConsultaClienti()) {
            FunzioneNonDisponibile(QStringLiteral("l'anagrafica clienti"));
            return false;
        }
        // The register works on a data module of its own over the same context.
        core::TUsoDataModuleKestrumF proprio(dm_->CellaContesto);
        if (!ConsultaClienti()(this, &proprio, CodiceCliente)) {
            ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
            return false;
        }
    } else {
        return false;
    }
    // The register's data module has left its scope by now, so the check reads through the
    // dialog's own one.
    return EseguiControllo();
}

// ---------------------------------------------------------------------------------------------
// Stampa fatture

TStFattureForm* TStFattureForm::CreaPerDocumento(QWidget* owner, int serie, const QString& id,
                                                 core::TDataModuleKestrumF* dataModule)
{
    // Built in two steps, and handed over even when the initialisation stops early. The callers
    // below hold it in a unique_ptr, which may delete it before its parent does.
    auto* f = new TStFattureForm(owner, serie, id, dataModule);
    f->Inizializzazione();
    return f;
}

// The series number is taken from the resolved series and not from the argument, because it later
// serves as an index into kSerie.
TStFattureForm::TStFattureForm(QWidget* owner, int serie, const QString& id,
                               core::TDataModuleKestrumF* dm)
    : core::TConGuardia<QDialog>(owner), serie_(SerieDi(serie).numero), id_(id), dm_(dm)
{
    setObjectName(QStringLiteral("StFattureForm"));
    setWindowTitle(QStringLiteral("Stampa fatture"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    GroupOpzioni = new QGroupBox(QStringLiteral(" Opzioni "), this);
    GroupOpzioni->setObjectName(QStringLiteral("GroupOpzioni"));
    EditRighePerPag = new QSpinBox(GroupOpzioni);
    EditRighePerPag->setObjectName(QStringLiteral("EditRighePerPag"));
    EditRighePerPag->setRange(1, 99);
    auto* etichetta = new QLabel(QStringLiteral("Righe per pagina"), GroupOpzioni);
    etichetta->setBuddy(EditRighePerPag);
    CheckDatiDitta = new QCheckBox(QStringLiteral("Stampa con dati fiscali"), GroupOpzioni);
    CheckDatiDitta->setObjectName(QStringLiteral("CheckDatiDitta"));
    CheckGeneraFTElettronica =
        new QCheckBox(QStringLiteral("Genera fattura elettronica"), GroupOpzioni);
    CheckGeneraFTElettronica->setObjectName(QStringLiteral("CheckGeneraFTElettronica"));
    // Inizializzazione shows the box again if the electronic invoice is enabled.
    CheckGeneraFTElettronica->hide();
    auto* opzioni = new QVBoxLayout(GroupOpzioni);
    auto* righe = new QHBoxLayout;
    righe->addWidget(EditRighePerPag);
    righe->addWidget(etichetta, 1);
    opzioni->addLayout(righe);
    opzioni->addWidget(CheckDatiDitta);
    opzioni->addWidget(CheckGeneraFTElettronica);

    // Has to come before the connections: the buttons they use are not created in this
    // constructor.
    DisponiFinestraStampa(this, GroupOpzioni);

    using F = TStFattureForm;
    Collega(ButtonAnteprima, &QPushButton::clicked, this, &F::ButtonAnteprimaClick);
    Collega(ButtonStampa, &QPushButton::clicked, this, &F::ButtonStampaClick);
    Collega(ButtonStampaMultiOpz, &QPushButton::clicked, this, &F::ButtonStampaMultiOpzClick);
    Collega(ButtonEdita, &QPushButton::clicked, this, &F::ButtonEditaClick);
    Collega(ButtonMailConPdf, &QPushButton::clicked, this, &F::ButtonMailConPdfClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &F::ButtonChiudiClick);
    setFixedSize(sizeHint().expandedTo(QSize(440, 230)));
}

// Covers a window destroyed without having been closed, as when StampaDocumento prints without
// showing it. The options are not saved in that case.
TStFattureForm::~TStFattureForm()
{
    if (!chiusa_)
        EliminaTabelle();
}

core::TTabXForm* TStFattureForm::Contesto() const
{
    return dm_ ? dm_->Contesto() : nullptr;
}

// Empty until Inizializzazione has managed to create dati_, which holds the table names.
QString TStFattureForm::TabellaTestate() const
{
    return dati_ ? dati_->Testate() : QString();
}

QString TStFattureForm::TabellaRighe() const
{
    return dati_ ? dati_->Righe() : QString();
}

// Loads the options, chooses the report, then creates the support tables. It may stop early,
// without a connection or when the table data cannot be built; dati_ then stays null, the window
// can still open, and PopolaTabelle reports the problem at each print.
void TStFattureForm::Inizializzazione()
{
    core::ImpostaIconaKestrum(this);
    perAnteprima_ = false;
    preventivo_ = false;
    core::TTabXForm* c = Contesto();
    if (!c || !c->IBDatabase1.connected())
        return;
    const TImpostazioniSerie& imp = kSerie[serie_];
    const Serie& s = SerieDi(serie_);
    // The window says what it prints, as the print's own title does.
    setWindowTitle(serie_ == 1 && c->ValoreTabX(L("PrefatturePreventivi")) == u"1"
                       ? QStringLiteral("Stampa preventivo")
                       : L(imp.titolo));
    // An empty parameter gives 30 rows, "0" gives 1 and "150" gives 99, within the range of the
    // box.
    EditRighePerPag->setValue(std::clamp(Intero(c->CaricaParametro(L(imp.righe)), 30), 1, 99));
    CheckDatiDitta->setChecked(c->CaricaParametro(L(imp.cornici)) == u"Si");
    Copie = std::max(1, Intero(c->CaricaParametro(L(imp.copie)), 1));
    // If the function is off, the box stays hidden and FormClose leaves its setting alone.
    if (c->ValoreTabX(L("FTE_GenFTElettronica"), true) == u"1") {
        CheckGeneraFTElettronica->show();
        CheckGeneraFTElettronica->setChecked(c->ValoreTabX(L(imp.fte), true) == u"1");
    }
    // Separate from the title chosen above: PrefatturePreventivi changes just the wording, while
    // this flag selects another report and another way of filling the tables.
    preventivo_ = serie_ == 1 && c->ValoreTabX(L("ModalitaOpBasic")) == u"1";

    const QString bin = c->GetV(L("BinDir"));
    QString progetto;
    if (preventivo_) {
        progetto = QStringLiteral("commt3.lst");
    } else if (serie_ == 4) {
        progetto = QStringLiteral("Fat0Prof.LST");
    } else {
        // The VAT type becomes part of the file name, so type 1 uses Fatt1.LST. Another value
        // gives a warning and leaves report_ empty, but the window goes on opening.
        const QString tipo = TipoIvaDocumento(*c, s, id_);
        if (tipo == u"0" || tipo == u"1" || tipo == u"2")
            progetto = QStringLiteral("Fatt%1.LST").arg(tipo);
        else
            ui::prompts().warning(QStringLiteral("Non riconosciuto il tipo IVA del documento"));
    }
    report_ = progetto.isEmpty() ? QString() : ProgettoStampaDocumento(bin, progetto);
    // The addresses are read once here; a change to the customer's address is seen when the window
    // is next created.
    email_ = EmailClienteDocumento(*c, s, id_);
    emailCopia_ = c->ValoreTabX(L("MailPerConoscenza")).trimmed();
    try {
        dati_ = std::make_unique<TDatiStampaDocumenti>(*c, s, id_, preventivo_);
    } catch (const db::Error&) {
        // Without a counter there are no tables: each print then says so.
        return;
    }
    // Tables left over under the same names must go before new ones can be created; if the drop
    // fails, no creation is tried.
    if (EliminaTabelle())
        CreaTabelle();
}

// May run twice on one window: StampaDocumento calls it and the destructor then calls it again.
bool TStFattureForm::EliminaTabelle()
{
    if (!dati_)
        return false;
    return core::EliminaTestateERighe(dati_->Tabelle());
}

bool TStFattureForm::CreaTabelle()
{
    if (!dati_)
        return false;
    // CreaTabelle updates this by reference, so the handler can tell which of the two tables
    // failed. It starts from the heads, the case named if the error comes before an update.
    core::ParteStampa fallita = core::ParteStampa::Testate;
    try {
        dati_->CreaTabelle(fallita);
        return true;
    } catch (const db::Error& e) {
        ui::prompts().error(
            (fallita == core::ParteStampa::Testate
                 ? QStringLiteral("Errore interno durante la creazione della tabella di appoggio "
                                  "testate per la stampa:\n")
                 : QStringLiteral("Errore interno durante la creazione della tabella di appoggio "
                                  "righe per la stampa:\n")) +
            core::TestoErroreArchivio(e));
        return false;
    }
}

// Empties the tables but keeps them, so that the same window can print again.
bool TStFattureForm::SvuotaTabelle()
{
    if (!dati_)
        return false;
    return core::SvuotaTestateERighe(dati_->Tabelle());
}

// Missing tables are raised as a db::Error on purpose: they then take the same path as a failed
// fill, with a message and false.
bool TStFattureForm::PopolaTabelle()
{
    try {
        if (!dati_)
            throw db::Error(QStringLiteral("tabelle di appoggio non disponibili"));
        // The quote's fill takes the rows per page and ignores the fiscal data box, which matters
        // for the other documents.
        if (preventivo_)
            dati_->PopolaPreventivo(EditRighePerPag->value());
        else
            dati_->PopolaFattura(EditRighePerPag->value(), CheckDatiDitta->isChecked());
        return true;
    } catch (const db::Error& e) {
        if (preventivo_)
            ui::prompts().error(
                QStringLiteral(
                    "Errore interno durante il popolamento della tabella di stampa:\n") +
                core::TestoErroreArchivio(e));
        else
            ui::prompts().error(QStringLiteral("Errore interno durante il riversamento dei dati "
                                               "nella tabella temporanea di stampa"));
        return false;
    }
}

void TStFattureForm::SettaCheckStampato()
{
    core::TTabXForm* c = Contesto();
    if (!c)
        return;
    // The print has already been made when this runs, so a failure is shown to the user and goes
    // no further.
    try {
        SettaStampato(*c, SerieDi(serie_), id_);
    } catch (const db::Error& e) {
        ui::prompts().error(
            QStringLiteral("Errore interno: il documento non è stato segnato come stampato:\n") +
            core::TestoErroreArchivio(e));
    }
}

// Needs a context, which it does not test: TestoRichiesta calls it after its own check.
QString TStFattureForm::PercorsoMail() const
{
    core::TTabXForm* c = Contesto();
    const QString prefisso = L(kSerie[serie_].mail);
    return PercorsoPdfMail(c->ValoreTabX(prefisso + L("Dir")), c->ValoreTabX(prefisso + L("File")),
                           c->GetV(L("TabTempDir")));
}

// Composes the request from the current options each time it is called. The mail fields are filled
// for the mail action alone, and without a context the text is empty.
QString TStFattureForm::TestoRichiesta(AzioneStampa azione) const
{
    core::TTabXForm* c = Contesto();
    if (!c)
        return {};
    const TImpostazioniSerie& imp = kSerie[serie_];
    const bool preventivi = serie_ == 1 && c->ValoreTabX(L("PrefatturePreventivi")) == u"1";
    const bool mail = azione == AzioneStampa::MailConPDF;
    core::TRichiestaStampa r;
    r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
    r.NomeReport = report_;
    if (azione == AzioneStampa::EditaReport)
        r.TitoloStampa =
            preventivi ? QStringLiteral("Editazione stampa preventivo") : L(imp.titoloEdita);
    else
        r.TitoloStampa = preventivi ? QStringLiteral("Stampa preventivo") : L(imp.titolo);
    const QString prefisso = L(imp.mail);
    if (mail) {
        r.OggettoMail = c->ValoreTabX(prefisso + L("OggettoMail"));
        r.CorpoMail = c->ValoreMTabX(prefisso + L("CorpoMail"));
    }
    r.PercorsoTemporaneo = c->GetV(L("TabTempDir"));
    r.NascondiOpzioniPrint = true;
    r.TabellaTestate = TabellaTestate();
    r.TabellaRighe = TabellaRighe();
    if (mail) {
        // The two addresses are joined by a semicolon. If the customer has none, the field stays
        // empty even when a copy address is set.
        if (!email_.isEmpty())
            r.IndirizzoMail = emailCopia_.isEmpty() ? email_ : email_ + u';' + emailCopia_;
        r.UsaApplicativoMailDiDefault = c->ValoreTabX(L("AppInvioMail"));
        r.FileExport = PercorsoMail();
        r.TabXInizializzato = true;
    }
    r.Azione = azione;
    return r.Testo();
}

// An installed sender takes the place of the library for every request; without a context the
// library receives user number 0.
core::RispostaWumo TStFattureForm::Invia(const QString& richiesta)
{
    if (Invio())
        return Invio()(richiesta);
    core::TTabXForm* c = Contesto();
    return core::ChiamaWumoRichiesta(c ? c->GetNumUser() : 0, richiesta);
}

// The common path of the five buttons. The tables must be filled before a request is sent, since
// the request carries just their names; the document is marked as printed after the last copy, and
// the tables are emptied last. If the fill fails, nothing is sent or marked.
void TStFattureForm::Stampa(AzioneStampa azione)
{
    core::TTabXForm* c = Contesto();
    if (!c || !dm_)
        return;
    const Serie& s = SerieDi(serie_);
    const bool riempite = PopolaTabelle();
    bool stampata = false;
    if (riempite) {
        // Editing the report issues no document, so it skips the electronic invoice here and the
        // printed mark further down.
        if (azione != AzioneStampa::EditaReport)
            GestisciFTElettronica(*dm_, s, id_,
                                  CheckGeneraFTElettronica->isVisible() &&
                                      CheckGeneraFTElettronica->isChecked());
        // The archive PDF concerns the preview and the plain print; for the other actions
        // PreparaPdfStorico is not even called.
        const bool storico = azione == AzioneStampa::Anteprima || azione == AzioneStampa::Stampa;
        TPdfStorico pdf;
        const bool conPdf = storico && PreparaPdfStorico(*dm_, s, id_, pdf);
        // With Copie at 3, the print button sends three requests and a preview one. A window
        // opened for preview sends one even from its print button.
        const int volte =
            azione == AzioneStampa::Stampa && !perAnteprima_ ? std::max(1, Copie) : 1;
        stampata = true;
        // Stops at the first failure: if the second of three copies fails, the third is not sent
        // and the document is not marked as printed.
        for (int copia = 0; copia < volte && stampata; ++copia) {
            QString testo = TestoRichiesta(azione);
            if (conPdf && copia == 0) {
                // The archive's PDF comes from the first copy only.
                core::TRichiestaStampa r;
                QString errore;
                // The request is already text, so it is read back into its fields, given the two
                // archive values and written out again.
                core::LeggiRichiestaStampa(testo, r, errore);
                r.GeneraPDFStorico = true;
                r.FilePDFStorico = pdf.percorso;
                testo = r.Testo();
            }
            const core::RispostaWumo risposta = Invia(testo);
            switch (risposta.esito) {
            case core::EsitoWumo::Eseguita:
                break;
            case core::EsitoWumo::LibreriaMancante:
                ui::prompts().error(QStringLiteral("La libreria di stampa Wumo non è "
                                                   "disponibile: il documento non è stato "
                                                   "stampato"));
                stampata = false;
                break;
            case core::EsitoWumo::EntrataMancante:
                ui::prompts().error(QStringLiteral("La libreria di stampa Wumo non ha la "
                                                   "funzione di stampa: il documento non è "
                                                   "stato stampato"));
                stampata = false;
                break;
            case core::EsitoWumo::Errore:
                ui::prompts().error(QStringLiteral("Errore nell'accesso alla DLL Wumo:\n") +
                                    risposta.messaggio);
                stampata = false;
                break;
            }
        }
        // The file's presence decides, not the outcome of the loop: the first copy may have
        // produced the PDF even if a later one failed.
        if (conPdf && QFileInfo::exists(pdf.percorso))
            RegistraPdfStorico(*c, id_, pdf);
        // Depends on the action alone, so the clean-up also runs after an edit that failed.
        if (azione == AzioneStampa::EditaReport)
            core::TDataModuleKestrumF::PuliziaFileTemporaneiStampa(report_);
    }
    // A preview and a mail count as a print too; the edit is the exception.
    if (stampata && azione != AzioneStampa::EditaReport)
        SettaCheckStampato();
    // A window closed during the print (the program ended from the preview) has dropped its
    // tables already.
    if (!chiusa_)
        SvuotaTabelle();
}

void TStFattureForm::ButtonAnteprimaClick()
{
    Stampa(AzioneStampa::Anteprima);
}

void TStFattureForm::ButtonStampaClick()
{
    Stampa(AzioneStampa::Stampa);
}

void TStFattureForm::ButtonStampaMultiOpzClick()
{
    Stampa(AzioneStampa::StampaMultiOpz);
}

void TStFattureForm::ButtonEditaClick()
{
    Stampa(AzioneStampa::EditaReport);
}

void TStFattureForm::ButtonMailConPdfClick()
{
    Stampa(AzioneStampa::MailConPDF);
}

// Both ways of closing come through here, and QDialog::closeEvent can itself lead to done(), so
// chiusa_ lets the work happen once. The flag also tells Stampa and the destructor that the tables
// are already gone.
void TStFattureForm::FormClose()
{
    if (chiusa_)
        return;
    chiusa_ = true;
    if (core::TTabXForm* c = Contesto(); c && c->IBDatabase1.connected()) {
        const TImpostazioniSerie& imp = kSerie[serie_];
        // Saved per company, under the same names that Inizializzazione reads.
        c->ScriviParametroMarvito(c->Ditta, L(imp.righe), EditRighePerPag->text());
        c->ScriviParametroMarvito(c->Ditta, L(imp.cornici),
                                  CheckDatiDitta->isChecked() ? L("Si") : L("No"));
        // Written only while the box is on display, so that closing a window without the function
        // does not overwrite the setting.
        if (CheckGeneraFTElettronica->isVisible())
            c->SettaValoreTabX(L(imp.fte), CheckGeneraFTElettronica->isChecked() ? L("1") : L("0"),
                               true);
    }
    EliminaTabelle();
}

void TStFattureForm::done(int r)
{
    // Must come before QDialog::done, which hides the window: FormClose relies on isVisible() to
    // know whether the electronic invoice box was offered.
    FormClose();
    QDialog::done(r);
}

void TStFattureForm::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------------------------------------
// The documents window's commands

bool VerificaDatiCompletiCliente(TFinestraFatture& f, const QString& codice)
{
    // The first check runs with the dialog still hidden, so a customer in order costs the user no
    // window. Otherwise exec() is accepted just when a correction ends in a passed check;
    // cancelling stops the print.
    TControlloDatiCompletiCliForm d(&f, f.DataModuleKestrumF());
    d.CodiceCliente = codice;
    if (d.EseguiControllo())
        return true;
    return d.exec() == QDialog::Accepted;
}

// True lets the print go on. Without a context the answer is false.
bool ControllaClientePerStampa(TFinestraFatture& f, const QString& codice)
{
    core::TTabXForm* c = f.DataModuleKestrumF() ? f.DataModuleKestrumF()->Contesto() : nullptr;
    if (!c)
        return false;
    // Setting 1 runs the single check, 2 the fuller one with its correction dialog, and another
    // value lets the customer through unchecked.
    switch (ImpostazioneControlliCliente(*c)) {
    case 1:
        return VerificaCFPICliente(*c, codice);
    case 2:
        return VerificaDatiCompletiCliente(f, codice);
    default:
        return true;
    }
}

namespace {

// Runs the checks in order and stops at the first that fails. The caller must have verified the
// data module and its context, which are dereferenced at once. riga is a copy taken before the
// checks, so values written along the way do not appear in it.
bool ControlliDelDocumento(TFinestraFatture& f, const QVariantMap& riga, const QString& id)
{
    core::TDataModuleKestrumF& dm = *f.DataModuleKestrumF();
    core::TTabXForm& c = *dm.Contesto();
    const int serie = f.Serie();
    const Serie& s = SerieDi(serie);
    // A missing or null column reads as an empty string, hence the separate isNull() tests where
    // null has its own meaning.
    const auto testo = [&riga](const char* colonna) {
        return riga.value(L(colonna)).toString().trimmed();
    };
    const QString cliente = testo("CODICECLIENTE");
    // A document without a customer code skips the customer check and goes on to the others.
    if (!cliente.isEmpty() && !ControllaClientePerStampa(f, cliente))
        return false;
    // In this mode a pre-invoice is printed as a quote and needs both values. The test is for
    // null, so a stored 0 passes.
    if (serie == 1 && c.ValoreTabX(L("ModalitaOpBasic")) == u"1") {
        if (riga.value(L("DURATAPIANO")).isNull()) {
            ui::prompts().warning(QStringLiteral("Manca la durata piano"));
            return false;
        }
        if (riga.value(L("PERIODCONTROLLI")).isNull()) {
            ui::prompts().warning(QStringLiteral("Manca la periodicità controlli"));
            return false;
        }
    }
    // An accounted document is printed as it stands: none of the checks below writes it.
    const bool scrive = !DocumentoContabilizzato(c, s, id);
    // Filled by the data module's methods and shown when one of them returns false.
    QString messaggio;
    if (scrive) {
        bool ok = true;
        // The data module has one method per series; series 0, the ordinary invoices, goes through
        // the default branch here and in the switches below.
        switch (serie) {
        case 1:
            ok = dm.VerificaEAssegnaBolloPreFatture(id, messaggio);
            break;
        case 2:
            ok = dm.VerificaEAssegnaBolloFattur2(id, messaggio);
            break;
        case 3:
            ok = dm.VerificaEAssegnaBolloFattur3(id, messaggio);
            break;
        case 4:
            ok = dm.VerificaEAssegnaBolloFtProf(id, messaggio);
            break;
        default:
            ok = dm.VerificaEAssegnaBolloFatture(id, messaggio);
        }
        if (!ok) {
            ui::prompts().warning(messaggio);
            return false;
        }
        // Reached once the stamp duty step has succeeded, with the same choice by series.
        switch (serie) {
        case 1:
            ok = dm.VerificaEAssegnaSpeseAmmPreFatture(id, messaggio);
            break;
        case 2:
            ok = dm.VerificaEAssegnaSpeseAmmFattur2(id, messaggio);
            break;
        case 3:
            ok = dm.VerificaEAssegnaSpeseAmmFattur3(id, messaggio);
            break;
        case 4:
            ok = dm.VerificaEAssegnaSpeseAmmFtProf(id, messaggio);
            break;
        default:
            ok = dm.VerificaEAssegnaSpeseAmmFatture(id, messaggio);
        }
        if (!ok) {
            ui::prompts().warning(messaggio);
            return false;
        }
    }
    // Does not depend on scrive, so it also runs for accounted documents of this series.
    if (serie == 4)
        f.GestisciNFTProf();
    if (scrive) {
        // First asks whether the document needs the special communication, and generates the text
        // only if so.
        bool speciale = false;
        switch (serie) {
        case 1:
            speciale = dm.ValutaGenTestoPreFattureComSpe(id);
            break;
        case 2:
            speciale = dm.ValutaGenTestoFattur2ComSpe(id);
            break;
        case 3:
            speciale = dm.ValutaGenTestoFattur3ComSpe(id);
            break;
        case 4:
            speciale = dm.ValutaGenTestoFtProfComSpe(id);
            break;
        default:
            speciale = dm.ValutaGenTestoFattureComSpe(id);
        }
        if (speciale) {
            // This is a notice, not a question: the user cannot refuse the addition.
            ui::prompts().information(
                QStringLiteral("Attenzione: procedo all'integrazione di una comunicazione "
                               "speciale nel testo del documento"));
            bool ok = true;
            switch (serie) {
            case 1:
                ok = dm.GeneraTestoPreFattureComSpe(id, true, messaggio);
                break;
            case 2:
                ok = dm.GeneraTestoFattur2ComSpe(id, true, messaggio);
                break;
            case 3:
                ok = dm.GeneraTestoFattur3ComSpe(id, true, messaggio);
                break;
            case 4:
                ok = dm.GeneraTestoFtProfComSpe(id, true, messaggio);
                break;
            default:
                ok = dm.GeneraTestoFattureComSpe(id, true, messaggio);
            }
            if (!ok) {
                ui::prompts().warning(messaggio);
                return false;
            }
        }
    }
    // Applies when the setting is on, a phrase has been configured, the type is not "INT UNO" and
    // the document records a choice. A null choice skips both cases.
    if (c.ValoreTabX(L("AbilitaConsenso730")) == u"1" &&
        !c.ValoreMTabX(L("FraseConsenso730_0")).trimmed().isEmpty() &&
        testo("TIPOFATT") != u"INT UNO" && !riga.value(L("CONSENSO730")).isNull()) {
        const QString consenso = testo("CONSENSO730");
        const auto serieByte = static_cast<quint8>(serie);
        // With consent given, the refusal phrase must not be in the text. It is not removed
        // automatically: the print stops until the user has done so. This only reads, so it also
        // applies to accounted documents.
        if (consenso == u"1" && dm.VerificaPresenzaTestoFattureConsenso730(id, serieByte)) {
            ui::prompts().warning(QStringLiteral(
                "Attenzione: bisogna rimuovere dal testo la frase di non consenso alla "
                "trasmissione dati al sistema Tessera Sanitaria"));
            return false;
        }
        // With consent refused, the phrase must be present. The order of the conditions matters:
        // generation comes last, so it runs only on a document that may be written and that lacks
        // the phrase, and does not add it twice. An accounted document without it goes on to
        // print.
        if (consenso == u"2" && scrive &&
            !dm.VerificaPresenzaTestoFattureConsenso730(id, serieByte) &&
            !dm.GeneraTestoFattureConsenso730(id, serieByte, true, messaggio)) {
            ui::prompts().warning(messaggio);
            return false;
        }
    }
    return true;
}

} // namespace

// id is an output: it is cleared first and set only on success, so after false it is empty.
bool ControlliPrimaDiStampare(TFinestraFatture& f, QString& id)
{
    id.clear();
    if (!f.DataModuleKestrumF() || !f.DataModuleKestrumF()->Contesto() || !f.QueryFatture)
        return false;
    const QString chiave = f.ChiaveGriglia();
    if (chiave.isEmpty()) {
        ui::prompts().information(QStringLiteral("Nessun record selezionato"));
        return false;
    }
    // Copied before the checks because Riapri reloads the query this row comes from.
    const QVariantMap riga = f.QueryFatture->RigaComeMappa();
    const bool passati = ControlliDelDocumento(f, riga, chiave);
    // The list shows what the checks changed.
    f.Riapri(chiave);
    // Tested after the list has been reopened, so that the changes made before a failed check are
    // visible too.
    if (!passati)
        return false;
    OfferteDopoIControlli(f, chiave);
    // Reopened a second time in case the offers changed the document.
    f.Riapri(chiave);
    // Uses the row copied before the checks. Whatever this control finds, the print goes on.
    if (core::TTabXForm* c = f.DataModuleKestrumF()->Contesto())
        ControlloScadenzeRiba(*c, riga.value(L("CODICECLIENTE")).toString().trimmed(),
                              riga.value(L("DATAFATTURA")).toDate(),
                              riga.value(L("NFATTURA")).toString());
    id = chiave;
    return true;
}

void VisualizzaDocumento(TFinestraFatture& f)
{
    QString id;
    if (ControlliPrimaDiStampare(f, id)) {
        std::unique_ptr<TStFattureForm> st(
            TStFattureForm::CreaPerDocumento(&f, f.Serie(), id, f.DataModuleKestrumF()));
        // Has to follow the creation, because Inizializzazione sets perAnteprima_ back to false.
        st->SettaAperturaPerAnteprima();
        st->exec();
    }
    // Refreshes the window even when the checks stopped the preview, since they may already have
    // changed the document.
    f.FrameFattureEdit1_1->ButtonAggiorna->click();
}

namespace {

} // namespace

// Prints without showing the print window: the user sees the confirmation, and the print button's
// method is then called directly.
void StampaDocumento(TFinestraFatture& f)
{
    QString id;
    if (ControlliPrimaDiStampare(f, id)) {
        core::TTabXForm& c = *f.DataModuleKestrumF()->Contesto();
        const int serie = f.Serie();
        const QString parametro = L(kSerie[serie].copie);
        // A negative number means that the notes give no copies, so the saved parameter is
        // proposed instead. Only series 4 looks at the notes.
        const int dalleNote = serie == 4 ? CopieDalleNoteProfessionista(c, id) : -1;
        TConfStFtForm conferma(&f);
        conferma.SpinNCopie->setValue(dalleNote >= 0 ? dalleNote
                                                     : Intero(c.CaricaParametro(parametro), 1));
        if (conferma.exec() == QDialog::Accepted) {
            const int copie = conferma.SpinNCopie->value();
            // Saved before the window is created, because Inizializzazione reads Copie from this
            // same parameter: that is how the confirmed number reaches the print. A number that
            // came from the notes is not saved, so it does not become the default for other
            // documents.
            if (dalleNote < 0)
                c.ScriviParametroMarvito(c.Ditta, parametro, QString::number(copie));
            std::unique_ptr<TStFattureForm> st(
                TStFattureForm::CreaPerDocumento(&f, serie, id, f.DataModuleKestrumF()));
            // The window has just loaded the saved number of copies; the confirmed one replaces it
            // for this print alone.
            if (dalleNote >= 0)
                st->Copie = copie;
            st->ButtonStampaClick();
            // No exec() means no closing step to drop the tables, so they are dropped here.
            st->EliminaTabelle();
        }
    }
    f.FrameFattureEdit1_1->ButtonAggiorna->click();
}

} // namespace documents
