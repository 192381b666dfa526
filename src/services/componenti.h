#pragma once

// How the services windows make their documented components: each carries its documented
// name as its object name.

#include <QString>
#include <QToolButton>
#include <QWidget>

namespace services {

template <typename T> T* Componente(QWidget* padre, const char* nome)
{
    auto* w = new T(padre);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A flat button with its caption only, as the windows' speed buttons look.
inline QToolButton* PulsanteRapido(QWidget* padre, const char* nome, const QString& testo,
                                   int larghezzaMinima = 110)
{
    auto* b = Componente<QToolButton>(padre, nome);
    b->setText(testo);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(larghezzaMinima);
    return b;
}

} // namespace services
