// The history archive on a real archive: a definition saved whole or not at all, compared and
// restored; the answers of linked stored queries made anew at each run; chains that come back
// on themselves stopped; the tables a step leaves with valid column names; the check of a
// changed step against the next one.

#include "query/storico/archivio_storico.h"
#include "query/storico/catena.h"

#include "platform/db/database.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

using namespace query;

namespace {

// Gives the tests an archive of their own, created under base, with the history store built on
// that same connection. Members are destroyed in reverse order of declaration, so storico goes
// before the archive it refers to, and the archive before base; keep that order when adding
// members.
class Storico : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createMainArchive(base.path("archivio.fdb"), true);
        storico = std::make_unique<TArchivioStorico>(*archivio);
    }
    // The argument is pasted in after FROM as it stands, so a caller may add a WHERE clause and
    // must quote a name that needs it, such as "0001_0003". The count comes back as text, which is
    // why the tests compare it with "1" or "3".
    QString Conta(const QString& tabella)
    {
        return test::scalar(*archivio, "SELECT COUNT(*) FROM " + tabella);
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    std::unique_ptr<TArchivioStorico> storico;
    ui::ScopedPrompts prompts;
};

const TChiaveStorico kChiave{kCodice1Finestra + 3, 128};

TEST_F(Storico, ADefinitionIsSavedWholeOrNotAtAll)
{
    ASSERT_TRUE(storico->Disponibile());
    // A row is its number, the field, the Mostra value and the condition. Here CITTA is not shown
    // but filters on ROMA.
    const TDefinizione prima = {
        {1, "CODICE", 1, {}}, {2, "CITTA", 0, "ROMA"}, {3, "QUERY SUCCESSIVA", 4, "1000"}};
    QString errore;
    ASSERT_TRUE(storico->SalvaInterrogazione(kChiave, prima, errore)) << errore.toStdString();
    EXPECT_EQ(storico->RecuperaInterrogazione(kChiave), prima);
    // The answer is true when the definition differs from the stored one, so false right after a
    // save means there is nothing to save.
    EXPECT_FALSE(storico->ControllaInterrogazioneSalvata(kChiave, prima));

    // The second row repeats the first one's Numero: the archive refuses it, and the rows
    // already deleted and inserted go back with the transaction.
    const TDefinizione rifiutata = {{1, "RAGSOC", 1, {}}, {1, "CITTA", 1, {}}};
    EXPECT_FALSE(storico->SalvaInterrogazione(kChiave, rifiutata, errore));
    EXPECT_FALSE(errore.isEmpty());
    // Had the delete been kept without the inserts, this would read back empty or with the RAGSOC
    // row alone.
    EXPECT_EQ(storico->RecuperaInterrogazione(kChiave), prima);

    // Longer than the store holds: refused before anything is written, never cut.
    TDefinizione lunga = prima;
    lunga[1].Condizione = QString(300, 'x');
    EXPECT_FALSE(storico->SalvaInterrogazione(kChiave, lunga, errore));
    // The comparison is made with what is stored, so a definition whose save was refused still
    // counts as changed.
    EXPECT_TRUE(storico->ControllaInterrogazioneSalvata(kChiave, lunga));
    EXPECT_EQ(storico->RecuperaInterrogazione(kChiave), prima);

    TDefinizione cambiata = prima;
    cambiata[0].Mostra = 0;
    EXPECT_TRUE(storico->ControllaInterrogazioneSalvata(kChiave, cambiata));
    // A shorter definition differs too: two rows against the three stored, even though those two
    // are equal.
    EXPECT_TRUE(storico->ControllaInterrogazioneSalvata(kChiave, prima.mid(0, 2)));
    // A key under which this test saved nothing also reports a difference, so a first save is not
    // skipped.
    EXPECT_TRUE(storico->ControllaInterrogazioneSalvata({kCodice1Passo, 77}, prima));

    ASSERT_TRUE(storico->EliminaInterrogazione(kChiave, errore));
    // A missing definition reads as an empty list; there is no separate error for it.
    EXPECT_TRUE(storico->RecuperaInterrogazione(kChiave).isEmpty());
}

