#include "core/locks/blocco_riga.h"

#include "core/locks/transazioni_blocco.h"

namespace core {

TBloccoRiga::TBloccoRiga(db::Database& database, const QString& tabella, const QString& chiave)
    : transazione_(database, db::TransactionOptions::lock()), chiave_(chiave)
{
    ImpostaTransazioneNowait(transazione_);
    locker_.ImpostaTransazione(transazione_);
    locker_.Tabella = tabella;
    locker_.CampiChiave = QStringList{chiave};
}

bool TBloccoRiga::Blocca(const QVariant& valore, bool blocca)
{
    try {
        // Ending the transaction releases the row it held.
        if (transazione_.active())
            transazione_.rollback();
        // Released: no idle snapshot is kept open until the next lock.
        if (!blocca)
            return true;
        transazione_.start();
        locker_.ParametroChiave(chiave_).setValue(valore);
    } catch (const db::Error&) {
        return false;
    }
    return locker_.BloccaRecord() != 1;
}

} // namespace core
