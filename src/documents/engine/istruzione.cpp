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
    id = testo.trimmed().toLongLong(&ok);
    return ok;
}

long double R2(long double valore)
{
    return core::ArrotondaValore(2, valore);
}

bool ImportoNullo(long double valore)
{
    return std::fabs(static_cast<double>(R2(valore))) < 0.005;
}

bool ImportoPositivo(long double valore)
{
    return R2(valore) >= 0.005L;
}

db::Transaction& TransazionePrincipale(core::TTabXForm& contesto)
{
    contesto.IBTransaction1.ensureStarted();
    return contesto.IBTransaction1;
}

PuntoDiRitorno::PuntoDiRitorno(core::TTabXForm& contesto, const QString& nome)
    : contesto_(contesto), nome_(nome)
{
    Istruzione{{QStringLiteral("SAVEPOINT ") + nome_}, {}}.esegui(
        contesto_.IBDatabase1, TransazionePrincipale(contesto_));
}

PuntoDiRitorno::~PuntoDiRitorno()
{
    if (aperto_)
        annulla();
}

void PuntoDiRitorno::conferma()
{
    aperto_ = false;
    try {
        Istruzione{{QStringLiteral("RELEASE SAVEPOINT ") + nome_}, {}}.esegui(
            contesto_.IBDatabase1, contesto_.IBTransaction1);
    } catch (const db::Error&) {
        // The commit that follows ends the savepoint all the same.
    }
}

void PuntoDiRitorno::annulla()
{
    aperto_ = false;
    try {
        Istruzione{{QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome_}, {}}.esegui(
            contesto_.IBDatabase1, contesto_.IBTransaction1);
    } catch (const db::Error&) {
        try {
            if (contesto_.IBTransaction1.active())
                contesto_.IBTransaction1.rollbackRetaining();
        } catch (const db::Error&) {
        }
    }
}

} // namespace documents
