#include "core/context/connessione_archivio.h"

#include "platform/ini/ini_file.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/installa.h"
#include "support/nomi_casi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace core;

namespace {

struct CasoConnessione
{
    const char* titolo;
    const char* cartella;
    std::vector<std::pair<const char*, const char*>> datiIni;
    QStringList tentati; // names tried to open, in order
    bool avvisoCondivisione;
};

class ConnettiArchivioTest : public ::testing::TestWithParam<CasoConnessione>
{
};

} // namespace

TEST_P(ConnettiArchivioTest, TriesTheNamesOfItsConfiguration)
{
    const CasoConnessione& c = GetParam();
    test::BaseFolder base;
    // Stored Windows folders are read relative to the current folder on this machine: keep
    // whatever the routine writes inside the test's folder.
    // Network shares are looked for where they are mounted: here, inside the test's folder.
    qputenv("VELMO_RETE", base.path("rete").toUtf8());
    QString cartella = QString::fromUtf8(c.cartella);
    if (cartella.isEmpty())
        cartella = base.folder() + QStringLiteral("gest/");
    QDir().mkpath(QFileInfo(PercorsoDatiIni(cartella)).path());
    {
        ini::IniFile ini(PercorsoDatiIni(cartella));
        for (const auto& [k, v] : c.datiIni)
            ini.writeString("CONFIG", k, v);
    }
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata nessuno;
    db::Database d;
    EXPECT_FALSE(ConnettiArchivio(d, cartella, {}, {}, {}, nullptr));
    qunsetenv("VELMO_RETE");

    EXPECT_EQ(reg.aperti.mid(0, c.tentati.size()), c.tentati) << c.titolo;
    const bool avviso = prompts->texts().join('|').contains("condiviso in rete con un nome");
    EXPECT_EQ(avviso, c.avvisoCondivisione) << c.titolo;
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ConnettiArchivioTest,
    ::testing::Values(
        CasoConnessione{"alias", "", {{"Nome Server", "srv"}, {"Alias", "arch"}}, {"srv:arch"},
                        false},
        CasoConnessione{"percorso sul server",
                        "",
                        {{"Nome Server", "srv"}, {"PercorsoDatabase", "DATI\\ARC"}},
                        {"\\\\srv\\DATI\\ARC\\archivio.fdb"},
                        false},
        CasoConnessione{"disco condiviso con la lettera", "\\\\srv\\D\\gest\\", {},
                        {"srv:D:\\gest\\archivio.fdb"}, false},
        CasoConnessione{"condivisione con nome e percorso nel server",
                        "\\\\srv\\archivi\\gest\\",
                        {{"Percorso Nel Server", "C:\\archivi\\gest\\"}},
                        {"srv:C:\\archivi\\gest\\archivio.fdb"},
                        false},
        CasoConnessione{"condivisione con nome senza percorso", "\\\\srv\\archivi\\gest\\", {},
                        {}, true}),
    test::PerTitolo());

TEST(ConnettiArchivio, ServerPathStopsAfterItsOnlyAttempt)
{
    test::BaseFolder base;
    const QString cartella = base.folder();
    ini::IniFile(PercorsoDatiIni(cartella)).writeString("CONFIG", "Nome Server", "srv");
    ini::IniFile(PercorsoDatiIni(cartella)).writeString("CONFIG", "PercorsoDatabase", "DATI\\ARC");
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    db::Database d;
    EXPECT_FALSE(ConnettiArchivio(d, cartella, "x.fdb", {}, {}, nullptr));
    EXPECT_EQ(reg.aperti, QStringList{"\\\\srv\\DATI\\ARC\\x.fdb"});
    EXPECT_EQ(reg.creati, QStringList{"\\\\srv\\DATI\\ARC\\x.fdb"});
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST(ConnettiArchivio, AsksTheServerAndKeepsTheAnswersInDatiIni)
{
    test::BaseFolder base;
    const QString prima = QDir::currentPath();
    QDir::setCurrent(base.path());
    QDir().mkpath("C:/gest");
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata risposta([](QObject*, QString& s, QString& d) {
        s = "srv";
        d = "E";
        return true;
    });
    db::Database d;
    ConnettiArchivio(d, "C:\\gest\\", {}, {}, {}, nullptr);

    EXPECT_EQ(reg.aperti,
              (QStringList{"C:\\gest\\archivio.fdb", "srv:E:\\gest\\archivio.fdb"}));
    EXPECT_EQ(prompts->texts(), QStringList{"Non trovato dati.ini"});
    ini::IniFile ini(base.path("C:/gest/dati.ini"));
    EXPECT_EQ(ini.readString("CONFIG", "Nome Server"), "srv");
    EXPECT_EQ(ini.readString("CONFIG", "Lettera Disco Server"), "E");
    QDir::setCurrent(prima);
}

TEST(ConnettiArchivio, NoServerGivenEndsWithItsMessage)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata nessuno;
    db::Database d;
    EXPECT_FALSE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_EQ(prompts->texts(), (QStringList{"Non trovato dati.ini",
                                             "Apertura / creazione del database non riuscita!"}));
}

TEST(ConnettiArchivio, CreatesAMissingDatabase)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    db::Database d;
    ASSERT_TRUE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_TRUE(QFile::exists(base.path("archivio.fdb")));
    EXPECT_EQ(prompts->texts(), QStringList{"Effettuata creazione data base"});
    EXPECT_EQ(test::scalar(d, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "4096");
    EXPECT_EQ(test::scalar(d, "SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");

    // The second time it opens what is there.
    d.detach();
    prompts->clear();
    ASSERT_TRUE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST(ConnettiArchivio, ReachesAnArchiveThroughTheServerByAlias)
{
    QString why;
    ASSERT_TRUE(test::serverAvailable(&why)) << why.toStdString();
    test::BaseFolder base;
    const QString file = test::serverFolder() +
                         QStringLiteral("/alias_%1.fdb").arg(QCoreApplication::applicationPid());
    QFile::remove(file);
    ini::IniFile ini(PercorsoDatiIni(base.folder()));
    ini.writeString("CONFIG", "Nome Server", "localhost");
    ini.writeString("CONFIG", "Alias", file);
    ui::ScopedPrompts prompts;
    db::Database d;
    ASSERT_TRUE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_EQ(d.name(), "localhost:" + file);
    EXPECT_EQ(prompts->texts(), QStringList{"Effettuata creazione data base"});
    d.drop();
}
