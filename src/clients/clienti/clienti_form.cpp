#include "clients/clienti/clienti_form.h"

#include "clients/clienti/dati_clienti.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "clients/codicefiscale/proponi_cf_form.h"
#include "clients/terapie/terapie_form.h"
#include "core/errori/errore_utente.h"
#include "core/text/importi.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using core::Collega;
using core::TModalitaRecord;

namespace clients {

namespace {

const QString kNonConsentita = QStringLiteral("Operazione non consentita");
const QString kSoloMenu = QStringLiteral("Questa sezione è utilizzabile solo se si accede "
                                         "all'anagrafica clienti dal menu principale");
const QString kPremereNuovo = QStringLiteral("Premere Nuovo per inserire un nuovo record");
const QString kNonDisponibile =
    QStringLiteral("Funzione non ancora disponibile in questa versione.");

} // namespace

TClientiForm* TClientiForm::CreaConParametri(QWidget* owner, core::TCellaContesto* cellaContesto)
{
    return new TClientiForm(owner, cellaContesto,
                            std::make_unique<core::TUsoDataModuleKestrumF>(cellaContesto));
}

TClientiForm* TClientiForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TClientiForm(owner, cella, std::move(uso));
}

TClientiForm::TClientiForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : core::TFinestraRecord(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("ClientiForm"));
    Inizializzazione();
}

TClientiForm::~TClientiForm() = default;

