/*
 * Checks the statement text built from a query's field names: each field becomes a column and a
 * parameter of the same name, with a comma after all but the last.
 */
#include "core/datasets/aggiornamento_sql.h"

#include "platform/db/db.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

using namespace core;

TEST(GeneraSQLAggiornamento, StatementsFromTheQueryFields)
{
    test::BaseFolder base;
    auto arch = test::createArchive(base.path("archivio.fdb"), {"principale.sql"});
    db::Transaction tr(*arch, db::TransactionOptions::main());
    db::Query q(*arch, tr);
    q.setSql("SELECT CODICESITUAZIONE, POSX FROM STOPOS1");
    TAggiornamentoSQL agg;
    GeneraSQLAggiornamento(q, "STOPOS1", "update", agg);
    EXPECT_EQ(agg.ModifySQL, (QStringList{"UPDATE \"STOPOS1\"", "SET",
                                          "CODICESITUAZIONE=:CODICESITUAZIONE,", "POSX=:POSX"}));
    // Just the list for the kind asked for is filled.
    EXPECT_TRUE(agg.InsertSQL.isEmpty());
    GeneraSQLAggiornamento(q, "STOPOS1", "Insert", agg);
    EXPECT_EQ(agg.InsertSQL,
              (QStringList{"INSERT INTO \"STOPOS1\"", "(", "CODICESITUAZIONE,", "POSX", ")",
                           "VALUES", "(", ":CODICESITUAZIONE,", ":POSX", ")"}));
    TAggiornamentoSQL nulla;
    // This kind fills neither list and raises nothing; a fresh object is used because agg still
    // holds the earlier statements.
    GeneraSQLAggiornamento(q, "STOPOS1", "DELETE", nulla);
    EXPECT_TRUE(nulla.ModifySQL.isEmpty() && nulla.InsertSQL.isEmpty());
}
