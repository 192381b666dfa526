// The services card's services panel on the demo archive: the treatment-cycle rule, new
// services and visits, the entry frame's checks and write, deletion, two operators, and the
// patient-change protocol, with the card shown offscreen and driven as a user would.

#include "services/gest_pres_form.h"
#include "services/scheda/dati_eseguito.h"
#include "services/scheda/gest_pres_prestaz_edit.h"
#include "services/scheda/pannello_prestazioni.h"

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"

#include "core/datamodules/chiamata.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ditta.h"
#include "support/pilota_dialoghi.h"
#include "support/strumento_query_di_prova.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include <thread>

using namespace core;
using services::TDatiEseguito;
using services::TGestPresForm;
using services::TStatoCiclo;
using Esito = TEsitoRecord;

namespace {

template <typename F> bool Attendi(F fatto, int ms = 5000)
{
    return test::PilotaDialoghi::Attendi(fatto, ms);
}

// Nothing of a patient change is still to come: the search and both of the change's delays
// have run.
bool CambioPazienteConcluso(const TGestPresForm& f)
{
    return !f.Principale_Clienti_RicercaTimer->isActive() &&
           !f.Principale_Clienti_CodiceTimer->isActive() &&
           !f.Principale_Clienti_CodiceTimer2->isActive();
}

const QString kInUso = QStringLiteral("Attenzione: la prestazione eseguita selezionata è in uso "
                                      "da parte di un altro utente o è già stato eliminato");

// ---- the rule alone ------------------------------------------------------------------------

struct CasoCiclo
{
    const char* nome;
    TStatoCiclo stato;
    int atteso;
};

TEST(CicloDiCura, TheNewServiceOpensANewCycleOnlyWhenTheLatestIsSettled)
{
    const CasoCiclo casi[] = {
        {"primo servizio del paziente", {0, 0, 0, 0, 0}, 1},
        {"ciclo saldato", {3, 0, 0, 46000, 46000}, 4},
        {"pagato più del dovuto", {3, 0, 0, 46000, 50000}, 4},
        {"un servizio eseguito oggi lo tiene aperto", {3, 1, 0, 46000, 46000}, 3},
        {"cure ancora da fare", {3, 0, 1, 46000, 46000}, 3},
        {"un ciclo che vale 0 non si salda mai", {3, 0, 0, 0, 0}, 3},
        {"nessuna rata: pagato 0", {3, 0, 0, 46000, 0}, 3},
        {"un centesimo in meno", {3, 0, 0, 46000, 45999}, 3},
    };
    for (const CasoCiclo& c : casi)
        EXPECT_EQ(services::CicloPerNuovaPrestazione(c.stato), c.atteso) << c.nome;
}

TEST(CodiceDottore, AShortNumberGetsFourDigitsAnythingElseStaysAsTyped)
{
    const std::pair<const char*, const char*> casi[] = {
        {"7", "0007"},      {"12", "0012"}, {"0", "0000"}, {"A7", "A7"}, {"0012", "0012"},
        {"12345", "12345"}, {"", ""},       {"-1", "-1"},  {"1 ", "1 "}, {"７", "７"}};
    for (const auto& [digitato, atteso] : casi)
        EXPECT_EQ(services::CompletaCodiceDottore(QString::fromUtf8(digitato)),
                  QString::fromUtf8(atteso))
            << ::testing::PrintToString(digitato);
}

// ---- the card on the demo archive --------------------------------------------------------

class SchedaTest : public ::testing::Test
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
    std::unique_ptr<TChiamata>& Operatore()
    {
        chiamate.push_back(TChiamata::Avvia(1, &app));
        EXPECT_TRUE(chiamate.back());
        return chiamate.back();
    }
    // The card of a new operator, shown, standing on `paziente` with its panels loaded.
    TGestPresForm* Scheda(const QString& paziente)
    {
        auto& c = Operatore();
        finestre.push_back(std::make_unique<TGestPresForm>(nullptr, c->CellaDataModule()));
        TGestPresForm* f = finestre.back().get();
        f->show();
        EXPECT_TRUE(f->PosizionaCliente(paziente)) << paziente.toStdString();
        f->Principale_Clienti_CodiceTimerTimer();
        prompts->clear();
        return f;
    }
    QString Valore(const QString& sql) { return test::scalar(*archivio, sql); }
    // The ID of the patient's service `codice` with visit number `seduta`.
    QString Id(const char* paziente, const char* codice, int seduta = 1)
    {
        return Valore(QStringLiteral("SELECT ID FROM G_ESEGUITO WHERE CODICEPAZIENTE='%1' AND "
                                     "CODICEPRESTAZIONE='%2' AND NRSEDUTA=%3")
                          .arg(QLatin1String(paziente), QLatin1String(codice))
                          .arg(seduta));
    }
    void SuRiga(TGestPresForm* f, const QString& id)
    {
        TDataSetQuery* q = f->Principale_Eseguito_Query;
        q->LeggiTutte();
        for (int r = 0; r < q->NumeroRighe(); ++r)
            if (q->ValoreIn(r, q->IndiceCampo("ID")).toString() == id) {
                q->VaiARiga(r);
                return;
            }
        ADD_FAILURE() << "no row " << id.toStdString();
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

// BIANCHI ANNA's cycle 1 is partly paid, ROSSI MARIO's cycle 2 has services to do: a new
// service joins the latest cycle; with ROSSI's cycle 2 done and paid to the cent (amounts
// that a sum of floating values would miss by a hair), the next one opens.
TEST_F(SchedaTest, TheCycleRuleOnTheArchiveComparesCents)
{
    auto& c = Operatore();
    TDatiEseguito dati(*c->Contesto(), c->DataModule());
    EXPECT_EQ(services::CicloPerNuovaPrestazione(dati.StatoUltimoCiclo("0000002")), 1);
    EXPECT_EQ(services::CicloPerNuovaPrestazione(dati.StatoUltimoCiclo("0000001")), 2);
    EXPECT_EQ(services::CicloPerNuovaPrestazione(dati.StatoUltimoCiclo("NESSUNO")), 1);

    archivio->executeImmediate("DELETE FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000003'");
    archivio->executeImmediate("DELETE FROM G_RATE WHERE CODICECLIENTE='0000003'");
    for (const char* prezzo : {"0.10", "0.20", "0.20"})
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                           "DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
                           "NRSEDUTA) VALUES (GEN_ID(ID_G_ESEGUITO_COUNTER, 1), '0000003', 5, "
                           "CURRENT_DATE - 3, 'VIS', %1, 1, 1)")
                .arg(QLatin1String(prezzo)));
    archivio->executeImmediate("INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, PAGATO) "
                               "VALUES (GEN_ID(ID_G_RATE_COUNTER, 1), '0000003', 5, 0.5)");
    const TStatoCiclo s = dati.StatoUltimoCiclo("0000003");
    EXPECT_EQ(s.Ciclo, 5);
    EXPECT_EQ(s.Eseguito, 50);
    EXPECT_EQ(s.Pagato, 50);
    EXPECT_EQ(services::CicloPerNuovaPrestazione(s), 6);
}

