#pragma once

#include <QString>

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

} // namespace core
