#pragma once

// The fiscal document engine: the operations on documents of the five series, each written
// once and given the series. The shared business data module offers them to the windows
// under their per-series names; these are the implementations behind them.

#include "core/context/transazione_condivisa.h"
#include "core/datamodules/istruzione.h"
#include "core/text/importi.h"
#include "documents/engine/serie.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace core {
class TTabXForm;
}
namespace db {
class MemTable;
class Transaction;
} // namespace db

namespace documents {

using core::TTabXForm;

// ---- What every operation uses -------------------------------------------------------------

// The statements, the shared transaction of the main archive, its units of work and its
// savepoints are the core's.
using core::Istruzione;
using core::PuntoDiRitorno;
using core::TransazionePrincipale;
using core::UnitaDiLavoro;

// Money to the cent and compared in cents (core::ArrotondaValore, core::Centesimi), never as
// floating point.
inline long double R2(long double valore)
{
    return core::ArrotondaValore(2, valore);
}
using core::ImportoNullo;
using core::ImportoPositivo;

// A document ID as the archive keys it; false when the text is no whole number, which no
// document has.
inline bool IdDocumento(const QString& testo, qint64& id)
{
    bool ok = false;
    id = testo.trimmed().toLongLong(&ok);
    return ok;
}

// How long a numbering waits for the one before it in the same series.
constexpr int kAttesaNumerazioneSecondi = 20;

// ---- Creation and numbering ----------------------------------------------------------------

// Creates a document dated `data` with the series' defaults and numbers it in the year of
// that date: the header and its number are committed together, so no other operator ever
// sees it without a number.
// The out ID holds the generator's value whatever happens. False after an error box.
// `professionista` is the professional of a series-4 document (ignored by the others).
bool Inserisci(TTabXForm& ctx, const Serie& s, QString& id, int tipoIva, const QDate& data,
               const QString& professionista = {});

// Numbers an existing header of the series with the next number of the year of its date
// (today's when it has none) and commits it; false when there is no such header or another
// program's numbering of the series overlapped (the header keeps no number). Database errors
// are thrown.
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
// The same; without `commit` the change joins the caller's pending work (the header's save).
bool VerificaEAssegnaBollo(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                           QString& messaggio);

// ---- Pre-invoice to invoice ----------------------------------------------------------------

// Turns a pre-invoice and its internal pre-invoices into an invoice of today and its internal
// invoices. All of it is one unit with the invoice's numbering: a step that fails takes the
// invoice back before its number is committed.
bool RiversaPreFattInFatt(TTabXForm& ctx, const QString& idPreFattura, QString& idFattura,
                          QString& messaggio);
// Deletes a pre-invoice, its internal pre-invoices and all their lines, or nothing.
bool EliminaPreFatt(TTabXForm& ctx, const QString& id, QString& messaggio);

// ---- Taking back a new document ---------------------------------------------------------------

// What became of a new document the user gave up before saving it.
enum class EsitoRitiro {
    Eliminato, // it was the last number of its series and year (or already gone): deleted
    Tenuto,    // a later number of the year follows it: kept, so that no number goes missing
    Errore,    // the archive refused the delete: the document is still there
};
// Deletes the new document `id` with its lines unless a later number of its series and year
// follows it, under the series' numbering lock so that no number is given meanwhile.
EsitoRitiro RitiraNuovoDocumento(TTabXForm& ctx, const Serie& s, const QString& id);

// ---- The professional's own number (series 4) ------------------------------------------------

enum class EsitoNumeroProf {
    Cambiato,   // the document and its internal documents carry the new number
    Usato,      // the professional already gave that number to another document of the year
    Cancellato, // the document is no longer in the archive
    Errore,     // the archive refused the write: nothing changed
};
// Gives the document `id` and its internal documents the professional's number `numero` (in
// the stored form: acute accents for apostrophes), all together or not at all. `altro` is the
// number of the document that already holds it (Usato).
EsitoNumeroProf CambiaNFTProf(TTabXForm& ctx, const Serie& s, const QString& id,
                              const QString& numero, QString& altro);

// ---- Generated text lines --------------------------------------------------------------------
// Each writer appends its lines after the last line of the document. What one call writes is
// taken back alone when one of its lines is refused (the caller's other pending work stays);
// with `commit` the shared transaction is committed on success. False with `messaggio` when a
// line was refused (its statement saved to "Errore.sql").

// The service lines are due: a document without lines whose header names a service and has
// not had them generated yet.
bool ValutaGenTestoPrestaz(TTabXForm& ctx, const Serie& s, const QString& id);
// The service's description, price and VAT rate from the professional's price list, and the
// linked service when the company uses them and the price list links one.
bool GeneraTestoPrestaz(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                        QString& messaggio);
bool ValutaGenTestoPrestazColl(TTabXForm& ctx, const QString& professionista,
                               const QString& prestazione);
// A blank line, then the linked service of `prestazione` priced as a share of `prezzo` (the
// principal's unit price as text) or at its catalogue price.
bool GeneraTestoPrestazColl(TTabXForm& ctx, const Serie& s, const QString& id,
                            const QString& professionista, const QString& prestazione,
                            const QString& quantita, const QString& prezzo, bool commit,
                            QString& messaggio);

// The professional's stamp (series 0 to 3): due on a document without lines whose
// professional shows at least his name, title or speciality on it.
bool ValutaGenTestoTimbro(TTabXForm& ctx, const Serie& s, const QString& id);
bool GeneraTestoTimbro(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                       QString& messaggio);
// The stamp's lines for a professional's row of PROFESS (flags and data by column name).
QStringList RigheTimbro(const QVariantMap& professionista);

// The company's special communication: due on a document of one of the listed professionals
// whose text does not hold it yet.
bool ValutaGenTestoComSpe(TTabXForm& ctx, const Serie& s, const QString& id);
bool GeneraTestoComSpe(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                       QString& messaggio);
// Whether `codici` (the professionals of a document) meets the configured list: whole codes,
// the list separated by ";" (or "," or blanks).
bool ProfessionistaInElenco(const QStringList& codici, const QString& elenco);

// The client's latest consent of the series (-1 when none), leaving out document `escluso`.
int DeterminaUltimoConsenso730(TTabXForm& ctx, const QString& cliente, const QString& escluso,
                               const Serie& s);
bool VerificaPresenzaTestoConsenso730(TTabXForm& ctx, const QString& id, const Serie& s);
bool GeneraTestoConsenso730(TTabXForm& ctx, const QString& id, const Serie& s, bool commit,
                            QString& messaggio);

// ---- Administrative costs --------------------------------------------------------------------

// Puts the company's fee on a document from the start day on, offers to take it off an
// excluded one, and recomputes the totals after a change. False with `messaggio` when a write
// failed (nothing of it is left pending).
bool VerificaEAssegnaSpeseAmm(TTabXForm& ctx, const Serie& s, const QString& id,
                              QString& messaggio);
bool VerificaEAssegnaSpeseAmm(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                              QString& messaggio);

// ---- Internal sub-documents ------------------------------------------------------------------
// `blocco` is the data module's document lock transaction: the main document's lock is let go
// while its header is written and taken again afterwards (nullptr: no lock to care for).

// The split table of a document, one row per service line.
void ComponiRipartizioniFatt(TTabXForm& ctx, const Serie& s, const QString& id,
                             db::MemTable& tabella);
// Makes the sub-documents of the split table when they differ from the existing ones: old ones
// out, new ones in and the main marked, all together or nothing.
bool GeneraFattureInterne(TTabXForm& ctx, const Serie& s, const QString& id, db::MemTable& tabella,
                          bool chiedi, db::Transaction* blocco);
bool CheckFattureInterne(TTabXForm& ctx, const Serie& s, const QString& id,
                         db::Transaction* blocco);
bool ControllaFattureInterne(TTabXForm& ctx, const Serie& s, const QString& id, bool chiedi,
                             db::Transaction* blocco);
bool EliminaFattureInterne(TTabXForm& ctx, const Serie& s, const QStringList& ids);
// The sub-documents of the main document of `data` and `numero`, in ID order: same date, its
// number followed by "INT"; read in the shared transaction.
QList<qint64> IdInterne(TTabXForm& ctx, const Serie& s, const QDate& data, const QString& numero);

// The VAT of each sub-document, rounded to cents so that, rate by rate, they add up to the VAT
// of the amounts together; the cent left over goes to the sub-document of the largest amount
// of that rate (the first of them). `importi` and `aliquote` are per sub-document.
QList<long double> IvaInterne(const QList<long double>& importi,
                              const QList<long double>& aliquote);

} // namespace documents