void TClientiForm::Inizializzazione()
{
    core::TTabXForm* ctx = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    if (!ctx || !dm)
        return;
    dati_ = std::make_unique<TDatiClienti>(*ctx);
    setWindowTitle(QStringLiteral("Gestione clienti - Utente: ") + ctx->GetNomeUser() +
                   QStringLiteral(" - Ditta: ") + ctx->Ditta);
    Notebook->setObjectName(QStringLiteral("NotebookPagine"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookPagina1"));
    Messaggi.GrigliaVuotaEdita = kPremereNuovo;
    // The business data module's lock warns by itself.
    Messaggi.Occupato.clear();
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ");
    apertoDaAltraFinestra_ = false;
    apertoDaMenuPrincipale_ = false;

    if (dati_->Impostazione(QStringLiteral("AbilitaArchiviAlt")) == QStringLiteral("1"))
        dm->ConnettiArchivioAlt();
    const bool relazionale = dati_->ContabilitaRelazionale();
    const bool contabilita =
        ctx->GetV(QStringLiteral("AttivaContabilita")) == QStringLiteral("Si");
    // The services card connects the accounting archive when it opens; a register opened
    // on its own connects it here.
    if (contabilita && relazionale && !ctx->IBDatabase5.connected())
        ctx->ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
    tuttiClientiInContabilita_ = false;
    for (const char* nome : {"ContTuttiCliFT", "ContTuttiCliFT2", "ContTuttiCliFTPROF"}) {
        const QString v = dati_->Impostazione(QLatin1String(nome));
        tuttiClientiInContabilita_ =
            tuttiClientiInContabilita_ || (!v.isEmpty() && v != QStringLiteral("0"));
    }
    pagina2Utilizzabile_ = CheckPagina2();
    modoRelazionale_ = relazionale && dati_->ModoContabScad();

    auto* vista = FrameClientiPagina1Edit1_1 = new TFrameClientiPagina1Edit1(this);
    auto* edit = FrameClientiPagina1Edit2_1 = new TFrameClientiPagina1Edit2(this);
    const TImpostazioniPagina1 imp =
        TImpostazioniPagina1::Leggi(*dati_, ctx->GetV(QStringLiteral("AttivaContabilita")));
    vista->Inizializza(dati_.get(), imp);
    edit->Inizializza(dati_.get(), imp);
    edit->Utente = ctx->GetNumUser();
    edit->CodiceProgetto = dm->CodiceProgetto;
    edit->InModifica = [this] { return Modalita() != TModalitaRecord::Consultazione; };
    edit->ApriProponiCF = [this](QWidget*) { ProponiCFPagina1(); };
    // The register has no search page of its own: its search is the lookup window.
    Monta(vista, edit, new QWidget(this));

    // Page 2: what the accounting archive keeps about the client.
    Pagina2 = new QWidget(Notebook);
    Pagina2->setObjectName(QStringLiteral("NotebookPagina2"));
    auto* l2 = new QVBoxLayout(Pagina2);
    l2->addWidget(new QLabel(QStringLiteral("Dati contabili del cliente"), Pagina2));
    l2->addStretch();
    ButtonChiudiPagina2 = new QPushButton(QStringLiteral("Ch&iudi"), Pagina2);
    ButtonChiudiPagina2->setObjectName(QStringLiteral("ButtonChiudi"));
    l2->addWidget(ButtonChiudiPagina2);
    Notebook->addWidget(Pagina2);

    Collega(vista->ButtonNuovo, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonNuovoClick);
    Collega(vista->ButtonEdita, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonEditaClick);
    Collega(vista->ButtonChiudi, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonChiudiClick);
    Collega(vista->ButtonRitorna, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonRitornaClick);
    Collega(vista->ButtonAggRete, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonAggReteClick);
    Collega(vista->ButtonPagina2, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonPagina2Click);
    Collega(vista->ButtonTerapie, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit1_1ButtonTerapieClick);
    // Deletion, search, print, SMS and the stored fiscal-code proposal come with the
    // register's commands.
    for (QPushButton* b : {vista->ButtonElimina, vista->ButtonRicerche, vista->ButtonStampa,
                           vista->ButtonSMS, vista->ButtonProponiCF})
        Collega(b, &QPushButton::clicked, this,
                [] { ui::prompts().information(kNonDisponibile); });
    Collega(edit->ButtonMemorizza, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit2_1ButtonMemorizzaClick);
    Collega(edit->ButtonAnnulla, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit2_1ButtonAnnullaClick);
    Collega(edit->ButtonPagina2, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina1Edit2_1ButtonPagina2Click);
    Collega(ButtonChiudiPagina2, &QPushButton::clicked, this,
            &TClientiForm::FrameClientiPagina2Edit1_1ButtonChiudiClick);

    resize(1000, 720);
    Avvia(
        QStringLiteral("CLIENTI"), QStringLiteral("CODICE"),
        [dm](const QString& codice, bool blocca) { return dm->CheckLockClienti(codice, blocca); },
        kSituazioneGriglia, QStringLiteral("CLIENTI"));
    if (Griglia())
        Griglia()->setObjectName(QStringLiteral("GridClienti"));
    if (QueryPrincipale()) {
        Collega(QueryPrincipale(), &core::TDataSet::CorrenteCambiata, this,
                &TClientiForm::MostraCorrente);
        Collega(QueryPrincipale(), &core::TDataSet::RigheCambiate, this,
                &TClientiForm::MostraCorrente);
        MostraCorrente();
    }
    TFinestraModulo::Inizializzazione();
    const QString icona = os::baseFolder() + QStringLiteral("Grafica/KESTRUM.ICO");
    if (QFileInfo::exists(icona))
        setWindowIcon(QIcon(icona));
}

QVariantMap TClientiForm::RigaCorrente() const
{
    QVariantMap riga;
    core::TDataSetQuery* q = QueryPrincipale();
    if (q && q->Aperto() && q->RigaCorrente() >= 0)
        for (int i = 0; i < q->NumeroCampi(); ++i)
            riga.insert(q->NomeCampo(i).toUpper(), q->Valore(i));
    return riga;
}

void TClientiForm::MostraCorrente()
{
    FrameClientiPagina1Edit1_1->Mostra(RigaCorrente());
}

int TClientiForm::PaginaEsterna() const
{
    return Notebook->currentWidget() == Pagina2 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The opening protocol

bool TClientiForm::SettaPerConsultazione(const QString& codice)
{
    CodiceCorrente = codice;
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->SettaPerConsultazione();
    return Posiziona(codice);
}

void TClientiForm::AbilitaRitorno(bool visibile)
{
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->AbilitaRitorno(visibile);
}

bool TClientiForm::SettaPerEditazione(const QString& codice)
{
    CodiceCorrente = codice;
    if (!Posiziona(codice))
        return false;
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->ButtonEdita->click();
    // A refused lock leaves the window browsing: the caller is told so.
    return Modalita() == TModalitaRecord::Editazione;
}

void TClientiForm::DisabilitaRefresh()
{
    FrameClientiPagina1Edit1_1->DisabilitaRefresh();
}

void TClientiForm::SettaPerModalitaEsterna(const QString& codice)
{
    if (!codice.isEmpty())
        Posiziona(codice);
    apertoDaAltraFinestra_ = true;
    FrameClientiPagina1Edit1_1->DisabilitaRefresh();
    FrameClientiPagina1Edit1_1->AbilitaRitorno(true);
}

bool TClientiForm::SincronizzaDatiContabili()
{
    return dati_->SincronizzaDatiContabili(CodiceCorrente);
}

bool TClientiForm::AttivaCollegamentiContabilita()
{
    apertoDaMenuPrincipale_ = true;
    return true;
}

bool TClientiForm::CheckPagina2()
{
    if (Contesto()->GetV(QStringLiteral("AttivaContabilita")) != QStringLiteral("Si"))
        return false;
    return dati_->ClientiContabilitaApribili();
}

// ---------------------------------------------------------------------------------------------
// Page 1

QString TClientiForm::NimIn1FormClose(const QString& codice)
{
    if (codice.isEmpty())
        return QStringLiteral("Inserire un codice");
    // A whole number without sign: the codes are counted upwards from 1.
    core::TRegoleNumero intero;
    intero.Decimali = 0;
    intero.Negativo = false;
    intero.CifreIntere = 10;
    if (!core::LeggiNumeroDigitato(codice, intero).Valido)
        return QStringLiteral("Inserire un codice numerico valido");
    if (dati_->EsisteCliente(codice.trimmed()))
        return QStringLiteral("Il codice inserito è già in uso");
    return {};
}

QString TClientiForm::ChiaveNuova()
{
    QString proposto;
    DataModuleKestrumF()->NuovoCodiceCliente(proposto);
    if (proposto.isEmpty())
        return {};
    core::TNimIn1Form dialogo(this);
    dialogo.setObjectName(QStringLiteral("NimIn1Form"));
    dialogo.setWindowTitle(QStringLiteral("Inserisci nuovo codice"));
    dialogo.Label1->setText(QStringLiteral("Impostare un valore:"));
    dialogo.Edit1->setMaxLength(10);
    dialogo.Edit1->setText(proposto);
    dialogo.ControlloChiusura = [this, &dialogo] {
        return NimIn1FormClose(dialogo.Edit1->text());
    };
    dialogo.exec();
    if (dialogo.Esito != 1)
        return {};
    CodiceCorrente = dialogo.Edit1->text().trimmed();
    return CodiceCorrente;
}

QVariantMap TClientiForm::ValoriScheletro()
{
    return {{QStringLiteral("DATIINCOMPLETI"), QStringLiteral("0")},
            {QStringLiteral("CONSENSO1RICHIAMI"), QStringLiteral("0")},
            {QStringLiteral("CONSENSO2AVVISOVISITE"), QStringLiteral("0")},
            {QStringLiteral("CONSENSO3VARIE"), QStringLiteral("0")}};
}

QString TClientiForm::SpiegaErrore(const QString& errore)
{
    // Another operator stored the same code between the dialog's check and the insert.
    if (errore.contains(QStringLiteral("PK_CLIENTI"), Qt::CaseInsensitive))
        return core::TDataModuleKestrumF::MessaggioCodiceDuplicato(CodiceCorrente);
    return {};
}

void TClientiForm::SettaPerInserimento(const QString& chiave)
{
    FrameClientiPagina1Edit2_1->SettaPerInserimento(chiave);
}

void TClientiForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameClientiPagina1Edit2_1->SettaPerEditazione(riga);
}

bool TClientiForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameClientiPagina1Edit2_1->Memorizza(Motore()->ChiaveCorrente, valori);
}

void TClientiForm::AbilitaVista(bool abilita)
{
    if (FrameClientiPagina1Edit1_1)
        FrameClientiPagina1Edit1_1->AbilitaControlli(abilita);
}

void TClientiForm::AbilitaEdit(bool abilita)
{
    if (!FrameClientiPagina1Edit2_1)
        return;
    FrameClientiPagina1Edit2_1->AbilitaControlli(abilita);
    // Where the typing starts on the edit page.
    if (abilita && isVisible()) {
        if (FrameClientiPagina1Edit2_1->Layout1())
            FrameClientiPagina1Edit2_1->EditCognome->setFocus(Qt::OtherFocusReason);
        else
            FrameClientiPagina1Edit2_1->MemoRagSoc->setFocus(Qt::OtherFocusReason);
    }
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonNuovoClick()
{
    Nuovo();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonEditaClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().information(kPremereNuovo);
        return;
    }
    CodiceCorrente = ChiaveGriglia();
    Edita();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonChiudiClick()
{
    close();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonTerapieClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    CodiceCorrente = ChiaveGriglia();
    if (Motore()->Rileggi(CodiceCorrente).isEmpty()) {
        ui::prompts().warning(Messaggi.Cancellato);
        return;
    }
    std::unique_ptr<TTerapieForm> terapie(TTerapieForm::CreaConDataModule(this, uso_.get()));
    terapie->SettaPerConsEstCli(CodiceCorrente);
    core::MostraEAttendiChiusura(terapie.get());
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonRitornaClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    risultato_ = TRisultato::Ok;
    close();
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonAggReteClick()
{
    Aggiorna();
}

bool TClientiForm::Memorizzazione()
{
    const bool nuovo = Modalita() == TModalitaRecord::Inserimento;
    const QString codice = Motore()->ChiaveCorrente;
    if (!TFinestraRecord::Memorizzazione())
        return false;
    CodiceCorrente = codice;
    const bool contoAutomatico =
        pagina2Utilizzabile_ && dati_->ContabilitaRelazionale() &&
        dati_->Impostazione(QStringLiteral("CreaContoAuto")) == QStringLiteral("1") &&
        !dati_->Impostazione(QStringLiteral("MastroContoAuto")).isEmpty();
    const bool sincronizza =
        (pagina2Utilizzabile_ &&
         (tuttiClientiInContabilita_ ||
          RigaCorrente().value(QStringLiteral("INVIATODA")).toString() == QStringLiteral("0"))) ||
        contoAutomatico;
    if (sincronizza && dati_->SincronizzaDatiContabili(codice) && contoAutomatico && nuovo)
        dati_->CreaContoAutomatico(codice);
    return true;
}

void TClientiForm::FrameClientiPagina1Edit2_1ButtonMemorizzaClick()
{
    Memorizzazione();
}

void TClientiForm::FrameClientiPagina1Edit2_1ButtonAnnullaClick()
{
    Annulla();
    if (apertoDaAltraFinestra_) {
        risultato_ = TRisultato::Annulla;
        close();
    }
}

bool TClientiForm::ControlliPagina2(const QVariantMap& riga)
{
    if (!tuttiClientiInContabilita_ &&
        riga.value(QStringLiteral("INVIATODA")).toString() != QStringLiteral("0")) {
        ui::prompts().warning(kNonConsentita);
        return false;
    }
    return true;
}

void TClientiForm::FrameClientiPagina1Edit1_1ButtonPagina2Click()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().information(kPremereNuovo);
        return;
    }
    if (!pagina2Utilizzabile_) {
        ui::prompts().warning(kNonConsentita);
        return;
    }
    if (dati_->ContabilitaRelazionale() && !apertoDaMenuPrincipale_) {
        ui::prompts().warning(kSoloMenu);
        return;
    }
    if (!ControlliPagina2(RigaCorrente()))
        return;
    CodiceCorrente = ChiaveGriglia();
    VaiADatiContabili();
}

void TClientiForm::FrameClientiPagina1Edit2_1ButtonPagina2Click()
{
    if (!pagina2Utilizzabile_) {
        ui::prompts().warning(kNonConsentita);
        return;
    }
    // The stored row decides, not what is being typed.
    if (!ControlliPagina2(RigaCorrente()))
        return;
    if (dati_->ContabilitaRelazionale() && !apertoDaMenuPrincipale_) {
        ui::prompts().warning(kSoloMenu);
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Attenzione: per passare alla Pagina 2 è necessario "
                                            "salvare prima le modifiche. Procedere?")))
        return;
    // Each step only after the one before succeeded: a failed save must not lock and open
    // whichever client happens to be current.
    FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
    if (Modalita() != TModalitaRecord::Consultazione)
        return;
    FrameClientiPagina1Edit1_1->ButtonEdita->click();
    if (Modalita() != TModalitaRecord::Editazione)
        return;
    VaiADatiContabili();
}

