// The services card's instalments page on the demo archive: the cycle and consent rules of a
// new instalment, its number under two operators, the entry frame's checks, suggestions and
// write with the consent copy, deletion of an invoiced instalment, the holder's fee notes and
// the renumbering dialog, with the card shown offscreen and driven as a user would.

#include "services/gest_pres_form.h"
#include "services/rate/dati_rate.h"
#include "services/rate/gest_pres_rate_edit.h"
#include "services/rate/manutenzione_n_riga_form.h"
#include "services/rate/pagina_rate.h"

#include "core/datamodules/chiamata.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/edit_data.h"
#include "host/archivi_demo.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/ditta.h"
#include "support/operatore_in_agguato.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

#include <gtest/gtest.h>

#include <thread>

using namespace core;
using services::TDatiRate;
using services::TGestPresForm;
using services::TManutenzioneNRigaForm;
using services::TStatoRate;
using services::TTotaliCiclo;
using Esito = TEsitoRecord;

namespace {

const QString kInUso = QStringLiteral("Attenzione: la rata selezionata è in uso da parte di un "
                                      "altro utente o è già stata eliminata");

// ---- the rules alone ---------------------------------------------------------------------

// The number is given by the card, never typed: Tab from the date goes to the plan, where the
// keys typed next belong, not into the read-only number where they would be lost.
TEST(CampiRata, TabFromTheDateSkipsTheReadOnlyNumber)
{
    services::TFrameGestPresRateEdit2 f(nullptr);
    f.resize(900, 400);
    f.show();
    test::Attiva(f);
    test::Digita(*f.EditDataRata, QStringLiteral("01/02/2024"));
    EXPECT_EQ(QApplication::focusWidget(), f.EditPianoPagamento);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("150"));
    EXPECT_EQ(f.EditPianoPagamento->text(), QStringLiteral("150"));
    EXPECT_EQ(f.EditNRata->text(), QString());
}

TEST(RegoleRata, TheCycleAndConsentOfANewInstalment)
{
    struct Caso
    {
        const char* nome;
        TStatoRate stato;
        int ciclo;
        const char* consenso;
    };
    const Caso casi[] = {
        {"prima rata del paziente", {0, {}, {}, ""}, 1, "Acconsento"},
        {"un ciclo ancora aperto", {3, 2, 2, "NonAcconsento"}, 2, "NonAcconsento"},
        {"il ciclo aperto più basso", {4, 1, 3, "DaDecidere"}, 1, "DaDecidere"},
        {"tutti saldati: se ne apre uno", {2, {}, 2, "Acconsento"}, 3, "Acconsento"},
        {"rate senza ciclo, nessun ciclo", {1, {}, {}, " "}, 1, "Acconsento"},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(services::CicloPerNuovaRata(c.stato), c.ciclo) << c.nome;
        EXPECT_EQ(services::ConsensoPerNuovaRata(c.stato), QString::fromUtf8(c.consenso))
            << c.nome;
    }
}

// Amounts whose floating-point sum or difference misses the cent by a hair.
TEST(RegoleRata, PlanAndBalanceAreReckonedInCents)
{
    const TTotaliCiclo trecento{30000, 10050};
    EXPECT_EQ(services::ResiduoDaPianificare(trecento), 19950);
    EXPECT_EQ(services::PianoProposto(trecento), 199);
    EXPECT_EQ(services::PianoProposto(TTotaliCiclo{30030, 10030}), 200);
    EXPECT_EQ(services::PianoProposto(TTotaliCiclo{10000, 10050}), 0);
    EXPECT_EQ(services::PianoProposto(TTotaliCiclo{10000, 12000}), -20);
    // "SALDO" only when plan and paid make the performed total exactly: short or over, it is
    // an advance.
    const struct
    {
        qint64 piano;
        bool salda;
    } saldi[] = {{20020, true}, {20000, false}, {20019, false}, {20021, false}, {30030, false}};
    for (const auto& c : saldi)
        EXPECT_EQ(services::SaldaCiclo(TTotaliCiclo{30030, 10010}, c.piano), c.salda) << c.piano;
}

// ---- the page on the demo archive ----------------------------------------------------------

class RateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = test::attachArchive(ditta.archivio);
    }
    void TearDown() override
    {
        for (auto& f : finestre)
            f.reset();
        chiamate.clear();
    }
    // The accounting program's archive of the demo, linked to the company.
    void CollegaContabilita()
    {
        const QString cartella = ditta.base.path("DEMO/contabilita");
        QDir().mkpath(cartella);
        const QString file = cartella + "/contabilita.fdb";
        test::createArchive(file, host::SchemiArchivio("contabilita") +
                                      host::SchemiArchivio("democontabilita"))
            ->detach();
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Directory contabilità", cartella + "/");
        ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
        ditta.parametro(1, "DEMO", "Archivio Brelona FB", file);
    }
    std::unique_ptr<TChiamata>& Operatore()
    {
        chiamate.push_back(TChiamata::Avvia(1, &app));
        EXPECT_TRUE(chiamate.back());
        return chiamate.back();
    }
    // The card of a new operator, shown on its instalments page, standing on `paziente`.
    TGestPresForm* Scheda(const QString& paziente)
    {
        auto& c = Operatore();
        finestre.push_back(std::make_unique<TGestPresForm>(nullptr, c->CellaDataModule()));
        TGestPresForm* f = finestre.back().get();
        f->show();
        EXPECT_TRUE(f->PosizionaCliente(paziente)) << paziente.toStdString();
        f->Principale_Clienti_CodiceTimerTimer();
        f->TabSetGestPres->setCurrentIndex(2);
        prompts->clear();
        return f;
    }
    QString Valore(const QString& sql) { return test::scalar(*archivio, sql); }
    void Esegui(const QString& sql) { archivio->executeImmediate(sql); }
    // A row of patient 0000003: days from today, number, cycle, reason.
    QString Rata(int giorni, int numero, const char* ciclo, const char* motivo = "ACCONTO",
                 const char* consenso = "Acconsento")
    {
        const QString id = Valore("SELECT GEN_ID(ID_G_RATE_COUNTER, 1) FROM RDB$DATABASE");
        Esegui(QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, DATARATA, NUMERORATA, "
                              "CICLODICURA, MOTIVORATA, INTESTATARIO, CONSENSOTESSERA) VALUES "
                              "(%1, '0000003', CURRENT_DATE + %2, %3, %4, '%5', '0000003', '%6')")
                   .arg(id)
                   .arg(giorni)
                   .arg(numero)
                   .arg(QLatin1String(ciclo), QLatin1String(motivo), QLatin1String(consenso)));
        return id;
    }
    void SuRata(TGestPresForm* f, const QString& id)
    {
        TDataSetQuery* q = f->Rate_Query;
        q->LeggiTutte();
        for (int r = 0; r < q->NumeroRighe(); ++r)
            if (q->ValoreIn(r, q->IndiceCampo("ID")).toString() == id) {
                q->VaiARiga(r);
                return;
            }
        ADD_FAILURE() << "no instalment " << id.toStdString();
    }
    QStringList Avvisi() { return prompts->texts(); }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    QObject app;
    ui::ScopedPrompts prompts;
    // A deque: the operators handed out stay where they are when another one is added.
    std::deque<std::unique_ptr<TChiamata>> chiamate;
    std::vector<std::unique_ptr<TGestPresForm>> finestre;
};

