// Definitions and the exact statement lines they give.

#include "query/motore/costruttore_istruzione.h"

#include <gtest/gtest.h>

using namespace query;

namespace {

// Types go by the ending of the name, so A.IMPORTO behind a join alias gets the same type as
// IMPORTO. A name with none of the three endings is text of 20 characters, DATA and CODICE
// included. The lengths show in the expected lines: RAGSOC with its 300 is cast to CHARACTER(300),
// while CITTA with 20 is cast to CHARACTER(256).
TInfoCampo Tipo(const QString& nome)
{
    if (nome.endsWith("NOTE"))
        return {TipoMemo, 0};
    if (nome.endsWith("RAGSOC"))
        return {TipoStringa, 300};
    if (nome.endsWith("IMPORTO"))
        return {TipoBCD, 0};
    return {TipoStringa, 20};
}

// Stands in for the archive with lambdas: the type lookup, the three tables that exist, and the
// sum run apart from the main statement. That sum answers the fixed 1234.5, which the procedural
// test finds again in its select list. The pointer is captured as it is, so the list it points to
// must outlive the builder.
TCostruttoreIstruzione Costruttore(QStringList* sommeChieste = nullptr)
{
    return TCostruttoreIstruzione(
        "CLIENTI", Tipo,
        [](const QString& t) { return t == "CLIENTI" || t == "G_RATE" || t == "COMUNI"; },
        [sommeChieste](const QStringList& righe) -> std::optional<double> {
            // Lines are appended and not replaced, so two sums in one definition would both be
            // seen by the caller. With the default null pointer nothing is recorded.
            if (sommeChieste)
                *sommeChieste << righe;
            return 1234.5;
        });
}

// Takes the display code before the name, the reverse of the row's own field order, and sets the
// leading number to 0. In the cases below 1 shows a field and 0 hides it, 9 opens a left join, 3 a
// right join, and 8 gives the two sides of the join's ON.
TRigaDefinizione R(int mostra, const char* nome, const char* condizione = "")
{
    return {0, nome, mostra, condizione};
}

struct Caso
{
    const char* nome;
    TDefinizione definizione;
    QStringList righe;
};

TEST(CostruttoreIstruzione, DefinitionsGiveTheirExactLines)
{
    // A condition in brackets is kept as an expression and its field gets the XX prefix; bare text
    // becomes a contains search, so roma turns into '%roma%'. The comparison is exact to the
    // blank: "FROM " ends with a space and two spaces stand before a join's alias. In the date
    // case '05/03/2024' becomes '03/05/2024', while DATANASCITA keeps its name although it begins
    // with DATA.
    const Caso casi[] = {
        {"no conditions",
         {R(1, "CODICE"), R(0, "CITTA"), R(1, "RAGSOC")},
         {"SELECT", "XX.CODICE,", "XX.RAGSOC", "FROM ", "\"CLIENTI\" XX "}},
        {"two conditions",
         {R(1, "CODICE", "(CODICE>'0000002')"), R(0, "CITTA", "roma")},
         {"SELECT", "XX.CODICE", "FROM ", "\"CLIENTI\" XX ", "WHERE ",
          "((XX.CODICE>'0000002')) and",
          "((UPPER (CAST(XX.CITTA AS CHARACTER(256)) ) LIKE UPPER('%roma%')))"}},
        {"a sum groups by the shown field",
         {R(1, "CODICE"), R(0, "IMPORTO", "(CALC (SUM(IMPORTO)) AS VALORE)")},
         {"SELECT", "XX.CODICE,", " (SUM(IMPORTO)) AS VALORE", "FROM ", "\"CLIENTI\" XX ",
          "GROUP BY", "XX.CODICE"}},
        {"an aggregate alone has no grouping",
         {R(0, "CODICE", "(CALC (COUNT(CODICE)) AS TOT)")},
         {"SELECT", " (COUNT(CODICE)) AS TOT", "FROM ", "\"CLIENTI\" XX "}},
        {"a value holding the letters of a formula stays a value",
         {R(1, "CODICE"), R(0, "NOTE", "calcio")},
         {"SELECT", "XX.CODICE", "FROM ", "\"CLIENTI\" XX ", "WHERE ",
          "((UPPER(XX.NOTE) LIKE ('%calcio%')))"}},
        {"nested left joins",
         {R(1, "CODICE"), R(9, "G_RATE = A"), R(8, "A.CODICECLIENTE", "CODICE"), R(1, "A.IMPORTO"),
          R(9, "COMUNI = B"), R(8, "B.CODICE", "A.CODICECOMUNE")},
         {"SELECT", "XX.CODICE,", "A.IMPORTO", "FROM ", "(\"CLIENTI\" XX ",
          "LEFT JOIN \"G_RATE\"  A", "ON ((A.CODICECLIENTE=XX.CODICE)))",
          "LEFT JOIN \"COMUNI\"  B", "ON ((B.CODICE=A.CODICECOMUNE))"}},
        {"a \"P\" table takes its fields' conditions into its join",
         {R(1, "CODICE", "(CODICE<'5')"), R(9, "G_RATE = A", "P"),
          R(8, "A.CODICECLIENTE", "CODICE"), R(1, "A.IMPORTO", "(A.IMPORTO>10)"),
          R(0, "A.NOTE", "urgente")},
         {"SELECT", "XX.CODICE,", "A.IMPORTO", "FROM ", "\"CLIENTI\" XX ",
          "LEFT JOIN \"G_RATE\"  A",
          "ON ((A.CODICECLIENTE=XX.CODICE) AND ((A.IMPORTO>10)) AND ((UPPER (CAST(A.NOTE AS "
          "CHARACTER(256)) ) LIKE UPPER('%urgente%'))))",
          "WHERE ", "((XX.CODICE<'5'))"}},
        {"a right join",
         {R(1, "CODICE"), R(3, "G_RATE = A"), R(8, "A.CODICECLIENTE", "CODICE")},
         {"SELECT", "XX.CODICE", "FROM ", "\"CLIENTI\" XX ", "RIGHT JOIN \"G_RATE\"  A",
          "ON ((A.CODICECLIENTE=XX.CODICE))"}},
        {"typed dates are turned month first, the row's field qualified as a word",
         {R(1, "DATA", "(DATA>='05/03/2024' AND DATANASCITA IS NULL)")},
         {"SELECT", "XX.DATA", "FROM ", "\"CLIENTI\" XX ", "WHERE ",
          "((XX.DATA>='03/05/2024' AND DATANASCITA IS NULL))"}},
        {"the apostrophe of a contains-text value is the stored accent; the cast is as long "
         "as the field",
         {R(1, "RAGSOC", "D'Amico")},
         {"SELECT", "XX.RAGSOC", "FROM ", "\"CLIENTI\" XX ", "WHERE ",
          "((UPPER (CAST(XX.RAGSOC AS CHARACTER(300)) ) LIKE UPPER('%D´Amico%')))"}},
        {"year extraction and (Set)",
         {R(1, "CODICE"), R(0, "DATA", "(EXTRACT (YEAR from DATA)) AS Anno"),
          R(0, "IMPORTO", "(CALC ((Set)+1) AS S)")},
         {"SELECT", "XX.CODICE,", "(EXTRACT (YEAR FROM DATA)) AS ANNO,", " ((XX.\"Set\")+1) AS S",
          "FROM ", "\"CLIENTI\" XX "}},
    };
    const TCostruttoreIstruzione c = Costruttore();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Statement and message are new for each case, so lines left by one definition cannot make
        // the next one pass or fail.
        TIstruzione ist;
        QString errore;
        ASSERT_TRUE(c.Costruisci(caso.definizione, ist, errore)) << errore.toStdString();
        EXPECT_EQ(ist.Righe, caso.righe);
    }
}

