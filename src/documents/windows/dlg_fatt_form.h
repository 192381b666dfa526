#pragma once

#include "core/errori/guardia.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace documents {

// "Conferma": a document of the client already exists that day. The caller sets the text of
// LabelDlgFatt, shows the dialog modally and reads `Risposta`: "NUOVA" after
// "&Gen. nuovo doc.", "CARICA" after "&Carica doc.", and "ANNULLA" after "&Annulla" or any
// other way of closing it.
class TDlgFattForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TDlgFattForm(QWidget* owner = nullptr);

    QLabel* LabelAvviso;
    QLabel* LabelDlgFatt;
    QPushButton* ButtonNuova;
    QPushButton* ButtonCarica;
    QPushButton* ButtonAnnulla;
    QString Risposta;
};

} // namespace documents
