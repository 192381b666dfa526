/*
 * Keeps a group of writes separable inside a longer transaction by means of SQL savepoints: the
 * constructor sets one, conferma releases it, annulla goes back to it, and the destructor goes
 * back when neither was called.
 */
#include "core/context/transazione_condivisa.h"

#include <atomic>

namespace core {

namespace {

void esegui(db::Database& database, db::Transaction& transazione, const QString& sql)
{
    db::Query q(database, transazione);
    q.setSql(sql);
    q.execute();
}

QString nomeNuovo()
{
    // Atomic, so that threads opening units together get different names: UNITA_1, UNITA_2 and so
    // on.
    static std::atomic<quint64> contatore{0};
    return QStringLiteral("UNITA_%1").arg(++contatore);
}

} // namespace

PuntoDiRitorno::PuntoDiRitorno(db::Database& database, db::Transaction& transazione,
                               const QString& nome)
    : database_(database), transazione_(transazione), nome_(nome.isEmpty() ? nomeNuovo() : nome)
{
    transazione_.ensureStarted();
    esegui(database_, transazione_, QStringLiteral("SAVEPOINT ") + nome_);
}

PuntoDiRitorno::PuntoDiRitorno(TTabXForm& contesto, const QString& nome)
    : PuntoDiRitorno(ArchivioPrincipale(contesto), TransazionePrincipale(contesto), nome)
{
}

PuntoDiRitorno::~PuntoDiRitorno()
{
    if (aperto_)
        annulla();
}

void PuntoDiRitorno::conferma()
{
    // Cleared before the statement, so the destructor does not take the work back even if the
    // release fails.
    aperto_ = false;
    try {
        esegui(database_, transazione_, QStringLiteral("RELEASE SAVEPOINT ") + nome_);
    } catch (const db::Error&) {
        // The commit that follows ends the savepoint all the same.
    }
}

void PuntoDiRitorno::annulla()
{
    aperto_ = false;
    try {
        esegui(database_, transazione_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome_);
    } catch (const db::Error&) {
        try {
            if (transazione_.active())
                transazione_.rollbackRetaining();
        } catch (const db::Error&) {
        }
    }
}

} // namespace core
