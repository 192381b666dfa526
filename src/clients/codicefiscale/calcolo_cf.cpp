/*
 * Splits a full name and computes an Italian fiscal code from personal data, using plain functions
 * with no shared state. CalcolaCF joins the surname and name parts, birth date and birthplace
 * code, then appends a check character computed over all of them.
 */
#include "clients/codicefiscale/calcolo_cf.h"

#include "core/text/codice_fiscale.h"

namespace clients {

namespace {

const QString kVocali = QStringLiteral("AEIOU");
const QString kConsonanti = QStringLiteral("BCDFGHJKLMNPQRSTVWXYZ");

// Capitals (only a to z change), without blanks, hyphens, dots and apostrophes (typed or
// stored as the acute accent).
QString Pulisci(const QString& testo)
{
    QString r;
    for (QChar c : testo) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
            c == QLatin1Char('\'') || c == QChar(0x00B4))
            continue;
        r += c;
    }
    return r;
}

QString Senza(const QString& testo, const QString& lettere)
{
    QString r;
    for (QChar c : testo)
        if (!lettere.contains(c))
            r += c;
    return r;
}

// Consonants come first, then vowels, then X as filler: "ROSSI" gives RSS, "MARIO" gives MRA and
// "FO" gives FOX.
QString TreCaratteri(const QString& consonanti, const QString& vocali)
{
    return (consonanti + vocali).left(3).leftJustified(3, QLatin1Char('X'));
}

} // namespace

void SuddividiNominativo(const QString& nominativo, QString& cognome, QString& nome)
{
    QString t = nominativo;
    // The pair is replaced before the single characters, so a Windows line end becomes one blank
    // and leaves none at the end of the surname.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Only the last word becomes the name: "DE LUCA MARIO" gives "DE LUCA" and "MARIO".
    const int spazio = t.lastIndexOf(QLatin1Char(' '));
    if (spazio < 0) {
        cognome = t;
        nome.clear();
        return;
    }
    cognome = t.left(spazio);
    nome = t.mid(spazio + 1);
}

QString ParteCognomeCF(const QString& cognome)
{
    const QString p = Pulisci(cognome);
    return TreCaratteri(Senza(p, kVocali), Senza(p, kConsonanti));
}

QString ParteNomeCF(const QString& nome)
{
    const QString p = Pulisci(nome);
    QString consonanti = Senza(p, kVocali);
    // With four or more consonants the second is skipped: "GIANFRANCO" has GNFRNC, which becomes
    // GFRNC and yields GFR.
    if (consonanti.size() > 3)
        consonanti.remove(1, 1);
    return TreCaratteri(consonanti, Senza(p, kConsonanti));
}

QString CalcolaCF(const QString& cognome, const QString& nome, const QString& sesso,
                  const QDate& nascita, const QString& codiceCatastale)
{
    static const char mesi[] = "ABCDEHLMPRST";
    // A woman born on the 3rd gets 43, a man "03" after padding.
    const int giorno = nascita.day() + (sesso == QStringLiteral("M") ? 0 : 40);
    const QString prima =
        ParteCognomeCF(cognome) + ParteNomeCF(nome) +
        QString::number(nascita.year() % 100).rightJustified(2, QLatin1Char('0')) +
        QLatin1Char(mesi[nascita.month() - 1]) +
        QString::number(giorno).rightJustified(2, QLatin1Char('0')) + codiceCatastale;
    int somma = 0;
    for (int i = 0; i < prima.size(); ++i) {
        // Positions counted from 1: odd ones by the odd table.
        const int v = i % 2 == 0 ? core::ValoreDispariCodiceFiscale(prima.at(i))
                                 : core::ValorePariCodiceFiscale(prima.at(i));
        // A character with a negative table value adds nothing to the sum.
        somma += v < 0 ? 0 : v;
    }
    return prima + core::CarattereControlloCodiceFiscale(somma % 26);
}

} // namespace clients
