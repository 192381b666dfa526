#pragma once

// The structural changes of a definition the query window's dialogs make: linking and
// unlinking a table, rebuilding the rows of the visible fields, the lock row and its key, the
// UNION segments. Plain work on the rows; the dialogs gather the choices and call these.

#include "query/modello/definizione.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

namespace query {

// --- linked tables --------------------------------------------------------------------------

enum class ModoJoin { Left, RightConBuchi, LeftCondizioniPrima };

// The letter of a table row ("CLIENTI = B" gives "B"); empty for another row.
QString LetteraTabella(const TRigaDefinizione& riga);
// The table name of a table row ("CLIENTI = B" gives "CLIENTI").
QString NomeTabellaRiga(const TRigaDefinizione& riga);
// The letter a new linked table takes: one past the highest letter any row uses (a table
// row's letter, or the letter before the point of a Nome such as "B.CODICE"), "A" when none
// is used; empty when Z is taken.
QString LetteraNuovaTabella(const TDefinizione& definizione);
// Whether `tabella` is already linked in the mode Left (a kind-9 row of that name with an
// empty Condizione), which a second link of the same table would repeat.
bool TabellaGiaCollegata(const TDefinizione& definizione, const QString& tabella);

struct TCollegamento
{
    QString CampoQuery;     // a Nome of the definition
    QString CampoCollegato; // a field of the linked table
    bool operator==(const TCollegamento&) const = default;
};

// Appends the rows of a linked table: its table row, one join row per pair, one shown row per
// field carried over. False with the message, nothing appended, when a check fails: no pair,
// no field, no letter left, or a name that the definition's Nome could not hold whole.
bool AggiungiTabellaCollegata(TDefinizione& definizione, const QString& tabella, ModoJoin modo,
                              const QVector<TCollegamento>& coppie, const QStringList& campi,
                              QString& errore);

// The Nome of the linked tables that can be unlinked (kinds 9 and 3), in definition order.
QStringList TabelleEliminabili(const TDefinizione& definizione);
// Whether another table is joined through the table row `nomeTabella`.
bool TabellaConCollegamenti(const TDefinizione& definizione, const QString& nomeTabella);
// Deletes the table row `nomeTabella` and every other row named after its letter (its join
// and field rows). False, nothing deleted, when another table is joined through it (the
// message in `errore`) or no such row exists.
bool EliminaTabellaCollegata(TDefinizione& definizione, const QString& nomeTabella,
                             QString& errore);

// --- visible fields ---------------------------------------------------------------------------

struct TTabellaVisibile
{
    QString Nome;
    QString Lettera; // empty for the starting table
    int Selezione = 0;
};

enum SelezioneCampoVisibile : int {
    CampoSenzaRiga = 0,
    CampoNascosto = 1,
    CampoUsato = 2,
    IntestazioneTabella = 9,
};

struct TCampoVisibile
{
    QString Nome;
    int Selezione = CampoSenzaRiga;
};

// The starting table, then each table linked with kind 9 in definition order.
QVector<TTabellaVisibile> TabelleCampiVisibili(const TDefinizione& definizione,
                                               const QString& tabellaPrincipale);
// The heading text of a table in the fields list.
QString IntestazioneCampiVisibili(const TTabellaVisibile& tabella);
// The fields list of the chosen tables: a heading per table, then its fields (named with the
// table's letter) with the state the definition gives them. `campiDi` answers a table's
// fields in their order.
QVector<TCampoVisibile>
ElencoCampiVisibili(const TDefinizione& definizione, const QVector<TTabellaVisibile>& tabelle,
                    const std::function<QStringList(const QString&)>& campiDi);
// The definition rebuilt from the choices: a chosen table's fields in the table's order, each
// field in use keeping all its shown or conditioned rows, a field at 1 a hidden row; every
// other row of the block (a RIGHT JOIN table with its rows, a chain or lock row) kept after
// them in its order; a table not chosen keeps its block. Numero runs from 1.
TDefinizione RicostruisciCampiVisibili(const TDefinizione& definizione,
                                       const QVector<TTabellaVisibile>& tabelle,
                                       const QVector<TCampoVisibile>& campi);

// --- the lock --------------------------------------------------------------------------------

inline const QString kNomeRigaBlocco = QStringLiteral("QUERY BLOCCATA");

// Whether a typed key can be a lock's key: six characters of the Latin alphabet's set, not
// all equal. False with the message otherwise.
bool ChiaveAmmessa(const QString& chiave, QString& errore);
// The stored form of a key: six numbers from 0 to 255 joined by blanks, the first six bytes of
// the key's HMAC-SHA-256 with the installation's lock key (core::ChiaveBloccoQuery).
QString CriptaChiave(const QString& chiave);
// The form locks were stored in before (a keyed permutation, which can be run backwards): a
// key typed at a lock of that form is checked against it once, and the lock is written again
// in the form above.
QString CriptaChiaveVecchia(const QString& chiave);

// The first lock row, -1 when none.
int RigaBloccoIn(const TDefinizione& definizione);
// How many lock rows the definition holds: one locks it, each further one joins a segment.
int BlocchiIn(const TDefinizione& definizione);
void MettiBlocco(TDefinizione& definizione, const QString& condizione);
// Deletes every lock row (only the keyed ones when `soloConChiave`).
void TogliBlocco(TDefinizione& definizione, bool soloConChiave);
// Writes `condizione` into the lock row, wherever it stands; false when there is none.
bool TrasformaBlocco(TDefinizione& definizione, const QString& condizione);

// --- UNION segments --------------------------------------------------------------------------

inline const QString kUnioneSuQueryConcatenata = QStringLiteral(
    "Attenzione: operazione non possibile, la Query ha una query successiva! Eliminare la "
    "query successiva prima di affiancare tramite UNION.");
// Appends a segment copying the first one (its shown fields become common). False with the
// message when no field is shown or the definition has a next step.
bool AggiungiUnione(TDefinizione& definizione, const QString& tabellaPrincipale, QString& errore);
// Removes the last segment; answers whether segments are left.
bool EliminaUltimaUnione(TDefinizione& definizione);

} // namespace query
