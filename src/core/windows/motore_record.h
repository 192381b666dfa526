#pragma once

// The statement side of a record window: the life cycle of one row of one table (skeleton
// insert, edit under the row lock, save, cancel, delete) and the reads the window needs,
// without widgets, so that the cycle is driven and checked without clicking.
//
// Every value is bound; the table, the key and every column name are checked against the
// archive before they reach statement text. Each write runs in a no-wait transaction of its
// own, started for it and committed at once, and re-reads run in the window's concurrency
// no-wait transaction (Transazione2), ended and started again before each one: both see what
// other operators have committed until then, so a row another operator changed meanwhile is
// neither read stale nor refused as a conflict of an old snapshot.
//
// The cycle also closes the holes a row lock leaves on its own:
//  - a keyed UPDATE or DELETE that changes no row is a failure, never a success;
//  - Edita takes the lock, then reads the row as committed: the edit starts from it, and a
//    row gone meanwhile (the lock answers "taken" for a missing row) is reported as deleted;
//  - a failed save in insert mode removes the skeleton row, and the next save makes it again;
//  - wherever the lock is let go during an edit (the save's own write, a refused save), the
//    row is compared with what the edit read before anything more is written or the edit goes
//    on: another operator's committed change ends the edit instead of being overwritten.

#include "core/context/tabx_form.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace core {

enum class TModalitaRecord : quint8 { Consultazione = 0, Inserimento = 1, Editazione = 2 };

// What a step of the cycle came to.
enum class TEsitoRecord {
    Fatto,
    Occupato,   // another operator holds the row's lock
    Cancellato, // the row is no longer in the archive
    Errore,     // the archive refused the statement (Errore() says why)
    Rifiutato,  // the window's own check refused it (Errore() is its message)
};

class TMotoreRecord
{
public:
    // `blocca` is the data module's lock operation of the table: (key, true) locks, answering
    // false when another operator holds the row; (empty, false) releases.
    using Blocco = std::function<bool(const QString& chiave, bool blocca)>;

    TMotoreRecord(TTabXForm& contesto, const QString& tabella, const QString& chiave,
                  Blocco blocca);
    TMotoreRecord(const TMotoreRecord&) = delete;
    TMotoreRecord& operator=(const TMotoreRecord&) = delete;

    const QString Tabella;
    const QString Chiave;
    // Whether a refused save leaves its statement in the user's "Errore.sql". A register whose
    // row is a person's whole record (the client register) turns it off: kept in no file.
    bool SalvaIstruzioneRifiutata = true;

    TModalitaRecord Modalita() const { return modalita_; }
    QString ChiaveCorrente;
    // The archive's message of the last failed step.
    QString Errore() const { return errore_; }
    // The same in the user's words (TestoErroreArchivio); only meaningful while Errore() is
    // not empty.
    QString ErrorePerUtente() const { return errorePerUtente_; }
    // The last failed step met a key another operator has just taken (a unique value written
    // or being written by another transaction): trying again with a fresh value may succeed.
    bool ErroreChiaveOccupata() const { return chiaveOccupata_; }
    // The last save was refused and its edit ended: the row's lock could not be taken again,
    // or another operator had changed the row in the meantime.
    bool BloccoPerso() const { return bloccoPerso_; }

    // The base lines of the main query: every row of the table, or, while the window is
    // restricted, the rows whose restriction column holds the restriction code (bound as
    // ":RESTRIZIONE", see ValoriBase).
    QStringList SqlBase() const;
    QHash<QString, QVariant> ValoriBase() const;

    // Restricts the rows to those of one parent code (a client's therapy plans, say); the
    // column is checked against the archive. A new row is not given the code: the window
    // fills it as any other field.
    void Restringi(const QString& colonna, const QVariant& codice);
    void TogliRestrizione();
    bool Ristretto() const { return !colonnaRestrizione_.isEmpty(); }
    QVariant CodiceRestrizione() const { return codiceRestrizione_; }

