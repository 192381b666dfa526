#pragma once

// "Calcolo codice fiscale": proposes the fiscal code of a client from surname, name, sex,
// birth date and birthplace, lets the user correct the data, and loads the municipality file
// into the table the birthplace is looked up in. The caller fills the fields, shows it
// modally and reads them back when the result is OK.

#include "core/errori/guardia.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TDataModuleKestrumF;
class TEditData;
} // namespace core

namespace clients {

class TProponiCFForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    TProponiCFForm(QWidget* owner, core::TDataModuleKestrumF* dataModule);

    // Each throws core::ErroreUtente with the message to show.
    bool VerificaCodiciCatastali();
    void SuddividiNominativo();
    void ProponiCF();
    bool VerificaDatiAnagrafici();
    void CalcolaCF(QString& codice);
    // False when the user gave up (the question or the file choice).
    bool AggiornaCodiciCatastali();

    void ButtonProponiCognomeNomeClick();
    void ButtonCFClick();
    void ButtonLuogoNascitaClick();
    void ButtonAggCodCatastaliClick();
    void ButtonOkClick();
    void ButtonSalvaParzialeClick();
    void ButtonCancelClick();

    QPlainTextEdit* MemoRagSoc;
    QLineEdit *EditCognome, *EditNome;
    QComboBox* ComboSesso;
    core::TEditData* EditDataNascita;
    QLineEdit *EditLuogoNascita, *EditProvincia, *EditCF;
    QPushButton *ButtonRagSoc, *ButtonCognome, *ButtonNome, *ButtonSesso, *ButtonDataNascita,
        *ButtonLuogoNascita, *ButtonProvincia, *ButtonCF, *ButtonProponiCognomeNome,
        *ButtonAggCodCatastali, *ButtonOk, *ButtonSalvaParziale, *ButtonCancel;

private:
    core::TDataModuleKestrumF* dm_;
};

} // namespace clients