// The patient's instalments as the rules read them: a cycle counts as settled by a "SALDO"
// of its own only; a "SALDO" that names no cycle settles none and hides no open cycle.
TEST_F(RateTest, TheRulesReadTheArchiveAndLeaveInstalmentsWithoutACycleOut)
{
    struct Riga
    {
        int numero;
        const char* ciclo;
        const char* motivo;
        const char* consenso;
    };
    struct Caso
    {
        const char* nome;
        std::vector<Riga> righe; // in the order they are created
        int ciclo;
        const char* consenso;
    };
    const Caso casi[] = {
        {"nessuna rata", {}, 1, "Acconsento"},
        {"ciclo 1 saldato, ciclo 2 aperto",
         {{1, "1", "ACCONTO", "Acconsento"},
          {2, "1", "SALDO", "Acconsento"},
          {3, "2", "ACCONTO", "DaDecidere"}},
         2,
         "DaDecidere"},
        {"entrambi saldati",
         {{1, "1", "SALDO", "Acconsento"}, {2, "2", "SALDO", "NonAcconsento"}},
         3,
         "NonAcconsento"},
        {"un saldo senza ciclo non chiude il ciclo aperto",
         {{1, "1", "SALDO", "Acconsento"},
          {2, "NULL", "SALDO", "Acconsento"},
          {3, "2", "ACCONTO", "Acconsento"}},
         2,
         "Acconsento"},
        {"il ciclo aperto più basso, anche se più vecchio",
         {{1, "3", "ACCONTO", "Acconsento"}, {2, "1", "ACCONTO", "NonAcconsento"}},
         1,
         "NonAcconsento"},
        {"il consenso dell'ultima rata creata, in qualunque ciclo",
         {{5, "2", "ACCONTO", "DaDecidere"}, {1, "1", "ACCONTO", "Acconsento"}},
         1,
         "Acconsento"},
    };
    auto& c = Operatore();
    TDatiRate dati(*c->Contesto(), c->DataModule());
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        Esegui("DELETE FROM G_RATE WHERE CODICECLIENTE='0000003'");
        for (const Riga& r : k.righe)
            Rata(0, r.numero, r.ciclo, r.motivo, r.consenso);
        const TStatoRate s = dati.StatoRate("0000003");
        EXPECT_EQ(services::CicloPerNuovaRata(s), k.ciclo);
        EXPECT_EQ(services::ConsensoPerNuovaRata(s), QString::fromUtf8(k.consenso));
    }
}

// Nuovo stores the skeleton with its cycle, number, holder and consent; Annulla removes it;
// a completed one is saved and shown; Edit then Annulla leaves the row as it was.
TEST_F(RateTest, NewInstalmentIsEnteredSavedEditedAndCancelled)
{
    TGestPresForm* f = Scheda("0000002");
    auto* f1 = f->Rate_FrameEdit1;
    auto* f2 = f->Rate_FrameEdit2;
    ASSERT_TRUE(f1->ButtonNuovo->isEnabled());
    const QString prima = Valore("SELECT COUNT(*) FROM G_RATE");

    f1->ButtonNuovo->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Inserimento)
        << Avvisi().join('|').toStdString();
    const QString id = f->PaginaRate->IDRataCorrente;
    // BIANCHI's cycle 1 has no balance yet; her holder and consent follow.
    EXPECT_EQ(Valore("SELECT CICLODICURA||'/'||NUMERORATA||'/'||INTESTATARIO||'/'||"
                     "CONSENSOTESSERA||'/'||(DATARATA-CURRENT_DATE) FROM G_RATE WHERE ID=" +
                     id),
              "1/2/0000003/NonAcconsento/0");
    EXPECT_EQ(f2->EditNRata->text(), "2");
    EXPECT_EQ(f2->EditCicloDiCura->text(), "1");
    EXPECT_EQ(f2->EditIntestatario->text(), "0000003");
    EXPECT_TRUE(f2->RadioConsenso->RadioNonAcconsento->isChecked());
    EXPECT_FALSE(f->TabSetGestPres->isEnabled());
    EXPECT_FALSE(f->close());
    prompts->clear();

    f2->ButtonAnnulla->click();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_RATE"), prima);
    EXPECT_TRUE(f->TabSetGestPres->isEnabled());

    f1->ButtonNuovo->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Inserimento);
    const QString nuova = f->PaginaRate->IDRataCorrente;
    // A whole plan typed with its cents, a paid amount with its own: the view shows both with
    // the thousands mark, the entry frame offers them back as they are typed.
    f2->EditPianoPagamento->setText("1400,00");
    f2->EditPagato->setText("1400,25");
    f2->ComboMotivoRata->setCurrentIndex(2);
    f2->EditNote->setText("dell'acconto");
    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT PIANOPAGAMENTO||'/'||PAGATO||'/'||MOTIVORATA||'/'||NOTE FROM "
                     "G_RATE WHERE ID=" +
                     nuova),
              "1400.00/1400.25/SALDO/dell'acconto");
    EXPECT_EQ(f->PaginaRate->RigaCorrente().value("ID").toString(), nuova);
    EXPECT_EQ(f1->EditPianoPagamento->text(), "1.400,00");
    EXPECT_EQ(f1->EditPagato->text(), "1.400,25");

    const QString salvata =
        Valore("SELECT DATARATA||NUMERORATA||PAGATO||NOTE FROM G_RATE WHERE ID=" + nuova);
    f1->ButtonEdit->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione);
    EXPECT_EQ(f2->EditPianoPagamento->text(), "1400,00");
    EXPECT_EQ(f2->EditPagato->text(), "1400,25");
    EXPECT_EQ(f2->ComboMotivoRata->currentText(), "SALDO");
    f2->EditPagato->setText("1");
    f2->ButtonAnnulla->click();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(Valore("SELECT DATARATA||NUMERORATA||PAGATO||NOTE FROM G_RATE WHERE ID=" + nuova),
              salvata);
    // The lock is gone with Annulla: another operator edits it at once.
    auto& altro = Operatore();
    EXPECT_TRUE(altro->DataModule()->CheckLockRate(nuova, true));
    altro->DataModule()->CheckLockRate(QString(), false);
}

