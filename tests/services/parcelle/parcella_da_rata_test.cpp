// "Edita parcella" on the demo company: the instalment's checks, the holder copied into the
// accounting archive, the fee note written and opened in the documents library (driven
// through its editor), the references written back, and what happens when the library is
// missing or the fee note is deleted, when two operators press at once, and when the program
// is killed between the two archives' writes.

#include "core/datamodules/chiamata.h"
#include "host/archivi_demo.h"
#include "platform/ui/scripted_prompts.h"
#include "services/parcelle/parcella_da_rata.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/cartelle_librerie.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace services;
using Shown = ui::ScriptedPrompts::Shown;

namespace {

class ParcellaDaRata : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ditta.creaArchivio(true);
        ditta.collegaArchivio();
        const QString cartella = ditta.base.path(QStringLiteral("DEMO/contabilita"));
        QDir().mkpath(cartella);
        const QString file = cartella + QStringLiteral("/contabilita.fdb");
        contabilita =
            test::createArchive(file, host::SchemiArchivio(QStringLiteral("contabilita")) +
                                          host::SchemiArchivio(QStringLiteral("democontabilita")));
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Directory contabilità", cartella + QLatin1Char('/'));
        ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
        ditta.parametro(1, "DEMO", "Archivio Brelona FB", file);
        principale = test::attachArchive(ditta.archivio);
        chiamata = core::TChiamata::Avvia(1, &padre);
        ASSERT_TRUE(chiamata);
        ASSERT_TRUE(chiamata->DataModule()->CheckCollegamentoContabilita());
    }

    QString Main(const QString& sql) { return test::scalar(*principale, sql); }
    QString Contabilita(const QString& sql) { return test::scalar(*contabilita, sql); }
    QString Rata(int id, const char* colonna)
    {
        return Main(QStringLiteral("SELECT %1 FROM G_RATE WHERE ID=%2")
                        .arg(QLatin1String(colonna))
                        .arg(id));
    }
    void Imposta(const QString& nome, const QString& valore)
    {
        principale->executeImmediate(
            QStringLiteral("UPDATE TABX SET TESTO='%1' WHERE NOME='%2'").arg(valore, nome));
        if (Main(QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME='%1'").arg(nome)) ==
            QStringLiteral("0"))
            principale->executeImmediate(
                QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                               "(GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2')")
                    .arg(nome, valore));
    }
    QString Fatture() { return Contabilita(QStringLiteral("SELECT COUNT(*) FROM FATTURE")); }
    // ROSSI MARIO's second advance (instalment 3), whose holder the accounting archive has,
    // ready for a new fee note.
    void RataSenzaParcella()
    {
        principale->executeImmediate(
            QStringLiteral("UPDATE G_RATE SET CODICEINTERNOPARCELLA=NULL, NUMEROPARCELLA=NULL, "
                           "CONSENSOTESSERA='Acconsento' WHERE ID=3"));
    }
    // Every attachment of the test let go, so that another program may open the archives
    // (embedded, one program at a time), and taken again.
    void LasciaArchivi()
    {
        chiamata.reset();
        principale->detach();
        contabilita->detach();
        ditta.utenti->detach();
    }
    void RiprendiArchivi()
    {
        ditta.utenti->attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        principale = test::attachArchive(ditta.archivio);
        contabilita = test::attachArchive(
            ditta.base.path(QStringLiteral("DEMO/contabilita/contabilita.fdb")));
        chiamata = core::TChiamata::Avvia(1, &padre);
        ASSERT_TRUE(chiamata);
        ASSERT_TRUE(chiamata->DataModule()->CheckCollegamentoContabilita());
    }

    // "Edita parcella" on instalment `id`, with `editor` working the documents library's
    // editor when it opens.
    bool Edita(int id, const std::function<void(QWidget&)>& editor = {})
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso(QStringLiteral("FatturaForm"), [&](QWidget& w) {
            if (editor)
                editor(w);
            else
                w.findChild<QPushButton*>(QStringLiteral("ButtonChiudi"))->click();
        });
        TParcellaDaRata operazione(*chiamata->Contesto(), *chiamata->DataModule());
        const bool esito = operazione.Esegui(TRichiestaParcella{
            QString::number(id),
            Main(QStringLiteral("SELECT CODICECLIENTE FROM G_RATE WHERE ID=%1").arg(id)), true});
        editorAperto = pilota.passiRimasti() == 0;
        testiLibreria = pilota.testi();
        return esito;
    }

    test::Ditta ditta;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> principale, contabilita;
    QObject padre;
    std::unique_ptr<core::TChiamata> chiamata;
    bool editorAperto = false;
    QStringList testiLibreria;
};