TEST_F(Storico, ALookComparesRowByRowAndAgainstItsLastRow)
{
    const TAspetto aspetto = {{0, "CODICE", 8, 1, 0, 0}, {1, "RAGSOC", 30, 0, 1, 100}};
    QString errore;
    // With no look saved yet the answer is already true, as for definitions.
    EXPECT_TRUE(storico->ControllaAspettoSalvato(kChiave, aspetto));
    ASSERT_TRUE(storico->SalvaAspetto(kChiave, aspetto, errore)) << errore.toStdString();
    EXPECT_EQ(storico->RecuperaAspetto(kChiave), aspetto);
    EXPECT_FALSE(storico->ControllaAspettoSalvato(kChiave, aspetto));
    // More answer columns than stored rows differ; fewer do not.
    EXPECT_TRUE(
        storico->ControllaAspettoSalvato(kChiave, aspetto + TAspetto{{2, "CITTA", 10, 1, 2, 0}}));
    // One column against two stored rows passes as unchanged, unlike a definition, where missing
    // rows are a change.
    EXPECT_FALSE(storico->ControllaAspettoSalvato(kChiave, aspetto.mid(0, 1)));
}

TEST_F(Storico, StepKeysComeFromTheGeneratorAndPassOverKeysInUse)
{
    // A step an older program numbered by MAX + 1.
    QString errore;
    // Key 1 is taken here without the generator having moved, so the first number it would give is
    // already in use and must be passed over: primo becomes 2.
    ASSERT_TRUE(storico->SalvaInterrogazione({kCodice1Passo, 1}, {{1, "CODICE", 1, {}}}, errore));
    double primo = 0, secondo = 0;
    ASSERT_TRUE(storico->NuovaChiavePasso(primo, errore)) << errore.toStdString();
    // A second connection to the same archive file stands for another workstation. It gets 3
    // although nothing was ever stored under 2: a key is used up when it is drawn, not when its
    // rows are written.
    auto seconda = test::attachArchive(base.path("archivio.fdb"));
    ASSERT_TRUE(TArchivioStorico(*seconda).NuovaChiavePasso(secondo, errore));
    EXPECT_EQ(primo, 2);
    EXPECT_EQ(secondo, 3);
}

TEST_F(Storico, ANewStepIsStoredBeforeTheMarkerThatNamesItAndGoesWhenTheMarkerIsRefused)
{
    // This local hides the fixture's folder of the same name: inside this test, base is the
    // definition.
    const TDefinizione base = {{1, "CODICE", 1, {}}, {2, "CITTA", 0, "ROMA"}};
    QString errore;
    ASSERT_TRUE(storico->SalvaInterrogazione(kChiave, base, errore)) << errore.toStdString();
    double passo = 0;
    ASSERT_TRUE(
        AggiungiPassoSuccessivo(*storico, kChiave, base, {"CODICE", "CITTA"}, passo, errore))
        << errore.toStdString();
    // The new step opens with a marker holding the number of the query it comes from, 128 out of
    // kChiave, and then has one shown row for each field, numbered from 2. The ROMA condition is
    // not copied: it has already been applied to the answer the step reads.
    const TDefinizione attesoPasso = {{1, kMarcaPrecedente, RigaQueryCollegata, "128"},
                                      {2, "CODICE", RigaCampoMostrato, {}},
                                      {3, "CITTA", RigaCampoMostrato, {}}};
    EXPECT_EQ(storico->RecuperaInterrogazione({kCodice1Passo, passo}), attesoPasso);
    // Read back from the archive, not from base, because the call itself writes the marker. The
    // marker goes after the existing rows, which must stay as they were, and ChiaveSuccessiva
    // finds the step's number in it.
    const TDefinizione conMarca = storico->RecuperaInterrogazione(kChiave);
    EXPECT_EQ(ChiaveSuccessiva(conMarca), passo);
    EXPECT_EQ(conMarca.mid(0, 2), base);

    // The definition on screen holds more than the store takes: its marker is refused, and
    // the step drawn for it does not stay behind.
    TDefinizione lunga = base;
    lunga[1].Condizione = QString(300, 'x');
    // Taken before the refused call, so that rows left behind under any step number would show up
    // in the count, not just those under the key that was drawn.
    const QString passiPrima = Conta("STOINT WHERE CODICE1 = 2000");
    double rifiutato = 0;
    EXPECT_FALSE(AggiungiPassoSuccessivo(*storico, kChiave, lunga, {"CODICE"}, rifiutato, errore));
    EXPECT_FALSE(errore.isEmpty());
    // The key is handed back even when the call fails, and that is what lets the next check look
    // for leftovers under it. It is greater than passo because a drawn number is not given out
    // again.
    EXPECT_GT(rifiutato, passo);
    EXPECT_TRUE(storico->RecuperaInterrogazione({kCodice1Passo, rifiutato}).isEmpty());
    EXPECT_EQ(Conta("STOINT WHERE CODICE1 = 2000"), passiPrima);
    EXPECT_EQ(storico->RecuperaInterrogazione(kChiave), conMarca);
}

