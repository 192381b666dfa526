/*
 * Updates a few permitted columns of a document header inside the caller's lock transaction, and
 * on request those of its internal sub-documents too. Column names are checked before the database
 * is touched; then the header's date and number are read, and the UPDATE built from them runs in
 * the same transaction. Once that work has begun, each outcome ends the transaction and tries to
 * start it again for the caller.
 */
#include "documents/engine/modifiche.h"

#include "documents/engine/documenti.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"

#include <optional>

namespace documents {

namespace {

const char* const kColonne[] = {"PUNTEGGIO",  "FLAG1",         "FLAG2",
                                "FLAG3",      "BOLLOVIRTUALE", "PAGAMENTO",
                                "RIFINCASSO", "CODICECLIENTE", "CONSENSO730"};

// Column names go into the SQL text itself, where they cannot be bound, so only exact,
// case-sensitive matches with the list pass.
bool ColonnaAmmessa(const QString& c)
{
    for (const char* k : kColonne)
        if (c == QLatin1String(k))
            return true;
    return false;
}

// Drops what is pending and begins afresh. Errors are swallowed so that the caller's result still
// gets through, which means the transaction may be left inactive.
void Riparti(db::Transaction& blocco)
{
    try {
        if (blocco.active())
            blocco.rollback();
        blocco.start();
    } catch (const db::Error&) {
    }
}

} // namespace

EsitoModifica ScriviModificaDocumento(core::TTabXForm& ctx, const Serie& s,
                                      db::Transaction& blocco, const QString& id,
                                      const QVariantMap& valori, bool conInterne)
{
    const QString kErrore =
        QStringLiteral("Errore interno durante il salvataggio delle modifiche");
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return EsitoModifica::Cancellato;
    QStringList assegna;
    QVariantMap legati{{QStringLiteral("ID"), chiave}};
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        if (!ColonnaAmmessa(it.key())) {
            ui::prompts().error(kErrore);
            return EsitoModifica::Errore;
        }
        assegna << QStringLiteral("%1=:V_%1").arg(it.key());
        // The V_ prefix keeps column values apart from the parameters ID, DATA and PREFISSO: FLAG1
        // becomes "FLAG1=:V_FLAG1", bound as V_FLAG1.
        legati.insert(QStringLiteral("V_") + it.key(), it.value());
    }
    // With no columns there is no valid UPDATE to build; the transaction stays as it was found.
    if (assegna.isEmpty())
        return EsitoModifica::Fatto;
    db::Database& d = blocco.database();
    std::optional<Istruzione> istruzione;
    try {
        if (!blocco.active())
            blocco.start();
        QDate data;
        QString numero;
        {
            db::Query q(d, blocco);
            q.setSql(QStringList{QStringLiteral("SELECT DATAFATTURA, NFATTURA"),
                                 QStringLiteral("FROM %1").arg(s.testata),
                                 QStringLiteral("WHERE ID=:ID")});
            q.setInt(QStringLiteral("ID"), chiave);
            q.open();
            if (q.eof()) {
                q.close();
                Riparti(blocco);
                return EsitoModifica::Cancellato;
            }
            data = q.field(0).asDate();
            numero = q.field(1).asString().trimmed();
            q.close();
        }
        QStringList sql{QStringLiteral("UPDATE %1 SET").arg(s.testata),
                        QStringLiteral("  ") + assegna.join(QStringLiteral(",")),
                        QStringLiteral("WHERE (ID=:ID)")};
        // Number "00012" gives the prefix "00012INT". An empty number would leave a bare "INT", no
        // longer tied to this document.
        if (conInterne && data.isValid() && !numero.isEmpty()) {
            sql << QStringLiteral("OR((DATAFATTURA=:DATA)")
                << QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO))");
            legati.insert(QStringLiteral("DATA"), data);
            legati.insert(QStringLiteral("PREFISSO"), numero + QStringLiteral("INT"));
        }
        // Set only now, so a failure while starting or reading leaves no statement to save.
        istruzione = Istruzione{sql, legati};
        if (istruzione->esegui(d, blocco) < 1) {
            Riparti(blocco);
            return EsitoModifica::Cancellato;
        }
        blocco.commit();
        blocco.start();
        return EsitoModifica::Fatto;
    } catch (const db::Error& e) {
        // The rollback comes before the messages, so no rows stay held while the operator reads
        // them.
        Riparti(blocco);
        if (e.isLockConflict()) {
            ui::prompts().warning(QStringLiteral(
                "Attenzione: il record corrente è già in uso da parte di un altro operatore"));
            return EsitoModifica::Occupato;
        }
        if (istruzione)
            istruzione->salvaErrore(ctx);
        ui::prompts().error(kErrore + QLatin1Char('\n') + core::TestoErroreArchivio(e));
        return EsitoModifica::Errore;
    }
}

} // namespace documents
