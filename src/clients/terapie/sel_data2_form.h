#pragma once

// TSelData2Form: the date-range dialog of the therapy plans ("Seleziona range date"). The
// caller sets both dates, shows it modally and reads them after OK; the order of the two is
// not checked.

#include "core/errori/guardia.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace clients {

class TSelData2Form : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TSelData2Form(QWidget* owner = nullptr);

    QDateEdit *EditGiornoInizio, *EditGiornoFine;
    QPushButton *ButtonDataInizio, *ButtonDataFine, *ButtonPiu1, *ButtonOk, *ButtonCancel;
};

} // namespace clients
