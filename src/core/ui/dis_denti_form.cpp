/*
 * Draws a dental chart on an image (mode 0) or on the printer's page (mode 1), through one surface
 * that does the painting. DisegnaDenti splits the lists of teeth and codes, then for each tooth
 * computes its place and draws crown, roots, number and symbols in that order. The order matters:
 * the fills start inside sectors that the crown's lines must already bound. Pen, brush and font
 * live in the surface and carry over from one step to the next, so a changed pen width has to be
 * put back. Other functions check, compare and move tooth codes without drawing.
 */
#include "core/ui/dis_denti_form.h"

#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/text/stringhe.h"
#include "core/ui/qor_image_form.h"
#include "platform/ui/colors.h"

#include <QFont>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace core {

Q_LOGGING_CATEGORY(lcMappaDentale, "velmo.mappa")

namespace {

// Colours as the chart's callers store them (red + 256 green + 65536 blue; high byte 0xFF:
// a system colour).
constexpr int kTestoFinestra = static_cast<int>(0xFF000008u);
constexpr int kFacciaPulsante = static_cast<int>(0xFF00000Fu);
// The low byte is red, so 0x00FFFF is red 255 with green 255, and 0x0000FF below is pure red, the
// reverse of the usual RGB order.
constexpr int kGiallo = 0x00FFFF;
constexpr int kVerde = 0x008000;
constexpr int kRosso = 0x0000FF;

// A list's index is one byte wide: no call draws more items or codes than this.
constexpr int kMassimoVoci = 255;

QColor Colore(int windows)
{
    return ui::colorFromWindows(windows);
}

// Coordinates reach the surface rounded to the nearest pixel, an exact half to the even one.
int Arrotonda(double v)
{
    // In the default rounding mode 10.5 gives 10 and 11.5 gives 12.
    return static_cast<int>(std::nearbyint(v));
}

bool SuperiorE(int Q)
{
    return Q == 1 || Q == 2 || Q == 5 || Q == 6;
}

// The items of a list up to the first empty one, without blanks, upper-cased when asked.
QStringList Voci(const QString& Elenco, const QString& Cosa)
{
    // An empty item ends the list rather than being skipped: "11, 12,,13" gives 11 and 12. Letter
    // case is left as it comes, so DisegnaDenti upper-cases the codes before the call.
    QStringList voci;
    for (const QString& v : Elenco.split(QLatin1Char(','))) {
        const QString voce = TogliSpazi(v);
        if (voce.isEmpty())
            break;
        // Tested before the item is added: 255 items pass and the 256th is refused.
        if (voci.size() == kMassimoVoci)
            throw ErroreUtente(
                QStringLiteral("La mappa dentale disegna al più %1 %2 per volta: l'elenco "
                               "\"%3\" ne ha di più.")
                    .arg(kMassimoVoci)
                    .arg(Cosa, Elenco.left(40) + QStringLiteral("...")));
        voci << voce;
    }
    return voci;
}

// One root (or one root canal): x at m1 and m2 (times R, towards the midline's side unless the
// tooth has a single root), the start at a R, the tip at t (L - R), the end at b R.
struct TRadice
{
    double m1, m2, a, t, b;
};

struct TRadici
{
    // When true, the offsets are used as they stand; when false, DisegnaRadici multiplies them by
    // the tooth's DH, which mirrors the roots on the other side of the midline.
    bool singola;
    QVector<TRadice> radici;
};

// P is the last digit of the tooth number. Positions 0 to 3 and 5 get one root, 4 gets two, 6 gets
// four strokes that join into one outline, and 7 and above get three.
TRadici RadiciPerPosizione(int P)
{
    switch (P) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
        return {true, {{-0.4, 0.4, 0.92, 1, 0.88}}};
    case 4:
        return {false, {{-0.7, -0.24, 0.75, 0.85, 0.92}, {0.7, 0.24, 0.73, 1, 0.92}}};
    case 6:
        return {false,
                {{-0.8, -0.45, 0.6, 0.85, 0.88},
                 {-0.45, 0, 0.85, 1, 1},
                 {0, 0.4, 1, 0.85, 0.88},
                 {0.4, 0.7, 0.88, 0.75, 0.72}}};
    default:
        return {false,
                {{-0.7, -0.24, 0.76, 0.85, 0.93},
                 {0.7, 0.24, 0.76, 0.85, 0.92},
                 {0.24, -0.24, 0.93, 1, 0.92}}};
    }
}

// The root canals filled by "CA": x at m1 and m2 as for the roots, from f R to t (L - R).
struct TCanale
{
    double m1, m2, f, t;
};

struct TCanali
{
    bool singolo;
    QVector<TCanale> canali;
};

