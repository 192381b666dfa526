#pragma once

// The preview of a professional's accounting profile ("Anteprima profilo contabilità
// professionista"): the supplier code, the medicine type, the six account codes and the link
// choice, each coloured by its state: lime green what is to be created, red what is already
// there (and cannot be changed), the window colour what is not used. The codes are worked out
// from the professional's code and the settings and are never typed: the supplier, the
// accounts and the link all use the codes shown.

#include "core/errori/guardia.h"
#include "professionals/profilo_contabile.h"

#include <QColor>
#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace professionals {

class TAntPrForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    TAntPrForm(QWidget* owner, const TAnteprimaProfilo& anteprima);

    // The type chosen: "MS", "ML" or empty; the link asked for.
    QString Tipo() const;
    bool Ribaltato() const;

    void ComboTipoMedSelect();
    void ButtonOkClick();
    void ButtonCancelClick() { reject(); }

    QLineEdit* EditCodiceProfess;
    QComboBox* ComboTipoMed;
    // Why the type is fixed, under it; hidden while the type can be chosen.
    QLabel* LabelMotivoTipo;
    QLineEdit *EditContoFornMS, *EditContoAcqFornMS, *EditContoPrestFornMS;
    QLineEdit *EditContoFornML, *EditContoAcqFornML, *EditContoPrestFornML;
    QComboBox* ComboRibaltatoSuContiPr;
    QPushButton *ButtonOk, *ButtonCancel;

    static QColor ColoreDaCreare();
    static QColor ColoreEsistente();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The account fields of a type, by TTipoConto, and their caption buttons.
    std::array<QLineEdit*, 3> Campi(int tipo) const;
    void Stato(QWidget* w, bool usato, bool esiste);
    const TAnteprimaProfilo anteprima_;
    std::array<std::array<QPushButton*, 3>, 2> didascalie_{};
};

} // namespace professionals