// Writes the archive refuses: a new instalment's failed save takes its skeleton away and the
// page stays in insert mode, the next save stores it again; a consent copy refused by another
// row of the patient leaves the instalment as it was, and Annulla ends the edit.
TEST_F(RateTest, RefusedWritesLeaveNoHalfSavedInstalment)
{
    const QString bloccata = Valore("SELECT GEN_ID(ID_G_RATE_COUNTER, 1) FROM RDB$DATABASE");
    Esegui("INSERT INTO G_RATE (ID, CODICECLIENTE, DATARATA, NUMERORATA, CICLODICURA, NOTE, "
           "INTESTATARIO, CONSENSOTESSERA) VALUES (" +
           bloccata + ", '0000002', CURRENT_DATE, 9, 5, 'BLOCCA', '0000003', 'DaDecidere')");
    Esegui("CREATE EXCEPTION RATA_RIFIUTATA 'rata rifiutata'");
    Esegui("CREATE TRIGGER RIFIUTA_RATA FOR G_RATE BEFORE UPDATE AS BEGIN "
           "IF (NEW.NOTE = 'GUASTO' OR (OLD.NOTE = 'BLOCCA' AND "
           "NEW.CONSENSOTESSERA = 'NonAcconsento')) THEN EXCEPTION RATA_RIFIUTATA; END");
    TGestPresForm* f = Scheda("0000002");
    auto* f2 = f->Rate_FrameEdit2;
    auto errori = [this] { return prompts->texts(ui::ScriptedPrompts::Shown::Error); };

    f->Rate_FrameEdit1->ButtonNuovo->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Inserimento)
        << Avvisi().join('|').toStdString();
    const QString id = f->PaginaRate->IDRataCorrente;
    const QString scheletro = Valore("SELECT CICLODICURA||'/'||NUMERORATA||'/'||INTESTATARIO||"
                                     "'/'||CONSENSOTESSERA FROM G_RATE WHERE ID=" +
                                     id);
    f2->EditNote->setText("GUASTO");
    f2->ButtonMemorizza->click();
    ASSERT_EQ(errori().size(), 1);
    EXPECT_TRUE(errori()[0].startsWith("Errore interno durante il salvataggio dei dati:\n"))
        << errori()[0].toStdString();
    EXPECT_TRUE(errori()[0].contains("rata rifiutata")) << errori()[0].toStdString();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Inserimento);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_RATE WHERE ID=" + id), "0");

    prompts->clear();
    f2->EditNote->setText("prima");
    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT CICLODICURA||'/'||NUMERORATA||'/'||INTESTATARIO||'/'||"
                     "CONSENSOTESSERA||'/'||NOTE FROM G_RATE WHERE ID=" +
                     id),
              scheletro + "/prima");

    SuRata(f, id);
    f->Rate_FrameEdit1->ButtonEdit->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione);
    f2->EditNote->setText("dopo");
    f2->RadioConsenso->RadioNonAcconsento->setChecked(true);
    prompts->clear();
    f2->ButtonMemorizza->click();
    ASSERT_EQ(errori().size(), 1);
    EXPECT_TRUE(errori()[0].startsWith("Errore interno durante l'aggiornamento del consenso "
                                       "tessera sulle rate del paziente:\n"))
        << errori()[0].toStdString();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione);
    EXPECT_EQ(Valore("SELECT NOTE||'/'||CONSENSOTESSERA FROM G_RATE WHERE ID=" + id),
              "prima/" + scheletro.section('/', 3));
    EXPECT_EQ(Valore("SELECT CONSENSOTESSERA FROM G_RATE WHERE ID=" + bloccata), "DaDecidere");
    // The refused save kept the instalment this operator's: another one cannot take it.
    auto& altro = Operatore();
    EXPECT_FALSE(altro->DataModule()->CheckLockRate(id, true));

    prompts->clear();
    f2->ButtonAnnulla->click();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT NOTE FROM G_RATE WHERE ID=" + id), "prima");
    // Left: now the other operator edits it.
    EXPECT_TRUE(altro->DataModule()->CheckLockRate(id, true));
    altro->DataModule()->CheckLockRate(QString(), false);
}