// The positions are grouped as in RadiciPerPosizione and share its m1 and m2. A change to one
// table needs the same change in the other, or the filled canals would no longer lie within the
// drawn roots.
TCanali CanaliPerPosizione(int P)
{
    switch (P) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
        return {true, {{-0.4, 0.4, 0.92, 1}}};
    case 4:
        return {false, {{-0.7, -0.24, 0.76, 0.85}, {0.7, 0.24, 0.76, 1}}};
    case 6:
        return {false,
                {{-0.8, -0.45, 0.6, 0.85},
                 {-0.45, 0, 0.85, 1},
                 {0, 0.4, 1, 0.85},
                 {0.4, 0.7, 0.88, 0.75}}};
    default:
        return {false,
                {{-0.7, -0.24, 0.76, 0.85}, {0.7, 0.24, 0.76, 0.85}, {0.24, -0.24, 0.92, 1}}};
    }
}

} // namespace

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference. The modifiers SE, MA and OL, which DisegnaDenti also understands, are not in it,
// while PG is listed though it draws nothing.
const QVector<TSimboloMappa>& SimboliMappa()
{
    static const QVector<TSimboloMappa> simboli{
        {QStringLiteral("C1"), QStringLiteral("Cervicale 1")},
        {QStringLiteral("C2"), QStringLiteral("Cervicale 2")},
        {QStringLiteral("C3"), QStringLiteral("Cervicale 3")},
        {QStringLiteral("C4"), QStringLiteral("Cervicale 4")},
        {QStringLiteral("P1"), QStringLiteral("Prossimo 1")},
        {QStringLiteral("P2"), QStringLiteral("Prossimo 2")},
        {QStringLiteral("P3"), QStringLiteral("Prossimo 3")},
        {QStringLiteral("P4"), QStringLiteral("Prossimo 4")},
        {QStringLiteral("OC"), QStringLiteral("Occlusale")},
        {QStringLiteral("ES"), QStringLiteral("Estrazione")},
        {QStringLiteral("CF"), QStringLiteral("Corona fissa")},
        {QStringLiteral("RX"), QStringLiteral("Radiografia")},
        {QStringLiteral("CP"), QStringLiteral("Corona provvisoria")},
        {QStringLiteral("PE"), QStringLiteral("Perno")},
        {QStringLiteral("TC"), QStringLiteral("Tenere controllato")},
        {QStringLiteral("CA"), QStringLiteral("Canalare")},
        {QStringLiteral("IM"), QStringLiteral("Impianto")},
        {QStringLiteral("CH"), QStringLiteral("Chirurgia")},
        {QStringLiteral("AP"), QStringLiteral("Apilectomia")},
        {QStringLiteral("PF"), QStringLiteral("Protesi fissa")},
        {QStringLiteral("PM"), QStringLiteral("Protesi mobile")},
        {QStringLiteral("CE"), QStringLiteral("Cerchio")},
        {QStringLiteral("PD"), QStringLiteral("Punto di domanda")},
        {QStringLiteral("PG"), QStringLiteral("Prestazione generica")},
    };
    return simboli;
}

// The code is trimmed and upper-cased before the search, because the table holds capitals: " oc "
// finds "Occlusale". An unknown or empty code gives an empty text.
QString NomeSimboloMappa(const QString& Codice)
{
    const QString codice = Codice.trimmed().toUpper();
    for (const TSimboloMappa& s : SimboliMappa())
        if (s.Codice == codice)
            return s.Nome;
    return {};
}

// Any mode but 0 counts as 1. The image stays the caller's: this class keeps the pointer and
// deletes only the surface.
TDisDentiForm::TDisDentiForm(QWidget* Owner, QImage* Immagine, int Modo)
    : TConGuardia<QWidget>(Owner), immagine_(Immagine), modo_(Modo == 0 ? 0 : 1)
{
    setObjectName(QStringLiteral("DisDentiForm"));
    // A child hidden explicitly stays hidden when its parent is shown, so this widget can serve as
    // a renderer without appearing.
    hide();
    superficie_ = new TQorImageForm(this, Immagine, modo_);
}

TDisDentiForm::~TDisDentiForm()
{
    // In mode 1 the surface prints the chart as it goes.
    delete superficie_;
}

QSize TDisDentiForm::AreaDisegno() const
{
    // On an image one unit is one pixel. For the printer the page is divided by nine, fractions
    // dropped: a width of 4965 gives 551. The bridge symbol calls this again to place its second
    // tooth, so both teeth are measured on the same area.
    if (modo_ == 0)
        return immagine_ ? immagine_->size() : QSize();
    const QSize pagina = superficie_->PaginaStampante();
    return QSize(pagina.width() / 9, pagina.height() / 9);
}

