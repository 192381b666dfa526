// The local query window's history on real Paradox files, offscreen: the one-record road's
// shared key (1000, 2) restored and kept, a chain walked forward and back over its step answer
// files, and "Azzera query corrente e chiudi".

#include "query/finestre/storico_query.h"

#include "core/grid/strumento_query_locale.h"
#include "platform/ui/scripted_prompts.h"
#include "query/finestre/query_form.h"
#include "query/locale/motore_locale.h"
#include "query/locale/nim_query_form.h"
#include "query/locale/risposte_collegate.h"
#include "query/storico/deposito_locale.h"
#include "support/pilota_dialoghi.h"
#include "support/tabelle_locali_prova.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace query;

namespace {

// Drives the local query window end to end over temporary Paradox tables, checking what it stores
// in the history, what it reads back and which answer files it leaves. The fixture gives every
// test a data folder, with CLIENTI and the history, and a separate working folder for answers. A
// test stores definitions or looks through Salva() or the archive, opens a window (directly with
// Finestra(), or through the core request) and works its buttons and actions. It then reopens the
// archive with Storico() and compares. The order matters: prompts and dialog steps are queued
// before the action that needs them, and history fields are set before the window is shown.
class StoricoFinestraLocale : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a folder that
    // could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(dati.isValid() && lavoro.isValid());
        test::CreaClientiLocali(dati.path());
        InstallaStrumentoQueryLocale();
    }
    // Opened anew at each call, so a check made after the window has worked reads the history from
    // the data folder and does not depend on an archive object the window holds.
    TArchivioStorico Storico() const { return ApriStoricoLocale(dati.path()); }
    // The ASSERT is fatal for this helper alone: on failure it returns to the test, which is
    // marked failed but goes on with its next line.
    void Salva(const TChiaveStorico& chiave, const TDefinizione& d)
    {
        QString errore;
        ASSERT_TRUE(Storico().SalvaInterrogazione(chiave, d, errore)) << errore.toStdString();
    }
    // A window on CLIENTI in history mode, as an opener sets it before showing it.
    std::unique_ptr<TNimQueryForm> Finestra(const TChiaveStorico& chiave)
    {
        auto f = std::make_unique<TNimQueryForm>(nullptr, dati.path(), "CLIENTI.DB", lavoro.path(),
                                                 QString(), "DEMO2");
        f->CartellaBase = dati.path();
        f->ArchivioStorico = true;
        f->ChiaveStorico = chiave;
        f->show();
        return f;
    }
    // Gives the position of the first row with that name, or -1. Positions shift when a step puts
    // its "QUERY PRECEDENTE" row in front (Citta is at 2 in the base, 3 in a step), so the tests
    // look rows up again after each move instead of keeping an index.
    int Riga(TNimQueryForm& f, const QString& nome)
    {
        const TDefinizione& d = f.Definizione().Definizione();
        for (int i = 0; i < d.size(); ++i)
            if (d[i].Nome == nome)
                return i;
        return -1;
    }

    // GoogleTest builds a new fixture for each test, so both folders start empty and are removed
    // with it; nothing stored by one test reaches another.
    QTemporaryDir dati, lavoro;
};

// The second number alone does not identify an entry: the reset test also stores a catalogued
// query numbered 2, and the two must stay distinct through the first code.
const TChiaveStorico kUnRecord{kCodice1SenzaAspetto, 2};

