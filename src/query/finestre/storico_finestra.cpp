#include "query/finestre/storico_finestra.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/files/cartelle.h"
#include "core/locks/semafori_situazioni.h"
#include "platform/db/error.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/prompts.h"
#include "query/finestre/query_form.h"
#include "query/finestre/storico_comune.h"
#include "query/motore/motore_query.h"
#include "query/storico/catena.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace query {

namespace {

QString NomeSemaforo(int utente)
{
    return QStringLiteral("QUERY_SUCC_") +
           QStringLiteral("%1").arg(utente, 4, 10, QLatin1Char('0'));
}

} // namespace

TStoricoFinestra::TStoricoFinestra(TIBLQueryForm& finestra, db::Database& archivio, int utente,
                                   QString cartellaLavoro)
    : f_(finestra), storico_(archivio), utente_(utente), lavoro_(std::move(cartellaLavoro)),
      tabellaBase_(finestra.Motore().TabellaPrincipale())
{
    // Above the stretch and the COUNT and SUM buttons.
    AggiungiSuggerimentiF11F12(f_.PanelDestro, 2, EtichettaF11, EtichettaF12);
    // The items show their keys; the keys themselves reach the window through its key
    // handler (Tasto), so one press acts once.
    f_.Precedente1->setEnabled(true);
    f_.Successiva1->setEnabled(true);
    core::Collega(f_.Precedente1, &QAction::triggered, this, [this] { Precedente1Click(); });
    core::Collega(f_.Successiva1, &QAction::triggered, this, [this] { Successiva1Click(); });
}

TStoricoFinestra::~TStoricoFinestra() = default;

void TStoricoFinestra::Avvisa(const QString& testo) const
{
    ui::prompts().warning(testo);
}

TChiaveStorico TStoricoFinestra::ChiaveCorrente() const
{
    if (f_.passo_ > 0)
        return {kCodice1Passo, chiavePasso_};
    return f_.ChiaveStorico;
}

void TStoricoFinestra::ImpostaPasso(int passo, double chiave)
{
    f_.passo_ = passo;
    chiavePasso_ = chiave;
    TMotoreQuery& m = f_.Motore();
    m.PassoCorrente = passo;
    m.ImpostaTabellaPrincipale(passo == 0 ? tabellaBase_ : NomeTabellaPasso(utente_, passo - 1));
}

void TStoricoFinestra::AzzeraStati()
{
    precedente_ = false;
    successivaPresente_ = false;
    f_.bloccata_ = false;
    f_.affiancata_ = false;
    f_.successiva_ = false;
}

void TStoricoFinestra::MostraF11F12()
{
    EtichettaF11->setVisible(precedente_);
    EtichettaF12->setVisible(successivaPresente_);
}

void TStoricoFinestra::CheckArchiviStorico()
{
    if (!f_.ArchivioStorico)
        return;
    precedente_ = false;
    successivaPresente_ = false;
    try {
        const TDefinizione d = storico_.RecuperaInterrogazione(f_.ChiaveStorico);
        // A definition whose fields the starting table no longer has is not taken back.
        if (DefinizioneSuiCampi(d, f_.Motore().CampiTabella(tabellaBase_), Qt::CaseSensitive))
            RecuperaInterrogazionedaStorico(f_.ChiaveStorico);
        // The stored order/total codes name answer positions: they are taken with the look,
        // after a run whose answer it fits, never before.
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore di apertura dello storico interrogazioni.\n") +
                            core::TestoErroreArchivio(e));
    }
    MostraF11F12();
}

void TStoricoFinestra::RecuperaInterrogazionedaStorico(const TChiaveStorico& chiave)
{
    const TDefinizione d = storico_.RecuperaInterrogazione(chiave);
    if (!d.isEmpty()) {
        precedente_ = precedente_ || HaMarcaPrecedente(d);
        successivaPresente_ = successivaPresente_ || HaMarcaSuccessiva(d);
        f_.NuovaDefinizione(d);
        f_.DBGrid1->setCurrentIndex(f_.definizione_->index(0, TModelloDefinizione::ColCondizione));
    }
    MostraF11F12();
}

