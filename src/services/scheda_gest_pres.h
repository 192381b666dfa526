#pragma once

// TSchedaGestPres: the services card as its pages see it (the services panel, the
// instalments page). TGestPresForm implements it; a page includes this header and never the
// card's, so that the card can include its pages without the pages including it back.

#include "core/windows/finestra_modulo.h"

#include <QString>

class QLineEdit;
class QTabBar;

namespace core {
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace services {

class TDatiEseguito;

class TSchedaGestPres : public core::TFinestraModulo
{
public:
    using TFinestraModulo::TFinestraModulo;

    virtual TDatiEseguito* Dati() const = 0;
    // Whether the patient list shows a patient.
    virtual bool ClientiConRighe() const = 0;
    virtual QString CodiceClienteCorrente() const = 0;
    virtual void Principale_Clienti_Abilita(bool abilita) = 0;
    virtual void Principale_ButtonRefreshClick() = 0;
    // The four totals: computed for the current patient, or blanked.
    virtual void Principale_AggiornaTotali(bool calcola) = 0;
    // The keyboard's place on the page in sight: its list, on its row (core's rule).
    virtual void FuocoSullaScheda() = 0;
    // Back to the first page, the keyboard on the patients' list (Esc, "Torna a scheda").
    virtual void TornaAllaScheda() = 0;

    QTabBar* TabSetGestPres = nullptr;
    // Holds the current patient's code: its change starts the patient-change protocol.
    QLineEdit* Principale_Clienti_EditCodice = nullptr;
    core::TQorGrid* Principale_Eseguito_Grid = nullptr;
    core::TDataSetQuery* Principale_Eseguito_Query = nullptr;
    // The instalments page's list.
    core::TDataSetQuery* Rate_Query = nullptr;
};

} // namespace services
