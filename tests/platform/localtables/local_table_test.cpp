#include "platform/localtables/local_table.h"

extern "C" {
#include <paradox.h>
}

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using localtables::Error;
using localtables::Field;
using localtables::FieldType;
using localtables::OpenMode;
using localtables::Record;
using localtables::Table;

namespace {

QVector<Field> clientFields(bool withMemo)
{
    QVector<Field> f = {
        {QStringLiteral("CODICE"), FieldType::Long, 0, 0},
        {QStringLiteral("NOME"), FieldType::Alpha, 30, 0},
        {QStringLiteral("NATO"), FieldType::Date, 0, 0},
        {QStringLiteral("SALDO"), FieldType::Number, 0, 0},
        {QStringLiteral("ATTIVO"), FieldType::Logical, 0, 0},
    };
    if (withMemo) {
        f.append({QStringLiteral("NOTE"), FieldType::Memo, 20, 0});
        f.append({QStringLiteral("ORA"), FieldType::Time, 0, 0});
        f.append({QStringLiteral("IMPORTO"), FieldType::BCD, 0, 2});
    }
    return f;
}

Record client(int code, const QString& name, bool withMemo, const QString& note = {})
{
    Record r = {code, name, QDate(1970, 1, 1).addDays(code * 37), code * 1.25, code % 2 == 0};
    if (withMemo) {
        r.append(note.isEmpty() ? QVariant() : QVariant(note));
        r.append(QTime(8, 30).addSecs(code * 60));
        r.append(code * 10.5);
    }
    return r;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs `body` in a child process; answers its exit status (or the signal that ended it).
int inChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = body();
        } catch (...) {
            rc = 99;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// A child that holds the table in `mode` until told to let go through a pipe.
class Holder
{
public:
    Holder(const QString& folder, const QString& name, OpenMode mode)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(m_release), 0);
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            Table t(folder, name);
            char c = 0;
            try {
                t.open(mode);
                c = 1;
            } catch (...) {
            }
            (void)!write(ready[1], &c, 1);
            (void)!read(m_release[0], &c, 1);
            _exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 1) << "the holder could not open the table";
        ::close(ready[0]);
    }
    ~Holder()
    {
        char c = 0;
        (void)!write(m_release[1], &c, 1);
        int status = 0;
        waitpid(m_pid, &status, 0);
        ::close(m_release[0]);
        ::close(m_release[1]);
    }

private:
    pid_t m_pid = 0;
    int m_release[2] = {-1, -1};
};

// The memory of the two documents the index check reads. pxlib, once given a primary index,
// frees neither the index the table's document built for itself nor the keys it read from the
// index file: what the deleted documents leave is freed here.
std::set<void*>& memoriaDelControllo()
{
    static std::set<void*> blocchi;
    return blocchi;
}

void* allocaPerIlControllo(pxdoc_t*, size_t size, const char*)
{
    void* p = std::malloc(size);
    if (p != nullptr)
        memoriaDelControllo().insert(p);
    return p;
}

void* riallocaPerIlControllo(pxdoc_t*, void* mem, size_t size, const char*)
{
    void* p = std::realloc(mem, size);
    if (p != nullptr) {
        memoriaDelControllo().erase(mem);
        memoriaDelControllo().insert(p);
    }
    return p;
}

void liberaPerIlControllo(pxdoc_t*, void* mem)
{
    memoriaDelControllo().erase(mem);
    std::free(mem);
}

// pxlib itself, given the primary index, checks that it covers every record of the table.
bool indexCoversTable(const QString& db, const QString& px)
{
    pxdoc_t* doc =
        PX_new2(nullptr, allocaPerIlControllo, riallocaPerIlControllo, liberaPerIlControllo);
    pxdoc_t* index =
        PX_new2(nullptr, allocaPerIlControllo, riallocaPerIlControllo, liberaPerIlControllo);
    const bool ok = PX_open_file(doc, QFile::encodeName(db).constData()) == 0 &&
                    PX_open_file(index, QFile::encodeName(px).constData()) == 0 &&
                    PX_read_primary_index(index) == 0 && PX_add_primary_index(doc, index) == 0;
    // The table's document uses the index but does not own it: each is deleted on its own.
    PX_delete(doc);
    PX_delete(index);
    for (void* p : memoriaDelControllo())
        std::free(p);
    memoriaDelControllo().clear();
    return ok;
}

struct FormatCase
{
    const char* label;
    const char* name;
    bool keyed;
    bool memo;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.label;
}

class LocalTableFormats : public ::testing::TestWithParam<FormatCase>
{
protected:
    QTemporaryDir dir;
};

TEST_P(LocalTableFormats, CreateFillReopenReadBack)
{
    const FormatCase& c = GetParam();
    Table t(dir.path(), QString::fromLatin1(c.name));
    EXPECT_FALSE(t.exists());
    t.create(clientFields(c.memo), c.keyed ? 1 : 0);
    ASSERT_TRUE(t.exists());

    t.open(OpenMode::Shared);
    EXPECT_EQ(t.recordCount(), 0);
    const QString longNote = QString(QStringLiteral("nota più lunga del campo ")).repeated(200);
    t.append(client(30, QStringLiteral("Bianchi Niccolò"), c.memo, longNote));
    t.append(client(10, QStringLiteral(" Rossi  "), c.memo, QStringLiteral("breve")));
    t.appendAll({client(20, QStringLiteral("Verdi è"), c.memo), {40}});
    t.close();

    Table again(dir.path(), QString::fromLatin1(c.name));
    again.open(OpenMode::Shared);
    ASSERT_EQ(again.recordCount(), 4);
    EXPECT_EQ(again.keyFieldCount(), c.keyed ? 1 : 0);
    EXPECT_EQ(again.codePage(), 1252);
    ASSERT_EQ(again.fields().size(), clientFields(c.memo).size());
    EXPECT_EQ(again.fields()[1].name, QStringLiteral("NOME"));
    EXPECT_EQ(again.fields()[1].type, FieldType::Alpha);
    EXPECT_EQ(again.fields()[1].size, 30);
    EXPECT_EQ(again.fieldIndex(QStringLiteral("nato")), 2);

    // A keyed table keeps its records in key order; a plain one in the order they came.
    const QVector<int> order =
        c.keyed ? QVector<int>{10, 20, 30, 40} : QVector<int>{30, 10, 20, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(again.record(i)[0].toInt(), order[i]);
    }
    const int rossi = again.seek({10});
    ASSERT_GE(rossi, 0);
    const Record r = again.record(rossi);
    // Leading blanks stay; dBase pads texts with blanks, so trailing ones do not come back.
    const bool dbase = QString::fromLatin1(c.name).endsWith(QLatin1String(".DBF"));
    EXPECT_EQ(r[1].toString(), dbase ? QStringLiteral(" Rossi") : QStringLiteral(" Rossi  "));
    EXPECT_EQ(r[2].toDate(), QDate(1970, 1, 1).addDays(370));
    EXPECT_DOUBLE_EQ(r[3].toDouble(), 12.5);
    EXPECT_EQ(r[4].toBool(), true);
    const int bianchi = again.seek({30});
    EXPECT_EQ(again.record(bianchi)[1].toString(), QStringLiteral("Bianchi Niccolò"));
    EXPECT_EQ(again.record(again.seek({20}))[1].toString(), QStringLiteral("Verdi è"));
    EXPECT_TRUE(again.record(again.seek({40}))[1].isNull());
    if (c.memo) {
        EXPECT_EQ(again.record(bianchi)[5].toString(), longNote);
        EXPECT_EQ(r[5].toString(), QStringLiteral("breve"));
        EXPECT_EQ(r[6].toTime(), QTime(8, 40));
        EXPECT_DOUBLE_EQ(r[7].toDouble(), 105.0);
        EXPECT_TRUE(again.record(again.seek({40}))[5].isNull());
    }
    EXPECT_EQ(again.seek({99}), -1);
}