// F8 on the card's grids opens the query tool in the company's temporary tables folder.
TEST_F(SchedaTest, TheQueryToolOpensInTheTemporaryTablesFolder)
{
    QTemporaryDir cartella;
    const QString temporanee = cartella.path() + "/temporanee";
    ditta.parametro(1, "DEMO", "Directory tabelle temporanee", temporanee);
    TGestPresForm* f = Scheda("0000002");
    ASSERT_EQ(f->Contesto()->GetV("TabTempDir"), temporanee);
    const QString esito = cartella.path() + "/esito.txt";
    for (core::TQorGrid* g : {f->Principale_Clienti_Grid, f->Principale_Eseguito_Grid}) {
        const test::StrumentoQueryDiProva strumento(esito);
        g->TastoFunzione(Qt::Key_F8);
    }
    QFile letto(esito);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromUtf8(letto.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 2);
    for (const QString& r : righe)
        EXPECT_EQ(r.section('|', 3, 3), temporanee) << r.toStdString();
}

// Nuovo, the entry frame filled from the price list, Memorizza; Edit and Annulla; the card
// refuses to close meanwhile.
TEST_F(SchedaTest, NewServiceIsEnteredSavedEditedAndCancelled)
{
    archivio->executeImmediate("UPDATE TABX SET TESTO='0001' WHERE NOME='DottoreDefaultBasic'");
    if (Valore("SELECT COUNT(*) FROM TABX WHERE NOME='DottoreDefaultBasic'") == "0")
        archivio->executeImmediate(
            "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
            "(GEN_ID(CODICETABXCOUNTER, 1), 'DottoreDefaultBasic', '0001')");
    TGestPresForm* f = Scheda("0000002");
    auto* f1 = f->Principale_Eseguito_FrameEdit1;
    auto* f2 = f->Principale_Eseguito_FrameEdit2;
    const int prima = f->Principale_Eseguito_Query->NumeroRighe();

    f1->ButtonNuovo->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento)
        << Avvisi().join('|').toStdString();
    const QString id = f->PannelloPrestazioni->IDEseguitoCorrente;
    // The skeleton is committed: its own mother, visit 1, the default doctor, cycle 1.
    EXPECT_EQ(Valore("SELECT IDMADRE||'/'||NRSEDUTA||'/'||CODICEDOTTORE||'/'||CICLODICURA||'/'||"
                     "OPERATORECREAZIONE FROM G_ESEGUITO WHERE ID=" +
                     id),
              id + "/1/0001/1/1");
    EXPECT_EQ(f->Principale_Prestazioni_Notebook->currentIndex(), 1);
    EXPECT_FALSE(f->Principale_Eseguito_Grid->isEnabled());
    EXPECT_FALSE(f->Principale_Clienti_Grid->isEnabled());
    EXPECT_FALSE(f->TabSetGestPres->isEnabled());
    EXPECT_EQ(f2->EditDottore->text(), "0001");
    EXPECT_EQ(f2->EditCicloCura->text(), "1");

    EXPECT_FALSE(f->close());
    EXPECT_EQ(Avvisi(), QStringList{"Memorizzare o annullare le modifiche in corso prima di "
                                    "chiudere la finestra"});
    prompts->clear();

    f2->EditCodice->setText("EST");
    f2->UscitaCodice();
    EXPECT_EQ(f2->EditNomePrestazione->text(), "Estrazione");
    EXPECT_EQ(f2->EditPrezzo->text(), "120,00");
    EXPECT_EQ(f2->EditQta->text(), "1");
    f2->EditDente->setText("38");
    f2->EditQta->setText("2");
    f2->EditData->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    f2->MemoNote->setPlainText("l'ultimo molare");
    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT CODICEPRESTAZIONE||'/'||NOMEPRESTAZIONE||'/'||DENTE||'/'||"
                     "PREZZOPRESTAZIONE||'/'||QUANTITA||'/'||NOTEPRESTAZIONE||'/'||"
                     "(DATAPRESTAZIONE-CURRENT_DATE) FROM G_ESEGUITO WHERE ID=" +
                     id),
              "EST/Estrazione/38/120.00/2.00/l'ultimo molare/0");
    EXPECT_EQ(f->Principale_Eseguito_Query->NumeroRighe(), prima + 1);
    EXPECT_EQ(f->Principale_Eseguito_FrameEdit1->EditID->text(), id); // standing on it

    // Edit, a change, Annulla: the row keeps its value and its lock is free.
    f1->ButtonEdit->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Editazione);
    EXPECT_EQ(f2->EditQta->text(), "2,00");
    f2->EditQta->setText("3");
    f2->ButtonAnnulla->click();
    EXPECT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(Valore("SELECT QUANTITA FROM G_ESEGUITO WHERE ID=" + id), "2.00");
    auto& altro = Operatore(); // the row is free for another operator at once
    EXPECT_TRUE(altro->DataModule()->CheckLockEseguito(id, true));
    altro->DataModule()->CheckLockEseguito({}, false);

    // Nuovo then Annulla leaves nothing behind.
    const QString massimo = Valore("SELECT MAX(ID) FROM G_ESEGUITO");
    f1->ButtonNuovo->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento);
    f2->ButtonAnnulla->click();
    EXPECT_EQ(Valore("SELECT MAX(ID) FROM G_ESEGUITO"), massimo);
    EXPECT_TRUE(f->close());
}

