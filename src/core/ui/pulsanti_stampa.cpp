/*
 * Creates the shared buttons of print windows and, on request, the two-column layout around them.
 * DisponiFinestraStampa calls CreaPulsantiStampa itself, so a window uses one or the other, and
 * connects the buttons only afterwards.
 */
#include "core/ui/pulsanti_stampa.h"

#include "core/ui/widget_nominati.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace core {

void TPulsantiStampa::CreaPulsantiStampa(QWidget* padre, QBoxLayout* fila)
{
    const auto pulsante = [&](const char* nome, const QString& testo) {
        auto* b = Pulsante(testo, QLatin1String(nome), padre, Invio::DelDialogo);
        fila->addWidget(b);
        return b;
    };
    ButtonAnteprima = pulsante("ButtonAnteprima", QStringLiteral("&Anteprima"));
    ButtonStampa = pulsante("ButtonStampa", QStringLiteral("&Stampa"));
    ButtonStampaMultiOpz = pulsante("ButtonStampaMultiOpz", QStringLiteral("Stampa &Multiop."));
    ButtonEdita = pulsante("ButtonEdita", QStringLiteral("&Edita Report"));
    ButtonMailConPdf = pulsante("ButtonMailConPdf", QStringLiteral("Mail Con &PDF"));
    ButtonChiudi = pulsante("ButtonChiudi", QStringLiteral("Ch&iudi"));
}

void TPulsantiStampa::DisponiFinestraStampa(QWidget* finestra, QWidget* opzioni)
{
    auto* destra = new QVBoxLayout;
    CreaPulsantiStampa(finestra, destra);
    destra->addStretch(1);
    // This installs the layout on the window, which must not have one already.
    auto* l = new QHBoxLayout(finestra);
    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(opzioni);
    sinistra->addStretch(1);
    l->addLayout(sinistra, 1);
    l->addLayout(destra);
}

} // namespace core
