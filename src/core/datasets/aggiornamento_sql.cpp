/*
 * Builds UPDATE or INSERT text from the columns a query returns, so that the statement follows the
 * query's own field list. The text goes line by line into the lists of the update object, and
 * nothing is written to the table.
 */
#include "core/datasets/aggiornamento_sql.h"

#include "platform/db/db.h"

namespace core {

void GeneraSQLAggiornamento(db::Query& query, const QString& tabella, const QString& tipo,
                            TAggiornamentoSQL& aggiornamento)
{
    // A second query on the same database and transaction is prepared just to learn the column
    // names, so the caller's own query is not disturbed.
    db::Query aux(query.database(), query.transaction());
    aux.setSql(query.sql());
    aux.prepare();
    QStringList campi;
    for (int i = 0; i < aux.fieldCount(); ++i)
        campi << aux.fieldName(i);

    const QString t = tipo.toUpper();
    if (t == QLatin1String("UPDATE")) {
        aggiornamento.ModifySQL.clear();
        // The quotes make the engine take the table name in exactly the case given.
        aggiornamento.ModifySQL << QStringLiteral("UPDATE \"%1\"").arg(tabella)
                                << QStringLiteral("SET");
        for (int i = 0; i < campi.size(); ++i) {
            // The fields ID and NOME give the lines "ID=:ID," and "NOME=:NOME", the last without a
            // comma.
            aggiornamento.ModifySQL
                << campi[i] + QStringLiteral("=:") + campi[i] +
                       (i + 1 < campi.size() ? QStringLiteral(",") : QString());
        }
    } else if (t == QLatin1String("INSERT")) {
        aggiornamento.InsertSQL.clear();
        aggiornamento.InsertSQL << QStringLiteral("INSERT INTO \"%1\"").arg(tabella)
                                << QStringLiteral("(");
        for (int i = 0; i < campi.size(); ++i)
            aggiornamento.InsertSQL
                << campi[i] + (i + 1 < campi.size() ? QStringLiteral(",") : QString());
        aggiornamento.InsertSQL << QStringLiteral(")") << QStringLiteral("VALUES")
                                << QStringLiteral("(");
        for (int i = 0; i < campi.size(); ++i) {
            aggiornamento.InsertSQL
                << QLatin1Char(':') + campi[i] +
                       (i + 1 < campi.size() ? QStringLiteral(",") : QString());
        }
        aggiornamento.InsertSQL << QStringLiteral(")");
    }
}

} // namespace core