struct CasoRifiuto
{
    const char* nome;
    const char* data; // "oggi", a date, or empty
    const char* codice;
    const char* dente;
    const char* prezzo;
    const char* dottore;
    const char* avviso; // empty: saved
};

// The entry frame's checks in their order, each refusing with its warning and keeping the
// panel in insert mode with what was typed.
TEST_F(SchedaTest, TheEntryFramesChecksRefuseWithTheirWarnings)
{
    TGestPresForm* f = Scheda("0000002");
    const QString dataOtt =
        Valore("SELECT EXTRACT(DAY FROM DATAPRESTAZIONE)||'/'||EXTRACT(MONTH FROM "
               "DATAPRESTAZIONE)||'/'||EXTRACT(YEAR FROM DATAPRESTAZIONE) FROM G_ESEGUITO "
               "WHERE CODICEPAZIENTE='0000002' AND CODICEPRESTAZIONE='OTT'");
    const QDate d = QDate::fromString(dataOtt, "d/M/yyyy");
    const QByteArray giorno = d.toString("dd/MM/yyyy").toUtf8();
    const CasoRifiuto casi[] = {
        {"data non valida", "31/02/2025", "VIS", "", "", "0001",
         "E' necessario impostare una data valida"},
        {"codice vuoto", "", "", "", "", "0001", "E' necessario impostare un codice"},
        {"prezzo con il punto delle migliaia", "", "VIS", "", "1.234,50", "0001",
         "Il prezzo inserito non è valido"},
        {"dottore vuoto", "", "VIS", "", "", "", "E' necessario inserire un dottore"},
        {"codice fuori dal listino, nome e prezzo a mano", "", "XYZ", "", "10", "0001",
         "\"XYZ\" non è stata trovata tra le prestazioni del dottore \"0001\""},
        {"stessa data, codice e dente di un'altra prestazione", giorno.constData(), "OTT", "25",
         "90", "0001",
         "Attenzione: per questo paziente esiste già una prestazione con stessi valori per "
         "data, codice e dente."},
        {"stesso codice su un altro dente", giorno.constData(), "OTT", "26", "90", "0001", ""},
    };
    // The price list of doctor 0001 holds OTT only through the demo's first list.
    const bool ottInListino =
        Valore("SELECT COUNT(*) FROM PRESTAZ WHERE CODICEPROFESSIONISTA='0001' AND "
               "CODICEPRESTAZIONE='OTT'") != "0";
    ASSERT_TRUE(ottInListino);
    for (const CasoRifiuto& c : casi) {
        SCOPED_TRACE(c.nome);
        f->Principale_Eseguito_FrameEdit1->ButtonNuovo->click();
        ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento);
        auto* f2 = f->Principale_Eseguito_FrameEdit2;
        f2->EditData->setText(QString::fromUtf8(c.data));
        f2->EditDottore->setText(QString::fromUtf8(c.dottore));
        f2->EditCodice->setText(QString::fromUtf8(c.codice));
        f2->UltimoCodice = f2->EditCodice->text(); // typed by hand, not taken from the list
        f2->EditNomePrestazione->setText("A mano");
        f2->EditDente->setText(QString::fromUtf8(c.dente));
        f2->EditPrezzo->setText(QString::fromUtf8(c.prezzo));
        prompts->clear();
        f2->ButtonMemorizza->click();
        if (*c.avviso) {
            EXPECT_EQ(Avvisi(), QStringList{QString::fromUtf8(c.avviso)});
            EXPECT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento);
            EXPECT_EQ(f2->EditNomePrestazione->text(), "A mano");
            f2->ButtonAnnulla->click();
        } else {
            EXPECT_EQ(Avvisi(), QStringList{});
            EXPECT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione);
        }
    }
}

// Nuova seduta on the third visit of ROSSI MARIO's bridge copies the mother row (not the
// selected visit) as visit 4 at price 0, still to do; changing the mother's code and price
// renames the visits and leaves their prices.
TEST_F(SchedaTest, NewVisitCopiesTheMotherAndTheMotherCarriesItsIdentityToItsVisits)
{
    const QString madre = Id("0000001", "PON", 1);
    const QString terza = Id("0000001", "PON", 3);
    archivio->executeImmediate("UPDATE G_ESEGUITO SET DENTE='15' WHERE ID=" + terza);
    TGestPresForm* f = Scheda("0000001");
    SuRiga(f, terza);
    f->Principale_Eseguito_FrameEdit1->ButtonNuovaSeduta->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento)
        << Avvisi().join('|').toStdString();
    const QString id = f->PannelloPrestazioni->IDEseguitoCorrente;
    EXPECT_EQ(Valore("SELECT IDMADRE||'/'||NRSEDUTA||'/'||PREZZOPRESTAZIONE||'/'||DENTE||'/'||"
                     "CODICEPRESTAZIONE||'/'||COALESCE(DATAPRESTAZIONE,'-')||'/'||CICLODICURA "
                     "FROM G_ESEGUITO WHERE ID=" +
                     id),
              madre + "/4/0.00/14/PON/-/2");
    auto* f2 = f->Principale_Eseguito_FrameEdit2;
    EXPECT_FALSE(f2->EditPrezzo->isVisibleTo(f2));
    EXPECT_FALSE(f2->EditCodice->isEnabled());
    EXPECT_TRUE(f2->EditData->isEnabled());
    f2->EditData->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    f2->ButtonMemorizza->click(); // same code, tooth and day as the mother's visits: accepted
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();

    SuRiga(f, madre);
    f->Principale_Eseguito_FrameEdit1->ButtonEdit->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Editazione);
    f2->EditCodice->setText("IMP");
    f2->UltimoCodice = "IMP";
    f2->EditNomePrestazione->setText("Impianto");
    f2->EditPrezzo->setText("1600");
    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT LIST(DISTINCT CODICEPRESTAZIONE||'/'||NOMEPRESTAZIONE) FROM "
                     "G_ESEGUITO WHERE IDMADRE=" +
                     madre),
              "IMP/Impianto");
    EXPECT_EQ(Valore("SELECT LIST(PREZZOPRESTAZIONE, ' ') FROM (SELECT PREZZOPRESTAZIONE FROM "
                     "G_ESEGUITO WHERE IDMADRE=" +
                     madre + " ORDER BY NRSEDUTA)"),
              "1600.00 0.00 0.00 0.00");
}