// Gives the centre of the crown (XC, YC) and two signs. DV is 1 when the roots point up and -1
// when they point down; DH is 1 left of the midline and -1 right of it. The drawing methods
// multiply their offsets by these, so one set of proportions serves both arches and both sides.
TCoordinateDente TDisDentiForm::CalcolaCoordinateDente(double H, double W, int L, int D,
                                                       int Disposizione, const QString& Dente,
                                                       bool Centrato)
{
    bool ok = false;
    const int numero = Dente.trimmed().toInt(&ok);
    if (!ok)
        throw ErroreUtente(
            QStringLiteral("\"%1\" non è un codice di dente valido: serve un numero.").arg(Dente));
    TCoordinateDente c;
    // Tooth 36 gives Q 3 and P 6.
    c.Q = (numero / 10) % 10;
    c.P = numero % 10;
    const int Q = c.Q;
    c.DV = (Q == 3 || Q == 4 || Q == 7 || Q == 8) ? -1 : 1;
    c.DH = (Q == 2 || Q == 3 || Q == 6 || Q == 7) ? -1 : 1;

    // Y0 is the top of a box L high that holds crown and roots. With H 1000, L 100, D 40 and
    // layout 0, tooth 11 has Y0 200 and tooth 41 has 750. The crown sits at the end of the box
    // nearer the other arch, so their centres come out at 280 and 770.
    double Y0 = 0;
    if (Q == 1 || Q == 2)
        Y0 = (Disposizione == 0 ? 0.30 : 0.45) * H - L;
    else if (Q == 3 || Q == 4)
        Y0 = (Disposizione == 0 ? 0.75 : 0.55) * H;
    else if (Q == 5 || Q == 6)
        Y0 = (Disposizione == 1 ? 0.15 : 0.05) * H;
    else if (Q == 7 || Q == 8)
        Y0 = (Disposizione == 1 ? 0.85 : 0.95) * H - L;

    double X0 = W / 2;
    // S is the step between neighbouring teeth, about 42 when W is 690. Tooth 11 then starts from
    // 317.4 and tooth 12 one step further left, at 275.4, before the small shift below.
    const double S = 0.42 * W / 6.9;
    if (c.DH < 0)
        X0 = 0.54 * W + (c.P - 1) * S;
    else if (Q == 1 || Q == 4 || Q == 5 || Q == 8)
        X0 = 0.46 * W - (c.P - 1) * S;
    // Every tooth moves left by 2 % of its abscissa, whole pixels only.
    X0 -= std::trunc(X0 * 2 / 100);

    // A centred tooth ignores quadrant and layout for its place; only DV and DH still tell which
    // way it faces. With W and H 200, L 100 and D 40, X0 and Y0 are both 80 and the centre is (90,
    // 100).
    if (Centrato) {
        X0 = W / 2 - D / 2.0;
        Y0 = H / 2 - 0.2 * L;
    }
    c.XC = X0 + D / 4.0;
    if (Centrato || c.DV < 0)
        c.YC = Y0 + D / 2.0;
    else
        c.YC = Y0 + L - D / 2.0;
    return c;
}

// Answers the code itself when it names a quadrant in Roman capitals or an existing tooth, and an
// empty text otherwise. Nothing is trimmed, so "11 " is refused for its length.
QString TDisDentiForm::DecodificaDenteStandard(const QString& Codice)
{
    static const QStringList quadranti{QStringLiteral("I"), QStringLiteral("II"),
                                       QStringLiteral("III"), QStringLiteral("IV")};
    if (quadranti.contains(Codice))
        return Codice;
    // Exactly two digits: a longer code that starts like a tooth (115) names none.
    if (Codice.size() != 2)
        return {};
    const QChar q = Codice.at(0), p = Codice.at(1);
    if (q < QLatin1Char('1') || q > QLatin1Char('8') || p < QLatin1Char('1'))
        return {};
    // Quadrants 1 to 4 have eight positions and 5 to 8 have six: "48" and "56" pass, "57" does
    // not. A letter in second place sorts after the digits and fails the same test.
    const QChar ultima = q <= QLatin1Char('4') ? QLatin1Char('8') : QLatin1Char('6');
    return p <= ultima ? Codice : QString();
}

// Only the first characters, the quadrants, are compared. 18 and 25 share an arch; 18 and 55 do
// not, because quadrant 1 is paired with 2 alone.
bool TDisDentiForm::DentiSuStessaArcata(const QString& A, const QString& B)
{
    if (A.isEmpty() || B.isEmpty())
        return false;
    const QChar a = A.at(0), b = B.at(0);
    if (a == b)
        return true;
    auto coppia = [&](char x, char y) {
        return (a == QLatin1Char(x) && b == QLatin1Char(y)) ||
               (a == QLatin1Char(y) && b == QLatin1Char(x));
    };
    return coppia('1', '2') || coppia('3', '4') || coppia('5', '6') || coppia('7', '8');
}

QString TDisDentiForm::VoceElenco(const QString& Elenco, int N)
{
    return EstraiCampoSeparato(Elenco, N, QStringLiteral(","), true);
}

