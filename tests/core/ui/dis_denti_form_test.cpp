// The dental chart on real pictures: the geometry's figures, the code tables, every symbol and
// modifier compared with golden pictures pixel by pixel (nothing is smoothed), the chart
// printed on paper and read back from the PDF file, and the symbol picker worked through its
// buttons.

#include "core/ui/dis_denti_form.h"

#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/ui/qor_image_form.h"
#include "core/ui/simbolo_form.h"
#include "platform/ui/colors.h"
#include "support/figure.h"
#include "support/golden.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"
#include "support/stampante_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace core {
namespace {

const QColor kRosso(255, 0, 0);
const QColor kVerde(0, 128, 0);
const QColor kCeleste(0, 255, 255); // $FFFF00: the performed services' colour

QColor FacciaPulsante()
{
    return ui::colorFromWindows(static_cast<int>(0xFF00000Fu));
}

QColor TestoFinestra()
{
    return ui::colorFromWindows(static_cast<int>(0xFF000008u));
}

QImage Tela(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(FacciaPulsante());
    return img;
}

// The catalogue's preview: tooth 11 near the middle of a 121 x 162 picture.
QImage Anteprima(const QString& simboli)
{
    QImage img(121, 162, QImage::Format_RGB32);
    EXPECT_TRUE(DisegnaAnteprimaSimboli(img, simboli, 88, 50)) << simboli.toStdString();
    return img;
}

// A chart of 900 x 400 as the chart pages draw it: each call one tooth (or bridge) with codes.
QImage Arcate(const QList<QPair<QString, QString>>& chiamate, bool numeri = true)
{
    QImage img = Tela(900, 400);
    TDisDentiForm r(nullptr, &img, 0);
    for (const auto& [denti, codici] : chiamate) {
        const bool deciduo = denti.at(0) >= QLatin1Char('5');
        const int L = deciduo ? qRound(0.15 * 400) : qRound(0.18 * 400);
        const int D = deciduo ? qRound(0.047 * 900) : qRound(0.055 * 900);
        r.DisegnaDenti(denti, codici, kRosso, L, D, 2, false, numeri);
    }
    return img;
}

// Pictures side by side, `colonne` a row, each in its own cell.
QImage Foglio(const QList<QImage>& figure, int colonne)
{
    const QSize cella = figure.first().size();
    const int righe = (figure.size() + colonne - 1) / colonne;
    QImage foglio(cella.width() * colonne, cella.height() * righe, QImage::Format_RGB32);
    foglio.fill(Qt::white);
    QPainter p(&foglio);
    for (int i = 0; i < figure.size(); ++i)
        p.drawImage((i % colonne) * cella.width(), (i / colonne) * cella.height(), figure.at(i));
    return foglio;
}

// The tooth of a 900 x 400 chart drawn as Arcate draws it that a pixel lies on: the nearest
// crown's centre within a crown and a half.
QString DenteInArcate(const QPoint& p)
{
    static const QList<QPair<QString, QPointF>> centri = [] {
        QList<QPair<QString, QPointF>> c;
        for (int q = 1; q <= 8; ++q)
            for (int n = 1; n <= (q <= 4 ? 8 : 5); ++n) {
                const QString dente = QString::number(q * 10 + n);
                const bool deciduo = q >= 5;
                const int L = deciduo ? qRound(0.15 * 400) : qRound(0.18 * 400);
                const int D = deciduo ? qRound(0.047 * 900) : qRound(0.055 * 900);
                const TCoordinateDente cd =
                    TDisDentiForm::CalcolaCoordinateDente(400, 900, L, D, 2, dente, false);
                c.append({dente, QPointF(cd.XC, cd.YC)});
            }
        return c;
    }();
    QString vicino;
    double minimo = 75;
    for (const auto& [dente, centro] : centri) {
        const double d = std::hypot(centro.x() - p.x(), centro.y() - p.y());
        if (d < minimo) {
            minimo = d;
            vicino = QStringLiteral("dente ") + dente;
        }
    }
    return vicino;
}

// The cell of a sheet of pictures (Foglio) a pixel lies in, named by what the cell shows.
test::NomeZona CellaDelFoglio(const QStringList& nomi, const QSize& cella, int colonne)
{
    return [=](const QPoint& p) {
        const int i = (p.y() / cella.height()) * colonne + p.x() / cella.width();
        return i < nomi.size() ? QStringLiteral("cella ") + nomi.at(i) : QString();
    };
}

// The picture against its golden PNG under tests/data/mappa, with no pixel of difference; a
// failure names the pixels, and the zones they are on, and saves both pictures.
void ComeIlGolden(const QImage& attuale, const QString& nome, const test::NomeZona& zona = {})
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    attuale.save(&buffer, "PNG");
    QImage atteso;
    ASSERT_TRUE(atteso.loadFromData(test::golden(QStringLiteral("mappa/") + nome, png), "PNG"))
        << "golden picture missing: " << nome.toStdString();
    EXPECT_TRUE(test::StessaFigura(atteso, attuale, QFileInfo(nome).baseName(), zona));
}