TEST_P(LocalTableFormats, UpdateDeleteEmptyAndRemove)
{
    const FormatCase& c = GetParam();
    Table t(dir.path(), QString::fromLatin1(c.name));
    t.create(clientFields(c.memo), c.keyed ? 1 : 0, 1252, /*keepOpen=*/true);
    ASSERT_TRUE(t.isExclusive());
    QVector<Record> many;
    for (int i = 1; i <= 300; ++i) {
        many.append(
            client(i, QStringLiteral("Cliente %1").arg(i), c.memo,
                   i % 3 == 0 ? QStringLiteral("memo %1 ").arg(i).repeated(40) : QString()));
    }
    t.appendAll(many);
    Record changed = t.record(t.seek({150}));
    changed[1] = QStringLiteral("Cambiato");
    t.update(t.seek({150}), changed);
    t.removeRecord(t.seek({7}));
    t.close();

    t.open(OpenMode::Shared);
    EXPECT_EQ(t.recordCount(), 299);
    EXPECT_EQ(t.seek({7}), -1);
    EXPECT_EQ(t.record(t.seek({150}))[1].toString(), QStringLiteral("Cambiato"));
    if (c.memo) {
        EXPECT_EQ(t.record(t.seek({300}))[5].toString(), QStringLiteral("memo 300 ").repeated(40));
    }
    if (c.keyed) {
        EXPECT_TRUE(indexCoversTable(dir.filePath(QStringLiteral("CLIENTI.DB")),
                                     dir.filePath(QStringLiteral("CLIENTI.PX"))));
    }
    t.empty();
    EXPECT_EQ(t.recordCount(), 0);
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 0);

    t.remove();
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(t.exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// What a snapshot reads field by field is what the record gives, for every kind of field
// and an empty one of each; a change made after it is not in it.
TEST_P(LocalTableFormats, ASnapshotReadsEachFieldAsTheRecordsAndKeepsThemAcrossAChange)
{
    const FormatCase& c = GetParam();
    {
        Table t(dir.path(), QString::fromLatin1(c.name));
        t.create(clientFields(c.memo), c.keyed ? 1 : 0, 1252, true);
        t.appendAll({client(30, QStringLiteral("Bianchi Niccolò àèìòù ÀÉ"), c.memo,
                            QStringLiteral("nota")),
                     client(10, QStringLiteral(" Rossi  "), c.memo),
                     {40},
                     {-7}});
    }
    Table t(dir.path(), QString::fromLatin1(c.name));
    t.open(OpenMode::Exclusive);
    const auto snapshot = t.snapshot();
    ASSERT_EQ(snapshot->recordCount(), 4);
    ASSERT_EQ(snapshot->fields().size(), t.fields().size());
    std::string text;
    QVector<Record> before;
    for (int i = 0; i < 4; ++i) {
        before.append(t.record(i));
        for (int f = 0; f < t.fields().size(); ++f) {
            const QVariant expected = before[i].value(f);
            EXPECT_EQ(snapshot->value(i, f), expected) << i << " " << f;
            if (t.fields()[f].type == FieldType::Alpha) {
                text = "left over";
                EXPECT_EQ(snapshot->text(i, f, text), !expected.isNull()) << i;
                if (!expected.isNull()) {
                    EXPECT_EQ(QString::fromStdString(text), expected.toString()) << i;
                }
            }
        }
        EXPECT_FALSE(snapshot->value(i, t.fields().size()).isValid());
    }
    t.update(0, client(t.record(0)[0].toInt(), QStringLiteral("cambiato"), c.memo));
    t.removeRecord(1);
    t.close();
    ASSERT_EQ(snapshot->recordCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(snapshot->value(i, 1), before[i].value(1)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LocalTableFormats,
    ::testing::Values(FormatCase{"ParadoxKeyed", "CLIENTI", true, false},
                      FormatCase{"ParadoxKeyedWithMemo", "CLIENTI.DB", true, true},
                      FormatCase{"ParadoxPlainWithMemo", "CLIENTI.DB", false, true},
                      FormatCase{"DBase", "CLIENTI.DBF", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LocalTable, KeyedTableWithManyBlocksHasAWholeIndex)
{
    QTemporaryDir dir;
    Table t(dir.path(), QStringLiteral("GRANDE"));
    t.create({{QStringLiteral("CHIAVE"), FieldType::Alpha, 40, 0},
              {QStringLiteral("VALORE"), FieldType::Long, 0, 0}},
             1, 1252, true);
    QVector<Record> rows;
    for (int i = 0; i < 6000; ++i) {
        rows.append({QStringLiteral("K%1").arg(5999 - i, 5, 10, QLatin1Char('0')), i});
    }
    t.appendAll(rows);
    t.close();
    EXPECT_TRUE(indexCoversTable(dir.filePath(QStringLiteral("GRANDE.DB")),
                                 dir.filePath(QStringLiteral("GRANDE.PX"))));
    t.open();
    ASSERT_EQ(t.recordCount(), 6000);
    EXPECT_EQ(t.record(0)[0].toString(), QStringLiteral("K00000"));
    EXPECT_EQ(t.record(5999)[1].toInt(), 0);
}

TEST(LocalTable, TextsAreStoredInTheTablesCodePage)
{
    QTemporaryDir dir;
    Table t(dir.path(), QStringLiteral("TESTI"));
    t.create({{QStringLiteral("T"), FieldType::Alpha, 10, 0}}, 0, 1252, true);
    t.append({QStringLiteral("è€")});
    EXPECT_TRUE(fileBytes(t.path()).contains(QByteArray("\xE8\x80")));

    // A character the code page lacks is refused, naming the field; nothing changes.
    try {
        t.append({QStringLiteral("Łódź")});
        FAIL() << "expected a refusal";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Refused);
        EXPECT_TRUE(e.message().contains(QStringLiteral("campo T"))) << e.message().toStdString();
    }
    // A text longer than the field (in bytes of the code page) too.
    EXPECT_THROW(t.append({QStringLiteral("12345678901")}), Error);
    EXPECT_EQ(t.recordCount(), 1);

    Table central(dir.path(), QStringLiteral("EST"));
    central.create({{QStringLiteral("T"), FieldType::Alpha, 10, 0}}, 0, 1250, true);
    central.append({QStringLiteral("Łódź")});
    central.close();
    central.open();
    EXPECT_EQ(central.codePage(), 1250);
    EXPECT_EQ(central.record(0)[0].toString(), QStringLiteral("Łódź"));
}

TEST(LocalTable, AKeyAlreadyPresentIsRefused)
{
    QTemporaryDir dir;
    Table t(dir.path(), QStringLiteral("CHIAVI"));
    t.create(clientFields(false), 1, 1252, true);
    t.appendAll(
        {client(1, QStringLiteral("uno"), false), client(2, QStringLiteral("due"), false)});
    EXPECT_THROW(t.append(client(2, QStringLiteral("altro"), false)), Error);
    EXPECT_THROW(t.appendAll({client(3, QStringLiteral("a"), false),
                              client(3, QStringLiteral("b"), false)}),
                 Error);
    EXPECT_THROW(t.update(0, client(2, QStringLiteral("uno"), false)), Error);
    EXPECT_EQ(t.recordCount(), 2);
}

TEST(LocalTable, ReplaceAllPutsTheNewRecordsInPlaceOrLeavesTheOld)
{
    QTemporaryDir dir;
    Table t(dir.path(), QStringLiteral("SOSTITUISCI"));
    t.create(clientFields(false), 1, 1252, true);
    t.appendAll({client(1, QStringLiteral("uno"), false), client(2, QStringLiteral("due"), false),
                 client(3, QStringLiteral("tre"), false)});

    // A repeated key refuses the whole replacement: the old records stay, on disk as well.
    EXPECT_THROW(t.replaceAll({client(7, QStringLiteral("a"), false),
                               client(7, QStringLiteral("b"), false)}),
                 Error);
    ASSERT_EQ(t.recordCount(), 3);

    t.replaceAll(
        {client(9, QStringLiteral("nove"), false), client(4, QStringLiteral("quattro"), false)});
    t.close();
    Table again(dir.path(), QStringLiteral("SOSTITUISCI"));
    again.open();
    ASSERT_EQ(again.recordCount(), 2);
    EXPECT_EQ(again.record(0)[0].toInt(), 4); // kept in key order
    EXPECT_EQ(again.record(1)[1].toString(), QStringLiteral("nove"));
}

TEST(LocalTable, ATableHeldByAnotherProcessIsNeverWritten)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("LAVORO");
    {
        Table t(dir.path(), name);
        t.create(clientFields(false), 1, 1252, true);
        t.append(client(1, QStringLiteral("uno"), false));
    }
    const QByteArray before = fileBytes(dir.filePath(QStringLiteral("LAVORO.DB")));
    {
        Holder other(dir.path(), name, OpenMode::Exclusive);
        Table t(dir.path(), name);
        for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
            try {
                t.open(mode);
                ADD_FAILURE() << "opened a table held exclusively by another process";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), Error::Kind::Busy);
                EXPECT_TRUE(e.message().contains(QStringLiteral("LAVORO.DB")));
            }
        }
        EXPECT_THROW(t.remove(), Error);
        EXPECT_THROW(t.create(clientFields(false)), Error);
    }
    {
        // Another reader: this one may read too, but neither writes while both read.
        Holder reader(dir.path(), name, OpenMode::Shared);
        Table t(dir.path(), name);
        t.open(OpenMode::Shared);
        EXPECT_EQ(t.recordCount(), 1);
        EXPECT_THROW(t.open(OpenMode::Exclusive), Error);
        t.open(OpenMode::Shared);
        try {
            t.append(client(2, QStringLiteral("due"), false));
            ADD_FAILURE() << "wrote a table another process has open";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Busy);
            EXPECT_TRUE(e.message().contains(QStringLiteral("in uso da un altro programma")));
        }
        EXPECT_EQ(t.recordCount(), 1);
    }
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("LAVORO.DB"))), before);

    // Once the other process let go, a shared holder writes.
    Table t(dir.path(), name);
    t.open(OpenMode::Shared);
    t.append(client(2, QStringLiteral("due"), false));
    EXPECT_EQ(t.recordCount(), 2);
}

TEST(LocalTable, ParadoxLockFilesBesideTheTableKeepItUnwritten)
{
    QTemporaryDir dir;
    Table t(dir.path(), QStringLiteral("PCONTI"));
    t.create(clientFields(false), 1);
    for (const char* lockFile : {"pconti.lck", "PARADOX.LCK"}) {
        SCOPED_TRACE(lockFile);
        putBytes(dir.filePath(QString::fromLatin1(lockFile)), "lock");
        EXPECT_THROW(t.open(OpenMode::Exclusive), Error);
        t.open(OpenMode::Shared); // reading stays possible
        EXPECT_THROW(t.append(client(1, QStringLiteral("uno"), false)), Error);
        EXPECT_THROW(t.remove(), Error);
        QFile::remove(dir.filePath(QString::fromLatin1(lockFile)));
    }
    t.open(OpenMode::Shared);
    t.append(client(1, QStringLiteral("uno"), false));
    EXPECT_EQ(t.recordCount(), 1);
}

