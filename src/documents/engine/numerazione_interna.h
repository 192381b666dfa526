#pragma once

// The pieces of a numbering that the pre-invoice conversion puts together with its own
// steps. Not for the windows: they create documents through Inserisci.

#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"

#include <QDate>

namespace core {
class TTabXForm;
}

namespace documents {

extern const char* const kMessaggioInserimento;
extern const char* const kMessaggioNumerazione;

// The numbering of one series, held by one operator at a time: taken by an update of the
// series' row in a transaction of its own that waits for the holder before it (at most
// kAttesaNumerazioneSecondi, then db::Error), released when dropped. The holder commits its
// number before it lets go, so whoever comes next reads it.
class BloccoNumerazione
{
public:
    BloccoNumerazione(core::TTabXForm& ctx, const Serie& s);
    ~BloccoNumerazione();
    BloccoNumerazione(const BloccoNumerazione&) = delete;
    BloccoNumerazione& operator=(const BloccoNumerazione&) = delete;

private:
    db::Transaction& transazione_;
};

// The insert of a new header of the series with its defaults, not yet numbered.
Istruzione InserimentoTestata(core::TTabXForm& ctx, const Serie& s, qint64 id, int tipoIva,
                              const QDate& data, const QString& professionista);
// Runs it in the shared transaction, prepared once per context.
void InserisciTestata(core::TTabXForm& ctx, const Istruzione& inserimento);

// Under the series' lock: a ticket from the guard generator, then the next number of the year
// of `data`, the document's date (today when it has none), and for series 4 with a
// professional his next number, written onto the header in the shared transaction. The lock
// is the series', whatever the year. False with `messaggio` when the professional's number
// cannot follow.
struct NumeroScritto
{
    qint64 biglietto = 0;
    QString numero;
};
bool ScriviNumero(core::TTabXForm& ctx, const Serie& s, qint64 id, const QDate& data,
                  const QString* professionista, NumeroScritto& scritto, QString& messaggio);
// Under the series' lock: the ticket and the next number of the year of `data`, written
// nowhere (for a document that is created with its number, such as a paste).
NumeroScritto ProssimoNumero(core::TTabXForm& ctx, const Serie& s, const QDate& data);
// Whether no other numbering of the series took a ticket since `scritto`'s.
bool GuardiaIntatta(core::TTabXForm& ctx, const Serie& s, const NumeroScritto& scritto);
// The guard read again: when another numbering of the series took a ticket meanwhile (a
// program that numbers without the lock), the number is taken off the header and the answer
// is false. Nothing is committed here.
bool VerificaGuardia(core::TTabXForm& ctx, const Serie& s, qint64 id, const NumeroScritto& scritto,
                     bool conProfessionista);

} // namespace documents
