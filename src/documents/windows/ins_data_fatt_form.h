#pragma once

#include "core/errori/guardia.h"

#include <QDate>
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace core {
class TEditData;
}

namespace documents {

// "Inserimento data fattura": the date of a new document, which may not be earlier than the
// last document of its series. OK closes (Accepted) only on a valid date not earlier than the
// one shown; otherwise it warns "Impostare una data valida" and stays open. Cancel closes
// (Rejected). The caller reads EditDataFattura ("dd/MM/yyyy") after OK.
class TInsDataFattForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // Shows `ultimaData` ("dd/MM/yyyy") and proposes today, or that date when today is
    // earlier. A text that is no date sets no lower limit.
    static std::unique_ptr<TInsDataFattForm> CreaConUltimaData(QWidget* owner,
                                                               const QString& ultimaData);

    QLabel* LabelUltimaDataFattura;
    core::TEditData* EditDataFattura;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // What OK does.
    void OKBtnClick();

private:
    explicit TInsDataFattForm(QWidget* owner);

    QDate ultima_;
};

} // namespace documents
