#pragma once

#include "core/ui/widget_nominati.h"

// The small widget makers the professionals' windows share: a named button, a flat caption
// that takes no focus, a named field, and the save/cancel row of an entry frame.

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace professionals {

inline QPushButton* Pulsante(QWidget* padre, const QString& testo, const char* nome)
{
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(QLatin1String(nome));
    return b;
}

// A caption shown as a flat button (a click on it usually gives its field the focus).
inline QPushButton* Didascalia(QWidget* padre, const QString& testo, const char* nome)
{
    auto* b = core::Pulsante(testo, nome, padre);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

inline QLineEdit* Campo(QWidget* padre, const char* nome, bool solaLettura)
{
    auto* e = new QLineEdit(padre);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(solaLettura);
    return e;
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
