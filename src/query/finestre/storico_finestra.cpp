/*
 * Joins the query window to its history of chained steps: a step's answer is stored as a table of
 * the archive, which the next step reads as its main table. The history object works through two
 * interfaces the window implements, while the engine, the grid's model and the archive do the
 * work. The model and the statement must let go of an answer before step tables are dropped or
 * made. Step tables and their lock are both named after the user number. The code also moves the
 * answer's look between store and grid, and handles the user's settings.
 */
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
#include "query/finestre/storico_query.h"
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

// The number is padded to four digits: user 7 gives QUERY_SUCC_0007, while a five-digit number is
// kept whole.
QString NomeSemaforo(int utente)
{
    return QStringLiteral("QUERY_SUCC_") +
           QStringLiteral("%1").arg(utente, 4, 10, QLatin1Char('0'));
}

} // namespace

void TIBLQueryForm::CostruisciStorico(db::Database& archivio)
{
    archivioStorico_.emplace(archivio);
    // Kept aside because ImpostaPasso changes the engine's main table; it must be read while the
    // engine is still on the starting one.
    tabellaBase_ = motore_->TabellaPrincipale();
    // Above the stretch and the COUNT and SUM buttons.
    TFinestraStorico& finestra = *this;
    TPassiStorico& passi = *this;
    storico_ = std::make_unique<TStoricoQuery>(finestra, passi, PanelDestro, 2);
    // The items show their keys; the keys themselves reach the window through its key
    // handler (Tasto), so one press acts once.
    Precedente1->setEnabled(true);
    Successiva1->setEnabled(true);
    core::Collega(Precedente1, &QAction::triggered, this,
                  [this] { storico_->Precedente1Click(); });
    core::Collega(Successiva1, &QAction::triggered, this,
                  [this] { storico_->Successiva1Click(); });
}

int TIBLQueryForm::Passo() const
{
    return storico_->Passo();
}

// --- the window as the history sees it ----------------------------------------------------------

void TIBLQueryForm::DefinizioneDaStorico(const TDefinizione& d)
{
    NuovaDefinizione(d);
}

// --- the steps: tables of the archive -----------------------------------------------------------

const TArchivioStorico& TIBLQueryForm::Archivio()
{
    return *archivioStorico_;
}

// Checks against the starting table, not the engine's current one, so the result doesn't depend on
// the step the window is at.
bool TIBLQueryForm::SullaTabellaIniziale(const TDefinizione& d)
{
    return DefinizioneSuiCampi(d, motore_->CampiTabella(tabellaBase_), Qt::CaseSensitive);
}

TDefinizione TIBLQueryForm::DefinizioneIniziale()
{
    return motore_->DefinizioneIniziale();
}

// Step n reads the table written for step n - 1: step 1 reads the table of step 0, step 2 that of
// step 1. Step 0 goes back to the starting table.
void TIBLQueryForm::ImpostaPasso(int passo)
{
    motore_->PassoCorrente = passo;
    motore_->ImpostaTabellaPrincipale(passo == 0 ? tabellaBase_
                                                 : NomeTabellaPasso(utente_, passo - 1));
}

bool TIBLQueryForm::PrimaDellEsecuzione()
{
    bool collegate = false;
    for (const TRigaDefinizione& r : definizione_->Definizione())
        collegate = collegate || (RigaTabella(r.Mostra) && r.Nome == kNomeQueryCollegata);
    if (!collegate)
        return true;
    QString errore;
    if (TestQueryCollegate(*archivioStorico_, definizione_->Definizione(), utente_, lavoro_,
                           errore))
        return true;
    ui::prompts().error(QStringLiteral("Errore di esecuzione query collegate\n") + errore);
    return false;
}

