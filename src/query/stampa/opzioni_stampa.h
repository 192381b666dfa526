#pragma once

// The two small dialogs of the query print: the font of the print with its colour (the
// toolkit's font dialog knows no colour), and the print's own options, asked just before the
// print is handed to the print library; cancelling it prints nothing.

#include "core/errori/guardia.h"

#include <QColor>
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

namespace query {

class TFontStampaForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TFontStampaForm(QWidget* parent, const QFont& font, const QColor& colore);

    QFont Font() const;
    QColor Colore() const;

    QFontComboBox* ComboFont;
    QComboBox* ComboDimensione;
    QCheckBox* CheckGrassetto;
    QCheckBox* CheckCorsivo;
    QCheckBox* CheckSottolineato;
    QCheckBox* CheckBarrato;
    QComboBox* ComboColore;
    QLabel* Esempio;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    // The colours the list offers, as the print's font colours go.
    static const QList<QPair<QString, QColor>>& Colori();

private:
    void AggiornaEsempio();
};

// Runs the font dialog; false when the user cancelled (font and colour then unchanged).
bool ScegliFontStampa(QWidget* parent, QFont& font, QColor& colore);

class TOpzioniStampaLst : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TOpzioniStampaLst(QWidget* parent);

    QCheckBox* CheckAvanzamento;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// Asks the print options; false when the user cancelled. `avanzamento` tells whether the print
// shows its progress while it is prepared.
bool OpzioniPrimaDellaStampa(QWidget* parent, bool& avanzamento);

} // namespace query
