/*
 * Holds a row by updating it onto itself in a transaction the caller owns, so the lock ends with
 * that transaction. Callers set the table, key columns and transaction, then give the key values
 * through ParametroChiave and run BloccaRecord. Both go through PreparaIstruzione, which builds
 * the statement on first use and hands back the same one afterwards.
 */
#include "core/locks/record_locker.h"

namespace core {

TDBRecordLocker::TDBRecordLocker(QObject* owner) : QObject(owner) {}

TDBRecordLocker::~TDBRecordLocker() = default;

void TDBRecordLocker::ImpostaTransazione(db::Transaction& transazione)
{
    Transazione = &transazione;
    if (!Database)
        Database = &transazione.database();
}

TDBRecordLocker::Parametro TDBRecordLocker::ParametroChiave(const QString& colonna)
{
    return Parametro(PreparaIstruzione(), colonna);
}

db::Query& TDBRecordLocker::PreparaIstruzione()
{
    if (istruzione_)
        return *istruzione_;
    if (!Database || !Transazione)
        throw db::Error(QStringLiteral("Blocco record: database o transazione mancante"));
    if (CampiChiave.isEmpty())
        throw db::Error(QStringLiteral("Blocco record: nessun campo chiave"));

    // Table and columns are written into the statement: only names the archive has.
    Transazione->ensureStarted();
    if (!db::isKnownTable(*Database, *Transazione, Tabella))
        throw db::Error(QStringLiteral("Blocco record: tabella inesistente ") + Tabella);
    for (const QString& k : CampiChiave) {
        if (!db::isKnownColumn(*Database, *Transazione, Tabella, k))
            throw db::Error(QStringLiteral("Blocco record: campo inesistente ") + k);
    }

    // For keys A and B of table T the pieces read: UPDATE T SET A=A , B=B WHERE A=:A AND B=:B.
    QStringList righe{QStringLiteral("UPDATE ") + Tabella + QStringLiteral(" SET")};
    for (int i = 0; i < CampiChiave.size(); ++i) {
        if (i > 0)
            righe << QStringLiteral(",");
        righe << CampiChiave[i] + QLatin1Char('=') + CampiChiave[i];
    }
    righe << QStringLiteral("WHERE");
    for (int i = 0; i < CampiChiave.size(); ++i) {
        if (i > 0)
            righe << QStringLiteral("AND");
        righe << CampiChiave[i] + QStringLiteral("=:") + CampiChiave[i];
    }
    auto q = std::make_unique<db::Query>(*Database, *Transazione);
    q->setSql(righe);
    q->prepare();
    // Stored after prepare has succeeded: a throw before this leaves istruzione_ empty, and the
    // next call builds again.
    istruzione_ = std::move(q);
    return *istruzione_;
}

int TDBRecordLocker::BloccaRecord()
{
    // Preparation is inside the try as well, so a missing transaction or unknown table also
    // answers 1.
    try {
        db::Query& q = PreparaIstruzione();
        q.execute();
        return q.rowsAffected() > 0 ? 2 : 0;
    } catch (const db::Error& e) {
        // A key longer than its column holds matches no row: nothing to lock, no conflict.
        return e.isStringTruncation() ? 0 : 1;
    }
}

} // namespace core
