#pragma once

#include "core/errori/guardia.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QToolButton;

namespace core {

// The modal dialog in which the user picks one chart symbol: 24 buttons, each with the symbol
// drawn on a tooth, its code as caption and its name as hint. A button asks to confirm the
// choice; OK keeps the code and closes, Cancel leaves the dialog open for another choice.
class TSimboloForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TSimboloForm(QWidget* Owner = nullptr);

    // The confirmed symbol code; empty until a choice is confirmed (and after Annulla).
    QString SimboloScelto;

    // The button of a symbol code ("ButtonC1" ... "ButtonPG").
    QToolButton* Pulsante(const QString& Codice) const;
    QPushButton* ButtonAnnulla;

    void ButtonAnnullaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ButtonSimboloClick(const QString& Codice, const QString& Nome);

    bool centrato_ = false;
};

} // namespace core
