// The services card's third page, "Dettaglio rate": the current patient's instalments in
// their grid, the view and entry frames, and the page's commands. The page follows the record
// window's life (TMotoreRecord through TDatiRate); the card reaches it through the members
// declared with the card.

#include "services/gest_pres_form.h"

#include "services/parcelle/parcella_da_rata.h"
#include "services/rate/dati_rate.h"
#include "services/rate/gest_pres_rate_edit.h"
#include "services/rate/manutenzione_n_riga_form.h"
#include "services/scheda/dati_eseguito.h"

#include "api/tesk_api.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/grid/qor_grid.h"
#include "core/ui/edit_data.h"
#include "platform/db/db.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

const QString kRataInUso = QStringLiteral("Attenzione: la rata selezionata è in uso da parte di "
                                          "un altro utente o è già stata eliminata");
const QString kNessunaRata = QStringLiteral("Nessuna rata selezionata");

QString Testo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

void TGestPresForm::CostruisciPaginaRate(QWidget* pagina)
{
    // Header: the patient's code, surname and name.
    Rate_Panel_1 = new QWidget(pagina);
    Rate_Panel_1->setObjectName(QStringLiteral("Rate_Panel_1"));
    auto* testata = new QHBoxLayout(Rate_Panel_1);
    testata->setContentsMargins(0, 0, 0, 0);
    auto campo = [this, testata](const QString& etichetta, const QString& nome, int larghezza) {
        testata->addWidget(new QLabel(etichetta, Rate_Panel_1));
        auto* e = new QLineEdit(Rate_Panel_1);
        e->setObjectName(nome);
        e->setReadOnly(true);
        if (larghezza > 0)
            e->setFixedWidth(larghezza);
        testata->addWidget(e, larghezza > 0 ? 0 : 1);
        return e;
    };
    Rate_EditCodice = campo(QStringLiteral("Codice"), QStringLiteral("Rate_EditCodice"), 100);
    Rate_EditCognome = campo(QStringLiteral("Cognome"), QStringLiteral("Rate_EditCognome"), 0);
    Rate_EditNome = campo(QStringLiteral("Nome"), QStringLiteral("Rate_EditNome"), 0);

    Rate_Notebook = new QStackedWidget(pagina);
    Rate_Notebook->setObjectName(QStringLiteral("Rate_Notebook"));
    Rate_FrameEdit1 = new TFrameGestPresRateEdit1(Rate_Notebook);
    Rate_FrameEdit2 = new TFrameGestPresRateEdit2(Rate_Notebook);
    Rate_Notebook->addWidget(Rate_FrameEdit1);
    Rate_Notebook->addWidget(Rate_FrameEdit2);

    Rate_Grid = new TQorGrid(pagina);
    Rate_Grid->setObjectName(QStringLiteral("Rate_Grid"));
    Rate_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* l = new QVBoxLayout(pagina);
    l->addWidget(Rate_Panel_1);
    l->addWidget(Rate_Notebook);
    l->addWidget(Rate_Grid, 1);

    auto* f1 = Rate_FrameEdit1;
    auto* f2 = Rate_FrameEdit2;
    Collega(f1->ButtonNuovo, &QPushButton::clicked, this,
            &TGestPresForm::FrameGestPresRateEdit1_1ButtonNuovoClick);
    Collega(f1->ButtonEdit, &QPushButton::clicked, this,
            &TGestPresForm::FrameGestPresRateEdit1_1ButtonEditClick);
    Collega(f1->ButtonElimina, &QPushButton::clicked, this,
            &TGestPresForm::FrameGestPresRateEdit1_1ButtonEliminaClick);
    Collega(f1->ButtonNRata, &QPushButton::clicked, this,
            &TGestPresForm::Rate_FrameEdit1ButtonNRataClick);
    Collega(f1->ButtonEditaParcella, &QPushButton::clicked, this,
            &TGestPresForm::Rate_FrameEdit1ButtonEditaParcellaClick);
    Collega(f1->ButtonConsultaParcelle, &QPushButton::clicked, this,
            &TGestPresForm::Rate_FrameEdit1ButtonConsultaParcelleClick);
    Collega(f1->ButtonTornaAScheda, &QPushButton::clicked, this,
            &TGestPresForm::Rate_FrameEdit1ButtonTornaASchedaClick);
    Collega(f2->ButtonMemorizza, &QPushButton::clicked, this,
            &TGestPresForm::FrameGestPresRateEdit2_1ButtonMemorizzaClick);
    Collega(f2->ButtonAnnulla, &QPushButton::clicked, this,
            &TGestPresForm::FrameGestPresRateEdit2_1ButtonAnnullaClick);
    Rate_Notebook->setCurrentIndex(0);
    f1->AbilitaControlli(false);
    f2->AbilitaControlli(false);
}

