/*
 * Runs the print dialog of one therapy plan on a pair of support tables, one for headers and one
 * for rows. CreaPerTerapia builds the window and prepares the tables; SettaModalitaStampa then
 * decides which report project is used and how the tables get filled. Every print button ends in
 * Stampa, which fills the tables, sends a request naming them and empties them again. Closing the
 * window saves the spacing and drops the tables, and the flag chiusa_ keeps that from happening
 * twice.
 */
#include "clients/terapie/st_terapie_form.h"

#include "clients/terapie/dati_stampa_terapie.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/ui/icona_finestra.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace clients {

using core::Collega;

namespace {

constexpr int kInterspazioPredefinito = 3;

const QString kErroreRiversamento = QStringLiteral(
    "Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");

} // namespace

// Construction takes two steps: the constructor only builds widgets, while Inizializzazione reads
// the stored spacing and creates the tables. The window belongs to its Qt parent, so with a null
// owner the caller has to delete it.
TStTerapieForm* TStTerapieForm::CreaPerTerapia(QWidget* owner, const QString& id,
                                               core::TDataModuleKestrumF* dataModule)
{
    auto* f = new TStTerapieForm(owner, id, dataModule);
    f->Inizializzazione();
    return f;
}

TStTerapieForm::TStTerapieForm(QWidget* owner, const QString& id, core::TDataModuleKestrumF* dm)
    : core::TConGuardia<QDialog>(owner), id_(id), dm_(dm)
{
    setObjectName(QStringLiteral("StTerapieForm"));
    setWindowTitle(QStringLiteral("Stampa terapie"));
    GroupOpzioni = new QGroupBox(QStringLiteral(" Opzioni "), this);
    GroupOpzioni->setObjectName(QStringLiteral("GroupOpzioni"));
    EditInterspazio = new QSpinBox(GroupOpzioni);
    EditInterspazio->setObjectName(QStringLiteral("EditInterspazio"));
    // The range also limits the stored spacing loaded later, since QSpinBox clamps what it is
    // given: 45 would become 30.
    EditInterspazio->setRange(0, 30);
    EditInterspazio->setValue(kInterspazioPredefinito);
    LabelInterspazio = new QLabel(
        QStringLiteral("N° righe di interspazio tra l'elenco\ne il riepilogo delle prestazioni"),
        GroupOpzioni);
    LabelInterspazio->setObjectName(QStringLiteral("LabelInterspazio"));
    auto* opzioni = new QHBoxLayout(GroupOpzioni);
    opzioni->addWidget(EditInterspazio);
    opzioni->addWidget(LabelInterspazio, 1);

    // None of the buttons connected below is created in the constructor's own lines, so this call
    // has to stay ahead of them.
    DisponiFinestraStampa(this, GroupOpzioni);

    using F = TStTerapieForm;
    Collega(ButtonAnteprima, &QPushButton::clicked, this, &F::ButtonAnteprimaClick);
    Collega(ButtonStampa, &QPushButton::clicked, this, &F::ButtonStampaClick);
    Collega(ButtonStampaMultiOpz, &QPushButton::clicked, this, &F::ButtonStampaMultiOpzClick);
    Collega(ButtonEdita, &QPushButton::clicked, this, &F::ButtonEditaClick);
    Collega(ButtonMailConPdf, &QPushButton::clicked, this, &F::ButtonMailConPdfClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &F::ButtonChiudiClick);
    // The window keeps its designed size.
    setFixedSize(sizeHint().expandedTo(QSize(460, 220)));
}

TStTerapieForm::~TStTerapieForm()
{
    // A window used without being shown (the plan window's direct print) leaves nothing
    // behind either, and does not save the spacing.
    if (!chiusa_)
        EliminaTabelle();
}

// Null when the window was given no data module; callers test for it before using the archive.
core::TTabXForm* TStTerapieForm::Contesto() const
{
    return dm_ ? dm_->Contesto() : nullptr;
}

void TStTerapieForm::CaricaIcona()
{
    core::ImpostaIconaKestrum(this);
}

