#include "core/text/data_sql.h"

namespace core {

QString DataSQLQuotata(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

bool LeggiOra(const QString& testo, QTime& ora)
{
    for (const char* formato : {"H:m", "H:m:s", "H.m", "H.m.s"}) {
        ora = QTime::fromString(testo.trimmed(), QLatin1String(formato));
        if (ora.isValid())
            return true;
    }
    return false;
}

QString TestoOraDiario(const QTime& ora)
{
    return ora.toString(QStringLiteral("hh:mm"));
}

} // namespace core
