#pragma once

// How the client register opens the therapy plans window on one client, and waits until it
// closes. The window borrows the register's business data module (whose hold must outlive the
// call) and never frees it.

#include <QString>

class QWidget;

namespace core {
class TUsoDataModuleKestrumF;
} // namespace core

namespace clients {

void ApriTerapieCliente(QWidget* owner, const core::TUsoDataModuleKestrumF* prestatore,
                        const QString& codiceCliente);

} // namespace clients