    // Inserts the skeleton row `chiave` with `valori` (column -> value) and enters insert mode.
    TEsitoRecord Nuovo(const QString& chiave, const QVariantMap& valori);
    // Enters insert mode on a row its maker has already written and committed (a document
    // the fiscal engine has numbered): the engine neither makes nor removes it, and a failed
    // save leaves it where it is. What becomes of it on Annulla is the window's to decide.
    void Adotta(const QString& chiave);
    // The current insert-mode row was adopted rather than made here.
    bool Adottata() const { return adottata_; }
    // Locks the row, then reads it as committed into `riga`; enters edit mode, holding the
    // lock, only when both succeed.
    TEsitoRecord Edita(const QString& chiave, QVariantMap& riga);
    // The checks before a delete: the lock probe (released at once) and the row read as
    // committed; a row gone meanwhile answers Cancellato.
    TEsitoRecord ProvaElimina(const QString& chiave);
    // Deletes the row: exactly one row must go.
    TEsitoRecord Elimina(const QString& chiave);
    // The same, with the window's check of what still refers to the row run in the delete's
    // own transaction once the row is deleted and held there: nothing committed before the
    // delete can slip past it. A non-empty answer (the warning) rolls the delete back and
    // answers Rifiutato.
    using Controllo = std::function<QString(db::Database& database, db::Transaction& transazione)>;
    TEsitoRecord Elimina(const QString& chiave, const Controllo& controllo);
    // Leaves the edit page: the lock released, the skeleton row of insert mode removed.
    TEsitoRecord Annulla();
    // Writes `valori` (column -> value, null for NULL) into the current row and returns to
    // browse mode. In edit mode the write first checks that the row is still the one the edit
    // read: when another operator has changed it, nothing is written, the edit ends, the answer
    // is Occupato and BloccoPerso() tells. On failure in insert mode the skeleton row is
    // removed and made again by the next save; in edit mode the lock is taken again
    // (RiprendiBlocco), so the edit stays open only on the row it read and only while no other
    // operator can change it. The failed statement goes to the user's "Errore.sql" unless
    // SalvaIstruzioneRifiutata is off.
    TEsitoRecord Memorizza(const QVariantMap& valori);
    // A window's further statements that belong to the same save (rows that copy the saved
    // row's values): run in the save's transaction after the row's UPDATE, before the commit,
    // so that both are written or neither.
    using Seguito = std::function<void(db::Database& database, db::Transaction& transazione)>;
    TEsitoRecord Memorizza(const QVariantMap& valori, const Seguito& seguito);

    // For an edit frame that writes the row with its own statements: the lock goes before its
    // write, and after a refused write RiprendiBlocco takes it again. That holds only while the
    // row is still the one the edit read (Edita): otherwise, or when the lock cannot be had,
    // the edit ends (browse mode), BloccoPerso() tells and the answer is false. Outside edit
    // mode it does nothing and answers true.
    void RilasciaBlocco();
    bool RiprendiBlocco();
    // For the same frame, in its write's transaction once that has begun after RilasciaBlocco
    // and before anything is written: the row read there is the row the edit read. When it is
    // not (another operator changed it, or it is gone) nothing may be written: the edit ends as
    // in RiprendiBlocco (browse mode, BloccoPerso()) and the answer is false. Outside edit mode
    // it answers true.
    bool ComeLetta(db::Transaction& transazione);

    // The row `chiave` as committed now (empty when gone).
    QVariantMap Rileggi(const QString& chiave);
    // How many rows of `tabella` have `colonna` = `valore` (child checks, unique values),
    // leaving out the row of this table whose key is `escludi` when given.
    int Conta(const QString& tabella, const QString& colonna, const QVariant& valore,
              const QString& escludi = {});
    // `descrizione` of the first row of `tabella` whose `colonna` = `valore` (empty when none).
    QString Decodifica(const QString& tabella, const QString& colonna, const QVariant& valore,
                       const QString& descrizione);

private:
    void Nome(const QString& tabella, const QString& colonna = {});
    QVariant ValoreChiave(const QString& chiave) const;
    bool InserisciScheletro(const QString& chiave);
    bool RimuoviScheletro();
    QVariantMap Leggi(db::Transaction& transazione, const QString& chiave);
    // The edit ends without its lock.
    void PerdiBlocco();
    TTabXForm& ctx_;
    Blocco blocca_;
    // Starts a write's own transaction; Annullata rolls it back.
    void Inizia();
    void Annullata();
    db::Transaction transazione2_;
    db::Transaction scrittura_;
    TModalitaRecord modalita_ = TModalitaRecord::Consultazione;
    QVariantMap scheletro_;
    // The row as the edit read it under its lock.
    QVariantMap letta_;
    bool scheletroPresente_ = false;
    bool adottata_ = false;
    bool chiaveNumerica_ = true;
    void Fallito(const db::Error& e);
    QString errore_;
    QString errorePerUtente_;
    bool chiaveOccupata_ = false;
    bool bloccoPerso_ = false;
    QString colonnaRestrizione_;
    QVariant codiceRestrizione_;
};

} // namespace core
