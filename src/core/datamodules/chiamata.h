#pragma once

#include "core/datamodules/data_module_velmo.h"

#include <memory>

class QObject;

namespace core {

// The objects one call of the library lives on: the context object in its reference cell and
// the module data module in its cell. Windows and data modules hold the cells, as the call
// protocol has them; this object owns what is in them and frees it when it ends, the data
// module first (its lock transactions go before the connection they run on). The opener holds
// it; a window that the host opens without waiting takes it over and ends it when it closes.
class TChiamata
{
public:
    // A context object for the user (users and parameters in the user archive) and the data
    // module, both owned by `owner` as far as Qt is concerned. Null when the main archive is
    // not connected: the data module has said why, and everything made is freed again.
    static std::unique_ptr<TChiamata> Avvia(int utente, QObject* owner);
    ~TChiamata();
    TChiamata(const TChiamata&) = delete;
    TChiamata& operator=(const TChiamata&) = delete;

    TCellaContesto* CellaContesto() { return &cellaContesto_; }
    TCellaDataModule* CellaDataModule() { return &cellaDataModule_; }
    TTabXForm* Contesto() const { return contesto_.get(); }
    TDataModuleVelmo* DataModule() const { return dataModule_.get(); }

private:
    TChiamata() = default;

    // Declared in the order they are made: they end the other way round.
    std::unique_ptr<TTabXForm> contesto_;
    TCellaContesto cellaContesto_;
    std::unique_ptr<TDataModuleVelmo> dataModule_;
    TCellaDataModule cellaDataModule_;
};

} // namespace core