QString TDisDentiForm::EliminaSpaziInizialiFinali(const QString& Testo)
{
    return TogliSpazi(Testo);
}

// Dente is rewritten only when the key leads to another tooth, and the result says whether it did.
// Text that is no number, a tooth at the chart's edge or another key leaves it as it was.
bool TDisDentiForm::SpostaDenteSelezionato(QString& Dente, int Tasto)
{
    bool ok = false;
    const int n = Dente.trimmed().toInt(&ok);
    if (!ok)
        return false;
    auto tra = [n](int da, int a) { return n >= da && n <= a; };
    int nuovo = n;
    const int Q = n / 10, P = n % 10;
    // The tables below are read only when this holds: it keeps Q between 1 and 8, inside their
    // nine entries, of which entry 0 only fills the place.
    const bool dente = n >= 11 && n <= 88 && P >= 1 && P <= 8;
    switch (Tasto) {
    case 37: // left
        // Quadrants 1, 4, 5 and 8 lie left of the midline, so their numbers grow to the left: 11
        // goes to 12, and 18 stays. On the right side they count down and then cross over: 22, 21,
        // 11.
        if (tra(11, 17) || tra(41, 47) || tra(51, 55) || tra(81, 85))
            nuovo = n + 1;
        else if (tra(22, 28) || tra(32, 38) || tra(62, 66) || tra(72, 76))
            nuovo = n - 1;
        else if (n == 21 || n == 31 || n == 61 || n == 71)
            nuovo = n == 21 ? 11 : n == 31 ? 41 : n == 61 ? 51 : 81;
        break;
    case 39: // right
        if (tra(12, 18) || tra(42, 48) || tra(52, 56) || tra(82, 86))
            nuovo = n - 1;
        else if (tra(21, 27) || tra(31, 37) || tra(61, 65) || tra(71, 75))
            nuovo = n + 1;
        else if (n == 11 || n == 41 || n == 51 || n == 81)
            nuovo = n == 11 ? 21 : n == 41 ? 31 : n == 51 ? 61 : 71;
        break;
    case 38:   // up
    case 40: { // down
        // The quadrant above / below each one; molars move only into a permanent quadrant of
        // the arch they reach (1 and 2 going up, 3 and 4 going down).
        static const int sopra[9] = {0, 5, 6, 2, 1, 5, 6, 3, 4};
        // From top to bottom the rows are 5 and 6, 1 and 2, 4 and 3, 8 and 7. The outer rows lead
        // to themselves, so 55 with the up key stays 55 and the call answers false.
        static const int sotto[9] = {0, 4, 3, 7, 8, 1, 2, 7, 8};
        const bool su = Tasto == 38;
        if (dente) {
            const int q = (su ? sopra : sotto)[Q];
            const int primo = su ? 1 : 3;
            // 16 going up becomes 56, but 17 stays, because quadrant 5 is neither 1 nor 2; 47
            // going up becomes 17.
            if (P < 7 || q == primo || q == primo + 1)
                nuovo = q * 10 + P;
        }
        break;
    }
    default:
        break;
    }
    if (nuovo == n)
        return false;
    Dente = QString::number(nuovo);
    return true;
}

