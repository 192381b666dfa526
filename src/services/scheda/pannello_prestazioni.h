#pragma once

// The services card's services panel: the current patient's performed services and services
// to perform, in the card's services grid, with their view frame and entry frame on one record
// page (the view and edit cycle of G_ESEGUITO through TDatiEseguito's engine). The card owns
// the grid, its query and the patient; the panel the frames, the mode and the commands.

#include "core/windows/motore_record.h"

#include <QObject>
#include <QVariantMap>

class QStackedWidget;
class QWidget;

namespace core {
class TPaginaRecord;
}

namespace services {

class TSchedaGestPres;
class TFrameGestPresPrestazEdit1;
class TFrameGestPresPrestazEdit2;

class TPannelloPrestazioni : public QObject
{
    Q_OBJECT

public:
    // Builds the panel's notebook ("Principale_Prestazioni_Notebook") and frames in `padre`.
    TPannelloPrestazioni(TSchedaGestPres& scheda, QWidget* padre);

    core::TPaginaRecord* Pagina;
    QStackedWidget* Notebook; // 0 "Consultazione", 1 "Inserimento"
    TFrameGestPresPrestazEdit1* FrameEdit1;
    TFrameGestPresPrestazEdit2* FrameEdit2;
    // The G_ESEGUITO row being inserted, edited or deleted.
    QString IDEseguitoCorrente;

    core::TModalitaRecord Modalita() const;
    bool InModifica() const { return Modalita() != core::TModalitaRecord::Consultazione; }

    // Binds the frames to the card's data and the buttons to the commands (once the card has
    // its archive); Scollega lets the data go.
    void Collega();
    void Scollega();

    // --- commands -----------------------------------------------------------------------------
    void ButtonNuovoClick();
    void ButtonNuovaSedutaClick();
    void ButtonEditClick();
    void ButtonEliminaClick();
    void ButtonCicloCuraClick();
    bool Memorizzazione();
    void ButtonAnnullaClick();
    void SettaggioInterfaccia(core::TModalitaRecord modalita);

    // Reopens the services grid and stands on the row `id` (or, when gone, on the row at the
    // same place).
    void Riapri(const QString& id);
    // The services grid's current row (column -> value); empty when none.
    QVariantMap RigaCorrente() const;
    void MostraCorrente();

private:
    TSchedaGestPres& s_;
    QVariantMap rigaEdit_;
};

} // namespace services
