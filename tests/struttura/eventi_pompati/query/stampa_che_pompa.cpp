// Every way of pumping events outside the step; the lines the check must name say so.
#include <QApplication>
#include <QEventLoop>

void Stampa(QWidget* avanzamento)
{
    QCoreApplication::processEvents();                              // named
    qApp->processEvents(QEventLoop::ExcludeUserInputEvents, 50);    // named
    QApplication::processEvents();                                  // named
    ui::deliverPendingEvents(true);                                 // named
    QEventLoop ciclo;                                               // named
    auto* altro = new QEventLoop(avanzamento);                      // named
    auto tutto = std::make_unique<QEventLoop>();                    // named
    auto condiviso = std::make_shared<QEventLoop>(avanzamento);     // named
    QCoreApplication::sendPostedEvents();                           // named
    QCoreApplication::sendPostedEvents(avanzamento, QEvent::Timer); // named
    // QCoreApplication::processEvents(); a comment names nothing
    core::PompaEventi(avanzamento);                    // the step: fine
    ciclo.exec(QEventLoop::ExcludeUserInputEvents);    // the flags name no new loop: fine
    std::unique_ptr<QEventLoop> vuoto;                 // no loop made: fine
    QCoreApplication::removePostedEvents(avanzamento); // drops them, runs none: fine
}

class CicloMio : public QEventLoop // named
{
};
