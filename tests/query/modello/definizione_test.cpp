// The definition rows' texts: which conditions are formulas, which formulas group, the
// order/total codes, the procedural functions' names, and the conditions the dialogs write.

#include "query/modello/definizione.h"

#include <gtest/gtest.h>

using namespace query;

namespace {

// Checks the text functions behind a definition's rows, mostly through tables of inputs and
// expected results, with no window or table files involved. The functions fall into two groups
// that must agree: those that write conditions, such as TestoFormula() and CondizioneRange(), and
// those that read them back, such as EstraiCalc() and TestGroupBy(). Refusals are checked as well
// as results: a refused text returns false with a message, and an overlong one leaves the row
// unchanged.
TEST(Definizione, FormulasAreKnownByTheirWrittenFormNotByLettersInsideAValue)
{
    struct Caso
    {
        const char* condizione;
        const char* calc;
        // Kept apart from calc because an EXTRACT condition is a formula too, although
        // EstraiCalc() finds nothing in it.
        bool formula;
    };
    // The extracted text is what stands between "(CALC" and the last parenthesis, with its leading
    // blank and its letter case kept. Words that merely begin like a keyword, or hold it inside a
    // quoted value, give nothing.
    const Caso casi[] = {
        {"(CALC (XX.IMPORTO*2) AS DOPPIO)", " (XX.IMPORTO*2) AS DOPPIO", true},
        {"(Calc (Sum(IMPORTO)) as Tot)", " (Sum(IMPORTO)) as Tot", true},
        {"calcio", "", false},
        {"CALCOLATRICE", "", false},
        {"(XX.NOTE LIKE '%CALC%')", "", false},
        {"(EXTRACT (YEAR from DATA)) AS Anno", "", true},
        {"estratto conto", "", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.condizione);
        EXPECT_EQ(EstraiCalc(c.condizione), c.calc);
        EXPECT_EQ(Formula(c.condizione), c.formula);
    }
    // Unlike EstraiCalc(), this one returns the whole text in capitals, field and alias included.
    EXPECT_EQ(EstraiExtract("(EXTRACT (YEAR from a.data)) AS Anno"),
              "(EXTRACT (YEAR FROM A.DATA)) AS ANNO");
}

TEST(Definizione, OnlyAggregateCallsGroupTheStatement)
{
    EXPECT_FALSE(TestGroupBy("(XX.IMPORTO*2) AS DOPPIO"));
    // MINUTI begins with MIN and SUMMA with SUM: a function name counts only as a whole word with
    // its parenthesis, though a blank may stand between them, as in MAX (DATA).
    EXPECT_FALSE(TestGroupBy("(XX.MINUTI*60) AS SECONDI"));
    EXPECT_FALSE(TestGroupBy("(XX.SUMMA+1)"));
    EXPECT_TRUE(TestGroupBy("(COUNT(CODICE)) AS TOT"));
    EXPECT_TRUE(TestGroupBy("(Sum(IMPORTO)) as Tot"));
    EXPECT_TRUE(TestGroupBy("(MAX (DATA))"));
}

TEST(Definizione, OrderAndTotalCodesReadDigitByDigit)
{
    struct Caso
    {
        int codice;
        bool discendente;
        int posizione;
        bool totale;
        int tipo;
    };
    // From the left, the five digits are descending, two for the position in the order, total and
    // grouping type. 10210 splits into 1, 02, 1, 0; 1234567 is cut to 34567, that is 3, 45, 6, 7,
    // where 3 and 6 are not 1 and so read as false.
    const Caso casi[] = {
        {10210, true, 2, true, 0}, {110, false, 1, true, 0},       {3, false, 0, false, 3},
        {0, false, 0, false, 0},   {1234567, false, 45, false, 7}, // only the last five digits
                                                                   // count
    };
    TCodiciRaggruppa codici;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.codice);
        codici[0] = c.codice;
        EXPECT_EQ(codici.Discendente(0), c.discendente);
        EXPECT_EQ(codici.PosizioneOrdinamento(0), c.posizione);
        EXPECT_EQ(codici.ControlloSuTotali(0), c.totale);
        EXPECT_EQ(codici.TipoRaggruppamento(0), c.tipo);
    }
    codici[5] = 10210;
    // Only the last digit changes, so the order and total settings already in the code survive.
    codici.AggTipoRaggruppamento(5, "2");
    EXPECT_EQ(codici[5], 10212);
}

TEST(Definizione, NumbersAliasesAndProceduralNames)
{
    TDefinizione d;
    EXPECT_EQ(GeneraNumero(d), 1);
    RiempiTabIntTmp(d, {"CODICE", "RAGSOC", "DATANASCITA"});
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[2], (TRigaDefinizione{3, "DATANASCITA", RigaCampoMostrato, ""}));
    // Numbering goes on from the rows present: 1 for an empty definition, 4 after three rows.
    EXPECT_EQ(GeneraNumero(d), 4);

    EXPECT_EQ(IncrementaIdentificatore(""), "A.");
    EXPECT_EQ(IncrementaIdentificatore("C."), "D.");

    QString campo, ordine;
    // The first argument is the field to add up and the remaining ones are the order, rejoined
    // without blanks.
    EstraiNomeCampoDaSommare("SOMMAPROG( IMPORTO , DATA , NUMERO ) AS PROGR", campo, ordine);
    EXPECT_EQ(campo, "IMPORTO");
    EXPECT_EQ(ordine, "DATA,NUMERO");
    EXPECT_EQ(EstraiNomeCampoSommaProg("SOMMAPROG( IMPORTO , DATA , NUMERO ) AS PROGR"), "PROGR");
    // With no AS part the name falls back to this fixed text, so the result is never empty.
    EXPECT_EQ(EstraiNomeCampoSommaProg("SOMMAPROG(IMPORTO)"), "XXXXXX");
    EXPECT_EQ(EstraiNomeCampoDaCalcolareIntero("INTEROQOR( VALORE ) AS INTERO"), "VALORE");
    EXPECT_EQ(CodiceQueryCollegata("0012 Clienti di Roma"), 12);
}

