#pragma once

#include <QChar>
#include <QString>

namespace core {

// Checks of the Italian VAT number (partita IVA, 11 digits) and fiscal code (codice fiscale,
// 16 characters). Each answers true with Messaggio "OK", or false with the Italian text of the
// first rule that failed, which callers show unchanged. Characters are compared exactly: no
// blanks are trimmed and lower-case letters are refused.

bool ControllaPartitaIva(const QString& Codice, QString& Messaggio);

// With Sedici false the code is checked as a partita IVA.
bool ControllaCodiceFiscale(const QString& Codice, bool Sedici, QString& Messaggio);

// The official value tables of the fiscal code's control character, for characters in odd and
// in even positions: "0" to "9" and "A" to "Z"; any other character gives -1.
int ValoreDispariCodiceFiscale(QChar Carattere);
int ValorePariCodiceFiscale(QChar Carattere);

// 0 to 25 give "A" to "Z"; anything else gives "?".
QChar CarattereControlloCodiceFiscale(int Resto);

} // namespace core
