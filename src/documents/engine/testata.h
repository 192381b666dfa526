#pragma once

// The save of a document's header: the header's columns, the engine's steps that follow them
// (generated texts, totals, stamp duty, administrative costs) and the date and number carried
// to the internal documents, written together or not at all; the date and number checked
// against the other documents of the series in the same step that commits them.

#include "documents/engine/serie.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace core {
class TTabXForm;
}
namespace db {
class Transaction;
}

namespace documents {

// Two document numbers are the same number when they are the same text, or when their
// leading digits are the same whole number and what follows is the same text ("00012" and
// "12", "7/A" and "007/A").
bool StessoNumero(const QString& a, const QString& b);

// The number of another document of the series (not `id`) with the date `data` and the same
// number as `numero`, read as committed now; empty when there is none.
QString DocumentoConDataNumero(core::TTabXForm& ctx, const Serie& s, const QDate& data,
                               const QString& numero, const QString& id);

struct TTestataDaScrivere
{
    QString id;
    // Column -> value (a null value writes NULL); the names are checked against the archive.
    QVariantMap colonne;
    QDate data;
    QString numero;
    // Internal documents ('INT UNO') of the old date and number take the new ones and FLAG3.
    bool rinumeraInterne = false;
    QDate vecchiaData;
    QString vecchioNumero;
    QVariant segnalazione;
    // Asked in the save's transaction once it has begun, before anything is written: whether
    // the header there is still the one the edit read (the document's lock went before the
    // save). Empty for a header nobody else could have changed.
    std::function<bool(db::Transaction& transazione)> comeLetta;
};

enum class EsitoTestata {
    Fatto,
    Duplicato,   // another document of the series has that date and number (`messaggio`)
    Cancellato,  // the header is no longer in the archive
    Modificato,  // another operator changed the header after the edit read it (comeLetta)
    Occupato,    // another operator holds the header or wrote it while this save began
    Errore,      // the archive refused a statement (saved to "Errore.sql"; `messaggio`)
    PassoFallito // a step of `passi` answered false (`messaggio` is its text)
};

// Restarts the context's shared transaction and, once the header there is the one the edit
// read, writes it, runs `passi` (the engine's steps, each called without commit, answering
// false with its message) and renumbers the internal documents in it; then, holding the
// series' numbering, checks the date and number against what other operators have committed
// and commits. Any failure takes everything back: the save has one outcome.
EsitoTestata MemorizzaTestata(core::TTabXForm& ctx, const Serie& s, const TTestataDaScrivere& t,
                              const std::function<bool(QString& messaggio)>& passi,
                              QString& messaggio);

} // namespace documents