// The texts the range and value dialogs write: numbers compared as numbers, dates as dates,
// texts as texts with the apostrophe stored as the acute accent.
TEST(Definizione, RangeAndValueConditionsReadTheirBoundsForTheFieldsKind)
{
    struct Caso
    {
        int tipo;
        const char* da;
        const char* a;
        const char* condizione; // nullptr: refused
    };
    // An empty bound drops its half of the condition. 9 to 10 passes only when compared as
    // numbers, since as text "9" comes after "10". A decimal comma becomes a point, BCD values are
    // quoted where floats are not, and dates are padded to two digits and must exist in the
    // calendar.
    const Caso casi[] = {
        {TipoIntero, "", "10", "(F<=10)"},
        {TipoStringa, "", "10", "(F<='10')"},
        {TipoIntero, "9", "10", "(F>=9)AND(F<=10)"},
        {TipoIntero, "10", "9", nullptr},
        {TipoFloat, "2,5", "", "(F>=2.5)"},
        {TipoBCD, "1,50", "12", "(F>='1.50')AND(F<='12')"},
        {TipoIntero, "1,5", "", nullptr},
        {TipoIntero, "1 OR 1=1", "", nullptr},
        {TipoData, "5/3/2024", "12/11/2024", "(F>='05/03/2024')AND(F<='12/11/2024')"},
        {TipoData, "12/11/2024", "5/3/2024", nullptr},
        {TipoData, "31/02/2024", "", nullptr},
        {TipoStringa, "D'Amico", "", "(F>='D´Amico')"},
        {TipoStringa, "b", "a", nullptr},
        {TipoOra, "", "10:30", "(F<='10:30')"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(QString("%1 [%2] [%3]").arg(c.tipo).arg(c.da, c.a).toStdString());
        QString condizione, errore;
        const bool ok = CondizioneRange("F", c.tipo, c.da, c.a, condizione, errore);
        // The result and the message go together: a refusal has to explain itself, or the dialog
        // would have nothing to show.
        EXPECT_EQ(ok, c.condizione != nullptr);
        if (ok)
            EXPECT_EQ(condizione, c.condizione);
        else
            EXPECT_FALSE(errore.isEmpty());
    }
    QString condizione, errore;
    ASSERT_TRUE(CondizioneValore("B.COGNOME", TipoStringa, "O'Neil", condizione, errore));
    EXPECT_EQ(condizione, "(B.COGNOME='O´Neil')");
    ASSERT_TRUE(CondizioneValore("IMPORTO", TipoValuta, "12,5", condizione, errore));
    EXPECT_EQ(condizione, "(IMPORTO='12.5')");
    // Text that does not read as a whole number is refused outright and never copied into the
    // condition.
    EXPECT_FALSE(CondizioneValore("IMPORTO", TipoIntero, "3') OR ('1'='1", condizione, errore));
}

TEST(Definizione, WrittenTextsAndTheStoredConditionsLength)
{
    // Without an alias the AS part is left out. Both results have the form EstraiCalc()
    // recognises, so a written formula can be read back.
    EXPECT_EQ(TestoFormula("XX.IMPORTO*2", ""), "(CALC (XX.IMPORTO*2))");
    EXPECT_EQ(TestoFormula("XX.IMPORTO*2", "DOPPIO"), "(CALC (XX.IMPORTO*2) AS DOPPIO)");
    EXPECT_EQ(TestoEstrazione(true, "A.DATA", "Anno"), "(EXTRACT (YEAR from A.DATA)) AS Anno");
    EXPECT_EQ(TestoConteggio("CODICE", "TOT"), "(CALC (COUNT(CODICE)) AS TOT)");
    EXPECT_EQ(TestoSommaRaggruppamento("IMPORTO", "Tot"), "(Calc (Sum(IMPORTO)) as Tot)");
    // Words on separate lines stay apart.
    EXPECT_EQ(CondizioneDaEditor("(CITTA='ROMA'\r\nOR\nCITTA='BARI')"),
              "(CITTA='ROMA' OR CITTA='BARI')");

    // The row starts with an old text, so the checks can tell a stored condition from an untouched
    // one.
    TRigaDefinizione r{1, "NOTE", RigaCampoMostrato, "vecchia"};
    QString errore;
    // The limit itself is accepted and one character more is refused. The row must then still hold
    // the x text: nothing is cut to fit.
    EXPECT_TRUE(ImpostaCondizione(r, QString(kLunghezzaCondizione, 'x'), errore));
    EXPECT_FALSE(ImpostaCondizione(r, QString(kLunghezzaCondizione + 1, 'y'), errore));
    EXPECT_EQ(r.Condizione, QString(kLunghezzaCondizione, 'x'));
    EXPECT_TRUE(errore.contains("255"));
}

} // namespace