void TDisDentiForm::DisegnaDenti(const QString& Elenco, const QString& Codici,
                                 const QColor& ColoreSimboli, int L, int D, int Disposizione,
                                 bool Centrato, bool Numeri, TDataSet* Legenda)
{
    // Both lists are split and the legend's data checked before anything is drawn, so a call
    // refused for these reasons leaves the surface untouched.
    const QStringList voci = Voci(Elenco, QStringLiteral("denti"));
    const QStringList codici = Voci(Codici.toUpper(), QStringLiteral("simboli"));
    const bool conLegenda =
        modo_ == 1 && Numeri && !codici.isEmpty() && (Disposizione == 0 || Disposizione == 1);
    if (conLegenda) {
        if (!Legenda)
            throw ErroreUtente(
                QStringLiteral("Manca l'elenco delle prestazioni per la legenda della mappa "
                               "dentale da stampare."));
        // DisegnaNumero uses the three field indexes without testing them, so a missing field must
        // be caught here.
        for (const char* campo : {"dente", "prest", "q"})
            if (Legenda->IndiceCampo(QLatin1String(campo)) < 0)
                throw ErroreUtente(
                    QStringLiteral("L'elenco delle prestazioni per la legenda della mappa "
                                   "dentale non ha il campo \"%1\".")
                        .arg(QLatin1String(campo)));
    }

    const QSize area = AreaDisegno();
    const double W = area.width(), H = area.height();
    const double R = D / 2.0;
    QColor coloreSimboli = ColoreSimboli;
    for (const QString& voce : voci) {
        // An item is a tooth, one separator of any kind and perhaps a second tooth: "14-17" gives
        // 14 and 17, and "14" alone gives 14 twice. Only the bridges PF and PM use the second.
        const QString dente = voce.left(2);
        QString secondo = voce.mid(3, 2);
        if (secondo.isEmpty())
            secondo = dente;
        // A quadrant names no single tooth ("III" is read as "II").
        if (dente == QLatin1String("I") || dente == QLatin1String("II") ||
            dente == QLatin1String("IV"))
            continue;
        const TCoordinateDente c =
            CalcolaCoordinateDente(H, W, L, D, Disposizione, dente, Centrato);

        // Set again for each tooth, because the symbols of the one before leave the pen in their
        // own colour.
        ColorePenna(Colore(kTestoFinestra));
        superficie_->SetFont(superficie_->Font1(), Colore(kTestoFinestra));
        // The modifiers are read in a pass of their own, before any drawing, so their place in the
        // list does not matter to the symbols: "OC,OL" fills in green as "OL,OC" does. Between SE
        // and MA the later one decides the pen.
        for (const QString& codice : codici) {
            if (codice == QLatin1String("SE")) {
                ColorePenna(Colore(kGiallo));
                superficie_->SetFont(superficie_->Font1(), Colore(kGiallo));
            } else if (codice == QLatin1String("MA")) {
                ColorePenna(Colore(kFacciaPulsante));
            } else if (codice == QLatin1String("OL")) {
                coloreSimboli = Colore(kVerde);
            }
        }
        // Without this the solid brush left by the previous tooth's symbols would fill the
        // circles.
        StilePennello(Qt::NoBrush);
        DisegnaCorona(c, R);
        DisegnaRadici(c, R, L);
        if (Numeri)
            DisegnaNumero(c, R, dente, conLegenda, Legenda);
        for (const QString& codice : codici)
            DisegnaSimbolo(codice, c, R, L, D, coloreSimboli, secondo, Disposizione, Centrato);
    }
}

void TDisDentiForm::DisegnaCorona(const TCoordinateDente& c, double R)
{
    for (const double r : {R, 2 * R / 3, R / 3})
        superficie_->Ellipse(Arrotonda(c.XC - r), Arrotonda(c.YC - r), Arrotonda(c.XC + r),
                             Arrotonda(c.YC + r));
    // Four spokes along the diagonals, from inside the inner circle to beyond the outer one.
    const double k = std::sin(3 * std::numbers::pi / 4);
    // For R 30 the circles have radii 30, 20 and 10, and a spoke runs from 9.7 to about 32 from
    // the centre. The overlap at both ends makes the spokes meet the circles, which cuts the two
    // rings into the separate sectors that Riempi fills.
    const double dentro = 0.97 * R / 3;
    struct Raggio
    {
        double sx, sy, f;
    };
    for (const Raggio& g :
         {Raggio{-1, 1, 1.07}, Raggio{1, 1, 1.06}, Raggio{-1, -1, 1.09}, Raggio{1, -1, 1.07}})
        Linea(c.XC + g.sx * k * dentro, c.YC + g.sy * k * dentro, c.XC + g.sx * k * g.f * R,
              c.YC + g.sy * k * g.f * R);
}

void TDisDentiForm::DisegnaRadici(const TCoordinateDente& c, double R, int L)
{
    const TRadici radici = RadiciPerPosizione(c.P);
    const double verso = radici.singola ? 1 : c.DH;
    for (const TRadice& r : radici.radici) {
        const double x1 = c.XC + r.m1 * R * verso, x2 = c.XC + r.m2 * R * verso;
        // Three strokes make a box left open towards the crown. For tooth 11 with R 20 and L 100
        // they start 18.4 above the centre and 8 to the left, rise to 80, cross to 8 on the right
        // and come down to 17.6. A circle of radius 20 is about 18.3 high at that offset, so the
        // root begins on the crown's edge.
        superficie_->MoveTo(Arrotonda(x1), Arrotonda(c.YC - r.a * R * c.DV));
        superficie_->LineTo(Arrotonda(x1), Arrotonda(c.YC - r.t * (L - R) * c.DV));
        superficie_->LineTo(Arrotonda(x2), Arrotonda(c.YC - r.t * (L - R) * c.DV));
        superficie_->LineTo(Arrotonda(x2), Arrotonda(c.YC - r.b * R * c.DV));
    }
}

