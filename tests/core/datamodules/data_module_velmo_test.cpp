#include "core/context/connessione_archivio.h"
#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/locks/blocco_riga.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/ditta.h"
#include "support/installa.h"
#include "support/richieste_golden.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace core;

namespace {

const QString kAvvisoArchivio =
    QStringLiteral("Attenzione: l'archivio Kestrum non è stato trovato.\nImpossibile procedere");

// One call of the library: context object, its cell and the data module, freed in the order
// the openers free them (data module first).
struct Chiamata
{
    Chiamata()
    {
        ctx = std::make_unique<TTabXForm>(nullptr, 0);
        ctx->SetUserPerNum(1);
        cella.Contesto = ctx.get();
    }
    void creaDataModule() { dm = std::make_unique<TDataModuleVelmo>(nullptr, &cella); }

    std::unique_ptr<TTabXForm> ctx;
    TCellaContesto cella;
    std::unique_ptr<TDataModuleVelmo> dm;
};

// The user archive (user 1 of company DEMO) and the company's main archive with demo data.
class DataModuleVelmoTest : public ::testing::Test
{
protected:
    void SetUp() override { ditta.creaArchivio(); }

    // A call whose user has the main archive among the company parameters.
    std::unique_ptr<Chiamata> chiamataConArchivio()
    {
        auto c = std::make_unique<Chiamata>();
        c->ctx->SettaParametro("Archivio Kestrum", archivio);
        c->creaDataModule();
        return c;
    }