TEST_F(StoricoFinestraLocale, TheOneRecordRoadRestoresItsKeyAndOffersToKeepIt)
{
    // Kept by an earlier window: Citta hidden, row 1 on another code.
    Salva(kUnRecord,
          {{1, "Codice", 1, "(Codice = '00300')"}, {2, "Nome", 1, {}}, {3, "Citta", 0, {}}});
    ui::ScopedPrompts prompts;
    test::PilotaDialoghi pilota;
    // The step is queued before the window is opened further down. passiRimasti() at 0 then proves
    // it was taken; without that check, a window that never appeared would leave the expectations
    // in here silently unrun.
    pilota.accodaPasso("NimQueryForm", [&](QWidget& w) {
        auto& f = static_cast<TNimQueryForm&>(w);
        const TDefinizione& d = f.Definizione().Definizione();
        ASSERT_EQ(d.size(), 3);
        // The stored row asks for '00300' but the request carries 00200: the rest of the
        // definition is restored, while the condition on the code comes from the record being
        // opened.
        EXPECT_EQ(d[0].Condizione, "(Codice = '00200')");
        EXPECT_EQ(d[2].Mostra, RigaSoloCondizione);
        ASSERT_TRUE(f.UnRecordAttivo());
        // This grid has one row per shown field, not per record: Codice and Nome make 2 while
        // Citta is hidden, and showing Citta below makes 3.
        EXPECT_EQ(f.DBGridUnRecord->model()->rowCount(), 2);

        // The flip button leads back to the definition; the next run shows one record again.
        f.ButtonCappotta->click();
        ASSERT_FALSE(f.DBGrid1->isHidden());
        // d refers to the window's live definition, so the change is made on a copy and handed
        // over whole through Imposta().
        TDefinizione cambiata = d;
        cambiata[2].Mostra = RigaCampoMostrato;
        f.Definizione().Imposta(cambiata);
        f.ButtonEseguiInterrogazione->click();
        ASSERT_TRUE(f.UnRecordAttivo());
        EXPECT_EQ(f.DBGridUnRecord->model()->rowCount(), 3);
        f.ButtonCappotta->click();
        // Queued before the click because closing is what raises the question. The answer lets the
        // changed definition replace the stored one, which is read back after the window has gone.
        prompts->pushAnswer(ui::Answer::Ok);
        f.ButtonChiudi->click();
    });
    auto r = core::TRichiestaQueryLocale();
    r.CartellaTabella = dati.path();
    r.Tabella = "CLIENTI.DB";
    r.DirectoryLavoro = lavoro.path();
    r.Ditta = "DEMO2";
    // With UnRecord set, Codice becomes the condition on the first row, here (Codice = '00200').
    r.UnRecord = true;
    r.Codice = "00200";
    r.CartellaDati = dati.path();
    QString codice, errore;
    core::ApriQueryLocale(r, codice, errore);
    EXPECT_EQ(pilota.passiRimasti(), 0);
    // The full list is compared, so a second question or an unexpected error message would fail
    // here too.
    EXPECT_EQ(prompts->texts(), QStringList{"Aggiornare lo storico interrogazioni?"});
    const TDefinizione salvata = Storico().RecuperaInterrogazione(kUnRecord);
    ASSERT_EQ(salvata.size(), 3);
    // The condition is stored along with the rows, so the shared key now names the last record
    // opened; the next opening replaces it as this one replaced '00300'.
    EXPECT_EQ(salvata[0].Condizione, "(Codice = '00200')");
    EXPECT_EQ(salvata[2].Mostra, RigaCampoMostrato);
    // The key keeps no look.
    EXPECT_TRUE(Storico().RecuperaAspetto(kUnRecord).isEmpty());
}

