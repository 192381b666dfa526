/*
 * Rewrites typed dates inside SQL, picks fields out of separated lists, and converts text for
 * storage and for table names. ConvertiDateInSQL locates each quoted date by its slashes and hands
 * it to InvertiGiornoMese for the swap. The two list readers are one routine with blanks removed
 * or kept, and TestoDaMemorizzare chains ConAccentoAcuto with TestoONull. Inputs are left
 * unchanged and results are returned as new values.
 */
#include "core/text/stringhe.h"

#include <QRegularExpression>

namespace core {

namespace {

const QChar Apostrofo = QLatin1Char('\'');
const QChar Barra = QLatin1Char('/');

// Character at a 1-based position, or NUL outside the text.
QChar a(const QString& t, int posizione)
{
    // The NUL equals neither an apostrophe nor a slash, so callers can probe positions before the
    // start or past the end without checking bounds.
    return posizione >= 1 && posizione <= t.size() ? t.at(posizione - 1) : QChar();
}

} // namespace

QString ConvertiDateInSQL(const QString& SQL)
{
    QString t = SQL;
    int i = 1;
    while (i <= t.size()) {
        if (a(t, i) != Barra) {
            ++i;
            continue;
        }
        // Opening apostrophe: one-digit day, else two-digit day.
        int apertura = 0;
        if (a(t, i - 2) == Apostrofo)
            apertura = i - 2;
        else if (a(t, i - 3) == Apostrofo)
            apertura = i - 3;

        // Closing apostrophe by the length of month and year; the first one found decides
        // where the second slash must stand. Positions past the end simply hold no apostrophe,
        // so a date closing the text is converted like any other.
        int chiusura = 0;
        int secondaBarra = 0;
        // From the first slash, an apostrophe at +5 means a one-digit month and two-digit year, +6
        // a two-digit month, +7 and +8 the same months with a four-digit year. In '5/3/2021' the
        // slash is at 3, the closing apostrophe at 10 (+7), and the second slash is expected at 5
        // (+2).
        if (a(t, i + 5) == Apostrofo) {
            chiusura = i + 5;
            secondaBarra = i + 2;
        } else if (a(t, i + 6) == Apostrofo) {
            chiusura = i + 6;
            secondaBarra = i + 3;
        } else if (a(t, i + 7) == Apostrofo) {
            chiusura = i + 7;
            secondaBarra = i + 2;
        } else if (a(t, i + 8) == Apostrofo) {
            chiusura = i + 8;
            secondaBarra = i + 3;
        }

        if (apertura == 0 || chiusura == 0 || a(t, secondaBarra) != Barra) {
            ++i;
            continue;
        }
        const int lunghezza = chiusura - apertura + 1;
        t.replace(apertura - 1, lunghezza, InvertiGiornoMese(t.mid(apertura - 1, lunghezza)));
        // Swapping day and month keeps the length, so chiusura still marks the closing apostrophe
        // and the scan resumes after it, without swapping the same date twice.
        i = chiusura + 1;
    }
    return t;
}

QString InvertiGiornoMese(const QString& Data)
{
    if (Data.isEmpty())
        return Data;
    const int barra1 = Data.indexOf(Barra, 1);
    const int barra2 = barra1 < 0 ? -1 : Data.indexOf(Barra, barra1 + 1);
    // With fewer than two slashes there is nothing to swap, and just the first character is
    // replaced.
    if (barra2 < 0)
        return Apostrofo + Data.mid(1);
    const QString giorno = Data.mid(1, barra1 - 1);
    const QString mese = Data.mid(barra1 + 1, barra2 - barra1 - 1);
    // The tail from barra2 carries the second slash, the year and any closing apostrophe:
    // '12/5/2021' becomes '5/12/2021'.
    return Apostrofo + mese + Barra + giorno + Data.mid(barra2);
}

QString EstraiCampoSeparato(const QString& Lista, int Numero, const QString& Separatore,
                            bool TogliBlank)
{
    if (Numero <= 0)
        return {};
    QString resto = Lista;
    for (int n = 1; n < Numero; ++n) {
        // An empty separator is treated as not found, so field 1 is the whole list and later
        // fields are empty.
        const int pos = Separatore.isEmpty() ? -1 : resto.indexOf(Separatore);
        if (pos < 0)
            return {};
        // Only the separator's first character goes with the field before it.
        resto = resto.mid(pos + 1);
    }
    const int pos = Separatore.isEmpty() ? -1 : resto.indexOf(Separatore);
    if (pos >= 0)
        resto.truncate(pos);
    // Blanks inside the field go too: "Via Roma" becomes "ViaRoma".
    return TogliBlank ? TogliSpazi(resto) : resto;
}

QString EstraiCampoDaLista(const QString& Lista, int Numero, const QString& Separatore)
{
    return EstraiCampoSeparato(Lista, Numero, Separatore, true);
}

QString EstraiCampoDaListaW(const QString& Lista, int Numero, const QString& Separatore)
{
    return EstraiCampoSeparato(Lista, Numero, Separatore, false);
}

QString TogliSpaziInCoda(const QString& Testo)
{
    int n = Testo.size();
    while (n > 0 && Testo.at(n - 1) == QLatin1Char(' '))
        --n;
    return Testo.left(n);
}

QString ConAccentoAcuto(QString Testo)
{
    return Testo.replace(QLatin1Char('\''), QChar(0x00B4));
}

QVariant TestoONull(const QString& Testo)
{
    return Testo.isEmpty() ? QVariant() : QVariant(Testo);
}

QString Testo(const QVariant& Valore)
{
    return Valore.isNull() ? QString() : Valore.toString();
}

QVariant TestoDaMemorizzare(const QString& Testo)
{
    // A text made of blanks is not empty and is stored as it is, not as NULL.
    return TestoONull(ConAccentoAcuto(Testo));
}

QString TogliSpazi(const QString& Testo)
{
    QString t = Testo;
    t.remove(QLatin1Char(' '));
    return t;
}

QString SostituisciACapoConSpazio(const QString& Testo)
{
    QString t = Testo;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QString ProssimoNomeTabellaLocale(const QString& Nome)
{
    QString base = Nome.toUpper();
    if (base.endsWith(QLatin1String(".DB")))
        base.chop(3);

    // Just the last two characters are read as the number, so WORK100 goes on to WORK101.
    const QString coda = base.right(2);
    const bool numerato = base.size() >= 2 && coda.at(0).unicode() >= '0' &&
                          coda.at(0).unicode() <= '9' && coda.at(1).unicode() >= '0' &&
                          coda.at(1).unicode() <= '9';
    if (numerato) {
        // Padding restores the leading zero, 5 + 1 giving "06", and does not shorten 100.
        const QString numero =
            QString::number(coda.toInt() + 1).rightJustified(2, QLatin1Char('0'));
        return base.left(base.size() - 2) + numero + QLatin1String(".DB");
    }
    // Keeps at most five characters of the name before the number; a shorter name is kept whole,
    // "AB" giving "AB01.DB".
    return base.left(5) + QLatin1String("01.DB");
}

QString CompletaCodiceProfessionista(const QString& Codice)
{
    static const QRegularExpression intero(QStringLiteral("^\\d+$"));
    // The length test comes first, so the number converted below is at most 999; codes with a sign
    // or letters fail the pattern and come back unchanged.
    if (Codice.size() >= 4 || !intero.match(Codice).hasMatch())
        return Codice;
    return QStringLiteral("%1").arg(Codice.toInt(), 4, 10, QLatin1Char('0'));
}

} // namespace core
