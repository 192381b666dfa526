/*
 * Builds a fixed-size window, 700 pixels wide and as high as its bar, that holds nothing but the
 * progress bar its user moves. The first showEvent centres it and sets `m_centrato`, so a window
 * hidden and shown again is not centred a second time.
 */
#include "core/ui/avanzamento_form.h"

#include "platform/ui/geometry.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace core {

TAvanzamentoForm::TAvanzamentoForm(QWidget* parent)
    : TConGuardia<QDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Avanzamento"));
    BarraProgresso = new QProgressBar(this);
    BarraProgresso->setRange(0, 100);
    BarraProgresso->setValue(0);
    BarraProgresso->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BarraProgresso);
    setFixedSize(700, BarraProgresso->sizeHint().height());
}

void TAvanzamentoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_centrato) {
        ui::centerOnScreen(this);
        m_centrato = true;
    }
}

} // namespace core
