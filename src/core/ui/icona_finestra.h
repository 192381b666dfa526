#pragma once

class QString;
class QWidget;

namespace core {

// Gives `finestra` the icon "Grafica/<file>" of the base folder, when that file is there
// (a missing icon leaves the toolkit's own).
void ImpostaIconaFinestra(QWidget* finestra, const QString& file);
// The program's icon ("VELMO1.ICO"), of the windows the host opens.
void ImpostaIconaVelmo(QWidget* finestra);
// The clinic's icon ("KESTRUM.ICO"), of the registers, the documents and their dialogs.
void ImpostaIconaKestrum(QWidget* finestra);

} // namespace core
