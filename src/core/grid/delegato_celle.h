#pragma once

// How the grid paints its cells: as the style paints a view item, with the text laid out once.
// The style lays a cell's text out five times over (three sizes, a cut and the drawing), which
// makes a screen of a long list cost as much as thousands of rows read. A plain cell (text and
// background, neither selected nor current nor edited) is painted here with one layout and
// the very rect, clip, colours and place the style would give it; any other cell, and every
// cell of a style that paints view items its own way, is left to the style.

#include <QStyledItemDelegate>

namespace core {

class TDelegatoCelle : public QStyledItemDelegate
{
public:
    explicit TDelegatoCelle(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // Whether `stile` paints a view item as the common style does (the plain Fusion and Windows
    // styles).
    static bool StileComune(const QStyle* stile);
};

} // namespace core
