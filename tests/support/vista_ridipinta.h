#pragma once

// What a view was asked to paint again. A picture of the screen cannot tell a stale highlight
// (grabbing it paints every row anew); the paint events a widget receives after a change can.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRect>
#include <QRegion>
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

} // namespace test
