#pragma once

// The fiscal document engine: the operations on documents of the five series, each written
// once and given the series. The shared business data module offers them to the windows
// under their per-series names; these are the implementations behind them.

#include "documents/engine/serie.h"

#include <QDate>
#include <QString>

namespace core {
class TTabXForm;
}
namespace db {
class Transaction;
}

namespace documents {

using core::TTabXForm;

// How long a numbering waits for the one before it in the same series.
constexpr int kAttesaNumerazioneSecondi = 20;

// ---- Creation and numbering ----------------------------------------------------------------

// Creates a document dated `data` with the series' defaults and numbers it: the header and
// its number are committed together, so no other operator ever sees it without a number.
// The out ID holds the generator's value whatever happens. False after an error box.
// `professionista` is the professional of a series-4 document (ignored by the others).
bool Inserisci(TTabXForm& ctx, const Serie& s, QString& id, int tipoIva, const QDate& data,
               const QString& professionista = {});

// Numbers an existing header of the series with the next number of the year and commits it;
// false when another program's numbering of the series overlapped (the header keeps no
// number). Database errors are thrown.
bool AssegnaNumeroDocumento(TTabXForm& ctx, const QString& id, const Serie& s);

// The next document number of the series for today's year, read from what is committed.
QString NumeroDocumento(TTabXForm& ctx, const Serie& s);
// The number that follows `ultimo`, the last number of the year ("" when none); `suffisso`
// is the series' suffix setting (series 2 and 3).
QString NumeroSeguente(const Serie& s, const QString& ultimo, const QString& suffisso);

// The next NFTPROF of the professional for today's year. False, with `numero` empty, when
// the professional's last number does not begin with a five-digit counter.
bool NumeroFatturaProf(TTabXForm& ctx, const QString& professionista, QString& numero);
// The professional's number that follows `ultimo` ("" when none); false as above.
bool NumeroProfSeguente(const QString& ultimo, QString& numero);

// ---- Totals, VAT and line amounts ------------------------------------------------------------

// Recomputes and writes the totals and VAT columns of a document from its lines. With
// `commit` the shared transaction is committed (rolled back on failure); without, the update
// joins the caller's pending work. False with an error box when the archive refuses, and
// false with `messaggio` when the lines carry more VAT rates than the three slots hold.
bool CalcolaImportiTotali(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                          QString& messaggio);
// Quantity times unit price, rounded to cents.
double ImportoRiga(double prezzoUnitario, double quantita);

// ---- Document locks and existence checks ---------------------------------------------------

// Ends `blocco` (releasing whatever document it held) and, with `blocca`, locks the header and
// the lines of the document in it. A document held elsewhere warns and answers false.
bool CheckLock(const Serie& s, db::Transaction& blocco, const QString& id, bool blocca);
bool VerificaEsistenza(TTabXForm& ctx, const Serie& s, const QString& id);
bool VerificaEsistenzaProfess(TTabXForm& ctx, const QString& codice);
bool VerificaEsistenzaPrestaz(TTabXForm& ctx, const QString& professionista,
                              const QString& prestazione);
// The first closed therapy plan of the client that no invoice points to; empty when none.
void TrovaPrimoPianoTerapiaChiuso(TTabXForm& ctx, const QString& cliente, QString& id);

// ---- Stamp duty ------------------------------------------------------------------------------

// Puts the stamp on a document that reaches the minimum, asks before taking it off one that
// no longer does, and recomputes the totals after a change.
bool VerificaEAssegnaBollo(TTabXForm& ctx, const Serie& s, const QString& id, QString& messaggio);

// ---- Pre-invoice to invoice ----------------------------------------------------------------

// Turns a pre-invoice and its internal pre-invoices into an invoice of today and its internal
// invoices. All of it is one unit with the invoice's numbering: a step that fails takes the
// invoice back before its number is committed.
bool RiversaPreFattInFatt(TTabXForm& ctx, const QString& idPreFattura, QString& idFattura,
                          QString& messaggio);
// Deletes a pre-invoice, its internal pre-invoices and all their lines, or nothing.
bool EliminaPreFatt(TTabXForm& ctx, const QString& id, QString& messaggio);

} // namespace documents