// Another operator waits for the instalment this one edits and takes the row in whatever
// moment a save the archive refuses lets its lock go (before the write, and until it is taken
// back), writing his note at once. Over many edits, each a refused save and then a good one,
// his committed note is never overwritten: the edit ends instead.
TEST_F(RateTest, AnOperatorWaitingForTheInstalmentNeverHasHisNoteOverwritten)
{
    Esegui("CREATE EXCEPTION RATA_RIFIUTATA 'rata rifiutata'");
    Esegui("CREATE TRIGGER RIFIUTA_RATA FOR G_RATE BEFORE UPDATE AS BEGIN "
           "IF (NEW.NOTE = 'GUASTO') THEN EXCEPTION RATA_RIFIUTATA; END");
    const QString id = Rata(0, 50, "1");
    TGestPresForm* f = Scheda("0000003");
    auto* f2 = f->Rate_FrameEdit2;
    test::OperatoreInAgguato altro(ditta.archivio, "G_RATE", "ID", id.toLongLong(), "NOTE");
    constexpr int kModifiche = 40;
    int entrato = 0;
    int sovrascritte = 0;
    for (int n = 0; n < kModifiche; ++n) {
        Esegui("UPDATE G_RATE SET NOTE='prima' WHERE ID=" + id);
        prompts->clear();
        SuRata(f, id);
        f->Rate_FrameEdit1->ButtonEdit->click();
        ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione)
            << Avvisi().join('|').toStdString();
        const QString suo = QStringLiteral("di B %1").arg(n);
        altro.arma(suo);
        f2->EditNote->setText("GUASTO");
        f2->ButtonMemorizza->click();
        // Refused: this edit has its lock back, or has ended.
        const bool entratoOra = altro.disarma();
        if (f->PaginaRate->Modalita() == core::TModalitaRecord::Editazione) {
            f2->EditNote->setText("di A");
            f2->ButtonMemorizza->click();
        }
        if (f->PaginaRate->Modalita() != core::TModalitaRecord::Consultazione)
            f2->ButtonAnnulla->click();
        if (entratoOra) {
            ++entrato;
            sovrascritte += Valore("SELECT NOTE FROM G_RATE WHERE ID=" + id) != suo;
        }
    }
    RecordProperty("entrato", entrato);
    RecordProperty("sovrascritte", sovrascritte);
    EXPECT_EQ(sovrascritte, 0) << "of " << kModifiche << " edits; the other operator got in "
                               << entrato << " times";
}

// Another operator is adding an instalment to the same patient and commits a moment later:
// this one waits and takes the number after his.
TEST_F(RateTest, TwoOperatorsAddingInstalmentsNeverShareANumber)
{
    auto& c = Operatore();
    TDatiRate dati(*c->Contesto(), c->DataModule());
    const QString massimo = Valore("SELECT MAX(NUMERORATA) FROM G_RATE WHERE "
                                   "CODICECLIENTE='0000001'");

    auto altro = test::attachArchive(ditta.archivio);
    db::Transaction t(*altro, db::TransactionOptions::waitAtMost(20));
    t.start();
    db::Query blocco(*altro, t);
    blocco.setSql("UPDATE NUMERAZIONERATE SET CHIAVE=CHIAVE");
    blocco.execute();
    db::Transaction scrittura(*altro, db::TransactionOptions::main());
    scrittura.start();
    db::Query q(*altro, scrittura);
    q.setSql("INSERT INTO G_RATE (ID, CODICECLIENTE, NUMERORATA) VALUES "
             "(GEN_ID(ID_G_RATE_COUNTER, 1), '0000001', :N)");
    q.setInt("N", massimo.toInt() + 1);
    q.execute();
    // He commits once this operator's numbering is seen waiting for him.
    bool attesaVista = false;
    std::thread commit([&] {
        attesaVista = test::attendiIstruzioneInCorso(ditta.archivio, "NUMERAZIONERATE");
        scrittura.commit();
        t.rollback();
    });
    QString id;
    const Esito e = dati.NuovaRata("0000001", "0000001", id);
    commit.join();
    EXPECT_TRUE(attesaVista) << "the numbering never waited for the other operator";
    ASSERT_EQ(e, Esito::Fatto) << dati.Motore().Errore().toStdString();
    EXPECT_EQ(Valore("SELECT NUMERORATA FROM G_RATE WHERE ID=" + id),
              QString::number(massimo.toInt() + 2));
    EXPECT_EQ(Valore("SELECT COUNT(*) - COUNT(DISTINCT NUMERORATA) FROM G_RATE WHERE "
                     "CODICECLIENTE='0000001'"),
              "0");
    dati.Motore().Annulla();
}

// An archive from before the numbering row: the row (and its table) is made at the first new
// instalment.
TEST_F(RateTest, TheNumberingRowIsMadeWhenTheArchiveLacksIt)
{
    Esegui("DROP TABLE NUMERAZIONERATE");
    auto& c = Operatore();
    TDatiRate dati(*c->Contesto(), c->DataModule());
    QString id;
    ASSERT_EQ(dati.NuovaRata("0000003", "0000003", id), Esito::Fatto)
        << dati.Motore().Errore().toStdString();
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM NUMERAZIONERATE"), "1");
    EXPECT_EQ(Valore("SELECT NUMERORATA FROM G_RATE WHERE ID=" + id), "1");
    dati.Motore().Annulla();
}

