/*
 * Wraps text into lines of limited width and pads or cuts text to a fixed width. Both wrapping
 * functions run the same loop, spezza, and differ in what they answer at the end of the text; the
 * loop looks ahead with LunghezzaParolaSuccessiva to decide whether a blank continues the line or
 * ends it. No position is kept between calls, so the caller adds each result to its own.
 */
#include "core/text/layout_testo.h"

namespace core {

namespace {

const QChar Blank = QLatin1Char(' ');
const QChar CR = QLatin1Char('\r');

// The text ends at its last character or at an embedded NUL, whichever comes first.
bool fine(const QString& t, int p)
{
    return p < 0 || p >= t.size() || t.at(p).isNull();
}

// Takes one ordinary character per turn, then looks at what follows it. "uno due tre" at width 7
// gives "uno due" and 8, the blank included; at width 6 it gives "uno" and 4.
int spezza(const QString& testo, QString& riga, int inizio, int larghezza, bool risultatoFine)
{
    riga.clear();
    if (larghezza < 1)
        larghezza = 1;
    int n = 0;
    int p = inizio < 0 ? 0 : inizio;
    for (;;) {
        if (!fine(testo, p) && testo.at(p) != CR && testo.at(p) != Blank) {
            riga += testo.at(p);
            ++n;
            ++p;
        }
        if (fine(testo, p))
            return risultatoFine ? 1025 : n;
        // The 2 counts the CR and the character after it, the LF of a CR LF pair.
        if (testo.at(p) == CR)
            return n + 2;
        if (testo.at(p) == Blank) {
            // The blank goes into the line only when the word behind it fits as well.
            const int w = LunghezzaParolaSuccessiva(testo, p + 1, larghezza);
            // The strict comparison leaves room for the blank itself: n + 1 + w must not exceed
            // the width.
            if (n + w < larghezza) {
                riga += Blank;
                ++n;
                ++p;
            } else {
                return n + 1;
            }
        }
        // Tested last, so a word that fills the line exactly still uses up the blank or CR LF
        // behind it. What gets here in mid-word is a word longer than the width, cut at this
        // point.
        if (n >= larghezza)
            return n;
    }
}

} // namespace

int LunghezzaParolaSuccessiva(const QString& Testo, int Posizione, int Limite)
{
    int n = 0;
    int p = Posizione;
    // Stopping at Limite is enough for spezza: a word that reaches the full width cannot fit
    // behind a blank anyway.
    while (n < Limite && !fine(Testo, p) && Testo.at(p) != Blank && Testo.at(p) != CR) {
        ++n;
        ++p;
    }
    return n;
}

int SpezzaRigaTesto(const QString& Testo, QString& Riga, int Inizio, int Larghezza)
{
    return spezza(Testo, Riga, Inizio, Larghezza, false);
}

int SpezzaRigaTestoFine(const QString& Testo, QString& Riga, int Inizio, int Larghezza)
{
    return spezza(Testo, Riga, Inizio, Larghezza, true);
}

QString AllineaADestra(const QString& Testo, int Larghezza)
{
    if (Larghezza <= 0)
        return {};
    // Right alignment also keeps the start of a long text: "12345" at width 3 gives "123".
    if (Testo.size() >= Larghezza)
        return Testo.left(Larghezza);
    return QString(Larghezza - Testo.size(), Blank) + Testo;
}

QString AllineaASinistra(const QString& Testo, int Larghezza)
{
    if (Larghezza <= 0)
        return {};
    if (Testo.size() >= Larghezza)
        return Testo.left(Larghezza);
    return Testo + QString(Larghezza - Testo.size(), Blank);
}

bool VerificaSoloCifre(const QString& Testo)
{
    if (Testo.isEmpty())
        return false;
    for (QChar c : Testo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void CompletaConZeri(QString& Testo, int Larghezza, int LunghezzaMassima)
{
    if (Testo.isEmpty())
        return;
    auto cifra = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };

    int finePrefisso = 0;
    int primaCifra = -1;
    while (finePrefisso < Testo.size() &&
           (Testo.at(finePrefisso) == Blank || cifra(Testo.at(finePrefisso)))) {
        if (primaCifra < 0 && cifra(Testo.at(finePrefisso)))
            primaCifra = finePrefisso;
        ++finePrefisso;
    }
    const QString resto = Testo.mid(finePrefisso);
    if (primaCifra < 0 || Larghezza + resto.size() > LunghezzaMassima)
        return;

    const QString numero = Testo.mid(primaCifra, finePrefisso - primaCifra);
    // "  7/B" at width 4 splits into "7" and "/B" and becomes "0007/B". A number already wide
    // enough gets no zeros and loses just the blanks before it.
    const int zeri = Larghezza > numero.size() ? Larghezza - numero.size() : 0;
    Testo = QString(zeri, QLatin1Char('0')) + numero + resto;
}

void CompletaConZeriTesto(QString& Testo, int Larghezza, int LunghezzaMassima)
{
    CompletaConZeri(Testo, Larghezza, LunghezzaMassima);
}

void CompletaConSottolineature(QString& Testo, int Larghezza)
{
    if (Testo.isEmpty())
        return;
    int i = 0;
    while (i < Testo.size() && Testo.at(i) == Blank)
        ++i;
    const QString senza = Testo.mid(i);
    // Returns before Testo is touched, so "  ABCD" at width 4 keeps its blanks, while "  AB"
    // becomes "AB__".
    if (senza.size() >= Larghezza)
        return;
    Testo = senza + QString(Larghezza - senza.size(), QLatin1Char('_'));
}

} // namespace core