TEST_F(StoricoFinestraLocale, AChainGoesForwardAndBackOverItsStepFiles)
{
    ui::ScopedPrompts prompts;
    // Nothing is stored under this key, so the window starts from the table's own fields: Codice,
    // Nome and Citta, all shown.
    const TChiaveStorico base{kCodice1Catalogo, 5};
    auto f = Finestra(base);
    TStoricoQuery& s = f->Storico();
    f->Definizione().ImpostaCondizione(Riga(*f, "Citta"), "(Citta <> 'Roma')");

    // Nobody has pressed the run button: moving on stores the current definition, runs it and
    // leaves its answer as the source for the next step.
    s.PassaAQuerySuccessiva();
    ASSERT_EQ(s.Passo(), 1) << prompts->texts().join('|').toStdString();
    // Passo() is the position in the chain, with the base at 0, while ChiavePasso() is the number
    // the step is stored under. They agree here because the history held no steps before.
    EXPECT_EQ(s.ChiavePasso(), 1);
    const QString passi = lavoro.filePath("QUERY/RISPTMP/RISPSUCC");
    // The file number is the position of the step that produced the answer: RSUCC00 comes from the
    // base, RSUCC01 from step 1.
    EXPECT_EQ(localsql::readTable(passi, "RSUCC00").rows.size(), 2);
    // The chain is linked both ways by marker rows: the step opens with the base's number, 5, and
    // the base ends with the step's number, 1. The base had three field rows, so its marker is row
    // 4.
    EXPECT_EQ(f->Definizione().Definizione(),
              TDefinizione({{1, "QUERY PRECEDENTE", RigaQueryCollegata, "5"},
                            {2, "Codice", RigaCampoMostrato, {}},
                            {3, "Nome", RigaCampoMostrato, {}},
                            {4, "Citta", RigaCampoMostrato, {}}}));
    EXPECT_EQ(Storico().RecuperaInterrogazione(base).last(),
              (TRigaDefinizione{4, "QUERY SUCCESSIVA", RigaQueryCollegata, "1"}));
    EXPECT_FALSE(s.EtichettaF11->isHidden());

    // Step 1 reads step 0's answer.
    f->Definizione().ImpostaCondizione(Riga(*f, "Nome"), "(Nome LIKE 'B%')");
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick());
    // The base's condition left two rows and this one keeps one of them, which is the row count
    // RSUCC01 must show after the next move.
    EXPECT_EQ(f->TabRispTmp().rows.size(), 1);
    f->ButtonRitornaQueryClick();
    s.PassaAQuerySuccessiva();
    ASSERT_EQ(s.Passo(), 2);
    EXPECT_EQ(s.ChiavePasso(), 2);
    EXPECT_EQ(localsql::readTable(passi, "RSUCC01").rows.size(), 1);

    // Back to the base, each step as it was stored.
    s.PassaAQueryPrecedente(true);
    ASSERT_EQ(s.Passo(), 1);
    // Moving forward from step 1 stored its new condition and appended its marker, so both are
    // there when it is reached from behind.
    EXPECT_EQ(f->Definizione().Definizione().last().Nome, "QUERY SUCCESSIVA");
    EXPECT_EQ(f->Definizione().Definizione()[Riga(*f, "Nome")].Condizione, "(Nome LIKE 'B%')");
    s.PassaAQueryPrecedente(true);
    ASSERT_EQ(s.Passo(), 0);
    EXPECT_EQ(f->Definizione().Definizione()[Riga(*f, "Citta")].Condizione, "(Citta <> 'Roma')");
    // At the base there is no earlier step, so the F11 label is hidden; a following step exists,
    // so the F12 label shows.
    EXPECT_TRUE(s.EtichettaF11->isHidden());
    EXPECT_FALSE(s.EtichettaF12->isHidden());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();

    // Forward again over the marker: the stored step, no new one.
    s.PassaAQuerySuccessiva();
    s.PassaAQuerySuccessiva();
    ASSERT_EQ(s.Passo(), 2);
    EXPECT_EQ(s.ChiavePasso(), 2);
    // Numbers 1 and 2 are taken, so 3 is the next. Had the second walk created steps instead of
    // following the markers, this would be higher.
    double prossima = 0;
    QString errore;
    ASSERT_TRUE(Storico().NuovaChiavePasso(prossima, errore));
    EXPECT_EQ(prossima, 3);

    // Only the last step can go; its step before no longer names it.
    s.EliminaUltimaQuerySuccessiva();
    // Deleting step 2 also moves the window back to step 1 and takes away that step's marker; a
    // marker left behind would lead to an entry that no longer exists.
    ASSERT_EQ(s.Passo(), 1);
    EXPECT_TRUE(Storico().RecuperaInterrogazione({kCodice1Passo, 2}).isEmpty());
    EXPECT_NE(Storico().RecuperaInterrogazione({kCodice1Passo, 1}).last().Nome,
              "QUERY SUCCESSIVA");
    s.PassaAQueryPrecedente(true);
    s.EliminaUltimaQuerySuccessiva();
    EXPECT_EQ(s.Passo(), 0);
    // The base is not a following step, so the request is refused with this message and the window
    // stays where it was. It is the first text recorded because the whole walk before it raised
    // none.
    EXPECT_EQ(prompts->texts().value(0),
              "Attenzione: Si può eliminare soltanto l'ultima query successiva!");
}

