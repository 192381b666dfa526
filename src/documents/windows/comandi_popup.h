#pragma once

// The commands of the documents window beyond its record cycle: the view frame's popup menu
// PopupMenuFattureEdit1 (four flags, payment, holder, holder's record, 730 consent, copy and
// paste of quotes), the acceptance of a quote into the patient's services ("Ritorna") and the
// due dates of a document in the due-dates library ("Sca&denze").
//
//   InstallaComandiFatture(form);   // once, after the window is built

#include "core/errori/guardia.h"
#include "documents/windows/aperture_documenti.h"

#include <QObject>

class QAction;
class QMenu;

namespace documents {

class TFinestraFatture;

class TComandiFatture : public QObject
{
    Q_OBJECT
public:
    explicit TComandiFatture(TFinestraFatture* form);

    QMenu* PopupMenuFattureEdit1 = nullptr;
    QAction *ogliflagcontabilizzato1, *ogliSettaflagsegnalazione1, *ogliSettaflag1,
        *ogliSettaflagmedicinalavoro1, *Cambiaconsenso7301, *Cambiatipopagamento1,
        *Cambiaclienteintestatariofattura1, *Editaanagraficaclienteintestatariofattura1,
        *Pianiterapiecollegatialpaziente1, *Copiainritaglio1, *Incolladaritaglio1;

    void ogliflagcontabilizzato1Click();
    void ogliSettaflagsegnalazione1Click();
    void ogliSettaflag1Click();
    void ogliSettaflagmedicinalavoro1Click();
    void Cambiaconsenso7301Click();
    void Cambiatipopagamento1Click();
    void Cambiaclienteintestatariofattura1Click();
    void Editaanagraficaclienteintestatariofattura1Click();
    void Copiainritaglio1Click();
    void Incolladaritaglio1Click();
    void FrameFattureEdit1_1ButtonRitornaVelmoClick();
    void GestioneScadenze();

private:
    enum class Portata { Documento, ConInterne };
    void CambiaFlag(const char* colonna, const char* domandaSetta, const char* domandaTogli,
                    Portata portata);
    // The refusals of the payment, holder and consent changes; true when the command goes on.
    bool Modificabile();
    // The document's lock taken and the change written under it; true when done.
    bool Scrivi(const QString& id, const QVariantMap& valori, Portata portata,
                const QString& chiusura);
    QString Testo(const char* colonna) const;
    TFinestraFatture* f_;
};

// Adds the commands to a documents window (owned by it) and wires its buttons and popup.
TComandiFatture* InstallaComandiFatture(TFinestraFatture* form);

// The seam through which the documents window edits its holder's record (the clients room
// fills it): false when the code is not in the register.
TConsultaRegistro InstallaEditaCliente(TConsultaRegistro edita);
const TConsultaRegistro& EditaCliente();

} // namespace documents
