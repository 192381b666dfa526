#pragma once

// TStRefertiForm ("Stampa referti"): the print of one medical report. At opening it reserves
// its pair of per-user work tables and makes them empty; each of its four commands fills them
// with the report, hands them with the project "Referti1.LST" to the print library and empties
// them again; closing drops them. The register also runs it without showing it: its Stampa,
// then EliminaTabelle.

#include "core/errori/guardia.h"
#include "core/print/richiesta_stampa.h"
#include "core/ui/pulsanti_stampa.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace core {
class TTabelleStampa;
class TTabXForm;
} // namespace core

namespace reports {

class TDatiReferti;

class TStRefertiForm : public core::TConGuardia<QDialog>, public core::TPulsantiStampa
{
    Q_OBJECT
public:
    static TStRefertiForm* CreaPerReferto(QWidget* owner, const QString& codice,
                                          core::TTabXForm& contesto);
    ~TStRefertiForm() override;

    // Each answers true when all its statements succeeded (a failure has been shown).
    bool EliminaTabelle();
    bool CreaTabelle();
    bool PopolaTabelle();
    bool SvuotaTabelle();
    // One of the four commands: fill, request, empty (the tables are emptied in every case).
    // True when the print library took the request.
    bool Esegui(core::AzioneStampa azione);

    QString PercorsoReport;
    QString TabellaTestate() const;
    QString TabellaRighe() const;
    // Sends a request; empty: the print library. False with the message when the print could
    // not be made (tests read the request and print it themselves).
    std::function<bool(const QString& richiesta, QString& messaggio)> InviaRichiesta;

    void done(int risultato) override;

private:
    TStRefertiForm(QWidget* owner, const QString& codice, core::TTabXForm& contesto);
    void Inizializzazione();
    core::TTabXForm& ctx_;
    QString codice_;
    std::unique_ptr<TDatiReferti> dati_;
    std::unique_ptr<core::TTabelleStampa> tabelle_;
    bool create_ = false;
};

} // namespace reports
