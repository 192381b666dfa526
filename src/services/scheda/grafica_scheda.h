#pragma once

// The dental chart of the services card: the patient's services drawn on every tooth through
// the chart renderer, and a point of the picture mapped back to the tooth under it.

#include "services/scheda/dati_pannelli.h"

#include "core/errori/guardia.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QVector>

namespace services {

// One row of the chart's legend: the quantity of a service code on a tooth.
struct TVoceLegenda
{
    QString Dente;
    QString Prest;
    int q = 0;
};

// The legend of the services: one row per tooth and code, the quantities summed (as whole
// numbers), in the order the rows first appear.
QVector<TVoceLegenda> LegendaGrafica(const QVector<TServizioGrafica>& servizi);

// The chart of `servizi` on `immagine` (its size): every tooth's outline, `selezionato` drawn
// as selected, then each service's symbols (red still to do, aqua performed; a bridge from
// its tooth to the one its name begins with, "+15", when both are on the same arch). A service
// whose tooth is not a single tooth, that has no standard service, or whose drawing fails is
// left out without a word.
void DisegnaGraficaScheda(QImage& immagine, const QVector<TServizioGrafica>& servizi,
                          const QString& selezionato);

// The tooth under the point (x, y) of a chart of w x h pixels: "36", or empty between teeth.
// Positions 7 and 8 of the deciduous quadrants give codes such as "57", which name no tooth.
QString DenteInPunto(int w, int h, int x, int y);

// The chart's picture: tells where the mouse was pressed, and the clicks.
class TImmagineGrafica : public core::TConGuardia<QLabel>
{
    Q_OBJECT

public:
    explicit TImmagineGrafica(QWidget* parent = nullptr);

signals:
    void premuto(int x, int y);
    void cliccato();
    void doppioClick();
    void ridimensionato();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

} // namespace services
