#pragma once

// Accepting a quote: its service lines become the patient's services to perform, in the
// treatment cycle they belong to, and the quote is marked "ACCETTATO". All of it happens in
// one snapshot of its own and is committed together or not at all.

#include "documents/engine/serie.h"

#include <QString>

namespace core {
class TTabXForm;
}

namespace documents {

// The figures of the patient's latest treatment cycle the choice rests on; amounts in cents.
struct TCifreCiclo
{
    int ultimo = 0;               // the latest cycle number (0: no services yet)
    qint64 eseguitoOggi = 0;      // services of that cycle performed today
    qint64 totaleEseguito = 0;    // price times quantity of every row of the cycle
    qint64 totalePagato = 0;      // instalments paid for the cycle
    qint64 totalePrestazioni = 0; // services of the cycle performed (with a date)
};

// The cycle new services join: 1 for a patient without services; the latest cycle while it
// is worth nothing; the next one once the latest has performed services and is paid up, or
// had a service performed today; the latest otherwise.
int CicloDiCura(const TCifreCiclo& cifre);

enum class EsitoAccettazione {
    Accettato,    // the services are written and the quote is accepted
    Cancellato,   // the quote is no longer in the archive
    GiaAccettato, // someone accepted it first
    Rifiutato,    // the quote is marked refused
    SenzaDati,    // no line (no urgent line) whose service is in the professional's price list
    Occupato,     // another operator holds the quote or one of the patient's services
    Errore,       // the archive refused a statement: nothing was written
};

// Accepts the quote `id` of the series (all lines, or the urgent ones only) for the current
// user. The quote's status is read again in the acceptance's own snapshot and changed only
// while it is still neither accepted nor refused, so a quote is accepted once whoever tries.
// A service already waiting on the same tooth grows by one, once whatever the lines of it;
// otherwise every price of a service on a tooth gets a new row (the first line's text, the
// quantities of its lines at that price together), its own first visit, so that the new
// rows are worth what the quote asks. On Errore `messaggio` holds the Italian text
// (the statement is saved to "Errore.sql").
EsitoAccettazione AccettaPreventivo(core::TTabXForm& ctx, const Serie& s, const QString& id,
                                    bool soloUrgenti, QString& messaggio);

} // namespace documents
