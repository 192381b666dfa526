#pragma once

// TProfRipForm "Ripartizione importo fattura fra più professionisti": the split of one
// document's amount among professionals, typed row by row (professional, service, share of the
// total or amount, the service's percentage, VAT rate) and handed to the fiscal engine, which
// makes one internal document per row. The window holds the document's lock while it is open,
// so that nobody changes the document under the split, and does not open on an accounted
// document.
//
//   std::unique_ptr<TProfRipForm> f(TProfRipForm::CreaConDataModule(owner, dm, id, serie));
//   if (f) f->exec();

#include "core/errori/guardia.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace core {
class TDataModuleKestrumF;
class TDataSetMemoria;
class TQorGrid;
} // namespace core

namespace documents {

class TProfRipForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 90;
    static constexpr int kSituazioneGriglia = 91;

    // Nullptr, after the warning, when the document is accounted or held by another operator.
    static TProfRipForm* CreaConDataModule(QWidget* owner, core::TDataModuleKestrumF* dm,
                                           const QString& id, int serie);
    ~TProfRipForm() override;

    core::TQorGrid* GridProfRip = nullptr;
    core::TDataSetMemoria* TabProfRip = nullptr;
    QPushButton *ButtonProfessionista, *ButtonPerc, *ButtonImporto, *ButtonPrestazione,
        *ButtonPercPrestaz, *ButtonIVA, *ButtonElimina, *ButtonOk, *ButtonCancel;
    QLineEdit *EditProfessionista, *EditRagSoc, *EditPerc, *EditImporto, *EditPrestazione,
        *EditPercPrestaz, *EditIVA, *StaticTotRip, *StaticTotImporti;

    double TotaleDocumento() const { return totale_; }

    void ButtonProfessionistaClick();
    void ButtonPrestazioneClick();
    void ButtonEliminaClick();
    void ButtonOkClick();
    // The professional typed or chosen: into a new row or the current one, as the user says.
    void RiportaProfessionista(const QString& codice);
    void RiportaPrestazione(const QString& codice);
    void EditPercExit();
    void EditImportoExit();
    void CalcoloPercentualeImporto();
    void CalcoloTotaleImporti();
    bool ControlloValidita();

protected:
    void done(int r) override;
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    TProfRipForm(QWidget* owner, core::TDataModuleKestrumF* dm, const QString& id, int serie);
    void Inizializzazione();
    void MostraCorrente();
    // Writes a value into the current row and repaints it.
    void Imposta(const QString& campo, const QVariant& valore);
    QVariant Valore(const QString& campo) const;
    bool HaRiga() const;
    // A number typed into a box (null when empty); `ok` false after the warning.
    QVariant Numero(QLineEdit* e, bool& ok);

    core::TDataModuleKestrumF* dm_;
    QString id_;
    int serie_;
    double totale_ = 0;
    bool mostrando_ = false;
    bool chiusa_ = false;
};

} // namespace documents