// A folder on disk, or in memory (/dev/shm).
QString scratchTemplate(bool inMemory)
{
    return (inMemory ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
           QStringLiteral("/velmo-test-XXXXXX");
}

// Blocks a signal in this thread while it lives.
class SignalBlocked
{
public:
    explicit SignalBlocked(int signal)
    {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        pthread_sigmask(SIG_BLOCK, &one, &m_before);
    }
    ~SignalBlocked() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    SignalBlocked(const SignalBlocked&) = delete;
    SignalBlocked& operator=(const SignalBlocked&) = delete;

private:
    sigset_t m_before{};
};

struct BesideFolder
{
    const char* label;
    bool inMemory;
};

void PrintTo(const BesideFolder& c, std::ostream* os)
{
    *os << c.label;
}

class LocalTableBeside : public ::testing::TestWithParam<BesideFolder>
{
};

// An exclusive opening looks at what lies beside the table; what appears there afterwards,
// or a secondary index it found, still stops the first change, and the change goes through
// once the file is gone.
TEST_P(LocalTableBeside, WhatLiesBesideTheTableStopsTheFirstChangeOfAnExclusiveOpening)
{
    struct Case
    {
        const char* file;
        bool beforeOpening;
        Error::Kind kind;
    };
    const Case cases[] = {{"PCONTI.LCK", false, Error::Kind::Busy},
                          {"PARADOX.LCK", false, Error::Kind::Busy},
                          {"PCONTI.X02", false, Error::Kind::Refused},
                          {"pconti.y02", true, Error::Kind::Refused}};
    QTemporaryDir dir(scratchTemplate(GetParam().inMemory));
    ASSERT_TRUE(dir.isValid());
    Table t(dir.path(), QStringLiteral("PCONTI"));
    t.create(clientFields(false), 1);
    t.open(OpenMode::Exclusive);
    t.appendAll(
        {client(2, QStringLiteral("due"), false), client(4, QStringLiteral("quattro"), false)});
    t.close();
    int code = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString beside = dir.filePath(QString::fromLatin1(c.file));
        if (c.beforeOpening) {
            putBytes(beside, "x");
        }
        t.open(OpenMode::Exclusive);
        if (!c.beforeOpening) {
            putBytes(beside, "x");
        }
        try {
            t.append(client(3, QStringLiteral("tre"), false));
            ADD_FAILURE() << "the change was made";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_EQ(t.recordCount(), 2);
        QFile::remove(beside);
        t.append(client(code, QStringLiteral("dopo"), false));
        t.removeRecord(t.seek({code++}));
        t.close();
    }
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_LT(t.seek({3}), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, LocalTableBeside,
                         ::testing::Values(BesideFolder{"OnDisk", false},
                                           BesideFolder{"InMemory", true}),
                         [](const ::testing::TestParamInfo<BesideFolder>& info) {
                             return std::string(info.param.label);
                         });

struct KillCase
{
    const char* label;
    Table::CommitStep step;
    bool newTableExpected;
    int earlier = 0;       // records an earlier change of the same opening put in, in one batch
    bool inMemory = false; // the table in a folder in memory, where nothing is synced
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.label;
}

class LocalTableKilled : public ::testing::TestWithParam<KillCase>
{
};

// A writer killed at any step of a rewrite leaves the old table or the new one, whole.
TEST_P(LocalTableKilled, MidRewriteLeavesAReadableTable)
{
    const KillCase& c = GetParam();
    QTemporaryDir dir;
    const QString name = QStringLiteral("ANSWER");
    {
        Table t(dir.path(), name);
        t.create(clientFields(true), 1, 1252, true);
        QVector<Record> rows;
        for (int i = 1; i <= 200; ++i) {
            rows.append(client(i, QStringLiteral("riga %1").arg(i), true,
                               QStringLiteral("memo %1 ").arg(i).repeated(i % 50)));
        }
        t.appendAll(rows);
    }
    const int status = inChild([&] {
        Table t(dir.path(), name);
        t.open(OpenMode::Exclusive);
        Table::setCommitObserver([&](Table::CommitStep s) {
            if (s == c.step) {
                raise(SIGKILL);
            }
        });
        QVector<Record> rows;
        for (int i = 201; i <= 260; ++i) {
            rows.append(client(i, QStringLiteral("nuova %1").arg(i), true,
                               QStringLiteral("nuovo memo ").repeated(i % 70)));
        }
        t.appendAll(rows);
        return 0;
    });
    ASSERT_EQ(status, 1000 + SIGKILL);

    // A reader that may not finish the rewrite still sees one whole table.
    const int expected = c.newTableExpected ? 260 : 200;
    {
        Holder reader(dir.path(), name, OpenMode::Shared);
        Table shared(dir.path(), name);
        shared.open(OpenMode::Shared);
        EXPECT_EQ(shared.recordCount(), expected);
    }

    Table t(dir.path(), name);
    t.open(OpenMode::Exclusive);
    ASSERT_EQ(t.recordCount(), expected);
    EXPECT_EQ(t.record(48)[5].toString(), QStringLiteral("memo 49 ").repeated(49));
    if (c.newTableExpected) {
        EXPECT_EQ(t.record(259)[5].toString(), QStringLiteral("nuovo memo ").repeated(260 % 70));
    }
    t.close();
    EXPECT_TRUE(indexCoversTable(dir.filePath(QStringLiteral("ANSWER.DB")),
                                 dir.filePath(QStringLiteral("ANSWER.PX"))));
    // The holder finished the rewrite or threw it away: nothing is left beside the table.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"ANSWER.DB", "ANSWER.MB", "ANSWER.PX"}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LocalTableKilled,
    ::testing::Values(KillCase{"FilesWritten", Table::CommitStep::FilesWritten, false},
                      KillCase{"Marked", Table::CommitStep::Marked, true},
                      KillCase{"FirstRenamed", Table::CommitStep::FirstRenamed, true},
                      KillCase{"AllRenamed", Table::CommitStep::AllRenamed, true}),
    [](const auto& info) { return std::string(info.param.label); });

ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every record of the table as pxlib itself reads it: code and name.
QVector<QPair<int, QString>> readThroughPxlib(const QString& db)
{
    QVector<QPair<int, QString>> out;
    pxdoc_t* doc = PX_new();
    if (PX_open_file(doc, QFile::encodeName(db).constData()) != 0) {
        PX_delete(doc);
        return out;
    }
    QByteArray buffer(PX_get_recordsize(doc), '\0');
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        if (PX_get_record(doc, r, buffer.data()) == nullptr) {
            out.append({-1, QStringLiteral("record %1 illeggibile").arg(r)});
            continue;
        }
        long code = 0;
        PX_get_data_long(doc, buffer.data(), 4, &code);
        out.append({int(code), QString::fromLatin1(buffer.constData() + 4)});
    }
    PX_delete(doc);
    return out;
}

QVector<Field> plainClientFields()
{
    return {{QStringLiteral("CODICE"), FieldType::Long, 0, 0},
            {QStringLiteral("NOME"), FieldType::Alpha, 40, 0}};
}

// The primary index's header size and block size, as its header states them.
int pxHeaderSize(const QByteArray& px)
{
    return int(uchar(px[2])) | (int(uchar(px[3])) << 8);
}

int pxBlockSize(const QByteArray& px)
{
    return int(uchar(px[5])) * 1024;
}

// An index changed behind the writer, and whether a change over it is still made in place.
struct IndexCase
{
    const char* label;
    std::function<void(QByteArray&)> change;
    bool inPlace;
};

// The table `name` of `model` copied into `folder`, its index changed as `c` says, then
// `record` appended with the table held alone: the change is checked to be made in place
// exactly when `c` says, with an index that covers the table and the records pxlib reads.
void appendOverChangedIndex(const QString& model, const QString& folder, const QString& name,
                            const IndexCase& c, const Record& record, int records)
{
    QDir().mkpath(folder);
    for (const QString& ext : {QStringLiteral(".DB"), QStringLiteral(".PX")}) {
        ASSERT_TRUE(QFile::copy(model + QLatin1Char('/') + name + ext,
                                folder + QLatin1Char('/') + name + ext));
    }
    const QString db = folder + QLatin1Char('/') + name + QStringLiteral(".DB");
    const QString px = folder + QLatin1Char('/') + name + QStringLiteral(".PX");
    QByteArray index = fileBytes(px);
    ASSERT_GT(pxHeaderSize(index), 0);
    c.change(index);
    putBytes(px, index);
    const ino_t before = inodeOf(db);
    Table t(folder, name);
    t.open(OpenMode::Exclusive);
    t.append(record);
    t.close();
    EXPECT_EQ(inodeOf(db) == before, c.inPlace);
    EXPECT_TRUE(indexCoversTable(db, px));
    EXPECT_EQ(readThroughPxlib(db).size(), records);
}

// A change writes the blocks it touches, in the file the peers have open (the same file, not
// a new one), and the table it leaves is the one a whole write of the same records makes:
// data blocks, header and primary index, the index also when it needs a second level.
TEST(LocalTable, ChangesInPlaceLeaveTheFormOfAWholeWrite)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("a"));
    QDir(dir.path()).mkdir(QStringLiteral("b"));
    const QVector<Field> fields = {{QStringLiteral("CHIAVE"), FieldType::Alpha, 40, 0},
                                   {QStringLiteral("VALORE"), FieldType::Long, 0, 0}};
    const auto row = [](int i) {
        return Record{QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), i};
    };
    QVector<Record> first;
    for (int i = 0; i < 4700; ++i) {
        first.append(row(i));
    }
    Table inPlace(dir.filePath(QStringLiteral("a")), QStringLiteral("GRANDE"));
    inPlace.create(fields, 1, 1252, true);
    inPlace.appendAll(first);
    const QString db = dir.filePath(QStringLiteral("a/GRANDE.DB"));
    const QString px = dir.filePath(QStringLiteral("a/GRANDE.PX"));
    const ino_t before = inodeOf(db);
    for (int i = 4700; i < 4760; ++i) {
        inPlace.append(row(i));
    }
    inPlace.close();
    EXPECT_EQ(inodeOf(db), before) << "the table was written whole";

    QVector<Record> all = first;
    for (int i = 4700; i < 4760; ++i) {
        all.append(row(i));
    }
    Table whole(dir.filePath(QStringLiteral("b")), QStringLiteral("GRANDE"));
    whole.create(fields, 1, 1252, true);
    whole.appendAll(all);
    whole.close();

    QByteArray a = fileBytes(db);
    QByteArray b = fileBytes(dir.filePath(QStringLiteral("b/GRANDE.DB")));
    ASSERT_EQ(a.size(), b.size());
    a.replace(0x60, 4, QByteArray(4, '\0')); // the time of the last change
    b.replace(0x60, 4, QByteArray(4, '\0'));
    EXPECT_TRUE(a == b) << "the data files differ";
    EXPECT_TRUE(fileBytes(px) == fileBytes(dir.filePath(QStringLiteral("b/GRANDE.PX"))))
        << "the indexes differ";
    EXPECT_GE(static_cast<uchar>(fileBytes(px)[0x20]), 2) << "the index has one level only";
}

// A change is made in place over a primary index only when the index is, byte for byte, the
// one the writer here makes for the table's blocks; any other index (changed by another
// program, or made by another writer) is rewritten whole with the table.
TEST(LocalTable, AChangeInPlaceNeedsTheIndexTheWriterMakes)
{
    // A key entry: the key's bytes and three numbers.
    constexpr int kEntry = 40 + 6;
    constexpr int kBlockHead = 6;
    const auto block = [](const QByteArray& px, int n) {
        return pxHeaderSize(px) + n * pxBlockSize(px);
    };
    const IndexCase cases[] = {
        {"as written", [](QByteArray&) {}, true},
        {"a key of the upper level",
         [&](QByteArray& px) { px[block(px, 0) + kBlockHead + kEntry + 1] ^= 1; }, false},
        {"the records of a block",
         [&](QByteArray& px) { px[block(px, 1) + kBlockHead + 40 + 3] ^= 1; }, false},
        {"the header's block count", [](QByteArray& px) { px[10] = char(px[10] + 1); }, false},
        {"one block more", [](QByteArray& px) { px.append(QByteArray(pxBlockSize(px), '\0')); },
         false},
    };
    QTemporaryDir dir;
    const QVector<Field> fields = {{QStringLiteral("CHIAVE"), FieldType::Alpha, 40, 0},
                                   {QStringLiteral("VALORE"), FieldType::Long, 0, 0}};
    QVector<Record> rows;
    for (int i = 0; i < 2300; ++i) {
        rows.append({QStringLiteral("K%1").arg(i * 2, 5, 10, QLatin1Char('0')), i});
    }
    const QString model = dir.filePath(QStringLiteral("modello"));
    QDir().mkpath(model);
    {
        Table t(model, QStringLiteral("GRANDE"));
        t.create(fields, 1, 1252, true);
        t.appendAll(rows);
    }
    ASSERT_EQ(static_cast<uchar>(fileBytes(model + QStringLiteral("/GRANDE.PX"))[0x20]), 2)
        << "the index has not two levels";
    int n = 0;
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = dir.filePath(QString::number(n++));
        // Between two keys, mid-table.
        appendOverChangedIndex(model, folder, QStringLiteral("GRANDE"), c,
                               {QStringLiteral("K02001"), -1}, 2301);
        Table t(folder, QStringLiteral("GRANDE"));
        t.open();
        EXPECT_EQ(t.record(t.seek({QStringLiteral("K02001")}))[1].toInt(), -1);
    }
}

// The same check with a number as key, whose entries are compared four bytes at a time:
// a leaf entry's key or block number that is not what the writer makes sends the change to
// the whole rewrite.
TEST(LocalTable, AChangeInPlaceChecksEveryEntryOfANumberKeyedIndex)
{
    constexpr int kEntry = 4 + 6;
    constexpr int kBlockHead = 6;
    // Entry `i` of the index's last block (always one of the leaves).
    const auto lastLeafEntry = [](const QByteArray& px, int i) {
        return px.size() - pxBlockSize(px) + kBlockHead + i * kEntry;
    };
    const IndexCase cases[] = {
        {"as written", [](QByteArray&) {}, true},
        {"a leaf entry's key", [&](QByteArray& px) { px[lastLeafEntry(px, 1) + 3] ^= 1; }, false},
        {"a leaf entry's block", [&](QByteArray& px) { px[lastLeafEntry(px, 0) + 5] ^= 1; },
         false},
    };
    QTemporaryDir dir;
    const QVector<Field> fields = {{QStringLiteral("CODICE"), FieldType::Long, 0, 0},
                                   {QStringLiteral("NOME"), FieldType::Alpha, 20, 0}};
    QVector<Record> rows;
    for (int i = 1; i <= 3000; ++i) {
        rows.append({2 * i, QStringLiteral("N%1").arg(i)});
    }
    const QString model = dir.filePath(QStringLiteral("modello"));
    QDir().mkpath(model);
    {
        Table t(model, QStringLiteral("CODICI"));
        t.create(fields, 1, 1252, true);
        t.appendAll(rows);
    }
    int n = 0;
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.label);
        appendOverChangedIndex(model, dir.filePath(QString::number(n++)), QStringLiteral("CODICI"),
                               c, {6001, QStringLiteral("ultimo")}, 3001);
    }
}

