/*
 * Checks the text helpers that fit words into lines and codes into fixed widths. The wrapping
 * function gives back one line and the number of characters it used, and a caller adds that number
 * to its position to ask for the next line. The padding functions work on the string they are
 * given, and the order in which two of them are applied decides the result. Widths count
 * characters, not bytes, which is why accented letters appear in several tables.
 */
#include "core/text/layout_testo.h"
#include "support/nomi_casi.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace core;

namespace {

// `usati` counts the characters consumed, not those in `riga`: for "ABC DEF" in width 5 the line
// is "ABC" but 4 are used, since the blank after it is skipped.
struct CasoRiga
{
    const char* testo;
    int inizio;
    int larghezza;
    const char* riga;
    int usati;
};

void PrintTo(const CasoRiga& c, std::ostream* os)
{
    *os << '"' << c.testo << "\" da " << c.inizio << " in " << c.larghezza;
}

class SpezzaRigaTestoTest : public ::testing::TestWithParam<CasoRiga>
{
};

TEST_P(SpezzaRigaTestoTest, OneLine)
{
    const auto& c = GetParam();
    // Starts with leftover text so that the cases expecting an empty line prove that the function
    // clears it.
    QString riga = QStringLiteral("resto di prima");
    EXPECT_EQ(SpezzaRigaTesto(QString::fromUtf8(c.testo), riga, c.inizio, c.larghezza), c.usati)
        << c.testo << " from " << c.inizio;
    EXPECT_EQ(riga, QString::fromUtf8(c.riga));
}

// With "AB CDE" in width 5 the second word would end at 6, so the line is "AB" and 3 characters
// are used. A CR LF pair ends the line and counts as two: "AB\r\nCD" uses 4. A word longer than
// the width is cut at the width.
INSTANTIATE_TEST_SUITE_P(
    Casi, SpezzaRigaTestoTest,
    ::testing::Values(CasoRiga{"ABC DEF", 0, 5, "ABC", 4}, CasoRiga{"ABC DEF", 4, 5, "DEF", 3},
                      CasoRiga{"ABCDEFGH", 0, 5, "ABCDE", 5}, CasoRiga{"ABCDEFGH", 5, 5, "FGH", 3},
                      CasoRiga{"AB\r\nCD", 0, 5, "AB", 4}, CasoRiga{"AB\r\nCD", 4, 5, "CD", 2},
                      CasoRiga{"ABC DEF", 7, 5, "", 0}, CasoRiga{"", 0, 5, "", 0},
                      // The blank goes in only when the next word fits behind it.
                      CasoRiga{"AB CD", 0, 6, "AB CD", 5}, CasoRiga{"AB CDE", 0, 5, "AB", 3},
                      CasoRiga{"A  B", 0, 5, "A  B", 4},
                      // Accented letters are one character each.
                      CasoRiga{"però è così", 0, 6, "però è", 7},
                      CasoRiga{"però è così", 7, 6, "così", 4},
                      // A width under 1 still moves on, one character a line.
                      CasoRiga{"AB", 0, 1, "A", 1}, CasoRiga{"AB", 0, 0, "A", 1}),
    [](const auto& info) {
        // The same text appears with several starts and widths, so all three values go into the
        // name to keep it unique.
        const CasoRiga& c = info.param;
        return test::NomeCaso(c.testo) + "_da_" + std::to_string(c.inizio) + "_larga_" +
               std::to_string(c.larghezza);
    });

TEST(SpezzaRigaTesto, WrapsAParagraphLineByLine)
{
    const QString testo =
        QStringLiteral("Il paziente è stato visitato oggi\r\nControllo tra un mese");
    QStringList righe;
    QString riga;
    int pos = 0;
    // A result of 0 means the end of the text and stops the loop; any line before it must use at
    // least one character, or the position would stay still. "Il paziente" is 11 characters, one
    // over the width, so "Il" stands alone and uses 3.
    for (int usati; (usati = SpezzaRigaTesto(testo, riga, pos, 10)) > 0; pos += usati)
        righe << riga;
    EXPECT_EQ(righe, QStringList({"Il", "paziente è", "stato", "visitato", "oggi", "Controllo",
                                  "tra un", "mese"}));
    EXPECT_EQ(pos, testo.size());
}

TEST(SpezzaRigaTesto, EmbeddedNulEndsTheText)
{
    QString riga;
    // QChar() is the NUL character, so the string holds five characters, of which the function
    // sees the first two.
    const QString testo = QStringLiteral("AB") + QChar() + QStringLiteral("CD");
    EXPECT_EQ(SpezzaRigaTesto(testo, riga, 0, 10), 2);
    EXPECT_EQ(riga, QStringLiteral("AB"));
}

TEST(SpezzaRigaTestoFine, LastLineAnswers1025SoTheCallerLoopEnds)
{
    const QString testo = QStringLiteral("Seduta di igiene orale");
    QString riga;
    EXPECT_EQ(SpezzaRigaTestoFine(testo, riga, 0, 10), 10);
    EXPECT_EQ(riga, QStringLiteral("Seduta di"));
    EXPECT_EQ(SpezzaRigaTestoFine(testo, riga, 10, 10), 7);
    EXPECT_EQ(riga, QStringLiteral("igiene"));
    // "orale" uses 5 characters, from 17 to the end at 22, but the answer is 1025. It is an end
    // mark, not a count, and `riga` still holds a line to be printed.
    EXPECT_EQ(SpezzaRigaTestoFine(testo, riga, 17, 10), 1025);
    EXPECT_EQ(riga, QStringLiteral("orale"));
}

TEST(LunghezzaParolaSuccessiva, CountsUpToBlankCrOrEndWithinTheLimit)
{
    // "uno" starts at 0, "due" at 4 and "tre" at 9, after the CR LF; 12 is the end of the text.
    // Starting on a blank or at the end gives 0, and a limit of 2 cuts "uno" to 2.
    const QString testo = QStringLiteral("uno due\r\ntre");
    EXPECT_EQ(LunghezzaParolaSuccessiva(testo, 0, 10), 3);
    EXPECT_EQ(LunghezzaParolaSuccessiva(testo, 4, 10), 3);
    EXPECT_EQ(LunghezzaParolaSuccessiva(testo, 9, 10), 3);
    EXPECT_EQ(LunghezzaParolaSuccessiva(testo, 0, 2), 2);
    EXPECT_EQ(LunghezzaParolaSuccessiva(testo, 3, 10), 0);
    EXPECT_EQ(LunghezzaParolaSuccessiva(testo, 12, 10), 0);
}

TEST(Allinea, CutPadOrKeep)
{
    struct Caso
    {
        const char* testo;
        int larghezza;
        const char* destra;
        const char* sinistra;
    };
    // Text that is too long loses its last characters on both sides: even aligned right, "12345"
    // in width 3 is "123", not "345". A width of zero or less gives empty text.
    const Caso casi[] = {
        {"12345", 3, "123", "123"},
        {"7", 3, "  7", "7  "},
        {"ABC", 3, "ABC", "ABC"},
        {"ABC", 0, "", ""},
        {"ABC", -2, "", ""},
        {"", 2, "  ", "  "},
        {"città", 7, "  città", "città  "},
        {"perché", 4, "perc", "perc"},
    };
    for (const auto& c : casi) {
        const QString t = QString::fromUtf8(c.testo);
        EXPECT_EQ(AllineaADestra(t, c.larghezza), QString::fromUtf8(c.destra)) << c.testo;
        EXPECT_EQ(AllineaASinistra(t, c.larghezza), QString::fromUtf8(c.sinistra)) << c.testo;
    }
}

TEST(Allinea, NumberIntoFixedWidthCode)
{
    // Replacing blanks with zeros works because the number's text has none of its own, so just the
    // padding changes.
    EXPECT_EQ(AllineaADestra(QString::number(42), 5).replace(' ', '0'), QStringLiteral("00042"));
}

TEST(VerificaSoloCifre, OnlyTheDigitsZeroToNine)
{
    EXPECT_TRUE(VerificaSoloCifre(QStringLiteral("0123456789")));
    EXPECT_TRUE(VerificaSoloCifre(QStringLiteral("00100")));
    // Empty text is refused, so a true answer also means that there is at least one digit.
    EXPECT_FALSE(VerificaSoloCifre(QString()));
    EXPECT_FALSE(VerificaSoloCifre(QStringLiteral("12a")));
    EXPECT_FALSE(VerificaSoloCifre(QStringLiteral(" 12")));
    EXPECT_FALSE(VerificaSoloCifre(QStringLiteral("12.5")));
    EXPECT_FALSE(VerificaSoloCifre(QStringLiteral("-1")));
    EXPECT_FALSE(VerificaSoloCifre(QString::fromUtf8("١٢"))); // other scripts' digits
}

TEST(CompletaConZeri, PadsTheLeadingNumber)
{
    struct Caso
    {
        const char* testo;
        int larghezza;
        int massima;
        const char* atteso;
    };
    // " 12 " loses its leading blank and keeps the trailing one, so three characters need three
    // zeros to reach 6. The last number limits the whole result: "12A" with its number padded to
    // six digits is seven characters long, too many for 6 but within 8.
    const Caso casi[] = {
        {" 12 ", 6, 6, "00012 "}, // the trailing blank belongs to the number
        {" 12", 6, 6, "000012"},  {"12", 2, 2, "12"},   {"1234567", 6, 6, "1234567"},
        {"A12", 6, 6, "A12"},     {"12A", 6, 6, "12A"}, {"12A", 6, 8, "000012A"},
        {"", 6, 6, ""},           {"   ", 6, 6, "   "}, {"7", 3, 3, "007"},
    };
    for (const auto& c : casi) {
        QString t = QString::fromUtf8(c.testo);
        CompletaConZeri(t, c.larghezza, c.massima);
        EXPECT_EQ(t, QString::fromUtf8(c.atteso)) << '"' << c.testo << '"';
        // The second function must give the same result as the first on every row.
        QString t2 = QString::fromUtf8(c.testo);
        CompletaConZeriTesto(t2, c.larghezza, c.massima);
        EXPECT_EQ(t2, t);
    }
}

TEST(CompletaConSottolineature, PadsShortCodesAfterZeroPadding)
{
    struct Caso
    {
        const char* testo;
        int larghezza;
        const char* atteso;
    };
    // Leading blanks go just when there is room to pad: "  AB" becomes "AB__", while "  ABCD"
    // already exceeds 4 and keeps them. Empty text is not filled.
    const Caso casi[] = {
        {"  AB", 4, "AB__"}, {"ABCD", 3, "ABCD"}, {"  ABCD", 4, "  ABCD"},
        {"", 4, ""},         {"A", 1, "A"},       {"àb", 4, "àb__"},
    };
    for (const auto& c : casi) {
        QString t = QString::fromUtf8(c.testo);
        CompletaConSottolineature(t, c.larghezza);
        EXPECT_EQ(t, QString::fromUtf8(c.atteso)) << '"' << c.testo << '"';
    }

    // The accounting link's pair: a numeric code comes out zero-padded, any other underlined.
    QString numerico = QStringLiteral("12");
    // The zeros must come first. Underscores first would turn "12" into "12____", already six
    // characters long, and no zero would be added.
    CompletaConZeri(numerico, 6, 6);
    CompletaConSottolineature(numerico, 6);
    EXPECT_EQ(numerico, QStringLiteral("000012"));
    QString lettere = QStringLiteral("AB1");
    CompletaConZeri(lettere, 6, 6);
    CompletaConSottolineature(lettere, 6);
    EXPECT_EQ(lettere, QStringLiteral("AB1___"));
}

} // namespace