void TGestPresForm::CollegaPaginaRate()
{
    TTabXForm* c = Contesto();
    if (!c || !Rate_Query)
        return;
    datiRate_ = std::make_unique<TDatiRate>(*c, DataModule());
    Rate_FrameEdit1->Dati = Rate_FrameEdit2->Dati = datiRate_.get();
    Rate_FrameEdit2->DataModule = DataModule();
    Rate_FrameEdit1->Inizializza();
    Rate_FrameEdit2->Inizializza();
    // The list's statement is the current patient's, written before the grid adds its order;
    // while the grid runs its own search the grid's statement stands.
    datiRate_->PreparaQueryRate(*Rate_Query, QString());
    Rate_Query->BeforeOpen = [this, griglia = Rate_Query->BeforeOpen](TDataSet& d) {
        if (!ricercaAltre_ && datiRate_) {
            datiRate_->PreparaQueryRate(*Rate_Query, Principale_Clienti_EditCodice->text());
            Rate_AggiornaTestata();
        }
        if (griglia)
            griglia(d);
    };
    auto mostra = [this] { Rate_FrameEdit1->Mostra(RigaRataCorrente()); };
    Collega(Rate_Query, &TDataSet::CorrenteCambiata, this, mostra);
    Collega(Rate_Query, &TDataSet::RigheCambiate, this, mostra);
}

void TGestPresForm::ScollegaPaginaRate()
{
    for (QTimer* t : {Rate_FrameEdit1->TimerIntestatario, Rate_FrameEdit1->TimerPagamento,
                      Rate_FrameEdit1->TimerCodiceCliente, Rate_FrameEdit2->TimerIntestatario,
                      Rate_FrameEdit2->TimerPagamento})
        t->stop();
    Rate_FrameEdit1->Dati = nullptr;
    Rate_FrameEdit2->Dati = nullptr;
    Rate_FrameEdit2->DataModule = nullptr;
    datiRate_.reset();
}

void TGestPresForm::Rate_AggiornaTestata()
{
    const QString codice = Principale_Clienti_EditCodice->text();
    const QVariantMap p = dati_ && !codice.isEmpty() ? dati_->Paziente(codice) : QVariantMap();
    Rate_EditCodice->setText(codice);
    Rate_EditCognome->setText(Testo(p.value(QStringLiteral("COGNOME"))));
    Rate_EditNome->setText(Testo(p.value(QStringLiteral("NOME"))));
}

void TGestPresForm::Rate_Abilita(bool abilita)
{
    Rate_Grid->setEnabled(abilita);
    Rate_FrameEdit1->AbilitaControlli(abilita);
}

QVariantMap TGestPresForm::RigaRataCorrente() const
{
    QVariantMap riga;
    TDataSetQuery* q = Rate_Query;
    if (!q || !q->Aperto() || q->Fine())
        return riga;
    for (int i = 0; i < q->NumeroCampi(); ++i)
        riga.insert(q->NomeCampo(i).toUpper(), q->Valore(i));
    return riga;
}

void TGestPresForm::RiapriRate(const QString& id, int riga, bool riapri)
{
    TDataSetQuery* q = Rate_Query;
    if (!q)
        return;
    if (riga < 0)
        riga = q->Aperto() ? q->RigaCorrente() : 0;
    if (riapri || !q->Aperto()) {
        q->Chiudi();
        q->Apri();
    }
    q->LeggiTutte();
    const int c = q->IndiceCampo(QStringLiteral("ID"));
    if (!id.isEmpty() && c >= 0)
        for (int r = 0; r < q->NumeroRighe(); ++r)
            if (q->ValoreIn(r, c).toString() == id) {
                q->VaiARiga(r);
                return;
            }
    if (q->NumeroRighe() > 0)
        q->VaiARiga(std::clamp(riga, 0, q->NumeroRighe() - 1));
}

// ---- commands -------------------------------------------------------------------------------

void TGestPresForm::FrameGestPresRateEdit1_1ButtonNuovoClick()
{
    if (!ClientiConRighe() || !dati_ || !datiRate_) {
        ui::prompts().warning(QStringLiteral("Nessun paziente selezionato"));
        return;
    }
    const QString paziente = CodiceClienteCorrente();
    const QString intestatario =
        Testo(dati_->Paziente(paziente).value(QStringLiteral("INTESTATARIO"))).trimmed();
    if (intestatario.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Il paziente selezionato non ha l'intestatario"));
        return;
    }
    const QString titolo =
        QStringLiteral("Errore interno durante l'inserimento di un nuova rata:");
    QString id;
    TEsitoRecord esito = TEsitoRecord::Errore;
    try {
        esito = datiRate_->NuovaRata(paziente, intestatario, id);
    } catch (const db::Error& e) {
        ui::prompts().error(titolo + QLatin1Char('\n') + e.text());
        return;
    }
    if (esito != TEsitoRecord::Fatto) {
        ui::prompts().error(titolo + QLatin1Char('\n') + datiRate_->Motore().Errore());
        return;
    }
    IDRataCorrente = id;
    Rate_SettaggioInterfaccia(1);
}

