// The engine on a real archive: the answer of a definition, the procedural functions over its
// rows (with their local work tables), UNION segments, and what it refuses to run.

#include "query/motore/motore_query.h"

#include "platform/localtables/local_table.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace query;

namespace {

// Gives each test a new archive with three rows and an engine over it. The rows are chosen so that
// wrong answers differ from right ones: dates out of key order, fractions of both signs, a stored
// accent, a null note and a note longer than 256 characters.
class MotoreQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createArchive(base.path("q.fdb"));
        archivio->executeImmediate(
            "CREATE TABLE MOVIMENTI (NUMERO INTEGER NOT NULL PRIMARY KEY, DATA DATE, "
            "IMPORTO NUMERIC(15,2), VALORE DOUBLE PRECISION, NOTE VARCHAR(400))");
        // Row 1 has the middle date: by DATA the rows run 2, 1, 3. A running total that followed
        // the key would start from 5 and not from 10.
        archivio->executeImmediate("INSERT INTO MOVIMENTI VALUES (1, '2024-03-02', 5, -2.5, "
                                   "'D´AMICO')");
        archivio->executeImmediate("INSERT INTO MOVIMENTI VALUES (2, '2024-03-01', 10, 7.9, "
                                   "NULL)");
        // The note is 300 letters and FINE, 304 characters in all, so a search that cut the column
        // at 256 would lose its end.
        archivio->executeImmediate("INSERT INTO MOVIMENTI VALUES (3, '2024-03-03', 7, -7.9, '" +
                                   QString(300, 'x') + "FINE')");
        motore = std::make_unique<TMotoreQuery>(*archivio, "MOVIMENTI", 3, base.path("lavoro"));
    }
    // The engine works on the archive, so it goes first, while the archive, the folder and the
    // prompts still exist.
    void TearDown() override { motore.reset(); }

    // Gives one column of the current answer as text, row by row. All rows are read before they
    // are counted, since the loop's bound is taken from the data set. It needs an answer that is
    // open, so the tests call it after a successful run.
    QStringList Colonna(const QString& nome)
    {
        core::TDataSet* r = motore->Risposta();
        r->LeggiTutte();
        QStringList v;
        for (int i = 0; i < r->NumeroRighe(); ++i)
            v << r->ValoreIn(i, r->IndiceCampo(nome)).toString();
        return v;
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
    std::unique_ptr<TMotoreQuery> motore;
};

TEST_F(MotoreQuery, RunningTotalsFollowTheOrderAndIntegerPartsTruncate)
{
    TDefinizione d = motore->DefinizioneIniziale();
    // The tests reach the rows by position, which follows the table's columns: 0 NUMERO, 1 DATA, 2
    // IMPORTO, 3 VALORE, 4 NOTE. With another count the indexes below would touch the wrong field
    // or none, so the test stops here.
    ASSERT_EQ(d.size(), 5);
    d[1].Condizione = "(CALC (SOMMAPROG(IMPORTO,DATA) AS PROGR))";
    ASSERT_TRUE(motore->EseguiInterrogazione(d, false))
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Colonna("DATA").size(), 3);
    // In date order the amounts are 10, 5 and 7, so the totals run 10, 15, 22. In key order they
    // would have been 5, 15, 22.
    EXPECT_EQ(Colonna("PROGR"), QStringList({"10", "15", "22"}));
    // The work table keeps the answer with its totals.
    localtables::Table sumprog(motore->CartellaSommaProg(), "SUMPROG.DB");
    sumprog.open();
    ASSERT_EQ(sumprog.recordCount(), 3);
    // Records count from 0, so 2 is the third one; the total is its last field.
    EXPECT_EQ(sumprog.record(2).last().toDouble(), 22.0);
    sumprog.close();

    // The first formula is removed so that the second run works on INTEROQOR alone.
    d[1].Condizione.clear();
    d[3].Condizione = "(CALC (INTEROQOR(VALORE) AS INTERO))";
    ASSERT_TRUE(motore->EseguiInterrogazione(d, false));
    // Truncation goes towards zero: -2.5 gives -2 where rounding down would give -3, and 7.9 gives
    // 7 where rounding to the nearest would give 8.
    EXPECT_EQ(Colonna("INTERO"), QStringList({"-2", "7", "-7"}));
    EXPECT_TRUE(QFile::exists(QDir(motore->CartellaIntero()).filePath("INTERO.DB")));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(MotoreQuery, ContainsTextFindsTheStoredAccentAndRowsLongerThanTheCast)
{
    TDefinizione d = motore->DefinizioneIniziale();
    // The first text has a plain apostrophe and small letters against the stored D´AMICO. The
    // second sits in the last five of 304 characters, past the 256 of the shortest cast. Each must
    // find one row.
    for (const char* cercato : {"d'amico", "xFINE"}) {
        d[4].Condizione = cercato;
        ASSERT_TRUE(motore->EseguiInterrogazione(d, false))
            << cercato << prompts->texts().join('|').toStdString();
        EXPECT_EQ(Colonna("NUMERO").size(), 1) << cercato;
    }
}

