#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace core {

// A date as the month-first SQL literal between apostrophes: '12/31/2024'.
QString DataSQLQuotata(const QDate& data);

// The hour as the diary stores it in its slots: "09:30".
QString TestoOraDiario(const QTime& ora);

} // namespace core
