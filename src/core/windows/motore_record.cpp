/*
 * Carries one record through insert, edit, delete, cancel and save, answering with an outcome that
 * the window turns into messages. transazione2_ serves short reads of what is committed at that
 * moment, scrittura_ the writes. Nuovo(), Adotta() or Edita() opens a record and leaves its state
 * in modalita_, ChiaveCorrente and letta_; a successful Memorizza() or an Annulla() ends it, while
 * a failed save leaves it open unless the lock was lost. Table and column names pass Nome() before
 * they enter the SQL text, and values are bound as parameters.
 */
#include "core/windows/motore_record.h"

#include "core/archivio/errore_sql.h"
#include "core/errori/guardia.h"
#include "core/locks/stessa_riga.h"
#include "core/locks/transazioni_blocco.h"
#include "platform/db/db.h"

namespace core {

TMotoreRecord::TMotoreRecord(TTabXForm& contesto, const QString& tabella, const QString& chiave,
                             Blocco blocca)
    : Tabella(tabella.toUpper()), Chiave(chiave.toUpper()), ctx_(contesto),
      blocca_(std::move(blocca)),
      transazione2_(contesto.IBDatabase1, db::TransactionOptions::lock()),
      scrittura_(contesto.IBDatabase1, db::TransactionOptions::lock())
{
    ImpostaTransazioneNowait(transazione2_);
    ImpostaTransazioneNowait(scrittura_);
    Nome(Tabella, Chiave);
    db::Query q(ctx_.IBDatabase1, transazione2_);
    // The system tables hold unquoted names in upper case, which is why Tabella and Chiave were
    // upper-cased first. The type belongs to the column's domain, hence the join through
    // RDB$FIELD_SOURCE.
    q.setSql(QStringLiteral("SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R JOIN "
                            "RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                            "WHERE R.RDB$RELATION_NAME = :T AND R.RDB$FIELD_NAME = :C"));
    q.setValue(QStringLiteral("T"), Tabella);
    q.setValue(QStringLiteral("C"), Chiave);
    q.open();
    // Text types: 14 CHAR, 37 VARCHAR.
    const int tipo = q.eof() ? 8 : q.field(0).asInt();
    // A key column that is not found counts as numeric: the fallback 8 differs from both 14 and
    // 37. ValoreChiave() depends on this flag for each key it binds.
    chiaveNumerica_ = tipo != 14 && tipo != 37;
    q.close();
    transazione2_.rollback();
}

// Throws unless the archive knows the table and, when one is given, the column. Names cannot be
// bound like values, so every name joined into a statement has to come through here first. With an
// empty column the table alone is checked, and trimmed() drops the space left at the end of the
// message.
void TMotoreRecord::Nome(const QString& tabella, const QString& colonna)
{
    db::Transaction& tr = ctx_.IBTransaction1;
    if (!db::isKnownTable(ctx_.IBDatabase1, tr, tabella) ||
        (!colonna.isEmpty() && !db::isKnownColumn(ctx_.IBDatabase1, tr, tabella, colonna)))
        throw db::Error(QStringLiteral("Nome sconosciuto nell'archivio: %1 %2")
                            .arg(tabella, colonna)
                            .trimmed());
}

// Gives the key in the type its column needs. For a numeric column " 42 " becomes 42, while "12a"
// or an empty text becomes an invalid QVariant; without the ok test the failed conversion would
// yield 0 and could address a real row.
QVariant TMotoreRecord::ValoreChiave(const QString& chiave) const
{
    if (!chiaveNumerica_)
        return chiave;
    bool ok = false;
    const qint64 n = chiave.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// Keeps two texts of one failure: the archive's own message and the wording meant for the
// operator.
void TMotoreRecord::Fallito(const db::Error& e)
{
    errore_ = QString::fromUtf8(e.what());
    errorePerUtente_ = TestoErroreArchivio(e);
}

// A write left open by an earlier failure is rolled back first, so that each write begins on a
// snapshot of its own and commits nothing that belongs to the previous one.
void TMotoreRecord::Inizia()
{
    if (scrittura_.active())
        scrittura_.rollback();
    scrittura_.start();
}

// Called mostly from catch blocks, so a rollback that fails is swallowed: a second exception would
// hide the first error and skip the caller's answer.
void TMotoreRecord::Annullata()
{
    try {
        if (scrittura_.active())
            scrittura_.rollback();
    } catch (const db::Error&) {
    }
}

// The condition on the key is there so that a WHERE always exists and whatever follows can simply
// be appended as AND(...). A restriction adds the parameter :RESTRIZIONE, whose value comes from
// ValoriBase(); the two must be used together.
QStringList TMotoreRecord::SqlBase() const
{
    QStringList sql{
        QStringLiteral("SELECT"), QStringLiteral("  *"),
        QStringLiteral("FROM"),   QStringLiteral("  ") + Tabella,
        QStringLiteral("WHERE"),  QStringLiteral("  ") + Chiave + QStringLiteral(" IS NOT NULL")};
    if (Ristretto())
        sql << QStringLiteral("AND(%1 = :RESTRIZIONE)").arg(colonnaRestrizione_);
    return sql;
}

QHash<QString, QVariant> TMotoreRecord::ValoriBase() const
{
    if (!Ristretto())
        return {};
    return {{QStringLiteral("RESTRIZIONE"), codiceRestrizione_}};
}

// The name is checked before either field changes, so an unknown column throws and leaves the
// former restriction in force.
void TMotoreRecord::Restringi(const QString& colonna, const QVariant& codice)
{
    const QString c = colonna.toUpper();
    Nome(Tabella, c);
    colonnaRestrizione_ = c;
    codiceRestrizione_ = codice;
}

void TMotoreRecord::TogliRestrizione()
{
    colonnaRestrizione_.clear();
    codiceRestrizione_ = QVariant();
}

// Writes and commits a row holding the key and the scheletro_ columns. Being committed, it
// outlives this call and stays in the table until a save completes it or RimuoviScheletro()
// deletes it.
bool TMotoreRecord::InserisciScheletro(const QString& chiave)
{
    QStringList colonne{Chiave};
    QStringList segnaposti{QStringLiteral(":K")};
    for (auto it = scheletro_.cbegin(); it != scheletro_.cend(); ++it) {
        Nome(Tabella, it.key());
        colonne << it.key().toUpper();
        // The number is the list's size after the append, and the key already takes the first
        // place: two extra columns get :V2 and :V3. The binding loop below starts from i = 1 and
        // increments first, so it meets the same numbers as long as both loops walk scheletro_ in
        // the same order.
        segnaposti << QStringLiteral(":V%1").arg(colonne.size());
    }
    db::Query q(ctx_.IBDatabase1, scrittura_);
    q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(Tabella, colonne.join(QLatin1Char(',')), segnaposti.join(QLatin1Char(','))));
    q.setValue(QStringLiteral("K"), ValoreChiave(chiave));
    int i = 1;
    for (auto it = scheletro_.cbegin(); it != scheletro_.cend(); ++it)
        q.setValue(QStringLiteral("V%1").arg(++i), it.value());
    try {
        Inizia();
        q.execute();
        scrittura_.commit();
    } catch (const db::Error& e) {
        Fallito(e);
        // A duplicate key and a lock conflict are reported alike: in both cases another row or
        // another operator's open transaction stands in the way of this key.
        chiaveOccupata_ = e.isDuplicateKey() || e.isLockConflict();
        Annullata();
        return false;
    }
    scheletroPresente_ = true;
    return true;
}

// Answers true when no skeleton is left, also when there was none to remove. On failure
// scheletroPresente_ stays true, so a later Memorizza() writes to the row still there and does not
// insert it twice.
bool TMotoreRecord::RimuoviScheletro()
{
    if (!scheletroPresente_)
        return true;
    try {
        Inizia();
        db::Query q(ctx_.IBDatabase1, scrittura_);
        q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :K").arg(Tabella, Chiave));
        q.setValue(QStringLiteral("K"), ValoreChiave(ChiaveCorrente));
        q.execute();
        scrittura_.commit();
    } catch (const db::Error& e) {
        Annullata();
        // Another operator may have removed it first (the main transaction's snapshot still
        // saw it): then there is nothing left to remove.
        if (!Rileggi(ChiaveCorrente).isEmpty()) {
            Fallito(e);
            return false;
        }
    }
    scheletroPresente_ = false;
    return true;
}

// The values are kept in scheletro_ because Memorizza() may have to build the row again. Mode and
// current key change only once the insert is committed; a failure leaves both as they were.
TEsitoRecord TMotoreRecord::Nuovo(const QString& chiave, const QVariantMap& valori)
{
    errore_.clear();
    chiaveOccupata_ = false;
    scheletro_ = valori;
    scheletroPresente_ = false;
    adottata_ = false;
    if (!InserisciScheletro(chiave))
        return TEsitoRecord::Errore;
    ChiaveCorrente = chiave;
    modalita_ = TModalitaRecord::Inserimento;
    return TEsitoRecord::Fatto;
}

// Opens an insert on a key without writing a row. adottata_ stops Memorizza() from inserting a
// skeleton, and scheletroPresente_ at false stops a cancel or a failed save from deleting the row.
void TMotoreRecord::Adotta(const QString& chiave)
{
    errore_.clear();
    chiaveOccupata_ = false;
    scheletro_.clear();
    scheletroPresente_ = false;
    adottata_ = true;
    ChiaveCorrente = chiave;
    modalita_ = TModalitaRecord::Inserimento;
}

// An empty map means that no row has this key; the callers test isEmpty() for a deleted record.
// The read runs in the caller's transaction and therefore sees that transaction's view of the row.
QVariantMap TMotoreRecord::Leggi(db::Transaction& transazione, const QString& chiave)
{
    QVariantMap riga;
    db::Query q(ctx_.IBDatabase1, transazione);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :K").arg(Tabella, Chiave));
    q.setValue(QStringLiteral("K"), ValoreChiave(chiave));
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i), q.field(i).asVariant());
    q.close();
    return riga;
}

// Starts a new transaction at each call to see what other operators have committed up to now. One
// still active after a read that threw is rolled back first.
QVariantMap TMotoreRecord::Rileggi(const QString& chiave)
{
    if (transazione2_.active())
        transazione2_.rollback();
    transazione2_.start();
    QVariantMap riga = Leggi(transazione2_, chiave);
    transazione2_.commit();
    return riga;
}

TEsitoRecord TMotoreRecord::Edita(const QString& chiave, QVariantMap& riga)
{
    errore_.clear();
    bloccoPerso_ = false;
    if (!blocca_(chiave, true))
        return TEsitoRecord::Occupato;
    // The lock answers "taken" for a row that is no longer there: the read tells.
    riga = Rileggi(chiave);
    if (riga.isEmpty()) {
        blocca_(QString(), false);
        return TEsitoRecord::Cancellato;
    }
    ChiaveCorrente = chiave;
    // The row as first read is the yardstick of the whole edit: RiprendiBlocco() and ComeLetta()
    // compare the current row with it.
    letta_ = riga;
    modalita_ = TModalitaRecord::Editazione;
    return TEsitoRecord::Fatto;
}

// The lock is taken only to learn whether it can be had, and is let go before returning. The
// answer holds for that moment only, so Elimina() finds out again for itself whether the row is
// still there.
TEsitoRecord TMotoreRecord::ProvaElimina(const QString& chiave)
{
    errore_.clear();
    if (!blocca_(chiave, true))
        return TEsitoRecord::Occupato;
    const bool presente = !Rileggi(chiave).isEmpty();
    blocca_(QString(), false);
    return presente ? TEsitoRecord::Fatto : TEsitoRecord::Cancellato;
}

TEsitoRecord TMotoreRecord::Elimina(const QString& chiave)
{
    return Elimina(chiave, {});
}

TEsitoRecord TMotoreRecord::Elimina(const QString& chiave, const Controllo& controllo)
{
    errore_.clear();
    try {
        Inizia();
        db::Query q(ctx_.IBDatabase1, scrittura_);
        q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :K").arg(Tabella, Chiave));
        q.setValue(QStringLiteral("K"), ValoreChiave(chiave));
        q.execute();
        if (q.rowsAffected() != 1) {
            Annullata();
            return TEsitoRecord::Cancellato;
        }
        // The check runs after the delete but before the commit, in the same transaction, so it
        // sees the table without the row. A non-empty answer rolls back, which restores the row,
        // and becomes the error text.
        if (controllo) {
            const QString rifiuto = controllo(ctx_.IBDatabase1, scrittura_);
            if (!rifiuto.isEmpty()) {
                Annullata();
                errore_ = rifiuto;
                errorePerUtente_ = rifiuto;
                return TEsitoRecord::Rifiutato;
            }
        }
        scrittura_.commit();
    } catch (const db::Error& e) {
        Annullata();
        // Deleted by another operator since the main transaction's snapshot was taken.
        if (Rileggi(chiave).isEmpty())
            return TEsitoRecord::Cancellato;
        Fallito(e);
        return TEsitoRecord::Errore;
    }
    return TEsitoRecord::Fatto;
}

// An empty key with false is the release form of the lock operation. The mode does not change: an
// edit in progress goes on without its lock until RiprendiBlocco() takes it back.
void TMotoreRecord::RilasciaBlocco()
{
    blocca_(QString(), false);
}

bool TMotoreRecord::RiprendiBlocco()
{
    bloccoPerso_ = false;
    if (modalita_ != TModalitaRecord::Editazione)
        return true;
    // The row stays editable only under its lock and only as the edit read it: another
    // operator who took the lock meanwhile keeps it, and one who changed the row and let it
    // go again has written what this edit would overwrite. Either way this edit ends.
    try {
        // The order matters: the row is compared only once the lock is held, so it cannot change
        // between the comparison and the rest of the edit.
        if (blocca_(ChiaveCorrente, true) && StessaRiga(Rileggi(ChiaveCorrente), letta_))
            return true;
    } catch (const db::Error& e) {
        Fallito(e);
    }
    PerdiBlocco();
    return false;
}

// Reads through the transaction that is about to write, so the row compared and the row updated
// belong to one snapshot. An insert has no earlier reading to compare and passes at once. A
// difference also ends the edit.
bool TMotoreRecord::ComeLetta(db::Transaction& transazione)
{
    bloccoPerso_ = false;
    if (modalita_ != TModalitaRecord::Editazione ||
        StessaRiga(Leggi(transazione, ChiaveCorrente), letta_))
        return true;
    errore_ = QStringLiteral("Il record con %1 %2 è stato modificato da un altro operatore dopo "
                             "la lettura")
                  .arg(Chiave, ChiaveCorrente);
    errorePerUtente_ = errore_;
    PerdiBlocco();
    return false;
}

// Ends the edit, not just the lock. bloccoPerso_ tells the caller that the mode has gone back to
// browsing, which an error outcome alone would not show.
void TMotoreRecord::PerdiBlocco()
{
    blocca_(QString(), false);
    modalita_ = TModalitaRecord::Consultazione;
    letta_.clear();
    bloccoPerso_ = true;
}

TEsitoRecord TMotoreRecord::Annulla()
{
    errore_.clear();
    blocca_(QString(), false);
    // Must be evaluated before the mode is reset, since only an insert has a skeleton to remove.
    // The mode returns to browsing even when the removal fails; ChiaveCorrente is kept, so the row
    // left behind can still be named.
    const bool ok = modalita_ != TModalitaRecord::Inserimento || RimuoviScheletro();
    adottata_ = false;
    letta_.clear();
    modalita_ = TModalitaRecord::Consultazione;
    return ok ? TEsitoRecord::Fatto : TEsitoRecord::Errore;
}

TEsitoRecord TMotoreRecord::Memorizza(const QVariantMap& valori)
{
    return Memorizza(valori, {});
}

TEsitoRecord TMotoreRecord::Memorizza(const QVariantMap& valori, const Seguito& seguito)
{
    errore_.clear();
    bloccoPerso_ = false;
    QStringList sql{QStringLiteral("UPDATE ") + Tabella + QStringLiteral(" SET")};
    QStringList assegnazioni;
    int i = 0;
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        // An unknown column throws here, outside the try and before the lock is released, so an
        // edit stays open and locked. Columns are numbered in map order: values for A and B give A
        // = :V1 and B = :V2, and the binding loop below repeats that order.
        Nome(Tabella, it.key());
        assegnazioni << QStringLiteral("  %1 = :V%2").arg(it.key().toUpper()).arg(++i);
    }
    sql << assegnazioni.join(QStringLiteral(",\n"));
    sql << QStringLiteral("WHERE") << QStringLiteral("  %1 = :K").arg(Chiave);
    QVariantMap legati;
    // The lock transaction holds the row: it goes just before the write's transaction writes
    // it, and is taken again when the write is refused.
    blocca_(QString(), false);
    try {
        // A skeleton removed by a failed save is made again first.
        if (modalita_ == TModalitaRecord::Inserimento && !adottata_ && !scheletroPresente_ &&
            !InserisciScheletro(ChiaveCorrente))
            throw db::Error(errore_);
        Inizia();
        // The write's snapshot starts after the lock went, and it fails at once on any change
        // committed since: the row it reads is the row it writes. Unless that is the row the
        // edit read, another operator came in between, and his values stay.
        if (!ComeLetta(scrittura_)) {
            // The edit is already over at this point, so the lock is not taken again as it is
            // after a failed write.
            Annullata();
            return TEsitoRecord::Occupato;
        }
        db::Query q(ctx_.IBDatabase1, scrittura_);
        q.setSql(sql);
        i = 0;
        for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
            q.setValue(QStringLiteral("V%1").arg(++i), it.value());
            legati.insert(QStringLiteral("V%1").arg(i), it.value());
        }
        q.setValue(QStringLiteral("K"), ValoreChiave(ChiaveCorrente));
        legati.insert(QStringLiteral("K"), ChiaveCorrente);
        q.execute();
        // An update that finds no row is no error for the archive; throwing sends it down the same
        // path as a refused write.
        if (q.rowsAffected() != 1)
            throw db::Error(QStringLiteral("Il record con %1 %2 non è più nell'archivio")
                                .arg(Chiave, ChiaveCorrente));
        // The follow-up writes in the same transaction, so its changes are committed or undone
        // together with the row. A db::Error it throws refuses the whole save.
        if (seguito)
            seguito(ctx_.IBDatabase1, scrittura_);
        scrittura_.commit();
    } catch (const db::Error& e) {
        Fallito(e);
        // The rollback has to come before the lock is retaken below: the uncommitted update still
        // holds the row.
        Annullata();
        if (SalvaIstruzioneRifiutata)
            SalvaErroreSql(ctx_.GetNumUser(), sql, legati);
        // An insert stays open without its row, so nothing half filled remains while the operator
        // corrects the values; the next save inserts the skeleton again. An edit goes on only if
        // its lock and its unchanged row can be had back.
        if (modalita_ == TModalitaRecord::Inserimento)
            RimuoviScheletro();
        else
            RiprendiBlocco();
        return TEsitoRecord::Errore;
    }
    // The row is now a full record: with the flag still set, a later removal would delete it.
    scheletroPresente_ = false;
    adottata_ = false;
    letta_.clear();
    modalita_ = TModalitaRecord::Consultazione;
    return TEsitoRecord::Fatto;
}

