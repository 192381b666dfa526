#pragma once

// The price list page's frames: the current row's fields with the professional's header
// (TFrameProfessPrestazEdit) and the page's commands (TFrameProfessPrestazButton). The window
// (TProfessForm) holds the list and runs the commands; the frames show and collect.

#include "core/errori/guardia.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace professionals {

class TFrameProfessPrestazEdit : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfessPrestazEdit(QWidget* parent);
    // The buttons "&1. Codice", "&4. Perc." and "&5. Costo netto".
    void AbilitaControlli(bool abilita);
    // Every field and caption button.
    void ControlliSolaLettura(bool abilita);
    // The expense types: an empty entry first, then (code, description).
    void ImpostaTipiSpesa(const QList<QPair<QString, QString>>& tipi);
    void MostraDescrizioneTipo();

    QLineEdit *EditCodiceProf, *EditTitolo, *EditRagSoc, *EditSpecialita, *EditIscrOm;
    QLineEdit *EditCodicePrestazione, *EditDescrizione1, *EditDescrizione2, *EditDescrBreve;
    QLineEdit *EditPrezzoUnitario, *EditPercentuale, *EditPunteggio, *EditGruppo, *EditOrd;
    QLineEdit *EditCostoNetto, *EditFiltro;
    QComboBox* ComboTipoSpesa;
    QLabel* LabelTipoSpesa;
    QCheckBox* CheckBoxEsclusione;
    QPushButton *ButtonCodice, *ButtonPercentuale, *ButtonCostoNetto, *ButtonFiltro;
    QTimer *TimerFiltro, *TimerPercentuale;
    QList<QPushButton*> Didascalie;

private:
    QStringList descrizioniTipi_;
};

class TFrameProfessPrestazButton : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfessPrestazButton(QWidget* parent);
    void AbilitaControlli(bool abilita);
    // Every button but "Ch&iudi".
    void ControlliSolaLettura(bool abilita);

    QPushButton *ButtonMemorizza, *ButtonNuovaRiga, *ButtonElimina, *ButtonAnnulla;
    QPushButton *ButtonAzzera, *ButtonNuovaRigaStd, *ButtonRiportoGruppo, *ButtonChiudi;
};

} // namespace professionals
