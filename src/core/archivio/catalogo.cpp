/*
 * Asks the archive's catalogue through the db layer and builds the small statements that the core
 * needs from it. The two existence checks pass straight through, while the row count and the
 * generator read run in the caller's transaction. The generator form that takes a database wraps
 * the other one in a transaction it begins and commits itself.
 */
#include "core/archivio/catalogo.h"

namespace core {

bool EsisteTabella(const QString& nome, db::Database& database, db::Transaction& transazione)
{
    return db::tableExists(database, transazione, nome);
}

bool EsisteGeneratore(const QString& nome, db::Database& database, db::Transaction& transazione)
{
    return db::generatorExists(database, transazione, nome);
}

qint64 ContaRecordQuery(const QStringList& righe, db::Transaction& transazione,
                        const QVariantMap& parametri)
{
    db::Query q(transazione.database(), transazione);
    QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                    QStringLiteral("FROM"), QStringLiteral("  (")};
    // The caller's lines become a derived table, so they must form one SELECT without a closing
    // semicolon, and its computed columns need a name.
    sql << righe << QStringLiteral("  )");
    q.setSql(sql);
    for (auto it = parametri.cbegin(); it != parametri.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.open();
    return q.field(QStringLiteral("TOT")).asInt64();
}

qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Transaction& transazione,
                                qint64 passo)
{
    db::Database& database = transazione.database();
    transazione.ensureStarted();
    // The name goes into the statement text: only a generator the archive really has.
    if (!db::isKnownGenerator(database, transazione, generatore))
        throw db::Error(QStringLiteral("Generatore inesistente: ") + generatore);
    db::Query q(database, transazione);
    // GEN_ID moves the generator and answers the value after the move: standing at 7, a step of 1
    // gives 8 and a step of 0 reads 7. RDB$DATABASE has one row, so the generator moves once.
    q.setSql(QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  GEN_ID(%1,%2) AS VALORE").arg(generatore).arg(passo),
                         QStringLiteral("FROM"), QStringLiteral("  RDB$DATABASE")});
    q.open();
    const qint64 valore = q.field(QStringLiteral("VALORE")).asInt64();
    q.close();
    return valore;
}

qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Database& database, qint64 passo)
{
    db::Transaction t(database, db::TransactionOptions::main());
    const qint64 valore = ValoreGeneratoreConPasso(generatore, t, passo);
    t.commit();
    return valore;
}

} // namespace core
