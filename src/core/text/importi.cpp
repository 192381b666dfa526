/*
 * Rounds money, writes numbers as text and reads typed ones back, with separators that do not
 * depend on the process locale. Rounding takes two routes: ArrotondaValore works on extended
 * binary values and serves the cents comparison and editable fields, while scalatoArrotondato
 * works on decimal digits and serves the printed formats. Typed and exchanged numbers share
 * LeggiNumeroDigitato, which reports a refusal in its result instead of throwing. The shared state
 * is StampaImportiZero, which FormattaImportoDecimali consults and may reset.
 */
#include "core/text/importi.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace core {

// The rounding is defined on the x87 80-bit extended format: its 64-bit mantissa decides which
// scaled values land on the far side of one half. A target whose long double is anything else
// would round some amounts differently, so it must not build silently.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "ArrotondaValore needs long double to be the x87 80-bit extended format");

int StampaImportiZero = 0;

namespace {

// The extended value nearest to 0.5000001 (bytes cb ab 29 7f ad 01 00 80 fe 3f).
constexpr long double MezzoPiuEpsilon = 0.5000001L;

// Fixed text with a '.' point; to_chars ignores the process locale.
std::string testoFisso(long double valore, int decimali)
{
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, valore, std::chars_format::fixed, decimali);
    return std::string(buf, r.ptr);
}

// |valore| x 10^decimali rounded half away from zero, as decimal digits. The value is first
// taken to 18 significant digits, as the amount formats of the printed lists always did, so a
// double that prints as ...,5 at that precision rounds up.
std::string scalatoArrotondato(long double valore, int decimali)
{
    char buf[64];
    auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(valore), std::chars_format::scientific, 17);
    const std::string testo(buf, r.ptr); // d.ddddddddddddddddde+XX
    const auto e = testo.find('e');
    // Dropping the point leaves one run of digits, of which esponente + 1 are whole: 1234.5 gives
    // 123450000000000000 and exponent 3. Two decimals then keep 6 digits, "123450"; no decimals
    // keep 4, and the 5 that follows makes "1235".
    std::string cifre = testo.substr(0, 1) + testo.substr(2, e - 2); // 18 digits
    const int esponente = std::stoi(testo.substr(e + 1));
    const int tenute = esponente + 1 + decimali; // digits left of the rounding point

    // The scaled value is below 0.1 here and cannot reach one half: 0.0004 to two decimals has
    // exponent -4 and keeps -1 digits. With exactly 0 kept digits the first digit still decides,
    // so 0.5 to no decimals becomes "1".
    if (tenute < 0)
        return "0";
    if (tenute >= static_cast<int>(cifre.size()))
        return cifre + std::string(tenute - cifre.size(), '0');

    const bool suPiu = cifre[tenute] >= '5';
    std::string m = cifre.substr(0, tenute);
    // Carries through trailing nines: "199" becomes "200", while "999" turns into "000" and gains
    // a leading 1. An empty m takes that last branch too and becomes "1".
    if (suPiu) {
        int i = static_cast<int>(m.size()) - 1;
        while (i >= 0 && m[i] == '9')
            m[i--] = '0';
        if (i >= 0)
            ++m[i];
        else
            m.insert(m.begin(), '1');
    }
    return m.empty() ? "0" : m;
}

