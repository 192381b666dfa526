#pragma once

// The openers of the documents window that other subsystems call, and the seams through which
// the documents window opens the registers of the rooms above it (clients, professionals):
// each room that builds a register fills its seam when the library starts; an empty seam
// tells the user that the function is not available yet.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace core {
class TTabXForm;
class TUsoDataModuleKestrumF;
} // namespace core

namespace documents {

// The pre-invoices and quotes of the client `cliente`, modal, standing on the quote
// `preventivo` when given; answers whether the window was shown.
bool ApriPreventiviCliente(QWidget* owner, core::TTabXForm& contesto, const QString& cliente,
                           std::optional<int> preventivo);

// A register opened modally to consult the code `codice`, borrowing the window's data module:
// false when the code is not in the register (nothing was shown).
using TConsultaRegistro = std::function<bool(QWidget* owner, const core::TUsoDataModuleKestrumF*,
                                             const QString& codice)>;
// Fill the seams (an empty function empties it); each answers the previous one.
TConsultaRegistro InstallaConsultaClienti(TConsultaRegistro consulta);
TConsultaRegistro InstallaConsultaProfessionisti(TConsultaRegistro consulta);
const TConsultaRegistro& ConsultaClienti();
const TConsultaRegistro& ConsultaProfessionisti();

// A register opened modally to edit and pick: positioned on `codice` when given; true, with
// `codice` the chosen row's, when it closed with Ok.
using TScegliRegistro =
    std::function<bool(QWidget* owner, const core::TUsoDataModuleKestrumF*, QString& codice)>;
TScegliRegistro InstallaScegliCliente(TScegliRegistro scegli);
TScegliRegistro InstallaScegliProfessionista(TScegliRegistro scegli);
const TScegliRegistro& ScegliCliente();
const TScegliRegistro& ScegliProfessionista();

// The medical-report register on a new report written from the document `id` of the series
// `serie`, borrowing the documents window's data module (the reports' room fills it).
using TGeneraReferto = std::function<void(QWidget* owner, const core::TUsoDataModuleKestrumF*,
                                          const QString& id, int serie)>;
TGeneraReferto InstallaGeneraReferto(TGeneraReferto genera);
const TGeneraReferto& GeneraReferto();

// The message of a seam still empty.
void FunzioneNonDisponibile(const QString& funzione);

} // namespace documents
