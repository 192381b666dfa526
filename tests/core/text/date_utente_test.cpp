/*
 * Runs typed dates and times through their readers and compares the results with tables of
 * expected outcomes. A reader answers a value together with an outcome, and both are checked, so a
 * refusal must be of the right kind and must also leave the value null. The writers are checked
 * the other way round, including a date that is written and then read again. The message functions
 * take the typed text and the outcome of a reading, and their exact wording is fixed here.
 */
#include "core/text/date_utente.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// For a refusal `data` is `{}`, a null QDate, so a reader that leaves a half-read date behind
// fails the case.
struct CasoData
{
    const char* testo;
    EsitoLettura esito;
    QDate data;
};

} // namespace

// What users type: day first, the year in full or in two digits, blanks around; a word, another
// order of the parts or a day the calendar does not have is refused, and says which.
TEST(LeggiData, ReadsDayMonthYearAndRefusesWhatIsNoDate)
{
    using E = EsitoLettura;
    // Two-digit years turn at 50: 49 gives 2049, 50 gives 1950. The refusals tell shape from
    // calendar: "05/03/202" has a three-digit year and is not recognised, while "31/02/2024" is
    // well formed but names no day.
    const CasoData casi[] = {
        {"05/03/2024", E::Letta, QDate(2024, 3, 5)},
        {"5/3/2024", E::Letta, QDate(2024, 3, 5)},
        {" 29/02/2024 ", E::Letta, QDate(2024, 2, 29)},
        {"05/03/24", E::Letta, QDate(2024, 3, 5)},
        {"01/01/49", E::Letta, QDate(2049, 1, 1)},
        {"01/01/50", E::Letta, QDate(1950, 1, 1)},
        {"", E::Vuota, {}},
        {"   ", E::Vuota, {}},
        {"domani", E::NonRiconosciuta, {}},
        {"2024-03-05", E::NonRiconosciuta, {}},
        {"5-3-2024", E::NonRiconosciuta, {}},
        {"05/03", E::NonRiconosciuta, {}},
        {"05/03/2024 10:00", E::NonRiconosciuta, {}},
        {"05/03/202", E::NonRiconosciuta, {}},
        {"+5/3/2024", E::NonRiconosciuta, {}},
        {"31/02/2024", E::Impossibile, {}},
        {"29/02/2023", E::Impossibile, {}},
        {"32/01/2024", E::Impossibile, {}},
        {"00/01/2024", E::Impossibile, {}},
        {"10/13/2024", E::Impossibile, {}},
        {"01/01/0000", E::Impossibile, {}},
    };
    for (const CasoData& c : casi) {
        SCOPED_TRACE(c.testo);
        const DataLetta l = LeggiData(QString::fromUtf8(c.testo));
        EXPECT_EQ(l.esito, c.esito);
        EXPECT_EQ(l.data, c.data);
        EXPECT_EQ(l.ok(), c.esito == E::Letta);
    }
}

TEST(LeggiOra, ReadsHoursAndMinutesAndRefusesWhatIsNoTime)
{
    using E = EsitoLettura;
    // Seconds may be missing and then count as zero. A point may stand between hours and minutes,
    // but "9:30.15" mixes the two separators and is refused.
    const struct
    {
        const char* testo;
        EsitoLettura esito;
        QTime ora;
    } casi[] = {
        {"09:30", E::Letta, QTime(9, 30)},
        {"9:30", E::Letta, QTime(9, 30)},
        {"9.30", E::Letta, QTime(9, 30)},
        {"9:30:15", E::Letta, QTime(9, 30, 15)},
        {"23:59", E::Letta, QTime(23, 59)},
        {"0:00", E::Letta, QTime(0, 0)},
        {"", E::Vuota, {}},
        {"mezzogiorno", E::NonRiconosciuta, {}},
        {"930", E::NonRiconosciuta, {}},
        {"9:30.15", E::NonRiconosciuta, {}},
        {"9:30 PM", E::NonRiconosciuta, {}},
        {"25:99", E::Impossibile, {}},
        {"24:00", E::Impossibile, {}},
        {"12:60", E::Impossibile, {}},
        {"12:30:60", E::Impossibile, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        const OraLetta l = LeggiOra(QString::fromUtf8(c.testo));
        EXPECT_EQ(l.esito, c.esito);
        EXPECT_EQ(l.ora, c.ora);
    }
}

TEST(TestoData, DayMonthYearAndNothingForNoDate)
{
    EXPECT_EQ(TestoData(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(TestoData(QDate()), QString());
    EXPECT_EQ(TestoDataOra(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))),
              QStringLiteral("05/03/2024 09:05:07"));
    EXPECT_EQ(TestoOra(QTime(21, 0)), QStringLiteral("21:00:00"));
    // A null time gives empty text, unlike midnight, which is a valid QTime.
    EXPECT_EQ(TestoOra(QTime()), QString());
    // What is written reads back as the same day.
    EXPECT_EQ(LeggiData(TestoData(QDate(1999, 12, 31))).data, QDate(1999, 12, 31));
}

TEST(MessaggioData, NamesTheTextTheUserTyped)
{
    // The blanks around the typed text are dropped before it is quoted. Both kinds of refusal
    // share one wording; an empty field has its own, with nothing quoted.
    EXPECT_EQ(MessaggioData(QStringLiteral(" domani "), EsitoLettura::NonRiconosciuta),
              QStringLiteral("Attenzione: \"domani\" non è una data valida"));
    EXPECT_EQ(MessaggioData(QStringLiteral("31/02/2024"), EsitoLettura::Impossibile),
              QStringLiteral("Attenzione: \"31/02/2024\" non è una data valida"));
    EXPECT_EQ(MessaggioData(QString(), EsitoLettura::Vuota),
              QStringLiteral("Attenzione: manca la data"));
    EXPECT_EQ(MessaggioOra(QString(), EsitoLettura::Vuota),
              QStringLiteral("Attenzione: manca l'ora"));
    EXPECT_EQ(MessaggioOra(QStringLiteral("25:99"), EsitoLettura::Impossibile),
              QStringLiteral("Attenzione: \"25:99\" non è un'ora valida"));
}
