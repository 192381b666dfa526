/*
 * Fills a small in-memory table, then drives its single cursor through locate, sort, filter and
 * remove. The steps share one table, so later expectations rest on the row order and current row
 * that earlier steps left.
 */
#include "platform/db/mem_table.h"

#include <QDate>
#include <gtest/gtest.h>

using db::MemTable;

TEST(MemTable, AppendLocateSortFilter)
{
    MemTable t;
    t.addColumn("Codice", MemTable::Type::AutoInc);
    t.addColumn("Nome", MemTable::Type::String, 4);
    t.addColumn("Numero", MemTable::Type::BigInt);
    t.addColumn("Data", MemTable::Type::Date);
    t.open();
    for (const char* n : {"bravo", "alfa", "Carlo"}) {
        t.append();
        t.setValue("nome", QString::fromLatin1(n));
        t.setValue("Numero", "");
        t.setValue("Data", "31/12/2024");
    }
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.value("Codice").toLongLong(), 3);
    EXPECT_EQ(t.text("Nome"), "Carl");       // cut to the column size
    EXPECT_TRUE(t.value("Numero").isNull()); // empty text clears a number
    EXPECT_EQ(t.value("Data").toDate(), QDate(2024, 12, 31));

    EXPECT_FALSE(t.locate({"Nome"}, {"ALFA"}));
    EXPECT_TRUE(t.locate({"Nome"}, {"ALFA"}, true));
    EXPECT_EQ(t.value("Codice").toLongLong(), 2);

    t.sort({"Nome"});
    // The cursor stood on alfa, so reading Carl shows that a sort also moves to the first row.
    EXPECT_EQ(t.text("Nome"), "Carl"); // upper case sorts first
    t.sort({"Codice"}, {true});
    EXPECT_EQ(t.value("Codice").toLongLong(), 3);

    t.setFilter([](const std::vector<QVariant>& r) { return r[1].toString().startsWith('b'); });
    EXPECT_EQ(t.rowCount(), 1);
    // Under the filter brav is the current row; its removal lasts after the filter is lifted.
    t.remove();
    t.setFilter({});
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_FALSE(t.locate({"Nome"}, {"brav"}));
}