TEST(ChiaviCatena, MarkersHoldDigitsOnly)
{
    // The key is a double, but its text must have neither decimals nor a thousands separator, as
    // it is stored in a row's condition and read back from there.
    EXPECT_EQ(TestoChiave(1234), "1234");
    // A dot between thousands and blanks around the number are tolerated, so "1.234" gives 1234.
    // Whatever else is not plain digits gives 0, which therefore means no key: "12a" is refused
    // whole, not read as 12.
    const std::pair<const char*, double> letti[] = {{"1234", 1234}, {"1.234", 1234}, {" 7 ", 7},
                                                    {"12a", 0},     {"", 0},         {"-3", 0}};
    for (const auto& [testo, chiave] : letti)
        EXPECT_EQ(LeggiChiave(testo), chiave) << ::testing::PrintToString(testo);
}

TEST(ChiaviCatena, StepColumnsAreValidDistinctNames)
{
    QStringList usati;
    // The order of the cases matters, because usati grows as they run: the second RAGSOC becomes
    // RAGSOC_2 only since the first is in the list. In COUNT(*) the three signs become three
    // underscores, a leading digit gets a C in front, a reserved word an underscore behind, and
    // the long name is cut to 27 characters.
    const std::pair<const char*, const char*> casi[] = {
        {"RAGSOC", "RAGSOC"},
        {"RAGSOC", "RAGSOC_2"},
        {"COUNT(*)", "COUNT___"},
        {"1ANNO", "C1ANNO"},
        {"COUNT", "COUNT_"},
        {"date", "DATE_"},
        {"totale euro", "TOTALE_EURO"},
        {"UN_NOME_DI_CAMPO_MOLTO_LUNGO_OLTRE", "UN_NOME_DI_CAMPO_MOLTO_LUNG"}};
    for (const auto& [nome, atteso] : casi) {
        const QString n = NomeColonnaValido(nome, usati);
        EXPECT_EQ(n, atteso) << nome;
        EXPECT_LE(n.size(), kLunghezzaNomeStorico);
        usati << n;
    }
}

TEST(ChiaviCatena, OnlyTheAppendedOrderIsTakenAway)
{
    // The ORDER BY inside the WHERE row belongs to the subquery, where it decides which row ROWS 1
    // picks. Only the last two of the six rows, the appended order, may go.
    const QStringList righe = {
        "SELECT",          "XX.CODICE",
        "FROM CLIENTI XX", "WHERE XX.CODICE IN (SELECT CODICE FROM T ORDER BY 1 ROWS 1)",
        "ORDER BY",        "1"};
    EXPECT_EQ(TogliOrdinamentoApplicato(righe, true), righe.mid(0, 4));
    // With no order appended the rows must come back untouched, even though the text ORDER BY
    // still occurs in the subquery.
    EXPECT_EQ(TogliOrdinamentoApplicato(righe.mid(0, 4), false), righe.mid(0, 4));
}

TEST_F(Storico, AStepTableTakesTheAnswerWithAliasedColumnsAndReportsFailures)
{
    QString errore;
    // The table joined to itself yields two columns called RAGSOC and a count without an alias. A
    // table cannot be created from these names as they are, so this passes only if the columns are
    // renamed first.
    const QStringList righe = {"SELECT",
                               "XX.RAGSOC,",
                               "A.RAGSOC,",
                               "COUNT(*)",
                               "FROM CLIENTI XX",
                               "LEFT JOIN CLIENTI A ON A.CODICE=XX.CODICE",
                               "GROUP BY XX.RAGSOC, A.RAGSOC"};
    ASSERT_TRUE(CreaTabellaRisposta(*archivio, NomeTabellaPasso(3, 0), righe, errore))
        << errore.toStdString();
    EXPECT_EQ(Conta("TMP_RSUCC0003_0000"), "3");
    // Each patient joins only himself, so both names agree and the count is 1 in all three rows.
    // The column is COUNT_ and not COUNT___, so its name was derived from COUNT and not from the
    // expression COUNT(*).
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM TMP_RSUCC0003_0000 "
                                      "WHERE RAGSOC = RAGSOC_2 AND COUNT_ = 1"),
              "3");
    // Made again over the old one.
    ASSERT_TRUE(CreaTabellaRisposta(*archivio, NomeTabellaPasso(3, 0),
                                    {"SELECT CODICE FROM CLIENTI", "WHERE CITTA='ROMA'"}, errore));
    // One row instead of three shows that the old table was replaced and not added to; its columns
    // change as well, from three to one.
    EXPECT_EQ(Conta("TMP_RSUCC0003_0000"), "1");
    EXPECT_FALSE(CreaTabellaRisposta(*archivio, NomeTabellaPasso(3, 1),
                                     {"SELECT NIENTE FROM CLIENTI"}, errore));
    // The message must name the table that failed, here the one with the second number 1, so that
    // the user can tell which step it was.
    EXPECT_TRUE(errore.startsWith("Errore nella creazione della tabella TMP_RSUCC0003_0001"));
}

