#include "platform/localtables/local_table.h"

extern "C" {
#include <paradox.h>
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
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

// pxlib itself, given the primary index, checks that it covers every record of the table.
bool indexCoversTable(const QString& db, const QString& px)
{
    pxdoc_t* doc = PX_new();
    pxdoc_t* index = PX_new();
    const bool ok = PX_open_file(doc, QFile::encodeName(db).constData()) == 0 &&
                    PX_open_file(index, QFile::encodeName(px).constData()) == 0 &&
                    PX_read_primary_index(index) == 0 && PX_add_primary_index(doc, index) == 0;
    if (!ok) {
        PX_delete(index);
    }
    PX_delete(doc); // deletes the index it was given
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

} // namespace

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

namespace {

struct KillCase
{
    const char* label;
    Table::CommitStep step;
    bool newTableExpected;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.label;
}

class LocalTableKilled : public ::testing::TestWithParam<KillCase>
{
};

} // namespace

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