TEST_F(MotoreQuery, SumWithoutGroupingAndUnionSegments)
{
    TDefinizione d = motore->DefinizioneIniziale();
    d[0].Condizione = "(NUMERO<3)";
    d[2].Condizione = "(CALC (SUMNOGROUP(IMPORTO)) AS TUTTO)";
    ASSERT_TRUE(motore->EseguiInterrogazione(d, false));
    // The sum obeys the definition's own condition: rows 1 and 2 give 5 + 10 = 15, without the 7
    // of row 3, and both rows carry the same figure.
    EXPECT_EQ(Colonna("TUTTO"), QStringList({"15", "15"}));

    // Two segments closed by lock rows, a head row between them: one statement, UNION.
    TDefinizione s{{1, "NUMERO", 1, "(NUMERO=1)"},
                   {2, "QUERY BLOCCATA", RigaBlocco, ""},
                   {3, "MOVIMENTI", RigaTabellaCollegata, "UNION"},
                   {4, "NUMERO", 1, "(NUMERO=3)"},
                   {5, "QUERY BLOCCATA", RigaBlocco, "UNION"},
                   {6, "NUMERO", 1, "(NUMERO=2)"}};
    // The answer holds 1 and 3 but not 2: the last row follows the closing lock, so it belongs to
    // no segment. The word UNION stands on two rows of the definition, yet the statement must hold
    // it once.
    ASSERT_TRUE(motore->EseguiInterrogazione(s, true)) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(motore->RispostaQuery().SQL.count("UNION"), 1);
    EXPECT_EQ(Colonna("NUMERO"), QStringList({"1", "3"}));
}

TEST_F(MotoreQuery, TypedConditionsRunReadOnlyAndNeverMoveAGenerator)
{
    archivio->executeImmediate("CREATE GENERATOR CONTATORE");
    TDefinizione d = motore->DefinizioneIniziale();
    // A generator moves even inside a SELECT, and a rollback does not bring it back, so a
    // read-only transaction is not enough and the call has to be refused before it runs.
    d[0].Condizione = "(NUMERO > GEN_ID(CONTATORE, 1))";
    EXPECT_FALSE(motore->EseguiInterrogazione(d, false));
    d[0].Condizione = "(NUMERO > 0); DELETE FROM MOVIMENTI";
    EXPECT_FALSE(motore->EseguiInterrogazione(d, false));
    // A subquery is still allowed, so the refusals are not simply a ban on nested statements. The
    // count of two messages below belongs to the two refused conditions.
    d[0].Condizione = "(NUMERO IN (SELECT 1 FROM RDB$DATABASE))";
    EXPECT_TRUE(motore->EseguiInterrogazione(d, false));
    EXPECT_EQ(prompts->texts().size(), 2);
    // GEN_ID with step 0 reads the counter without moving it.
    EXPECT_EQ(test::scalar(*archivio, "SELECT GEN_ID(CONTATORE, 0) FROM RDB$DATABASE"), "0");

    // Every spelling that reaches a generator is refused, and the counter never moves: a
    // comment between the words, a line comment ended by either line end, a step backwards,
    // an apostrophe hidden in a q'...' text. Words inside texts and names are no call.
    const QString refuso = "Attenzione: la query non può chiamare i generatori dell'archivio "
                           "(GEN_ID, NEXT VALUE FOR).";
    // The flag tells whether the condition may run. In q'{'}' the text is a single apostrophe; a
    // scan that paired apostrophes plainly would take what follows as text and miss the real
    // GEN_ID after it. The last three hold the words only in texts or comments and must pass.
    const std::pair<const char*, bool> casi[] = {
        {"(NUMERO > GEN_ID/**/(CONTATORE, 1000))", false},
        {"(NUMERO > gen_id /* passo */ (CONTATORE, -5))", false},
        {"(NUMERO > GEN_ID--x\n(CONTATORE, 1))", false},
        {"(NUMERO > GEN_ID--x\r(CONTATORE, 1))", false},
        {"(NUMERO > NEXT/**/VALUE FOR CONTATORE)", false},
        {"(NUMERO > NEXT VALUE/**/FOR CONTATORE)", false},
        {"(NUMERO > NEXT--a\nVALUE--b\nFOR CONTATORE)", false},
        {"(NUMERO > next\n\tvalue for CONTATORE)", false},
        {"(NOTE <> q'{'}' OR NUMERO > GEN_ID(CONTATORE, 1))", false},
        {"(NOTE <> 'GEN_ID(CONTATORE, 1)' AND NOTE <> 'NEXT VALUE FOR CONTATORE')", true},
        {"(NOTE <> q'{it's GEN_ID(CONTATORE, 1)}')", true},
        {"(NUMERO > 0 /* GEN_ID(CONTATORE, 1) */)", true},
    };
    for (const auto& [condizione, ammessa] : casi) {
        SCOPED_TRACE(condizione);
        // Without this the exact comparison below would also find the messages of earlier
        // conditions.
        prompts->clear();
        d[0].Condizione = QString::fromUtf8(condizione);
        EXPECT_EQ(motore->EseguiInterrogazione(d, false), ammessa)
            << prompts->texts().join('|').toStdString();
        if (!ammessa) {
            EXPECT_EQ(prompts->texts(), QStringList{refuso});
        }
        EXPECT_EQ(test::scalar(*archivio, "SELECT GEN_ID(CONTATORE, 0) FROM RDB$DATABASE"), "0");
    }

    // A statement the archive refuses is named, and the answer stays closed.
    d[0].Condizione = "(NUMERO >)";
    EXPECT_FALSE(motore->EseguiInterrogazione(d, false));
    EXPECT_TRUE(prompts->texts().last().startsWith(
        "Si prega di verificare la sintassi delle condizioni o dei collegamenti"));
}

} // namespace