TEST_F(Storico, ALinkedAnswerIsMadeAnewAtEachRunForEachUser)
{
    // The demo's stored query 1: the patients of Rome.
    const TDefinizione collega = {{1, "CODICE", 1, {}}, {2, "XXXXXXXX.XXX", 9, "0001"}};
    QString errore;
    ASSERT_TRUE(TestQueryCollegate(*storico, collega, 3, base.path("lavoro"), errore))
        << errore.toStdString() << prompts->texts().join('|').toStdString();
    // The answer table is named after the query's code and the user, four digits each. A name that
    // begins with a digit has to be quoted in SQL.
    EXPECT_EQ(Conta("\"0001_0003\""), "1");
    // A second patient of Rome is added between two runs: an answer kept from the first run would
    // still count 1.
    archivio->executeImmediate("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES "
                               "('0000009', 'VERDI ADA', 'ROMA')");
    ASSERT_TRUE(TestQueryCollegate(*storico, collega, 3, base.path("lavoro"), errore));
    EXPECT_EQ(Conta("\"0001_0003\""), "2");
    ASSERT_TRUE(TestQueryCollegate(*storico, collega, 4, base.path("lavoro"), errore));
    EXPECT_EQ(Conta("\"0001_0004\""), "2");

    // The answer file names hold two digits for the user and four for the code.
    EXPECT_FALSE(TestQueryCollegate(*storico, collega, 100, base.path("lavoro"), errore));
    EXPECT_FALSE(errore.isEmpty());
    // Four characters long, as a code should be, but with a letter among them: the length alone is
    // not enough.
    const TDefinizione nonCifre = {{1, "CODICE", 1, {}}, {2, "XXXXXXXX.XXX", 9, "0x01"}};
    EXPECT_FALSE(TestQueryCollegate(*storico, nonCifre, 3, base.path("lavoro"), errore));
}

TEST_F(Storico, AChainOfLinkedStepsRunsToItsEndAndAChainBackIntoItselfStops)
{
    QString errore;
    // Query 1 and two steps: the patients of Rome, then their names, then the names again.
    TDefinizione base0 = storico->RecuperaInterrogazione({kCodice1Catalogo, 1});
    // Row number 6 must be free among query 1's own rows, since a repeated number makes the
    // archive refuse the whole definition.
    base0.append({6, kMarcaSuccessiva, RigaQueryCollegata, "41"});
    ASSERT_TRUE(storico->SalvaInterrogazione({kCodice1Catalogo, 1}, base0, errore));
    // Step 41 points back to 1 and on to 42. CODICE is kept but hidden, so only RAGSOC is shown.
    ASSERT_TRUE(storico->SalvaInterrogazione({kCodice1Passo, 41},
                                             {{1, kMarcaPrecedente, 4, "1"},
                                              {2, "CODICE", 0, {}},
                                              {3, "RAGSOC", 1, {}},
                                              {4, kMarcaSuccessiva, 4, "42"}},
                                             errore));
    ASSERT_TRUE(storico->SalvaInterrogazione(
        {kCodice1Passo, 42}, {{1, kMarcaPrecedente, 4, "41"}, {2, "RAGSOC", 1, {}}}, errore));
    QStringList righe;
    ASSERT_TRUE(OttieniUltimaRisposta(*storico, 1, 3, base.path("lavoro"), righe, errore))
        << errore.toStdString() << prompts->texts().join('|').toStdString();
    // The tables are named after the user, 03, and the place in the chain, from 00 to 02; the
    // stored step numbers 41 and 42 do not appear in them.
    EXPECT_EQ(Conta("RSUCC0300"), "1");
    EXPECT_EQ(Conta("RSUCC0301"), "1");
    EXPECT_EQ(Conta("RSUCC0302"), "1");
    // The rows handed back are the last step's query, which reads the answer of the step before
    // it.
    EXPECT_TRUE(righe.join(' ').contains("RSUCC0301"));

    // The second step now points back at the first.
    ASSERT_TRUE(storico->SalvaInterrogazione(
        {kCodice1Passo, 42},
        {{1, kMarcaPrecedente, 4, "41"}, {2, "RAGSOC", 1, {}}, {3, kMarcaSuccessiva, 4, "41"}},
        errore));
    // The chain is now 1, 41, 42, 41 and has no end. The run must fail with a message when it
    // meets 41 again instead of going round forever.
    EXPECT_FALSE(OttieniUltimaRisposta(*storico, 1, 3, base.path("lavoro"), righe, errore));
    EXPECT_TRUE(errore.contains("torna su se stessa")) << errore.toStdString();
}