TEST(CalcolaCoordinateDente, PlacesEachToothOnItsArchAndSide)
{
    struct Caso
    {
        double W, H;
        int L, D, disposizione;
        const char* dente;
        bool centrato;
        int Q, P;
        double XC, YC, DH, DV;
    };
    // S = 0.42 W / 6.9 = 54.7826... on 900 pixels.
    const Caso casi[] = {
        {900, 400, 72, 50, 2, "11", false, 1, 1, 418.5, 155, 1, 1},
        // Lower right: 0.54 W + 5 S = 759.91, less 15 whole pixels; crowns at 0.55 H + R.
        {900, 400, 72, 50, 2, "36", false, 3, 6, 744.913043 + 12.5, 245, -1, -1},
        // Deciduous lower left in layout 0: roots end at 0.95 H.
        {900, 400, 72, 50, 0, "85", false, 8, 5, 194.869565 - 3 + 12.5, 333, 1, -1},
        // Deciduous upper in layout 1: roots start at 0.15 H.
        {900, 400, 72, 50, 1, "55", false, 5, 5, 194.869565 - 3 + 12.5, 107, 1, 1},
        // Permanent upper in layout 0: roots at 0.30 H - L.
        {900, 400, 72, 50, 0, "21", false, 2, 1, 486 - 9 + 12.5, 0.30 * 400 - 72 + 72 - 25, -1, 1},
        // The centred preview: the same place whatever the tooth's arch.
        {121, 162, 88, 50, 2, "11", true, 1, 1, 48, 88.4, 1, 1},
        {121, 162, 88, 50, 2, "46", true, 4, 6, 48, 88.4, 1, -1},
        // A quadrant digit outside 1 to 8 puts the tooth at the top middle.
        {900, 400, 72, 50, 2, "91", false, 9, 1, 450 - 9 + 12.5, 0 + 72 - 25, 1, 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.dente);
        const TCoordinateDente g = TDisDentiForm::CalcolaCoordinateDente(
            c.H, c.W, c.L, c.D, c.disposizione, QString::fromLatin1(c.dente), c.centrato);
        EXPECT_EQ(g.Q, c.Q);
        EXPECT_EQ(g.P, c.P);
        EXPECT_NEAR(g.XC, c.XC, 1e-5);
        EXPECT_NEAR(g.YC, c.YC, 1e-9);
        EXPECT_EQ(g.DH, c.DH);
        EXPECT_EQ(g.DV, c.DV);
    }
    EXPECT_THROW(TDisDentiForm::CalcolaCoordinateDente(400, 900, 72, 50, 2, "1A", false),
                 ErroreUtente);
    EXPECT_THROW(TDisDentiForm::CalcolaCoordinateDente(400, 900, 72, 50, 2, "", false),
                 ErroreUtente);
}

TEST(DecodificaDenteStandard, TakesExactlyTheTeethAndQuadrantsOfTheChart)
{
    const std::pair<const char*, const char*> casi[] = {
        {"11", "11"},   {"18", "18"}, {"48", "48"}, {"56", "56"}, {"81", "81"}, {"86", "86"},
        {"57", ""},     {"19", ""},   {"10", ""},   {"87", ""},   {"91", ""},   {"1", ""},
        {"115", ""},    {"1A", ""},   {" 11", ""},  {"", ""},     {"I", "I"},   {"II", "II"},
        {"III", "III"}, {"IV", "IV"}, {"V", ""},    {"iv", ""},   {"IIII", ""},
    };
    for (const auto& [codice, atteso] : casi)
        EXPECT_EQ(TDisDentiForm::DecodificaDenteStandard(QString::fromLatin1(codice)),
                  QString::fromLatin1(atteso))
            << ::testing::PrintToString(codice);
}