struct InPlaceCase
{
    const char* label;
    int keyFields;
};

void PrintTo(const InPlaceCase& c, std::ostream* os)
{
    *os << c.label;
}

class LocalTableInPlace : public ::testing::TestWithParam<InPlaceCase>
{
};

// Records put between others (full blocks split), keys changed (the record moves), records
// removed: after each round pxlib reads from the files exactly the records meant, in order,
// and its own check finds the primary index whole.
TEST_P(LocalTableInPlace, PxlibReadsEveryChangeBack)
{
    const InPlaceCase& c = GetParam();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("MISTA.DB"));
    Table t(dir.path(), QStringLiteral("MISTA"));
    t.create(plainClientFields(), c.keyFields, 1252, true);
    QVector<QPair<int, QString>> meant;
    QVector<Record> rows;
    for (int i = 0; i < 400; ++i) {
        rows.append({i * 10, QStringLiteral("cliente %1").arg(i * 10)});
        meant.append({i * 10, QStringLiteral("cliente %1").arg(i * 10)});
    }
    t.appendAll(rows);
    const ino_t inode = inodeOf(db);
    const auto find = [&](int code) {
        int at = 0;
        while (meant[at].first != code) {
            ++at;
        }
        return at;
    };
    const auto place = [&](int code) {
        if (c.keyFields == 0) {
            return int(meant.size());
        }
        int at = 0;
        while (at < meant.size() && meant[at].first < code) {
            ++at;
        }
        return at;
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Into the middle of full blocks, one by one and as a batch.
        for (int i = 0; i < 30; ++i) {
            const int code = 1000 + round * 7 + i * 10 + 1;
            t.append({code, QStringLiteral("in mezzo %1").arg(code)});
            meant.insert(place(code), {code, QStringLiteral("in mezzo %1").arg(code)});
        }
        QVector<Record> batch;
        for (int i = 0; i < 20; ++i) {
            const int code = 2003 + round * 3 + i * 20;
            batch.append({code, QStringLiteral("gruppo %1").arg(code)});
        }
        t.appendAll(batch);
        for (const Record& r : batch) {
            meant.insert(place(r[0].toInt()), {r[0].toInt(), r[1].toString()});
        }
        // A name changed in place; a key changed, which moves the record.
        const int named = t.seek({500});
        ASSERT_GE(named, 0);
        t.update(named, {500, QStringLiteral("rinominato %1").arg(round)});
        meant[find(500)].second = QStringLiteral("rinominato %1").arg(round);
        if (c.keyFields > 0) {
            const int moved = t.seek({3000 + round * 10});
            ASSERT_GE(moved, 0);
            const int code = 5 + round;
            t.update(moved, {code, QStringLiteral("spostato")});
            meant.removeAt(find(3000 + round * 10));
            meant.insert(place(code), {code, QStringLiteral("spostato")});
        }
        // Removed from the start, the middle and the end.
        for (int code : {10 + round * 10, 2000 + round * 10, 3990 - round * 10}) {
            const int at = t.seek({code});
            ASSERT_GE(at, 0) << code;
            t.removeRecord(at);
            meant.removeAt(find(code));
        }
        const QVector<QPair<int, QString>> read = readThroughPxlib(db);
        EXPECT_EQ(read.size(), meant.size());
        for (int i = 0; i < qMin(read.size(), meant.size()); ++i) {
            if (read[i] != meant[i]) {
                ADD_FAILURE() << "record " << i << ": " << read[i].first << " "
                              << read[i].second.toStdString() << " instead of " << meant[i].first
                              << " " << meant[i].second.toStdString();
                break;
            }
        }
        ASSERT_EQ(t.recordCount(), meant.size());
        for (int i = 0; i < meant.size(); i += 37) {
            EXPECT_EQ(t.record(i)[0].toInt(), meant[i].first);
        }
        if (c.keyFields > 0) {
            EXPECT_TRUE(indexCoversTable(db, dir.filePath(QStringLiteral("MISTA.PX"))));
        }
    }
    EXPECT_EQ(inodeOf(db), inode) << "the table was written whole";
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), meant.size());
    EXPECT_EQ(t.record(t.seek({500}))[1].toString(), QStringLiteral("rinominato 3"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LocalTableInPlace,
                         ::testing::Values(InPlaceCase{"Keyed", 1}, InPlaceCase{"Plain", 0}),
                         [](const auto& info) { return std::string(info.param.label); });

class LocalTableKilledInPlace : public ::testing::TestWithParam<KillCase>
{
};

// A writer killed at any step of a change in place leaves the old table, put back by the
// next holder, or once every block is written and synced the new one; a reader that cannot
// put the old one back reads the same table meanwhile. The same for a later change of an
// opening, which writes over the undo file the earlier one left.
TEST_P(LocalTableKilledInPlace, MidChangeLeavesTheOldTable)
{
    const KillCase& c = GetParam();
    QTemporaryDir dir(scratchTemplate(c.inMemory));
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("CONTI");
    {
        Table t(dir.path(), name);
        t.create(plainClientFields(), 1, 1252, true);
        QVector<Record> rows;
        for (int i = 1; i <= 500; ++i) {
            rows.append({i * 2, QStringLiteral("conto %1").arg(i * 2)});
        }
        t.appendAll(rows);
    }
    const QByteArray oldDb = fileBytes(dir.filePath(QStringLiteral("CONTI.DB")));
    const QByteArray oldPx = fileBytes(dir.filePath(QStringLiteral("CONTI.PX")));
    const int status = inChild([&] {
        Table t(dir.path(), name);
        t.open(OpenMode::Exclusive);
        // An earlier change of the same opening, into several blocks: the killed change
        // writes its shorter undo over the one this leaves.
        QVector<Record> earlier;
        for (int i = 0; i < c.earlier; ++i) {
            earlier.append({1 + 400 * i, QStringLiteral("prima")});
        }
        if (!earlier.isEmpty()) {
            t.appendAll(earlier);
        }
        Table::setCommitObserver([&](Table::CommitStep s) {
            if (s == c.step) {
                raise(SIGKILL);
            }
        });
        // A record in the middle of a full block: the block splits and the index changes.
        t.append({101, QStringLiteral("nuovo")});
        return 0;
    });
    ASSERT_EQ(status, 1000 + SIGKILL);

    const int expected = 500 + c.earlier + (c.newTableExpected ? 1 : 0);
    {
        Holder reader(dir.path(), name, OpenMode::Shared);
        Table shared(dir.path(), name);
        shared.open(OpenMode::Shared);
        EXPECT_EQ(shared.recordCount(), expected);
        EXPECT_EQ(shared.seek({101}) >= 0, c.newTableExpected);
        EXPECT_EQ(shared.seek({1}) >= 0, c.earlier > 0);
    }
    Table t(dir.path(), name);
    t.open(OpenMode::Exclusive);
    EXPECT_EQ(t.recordCount(), expected);
    t.close();
    if (c.newTableExpected || c.earlier > 0) {
        EXPECT_TRUE(indexCoversTable(dir.filePath(QStringLiteral("CONTI.DB")),
                                     dir.filePath(QStringLiteral("CONTI.PX"))));
        EXPECT_EQ(readThroughPxlib(dir.filePath(QStringLiteral("CONTI.DB"))).size(), expected);
    } else {
        EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("CONTI.DB"))) == oldDb);
        EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("CONTI.PX"))) == oldPx);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"CONTI.DB", "CONTI.PX"}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LocalTableKilledInPlace,
    ::testing::Values(
        KillCase{"UndoCreated", Table::CommitStep::UndoCreated, false},
        KillCase{"UndoWritten", Table::CommitStep::UndoWritten, false},
        KillCase{"FirstBlockWritten", Table::CommitStep::FirstBlockWritten, false},
        KillCase{"BlocksWritten", Table::CommitStep::BlocksWritten, true},
        KillCase{"UndoRemoved", Table::CommitStep::UndoRemoved, true},
        KillCase{"LaterChangeUndoWritten", Table::CommitStep::UndoWritten, false, 3},
        KillCase{"LaterChangeFirstBlockWritten", Table::CommitStep::FirstBlockWritten, false, 3},
        KillCase{"LaterChangeBlocksWritten", Table::CommitStep::BlocksWritten, true, 3},
        KillCase{"InMemoryUndoWritten", Table::CommitStep::UndoWritten, false, 0, true},
        KillCase{"InMemoryFirstBlockWritten", Table::CommitStep::FirstBlockWritten, false, 0,
                 true},
        KillCase{"InMemoryBlocksWritten", Table::CommitStep::BlocksWritten, true, 0, true},
        KillCase{"InMemoryLaterChangeFirstBlockWritten", Table::CommitStep::FirstBlockWritten,
                 false, 3, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Changes in place sync their files on disk, and nothing in a folder in memory, where a sync
// has nothing to write; either way every change is there for the next reader, pxlib too.
TEST(LocalTable, ChangesInPlaceSyncOnDiskOnly)
{
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        QTemporaryDir dir(scratchTemplate(inMemory));
        ASSERT_TRUE(dir.isValid());
        const QString name = QStringLiteral("CONTI");
        Table t(dir.path(), name);
        t.create(plainClientFields(), 1, 1252, true);
        QVector<Record> rows;
        for (int i = 1; i <= 300; ++i) {
            rows.append({i * 2, QStringLiteral("conto %1").arg(i * 2)});
        }
        t.appendAll(rows);
        int syncs = 0;
        Table::setCommitObserver(
            [&](Table::CommitStep s) { syncs += s == Table::CommitStep::Synced ? 1 : 0; });
        // The first change makes the undo file; the later ones write over it, one of them
        // into a new block at the end.
        for (int i = 0; i < 30; ++i) {
            t.append({1000 + i, QStringLiteral("nuovo %1").arg(i)});
        }
        t.update(t.seek({2}), {2, QStringLiteral("cambiato")});
        t.removeRecord(t.seek({4}));
        Table::setCommitObserver({});
        if (inMemory) {
            EXPECT_EQ(syncs, 0);
        } else {
            // Each change syncs its undo, the data file and the index; the first the folder.
            // The update keeps its key: its index is not written, nor synced.
            EXPECT_GE(syncs, 32 * 3 + 1 - 1);
        }
        t.close();
        const QVector<QPair<int, QString>> read =
            readThroughPxlib(dir.filePath(QStringLiteral("CONTI.DB")));
        ASSERT_EQ(read.size(), 329);
        EXPECT_EQ(read.first(), qMakePair(2, QStringLiteral("cambiato")));
        EXPECT_EQ(read.last(), qMakePair(1029, QStringLiteral("nuovo 29")));
        EXPECT_TRUE(indexCoversTable(dir.filePath(QStringLiteral("CONTI.DB")),
                                     dir.filePath(QStringLiteral("CONTI.PX"))));
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"CONTI.DB", "CONTI.PX"}));
    }
}

// A table of 500 accounts.
void fillAccounts(const QString& folder, const QString& name)
{
    Table t(folder, name);
    t.create(plainClientFields(), 1, 1252, true);
    QVector<Record> rows;
    for (int i = 1; i <= 500; ++i) {
        rows.append({i * 2, QStringLiteral("conto %1").arg(i * 2)});
    }
    t.appendAll(rows);
}