// Two operators adding a visit to one service at once: the second one's number, taken by the
// first while it was being written, is taken again.
TEST_F(SchedaTest, VisitNumbersStayUniqueUnderTwoOperators)
{
    const QString madre = Id("0000001", "PON", 1);
    auto& c = Operatore();
    TDatiEseguito dati(*c->Contesto(), c->DataModule());

    // The other operator's visit 4 is being written and commits a moment later.
    auto altro = test::attachArchive(ditta.archivio);
    db::Transaction t(*altro, db::TransactionOptions::main());
    t.start();
    db::Query q(*altro, t);
    q.setSql("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, IDMADRE, NRSEDUTA) VALUES "
             "(GEN_ID(ID_G_ESEGUITO_COUNTER, 1), '0000001', :M, 4)");
    q.setInt("M", madre.toLongLong());
    q.execute();
    // He commits once this operator has tried his number and drawn a key for a second try.
    const qint64 chiave =
        Valore("SELECT GEN_ID(ID_G_ESEGUITO_COUNTER, 0) FROM RDB$DATABASE").toLongLong();
    bool ritentata = false;
    std::thread commit([&] {
        ritentata = test::attendiValore(ditta.archivio,
                                        QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE "
                                                       "GEN_ID(ID_G_ESEGUITO_COUNTER, 0) >= %1")
                                            .arg(chiave + 2));
        t.commit();
    });
    QString id;
    const Esito e = dati.NuovaSeduta(madre, id);
    commit.join();
    EXPECT_TRUE(ritentata) << "the number being written was never tried";
    ASSERT_EQ(e, Esito::Fatto) << dati.Motore().Errore().toStdString();
    EXPECT_EQ(Valore("SELECT NRSEDUTA FROM G_ESEGUITO WHERE ID=" + id), "5");
    EXPECT_EQ(Valore("SELECT COUNT(*) - COUNT(DISTINCT NRSEDUTA) FROM G_ESEGUITO WHERE "
                     "IDMADRE=" +
                     madre),
              "0");
    dati.Motore().Annulla();

    // A mother deleted meanwhile: nothing is inserted, and the caller is told.
    archivio->executeImmediate("DELETE FROM G_ESEGUITO WHERE IDMADRE=" + madre);
    const QString contati = Valore("SELECT COUNT(*) FROM G_ESEGUITO");
    EXPECT_EQ(dati.NuovaSeduta(madre, id), Esito::Cancellato);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_ESEGUITO"), contati);
}

// A mother row with visits is not deleted (its visits would point at nothing); its visits
// are, after the question; then the mother goes too.
TEST_F(SchedaTest, DeletingAMotherWithVisitsIsRefusedItsVisitsGoFirst)
{
    const QString madre = Id("0000001", "DEV", 1);
    const QString seconda = Id("0000001", "DEV", 2);
    TGestPresForm* f = Scheda("0000001");
    auto* f1 = f->Principale_Eseguito_FrameEdit1;

    SuRiga(f, madre);
    f1->ButtonElimina->click();
    ASSERT_EQ(Avvisi().size(), 1);
    EXPECT_TRUE(Avvisi().first().startsWith("Attenzione: la prestazione selezionata ha delle "
                                            "sedute successive"));
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE IDMADRE=" + madre), "2");

    prompts->clear();
    SuRiga(f, seconda);
    f1->ButtonElimina->click(); // answered No
    EXPECT_EQ(Avvisi(), QStringList{"Confermare l'eliminazione della prestazione eseguita?"});
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE ID=" + seconda), "1");
    prompts->pushAnswer(ui::Answer::Yes);
    SuRiga(f, seconda);
    f1->ButtonElimina->click();
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE ID=" + seconda), "0");

    prompts->pushAnswer(ui::Answer::Yes);
    SuRiga(f, madre);
    f1->ButtonElimina->click();
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE ID=" + madre), "0");
}

