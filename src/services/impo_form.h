#pragma once

#include "core/windows/finestra_modulo.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace services {

// The module's settings (situation 17): how fee notes are made from the instalments (the
// accounting line and document type, the instalment-reason mode, the balance invoice's
// options) and the services card's button for the external X-ray program. Every setting is
// common to all users.
class TImpoForm : public core::TFinestraModulo
{
    Q_OBJECT

public:
    TImpoForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);

    QToolButton* ButtonLineaFtBrelonaFB;
    QComboBox* ComboLineaFtBrelonaFB;
    QToolButton* ButtonTipoDocumentoFtBrelonaFB;
    QComboBox* ComboTipoDocumentoFtBrelonaFB;
    QGroupBox* RadioSetMotivoRate;
    QRadioButton* RadioBase;
    QRadioButton* RadioEsteso;
    QCheckBox* CheckRiepilogoAccontiFT;
    QCheckBox* CheckRiepilogoFT;
    QCheckBox* CheckPrezziPrestazFT;
    QCheckBox* CheckDisabilitaControlloTotPrestRate;
    QCheckBox* CheckAbilitaExeRX;
    QToolButton* ButtonTitoloExeRX;
    QLineEdit* EditTitoloExeRX;
    QToolButton* ButtonExeRX;
    QLineEdit* EditExeRX;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    // Fills the type list with the chosen line's document types.
    void ComboLineaFtBrelonaFBSelect();
    void CheckRiepilogoAccontiFTClick();
    void CheckAbilitaExeRXClick();
    void RadioSetMotivoRateClick();
    // Picks the program file.
    void ButtonExeRXClick();
    // Writes the settings and closes; a setting that could not be written is named to the
    // user and the window stays open.
    void ButtonOkClick();
    void ButtonCancelClick();

private:
    void Costruisci();
    void CaricaImpostazioni();
    void RiempiLinee();
    void SegnaValoreMemorizzato(QComboBox* lista, const QString& memorizzato);
    bool Salva();

    // The line and type as stored when the window opened.
    QString lineaMemorizzata_;
    QString tipoMemorizzato_;
};

} // namespace services
