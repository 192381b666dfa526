#pragma once

// The dental chart of a set of services, as the services card and the documents' chart page
// show it: every tooth's outline through the chart renderer (TDisDentiForm), the symbols of
// each service on its tooth, and a point of the picture mapped back to the tooth under it.

#include "core/errori/guardia.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QVector>

#include <optional>

namespace core {

// A service as the chart draws it: its tooth, code, name (a bridge's far end is read from the
// name's beginning, "+15"), quantity, whether performed, and the chart symbols of its standard
// service (none when there is no standard service).
struct TServizioMappa
{
    QString Dente;
    QString Codice;
    QString Nome;
    double Quantita = 0;
    bool Eseguito = false;
    std::optional<QString> Simbolo;
};

// One row of the chart's legend: the quantity of a service code on a tooth.
struct TVoceLegenda
{
    QString Dente;
    QString Prest;
    int q = 0;
};

// The legend of the services: one row per tooth and code, the quantities summed (as whole
// numbers), in the order the rows first appear.
QVector<TVoceLegenda> LegendaMappa(const QVector<TServizioMappa>& servizi);

// The chart of `servizi` on `immagine` (its size): every tooth's outline in red, `selezionato`
// drawn as selected, then each service's symbols (red still to do, aqua performed; a bridge
// ("PF", "PM") from its tooth to the one its name begins with, "+15", when both are on the same
// arch). A service whose tooth is not a single tooth, that has no standard service, or whose
// drawing fails is left out without a word.
void DisegnaMappaDenti(QImage& immagine, const QVector<TServizioMappa>& servizi,
                       const QString& selezionato);

// The tooth under the point (x, y) of a chart of w x h pixels: "36", or empty between teeth.
// Positions 7 and 8 of the deciduous quadrants give codes such as "57", which name no tooth.
QString DenteInPunto(int w, int h, int x, int y);

// The chart's picture: tells where the mouse was pressed, the clicks and the resizes.
class TImmagineMappa : public TConGuardia<QLabel>
{
    Q_OBJECT

public:
    explicit TImmagineMappa(QWidget* parent = nullptr);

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

} // namespace core
