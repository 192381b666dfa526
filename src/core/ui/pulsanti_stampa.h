#pragma once

// The buttons every print window shows, and the form of a print window with options.

class QBoxLayout;
class QPushButton;
class QWidget;

namespace core {

struct TPulsantiStampa
{
    QPushButton* Anteprima = nullptr;
    QPushButton* Stampa = nullptr;
    QPushButton* StampaMultiOpz = nullptr;
    QPushButton* Edita = nullptr;
    QPushButton* MailConPdf = nullptr;
    QPushButton* Chiudi = nullptr;
};

// Makes the six buttons as children of `padre`, under their names ("ButtonAnteprima",
// "ButtonStampa", "ButtonStampaMultiOpz", "ButtonEdita", "ButtonMailConPdf", "ButtonChiudi"),
// and adds them to `fila` in that order. The window connects them.
TPulsantiStampa CreaPulsantiStampa(QWidget* padre, QBoxLayout* fila);

// Lays out a print window with options: `opzioni` at the left above free space, the buttons in
// a column at the right above free space. Answers the buttons.
TPulsantiStampa DisponiFinestraStampa(QWidget* finestra, QWidget* opzioni);

} // namespace core
