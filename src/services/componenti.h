#pragma once

// How the services windows make their documented components: each carries its documented
// name as its object name.

#include "core/text/date_utente.h"
#include "core/ui/widget_nominati.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace services {

template <typename T> T* Componente(QWidget* padre, const char* nome)
{
    auto* w = new T(padre);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A flat button with its caption only, as the windows' speed buttons look. A speed button
// never takes the keyboard, neither from Tab nor from a click: a window opens on its first
// field, Tab walks the fields only, and a click on a field's button gives that field the focus
// (the window connects the click); its access key still presses it.
inline QToolButton* PulsanteRapido(QWidget* padre, const char* nome, const QString& testo,
                                   int larghezzaMinima = 110)
{
    auto* b = core::SenzaFuoco(Componente<QToolButton>(padre, nome));
    b->setText(testo);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(larghezzaMinima);
    return b;
}

// The grid of a record frame's fields: its caption at (r, c), the field at (r, c + 1).
inline QGridLayout* GrigliaCampi()
{
    auto* g = new QGridLayout;
    g->setContentsMargins(2, 2, 2, 2);
    g->setVerticalSpacing(2);
    return g;
}

// A field after its caption (a label or a button), the field spanning `span` columns.
inline void Coppia(QGridLayout* g, QWidget* didascalia, QWidget* campo, int r, int c, int span = 1)
{
    g->addWidget(didascalia, r, c);
    g->addWidget(campo, r, c + 1, 1, span);
}

// A field after a label of frame `f` reading `testo`; the label.
inline QLabel* Etichetta(QWidget* f, QGridLayout* g, const QString& testo, QWidget* campo, int r,
                         int c, int span = 1)
{
    auto* l = new QLabel(testo, f);
    Coppia(g, l, campo, r, c, span);
    return l;
}

// A frame's commands, one under the other from the top.
inline QVBoxLayout* ColonnaComandi(std::initializer_list<QPushButton*> comandi)
{
    auto* colonna = new QVBoxLayout;
    for (QPushButton* b : comandi)
        colonna->addWidget(b);
    colonna->addStretch();
    return colonna;
}

// A stored date as the date fields show it.
inline QString TestoDataCampo(const QVariant& v)
{
    return v.isNull() ? QString() : core::TestoData(v.toDate());
}

// A typed text as it is stored: blanks only are no value.
inline QVariant TestoONull(const QString& s)
{
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s);
}

} // namespace services
