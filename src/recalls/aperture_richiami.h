#pragma once

// The openers of the recalls windows that other subsystems call. Until the recalls windows
// are built, each tells the user plainly that the function is not available and answers false.

#include <QDate>
#include <QString>

class QWidget;

namespace core {
class TTabXForm;
}

namespace recalls {

// The recalls window restricted to the patient `paziente`, modal; answers whether it was shown.
bool ApriRichiamiPaziente(QWidget* owner, core::TTabXForm& contesto, const QString& paziente);

// A new recall proposed for a performed service (its doctor, code and date, the patient's code
// and name), then the recalls window on it; answers whether a recall was made.
bool NuovoRichiamoDaPrestazione(QWidget* owner, core::TTabXForm& contesto, const QString& dottore,
                                const QString& prestazione, const QDate& data,
                                const QString& paziente, const QString& nominativo);

} // namespace recalls