bool TClientiForm::VaiADatiContabili()
{
    if (!dati_->SincronizzaDatiContabili(CodiceCorrente))
        return false;
    Notebook->setCurrentWidget(Pagina2);
    if (Griglia())
        Griglia()->setEnabled(false);
    return true;
}

void TClientiForm::FrameClientiPagina2Edit1_1ButtonChiudiClick()
{
    SettaPagina(0);
    if (Griglia()) {
        Griglia()->setEnabled(Modalita() == TModalitaRecord::Consultazione);
        Griglia()->viewport()->update();
    }
}

void TClientiForm::ProponiCFPagina1()
{
    TFrameClientiPagina1Edit2* e = FrameClientiPagina1Edit2_1;
    TProponiCFForm dialogo(e, DataModuleKestrumF());
    try {
        dialogo.VerificaCodiciCatastali();
    } catch (const core::ErroreUtente& errore) {
        ui::prompts().warning(errore.messaggio());
        try {
            if (!dialogo.AggiornaCodiciCatastali())
                return;
        } catch (const core::ErroreUtente& errore) {
            ui::prompts().warning(errore.messaggio());
            return;
        }
    }
    if (e->Layout1()) {
        dialogo.MemoRagSoc->setPlainText(e->EditCognome->text() + QLatin1Char(' ') +
                                         e->EditNome->text());
        dialogo.EditCognome->setText(e->EditCognome->text());
        dialogo.EditNome->setText(e->EditNome->text());
    } else {
        dialogo.MemoRagSoc->setPlainText(e->MemoRagSoc->toPlainText());
        dialogo.EditCognome->setText(e->CognomeNascosto);
        dialogo.EditNome->setText(e->NomeNascosto);
    }
    if (dialogo.EditCognome->text().isEmpty() && dialogo.EditNome->text().isEmpty() &&
        !dialogo.MemoRagSoc->toPlainText().isEmpty())
        dialogo.SuddividiNominativo();
    dialogo.ComboSesso->setCurrentIndex(e->ComboSesso->currentIndex());
    dialogo.EditDataNascita->setText(e->EditDataNascita->text());
    dialogo.EditLuogoNascita->setText(e->EditLuogoNascita->text());
    dialogo.EditProvincia->setText(e->EditProvinciaNascita->text());
    dialogo.EditCF->setText(e->EditCf->text());
    try {
        dialogo.ProponiCF();
    } catch (const core::ErroreUtente&) {
        // Shown all the same: the user completes what is missing.
    }
    if (dialogo.exec() != QDialog::Accepted)
        return;
    e->MemoRagSoc->setPlainText(dialogo.MemoRagSoc->toPlainText());
    if (e->Layout1()) {
        e->EditCognome->setText(dialogo.EditCognome->text());
        e->EditNome->setText(dialogo.EditNome->text());
    } else {
        e->CognomeNascosto = dialogo.EditCognome->text();
        e->NomeNascosto = dialogo.EditNome->text();
    }
    e->ComboSesso->setCurrentIndex(dialogo.ComboSesso->currentIndex());
    e->EditDataNascita->setText(dialogo.EditDataNascita->text());
    e->EditLuogoNascita->setText(dialogo.EditLuogoNascita->text());
    e->EditProvinciaNascita->setText(dialogo.EditProvincia->text());
    e->EditCf->setText(dialogo.EditCF->text());
}

} // namespace clients
