#pragma once

// The services card's third page, "Dettaglio rate": the current patient's instalments in
// their grid, the view and entry frames on one record page (the view and edit cycle of G_RATE
// through TDatiRate's engine), and the page's commands. The card owns the instalments query
// and the patient; the page its widgets, its mode and its commands.

#include "core/grid/colonne_predefinite.h"
#include "core/windows/motore_record.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class QLineEdit;
class QStackedWidget;
class QWidget;

namespace core {
class TPaginaRecord;
class TQorGrid;
} // namespace core

namespace services {

class TDatiRate;
class TSchedaGestPres;
class TFrameGestPresRateEdit1;
class TFrameGestPresRateEdit2;

// The instalments' columns, as the card's bottom grid and the page's grid show them.
core::TAspettoPredefinito AspettoRate();

class TPaginaRate : public QObject
{
    Q_OBJECT

public:
    // Builds the page's widgets in `pagina`: the patient's header, the record page, the grid.
    TPaginaRate(TSchedaGestPres& scheda, QWidget* pagina);
    ~TPaginaRate() override;

    core::TPaginaRecord* Pagina;
    QWidget* Panel_1;
    QLineEdit *EditCodice, *EditCognome, *EditNome;
    QStackedWidget* Notebook; // 0 "Consultazione", 1 "Inserimento"
    TFrameGestPresRateEdit1* FrameEdit1;
    TFrameGestPresRateEdit2* FrameEdit2;
    core::TQorGrid* Grid;
    // The G_RATE row being inserted, edited, deleted or renumbered.
    QString IDRataCorrente;

    core::TModalitaRecord Modalita() const;
    bool InModifica() const { return Modalita() != core::TModalitaRecord::Consultazione; }
    TDatiRate* Dati() const { return dati_.get(); }

    // Bound to the card's instalments query and data (once the card has its archive), and let
    // go.
    void Collega();
    void Scollega();
    // The list's statement of the current patient, and the header with his name.
    void PreparaQuery();
    void Abilita(bool abilita);
    // The instalments list's current row (column -> value); empty when none.
    QVariantMap RigaCorrente() const;
    // Stands the instalments list on the row `id` (or, when gone, at `riga`), reopened first
    // when `riapri`.
    void Riapri(const QString& id, int riga = -1, bool riapri = true);

    // --- commands -----------------------------------------------------------------------------
    void ButtonNuovoClick();
    void ButtonEditClick();
    void ButtonEliminaClick();
    bool Memorizzazione();
    void ButtonAnnullaClick();
    void SettaggioInterfaccia(core::TModalitaRecord modalita);
    void ButtonNRataClick();
    void ButtonEditaParcellaClick();
    void ButtonConsultaParcelleClick();
    void ButtonTornaASchedaClick();

private:
    void AggiornaTestata();
    TSchedaGestPres& s_;
    std::unique_ptr<TDatiRate> dati_;
    QVariantMap rigaEdit_;
};

} // namespace services