bool TIBLQueryForm::EseguiPasso()
{
    modelloRisposta_->ImpostaDataSet(nullptr);
    motore_->SoloTestoSQL = false;
    if (!PrimaDellEsecuzione())
        return false;
    if (!motore_->EseguiInterrogazione(definizione_->Definizione(), Affiancata()))
        return false;
    // ScriviRispostaPasso builds the step table from the statement's text, so an answer held in
    // another data set, with values computed outside the statement, can't be passed on.
    if (motore_->Risposta() != &motore_->RispostaQuery()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: una risposta calcolata con SOMMAPROG o INTEROQOR non "
                           "può fare da base a una query successiva."));
        return false;
    }
    return true;
}

void TIBLQueryForm::LiberaRisposta()
{
    // A prepared statement keeps its tables in use: the answer lets go of it before a step
    // table it reads is dropped.
    modelloRisposta_->ImpostaDataSet(nullptr);
    archivioStorico_->LiberaRisposta(motore_->RispostaQuery());
}

void TIBLQueryForm::EliminaPassiPrecedenti()
{
    LiberaRisposta();
    // The last step is included and a missing table is passed over, so the leftovers of a longer
    // chain go too.
    for (int s = 0; s <= kPassoMassimo; ++s)
        EliminaTabellaSeEsiste(archivioStorico_->Archivio(), NomeTabellaPasso(utente_, s));
}

// Each name is made valid with those already collected at hand, so the list grows in column order.
// Without an answer it stays empty and the result is still true.
bool TIBLQueryForm::CampiNuovoPasso(int, QStringList& campi)
{
    // The answer's fields as a step table names its columns.
    campi.clear();
    const core::TDataSet* r = Risposta();
    for (int c = 0; r && c < r->NumeroCampi(); ++c)
        campi << NomeColonnaValido(r->NomeCampo(c), campi);
    return true;
}

// The statement's text is copied out before LiberaRisposta, and only then is the table made from
// it.
bool TIBLQueryForm::ScriviRispostaPasso(int passo)
{
    // Only the order the window appended is taken away.
    const QStringList righe =
        TogliOrdinamentoApplicato(motore_->RispostaQuery().SQL, motore_->OrdinamentoApplicato);
    LiberaRisposta();
    QString errore;
    if (CreaTabellaRisposta(archivioStorico_->Archivio(), NomeTabellaPasso(utente_, passo), righe,
                            errore))
        return true;
    ui::prompts().error(errore);
    return false;
}

bool TIBLQueryForm::AcquisisciSemaforo()
{
    if (!semaforo_) {
        semaforo_ = std::make_unique<core::TSemaforiSituazioni>(
            nullptr, static_cast<qint16>(utente_), archivioStorico_->Archivio());
        QString messaggio;
        // If the lock's tables can't be made the object is thrown away, so the next call starts
        // again from the beginning.
        if (!semaforo_->CreaTabelleSemafori(messaggio)) {
            semaforo_.reset();
            ui::prompts().error(messaggio);
            return false;
        }
    }
    if (semaforo_->Occupata)
        return true;
    // The name depends on the user number alone, so two sessions of one user on the same archive
    // meet on it, while other users don't.
    const QString nome = NomeSemaforo(utente_);
    if (semaforo_->OccupaSituazione(nome, nome))
        return true;
    ui::prompts().warning(QStringLiteral(
        "ATTENZIONE: SI STA PROVANDO AD OPERARE CON LE QUERY SUCCESSIVE CON LO STESSO UTENTE "
        "SUGLI STESSI ARCHIVI.\rQUESTA OPERATIVITA' NON E' AMMESSA E PROVOCA UN BLOCCO DI "
        "TUTTE LE SESSIONI COINVOLTE.\rSI PREGA DI CHIUDERE TUTTE LE ISTANZE DEL GESTIONALE "
        "APERTE CON L'UTENTE CORRENTE E POI DOPO AVERLE RIAPERTE DI OPERARE CON UNA SOLA DI "
        "ESSE CON LE QUERY SUCCESSIVE."));
    return false;
}

