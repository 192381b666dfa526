// Files written beside their final name on a disk that fills up half way: the old file stays
// whole and the writer is told, whether the disk refuses a large write at once, takes part of
// it, or refuses only the last buffered bytes at the close.

#include "platform/os/atomic_file.h"
#include "support/disco_pieno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileAtomico : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(vecchio);
    }
    QByteArray contenuto() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }
    QStringList fileNellaCartella() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("impostazioni.dat"));
    const QByteArray vecchio = QByteArray("contenuto di prima\n").repeated(20);
};

TEST_F(FileAtomico, UnDiscoPienoLasciaIlFileDiPrimaEFallisce)
{
    // Below the save file's buffer, above it, and far above it: the three ways a full disk
    // shows itself.
    for (const int dimensione : {5985, 20000, 200000}) {
        SCOPED_TRACE(dimensione);
        const QByteArray nuovo(dimensione, 'n');
        QString errore;
        bool scritto = true;
        {
            const test::DiscoPieno disco(4096);
            scritto = os::writeAtomically(file, nuovo, &errore);
        }
        EXPECT_FALSE(scritto);
        EXPECT_FALSE(errore.isEmpty());
        EXPECT_EQ(contenuto(), vecchio);
        EXPECT_EQ(fileNellaCartella(), QStringList{"impostazioni.dat"});
    }
    // Room enough: written whole.
    const QByteArray piccolo(3000, 'p');
    {
        const test::DiscoPieno disco(4096);
        EXPECT_TRUE(os::writeAtomically(file, piccolo));
    }
    EXPECT_EQ(contenuto(), piccolo);
}

// Written in small pieces, as a stream or a PDF writer writes: the pieces the disk did not take
// are found at the commit.
TEST_F(FileAtomico, ScrittoAPezziUnDiscoPienoSiVedeAlCommit)
{
    bool confermato = true;
    {
        const test::DiscoPieno disco(4096);
        os::AtomicFile f(file);
        ASSERT_TRUE(f.open());
        for (int i = 0; i < 200; ++i)
            f.write(QByteArray("riga di un file scritto un pezzo alla volta\n"));
        confermato = f.commit();
        EXPECT_FALSE(f.errorString().isEmpty());
    }
    EXPECT_FALSE(confermato);
    EXPECT_EQ(contenuto(), vecchio);
    EXPECT_EQ(fileNellaCartella(), QStringList{"impostazioni.dat"});
}

// One large write the disk takes only in part (4 kB of 20,000 bytes): whatever the writer does
// with the count it gets back, the commit refuses and the old file stays whole.
TEST_F(FileAtomico, UnaScritturaPresaInParteNonArrivaAlCommit)
{
    bool confermato = true;
    qint64 presi = 0;
    {
        const test::DiscoPieno disco(4096);
        os::AtomicFile f(file);
        ASSERT_TRUE(f.open());
        presi = f.write(QByteArray(20000, 'n'));
        confermato = f.commit();
        EXPECT_FALSE(f.errorString().isEmpty());
    }
    EXPECT_LT(presi, 20000);
    EXPECT_FALSE(confermato);
    EXPECT_EQ(contenuto(), vecchio);
    EXPECT_EQ(fileNellaCartella(), QStringList{"impostazioni.dat"});
}

} // namespace