TEST(DentiSuStessaArcata, ComparesTheArchesByTheFirstCharacter)
{
    const std::tuple<const char*, const char*, bool> casi[] = {
        {"15", "24", true}, {"15", "55", false}, {"37", "48", true},  {"48", "37", true},
        {"56", "65", true}, {"71", "88", true},  {"11", "41", false}, {"21", "31", false},
        {"5", "6", true},   {"18", "1", true},   {"", "11", false},
    };
    for (const auto& [a, b, atteso] : casi)
        EXPECT_EQ(
            TDisDentiForm::DentiSuStessaArcata(QString::fromLatin1(a), QString::fromLatin1(b)),
            atteso)
            << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
}

TEST(VoceElenco, GivesTheNthItemWithoutAnyBlank)
{
    const QString elenco = QStringLiteral("11, 12 ,1 3");
    EXPECT_EQ(TDisDentiForm::VoceElenco(elenco, 1), "11");
    EXPECT_EQ(TDisDentiForm::VoceElenco(elenco, 2), "12");
    EXPECT_EQ(TDisDentiForm::VoceElenco(elenco, 3), "13");
    EXPECT_EQ(TDisDentiForm::VoceElenco(elenco, 4), "");
    EXPECT_EQ(TDisDentiForm::VoceElenco(elenco, 0), "");
    EXPECT_EQ(TDisDentiForm::EliminaSpaziInizialiFinali(QStringLiteral(" S E ")), "SE");
}

TEST(SpostaDenteSelezionato, ArrowKeysMoveOverTheChart)
{
    enum { Sinistra = 37, Su = 38, Destra = 39, Giu = 40 };
    const std::tuple<const char*, int, const char*> casi[] = {
        // Left: away from the midline on the left half, towards it on the right half.
        {"11", Sinistra, "12"},
        {"17", Sinistra, "18"},
        {"18", Sinistra, "18"},
        {"21", Sinistra, "11"},
        {"28", Sinistra, "27"},
        {"31", Sinistra, "41"},
        {"61", Sinistra, "51"},
        {"71", Sinistra, "81"},
        {"55", Sinistra, "56"},
        {"56", Sinistra, "56"},
        {"85", Sinistra, "86"},
        {"86", Sinistra, "86"},
        {"66", Sinistra, "65"},
        {"51", Sinistra, "52"},
        // Right: the mirror.
        {"11", Destra, "21"},
        {"12", Destra, "11"},
        {"41", Destra, "31"},
        {"81", Destra, "71"},
        {"27", Destra, "28"},
        {"28", Destra, "28"},
        {"65", Destra, "66"},
        {"66", Destra, "66"},
        // Up and down between the rows; the last molars have no deciduous tooth to go to.
        {"17", Su, "17"},
        {"16", Su, "56"},
        {"48", Su, "18"},
        {"36", Su, "26"},
        {"75", Su, "35"},
        {"55", Su, "55"},
        {"55", Giu, "15"},
        {"17", Giu, "47"},
        {"38", Giu, "38"},
        {"36", Giu, "76"},
        {"26", Giu, "36"},
        {"85", Giu, "85"},
        // Anything else leaves the code.
        {"11", 13, "11"},
        {"AB", Sinistra, "AB"},
        {"", Su, ""},
        {"115", Su, "115"},
        {"19", Giu, "19"},
    };
    for (const auto& [prima, tasto, dopo] : casi) {
        QString dente = QString::fromLatin1(prima);
        const bool cambiato = TDisDentiForm::SpostaDenteSelezionato(dente, tasto);
        EXPECT_EQ(dente, QString::fromLatin1(dopo))
            << ::testing::PrintToString(prima) << " key " << tasto;
        EXPECT_EQ(cambiato, QString::fromLatin1(prima) != QString::fromLatin1(dopo))
            << ::testing::PrintToString(prima) << " key " << tasto;
    }
}

TEST(SimboliMappa, TwentyFourCodesWithTheirNames)
{
    const QVector<TSimboloMappa>& s = SimboliMappa();
    ASSERT_EQ(s.size(), 24);
    QStringList codici;
    for (const TSimboloMappa& simbolo : s)
        codici << simbolo.Codice;
    EXPECT_EQ(codici.join(','), "C1,C2,C3,C4,P1,P2,P3,P4,OC,ES,CF,RX,CP,PE,TC,CA,IM,CH,AP,PF,PM,"
                                "CE,PD,PG");
    EXPECT_EQ(NomeSimboloMappa("oc"), "Occlusale");
    EXPECT_EQ(NomeSimboloMappa("PG"), "Prestazione generica");
    EXPECT_EQ(NomeSimboloMappa("AP"), "Apilectomia");
    EXPECT_EQ(NomeSimboloMappa("SE"), "");
}

