#pragma once

// The fit every window of its own makes before it is first shown: the window's setVisible calls
// it before its base's.

#include "platform/ui/geometry.h"

#include <QWidget>

namespace core {

// As `finestra` is first shown (`visibile`, not shown yet, never fitted: `adattata`, the
// window's own flag, false), brings it within the screen it opens on (ui::fitOnScreen), at the
// size it shows then: a size kept on a larger screen, or a window larger than this one, fits.
// Done before the window is shown, the move places the frame where it was kept, not its
// contents (once shown, before the window system has framed it, a move would leave the title
// bar above them); and done once, so that a window the user moved or sized is never put back.
inline void AdattaAlPrimoIngresso(QWidget& finestra, bool visibile, bool& adattata)
{
    if (!visibile || adattata || finestra.isVisible())
        return;
    adattata = true;
    ui::fitOnScreen(&finestra);
}

} // namespace core
