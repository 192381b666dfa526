// The dental chart's drawing surface on real pictures, its print read back from a PDF file,
// and the QR picture compared module by module with the encoder's own matrix.

#include "core/ui/bitmap_qr_code.h"
#include "core/ui/qor_image_form.h"
#include "platform/ui/qr_code.h"
#include "platform/ui/scripted_prompts.h"
#include "support/installa.h"
#include "support/pdf.h"
#include "support/stampante_pdf.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace core {
namespace {

QString TitoloPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    for (const QString& riga : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (riga.startsWith("Title:"))
            return riga.mid(6).trimmed();
    return {};
}

TEST(QorImageForm, PrintSurfaceIsHalfThePageAndPrintsOnePageWhenDestroyed)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("mappa.pdf");
    test::StampanteMappaSuPdf stampante(pdf);
    {
        TQorImageForm f(nullptr, nullptr, 1);
        EXPECT_EQ(f.width(), 2480);
        EXPECT_EQ(f.height(), 3508);
        EXPECT_EQ(f.Immagine().size(), QSize(2480, 3508));
        EXPECT_EQ(f.PaginaStampante(), QSize(4961, 7016));
        EXPECT_EQ(f.GetPixelColor(100, 100), QColor(Qt::white));
        f.SetFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        f.SetBrush(Qt::NoBrush);
        f.TextOut(200, 200, QStringLiteral("Dente 11"));
    }
    EXPECT_EQ(test::paginePdf(pdf).size(), 1);
    EXPECT_EQ(TitoloPdf(pdf), "Stampa mappa dentale");
}

TEST(QorImageForm, WithoutAPrinterTheUserIsToldAndNothingBreaks)
{
    test::Installato<TStampanteMappa> nessuna(&InstallaStampanteMappa,
                                              [] { return std::unique_ptr<QPrinter>(); });
    ui::ScopedPrompts prompts;
    {
        TQorImageForm f(nullptr, nullptr, 1);
        f.Rectangle(0, 0, 10, 10);
    }
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
              (QStringList{"Nessuna stampante predefinita: impossibile stampare la mappa "
                           "dentale."}));
}

class SuperficieTest : public ::testing::Test
{
protected:
    SuperficieTest() : img(20, 20, QImage::Format_RGB32), f(nullptr, &img, 0)
    {
        img.fill(Qt::white);
    }
    // The picture as lines of characters: '.' white, '#' black, 'r' red, 'b' blue, '?' other.
    QStringList Righe(int larghezza, int altezza) const
    {
        QStringList r;
        for (int y = 0; y < altezza; ++y) {
            QString riga;
            for (int x = 0; x < larghezza; ++x) {
                const QRgb c = img.pixel(x, y) & RGB_MASK;
                riga += c == 0xffffff   ? '.'
                        : c == 0        ? '#'
                        : c == 0xff0000 ? 'r'
                        : c == 0x0000ff ? 'b'
                                        : '?';
            }
            r << riga;
        }
        return r;
    }
    QImage img;
    TQorImageForm f;
};

TEST_F(SuperficieTest, DrawsOnTheCallersPicturePixelByPixel)
{
    f.SetPixelColor(3, 4, Qt::red);
    EXPECT_EQ(img.pixelColor(3, 4), QColor(Qt::red));
    EXPECT_EQ(f.GetPixelColor(3, 4), QColor(Qt::red));
    EXPECT_FALSE(f.GetPixelColor(20, 0).isValid());
    f.SetPixelColor(-1, 25, Qt::red); // outside: nothing

    img.fill(Qt::white);
    f.SetPen(QPen(Qt::black, 1));
    f.SetBrush(QBrush(Qt::blue));
    f.Rectangle(1, 1, 6, 5); // covers 1..5 x 1..4
    f.MoveTo(8, 1);
    f.LineTo(12, 1); // the end point stays unpainted
    EXPECT_EQ(Righe(13, 6), (QStringList{".............", ".#####..####.", ".#bbb#.......",
                                         ".#bbb#.......", ".#####.......", "............."}));
}

