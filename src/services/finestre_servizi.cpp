/*
 * Builds two windows that hold only a centred notice saying that the function is not available
 * yet.
 */
#include "services/finestre_servizi.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

void Contenuto(QWidget* w)
{
    auto* l = new QVBoxLayout(w);
    auto* testo =
        new QLabel(QStringLiteral("Funzione non ancora disponibile in questa versione."), w);
    testo->setAlignment(Qt::AlignCenter);
    l->addWidget(testo);
}

} // namespace

TStudiSetForm::TStudiSetForm(QWidget* owner, TCellaDataModule* c) : TFinestraModulo(owner, c, 20)
{
    setWindowTitle(Didascalia(QStringLiteral("Studi settore")));
    Contenuto(this);
    resize(900, 600);
    // Called last, as the base class asks of its windows, so that the saved position is restored
    // after the default size has been set.
    Inizializzazione();
}

TAnalisiImpagatoForm::TAnalisiImpagatoForm(QWidget* owner, TCellaDataModule* c)
    : TFinestraModulo(owner, c, 22)
{
    setWindowTitle(Didascalia(QStringLiteral("Analisi impagato")));
    Contenuto(this);
    resize(900, 600);
    Inizializzazione();
}

} // namespace services
