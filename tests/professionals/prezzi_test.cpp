// The price rules of a professional's price list: the row proposed from a standard service,
// the fixed net amount, the net cost and the calculator, all to the cent.

#include "professionals/prezzi_professionisti.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace professionals;

// One standard service and the row expected from it. An empty optional is a column without a
// value, which is not the same as 0; prezzo and percentuale are the expected results.
struct CasoProposta
{
    const char* nome;
    std::optional<double> base, prezzo1, prezzo2, prezzo3, standard;
    bool prezziFissi;
    double prezzo, percentuale;
};

void PrintTo(const CasoProposta& c, std::ostream* os)
{
    *os << c.nome;
}

// No value becomes an invalid QVariant, which keeps a missing price apart from a price of 0.
QVariant V(std::optional<double> v)
{
    return v ? QVariant(*v) : QVariant();
}

class Proposta : public testing::TestWithParam<CasoProposta>
{
};

TEST_P(Proposta, PrezzoEPercentualeDallaPrestazioneStandard)
{
    const CasoProposta& c = GetParam();
    TPrestazioneStd s;
    s.Codice = QStringLiteral("STD");
    s.Descrizione = QStringLiteral("Prestazione");
    s.PrezzoBase = V(c.base);
    s.Prezzo1 = V(c.prezzo1);
    s.Prezzo2 = V(c.prezzo2);
    s.Prezzo3 = V(c.prezzo3);
    s.PercentualeStandard = V(c.standard);
    const QVariantMap r = RigaProposta(s, c.prezziFissi);
    EXPECT_DOUBLE_EQ(r.value("PREZZOUNITARIO").toDouble(), c.prezzo);
    EXPECT_DOUBLE_EQ(r.value("PERCENTUALE").toDouble(), c.percentuale);
    EXPECT_EQ(r.value("CODICEPRESTAZIONE").toString(), "STD");
    EXPECT_EQ(r.value("DESCRIZIONE1").toString(), "Prestazione");
}

// With fixed prices on and a Prezzo2 of 5, the percentage comes from the net in Prezzo3 instead of
// the standard 10: (40 - 30) / 40 is 25. A Prezzo2 of 0.01 is enough, 0.004 is not. A price of 0
// gives 0 and divides nothing; (1100 - 800) / 1100 is rounded to 27.27.
INSTANTIATE_TEST_SUITE_P(
    Casi, Proposta,
    testing::Values(CasoProposta{"BaseVuotaPrendePrezzo1", {}, 55, {}, {}, 30, true, 55, 30},
                    CasoProposta{"BasePrimaDiPrezzo1", 60, 55, {}, {}, 30, true, 60, 30},
                    CasoProposta{"NettoFisso", {}, 40, 5, 30, 10, true, 40, 25},
                    CasoProposta{"NettoFissoPrezzoZero", {}, 0, 5, 30, 10, true, 0, 0},
                    CasoProposta{"UnCentesimoEFisso", {}, 40, 0.01, 30, 10, true, 40, 25},
                    CasoProposta{"SottoIlCentesimoNonEFisso", {}, 40, 0.004, 30, 10, true, 40, 10},
                    CasoProposta{"SenzaPrezziFissi", {}, 40, 5, 30, 10, false, 40, 10},
                    CasoProposta{
                        "NettoFissoArrotondato", {}, 1100, 1, 800, {}, true, 1100, 27.27}),
    [](const auto& info) { return std::string(info.param.nome); });

// p, s and n are price, percentage and net as given, 0 meaning not given; the att fields are the
// three values expected back.
struct CasoCalcolo
{
    const char* nome;
    double p, s, n;
    double attP, attS, attN;
};

void PrintTo(const CasoCalcolo& c, std::ostream* os)
{
    *os << c.nome;
}

class Calcolatore : public testing::TestWithParam<CasoCalcolo>
{
};

TEST_P(Calcolatore, RicavaIlValoreMancante)
{
    const CasoCalcolo& c = GetParam();
    const TCalcoloPrezzi r = CalcolaPrezzi(c.p, c.s, c.n);
    // An assertion, because the three values below mean something only in a valid result.
    ASSERT_TRUE(r.Valido);
    EXPECT_DOUBLE_EQ(r.P, c.attP);
    EXPECT_DOUBLE_EQ(r.S, c.attS);
    EXPECT_DOUBLE_EQ(r.N, c.attN);
}

// The missing value follows from the other two: 80 / (1 - 0.20) is 100. With all three given, the
// 30 is dropped and the percentage worked out again from the net, giving 20. (30 - 20) / 30 is
// rounded to 33.33.
INSTANTIATE_TEST_SUITE_P(
    Casi, Calcolatore,
    testing::Values(CasoCalcolo{"NettoDaPrezzoEPercentuale", 100, 30, 0, 100, 30, 70},
                    CasoCalcolo{"PercentualeDaPrezzoENetto", 100, 0, 80, 100, 20, 80},
                    CasoCalcolo{"PrezzoDaPercentualeENetto", 0, 20, 80, 100, 20, 80},
                    CasoCalcolo{"TuttiDatiVinceIlNetto", 100, 30, 80, 100, 20, 80},
                    CasoCalcolo{"ArrotondatoAlCentesimo", 30, 0, 20, 30, 33.33, 20}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Calcolatore, UnaPercentualeDiCentoOPiuERifiutata)
{
    // A price cannot be found from a net at 100 per cent, where the divisor is zero. 99.999 is
    // refused as well, being 100 to two decimals, while 99.99 is accepted below.
    for (double s : {100.0, 120.0, 99.999}) {
        const TCalcoloPrezzi r = CalcolaPrezzi(0, s, 80);
        EXPECT_FALSE(r.Valido) << s;
        EXPECT_EQ(r.Errore, kPercentualeTroppoAlta);
    }
    EXPECT_TRUE(CalcolaPrezzi(0, 99.99, 1).Valido);
}

TEST(PrezziProfessionisti, NumeriLettiComeNumeriENettoAlCentesimo)
{
    double a = 0, b = 0;
    ASSERT_TRUE(LeggiNumero("12,5", a));
    ASSERT_TRUE(LeggiNumero("12.50", b));
    EXPECT_DOUBLE_EQ(a, b);
    EXPECT_FALSE(LeggiNumero("dodici", a));
    EXPECT_FALSE(LeggiNumero("", a));
    EXPECT_EQ(TestoNumero(12.5), "12,5");
    EXPECT_DOUBLE_EQ(Netto(100, 0), 0);
    EXPECT_DOUBLE_EQ(Netto(100, 33.333), 66.67);
    EXPECT_DOUBLE_EQ(PercentualeDaNetto(120, 60), 50);
    // A price under a cent gives 0 rather than the huge negative percentage that (0.004 - 60) /
    // 0.004 would be.
    EXPECT_DOUBLE_EQ(PercentualeDaNetto(0.004, 60), 0);
}

} // namespace
