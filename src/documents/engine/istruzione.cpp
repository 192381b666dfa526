/*
 * Binds a statement's values by parameter name and runs it, through a new query or one prepared
 * earlier, and reports the rows touched. The helpers beside it parse document IDs and judge
 * amounts by their cents.
 */
#include "documents/engine/istruzione.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/errore_sql.h"
#include "core/text/importi.h"

#include <cmath>

namespace documents {

qint64 Istruzione::esegui(db::Database& database, db::Transaction& transazione) const
{
    db::Query q(database, transazione);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.execute();
    return q.rowsAffected();
}

qint64 Istruzione::esegui(db::Query& preparata) const
{
    // Only the names found in valori are set here, so the map must cover the parameters of the
    // prepared text.
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        preparata.setValue(it.key(), it.value());
    preparata.execute();
    return preparata.rowsAffected();
}

void Istruzione::salvaErrore(const core::TTabXForm& contesto) const
{
    core::SalvaErroreSql(contesto.GetNumUser(), sql, valori);
}

bool IdDocumento(const QString& testo, qint64& id)
{
    bool ok = false;
    // The ID is overwritten even on failure: " 12 " gives 12, while "12a" or an empty text gives 0
    // and false.
    id = testo.trimmed().toLongLong(&ok);
    return ok;
}

long double R2(long double valore)
{
    return core::ArrotondaValore(2, valore);
}

bool ImportoNullo(long double valore)
{
    return core::Centesimi(valore) == 0;
}

bool ImportoPositivo(long double valore)
{
    return core::Centesimi(valore) > 0;
}

} // namespace documents