bool TStoricoFinestra::SalvaInterrogazioneSuStorico(const TChiaveStorico& chiave)
{
    return SalvaDefinizioneSuStorico(storico_, chiave, f_.definizione_->Definizione());
}

bool TStoricoFinestra::PrimaDellEsecuzione()
{
    bool collegate = false;
    for (const TRigaDefinizione& r : f_.definizione_->Definizione())
        collegate = collegate || (RigaTabella(r.Mostra) && r.Nome == kNomeQueryCollegata);
    if (!collegate)
        return true;
    QString errore;
    if (TestQueryCollegate(storico_, f_.definizione_->Definizione(), utente_, lavoro_, errore))
        return true;
    ui::prompts().error(QStringLiteral("Errore di esecuzione query collegate\n") + errore);
    return false;
}

void TStoricoFinestra::DopoEsecuzione()
{
    const TChiaveStorico chiave = ChiaveCorrente();
    core::TDataSet* r = f_.Risposta();
    if (!f_.ArchivioStorico || chiave.Codice1 == kCodice1SenzaAspetto || !r || !r->Aperto())
        return;
    TAspetto aspetto;
    try {
        aspetto = storico_.RecuperaAspetto(chiave);
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
        return;
    }
    // Only a look that names exactly the answer's fields is applied.
    QStringList nomi;
    for (int c = 0; c < r->NumeroCampi(); ++c)
        nomi << r->NomeCampo(c);
    if (!AspettoCompatibile(aspetto, nomi))
        return;
    TCodiciRaggruppa& codici = f_.Motore().CodiciRaggruppa;
    CaricaCodiciRaggruppa(codici, aspetto);
    const QStringList ordine = RigheOrdinamento(codici, r->NumeroCampi());
    if (!ordine.isEmpty() && r->Tipo() != core::TipoDataSet::Memoria) {
        f_.modelloRisposta_->ImpostaDataSet(nullptr);
        f_.Motore().Riordina(ordine);
        r = f_.Risposta();
        f_.FormatiRisposta(*r);
        f_.LegaRisposta(r);
    }
    // A column narrower than its name shows the name cut to the width.
    ApplicaAspettoGriglia(
        *f_.DBGrid2, aspetto, [r](const QString& nome) { return r->IndiceCampo(nome); },
        [this](int c, const QString& titolo) { f_.modelloRisposta_->ImpostaTitolo(c, titolo); });
}

TAspetto TStoricoFinestra::SalvaAspetto() const
{
    const core::TDataSet* r = f_.Risposta();
    if (!r || !r->Aperto() || f_.UnRecordAttivo())
        return {};
    QStringList nomi;
    for (int c = 0; c < r->NumeroCampi(); ++c)
        nomi << r->NomeCampo(c);
    return AspettoGriglia(*f_.DBGrid2, nomi, f_.motore_->CodiciRaggruppa);
}

void TStoricoFinestra::RitornoAQuery()
{
    if (!f_.ArchivioStorico || f_.ChiaveStorico.Codice1 == kCodice1SenzaAspetto)
        return;
    OffriAspetto(ChiaveCorrente());
}

void TStoricoFinestra::OffriAspetto(const TChiaveStorico& chiave)
{
    if (chiave.Codice1 == kCodice1SenzaAspetto)
        return;
    const TAspetto aspetto = SalvaAspetto();
    if (aspetto.isEmpty())
        return;
    // The look the answer takes by itself (every field in its place, shown, as wide as the
    // window makes it) is not worth keeping where none is kept yet.
    bool base = true;
    const core::TDataSet* r = f_.Risposta();
    for (const TRigaAspetto& a : aspetto) {
        const int c = r ? r->IndiceCampo(a.NomeCampo) : -1;
        base = base && a.Vis == 1 && a.Raggruppa == 0 && c == a.Pos &&
               a.Dim == f_.Motore().DimensioneVisualizzazione(r->Campo(c));
    }
    OffriAspettoSuStorico(storico_, chiave, aspetto, base);
}

