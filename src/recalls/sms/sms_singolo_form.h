#pragma once

// TSMSSingoloForm "Invio SMS": one SMS to one number through the gateway, recorded in
// LOGSMSINVIATI as "SMSSINGOLO". The client register opens it modally on the number it chose,
// shown as written; "&Invia" refuses a number that is not a mobile (NumeroCellulareSMS) before
// anything leaves.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace recalls {

constexpr int kLimiteSMS = 160;

// The length of a text as the SMS counts it: a line break is two characters.
int LunghezzaSMS(const QString& testo);

class TSMSSingoloForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    // The initial text from the setting "SingoloSMS".
    static TSMSSingoloForm* CreaConModello(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore,
                                           const QString& numero);
    static TSMSSingoloForm* CreaConTesto(QWidget* owner,
                                         const core::TUsoDataModuleKestrumF* prestatore,
                                         const QString& numero, const QString& testo);

    void ButtonInviaClick();
    void AggiornaContatore();

    QPushButton *ButtonNumero, *ButtonTesto, *ButtonInvia, *ButtonChiudi;
    QLineEdit* EditNumero;
    QPlainTextEdit* MemoTesto;
    QLabel* LabelContatore;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    TSMSSingoloForm(QWidget* owner, std::unique_ptr<core::TUsoDataModuleKestrumF> uso,
                    const QString& numero, const QString& testo);
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
};

} // namespace recalls
