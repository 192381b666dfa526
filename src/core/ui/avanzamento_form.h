#pragma once

#include "core/errori/guardia.h"

#include <QDialog>

class QProgressBar;

namespace core {

// A bare progress window; whoever runs the job moves `BarraProgresso` (0 to 100).
class TAvanzamentoForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TAvanzamentoForm(QWidget* parent = nullptr);

    QProgressBar* BarraProgresso;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centrato = false;
};

} // namespace core