bool TStoricoFinestra::EseguiDefinizione()
{
    f_.DBGrid1->setFocus(); // the cell being typed is written
    f_.modelloRisposta_->ImpostaDataSet(nullptr);
    TMotoreQuery& m = f_.Motore();
    m.SoloTestoSQL = false;
    if (!PrimaDellEsecuzione())
        return false;
    if (!m.EseguiInterrogazione(f_.definizione_->Definizione(), f_.affiancata_))
        return false;
    if (m.Risposta() != &m.RispostaQuery()) {
        Avvisa(QStringLiteral("Attenzione: una risposta calcolata con SOMMAPROG o INTEROQOR non "
                              "può fare da base a una query successiva."));
        return false;
    }
    return true;
}

QStringList TStoricoFinestra::CampiRisposta() const
{
    QStringList campi;
    const core::TDataSet* r = f_.Risposta();
    for (int c = 0; r && c < r->NumeroCampi(); ++c)
        campi << NomeColonnaValido(r->NomeCampo(c), campi);
    return campi;
}

void TStoricoFinestra::LiberaRisposta()
{
    // A prepared statement keeps its tables in use: the answer lets go of it before a step
    // table it reads is dropped.
    f_.modelloRisposta_->ImpostaDataSet(nullptr);
    storico_.LiberaRisposta(f_.Motore().RispostaQuery());
}

bool TStoricoFinestra::ValidazioneNuovaRisposta()
{
    return ValidaNuovaRisposta(storico_, ChiaveCorrente(), f_.definizione_->Definizione(),
                               CampiRisposta(), [this](const TDefinizione& salvata) {
                                   f_.NuovaDefinizione(salvata);
                                   MostraF11F12();
                               });
}

void TStoricoFinestra::PassaAQuerySuccessiva()
{
    if (f_.passo_ >= kPassoMassimo) {
        Avvisa(QStringLiteral("Attenzione: una catena non può superare le %1 query successive.")
                   .arg(kPassoMassimo));
        return;
    }
    db::Database& archivio = storico_.Archivio();
    if (f_.passo_ == 0) {
        LiberaRisposta();
        for (int s = 0; s <= kPassoMassimo; ++s)
            EliminaTabellaSeEsiste(archivio, NomeTabellaPasso(utente_, s));
    }
    if (!EseguiDefinizione())
        return;
    const TDefinizione definizione = f_.definizione_->Definizione();
    const double esistente = ChiaveSuccessiva(definizione);
    if (esistente > 0 && !ValidazioneNuovaRisposta())
        return;
    // The answer becomes the table the next step reads; only the order the window appended
    // is taken away.
    const QStringList righe = TogliOrdinamentoApplicato(f_.Motore().RispostaQuery().SQL,
                                                        f_.Motore().OrdinamentoApplicato);
    const QStringList campi = CampiRisposta();
    LiberaRisposta();
    QString errore;
    if (!CreaTabellaRisposta(archivio, NomeTabellaPasso(utente_, f_.passo_), righe, errore)) {
        ui::prompts().error(errore);
        return;
    }
    const TChiaveStorico corrente = ChiaveCorrente();
    if (esistente > 0) {
        AzzeraStati();
        ImpostaPasso(f_.passo_ + 1, esistente);
        RecuperaInterrogazionedaStorico({kCodice1Passo, esistente});
        return;
    }
    double nuova = 0;
    if (!AggiungiPassoSuccessivo(storico_, corrente, definizione, campi, nuova, errore)) {
        ui::prompts().error(errore);
        return;
    }
    AzzeraStati();
    ImpostaPasso(f_.passo_ + 1, nuova);
    RecuperaInterrogazionedaStorico({kCodice1Passo, nuova});
}

void TStoricoFinestra::PassaAQueryPrecedente(bool chiedi)
{
    f_.DBGrid1->setFocus();
    const TDefinizione d = f_.definizione_->Definizione();
    if (chiedi && f_.passo_ > 0 &&
        storico_.ControllaInterrogazioneSalvata({kCodice1Passo, chiavePasso_}, d) &&
        ui::prompts().okCancel(kAggiornaStorico))
        SalvaInterrogazioneSuStorico({kCodice1Passo, chiavePasso_});
    const double chiave = ChiavePrecedente(d);
    if (f_.passo_ == 0 || chiave <= 0)
        return;
    const int passo = f_.passo_ - 1;
    AzzeraStati();
    ImpostaPasso(passo, chiave);
    RecuperaInterrogazionedaStorico(ChiaveDelPasso(passo, f_.ChiaveStorico, chiave));
    RilasciaSemaforoQuerySuccessive();
}

