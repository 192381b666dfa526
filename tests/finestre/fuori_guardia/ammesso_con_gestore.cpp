// A source its allowance names: what it does outside the guard is let through.

#include <QEventLoop>
#include <QTimer>

void Attendi(QTimer& limite)
{
    QEventLoop ciclo;
    QObject::connect(&limite, &QTimer::timeout, &ciclo, &QEventLoop::quit); // allowed: named
    ciclo.exec();
}
