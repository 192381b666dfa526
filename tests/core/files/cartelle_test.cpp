/*
 * Checks a current folder that the program keeps apart from the working directory of the process:
 * changing it makes the folder and resolves relative names against it, while QDir::currentPath()
 * stays put. The last test checks which folder the path of marvito.ini is built on. The current
 * folder outlives a test, so the fixture resets it.
 */
#include "core/files/cartelle.h"

#include "core/errori/errore_utente.h"
#include "platform/os/paths.h"
#include "support/ambiente.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace core;

namespace {

class CartelleTest : public ::testing::Test
{
protected:
    // tmp is deleted with the fixture; without this the next test would start with a current
    // folder that is gone.
    void TearDown() override { CambiaDirectoryCorrente(QDir::currentPath()); }
    QTemporaryDir tmp;
};

TEST_F(CartelleTest, CreatesTheFolderWithoutMovingTheHost)
{
    const QString prima = QDir::currentPath();
    const QString cartella = tmp.path() + QStringLiteral("/query/lavoro/utente1");

    CambiaDirectoryCorrente(cartella);

    EXPECT_TRUE(QDir(cartella).exists());
    EXPECT_EQ(QDir::currentPath(), prima);
    EXPECT_EQ(CartellaCorrente(), cartella);
    EXPECT_EQ(PercorsoNellaCartellaCorrente(QStringLiteral("risposta.csv")),
              cartella + QStringLiteral("/risposta.csv"));
    EXPECT_EQ(PercorsoNellaCartellaCorrente(QStringLiteral("/altro/x.csv")),
              QStringLiteral("/altro/x.csv"));

    // A relative folder lies under the current one; stored backslashes are accepted.
    CambiaDirectoryCorrente(QStringLiteral("sotto\\cartella"));
    EXPECT_EQ(CartellaCorrente(), cartella + QStringLiteral("/sotto/cartella"));
    EXPECT_TRUE(QDir(CartellaCorrente()).exists());
}

TEST_F(CartelleTest, FolderThatCannotBeMadeRaisesAndKeepsTheCurrentOne)
{
    const QString file = tmp.path() + QStringLiteral("/occupato");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CambiaDirectoryCorrente(tmp.path());

    // A plain file can be neither the parent of a folder nor the folder itself.
    EXPECT_THROW(CambiaDirectoryCorrente(file + QStringLiteral("/sotto")), ErroreUtente);
    EXPECT_THROW(CambiaDirectoryCorrente(file), ErroreUtente);
    EXPECT_EQ(CartellaCorrente(), tmp.path());
}

TEST_F(CartelleTest, MarvitoIniBesideTheFileOrBesideTheProgram)
{
    // The test never makes the folder programma: the fallback is a path, not a promise that the
    // file exists.
    const test::VariabileAmbiente base("VELMO_BASE",
                                       (tmp.path() + QStringLiteral("/programma")).toUtf8());

    const QString archivio = tmp.path() + QStringLiteral("/dati/archivio.fdb");
    EXPECT_EQ(PercorsoIniMarvito(archivio), tmp.path() + QStringLiteral("/programma/marvito.ini"));

    // The folder alone switches the answer; no marvito.ini is put in it.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/dati/ini_log_err")));
    const QString atteso = tmp.path() + QStringLiteral("/dati/ini_log_err/marvito.ini");
    EXPECT_EQ(PercorsoIniMarvito(archivio), atteso);
    EXPECT_EQ(PercorsoIniMarvito(tmp.path() + QStringLiteral("\\dati\\archivio.fdb")), atteso);
}

} // namespace