// Mode 0 is set before the connection is checked, so report_ has a value even when the method
// returns early. On an early return dati_ stays null, which the table methods below treat as
// having no tables.
void TStTerapieForm::Inizializzazione()
{
    CaricaIcona();
    SettaModalitaStampa(0);
    core::TTabXForm* c = Contesto();
    if (!c || !c->IBDatabase1.connected())
        return;
    bool ok = false;
    // A stored " 5 " gives 5, while an empty or non-numeric text clears ok and the default of 3 is
    // used.
    const int interspazio =
        c->CaricaParametro(QStringLiteral("InterspazioTerapie")).trimmed().toInt(&ok);
    EditInterspazio->setValue(ok ? interspazio : kInterspazioPredefinito);
    try {
        dati_ = std::make_unique<TDatiStampaTerapie>(*c);
    } catch (const db::Error&) {
        // Without a counter there are no tables: each print then says so.
        return;
    }
    // Creation is attempted only after the drop has answered true.
    if (EliminaTabelle())
        CreaTabelle();
}

// Mode 0 uses the fixed project, 1 the second configured report and any other value the third. It
// sets both modo_ and report_, which Stampa reads together, so change the mode only through here.
// The options box is hidden outside mode 0, yet its spacing is still passed on when mode 1 fills
// through PopolaTabelleA.
void TStTerapieForm::SettaModalitaStampa(int modo)
{
    modo_ = modo;
    core::TTabXForm* c = Contesto();
    const QDir cartella(QDir(os::nativePath(c ? c->GetV(QStringLiteral("BinDir")) : QString()))
                            .filePath("report"));
    QString progetto = QStringLiteral("Terapie.LST");
    if (modo != 0 && c) {
        // Only the project's name: it is always one of the folder's projects.
        const QString impostato =
            c->ValoreTabX(modo == 1 ? QStringLiteral("ReportStampa2Terapie")
                                    : QStringLiteral("ReportStampa3Terapie"));
        // Backslashes become slashes so that QFileInfo finds the file name on every platform. A
        // setting of "C:\modelli\Piano.v2.lst" gives "Piano.v2.LST": completeBaseName cuts only
        // the last extension.
        progetto = QFileInfo(QString(impostato).replace(QLatin1Char('\\'), QLatin1Char('/')))
                       .completeBaseName() +
                   QStringLiteral(".LST");
    }
    report_ = cartella.filePath(progetto);
    GroupOpzioni->setVisible(modo == 0);
}

QString TStTerapieForm::TabellaTestate() const
{
    return dati_ ? dati_->Testate() : QString();
}

QString TStTerapieForm::TabellaRighe() const
{
    return dati_ ? dati_->Righe() : QString();
}

bool TStTerapieForm::EliminaTabelle()
{
    if (!dati_)
        return false;
    return core::EliminaTestateERighe(dati_->Tabelle());
}

bool TStTerapieForm::CreaTabelle()
{
    if (!dati_)
        return false;
    // CreaTabelle updates this to tell which table it was working on, and the handler picks its
    // message from it. Starting at Testate means a failure before any update is reported as one of
    // the header table.
    core::ParteStampa fallita = core::ParteStampa::Testate;
    try {
        dati_->CreaTabelle(fallita);
        return true;
    } catch (const db::Error&) {
        ui::prompts().error(
            fallita == core::ParteStampa::Testate
                ? QStringLiteral("Errore interno durante la creazione della tabella di appoggio "
                                 "testate per la stampa")
                : QStringLiteral("Errore interno durante la creazione della tabella di appoggio "
                                 "righe per la stampa"));
        return false;
    }
}

// Empties the tables but keeps them, because Stampa does not create them again for the next print
// from the same window.
bool TStTerapieForm::SvuotaTabelle()
{
    if (!dati_)
        return false;
    return core::SvuotaTestateERighe(dati_->Tabelle());
}

// A missing dati_ and an archive error end alike, with one message and false, so Stampa sends
// nothing. Only db::Error is caught here.
bool TStTerapieForm::PopolaTabelleA()
{
    if (!dati_) {
        ui::prompts().error(kErroreRiversamento);
        return false;
    }
    try {
        dati_->PopolaA(id_, modo_, EditInterspazio->value());
        return true;
    } catch (const db::Error&) {
        ui::prompts().error(kErroreRiversamento);
        return false;
    }
}