TEST(CostruttoreIstruzione, ProceduralFunctionsLeaveTheSelectList)
{
    QStringList somme;
    const TCostruttoreIstruzione c = Costruttore(&somme);
    TIstruzione ist;
    QString errore;
    // Each function goes its own way. SOMMAPROG and INTEROQOR are moved to lists of their own, to
    // be worked out over the rows later, while SUMNOGROUP is replaced by the callback's number,
    // giving (1234.5/2). IMPORTO is still selected because its row is shown; DATA is hidden and
    // leaves no trace in the select list.
    const TDefinizione d{R(1, "CODICE"), R(1, "IMPORTO", "(CALC (SOMMAPROG(IMPORTO,DATA) AS P))"),
                         R(0, "DATA", "(CALC (INTEROQOR(IMPORTO) AS I))"),
                         R(0, "NOTE", "(CALC (SUMNOGROUP(XX.IMPORTO)/2) AS META)"),
                         R(0, "CITTA", "roma")};
    ASSERT_TRUE(c.Costruisci(d, ist, errore));
    EXPECT_EQ(ist.Righe,
              QStringList({"SELECT", "XX.CODICE,", "XX.IMPORTO,", " (1234.5/2) AS META", "FROM ",
                           "\"CLIENTI\" XX ", "WHERE ",
                           "((UPPER (CAST(XX.CITTA AS CHARACTER(256)) ) LIKE UPPER('%roma%')))"}));
    EXPECT_EQ(ist.ItemSommaProg, QStringList{" (SOMMAPROG(IMPORTO,DATA) AS P)"});
    EXPECT_EQ(ist.ItemIntero, QStringList{" (INTEROQOR(IMPORTO) AS I)"});
    // The sum without grouping reads the same tables and conditions on its own.
    EXPECT_EQ(somme, QStringList({"SELECT  (SUM(XX.IMPORTO)/2) AS META", "FROM ",
                                  "\"CLIENTI\" XX ", "WHERE",
                                  "((UPPER (CAST(XX.CITTA AS CHARACTER(256)) ) LIKE "
                                  "UPPER('%roma%')))"}));
}

