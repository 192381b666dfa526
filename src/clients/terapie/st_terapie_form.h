#pragma once

// TStTerapieForm ("Stampa terapie"): prints one therapy plan with its rows through the print
// library. It fills two work tables of its own for the chosen print (one header row per page
// group, the rows under it), names them and a project in a print request, and empties them
// after every print; they are dropped when the window closes. At opening it also drops the
// work tables of the same user that a program ending without closing its print window left
// behind.
//
//   std::unique_ptr<TStTerapieForm> f(TStTerapieForm::CreaPerTerapia(owner, id, dm));
//   f->SettaModalitaStampa(1);   // 0 the plan (default), 1 and 2 the configured prints
//   f->exec();

#include "core/errori/guardia.h"
#include "core/ui/pulsanti_stampa.h"

#include <QDialog>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace core {
class TDataModuleKestrumF;
class TTabXForm;
enum class AzioneStampa;
} // namespace core

namespace clients {

class TDatiStampaTerapie;

class TStTerapieForm : public core::TConGuardia<QDialog>, public core::TPulsantiStampa
{
    Q_OBJECT
public:
    // The window never frees the data module.
    static TStTerapieForm* CreaPerTerapia(QWidget* owner, const QString& id,
                                          core::TDataModuleKestrumF* dataModule);
    ~TStTerapieForm() override;

    void Inizializzazione();
    void CaricaIcona();
    // 0: the project "Terapie.LST" with the spacing rows; 1 and 2: the projects the settings
    // "ReportStampa2Terapie" and "ReportStampa3Terapie" name (as .LST), without them.
    void SettaModalitaStampa(int modo);
    int ModalitaStampa() const { return modo_; }
    QString Report() const { return report_; }

    bool EliminaTabelle();
    bool CreaTabelle();
    bool SvuotaTabelle();
    bool PopolaTabelleA();
    bool PopolaTabelleB();
    bool PopolaTabelleC();
    QString TabellaTestate() const;
    QString TabellaRighe() const;

    void ButtonAnteprimaClick();
    void ButtonStampaClick();
    void ButtonStampaMultiOpzClick();
    void ButtonEditaClick();
    void ButtonMailConPdfClick() {}
    void ButtonChiudiClick() { close(); }

    // Called with the request's text instead of the print library (tests look at what is
    // printed while the tables are full).
    std::function<void(const QString& richiesta)> InviaRichiesta;

    QGroupBox* GroupOpzioni;
    QSpinBox* EditInterspazio;
    QLabel* LabelInterspazio;

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TStTerapieForm(QWidget* owner, const QString& id, core::TDataModuleKestrumF* dm);
    core::TTabXForm* Contesto() const;
    void Stampa(core::AzioneStampa azione);
    // Saves the spacing and drops the tables, once.
    void FormClose();

    QString id_;
    core::TDataModuleKestrumF* dm_;
    int modo_ = 0;
    QString report_;
    std::unique_ptr<TDatiStampaTerapie> dati_;
    bool chiusa_ = false;
};

} // namespace clients
