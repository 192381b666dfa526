#include "core/context/tabx_form.h"
#include "host/archivi_demo.h"

#include "platform/os/file_busy.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QDir>
#include <QFile>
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
    // The folders an installation has beside the program: a print needs report/.
    for (const char* cartella : {"report", "Grafica", "NOMIDIT", "tmp", "immagini", "user"})
        EXPECT_TRUE(QDir(base.folder() + cartella).exists()) << cartella;
    EXPECT_TRUE(s.contabilitaCreata);
    EXPECT_EQ(s.archivioContabile, base.folder() + "DEMO/contabilita/contabilita.fdb");
    EXPECT_EQ(test::attachArchive(s.archivioContabile)->writes(), db::Writes::Forced);

    // The eight parameters were written together, in one transaction with the user's text.
    ASSERT_TRUE(s.archivioUtentiAperto && s.archivioUtentiAperto->connected());
    EXPECT_EQ(test::scalar(*s.archivioUtentiAperto,
                           "SELECT COUNT(*) || '/' || COUNT(DISTINCT RDB$RECORD_VERSION) "
                           "FROM TABMARVITO"),
              "8/1");
    EXPECT_EQ(test::scalar(*s.archivioUtentiAperto,
                           "SELECT COUNT(*) FROM UTENTI U WHERE U.RDB$RECORD_VERSION = "
                           "(SELECT MAX(RDB$RECORD_VERSION) FROM TABMARVITO)"),
              "1");
    s.archivioUtentiAperto.reset();

    s = PreparaArchiviDemo(base.folder());
    EXPECT_FALSE(s.utentiCreato);
    EXPECT_FALSE(s.dittaCreata);
    EXPECT_FALSE(s.contabilitaCreata);
    s.archivioUtentiAperto.reset();

    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    EXPECT_EQ(ctx.GetNomeUser(), "DEMO");
    EXPECT_EQ(ctx.Ditta, "DEMO");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Kestrum"), s.archivioDitta);
    // The demo company copies its invoices into the accounting archive beside it.
    EXPECT_EQ(ctx.CaricaParametro("Attiva contabilità"), "Si");
    EXPECT_EQ(ctx.CaricaParametro("Standard Contabilità"), "FB");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Brelona FB"), s.archivioContabile);
    EXPECT_EQ(ctx.CaricaParametro("Directory contabilità"), base.folder() + "DEMO/contabilita/");
    EXPECT_TRUE(test::scalar(ctx.IBDatabaseUser, "SELECT MARVITO FROM UTENTI")
                    .startsWith("[DEMO]\nArchivio Kestrum=" + s.archivioDitta + "\n"));
    ctx.ConnettiDatabase0(s.archivioDitta);
    ASSERT_TRUE(ctx.IBDatabase1.connected());
    EXPECT_EQ(test::scalar(ctx.IBDatabase1, "SELECT TESTO FROM TABX WHERE NOME='TitoloCliCorr'"),
              "DEMO");
    ctx.Inserisci("MRV", "ContabArchivioFB", "", s.archivioContabile, "", "", "", "", "1");
    ctx.ConnettiDatabase5("ContabArchivioFB");
    ASSERT_TRUE(ctx.IBDatabase5.connected());
    EXPECT_EQ(test::scalar(ctx.IBDatabase5, "SELECT TESTO FROM TABX WHERE NOME='ModoContabScad'"),
              "1");
    EXPECT_EQ(
        test::scalar(ctx.IBDatabase1, "SELECT TESTO FROM TABX WHERE NOME='FTE_LineaFatture'"),
        "FT");
    EXPECT_TRUE(prompts->shown.isEmpty());
}

// An installation made before the accounting archive was part of the demo gets it, and the
// link to it, without losing anything else.
TEST(ArchiviDemo, TheAccountingArchiveJoinsAnOlderInstallation)
{
    test::BaseFolder base;
    StatoArchivi s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty());
    ASSERT_TRUE(QFile::remove(s.archivioContabile));
    {
        TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.ScriviParametroMarvito("DEMO", "Attiva contabilità", "No");
        ctx.ScriviParametroMarvito("DEMO", "Archivio Brelona FB", "");
    }
    s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_TRUE(s.contabilitaCreata);
    EXPECT_FALSE(s.utentiCreato);
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    EXPECT_EQ(ctx.CaricaParametro("Attiva contabilità"), "Si");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Brelona FB"), s.archivioContabile);
    EXPECT_EQ(ctx.CaricaParametro("Archivio Kestrum"), s.archivioDitta);
}

TEST(ArchiviDemo, TheHostProgramPreparesAndLoadsTheLibrary)
{
    test::BaseFolder base;
    QProcess p;
    // A command that opens no window runs where there is no display at all.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(v));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"),
            {"--solo-stato", "--base", base.path("installazione")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Libreria: caricata")) << out.toStdString();
    EXPECT_TRUE(out.contains("Utenti: 1 DEMO (ditta DEMO)")) << out.toStdString();
}

// Asked to end while a window of the library is open, the stand-in host closes it (its place
// is saved, its archives closed) and ends at once.
TEST(ArchiviDemo, TheHostProgramEndsCleanlyOnSigterm)
{
    test::BaseFolder base;
    const QString cartella = base.path("installazione");
    QProcess prepara;
    prepara.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--solo-stato", "--base", cartella});
    ASSERT_TRUE(prepara.waitForFinished(60000));
    ASSERT_EQ(prepara.exitCode(), 0);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--base", cartella, "impostazioni"});
    ASSERT_TRUE(p.waitForStarted());
    // The window is open once its archive is held.
    const QString archivio = cartella + "/DEMO/archivio.fdb";
    for (int i = 0; i < 300 && os::fileLockHolders(archivio).isEmpty(); ++i)
        p.waitForFinished(100);
    ASSERT_FALSE(os::fileLockHolders(archivio).isEmpty()) << "the window did not open";
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(15000)) << "still running after SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The window saved its place as it closed.
    auto a = test::attachArchive(archivio);
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM STOPOS1 WHERE CODICESITUAZIONE=17"), "1");
}