TEST_F(StoricoFinestraLocale, ResettingRemovesTheBaseAndEveryStepAfterIt)
{
    // The window's own key (1000, 2), its two steps (the second names the first again), and a
    // catalogued query 2 that is none of them.
    Salva(kUnRecord, {{1, "Codice", 1, {}}, {2, "QUERY SUCCESSIVA", RigaQueryCollegata, "1"}});
    Salva({kCodice1Passo, 1}, {{1, "QUERY PRECEDENTE", RigaQueryCollegata, "2"},
                               {2, "Codice", 1, {}},
                               {3, "QUERY SUCCESSIVA", RigaQueryCollegata, "4"}});
    Salva({kCodice1Passo, 4}, {{1, "QUERY PRECEDENTE", RigaQueryCollegata, "1"},
                               {2, "QUERY SUCCESSIVA", RigaQueryCollegata, "1"}});
    const TDefinizione catalogata = {{1, "Nome", 1, {}}};
    Salva({kCodice1Catalogo, 2}, catalogata);

    ui::ScopedPrompts prompts;
    auto f = Finestra(kUnRecord);
    // Two rows, not the table's three fields, show that the stored definition was loaded.
    ASSERT_EQ(f->Definizione().Definizione().size(), 2);
    // Cancel keeps everything.
    f->Azzeraquerycorrenteechiudi1->trigger();
    // No answer was queued for this first question, and the window takes that as a refusal.
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(Storico().RecuperaInterrogazione(kUnRecord).isEmpty());

    prompts->pushAnswer(ui::Answer::Ok);
    f->Azzeraquerycorrenteechiudi1->trigger();
    // One copy of the question for each of the two triggers.
    EXPECT_EQ(prompts->texts(),
              QStringList(2, "Confermare azzeramento della query corrente e di tutte le "
                             "successive?"));
    EXPECT_FALSE(f->isVisible());
    const TArchivioStorico storico = Storico();
    // The walk goes 2, 1, 4 and then meets 1 again, so the removal has to end on a loop as well as
    // at the end of a chain.
    EXPECT_TRUE(storico.RecuperaInterrogazione(kUnRecord).isEmpty());
    EXPECT_TRUE(storico.RecuperaInterrogazione({kCodice1Passo, 1}).isEmpty());
    EXPECT_TRUE(storico.RecuperaInterrogazione({kCodice1Passo, 4}).isEmpty());
    EXPECT_EQ(storico.RecuperaInterrogazione({kCodice1Catalogo, 2}), catalogata);
}

// The look kept under the window's key is put back on the answer of a merge of segments.
TEST_F(StoricoFinestraLocale, AStoredLookIsAppliedAfterAMerge)
{
    const TChiaveStorico base{kCodice1Catalogo, 5};
    // Rows 1 to 3 are the first segment; row 4 names the table that opens the second, closed by
    // the lock row with "APPENDI". Codice is the common field in both.
    Salva(base, {{1, "Codice", RigaCampoComune, {}},
                 {2, "Nome", RigaCampoMostrato, {}},
                 {3, "QUERY BLOCCATA", RigaBlocco, {}},
                 {4, "CLIENTI.DB", RigaTabellaCollegata, {}},
                 {5, "Codice", RigaCampoComune, {}},
                 {6, "Nome", RigaCampoMostrato, {}},
                 {7, "QUERY BLOCCATA", RigaBlocco, "APPENDI"}});
    QString errore;
    // The look keeps Codice in view and hides Nome; the two column checks at the end look for
    // exactly that difference.
    ASSERT_TRUE(Storico().SalvaAspetto(base, {{0, "Codice", 8, 1, 0, 0}, {1, "Nome", 20, 0, 1, 0}},
                                       errore));
    ui::ScopedPrompts prompts;
    auto f = Finestra(base);
    ASSERT_TRUE(f->Affiancata());
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(f->TabRispTmp().rows.size(), 6);
    EXPECT_FALSE(f->DBGrid2->isColumnHidden(0));
    EXPECT_TRUE(f->DBGrid2->isColumnHidden(1));
}

// A stored look's order/total codes name positions of its own answer: an answer the look does
// not fit never takes them, the one it fits does.
TEST_F(StoricoFinestraLocale, AStoredOrderIsTakenOnlyByTheAnswerItsLookFits)
{
    const TChiaveStorico base{kCodice1Catalogo, 6};
    QString errore;
    // The look describes two columns. The code 10100 on Nome reads digit by digit as descending,
    // first in the order, no total and no grouping.
    ASSERT_TRUE(Storico().SalvaAspetto(
        base, {{0, "Codice", 8, 1, 0, 0}, {1, "Nome", 20, 1, 1, 10100}}, errore))
        << errore.toStdString();
    ui::ScopedPrompts prompts;
    auto f = Finestra(base);
    // Lists the non-zero codes as pairs of position and code, so an empty list means that no
    // position took one.
    const auto codici = [&f] {
        QList<int> c;
        for (int p = 0; p < TCodiciRaggruppa::kCampi; ++p)
            if (f->Motore().CodiciRaggruppa[p] != 0)
                c << p << f->Motore().CodiciRaggruppa[p];
        return c;
    };
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    // Codice, Nome and Citta make three columns against the look's two, so its code must not land
    // on position 1.
    ASSERT_EQ(f->Motore().Risposta().columns.size(), 3);
    EXPECT_EQ(codici(), QList<int>{});
    prompts->pushAnswer(ui::Answer::Cancel);
    f->ButtonRitornaQuery->click();

    // The rows are changed in place through references, so Aggiornato() has to follow before the
    // run. With Citta no longer shown, the answer has the two columns the look was stored for.
    for (TRigaDefinizione& r : f->Definizione().Definizione())
        if (r.Nome == "Citta")
            r.Mostra = RigaSoloCondizione;
    f->Definizione().Aggiornato();
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    ASSERT_EQ(f->Motore().Risposta().columns.size(), 2);
    EXPECT_EQ(codici(), (QList<int>{1, 10100}));
}