void TStoricoFinestra::EliminaUltimaQuerySuccessiva()
{
    const TDefinizione d = f_.definizione_->Definizione();
    if (!d.isEmpty() && d.last().Mostra == RigaQueryCollegata) {
        Avvisa(QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!"));
        return;
    }
    const double precedente = ChiavePrecedente(d);
    if (f_.passo_ == 0 || precedente <= 0)
        return;
    QString errore;
    if (!storico_.EliminaInterrogazione({kCodice1Passo, chiavePasso_}, errore) ||
        !storico_.EliminaAspetto({kCodice1Passo, chiavePasso_}, errore)) {
        ui::prompts().error(errore);
        return;
    }
    const int passo = f_.passo_ - 1;
    AzzeraStati();
    ImpostaPasso(passo, precedente);
    RecuperaInterrogazionedaStorico(ChiaveDelPasso(passo, f_.ChiaveStorico, precedente));
    f_.NuovaDefinizione(SenzaMarcaSuccessiva(f_.definizione_->Definizione()));
    successivaPresente_ = false;
    if (passo == 0) {
        precedente_ = false;
        RilasciaSemaforoQuerySuccessive();
    }
    MostraF11F12();
    SalvaInterrogazioneSuStorico(ChiaveCorrente());
}

bool TStoricoFinestra::AcquisisciSemaforoQuerySuccessive()
{
    if (!semaforo_) {
        semaforo_ = std::make_unique<core::TSemaforiSituazioni>(
            nullptr, static_cast<qint16>(utente_), storico_.Archivio());
        QString messaggio;
        if (!semaforo_->CreaTabelleSemafori(messaggio)) {
            semaforo_.reset();
            ui::prompts().error(messaggio);
            return false;
        }
    }
    if (semaforo_->Occupata)
        return true;
    const QString nome = NomeSemaforo(utente_);
    if (semaforo_->OccupaSituazione(nome, nome))
        return true;
    Avvisa(QStringLiteral(
        "ATTENZIONE: SI STA PROVANDO AD OPERARE CON LE QUERY SUCCESSIVE CON LO STESSO UTENTE "
        "SUGLI STESSI ARCHIVI.\rQUESTA OPERATIVITA' NON E' AMMESSA E PROVOCA UN BLOCCO DI "
        "TUTTE LE SESSIONI COINVOLTE.\rSI PREGA DI CHIUDERE TUTTE LE ISTANZE DEL GESTIONALE "
        "APERTE CON L'UTENTE CORRENTE E POI DOPO AVERLE RIAPERTE DI OPERARE CON UNA SOLA DI "
        "ESSE CON LE QUERY SUCCESSIVE."));
    return false;
}

void TStoricoFinestra::RilasciaSemaforoQuerySuccessive()
{
    if (semaforo_ && semaforo_->Occupata)
        semaforo_->LiberaSituazione();
}

void TStoricoFinestra::Comando(const QString& comando)
{
    if (!f_.ArchivioStorico) {
        Avvisa(kSoloStorico);
        return;
    }
    if (comando == QLatin1String("PassaPrecedente")) {
        PassaAQueryPrecedente(true);
    } else if (comando == QLatin1String("PassaSuccessiva")) {
        if (AcquisisciSemaforoQuerySuccessive())
            PassaAQuerySuccessiva();
    } else if (comando == QLatin1String("EliminaSuccessiva")) {
        if (ui::prompts().okCancel(QStringLiteral("Elimino la query successiva?")))
            EliminaUltimaQuerySuccessiva();
    }
}

bool TStoricoFinestra::Chiusura()
{
    if (f_.Occupata)
        return false;
    if (f_.passo_ > 0) {
        PassaAQueryPrecedente(false);
        return false;
    }
    if (!f_.ArchivioStorico)
        return true;
    if (f_.SoloRisposta) {
        // Only the answer is shown: its look is what the user may have changed.
        OffriAspetto(f_.ChiaveStorico);
        return true;
    }
    if (f_.VistaRisposta())
        return true;
    f_.DBGrid1->setFocus(); // the cell being typed is written
    const TChiaveStorico chiave = ChiaveCorrente();
    const TDefinizione d = f_.definizione_->Definizione();
    if (!storico_.ControllaInterrogazioneSalvata(chiave, d))
        return true;
    // The starting definition, where nothing is kept yet, is not worth keeping.
    if (d == f_.Motore().DefinizioneIniziale() &&
        storico_.RecuperaInterrogazione(chiave).isEmpty())
        return true;
    return OffriDefinizioneModificata(
        storico_, chiave, d, [this] { return EseguiDefinizione() && ValidazioneNuovaRisposta(); });
}

void TStoricoFinestra::Tasto(int tasto)
{
    if (tasto == Qt::Key_F11)
        Precedente1Click();
    else if (tasto == Qt::Key_F12)
        Successiva1Click();
}

void TStoricoFinestra::Precedente1Click()
{
    if (f_.VistaRisposta())
        return;
    if (f_.passo_ > 0 && precedente_) {
        PassaAQueryPrecedente(true);
        return;
    }
    f_.ButtonChiudiClick();
}

void TStoricoFinestra::Successiva1Click()
{
    if (f_.VistaRisposta())
        return;
    if (f_.successiva_ && f_.ArchivioStorico) {
        if (!AcquisisciSemaforoQuerySuccessive())
            return;
        if (successivaPresente_) {
            PassaAQuerySuccessiva();
            return;
        }
    }
    f_.ButtonEseguiInterrogazioneClick();
}

void ImpostaStoricoFinestra(TIBLQueryForm& finestra, db::Database& archivio,
                            const QString& tabella, int utente)
{
    try {
        const TArchivioStorico storico(archivio);
        if (!storico.Disponibile())
            return;
        const TChiaveStorico chiave = storico.ChiaveFinestra(tabella, utente);
        if (chiave.Codice2 <= 0)
            return;
        finestra.ArchivioStorico = true;
        finestra.ChiaveStorico = chiave;
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
    }
}

// --- the user's settings of the window
// -----------------------------------------------------------

core::TTabXForm* TIBLQueryForm::ContestoProprio()
{
    if (utente_ <= 0)
        return nullptr;
    if (!contesto_) {
        contesto_ = new core::TTabXForm(this, 0);
        contesto_->SetUserPerNum(utente_);
        contesto_->Ditta = ditta_;
        const QString utente = QString::number(utente_);
        contesto_->Inserisci(QStringLiteral("MRV"), QStringLiteral("Archivio"), {},
                             contesto_->CaricaParametro(QStringLiteral("Archivio")), {}, {}, {},
                             {}, utente);
        contesto_->Inserisci(
            QStringLiteral("MRV"), QStringLiteral("TempDir"), {},
            contesto_->CaricaParametro(QStringLiteral("Directory tabelle temporanee")), {}, {}, {},
            {}, utente);
    }
    return contesto_;
}

QString TIBLQueryForm::CaricaParametro(const QString& nome)
{
    if (core::TTabXForm* c = ContestoProprio())
        return c->CaricaParametro(nome);
    return ini::IniFile(core::PercorsoIniMarvito(QCoreApplication::applicationFilePath()))
        .readString(ditta_, nome, QString());
}

void TIBLQueryForm::SalvaParametro(const QString& nome, const QString& valore)
{
    if (core::TTabXForm* c = ContestoProprio()) {
        c->ScriviParametroMarvito(ditta_, nome, valore);
        return;
    }
    const QString file = core::PercorsoIniMarvito(QCoreApplication::applicationFilePath());
    if (!ini::IniFile(file).writeString(ditta_, nome, valore))
        core::AvvisaImpostazioniNonSalvate(file);
}

void TIBLQueryForm::VRVisualizza()
{
    PanelDestro->hide();
    ButtonRitornaQuery->hide();
    ButtonRitornaQuery->setEnabled(false);
    ButtonChiudi2->show();
    ButtonChiudi2->setEnabled(true);
}

} // namespace query
