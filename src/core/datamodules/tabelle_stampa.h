#pragma once

// The per-user print work tables every print that hands data to the print library through
// tables uses: a header table "TMP_ST_USER<user>_<counter>_T" (one row per page or page group)
// and a rows table "..._R", with the counter drawn from WUMOCOUNTER once per print window or
// print run, so that each window owns its pair whatever other users and windows print.
//
// TTabelleStampa reserves the pair for one window: while it lives the names are held by a
// named semaphore between operators (SEMAFORI_SITUAZIONI), so that the sweep a new window of
// the same user runs at opening drops only the tables of windows that are gone (a program that
// ended without closing its print window), never those of a window still open on another
// workstation. It creates the tables from column definitions (a text column may be as wide as
// the archive columns it copies), empties them and drops them; whatever is left is dropped
// when it goes. Only its own names reach statement text (each checked as a plain identifier),
// and every value is bound. Without widgets: failures come back as db::Error, a failed
// creation or fill saved to the user's Errore.sql first.
//
//   core::TTabelleStampa tabelle(contesto, QStringLiteral("Stampa referti"));
//   tabelle.Elimina(core::ParteStampa::Testate);   // a table of the name left behind
//   tabelle.Elimina(core::ParteStampa::Righe);
//   core::ParteStampa fallita;
//   tabelle.CreaTabelle({colonneTestate, "NPAGINA"}, {colonneRighe, "NPAGINA,NRIGA"}, fallita);
//   core::TRiempimentoStampa r(contesto);
//   r.esegui(tabelle.Inserimento(core::ParteStampa::Testate, {{"NPAGINA", 1}, ...}));
//   r.conferma();
//   ... the request names tabelle.Testate() and tabelle.Righe() ...
//   tabelle.Svuota(core::ParteStampa::Testate);
//   tabelle.Svuota(core::ParteStampa::Righe);

#include "core/datamodules/istruzione.h"
#include "platform/db/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace core {

class TSemaforiSituazioni;
class TTabXForm;

// A column of a work table. `tipo` is the SQL type as written ("SMALLINT NOT NULL",
// "DECIMAL(15,2)", "BLOB SUB_TYPE 1", "VARCHAR(64)"). With `fonti` ("TABLE.COLUMN", or
// "TABLE.A+TABLE.B" for texts joined by a blank) the column is a text as wide as the widest
// of them in the archive, and at least `larghezza`; when none of them is a text column the
// written type stands (a text without a type is VARCHAR(larghezza)).
struct ColonnaStampa
{
    QString nome;
    QString tipo;
    int larghezza = 0;
    QStringList fonti = {};
};

// The columns of one work table and its primary key ("NPAGINA", "NPAGINA,NRIGA"), the
// constraint named after the table with "_CHIAVE".
struct DefinizioneTabellaStampa
{
    QList<ColonnaStampa> colonne;
    QString chiave;
};

// The objects of a pair: the header table, the rows table, and the row-number generator some
// prints fill their rows with ("..._T_C").
enum class ParteStampa { Testate, Righe, Generatore };

class TTabelleStampa
{
public:
    // Draws the next WUMOCOUNTER value for the names, holds them for this object's life (the
    // semaphore log names the print with `dettaglio`), then sweeps the user's work tables no
    // live window holds. db::Error when the counter cannot be drawn; without the semaphore
    // tables the names are simply not held.
    TTabelleStampa(TTabXForm& contesto, const QString& dettaglio);
    // Drops what is left of the pair (silently: a table still in use is left to a later
    // sweep), then frees the names.
    ~TTabelleStampa();
    TTabelleStampa(const TTabelleStampa&) = delete;
    TTabelleStampa& operator=(const TTabelleStampa&) = delete;

    // "TMP_ST_USER<user>_<counter>" and the names made from it.
    QString Base() const { return base_; }
    QString Testate() const { return base_ + QStringLiteral("_T"); }
    QString Righe() const { return base_ + QStringLiteral("_R"); }
    QString Generatore() const { return Testate() + QStringLiteral("_C"); }
    QString Nome(ParteStampa parte) const;
    // True when the semaphore holds the names.
    bool Trattenute() const;

    // Drops the user's work tables (and row generators) that no live print window holds.
    // Answers how many objects went; one that cannot be dropped now is left for a later sweep.
    int SpazzaAbbandonate();

    bool Esiste(ParteStampa parte);
    // Creates both tables, and the row generator when asked, in one transaction: after a
    // failure none of them exists, `fallita` tells which statement failed, and that statement
    // is saved to Errore.sql before the error goes on.
    void CreaTabelle(const DefinizioneTabellaStampa& testate,
                     const DefinizioneTabellaStampa& righe, ParteStampa& fallita,
                     bool conGeneratore = false);
    // DELETE of every row, committed.
    void Svuota(ParteStampa parte);
    // Drops the object when it exists; answers whether it did. db::Error when the drop failed.
    bool Elimina(ParteStampa parte);
    // Drops whatever of the three exists; false when a drop failed (the others are tried).
    bool EliminaTutte();

    // An INSERT of one row into a work table, the named columns with bound values (an empty
    // text bound as NULL).
    Istruzione Inserimento(ParteStampa parte, const QVariantMap& valori) const;

private:
    TTabXForm& ctx_;
    QString base_;
    std::unique_ptr<TSemaforiSituazioni> custode_;
};

// What the print windows do with their header and rows tables, each failure told in an error
// box of its own: both dropped (the rows tried after the headers failed), false when one
// failed;
bool EliminaTestateERighe(TTabelleStampa& tabelle);
// both emptied, stopping at the first that fails.
bool SvuotaTestateERighe(TTabelleStampa& tabelle);

// Writes a fill's statements in one transaction of the main archive (concurrency, no wait),
// committed by conferma; left unconfirmed it is rolled back, so a failed fill leaves nothing
// in the tables. A failed statement is saved to Errore.sql and its error goes on.
class TRiempimentoStampa
{
public:
    explicit TRiempimentoStampa(TTabXForm& contesto);
    ~TRiempimentoStampa();
    TRiempimentoStampa(const TRiempimentoStampa&) = delete;
    TRiempimentoStampa& operator=(const TRiempimentoStampa&) = delete;

    db::Transaction& Transazione() { return tr_; }
    void esegui(const Istruzione& i);
    // The rows of a read in the same transaction, column name -> value.
    QList<QVariantMap> leggi(const QStringList& sql, const QVariantMap& valori = {});
    void conferma();

private:
    TTabXForm& ctx_;
    db::Transaction tr_;
};

} // namespace core
