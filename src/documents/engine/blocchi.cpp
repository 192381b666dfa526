/*
 * Row locks and existence checks for the documents of a series. A lock is an update that changes
 * nothing, run in a transaction the caller owns and left open, so the rows stay held until that
 * transaction ends or CheckLock is called on it again. The checks work the other way: each opens a
 * short transaction of its own, reads and commits, and so holds nothing afterwards. Refusals met
 * while locking are shown to the operator here, while errors of the checks go up to the caller.
 */
#include "documents/engine/documenti.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/locks/transazioni_blocco.h"
#include "platform/ui/prompts.h"

namespace documents {

namespace {

// Runs a SELECT in a short transaction of its own, so that what other operators committed
// is seen; true when it gives a row.
bool Esiste(TTabXForm& ctx, const QStringList& sql, const QVariantMap& valori)
{
    auto t = core::AvviaTransazioneNowait(ctx.IBDatabase1);
    db::Query q(ctx.IBDatabase1, *t);
    q.setSql(sql);
    // The keys of the map are the parameter names of the SQL without the colon, so both must be
    // spelled alike.
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.open();
    const bool trovato = !q.eof();
    q.close();
    // Reached only when the query succeeds: a db::Error is not caught here and reaches whoever
    // asked for the check.
    t->commit();
    return trovato;
}

const char* const kErroreBlocco = "Errore interno durante il blocco del documento";

// Any other refusal of the archive: said in Italian, the archive's own words after.
void Errore(const db::Error& e)
{
    ui::prompts().error(QString::fromUtf8(kErroreBlocco) + QLatin1Char('\n') +
                        core::TestoErroreArchivio(e));
}

// Another operator's lock or pending change of the row; anything else is an error.
void Rifiuto(const db::Error& e, const char* occupato)
{
    if (e.isLockConflict())
        ui::prompts().warning(QString::fromUtf8(occupato));
    else
        Errore(e);
}

} // namespace

// True means the caller may go on, with the document held if `blocca` is set; false means the
// operator has already been told why not.
bool CheckLock(const Serie& s, db::Transaction& blocco, const QString& id, bool blocca)
{
    try {
        // One transaction holds one document at a time: starting over drops whatever the previous
        // call had locked.
        if (blocco.active())
            blocco.rollback();
        blocco.start();
    } catch (const db::Error& e) {
        Errore(e);
        return false;
    }
    // With `blocca` false the call serves to release: the old hold is gone and the fresh
    // transaction has touched no row.
    if (!blocca)
        return true;
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true; // no document has such an ID: nothing to hold
    db::Database& d = blocco.database();
    try {
        // ID=ID leaves the data as it is but makes the row a pending change of this transaction,
        // which other operators' updates then run into.
        Istruzione{{QStringLiteral("UPDATE %1 SET").arg(s.testata), QStringLiteral("ID=ID"),
                    QStringLiteral("WHERE (ID=:ID)")},
                   {{QStringLiteral("ID"), chiave}}}
            .esegui(d, blocco);
    } catch (const db::Error& e) {
        Rifiuto(e, "Attenzione: il record corrente è già in uso da parte di un altro operatore");
        return false;
    }
    try {
        // The lines are held too, by their link to the header; a document without lines simply
        // matches no row here.
        Istruzione{{QStringLiteral("UPDATE %1 SET").arg(s.righe),
                    QStringLiteral("IDFATTURA=IDFATTURA"),
                    QStringLiteral("WHERE (IDFATTURA=:ID)")},
                   {{QStringLiteral("ID"), chiave}}}
            .esegui(d, blocco);
    } catch (const db::Error& e) {
        // The header is already held at this point, so the rollback lets it go; the restart leaves
        // the transaction active as on the other paths. A failure in here is swallowed so that the
        // operator hears of the first error, `e`.
        try {
            blocco.rollback();
            blocco.start();
        } catch (const db::Error&) {
        }
        Rifiuto(e, "Attenzione: il testo corrente è già in uso da parte di un altro operatore");
        return false;
    }
    return true;
}

// An ID that IdDocumento cannot convert counts as absent, whereas CheckLock lets the same ID
// through with true.
bool VerificaEsistenza(TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return false;
    return Esiste(ctx,
                  {QStringLiteral("SELECT 1 FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")},
                  {{QStringLiteral("ID"), chiave}});
}

bool VerificaEsistenzaProfess(TTabXForm& ctx, const QString& codice)
{
    return Esiste(
        ctx, {QStringLiteral("SELECT 1 FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")},
        {{QStringLiteral("CODICE"), codice}});
}

bool VerificaEsistenzaPrestaz(TTabXForm& ctx, const QString& professionista,
                              const QString& prestazione)
{
    // Without a professional there is no price list to look in, so no query is run.
    if (professionista.isEmpty())
        return false;
    return Esiste(ctx,
                  {QStringLiteral("SELECT 1 FROM PRESTAZ"),
                   QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA)"),
                   QStringLiteral("AND(CODICEPRESTAZIONE=:CODICEPRESTAZIONE)")},
                  {{QStringLiteral("CODICEPROFESSIONISTA"), professionista},
                   {QStringLiteral("CODICEPRESTAZIONE"), prestazione}});
}

void TrovaPrimoPianoTerapiaChiuso(TTabXForm& ctx, const QString& cliente, QString& id)
{
    id.clear();
    auto t = core::AvviaTransazioneNowait(ctx.IBDatabase1);
    db::Query q(ctx.IBDatabase1, *t);
    // Picks one plan of the patient with STATUS 2 that no row of FATTURE refers to; `id` stays
    // empty when there is none.
    q.setSql(QStringList{
        QStringLiteral("SELECT FIRST 1"), QStringLiteral("   A.ID"), QStringLiteral("FROM"),
        QStringLiteral("   TERAPIE A"), QStringLiteral("WHERE"),
        QStringLiteral("   (A.CLIENTE=:CLIENTE)"), QStringLiteral("   AND(A.STATUS=2)"),
        QStringLiteral("   AND("), QStringLiteral("      NOT EXISTS("),
        QStringLiteral("         SELECT"), QStringLiteral("            *"),
        QStringLiteral("         FROM"), QStringLiteral("            FATTURE A1"),
        QStringLiteral("         WHERE"), QStringLiteral("            A1.PIANOTERAPIE=A.ID"),
        QStringLiteral("      )"), QStringLiteral("   )")});
    q.setString(QStringLiteral("CLIENTE"), cliente);
    q.open();
    if (!q.eof())
        id = q.field(0).asString();
    q.close();
    t->commit();
}

} // namespace documents
