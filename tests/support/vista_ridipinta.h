#pragma once

// What a view was asked to paint again. A picture of the screen cannot tell a stale highlight
// (grabbing it paints every row anew); the paint events a widget receives after a change can.

#include "support/pilota_dialoghi.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <QWidget>

namespace test {

// The region `w` was asked to paint since it was made or last cleared.
class VistaRidipinta : public QObject
{
public:
    explicit VistaRidipinta(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~VistaRidipinta() override
    {
        if (w_)
            w_->removeEventFilter(this);
    }
    void Azzera() { dipinta_ = {}; }
    // Whether the whole of `r` that can be seen (a parent may hide part of the widget, which
    // is then never painted) was painted.
    bool Dipinta(const QRect& r) const
    {
        return w_ && ((QRegion(r) & w_->visibleRegion()) - dipinta_).isEmpty();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == w_ && e->type() == QEvent::Paint)
            dipinta_ += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QPointer<QWidget> w_;
    QRegion dipinta_;
};

// What is wrong with the view `v` after its current cell moved from `prima`, `pittura` watching
// its viewport since before the move: the current cell out of the viewport, a highlight on a
// row other than the current one or none on it, the rows left and reached not painted again.
// Empty when nothing is.
inline QString DifettiDellaVista(QAbstractItemView& v, const VistaRidipinta& pittura,
                                 const QModelIndex& prima)
{
    const QModelIndex c = v.currentIndex();
    if (!c.isValid())
        return QStringLiteral("nessuna cella corrente");
    QStringList d;
    const QRect vista = v.viewport()->rect();
    const QRect cella = v.visualRect(c);
    if (cella.top() < 0 || cella.bottom() > vista.bottom() || !cella.intersects(vista))
        d << QStringLiteral("la riga %1 è fuori vista").arg(c.row() + 1);
    QList<int> righe;
    for (const QModelIndex& i : v.selectionModel()->selectedIndexes())
        if (!righe.contains(i.row()))
            righe << i.row();
    if (righe != QList<int>{c.row()} || !v.selectionModel()->isSelected(c)) {
        QStringList evidenziate;
        for (int n : righe)
            evidenziate << QString::number(n + 1);
        d << QStringLiteral("evidenziate le righe %1 con la riga %2 corrente")
                 .arg(evidenziate.join(QLatin1Char(',')))
                 .arg(c.row() + 1);
    }
    // The view hears of a move: the rows it highlights are painted again.
    if (prima == c)
        return d.join(QStringLiteral("; "));
    const QRect vecchia = prima.isValid() ? v.visualRect(prima) & vista : QRect();
    const bool ridipinta = PilotaDialoghi::Attendi(
        [&] {
            return pittura.Dipinta(cella & vista) &&
                   (vecchia.isEmpty() || pittura.Dipinta(vecchia));
        },
        3000);
    if (!ridipinta)
        d << QStringLiteral("la vista non ridipinge le righe %1 e %2")
                 .arg(prima.row() + 1)
                 .arg(c.row() + 1);
    return d.join(QStringLiteral("; "));
}

} // namespace test