QString formattaConMigliaia(double valore, int decimali)
{
    // NaN and the infinities must leave before the digits are asked for: to_chars writes them
    // without the exponent that scalatoArrotondato parses.
    if (std::isnan(valore))
        return QStringLiteral("NAN");
    if (std::isinf(valore))
        return valore < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    std::string m = scalatoArrotondato(valore, decimali);
    const auto primaNonZero = m.find_first_not_of('0');
    m = primaNonZero == std::string::npos ? std::string("0") : m.substr(primaNonZero);
    const bool zero = m == "0";
    // Ensures one whole digit before the decimals: 0.05 to two decimals arrives as "5" and becomes
    // "005", written "0,05".
    if (static_cast<int>(m.size()) < decimali + 1)
        m.insert(0, decimali + 1 - m.size(), '0');

    const std::string intera = m.substr(0, m.size() - decimali);
    QString out;
    for (size_t i = 0; i < intera.size(); ++i) {
        if (i > 0 && (intera.size() - i) % 3 == 0)
            out += QLatin1Char('.');
        out += QLatin1Char(intera[i]);
    }
    if (decimali > 0)
        out += QLatin1Char(',') + QString::fromLatin1(m.substr(m.size() - decimali));
    // An amount that rounds to nothing carries no sign.
    if (valore < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

// Scales the value, pushes it just over half a unit away from zero and lets truncation drop the
// rest: 1234.505 to two decimals becomes about 123450.5, then 123451.0000001, then 123451, whose
// quotient is written "1234.51" and read back.
long double ArrotondaValore(int Decimali, long double Valore)
{
    if (Decimali > 9)
        throw std::out_of_range("ArrotondaValore: più di 9 decimali");
    if (Decimali < 0)
        Decimali = 0;

    // The limit of 9 decimals keeps this in range: 10^9 fits in 32 signed bits, 10^10 does not.
    std::int32_t fattore = 1;
    for (int i = 0; i < Decimali; ++i)
        fattore *= 10;

    // Product and sum in extended precision, each rounded to the 64-bit mantissa.
    long double t = Valore * static_cast<long double>(fattore);
    if (Valore >= 0)
        t = t + MezzoPiuEpsilon;
    else
        t = t - MezzoPiuEpsilon;

    // A value whose scaled magnitude reaches 2^63 (or that is not a number) has no rounded
    // form; give it back untouched rather than an arbitrary integer.
    constexpr long double limite = 9223372036854775808.0L;
    // The test is negated so that NaN, which fails both comparisons, leaves here too; casting such
    // values to int64 would be undefined.
    if (!(t > -limite && t < limite))
        return Valore;

    const std::int64_t troncato = static_cast<std::int64_t>(t); // toward zero
    const long double quoziente =
        static_cast<long double>(troncato) / static_cast<long double>(fattore);

    // Through the decimal text, so the result is exactly the value that text denotes.
    const std::string testo = testoFisso(quoziente, Decimali);
    long double risultato = 0;
    std::from_chars(testo.data(), testo.data() + testo.size(), risultato);
    return risultato;
}

qint64 Centesimi(long double Valore)
{
    // The product may miss a whole number by a tiny binary error, so llroundl picks the nearest
    // one. Amounts that ArrotondaValore gave back unrounded, NaN included, fail the range test
    // below and throw.
    const long double arrotondato = ArrotondaValore(2, Valore) * 100.0L;
    constexpr long double limite = 9223372036854775807.0L;
    if (!(arrotondato > -limite && arrotondato < limite))
        throw std::out_of_range("Centesimi: importo non rappresentabile");
    return static_cast<qint64>(std::llroundl(arrotondato));
}

int ConfrontaCentesimi(long double A, long double B)
{
    // 10.004 and 10.00 both give 1000 and are equal; 10.006 gives 1001. Either conversion may
    // throw. Comparing instead of subtracting rules out overflow.
    const qint64 a = Centesimi(A);
    const qint64 b = Centesimi(B);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Checks form, sign, size and decimals in that order, and the first failure chooses the message. A
// text that passes is rebuilt with a point for from_chars: "-0012,5" becomes "-0012.5" and reads
// as -12.5.
TNumeroDigitato LeggiNumeroDigitato(const QString& Testo, const TRegoleNumero& Regole)
{
    TNumeroDigitato esito;
    const QString t = Testo.trimmed();
    // Valido and Valore are set only on acceptance, so a refusal carries false and 0.
    const auto rifiuta = [&esito](const QString& perche) {
        esito.Errore = perche;
        return esito;
    };
    if (t.isEmpty()) {
        if (!Regole.VuotoZero)
            return rifiuta(QStringLiteral("Inserire un valore."));
        esito.Valido = true;
        return esito;
    }
    const QString nonValido =
        QStringLiteral("\"%1\" non è un numero valido: scrivere solo cifre, con la virgola "
                       "per i decimali e senza separatore delle migliaia (ad esempio 1234,50).")
            .arg(t);

    // Only ASCII digits, one leading '-' and one separator make a number.
    const bool negativo = t.startsWith(QLatin1Char('-'));
    const QString corpo = negativo ? t.mid(1) : t;
    const qsizetype virgola = corpo.indexOf(Regole.Separatore);
    const QString intera = virgola < 0 ? corpo : corpo.left(virgola);
    const QString decimale = virgola < 0 ? QString() : corpo.mid(virgola + 1);
    const auto soloCifre = [](const QString& s) {
        for (QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    // One side may be empty, so "5," and ",5" pass while "," and "-" do not. A second separator
    // stays in decimale and fails the digit test.
    if (!soloCifre(intera) || !soloCifre(decimale) || (intera.isEmpty() && decimale.isEmpty()))
        return rifiuta(nonValido);
    if (negativo && !Regole.Negativo)
        return rifiuta(QStringLiteral("Il valore non può essere negativo."));

    QString significative = intera;
    while (significative.startsWith(QLatin1Char('0')))
        significative.remove(0, 1);
    if (significative.size() > Regole.CifreIntere)
        return rifiuta(QStringLiteral("Il valore %1 è troppo grande: sono ammesse al massimo %2 "
                                      "cifre prima della virgola.")
                           .arg(t)
                           .arg(Regole.CifreIntere));
    const int decimali = std::max(Regole.Decimali, 0);
    // Digits count as typed, so with two decimals "1,500" is refused even though its last zeros
    // add nothing.
    if (decimale.size() > decimali)
        return rifiuta(decimali == 0 ? QStringLiteral("Il valore %1 non è ammesso: inserire un "
                                                      "numero intero, senza decimali.")
                                           .arg(t)
                       : decimali == 1
                           ? QStringLiteral("Il valore %1 non è ammesso: è ammesso al massimo un "
                                            "decimale.")
                                 .arg(t)
                           : QStringLiteral("Il valore %1 non è ammesso: sono ammessi al "
                                            "massimo %2 decimali.")
                                 .arg(t)
                                 .arg(decimali));

    const std::string testo = (negativo ? "-" : "") +
                              (intera.isEmpty() ? std::string("0") : intera.toStdString()) + "." +
                              (decimale.isEmpty() ? std::string("0") : decimale.toStdString());
    double valore = 0;
    const auto letto = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    // Reachable when the rules admit very long numbers: 309 whole digits, as LeggiNumeroScambio
    // allows, can pass the largest double, about 1.8e308.
    if (letto.ec != std::errc())
        return rifiuta(QStringLiteral("Il valore %1 è troppo grande.").arg(t));
    esito.Valido = true;
    esito.Valore = valore == 0.0 ? 0.0 : valore; // "-0" is no negative zero
    return esito;
}

QString TestoNumeroScambio(double Valore)
{
    if (!std::isfinite(Valore))
        return {};
    char buf[512]; // the longest, the smallest subnormal, takes some 330
    // Without a precision to_chars gives the shortest digits that read back as the same value, and
    // the fixed format keeps exponents out. The zero test turns -0.0 into 0.
    const auto r = std::to_chars(buf, buf + sizeof buf, Valore == 0.0 ? 0.0 : Valore,
                                 std::chars_format::fixed);
    return r.ec == std::errc() ? QString::fromLatin1(buf, r.ptr - buf) : QString();
}

TNumeroDigitato LeggiNumeroScambio(const QString& Testo)
{
    TRegoleNumero regole;
    // These limits cover what TestoNumeroScambio writes: the largest double has 309 whole digits,
    // and the smallest subnormal, about 5e-324, needs 324 decimals.
    regole.Decimali = 400;
    regole.CifreIntere = 309;
    regole.Separatore = QLatin1Char('.');
    return LeggiNumeroDigitato(Testo, regole);
}

QString TestoNumeroDigitabile(long double Valore, int Decimali)
{
    if (!std::isfinite(Valore))
        return {};
    // Clamping first keeps ArrotondaValore from throwing on more than 9 decimals.
    Decimali = std::clamp(Decimali, 0, 9);
    long double arrotondato = ArrotondaValore(Decimali, Valore);
    if (arrotondato == 0.0L)
        arrotondato = 0.0L;
    return QString::fromStdString(testoFisso(arrotondato, Decimali))
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString FormattaNumero(double Valore, const QString& Formato)
{
    const int punto = Formato.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? Formato : Formato.left(punto);
    const QString frazione = punto < 0 ? QString() : Formato.mid(punto + 1);
    // The "0" marks set how many decimals must stay, "0" and "#" together how many are computed:
    // "0.0##" gives 1 and 3, so 12.5 is first written "12,500" and then trimmed to "12,5".
    const int minimoDecimali = std::min<int>(9, frazione.count(QLatin1Char('0')));
    const int decimali = std::min<int>(9, minimoDecimali + frazione.count(QLatin1Char('#')));
    const int minimoIntere = intera.count(QLatin1Char('0'));
    QString testo = formattaConMigliaia(Valore, decimali);
    if (!std::isfinite(Valore))
        return testo;
    const bool negativo = testo.startsWith(QLatin1Char('-'));
    if (negativo)
        testo.remove(0, 1);
    const int virgola = testo.indexOf(QLatin1Char(','));
    // The dots come out because padding changes the grouping: 1234 with ",00000" becomes "01234"
    // and then "01.234".
    QString interi = (virgola < 0 ? testo : testo.left(virgola)).remove(QLatin1Char('.'));
    QString cifre = virgola < 0 ? QString() : testo.mid(virgola + 1);
    while (cifre.size() > minimoDecimali && cifre.endsWith(QLatin1Char('0')))
        cifre.chop(1);
    // With no "0" before the point, 0.5 under "#.##" becomes ",5" and 0 becomes the empty text.
    if (minimoIntere == 0 && interi == QLatin1String("0"))
        interi.clear();
    while (interi.size() < minimoIntere)
        interi.prepend(QLatin1Char('0'));
    // Working from the right keeps the positions still to visit from shifting.
    if (intera.contains(QLatin1Char(',')))
        for (int i = interi.size() - 3; i > 0; i -= 3)
            interi.insert(i, QLatin1Char('.'));
    QString out = interi;
    if (!cifre.isEmpty())
        out += QLatin1Char(',') + cifre;
    if (negativo)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString FormattaImportoIntero(double Valore)
{
    if (Valore == 0.0)
        return {};
    return formattaConMigliaia(Valore, 0);
}

QString FormattaImportoDecimali(double Valore)
{
    if (StampaImportiZero != 0 && StampaImportiZero != 1)
        StampaImportiZero = 0;
    // The value is tested before rounding, so 0.001 is written "0,00" whatever the setting.
    if (Valore == 0.0 && StampaImportiZero == 0)
        return {};
    return formattaConMigliaia(Valore, 2);
}

} // namespace core
