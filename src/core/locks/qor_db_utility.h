#pragma once

// Small database routines shared by the lock component, the semaphores and the query tool:
// kinds of fields, catalogue look-ups, counting, transaction parameters given as a bit set,
// transactions started on demand and generator values with a step.

#include "platform/db/db.h"
#include "platform/db/mem_table.h"

#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace core {

// Kind of a field as the query tool and the grids group them: 9 text, 3 small integer,
// 1 integer, 2 large integer, 4 floating point, 7 money/scaled, 5 date, 6 time, 8 date and
// time, 12 blob or memo, 0 anything else (Boolean included).
int ClassificaTipoCampo(db::FieldType tipo);
int ClassificaTipoCampo(db::MemTable::Type tipo);
// True for the kinds that hold a number (1, 2, 3, 4 and 7): right-aligned in grids, searched
// as numbers.
bool ClasseNumerica(int classe);
inline bool CampoNumerico(db::FieldType tipo)
{
    return ClasseNumerica(ClassificaTipoCampo(tipo));
}

// True when a table (or view) of that name exists; names are compared as stored (upper
// case). The transaction is started when it is not active and left active.
bool EsisteTabella(const QString& nome, db::Database& database, db::Transaction& transazione);
bool EsisteGeneratore(const QString& nome, db::Database& database,
                      db::Transaction& transazione);

// Number of rows the given SELECT lines return, counted by the server. The lines are the
// caller's own SQL; values go in `parametri` (name -> value) and are bound.
qint64 ContaRecordQuery(const QStringList& righe, db::Transaction& transazione,
                        const QVariantMap& parametri = {});

// Transaction parameters as a bit set over the twenty standard items: bit i selects item i
// (1 consistency ... 20 no_auto_undo); bit 0 and bits 21 to 31 are ignored. The system's own
// transactions use the named options of db::TransactionOptions; the bit set is for callers
// that hand their parameters over as one.
// Ends the transaction by rollback when active and gives it the selected items, in item order.
void ImpostaParametriTPB(db::Transaction& transazione, std::uint32_t insieme);
// Makes the transaction a lock transaction (db::TransactionOptions::lock(): "isc_tpb_concurrency"
// and "isc_tpb_nowait", and nothing else), ending it by rollback when active. Every lock transaction of the system is made through here (the routines below
// included), so that all of them fail at once on a conflict in the same way.
void ImpostaTransazioneNowait(db::Transaction& transazione);

// A new transaction on the database with the selected items, already started; the caller owns
// it.
std::unique_ptr<db::Transaction> AvviaTransazione(db::Database& database,
                                                  std::uint32_t insieme);
// The same with "isc_tpb_concurrency" and "isc_tpb_nowait".
std::unique_ptr<db::Transaction> AvviaTransazioneNowait(db::Database& database);

// GEN_ID(generator, step) read in a short transaction of its own. A name that is not a plain
// identifier or not a generator of the archive is refused with db::Error.
qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Database& database,
                                qint64 passo);
// The same read in a transaction the caller already has (started when idle): generators stand
// outside transactions, so the value is the same, without a transaction of its own to begin
// and end.
qint64 ValoreGeneratoreConPasso(const QString& generatore, db::Transaction& transazione,
                                qint64 passo);

// A new transaction on the database, not started, with "isc_tpb_concurrency" and
// "isc_tpb_nowait".
std::unique_ptr<db::Transaction> NuovaTransazioneNowait(db::Database& database);

} // namespace core