// Two operators on one service: the second cannot edit or delete it while the first edits;
// once saved, the second starts from the saved row.
TEST_F(SchedaTest, TwoOperatorsEditingOneService)
{
    const QString id = Id("0000002", "VIS");
    TGestPresForm* a = Scheda("0000002");
    TGestPresForm* b = Scheda("0000002");
    SuRiga(a, id);
    SuRiga(b, id);
    a->Principale_Eseguito_FrameEdit1->ButtonEdit->click();
    ASSERT_EQ(a->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Editazione);
    b->Principale_Eseguito_FrameEdit1->ButtonEdit->click();
    b->Principale_Eseguito_FrameEdit1->ButtonElimina->click();
    EXPECT_EQ(Avvisi(), (QStringList{kInUso, kInUso}));
    EXPECT_EQ(b->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione);

    a->Principale_Eseguito_FrameEdit2->EditAss1->setText("ASS9");
    a->Principale_Eseguito_FrameEdit2->ButtonMemorizza->click();
    ASSERT_EQ(a->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione);
    prompts->clear();
    SuRiga(b, id);
    b->Principale_Eseguito_FrameEdit1->ButtonEdit->click();
    ASSERT_EQ(b->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Editazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(b->Principale_Eseguito_FrameEdit2->EditAss1->text(), "ASS9");
    b->Principale_Eseguito_FrameEdit2->ButtonAnnulla->click();
}

// Scrolling quickly through the list reloads the panels once, 200 ms after the last move,
// for the patient it stopped on; the to-do button shows for a patient with services to do,
// and its filter keeps a flagged row that has a date.
TEST_F(SchedaTest, ThePatientChangeReloadsOnceAfterScrollingAndTheToDoFilter)
{
    TGestPresForm* f = Scheda("0000002");
    TDataSet* lista = f->Principale_Clienti_Grid->SorgenteDati();
    const int prima = f->RicarichePaziente;
    for (int r : {0, 1, 2, 1, 0, 2, 1})
        lista->VaiARiga(r);
    const QString ultimo = f->CodiceClienteCorrente();
    EXPECT_FALSE(f->Principale_Eseguito_Query->Aperto()); // emptied at once
    ASSERT_TRUE(Attendi([&] { return f->RicarichePaziente > prima; }));
    EXPECT_TRUE(Attendi([&] { return CambioPazienteConcluso(*f); }));
    EXPECT_EQ(f->RicarichePaziente, prima + 1);
    EXPECT_EQ(f->Principale_Clienti_EditCodice->text(), ultimo);
    EXPECT_EQ(
        f->Principale_Eseguito_Query->NumeroRighe(),
        Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='" + ultimo + "'").toInt());

    // ROSSI MARIO: services to do, one flagged; a performed row flagged stays in the filter.
    archivio->executeImmediate(
        "UPDATE G_ESEGUITO SET SEGNALAZ=1 WHERE CODICEPAZIENTE='0000001' AND "
        "CODICEPRESTAZIONE='VIS' AND CICLODICURA=1");
    ASSERT_TRUE(f->PosizionaCliente("0000001"));
    f->Principale_ButtonRefreshClick();
    EXPECT_TRUE(f->Principale_ShapeCure->isVisibleTo(f));
    EXPECT_EQ(f->Principale_ButtonCure->text(), "Cure da fare");
    EXPECT_EQ(f->Principale_Eseguito_Label->text(), "Prestazioni del paziente ROSSI MARIO:");
    f->Principale_ButtonCure->click();
    EXPECT_EQ(f->Principale_ButtonCure->text(), "Tutte le cure");
    EXPECT_EQ(f->Principale_Eseguito_Query->NumeroRighe(),
              Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND "
                     "(DATAPRESTAZIONE IS NULL OR SEGNALAZ=1)")
                  .toInt());
    f->Principale_Eseguito_ButtonMostraTutto->click();
    EXPECT_FALSE(f->SoloCureDaFare);
    EXPECT_EQ(f->Principale_Eseguito_Query->NumeroRighe(),
              Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001'").toInt());
    EXPECT_EQ(f->Principale_Clienti_MemoNote->toPlainText(),
              Valore("SELECT COALESCE(NOTE, '') FROM CLIENTI WHERE CODICE='0000001'"));
}

// A search empties the list while the user types but keeps the patient: his panels stay as
// they are, and are read again only when the search ends on another patient. A search emptied
// again shows every patient, on the one shown.
TEST_F(SchedaTest, ASearchThatKeepsThePatientDoesNotReloadHisPanels)
{
    TGestPresForm* f = Scheda("0000001");
    TDataSet* lista = f->Principale_Clienti_Grid->SorgenteDati();
    const int servizi = f->Principale_Eseguito_Query->NumeroRighe();
    ASSERT_GT(servizi, 0);
    const int prima = f->RicarichePaziente;
    auto cerca = [&](const char* testo) {
        f->Principale_Clienti_EditRicerca->setText(QString::fromUtf8(testo));
        EXPECT_FALSE(lista->Aperto());
        EXPECT_EQ(f->Principale_Clienti_EditCodice->text(), "0000001") << testo;
        EXPECT_TRUE(f->Principale_Eseguito_Query->Aperto()) << testo;
        EXPECT_TRUE(Attendi([&] { return lista->Aperto(); }));
        EXPECT_TRUE(Attendi([&] { return CambioPazienteConcluso(*f); })) << testo;
    };
    for (const char* testo : {"R", "RO", "ROSSI", ""}) {
        cerca(testo);
        EXPECT_EQ(f->CodiceClienteCorrente(), "0000001") << testo;
        EXPECT_EQ(f->RicarichePaziente, prima) << testo;
        EXPECT_EQ(f->Principale_Eseguito_Query->NumeroRighe(), servizi) << testo;
        EXPECT_EQ(f->Principale_Eseguito_Label->text(), "Prestazioni del paziente ROSSI MARIO:");
    }
    // Another patient: his panels, once.
    cerca("BIANCHI");
    EXPECT_EQ(f->CodiceClienteCorrente(), "0000002");
    EXPECT_EQ(f->RicarichePaziente, prima + 1);
    EXPECT_EQ(f->Principale_Eseguito_Query->NumeroRighe(),
              Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000002'").toInt());
    // No patient at all: the panels empty.
    f->Principale_Clienti_EditRicerca->setText("NESSUNO CON QUESTO NOME");
    EXPECT_TRUE(Attendi([&] { return lista->Aperto(); }));
    EXPECT_TRUE(f->Principale_Clienti_EditCodice->text().isEmpty());
    EXPECT_FALSE(f->Principale_Eseguito_Query->Aperto());
    EXPECT_EQ(f->Principale_Eseguito_Label->text(), "Prestazioni:");
}

// Esc in the patient search comes back to the patient shown as the text now in the box began
// to be typed: a text typed or pasted over the whole search is a new search, from the patient
// the card showed then; typed on, or over a part of it, it is the same search. A search emptied
// by hand leaves the card on the patient it showed, where the next search begins. The card
// opens on BIANCHI (0000002); ROSSI is 0000001, D´ANGELO 0000003.
struct Battuta
{
    enum Modo { Segue, SopraTutto, IncollataSopraTutto, SopraUltimaLettera, Svuotata };
    Modo modo;
    const char* testo;
    bool attesa; // the search runs before the next one
};

struct CasoRitorno
{
    const char* nome;
    std::vector<Battuta> battute;
    const char* atteso;
};

TEST_F(SchedaTest, EscInTheSearchGoesBackToThePatientItsTextBeganFrom)
{
    using B = Battuta;
    const CasoRitorno casi[] = {
        {"scritta sopra", {{B::Segue, "ROSSI", true}, {B::SopraTutto, "D", true}}, "0000001"},
        {"incollata sopra",
         {{B::Segue, "ROSSI", true}, {B::IncollataSopraTutto, "D´ANGELO", true}},
         "0000001"},
        {"tre ricerche",
         {{B::Segue, "ROSSI", true}, {B::SopraTutto, "D", true}, {B::SopraTutto, "B", true}},
         "0000003"},
        {"scritta sopra prima che la ricerca giri",
         {{B::Segue, "ROSSI", false}, {B::SopraTutto, "D", true}},
         "0000002"},
        {"continuata", {{B::Segue, "RO", true}, {B::Segue, "SSI", true}}, "0000002"},
        {"corretta in parte",
         {{B::Segue, "ROSSI", true}, {B::SopraUltimaLettera, "X", true}},
         "0000002"},
        {"svuotata a mano, poi una nuova",
         {{B::Segue, "ROSSI", true}, {B::Svuotata, "", true}, {B::Segue, "D", true}},
         "0000001"},
    };
    const auto tasto = [](QWidget* w, int codice, Qt::KeyboardModifiers mod,
                          const QString& testo = {}) {
        QKeyEvent premuto(QEvent::KeyPress, codice, mod, testo);
        QApplication::sendEvent(w, &premuto);
        QKeyEvent rilasciato(QEvent::KeyRelease, codice, mod, testo);
        QApplication::sendEvent(w, &rilasciato);
    };
    for (const CasoRitorno& c : casi) {
        TGestPresForm* f = Scheda("0000002");
        TDataSet* lista = f->Principale_Clienti_Grid->SorgenteDati();
        QLineEdit* ricerca = f->Principale_Clienti_EditRicerca;
        QApplication::setActiveWindow(f);
        ricerca->setFocus();
        ASSERT_TRUE(ricerca->hasFocus()) << c.nome;
        for (const Battuta& b : c.battute) {
            const QString testo = QString::fromUtf8(b.testo);
            if (b.modo == B::SopraTutto || b.modo == B::IncollataSopraTutto)
                tasto(ricerca, Qt::Key_A, Qt::ControlModifier);
            if (b.modo == B::SopraUltimaLettera) {
                tasto(ricerca, Qt::Key_End, Qt::NoModifier);
                tasto(ricerca, Qt::Key_Left, Qt::ShiftModifier);
            }
            if (b.modo == B::Svuotata) {
                tasto(ricerca, Qt::Key_A, Qt::ControlModifier);
                tasto(ricerca, Qt::Key_Backspace, Qt::NoModifier);
            } else if (b.modo == B::IncollataSopraTutto) {
                QApplication::clipboard()->setText(testo);
                tasto(ricerca, Qt::Key_V, Qt::ControlModifier);
            } else {
                for (const QChar lettera : testo)
                    tasto(ricerca, Qt::Key_unknown, Qt::NoModifier, lettera);
            }
            if (b.attesa) {
                ASSERT_TRUE(Attendi([&] { return lista->Aperto() && CambioPazienteConcluso(*f); }))
                    << c.nome;
            }
        }
        tasto(ricerca, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(ricerca->text().isEmpty()) << c.nome;
        EXPECT_EQ(f->CodiceClienteCorrente(), c.atteso) << c.nome;
        EXPECT_EQ(f->Principale_Clienti_EditCodice->text(), c.atteso) << c.nome;
        f->close();
    }
}

// The pages: any page but the first leaves the first page's controls disabled until it comes
// back; "Dettaglio rate" with a patient shows the instalments page.
TEST_F(SchedaTest, TheTabSetDisablesTheFirstPageElsewhere)
{
    TGestPresForm* f = Scheda("0000001");
    for (int pagina : {1, 3, 2}) {
        f->TabSetGestPres->setCurrentIndex(pagina);
        EXPECT_EQ(f->NotebookGestPres->currentIndex(), pagina);
        EXPECT_FALSE(f->Principale_Clienti_Grid->isEnabled());
        EXPECT_FALSE(f->Principale_Eseguito_FrameEdit1->ButtonNuovo->isEnabled());
    }
    f->TabSetGestPres->setCurrentIndex(0);
    EXPECT_TRUE(f->Principale_Clienti_Grid->isEnabled());
    EXPECT_TRUE(f->Principale_Eseguito_FrameEdit1->ButtonNuovo->isEnabled());
    f->Principale_ButtonRate->click();
    EXPECT_EQ(f->NotebookGestPres->currentIndex(), 2);
}

} // namespace

namespace {

// Colours: the services' code and name by the standard service's score (300 lime, 200 orange,
// 100 yellow, below or unreadable none), other columns never; lost patients grey only when the
// setting is on.
TEST_F(SchedaTest, ScoresColourTheServicesAndLostPatientsAreGreyOnlyWhenAsked)
{
    const std::pair<const char*, QColor> punteggi[] = {{"VIS", QColor(0, 255, 0)},
                                                       {"OTT", QColor(255, 128, 0)},
                                                       {"DEV", QColor(255, 255, 0)},
                                                       {"PON", QColor()},
                                                       {"EST", QColor()}};
    archivio->executeImmediate("UPDATE PRESTSTD SET PUNTEGGIO=300 WHERE CODICEPRESTAZIONE='VIS'");
    archivio->executeImmediate("UPDATE PRESTSTD SET PUNTEGGIO=250 WHERE CODICEPRESTAZIONE='OTT'");
    archivio->executeImmediate("UPDATE PRESTSTD SET PUNTEGGIO=100 WHERE CODICEPRESTAZIONE='DEV'");
    archivio->executeImmediate("UPDATE PRESTSTD SET PUNTEGGIO=99 WHERE CODICEPRESTAZIONE='PON'");
    archivio->executeImmediate("UPDATE PRESTSTD SET PUNTEGGIO=NULL WHERE CODICEPRESTAZIONE='EST'");
    const QString perso =
        Valore("SELECT FIRST 1 CODICE FROM CLIENTI WHERE CLASSIFICAZIONE2='PERSO'");
    ASSERT_FALSE(perso.isEmpty());
    for (const bool abilitato : {false, true}) {
        archivio->executeImmediate("DELETE FROM TABX WHERE NOME='PazientiPersi_Abilita'");
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                           "(GEN_ID(CODICETABXCOUNTER, 1), 'PazientiPersi_Abilita', '%1')")
                .arg(abilitato ? 1 : 0));
        TGestPresForm* f = Scheda("0000001");
        TDataSet* lista = f->Principale_Clienti_Grid->SorgenteDati();
        for (int r = 0; r < lista->NumeroRighe(); ++r) {
            const bool grigio =
                abilitato && lista->ValoreIn(r, lista->IndiceCampo("CODICE")) == perso;
            EXPECT_EQ(f->ColoreRigaCliente(r), grigio ? QColor(0xDD, 0xDD, 0xDD) : QColor())
                << abilitato << " " << r;
        }
        TDataSetQuery* q = f->Principale_Eseguito_Query;
        for (const auto& [codice, colore] : punteggi) {
            SuRiga(f, Id("0000001", codice));
            for (const char* campo : {"CODICEPRESTAZIONE", "NOMEPRESTAZIONE", "DENTE"})
                EXPECT_EQ(f->ColoreCellaPrestazione(q->RigaCorrente(), q->IndiceCampo(campo)),
                          QLatin1String(campo) == "DENTE" ? QColor() : colore)
                    << codice << " " << campo;
        }
    }
}

} // namespace

namespace {

struct CasoInizio
{
    const char* nome;
    const char* ordinamento; // ORDINAMENTO of RAGSOC in the stored look; null: no look at all
    QStringList righe;       // the list's codes, from its first row
};

// Opened on a client, the list starts at him in its order (names ascending, descending, or
// the codes when the user keeps no order) and reads no patient above him.
TEST_F(SchedaTest, OpenedOnAClientTheListStartsAtHimInItsOrder)
{
    const CasoInizio casi[] = {
        {"nomi crescenti", "1", {"0000003", "0000001"}},
        {"nomi decrescenti", "2", {"0000003", "0000002"}},
        {"nessun ordine: i codici", nullptr, {"0000003"}},
    };
    for (const CasoInizio& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.ordinamento)
            archivio->executeImmediate(QStringLiteral("UPDATE STOASP1 SET ORDINAMENTO=%1 WHERE "
                                                      "CODICEPROGETTO=522 AND CODICESITUAZIONE=2 "
                                                      "AND NOMECAMPO='RAGSOC'")
                                           .arg(QLatin1String(c.ordinamento)));
        else
            archivio->executeImmediate(
                "DELETE FROM STOASP1 WHERE CODICEPROGETTO=522 AND CODICESITUAZIONE=2");
        auto& op = Operatore();
        finestre.push_back(std::make_unique<TGestPresForm>(nullptr, op->CellaDataModule()));
        TGestPresForm* f = finestre.back().get();
        ASSERT_TRUE(f->ApriSulCliente("0000003"));
        TDataSet* lista = f->Principale_Clienti_Grid->SorgenteDati();
        lista->LeggiTutte();
        QStringList righe;
        for (int r = 0; r < lista->NumeroRighe(); ++r)
            righe << lista->ValoreIn(r, lista->IndiceCampo("CODICE")).toString();
        EXPECT_EQ(righe, c.righe);
        EXPECT_EQ(f->CodiceClienteCorrente(), "0000003");
        // A search shows the whole list again.
        f->Principale_Clienti_EditRicerca->setText("A");
        f->CaricaClienti();
        lista->LeggiTutte();
        EXPECT_EQ(lista->NumeroRighe(), 3);
        f->close();
    }
}

} // namespace

