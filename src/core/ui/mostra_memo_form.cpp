/*
 * Builds a dialog around one read-only memo and a close button. The constructor makes both, and
 * the text is put straight into Memo from outside.
 */
#include "core/ui/mostra_memo_form.h"

#include "core/ui/campo_testo.h"
#include "platform/ui/geometry.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

TMostraMemoForm::TMostraMemoForm(QWidget* parent) : TConGuardia<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("MostraMemoForm"));
    resize(800, 600);

    Memo = new core::TMemoTesto(this);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    Collega(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);

    auto* basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonChiudi);
    basso->addStretch();
    auto* layout = new QVBoxLayout(this);
    // The memo reaches the window's edges; only the button keeps a gap below it.
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(Memo, 1);
    layout->addLayout(basso);
}

void TMostraMemoForm::showEvent(QShowEvent* event)
{
    // QDialog may place itself over its parent in its own handler, so centring has to come after
    // it.
    QDialog::showEvent(event);
    if (!m_centrato) {
        ui::centerOnScreen(this);
        m_centrato = true;
    }
}

} // namespace core