TEST(DisegnaDenti, ItemsAndCodesAreReadAsTheListsSay)
{
    const auto disegna = [](const QStringList& chiamate, const QString& codici = {}) {
        QImage img = Tela(900, 400);
        TDisDentiForm r(nullptr, &img, 0);
        for (const QString& elenco : chiamate)
            r.DisegnaDenti(elenco, codici, kRosso, 72, 50, 2, false, true);
        return img;
    };
    const auto uguali = [](const QImage& ottenuta, const QImage& attesa, const char* nome) {
        return test::StessaFigura(attesa, ottenuta, QLatin1String(nome), DenteInArcate);
    };
    const QImage vuota = Tela(900, 400);
    // Two items, the second with a second tooth that only the bridges use; quadrants draw
    // nothing; an empty item ends the list.
    EXPECT_TRUE(uguali(disegna({"11,21+24,III"}), disegna({"11", "21"}), "voci"));
    EXPECT_TRUE(test::FigureDiverse(disegna({"11"}), vuota, "undici"));
    EXPECT_TRUE(uguali(disegna({"I,II,III,IV"}), vuota, "quadranti"));
    EXPECT_TRUE(uguali(disegna({""}), vuota, "voce_vuota"));
    EXPECT_TRUE(uguali(disegna({"11,,12"}), disegna({"11"}), "fine_elenco"));
    // Codes in any case and with blanks anywhere.
    const QImage selezionato = disegna({"11"}, "SE");
    EXPECT_TRUE(test::FigureDiverse(selezionato, disegna({"11"}), "selezionato"));
    EXPECT_TRUE(uguali(disegna({"11"}, "se"), selezionato, "minuscole"));
    EXPECT_TRUE(uguali(disegna({"11"}, " S E "), selezionato, "spazi"));
    // The generic service and codes outside the table draw nothing.
    EXPECT_TRUE(uguali(disegna({"11"}, "PG,ZZ,X"), disegna({"11"}), "senza_simbolo"));
}

TEST(DisegnaDenti, SymbolsTouchTheCrownWhereTheyShould)
{
    const TCoordinateDente c =
        TDisDentiForm::CalcolaCoordinateDente(162, 121, 88, 50, 2, "11", true);
    ASSERT_EQ(c.XC, 48);
    const int x = 48, y = qRound(c.YC); // 88

    // CF and OC: the box and the centre in the symbol colour; OL turns them green.
    QImage img = Anteprima("CF,OC");
    EXPECT_EQ(img.pixelColor(x, y), kRosso);
    EXPECT_EQ(img.pixelColor(qRound(48 - 25 - 50 / 12.0), y), kRosso); // the box's left side
    img = Anteprima("OC,OL");
    EXPECT_EQ(img.pixelColor(x, y), kVerde);
    EXPECT_EQ(img.pixelColor(x - 13, y), FacciaPulsante()); // the ring around stays

    // PF without a second tooth: the bracket under the crown from XC - R to XC + R (the last
    // point left to the next line, as every line leaves it).
    img = Anteprima("PF");
    const int yb = qRound(c.YC + 25 + 50 / 6.0);
    EXPECT_EQ(img.pixelColor(23, yb - 4), kRosso);
    EXPECT_EQ(img.pixelColor(23, yb), kRosso);
    EXPECT_EQ(img.pixelColor(72, yb), kRosso);
    EXPECT_EQ(img.pixelColor(22, yb), FacciaPulsante());
    EXPECT_EQ(img.pixelColor(73, yb), FacciaPulsante());

    // PF towards a second tooth to the left (14 lies left of 12): from the right edge of the
    // first crown to the left edge of the second.
    img = Tela(900, 400);
    {
        TDisDentiForm r(nullptr, &img, 0);
        r.DisegnaDenti("12+14", "PF", kRosso, 72, 50, 2, false, false);
    }
    const TCoordinateDente c12 =
        TDisDentiForm::CalcolaCoordinateDente(400, 900, 72, 50, 2, "12", false);
    const TCoordinateDente c14 =
        TDisDentiForm::CalcolaCoordinateDente(400, 900, 72, 50, 2, "14", false);
    ASSERT_LT(c14.XC, c12.XC);
    const int y12 = qRound(c12.YC + 25 + 50 / 6.0);
    const int destra = static_cast<int>(std::nearbyint(c12.XC + 25));
    const int sinistra = static_cast<int>(std::nearbyint(c14.XC - 25));
    EXPECT_EQ(img.pixelColor(destra, y12 - 4), kRosso);
    for (int px = sinistra + 1; px <= destra; ++px)
        ASSERT_EQ(img.pixelColor(px, y12), kRosso) << px;
    EXPECT_NE(img.pixelColor(sinistra, y12), kRosso);
    EXPECT_NE(img.pixelColor(destra + 1, y12), kRosso);

    // MA: the outline in button face, so a fill at the centre floods the whole picture.
    img = Anteprima("MA,OC");
    EXPECT_EQ(img.pixelColor(0, 0), kRosso);
    EXPECT_EQ(img.pixelColor(120, 161), kRosso);
}

