/*
 * Checks how a set of bits becomes the parameter list of a Firebird transaction, and that the
 * ready-made lock transactions use the same list. Bit n selects the n-th name, counting from 1,
 * and the result keeps the order of the names.
 */
#include "core/locks/transazioni_blocco.h"

#include "core/locks/blocco_riga.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(QorDBUtility, ParametriTPBFromTheBitSet)
{
    struct Caso
    {
        std::uint32_t insieme;
        QStringList righe;
    };
    // The order of this list is the bit numbering, so a name moved or inserted would shift all
    // those after it.
    QStringList tutte;
    for (const char* n : {"consistency", "concurrency",    "shared",           "protected",
                          "exclusive",   "wait",           "nowait",           "read",
                          "write",       "lock_read",      "lock_write",       "verb_time",
                          "commit_time", "ignore_limbo",   "read_committed",   "autocommit",
                          "rec_version", "no_rec_version", "restart_requests", "no_auto_undo"})
        tutte << QStringLiteral("isc_tpb_") + QLatin1String(n);
    // For example 132 is 128 + 4, bits 7 and 2, which gives nowait and concurrency, listed with
    // the lower bit first.
    const Caso casi[] = {
        {132, {"isc_tpb_concurrency", "isc_tpb_nowait"}},
        {0, {}},
        {1u | (1u << 21) | (1u << 31), {}}, // bit 0 and bits above 20 are ignored
        {(1u << 17) | (1u << 15), {"isc_tpb_read_committed", "isc_tpb_rec_version"}},
        {0x1FFFFEu, tutte},
    };
    test::BaseFolder base;
    auto d = test::createArchive(base.path("u.fdb"));
    for (const Caso& c : casi) {
        db::Transaction t(*d, db::TransactionOptions::main());
        // Started on purpose, to show that setting the parameters ends a running transaction.
        t.start();
        ImpostaParametriTPB(t, c.insieme);
        EXPECT_FALSE(t.active()); // ended before its parameters change
        EXPECT_EQ(t.params(), c.righe) << c.insieme;
    }
    // Both helpers give the parameters of 132; this one returns the transaction already started,
    // the other leaves the start to the caller.
    auto avviata = AvviaTransazioneNowait(*d);
    EXPECT_TRUE(avviata->active());
    EXPECT_EQ(avviata->params(), casi[0].righe);
    auto nuova = NuovaTransazioneNowait(*d);
    EXPECT_FALSE(nuova->active());
    EXPECT_EQ(nuova->params(), casi[0].righe);
    // The row locks' own transactions are lock transactions of the same kind.
    TBloccoRiga blocco(*d, "TABELLA", "CODICE");
    EXPECT_EQ(blocco.Transazione().params(), casi[0].righe);
}

} // namespace
