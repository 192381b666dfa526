#include "core/datamodules/istruzione.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/errore_sql.h"

namespace core {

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
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        preparata.setValue(it.key(), it.value());
    preparata.execute();
    return preparata.rowsAffected();
}

void Istruzione::salvaErrore(const TTabXForm& contesto) const
{
    SalvaErroreSql(contesto.GetNumUser(), sql, valori);
}

} // namespace core
