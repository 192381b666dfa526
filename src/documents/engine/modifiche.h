#pragma once

// The single facts of a document the documents window changes without its edit page (flags,
// payment, holder, 730 consent), written under the document's lock.

#include "documents/engine/serie.h"

#include <QString>
#include <QVariantMap>

namespace core {
class TTabXForm;
}
namespace db {
class Transaction;
}

namespace documents {

enum class EsitoModifica {
    Fatto,      // written and committed; the lock is let go
    Cancellato, // the document is no longer in the archive
    Occupato,   // another operator holds one of the rows (warned)
    Errore,     // the archive refused: nothing changed ("Errore.sql" written, error shown)
};

// Writes `valori` (column -> value, only among PUNTEGGIO, FLAG1..3, BOLLOVIRTUALE, PAGAMENTO,
// RIFINCASSO, CODICECLIENTE, CONSENSO730) into document `id` and, with `conInterne`, into its
// internal sub-documents (same date, its number followed by "INT"). It runs in `blocco`, the
// lock transaction that holds the document (CheckLock), and is committed there: the lock
// lasts until the change is committed and no other operator can slip in between.
EsitoModifica ScriviModificaDocumento(core::TTabXForm& ctx, const Serie& s,
                                      db::Transaction& blocco, const QString& id,
                                      const QVariantMap& valori, bool conInterne);

} // namespace documents
