// The grid's list project, byte for byte against the golden files in tests/data/stampa.
// VELMO_AGGIORNA_GOLDEN=1 rewrites them from the code (then read the diff before committing).

#include "core/print/progetto_griglia.h"

#include "support/golden.h"
#include <QFile>

#include <gtest/gtest.h>

namespace core {
namespace {

QByteArray Golden(const QString& nome, const QByteArray& attuale)
{
    return test::golden(QStringLiteral("stampa/") + nome, attuale);
}

// Three visible columns of 100, 300 and 400 pixels: 26, 79 and 106 mm.
const QList<TColonnaStampaGriglia> kTreColonne = {
    {QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
    {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 300},
    {QStringLiteral("CITTA"), QStringLiteral("Città"), 400},
};

struct CasoProgetto
{
    const char* nome;
    QString orientamento;
    bool forza;
    bool numeraPagine;
    bool troncaTesti;
    QList<TColonnaStampaGriglia> colonne;
    QList<int> larghezzeAttese;
};

void PrintTo(const CasoProgetto& c, std::ostream* os)
{
    *os << c.nome;
}

class ProgettoGriglia : public testing::TestWithParam<CasoProgetto>
{
};

TEST_P(ProgettoGriglia, ComeIlFileAtteso)
{
    const CasoProgetto& c = GetParam();
    TOpzioniProgettoGriglia o;
    o.Intestazione1 = QStringLiteral("Elenco clienti");
    o.Intestazione2 = QStringLiteral("al 31/12/2020");
    o.AllineamentoIntestazione = 1;
    o.Orientamento = c.orientamento;
    o.ForzaUltimaColonna = c.forza;
    o.NumeraPagine = c.numeraPagine;
    o.TroncaTesti = c.troncaTesti;
    o.DimensioneFont = 8;

    QList<int> pixel;
    for (const auto& col : c.colonne)
        pixel << col.Larghezza;
    EXPECT_EQ(LarghezzeStampate(pixel, c.orientamento, c.forza), c.larghezzeAttese);

    const QByteArray testo = TestoProgettoGriglia(o, c.colonne);
    EXPECT_EQ(testo, Golden(QString::fromLatin1(c.nome) + QStringLiteral(".lst"), testo));
    // A peer file: CR LF line ends only, and the Windows code page (à is one byte).
    EXPECT_FALSE(testo.contains("\n\n"));
    EXPECT_EQ(testo.count('\n'), testo.count("\r\n"));
    EXPECT_EQ(testo.contains("Citt\xE0"), c.larghezzeAttese.size() > 2);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ProgettoGriglia,
    testing::Values(
        // 26 + 79 fit in 195 mm, 106 more does not.
        CasoProgetto{
            "verticale", QStringLiteral("VERTICALE"), false, true, false, kTreColonne, {26, 79}},
        // The forced last column fills the page (195 - 105) and is cut, not wrapped.
        CasoProgetto{"verticale_forza",
                     QStringLiteral("VERTICALE"),
                     true,
                     true,
                     false,
                     kTreColonne,
                     {26, 79, 90}},
        CasoProgetto{"orizzontale",
                     QStringLiteral("ORIZZONTALE"),
                     false,
                     true,
                     false,
                     kTreColonne,
                     {26, 79, 106}},
        CasoProgetto{"orizzontale_forza",
                     QStringLiteral("ORIZZONTALE"),
                     true,
                     true,
                     false,
                     kTreColonne,
                     {26, 79, 177}},
        // Page numbers off: the page-number object is written with its condition false.
        CasoProgetto{"senza_numeri_pagina",
                     QStringLiteral("VERTICALE"),
                     false,
                     false,
                     true,
                     kTreColonne,
                     {26, 79}},
        // A first column wider than the page prints cut to the printable width.
        CasoProgetto{"prima_colonna_larga",
                     QStringLiteral("VERTICALE"),
                     false,
                     true,
                     false,
                     {{QStringLiteral("NOTE"), QStringLiteral("Note"), 800}},
                     {195}},
        CasoProgetto{"prima_colonna_larga_forza",
                     QStringLiteral("ORIZZONTALE"),
                     true,
                     true,
                     false,
                     {{QStringLiteral("NOTE"), QStringLiteral("Note"), 1200}},
                     {282}}),
    [](const testing::TestParamInfo<CasoProgetto>& i) { return std::string(i.param.nome); });

TEST(ProgettoGriglia, PixelInMillimetriArrotondaAlPariSulMezzo)
{
    // 3.7795 * 2.5 = 9.44875 pixels would be 2.5 mm; whole pixels close to the halves.
    EXPECT_EQ(PixelInMillimetri(100), 26);
    EXPECT_EQ(PixelInMillimetri(300), 79);
    EXPECT_EQ(PixelInMillimetri(400), 106);
    EXPECT_EQ(PixelInMillimetri(0), 0);
    EXPECT_EQ(LarghezzaStampabile(QStringLiteral("VERTICALE")), 195);
    EXPECT_EQ(LarghezzaStampabile(QStringLiteral("qualsiasi")), 282);
}

} // namespace
} // namespace core
