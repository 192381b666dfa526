#pragma once

#include "core/windows/finestra_modulo.h"

namespace services {

// The windows the host opens beside the services card. Each carries its caption, its saved
// position and the close protocol; their contents come with the services module.

// Sector-study statistics (situation 20).
class TStudiSetForm : public core::TFinestraModulo
{
    Q_OBJECT
public:
    TStudiSetForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);
};

// Unpaid-amount analysis (situation 22).
class TAnalisiImpagatoForm : public core::TFinestraModulo
{
    Q_OBJECT
public:
    TAnalisiImpagatoForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);
};

} // namespace services
