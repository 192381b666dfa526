// The two spreadsheet libraries loaded by name as the query tool loads them: what they refuse
// before any conversion starts (the workbooks themselves are the query tool's tests).

#include "api/dremix_api.h"
#include "api/quorvant_api.h"
#include "platform/os/library.h"
#include "support/archivi.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// One row and one untouched sequence act as witnesses: a statement that wrote anything would
// change one of them.
TEST(LibrerieFogli, QuorvantLeggeSoltanto)
{
    test::BaseFolder base;
    auto archivio = test::createArchive(base.path("archivio.fdb"));
    archivio->executeImmediate("CREATE TABLE PROVA (A INTEGER)");
    archivio->executeImmediate("INSERT INTO PROVA VALUES (1)");
    archivio->executeImmediate("CREATE SEQUENCE G");
    os::Library quorvant("Quorvant");
    ASSERT_TRUE(quorvant.load()) << quorvant.path().toStdString();
    // The cast is not checked at run time, so the type from the API header must match the exported
    // function.
    auto* esporta = reinterpret_cast<ExportXlsAnsiFn>(quorvant.function("ExportXlsXAnsi"));
    ASSERT_NE(esporta, nullptr);
    // Only the entries leave the library: the core it carries stays inside.
    EXPECT_EQ(quorvant.function("_ZN4core18ValoreCsvTipizzatoERK8QVariantN2db9FieldTypeE"),
              nullptr);
    // The cases hold plain pointers into these bytes, which must live as long as the loop.
    const QByteArray nome = archivio->name().toUtf8(), cartella = base.folder().toUtf8();
    struct Caso
    {
        const char* sql;
        const char* database;
        int32_t esito;
    };
    // The second statement is a SELECT in form, but GEN_ID with a step of 1 would advance the
    // sequence, so it must be refused like the DELETE. A missing archive and an empty statement
    // have codes of their own.
    for (const Caso& c :
         {Caso{"DELETE FROM PROVA", nome, kQuorvantIstruzione},
          Caso{"SELECT GEN_ID(G, 1) FROM RDB$DATABASE", nome, kQuorvantIstruzione},
          Caso{"SELECT A FROM NESSUNA", nome, kQuorvantIstruzione},
          Caso{"SELECT A FROM PROVA", "/nessuna/cartella/a.fdb", kQuorvantArchivio},
          Caso{"", nome, kQuorvantArgomenti}})
        EXPECT_EQ(esporta(c.sql, c.database, cartella, "no.xlsx", ""), c.esito)
            << ::testing::PrintToString(c.sql);
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM PROVA"), "1");
    // A step of 0 reads the sequence without moving it.
    EXPECT_EQ(test::scalar(*archivio, "SELECT GEN_ID(G, 0) FROM RDB$DATABASE"), "0");
    EXPECT_TRUE(QDir(base.path()).entryList({"*.csv", "*.xlsx"}).isEmpty());
}

// Both conversions answer 0 when they refuse, for a missing file, null pointers or malformed
// arguments.
TEST(LibrerieFogli, DremixSenzaFileOArgomentiNonConverte)
{
    os::Library dremix("Dremix");
    ASSERT_TRUE(dremix.load()) << dremix.path().toStdString();
    EXPECT_NE(dremix.function("CSVToXLSNum"), nullptr);
    auto* converti = reinterpret_cast<CSVToXLSFn>(dremix.function("CSVToXLS"));
    auto* numeri = reinterpret_cast<CSVToXLSNumFn>(dremix.function("CSVToXLSNum"));
    EXPECT_EQ(converti("/nessuno/file.csv", "/nessuno/file.xls", ";"), 0);
    EXPECT_EQ(converti(nullptr, nullptr, nullptr), 0);
    test::BaseFolder base;
    QFile f(base.path("a.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1;a\r\n");
    // Closed before the calls, so the file is complete on disk and the arguments are the reason
    // left for a refusal.
    f.close();
    // A column list that is not numbers, a separator of two characters.
    EXPECT_EQ(numeri(base.path("a.csv").toUtf8(), base.path("a.xls").toUtf8(), ";", "x;"), 0);
    EXPECT_EQ(converti(base.path("a.csv").toUtf8(), base.path("a.xls").toUtf8(), ";;"), 0);
    EXPECT_FALSE(QFile::exists(base.path("a.xls")));
}

} // namespace