TEST_F(SuperficieTest, FloodFillStopsAtTheBorderOrKeepsToTheSurface)
{
    f.SetPen(QPen(Qt::black, 1));
    f.SetBrush(Qt::NoBrush);
    f.Rectangle(0, 0, 6, 5);
    f.SetBrush(QBrush(Qt::red));
    f.FloodFill(2, 2, Qt::black, TFillStyle::Bordo);
    EXPECT_EQ(Righe(8, 6), (QStringList{"######..", "#rrrr#..", "#rrrr#..", "#rrrr#..", "######..",
                                        "........"}));
    // Over the white surface outside the frame, around it; the red inside is another colour.
    f.SetBrush(QBrush(Qt::blue));
    f.FloodFill(7, 0, Qt::white, TFillStyle::Superficie);
    EXPECT_EQ(Righe(8, 6), (QStringList{"######bb", "#rrrr#bb", "#rrrr#bb", "#rrrr#bb", "######bb",
                                        "bbbbbbbb"}));
    // Filling with the colour the area already has ends too.
    f.FloodFill(7, 0, Qt::blue, TFillStyle::Superficie);
    EXPECT_EQ(f.GetPixelColor(7, 0), QColor(Qt::blue));
}

TEST_F(SuperficieTest, TextAndShapesUseThePenBrushAndFont)
{
    f.SetFont(QFont(QStringLiteral("DejaVu Sans"), 8), Qt::black);
    const int larghezza = f.TextWidth(QStringLiteral("MM"));
    EXPECT_GT(larghezza, f.TextWidth(QStringLiteral("M")));
    EXPECT_GT(f.TextHeight(QStringLiteral("M")), 0);
    f.SetBrush(QBrush(Qt::red));
    f.TextOut(0, 0, QStringLiteral("M"));
    // The text's box is on the brush's background, with black strokes on it.
    EXPECT_EQ(f.GetPixelColor(0, 0), QColor(Qt::red));
    bool nero = false;
    for (int x = 0; x < f.TextWidth("M"); ++x)
        for (int y = 0; y < f.TextHeight("M"); ++y)
            nero = nero || f.GetPixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(nero);
    // Nothing smoothed: every pixel of the text's box is the brush's or the font's.
    for (int x = 0; x < f.TextWidth("M"); ++x)
        for (int y = 0; y < f.TextHeight("M"); ++y)
            ASSERT_TRUE(f.GetPixelColor(x, y) == QColor(Qt::black) ||
                        f.GetPixelColor(x, y) == QColor(Qt::red))
                << x << "," << y << " " << f.GetPixelColor(x, y).name().toStdString();

    img.fill(Qt::white);
    f.SetPen(QPen(Qt::black, 1));
    f.SetBrush(QBrush(Qt::blue));
    f.Ellipse(2, 2, 18, 18);
    EXPECT_EQ(f.GetPixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(f.GetPixelColor(2, 2), QColor(Qt::white)); // outside the curve
    // The curve keeps inside its box, right and bottom edges left out.
    EXPECT_EQ(f.GetPixelColor(17, 10), QColor(Qt::black));
    EXPECT_EQ(f.GetPixelColor(18, 10), QColor(Qt::white));
    EXPECT_EQ(f.GetPixelColor(10, 17), QColor(Qt::black));
    EXPECT_EQ(f.GetPixelColor(10, 18), QColor(Qt::white));
    f.Polygon(QPolygon({QPoint(0, 0), QPoint(4, 0), QPoint(0, 4)}));
    EXPECT_EQ(f.GetPixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(f.GetPixelColor(1, 1), QColor(Qt::blue));
}

TEST(CreaBitmapQRCode, EachModuleIsASquareOfTheEncodersMatrixInsideAWhiteQuietZone)
{
    const QImage qr = CreaBitmapQRCode(QStringLiteral("12345"), 10);
    const ui::QrSymbol simbolo = ui::encodeQr(QStringLiteral("12345"));
    ASSERT_EQ(simbolo.size, 21);
    ASSERT_EQ(qr.size(), QSize(290, 290));
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 290; ++x) {
            const int mx = x / 10 - 4, my = y / 10 - 4;
            const bool nero = mx >= 0 && my >= 0 && mx < 21 && my < 21 && simbolo.isDark(mx, my);
            ASSERT_EQ(qr.pixel(x, y) & RGB_MASK, nero ? 0u : 0xffffffu) << x << "," << y;
        }
    // The finder pattern's corner: the first module of the symbol is black.
    EXPECT_TRUE(simbolo.isDark(0, 0));
}

TEST(CreaBitmapQRCode, OddTextsAndSizes)
{
    EXPECT_TRUE(CreaBitmapQRCode(QString(), 10).isNull());
    EXPECT_TRUE(CreaBitmapQRCode(QString(8000, 'x'), 10).isNull()); // more than a symbol holds
    EXPECT_EQ(CreaBitmapQRCode(QStringLiteral("ÀÉÌ ©"), 0).width(), 29); // one pixel a module
    EXPECT_GT(CreaBitmapQRCode(QStringLiteral("Перо 😀 Перо 😀"), 2).width(), 29 * 2); // UTF-8
}

} // namespace
} // namespace core
