/*
 * Draws a dental chart on a picture and turns a point of it back into a tooth. Drawing takes two
 * passes through one TDisDentiForm: first the plain outlines with the selection, then each
 * service's symbols over them. DenteInPunto does not look at the picture: it computes tooth places
 * from the chart's size alone, so its fractions must agree with what the renderer draws.
 * TImmagineMappa only reports mouse and size events as signals; drawing and finding the tooth are
 * left to its user.
 */
#include "core/ui/mappa_denti.h"

#include "core/datasets/data_set.h"
#include "core/ui/dis_denti_form.h"
#include "platform/ui/colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <exception>

namespace core {

namespace {

// Half-way values go to the even neighbour, as the chart's sizes always have.
int Arrotonda(double v)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QVector<TVoceLegenda> LegendaMappa(const QVector<TServizioMappa>& servizi)
{
    QVector<TVoceLegenda> legenda;
    for (const TServizioMappa& s : servizi) {
        // Each quantity loses its fraction before the sum: two services of 1.5 on the same tooth
        // and code give 2, not 3.
        const int q = static_cast<int>(s.Quantita);
        auto it = std::find_if(legenda.begin(), legenda.end(), [&](const TVoceLegenda& v) {
            return v.Dente == s.Dente && v.Prest == s.Codice;
        });
        if (it != legenda.end())
            it->q += q;
        else
            legenda << TVoceLegenda{s.Dente, s.Codice, q};
    }
    return legenda;
}

void DisegnaMappaDenti(QImage& immagine, const QVector<TServizioMappa>& servizi,
                       const QString& selezionato)
{
    immagine.fill(QPalette().color(QPalette::Button));
    const double w = immagine.width(), h = immagine.height();
    if (w < 1 || h < 1)
        return;
    // The legend the renderer is given; drawn only on paper, never on the card's picture.
    core::TDataSetMemoria legenda;
    db::MemTable& t = legenda.Tabella();
    t.addColumn(QStringLiteral("Dente"), db::MemTable::Type::String, 4);
    t.addColumn(QStringLiteral("Prest"), db::MemTable::Type::String, 5);
    t.addColumn(QStringLiteral("q"), db::MemTable::Type::Integer);
    t.open();
    legenda.Apri();

    TDisDentiForm r(nullptr, &immagine, 0);
    // Symbol lengths follow the height and widths the width: a picture of 800 x 400 gives 72 by 44
    // for quadrants 1 to 4 and 60 by 38 for the others.
    const int l1 = Arrotonda(0.18 * h), d1 = Arrotonda(0.055 * w);
    const int l2 = Arrotonda(0.15 * h), d2 = Arrotonda(0.047 * w);
    const QColor rosso = ui::colorFromWindows(255);
    auto disegna = [&](const QString& voce, const QString& codici, const QColor& colore, int l,
                       int d) {
        try {
            r.DisegnaDenti(voce, codici, colore, l, d, 2, false, true, &legenda);
        } catch (const std::exception&) {
            // A tooth that cannot be drawn stays out of the chart.
        }
    };
    // The code is quadrant then position, so q = 3 and p = 6 give "36". Quadrants 5 to 8 stop at
    // position 6 and take the smaller sizes.
    for (int q = 1; q <= 8; ++q)
        for (int p = 1; p <= (q <= 4 ? 8 : 6); ++p) {
            const QString dente = QString::number(q * 10 + p);
            disegna(dente, dente == selezionato ? QStringLiteral("SE") : QString(), rosso,
                    q <= 4 ? l1 : l2, q <= 4 ? d1 : d2);
        }

    // The outlines above are drawn with the legend still empty; the symbols below get it filled.
    for (const TVoceLegenda& v : LegendaMappa(servizi)) {
        t.append();
        t.setValue(0, v.Dente);
        t.setValue(1, v.Prest);
        t.setValue(2, v.q);
    }
    legenda.Aggiornato();

    for (const TServizioMappa& s : servizi) {
        if (!s.Simbolo)
            continue;
        const QColor colore = s.Eseguito ? ui::colorFromWindows(0xFFFF00) : rosso;
        QString codici = *s.Simbolo;
        const QString dente = TDisDentiForm::DecodificaDenteStandard(s.Dente);
        // The selection joins the service's own symbols, "PF" becoming "PF,SE", so that this
        // second drawing of the tooth still marks it.
        if (!dente.isEmpty() && dente == selezionato)
            codici = codici.isEmpty() ? QStringLiteral("SE") : codici + QStringLiteral(",SE");
        bool intero = false;
        // Only the success flag matters here. An empty or non-numeric code is not drawn, though
        // its quantity is already in the legend.
        dente.toInt(&intero);
        if (!intero)
            continue;
        QString voce = dente;
        const QString simbolo = s.Simbolo->trimmed().toUpper();
        // The whole symbol must be PF or PM; a list holding one of them does not count. On tooth
        // 12 a name starting "+15" gives the entry "12+15" when both are on one arch, otherwise
        // just "12".
        if (simbolo == QStringLiteral("PF") || simbolo == QStringLiteral("PM")) {
            const QString inizio = s.Nome.left(3);
            if (inizio.startsWith(QLatin1Char('+')) &&
                TDisDentiForm::DentiSuStessaArcata(inizio.mid(1, 2), dente.left(1)))
                voce = dente + inizio;
        }
        const bool deciduo = voce.left(1).toInt() > 4;
        disegna(voce, codici, colore, deciduo ? l2 : l1, deciduo ? d2 : d1);
    }
}

QString DenteInPunto(int w, int h, int x, int y)
{
    QString dente;
    const double W = w, H = h;
    const double s = 0.42 * W / 6.9;
    for (int q = 1; q <= 8; ++q)
        for (int p = 1; p <= 8; ++p) {
            const double t = q <= 4 ? Arrotonda(H / 5) : Arrotonda(H / 6.2);
            const double e = q <= 4 ? Arrotonda(W / 18) : Arrotonda(W / 20);
            double g = 0;
            if (q == 1 || q == 2)
                g = 0.45 * H - t;
            else if (q == 3 || q == 4)
                g = 0.55 * H;
            else if (q == 5 || q == 6)
                g = 0.05 * H;
            else
                g = 0.95 * H - t;
            double m = (q == 2 || q == 3 || q == 6 || q == 7) ? 0.54 * W + (p - 1) * s
                                                              : 0.46 * W - (p - 1) * s;
            // Shifts the centre left by 2% of itself, in whole pixels. With w = 690 tooth 11
            // starts at 317.4, loses 6 and gives 311.4.
            m -= std::trunc(m * 2 / 100);
            const double r = e / 2;
            const double x0 = m + r / 2;
            const bool superiore = q == 1 || q == 2 || q == 5 || q == 6;
            const double y0 = superiore ? g + t - r : g + r;
            // The sensitive area is a square of side e, at the bottom of an upper tooth's band and
            // at the top of a lower one's. For 690 x 500 tooth 11 answers from x 301.9 to 339.9
            // and y 187 to 225. The loops go on after a hit, so where squares overlap the later
            // quadrant wins.
            if (x0 - r <= x && x <= x0 + r && y0 - r <= y && y <= y0 + r)
                dente = QString::number(q) + QString::number(p);
        }
    return dente;
}

TImmagineMappa::TImmagineMappa(QWidget* parent) : TConGuardia<QLabel>(parent)
{
    // A label otherwise asks for at least its pixmap's size, and the chart could then grow with
    // its window but not shrink.
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TImmagineMappa::mousePressEvent(QMouseEvent* e)
{
    emit premuto(qRound(e->position().x()), qRound(e->position().y()));
    QLabel::mousePressEvent(e);
}

void TImmagineMappa::mouseReleaseEvent(QMouseEvent* e)
{
    // A press dragged outside before release is no click. Other buttons give premuto but not
    // cliccato.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit cliccato();
    QLabel::mouseReleaseEvent(e);
}

void TImmagineMappa::mouseDoubleClickEvent(QMouseEvent* e)
{
    emit doppioClick();
    // Qt's default handler treats a double click as a press and calls mousePressEvent, so premuto
    // follows doppioClick.
    QLabel::mouseDoubleClickEvent(e);
}

void TImmagineMappa::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    emit ridimensionato();
}

} // namespace core
