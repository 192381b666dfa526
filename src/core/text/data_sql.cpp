#include "core/text/data_sql.h"

namespace core {

QString DataSQLQuotata(const QDate& data)
{
    return QLatin1Char('\'') + data.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

} // namespace core
