#include "core/context/formati.h"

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
    f.FormatoDataBreve = QStringLiteral("dd/MM/yyyy");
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
    return data.toString(FormatiLibreria().FormatoDataBreve);
}

QDate StrToDate(const QString& testo)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(testo);
    if (!m.hasMatch())
        return {};
    int anno = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        anno += anno >= 50 ? 1900 : 2000;
    return QDate(anno, m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace core
