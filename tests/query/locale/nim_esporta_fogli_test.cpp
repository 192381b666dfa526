// The local window's workbook: the answer's text turned into a workbook by the conversion
// library through LibreOffice, under the name the user confirmed. Slow, so it stands beside the
// archive's spreadsheet conversions.

#include "query/locale/nim_esporta.h"

#include "core/files/soffice_convert_to.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace query;

namespace {

TEST(FoglioLocale, TheWorkbookTakesTheNameConfirmed)
{
    if (core::PercorsoLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice non installato";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using localtables::Field;
    using localtables::FieldType;
    localtables::Table t(dir.path(), "PAGAMENT");
    t.create({Field{"Codice", FieldType::Long, 0, 0}, Field{"Descr", FieldType::Alpha, 40, 0},
              Field{"Note", FieldType::Memo, 10, 0}},
             1, 1252, true);
    t.appendAll({{1, "Rimessa; \"diretta\"", "prima\r\nseconda"}, {2, "Bonifico", QVariant()}});
    t.close();
    localsql::Database sql(dir.path());
    const localsql::Answer a = sql.query("SELECT * FROM \"PAGAMENT.DB\"");

    // The local dialog proposes EXPORT.DBF for a workbook: the workbook is written there.
    ui::ScopedPrompts prompts;
    const QString file = dir.filePath("uscita/EXPORT.DBF");
    ASSERT_TRUE(ExportQuerySuFileExcel(a, {0, 1, 2}, file))
        << prompts->texts().join('|').toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\xD0\xCF\x11\xE0"));
    // Nothing of the way is left beside it.
    EXPECT_EQ(QDir(dir.filePath("uscita")).entryList(QDir::Files), QStringList{"EXPORT.DBF"});
    EXPECT_TRUE(prompts->texts().isEmpty());
}

} // namespace