void TDisDentiForm::DisegnaNumero(const TCoordinateDente& c, double R, const QString& Dente,
                                  bool ConLegenda, TDataSet* Dati)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    // Only the font changes; the colour is kept, so a number stays yellow when SE asked for it.
    superficie_->SetFont(font, superficie_->ColoreFont1());
    const int TW = superficie_->TextWidth(Dente);
    const int TH = superficie_->TextHeight(Dente);
    const bool sopra = SuperiorE(c.Q);
    const int sinistra = Arrotonda(c.XC - (TW / 2));
    // The number goes on the side away from the roots: below the crown for upper teeth, above it
    // for lower ones, where the text's own height must be taken off too.
    superficie_->TextOut(sinistra, sopra ? Arrotonda(c.YC + R) : Arrotonda(c.YC - R - TH), Dente);
    if (!ConLegenda)
        return;

    // On paper: the tooth's services under (or over) its number, six at most.
    const int dente = Dati->IndiceCampo(QStringLiteral("dente"));
    const int prest = Dati->IndiceCampo(QStringLiteral("prest"));
    const int q = Dati->IndiceCampo(QStringLiteral("q"));
    // Row n continues from the number, which stands at row 0. With R 20 and TH 12, an upper tooth
    // centred at 280 has its number at 300 and its first service at 312; a lower one centred at
    // 770 has them at 738 and 726.
    auto riga = [&](int n, const QString& testo) {
        superficie_->TextOut(
            sinistra, sopra ? Arrotonda(c.YC + R + n * TH) : Arrotonda(c.YC - R - (n + 1) * TH),
            testo);
    };
    int n = 0;
    for (int i = 0;; ++i) {
        // Rows are fetched as the loop reaches the end of those already read, 256 at a time. It
        // stops when none are left or a fetch brings nothing, which also keeps it from running
        // forever.
        if (i >= Dati->NumeroRighe() && (!Dati->AltreDaLeggere() || Dati->LeggiAltre(256) == 0))
            break;
        if (Dati->ValoreIn(i, dente).toString() != Dente)
            continue;
        ++n;
        // The seventh match prints the continuation word in its place and ends the search, so no
        // further rows are fetched for this tooth.
        if (n > 6) {
            riga(7, QStringLiteral("Prosegue"));
            break;
        }
        const int quante = Dati->ValoreIn(i, q).toInt();
        const QString servizio = Dati->ValoreIn(i, prest).toString();
        // The quantity is written only from two upwards: 3 puts "3 " before the service, while 1
        // or 0 shows the name alone.
        riga(n, quante >= 2 ? QString::number(quante) + QLatin1Char(' ') + servizio : servizio);
    }
}

