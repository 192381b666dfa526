#pragma once

#include "platform/db/db.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace core {

class TTabXForm;

// A statement of the data modules together with its values, so that a failed write can be
// saved with what it was given. The text holds :NAME parameters only; every value is bound.
struct Istruzione
{
    QStringList sql;
    QVariantMap valori;

    // Runs it in the transaction; db::Error on failure. Answers the rows it touched.
    qint64 esegui(db::Database& database, db::Transaction& transazione) const;
    // Reads its rows in a short read-only transaction of its own, so that what other operators
    // committed is seen: a map a row, the column names in upper case.
    QList<QVariantMap> righe(db::Database& database) const;
    // The first of those rows, empty when there is none.
    QVariantMap primaRiga(db::Database& database) const;
    // Runs it through a query already prepared with this text.
    qint64 esegui(db::Query& preparata) const;
    // Saves it to the user's "Errore.sql".
    void salvaErrore(const TTabXForm& contesto) const;
};

} // namespace core