void TGestPresForm::FrameGestPresRateEdit1_1ButtonEditClick()
{
    const QString id = Testo(RigaRataCorrente().value(QStringLiteral("ID")));
    if (id.isEmpty() || !datiRate_) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    IDRataCorrente = id;
    QVariantMap riga;
    if (datiRate_->Motore().Edita(id, riga) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kRataInUso);
        return;
    }
    rigaEditRata_ = riga;
    Rate_SettaggioInterfaccia(2);
}

void TGestPresForm::FrameGestPresRateEdit1_1ButtonEliminaClick()
{
    const QString id = Testo(RigaRataCorrente().value(QStringLiteral("ID")));
    if (id.isEmpty() || !datiRate_) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    IDRataCorrente = id;
    TMotoreRecord& motore = datiRate_->Motore();
    // The lock only proves that nobody is editing the row: released at once.
    if (motore.ProvaElimina(id) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kRataInUso);
        return;
    }
    // An invoiced instalment names its fee note, which stays in the accounting archive.
    const QVariantMap riga = motore.Rileggi(id);
    const QString numero = Testo(riga.value(QStringLiteral("NUMEROPARCELLA")));
    const QString interno = Testo(riga.value(QStringLiteral("CODICEINTERNOPARCELLA")));
    QString domanda = QStringLiteral("Confermare l'eliminazione della rata?");
    if (!numero.isEmpty() || !interno.isEmpty())
        domanda = QStringLiteral("Attenzione: la rata selezionata è stata fatturata con la "
                                 "parcella n° %1 (ID parcella %2), che resta nell'archivio della "
                                 "contabilità.\n")
                      .arg(numero.isEmpty() ? QStringLiteral("-") : numero,
                           interno.isEmpty() ? QStringLiteral("-") : interno) +
                  domanda;
    if (!ui::prompts().yesNo(domanda))
        return;
    const int posizione = Rate_Query && Rate_Query->Aperto() ? Rate_Query->RigaCorrente() : 0;
    switch (motore.Elimina(id)) {
    case TEsitoRecord::Fatto:
        break;
    case TEsitoRecord::Cancellato:
        ui::prompts().warning(
            QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        break;
    default:
        ui::prompts().error(QStringLiteral("Errore interno durante l'eliminazione:") +
                            QLatin1Char('\n') + motore.Errore());
        return;
    }
    // The card's refresh takes a new snapshot, which sees the row gone.
    Principale_ButtonRefreshClick();
    RiapriRate(QString(), posizione, false);
    Principale_AggiornaTotali(true);
}

void TGestPresForm::FrameGestPresRateEdit2_1ButtonMemorizzaClick()
{
    Rate_Memorizzazione();
}

bool TGestPresForm::Rate_Memorizzazione()
{
    bool salvata = false;
    try {
        salvata = Rate_FrameEdit2->Memorizza(ModoRate);
    } catch (const ErroreUtente& e) {
        ui::prompts().error(e.messaggio());
        return false;
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio dei dati:") +
                            QLatin1Char('\n') + e.text());
        return false;
    }
    if (!salvata)
        return false;
    Rate_SettaggioInterfaccia(0);
    // The card's refresh takes a new snapshot and reloads the patient's lists.
    Principale_ButtonRefreshClick();
    RiapriRate(IDRataCorrente, -1, false);
    Principale_AggiornaTotali(true);
    return true;
}

void TGestPresForm::FrameGestPresRateEdit2_1ButtonAnnullaClick()
{
    if (datiRate_ && datiRate_->Motore().Annulla() != TEsitoRecord::Fatto)
        ui::prompts().error(QStringLiteral("Errore interno:") + QLatin1Char('\n') +
                            datiRate_->Motore().Errore() + QStringLiteral("\n\n") +
                            QStringLiteral("cancellare manualmente il record con ID ") +
                            IDRataCorrente);
    Rate_SettaggioInterfaccia(0);
}

