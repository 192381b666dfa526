#include "core/context/formati.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace core;

// What every entry does first, whatever an earlier caller left in the library's formats.
TEST(FormatiLibreria, ImpostaFormatiLibreriaSetsCommaAndDayMonthYear)
{
    FormatiLibreria().SeparatoreDecimale = QLatin1Char('.');
    FormatiLibreria().FormatoDataBreve = QStringLiteral("yyyy-MM-dd");
    ImpostaFormatiLibreria();
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(DateToStr(QDate(2024, 3, 7)), "07/03/2024");
}
