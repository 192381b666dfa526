#pragma once

#include "core/datamodules/chiamata.h"

#include <QWidget>

#include <memory>

namespace services {

class TFinestraModulo;

// The heap cell holding a window opened by the host; the window frees it when destroyed.
struct TCellaFinestra
{
    TFinestraModulo* Finestra = nullptr;
};

// What the windows the host opens share: they borrow the opener's data module (and through it
// the context object), restore their position when they open and save it when they close
// (project 522 and their own situation code), and, when opened by the host without waiting,
// free the data module, the context object and themselves on close.
class TFinestraModulo : public QWidget
{
    Q_OBJECT

public:
    TFinestraModulo(QWidget* owner, core::TCellaDataModule* cellaDataModule, int situazione);
    ~TFinestraModulo() override;

    core::TCellaDataModule* CellaDataModule;
    core::TCellaContesto* CellaContesto;
    std::unique_ptr<TCellaFinestra> CellaFinestra;
    // Opened by the host without waiting: the window holds the call's objects (PrendiChiamata)
    // and ends them when it closes.
    bool AperturaEsterna = false;
    void PrendiChiamata(std::unique_ptr<core::TChiamata> chiamata);
    // Made with a data module of its own (the openers always lend theirs).
    bool PossiedeDataModule = false;
    const int SituazioneFinestra;

    core::TDataModuleVelmo* DataModule() const;
    core::TTabXForm* Contesto() const;
    // "<titolo> - Ditta: <ditta> - Utente: <nome>"
    QString Didascalia(const QString& titolo) const;

signals:
    // The window has closed (after its position was saved).
    void chiusa();

protected:
    // Loads the icon and restores the saved position; the windows call it at the end of their
    // own initialisation.
    void Inizializzazione();
    // A window may refuse to close (it then shows why).
    virtual bool PuoChiudere() { return true; }
    // What a window stores when it closes, before the call's objects go.
    virtual void AllaChiusura() {}
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<core::TChiamata> chiamata_;
};

} // namespace services
