#pragma once

// A grid's cells on the background the window chooses for each: a row greyed, a column
// painted in the colour its code names. The text of a coloured cell is black, readable on any
// colour a user may pick; an invalid colour keeps the grid's own look.

#include "core/ui/campo_testo.h"

#include <QColor>

#include <functional>

namespace core {

class TDelegatoSfondo : public TDelegatoCampi
{
public:
    using Sfondo = std::function<QColor(int riga, int colonna)>;
    TDelegatoSfondo(QObject* parent, Sfondo sfondo);

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;

private:
    Sfondo sfondo_;
};

} // namespace core
