/*
 * Runs an SQL text with its named values in three ways: as a change inside the caller's
 * transaction, as a read in a transaction of its own, or on a query the caller has already
 * prepared.
 */
#include "core/datamodules/istruzione.h"

#include "core/archivio/errore_sql.h"
#include "core/context/tabx_form.h"

namespace core {

// Neither commits nor rolls back: the caller decides the fate of `transazione`, so several
// statements can succeed or fail together.
qint64 Istruzione::esegui(db::Database& database, db::Transaction& transazione) const
{
    db::Query q(database, transazione);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.execute();
    return q.rowsAffected();
}

QList<QVariantMap> Istruzione::righe(db::Database& database) const
{
    QList<QVariantMap> righe;
    db::Transaction t(database, db::TransactionOptions::readOnly());
    db::Query q(database, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap r;
        // Keys are upper case, so callers must look columns up that way; of two columns with the
        // same name, the later one remains.
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
        righe << r;
    }
    q.close();
    t.commit();
    return righe;
}

// Reads all the rows before keeping the first, so the statement itself should limit them. An empty
// map means no row.
QVariantMap Istruzione::primaRiga(db::Database& database) const
{
    const QList<QVariantMap> r = righe(database);
    return r.isEmpty() ? QVariantMap() : r.first();
}

// Binds the values without setting the SQL: `preparata` must already hold a statement with these
// parameter names.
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
