/*
 * Reads text expressions into a list of terms and later evaluates them against names and page
 * numbers. Leggi runs Analizza once and, when that fails, replaces whatever was gathered with a
 * single literal term, so reading has no error to report. Valuta walks the terms in order, asks
 * the caller's resolver for names and joins the pieces; Importo and Maschera format figures that
 * Numero has read from stored text. Nomi and DipendeDallaPagina tell what a value rests on without
 * evaluating it.
 */
#include "siblings/wumo/espressione.h"

#include "core/text/importi.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace wumo {

namespace {

// Point and dollar belong to a name, so TABELLA.CAMPO and page$ are each read as one word. Digits
// do too: a bare 12 becomes a name to resolve, not a number.
bool CarattereNome(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$';
}

// Splits the expression into terms; false when it is not one this library reads.
bool Analizza(const QString& t, QList<Termine>& out)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto spazi = [&] {
        while (i < n && t[i].isSpace())
            ++i;
    };
    spazi();
    // A blank text is valid and gives no terms, so it evaluates to an empty string. Inside the
    // loop, the end of the text in place of a term is an error.
    if (i == n)
        return true;
    while (true) {
        spazi();
        if (i == n)
            return false; // a "+" with nothing after it
        Termine termine;
        if (t[i] == u'"') {
            // A doubled quote inside a quoted text stands for one quote.
            QString s;
            ++i;
            bool chiuso = false;
            while (i < n) {
                if (t[i] == u'"') {
                    // The source "A ""B""" gives A "B": the first two quotes after B stand for
                    // one, and the third closes the text.
                    if (i + 1 < n && t[i + 1] == u'"') {
                        s += u'"';
                        i += 2;
                        continue;
                    }
                    chiuso = true;
                    ++i;
                    break;
                }
                s += t[i++];
            }
            if (!chiuso)
                return false;
            termine.testo = s;
        } else if (CarattereNome(t[i])) {
            const qsizetype inizio = i;
            while (i < n && CarattereNome(t[i]))
                ++i;
            QString nome = t.mid(inizio, i - inizio);
            spazi();
            const QString minuscolo = nome.toLower();
            // Blanks were skipped before this test, so a function name may stand apart from its
            // parenthesis. Without a parenthesis, str$ falls through to the last branch and is a
            // plain name.
            if (i < n && t[i] == u'(' && (minuscolo == u"fstr$" || minuscolo == u"str$")) {
                // Fstr$(name or Page(), "mask", n) and str$(name or Page(), width, decimals).
                ++i;
                spazi();
                const qsizetype inizio2 = i;
                while (i < n && CarattereNome(t[i]))
                    ++i;
                const QString argomento = t.mid(inizio2, i - inizio2);
                if (argomento.isEmpty())
                    return false;
                spazi();
                // Parentheses after the argument make it the page number; without them, Page is
                // looked up like a field or variable.
                if (i < n && t[i] == u'(') {
                    ++i;
                    spazi();
                    if (i >= n || t[i] != u')' ||
                        (argomento.toLower() != u"page" && argomento.toLower() != u"page$"))
                        return false;
                    ++i;
                    termine.pagina = true;
                }
                termine.testo = argomento;
                // The arguments after the first: quoted texts or whole numbers.
                QStringList altri;
                while (true) {
                    spazi();
                    if (i < n && t[i] == u')') {
                        ++i;
                        break;
                    }
                    if (i >= n || t[i] != u',')
                        return false;
                    ++i;
                    spazi();
                    QString a;
                    if (i < n && t[i] == u'"') {
                        ++i;
                        // Unlike a quoted term, a quoted argument ends at the first quote; doubled
                        // quotes are not joined here.
                        while (i < n && t[i] != u'"')
                            a += t[i++];
                        if (i >= n)
                            return false;
                        ++i;
                    } else {
                        while (i < n && (t[i].isDigit() || t[i] == u'-'))
                            a += t[i++];
                        if (a.isEmpty())
                            return false;
                    }
                    altri << a;
                }
                if (minuscolo == u"fstr$") {
                    // The mask is required. Later arguments, such as the 1 in Fstr$(name, "mask",
                    // 1), are parsed and then ignored.
                    if (altri.isEmpty())
                        return false;
                    termine.tipo = Termine::Tipo::Maschera;
                    termine.maschera = altri.first();
                } else {
                    // str$(PESO, 8, 2) gives width 8 and 2 decimals. An argument left out counts
                    // as 0, and the decimals are held between 0 and 12, which bounds the zeros put
                    // in the format.
                    termine.tipo = Termine::Tipo::Numero;
                    termine.larghezza = altri.value(0).toInt();
                    termine.decimali = std::clamp(altri.value(1).toInt(), 0, 12);
                }
            } else if (i < n && t[i] == u'(' &&
                       nome.compare(u"Importo", Qt::CaseInsensitive) == 0) {
                // Importo(name): one field or variable, written as money.
                ++i;
                spazi();
                const qsizetype inizio2 = i;
                while (i < n && CarattereNome(t[i]))
                    ++i;
                const QString argomento = t.mid(inizio2, i - inizio2);
                spazi();
                if (argomento.isEmpty() || i >= n || t[i] != u')')
                    return false;
                ++i;
                termine.tipo = Termine::Tipo::Importo;
                termine.testo = argomento;
            } else if (i < n && t[i] == u'(') {
                // Functions: only the page numbers, with no arguments.
                ++i;
                spazi();
                if (i >= n || t[i] != u')')
                    return false;
                ++i;
                // Another function name refuses the whole expression, which Leggi then keeps as
                // literal text.
                const QString f = nome.toLower();
                if (f == u"page$" || f == u"page")
                    termine.tipo = Termine::Tipo::Pagina;
                else if (f == u"totalpages$" || f == u"totalpages")
                    termine.tipo = Termine::Tipo::TotalePagine;
                else
                    return false;
            } else {
                termine.tipo = Termine::Tipo::Nome;
                termine.testo = nome;
            }
        } else {
            return false;
        }
        out << termine;
        spazi();
        if (i == n)
            return true;
        // Two terms side by side without a plus refuse the expression, even though the first was
        // read well.
        if (t[i] != u'+')
            return false;
        ++i;
    }
}

