#pragma once

// TRClassFTForm: "Ricerca classificazione", the pick list of one classification table
// (CLASSFT1..3). The search runs 400 ms after the last key; "&Ritorna" (or Enter) closes with
// Ok only on a row, "&Chiudi" with Cancel.

#include "core/errori/guardia.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;

namespace core {
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace documents {

class TDatiDocumenti;

class TRClassFTForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    // `n` is the table's number, 1 to 3.
    TRClassFTForm(QWidget* owner, TDatiDocumenti* dati, int n);
    ~TRClassFTForm() override;

    // CODICE of the current row (empty when none).
    QString CodiceScelto() const;
    void TimerRicercaTimer();
    void ButtonRitornaClick();

    QLineEdit* EditRicerca;
    core::TQorGrid* GridClass;
    core::TDataSetQuery* QueryClass = nullptr;
    QPushButton *ButtonRitorna, *ButtonChiudi;
    QTimer* TimerRicerca;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int n_;
};

} // namespace documents
