#pragma once

// The answers of stored queries linked in place of a table in the local window: each one's
// file name, and its chain run to the final answer.

#include "query/storico/archivio_storico.h"

#include <QString>

namespace query {

// The answer file of a stored query linked in place of the table the query reads: its code on
// four digits and ".DB" ("0007.DB"), the engine reading the code back from the first four
// characters; empty for a code that four digits do not hold.
QString NomeRispostaCollegata(int codice);

// Runs the stored query `codice` of the local store below `cartellaDati` with the chain of
// steps stored after it, in a scratch area below `cartellaScratch`, and leaves its final answer
// in `cartellaCollegate` as the file the linked row names ("0007.DB"). A chain that comes back
// to a key it ran, or goes past the last step, stops with the message.
bool OttieniUltimaRispostaLocale(const TArchivioStorico& storico, int codice,
                                 const QString& cartellaDati, const QString& cartellaScratch,
                                 const QString& cartellaTemporanea,
                                 const QString& cartellaCollegate, QString& errore);

} // namespace query