// The number a value writes, with a comma or a point before its decimals; none for a blank
// or a text that is no number.
std::optional<double> Numero(const QString& valore)
{
    const QString t = valore.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double numero = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(numero))
        return std::nullopt;
    return numero;
}

} // namespace

Espressione Espressione::Leggi(const QString& testo)
{
    Espressione e;
    if (Analizza(testo, e.termini_))
        return e;
    // Analizza may have added terms before it failed; left in place, they would print ahead of the
    // literal.
    e.termini_.clear();
    QString s = testo.trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // The text "Tipo "A" 3" becomes Tipo "A" 3.
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    Termine letterale;
    letterale.testo = s;
    e.termini_ << letterale;
    return e;
}

QString Espressione::Importo(const QString& valore)
{
    const std::optional<double> numero = Numero(valore);
    if (!numero)
        return valore;
    return core::FormattaNumero(*numero, QStringLiteral(",0.00"));
}

QString Espressione::Maschera(const QString& valore, const QString& maschera)
{
    const std::optional<double> numero = Numero(valore);
    if (!numero)
        return valore;
    // For ---,---,--&.## the comma before the point asks for grouping and the two # after it give
    // two decimals, so the format is ,0.00; the mask ### gives plain 0. How many signs stand
    // before the point has no effect.
    const qsizetype punto = maschera.indexOf(u'.');
    int decimali = 0;
    if (punto >= 0)
        for (qsizetype k = punto + 1; k < maschera.size(); ++k)
            if (maschera[k] == u'#' || maschera[k] == u'&')
                ++decimali;
    const bool migliaia = maschera.left(punto >= 0 ? punto : maschera.size()).contains(u',');
    QString formato = migliaia ? QStringLiteral(",0") : QStringLiteral("0");
    if (decimali > 0)
        formato += QStringLiteral(".") + QString(decimali, u'0');
    return core::FormattaNumero(*numero, formato);
}

// Names come in term order with repeats kept. The argument of Page() is stored in testo too, hence
// the test on pagina, which keeps it from being taken for a field.
QStringList Espressione::Nomi() const
{
    QStringList nomi;
    for (const Termine& t : termini_)
        if (t.tipo == Termine::Tipo::Nome || t.tipo == Termine::Tipo::Importo ||
            ((t.tipo == Termine::Tipo::Maschera || t.tipo == Termine::Tipo::Numero) && !t.pagina))
            nomi << t.testo;
    return nomi;
}

bool Espressione::DipendeDallaPagina() const
{
    for (const Termine& t : termini_)
        if (t.tipo == Termine::Tipo::Pagina || t.tipo == Termine::Tipo::TotalePagine || t.pagina)
            return true;
    return false;
}

// A name the resolver does not know, or an empty resolver, adds an empty text and the evaluation
// goes on.
QString Espressione::Valuta(const Risolutore& nomi, int pagina, int totalePagine) const
{
    QString s;
    for (const Termine& t : termini_) {
        switch (t.tipo) {
        case Termine::Tipo::Testo:
            s += t.testo;
            break;
        case Termine::Tipo::Nome:
            if (nomi)
                s += nomi(t.testo).value_or(QString());
            break;
        case Termine::Tipo::Importo:
            if (nomi)
                s += Importo(nomi(t.testo).value_or(QString()));
            break;
        case Termine::Tipo::Pagina:
            s += QString::number(pagina);
            break;
        case Termine::Tipo::Maschera:
        case Termine::Tipo::Numero: {
            const QString v = t.pagina ? QString::number(pagina)
                              : nomi   ? nomi(t.testo).value_or(QString())
                                       : QString();
            if (t.tipo == Termine::Tipo::Maschera) {
                s += Maschera(v, t.maschera);
                break;
            }
            bool ok = false;
            const double numero = QString(v.trimmed()).replace(u',', u'.').toDouble(&ok);
            const QString testo =
                ok ? core::FormattaNumero(numero, t.decimali > 0 ? QStringLiteral("0.") +
                                                                       QString(t.decimali, u'0')
                                                                 : QStringLiteral("0"))
                   : v;
            // Pads on the left to the width asked, at most 64. A longer text is kept whole, so it
            // may exceed the width but loses no digit. A value that is no number is padded as
            // well.
            s += testo.rightJustified(std::min(t.larghezza, 64), u' ');
            break;
        }
        case Termine::Tipo::TotalePagine:
            s += QString::number(totalePagine);
            break;
        }
    }
    return s;
}

} // namespace wumo