TEST(ValidazioneCatena, AChangedStepIsWeighedAgainstTheNextOne)
{
    const TDefinizione salvata = {
        {1, "CODICE", 1, {}}, {2, "RAGSOC", 1, {}}, {3, kMarcaSuccessiva, 4, "5"}};
    TDefinizione cambiata = salvata;
    cambiata[1].Condizione = "ROSSI";
    const TDefinizione successiva = {
        {1, kMarcaPrecedente, 4, "0"}, {2, "CODICE", 1, {}}, {3, "RAGSOC", 0, {}}};
    // The condition sits on CODICE's row but names RAGSOC in its text, so looking at field names
    // alone would miss that RAGSOC is needed.
    const TDefinizione conCondizione = {{1, kMarcaPrecedente, 4, "0"},
                                        {2, "CODICE", 1, "(RAGSOC LIKE 'R%')"},
                                        {3, "RAGSOC", 0, {}}};
    struct Caso
    {
        const char* nome;
        TDefinizione corrente, successiva;
        QStringList campi;
        EsitoValidazione atteso;
    };
    // An unchanged definition or a missing next step settles the outcome without weighing the
    // fields. Otherwise losing a field the next step shows, or names in a raw condition, blocks
    // the change; losing a hidden one, or gaining a new one, only asks for the next step to be
    // rewritten.
    const Caso casi[] = {
        {"unchanged", salvata, successiva, {"CODICE", "RAGSOC"}, EsitoValidazione::Invariata},
        {"no next step", cambiata, {}, {"CODICE"}, EsitoValidazione::Salva},
        {"same fields", cambiata, successiva, {"CODICE", "RAGSOC"}, EsitoValidazione::Salva},
        {"shown field lost", cambiata, successiva, {"RAGSOC"}, EsitoValidazione::Blocca},
        {"hidden field lost", cambiata, successiva, {"CODICE"}, EsitoValidazione::Riscrivi},
        {"hidden field named by a raw condition",
         cambiata,
         conCondizione,
         {"CODICE"},
         EsitoValidazione::Blocca},
        {"new field",
         cambiata,
         successiva,
         {"CODICE", "RAGSOC", "CITTA"},
         EsitoValidazione::Riscrivi},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ValutaNuovaRisposta(c.corrente, salvata, c.successiva, c.campi), c.atteso)
            << c.nome;

    const TDefinizione conTabella = {{1, kMarcaPrecedente, 4, "0"}, {2, "CODICE", 1, "> '1'"},
                                     {3, "RAGSOC", 0, {}},          {4, "PROFESS = A", 9, {}},
                                     {5, "A.CODICE", 8, "CODICE"},  {6, "A.RAGSOC", 1, {}},
                                     {7, "QUERY BLOCCATA", 7, {}},  {8, kMarcaSuccessiva, 4, "9"}};
    const TDefinizione attesa = {{1, kMarcaPrecedente, 4, "0"}, {2, "CODICE", 1, "> '1'"},
                                 {3, "CITTA", 0, {}},           {4, "PROFESS = A", 9, {}},
                                 {5, "A.CODICE", 8, "CODICE"},  {6, "A.RAGSOC", 1, {}},
                                 {7, "QUERY BLOCCATA", 7, {}},  {8, kMarcaSuccessiva, 4, "9"}};
    // CODICE keeps its condition and its place. RAGSOC is gone from the answer, and CITTA comes in
    // hidden, so the next step shows what it showed before. A.RAGSOC stays because it belongs to
    // the linked table A, and the link, the lock and both markers are carried over under the same
    // numbers.
    EXPECT_EQ(RiscriviPassoSuccessivo(conTabella, {"CODICE", "CITTA"}), attesa);
}

} // namespace