// Can be called with no lock held; the object stays for the next acquisition.
void TIBLQueryForm::RilasciaSemaforo()
{
    if (semaforo_ && semaforo_->Occupata)
        semaforo_->LiberaSituazione();
}

// --- the look of the answer
// -----------------------------------------------------------------------

bool TIBLQueryForm::RispostaConAspetto()
{
    const core::TDataSet* r = Risposta();
    return r && r->Aperto();
}

// Needs an answer: `r` isn't tested here, so RispostaConAspetto must have said yes first.
void TIBLQueryForm::ApplicaAspetto(const TAspetto& aspetto)
{
    core::TDataSet* r = Risposta();
    // Only a look that names exactly the answer's fields is applied.
    QStringList nomi;
    for (int c = 0; c < r->NumeroCampi(); ++c)
        nomi << r->NomeCampo(c);
    if (!AspettoCompatibile(aspetto, nomi))
        return;
    TCodiciRaggruppa& codici = motore_->CodiciRaggruppa;
    CaricaCodiciRaggruppa(codici, aspetto);
    const QStringList ordine = RigheOrdinamento(codici, r->NumeroCampi());
    // The model is detached before the new order is applied, then the answer is fetched again,
    // formatted and bound, and only after that do widths and places go on the grid. A memory
    // answer is not reordered.
    if (!ordine.isEmpty() && r->Tipo() != core::TipoDataSet::Memoria) {
        modelloRisposta_->ImpostaDataSet(nullptr);
        motore_->Riordina(ordine);
        r = Risposta();
        FormatiRisposta(*r);
        LegaRisposta(r);
    }
    // A column narrower than its name shows the name cut to the width.
    ApplicaAspettoGriglia(
        *DBGrid2, aspetto, [r](const QString& nome) { return r->IndiceCampo(nome); },
        [this](int c, const QString& titolo) { modelloRisposta_->ImpostaTitolo(c, titolo); });
}

TAspetto TIBLQueryForm::AspettoRisposta()
{
    const core::TDataSet* r = Risposta();
    // The one-record view shows one field a line, so its columns are not the answer's and no look
    // can be read from it.
    if (!r || !r->Aperto() || unRecord_)
        return {};
    QStringList nomi;
    for (int c = 0; c < r->NumeroCampi(); ++c)
        nomi << r->NomeCampo(c);
    return AspettoGriglia(*DBGrid2, nomi, motore_->CodiciRaggruppa);
}

bool TIBLQueryForm::AspettoDiBase(const TAspetto& aspetto)
{
    // Every field in its place, shown, as wide as the window makes it.
    bool base = true;
    const core::TDataSet* r = Risposta();
    for (const TRigaAspetto& a : aspetto) {
        const int c = r ? r->IndiceCampo(a.NomeCampo) : -1;
        // The place is compared before Campo(c) is reached, so a field the answer lacks (-1) stops
        // there, as places start from 0. An empty look counts as basic.
        base = base && a.Vis == 1 && a.Raggruppa == 0 && c == a.Pos &&
               a.Dim == motore_->DimensioneVisualizzazione(r->Campo(c));
    }
    return base;
}

// The window's fields are set last, after the calls that can throw. A missing store, a key of 0 or
// less or a database error thus leaves them unchanged, and the error is only logged.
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
    // Without a user number there is no context, and the settings go through the ini file instead.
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
        // `TempDir` takes its value from a parameter with another name, "Directory tabelle
        // temporanee".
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

// Chooses between context and ini file by the same test as CaricaParametro, so a saved value is
// read back from where it was written.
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

// The way back is disabled as well as hidden, since a hidden button still answers a click() from
// code.
void TIBLQueryForm::VRVisualizza()
{
    PanelDestro->hide();
    ButtonRitornaQuery->hide();
    ButtonRitornaQuery->setEnabled(false);
    ButtonChiudi2->show();
    ButtonChiudi2->setEnabled(true);
}

} // namespace query