// The entry frame's checks in their order; each refuses with its warning and writes nothing.
TEST_F(RateTest, TheEntryFramesChecksRefuseWithTheirWarnings)
{
    CollegaContabilita();
    TGestPresForm* f = Scheda("0000001");
    auto* f2 = f->Rate_FrameEdit2;
    const QString id =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND NUMERORATA=4");
    struct Caso
    {
        const char* nome;
        const char* campo;
        const char* testo;
        const char* avviso;
    };
    const Caso casi[] = {
        {"data vuota", "EditDataRata", "", "E' necessario impostare una data"},
        {"data impossibile", "EditDataRata", "31/02/2024",
         "E' necessario impostare una data valida"},
        {"numero vuoto", "EditNRata", "", "E' necessario impostare un numero"},
        {"numero con decimali", "EditNRata", "2,5", "Il numero inserito non è valido"},
        {"piano con i centesimi", "EditPianoPagamento", "100,50",
         "Il piano pagamento inserito non è valido\nIl piano pagamento si indica in euro "
         "interi, senza centesimi (ad esempio 150)."},
        {"piano non numerico", "EditPianoPagamento", "cento",
         "Il piano pagamento inserito non è valido\n\"cento\" non è un numero valido: scrivere "
         "solo cifre, con la virgola per i decimali e senza separatore delle migliaia (ad "
         "esempio 1234,50)."},
        {"pagato con il punto delle migliaia", "EditPagato", "1.234,50",
         "L'importo pagato inserito non è valido\n\"1.234,50\" non è un numero valido: "
         "scrivere solo cifre, con la virgola per i decimali e senza separatore delle migliaia "
         "(ad esempio 1234,50)."},
        {"ciclo vuoto", "EditCicloDiCura", "", "E' necessario indicare il ciclo di cura"},
        {"ciclo non numerico", "EditCicloDiCura", "2b", "Il ciclo di cura inserito non è valido"},
        {"pagamento non numerico", "EditPagamento", "1 OR 1=1",
         "Il codice del pagamento inserito non è valido"},
        {"pagamento non codificato", "EditPagamento", "99",
         "Il pagamento inserito non è codificato"},
        {"testo come ID parcella", "EditCodiceParcella", "3; DELETE FROM FATTURE",
         "Il codice interno parcella inserito non è valido"},
        {"parcella che non esiste", "EditCodiceParcella", "9999",
         "La parcella indicata non è presente nell'archivio della contabilità"},
    };
    const QString riga =
        Valore("SELECT DATARATA||NUMERORATA||PIANOPAGAMENTO||COALESCE(PAGATO,"
               "'-')||CICLODICURA||COALESCE(PAGAMENTO,'-') FROM G_RATE WHERE ID=" +
               id);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        SuRata(f, id);
        f->Rate_FrameEdit1->ButtonEdit->click();
        ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione);
        f2->findChild<QLineEdit*>(QLatin1String(c.campo))->setText(QString::fromUtf8(c.testo));
        prompts->clear();
        f2->ButtonMemorizza->click();
        EXPECT_EQ(Avvisi(), QStringList{QString::fromUtf8(c.avviso)});
        EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione);
        f2->ButtonAnnulla->click();
    }
    EXPECT_EQ(Valore("SELECT DATARATA||NUMERORATA||PIANOPAGAMENTO||COALESCE(PAGATO,'-')||"
                     "CICLODICURA||COALESCE(PAGAMENTO,'-') FROM G_RATE WHERE ID=" +
                     id),
              riga);

    // A fee note and payment terms the accounting archive has are taken, bound as numbers.
    SuRata(f, id);
    f->Rate_FrameEdit1->ButtonEdit->click();
    f2->EditCodiceParcella->setText("3");
    f2->EditPagamento->setText("2");
    prompts->clear();
    f2->ButtonMemorizza->click();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT CODICEINTERNOPARCELLA||'/'||PAGAMENTO FROM G_RATE WHERE ID=" + id),
              "3/2");
}

// A decided consent goes to every instalment of the patient not invoiced yet, in any cycle;
// invoiced ones keep theirs; "Da decidere" changes no other row.
TEST_F(RateTest, ADecidedConsentIsCopiedToThePatientsInstalmentsNotInvoiced)
{
    TGestPresForm* f = Scheda("0000001");
    auto* f2 = f->Rate_FrameEdit2;
    const QString altra = Rata(10, 9, "1", "ACCONTO", "Acconsento");
    Esegui("UPDATE G_RATE SET CODICECLIENTE='0000001' WHERE ID=" + altra);
    const QString quarta =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND NUMERORATA=4");
    auto consensi = [this] {
        return Valore("SELECT LIST(NUMERORATA||':'||CONSENSOTESSERA, ' ') FROM (SELECT "
                      "NUMERORATA, CONSENSOTESSERA FROM G_RATE WHERE CODICECLIENTE='0000001' "
                      "ORDER BY NUMERORATA)");
    };
    const QString prima = consensi();
    EXPECT_EQ(prima, "1:Acconsento 2:Acconsento 3:Acconsento 4:Acconsento 9:Acconsento");

    f->Principale_ButtonRefreshClick();
    SuRata(f, quarta);
    f->Rate_FrameEdit1->ButtonEdit->click();
    f2->RadioConsenso->RadioDaDecidere->setChecked(true);
    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(consensi(), "1:Acconsento 2:Acconsento 3:Acconsento 4:DaDecidere 9:Acconsento");

    SuRata(f, quarta);
    f->Rate_FrameEdit1->ButtonEdit->click();
    f2->RadioConsenso->RadioNonAcconsento->setChecked(true);
    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(consensi(),
              "1:Acconsento 2:Acconsento 3:Acconsento 4:NonAcconsento 9:NonAcconsento");
}

