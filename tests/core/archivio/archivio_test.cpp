/*
 * Checks the archive helpers on two levels: the number each field type is classed under, and the
 * queries that look up tables and generators, count rows and step a generator. The second test
 * runs against a real archive made from principale.sql, and its order matters because rows and
 * generator values carry over from one check to the next.
 */
#include "core/archivio/catalogo.h"
#include "core/archivio/tipi_campo.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(QorDBUtility, ClassificaTipoCampo)
{
    using F = db::FieldType;
    const std::pair<F, int> casi[] = {
        {F::String, 9}, {F::SmallInt, 3}, {F::Integer, 1}, {F::BigInt, 2}, {F::Float, 4},
        {F::Double, 4}, {F::Numeric, 7},  {F::Date, 5},    {F::Time, 6},   {F::Timestamp, 8},
        {F::Blob, 12},  {F::Memo, 12},    {F::Boolean, 0}, {F::Unknown, 0}};
    for (const auto& [tipo, genere] : casi)
        EXPECT_EQ(ClassificaTipoCampo(tipo), genere) << static_cast<int>(tipo);
    // The in-memory table's types must land on the same numbers as the database's: AutoInc on 1
    // with Integer, Boolean on 0.
    EXPECT_EQ(ClassificaTipoCampo(db::MemTable::Type::AutoInc), 1);
    EXPECT_EQ(ClassificaTipoCampo(db::MemTable::Type::Boolean), 0);
}

TEST(QorDBUtility, CatalogueCountsAndGenerators)
{
    test::BaseFolder base;
    auto d = test::createArchive(base.path("u.fdb"), {"principale.sql"});
    db::Transaction t(*d, db::TransactionOptions::main());
    EXPECT_TRUE(EsisteTabella("TABX", *d, t));
    EXPECT_TRUE(t.active());                    // started and left active
    EXPECT_FALSE(EsisteTabella("tabx", *d, t)); // compared as stored
    EXPECT_FALSE(EsisteTabella("TABX' OR ''='", *d, t));
    EXPECT_TRUE(EsisteGeneratore("CODICETABXCOUNTER", *d, t));
    EXPECT_FALSE(EsisteGeneratore("TABX", *d, t));

    d->executeImmediate("INSERT INTO TABX (CODICE, NOME) VALUES (1, 'a')");
    d->executeImmediate("INSERT INTO TABX (CODICE, NOME) VALUES (2, 'b')");
    db::Transaction letti(*d, db::TransactionOptions::main());
    EXPECT_EQ(ContaRecordQuery({"SELECT * FROM TABX"}, letti), 2);
    EXPECT_EQ(
        ContaRecordQuery({"SELECT * FROM TABX", "WHERE NOME = :NOME"}, letti, {{"NOME", "b"}}), 1);

    EXPECT_EQ(ValoreGeneratoreConPasso("CODICETABXCOUNTER", *d, 1), 1);
    // Lower case finds the same generator, unlike the table lookup above, and 1 + 10 gives 11.
    EXPECT_EQ(ValoreGeneratoreConPasso("codicetabxcounter", *d, 10), 11);
    // A step of 0 reads the value without moving it.
    EXPECT_EQ(ValoreGeneratoreConPasso("CODICETABXCOUNTER", *d, 0), 11);
    for (const char* cattivo : {"NESSUNO", "CODICETABXCOUNTER,1) FROM RDB$DATABASE --", ""})
        EXPECT_THROW(ValoreGeneratoreConPasso(cattivo, *d, 1), db::Error) << cattivo;
}

} // namespace
