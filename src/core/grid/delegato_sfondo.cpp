/*
 * Overrides a cell's background and text colour after the standard style option is filled, so the
 * chosen colours win; the colour function must not be empty.
 */
#include "core/grid/delegato_sfondo.h"

namespace core {

TDelegatoSfondo::TDelegatoSfondo(QObject* parent, Sfondo sfondo)
    : TDelegatoCampi(parent), sfondo_(std::move(sfondo))
{
}

void TDelegatoSfondo::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const
{
    QStyledItemDelegate::initStyleOption(o, i);
    const QColor c = sfondo_(i.row(), i.column());
    if (c.isValid()) {
        o->backgroundBrush = c;
        o->palette.setColor(QPalette::Text, Qt::black);
    }
}

} // namespace core
