#pragma once

#include "core/errori/guardia.h"

#include <QDate>
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace core {
class TDataModuleVelmo;
}

namespace services {

class TDatiRate;

// "Manutenzione n° riga": repairs the numbers of a patient's instalments. "Assegna" forces the
// number of one instalment (never one another instalment of the patient has on the same
// date); "Regolarizza sequenza numeri riga" numbers all the patient's instalments 1, 2, 3, ...
// in date order, all of them or none. No row lock is held while it is open; each write runs in
// a transaction of its own.
class TManutenzioneNRigaForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // For the instalment `id`, read now.
    static std::unique_ptr<TManutenzioneNRigaForm> CreaConRata(QWidget* owner, const QString& id,
                                                               core::TDataModuleVelmo* dataModule);
    ~TManutenzioneNRigaForm() override;

    QLineEdit* EditNRiga;
    QPushButton *ButtonAssegna, *ButtonRegolarizzaNSeq, *ButtonChiudi;

    void ButtonAssegnaClick();
    void ButtonRegolarizzaNSeqClick();
    void ButtonChiudiClick();

    // The instalment as read when the dialog was made; the number follows "Assegna".
    QString IDRata, NumeroCorrente, Paziente;
    QDate DataRata;

private:
    TManutenzioneNRigaForm(QWidget* owner, core::TDataModuleVelmo* dataModule);
    std::unique_ptr<TDatiRate> dati_;
};

} // namespace services
