#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace core {

// A date as the month-first SQL literal between apostrophes: '12/31/2024'.
QString DataSQLQuotata(const QDate& data);

// An hour typed or stored as text: "9:30", "09:30", "9:30:00", "9.30"; false when the text is
// no time of day.
bool LeggiOra(const QString& testo, QTime& ora);
// The hour as the diary stores it in its slots: "09:30".
QString TestoOraDiario(const QTime& ora);

} // namespace core
