#include "platform/os/file_busy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileBusyTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("archivio.db"));
    QByteArray name = QFile::encodeName(file);

    void SetUp() override
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dati del programma ospite");
    }

    // Whether another process could take a write lock on the first byte right now.
    bool othersCanLock()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock l = {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            l.l_len = 1;
            ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &l) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// A host's own database keeps its classic record lock while we look at the file: closing any
// descriptor of the file in this process would drop it.
TEST_F(FileBusyTest, AskingLeavesTheCallersRecordLocksInPlace)
{
    const int fd = ::open(name.constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_len = 0;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &l), 0);
    ASSERT_FALSE(othersCanLock());

    EXPECT_TRUE(os::fileBusy(file));
    EXPECT_FALSE(othersCanLock()) << "the lock was dropped by the check";
    ::close(fd);
    EXPECT_FALSE(os::fileBusy(file));
}

TEST_F(FileBusyTest, NamesTheOtherProgramHoldingTheFile)
{
    EXPECT_TRUE(os::fileLockHolders(file).isEmpty());
    int pronto[2];
    ASSERT_EQ(::pipe(pronto), 0);
    const pid_t child = ::fork();
    // No child (the machine out of processes): nothing to wait for, and no -1 ever reaches
    // kill, which would signal every process this user may signal, the shared server included.
    ASSERT_NE(child, -1) << "fork: " << std::strerror(errno);
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        const char c = 1;
        (void)::write(pronto[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(pronto[0], &c, 1), 1);
    const QStringList holders = os::fileLockHolders(file);
    const bool busy = os::fileBusy(file);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pronto[0]);
    ::close(pronto[1]);

    EXPECT_TRUE(busy);
    ASSERT_EQ(holders.size(), 1);
    // The child runs this test program, under this program's name.
    EXPECT_TRUE(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().startsWith(holders.first()));
}

} // namespace
