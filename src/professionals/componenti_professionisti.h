#pragma once

// The save/cancel row of an entry frame, which the professionals' windows share besides core's
// makers.

#include "core/ui/widget_nominati.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace professionals {

// "Memorizza" and "Annulla" of an entry frame, on the left of their row.
inline QHBoxLayout* ComandiMemorizzaAnnulla(QWidget* padre, QPushButton*& memorizza,
                                            QPushButton*& annulla)
{
    memorizza = core::Pulsante(QStringLiteral("&Memorizza"), "ButtonMemorizza", padre);
    annulla = core::Pulsante(QStringLiteral("&Annulla"), "ButtonAnnulla", padre);
    auto* comandi = new QHBoxLayout;
    comandi->addWidget(memorizza);
    comandi->addWidget(annulla);
    comandi->addStretch(1);
    return comandi;
}

} // namespace professionals
