#pragma once

// The small widget makers the professionals' windows share besides core's: a flat caption that
// takes no focus, and the save/cancel row of an entry frame.

#include "core/ui/widget_nominati.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace professionals {

// A caption shown as a flat button (a click on it usually gives its field the focus).
inline QPushButton* Didascalia(QWidget* padre, const QString& testo, const char* nome)
{
    auto* b = core::Pulsante(testo, nome, padre);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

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