// A change in memory moves the data file's time as it is written, so that a peer looking
// at the time sees it.
TEST(LocalTable, AChangeInMemoryMovesTheFileTime)
{
    QTemporaryDir dir(scratchTemplate(true));
    ASSERT_TRUE(dir.isValid());
    fillAccounts(dir.path(), QStringLiteral("CONTI"));
    const QByteArray db = QFile::encodeName(dir.filePath(QStringLiteral("CONTI.DB")));
    Table t(dir.path(), QStringLiteral("CONTI"));
    t.open(OpenMode::Exclusive);
    t.update(t.seek({2}), {2, QStringLiteral("primo cambio")});
    struct stat before
    {
    };
    ASSERT_EQ(::stat(db.constData(), &before), 0);
    const timespec earlier{before.st_mtim.tv_sec - 10, 0};
    const timespec times[2] = {earlier, earlier};
    ASSERT_EQ(utimensat(AT_FDCWD, db.constData(), times, 0), 0);
    t.update(t.seek({2}), {2, QStringLiteral("cambiato")});
    struct stat after
    {
    };
    ASSERT_EQ(::stat(db.constData(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_GT(after.st_mtim.tv_sec, earlier.tv_sec);
    t.close();
    EXPECT_EQ(readThroughPxlib(QString::fromLocal8Bit(db)).first(),
              qMakePair(2, QStringLiteral("cambiato")));
}

// Every signal's disposition and this thread's signal mask, as the program has them.
struct SignalState
{
    int found[NSIG] = {};
    struct sigaction actions[NSIG] = {};
    sigset_t mask{};

    static SignalState now()
    {
        SignalState s;
        for (int sig = 1; sig < NSIG; ++sig) {
            s.found[sig] = sigaction(sig, nullptr, &s.actions[sig]);
        }
        pthread_sigmask(SIG_BLOCK, nullptr, &s.mask);
        return s;
    }

    // The signals whose disposition or place in the mask differs from `other`'s.
    std::string differences(const SignalState& other) const
    {
        const auto sameSet = [](const sigset_t& a, const sigset_t& b) {
            for (int sig = 1; sig < NSIG; ++sig) {
                if (sigismember(&a, sig) != sigismember(&b, sig)) {
                    return false;
                }
            }
            return true;
        };
        std::string out;
        for (int sig = 1; sig < NSIG; ++sig) {
            const struct sigaction& a = actions[sig];
            const struct sigaction& b = other.actions[sig];
            if (found[sig] != other.found[sig] || a.sa_handler != b.sa_handler ||
                a.sa_flags != b.sa_flags || !sameSet(a.sa_mask, b.sa_mask)) {
                out += " disposizione " + std::to_string(sig);
            }
            if (sigismember(&mask, sig) != sigismember(&other.mask, sig)) {
                out += " maschera " + std::to_string(sig);
            }
        }
        return out;
    }
};

// A library inside the host's process owns none of its signal state: every disposition and
// the mask are as the program had them while a table is held and changed (alone or shared,
// on disk or in memory) and after it closes.
TEST(LocalTable, HoldingAndChangingATableLeavesTheProgramsSignalsAsTheyWere)
{
    const SignalState before = SignalState::now();
    for (const bool inMemory : {false, true}) {
        for (const OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
            SCOPED_TRACE(std::string(inMemory ? "in memoria" : "su disco") +
                         (mode == OpenMode::Exclusive ? ", esclusiva" : ", condivisa"));
            QTemporaryDir dir(scratchTemplate(inMemory));
            ASSERT_TRUE(dir.isValid());
            fillAccounts(dir.path(), QStringLiteral("CONTI"));
            {
                Table t(dir.path(), QStringLiteral("CONTI"));
                t.open(mode);
                t.append({2001, QStringLiteral("nuovo")});
                t.update(t.seek({2}), {2, QStringLiteral("cambiato")});
                t.append({2003, QStringLiteral("ancora")});
                EXPECT_EQ(SignalState::now().differences(before), "") << "con la tabella aperta";
            }
            EXPECT_EQ(SignalState::now().differences(before), "") << "dopo la chiusura";
        }
    }
}

// What the host program does with SIGIO once the table is open, and where the change runs.
enum class Host { LeavesSigioAlone, PutsItsOwnHandler, BlocksSigioEverywhere, ChangesOnAWorker };

struct HostCase
{
    const char* label;
    Host host;
};

void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << c.label;
}

class LocalTableHost : public ::testing::TestWithParam<HostCase>
{
};

volatile sig_atomic_t hostSigio = 0;

void hostSigioHandler(int)
{
    hostSigio = hostSigio + 1;
}

// Another process that puts a file in place when told to and answers once it is there, as a
// Paradox program leaves its lock file while the table is held.
class LockMaker
{
public:
    explicit LockMaker(const QString& path)
    {
        EXPECT_EQ(pipe(m_go), 0);
        EXPECT_EQ(pipe(m_done), 0);
        const QByteArray native = QFile::encodeName(path);
        m_pid = fork();
        if (m_pid == 0) {
            char c = 0;
            if (read(m_go[0], &c, 1) == 1) {
                const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                c = fd >= 0 ? 1 : 0;
                if (fd >= 0) {
                    ::close(fd);
                }
                (void)!write(m_done[1], &c, 1);
            }
            _exit(0);
        }
    }
    ~LockMaker()
    {
        for (int fd : {m_go[0], m_go[1], m_done[0], m_done[1]}) {
            ::close(fd);
        }
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    LockMaker(const LockMaker&) = delete;
    LockMaker& operator=(const LockMaker&) = delete;

    // True once the other process made the file.
    bool make()
    {
        char c = 1;
        return write(m_go[1], &c, 1) == 1 && read(m_done[0], &c, 1) == 1 && c == 1;
    }

private:
    pid_t m_pid = 0;
    int m_go[2] = {-1, -1};
    int m_done[2] = {-1, -1};
};

// A table held alone and already changed: another program then leaves its lock file beside
// it, and the next change is refused whatever the host does with SIGIO after the opening,
// and wherever the change runs. Round after round, on disk and in memory.
TEST_P(LocalTableHost, ALockFileMadeByAnotherProcessStopsTheNextChange)
{
    const Host host = GetParam().host;
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memoria" : "su disco");
        QTemporaryDir dir(scratchTemplate(inMemory));
        ASSERT_TRUE(dir.isValid());
        fillAccounts(dir.path(), QStringLiteral("CONTI"));
        const QString lock = dir.filePath(QStringLiteral("CONTI.LCK"));
        const int rounds = inMemory ? 40 : 4;
        int code = 3001;
        for (int round = 0; round < rounds; ++round) {
            Table t(dir.path(), QStringLiteral("CONTI"));
            t.open(OpenMode::Exclusive);
            // The first change makes the undo file, the second has seen it: the third looks
            // at the folder only if something new appears there.
            t.append({code++, QStringLiteral("primo")});
            t.append({code++, QStringLiteral("secondo")});
            LockMaker other(lock);
            struct sigaction programs
            {
            };
            struct sigaction before
            {
            };
            std::optional<SignalBlocked> blocked;
            if (host == Host::PutsItsOwnHandler) {
                hostSigio = 0;
                programs.sa_handler = hostSigioHandler;
                sigemptyset(&programs.sa_mask);
                ASSERT_EQ(sigaction(SIGIO, &programs, &before), 0);
            } else if (host == Host::BlocksSigioEverywhere) {
                // This test's process has no other thread: its mask is every thread's.
                blocked.emplace(SIGIO);
            }
            const int records = t.recordCount();
            std::optional<Error::Kind> refused;
            bool made = false;
            const auto change = [&] {
                made = other.make();
                try {
                    t.append({code, QStringLiteral("nella tabella altrui")});
                } catch (const Error& e) {
                    refused = e.kind();
                }
            };
            if (host == Host::ChangesOnAWorker) {
                std::thread worker(change);
                worker.join();
            } else {
                change();
            }
            if (host == Host::PutsItsOwnHandler) {
                sigaction(SIGIO, &before, nullptr);
                EXPECT_EQ(hostSigio, 0) << "the table raised SIGIO in the program";
            } else if (host == Host::BlocksSigioEverywhere) {
                sigset_t pending;
                sigpending(&pending);
                EXPECT_FALSE(sigismember(&pending, SIGIO)) << "the table raised SIGIO";
                blocked.reset();
            }
            ASSERT_TRUE(made);
            ASSERT_EQ(refused, Error::Kind::Busy) << "round " << round;
            EXPECT_EQ(t.recordCount(), records);
            QFile::remove(lock);
            t.append({code++, QStringLiteral("dopo")});
        }
        Table t(dir.path(), QStringLiteral("CONTI"));
        t.open();
        EXPECT_EQ(t.recordCount(), 500 + 3 * rounds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LocalTableHost,
    ::testing::Values(HostCase{"LeavesSigioAlone", Host::LeavesSigioAlone},
                      HostCase{"PutsItsOwnSigioHandlerAfterOpening", Host::PutsItsOwnHandler},
                      HostCase{"BlocksSigioInEveryThreadAfterOpening",
                               Host::BlocksSigioEverywhere},
                      HostCase{"ChangesOnAWorkerThread", Host::ChangesOnAWorker}),
    [](const auto& info) { return std::string(info.param.label); });

// The undo files earlier versions of this program left: the first kind with its old bytes
// only, the second with what the change was writing too. Their checksums as those versions
// took them.
quint64 undoSum1(const QByteArray& b)
{
    quint64 h = 1469598103934665603ull;
    for (const char c : b) {
        h ^= static_cast<uchar>(c);
        h *= 1099511628211ull;
    }
    return h;
}

quint64 undoSum2(const QByteArray& b)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ static_cast<quint64>(b.size());
    qsizetype i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        quint64 w = 0;
        memcpy(&w, b.constData() + i, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i < b.size(); ++i) {
        h = (h ^ static_cast<uchar>(b[i])) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 31;
    }
    return h;
}

template <typename T> void putValue(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// An undo file of either earlier kind, for a change cut short that had written part of a
// record (the first kind) or a new block past the end (the second): its region is a few
// bytes inside a block, not a whole one. The next holder puts the old table back.
TEST(LocalTable, UndoFilesOfTheEarlierKindsStillPutTheOldTableBack)
{
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        fillAccounts(dir.path(), QStringLiteral("CONTI"));
        const QString dbPath = dir.filePath(QStringLiteral("CONTI.DB"));
        const QByteArray old = fileBytes(dbPath);
        const qint64 offset = 2048 + 100;
        const QByteArray before = old.mid(offset, 40);
        const QByteArray written(40, 'X');
        const QByteArray block(4096, 'B');
        QByteArray now = old;
        if (kind == 1) {
            now.replace(offset, 20, written.left(20));
        } else {
            now += block; // the new block reached the file, the record not yet
        }
        putBytes(dbPath, now);

        QByteArray undo = kind == 1 ? QByteArray("VELMO-UNDO 1\n") : QByteArray("VELMO-UNDO 2\n");
        putValue<qint32>(undo, 1);
        putValue<qint32>(undo, 8);
        undo += "CONTI.DB";
        putValue<qint64>(undo, old.size());
        putValue<qint32>(undo, 1);
        putValue<qint64>(undo, offset);
        putValue<qint32>(undo, static_cast<qint32>(before.size()));
        undo += before;
        if (kind == 2) {
            putValue<qint64>(undo, old.size() + block.size());
            putValue<qint32>(undo, 2);
            putValue<qint64>(undo, offset);
            putValue<qint32>(undo, static_cast<qint32>(written.size()));
            undo += written;
            putValue<qint64>(undo, old.size());
            putValue<qint32>(undo, static_cast<qint32>(block.size()));
            undo += block;
        }
        putValue<quint64>(undo, kind == 1 ? undoSum1(undo) : undoSum2(undo));
        undo += "FINE";
        putBytes(dir.filePath(QStringLiteral(".CONTI.DB.velmo-undo")), undo);

        Table t(dir.path(), QStringLiteral("CONTI"));
        t.open(OpenMode::Exclusive);
        EXPECT_EQ(t.recordCount(), 500);
        t.close();
        EXPECT_TRUE(fileBytes(dbPath) == old);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"CONTI.DB", "CONTI.PX"}));
    }
}

