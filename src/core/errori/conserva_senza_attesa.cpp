/*
 * Runs the caller's writes in their own transaction; a database error, even one raised by the
 * commit, is caught here and becomes a log line.
 */
#include "core/errori/conserva_senza_attesa.h"

#include "core/errori/guardia.h"
#include "platform/db/db.h"

namespace core {

void ConservaSenzaAttesa(db::Database& archivio, const QString& nonConservato,
                         const std::function<void(db::Transaction&)>& scrivi)
{
    try {
        db::Transaction tr(archivio, db::TransactionOptions::lock());
        scrivi(tr);
        if (tr.active())
            tr.commit();
    } catch (const db::Error& e) {
        RegistraDettaglioTecnico(nonConservato + QStringLiteral(": ") + e.text());
    }
}

} // namespace core
