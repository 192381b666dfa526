// The main archive's tables read a client at a time, a day or a year at a time, have the
// indexes those reads need: without them every read of one client scans the whole table.

#include "support/archivi.h"

#include <gtest/gtest.h>

namespace {

struct Lettura
{
    const char* tabella;
    const char* colonna; // first column of an index
};

} // namespace

TEST(SchemaPrincipale, ColumnsReadPerClientOrPeriodLeadAnIndex)
{
    test::BaseFolder base;
    auto arch = test::createMainArchive(base.path("archivio.fdb"));
    const Lettura letture[] = {
        {"G_ESEGUITO", "CODICECLIENTE"}, {"G_RATE", "CODICECLIENTE"},
        {"G_RATE", "DATARATA"},          {"REFERTI", "CODICECLIENTE"},
        {"RICHIAMI", "CODICECLIENTE"},   {"RICHIAMI", "DATA"},
        {"TERAPIE", "CLIENTE"},          {"TERAPIE", "NUMERO"},
        {"AGETEST", "DATA"},             {"AGERIG", "CODICECLIENTE"},
        {"AGERIG", "DATA"},              {"RIGHTER", "IDTERAPIA"},
    };
    for (const Lettura& l : letture) {
        SCOPED_TRACE(std::string(l.tabella) + "." + l.colonna);
        EXPECT_EQ(test::scalar(*arch,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES I "
                                              "JOIN RDB$INDEX_SEGMENTS S "
                                              "ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                              "WHERE I.RDB$RELATION_NAME = '%1' "
                                              "AND S.RDB$FIELD_NAME = '%2' "
                                              "AND S.RDB$FIELD_POSITION = 0")
                                   .arg(QLatin1String(l.tabella), QLatin1String(l.colonna))),
                  "1");
    }
}