// In memory a copy killed midway leaves any byte old or new, not whole sectors: the next
// holder still finds only the change's bytes there and puts the old table back.
TEST(LocalTable, AChangeTornWithinASectorInMemoryIsPutBack)
{
    QTemporaryDir dir(scratchTemplate(true));
    QTemporaryDir done(scratchTemplate(true));
    ASSERT_TRUE(dir.isValid() && done.isValid());
    const QString name = QStringLiteral("CONTI");
    fillAccounts(dir.path(), name);
    for (const QString& file : {QStringLiteral("CONTI.DB"), QStringLiteral("CONTI.PX")}) {
        ASSERT_TRUE(QFile::copy(dir.filePath(file), done.filePath(file)));
    }
    const Record added = {101, QStringLiteral("nuovo record in mezzo")};
    {
        Table t(done.path(), name);
        t.open(OpenMode::Exclusive);
        t.append(added);
    }
    const QByteArray oldDb = fileBytes(dir.filePath(QStringLiteral("CONTI.DB")));
    const QByteArray newDb = fileBytes(done.filePath(QStringLiteral("CONTI.DB")));
    const int status = inChild([&] {
        Table t(dir.path(), name);
        t.open(OpenMode::Exclusive);
        Table::setCommitObserver([](Table::CommitStep s) {
            if (s == Table::CommitStep::UndoWritten) {
                raise(SIGKILL);
            }
        });
        t.append(added);
        return 0;
    });
    ASSERT_EQ(status, 1000 + SIGKILL);
    // The sector where the change differs most, half new and half old.
    QVector<int> differing(oldDb.size() / 512 + 1);
    for (qsizetype i = 0; i < oldDb.size(); ++i) {
        differing[i / 512] += oldDb[i] != newDb[i] ? 1 : 0;
    }
    const int sector =
        static_cast<int>(std::max_element(differing.begin(), differing.end()) - differing.begin());
    ASSERT_GE(differing[sector], 2);
    QByteArray torn = oldDb;
    for (qsizetype i = sector * 512, n = 0; n < differing[sector] / 2; ++i) {
        if (oldDb[i] != newDb[i]) {
            torn[i] = newDb[i];
            ++n;
        }
    }
    putBytes(dir.filePath(QStringLiteral("CONTI.DB")), torn);

    Table t(dir.path(), name);
    t.open(OpenMode::Exclusive);
    EXPECT_EQ(t.recordCount(), 500);
    t.close();
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("CONTI.DB"))) == oldDb);
}

// Changes in place to a table whose index has two levels (a first block over several
// blocks of entries): records put in at the start, in the middle of several index blocks
// (splitting full data blocks) and at the end, one removed, one renamed. pxlib finds the
// index whole, and it is the index the blocks give: a later opening changes the table in
// place again instead of writing it whole.
TEST(LocalTable, ChangesInPlaceKeepATwoLevelIndexWhole)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("GRANDE");
    Table t(dir.path(), name);
    t.create({{QStringLiteral("CHIAVE"), FieldType::Alpha, 40, 0},
              {QStringLiteral("VALORE"), FieldType::Long, 0, 0}},
             1, 1252, true);
    const auto key = [](int i) { return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')); };
    QVector<Record> rows;
    for (int i = 0; i < 6000; ++i) {
        rows.append({key(2 * i + 2), i});
    }
    t.appendAll(rows);
    t.close();
    t.open(OpenMode::Exclusive);
    for (const int at : {1, 1001, 4001, 7001, 7003, 11001, 12003, 12005}) {
        t.append({key(at), -at});
    }
    t.removeRecord(t.seek({key(6000)}));
    t.update(t.seek({key(8000)}), {key(8000), 42});
    t.close();
    const QString db = dir.filePath(QStringLiteral("GRANDE.DB"));
    const QString px = dir.filePath(QStringLiteral("GRANDE.PX"));
    EXPECT_TRUE(indexCoversTable(db, px));
    ASSERT_EQ(readThroughPxlib(db).size(), 6007);

    t.open(OpenMode::Exclusive);
    QVector<Table::CommitStep> steps;
    Table::setCommitObserver([&](Table::CommitStep s) { steps.append(s); });
    t.append({key(5001), 1});
    Table::setCommitObserver({});
    EXPECT_TRUE(steps.contains(Table::CommitStep::UndoWritten));
    EXPECT_FALSE(steps.contains(Table::CommitStep::FilesWritten));
    EXPECT_EQ(t.record(t.seek({key(8000)}))[1].toInt(), 42);
    EXPECT_EQ(t.seek({key(6000)}), -1);
    t.close();
    EXPECT_TRUE(indexCoversTable(db, px));
}

// A change stopped before anything of it is written leaves the table as it was, to the next
// change of the same opening too: what planning it had done to the table's kept shape (keys,
// blocks, counts) is put back.
TEST(LocalTable, AChangeStoppedBeforeItIsWrittenLeavesTheOpeningAsItWas)
{
    QTemporaryDir dir;
    const auto key = [](int i) { return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')); };
    struct Case
    {
        const char* label;
        std::function<void(Table&)> change;
        int records; // after the change
    };
    const Case cases[] = {
        {"an append at the end",
         [&](Table& t) {
             t.append({key(9999), 1});
         },
         2301},
        {"a batch splitting full blocks",
         [&](Table& t) {
             QVector<Record> rows;
             for (int i = 0; i < 40; ++i) {
                 rows.append({key(1001 + 2 * i), i});
             }
             t.appendAll(rows);
         },
         2340},
        {"a key changed",
         [&](Table& t) {
             t.update(t.seek({key(10)}), {key(4001), 7});
         },
         2300},
        {"a removal", [&](Table& t) { t.removeRecord(t.seek({key(2000)})); }, 2299},
    };
    const QString model = dir.filePath(QStringLiteral("modello"));
    QDir().mkpath(model);
    {
        Table t(model, QStringLiteral("GRANDE"));
        t.create({{QStringLiteral("CHIAVE"), FieldType::Alpha, 40, 0},
                  {QStringLiteral("VALORE"), FieldType::Long, 0, 0}},
                 1, 1252, true);
        QVector<Record> rows;
        for (int i = 0; i < 2300; ++i) {
            rows.append({key(2 * i), i});
        }
        t.appendAll(rows);
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = dir.filePath(QString::number(n++));
        QDir().mkpath(folder);
        for (const char* file : {"GRANDE.DB", "GRANDE.PX"}) {
            ASSERT_TRUE(QFile::copy(model + QLatin1Char('/') + QLatin1String(file),
                                    folder + QLatin1Char('/') + QLatin1String(file)));
        }
        const QString db = folder + QStringLiteral("/GRANDE.DB");
        const QByteArray before = fileBytes(db);
        Table t(folder, QStringLiteral("GRANDE"));
        t.open(OpenMode::Exclusive);
        Table::setCommitObserver([](Table::CommitStep s) {
            if (s == Table::CommitStep::UndoCreated) {
                throw Error(Error::Kind::Io, QStringLiteral("fermato"));
            }
        });
        EXPECT_THROW(c.change(t), Error);
        Table::setCommitObserver({});
        EXPECT_EQ(fileBytes(db), before);
        EXPECT_EQ(t.recordCount(), 2300);
        // Made again, still in place: the index is still found to be the writer's.
        QVector<Table::CommitStep> steps;
        Table::setCommitObserver([&](Table::CommitStep s) { steps.append(s); });
        c.change(t);
        Table::setCommitObserver({});
        EXPECT_TRUE(steps.contains(Table::CommitStep::UndoWritten));
        EXPECT_FALSE(steps.contains(Table::CommitStep::FilesWritten));
        EXPECT_EQ(t.recordCount(), c.records);
        t.close();
        EXPECT_TRUE(indexCoversTable(db, folder + QStringLiteral("/GRANDE.PX")));
        EXPECT_EQ(readThroughPxlib(db).size(), c.records);
    }
}

// The removal of the undo file is not synced: a power cut may bring it back after the change
// returned. The change was whole by then and must stay, for a reader that cannot take the
// table as for its next holder.
TEST(LocalTable, AFinishedChangeStaysWhenItsUndoFileComesBack)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("CONTI");
    const QString undo = dir.filePath(QStringLiteral(".CONTI.DB.velmo-undo"));
    const QString kept = dir.filePath(QStringLiteral("undo-copy"));
    Table t(dir.path(), name);
    t.create(plainClientFields(), 1, 1252, true);
    QVector<Record> rows;
    for (int i = 1; i <= 500; ++i) {
        rows.append({i * 2, QStringLiteral("conto %1").arg(i * 2)});
    }
    t.appendAll(rows);
    Table::setCommitObserver([&](Table::CommitStep s) {
        if (s == Table::CommitStep::BlocksWritten) {
            QFile::copy(undo, kept);
        }
    });
    t.append({101, QStringLiteral("nuovo")});
    Table::setCommitObserver({});
    t.close();
    ASSERT_FALSE(QFileInfo::exists(undo));
    ASSERT_TRUE(QFile::copy(kept, undo));
    QFile::remove(kept);

    {
        Holder reader(dir.path(), name, OpenMode::Shared);
        Table shared(dir.path(), name);
        shared.open(OpenMode::Shared);
        EXPECT_EQ(shared.recordCount(), 501);
        EXPECT_GE(shared.seek({101}), 0);
    }
    t.open(OpenMode::Exclusive);
    EXPECT_EQ(t.recordCount(), 501);
    EXPECT_EQ(t.record(t.seek({101}))[1].toString(), QStringLiteral("nuovo"));
    t.close();
    EXPECT_EQ(readThroughPxlib(dir.filePath(QStringLiteral("CONTI.DB"))).size(), 501);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"CONTI.DB", "CONTI.PX"}));
}

