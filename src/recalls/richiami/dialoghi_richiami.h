#pragma once

// The two dialogs of one recall: TInsRichiamoForm "Inserimento richiamo" proposes a new recall
// from a performed service (months or date of the recall, mobile number, text), and
// TModRichiamoForm edits the due date, state, mobile number and text of a stored recall.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"

#include <QDate>
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace core {
class TEditData;
}

namespace recalls {

class TGruppoScelte;

class TInsRichiamoForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TInsRichiamoForm* CreaConDataModule(QWidget* owner,
                                               const core::TUsoDataModuleKestrumF* prestatore);

    // Read by "Comp. auto." with the profile code and the patient's name.
    QString NomePrestazione;
    QString NomePaziente;

    // The chosen months: 1, 3, 6, 9, 12 or the custom number (valid after Ok).
    int Mesi() const;
    bool DataPersonalizzata() const;
    QDate Data() const;
    void AbilitaMesiPersonalizzati(bool on);
    void AbilitaDataPersonalizzata(bool on);
    void ButtonCompAutoClick();
    void ButtonOkClick();

    QLabel *LabelPaziente, *LabelMedico;
    QLineEdit* EditCellulare;
    QPlainTextEdit* MemoTesto;
    QList<QRadioButton*> RadioMesi; // 1, 3, 6, 9, 12, custom months, custom date
    QLineEdit* EditMesi;
    core::TEditData* EditData;
    QPushButton *ButtonCellulare, *ButtonCompAuto, *ButtonOk, *ButtonCancel;

private:
    TInsRichiamoForm(QWidget* owner, std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void Scelta(int indice);
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
};

class TModRichiamoForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TModRichiamoForm*
    CreaPerRichiamo(QWidget* owner, const core::TUsoDataModuleKestrumF* prestatore, qint64 id);
    void ButtonOkClick();

    // The row as read at opening.
    QVariantMap Riga;
    QLineEdit *EditDataCreazione, *EditDataInvio, *EditCliente, *EditPrestazione,
        *EditProfessionista, *EditCellulare;
    core::TEditData* EditDataRichiamo;
    TGruppoScelte* RadioStatus;
    QPlainTextEdit* MemoTesto;
    QPushButton *ButtonDataRichiamo, *ButtonCellulare, *ButtonTesto, *ButtonOk, *ButtonCancel;

private:
    TModRichiamoForm(QWidget* owner, std::unique_ptr<core::TUsoDataModuleKestrumF> uso, qint64 id);
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    qint64 id_;
};

} // namespace recalls