namespace {

// "Anagraf. Paz." opens the register on the patient of the card; "Nuovo Paz." asks the new
// code before the register shows, and the new patient's name goes into the card's search box.
TEST_F(SchedaTest, ThePatientButtonsOpenTheRegister)
{
    TGestPresForm* f = Scheda("0000002");
    {
        test::PilotaDialoghi pilota;
        QString visto;
        pilota.accodaPasso("ClientiForm", [&visto](QWidget& w) {
            auto& registro = static_cast<clients::TClientiForm&>(w);
            visto = registro.RigaCorrente().value("CODICE").toString();
            registro.FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        });
        f->Principale_Clienti_ButtonEdita->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
        EXPECT_EQ(visto, "0000002");
        EXPECT_EQ(f->CodiceClienteCorrente(), "0000002");
    }
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimIn1Form",
                           [](QWidget& w) { static_cast<core::TNimIn1Form&>(w).OKBtn->click(); });
        pilota.accodaPasso("ClientiForm", [](QWidget& w) {
            auto& registro = static_cast<clients::TClientiForm&>(w);
            registro.FrameClientiPagina1Edit2_1->MemoRagSoc->setPlainText("VERDI LUCA");
            registro.FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
            registro.FrameClientiPagina1Edit1_1->ButtonRitorna->click();
        });
        f->Principale_Clienti_ButtonNuovo->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    EXPECT_EQ(Valore("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000004'"), "VERDI LUCA");
    EXPECT_EQ(f->Principale_Clienti_EditRicerca->text(), "VERDI LUCA");
    EXPECT_EQ(f->CodiceClienteCorrente(), "0000004");
    EXPECT_TRUE(Avvisi().isEmpty()) << Avvisi().join(" | ").toStdString();
}