// A header whose encryption fields are damaged had pxlib walk decrypted garbage for ever in
// its open; a block chain that runs in a circle or out of the file did the same to any walk.
// Both are refused before pxlib sees the file. The first cases are fuzzed files that hung.
TEST(LocalTable, DamagedEncryptionOrBlockChainIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    Table good(dir.path(), QStringLiteral("BUONA"));
    good.create(plainClientFields(), 0, 1252, true);
    QVector<Record> rows;
    for (int i = 0; i < 300; ++i) {
        rows.append({i, QStringLiteral("riga %1").arg(i)});
    }
    good.appendAll(rows);
    good.close();
    const QByteArray db = fileBytes(dir.filePath(QStringLiteral("BUONA.DB")));
    const int headerSize = static_cast<uchar>(db[2]) | (static_cast<uchar>(db[3]) << 8);
    const int blockSize = static_cast<uchar>(db[5]) * 1024;
    ASSERT_GE(db[12], 3) << "the fixture needs three data blocks";

    struct Case
    {
        const char* label;
        QVector<QPair<int, uchar>> bytes; // offset, new value
        bool password;                    // refused as protected rather than damaged
    };
    const int block2 = headerSize + blockSize;
    const Case cases[] = {
        {"fuzz1", {{0x26, 0x82}}, false},
        {"fuzz2", {{0x25, 0x10}, {0x5E, 0x2C}}, false},
        {"fuzz3", {{0x5C, 0xE6}}, true},
        {"fuzz4", {{0x5D, 0x6B}, {0x5F, 0x30}}, true},
        {"fuzz5", {{0x28, 0x00}, {0x27, 0x11}}, false},
        {"fuzz6", {{0x25, 0x01}, {0x26, 0x00}, {0x27, 0x00}, {0x28, 0x00}}, false},
        {"fuzz7", {{0x5F, 0x80}}, true},
        {"fuzz8", {{0x27, 0xFF}, {0x5C, 0x01}}, false},
        {"chainLoop", {{block2, 0x02}, {block2 + 1, 0x00}}, false},
        {"chainOutside", {{block2, 0x7F}, {block2 + 1, 0x00}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray bad = db;
        for (const auto& [at, value] : c.bytes) {
            bad[at] = static_cast<char>(value);
        }
        const QString file = QStringLiteral("%1.DB").arg(QString::fromLatin1(c.label).toUpper());
        putBytes(dir.filePath(file), bad);
        Table t(dir.path(), file);
        try {
            t.open();
            ADD_FAILURE() << "opened a damaged file";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
            EXPECT_TRUE(e.message().contains(file));
            EXPECT_EQ(e.message().contains(QStringLiteral("password")), c.password);
        }
    }
}

TEST(LocalTable, DamagedOrForeignFilesGetAMessage)
{
    QTemporaryDir dir;
    Table good(dir.path(), QStringLiteral("BUONA"));
    good.create(clientFields(true), 1, 1252, true);
    good.append(client(1, QStringLiteral("uno"), true, QStringLiteral("x").repeated(500)));
    good.close();
    const QByteArray db = fileBytes(dir.filePath(QStringLiteral("BUONA.DB")));

    struct Case
    {
        const char* label;
        const char* file;
        QByteArray bytes;
    };
    QByteArray badBlocks = db;
    badBlocks[12] = char(0x7F); // more data blocks than the file has
    QByteArray badRecord = db;
    badRecord[0] = char(0x01); // a record size that the fields do not add up to
    const Case cases[] = {
        {"text", "TESTO.DB", "questo non è un file Paradox\r\n"},
        {"empty", "VUOTO.DB", ""},
        {"cut", "TAGLIATA.DB", db.left(db.size() / 2)},
        {"zeros", "ZERI.DB", QByteArray(4096, '\0')},
        {"blocks", "BLOCCHI.DB", badBlocks},
        {"record", "RECORD.DB", badRecord},
        {"dbaseText", "TESTO.DBF", "nome;cognome\r\nuno;due\r\n"},
        {"dbaseCut", "TAGLIATA.DBF",
         QByteArray("\x03\x7c\x01\x01\x64\x00\x00\x00\x41\x00\x14\x00", 12) +
             QByteArray(30, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        putBytes(dir.filePath(QString::fromLatin1(c.file)), c.bytes);
        Table t(dir.path(), QString::fromLatin1(c.file));
        try {
            t.open();
            ADD_FAILURE() << "opened a damaged file";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.file)));
        }
    }

    // A memo file that went missing is damage too, and the table is not rewritten.
    QFile::remove(dir.filePath(QStringLiteral("BUONA.MB")));
    EXPECT_THROW(good.open(), Error);
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("BUONA.DB"))), db);
}

TEST(LocalTable, NamesAreFoundInAnyLetterCaseAndMustStayInTheirFolder)
{
    QTemporaryDir dir;
    Table lower(dir.path(), QStringLiteral("pconti.db"));
    lower.create(clientFields(false), 1);
    Table upper(dir.path(), QStringLiteral("PCONTI"));
    EXPECT_TRUE(upper.exists());
    upper.open(OpenMode::Exclusive);
    upper.append(client(1, QStringLiteral("uno"), false));
    upper.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"pconti.db", "pconti.px"}));

    for (const char* bad : {"../FUORI", "sub/TAB", "..\\TAB", ""}) {
        Table t(dir.path(), QString::fromLatin1(bad));
        EXPECT_THROW(t.open(), Error) << bad;
        EXPECT_THROW(t.create(clientFields(false)), Error) << bad;
    }
    Table missing(dir.path(), QStringLiteral("MANCA"));
    try {
        missing.open();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Missing);
        EXPECT_TRUE(e.message().contains(QStringLiteral("MANCA.DB")));
    }
}

// A dBase table made by another program: deleted records are skipped, texts come out of the
// code page its header names, and a record written here is read back beside the others.
// A table name, or its memo file, that points at a pipe or a device: refused at once, never
// read (a pipe would wait for a writer for ever, a device never ends).
TEST(LocalTable, WhatIsNoFileIsRefusedNotRead)
{
    QTemporaryDir dir;
    Table good(dir.path(), QStringLiteral("BUONA"));
    good.create(clientFields(true), 1, 1252, true);
    good.append(client(1, QStringLiteral("uno"), true, QStringLiteral("x").repeated(500)));
    good.close();
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("TUBO.DB"))).constData(), 0600), 0);
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("ZERI.DBF"))));
    for (const char* nome : {"TUBO.DB", "ZERI.DBF"}) {
        SCOPED_TRACE(nome);
        Table t(dir.path(), QString::fromLatin1(nome));
        try {
            t.open();
            ADD_FAILURE() << "opened what is no file";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(nome)))
                << e.message().toStdString();
        }
    }
    const QString memo = dir.filePath(QStringLiteral("BUONA.MB"));
    ASSERT_TRUE(QFile::remove(memo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(memo).constData(), 0600), 0);
    try {
        good.open();
        ADD_FAILURE() << "read a memo file that is a pipe";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Damaged);
        EXPECT_TRUE(e.message().contains(QStringLiteral("non è un file ordinario")))
            << e.message().toStdString();
    }
}

TEST(LocalTable, ReadsAndExtendsADBaseTableMadeElsewhere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_TEST_DATA "/localtables/ANAGRAF.DBF"),
                            dir.filePath(QStringLiteral("ANAGRAF.DBF"))));
    QFile(dir.filePath(QStringLiteral("ANAGRAF.DBF")))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Table t(dir.path(), QStringLiteral("anagraf.dbf"));
    t.open(OpenMode::Shared);
    EXPECT_EQ(t.codePage(), 1252);
    ASSERT_EQ(t.recordCount(), 2);
    const QVector<Field>& f = t.fields();
    ASSERT_EQ(f.size(), 5);
    EXPECT_EQ(f[1].type, FieldType::Alpha);
    EXPECT_EQ(f[1].size, 20);
    EXPECT_EQ(f[3].type, FieldType::Number);
    EXPECT_EQ(f[3].decimals, 2);
    EXPECT_EQ(t.record(0),
              Record({1, QStringLiteral("Niccolò Bianchi"), QDate(1975, 3, 2), 120.5, true}));
    EXPECT_EQ(t.record(1)[1].toString(), QStringLiteral("Verdi è"));
    EXPECT_TRUE(t.record(1)[2].isNull());
    EXPECT_DOUBLE_EQ(t.record(1)[3].toDouble(), -7.25);

    t.append({4, QStringLiteral("Nuovo ù"), QDate(2001, 12, 31), 3.1, false});
    t.close();
    t.open();
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.record(2),
              Record({4, QStringLiteral("Nuovo ù"), QDate(2001, 12, 31), 3.1, false}));
    EXPECT_EQ(t.record(0)[1].toString(), QStringLiteral("Niccolò Bianchi"));
}

// Banks as the accounting program keeps them, with the orders its pick form searches in.
class LocalTableOrders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.setFolder(dir.path());
        table.setName(QStringLiteral("BANCHE"));
        table.create({{QStringLiteral("Codice"), FieldType::Long, 0, 0},
                      {QStringLiteral("Descrizione"), FieldType::Alpha, 40, 0},
                      {QStringLiteral("CodiceBancaABI"), FieldType::Alpha, 5, 0},
                      {QStringLiteral("CodiceSportelloCAB"), FieldType::Alpha, 5, 0}},
                     1);
        table.open();
        table.appendAll(
            {{5, QStringLiteral("banca etica"), QStringLiteral("05018"), QStringLiteral("12100")},
             {1, QStringLiteral("Banca Demo"), QStringLiteral("03069"), QStringLiteral("00001")},
             {2, QStringLiteral("Cassa Rurale"), QStringLiteral("03069"), QStringLiteral("01600")},
             {7, {}, QStringLiteral("08327"), {}}});
        table.defineOrder(QStringLiteral("Descrizione"), {QStringLiteral("Descrizione")}, true);
        table.defineOrder(QStringLiteral("AbiCab"), {QStringLiteral("CodiceBancaABI"),
                                                     QStringLiteral("CodiceSportelloCAB")});
    }

    int codeOf(int record) { return record < 0 ? -1 : table.record(record)[0].toInt(); }
    QList<int> codesOf(const QVector<int>& records)
    {
        QList<int> out;
        for (int r : records)
            out << codeOf(r);
        return out;
    }

    QTemporaryDir dir;
    Table table;
};

TEST_F(LocalTableOrders, NearestKeyInEachOrder)
{
    struct Case
    {
        const char* order;
        Record key;
        int code; // of the nearest record, -1 for none
    };
    const Case cases[] = {
        {"", {3}, 5},                                    // 3 among 1, 2, 5, 7 lands on 5
        {"", {2}, 2},                                    // an equal key is its own nearest
        {"", {8}, -1},                                   // after the last
        {"", {}, 1},                                     // no value: the first
        {"Descrizione", {QStringLiteral("BANCA E")}, 5}, // letter case does not count
        {"Descrizione", {QStringLiteral("c")}, 2},
        {"Descrizione", {QString()}, 7}, // the empty description comes first
        {"AbiCab", {QStringLiteral("03069"), QStringLiteral("00500")}, 2},
        {"AbiCab", {QStringLiteral("03069")}, 1}, // part of the key: its first record
        {"AbiCab", {QStringLiteral("05")}, 5},
        {"AbiCab", {QStringLiteral("08327"), QString()}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*c.order ? c.order : "primary key") + " " +
                     ::testing::PrintToString(c.key));
        table.selectOrder(QString::fromLatin1(c.order));
        EXPECT_EQ(codeOf(table.findNearest(c.key)), c.code);
    }
    table.selectOrder(QStringLiteral("Descrizione"));
    EXPECT_EQ(codesOf(table.ordered()), (QList<int>{7, 1, 5, 2}));
    EXPECT_EQ(table.orderFields(), QStringList{QStringLiteral("Descrizione")});
}

