/*
 * Fixes the rules for amounts: rounding, display text, reading of typed numbers, comparison in
 * cents and the number form used in exchanged files. Most checks are tables of a value and its
 * exact result, and the written forms that can be typed or exchanged are also fed back to their
 * readers. The display functions depend on the global StampaImportiZero, so the tests that use it
 * set it first. One test changes the locales of the whole process and puts them back when it ends.
 */
#include "core/text/importi.h"
#include "support/ambiente.h"
#include "support/nomi_casi.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using namespace core;

namespace {

// `atteso` is a long double because the comparison is exact: where that type is wider than double,
// 1.01 and 1.01L are different values.
struct CasoArrotonda
{
    int decimali;
    double valore;
    long double atteso;
};

// GoogleTest finds this overload through the parameter's type, so it must stay in the same
// namespace as the struct; without it a failure would show raw bytes.
void PrintTo(const CasoArrotonda& c, std::ostream* os)
{
    *os << c.valore << " a " << c.decimali << " decimali";
}

class ArrotondaValoreTest : public ::testing::TestWithParam<CasoArrotonda>
{
};

TEST_P(ArrotondaValoreTest, RoundsHalfAwayFromZeroToTheDecimalValue)
{
    const auto& c = GetParam();
    // Equality is exact, with no tolerance. It cannot tell -0.0 from 0.0, so the sign of a zero
    // result is checked in a separate test.
    EXPECT_EQ(ArrotondaValore(c.decimali, c.valore), c.atteso)
        << c.decimali << " decimals of " << c.valore;
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ArrotondaValoreTest,
    ::testing::Values(
        // The double nearest 1.005 lies just below it: the margin still rounds it up.
        CasoArrotonda{2, 1.005, 1.01L}, CasoArrotonda{2, -1.005, -1.01L},
        CasoArrotonda{2, 2.3449999995, 2.35L}, CasoArrotonda{2, 2.344999, 2.34L},
        CasoArrotonda{0, 2.5, 3.0L}, CasoArrotonda{0, -2.5, -3.0L}, CasoArrotonda{2, -0.0, 0.0L},
        CasoArrotonda{2, 0.0, 0.0L},
        // Short of one half by less than a ten-millionth: up; by more: down.
        CasoArrotonda{2, 1.2349999992, 1.24L}, CasoArrotonda{2, 1.234999998, 1.23L},
        CasoArrotonda{2, -1.2349999992, -1.24L}, CasoArrotonda{2, -1.234999998, -1.23L},
        CasoArrotonda{2, 2.675, 2.68L}, CasoArrotonda{2, 0.115, 0.12L},
        CasoArrotonda{2, 0.004, 0.0L}, CasoArrotonda{2, -0.004, 0.0L},
        CasoArrotonda{2, 12345678.905, 12345678.91L}, CasoArrotonda{2, 19.99, 19.99L},
        CasoArrotonda{3, 1.0005, 1.001L}, CasoArrotonda{9, 0.1234567895, 0.12345679L},
        CasoArrotonda{1, 0.05, 0.1L},
        // A negative count of decimals counts as none.
        CasoArrotonda{-1, 2.5, 3.0L}, CasoArrotonda{-3, 1234.4, 1234.0L}),
    [](const auto& info) {
        // Case names must be unique in the suite, or GoogleTest stops the program. The value alone
        // would not do: 2.5 appears with 0 and with -1 decimals.
        return test::NomeCaso(info.param.valore) + "_a_" + test::NomeCaso(info.param.decimali) +
               "_decimali";
    });

TEST(ArrotondaValore, ResultIsExactlyTheValueOfTheDecimalText)
{
    // Every cent from -10 to 10, reached from either side, comes back as the value nearest its
    // text, so rounded amounts compare equal to amounts typed by the user.
    for (int cent = -1000; cent <= 1000; ++cent) {
        // The division is done in long double to get the value nearest the decimal text; `quasi`
        // is the same amount divided in double, as a caller would usually hold it.
        const long double atteso = static_cast<long double>(cent) / 100.0L;
        const double quasi = static_cast<double>(cent) / 100.0;
        // ASSERT ends the test at the first wrong cent instead of reporting up to 2001 of them
        // three times over.
        ASSERT_EQ(ArrotondaValore(2, quasi), atteso) << cent;
        // nextafter moves to the neighbouring double, the smallest error a calculation can leave;
        // one step up and one step down must both round back to the same cent.
        ASSERT_EQ(ArrotondaValore(2, std::nextafter(quasi, 1e9)), atteso) << cent;
        ASSERT_EQ(ArrotondaValore(2, std::nextafter(quasi, -1e9)), atteso) << cent;
    }
    // A small negative amount that rounds to zero must lose its minus, or it could later be
    // printed as "-0".
    EXPECT_FALSE(std::signbit(ArrotondaValore(2, -0.001)));
}

TEST(ArrotondaValore, MoreThanNineDecimalsIsRefused)
{
    // Nine is the last accepted count of decimals, so the pair of checks holds the limit from both
    // sides.
    EXPECT_THROW(ArrotondaValore(10, 1.0), std::out_of_range);
    EXPECT_NO_THROW(ArrotondaValore(9, 1.0));
}

TEST(ArrotondaValore, ValuesWithoutARoundedFormComeBackUntouched)
{
    EXPECT_EQ(ArrotondaValore(2, 1e30L), 1e30L);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(ArrotondaValore(2, NAN)));
    EXPECT_TRUE(std::isinf(ArrotondaValore(2, INFINITY)));
}