// The entry frame's fields: Enter in the doctor field writes a short number with four digits
// ("A7" stays), a changed code asks before replacing what was typed and, answered No, keeps
// it without a word; answered Yes, takes name, price and quantity from the price list.
TEST_F(SchedaTest, TheEntryFramesFieldsPadTheDoctorAndAskBeforeReplacingWhatWasTyped)
{
    TGestPresForm* f = Scheda("0000002");
    f->Principale_Eseguito_FrameEdit1->ButtonNuovo->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento);
    auto* f2 = f->Principale_Eseguito_FrameEdit2;
    auto invio = [](QWidget* w) {
        QKeyEvent premuto(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &premuto);
    };
    for (const auto& [digitato, atteso] :
         {std::pair{"7", "0007"}, std::pair{"A7", "A7"}, std::pair{"12", "0012"}}) {
        f2->EditDottore->setText(digitato);
        invio(f2->EditDottore);
        EXPECT_EQ(f2->EditDottore->text(), atteso);
    }
    f2->EditDottore->setText("0001");
    f2->EditNomePrestazione->setText("Scritto a mano");
    f2->EditPrezzo->setText("77");
    f2->EditCodice->setText("EST");
    f2->UscitaCodice(); // answered No
    EXPECT_EQ(Avvisi(), QStringList{"Confermare modifica nome prestazione, quantità e prezzo?"});
    EXPECT_EQ(f2->EditNomePrestazione->text(), "Scritto a mano");
    EXPECT_EQ(f2->EditPrezzo->text(), "77");
    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    f2->EditCodice->setText("VIS");
    f2->UscitaCodice();
    EXPECT_EQ(f2->EditNomePrestazione->text(), "Visita");
    EXPECT_EQ(f2->EditPrezzo->text(), "50,00");
    EXPECT_EQ(f2->EditQta->text(), "1");
    f2->ButtonAnnulla->click();
}

