// What a failing check prints: Qt's values and the project's result types as what they are, a
// string literal beside a text as that text, and two pictures by the pixels that differ, with
// both pictures left in the test's output folder.

#include "core/datasets/edit_tabella.h"
#include "core/windows/motore_record.h"
#include "support/figure.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(StampaDeiValori, QtValuesAndResultTypesPrintAsWhatTheyAre)
{
    using ::testing::PrintToString;
    const struct
    {
        std::string stampato;
        const char* atteso;
    } casi[] = {
        {PrintToString(QStringLiteral("perché")), "\"perché\""},
        {PrintToString(QLatin1String("ab")), "\"ab\""},
        {PrintToString(QByteArray("a\"\x01")), "\"a\\\"\\x01\""},
        {PrintToString(QVariant(3)), "QVariant(int, 3)"},
        {PrintToString(QVariant(QStringLiteral("tre"))), "QVariant(QString, \"tre\")"},
        {PrintToString(QDate(2026, 3, 5)), "2026-03-05"},
        {PrintToString(QRect(1, 2, 30, 40)), "30x40 at (1, 2)"},
        {PrintToString(QColor(255, 0, 0)), "#ffff0000"},
        {PrintToString(core::TEsitoRecord::Occupato), "core::TEsitoRecord::Occupato"},
        {PrintToString(core::TModalitaRecord::Editazione), "core::TModalitaRecord::Editazione"},
        // Any other enumeration of the project: its type and number, never its bytes.
        {PrintToString(core::TDataSetTabella::Stato::Modifica), "core::TDataSetTabella::Stato(2)"},
        // A literal beside a text is that text, not an address.
        {::testing::internal::FormatForComparisonFailureMessage("così", QString()), "\"così\""},
        {::testing::internal::FormatForComparisonFailureMessage(u"tre", QString()), "\"tre\""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(c.stampato, c.atteso);
}

// Two pictures that differ in a small square: the message names the pixels, their rectangle,
// the zone they are on and the colours of the first, and both pictures are saved.
TEST(StampaDeiValori, PicturesThatDifferSayWhereAndAreSaved)
{
    QImage attesa(40, 30, QImage::Format_RGB32);
    attesa.fill(Qt::white);
    QImage ottenuta = attesa;
    for (int y = 10; y < 12; ++y)
        for (int x = 20; x < 23; ++x)
            ottenuta.setPixel(x, y, qRgb(255, 0, 0));
    const auto zona = [](const QPoint& p) {
        return p.x() >= 20 ? QStringLiteral("dente 21") : QStringLiteral("dente 11");
    };
    const ::testing::AssertionResult esito =
        test::StessaFigura(attesa, ottenuta, QStringLiteral("quadrato"), zona);
    ASSERT_FALSE(esito);
    const std::string messaggio = esito.message();
    for (const char* parte :
         {"quadrato: 6 pixel diversi su 1200", "in x 20..22, y 10..11", "su dente 21 (6)",
          "il primo in (20, 10): atteso #ffffff, "
          "ottenuto #ff0000"})
        EXPECT_NE(messaggio.find(parte), std::string::npos) << parte << "\n" << messaggio;
    for (const char* file : {"/quadrato_attesa.png", "/quadrato_ottenuta.png"})
        EXPECT_TRUE(QFileInfo::exists(test::CartellaUscita() + QLatin1String(file))) << file;

    EXPECT_TRUE(test::StessaFigura(attesa, attesa, QStringLiteral("uguale")));
    EXPECT_TRUE(test::FigureDiverse(attesa, ottenuta, QStringLiteral("diverse")));
    EXPECT_FALSE(test::FigureDiverse(attesa, attesa, QStringLiteral("uguali")));
}

} // namespace