// One value with the text of both writers, because each rounds the value by itself: 1234.5 is
// "1.235" without decimals and "1.234,50" with them.
struct CasoFormato
{
    double valore;
    const char* intero;
    const char* decimali;
};

void PrintTo(const CasoFormato& c, std::ostream* os)
{
    *os << c.valore;
}

class FormattaImportoTest : public ::testing::TestWithParam<CasoFormato>
{
protected:
    // StampaImportiZero is global and another test sets it to 1; without this reset the zero cases
    // would depend on the order in which tests run.
    void SetUp() override { StampaImportiZero = 0; }
};

TEST_P(FormattaImportoTest, DotsForThousandsCommaForDecimals)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormattaImportoIntero(c.valore), QString::fromUtf8(c.intero)) << c.valore;
    EXPECT_EQ(FormattaImportoDecimali(c.valore), QString::fromUtf8(c.decimali)) << c.valore;
}

// An exact zero gives empty text, but 0.001, which merely rounds to zero, is written "0,00", and
// -0.001 loses its minus. Rounding can add a thousands group: 999.995 becomes "1.000,00". The text
// for 1.005 is "1,00" although ArrotondaValore gives 1.01 for two decimals, so the two roundings
// are not interchangeable.
INSTANTIATE_TEST_SUITE_P(
    Casi, FormattaImportoTest,
    ::testing::Values(CasoFormato{0.0, "", ""}, CasoFormato{-0.0, "", ""},
                      CasoFormato{0.001, "0", "0,00"}, CasoFormato{-0.001, "0", "0,00"},
                      CasoFormato{1234.5, "1.235", "1.234,50"},
                      CasoFormato{-1234.5, "-1.235", "-1.234,50"},
                      CasoFormato{1000000.5, "1.000.001", "1.000.000,50"},
                      CasoFormato{999.995, "1.000", "1.000,00"},
                      CasoFormato{999.4, "999", "999,40"},
                      CasoFormato{123456789.126, "123.456.789", "123.456.789,13"},
                      CasoFormato{1.005, "1", "1,00"}, CasoFormato{0.5, "1", "0,50"},
                      CasoFormato{-0.5, "-1", "-0,50"}, CasoFormato{100, "100", "100,00"}),
    [](const auto& info) { return test::NomeCaso(info.param.valore); });

TEST(FormattaImportoDecimali, ZeroIsWrittenOnlyWhenTheSwitchIsOne)
{
    // The switch concerns the text with decimals; the whole-number text of zero stays empty even
    // when it is 1.
    StampaImportiZero = 1;
    EXPECT_EQ(FormattaImportoDecimali(0.0), QStringLiteral("0,00"));
    EXPECT_EQ(FormattaImportoIntero(0.0), QString());

    // Any other value is taken back to the default.
    StampaImportiZero = 7;
    // This call also writes the global: finding 7, it treats it as the default and stores 0. The
    // check on StampaImportiZero therefore has to come after it, and the test leaves the default
    // behind.
    EXPECT_EQ(FormattaImportoDecimali(0.0), QString());
    EXPECT_EQ(StampaImportiZero, 0);
}

