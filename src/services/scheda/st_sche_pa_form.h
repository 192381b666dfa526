#pragma once

// "Stampa scheda paziente": the card of one patient printed through the print library, his
// services (to perform, performed or all) of one treatment cycle or of all, optionally his
// instalments, and the totals, in pages of 43 lines.

#include "services/scheda/dati_pannelli.h"

#include "core/errori/guardia.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace core {
class TDataModuleVelmo;
class TStQorStampa;
} // namespace core

namespace services {

// What the user chose in the window.
struct TSceltaStampaScheda
{
    int Prestazioni = 0; // 0 to perform, 1 performed, 2 all
    bool Prezzi = true;
    int Rate = 0;             // 0 none, 1 only those to pay, 2 all
    std::optional<int> Ciclo; // none: every cycle
    bool Note = false;
};

// The print job of the card: constants, then a header (a page) for every 43 lines, the rows
// of their kinds and the totals in cents. `nominativo` is the patient's name.
void CompilaStampaScheda(core::TStQorStampa& lavoro, const TSceltaStampaScheda& scelta,
                         const QString& paziente, const QString& nominativo,
                         const QVector<TServizioStampa>& servizi,
                         const QVector<TRataStampa>& rate);

class TStSchePaForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TStSchePaForm(QWidget* owner, const QString& paziente, core::TDataModuleVelmo* dataModule);
    ~TStSchePaForm() override;

    QRadioButton* RadioPrestazioni[3];
    QRadioButton* RadioPrezzi[2];
    QRadioButton* RadioRate[3];
    QRadioButton* RadioCicliDiCura[2];
    QComboBox* ComboCicloDiCura;
    QCheckBox* CheckNote;
    QPushButton* ButtonStampa;
    QPushButton* ButtonChiudi;

    TSceltaStampaScheda Scelta() const;
    void RadioCicliDiCuraClick();
    void ButtonStampaClick();
    // Set before "Stampa" to have the job go elsewhere than to the print library's window
    // (the tests export it to a PDF file).
    std::function<void(core::TStQorStampa&)> PrimaDiStampare;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString paziente_;
    core::TDataModuleVelmo* dm_;
    bool centrato_ = false;
};

} // namespace services
