#pragma once

#include "core/windows/finestra_modulo.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
class TQorGrid;
}

namespace services {

// The services card: the patient list with its search and, for each patient, the services,
// instalments and fee notes (built up by the services module).
class TGestPresForm : public core::TFinestraModulo
{
    Q_OBJECT

public:
    TGestPresForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);
    ~TGestPresForm() override;

    bool ModalitaCliente = false;
    // Modes of the services panel and of the instalments page: 0 browse, 1 insert, 2 edit.
    int ModoEseguito = 0;
    int ModoRate = 0;

    QLineEdit* Principale_Clienti_EditRicerca;
    QPushButton* Principale_Clienti_ButtonRicerca;
    core::TQorGrid* Principale_Clienti_Grid;
    QTimer* Principale_Clienti_RicercaTimer;
    QFrame* Principale_PanelAgenda;
    QPushButton* Principale_ButtonAgenda;
    QLabel* Principale_Eseguito_Label;
    QPushButton* Principale_ButtonChiudi;
    QRadioButton* Principale_Clienti_RadioImage;
    QRadioButton* Principale_Clienti_RadioQR;
    QAction* Principale_Clienti_ManutenzioneRichiami; // "Manutenzione richiami"
    QAction* Principale_Eseguito_NuovoRichiamo;       // "Nuovo richiamo"

    // The patient list's situation code within the module (its look, order and search
    // dialog are kept under it).
    static constexpr int kSituazioneGrigliaClienti = 2;

    // Reopens the patient list (search text applied) and stands on the same patient.
    void CaricaClienti();
    // Makes current the patient whose CODICE equals `codice`, reading the list as far as that
    // row; the list stays where it is when none does.
    bool PosizionaCliente(const QString& codice);
    QString CodiceClienteCorrente() const;
    // The colour of the panel behind the "Agenda" button (a Windows colour value).
    void ColoraPanelAgenda(int coloreWindows);

protected:
    bool PuoChiudere() override;
    void keyPressEvent(QKeyEvent* e) override;
    void AllaChiusura() override;

private:
    // Closes the list (keeping its look) and gives the data module's query back without the
    // window's handlers.
    void ScollegaClienti();
    bool ricercaGriglia_ = false;
};

} // namespace services
