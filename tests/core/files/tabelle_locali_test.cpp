/*
 * Checks how a free local table is found among a base name and its numbered copies, and how such a
 * copy is deleted afterwards. The search changes the Table it is given: it may rename it, open it
 * exclusively and empty it, and it reports one of three states in a string. Real child processes
 * hold tables or compete for them, with pipes setting the order of events. Each test works in its
 * own temporary folder, and the children leave through _exit so that they do not run the cleanup
 * of the objects they inherited.
 */
#include "core/files/tabelle_locali.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using localtables::FieldType;
using localtables::OpenMode;
using localtables::Table;

namespace {

const QVector<localtables::Field> kCampi = {{QStringLiteral("RIGA"), FieldType::Long, 0, 0},
                                            {QStringLiteral("TESTO"), FieldType::Alpha, 20, 0}};

// The rows matter only by their number: a table that later counts zero must have been emptied by
// the search.
void crea(const QString& folder, const QString& name, int rows)
{
    Table t(folder, name);
    t.create(kCampi, 0, 1252, true);
    for (int i = 0; i < rows; ++i) {
        t.append({i, QStringLiteral("riga")});
    }
}

// A child process that holds a table exclusive until the object dies.
class Occupante
{
public:
    Occupante(const QString& folder, const QString& name)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(m_release), 0);
        m_pid = fork();
        // The child reports 1 if it got the table and 0 if not, then blocks until the destructor
        // writes to m_release. The parent waits for that byte, so the table is already held when
        // the constructor returns.
        if (m_pid == 0) {
            Table t(folder, name);
            char c = 0;
            try {
                t.open(OpenMode::Exclusive);
                c = 1;
            } catch (...) {
            }
            (void)!write(ready[1], &c, 1);
            (void)!read(m_release[0], &c, 1);
            // Ends the child without running destructors; its inherited copy of the test's
            // QTemporaryDir would otherwise delete the folder still in use.
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Waits for the child to end, so its hold on the table is gone when the destructor returns.
    ~Occupante()
    {
        char c = 0;
        (void)!write(m_release[1], &c, 1);
        waitpid(m_pid, nullptr, 0);
        ::close(m_release[0]);
        ::close(m_release[1]);
    }

private:
    pid_t m_pid = 0;
    int m_release[2] = {-1, -1};
};

} // namespace

TEST(CercaTabellaLocaleLibera, TheThreeStates)
{
    QTemporaryDir dir;
    QString stato;

    // For a missing table the search only reports the state: the name stays as it was and nothing
    // is created or opened.
    Table assente(dir.path(), QStringLiteral("INTTMP.DB"));
    core::CercaTabellaLocaleLibera(assente, stato);
    EXPECT_EQ(stato, QStringLiteral("Non Esiste"));
    EXPECT_EQ(assente.name(), QStringLiteral("INTTMP.DB"));
    EXPECT_FALSE(assente.isOpen());

    crea(dir.path(), QStringLiteral("INTTMP.DB"), 3);
    Table libera(dir.path(), QStringLiteral("INTTMP.DB"));
    core::CercaTabellaLocaleLibera(libera, stato);
    EXPECT_EQ(stato, QStringLiteral("Esiste Libera"));
    EXPECT_TRUE(libera.isExclusive());
    EXPECT_EQ(libera.recordCount(), 0);
    // Must be closed here, or the child started below could not take the same table.
    libera.close();

    // Held: the walk goes to the first numbered copy it can take, or that does not exist.
    crea(dir.path(), QStringLiteral("INTTM01.DB"), 2);
    crea(dir.path(), QStringLiteral("INTTM02.DB"), 2);
    Occupante primo(dir.path(), QStringLiteral("INTTMP.DB"));
    Occupante secondo(dir.path(), QStringLiteral("INTTM01.DB"));
    Table occupata(dir.path(), QStringLiteral("INTTMP.DB"));
    // INTTMP and INTTM01 are held, so INTTM02 is taken and its two rows are cleared.
    core::CercaTabellaLocaleLibera(occupata, stato);
    EXPECT_EQ(stato, QStringLiteral("Esiste Occupata"));
    EXPECT_EQ(occupata.name(), QStringLiteral("INTTM02.DB"));
    EXPECT_TRUE(occupata.isExclusive());
    EXPECT_EQ(occupata.recordCount(), 0);

    Table ancora(dir.path(), QStringLiteral("INTTMP.DB"));
    core::CercaTabellaLocaleLibera(ancora, stato); // INTTMP, INTTM01 and INTTM02 are held
    EXPECT_EQ(stato, QStringLiteral("Esiste Occupata"));
    EXPECT_EQ(ancora.name(), QStringLiteral("INTTM03.DB"));
    // The state is the same as when a copy was taken, so isOpen tells them apart: here INTTM03 is
    // only a free name, and the caller has to create the table.
    EXPECT_FALSE(ancora.isOpen());
}

