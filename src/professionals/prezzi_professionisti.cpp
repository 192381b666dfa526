/*
 * Holds the arithmetic between price, percentage and net amount, and turns numbers to and from
 * field text. The functions keep no state; results are rounded to two decimals at the end, and
 * amounts under one cent count as missing.
 */
#include "professionals/prezzi_professionisti.h"

#include "core/text/importi.h"

namespace professionals {

const QString kPercentualeTroppoAlta =
    QStringLiteral("Attenzione: la percentuale struttura deve essere inferiore a 100");

double Arrotonda2(double valore)
{
    return static_cast<double>(core::ArrotondaValore(2, valore));
}

bool Dato(double valore)
{
    return core::Centesimi(valore) >= 1;
}

namespace {

double Numero(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

bool PrezzoFisso(const TPrestazioneStd& std)
{
    return Dato(Numero(std.Prezzo2));
}

// For 80 and 60 it gives 100 - 75 = 25. A net above the price gives a negative percentage.
double PercentualeDaNetto(double prezzo, double netto)
{
    if (!Dato(prezzo) || !Dato(netto))
        return 0;
    return Arrotonda2(100 - netto * 100 / prezzo);
}

// For 80 and 25 it gives 80 - 20 = 60. A zero percentage gives 0, not the whole price.
double Netto(double prezzo, double percentuale)
{
    if (core::ImportoNullo(percentuale))
        return 0;
    return Arrotonda2(prezzo - prezzo / 100 * percentuale);
}

QVariantMap RigaProposta(const TPrestazioneStd& std, bool prezziFissi)
{
    QVariantMap r;
    r.insert(QStringLiteral("CODICEPRESTAZIONE"), std.Codice);
    r.insert(QStringLiteral("DESCRIZIONE1"), std.Descrizione);
    // Only null falls back to Prezzo1; a base price of 0 is kept.
    const QVariant prezzo = std.PrezzoBase.isNull() ? std.Prezzo1 : std.PrezzoBase;
    r.insert(QStringLiteral("PREZZOUNITARIO"), prezzo);
    QVariant perc = std.PercentualeStandard;
    if (prezziFissi && PrezzoFisso(std)) {
        const double p = Numero(prezzo);
        // The practice keeps what is left once the professional has his fixed amount.
        perc = Dato(p) ? Arrotonda2(100 - Numero(std.Prezzo3) * 100 / p) : 0.0;
    }
    r.insert(QStringLiteral("PERCENTUALE"), perc);
    r.insert(QStringLiteral("PUNTEGGIO"), std.Punteggio);
    r.insert(QStringLiteral("GRUPPOPRESTAZIONE"), std.Gruppo);
    r.insert(QStringLiteral("ORD"), std.Ord);
    r.insert(QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE"), std.Esclusione);
    return r;
}

TCalcoloPrezzi CalcolaPrezzi(double p, double s, double n)
{
    TCalcoloPrezzi c;
    c.P = p;
    c.S = s;
    c.N = n;
    // Stops before the division by 100 - S further down; P, S and N come back as given, unrounded.
    if (core::ConfrontaCentesimi(s, 100) >= 0) {
        c.Valido = false;
        c.Errore = kPercentualeTroppoAlta;
        return c;
    }
    // With P 100 and S 30, N becomes 70.
    if (Dato(c.P) && Dato(c.S) && !Dato(c.N))
        c.N = c.P - c.P / 100 * c.S;
    // With P 100, S 30 and N 60, S becomes 40. Without P, S 30 and N 70 give 70 / 70 * 100 = 100.
    if (Dato(c.P) && Dato(c.N))
        c.S = 100 - c.N / c.P * 100;
    else if (!Dato(c.P) && Dato(c.S) && Dato(c.N))
        c.P = c.N / (100 - c.S) * 100;
    c.P = Arrotonda2(c.P);
    c.S = Arrotonda2(c.S);
    c.N = Arrotonda2(c.N);
    return c;
}

QString TestoNumero(double valore)
{
    return core::FormattaNumero(valore, QStringLiteral("0.##"));
}

bool LeggiNumero(const QString& testo, double& valore)
{
    QString t = testo.trimmed();
    // A dot never groups thousands: "1.234" is read as "1,234".
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    core::TRegoleNumero regole;
    regole.Decimali = 4;
    const core::TNumeroDigitato n = core::LeggiNumeroDigitato(t, regole);
    // A failed reading also overwrites the caller's value, with 0.
    valore = n.Valido ? n.Valore : 0;
    return n.Valido;
}

} // namespace professionals
