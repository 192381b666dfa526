/*
 * Prints one medical report through two work tables, one for headings and one for rows. The
 * constructor wires the buttons and prepares the tables; after that the command buttons all go
 * through Esegui, which fills the tables, sends the request and empties them. Two members carry
 * the state: tabelle_ is null when the table names could not be reserved, and create_ is true only
 * between a successful CreaTabelle and the next EliminaTabelle. The table methods test these first
 * and answer false, so a failed opening leaves a window whose commands print nothing.
 */
#include "reports/st_referti_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datamodules/tabelle_stampa.h"
#include "core/print/chiamata_wumo.h"
#include "core/ui/icona_finestra.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "reports/dati_referti.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

using core::Collega;

namespace reports {

TStRefertiForm* TStRefertiForm::CreaPerReferto(QWidget* owner, const QString& codice,
                                               core::TTabXForm& contesto)
{
    return new TStRefertiForm(owner, codice, contesto);
}

TStRefertiForm::TStRefertiForm(QWidget* owner, const QString& codice, core::TTabXForm& contesto)
    : TConGuardia<QDialog>(owner), ctx_(contesto), codice_(codice),
      dati_(std::make_unique<TDatiReferti>(contesto))
{
    setObjectName(QStringLiteral("StRefertiForm"));
    setWindowTitle(QStringLiteral("Stampa referti"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* pannello = new QWidget(this);
    pannello->setObjectName(QStringLiteral("PanelStReferti"));
    auto* h = new QHBoxLayout(pannello);
    CreaPulsantiStampa(pannello, h);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pannello);
    Collega(ButtonAnteprima, &QPushButton::clicked, this,
            [this] { Esegui(core::AzioneStampa::Anteprima); });
    Collega(ButtonStampa, &QPushButton::clicked, this,
            [this] { Esegui(core::AzioneStampa::Stampa); });
    Collega(ButtonStampaMultiOpz, &QPushButton::clicked, this,
            [this] { Esegui(core::AzioneStampa::StampaMultiOpz); });
    Collega(ButtonEdita, &QPushButton::clicked, this,
            [this] { Esegui(core::AzioneStampa::EditaReport); });
    // The report goes by mail from the print preview, not from here.
    Collega(ButtonMailConPdf, &QPushButton::clicked, this, [] {});
    // On a visible dialog close() leads through reject() to done(), where the tables are dropped.
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    // Taken once the buttons are in the layout, because the size hint depends on them.
    setFixedSize(sizeHint());
    Inizializzazione();
}

TStRefertiForm::~TStRefertiForm() = default;

void TStRefertiForm::Inizializzazione()
{
    core::ImpostaIconaKestrum(this);
    PercorsoReport = QDir(QDir(os::nativePath(ctx_.GetV(QStringLiteral("BinDir"))))
                              .filePath(QStringLiteral("report")))
                         .filePath(QStringLiteral("Referti1.LST"));
    // On failure tabelle_ stays null and the window still opens; the message is shown here and the
    // later calls just answer false.
    try {
        tabelle_ = std::make_unique<core::TTabelleStampa>(ctx_, QStringLiteral("Stampa referti"));
    } catch (const db::Error&) {
        ui::prompts().error(QStringLiteral("Errore interno durante la creazione della tabella di "
                                           "appoggio testate per la stampa"));
        return;
    }
    // Tables left under the same names are dropped first, and creation is tried only when that
    // worked.
    if (EliminaTabelle())
        create_ = CreaTabelle();
}

QString TStRefertiForm::TabellaTestate() const
{
    return tabelle_ ? tabelle_->Testate() : QString();
}

QString TStRefertiForm::TabellaRighe() const
{
    return tabelle_ ? tabelle_->Righe() : QString();
}

bool TStRefertiForm::EliminaTabelle()
{
    if (!tabelle_)
        return false;
    const bool fatto = core::EliminaTestateERighe(*tabelle_);
    // Cleared even when the drop failed, so PopolaTabelle refuses to run until CreaTabelle has
    // succeeded again.
    create_ = false;
    return fatto;
}

bool TStRefertiForm::CreaTabelle()
{
    if (!tabelle_)
        return false;
    // Passed by reference, so after an exception it still tells which of the two tables was being
    // created and picks the message.
    bool righe = false;
    try {
        dati_->CreaTabelle(*tabelle_, righe);
    } catch (const db::Error&) {
        ui::prompts().error(
            righe ? QStringLiteral("Errore interno durante la creazione della tabella di "
                                   "appoggio righe per la stampa")
                  : QStringLiteral("Errore interno durante la creazione della tabella di "
                                   "appoggio testate per la stampa"));
        return false;
    }
    create_ = true;
    return true;
}

bool TStRefertiForm::PopolaTabelle()
{
    if (!tabelle_ || !create_)
        return false;
    try {
        dati_->PopolaTabelle(*tabelle_, codice_);
    } catch (const db::Error&) {
        ui::prompts().error(QStringLiteral(
            "Errore interno durante il riversamento dei dati nella tabella temporanea di stampa"));
        return false;
    }
    return true;
}

bool TStRefertiForm::SvuotaTabelle()
{
    if (!tabelle_ || !create_)
        return false;
    return core::SvuotaTestateERighe(*tabelle_);
}

// The result stays false when the fill fails, and in that case no request is sent. SvuotaTabelle
// runs on both paths, so rows from a partial fill or an earlier command do not stay for the next
// one.
bool TStRefertiForm::Esegui(core::AzioneStampa azione)
{
    bool fatto = false;
    if (PopolaTabelle()) {
        core::TRichiestaStampa r;
        r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
        r.NomeReport = PercorsoReport;
        r.TitoloStampa = azione == core::AzioneStampa::EditaReport
                             ? QStringLiteral("Editazione stampa referti")
                             : QStringLiteral("Stampa referto");
        r.PercorsoTemporaneo = ctx_.GetV(QStringLiteral("TabTempDir"));
        r.NascondiOpzioniPrint = true;
        r.TabellaTestate = tabelle_->Testate();
        r.TabellaRighe = tabelle_->Righe();
        r.Azione = azione;
        QString messaggio;
        if (InviaRichiesta)
            fatto = InviaRichiesta(r.Testo(), messaggio);
        else
            fatto = core::StampaRichiesta(ctx_.GetNumUser(), r.Testo(), messaggio);
        // Runs after the edit request whether or not it succeeded, because it does not look at
        // fatto.
        if (azione == core::AzioneStampa::EditaReport)
            core::TDataModuleKestrumF::PuliziaFileTemporaneiStampa(PercorsoReport);
        // A failure that comes without a message is reported by the false result alone.
        if (!fatto && !messaggio.isEmpty())
            ui::prompts().error(messaggio);
    }
    SvuotaTabelle();
    return fatto;
}

void TStRefertiForm::done(int risultato)
{
    // However the window goes (Ch&iudi, Esc, the title bar) its tables go with it.
    EliminaTabelle();
    TConGuardia<QDialog>::done(risultato);
}

} // namespace reports