TEST_F(ParcellaDaRata, AMissingHolderIsCopiedAndTheFeeNoteIsWrittenAndLinked)
{
    // BIANCHI ANNA's advance, held by D´ANGELO LUCA, who is not in the accounting archive.
    const QString prima = Fatture();
    EXPECT_TRUE(test::Riuscita(Edita(5), *prompts));
    EXPECT_TRUE(editorAperto);
    EXPECT_EQ(prompts->texts(Shown::Information),
              QStringList{QStringLiteral("L'intestatario del paziente corrente non è codificato "
                                         "nell'anagrafica della contabilità: verrà creato ora")});
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000003'")),
              QStringLiteral("1"));
    EXPECT_EQ(Fatture().toInt(), prima.toInt() + 1);
    const QString id = Rata(5, "CODICEINTERNOPARCELLA");
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT NDOCUMENTO FROM FATTURE WHERE ID=%1").arg(id)),
              Rata(5, "NUMEROPARCELLA"));
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT CODICECLIENTE || '|' || INFO1 || '|' || "
                                         "TOTALEDOCUMENTO FROM FATTURE WHERE ID=%1")
                              .arg(id)),
              QStringLiteral("0000003|2|102.00"));
    // The fee note is dated today, the instalment was not: the date is asked about.
    EXPECT_TRUE(prompts->texts(Shown::YesNo)
                    .contains(QStringLiteral("Attenzione: data fattura non coincidente con quella "
                                             "della rata.\r\nAggiornare la data rata?")));
}

TEST_F(ParcellaDaRata, TheReferenceIsKeptWhenTheLibraryIsMissing)
{
    test::CartelleSenzaLibreria cartelle(QStringLiteral("libtesk.so"),
                                         QStringLiteral("libkolfen.so"));
    ASSERT_TRUE(cartelle.pronte());
    const QString prima = Fatture();
    bool scritta = true; // the first attempt writes the fee note, the second reopens it
    for (const QString& cartella : {cartelle.senzaLibreria(), cartelle.senzaFunzioni()}) {
        const test::VariabileAmbiente lib("VELMO_LIB_DIR", cartella.toUtf8());
        prompts->clear();
        EXPECT_EQ(Edita(5), scritta);
        scritta = false;
        EXPECT_FALSE(editorAperto);
        EXPECT_FALSE(Rata(5, "CODICEINTERNOPARCELLA").isEmpty());
    }
    // One fee note, reopened by the second attempt.
    EXPECT_EQ(Fatture().toInt(), prima.toInt() + 1);
    EXPECT_EQ(prompts->texts(Shown::Warning),
              QStringList{QStringLiteral("Attenzione: funzione \"VelmoEditaFatturaE\" non trovata "
                                         "nel file \"Tesk.dll\"")});
}

TEST_F(ParcellaDaRata, AFeeNoteDeletedInTheEditorClearsTheReferences)
{
    test::PilotaDialoghi pilota;
    pilota.accodaRisposta(QMessageBox::Yes); // the library's own confirmation
    pilota.accodaPasso(QStringLiteral("FatturaForm"), [](QWidget& w) {
        w.findChild<QPushButton*>(QStringLiteral("ButtonElimina"))->click();
    });
    const QString prima = Fatture();
    TParcellaDaRata operazione(*chiamata->Contesto(), *chiamata->DataModule());
    EXPECT_TRUE(test::Riuscita(
        operazione.Esegui(TRichiestaParcella{QStringLiteral("5"), {}, true}), *prompts));
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_EQ(Fatture(), prima);
    EXPECT_EQ(Rata(5, "CODICEINTERNOPARCELLA"), QString());
    EXPECT_EQ(Rata(5, "NUMEROPARCELLA"), QString());
}

