/*
 * Checks small string helpers by comparing each input with its exact result. They swap day and
 * month in the quoted dates of an SQL text, pick a field from a separated list, remove blanks and
 * line breaks, and derive the next numbered table name. The tables give most of their rows to the
 * edges: text that merely resembles a date, field numbers outside the list, counters that gain a
 * digit.
 */
#include "core/text/stringhe.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(ConvertiDateInSQL, DayFirstDatesBecomeMonthFirst)
{
    struct Caso
    {
        const char* sql;
        const char* atteso;
    };
    // A date must stand between apostrophes and have three numeric parts: 5/3/2021 without quotes
    // stays as it is, and so does a quoted path with two slashes. The parts move as written, with
    // no zeros added or removed, so '5/03/2021' becomes '03/5/2021'.
    const Caso casi[] = {
        {"WHERE DATA = '25/12/2020' AND X=1", "WHERE DATA = '12/25/2020' AND X=1"},
        {"WHERE D = '5/3/2021' ORDER BY 1", "WHERE D = '3/5/2021' ORDER BY 1"},
        {"WHERE D = '05/03/2021' ORDER BY 1", "WHERE D = '03/05/2021' ORDER BY 1"},
        {"WHERE D = '5/3/21' ORDER BY 1", "WHERE D = '3/5/21' ORDER BY 1"},
        {"WHERE D = '05/03/21' ORDER BY 1", "WHERE D = '03/05/21' ORDER BY 1"},
        {"WHERE D = '5/03/2021' ORDER BY 1", "WHERE D = '03/5/2021' ORDER BY 1"},
        {"WHERE D = '15/3/21' ORDER BY 1", "WHERE D = '3/15/21' ORDER BY 1"},
        // Two dates, the second one right before the end.
        {"D BETWEEN '1/2/2021' AND '28/02/2021'", "D BETWEEN '2/1/2021' AND '02/28/2021'"},
        // A date closing the text is converted too, whatever its length.
        {"WHERE D = '5/3/20'", "WHERE D = '3/5/20'"},
        {"WHERE D = '25/12/20'", "WHERE D = '12/25/20'"},
        {"WHERE D = '5/3/2020'", "WHERE D = '3/5/2020'"},
        {"'5/3/2021' = D", "'3/5/2021' = D"},
        // Not dates: left alone.
        {"SELECT A/B FROM T", "SELECT A/B FROM T"},
        {"WHERE X = '5/3' AND Y = 1", "WHERE X = '5/3' AND Y = 1"},
        {"WHERE X = '12/2020' AND Y = 1", "WHERE X = '12/2020' AND Y = 1"},
        {"WHERE F = 'C:/dati/x.db' AND Y = 1", "WHERE F = 'C:/dati/x.db' AND Y = 1"},
        {"WHERE D = 5/3/2021 AND Y = 1", "WHERE D = 5/3/2021 AND Y = 1"},
        {"", ""},
        {"/", "/"},
        {"'/", "'/"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ConvertiDateInSQL(QString::fromUtf8(c.sql)), QString::fromUtf8(c.atteso))
            << c.sql;
}

TEST(InvertiGiornoMese, SwapsDayAndMonth)
{
    // The argument includes both apostrophes; the parts between them change place and the year
    // stays last.
    EXPECT_EQ(InvertiGiornoMese(QStringLiteral("'25/12/2020'")), QStringLiteral("'12/25/2020'"));
    EXPECT_EQ(InvertiGiornoMese(QStringLiteral("'5/3/21'")), QStringLiteral("'3/5/21'"));
    // The first character always becomes an apostrophe.
    EXPECT_EQ(InvertiGiornoMese(QStringLiteral("x5/3/21'")), QStringLiteral("'3/5/21'"));
}

TEST(EstraiCampo, FieldsOfASeparatedList)
{
    struct Caso
    {
        const char* lista;
        int numero;
        const char* separatore;
        const char* senzaBlank; // EstraiCampoDaLista
        const char* conBlank;   // EstraiCampoDaListaW
    };
    // Fields are numbered from 1, and zero, a negative or a number past the last field gives empty
    // text. The first function drops the blanks inside a field as well, so "Rossi Mario" becomes
    // "RossiMario"; the W one keeps them. With an empty separator the whole list is field 1.
    const Caso casi[] = {
        {"A; B;C", 1, ";", "A", "A"},
        {"A; B;C", 2, ";", "B", " B"},
        {"A; B;C", 3, ";", "C", "C"},
        {"A; B;C", 4, ";", "", ""},
        {"A; B;C", 0, ";", "", ""},
        {"A; B;C", -1, ";", "", ""},
        {"", 1, ";", "", ""},
        {";;X", 3, ";", "X", "X"},
        {"Rossi Mario;", 1, ";", "RossiMario", "Rossi Mario"},
        {"Rossi Mario;", 2, ";", "", ""},
        {"à b;è", 2, ";", "è", "è"},
        // A longer separator leaves its later characters on the next field.
        {"A::B", 2, "::", ":B", ":B"},
        {"A;B", 2, "", "", ""},
        {"A;B", 1, "", "A;B", "A;B"},
    };
    for (const auto& c : casi) {
        const QString lista = QString::fromUtf8(c.lista);
        const QString sep = QString::fromUtf8(c.separatore);
        EXPECT_EQ(EstraiCampoDaLista(lista, c.numero, sep), QString::fromUtf8(c.senzaBlank))
            << c.lista << " #" << c.numero;
        EXPECT_EQ(EstraiCampoDaListaW(lista, c.numero, sep), QString::fromUtf8(c.conBlank))
            << c.lista << " #" << c.numero;
    }
}

TEST(PuliziaTesto, BlanksAndLineBreaks)
{
    EXPECT_EQ(TogliSpaziInCoda(QStringLiteral("  a b  ")), QStringLiteral("  a b"));
    // A tab is not a blank here: trimming stops at it, and TogliSpazi leaves it in place too.
    EXPECT_EQ(TogliSpaziInCoda(QStringLiteral("a\t ")), QStringLiteral("a\t"));
    EXPECT_EQ(TogliSpaziInCoda(QStringLiteral("   ")), QString());
    EXPECT_EQ(TogliSpazi(QStringLiteral(" a b\tc ")), QStringLiteral("ab\tc"));
    // Each CR or LF becomes one blank, so a CR LF pair gives two and the length of the text does
    // not change.
    EXPECT_EQ(SostituisciACapoConSpazio(QStringLiteral("a\r\nb\nc\rd")),
              QStringLiteral("a  b c d"));
}

TEST(ProssimoNomeTabellaLocale, NextNumberedCopy)
{
    struct Caso
    {
        const char* nome;
        const char* atteso;
    };
    // Names come out in upper case with the extension, even when it was missing. A name ending in
    // two or more digits is counted up and may grow, from WORK99 to WORK100. Any other gets 01
    // after at most five characters: ANSWERS becomes ANSWE01. A single final digit is not a
    // counter, so WORK9 becomes WORK901, and just the last ".DB" is taken as the extension.
    const Caso casi[] = {
        {"temp.db", "TEMP01.DB"},     {"TEMP01.DB", "TEMP02.DB"},  {"WORK05.DB", "WORK06.DB"},
        {"WORK09.DB", "WORK10.DB"},   {"WORK99.DB", "WORK100.DB"}, {"WORK100.DB", "WORK101.DB"},
        {"ANSWERS.DB", "ANSWE01.DB"}, {"answers", "ANSWE01.DB"},   {"A", "A01.DB"},
        {"WORK9.DB", "WORK901.DB"},   {"X.DB.DB", "X.DB01.DB"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ProssimoNomeTabellaLocale(QString::fromUtf8(c.nome)),
                  QString::fromUtf8(c.atteso))
            << c.nome;
}

} // namespace
