#pragma once

#include <QDate>
#include <QString>

namespace core {

// A date as the month-first SQL literal between apostrophes: '12/31/2024'.
QString DataSQLQuotata(const QDate& data);

} // namespace core
