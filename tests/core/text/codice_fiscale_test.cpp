/*
 * Runs two checkers, for Italian VAT numbers and for personal tax codes, over tables of codes
 * paired with the exact message each must return. Both suites share one case type: the
 * parameterised test turns the code into a QString, calls its checker and compares message and
 * result. As only one message comes back, the tables also pin the order in which the rules apply.
 * Plain tests then cover the tax code checker's VAT mode and the value tables behind the control
 * character.
 */
#include "core/text/codice_fiscale.h"
#include "support/nomi_casi.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Compared in full with what the checkers return, so a change of wording there must be repeated
// here.
const char* const Lunghezza11 = "Errore: la partita iva ha lunghezza diversa da 11 caratteri";
const char* const CifraErrata = "Errore: c'è una cifra errata nella partita iva";
const char* const Ufficio = "C'è un errore nelle ultime quattro cifre della partita iva";
const char* const VerificaCifre = "Errore: verificare le cifre della partita iva";
const char* const Lunghezza16 = "Errore: il codice fiscale ha lunghezza diversa da 16 caratteri";
const char* const CarattereErrato = "Errore: c'è un carattere errato nel codice fiscale";
// In VAT mode this one text replaces the specific reason, whichever rule failed.
const char* const ComePartitaIva =
    "Errore: il codice fiscale interpretato come partita iva è errato";

// Takes a UTF-8 string, not a char, because a character such as è needs two bytes.
QString caratterePartitaIva(const char* c)
{
    return QStringLiteral("Errore: il carattere '") + QString::fromUtf8(c) +
           QStringLiteral("' non è corretto nella partita iva.");
}

QString carattereCodiceFiscale(const char* c)
{
    return QStringLiteral("Errore: nel codice fiscale il carattere '") + QString::fromUtf8(c) +
           QStringLiteral("' è errato");
}

// The message is a QString so that a case can hold either a fixed text or one built around the
// wrong character.
struct Caso
{
    const char* codice;
    QString messaggio;
};

// Test names must be unique within a suite, so a code may appear only once in each table.
std::string PerCodice(const ::testing::TestParamInfo<Caso>& info)
{
    return test::NomeCaso(info.param.codice);
}

// Found by gtest through the namespace of Caso; without it a failing case would be printed as raw
// bytes.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << '"' << c.codice << '"';
}

class ControllaPartitaIvaTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(ControllaPartitaIvaTest, FirstFailingRuleNamesTheFault)
{
    const auto& c = GetParam();
    // Starts with a text no case expects, so a checker that leaves the message untouched fails,
    // even on a valid code.
    QString messaggio = QStringLiteral("prima");
    const bool ok = ControllaPartitaIva(QString::fromUtf8(c.codice), messaggio);
    EXPECT_EQ(messaggio, c.messaggio);
    // The result must agree with the message: true exactly when the text is OK.
    EXPECT_EQ(ok, c.messaggio == QLatin1String("OK"));
}

// The rules run in this order: length, characters, check digit, office code, leading zeros. In
// 12345670017 the odd places add up to 1+3+5+7+0 = 16 and the doubled even places to 4+8+3+0+2 =
// 17, with 12 counted as 3; 33 needs 7 to reach the next ten, the last digit.
INSTANTIATE_TEST_SUITE_P(
    Casi, ControllaPartitaIvaTest,
    ::testing::Values(
        // Real numbers of Italian companies.
        Caso{"00488410010", "OK"}, Caso{"00743110157", "OK"}, Caso{"02313821007", "OK"},
        // Any other last digit.
        Caso{"00488410011", CifraErrata}, Caso{"00743110152", CifraErrata},
        // Two digits swapped keep the length and the digits but not the check digit.
        Caso{"00488410100", CifraErrata},
        // Length before anything else, blanks included.
        Caso{"0048841001", Lunghezza11}, Caso{"004884100100", Lunghezza11},
        Caso{" 00488410010", Lunghezza11}, Caso{"", Lunghezza11},
        // Every wrong character overwrites the message: the last one is named.
        Caso{"1234567890A", caratterePartitaIva("A")},
        Caso{"12A4567890B", caratterePartitaIva("B")},
        Caso{"0048841001 ", caratterePartitaIva(" ")},
        Caso{"00488410è10", caratterePartitaIva("è")},
        // Office codes: 001 to 100, 120, 121, 888 and 999.
        Caso{"12345670017", "OK"}, Caso{"12345671007", "OK"}, Caso{"12345671015", Ufficio},
        Caso{"12345671197", Ufficio}, Caso{"12345671205", "OK"}, Caso{"12345671213", "OK"},
        Caso{"12345671221", Ufficio}, Caso{"12345678879", Ufficio}, Caso{"12345678887", "OK"},
        Caso{"12345679992", "OK"}, Caso{"12345670009", Ufficio},
        // Eleven zeros pass the check digit and stop at the office code.
        Caso{"00000000000", Ufficio},
        // A valid office and check digit cannot save seven leading zeros.
        Caso{"00000009993", VerificaCifre}, Caso{"00000000018", VerificaCifre}),
    PerCodice);

