/*
 * Validates the two Italian tax identifiers, format first and check character after, so the
 * arithmetic runs only on characters it can convert. A fiscal code takes one of two routes: the
 * partita IVA check, or a sum of its first 15 characters through the odd and even value tables,
 * whose remainder by 26 gives the expected last letter. Messaggio is written on success and
 * failure alike, and no state is kept between calls.
 */
#include "core/text/codice_fiscale.h"

namespace core {

namespace {

// ASCII digits only: QChar::isDigit would also accept digits of other scripts, which cannot index
// the tables by their offset from '0'.
bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool maiuscola(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

} // namespace

bool ControllaPartitaIva(const QString& Codice, QString& Messaggio)
{
    if (Codice.size() != 11) {
        Messaggio = QStringLiteral("Errore: la partita iva ha lunghezza diversa da 11 caratteri");
        return false;
    }

    bool soloCifre = true;
    for (QChar c : Codice) {
        if (!cifra(c)) {
            // Every wrong character overwrites the message: the last one is named.
            Messaggio = QStringLiteral("Errore: il carattere '") + c +
                        QStringLiteral("' non è corretto nella partita iva.");
            soloCifre = false;
        }
    }
    if (!soloCifre)
        return false;

    // Luhn sum over the first ten digits: every second one is doubled, less 9 when that exceeds 9,
    // so a 7 there counts 14 - 9 = 5.
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        const int d = Codice.at(i).digitValue();
        if (i % 2 == 0) { // positions 1, 3, ..., 9
            somma += d;
        } else {
            const int doppio = 2 * d;
            somma += doppio > 9 ? doppio - 9 : doppio;
        }
    }
    // A sum of 33 asks for 7; the outer % 10 turns the 10 left by a sum such as 30 into 0.
    const int controllo = (10 - somma % 10) % 10;
    if (controllo != Codice.at(10).digitValue()) {
        Messaggio = QStringLiteral("Errore: c'è una cifra errata nella partita iva");
        return false;
    }

    // Comparing as text orders like numbers here, because these are exactly three digits by now.
    const QString ufficio = Codice.mid(7, 3);
    const bool ufficioValido =
        (ufficio >= QLatin1String("001") && ufficio <= QLatin1String("100")) ||
        ufficio == QLatin1String("120") || ufficio == QLatin1String("121") ||
        ufficio == QLatin1String("888") || ufficio == QLatin1String("999");
    if (!ufficioValido) {
        Messaggio = QStringLiteral("C'è un errore nelle ultime quattro cifre della partita iva");
        return false;
    }

    // 00000000018 has a matching check digit and office 001, so this test is what refuses it.
    if (Codice.left(7) == QLatin1String("0000000")) {
        Messaggio = QStringLiteral("Errore: verificare le cifre della partita iva");
        return false;
    }

    Messaggio = QStringLiteral("OK");
    return true;
}

bool ControllaCodiceFiscale(const QString& Codice, bool Sedici, QString& Messaggio)
{
    if (!Sedici) {
        // The detailed reason from ControllaPartitaIva is replaced by one general text.
        if (!ControllaPartitaIva(Codice, Messaggio)) {
            Messaggio =
                QStringLiteral("Errore: il codice fiscale interpretato come partita iva è errato");
            return false;
        }
        Messaggio = QStringLiteral("OK");
        return true;
    }

    if (Codice.size() != 16) {
        Messaggio =
            QStringLiteral("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri");
        return false;
    }

    // The sixteenth character is not tested here: the comparison with the computed letter refuses
    // anything outside A to Z. Passing this loop also keeps the tables' -1 out of the sum.
    bool caratteriValidi = true;
    for (int i = 0; i < 15; ++i) {
        const QChar c = Codice.at(i);
        if (!cifra(c) && !maiuscola(c)) {
            Messaggio = QStringLiteral("Errore: nel codice fiscale il carattere '") + c +
                        QStringLiteral("' è errato");
            caratteriValidi = false;
        }
    }
    if (!caratteriValidi)
        return false;

    int somma = 0;
    for (int i = 0; i < 15; ++i) {
        // Position i + 1 counted from 1: even indexes are the odd positions.
        somma += i % 2 == 0 ? ValoreDispariCodiceFiscale(Codice.at(i))
                            : ValorePariCodiceFiscale(Codice.at(i));
    }
    if (CarattereControlloCodiceFiscale(somma % 26) != Codice.at(15)) {
        Messaggio = QStringLiteral("Errore: c'è un carattere errato nel codice fiscale");
        return false;
    }

    Messaggio = QStringLiteral("OK");
    return true;
}

int ValoreDispariCodiceFiscale(QChar Carattere)
{
    // Values of "0"-"9" and, in the same order, of "A"-"J"; then "K"-"Z".
    static constexpr int primiDieci[10] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
    static constexpr int daKaZ[16] = {2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    if (cifra(Carattere))
        return primiDieci[Carattere.unicode() - '0'];
    if (maiuscola(Carattere)) {
        const int i = Carattere.unicode() - 'A';
        // C has index 2 and shares the value 5 with the digit 2; K has index 10 and takes
        // daKaZ[0], which is 2.
        return i < 10 ? primiDieci[i] : daKaZ[i - 10];
    }
    return -1;
}

int ValorePariCodiceFiscale(QChar Carattere)
{
    if (cifra(Carattere))
        return Carattere.unicode() - '0';
    if (maiuscola(Carattere))
        return Carattere.unicode() - 'A';
    return -1;
}

QChar CarattereControlloCodiceFiscale(int Resto)
{
    if (Resto < 0 || Resto > 25)
        return QLatin1Char('?');
    return QChar(u'A' + Resto);
}

} // namespace core
