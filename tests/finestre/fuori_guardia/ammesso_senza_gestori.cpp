// A source its allowance still names, though its handlers have moved onto the guard: the
// allowance names nothing and must go.

#include "core/errori/guardia.h"

#include <QTimer>

void Attendi(QTimer& limite, QObject& contesto)
{
    core::Collega(&limite, &QTimer::timeout, &contesto, [] {});
}