// A fixture of its own lets the same case type carry a second, separate table.
class ControllaCodiceFiscaleTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(ControllaCodiceFiscaleTest, FirstFailingRuleNamesTheFault)
{
    const auto& c = GetParam();
    QString messaggio = QStringLiteral("prima");
    const bool ok = ControllaCodiceFiscale(QString::fromUtf8(c.codice), true, messaggio);
    EXPECT_EQ(messaggio, c.messaggio);
    EXPECT_EQ(ok, c.messaggio == QLatin1String("OK"));
}

// In AAAAAA00A00A000I the eight odd places are worth 1 each and the even ones 0, so 8 gives I. The
// sixteenth character is only compared with the computed one: the all lower case code names the a
// in twelfth place, not the final s.
INSTANTIATE_TEST_SUITE_P(
    Casi, ControllaCodiceFiscaleTest,
    ::testing::Values(Caso{"RSSMRA85T10A562S", "OK"}, Caso{"BNCLRA80A41H501D", "OK"},
                      Caso{"VRDGPP13R10B293P", "OK"}, Caso{"AAAAAA00A00A000I", "OK"},
                      // Codes made unique by letters in place of digits are checked the same way.
                      Caso{"RSSMRA85T10A56NH", "OK"}, Caso{"RSSMRA85T10A5SNT", "OK"},
                      // Wrong control character, in any form.
                      Caso{"RSSMRA85T10A562T", CarattereErrato},
                      Caso{"RSSMRA85T10A562s", CarattereErrato},
                      Caso{"RSSMRA85T10A5627", CarattereErrato},
                      Caso{"RSSMRA85T10A562 ", CarattereErrato},
                      // A typing slip in the body moves the control character.
                      Caso{"RSSMRA58T10A562S", CarattereErrato},
                      // Lower case is refused: the last wrong character is named.
                      Caso{"rssmra85t10a562s", carattereCodiceFiscale("a")},
                      Caso{"RSSMRa85T10A562S", carattereCodiceFiscale("a")},
                      Caso{"RSSMRÀ85T10A562S", carattereCodiceFiscale("À")},
                      Caso{" RSSMRA85T10A562", carattereCodiceFiscale(" ")},
                      Caso{"RSS-RA85T10A562S", carattereCodiceFiscale("-")},
                      // Length first, blanks included.
                      Caso{"RSSMRA85T10A562", Lunghezza16}, Caso{"RSSMRA85T10A562SX", Lunghezza16},
                      Caso{"RSSMRA85T10A562S ", Lunghezza16}, Caso{"00488410010", Lunghezza16},
                      Caso{"", Lunghezza16}),
    PerCodice);

TEST(ControllaCodiceFiscale, ElevenCharactersAsVatNumber)
{
    QString messaggio;
    EXPECT_TRUE(ControllaCodiceFiscale(QStringLiteral("00488410010"), false, messaggio));
    EXPECT_EQ(messaggio, QStringLiteral("OK"));
    // These fail on the check digit, the length and the office code in turn.
    for (const char* codice : {"00488410011", "RSSMRA85T10A562S", "00000000000"}) {
        EXPECT_FALSE(ControllaCodiceFiscale(QString::fromUtf8(codice), false, messaggio));
        EXPECT_EQ(messaggio, QString::fromUtf8(ComePartitaIva)) << codice;
    }
}

// In the odd table a digit and the letter of the same rank share a value, as 0 and A do; in the
// even table the value is the rank itself.
TEST(ValoriCodiceFiscale, TablesAndControlCharacter)
{
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('0')), 1);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('A')), 1);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('1')), 0);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('B')), 0);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('J')), 21);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('K')), 2);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('X')), 25);
    EXPECT_EQ(ValoreDispariCodiceFiscale(QLatin1Char('Z')), 23);
    EXPECT_EQ(ValorePariCodiceFiscale(QLatin1Char('0')), 0);
    EXPECT_EQ(ValorePariCodiceFiscale(QLatin1Char('9')), 9);
    EXPECT_EQ(ValorePariCodiceFiscale(QLatin1Char('A')), 0);
    EXPECT_EQ(ValorePariCodiceFiscale(QLatin1Char('Z')), 25);
    // Valid values start at 0, so -1 can only mean a character outside the tables.
    for (QChar altro : {QChar(u'a'), QChar(u' '), QChar(u'À'), QChar(u'-'), QChar()}) {
        EXPECT_EQ(ValoreDispariCodiceFiscale(altro), -1);
        EXPECT_EQ(ValorePariCodiceFiscale(altro), -1);
    }
    // The argument is a remainder of division by 26, hence 0 to 25; outside that range the
    // question mark matches no letter.
    EXPECT_EQ(CarattereControlloCodiceFiscale(0), QLatin1Char('A'));
    EXPECT_EQ(CarattereControlloCodiceFiscale(25), QLatin1Char('Z'));
    EXPECT_EQ(CarattereControlloCodiceFiscale(-1), QLatin1Char('?'));
    EXPECT_EQ(CarattereControlloCodiceFiscale(26), QLatin1Char('?'));
}

} // namespace
