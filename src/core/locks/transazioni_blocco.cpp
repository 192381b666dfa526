/*
 * Builds transactions either from a bit set of parameters or with the fixed lock options. The
 * Avvia routines return them started, NuovaTransazioneNowait leaves the start to the caller, and
 * the Imposta routines change an existing one, discarding its uncommitted work.
 */
#include "core/locks/transazioni_blocco.h"

namespace core {

void ImpostaParametriTPB(db::Transaction& transazione, std::uint32_t insieme)
{
    if (transazione.active())
        transazione.rollback();
    std::vector<unsigned char> voci;
    // With insieme 0x0C, bits 2 and 3 are set and voci becomes {2, 3}.
    for (unsigned char i = 1; i <= 20; ++i) {
        if (insieme & (1u << i))
            voci.push_back(i);
    }
    transazione.setItems(std::move(voci));
}

void ImpostaTransazioneNowait(db::Transaction& transazione)
{
    if (transazione.active())
        transazione.rollback();
    transazione.setOptions(db::TransactionOptions::lock());
}

std::unique_ptr<db::Transaction> AvviaTransazione(db::Database& database, std::uint32_t insieme)
{
    auto t = std::make_unique<db::Transaction>(database, db::TransactionOptions::main());
    ImpostaParametriTPB(*t, insieme);
    t->start();
    return t;
}

std::unique_ptr<db::Transaction> AvviaTransazioneNowait(db::Database& database)
{
    auto t = NuovaTransazioneNowait(database);
    t->start();
    return t;
}

std::unique_ptr<db::Transaction> NuovaTransazioneNowait(db::Database& database)
{
    return std::make_unique<db::Transaction>(database, db::TransactionOptions::lock());
}

} // namespace core
