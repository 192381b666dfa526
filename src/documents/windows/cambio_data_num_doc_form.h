#pragma once

// TCambioDataNumDocForm: "Cambio data e numero documento", the only way the header's date and
// number change. Ok needs a date and a number; the owner's ControlloChiusura may keep it open
// (a date and number another document of the series already has).

#include "core/errori/guardia.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace core {
class TEditData;
}

namespace documents {

class TCambioDataNumDocForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TCambioDataNumDocForm(QWidget* owner);

    void CaricaIcona();
    void ButtonOkClick();

    core::TEditData* EditDataDoc;
    QLineEdit* EditNumeroDoc;
    QPushButton *ButtonDataDoc, *ButtonNumeroDoc, *ButtonOk, *ButtonCancel;
    // Run when the dialog is about to close with Ok: false keeps it open.
    std::function<bool()> ControlloChiusura;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

} // namespace documents
