/*
 * Checks that dates become quoted month-first text, with day and month padded to two digits.
 */
#include "core/text/data_sql.h"

#include <gtest/gtest.h>

using namespace core;

TEST(DataSQLQuotata, MonthFirstBetweenApostrophes)
{
    EXPECT_EQ(DataSQLQuotata(QDate(2024, 12, 31)), QStringLiteral("'12/31/2024'"));
    EXPECT_EQ(DataSQLQuotata(QDate(2025, 1, 5)), QStringLiteral("'01/05/2025'"));
}
