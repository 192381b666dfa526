#pragma once

#include <QString>

namespace services {

// The openers behind the exported entry functions: each builds the objects of one call (the
// context object, the module data module, the window) and shows the window.

// Modeless, written into the host's window table under `idFinestra`.
void ApriGestPresForm(int utente, int idFinestra);
void ApriCodPrestazForm(int utente, int idFinestra);
void ApriImpoForm(int utente, int idFinestra);
void ApriStudiSetForm(int utente, int idFinestra);
void ApriAnalisiImpagatoForm(int utente, int idFinestra);

// Modal, on one client; everything is freed when the window closes.
void ApriGestPresCliForm(int utente, const QString& codiceCliente);
// As ApriGestPresCliForm, with the two recall commands disabled.
void ApriGestPresCli2Form(int utente, const QString& codiceCliente);

} // namespace services
