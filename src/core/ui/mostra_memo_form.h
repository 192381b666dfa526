#pragma once

#include "core/errori/guardia.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace core {

// A read-only text viewer: the caller fills `Memo` and shows the window.
class TMostraMemoForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TMostraMemoForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* ButtonChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centrato = false;
};

} // namespace core
