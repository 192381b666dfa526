#include "core/ui/pulsanti_stampa.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace core {

TPulsantiStampa CreaPulsantiStampa(QWidget* padre, QBoxLayout* fila)
{
    const auto pulsante = [&](const char* nome, const QString& testo) {
        auto* b = new QPushButton(testo, padre);
        b->setObjectName(QLatin1String(nome));
        fila->addWidget(b);
        return b;
    };
    TPulsantiStampa p;
    p.Anteprima = pulsante("ButtonAnteprima", QStringLiteral("&Anteprima"));
    p.Stampa = pulsante("ButtonStampa", QStringLiteral("&Stampa"));
    p.StampaMultiOpz = pulsante("ButtonStampaMultiOpz", QStringLiteral("Stampa &Multiop."));
    p.Edita = pulsante("ButtonEdita", QStringLiteral("&Edita Report"));
    p.MailConPdf = pulsante("ButtonMailConPdf", QStringLiteral("Mail Con &PDF"));
    p.Chiudi = pulsante("ButtonChiudi", QStringLiteral("Ch&iudi"));
    return p;
}

TPulsantiStampa DisponiFinestraStampa(QWidget* finestra, QWidget* opzioni)
{
    auto* destra = new QVBoxLayout;
    const TPulsantiStampa p = CreaPulsantiStampa(finestra, destra);
    destra->addStretch(1);
    auto* l = new QHBoxLayout(finestra);
    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(opzioni);
    sinistra->addStretch(1);
    l->addLayout(sinistra, 1);
    l->addLayout(destra);
    return p;
}

} // namespace core
