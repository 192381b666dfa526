#pragma once

#include <QString>

namespace core {

// Word wrap and fixed-width alignment of text for printed lists and generated document lines,
// and the padding of numeric codes. Positions and widths count characters of the QString.

// One line of a word-wrapped text, starting at the 0-based position Inizio: the line (at most
// Larghezza characters) goes to Riga; the result is how many characters of the text the line
// used, so the next line starts at Inizio plus the result. Lines break at blanks (the blank is
// used up) and at CR LF (both are used up); a word longer than the width is cut. At the end of
// the text the result is 0 and Riga is empty. A width under 1 counts as 1.
int SpezzaRigaTesto(const QString& Testo, QString& Riga, int Inizio, int Larghezza);

// As SpezzaRigaTesto, but a line that reaches the end of the text answers 1025, so a caller
// adding the results to its position steps past the text after its last line.
int SpezzaRigaTestoFine(const QString& Testo, QString& Riga, int Inizio, int Larghezza);

// Characters from Posizione up to the next blank, CR or end of text, counting no further than
// Limite.
int LunghezzaParolaSuccessiva(const QString& Testo, int Posizione, int Limite);

// The text in exactly Larghezza characters: cut at the end when longer, filled with blanks
// before (AllineaADestra) or after it (AllineaASinistra) when shorter. A width of 0 or less
// gives the empty text.
QString AllineaADestra(const QString& Testo, int Larghezza);
QString AllineaASinistra(const QString& Testo, int Larghezza);

// True when the text is not empty and made only of the digits 0 to 9.
bool VerificaSoloCifre(const QString& Testo);

// Pads the number at the start of a code with zeros up to Larghezza characters, keeping what
// follows it; blanks before the number are dropped, blanks after a digit stay in it. The text is
// left as it is when it is empty, when it does not start with a number (after blanks) or when
// Larghezza plus what follows the number would pass LunghezzaMassima.
void CompletaConZeri(QString& Testo, int Larghezza, int LunghezzaMassima);
void CompletaConZeriTesto(QString& Testo, int Larghezza, int LunghezzaMassima);

// A code shorter than Larghezza (leading blanks aside) loses its leading blanks and is filled
// with "_" up to Larghezza; a longer one, or an empty one, is left as it is.
void CompletaConSottolineature(QString& Testo, int Larghezza);

} // namespace core