bool TStTerapieForm::PopolaTabelleB()
{
    if (!dati_) {
        ui::prompts().error(kErroreRiversamento);
        return false;
    }
    try {
        dati_->PopolaB(id_);
        return true;
    } catch (const db::Error&) {
        ui::prompts().error(kErroreRiversamento);
        return false;
    }
}

bool TStTerapieForm::PopolaTabelleC()
{
    // Names the part being prepared and is handed to PopolaC, so the message can say where it
    // stopped; a failure at the very start shows "(testata)".
    QString parte = QStringLiteral("testata");
    try {
        // Thrown inside the try so that missing tables reach the user through the same message as
        // an archive error.
        if (!dati_)
            throw db::Error(QStringLiteral("tabelle di appoggio non disponibili"));
        dati_->PopolaC(id_, parte);
        return true;
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore interno durante la preparazione dei dati (") +
                            parte + QStringLiteral(") per la stampa:\r") +
                            core::TestoErroreArchivio(e));
        return false;
    }
}

void TStTerapieForm::Stampa(core::AzioneStampa azione)
{
    core::TTabXForm* c = Contesto();
    if (!c)
        return;
    // Mode 1 fills through B only when its setting is exactly "B"; any other text, even empty,
    // uses A. Each filler answers true only when dati_ exists, which the unchecked dati_ accesses
    // below rely on. The emptying at the end also runs after a failed fill, so partly written rows
    // do not reach the next print.
    bool riempite = false;
    if (modo_ == 0)
        riempite = PopolaTabelleA();
    else if (modo_ == 1)
        riempite = c->ValoreTabX(QStringLiteral("TipoReportStampa2Terapie")) == QLatin1String("B")
                       ? PopolaTabelleB()
                       : PopolaTabelleA();
    else
        riempite = PopolaTabelleC();
    if (riempite) {
        core::TRichiestaStampa r;
        r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
        r.NomeReport = report_;
        r.TitoloStampa = QStringLiteral("Stampa terapie");
        r.PercorsoTemporaneo = c->GetV(QStringLiteral("TabTempDir"));
        r.NascondiOpzioniPrint = true;
        r.TabellaTestate = dati_->Testate();
        r.TabellaRighe = dati_->Righe();
        r.Azione = azione;
        // When InviaRichiesta is set it receives the request text in place of the Wumo call, and
        // no outcome is checked.
        if (InviaRichiesta) {
            InviaRichiesta(r.Testo());
        } else {
            const core::RispostaWumo risposta =
                core::ChiamaWumoRichiesta(c->GetNumUser(), r.Testo());
            if (risposta.esito == core::EsitoWumo::Errore)
                ui::prompts().error(QStringLiteral("Errore nell'accesso alla DLL Wumo:\n") +
                                    risposta.messaggio);
        }
        if (azione == core::AzioneStampa::EditaReport)
            core::TDataModuleKestrumF::PuliziaFileTemporaneiStampa(report_);
    }
    // A window closed during the print (the program ended from the preview) has dropped its
    // tables already.
    if (!chiusa_)
        SvuotaTabelle();
}

void TStTerapieForm::ButtonAnteprimaClick()
{
    Stampa(core::AzioneStampa::Anteprima);
}

void TStTerapieForm::ButtonStampaClick()
{
    Stampa(core::AzioneStampa::Stampa);
}

void TStTerapieForm::ButtonStampaMultiOpzClick()
{
    Stampa(core::AzioneStampa::StampaMultiOpz);
}

void TStTerapieForm::ButtonEditaClick()
{
    Stampa(core::AzioneStampa::EditaReport);
}

// Reached from both done and closeEvent: closing a visible QDialog calls reject, which leads to
// done. The flag is set before the work, so the second pass returns at once. The spacing is saved
// only while the archive is connected.
void TStTerapieForm::FormClose()
{
    if (chiusa_)
        return;
    chiusa_ = true;
    if (core::TTabXForm* c = Contesto(); c && c->IBDatabase1.connected())
        c->ScriviParametroMarvito(c->Ditta, QStringLiteral("InterspazioTerapie"),
                                  EditInterspazio->text());
    EliminaTabelle();
}

// Accept and reject both pass through here, so the cleanup also runs when the dialog ends without
// a close event.
void TStTerapieForm::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TStTerapieForm::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
    QDialog::closeEvent(e);
}

} // namespace clients
