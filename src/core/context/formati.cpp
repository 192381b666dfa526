/*
 * Keeps one set of formats for the whole process, which ImpostaFormatiLibreria resets and
 * FloatToStr reads for its decimal sign.
 */
#include "core/context/formati.h"

#include "core/text/date_utente.h"

namespace core {

TFormatiLibreria& FormatiLibreria()
{
    static TFormatiLibreria f;
    return f;
}

void ImpostaFormatiLibreria()
{
    TFormatiLibreria& f = FormatiLibreria();
    f.SeparatoreDecimale = QLatin1Char(',');
    f.SeparatoreMigliaia = QLatin1Char('.');
    f.FormatoDataBreve = FormatoData();
}

QString FloatToStr(double valore)
{
    // Fifteen significant digits and no thousands separator: 1234.5 gives "1234,5", and 0.1 + 0.2
    // gives "0,3".
    QString s = QString::number(valore, 'g', 15);
    s.replace(QLatin1Char('.'), FormatiLibreria().SeparatoreDecimale);
    return s;
}

QString DateToStr(const QDate& data)
{
    return TestoData(data);
}

QDate StrToDate(const QString& testo)
{
    return LeggiData(testo).data;
}

} // namespace core
