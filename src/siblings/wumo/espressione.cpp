#include "siblings/wumo/espressione.h"

#include "core/text/importi.h"

#include <cmath>

namespace wumo {

namespace {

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
            if (i < n && t[i] == u'(' && nome.compare(u"Importo", Qt::CaseInsensitive) == 0) {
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
        if (t[i] != u'+')
            return false;
        ++i;
    }
}

} // namespace

Espressione Espressione::Leggi(const QString& testo)
{
    Espressione e;
    if (Analizza(testo, e.termini_))
        return e;
    e.termini_.clear();
    QString s = testo.trimmed();
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    e.termini_ << Termine{Termine::Tipo::Testo, s};
    return e;
}

QString Espressione::Importo(const QString& valore)
{
    const QString t = valore.trimmed();
    if (t.isEmpty())
        return valore;
    bool ok = false;
    const double numero = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(numero))
        return valore;
    return core::FormattaNumero(numero, QStringLiteral(",0.00"));
}

QStringList Espressione::Nomi() const
{
    QStringList nomi;
    for (const Termine& t : termini_)
        if (t.tipo == Termine::Tipo::Nome || t.tipo == Termine::Tipo::Importo)
            nomi << t.testo;
    return nomi;
}

bool Espressione::DipendeDallaPagina() const
{
    for (const Termine& t : termini_)
        if (t.tipo == Termine::Tipo::Pagina || t.tipo == Termine::Tipo::TotalePagine)
            return true;
    return false;
}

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
        case Termine::Tipo::TotalePagine:
            s += QString::number(totalePagine);
            break;
        }
    }
    return s;
}

} // namespace wumo
