#pragma once

// The user stopping a long print of the print library half-way: "Annulla" on its progress
// window clicked as a user clicks it (through the window, so that a window that input cannot
// reach over a modal one is not reached here either), at the first step past half. `alClic`
// runs just before the click: the caller readies its answer to the question that follows.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace test {

class FermataAMeta : public QObject
{
public:
    explicit FermataAMeta(std::function<void()> alClic) : alClic_(std::move(alClic))
    {
        qApp->installEventFilter(this);
    }
    ~FermataAMeta() override { qApp->removeEventFilter(this); }

    // Whether the click was made; whether the progress window ever showed.
    bool cliccato = false;
    bool avanzamento = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || o->objectName() != QLatin1String("AvanzamentoWumo"))
            return false;
        auto* finestra = static_cast<QWidget*>(o);
        auto* barra = finestra->findChild<QProgressBar*>(QStringLiteral("BarraProgresso"));
        auto* annulla = finestra->findChild<QAbstractButton*>(QStringLiteral("ButtonAnnulla"));
        avanzamento = true;
        if (!barra || !annulla || barra_)
            return false;
        barra_ = barra;
        connect(barra, &QProgressBar::valueChanged, this,
                [this, annulla = QPointer(annulla)](int valore) {
                    if (cliccato || valore <= 50 || !annulla)
                        return;
                    cliccato = true;
                    alClic_();
                    // Delivered by the step's own pump, as the user's click would be.
                    QMetaObject::invokeMethod(
                        this,
                        [annulla] {
                            if (!annulla)
                                return;
                            QWidget* w = annulla->window();
                            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                                              annulla->mapTo(w, annulla->rect().center()));
                        },
                        Qt::QueuedConnection);
                });
        return false;
    }

private:
    std::function<void()> alClic_;
    QPointer<QProgressBar> barra_;
};

} // namespace test
