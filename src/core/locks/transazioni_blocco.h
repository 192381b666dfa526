#pragma once

// Transactions begun from a bit set of parameters, and the lock transactions of the system.

#include "platform/db/db.h"

#include <cstdint>
#include <memory>

namespace core {

// Transaction parameters as a bit set over the twenty standard items: bit i selects item i
// (1 consistency ... 20 no_auto_undo); bit 0 and bits 21 to 31 are ignored. The system's own
// transactions use the named options of db::TransactionOptions; the bit set is for callers
// that hand their parameters over as one.
// Ends the transaction by rollback when active and gives it the selected items, in item order.
void ImpostaParametriTPB(db::Transaction& transazione, std::uint32_t insieme);
// Makes the transaction a lock transaction (db::TransactionOptions::lock():
// "isc_tpb_concurrency" and "isc_tpb_nowait", and nothing else), ending it by rollback when
// active. Every lock transaction of the system is made through here (the routines below
// included), so that all of them fail at once on a conflict in the same way.
void ImpostaTransazioneNowait(db::Transaction& transazione);

// A new transaction on the database with the selected items, already started; the caller owns
// it.
std::unique_ptr<db::Transaction> AvviaTransazione(db::Database& database, std::uint32_t insieme);
// The same with "isc_tpb_concurrency" and "isc_tpb_nowait".
std::unique_ptr<db::Transaction> AvviaTransazioneNowait(db::Database& database);

// A new transaction on the database, not started, with "isc_tpb_concurrency" and
// "isc_tpb_nowait".
std::unique_ptr<db::Transaction> NuovaTransazioneNowait(db::Database& database);

} // namespace core
