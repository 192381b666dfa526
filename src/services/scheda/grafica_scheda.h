#pragma once

// The dental chart of the services card: the patient's services drawn on every tooth through
// the chart renderer, and a point of the picture mapped back to the tooth under it. The
// drawing and the hit test are the core's (core/ui/mappa_denti.h), shared with the documents'
// chart page.

#include "core/ui/mappa_denti.h"
#include "services/scheda/dati_pannelli.h"

namespace services {

using core::TVoceLegenda;

inline QVector<TVoceLegenda> LegendaGrafica(const QVector<TServizioGrafica>& servizi)
{
    return core::LegendaMappa(servizi);
}

inline void DisegnaGraficaScheda(QImage& immagine, const QVector<TServizioGrafica>& servizi,
                                 const QString& selezionato)
{
    core::DisegnaMappaDenti(immagine, servizi, selezionato);
}

inline QString DenteInPunto(int w, int h, int x, int y)
{
    return core::DenteInPunto(w, h, x, y);
}

// The card's chart picture.
class TImmagineGrafica : public core::TImmagineMappa
{
public:
    explicit TImmagineGrafica(QWidget* parent = nullptr) : core::TImmagineMappa(parent)
    {
        setObjectName(QStringLiteral("Principale_Grafica_Image"));
    }
};

} // namespace services