TEST_F(LocalTableOrders, RangesIncludeBothBoundsOnTheGivenFields)
{
    table.selectOrder(QString());
    EXPECT_EQ(codesOf(table.range({2}, {5})), (QList<int>{2, 5}));
    EXPECT_EQ(codesOf(table.range({3}, {4})), QList<int>());
    EXPECT_EQ(codesOf(table.range({}, {2})), (QList<int>{1, 2}));
    EXPECT_EQ(codesOf(table.range({6}, {})), (QList<int>{7}));
    table.selectOrder(QStringLiteral("AbiCab"));
    EXPECT_EQ(codesOf(table.range({QStringLiteral("03069")}, {QStringLiteral("03069")})),
              (QList<int>{1, 2}));
    EXPECT_EQ(codesOf(table.range({QStringLiteral("03069"), QStringLiteral("01000")},
                                  {QStringLiteral("05018")})),
              (QList<int>{2, 5}));
}

TEST_F(LocalTableOrders, OrdersFollowEveryChangeAndStayDefinedAcrossOpening)
{
    table.selectOrder(QStringLiteral("Descrizione"));
    EXPECT_EQ(codeOf(table.findNearest({QStringLiteral("C")})), 2);
    table.append({3, QStringLiteral("Banco Nuovo"), QStringLiteral("01000"), {}});
    EXPECT_EQ(codeOf(table.findNearest({QStringLiteral("BANCO")})), 3);
    table.update(table.seek({3}), {3, QStringLiteral("Credito Nuovo"), {}, {}});
    EXPECT_EQ(codeOf(table.findNearest({QStringLiteral("BANCO")})), 2);
    table.removeRecord(table.seek({2}));
    EXPECT_EQ(codeOf(table.findNearest({QStringLiteral("C")})), 3);

    // Another writer of the same file: a refresh sees its record in the order.
    {
        Table other(dir.path(), QStringLiteral("BANCHE"));
        table.close();
        other.open();
        other.append({4, QStringLiteral("Banca Quattro"), {}, {}});
    }
    table.open();
    EXPECT_EQ(table.selectedOrder(), QStringLiteral("Descrizione"));
    EXPECT_EQ(codeOf(table.findNearest({QStringLiteral("BANCA Q")})), 4);
    // The exact search agrees with the primary order once it is at hand, and without it.
    EXPECT_EQ(codeOf(table.seek({4})), 4);
    table.selectOrder(QString());
    EXPECT_EQ(codeOf(table.findNearest({4})), 4);
    EXPECT_EQ(codeOf(table.seek({4})), 4);
    EXPECT_EQ(table.seek({6}), -1);
}

TEST_F(LocalTableOrders, UnknownOrdersFieldsAndValuesAreRefused)
{
    const auto refused = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.kind() == Error::Kind::Refused && !e.message().isEmpty();
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { table.selectOrder(QStringLiteral("Conto")); }));
    EXPECT_TRUE(refused([&] { table.findNearest({QStringLiteral("tre")}); }));
    table.defineOrder(QStringLiteral("Conto"), {QStringLiteral("Conto")});
    table.selectOrder(QStringLiteral("Conto"));
    EXPECT_TRUE(refused([&] { table.findNearest({QStringLiteral("18")}); }));
    Table unkeyed(dir.path(), QStringLiteral("SENZACHIAVE"));
    unkeyed.create({{QStringLiteral("Testo"), FieldType::Alpha, 10, 0}}, 0);
    unkeyed.open();
    EXPECT_TRUE(refused([&] { unkeyed.findNearest({QStringLiteral("a")}); }));
}

// Searches by primary key read the key bytes kept in memory; a named order over the same
// fields is computed from the values. Both must answer alike: negative and fractional
// numbers, texts sharing a beginning, partial keys, empty values and bounds too long for
// their field, before and after changes made in place.
TEST(LocalTable, PrimaryKeySearchesAgreeWithAnOrderOverTheSameFields)
{
    QTemporaryDir dir;
    Table t(dir.path(), QStringLiteral("SALDI"));
    t.create({{QStringLiteral("Conto"), FieldType::Alpha, 6, 0},
              {QStringLiteral("Importo"), FieldType::Number, 0, 0},
              {QStringLiteral("Nota"), FieldType::Alpha, 10, 0}},
             2, 1252, true);
    QVector<Record> rows;
    const QStringList conti = {QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("ABC"),
                               QStringLiteral("b"), QStringLiteral("Z9")};
    const QList<double> importi = {-1e6, -2.5, -0.25, 0.0, 0.125, 3.0, 1e9};
    for (const QString& c : conti) {
        for (double i : importi) {
            rows.append({c, i, QStringLiteral("%1/%2").arg(c).arg(i)});
        }
    }
    rows.append({QVariant(), 7.0, QStringLiteral("senza")});
    t.appendAll(rows);
    t.defineOrder(QStringLiteral("Stessi"), {QStringLiteral("Conto"), QStringLiteral("Importo")});

    const QList<Record> keys = {{},
                                {QVariant()},
                                {QStringLiteral("AB")},
                                {QStringLiteral("AA")},
                                {QStringLiteral("ABCDEFGH")},
                                {QStringLiteral("AB"), -3.0},
                                {QStringLiteral("AB"), -0.25},
                                {QStringLiteral("AB"), 0.1},
                                {QStringLiteral("b"), 1e10},
                                {QStringLiteral("zz")}};
    const auto compare = [&](const char* when) {
        for (const Record& low : keys) {
            SCOPED_TRACE(testing::Message()
                         << when << ": " << low.value(0).toString().toStdString() << " "
                         << low.value(1).toString().toStdString());
            t.selectOrder({});
            const int primary = t.findNearest(low);
            const int seekAt = t.seek(low);
            QVector<QVector<int>> ranges;
            for (const Record& high : keys) {
                ranges.append(t.range(low, high));
            }
            const QVector<int> all = t.ordered();
            t.selectOrder(QStringLiteral("Stessi"));
            EXPECT_EQ(primary, t.findNearest(low));
            const int first = t.findNearest(low);
            const bool equal = first >= 0 && !low.isEmpty() && t.range(low, low).contains(first);
            EXPECT_EQ(seekAt, low.isEmpty() ? 0 : (equal ? first : -1));
            for (int h = 0; h < keys.size(); ++h) {
                EXPECT_EQ(ranges[h], t.range(low, keys[h])) << "fino a " << h;
            }
            EXPECT_EQ(all, t.ordered());
        }
    };
    compare("letta");
    t.append({QStringLiteral("AB"), -0.5, QStringLiteral("nuova")});
    t.update(t.seek({QStringLiteral("b"), 3.0}),
             {QStringLiteral("AB"), 0.0625, QStringLiteral("mossa")});
    t.removeRecord(t.seek({QStringLiteral("Z9"), -1e6}));
    compare("cambiata");
    EXPECT_GE(t.seek({QStringLiteral("AB"), 0.0625}), 0);
    EXPECT_EQ(t.seek({QStringLiteral("b"), 3.0}), -1);
}

// Records are turned into values when first read: read in any order, around changes that
// put records in, move them and take them out, each is the record the file holds.
TEST(LocalTable, RecordsReadWhenFirstAskedForAreTheOnesTheFileHolds)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("CONTI.DB"));
    {
        Table t(dir.path(), QStringLiteral("CONTI"));
        t.create(plainClientFields(), 1, 1252, true);
        QVector<Record> rows;
        for (int i = 1; i <= 600; ++i) {
            rows.append({i * 2, QStringLiteral("conto %1").arg(i * 2)});
        }
        t.appendAll(rows);
    }
    Table t(dir.path(), QStringLiteral("CONTI"));
    t.open(OpenMode::Exclusive);
    EXPECT_EQ(t.record(299)[1].toString(), QStringLiteral("conto 600"));
    EXPECT_EQ(t.record(t.findNearest({901}))[0].toInt(), 902);
    t.append({1, QStringLiteral("primo")});
    t.update(t.seek({500}), {1199, QStringLiteral("spostato")});
    t.removeRecord(t.seek({300}));
    t.appendAll({{701, QStringLiteral("uno")}, {703, QStringLiteral("due")}});
    const QVector<QPair<int, QString>> onDisk = readThroughPxlib(db);
    ASSERT_EQ(onDisk.size(), t.recordCount());
    for (int i = t.recordCount() - 1; i >= 0; --i) {
        EXPECT_EQ(t.record(i)[0].toInt(), onDisk[i].first) << i;
        EXPECT_EQ(t.record(i)[1].toString(), onDisk[i].second) << i;
    }
}

// Records put in and taken out many at a time at one place of a large table, as a register
// grows in one range of its codes: what the table gives, what a snapshot taken before kept and
// what the file holds stay the same records in the same order.
TEST(LocalTable, ManyChangesAtOnePlaceKeepEveryRecordInItsPlace)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("CONTI.DB"));
    Table t(dir.path(), QStringLiteral("CONTI"));
    t.create(plainClientFields(), 1, 1252, true);
    QMap<int, QString> meant;
    QVector<Record> rows;
    for (int i = 1; i <= 1100; ++i) {
        rows.append({i * 10, QStringLiteral("conto %1").arg(i * 10)});
        meant.insert(i * 10, rows.last()[1].toString());
    }
    t.appendAll(rows);
    // Nine codes in each of the first 200 gaps, in two batches the table takes in place.
    for (const int from : {0, 100}) {
        QVector<Record> batch;
        for (int gap = from; gap < from + 100; ++gap) {
            for (int k = 1; k <= 9; ++k) {
                const int code = gap * 10 + 10 + k;
                batch.append({code, QStringLiteral("nuovo %1").arg(code)});
                meant.insert(code, batch.last()[1].toString());
            }
        }
        t.appendAll(batch);
    }
    const std::shared_ptr<const localtables::Snapshot> before = t.snapshot();
    // The last eighty codes taken out one by one, a code moved from the end to the front.
    for (int i = 0; i < 80; ++i) {
        const int code = meant.lastKey();
        t.removeRecord(t.seek({code}));
        meant.remove(code);
    }
    t.update(t.seek({meant.lastKey()}), {5, QStringLiteral("spostato")});
    meant.remove(meant.lastKey());
    meant.insert(5, QStringLiteral("spostato"));
    t.append({2015, QStringLiteral("in mezzo")});
    meant.insert(2015, QStringLiteral("in mezzo"));

    ASSERT_EQ(before->recordCount(), 2900);
    EXPECT_EQ(before->value(2899, 0).toInt(), 11000);
    EXPECT_EQ(before->value(1, 1).toString(), QStringLiteral("nuovo 11"));
    const QVector<QPair<int, QString>> onDisk = readThroughPxlib(db);
    ASSERT_EQ(t.recordCount(), meant.size());
    ASSERT_EQ(onDisk.size(), meant.size());
    int i = 0;
    for (auto m = meant.cbegin(); m != meant.cend(); ++m, ++i) {
        EXPECT_EQ(t.record(i)[0].toInt(), m.key()) << i;
        EXPECT_EQ(t.record(i)[1].toString(), m.value()) << i;
        EXPECT_EQ(onDisk[i].first, m.key()) << i;
        EXPECT_EQ(t.seek({m.key()}), i);
    }
    t.close();
    EXPECT_TRUE(indexCoversTable(db, dir.filePath(QStringLiteral("CONTI.PX"))));
}

} // namespace
