/*
 * Gathers small database helpers in three groups: field types mapped to numeric kinds, catalogue
 * and count queries, and transactions built from a bit set or from the lock options. The query
 * helpers work inside the transaction they are given, and the generator overload that takes a
 * database opens a short one and delegates to the other. Both functions that reconfigure a
 * transaction roll it back first, so uncommitted work in it is lost.
 */
#include "core/locks/qor_db_utility.h"

namespace core {

int ClassificaTipoCampo(db::FieldType tipo)
{
    using F = db::FieldType;
    switch (tipo) {
    case F::String:
        return 9;
    case F::SmallInt:
        return 3;
    case F::Integer:
        return 1;
    case F::BigInt:
        return 2;
    case F::Float:
    case F::Double:
        return 4;
    case F::Numeric:
        return 7;
    case F::Date:
        return 5;
    case F::Time:
        return 6;
    case F::Timestamp:
        return 8;
    case F::Blob:
    case F::Memo:
        return 12;
    // These leave the switch and get 0. With no default label, a compiler can warn when the
    // enumeration gains a value that has no case here.
    case F::Boolean:
    case F::Unknown:
        break;
    }
    return 0;
}

// Uses the same numbers as the overload for archive fields, so kinds from both sources can be
// compared. Kinds 6 and 7 never come out of it.
int ClassificaTipoCampo(db::MemTable::Type tipo)
{
    using T = db::MemTable::Type;
    switch (tipo) {
    case T::String:
        return 9;
    case T::SmallInt:
        return 3;
    case T::AutoInc:
    case T::Integer:
        return 1;
    case T::BigInt:
        return 2;
    case T::Double:
        return 4;
    case T::Date:
        return 5;
    case T::DateTime:
        return 8;
    case T::Memo:
        return 12;
    case T::Boolean:
        break;
    }
    return 0;
}

bool ClasseNumerica(int classe)
{
    switch (classe) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
        return true;
    default:
        return false;
    }
}

bool EsisteTabella(const QString& nome, db::Database& database, db::Transaction& transazione)
{
    return db::tableExists(database, transazione, nome);
}

bool EsisteGeneratore(const QString& nome, db::Database& database,
                      db::Transaction& transazione)
{
    return db::generatorExists(database, transazione, nome);
}

// Wraps the caller's lines as a derived table: "SELECT A FROM T" is sent as SELECT COUNT(*) AS TOT
// FROM ( SELECT A FROM T ). The lines must therefore form one whole SELECT, without a closing
// semicolon.
qint64 ContaRecordQuery(const QStringList& righe, db::Transaction& transazione,
                        const QVariantMap& parametri)
{
    db::Query q(transazione.database(), transazione);
    QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                    QStringLiteral("FROM"), QStringLiteral("  (")};
    sql << righe << QStringLiteral("  )");
    q.setSql(sql);
    for (auto it = parametri.cbegin(); it != parametri.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.open();
    return q.field(QStringLiteral("TOT")).asInt64();
}

void ImpostaParametriTPB(db::Transaction& transazione, std::uint32_t insieme)
{
    // Parameters count only when a transaction starts, so a running one has to end before it gets
    // new ones.
    if (transazione.active())
        transazione.rollback();
    std::vector<unsigned char> voci;
    // Example: 516 has bits 2 and 9 set, so the list becomes 2, 9. With none of these bits set the
    // list is empty.
    for (unsigned char i = 1; i <= 20; ++i) {
        if (insieme & (1u << i))
            voci.push_back(i);
    }
    transazione.setItems(std::move(voci));
}

void ImpostaTransazioneNowait(db::Transaction& transazione)
{
    if (transazione.active())
        transazione.rollback();
    transazione.setOptions(db::TransactionOptions::lock());
}

std::unique_ptr<db::Transaction> AvviaTransazione(db::Database& database,
                                                  std::uint32_t insieme)
{
    auto t = std::make_unique<db::Transaction>(database);
    ImpostaParametriTPB(*t, insieme);
    t->start();
    return t;
}

std::unique_ptr<db::Transaction> AvviaTransazioneNowait(db::Database& database)
{
    auto t = NuovaTransazioneNowait(database);
    t->start();
    return t;
}

qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Transaction& transazione,
                                qint64 passo)
{
    db::Database& database = transazione.database();
    // Both the catalogue check and the query below run in this transaction, so it must be active
    // first.
    transazione.ensureStarted();
    // The name goes into the statement text: only a generator the archive really has.
    if (!db::isKnownGenerator(database, transazione, generatore))
        throw db::Error(QStringLiteral("Generatore inesistente: ") + generatore);
    db::Query q(database, transazione);
    // GEN_ID adds the step and returns the new value: a generator at 10 answers 15 for step 5, and
    // 10, unchanged, for step 0. RDB$DATABASE has a single row, so the generator moves once per
    // call. A rollback does not give the step back, so numbers can be skipped.
    q.setSql(QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  GEN_ID(%1,%2) AS VALORE").arg(generatore).arg(passo),
                         QStringLiteral("FROM"), QStringLiteral("  RDB$DATABASE")});
    q.open();
    const qint64 valore = q.field(QStringLiteral("VALORE")).asInt64();
    q.close();
    return valore;
}

qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Database& database,
                                qint64 passo)
{
    db::Transaction t(database, db::TransactionOptions::main());
    // The other overload starts t itself. If it throws, the commit is not reached and the error
    // goes to the caller.
    const qint64 valore = ValoreGeneratoreConPasso(generatore, t, passo);
    t.commit();
    return valore;
}

std::unique_ptr<db::Transaction> NuovaTransazioneNowait(db::Database& database)
{
    return std::make_unique<db::Transaction>(database, db::TransactionOptions::lock());
}

} // namespace core