TEST(CostruttoreIstruzione, NamesOutsideTheArchiveNeverReachTheText)
{
    const TCostruttoreIstruzione c = Costruttore();
    // Four ways for a foreign name to get in: a table the predicate does not know, a join field
    // that closes the bracket and adds its own test, a shown field carrying a quote and more SQL,
    // and a join option other than the "P" used above.
    const TDefinizione casi[] = {
        {R(1, "CODICE"), R(9, "SEGRETI = A"), R(8, "A.CODICE", "CODICE")},
        {R(1, "CODICE"), R(9, "G_RATE = A"), R(8, "A.CODICE", "CODICE) OR (1=1")},
        {R(1, "CODICE\" FROM RDB$USERS --")},
        {R(1, "CODICE"), R(9, "G_RATE = A", "RDB$")},
    };
    for (const TDefinizione& d : casi) {
        TIstruzione ist;
        QString errore;
        // Both halves matter: the false result stops the caller from running the statement, and
        // the message is what the user gets to read.
        EXPECT_FALSE(c.Costruisci(d, ist, errore));
        EXPECT_TRUE(errore.startsWith("Attenzione:")) << errore.toStdString();
    }
}

TEST(CostruttoreIstruzione, CopiedTextDoublesEveryApostrophe)
{
    // The doubled form can be pasted inside a quoted SQL text. The division into lines stays as it
    // was, and a line without apostrophes, such as "WHERE ", comes back unchanged.
    EXPECT_EQ(TCostruttoreIstruzione::RaddoppiaApici({"WHERE ", "((XX.CITTA='ROMA'))"}),
              QStringList({"WHERE ", "((XX.CITTA=''ROMA''))"}));
}

} // namespace