// The entry frame by keyboard alone: Tab walks the fields as they are laid out (date, code,
// tooth, name, ...), a day alone becomes the whole date when the field is left, and a code
// typed before the doctor is looked up in his price list once the doctor is there.
TEST_F(SchedaTest, TheEntryFrameIsWalkedByKeyboard)
{
    archivio->executeImmediate("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('0009', 'GIALLI')");
    archivio->executeImmediate(
        "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, "
        "PREZZOUNITARIO) VALUES ('0009', 'VIS', 'Visita di controllo', 1245.5)");
    TGestPresForm* f = Scheda("0000002");
    QApplication::setActiveWindow(f);
    f->Principale_Eseguito_FrameEdit1->ButtonNuovo->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento);
    auto* f2 = f->Principale_Eseguito_FrameEdit2;
    f2->EditDottore->clear();
    f2->EditData->setFocus();
    const auto fuoco = [] { return QApplication::focusWidget(); };
    const auto digita = [&](const QString& testo) {
        for (const QChar c : testo) {
            const int tasto = c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                          : Qt::Key_A + (c.toUpper().unicode() - 'A');
            QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier, c);
            QApplication::sendEvent(fuoco(), &premuto);
            QKeyEvent rilasciato(QEvent::KeyRelease, tasto, Qt::NoModifier, c);
            QApplication::sendEvent(fuoco(), &rilasciato);
        }
    };
    const auto tab = [&] {
        QKeyEvent premuto(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(fuoco(), &premuto);
    };
    ASSERT_EQ(fuoco(), f2->EditData);
    digita("14");
    EXPECT_EQ(f2->EditData->text(), "14/");
    tab();
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(f2->EditData->text(), QDate(oggi.year(), oggi.month(), 14).toString("dd/MM/yyyy"));

    EXPECT_EQ(fuoco(), f2->EditCodice);
    digita("vis");
    // In the order they are laid out; the code, typed before the doctor, waits for him.
    const std::pair<QWidget*, const char*> campi[] = {{f2->EditDente, "11"},
                                                      {f2->EditNomePrestazione, ""},
                                                      {f2->EditPrezzo, ""},
                                                      {f2->EditQta, ""},
                                                      {f2->EditLivelloTariffa, ""},
                                                      {f2->EditDottore, "9"},
                                                      {f2->EditAss1, ""},
                                                      {f2->EditAss2, ""},
                                                      {f2->EditCicloCura, ""},
                                                      {f2->CheckSegnalaz, ""},
                                                      {f2->MemoNote, ""}};
    for (const auto& [campo, testo] : campi) {
        tab();
        ASSERT_EQ(fuoco(), campo) << (fuoco() ? fuoco()->objectName().toStdString() : "none")
                                  << " instead of " << campo->objectName().toStdString();
        digita(QString::fromLatin1(testo));
    }
    EXPECT_EQ(f2->EditCodice->text(), "VIS");
    EXPECT_EQ(f2->EditDente->text(), "11");
    EXPECT_EQ(f2->EditDottore->text(), "0009");
    EXPECT_EQ(f2->EditNomePrestazione->text(), "Visita di controllo");
    EXPECT_EQ(f2->EditPrezzo->text(), "1245,50");
    EXPECT_EQ(f2->EditQta->text(), "1");
    EXPECT_EQ(Avvisi(), QStringList{});

    f2->ButtonMemorizza->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Consultazione)
        << Avvisi().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT EXTRACT(DAY FROM DATAPRESTAZIONE)||'/'||CODICEDOTTORE||'/'||DENTE "
                     "FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000002' AND CODICEDOTTORE='0009'"),
              "14/0009/11");
}

} // namespace
