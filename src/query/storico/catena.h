#pragma once

// Chains of stored queries: the answer tables a step leaves for the next one, the answers of
// the stored queries a definition links (run with the chain of steps stored after them), and
// the check of a changed step against the step that follows it.

#include "query/modello/definizione.h"
#include "query/storico/archivio_storico.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace query {

inline const QString kMarcaSuccessiva = QStringLiteral("QUERY SUCCESSIVA");
inline const QString kMarcaPrecedente = QStringLiteral("QUERY PRECEDENTE");
// The Nome of a row that links a stored query's answer; its Condizione begins with the code.
inline const QString kNomeQueryCollegata = QStringLiteral("XXXXXXXX.XXX");
// The last step a chain reaches: the step tables of a user are numbered 0 to this.
constexpr int kPassoMassimo = 30;

// The table that keeps the answer of the window's step `passo` for `utente`.
QString NomeTabellaPasso(int utente, int passo);
// The tables a linked stored query's run leaves: step `passo` of its chain, and its final
// answer. Empty (with the message) when the numbers do not fit in the name.
QString NomeTabellaRispostaCollegata(int utente, int passo, QString& errore);
QString NomeTabellaQueryCollegata(const QString& codice, int utente, QString& errore);
// The code a linked row's Condizione names: its first four characters, digits only; empty
// otherwise.
QString CodiceCollegato(const QString& condizione);

// The key of the next step a definition's last "QUERY SUCCESSIVA" marker names; 0 when none.
double ChiaveSuccessiva(const TDefinizione& definizione);
// The key of the step before, from a first-row "QUERY PRECEDENTE" marker; 0 when none.
double ChiavePrecedente(const TDefinizione& definizione);

// Whether the definition's first row is a "QUERY PRECEDENTE" marker (a step after the base);
// whether any of its rows is a "QUERY SUCCESSIVA" marker (a step follows it).
bool HaMarcaPrecedente(const TDefinizione& definizione);
bool HaMarcaSuccessiva(const TDefinizione& definizione);
// The definition without its last row when that is a "QUERY SUCCESSIVA" marker.
TDefinizione SenzaMarcaSuccessiva(TDefinizione definizione);
// The key of step `passo` stored under `chiave`: the base step keeps the first part of the
// window's key `base`, every later one is a chain step.
TChiaveStorico ChiaveDelPasso(int passo, const TChiaveStorico& base, double chiave);

// Whether a stored definition can be taken back on a table with the fields `campi`: each of
// its fields that names no table is one of them.
bool DefinizioneSuiCampi(const TDefinizione& definizione, const QStringList& campi,
                         Qt::CaseSensitivity maiuscole);

// A new step after the one stored under `corrente`, whose definition on screen is
// `definizione` and whose answer has the fields `campi`: a new number drawn, the step stored
// (a "QUERY PRECEDENTE" marker back to `corrente`, then each field shown), then `definizione`
// with a "QUERY SUCCESSIVA" marker to it stored under `corrente`. The step is stored first, so
// a definition that names it always finds it; when the second write fails the step goes
// again. False with the message; `nuova` is the new step's number.
bool AggiungiPassoSuccessivo(const TArchivioStorico& storico, const TChiaveStorico& corrente,
                             const TDefinizione& definizione, const QStringList& campi,
                             double& nuova, QString& errore);

// The statement without the order the window appended (the last line "ORDER BY" and what
// follows it); a statement with no appended order stays whole.
QStringList TogliOrdinamentoApplicato(const QStringList& righe, bool applicato);

// A column name the archive takes unquoted for an answer field: letters, digits and "_" in
// capitals, not beginning with a digit, as long as a stored Nome holds, told apart from `usati`.
QString NomeColonnaValido(const QString& nome, const QStringList& usati);

// Makes `tabella` anew with one column per field of the statement `righe` (valid, distinct
// names) and fills it with the statement's rows. False, the archive's message in `errore`,
// when any step fails; what was made is then left to the next attempt.
bool CreaTabellaRisposta(db::Database& archivio, const QString& tabella, const QStringList& righe,
                         QString& errore);
// Drops the table when the archive has it; errors are passed over.
void EliminaTabellaSeEsiste(db::Database& archivio, const QString& tabella);

// Runs the stored query `codice` of the catalogue and the chain of steps stored after it,
// leaving each step's answer in its table; `righe` is the last step's statement. A chain that
// comes back to a key it ran, or goes past the last step, stops with the message.
bool OttieniUltimaRisposta(const TArchivioStorico& storico, int codice, int utente,
                           const QString& cartellaLavoro, QStringList& righe, QString& errore);
// Before a run: each stored query the definition links gets its answer table made anew for
// this user, from the data as it is now. False with the message when one fails.
bool TestQueryCollegate(const TArchivioStorico& storico, const TDefinizione& definizione,
                        int utente, const QString& cartellaLavoro, QString& errore);

// --- stored looks ------------------------------------------------------------------------------

// Whether a stored look fits an answer with the fields `nomi`: it has rows, each names a field
// of the answer and every field has one.
bool AspettoCompatibile(const TAspetto& aspetto, const QStringList& nomi);
// The order lines of the codes for an answer of `campi` fields: slot k holds the answer
// column (from 1) whose code has sort position k, each with its own direction.
QStringList RigheOrdinamento(const TCodiciRaggruppa& codici, int campi);
// The codes a stored look keeps, all others 0.
void CaricaCodiciRaggruppa(TCodiciRaggruppa& codici, const TAspetto& aspetto);

// --- a changed step against the next one ------------------------------------------------------

enum class EsitoValidazione {
    Invariata, // same rows as stored: nothing to do
    Salva,     // changed; the next step (if any) reads the new answer as it is
    Blocca,    // the next step shows or names a field the new answer lacks
    Riscrivi,  // the next step is rewritten on the new answer's fields
};

// `corrente` the step as edited, `salvata` its stored rows, `successiva` the next step's
// stored rows (empty without a next step), `campi` the new answer's fields.
EsitoValidazione ValutaNuovaRisposta(const TDefinizione& corrente, const TDefinizione& salvata,
                                     const TDefinizione& successiva, const QStringList& campi);
// The next step rebuilt on the new answer's fields: its first marker, one row per field (with
// the kind and condition the step gave it, hidden and free when new), its linked tables and
// their rows, then its trailing markers and lock row; Numero from 1.
TDefinizione RiscriviPassoSuccessivo(const TDefinizione& successiva, const QStringList& campi);

} // namespace query
