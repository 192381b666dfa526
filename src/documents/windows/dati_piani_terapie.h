#pragma once

// What the therapy-plan link of an invoice reads and writes: the invoice's client and linked
// plan, the client's plans and a plan's rows for the dialog's lists, the first closed plan no
// invoice points to, and the link written back. Every value is bound.

#include <QString>

namespace core {
class TDataSetQuery;
class TTabXForm;
} // namespace core

namespace documents {

// The invoice as the dialog starts from it.
struct TPianoFattura
{
    bool trovata = false;
    QString cliente;
    // The stored link (empty: none).
    QString collegato;
    // The link the dialog starts with: the stored one only while its plan is closed.
    QString piano;
};
TPianoFattura LeggiPianoFattura(core::TTabXForm& ctx, const QString& id);

// The client's plans with their status text ("APERTO", "CHIUSO", "DA DEFINIRE"); one row with
// empty plan columns when the client has none.
void PreparaQueryPianiFattura(core::TDataSetQuery& query, const QString& id);
// The rows of a plan, with their professional, service, amount and whether booked.
void PreparaQueryRighePiano(core::TDataSetQuery& query, const QString& idTerapia);

// The invoice (other than `id`, when given) that points to the plan; empty when none.
QString FatturaDelPiano(core::TTabXForm& ctx, const QString& piano, const QString& id = {});
// The status of a plan (1 open, 2 closed; 0 unknown or gone).
int StatoPiano(core::TTabXForm& ctx, const QString& piano);

enum class TEsitoPiano {
    Salvato,
    GiaCollegato, // another invoice points to the plan meanwhile: nothing written
    Cancellata,   // the invoice is gone
    Errore,       // the archive refused (`messaggio`); the statement in Errore.sql
};
// Writes the link (empty: none) on the invoice, committed; a plan is never linked to two
// invoices.
TEsitoPiano ScriviPianoFattura(core::TTabXForm& ctx, const QString& id, const QString& piano,
                               QString& messaggio);

} // namespace documents
