#pragma once

// The small dialogs of the documents window: the VAT type of a personalised new document
// (TPersFattForm) and the question that follows a pre-invoice turned into an invoice
// (TElPreFtForm).

#include "core/errori/guardia.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace documents {

// "Personalizzazione fattura": OK gives the chosen VAT type (0 exempt, 1 single rate, 2 several
// rates), Cancel nothing.
class TPersFattForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TPersFattForm(QWidget* owner);
    int TipoIva() const;
    QRadioButton* Radio[3];
    QPushButton *OKBtn, *CancelBtn;
};

// "Conferma": whether the pre-invoice just turned into an invoice is deleted with its internal
// pre-invoices ("Si, elimina", preselected unless the caller preselects the other).
class TElPreFtForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TElPreFtForm(QWidget* owner);
    QRadioButton *RadioSi, *RadioNo;
    QPushButton* OKBtn;
};

} // namespace documents
