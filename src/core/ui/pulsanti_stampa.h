#pragma once

// The buttons every print window shows, and the form of a print window with options. A print
// window holds them as a base of its own, so that they are its members under their names.

class QBoxLayout;
class QPushButton;
class QWidget;

namespace core {

class TPulsantiStampa
{
public:
    QPushButton *ButtonAnteprima = nullptr, *ButtonStampa = nullptr,
                *ButtonStampaMultiOpz = nullptr, *ButtonEdita = nullptr,
                *ButtonMailConPdf = nullptr, *ButtonChiudi = nullptr;

protected:
    // Makes the six buttons as children of `padre`, each named as its member, and adds them
    // to `fila` in that order. The window connects them.
    void CreaPulsantiStampa(QWidget* padre, QBoxLayout* fila);
    // Lays out a print window with options: `opzioni` at the left above free space, the
    // buttons in a column at the right above free space.
    void DisponiFinestraStampa(QWidget* finestra, QWidget* opzioni);
};

} // namespace core