TEST(DisegnaDenti, PenBrushAndFontAreLeftAsTheSymbolsSay)
{
    QImage img = Tela(121, 162);
    TDisDentiForm r(nullptr, &img, 0);
    for (const char* codice : {"ES", "CE"}) {
        r.DisegnaDenti("11", codice, kRosso, 88, 50, 2, true, false);
        EXPECT_EQ(r.Superficie().Pen1().width(), 1) << codice;
    }
    r.DisegnaDenti("11", "SE,PD", kRosso, 88, 50, 2, true, false);
    EXPECT_EQ(r.Superficie().Brush().color(), kRosso);
    EXPECT_EQ(r.Superficie().ColoreFont1(), QColor(Qt::yellow));
    r.DisegnaDenti("11", "PD", kRosso, 88, 50, 2, true, false);
    EXPECT_EQ(r.Superficie().ColoreFont1(), TestoFinestra());
    // The last symbol's pen and brush stay on the surface after the call.
    r.DisegnaDenti("11", "OC", kCeleste, 88, 50, 2, true, false);
    EXPECT_EQ(r.Superficie().Pen1().color(), kCeleste);
    EXPECT_EQ(r.Superficie().Brush().style(), Qt::SolidPattern);
}

TEST(DisegnaDenti, WrongCallsAreRefusedAndSaySo)
{
    QImage img = Tela(900, 400);
    const QImage vuota = img;
    TDisDentiForm r(nullptr, &img, 0);
    // A tooth that is no number: what came before it stays drawn.
    EXPECT_THROW(r.DisegnaDenti("AB", {}, kRosso, 72, 50, 2, false, true), ErroreUtente);
    EXPECT_TRUE(test::StessaFigura(vuota, img, "dente_non_numero", DenteInArcate));
    EXPECT_THROW(r.DisegnaDenti("11,1X", {}, kRosso, 72, 50, 2, false, true), ErroreUtente);
    EXPECT_TRUE(test::FigureDiverse(img, vuota, "prima_del_dente_sbagliato"));

    // The lists' index is one byte: 255 items are drawn, more are refused before drawing.
    img = vuota;
    QStringList quadranti(255, QStringLiteral("IV"));
    EXPECT_NO_THROW(r.DisegnaDenti(quadranti.join(','), {}, kRosso, 72, 50, 2, false, true));
    quadranti << QStringLiteral("11");
    try {
        r.DisegnaDenti(quadranti.join(','), {}, kRosso, 72, 50, 2, false, true);
        ADD_FAILURE() << "256 items drawn";
    } catch (const ErroreUtente& e) {
        EXPECT_TRUE(e.messaggio().contains("al più 255 denti")) << e.messaggio().toStdString();
    }
    const QStringList codici(256, QStringLiteral("OC"));
    EXPECT_THROW(r.DisegnaDenti("11", codici.join(','), kRosso, 72, 50, 2, false, true),
                 ErroreUtente);
    EXPECT_TRUE(test::StessaFigura(vuota, img, "troppi_simboli", DenteInArcate));
    // A bridge to a second tooth that is no number.
    EXPECT_THROW(r.DisegnaDenti("11+XY", "PF", kRosso, 72, 50, 2, false, true), ErroreUtente);
}

// Collects what the chart writes down while it lives.
class Registro
{
public:
    Registro() { prima_ = qInstallMessageHandler(&Registro::Scrivi); }
    ~Registro() { qInstallMessageHandler(prima_); }
    static QStringList& righe()
    {
        static QStringList r;
        return r;
    }

private:
    static void Scrivi(QtMsgType, const QMessageLogContext& ctx, const QString& testo)
    {
        righe() << QString::fromLatin1(ctx.category) + QStringLiteral(": ") + testo;
    }
    QtMessageHandler prima_;
};