// Counts the rows holding valore, leaving out the one whose key is escludi, so that a record
// checked for duplicates does not count itself. The exclusion uses this engine's key column, so
// with escludi given, tabella must have a column of that name.
int TMotoreRecord::Conta(const QString& tabella, const QString& colonna, const QVariant& valore,
                         const QString& escludi)
{
    Nome(tabella, colonna);
    if (transazione2_.active())
        transazione2_.rollback();
    transazione2_.start();
    db::Query q(ctx_.IBDatabase1, transazione2_);
    QString sql =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :V").arg(tabella.toUpper(), colonna);
    if (!escludi.isEmpty())
        sql += QStringLiteral(" AND %1 <> :K").arg(Chiave);
    q.setSql(sql);
    q.setValue(QStringLiteral("V"), valore);
    if (!escludi.isEmpty())
        q.setValue(QStringLiteral("K"), ValoreChiave(escludi));
    q.open();
    const int n = q.field(0).asInt();
    q.close();
    transazione2_.commit();
    return n;
}

// Returns the description from the first matching row. No match gives an empty text, which the
// caller cannot tell from an empty description.
QString TMotoreRecord::Decodifica(const QString& tabella, const QString& colonna,
                                  const QVariant& valore, const QString& descrizione)
{
    Nome(tabella, colonna);
    Nome(tabella, descrizione);
    if (transazione2_.active())
        transazione2_.rollback();
    transazione2_.start();
    db::Query q(ctx_.IBDatabase1, transazione2_);
    q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :V")
                 .arg(descrizione, tabella.toUpper(), colonna));
    q.setValue(QStringLiteral("V"), valore);
    q.open();
    const QString testo = q.eof() ? QString() : q.field(0).asString();
    q.close();
    transazione2_.commit();
    return testo;
}

} // namespace core
