/*
 * Checks that dates become apostrophe-quoted SQL text with zero-padded day and month.
 */
#include "core/data_sql.h"

#include <gtest/gtest.h>

TEST(DataSQLQuotata, MonthFirstBetweenApostrophes)
{
    EXPECT_EQ(DataSQLQuotata(QDate(2024, 12, 31)), QStringLiteral("'12/31/2024'"));
    EXPECT_EQ(DataSQLQuotata(QDate(2025, 1, 5)), QStringLiteral("'01/05/2025'"));
}
