/*
 * Tries the file helpers of TFile and TDirectory on real files in a temporary folder: existence,
 * copy, deletion, renaming and locks held by others. A failure does not throw: it is passed over
 * or told by the return value, and it leaves the target or the original as it was. The tests
 * therefore read files back instead of relying on the result alone, and take their locks with
 * direct system calls, as another holder would.
 */
#include "core/files/file_utils.h"
#include "support/disco_pieno.h"
#include "support/utente_comune.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace core;

namespace {

class FileUtilsTest : public ::testing::Test
{
protected:
    QString percorso(const char* nome) const { return tmp.path() + '/' + QLatin1String(nome); }

    // Replaces a file of that name. The data are flushed when f is destroyed on return, so the
    // caller finds the file complete. The check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString scrivi(const char* nome, const QByteArray& contenuto) const
    {
        QFile f(percorso(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        return f.fileName();
    }

    // A missing file gives the marker and so never compares equal to an empty one.
    static QByteArray leggi(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }

    QTemporaryDir tmp;
};

TEST_F(FileUtilsTest, EsisteTellsFilesFromFolders)
{
    const QString file = scrivi("a.xls", "x");
    EXPECT_TRUE(TFile::Esiste(file));
    EXPECT_FALSE(TFile::Esiste(tmp.path()));
    EXPECT_FALSE(TFile::Esiste(percorso("manca.xls")));
    EXPECT_FALSE(TFile::Esiste(QString()));
    EXPECT_TRUE(TDirectory::Esiste(tmp.path()));
    EXPECT_FALSE(TDirectory::Esiste(file));
    EXPECT_FALSE(TDirectory::Esiste(percorso("manca")));
    // Stored paths may use backslashes.
    EXPECT_TRUE(TFile::Esiste(tmp.path() + QStringLiteral("\\a.xls")));
}

TEST_F(FileUtilsTest, CopiaReplacesTheTargetAndAFailedCopyLeavesItAlone)
{
    const QString origine = scrivi("origine.csv", "nuovo");
    // Longer than the source, so a copy that did not cut the target would leave a tail behind.
    const QString destinazione = scrivi("destinazione.csv", "vecchio e più lungo");

    TFile::Copia(origine, destinazione);
    EXPECT_EQ(leggi(destinazione), QByteArray("nuovo"));
    EXPECT_EQ(leggi(origine), QByteArray("nuovo"));

    // A missing source must neither empty an existing target nor, in the next call, create a new
    // one.
    TFile::Copia(percorso("manca.csv"), destinazione);
    EXPECT_EQ(leggi(destinazione), QByteArray("nuovo"));
    TFile::Copia(percorso("manca.csv"), percorso("mai.csv"));
    EXPECT_FALSE(TFile::Esiste(percorso("mai.csv")));
    TFile::Copia(origine, percorso("cartella/che/manca.csv")); // no report, no throw
}

// A copy the disk cannot hold whole is no copy: the target keeps what it had, the caller is told.
TEST_F(FileUtilsTest, ACopyOnAFullDiskFailsAndLeavesTheTarget)
{
    // 5985 bytes do not fit in the 4096 given to DiscoPieno below.
    const QString origine = scrivi("origine.csv", QByteArray(5985, 'n'));
    const QString destinazione = scrivi("destinazione.csv", "vecchio");
    bool copiato = true;
    {
        const test::DiscoPieno disco(4096);
        copiato = TFile::Copia(origine, destinazione);
    }
    EXPECT_FALSE(copiato);
    EXPECT_EQ(leggi(destinazione), QByteArray("vecchio"));
    // The listing shows that no partial copy stays behind; QDir sorts by name, hence the order.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files),
              QStringList({"destinazione.csv", "origine.csv"}));
}

// A private file stays private in its copy, whatever the target was before.
TEST_F(FileUtilsTest, CopiaKeepsTheSourcesPermissions)
{
    const QString origine = scrivi("privato.fdb", "archivio");
    const auto privato = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(origine, privato));
    for (const bool esistente : {false, true}) {
        SCOPED_TRACE(esistente ? "over an existing target" : "new target");
        const QString destinazione = percorso("copia.fdb");
        // The first pass leaves its copy here; removing it lets the second start from a new target
        // with permissions of its own.
        QFile::remove(destinazione);
        if (esistente) {
            scrivi("copia.fdb", "altro");
            // Open to group and others, so a copy that kept the target's permissions would be
            // caught.
            QFile::setPermissions(destinazione,
                                  privato | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        TFile::Copia(origine, destinazione);
        EXPECT_EQ(leggi(destinazione), QByteArray("archivio"));
        // Masked to the bits for group and others, since the owner's bits are set and the whole
        // value would never be empty.
        EXPECT_EQ(QFileInfo(destinazione).permissions() &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
                  QFileDevice::Permissions{});
    }
}

TEST_F(FileUtilsTest, EliminaIgnoresMissingFiles)
{
    const QString file = scrivi("a.csv", "x");
    TFile::Elimina(file);
    EXPECT_FALSE(TFile::Esiste(file));
    TFile::Elimina(file);
    // The folder is empty by now, so a call that also removed folders would succeed on it.
    TFile::Elimina(tmp.path());
    EXPECT_TRUE(TDirectory::Esiste(tmp.path()));
}

TEST_F(FileUtilsTest, RinominaInTheSameFolder)
{
    const QString file = scrivi("a.xls", "foglio");

    // The same name in other case is no rename.
    EXPECT_TRUE(TFile::Rinomina(file, QStringLiteral("A.XLS")));
    // The answer is true although nothing was done: the file keeps its old spelling.
    EXPECT_TRUE(TFile::Esiste(file));
    EXPECT_FALSE(TFile::Esiste(percorso("A.XLS")));

    EXPECT_TRUE(TFile::Rinomina(file, QStringLiteral("b.xls")));
    EXPECT_FALSE(TFile::Esiste(file));
    EXPECT_EQ(leggi(percorso("b.xls")), QByteArray("foglio"));

    // An existing file of that name is replaced.
    const QString c = scrivi("c.xls", "altro");
    EXPECT_TRUE(TFile::Rinomina(c, QStringLiteral("b.xls")));
    EXPECT_EQ(leggi(percorso("b.xls")), QByteArray("altro"));
}

TEST_F(FileUtilsTest, RinominaRefusesOtherFoldersAndKeepsTheOriginal)
{
    const QString file = scrivi("a.xls", "foglio");
    // A separator of either kind, an empty name and the parent folder are refused, as none is a
    // plain name within the folder.
    for (const char* nome : {"../fuori.xls", "sotto\\b.xls", "", ".."}) {
        EXPECT_FALSE(TFile::Rinomina(file, QString::fromUtf8(nome))) << nome;
        EXPECT_EQ(leggi(file), QByteArray("foglio")) << nome;
    }
    EXPECT_FALSE(TFile::Rinomina(percorso("manca.xls"), QStringLiteral("b.xls")));
    EXPECT_FALSE(TFile::Esiste(percorso("b.xls")));
}

TEST_F(FileUtilsTest, InUsoSeesLocksHeldByOthers)
{
    EXPECT_FALSE(TFile::InUso(percorso("manca.xls")));
    const QString file = scrivi("a.xls", "foglio");
    EXPECT_FALSE(TFile::InUso(file));

    const QByteArray nome = QFile::encodeName(file);
    {
        // A whole-file lock, as taken by another holder.
        const int fd = ::open(nome.constData(), O_RDONLY);
        // flock ties the lock to this opening of the file, so an InUso that opens the file itself
        // meets it even within one process. A shared lock is already enough to count as use.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        EXPECT_TRUE(TFile::InUso(file));
        ::close(fd);
        // Closing the only descriptor releases the lock.
        EXPECT_FALSE(TFile::InUso(file));
    }
    {
        // A record lock on part of the file.
        const int fd = ::open(nome.constData(), O_RDWR);
        // Open for writing as well, because a write lock needs it.
        ASSERT_GE(fd, 0);
        // Zeroed because F_OFD_SETLK requires l_pid to be 0.
        struct flock blocco = {};
        blocco.l_type = F_WRLCK;
        blocco.l_whence = SEEK_SET;
        // Only the third of the six bytes is locked, so a look at the start of the file alone
        // would miss it.
        blocco.l_start = 2;
        blocco.l_len = 1;
        // An ordinary record lock belongs to the process and would not stand in the way of a check
        // made by the same process; this kind belongs to the open file and does.
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &blocco), 0);
        EXPECT_TRUE(TFile::InUso(file));
        ::close(fd);
        EXPECT_FALSE(TFile::InUso(file));
    }
}

// A file that cannot be opened for the look counts as in use.
TEST_F(FileUtilsTest, InUsoWhenItCannotBeRead)
{
    // A file its permissions keep from every user but the superuser, in a folder other users
    // may search.
    const QString file = scrivi("a.xls", "foglio");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    // Without the right to search the folder, the refusal would come from the folder and not from
    // the file.
    ASSERT_TRUE(QFile::setPermissions(
        tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // The look is taken by an ordinary user: the superuser, who reads every file, leaves it to
    // a child that is owner of neither file nor folder.
    EXPECT_EQ(test::ComeUtenteComune([&] { return TFile::InUso(file); }), true);
}

} // namespace
