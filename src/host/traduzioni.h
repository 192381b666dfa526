#pragma once

class QCoreApplication;

namespace host {

// Qt's own texts in Italian (the print preview's commands, the standard buttons and dialogs),
// from the translations the distribution installs beside Qt, as an Italian host program loads
// them at start. Loaded once per application; answers whether they are in place (false when
// the translations are not installed: Qt's texts then stay in English).
bool CaricaTraduzioniQt(QCoreApplication& app);

} // namespace host