TEST_F(ParcellaDaRata, AFeeNoteNoLongerInTheArchiveIsAskedAbout)
{
    // ROSSI MARIO's first advance refers to fee note 1, which the accounting program deleted.
    contabilita->executeImmediate(QStringLiteral("DELETE FROM RIGHE WHERE CODICEFATTURA=1"));
    contabilita->executeImmediate(QStringLiteral("DELETE FROM FATTURE WHERE ID=1"));
    const QString prima = Fatture();
    EXPECT_FALSE(Edita(1));
    EXPECT_EQ(prompts->texts(Shown::YesNo),
              QStringList{QStringLiteral("Attenzione: la rata è collegata ad una parcella che non "
                                         "è stata trovata.\rCreare una nuova parcella e "
                                         "sovrascrivere i riferimenti?")});
    EXPECT_EQ(Fatture(), prima);
    EXPECT_EQ(Rata(1, "CODICEINTERNOPARCELLA"), QStringLiteral("1"));
    EXPECT_FALSE(editorAperto);
}

TEST_F(ParcellaDaRata, AFreeFeeNoteTakesTheAmountsTypedInTheEditor)
{
    principale->executeImmediate(QStringLiteral(
        "UPDATE G_RATE SET MOTIVORATA='FT LIBERA', PIANOPAGAMENTO=0, PAGATO=NULL, "
        "PAGAMENTO=NULL, CONSENSOTESSERA='Acconsento', DATARATA=CURRENT_DATE WHERE ID=4"));
    const auto scrivi = [](const char* pagamento) {
        return [pagamento](QWidget& w) {
            w.findChild<QLineEdit*>(QStringLiteral("EditPagamento"))
                ->setText(QLatin1String(pagamento));
            auto* g = w.findChild<QTableWidget*>(QStringLiteral("GridRighe"));
            w.findChild<QPushButton*>(QStringLiteral("ButtonNuovaRiga"))->click();
            g->item(g->rowCount() - 1, 0)->setText(QStringLiteral("Consulenza"));
            g->item(g->rowCount() - 1, 2)->setText(QStringLiteral("150"));
            w.findChild<QPushButton*>(QStringLiteral("ButtonMemorizza"))->click();
        };
    };
    EXPECT_TRUE(test::Riuscita(Edita(4, scrivi("2")), *prompts));
    EXPECT_TRUE(testiLibreria.isEmpty()) << testiLibreria.join('|').toStdString();
    // Nothing to ask: the instalment had no amounts and no payment.
    EXPECT_TRUE(prompts->texts(Shown::YesNo).isEmpty());
    EXPECT_EQ(Rata(4, "PIANOPAGAMENTO"), QStringLiteral("150.00"));
    EXPECT_EQ(Rata(4, "PAGATO"), QStringLiteral("150.00"));
    EXPECT_EQ(Rata(4, "PAGAMENTO"), QStringLiteral("2"));

    // Reopened: another payment and another total are differences to ask about.
    prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(test::Riuscita(Edita(4, scrivi("3")), *prompts));
    EXPECT_EQ(prompts->texts(Shown::YesNo),
              QStringList{QStringLiteral("Attenzione.\rNella rata sono state rilevate le seguenti "
                                         "differenze:\r- Pagamento\r- Piano Pagamento\r- "
                                         "Pagato\rProcedere con l'aggiornamento di questi "
                                         "valori?")});
    EXPECT_EQ(Rata(4, "PAGAMENTO"), QStringLiteral("3"));
    EXPECT_EQ(Rata(4, "PAGATO"), QStringLiteral("300.00"));
}