// "Piano pagamento" proposes the whole part of what the cycle still lacks; "Motivo rata"
// proposes "SALDO" when the plan settles the cycle to the cent; "Pagato" copies the plan.
TEST_F(RateTest, TheSuggestionsReckonTheCycleInCents)
{
    Esegui("DELETE FROM G_RATE WHERE CODICECLIENTE='0000003'");
    Esegui("DELETE FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000003'");
    auto servizio = [this](const char* prezzo) {
        Esegui(QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                              "PREZZOPRESTAZIONE, QUANTITA, NRSEDUTA) VALUES "
                              "(GEN_ID(ID_G_ESEGUITO_COUNTER, 1), '0000003', 1, %1, 1, 1)")
                   .arg(QLatin1String(prezzo)));
    };
    Esegui("UPDATE CLIENTI SET INTESTATARIO='0000003' WHERE CODICE='0000003'");
    servizio("100.00");
    servizio("200.00");
    const QString pagata = Rata(-5, 1, "1");
    Esegui("UPDATE G_RATE SET PAGATO=100.50 WHERE ID=" + pagata);

    TGestPresForm* f = Scheda("0000003");
    auto* f2 = f->Rate_FrameEdit2;
    f->Rate_FrameEdit1->ButtonNuovo->click();
    ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Inserimento)
        << Avvisi().join('|').toStdString();
    f2->ButtonPianoPagamento->click();
    EXPECT_EQ(f2->EditPianoPagamento->text(), "199");
    f2->ButtonPagato->click();
    EXPECT_EQ(f2->EditPagato->text(), "199");

    // 100,10 paid and 200,20 planned settle 300,30.
    Esegui("UPDATE G_ESEGUITO SET PREZZOPRESTAZIONE=100.10 WHERE CODICEPAZIENTE='0000003' AND "
           "PREZZOPRESTAZIONE=100");
    Esegui("UPDATE G_ESEGUITO SET PREZZOPRESTAZIONE=200.20 WHERE CODICEPAZIENTE='0000003' AND "
           "PREZZOPRESTAZIONE=200");
    Esegui("UPDATE G_RATE SET PAGATO=100.10 WHERE ID=" + pagata);
    f2->EditPianoPagamento->setText("200,20");
    f2->ButtonMovitoRata->click();
    EXPECT_EQ(f2->ComboMotivoRata->currentText(), "SALDO");
    f2->EditPianoPagamento->setText("200");
    f2->ButtonMovitoRata->click();
    EXPECT_EQ(f2->ComboMotivoRata->currentText(), "ACCONTO");
    // A plan that would collect more than was performed settles nothing either.
    f2->EditPianoPagamento->setText("200,21");
    f2->ButtonMovitoRata->click();
    EXPECT_EQ(f2->ComboMotivoRata->currentText(), "ACCONTO");
    f2->ButtonPianoPagamento->click();
    EXPECT_EQ(f2->EditPianoPagamento->text(), "200");

    f2->EditCicloDiCura->setText("uno");
    prompts->clear();
    f2->ButtonPianoPagamento->click();
    EXPECT_EQ(Avvisi(), QStringList{"Il ciclo di cura specificato non è valido"});
    f2->ButtonAnnulla->click();
}

// The reasons follow the setting: the basic list, or "FT LIBERA" and the accounting archive's
// stock phrases. A stored reason the list lacks shows none and is saved as none; the
// suggestion names "ACCONTO" or "SALDO" in either list, never a phrase by its place.
TEST_F(RateTest, TheReasonListFollowsTheSetting)
{
    CollegaContabilita();
    const QString quarta =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND NUMERORATA=4");
    Esegui("UPDATE G_RATE SET MOTIVORATA='TESSERA' WHERE ID=" + quarta);
    auto voci = [](QComboBox* c) {
        QStringList v;
        for (int i = 0; i < c->count(); ++i)
            v << c->itemText(i);
        return v;
    };
    {
        TGestPresForm* f = Scheda("0000001");
        auto* f2 = f->Rate_FrameEdit2;
        EXPECT_EQ(voci(f2->ComboMotivoRata), (QStringList{"", "ACCONTO", "SALDO", "FT LIBERA"}));
        SuRata(f, quarta);
        f->Rate_FrameEdit1->ButtonEdit->click();
        ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Editazione);
        EXPECT_EQ(f2->ComboMotivoRata->currentIndex(), -1);
        f2->ButtonMemorizza->click();
        ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
            << Avvisi().join('|').toStdString();
        EXPECT_EQ(Valore("SELECT COALESCE(MOTIVORATA,'<null>') FROM G_RATE WHERE ID=" + quarta),
                  "<null>");
    }
    Esegui("UPDATE TABX SET TESTO='ESTESO' WHERE NOME='SetMotivoRate'");
    TGestPresForm* f = Scheda("0000001");
    auto* f2 = f->Rate_FrameEdit2;
    EXPECT_EQ(voci(f2->ComboMotivoRata),
              (QStringList{"", "FT LIBERA", "ACCONTO", "SALDO", "TESSERA"}));
    SuRata(f, quarta);
    f->Rate_FrameEdit1->ButtonEdit->click();
    f2->EditPianoPagamento->setText("1");
    f2->ButtonMovitoRata->click();
    EXPECT_EQ(f2->ComboMotivoRata->currentText(), "ACCONTO");
    f2->ButtonAnnulla->click();
}

// Deleting an invoiced instalment asks first, naming its fee note; No keeps it. Elimina on a
// row another operator is editing stops with the warning.
TEST_F(RateTest, DeletingAnInvoicedInstalmentNamesItsFeeNote)
{
    TGestPresForm* f = Scheda("0000001");
    const QString prima =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND NUMERORATA=1");
    SuRata(f, prima);
    f->Rate_FrameEdit1->ButtonElimina->click();
    ASSERT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::YesNo).size(), 1);
    const QString domanda = prompts->texts(ui::ScriptedPrompts::Shown::YesNo).first();
    EXPECT_TRUE(domanda.contains("parcella n° 00001")) << domanda.toStdString();
    EXPECT_TRUE(domanda.endsWith("Confermare l'eliminazione della rata?"));
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_RATE WHERE ID=" + prima), "1");

    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    SuRata(f, prima);
    f->Rate_FrameEdit1->ButtonElimina->click();
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_RATE WHERE ID=" + prima), "0");
    EXPECT_FALSE(f->PaginaRate->RigaCorrente().isEmpty());

    const QString quarta =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND NUMERORATA=4");
    auto& altro = Operatore();
    ASSERT_TRUE(altro->DataModule()->CheckLockRate(quarta, true));
    prompts->clear();
    SuRata(f, quarta);
    f->Rate_FrameEdit1->ButtonElimina->click();
    EXPECT_EQ(Avvisi(), QStringList{kInUso});
    f->Rate_FrameEdit1->ButtonEdit->click();
    EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione);
    altro->DataModule()->CheckLockRate(QString(), false);
}

