/*
 * Assembles the context and the data module of one call, filling each cell as soon as its object
 * exists.
 */
#include "core/datamodules/chiamata.h"

namespace core {

std::unique_ptr<TChiamata> TChiamata::Avvia(int utente, QObject* owner)
{
    std::unique_ptr<TChiamata> c(new TChiamata);
    c->contesto_ = std::make_unique<TTabXForm>(owner, 0);
    c->cellaContesto_.Contesto = c->contesto_.get();
    c->contesto_->SetUserPerNum(utente);
    c->dataModule_ = std::make_unique<TDataModuleVelmo>(owner, &c->cellaContesto_);
    c->cellaDataModule_.DataModule = c->dataModule_.get();
    if (!c->contesto_->IBDatabase1.connected())
        return nullptr;
    return c;
}

TChiamata::~TChiamata()
{
    // Emptied before the object dies, so that a holder of the cell finds null and not a module
    // being destroyed.
    cellaDataModule_.DataModule = nullptr;
    dataModule_.reset();
    cellaContesto_.Contesto = nullptr;
    contesto_.reset();
}

} // namespace core