// A stored query never run before: it runs with the step stored after it and leaves its
// final answer as the file a linked row reads; a step that names itself again stops.
TEST_F(StoricoFinestraLocale, ALinkedStoredQueryRunsWithItsSteps)
{
    test::CreaFattureLocali(dati.path());
    {
        using localtables::FieldType;
        QDir().mkpath(dati.filePath("NIMQSTO/STOQUER"));
        // The table is opened for exclusive use, so it lives in its own block: it must be closed
        // before the query code reads the catalogue.
        localtables::Table t(dati.filePath("NIMQSTO/STOQUER"), "STOQUER.DB");
        t.create({{"Codice", FieldType::Number},
                  {"Titolo", FieldType::Alpha, 60},
                  {"Tabella", FieldType::Alpha, 30},
                  {"Percorso", FieldType::Alpha, 120}});
        t.open(localtables::OpenMode::Exclusive);
        t.append({7.0, "Fatture sopra 20", "FATTURE.DB", ""});
    }
    // Query 7 and step 1 name each other by number, as the window's own chain does.
    Salva({kCodice1Catalogo, 7}, {{1, "Numero", 1, {}},
                                  {2, "Cliente", 1, {}},
                                  {3, "Importo", 1, "(Importo > 20)"},
                                  {4, "QUERY SUCCESSIVA", RigaQueryCollegata, "1"}});
    TDefinizione passo = {{1, "QUERY PRECEDENTE", RigaQueryCollegata, "7"},
                          {2, "Numero", 1, {}},
                          {3, "Cliente", 1, "(Cliente = '00123')"}};
    Salva({kCodice1Passo, 1}, passo);

    ui::ScopedPrompts prompts;
    // The two outputs are kept apart: the intermediate answers of the chain go under scratch, the
    // final one into the folder for linked queries.
    const QString collegate = lavoro.filePath("QUERY/RISPTMP/QCOLLEG");
    const QString scratch = lavoro.filePath("QCATEN");
    QString errore;
    ASSERT_TRUE(OttieniUltimaRispostaLocale(Storico(), 7, dati.path(), scratch, lavoro.path(),
                                            collegate, errore))
        << errore.toStdString() << prompts->texts().join('|').toStdString();
    // Importo > 20 leaves three invoices in the intermediate answer; the step then keeps the two
    // of client 00123.
    EXPECT_EQ(localsql::readTable(scratch + "/QUERY/RISPTMP/RISPSUCC", "RSUCC00").rows.size(), 3);
    // The file is named after the catalogue number padded to four digits, 7 giving 0007, and not
    // after the step that produced it. Its two columns are the step's Numero and Cliente.
    const localsql::Answer finale = localsql::readTable(collegate, "0007");
    EXPECT_EQ(finale.rows.size(), 2);
    EXPECT_EQ(finale.columns.size(), 2);

    // The step now names its own number as the next one. Following it would never end, so the run
    // must fail with a message instead of leaving an answer.
    passo << TRigaDefinizione{4, "QUERY SUCCESSIVA", RigaQueryCollegata, "1"};
    Salva({kCodice1Passo, 1}, passo);
    EXPECT_FALSE(OttieniUltimaRispostaLocale(Storico(), 7, dati.path(), scratch, lavoro.path(),
                                             collegate, errore));
    EXPECT_TRUE(errore.contains("torna su se stessa")) << errore.toStdString();
}

} // namespace
