/*
 * Turns dates and times into fixed-pattern text; an invalid date leaves just the two apostrophes.
 */
#include "core/text/data_sql.h"

namespace core {

QString DataSQLQuotata(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString TestoOraDiario(const QTime& ora)
{
    return ora.toString(QStringLiteral("hh:mm"));
}

} // namespace core