TEST_F(ParcellaDaRata, RefusalsWriteNothing)
{
    struct Caso
    {
        const char* nome;
        QString prima; // statements on the main archive
        int rata;
        QString messaggio;
    };
    const Caso casi[] = {
        {"undecided consent, even for a free fee note",
         "UPDATE G_RATE SET MOTIVORATA='FT LIBERA', CONSENSOTESSERA='DaDecidere' WHERE ID=4", 4,
         "Manca la scelta sul consenso tessera"},
        {"no reason", "UPDATE G_RATE SET CONSENSOTESSERA='Acconsento', MOTIVORATA=NULL WHERE ID=4",
         4, "Manca il motivo rata"},
        {"nothing paid", "UPDATE G_RATE SET MOTIVORATA='ACCONTO', PAGATO=0 WHERE ID=4", 4,
         "Manca l'importo pagato"},
        {"a balance the cycle's services do not match",
         "UPDATE G_RATE SET PIANOPAGAMENTO=PIANOPAGAMENTO-50 WHERE ID=2", 2,
         "Attenzione: il totale prestazioni del ciclo è differente dal totale rate del ciclo"},
        {"a service row past 50 characters, without a tooth",
         "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, NOMEPRESTAZIONE, "
         "PREZZOPRESTAZIONE, QUANTITA) VALUES (9001, '0000002', 1, "
         "'UNA PRESTAZIONE DAL NOME COSI LUNGO CHE PASSA I 50 CARATTERI', 10, 1)",
         5, "Attenzione: tra le prestazioni c'è almeno una riga che supera i 50 caratteri"},
    };
    const QString prima = Fatture();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        principale->executeImmediate(c.prima);
        prompts->clear();
        EXPECT_FALSE(Edita(c.rata));
        EXPECT_EQ(prompts->texts(Shown::Warning), QStringList{c.messaggio});
    }
    EXPECT_EQ(Fatture(), prima);

    // The balance check off: the balance goes on to its fee note, which it reopens.
    Imposta(QStringLiteral("DisabilitaControlloTotPrestRate"), QStringLiteral("1"));
    chiamata = core::TChiamata::Avvia(1, &padre);
    ASSERT_TRUE(chiamata->DataModule()->CheckCollegamentoContabilita());
    prompts->clear();
    EXPECT_TRUE(test::Riuscita(Edita(2), *prompts));
    EXPECT_TRUE(editorAperto);
    EXPECT_EQ(Fatture(), prima);
}

// A service row is its tooth, a blank and its name, or its name alone without a tooth: one of
// 50 characters is stored whole in ROSSI MARIO's balance, one of 51 stops the fee note.
TEST_F(ParcellaDaRata, AServiceRowFitsInFiftyCharacters)
{
    struct Caso
    {
        const char* nome;
        QString dente;
        int lunghezzaNome;
    };
    const Caso casi[] = {
        {"49 with a tooth", QStringLiteral("16"), 46},
        {"50 with a tooth", QStringLiteral("16"), 47},
        {"51 with a tooth", QStringLiteral("16"), 48},
        {"49 without a tooth", {}, 49},
        {"50 without a tooth", {}, 50},
        {"51 without a tooth", {}, 51},
    };
    // The service's 10,00 joins the balance's plan, so that the cycle's totals still agree.
    principale->executeImmediate(
        QStringLiteral("UPDATE G_RATE SET PIANOPAGAMENTO=PIANOPAGAMENTO+10 WHERE ID=2"));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString nome(c.lunghezzaNome, QLatin1Char('A'));
        const QString riga = c.dente.isEmpty() ? nome : c.dente + QLatin1Char(' ') + nome;
        principale->executeImmediate(QStringLiteral("DELETE FROM G_ESEGUITO WHERE ID=9001"));
        principale->executeImmediate(
            QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                           "NOMEPRESTAZIONE, DENTE, PREZZOPRESTAZIONE, QUANTITA) VALUES (9001, "
                           "'0000001', 1, '%1', %2, 10, 1)")
                .arg(nome, c.dente.isEmpty() ? QStringLiteral("NULL")
                                             : QLatin1Char('\'') + c.dente + QLatin1Char('\'')));
        principale->executeImmediate(QStringLiteral(
            "UPDATE G_RATE SET CODICEINTERNOPARCELLA=NULL, NUMEROPARCELLA=NULL WHERE ID=2"));
        prompts->clear();
        const bool scritta = Edita(2);
        const QStringList avvisi = prompts->texts(Shown::Warning);
        if (riga.size() <= 50) {
            EXPECT_TRUE(test::Riuscita(scritta, *prompts));
            const QString parcella = Rata(2, "CODICEINTERNOPARCELLA");
            ASSERT_FALSE(parcella.isEmpty());
            EXPECT_EQ(Contabilita(QStringLiteral("SELECT COUNT(*) FROM RIGHE WHERE "
                                                 "CODICEFATTURA=%1 AND DESCRIZIONE='%2'")
                                      .arg(parcella, riga)),
                      QStringLiteral("1"));
        } else {
            EXPECT_FALSE(scritta);
            EXPECT_EQ(avvisi, QStringList{QStringLiteral("Attenzione: tra le prestazioni c'è "
                                                         "almeno una riga che supera i 50 "
                                                         "caratteri")});
            EXPECT_EQ(Rata(2, "CODICEINTERNOPARCELLA"), QString());
        }
    }
}

