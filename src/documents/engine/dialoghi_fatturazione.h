#pragma once

// The two questions an invoicing asks the user, reached through a seam so that the engine
// opens no window: the documents' windows install the real dialogs, tests install answers,
// and with nothing installed nobody is asked (the answers that change nothing).

#include <QString>

namespace documents {

class DialoghiFatturazione
{
public:
    virtual ~DialoghiFatturazione() = default;

    // A document of the client already exists that day: "NUOVA" (make another one), "CARICA"
    // (take that one) or "ANNULLA". `etichetta` names the client and the day.
    virtual QString SceltaDocumento(const QString& etichetta);
    // The date of a document that may not be earlier than the last one of its series,
    // `ultimaData` ("dd/MM/yyyy"); true and `data` ("dd/MM/yyyy") when the user confirms one.
    virtual bool DataDocumento(const QString& ultimaData, QString& data);

    static DialoghiFatturazione& Correnti();
    // Installs `dialoghi` (not owned; nullptr puts back the ones that ask nobody) and answers
    // the previous ones.
    static DialoghiFatturazione* Installa(DialoghiFatturazione* dialoghi);
};

// The answers of the first question.
inline const QString kRispostaNuova = QStringLiteral("NUOVA");
inline const QString kRispostaCarica = QStringLiteral("CARICA");
inline const QString kRispostaAnnulla = QStringLiteral("ANNULLA");

} // namespace documents
