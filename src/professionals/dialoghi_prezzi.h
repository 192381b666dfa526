#pragma once

// The price list's two dialogs: the price calculator (TCalcPrProForm) and the picker of a
// group of standard services (TRipGrPrForm).

#include "core/errori/guardia.h"
#include "professionals/prezzi_professionisti.h"

#include <QDialog>
#include <QSet>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace professionals {

class TCalcPrProForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    TCalcPrProForm(QWidget* owner, double prezzo, double percentuale);
    // "&Calcola": what is given derives what is missing; false (after the warning) when the
    // percentage leaves nothing to derive from.
    bool ButtonCalcolaClick();
    // "Ok": the fields checked, the calculation run; the dialog then closes with OK.
    void ButtonOkClick();

    double Prezzo = 0;
    double Percentuale = 0;
    QLineEdit *EditPrezzo, *EditNetto, *EditPercentuale;
    QPushButton *ButtonCalcola, *ButtonOk, *ButtonCancel;
};

class TRipGrPrForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    TRipGrPrForm(QWidget* owner, const QString& didascalia, const QList<TPrestazioneStd>& righe);
    void Inverti(int riga);
    void SelezionaTutto();
    void DeselezionaTutto();
    void ButtonRiportaClick();

    const QList<TPrestazioneStd>& Righe() const { return righe_; }
    QSet<QString> Selezionate;
    QTableWidget* GridPrestStd;
    QPushButton *ButtonSelezTutto, *ButtonDeselezTutto, *ButtonRiporta, *ButtonChiudi;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void Colora();
    QList<TPrestazioneStd> righe_;
};

} // namespace professionals