// A field's display and edit formats: the digits they always write, the ones they drop, the
// thousands dots, the rounding.
TEST(FormattaNumero, WritesTheFieldFormatsWithTheLibrarySeparators)
{
    // The format itself is written with a comma for thousands and a point for decimals, while the
    // result swaps them. A 0 forces a digit and a # drops a missing one: 7 with "000" gives "007",
    // and 12 with "0.##" gives "12" with no comma left hanging.
    const struct
    {
        double valore;
        const char* formato;
        const char* testo;
    } casi[] = {
        {1234.5, ",0.00", "1.234,50"},
        {0.0, ",0.00", "0,00"},
        {-1234567.891, ",0.00", "-1.234.567,89"},
        {999.995, ",0.00", "1.000,00"},
        {-0.001, ",0.00", "0,00"},
        {12.5, "0.##", "12,5"},
        {12.0, "0.##", "12"},
        {1234.567, "0.##", "1234,57"},
        {0.0, "0.##", "0"},
        {0.5, "#.##", ",5"},
        {7.0, "000", "007"},
        {1234.0, ",0", "1.234"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(FormattaNumero(c.valore, QString::fromLatin1(c.formato)),
                  QString::fromUtf8(c.testo))
            << c.valore << " " << c.formato;
}

// Amounts are written the Italian way whatever the machine's settings: neither the C library's
// locale nor Qt's default one may reach them. Both are set to separators of their own.
TEST(FormattaImportoDecimali, IgnoresTheProcessAndQtLocales)
{
    // The C library's locale is made for the test: a machine may have none installed.
    QTemporaryDir locali;
    // The test needs the localedef tool and the de_DE source on the machine. execute answers the
    // exit code, or a negative number when the program does not start, so either failure stops the
    // test here.
    ASSERT_EQ(QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", "-c",
                                              locali.filePath("de_DE.UTF-8")}),
              0);
    // The C library looks for locales in LOCPATH, so it must be set before the setlocale call that
    // asks for de_DE.
    const test::VariabileAmbiente locpath("LOCPATH", QFile::encodeName(locali.path()));
    // Copied into a string because a later setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string prima = std::setlocale(LC_ALL, nullptr);
    // A default-constructed QLocale holds the current default, so this must run before setDefault
    // changes it.
    const QLocale qtPrima;
    // Both locales come back when the test ends, also when an assertion ends it.
    const auto ripristina = qScopeGuard([&] {
        QLocale::setDefault(qtPrima);
        std::setlocale(LC_ALL, prima.c_str());
    });
    // setlocale answers null when it cannot load the locale and then changes nothing. Together
    // with the separator checks below this proves that both locales are in force; otherwise the
    // final checks could pass without testing anything.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral("."));

    EXPECT_EQ(FormattaImportoDecimali(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormattaImportoIntero(-1234567.0), QStringLiteral("-1.234.567"));
    EXPECT_EQ(ArrotondaValore(2, 1.005), 1.01L);
}

// `rifiuto` is looked at just for refused cases; its default, the empty string, is contained in
// any text and so suits the accepted ones.
struct CasoDigitato
{
    const char* titolo;
    const char* testo;
    TRegoleNumero regole;
    std::optional<double> atteso; // none: refused
    const char* rifiuto = "";     // a piece of the refusal's text
};

void PrintTo(const CasoDigitato& c, std::ostream* os)
{
    *os << c.titolo << " (\"" << c.testo << "\")";
}

class LeggiNumeroDigitatoTest : public ::testing::TestWithParam<CasoDigitato>
{
};

// The values in braces are, in order, the most decimals, the most integer digits, whether a
// negative is accepted and whether a blank field reads as zero. `importo` keeps the type's
// defaults, which the cases show to be two decimals, thirteen digits, negatives accepted and blank
// refused.
const TRegoleNumero importo;
const TRegoleNumero positivo{2, 13, false, false};
const TRegoleNumero intero{0, 13, true, false};
const TRegoleNumero unDecimale{1, 13, true, false};
const TRegoleNumero vuotoZero{2, 13, true, true};
const char* const kVirgola = "con la virgola per i decimali e senza separatore delle migliaia";

TEST_P(LeggiNumeroDigitatoTest, ReadsOnlyDigitsWithTheDecimalComma)
{
    const CasoDigitato& c = GetParam();
    const TNumeroDigitato n = LeggiNumeroDigitato(QString::fromUtf8(c.testo), c.regole);
    EXPECT_EQ(n.Valido, c.atteso.has_value()) << n.Errore.toStdString();
    if (c.atteso) {
        EXPECT_EQ(n.Valore, *c.atteso);
        // "-0,00" must give a plain zero. The equality above cannot see the sign, since -0.0
        // equals 0.0.
        EXPECT_FALSE(std::signbit(n.Valore) && n.Valore == 0.0);
        EXPECT_TRUE(n.Errore.isEmpty());
    } else {
        // A refusal also carries the value 0, the same as a typed zero, so callers must look at
        // Valido before using Valore.
        EXPECT_EQ(n.Valore, 0.0);
        EXPECT_TRUE(n.Errore.contains(QString::fromUtf8(c.rifiuto))) << n.Errore.toStdString();
    }
}

// Text of the wrong shape gets the message about the comma, while well-formed text that breaks a
// rule gets that rule's own message: "12.5" against "12,345". Leading zeros do not count towards
// the thirteen digits, so sixteen digits starting with fourteen zeros are read as 12.3.
INSTANTIATE_TEST_SUITE_P(
    Casi, LeggiNumeroDigitatoTest,
    ::testing::Values(
        CasoDigitato{"virgola", "12,5", importo, 12.5},
        CasoDigitato{"negativo", "-3", importo, -3.0},
        CasoDigitato{"spazi attorno", "  1234,50 ", importo, 1234.5},
        CasoDigitato{"solo decimali", ",5", importo, 0.5},
        CasoDigitato{"virgola finale", "12,", importo, 12.0},
        CasoDigitato{"zeri iniziali", "0000000000000012,30", importo, 12.3},
        CasoDigitato{"meno zero", "-0,00", importo, 0.0},
        CasoDigitato{"tredici cifre", "9999999999999,99", importo, 9999999999999.99},
        CasoDigitato{"vuoto", "", importo, std::nullopt, "Inserire un valore"},
        CasoDigitato{"vuoto come zero", "  ", vuotoZero, 0.0},
        // A point is refused whatever it was meant for: never read one way or the other.
        CasoDigitato{"migliaia e virgola", "1.234,50", importo, std::nullopt, kVirgola},
        CasoDigitato{"punto decimale", "12.5", importo, std::nullopt, kVirgola},
        CasoDigitato{"punto migliaia", "1.234", importo, std::nullopt, kVirgola},
        CasoDigitato{"esponente", "1e3", importo, std::nullopt, kVirgola},
        CasoDigitato{"nan", "nan", importo, std::nullopt, kVirgola},
        CasoDigitato{"inf", "-inf", importo, std::nullopt, kVirgola},
        CasoDigitato{"piu", "+3", importo, std::nullopt, kVirgola},
        CasoDigitato{"solo meno", "-", importo, std::nullopt, kVirgola},
        CasoDigitato{"due meno", "--3", importo, std::nullopt, kVirgola},
        CasoDigitato{"meno in mezzo", "3-2", importo, std::nullopt, kVirgola},
        CasoDigitato{"due virgole", "1,2,3", importo, std::nullopt, kVirgola},
        CasoDigitato{"spazio in mezzo", "1 234", importo, std::nullopt, kVirgola},
        CasoDigitato{"euro", "€ 5", importo, std::nullopt, kVirgola},
        CasoDigitato{"cifre arabe", "\u0663", importo, std::nullopt, kVirgola},
        CasoDigitato{"esadecimale", "0x10", importo, std::nullopt, kVirgola},
        CasoDigitato{"tre decimali", "12,345", importo, std::nullopt, "al massimo 2 decimali"},
        CasoDigitato{"un decimale ammesso", "2,55", unDecimale, std::nullopt, "un decimale"},
        CasoDigitato{"intero con decimali", "2,5", intero, std::nullopt, "numero intero"},
        CasoDigitato{"intero", "25", intero, 25.0},
        CasoDigitato{"negativo non ammesso", "-3", positivo, std::nullopt,
                     "non può essere negativo"},
        CasoDigitato{"quattordici cifre", "12345678901234", importo, std::nullopt,
                     "troppo grande"}),
    test::PerTitolo());

TEST(TestoNumeroDigitabile, ReadsBackAsTheSameValue)
{
    struct Caso
    {
        long double valore;
        int decimali;
        const char* testo;
    };
    for (const Caso& c : {Caso{1234.5L, 2, "1234,50"}, Caso{-0.001L, 2, "0,00"},
                          Caso{1.005L, 2, "1,01"}, Caso{12345678901.23L, 2, "12345678901,23"},
                          Caso{-7.25L, 1, "-7,3"}, Caso{3.0L, 0, "3"}}) {
        // The text has no thousands dots, because the reader refuses any point: 12345678901.23
        // must come out as "12345678901,23".
        const QString testo = TestoNumeroDigitabile(c.valore, c.decimali);
        EXPECT_EQ(testo, QString::fromUtf8(c.testo));
        // The rules use the same count of decimals as the writing, so a text with more decimals
        // than asked for would be refused here.
        const TNumeroDigitato n =
            LeggiNumeroDigitato(testo, TRegoleNumero{c.decimali, 13, true, false});
        ASSERT_TRUE(n.Valido) << c.testo;
        // What comes back is the rounded value, not the original: -7.25 with one decimal is
        // written "-7,3" and read as -7.3.
        EXPECT_EQ(n.Valore, static_cast<double>(ArrotondaValore(c.decimali, c.valore)));
    }
    EXPECT_EQ(TestoNumeroDigitabile(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(Centesimi, MoneyIsComparedInCentsNeverAsFloatingValues)
{
    // Shows why cents are needed: as doubles, 0.1 + 0.2 is slightly more than 0.3.
    EXPECT_NE(0.1 + 0.2, 0.3);
    EXPECT_TRUE(StessiCentesimi(0.1 + 0.2, 0.3));
    EXPECT_EQ(Centesimi(0.1 + 0.2), 30);
    EXPECT_EQ(Centesimi(1.005), 101);
    EXPECT_EQ(Centesimi(-1.005), -101);
    EXPECT_EQ(Centesimi(-0.004), 0);
    EXPECT_EQ(Centesimi(9999999999999.99L), 999999999999999);
    // Both sides are rounded before they are compared: 10.004 is 1000 cents, equal to 10, while
    // 10.005 is 1001 and therefore greater.
    EXPECT_EQ(ConfrontaCentesimi(10.004, 10.0), 0);
    EXPECT_EQ(ConfrontaCentesimi(10.005, 10.0), 1);
    EXPECT_EQ(ConfrontaCentesimi(-10.005, -10.0), -1);
    // A sum of many cents stays equal to its total however the binary parts add up.
    double somma = 0;
    // Adding 0.07 a thousand times gathers a small binary error, far below half a cent, so the sum
    // still rounds to 7000 cents.
    for (int i = 0; i < 1000; ++i)
        somma += 0.07;
    EXPECT_TRUE(StessiCentesimi(somma, 70.0));
    EXPECT_THROW(Centesimi(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    // 1e18 would be 1e20 cents, more than a 64-bit integer can hold (about 9.2e18), and must throw
    // rather than wrap around.
    EXPECT_THROW(Centesimi(1e18), std::out_of_range);
}

// Numbers in the files the system writes for itself are written and read in one form, a
// decimal point and no exponent, through the one reading of numbers: any double comes back as
// itself, and what is no finite number is refused, never turned into one ("nan" in a pasted
// document once stored TOTALEFATTURA -92233720368547758.08).
TEST(NumeriDiScambio, EveryDoubleReadsBackAsItselfAndNothingElseIsANumber)
{
    // Large and small values are written out in full, with no exponent, since the reader refuses
    // one. Negative zero is written "0" and still passes the equality, as the two zeros compare
    // equal.
    const std::pair<double, const char*> scritti[] = {
        {30.5, "30.5"},    {-2, "-2"},  {0.1, "0.1"}, {1.5e20, "150000000000000000000"},
        {1e-5, "0.00001"}, {-0.0, "0"}, {0, "0"}};
    for (const auto& [valore, testo] : scritti) {
        EXPECT_EQ(TestoNumeroScambio(valore), QString::fromUtf8(testo)) << testo;
        const TNumeroDigitato n = LeggiNumeroScambio(QString::fromUtf8(testo));
        EXPECT_TRUE(n.Valido) << testo << " " << n.Errore.toStdString();
        EXPECT_EQ(n.Valore, valore) << testo;
    }
    // The extremes of the type and values with no short decimal form show whether enough digits
    // are written. The largest double takes 309 digits in full, so the reader cannot simply limit
    // the length of the text.
    for (double valore : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(), 1.0 / 3, 123456.789e-10}) {
        const TNumeroDigitato n = LeggiNumeroScambio(TestoNumeroScambio(valore));
        EXPECT_TRUE(n.Valido) << valore << " " << n.Errore.toStdString();
        EXPECT_EQ(n.Valore, valore) << valore;
    }
    EXPECT_EQ(TestoNumeroScambio(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(TestoNumeroScambio(-std::numeric_limits<double>::infinity()), QString());

    // "12,5" is refused here although it is valid when typed by a user: the two readers take
    // opposite decimal separators and must not be exchanged.
    for (const char* testo : {"nan", "NaN", "inf", "-inf", "infinity", "1e10", "1.5e+20", "12,5",
                              "1 000", "+5", "0x10", "", "-", ".", "1.2.3", "dieci"}) {
        const TNumeroDigitato n = LeggiNumeroScambio(QString::fromUtf8(testo));
        EXPECT_FALSE(n.Valido) << testo;
        EXPECT_EQ(n.Valore, 0.0) << testo;
    }
    // Digits beyond any double are never read as 0 or as infinity.
    EXPECT_FALSE(LeggiNumeroScambio(QString(309, QLatin1Char('9'))).Valido);
}

} // namespace