TEST(DisegnaAnteprimaSimboli, AFailureIsWrittenDownAndLeavesThePictureBlank)
{
    Registro::righe().clear();
    Registro registro;
    QImage img(121, 162, QImage::Format_RGB32);
    img.fill(Qt::white);
    EXPECT_FALSE(DisegnaAnteprimaSimboli(img, QStringList(300, "OC").join(','), 88, 50));
    EXPECT_TRUE(test::StessaFigura(Tela(121, 162), img, "anteprima_bianca"));
    ASSERT_EQ(Registro::righe().size(), 1);
    EXPECT_TRUE(Registro::righe().first().startsWith("velmo.mappa: Anteprima dei simboli"));
    EXPECT_TRUE(Registro::righe().first().contains("al più 255 simboli"));
}

TEST(SimboliGolden, EachSymbolOnTheCataloguesPreview)
{
    QList<QImage> figure;
    QStringList codici;
    for (const TSimboloMappa& s : SimboliMappa()) {
        figure << Anteprima(s.Codice);
        codici << s.Codice;
    }
    ComeIlGolden(Foglio(figure, 8), QStringLiteral("simboli.png"),
                 CellaDelFoglio(codici, figure.first().size(), 8));
}

TEST(SimboliGolden, ModifiersAndSymbolsTogether)
{
    QList<QImage> figure;
    QStringList nomi;
    // Selected, hidden outline, green symbols; a symbol after the implant draws over its post;
    // the crown's eight sectors and the centre filled one by one.
    for (const char* codici :
         {"SE", "MA", "MA,OC", "OC,OL", "OL,P1,C3", "SE,OC,CE", "CF,OC", "IM,CA", "IM,PE",
          "ES,CE,PD", "C1,C2,C3,C4,P1,P2,P3,P4,OC", "TC,AP,CH,RX", "PF,PM"}) {
        figure << Anteprima(QString::fromLatin1(codici));
        nomi << QString::fromLatin1(codici);
    }
    ComeIlGolden(Foglio(figure, 6), QStringLiteral("modificatori.png"),
                 CellaDelFoglio(nomi, figure.first().size(), 6));
}

TEST(SimboliGolden, AWholeChartWithNumbersAndSymbolsOnEveryKindOfTooth)
{
    QList<QPair<QString, QString>> chiamate;
    for (const char* quadrante : {"1", "2", "3", "4"})
        for (int p = 1; p <= 8; ++p)
            chiamate.append({QString::fromLatin1(quadrante) + QString::number(p), QString()});
    for (const char* quadrante : {"5", "6", "7", "8"})
        for (int p = 1; p <= 5; ++p)
            chiamate.append({QString::fromLatin1(quadrante) + QString::number(p), QString()});
    // The selected tooth, then services on roots of one, two, three and four canals, bridges
    // both ways on both arches, and symbols beyond the lower roots.
    chiamate << qMakePair(QStringLiteral("16"), QStringLiteral("SE"));
    chiamate << qMakePair(QStringLiteral("36"), QStringLiteral("CA"));
    chiamate << qMakePair(QStringLiteral("34"), QStringLiteral("CA,PE"));
    chiamate << qMakePair(QStringLiteral("47"), QStringLiteral("CA,RX"));
    chiamate << qMakePair(QStringLiteral("41"), QStringLiteral("CA,AP"));
    chiamate << qMakePair(QStringLiteral("12+14"), QStringLiteral("PF"));
    chiamate << qMakePair(QStringLiteral("23+21"), QStringLiteral("PM"));
    chiamate << qMakePair(QStringLiteral("33+43"), QStringLiteral("PF"));
    chiamate << qMakePair(QStringLiteral("45"), QStringLiteral("TC,CH"));
    chiamate << qMakePair(QStringLiteral("37"), QStringLiteral("IM,OC"));
    chiamate << qMakePair(QStringLiteral("35"), QStringLiteral("PD,CE"));
    chiamate << qMakePair(QStringLiteral("27"), QStringLiteral("ES,CP"));
    chiamate << qMakePair(QStringLiteral("17"), QStringLiteral("P3,C1"));
    chiamate << qMakePair(QStringLiteral("53"), QStringLiteral("OC,OL"));
    chiamate << qMakePair(QStringLiteral("84"), QStringLiteral("CF,C4"));
    ComeIlGolden(Arcate(chiamate), QStringLiteral("arcate.png"), DenteInArcate);
}

