#pragma once

#include <QString>
#include <QtGlobal>

namespace core {

// Money rounding and the two amount formats of printed lists. Amounts are written with the
// library's own separators ("," for decimals, "." for thousands) whatever the process locale.

// Rounds a money value to Decimali decimals (0 to 9; a negative count counts as 0), half away
// from zero; a scaled value that falls short of one half by at most a ten-millionth is rounded
// away from zero too. The result is the value nearest to the rounded decimal text.
// More than 9 decimals throws std::out_of_range.
long double ArrotondaValore(int Decimali, long double Valore);

// When 1, FormattaImportoDecimali writes a zero amount as "0,00" instead of leaving it blank.
// Any value other than 0 or 1 is taken back to 0 before use.
extern int StampaImportiZero;

// Whole amount with thousands dots ("1.234.568"); exactly 0 gives the empty text.
QString FormattaImportoIntero(double Valore);
// Amount with thousands dots and two decimals ("1.234,50"); exactly 0 gives the empty text
// unless StampaImportiZero is 1.
QString FormattaImportoDecimali(double Valore);

// A number written after a field's display or edit format, with the library's separators:
// "0" a digit always written, "#" a digit written only when it is not a zero at the end (or
// a lone zero before the comma), "." where the comma goes, "," anywhere before it: thousands
// dots. So ",0.00" writes 1234.5 as "1.234,50" and 0 as "0,00", "0.##" writes 12.5 as "12,5"
// and 12 as "12". At most 9 decimals; rounded half away from zero as ArrotondaValore.
QString FormattaNumero(double Valore, const QString& Formato);

// ---- Money compared in cents -------------------------------------------------------------
// Amounts are never compared as floating-point values: each is first rounded to the cent by
// ArrotondaValore, and the whole numbers of cents are compared.

// The amount in whole cents (1234.505 gives 123451). A value that is not a number or lies
// beyond ±9.2e16 has no such form and throws std::out_of_range.
qint64 Centesimi(long double Valore);
// -1, 0 or 1 as `A` is less than, the same as or more than `B`, in cents.
int ConfrontaCentesimi(long double A, long double B);
// The two amounts are the same to the cent.
inline bool StessiCentesimi(long double A, long double B)
{
    return ConfrontaCentesimi(A, B) == 0;
}
// The amount is nothing to the cent; is at least one cent.
inline bool ImportoNullo(long double Valore)
{
    return Centesimi(Valore) == 0;
}
inline bool ImportoPositivo(long double Valore)
{
    return Centesimi(Valore) > 0;
}

// ---- Numbers typed by the user ------------------------------------------------------------

// What a number field accepts.
struct TRegoleNumero
{
    int Decimali = 2;       // most digits after the comma (0: whole numbers only)
    int CifreIntere = 13;   // most digits before it (NUMERIC(15,2) holds 13)
    bool Negativo = true;   // a leading '-' is accepted
    bool VuotoZero = false; // an empty field reads as 0 instead of being refused
    // The decimal separator: the comma users type, the point of the files the system writes
    // for itself.
    QChar Separatore = QLatin1Char(',');
};

struct TNumeroDigitato
{
    bool Valido = false;
    double Valore = 0; // the value nearest the decimal text typed; 0 when not valid
    QString Errore;    // why it is not valid, in words for the user
};

// The one reading of an amount or a quantity typed by a user: an optional '-', digits, and
// at most one decimal comma, with blanks around it allowed. Nothing else is a number here:
// a point (as a decimal or a thousands separator: "1.234,50" is refused, never read one way
// or the other), exponents ("1e3"), "nan", "inf", signs in the middle, letters, currency
// symbols. The refusal says what to type. The value goes to the archive as a bound number,
// never as text.
TNumeroDigitato LeggiNumeroDigitato(const QString& Testo, const TRegoleNumero& Regole = {});
// An amount of money: two decimals, sign allowed, empty refused.
inline TNumeroDigitato LeggiImporto(const QString& Testo)
{
    return LeggiNumeroDigitato(Testo);
}
// A number kept in a setting as a user typed it ("77,47", "22", "-1,5"): the same reading with
// as many decimals as a rounding takes (9). Empty or anything else is no number.
inline TNumeroDigitato LeggiNumeroImpostazione(const QString& Testo)
{
    TRegoleNumero regole;
    regole.Decimali = 9;
    return LeggiNumeroDigitato(Testo, regole);
}
// The files the system writes for itself (a copied record, a print request's bound values)
// carry numbers with a decimal point and nothing else: no exponent, no thousands separator
// ("-1234.5", "150000000000000000000"). The text of `Valore` so, in the fewest digits that read
// back as the same value; the empty text for a value that is no finite number.
QString TestoNumeroScambio(double Valore);
// Reads that form through the one reading of numbers, with the point for the comma and as many
// digits as a double holds: "nan", "inf", "1e10", "12,5" and the empty text are refused.
TNumeroDigitato LeggiNumeroScambio(const QString& Testo);

// The text a number field shows for `Valore` so that the user can change it and it reads back
// the same: decimal comma, no thousands separator, `Decimali` decimals ("1234,50").
QString TestoNumeroDigitabile(long double Valore, int Decimali = 2);

} // namespace core
