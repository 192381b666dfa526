#pragma once

// The openers of the recalls windows and of the single SMS that other subsystems call.

#include <QDate>
#include <QString>

class QWidget;

namespace core {
class TTabXForm;
class TUsoDataModuleKestrumF;
} // namespace core

namespace recalls {

// The recalls window restricted to the patient `paziente` ("Manutenzione richiami" of the
// services card), modal; answers whether it was shown.
bool ApriRichiamiPaziente(QWidget* owner, core::TTabXForm& contesto, const QString& paziente);

// A new recall proposed for a performed service (its doctor, code and date, the patient's code
// and name) through the dialog "Inserimento richiamo", then the recalls window on it ("Nuovo
// richiamo" of the services card); answers whether a recall was made.
bool NuovoRichiamoDaPrestazione(QWidget* owner, core::TTabXForm& contesto, const QString& dottore,
                                const QString& prestazione, const QDate& data,
                                const QString& paziente, const QString& nominativo);

// The single-SMS window on `numero`, with the text of the setting "SingoloSMS", modal, on the
// caller's business data module.
void ApriSMSSingolo(QWidget* owner, const core::TUsoDataModuleKestrumF* dataModule,
                    const QString& numero);

} // namespace recalls