// The legend of the chart pages: "Dente", "Prest", "q" as their in-memory table names them.
std::unique_ptr<TDataSetMemoria> Legenda(const QList<std::tuple<QString, QString, int>>& righe)
{
    auto m = std::make_unique<TDataSetMemoria>();
    m->Tabella().addColumn("Dente", db::MemTable::Type::String, 5);
    m->Tabella().addColumn("Prest", db::MemTable::Type::String, 40);
    m->Tabella().addColumn("q", db::MemTable::Type::Integer);
    m->Tabella().open();
    for (const auto& [dente, prest, q] : righe) {
        m->Tabella().append();
        m->Tabella().setValue("Dente", dente);
        m->Tabella().setValue("Prest", prest);
        m->Tabella().setValue("q", q);
    }
    m->Apri();
    return m;
}

// The picture a PDF page holds, as pdfimages takes it out.
QImage ImmagineDelPdf(const QString& pdf, const QString& cartella)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, cartella + "/img"});
    p.waitForFinished(60000);
    return QImage(cartella + "/img-000.png");
}

// The PDF keeps the picture compressed with losses: the same size, and the same colours
// wherever the printed picture is flat (a pixel like its eight neighbours), edges aside. A
// failure names the worst pixel and saves both pictures.
::testing::AssertionResult ComeStampata(const QImage& letta, const QImage& stampata)
{
    const QImage a = letta.convertToFormat(QImage::Format_RGB32);
    const auto salvate = [&] {
        const QString cartella = test::CartellaUscita();
        a.save(cartella + "/letta_dal_pdf.png");
        stampata.save(cartella + "/stampata.png");
        return "le figure sono in " + cartella.toStdString();
    };
    if (a.size() != stampata.size())
        return ::testing::AssertionFailure()
               << "letta " << a.width() << 'x' << a.height() << ", stampata " << stampata.width()
               << 'x' << stampata.height() << "; " << salvate();
    int scarto = 0;
    QPoint peggiore;
    for (int y = 1; y + 1 < a.height(); ++y)
        for (int x = 1; x + 1 < a.width(); ++x) {
            const QRgb c = stampata.pixel(x, y);
            bool piatto = true;
            for (int dy = -1; dy <= 1 && piatto; ++dy)
                for (int dx = -1; dx <= 1 && piatto; ++dx)
                    piatto = stampata.pixel(x + dx, y + dy) == c;
            if (!piatto)
                continue;
            const QRgb l = a.pixel(x, y);
            const int qui = std::max({std::abs(qRed(l) - qRed(c)), std::abs(qGreen(l) - qGreen(c)),
                                      std::abs(qBlue(l) - qBlue(c))});
            if (qui > scarto) {
                scarto = qui;
                peggiore = QPoint(x, y);
            }
        }
    if (scarto <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "scarto " << scarto << " (al più 40) in (" << peggiore.x() << ", " << peggiore.y()
           << "); " << salvate();
}

TEST(DisegnaDenti, OnPaperTheChartIsANinthOfThePageWithTheLegendAndIsPrintedWhenFreed)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("mappa.pdf");
    test::StampanteMappaSuPdf stampante(pdf);
    auto legenda = Legenda({{"16", "Otturazione", 1},
                            {"46", "Estrazione", 1},
                            {"16", "Ablazione", 2},
                            {"16", "Radiografia", 3},
                            {"16", "Visita", 1},
                            {"16", "Igiene", 1},
                            {"16", "Sigillatura", 1},
                            {"16", "Corona", 1},
                            {"16", "Perno", 1}});
    QImage stampata;
    {
        TDisDentiForm r(nullptr, nullptr, 1);
        ASSERT_EQ(r.AreaDisegno(), QSize(4961 / 9, 7016 / 9));
        // Paper with numbers and symbols in layout 0 or 1 needs the legend.
        EXPECT_THROW(r.DisegnaDenti("16", "OC", kRosso, 140, 30, 0, false, true), ErroreUtente);
        EXPECT_EQ(r.Superficie().Immagine().pixelColor(0, 0), QColor(Qt::white));
        for (const char* dente : {"16", "46", "21"})
            r.DisegnaDenti(dente, {}, kRosso, 140, 30, 0, false, true, legenda.get());
        // Seven services on 16: six rows and "Prosegue"; one on 46; none on 21.
        for (const char* dente : {"16", "46", "21"})
            r.DisegnaDenti(dente, "OC", kRosso, 140, 30, 0, false, true, legenda.get());
        // Layout 2, as the system's chart pages call it, has no legend and needs none.
        r.DisegnaDenti("36", "PD", kRosso, 140, 30, 2, false, true);
        stampata = r.Superficie().Immagine();
        ComeIlGolden(stampata.copy(0, 0, 4961 / 9, 7016 / 9), QStringLiteral("stampa.png"));
        // Nothing outside the chart's area.
        for (int y = 0; y < stampata.height(); y += 3)
            for (int x = (y < 7016 / 9 ? 4961 / 9 : 0); x < stampata.width(); x += 3)
                ASSERT_EQ(stampata.pixel(x, y) & RGB_MASK, 0xffffffu) << x << "," << y;
    }
    ASSERT_EQ(test::paginePdf(pdf).size(), 1);
    const QImage letta = ImmagineDelPdf(pdf, dir.path());
    ASSERT_FALSE(letta.isNull());
    EXPECT_TRUE(ComeStampata(letta, stampata));
}

