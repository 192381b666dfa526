// What the guard check must refuse: each marked line runs a handler outside the guard.

#include <QDialog>
#include <QPushButton>
#include <QTimer>

class FinestraNuda : public QDialog // refused: a Qt window class
{
public:
    FinestraNuda()
    {
        auto* b = new QPushButton(this);
        connect(b, &QPushButton::clicked, this, &QDialog::accept); // refused
        QObject::connect(b, &QPushButton::pressed, this, [] {});   // refused
        QTimer::singleShot(0, this, [] {});                        // refused
        QMetaObject::invokeMethod(this, [] {});                    // refused
        disconnect(b, nullptr, this, nullptr);                     // allowed
    }
};

class Riquadro2 : public QWidget // refused: a name with a digit too
{
};
