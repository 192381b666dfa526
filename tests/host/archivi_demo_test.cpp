#include "core/context/tabx_form.h"
#include "host/archivi_demo.h"

#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace core;
using namespace host;

TEST(ArchiviDemo, PreparedOnceThenFoundAndUsableByTheContext)
{
    test::BaseFolder base;
    StatoArchivi s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_TRUE(s.utentiCreato);
    EXPECT_TRUE(s.dittaCreata);
    EXPECT_EQ(s.utenti, QStringList{"1 DEMO (ditta DEMO)"});
    // The schema loads with forced writes off; the finished archives have them on.
    for (const QString& archivio : {s.archivioUtenti, s.archivioDitta})
        EXPECT_EQ(test::attachArchive(archivio)->writes(), db::Writes::Forced)
            << archivio.toStdString();
    EXPECT_EQ(QDir(base.folder() + "DEMO").entryList(QDir::Files), QStringList{"archivio.fdb"});

    s = PreparaArchiviDemo(base.folder());
    EXPECT_FALSE(s.utentiCreato);
    EXPECT_FALSE(s.dittaCreata);

    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    EXPECT_EQ(ctx.GetNomeUser(), "DEMO");
    EXPECT_EQ(ctx.Ditta, "DEMO");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Kestrum"), s.archivioDitta);
    EXPECT_EQ(ctx.CaricaParametro("Attiva contabilità"), "No");
    EXPECT_TRUE(test::scalar(ctx.IBDatabaseUser, "SELECT MARVITO FROM UTENTI")
                    .startsWith("[DEMO]\nArchivio Kestrum=" + s.archivioDitta + "\n"));
    ctx.ConnettiDatabase0(s.archivioDitta);
    ASSERT_TRUE(ctx.IBDatabase1.connected());
    EXPECT_EQ(test::scalar(ctx.IBDatabase1, "SELECT TESTO FROM TABX WHERE NOME='TitoloCliCorr'"),
              "DEMO");
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST(ArchiviDemo, TheHostProgramPreparesAndLoadsTheLibrary)
{
    test::BaseFolder base;
    QProcess p;
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"),
            {"--solo-stato", "--base", base.path("installazione")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString()
                               << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Libreria: caricata")) << out.toStdString();
    EXPECT_TRUE(out.contains("Utenti: 1 DEMO (ditta DEMO)")) << out.toStdString();
}
