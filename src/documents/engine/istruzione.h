#pragma once

#include "core/context/transazione_condivisa.h"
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

// Money compared as money, in cents (core::Centesimi), never as floating point.
bool ImportoNullo(long double valore);
bool ImportoPositivo(long double valore);
long double R2(long double valore);

// The shared transaction of the main archive and its savepoints are the core's.
using core::PuntoDiRitorno;
using core::TransazionePrincipale;
using core::UnitaDiLavoro;

} // namespace documents