void TGestPresForm::Rate_SettaggioInterfaccia(int modo)
{
    ModoRate = modo;
    TFrameGestPresRateEdit1* f1 = Rate_FrameEdit1;
    TFrameGestPresRateEdit2* f2 = Rate_FrameEdit2;
    f1->AbilitaControlli(false);
    f2->AbilitaControlli(false);
    const bool consultazione = modo == 0;
    Rate_Grid->setEnabled(consultazione);
    TabSetGestPres->setEnabled(consultazione);
    if (consultazione) {
        f1->AbilitaControlli(true);
        Rate_Notebook->setCurrentIndex(0);
        rigaEditRata_.clear();
    } else {
        if (modo == 1)
            f2->SettaPerInserimento(IDRataCorrente, CodiceClienteCorrente());
        else
            f2->SettaPerEditazione(rigaEditRata_);
        f2->AbilitaControlli(true);
        Rate_Notebook->setCurrentIndex(1);
        f2->EditDataRata->setFocus();
    }
    Rate_Grid->viewport()->update();
}

void TGestPresForm::Rate_FrameEdit1ButtonNRataClick()
{
    const QString id = Testo(RigaRataCorrente().value(QStringLiteral("ID")));
    if (id.isEmpty() || !datiRate_) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    IDRataCorrente = id;
    if (datiRate_->Motore().ProvaElimina(id) != TEsitoRecord::Fatto) {
        ui::prompts().warning(kRataInUso);
        return;
    }
    {
        std::unique_ptr<TManutenzioneNRigaForm> f =
            TManutenzioneNRigaForm::CreaConRata(this, id, DataModule());
        f->exec();
    }
    Principale_ButtonRefreshClick();
}

void TGestPresForm::Rate_FrameEdit1ButtonEditaParcellaClick()
{
    const QString id = Testo(RigaRataCorrente().value(QStringLiteral("ID")));
    TTabXForm* ctx = Contesto();
    TDataModuleVelmo* dm = DataModule();
    if (id.isEmpty() || !ctx || !dm) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    IDRataCorrente = id;
    TParcellaDaRata parcella(*ctx, *dm, this);
    if (!parcella.Esegui(TRichiestaParcella{id, Principale_Clienti_EditCodice->text().trimmed(),
                                            Rate_FrameEdit1->CheckEscludiRiporto->isChecked()}))
        return;
    // The card's refresh takes a new snapshot: the instalment shows its fee note.
    Principale_ButtonRefreshClick();
    RiapriRate(id, -1, false);
}

void TGestPresForm::Rate_FrameEdit1ButtonConsultaParcelleClick()
{
    const QVariantMap riga = RigaRataCorrente();
    if (riga.isEmpty() || !datiRate_) {
        ui::prompts().warning(kNessunaRata);
        return;
    }
    const QString intestatario = Testo(riga.value(QStringLiteral("INTESTATARIO"))).trimmed();
    if (intestatario.isEmpty()) {
        ui::prompts().warning(QStringLiteral("La rata selezionata non ha l'intestatario"));
        return;
    }
    TDataModuleVelmo* dm = DataModule();
    if (!dm || !dm->CheckCollegamentoContabilita())
        return;
    const QString linea = datiRate_->Impostazione(QStringLiteral("LineaFTBrelonaFB"));
    if (linea.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Manca l'impostazione della linea fatture contabilità"));
        return;
    }
    const QString tipo = datiRate_->Impostazione(QStringLiteral("TipoDocumentoFtBrelonaFB"));
    if (tipo.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Manca l'impostazione del tipo documento fatture contabilità"));
        return;
    }
    const qint64 parcella = datiRate_->UltimaParcella(intestatario, linea, tipo);
    if (parcella == 0) {
        ui::prompts().warning(QStringLiteral("Non sono state trovate parcelle collegate "
                                             "all'intestatario del paziente corrente"));
        return;
    }
    // The documents library, for this call only.
    os::Library tesk(QStringLiteral("Tesk"));
    if (!tesk.load()) {
        ui::prompts().warning(QStringLiteral("Attenzione: file \"Tesk.dll\" mancante"));
        return;
    }
    auto consulta =
        reinterpret_cast<VelmoConsultaClienteEFn>(tesk.function("VelmoConsultaClienteE"));
    if (!consulta) {
        ui::prompts().warning(QStringLiteral("Attenzione: funzione \"VelmoConsultaClienteE\" non "
                                             "trovata nel file \"Tesk.dll\""));
        return;
    }
    const QByteArray l = linea.toUtf8();
    const QByteArray t = tipo.toUtf8();
    const QByteArray i = intestatario.toUtf8();
    consulta(datiRate_->NumeroUtente(), static_cast<int32_t>(parcella), l.constData(),
             t.constData(), i.constData());
}

void TGestPresForm::Rate_FrameEdit1ButtonTornaASchedaClick()
{
    TabSetGestPres->setCurrentIndex(0);
}

} // namespace services