// Programs asking at once each get a copy of their own.
TEST(CercaTabellaLocaleLibera, ProcessesAskingAtOnceGetDifferentCopies)
{
    QTemporaryDir dir;
    crea(dir.path(), QStringLiteral("R01.DB"), 1);
    constexpr int kProcessi = 4;
    // A starting gate: each child blocks on it until the parent writes one byte per child.
    int go[2];
    int answers[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answers), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcessi; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            char c = 0;
            (void)!read(go[0], &c, 1); // all start together
            Table t(dir.path(), QStringLiteral("R01.DB"));
            QString stato;
            // The search can end on a name that does not exist yet, and another process may create
            // it first. The create then fails, the table stays closed and the next try searches
            // again, up to 20 times.
            for (int tries = 0; tries < 20 && !t.isOpen(); ++tries) {
                core::CercaTabellaLocaleLibera(t, stato);
                if (!t.isOpen()) {
                    try {
                        t.create(kCampi, 0, 1252, true); // taken by someone else: walk on
                    } catch (const localtables::Error&) {
                    }
                }
            }
            // A line this short goes into the pipe in one piece, so answers from different
            // children do not mix. "-" stands for a child that got no table.
            QByteArray line = (t.isOpen() ? t.name() : QStringLiteral("-")).toLatin1() + '\n';
            (void)!write(answers[1], line.constData(), static_cast<size_t>(line.size()));
            sleep(1); // keep the copy while the others look
            _exit(0);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(answers[1]);
    for (int i = 0; i < kProcessi; ++i) {
        (void)!write(go[1], "x", 1);
    }
    ::close(go[1]);
    QByteArray all;
    char buf[256];
    ssize_t n = 0;
    // Reading ends only when every write end is closed: the parent has closed its own above, and
    // the children's close as they exit.
    while ((n = read(answers[0], buf, sizeof buf)) > 0) {
        all.append(buf, static_cast<int>(n));
    }
    ::close(answers[0]);
    for (pid_t pid : children) {
        waitpid(pid, nullptr, 0);
    }
    QStringList names = QString::fromLatin1(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    ASSERT_EQ(names.size(), kProcessi);
    EXPECT_FALSE(names.contains(QStringLiteral("-")));
    // removeDuplicates returns how many names it removed, so 0 means all four differ.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(QLatin1Char(' ')).toStdString();
}

TEST(EliminaCopiaTabellaLocale, DeletesOnlyNumberedCopies)
{
    QTemporaryDir dir;
    crea(dir.path(), QStringLiteral("R01.DB"), 1);
    crea(dir.path(), QStringLiteral("R0101.DB"), 1);

    // Lower case and without extension, yet it must still be recognised as the base table R01.DB
    // and be left open and in place.
    Table base(dir.path(), QStringLiteral("r01"));
    base.open(OpenMode::Exclusive);
    core::EliminaCopiaTabellaLocale(base, QStringLiteral("R01.DB"));
    EXPECT_TRUE(base.isOpen());
    EXPECT_TRUE(base.exists());

    Table copia(dir.path(), QStringLiteral("R0101.DB"));
    // The copy is still open when passed in: the call both closes it and removes it from the
    // folder.
    copia.open(OpenMode::Exclusive);
    core::EliminaCopiaTabellaLocale(copia, QStringLiteral("R01.DB"));
    EXPECT_FALSE(copia.isOpen());
    EXPECT_FALSE(copia.exists());
    core::EliminaCopiaTabellaLocale(copia, QStringLiteral("R01.DB")); // already gone: nothing
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"R01.DB"}));
}
