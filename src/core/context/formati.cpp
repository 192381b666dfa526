#include "core/context/formati.h"

#include "core/text/date_utente.h"

#include <QRegularExpression>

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

double StrToFloat(const QString& testo, bool* ok)
{
    QString t = testo.trimmed();
    const QChar dec = FormatiLibreria().SeparatoreDecimale;
    bool buono = !t.isEmpty() && !(dec != QLatin1Char('.') && t.contains(QLatin1Char('.')));
    if (buono)
        t.replace(dec, QLatin1Char('.'));
    double v = buono ? t.toDouble(&buono) : 0.0;
    if (ok)
        *ok = buono;
    return buono ? v : 0.0;
}

QString FloatToStr(double valore)
{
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
