// What the guard check must refuse besides: a class whose handlers Qt calls without the guard,
// an event of its own or of the system's, a timer's or a posted event's in a class not on the
// guard, or a widget class that takes its events itself. Each marked line is one.

#include "core/errori/guardia.h"

#include <QAbstractNativeEventFilter>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBrowser>

class Aiutante : public QObject
{
protected:
    bool event(QEvent* e) override { return QObject::event(e); } // refused: its own event()
    void timerEvent(QTimerEvent*) override {}                    // refused: a plain timer
};

class Orologio : public QObject
{
protected:
    void customEvent(QEvent*) override; // refused: declared
};

void Orologio::customEvent(QEvent*) {} // refused: defined apart

class FiltroNativo : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override; // refused: native
};

class Scorrimento : public QScrollArea // refused: a scroll area
{
};

class Divisore : public QSplitter // refused: a splitter
{
};

class Guida : public QTextBrowser // refused: named like no other
{
};

class Cronometro : public core::TConGuardia<QObject>
{
protected:
    void timerEvent(QTimerEvent*) override {} // allowed: its event() runs inside the guard
};

class CronometroDerivato : public Cronometro
{
protected:
    void timerEvent(QTimerEvent*) override; // allowed: on the guard through its base
};

void CronometroDerivato::timerEvent(QTimerEvent*) {} // allowed
