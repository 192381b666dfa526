#pragma once

#include "core/windows/finestra_modulo.h"
#include "services/studi/dati_studi_settore.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace core {
class TEditData;
class TStQorStampa;
} // namespace core

namespace services {

// The print job of the list: the dates as typed, one header, a line per fee note and group
// (kind 0) and a separator (kind 1) before every fee note after the first. `avanzamento` is
// told each row (1-based) as it is added.
void CompilaStampaDettagliSettore(core::TStQorStampa& s, const QString& dataInizio,
                                  const QString& dataFine,
                                  const QVector<TRigaDettaglioSettore>& righe,
                                  const std::function<void(int k)>& avanzamento = {});

// The sector-study statistics (situation 20): the fee notes of one accounting line and period
// spread over the sector groups of the services they paid, the list of the result and its
// print, and the reset of the result.
class TStudiSetForm : public core::TFinestraModulo
{
    Q_OBJECT

public:
    TStudiSetForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);

    QToolButton* ButtonDataIniziale;
    core::TEditData* EditDataIniziale;
    QToolButton* ButtonDataFinale;
    core::TEditData* EditDataFinale;
    QToolButton* ButtonLinea;
    QComboBox* ComboLinea;
    QToolButton* ButtonTolleranza;
    QLineEdit* EditTolleranza;
    QToolButton* ButtonHelpTolleranza;
    QToolButton* ButtonRiversaFatture;
    QToolButton* ButtonElencaFatt;
    QCheckBox* CheckEditaReport;
    QToolButton* ButtonAzzera;
    QToolButton* ButtonChiudi;
    QFrame* PanelElab;
    QLabel* LabelElab;
    QProgressBar* ProgressElab;

    void ButtonRiversaFattureClick();
    void ButtonElencaFattClick();
    void ButtonAzzeraClick();
    void ButtonHelpTolleranzaClick();
    // A typed point becomes the decimal comma.
    void EditTolleranzaKeyPress();

    // Runs on the print job right before it is handed to the print library.
    std::function<void(core::TStQorStampa&)> PrimaDiStampare;

private:
    void Costruisci();
    void RiempiLinee();
    // The period and line typed, checked in the order the commands check them; false when
    // a warning was shown.
    bool LeggiPeriodo(TPeriodoStudi& periodo, bool conTolleranza);
    void MostraPannello(const QString& testo);
    void NascondiPannello();
};

} // namespace services
