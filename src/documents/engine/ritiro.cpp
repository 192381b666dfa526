/*
 * Takes back a document just created, deleting its lines and header unless the same year already
 * holds another document with a higher numbering key. The series' lock is taken first and outlives
 * the unit of work, so the check and the deletion see a numbering that stands still. Inside the
 * unit the document is read through the shared transaction, while the search for later numbers
 * runs in a short read-only transaction of its own.
 */
#include "documents/engine/documenti.h"
#include "documents/engine/numerazione_interna.h"

#include "core/context/tabx_form.h"
#include "platform/db/db.h"

#include <optional>

namespace documents {

// An ID that cannot be read as a key, or whose row is gone, counts as Eliminato; a database error,
// including a failed wait for the lock, comes back as Errore.
EsitoRitiro RitiraNuovoDocumento(TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return EsitoRitiro::Eliminato; // no document has such an ID
    EsitoRitiro esito = EsitoRitiro::Eliminato;
    try {
        // No number is given in the series while the document is weighed and deleted: a new
        // number after it would otherwise leave its number as a hole.
        BloccoNumerazione blocco(ctx, s);
        // The answer travels through `esito`, not through the unit's result: the lambda returns
        // false both for a vanished document and for one that is kept, and just the second sets
        // Tenuto.
        UnitaDiLavoro(ctx, [&] {
            db::Transaction& t = TransazionePrincipale(ctx);
            db::Query letto(ctx.IBDatabase1, t);
            letto.setSql(QStringList{QStringLiteral("SELECT DATAFATTURA,NFATTURA,") +
                                         ChiaveNumerazione() + QStringLiteral(" AS CHIAVE"),
                                     QStringLiteral("FROM ") + s.testata,
                                     QStringLiteral("WHERE ID=:ID")});
            letto.setInt(QStringLiteral("ID"), chiave);
            letto.open();
            if (letto.eof())
                return false; // gone already: nothing to take back
            const QDate data = letto.field(0).asDate();
            const QString numero = letto.field(1).asString();
            const QString chiaveNumero = letto.field(2).asString();
            letto.close();
            // Without a number or a valid date the document has no place in a year's sequence, so
            // it is deleted without looking for followers.
            if (!numero.isEmpty() && data.isValid()) {
                // Read as committed now, under the numbering lock: the shared transaction's
                // snapshot may be older than another operator's number.
                db::Transaction ora(ctx.IBDatabase1, db::TransactionOptions::readOnly());
                db::Query seguente(ctx.IBDatabase1, ora);
                seguente.setSql(QStringList{
                    QStringLiteral("SELECT FIRST 1 ID FROM ") + s.testata,
                    QStringLiteral("WHERE (DATAFATTURA>=:DAL)AND(DATAFATTURA<=:AL)"),
                    QStringLiteral("AND(ID<>:ID)"),
                    QStringLiteral("AND(") + ChiaveNumerazione() + QStringLiteral(">:CHIAVE)")});
                // A document dated 10 May 2024 is compared with those from 1 January to 31
                // December 2024; higher keys in other years do not hold it back.
                seguente.setDate(QStringLiteral("DAL"), QDate(data.year(), 1, 1));
                seguente.setDate(QStringLiteral("AL"), QDate(data.year(), 12, 31));
                seguente.setInt(QStringLiteral("ID"), chiave);
                seguente.setString(QStringLiteral("CHIAVE"), chiaveNumero);
                seguente.open();
                const bool seguito = !seguente.eof();
                seguente.close();
                ora.commit();
                if (seguito) {
                    esito = EsitoRitiro::Tenuto;
                    return false;
                }
            }
            // Lines go before the header they refer to, both in the shared transaction.
            db::Query righe(ctx.IBDatabase1, t);
            righe.setSql(QStringLiteral("DELETE FROM ") + s.righe +
                         QStringLiteral(" WHERE IDFATTURA=:ID"));
            righe.setInt(QStringLiteral("ID"), chiave);
            righe.execute();
            db::Query testata(ctx.IBDatabase1, t);
            testata.setSql(QStringLiteral("DELETE FROM ") + s.testata +
                           QStringLiteral(" WHERE ID=:ID"));
            testata.setInt(QStringLiteral("ID"), chiave);
            testata.execute();
            return true;
        });
    } catch (const db::Error&) {
        return EsitoRitiro::Errore;
    }
    return esito;
}

} // namespace documents