// Draws one code over whatever the earlier ones left, so the order of the list decides what covers
// what. Brush style and both colours are set on entry; the pen's width is not, so a branch that
// changes it must put it back to 1.
void TDisDentiForm::DisegnaSimbolo(const QString& Codice, const TCoordinateDente& c, double R,
                                   int L, int D, const QColor& ColoreSimbolo,
                                   const QString& SecondoDente, int Disposizione, bool Centrato)
{
    StilePennello(Qt::SolidPattern);
    ColorePennello(ColoreSimbolo);
    ColorePenna(ColoreSimbolo);
    const double XC = c.XC, YC = c.YC, DV = c.DV, DH = c.DH;
    // The crown box.
    const double BX1 = XC - R - D / 12.0, BX2 = XC + R + D / 12.0;
    // With D 48 and L 100 the box reaches 28 from the centre on all four sides, just outside the
    // crown's radius of 24.
    const double BY1 = YC - R - 0.04 * L, BY2 = YC + R + 0.04 * L;

    const QString& k = Codice;
    if (k == QLatin1String("OC")) {
        // The nine fills aim at the middle of their sectors: the centre, then R / 2 for the inner
        // ring and 5 R / 6 for the outer one. With R 30 these are 15, between circles 10 and 20,
        // and 25, between 20 and 30.
        Riempi(XC, YC);
    } else if (k == QLatin1String("P1")) {
        Riempi(XC - R / 2, YC);
    } else if (k == QLatin1String("P2")) {
        Riempi(XC + R / 2, YC);
    } else if (k == QLatin1String("P3")) {
        Riempi(XC - 5 * R / 6, YC);
    } else if (k == QLatin1String("P4")) {
        Riempi(XC + 5 * R / 6, YC);
    } else if (k == QLatin1String("C1")) {
        Riempi(XC, YC - R / 2);
    } else if (k == QLatin1String("C2")) {
        Riempi(XC, YC + R / 2);
    } else if (k == QLatin1String("C3")) {
        Riempi(XC, YC - 5 * R / 6);
    } else if (k == QLatin1String("C4")) {
        Riempi(XC, YC + 5 * R / 6);
    } else if (k == QLatin1String("CF")) {
        // The frame must be hollow, or the solid brush set on entry would hide the crown inside
        // it.
        StilePennello(Qt::NoBrush);
        Rettangolo(BX1, BY1, XC + R + D / 8.0, YC + R + 0.06 * L);
        StilePennello(Qt::SolidPattern);
    } else if (k == QLatin1String("ES")) {
        SpessorePenna(2);
        Linea(BX1, BY1, BX2, BY2);
        Linea(BX1, BY2, BX2, BY1);
        SpessorePenna(1);
    } else if (k == QLatin1String("CP")) {
        Triangolo(BX1, BY1, BX1, YC - 5 * R / 6, XC - 5 * R / 6, BY1);
        Triangolo(BX1, BY2, BX1, YC + 5 * R / 6, XC - 5 * R / 6, BY2);
        Triangolo(BX2, BY2, BX2, YC + 5 * R / 6, XC + 5 * R / 6, BY2);
        Triangolo(BX2, BY1, BX2, YC - 5 * R / 6, XC + 5 * R / 6, BY1);
    } else if (k == QLatin1String("RX")) {
        // This block is not mirrored by DH: it stands left of the roots on both sides of the
        // mouth. With D 48 and L 100 it spans 28 to 16 left of the centre and 62 to 76 along the
        // roots.
        Rettangolo(BX1, YC - (L - R) * DV, XC - R + D / 6.0, YC - (R + 0.38 * L) * DV);
    } else if (k == QLatin1String("PE")) {
        Triangolo(XC - 0.45 * R * DH, YC - (R - 0.04 * L) * DV, XC + 0.45 * R * DH,
                  YC - (R - 0.04 * L) * DV, XC, YC - (R + L / 7.0) * DV);
    } else if (k == QLatin1String("TC")) {
        const double x1 = XC - 5 * D / 24.0, x2 = XC + 5 * D / 24.0;
        const double y1 = YC - (L - R) * DV, y2 = YC - (1.2 * L - R) * DV;
        // For a lower tooth DV is -1 and y1 lies below y2, so the corners are sorted before the
        // call.
        superficie_->Ellipse(Arrotonda(std::min(x1, x2)), Arrotonda(std::min(y1, y2)),
                             Arrotonda(std::max(x1, x2)), Arrotonda(std::max(y1, y2)));
    } else if (k == QLatin1String("CA")) {
        const TCanali canali = CanaliPerPosizione(c.P);
        const double verso = canali.singolo ? 1 : DH;
        for (const TCanale& r : canali.canali)
            Rettangolo(XC + r.m1 * R * verso, YC - r.f * R * DV, XC + r.m2 * R * verso,
                       YC - r.t * (L - R) * DV);
    } else if (k == QLatin1String("IM")) {
        // A box in the button-face colour first covers crown and roots, then the implant's bar is
        // drawn in the symbol colour. Codes listed before IM are covered within that box; those
        // after it draw on top.
        ColorePenna(Colore(kFacciaPulsante));
        ColorePennello(Colore(kFacciaPulsante));
        Rettangolo(XC - R, YC + R * DV, XC + R, YC - (1.02 * L - R) * DV);
        ColorePenna(ColoreSimbolo);
        ColorePennello(ColoreSimbolo);
        Rettangolo(XC - D / 6.0, YC + (R + 0.04 * L) * DV, XC + 5 * D / 24.0, YC - (L - R) * DV);
    } else if (k == QLatin1String("CH")) {
        // Three dashes just past the root tips. With D 48 they run from -4 to 12, 16 to 32 and 36
        // to 52 from the crown's left edge: equal widths of 16 with gaps of 4.
        const double y1 = YC - (1.04 * L - R) * DV, y2 = YC - (1.08 * L - R) * DV;
        const double x = XC - R;
        Rettangolo(x - D / 12.0, y1, x + D / 4.0, y2);
        Rettangolo(x + D / 3.0, y1, x + 2 * D / 3.0, y2);
        Rettangolo(x + 3 * D / 4.0, y1, x + 13 * D / 12.0, y2);
    } else if (k == QLatin1String("AP")) {
        StilePennello(Qt::NoBrush);
        Rettangolo(XC - R - D / 60.0, YC - (R + 0.616 * L) * DV, XC + R + D / 60.0,
                   YC - (R + 0.13 * L) * DV);
        StilePennello(Qt::SolidPattern);
    } else if (k == QLatin1String("PF") || k == QLatin1String("PM")) {
        // The bridge runs on the chewing side of the crowns, to the second tooth's far edge.
        const QSize area = AreaDisegno();
        // Uses the same area, layout and centring as the first tooth, so the bridge ends where the
        // second one would be drawn. A second code that is no number throws ErroreUtente here.
        const TCoordinateDente c2 = CalcolaCoordinateDente(area.height(), area.width(), L, D,
                                                           Disposizione, SecondoDente, Centrato);
        // The two kinds run at different distances, 32 and 36 from the centre when D is 48, so
        // both can be seen on one tooth.
        const double Yb = YC + (R + (k == QLatin1String("PF") ? D / 6.0 : D / 4.0)) * DV;
        // The sign points to the far edge of each crown, whichever tooth comes first. When both
        // are the same tooth it is -1, and the line runs from the crown's left edge to its right
        // one.
        const double lato = XC > c2.XC ? 1 : -1;
        // A hook of four units towards the crown marks the first tooth's end.
        superficie_->MoveTo(Arrotonda(XC + lato * R), Arrotonda(Yb - 4 * DV));
        superficie_->LineTo(Arrotonda(XC + lato * R), Arrotonda(Yb));
        superficie_->LineTo(Arrotonda(c2.XC - lato * R), Arrotonda(Yb));
    } else if (k == QLatin1String("CE")) {
        SpessorePenna(2);
        StilePennello(Qt::NoBrush);
        const double r = 1.08 * R;
        superficie_->Ellipse(Arrotonda(XC - r), Arrotonda(YC - r), Arrotonda(XC + r),
                             Arrotonda(YC + r));
        SpessorePenna(1);
    } else if (k == QLatin1String("PD")) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(modo_ == 1 ? 12 : 10);
        font.setBold(true);
        const QColor pennello = superficie_->Brush().color();
        const QColor testo = superficie_->ColoreFont1();
        ColorePennello(Colore(kFacciaPulsante));
        superficie_->SetFont(font, ColoreSimbolo);
        const QString domanda = QStringLiteral("?");
        const double w = superficie_->TextWidth(domanda), h = superficie_->TextHeight(domanda);
        superficie_->TextOut(Arrotonda(XC + 1.08 * R - h / 2),
                             Arrotonda(YC - 1.3 * R * DV - w / 2 - 4), domanda);
        ColorePennello(pennello);
        superficie_->SetFont(superficie_->Font1(), testo);
    }
    // PG, the modifiers and any other code draw nothing.
}