// The picker, shown modally as the catalogue shows it, worked by a dialog driver that answers
// its confirmation boxes.
QString Scegli(const std::function<void(TSimboloForm&)>& passo,
               const QList<QMessageBox::StandardButton>& risposte, QStringList* testi = nullptr)
{
    test::PilotaDialoghi pilota;
    for (QMessageBox::StandardButton r : risposte)
        pilota.accodaRisposta(r);
    pilota.accodaPasso(QStringLiteral("core::TSimboloForm"),
                       [&](QWidget& w) { passo(static_cast<TSimboloForm&>(w)); });
    TSimboloForm f;
    EXPECT_TRUE(f.SimboloScelto.isEmpty());
    f.exec();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    if (testi)
        *testi = pilota.testi();
    return f.SimboloScelto;
}

TEST(TSimboloForm, TwentyFourButtonsWithPicturesCodesAndNames)
{
    TSimboloForm f;
    EXPECT_EQ(f.windowTitle(), "Selezione del simbolo");
    const QVector<TSimboloMappa>& simboli = SimboliMappa();
    for (int i = 0; i < simboli.size(); ++i) {
        QToolButton* b = f.Pulsante(simboli.at(i).Codice);
        ASSERT_NE(b, nullptr) << simboli.at(i).Codice.toStdString();
        EXPECT_EQ(b->text(), simboli.at(i).Codice);
        EXPECT_EQ(b->toolTip(), simboli.at(i).Nome);
        EXPECT_EQ(b->geometry(), QRect(8 + (i % 8) * 72, 8 + (i / 8) * 96, 71, 91));
        EXPECT_EQ(b->icon().isNull(), simboli.at(i).Codice == "PG");
    }
    // The pictures are the chart's own: two symbols give two pictures.
    EXPECT_TRUE(test::FigureDiverse(f.Pulsante("OC")->icon().pixmap(60, 72).toImage(),
                                    f.Pulsante("CF")->icon().pixmap(60, 72).toImage(), "OC_e_CF"));
    EXPECT_EQ(f.ButtonAnnulla->geometry(), QRect(512, 296, 71, 28));
    EXPECT_EQ(f.ButtonAnnulla->text(), "&Annulla");
}

TEST(TSimboloForm, ACancelledConfirmationKeepsTheDialogOpenAndOkGivesTheCode)
{
    QStringList testi;
    const QString scelto = Scegli(
        [](TSimboloForm& f) {
            f.Pulsante("OC")->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.SimboloScelto.isEmpty());
            f.Pulsante("OC")->click();
            EXPECT_FALSE(f.isVisible());
        },
        {QMessageBox::Cancel, QMessageBox::Ok}, &testi);
    EXPECT_EQ(scelto, "OC");
    EXPECT_EQ(testi,
              QStringList({"Confermi scelta di Occlusale?", "Confermi scelta di Occlusale?"}));

    EXPECT_EQ(
        Scegli([](TSimboloForm& f) { f.Pulsante("PG")->click(); }, {QMessageBox::Ok}, &testi),
        "PG");
    EXPECT_EQ(testi, QStringList({"Confermi scelta di Prestazione generica?"}));
}

TEST(TSimboloForm, AnnullaOrClosingChoosesNothing)
{
    EXPECT_EQ(Scegli([](TSimboloForm& f) { f.ButtonAnnulla->click(); }, {}), "");
    EXPECT_EQ(Scegli([](TSimboloForm& f) { f.close(); }, {}), "");
    // A confirmation cancelled, then Annulla.
    EXPECT_EQ(Scegli(
                  [](TSimboloForm& f) {
                      f.Pulsante("CF")->click();
                      f.ButtonAnnulla->click();
                  },
                  {QMessageBox::Cancel}),
              "");
}

} // namespace
} // namespace core