    test::Ditta ditta;
    test::BaseFolder& base = ditta.base;
    const QString& archivio = ditta.archivio;
    ui::ScopedPrompts prompts;
};

TEST_F(DataModuleVelmoTest, UserWithoutCompanyParametersGetsEmptyRowsAndTheWarning)
{
    Chiamata c;
    c.creaDataModule();

    QStringList nomi;
    db::MemTable& m = c.ctx->MemTabX;
    for (m.first(); !m.eof(); m.next()) {
        if (m.text("Tipo") != "MRV")
            continue;
        nomi << m.text("Nome");
        EXPECT_TRUE(m.text("Testo").isEmpty()) << m.text("Nome").toStdString();
        EXPECT_EQ(m.text("Utente"), "1");
    }
    EXPECT_EQ(nomi,
              (QStringList{"Archivio", "BinDir", "AttivaContabilita", "ContabDir", "TabTempDir",
                           "ContabArchivioFB", "StandardContabilita", "PercorsoImm"}));
    EXPECT_EQ(prompts->texts(), QStringList{kAvvisoArchivio});
    EXPECT_FALSE(c.ctx->IBDatabase1.connected());
    EXPECT_EQ(c.dm->CodiceProgetto, 0);
    for (int s : c.dm->Situazioni)
        EXPECT_EQ(s, 0);
    // Nothing to lock without the archive; releasing is harmless.
    EXPECT_FALSE(c.dm->CheckLockRate("1", true));
    EXPECT_TRUE(c.dm->CheckLockRate("1", false));
}

TEST_F(DataModuleVelmoTest, CopiesTheParametersAndConnectsTheMainArchive)
{
    Chiamata c;
    const std::pair<const char*, const char*> parametri[] = {
        {"Archivio Kestrum", nullptr}, // the archive itself
        {"Directory bin", "/opt/bin"},
        {"Attiva contabilità", "Si"},
        {"Directory contabilità", "/dati/contab"},
        {"Directory tabelle temporanee", "/tmp/tab"},
        {"Archivio Brelona FB", "/dati/contab/contab.fdb"},
        {"Standard Contabilità", "FB"},
        {"PercorsoImmagini", "/dati/immagini"},
    };
    for (const auto& [didascalia, valore] : parametri)
        c.ctx->SettaParametro(didascalia, valore ? QString(valore) : archivio);
    c.creaDataModule();

    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
    ASSERT_TRUE(c.ctx->IBDatabase1.connected());
    EXPECT_EQ(c.ctx->GetV("Archivio"), archivio);
    EXPECT_EQ(c.ctx->GetV("AttivaContabilita"), "Si");
    EXPECT_EQ(c.ctx->GetV("ContabArchivioFB"), "/dati/contab/contab.fdb");
    EXPECT_EQ(c.ctx->GetV("PercorsoImm"), "/dati/immagini");
    EXPECT_EQ(c.dm->CodiceProgetto, 522);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(c.dm->Situazioni[i], i + 1);
}

// Two windows of two calls are two attachments to the archive: two operators.
TEST_F(DataModuleVelmoTest, RowLocksOfTwoCallsExcludeEachOther)
{
    auto primo = chiamataConArchivio();
    auto secondo = chiamataConArchivio();
    using Lock = bool (TDataModuleVelmo::*)(const QString&, bool);
    using Transazione = std::unique_ptr<TBloccoRiga> TDataModuleVelmo::*;
    const std::tuple<Lock, Transazione, const char*> locks[] = {
        {&TDataModuleVelmo::CheckLockEseguito, &TDataModuleVelmo::Transaction_LockEseguito,
         "G_ESEGUITO"},
        {&TDataModuleVelmo::CheckLockGPrestaz, &TDataModuleVelmo::Transaction_LockGPrestaz,
         "G_PRESTAZ"},
        {&TDataModuleVelmo::CheckLockRate, &TDataModuleVelmo::Transaction_LockRate, "G_RATE"},
    };
    for (const auto& [lock, transazione, tabella] : locks) {
        TDataModuleVelmo& a = *primo->dm;
        TDataModuleVelmo& b = *secondo->dm;
        ASSERT_TRUE((a.*lock)("1", true)) << tabella;
        // The lock lives in the data module's transaction of that name.
        EXPECT_TRUE(((a.*transazione)->Transazione().active())) << tabella;
        EXPECT_FALSE((b.*lock)("1", true)) << tabella;
        EXPECT_TRUE((b.*lock)("2", true)) << tabella;   // another row is free
        EXPECT_TRUE((b.*lock)("999", true)) << tabella; // no such row: nothing to hold
        EXPECT_TRUE((a.*lock)("1", false)) << tabella;
        EXPECT_TRUE((b.*lock)("1", true)) << tabella; // free once released
        EXPECT_TRUE((b.*lock)("1", false)) << tabella;
    }
    // Each table has its own lock: holding an instalment does not hold a performed service.
    ASSERT_TRUE(primo->dm->CheckLockRate("1", true));
    EXPECT_TRUE(secondo->dm->CheckLockEseguito("1", true));
    EXPECT_FALSE(secondo->dm->CheckLockRate("1", true));
    // Freeing the data module releases what it still held.
    primo->dm.reset();
    EXPECT_TRUE(secondo->dm->CheckLockRate("1", true));
    EXPECT_TRUE(prompts->shown.isEmpty());
    EXPECT_EQ(test::scalar(*ditta.utenti, "SELECT COUNT(*) FROM UTENTI"), "2");
}

// The services card's list: read apart from the shared lock transaction, so it sees what
// another operator committed meanwhile and leaves nothing open behind it.
TEST_F(DataModuleVelmoTest, PatientListReadsCommittedRowsInATransactionOfItsOwn)
{
    auto c = chiamataConArchivio();
    TDataSetQuery* q = c->dm->QueryClienti();
    ASSERT_TRUE(q);
    EXPECT_EQ(q, c->dm->QueryClienti()); // one list per data module
    auto codici = [&](const QString& ricerca) {
        c->dm->PreparaQueryClienti(ricerca);
        q->Chiudi();
        q->Apri();
        q->LeggiTutte();
        QStringList r;
        for (int i = 0; i < q->NumeroRighe(); ++i)
            r << q->ValoreIn(i, 0).toString() + QLatin1Char(' ') + q->ValoreIn(i, 1).toString();
        q->Chiudi();
        r.sort();
        return r;
    };
    EXPECT_EQ(codici({}), (QStringList{"0000001 ROSSI MARIO", "0000002 BIANCHI ANNA",
                                       "0000003 D´ANGELO LUCA"}));
    // A typed apostrophe finds the name stored with the acute accent.
    EXPECT_EQ(codici("d'ang"), QStringList{"0000003 D´ANGELO LUCA"});
    EXPECT_TRUE(codici("nessuno").isEmpty());
    // A text longer than the names hold finds nobody, and is no error of the archive.
    EXPECT_EQ(c->dm->LunghezzaRicercaClienti(), 120);
    EXPECT_TRUE(codici("ROSSI" + QString(200, QLatin1Char('x'))).isEmpty());
    EXPECT_FALSE(c->ctx->IBTransaction1.active());
    EXPECT_FALSE(q->Transazione().active());
    // The grid finds the origins it orders and searches by.
    c->dm->PreparaQueryClienti({});
    q->Apri();
    EXPECT_EQ(q->Campo(1).Origine, "CLIENTI.RAGSOC");
    q->Chiudi();

    auto altro = test::attachArchive(archivio);
    altro->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000004', 'AMATI ADA')");
    EXPECT_EQ(codici("ada"), QStringList{"0000004 AMATI ADA"});
}

// The objects of one call live as long as the call object: none is left when the archive is
// missing, and all go when the call ends.
TEST_F(DataModuleVelmoTest, CallObjectsLiveAndEndWithTheCall)
{
    QObject applicazione;
    EXPECT_FALSE(TChiamata::Avvia(1, &applicazione));
    EXPECT_EQ(prompts->texts(), QStringList{kAvvisoArchivio});
    EXPECT_TRUE(applicazione.children().isEmpty());

    chiamataConArchivio(); // stores the archive among the user's parameters
    auto c = TChiamata::Avvia(1, &applicazione);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->CellaContesto()->Contesto, c->Contesto());
    EXPECT_EQ(c->CellaDataModule()->DataModule, c->DataModule());
    EXPECT_EQ(c->DataModule()->CellaContesto, c->CellaContesto());
    EXPECT_TRUE(c->Contesto()->IBDatabase1.connected());
    EXPECT_EQ(applicazione.children().size(), 2);
    c.reset();
    EXPECT_TRUE(applicazione.children().isEmpty());
}