TEST_F(ParcellaDaRata, AnInstalmentAnotherOperatorHoldsIsLeftAlone)
{
    QObject altroPadre;
    auto altro = core::TChiamata::Avvia(1, &altroPadre);
    ASSERT_TRUE(altro);
    ASSERT_TRUE(altro->DataModule()->CheckLockRate(QStringLiteral("5"), true));
    const QString prima = Fatture();
    EXPECT_FALSE(Edita(5));
    EXPECT_EQ(prompts->texts(Shown::Warning),
              QStringList{QStringLiteral("Attenzione: la rata selezionata è in uso da parte di "
                                         "un altro utente o è già stata eliminata")});
    EXPECT_EQ(Fatture(), prima);
}

} // namespace

namespace {

// Prompts two operators' threads may share: every text recorded, every question answered No.
class PromptsCondivisi : public ui::Prompts
{
public:
    void error(const QString& t) override { Annota(t); }
    void warning(const QString& t) override { Annota(t); }
    void information(const QString& t) override { Annota(t); }
    bool yesNo(const QString& t, bool) override
    {
        Annota(t);
        return false;
    }
    ui::Answer yesNoCancel(const QString& t) override
    {
        Annota(t);
        return ui::Answer::Cancel;
    }
    bool input(const QString&, const QString& t, QString&) override
    {
        Annota(t);
        return false;
    }
    QStringList Testi()
    {
        const std::lock_guard<std::mutex> l(m_);
        return testi_;
    }

private:
    void Annota(const QString& t)
    {
        const std::lock_guard<std::mutex> l(m_);
        testi_ << t;
    }
    std::mutex m_;
    QStringList testi_;
};

// Two operators, each on his own attachments and thread, press "Edita parcella" on one
// instalment at the same moment, round after round: one fee note per instalment, and the
// instalment refers to it. The documents library is missing, so that each press goes from the
// fee note straight to the instalment's references.
TEST_F(ParcellaDaRata, TwoOperatorsPressingAtOnceMakeOneFeeNote)
{
    test::CartelleSenzaLibreria cartelle(QStringLiteral("libtesk.so"),
                                         QStringLiteral("libkolfen.so"));
    ASSERT_TRUE(cartelle.pronte());
    const test::VariabileAmbiente lib("VELMO_LIB_DIR", cartelle.senzaLibreria().toUtf8());
    QObject altroPadre;
    auto altro = core::TChiamata::Avvia(1, &altroPadre);
    ASSERT_TRUE(altro);
    ASSERT_TRUE(altro->DataModule()->CheckCollegamentoContabilita());
    PromptsCondivisi condivisi;
    ui::Prompts* prima = ui::Prompts::install(&condivisi);
    core::TChiamata* operatori[] = {chiamata.get(), altro.get()};
    for (int giro = 0; giro < 30; ++giro) {
        SCOPED_TRACE(giro);
        RataSenzaParcella();
        const int fatture = Fatture().toInt();
        std::mutex m;
        std::condition_variable via;
        int pronti = 0;
        std::vector<std::thread> fili;
        for (core::TChiamata* c : operatori)
            fili.emplace_back([&, c] {
                TParcellaDaRata operazione(*c->Contesto(), *c->DataModule());
                {
                    std::unique_lock<std::mutex> l(m);
                    ++pronti;
                    via.notify_all();
                    via.wait(l, [&] { return pronti == 2; });
                }
                operazione.Esegui(TRichiestaParcella{QStringLiteral("3"), {}, true});
            });
        for (std::thread& f : fili)
            f.join();
        EXPECT_EQ(Fatture().toInt(), fatture + 1) << condivisi.Testi().join('|').toStdString();
        EXPECT_EQ(Rata(3, "CODICEINTERNOPARCELLA"),
                  Contabilita(QStringLiteral("SELECT MAX(ID) FROM FATTURE")));
    }
    ui::Prompts::install(prima);
    // Whoever came second was refused or reopened the fee note; nothing else was said.
    for (const QString& t : condivisi.Testi())
        EXPECT_TRUE(t == QStringLiteral("Attenzione: la rata selezionata è in uso da parte di un "
                                        "altro utente o è già stata eliminata") ||
                    t == QStringLiteral("Attenzione: file \"Tesk.dll\" mancante"))
            << t.toStdString();
}

// The program killed at each point between the writes of the two archives (by a program of
// its own that presses "Edita parcella" and dies there): either nothing numbered exists, or
// the fee note exists and the next press links it; never a second number, never a fee note
// nothing refers to.
TEST_F(ParcellaDaRata, AKillBetweenTheTwoArchivesWritesNeverNumbersASecondFeeNote)
{
    test::CartelleSenzaLibreria cartelle(QStringLiteral("libtesk.so"),
                                         QStringLiteral("libkolfen.so"));
    ASSERT_TRUE(cartelle.pronte());
    const test::VariabileAmbiente lib("VELMO_LIB_DIR", cartelle.senzaLibreria().toUtf8());
    struct Caso
    {
        const char* nome;
        TPassoParcella passo;
        bool numerata; // the killed press left a committed fee note
        bool nuovaPoi; // the next press writes the instalment (links or numbers)
    };
    const Caso casi[] = {
        {"noted, not committed", TPassoParcella::ParcellaAnnotata, false, true},
        {"committed, not yet linked", TPassoParcella::ParcellaConfermata, true, true},
        {"linked, the note still there", TPassoParcella::RataCollegata, true, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        RataSenzaParcella();
        const int fatture = Fatture().toInt();
        LasciaArchivi();
        QProcess p;
        p.start(QStringLiteral(VELMO_PARCELLA_INTERROTTA),
                {QStringLiteral("3"), QString::number(static_cast<int>(c.passo))});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit)
            << p.exitCode() << " " << p.readAllStandardError().toStdString();
        RiprendiArchivi();
        EXPECT_EQ(Fatture().toInt(), fatture + (c.numerata ? 1 : 0));

        prompts->clear();
        EXPECT_EQ(Edita(3), c.nuovaPoi) << prompts->texts().join('|').toStdString();
        EXPECT_EQ(Fatture().toInt(), fatture + 1);
        const QString id = Rata(3, "CODICEINTERNOPARCELLA");
        EXPECT_EQ(
            Contabilita(QStringLiteral("SELECT NDOCUMENTO FROM FATTURE WHERE ID=%1").arg(id)),
            Rata(3, "NUMEROPARCELLA"));
        EXPECT_EQ(Main(QStringLiteral("SELECT COUNT(*) FROM PARCELLEINCORSO")),
                  QStringLiteral("0"));
    }
}

} // namespace
