#pragma once

#include "core/windows/finestra_modulo.h"

#include <memory>

class QToolButton;

namespace core {
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace services {

// The unpaid-amount analysis (situation 22): the clients whose performed services are worth
// more than what they paid, largest difference first, and their copy into G_ANALISIIMPAGATO
// handed to the query tool.
class TAnalisiImpagatoForm : public core::TFinestraModulo
{
    Q_OBJECT

public:
    TAnalisiImpagatoForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);
    ~TAnalisiImpagatoForm() override;

    core::TQorGrid* GridInt;
    std::unique_ptr<core::TDataSetQuery> QueryInt;
    QToolButton* ButtonElabora;
    QToolButton* ButtonRiversa;
    QToolButton* ButtonChiudi;

    void ButtonElaboraClick();
    void ButtonRiversaClick();

private:
    void Costruisci();
};

} // namespace services
