#pragma once

#include "platform/db/db.h"

#include <QStringList>
#include <QVariantMap>

namespace core {
class TTabXForm;
}

namespace documents {

// A statement of the engine together with its values, so that a failed write can be saved
// with what it was given. The text holds :NAME parameters only; every value is bound.
struct Istruzione
{
    QStringList sql;
    QVariantMap valori;

    // Runs it in the transaction; db::Error on failure. Answers the rows it touched.
    qint64 esegui(db::Database& database, db::Transaction& transazione) const;
    // Runs it through a query already prepared with this text.
    qint64 esegui(db::Query& preparata) const;
    // Saves it to the user's "Errore.sql".
    void salvaErrore(const core::TTabXForm& contesto) const;
};

// A document ID as the archive keys it; false when the text is no whole number, which no
// document has.
bool IdDocumento(const QString& testo, qint64& id);

// Money compared as money: two decimals, never exact floating equality.
bool ImportoNullo(long double valore);
bool ImportoPositivo(long double valore);
long double R2(long double valore);

// Statements of the engine's own, run in the context's shared transaction of the main
// archive and left in its hands (started when idle).
db::Transaction& TransazionePrincipale(core::TTabXForm& contesto);

// A savepoint of the shared transaction: what the engine writes after it can be taken back
// without touching the caller's own pending work. Taken back when dropped unneeded.
class PuntoDiRitorno
{
public:
    PuntoDiRitorno(core::TTabXForm& contesto, const QString& nome);
    ~PuntoDiRitorno();
    PuntoDiRitorno(const PuntoDiRitorno&) = delete;
    PuntoDiRitorno& operator=(const PuntoDiRitorno&) = delete;

    // Keeps what was written since (the caller commits it).
    void conferma();
    // Takes back what was written since; failing that, the whole pending work of the shared
    // transaction, so that nothing half-made is ever committed.
    void annulla();

private:
    core::TTabXForm& contesto_;
    QString nome_;
    bool aperto_ = true;
};

} // namespace documents
