/*
 * Works out new codes for numbered tables, starting from the highest code read as a number. The
 * proposal only reads that number and adds one. The insert loop reads it again in a new
 * transaction at each attempt and leaves it to the database to refuse a code already taken. The
 * generator route compares it with the generator's value and moves the generator forward when it
 * lags behind.
 */
#include "core/archivio/codice_progressivo.h"

#include "core/archivio/catalogo.h"
#include "platform/db/db.h"

#include <algorithm>

namespace core {

namespace {

constexpr int kTentativi = 50;

// Both names become part of statement text, where they cannot be bound as parameters, so they are
// checked before any SQL is built with them.
void ControllaNomi(db::Database& d, db::Transaction& t, const QString& tabella,
                   const QString& colonna)
{
    db::requirePlainIdentifier(tabella);
    db::requirePlainIdentifier(colonna);
    db::requireKnownTable(d, t, tabella);
    if (!db::isKnownColumn(d, t, tabella, colonna))
        throw db::Error(QStringLiteral("Colonna inesistente: ") + tabella + QLatin1Char('.') +
                        colonna);
}

} // namespace

qint64 CodiceMassimo(db::Database& database, db::Transaction& transazione, const QString& tabella,
                     const QString& colonna)
{
    transazione.ensureStarted();
    ControllaNomi(database, transazione, tabella, colonna);
    // A character length above zero marks a text column. A plain MAX on text would put "9" above
    // "10", hence the cast in that branch.
    const bool testo = db::columnCharLength(database, transazione, tabella, colonna) > 0;
    db::Query q(database, transazione);
    if (testo) {
        // Only rows of digits are codes of the numbering; 18 digits always fit a BIGINT.
        q.setSql(
            QStringList{QStringLiteral("SELECT MAX(CAST(TRIM(%1) AS BIGINT))").arg(colonna),
                        QStringLiteral("FROM %1").arg(tabella),
                        QStringLiteral("WHERE TRIM(%1) SIMILAR TO '[0-9]{1,18}'").arg(colonna)});
    } else {
        q.setSql(QStringList{QStringLiteral("SELECT MAX(%1) FROM %2").arg(colonna, tabella)});
    }
    q.open();
    // MAX over no rows still answers one row, holding null: an empty table gives 0 and its first
    // code is 1.
    const qint64 massimo = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt64();
    q.close();
    return std::max<qint64>(massimo, 0);
}

QString FormaCodice(qint64 valore, int larghezza)
{
    // With a width of 4, 10 becomes "0010" and 12345 stays "12345". A negative width is raised to
    // 0, because QString::arg would take it as left alignment.
    return QStringLiteral("%1").arg(valore, std::max(larghezza, 0), 10, QLatin1Char('0'));
}

QString ProssimoCodice(db::Database& database, const QString& tabella, const QString& colonna,
                       int larghezza)
{
    db::Transaction t(database, db::TransactionOptions::readOnly());
    const qint64 massimo = CodiceMassimo(database, t, tabella, colonna);
    t.commit();
    return FormaCodice(massimo + 1, larghezza);
}

QString InserisciConNuovoCodice(
    db::Database& database, const QString& tabella, const QString& colonna, int larghezza,
    const std::function<void(db::Transaction& transazione, const QString& codice)>& inserisci)
{
    // Read committed without waiting: a code another operator holds in a row not yet committed
    // fails at once, and the next one is tried.
    const db::TransactionOptions opzioni{db::TransactionOptions::Isolation::ReadCommitted, false,
                                         db::TransactionOptions::Access::ReadWrite};
    // The last code tried. Another operator's uncommitted row does not show in the maximum, so
    // without this value a retry would pick the same code again: with a maximum of 9 and 10 held
    // elsewhere, the second attempt tries 11.
    qint64 ultimo = 0;
    for (int tentativo = 0; tentativo < kTentativi; ++tentativo) {
        db::Transaction t(database, opzioni);
        t.start();
        try {
            const qint64 candidato =
                std::max(CodiceMassimo(database, t, tabella, colonna), ultimo) + 1;
            ultimo = candidato;
            const QString codice = FormaCodice(candidato, larghezza);
            // The callback runs once per attempt, so whatever it changes outside the transaction
            // must bear repetition.
            inserisci(t, codice);
            t.commit();
            return codice;
        } catch (const db::Error& e) {
            // A failing rollback is swallowed so that the first error, still in e, decides between
            // another attempt and giving up.
            try {
                if (t.active())
                    t.rollback();
            } catch (const db::Error&) {
            }
            if (!e.isDuplicateKey() && !e.isLockConflict())
                throw;
        }
    }
    throw db::Error(QStringLiteral("Nessun codice libero per ") + tabella);
}

QString NuovoCodiceDaGeneratore(db::Database& database, const QString& generatore,
                                const QString& tabella, const QString& colonna, int larghezza)
{
    db::Transaction t(database, db::TransactionOptions::readOnly());
    const qint64 massimo = CodiceMassimo(database, t, tabella, colonna);
    t.commit();
    qint64 valore = ValoreGeneratoreConPasso(generatore, database, 1);
    if (valore <= massimo) {
        // Every value a generator answers is answered once: stepping it past the highest
        // code still gives this operator a value no other operator receives.
        valore = ValoreGeneratoreConPasso(generatore, database, massimo - valore + 1);
    }
    return FormaCodice(valore, larghezza);
}

} // namespace core
