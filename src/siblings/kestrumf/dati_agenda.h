#pragma once

// What the day view of the diary reads, without widgets.

#include <QDate>
#include <QString>

namespace core {
class TDataSetQuery;
}

namespace kestrumf {

// Sets the day's query (not opened): the appointments of `giorno` by hour and professional,
// of one professional when `professionista` is given. Every value is bound.
void PreparaQueryAgenda(core::TDataSetQuery& query, const QDate& giorno,
                        const QString& professionista);

} // namespace kestrumf