// "Edita parcella" from the page: BIANCHI ANNA's advance becomes a fee note that opens in the
// documents library's editor, and the page shows its number at once; "Consulta parcelle" then
// lists the holder's fee notes in the library, standing on it.
TEST_F(RateTest, TheFeeNoteOfAnInstalmentOpensInTheEditorAndTheListShowsIt)
{
    CollegaContabilita();
    TGestPresForm* f = Scheda("0000002");
    const QString id = Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000002'");
    SuRata(f, id);
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("FatturaForm", [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
        f->Rate_FrameEdit1->ButtonEditaParcella->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    const QString numero = Valore("SELECT NUMEROPARCELLA FROM G_RATE WHERE ID=" + id);
    EXPECT_FALSE(numero.isEmpty());
    EXPECT_EQ(f->PaginaRate->RigaCorrente().value("NUMEROPARCELLA").toString(), numero);

    test::PilotaDialoghi pilota;
    pilota.accodaPasso("ConsultaClienteForm", [&](QWidget& w) {
        auto* g = w.findChild<QTableView*>("GridParcelle");
        EXPECT_EQ(g->currentIndex().siblingAtColumn(1).data().toString(), numero);
        static_cast<QDialog&>(w).reject();
    });
    f->Rate_FrameEdit1->ButtonConsultaParcelle->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

// ROSSI MARIO's first cycle took an advance of 200,00 and its balance 260,00; his second cycle
// an advance of 800,00. "Edita parcella" on the balance writes a fee note whose row "TOTALE
// ACCONTI GIA´ PAGATI" takes off the first cycle's advance alone: neither the balance itself
// nor the other cycle's advance was paid ahead of it.
TEST_F(RateTest, TheBalanceFeeNoteDeductsOnlyTheAdvancesOfItsCycle)
{
    CollegaContabilita();
    const QString saldo =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND MOTIVORATA='SALDO'");
    Esegui("UPDATE G_RATE SET CODICEINTERNOPARCELLA=NULL, NUMEROPARCELLA=NULL WHERE ID=" + saldo);
    TGestPresForm* f = Scheda("0000001");
    SuRata(f, saldo);
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("FatturaForm", [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
        f->Rate_FrameEdit1->ButtonEditaParcella->click();
        EXPECT_EQ(pilota.passiRimasti(), 0) << Avvisi().join(" | ").toStdString();
    }
    const QString parcella = Valore("SELECT CODICEINTERNOPARCELLA FROM G_RATE WHERE ID=" + saldo);
    ASSERT_FALSE(parcella.isEmpty()) << Avvisi().join(" | ").toStdString();
    auto contabilita = test::attachArchive(ditta.base.path("DEMO/contabilita/contabilita.fdb"));
    EXPECT_EQ(test::scalar(*contabilita, "SELECT LIST(IMPORTO, '|') FROM RIGHE WHERE "
                                         "CODICEFATTURA=" +
                                             parcella +
                                             " AND DESCRIZIONE STARTING WITH 'TOTALE ACCONTI'"),
              "-200.00");
}

// A line of ten characters and a holder code of twelve, as wide as the accounting archive's
// columns allow, are used whole: the fee note is stored under its own line, numbered with that
// line's six digits (a line cut to eight would be another one, with nine), and the holder's
// list finds it.
TEST_F(RateTest, AWholeLineAndALongHolderCodeFileAndFindTheFeeNote)
{
    CollegaContabilita();
    {
        auto contabilita =
            test::attachArchive(ditta.base.path("DEMO/contabilita/contabilita.fdb"));
        db::runScript(
            *contabilita,
            "INSERT INTO LINEE (NOME, TIPO, NCIFRENUMDOC) VALUES ('AMBULATORI', 'FT', 6);"
            "INSERT INTO LINEE (NOME, TIPO, NCIFRENUMDOC) VALUES ('AMBULATO', 'FT', 9);"
            "INSERT INTO TIPIDOC (TIPODOCUMENTO, LINEA) VALUES ('FT', 'AMBULATORI');"
            "INSERT INTO TIPIDOC (TIPODOCUMENTO, LINEA) VALUES ('FT', 'AMBULATO');");
    }
    Esegui("UPDATE TABX SET TESTO='AMBULATORI' WHERE NOME='LineaFTBrelonaFB'");
    Esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('CLI000000012', 'VERDI LUCIA')");
    Esegui("UPDATE G_RATE SET INTESTATARIO='CLI000000012' WHERE CODICECLIENTE='0000002'");
    TGestPresForm* f = Scheda("0000002");
    const QString id = Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000002'");
    SuRata(f, id);
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("FatturaForm", [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
        f->Rate_FrameEdit1->ButtonEditaParcella->click();
        EXPECT_EQ(pilota.passiRimasti(), 0) << Avvisi().join(" | ").toStdString();
    }
    const QString numero = Valore("SELECT NUMEROPARCELLA FROM G_RATE WHERE ID=" + id);
    EXPECT_EQ(numero, "000001");
    auto contabilita = test::attachArchive(ditta.base.path("DEMO/contabilita/contabilita.fdb"));
    EXPECT_EQ(test::scalar(*contabilita,
                           "SELECT LINEA || '|' || CODICECLIENTE || '|' || NDOCUMENTO FROM "
                           "FATTURE WHERE ID=" +
                               Valore("SELECT CODICEINTERNOPARCELLA FROM G_RATE WHERE ID=" + id)),
              "AMBULATORI|CLI000000012|000001");

    test::PilotaDialoghi pilota;
    pilota.accodaPasso("ConsultaClienteForm", [&](QWidget& w) {
        auto* g = w.findChild<QTableView*>("GridParcelle");
        EXPECT_EQ(g->model()->rowCount(), 1);
        EXPECT_EQ(g->currentIndex().siblingAtColumn(1).data().toString(), numero);
        static_cast<QDialog&>(w).reject();
    });
    f->Rate_FrameEdit1->ButtonConsultaParcelle->click();
    EXPECT_EQ(pilota.passiRimasti(), 0) << Avvisi().join(" | ").toStdString();
}

// The holder's fee notes: none of the line and type set up, or the documents library missing,
// are each told in their words.
TEST_F(RateTest, TheHoldersFeeNotesAreLookedUpBeforeTheDocumentsLibraryIsCalled)
{
    CollegaContabilita();
    TGestPresForm* f = Scheda("0000001");
    {
        const QTemporaryDir senzaLibreria;
        const test::VariabileAmbiente lib("VELMO_LIB_DIR", senzaLibreria.path().toUtf8());
        f->Rate_FrameEdit1->ButtonConsultaParcelle->click();
    }
    EXPECT_EQ(Avvisi(), QStringList{"Attenzione: file \"Tesk.dll\" mancante"});

    Esegui("UPDATE TABX SET TESTO='NC' WHERE NOME='TipoDocumentoFtBrelonaFB'");
    f->Principale_ButtonRefreshClick();
    prompts->clear();
    f->Rate_FrameEdit1->ButtonConsultaParcelle->click();
    EXPECT_EQ(Avvisi(), QStringList{"Non sono state trovate parcelle collegate "
                                    "all'intestatario del paziente corrente"});

    Esegui("DELETE FROM TABX WHERE NOME='LineaFTBrelonaFB'");
    f->Principale_ButtonRefreshClick();
    prompts->clear();
    f->Rate_FrameEdit1->ButtonConsultaParcelle->click();
    EXPECT_EQ(Avvisi(), QStringList{"Manca l'impostazione della linea fatture contabilità"});
}

// 3, 7, 7 on increasing dates (the two 7s on one day, kept in the order of their numbers with
// a 5 between them) across two cycles become 1, 2, 3, 4.
TEST_F(RateTest, RenumberingFollowsTheDatesAcrossCycles)
{
    Esegui("DELETE FROM G_RATE WHERE CODICECLIENTE='0000003'");
    const QString a = Rata(-10, 3, "1");
    const QString b = Rata(-5, 7, "2");
    const QString c = Rata(-5, 5, "1");
    const QString d = Rata(-5, 7, "1");
    auto& op = Operatore();
    auto dlg = TManutenzioneNRigaForm::CreaConRata(nullptr, a, op->DataModule());
    prompts->pushAnswer(ui::Answer::Yes);
    dlg->ButtonRegolarizzaNSeqClick();
    EXPECT_EQ(Avvisi(), (QStringList{"Avviare la regolarizzazione della sequenza numeri riga?",
                                     "Regolarizzazione completata"}));
    auto numero = [this](const QString& id) {
        return Valore("SELECT NUMERORATA FROM G_RATE WHERE ID=" + id);
    };
    EXPECT_EQ(numero(a), "1");
    EXPECT_EQ(numero(c), "2");
    EXPECT_EQ(numero(b), "3");
    EXPECT_EQ(numero(d), "4");
}

// "Assegna": the same number is refused before any query, a number the patient has on the same
// date is refused, on another date it is taken; an instalment deleted meanwhile is reported,
// never "Assegnazione effettuata".
TEST_F(RateTest, AssigningANumberChecksTheDateAndTheRowStillThere)
{
    Esegui("DELETE FROM G_RATE WHERE CODICECLIENTE='0000003'");
    const QString a = Rata(-5, 1, "1");
    Rata(-5, 2, "1");
    Rata(-1, 3, "1");
    auto& op = Operatore();
    auto dlg = TManutenzioneNRigaForm::CreaConRata(nullptr, a, op->DataModule());
    struct Caso
    {
        const char* testo;
        QStringList avvisi;
        const char* numero;
    };
    const Caso casi[] = {
        {"", {"Specificare il numero riga"}, "1"},
        {"2,0", {"Specificare un valore numerico valido"}, "1"},
        {"1", {"Specificare un numero riga diverso da quello corrente"}, "1"},
        {"2",
         {"Attenzione: il numero 2 è già stato usato in una rata relativa al cliente nella "
          "stessa data"},
         "1"},
        {"3", {"Confermare l'assegnazione?", "Assegnazione effettuata"}, "3"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(::testing::PrintToString(c.testo));
        prompts->clear();
        prompts->pushAnswer(ui::Answer::Yes);
        dlg->EditNRiga->setText(QString::fromUtf8(c.testo));
        dlg->ButtonAssegnaClick();
        EXPECT_EQ(Avvisi(), c.avvisi);
        EXPECT_EQ(Valore("SELECT NUMERORATA FROM G_RATE WHERE ID=" + a), c.numero);
    }
    EXPECT_EQ(dlg->NumeroCorrente, "3");

    Esegui("DELETE FROM G_RATE WHERE ID=" + a);
    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    dlg->EditNRiga->setText("8");
    dlg->ButtonAssegnaClick();
    ASSERT_EQ(Avvisi().size(), 2);
    EXPECT_TRUE(Avvisi().last().startsWith("Attenzione: la rata non è più presente"));
    EXPECT_EQ(dlg->NumeroCorrente, "3");
}

// "N°" on the page opens the dialog for the selected instalment and refreshes the card after.
TEST_F(RateTest, TheNumberButtonOpensTheDialogAndTheCardShowsTheNewNumbers)
{
    TGestPresForm* f = Scheda("0000001");
    const QString quarta =
        Valore("SELECT ID FROM G_RATE WHERE CODICECLIENTE='0000001' AND NUMERORATA=4");
    SuRata(f, quarta);
    ASSERT_TRUE(test::GuidaDialogo<TManutenzioneNRigaForm>(
        [&] { f->Rate_FrameEdit1->ButtonNRata->click(); },
        [&](TManutenzioneNRigaForm& d) {
            EXPECT_EQ(d.IDRata, quarta);
            EXPECT_EQ(d.NumeroCorrente, "4");
            d.EditNRiga->setText("40");
            prompts->pushAnswer(ui::Answer::Yes);
            d.ButtonAssegna->click();
            d.ButtonChiudi->click();
        }));
    EXPECT_EQ(f->PaginaRate->RigaCorrente().value("ID").toString(), quarta);
    EXPECT_EQ(f->Rate_FrameEdit1->EditNRata->text(), "40");
}

} // namespace