void TDisDentiForm::Riempi(double X, double Y)
{
    const int x = Arrotonda(X), y = Arrotonda(Y);
    // The colour under the point is read first because the fill takes it as an argument; when the
    // surface has none to give, nothing is filled.
    const QColor trovato = superficie_->GetPixelColor(x, y);
    if (trovato.isValid())
        superficie_->FloodFill(x, y, trovato, TFillStyle::Superficie);
}

void TDisDentiForm::Linea(double X1, double Y1, double X2, double Y2)
{
    superficie_->MoveTo(Arrotonda(X1), Arrotonda(Y1));
    superficie_->LineTo(Arrotonda(X2), Arrotonda(Y2));
}

void TDisDentiForm::Rettangolo(double X1, double Y1, double X2, double Y2)
{
    // Corners in either order give the same box (right and bottom edges left out).
    superficie_->Rectangle(Arrotonda(std::min(X1, X2)), Arrotonda(std::min(Y1, Y2)),
                           Arrotonda(std::max(X1, X2)), Arrotonda(std::max(Y1, Y2)));
}

void TDisDentiForm::Triangolo(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    superficie_->Polygon(
        QPolygon({QPoint(Arrotonda(X1), Arrotonda(Y1)), QPoint(Arrotonda(X2), Arrotonda(Y2)),
                  QPoint(Arrotonda(X3), Arrotonda(Y3))}));
}

// These four setters copy the current pen or brush, change one property and set it again, so a new
// colour keeps the width or style chosen before.
void TDisDentiForm::ColorePenna(const QColor& c)
{
    QPen pen = superficie_->Pen1();
    pen.setColor(c);
    superficie_->SetPen(pen);
}

void TDisDentiForm::SpessorePenna(int w)
{
    QPen pen = superficie_->Pen1();
    pen.setWidth(w);
    superficie_->SetPen(pen);
}

void TDisDentiForm::ColorePennello(const QColor& c)
{
    QBrush brush = superficie_->Brush();
    brush.setColor(c);
    superficie_->SetBrush(brush);
}

void TDisDentiForm::StilePennello(Qt::BrushStyle s)
{
    QBrush brush = superficie_->Brush();
    brush.setStyle(s);
    superficie_->SetBrush(brush);
}

// Draws tooth 11 alone, centred and without its number, so neither legend data nor a printer is
// needed. It lets no exception from the drawing out: a failure is logged and answered with false.
bool DisegnaAnteprimaSimboli(QImage& Immagine, const QString& Simboli, int L, int D)
{
    const QColor fondo = ui::colorFromWindows(kFacciaPulsante);
    Immagine.fill(fondo);
    try {
        // Made inside the try block, so the renderer and its surface are destroyed before the
        // handler touches the image.
        TDisDentiForm renderer(nullptr, &Immagine, 0);
        renderer.DisegnaDenti(QStringLiteral("11"), Simboli, Colore(kRosso), L, D, 2, true, false);
        return true;
    } catch (...) {
        qCWarning(lcMappaDentale).noquote()
            << "Anteprima dei simboli" << Simboli
            << "non disegnata:" << TestoEccezione(std::current_exception());
        // Wipes whatever was drawn before the failure, so the caller gets a plain background
        // rather than half a tooth.
        Immagine.fill(fondo);
        return false;
    }
}

} // namespace core
