#pragma once

// The shared transactions a call works in (the context's transaction of the main archive, a
// table's transaction) and the one way to write in them: a unit of work that is committed
// keeping the transaction when it ends well and taken back, alone, when it fails. The context
// (tabx_form.cpp) implements the two calls made on it here; this header never includes the
// context's.

#include "platform/db/db.h"

#include <QString>

#include <type_traits>
#include <utility>

namespace core {

class TTabXForm;

// The context's connection to the main archive.
db::Database& ArchivioPrincipale(TTabXForm& contesto);
// The context's shared transaction of the main archive, started when idle and left in the
// context's hands.
db::Transaction& TransazionePrincipale(TTabXForm& contesto);

// A savepoint of a shared transaction: what is written after it can be taken back without
// touching the work already pending in the transaction. Taken back when dropped unneeded.
class PuntoDiRitorno
{
public:
    // On `transazione` (started when idle). Without a name the savepoint gets one of its own,
    // different from every other of the process, so that units may nest.
    PuntoDiRitorno(db::Database& database, db::Transaction& transazione, const QString& nome = {});
    // On the context's shared transaction of the main archive.
    explicit PuntoDiRitorno(TTabXForm& contesto, const QString& nome = {});
    ~PuntoDiRitorno();
    PuntoDiRitorno(const PuntoDiRitorno&) = delete;
    PuntoDiRitorno& operator=(const PuntoDiRitorno&) = delete;

    // Keeps what was written since (the caller commits it).
    void conferma();
    // Takes back what was written since; failing that, the whole pending work of the
    // transaction, so that nothing half-made is ever committed.
    void annulla();

private:
    db::Database& database_;
    db::Transaction& transazione_;
    QString nome_;
    bool aperto_ = true;
};

// A unit of work in a shared transaction: `scrivi` runs after a savepoint. When it ends well
// (returns, or answers true) the transaction is committed keeping its context, the work that
// was pending in it included. When it answers false or throws, what it wrote is taken back and
// nothing else; the exception goes on to the caller. Answers whether it was committed.
template <typename Lavoro>
bool UnitaDiLavoro(db::Database& database, db::Transaction& transazione, Lavoro&& scrivi)
{
    PuntoDiRitorno punto(database, transazione);
    if constexpr (std::is_void_v<std::invoke_result_t<Lavoro&>>) {
        scrivi();
    } else {
        if (!scrivi())
            return false;
    }
    punto.conferma();
    transazione.commitRetaining();
    return true;
}

// The same in the context's shared transaction of the main archive.
template <typename Lavoro> bool UnitaDiLavoro(TTabXForm& contesto, Lavoro&& scrivi)
{
    return UnitaDiLavoro(ArchivioPrincipale(contesto), TransazionePrincipale(contesto),
                         std::forward<Lavoro>(scrivi));
}

} // namespace core
