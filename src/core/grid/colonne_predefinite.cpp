/*
 * Works out a column's starting width as the largest of three needs, so a caption is not cut by
 * narrow values.
 */
#include "core/grid/colonne_predefinite.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace core {

int LarghezzaPredefinita(const QTableView& vista, const QString& titolo, int caratteri, int valori)
{
    const QHeaderView* h = vista.horizontalHeader();
    // The caption's room: its text, the section's margins and the sort mark.
    const int perTitolo = h->fontMetrics().horizontalAdvance(titolo) +
                          2 * vista.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 12;
    const int margine =
        2 * vista.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &vista) + 8;
    const int perCaratteri =
        caratteri > 0 ? caratteri * vista.fontMetrics().averageCharWidth() + margine : 0;
    // With a 12-pixel margin, ten characters averaging 7 pixels need 82, which wins over a caption
    // needing 60.
    return std::max({perTitolo, perCaratteri, valori > 0 ? valori + margine : 0});
}

} // namespace core
