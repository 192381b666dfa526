/*
 * Writes a date as a quoted month-first SQL literal: 5 March 2024 gives '03/05/2024'.
 */
#include "core/data_sql.h"

QString DataSQLQuotata(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}