TEST_F(DataModuleVelmoTest, KeysThatAreNotNumbersLockNothing)
{
    auto c = chiamataConArchivio();
    auto altro = chiamataConArchivio();
    for (const char* id : {"", "abc", "1 OR 1=1", "1;", "1,5", "99999999999"})
        EXPECT_FALSE(c->dm->CheckLockRate(id, true)) << id;
    EXPECT_TRUE(altro->dm->CheckLockRate("1", true)); // none of them took row 1
    // A refused key also ends the lock held before it, as any new lock request does.
    ASSERT_TRUE(c->dm->CheckLockEseguito(" 2 ", true));
    EXPECT_FALSE(c->dm->CheckLockEseguito("x", true));
    EXPECT_TRUE(altro->dm->CheckLockEseguito("2", true));
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(DataModuleVelmoTest, LookUpsSendTheModuleRequests)
{
    auto c = chiamataConArchivio();
    TDataModuleVelmo& dm = *c->dm;
    QStringList richieste;
    int utente = -1;
    QString risposta = "02";
    test::ChiamataRicercaInstallata libreria(
        [&](int u, quintptr finestra, const QString& richiesta, TAvvisiKolfen avvisi) {
            utente = u;
            EXPECT_EQ(finestra, 0u);
            EXPECT_EQ(avvisi, TAvvisiKolfen::DataModule);
            richieste << richiesta;
            return risposta;
        });
    EXPECT_EQ(dm.RicercaProfessionista("01"), "02");
    EXPECT_EQ(utente, 1);
    EXPECT_EQ(dm.RicercaPrestaz("12", ""), "02");
    EXPECT_EQ(dm.RicercaPrestaz("", ""), "02");
    risposta.clear();
    EXPECT_EQ(dm.RicercaPagamento("RD30"), "");
    QStringList attese;
    for (const char* f : {"professionista_modulo.xml", "prestazioni_professionista_12.xml",
                          "prestazioni_senza_professionista.xml", "pagamenti_modulo.xml"})
        attese << test::richiestaAttesa(f);
    EXPECT_EQ(richieste, attese);
}

TEST_F(DataModuleVelmoTest, MissingLookupLibraryWarnsAndAnswersNothing)
{
    const test::VariabileAmbiente librerie("VELMO_LIB_DIR", base.path("vuota").toUtf8());
    QDir().mkpath(base.path("vuota"));
    auto c = std::make_unique<Chiamata>();
    c->ctx->SettaParametro("Archivio Kestrum", archivio);
    TDataModuleVelmo dm(nullptr, &c->cella);
    const QString risposta = dm.RicercaProfessionista("01");
    EXPECT_TRUE(risposta.isEmpty());
    EXPECT_EQ(prompts->texts(), QStringList{"Attenzione: file \"Kolfen.dll\" mancante"});
}

TEST_F(DataModuleVelmoTest, AccountingLinkRefusesInOrderAndNeedsAConnectedArchive)
{
    auto c = chiamataConArchivio();
    TTabXForm& ctx = *c->ctx;
    QDir().mkpath(base.path("contab"));
    const QString contab = base.path("contab/contab.fdb");
    test::createArchive(contab)->detach();
    const QString rotto = base.path("contab/rotto.fdb");
    {
        QFile f(rotto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("non un archivio");
    }
    // The connection would ask for a server when the file does not open: nobody answers.
    test::RichiestaServerInstallata nessuno;

    struct Caso
    {
        const char* attiva;
        QString cartella;
        const char* standard;
        QString file;
        bool esito;
        const char* avviso; // the warning shown, or the last error when the connection fails
    };
    const QString cartella = base.path("contab");
    const Caso casi[] = {
        {"si", cartella, "FB", contab, false, "Collegamento con la contabilità non abilitato"},
        {"", cartella, "FB", contab, false, "Collegamento con la contabilità non abilitato"},
        {"Si", base.path("manca"), "FB", contab, false,
         "La directory contabilità non è stata trovata"},
        {"Si", "", "FB", contab, false, "La directory contabilità non è stata trovata"},
        {"Si", cartella, "fb", contab, false,
         "Lo standard contabilità impostato non è FB. Le fatture sono accessibili solo in "
         "modalità FB"},
        {"Si", cartella, "FB", base.path("contab/manca.fdb"), false,
         "L'archivio Brelona FB non è stato trovato"},
        {"Si", cartella, "FB", cartella, false, "L'archivio Brelona FB non è stato trovato"},
        {"Si", cartella, "FB", rotto, false, "Errore apertura archivio"},
        {"Si", cartella, "FB", contab, true, nullptr},
    };
    for (const Caso& k : casi) {
        prompts->clear();
        ctx.SetV("AttivaContabilita", k.attiva);
        ctx.SetV("ContabDir", k.cartella);
        ctx.SetV("StandardContabilita", k.standard);
        ctx.SetV("ContabArchivioFB", k.file);
        const QString caso =
            QStringLiteral("%1 %2 %3 %4").arg(k.attiva, k.cartella, k.standard, k.file);
        EXPECT_EQ(c->dm->CheckCollegamentoContabilita(), k.esito) << caso.toStdString();
        EXPECT_EQ(ctx.IBDatabase5.connected(), k.esito) << caso.toStdString();
        if (k.avviso)
            EXPECT_EQ(prompts->texts().value(prompts->texts().size() - 1), k.avviso)
                << caso.toStdString();
        else
            EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
    }
    // The file that would not open was left as it was.
    QFile f(rotto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "non un archivio");
}

} // namespace
