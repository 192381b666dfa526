/*
 * Checks the database layer against real Firebird archives, and its SQL scanner and script
 * splitter on plain strings. Tests on the fixture begin with a new archive holding one table, then
 * give a Query and a Transaction the same Database. No test starts a transaction by hand: the
 * first execute or open does it, and a commit, rollback or detach ends it and closes the cursors
 * read under it. Tests of locks attach a second Database to the same file, since two connections
 * are needed to compete for a row. The server tests instead reach an archive, or a bare listening
 * socket, over the local network interface.
 */
#include "platform/db/db.h"
#include "platform/db/sql_text.h"
#include "support/archivi.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace db;

namespace {

// Gives each test its own archive with table T, one column for each kind of value the tests bind,
// and rows 1 'uno' and 2 'due'. Several tests count on those two keys being taken and the
// following ones being free.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arch = test::createArchive(base.path(QStringLiteral("t.fdb")));
        // T_COUNTER is created and never advanced here, so it stands at 0 when a test begins.
        runScript(*arch,
                  QStringLiteral(
                      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                      "CODICE CHAR(5), IMPORTO NUMERIC(15,2), PESO DOUBLE PRECISION, "
                      "GIORNO DATE, ISTANTE TIMESTAMP, NOTE BLOB SUB_TYPE TEXT, GRANDE BIGINT);"
                      "CREATE GENERATOR T_COUNTER;"
                      "INSERT INTO T (ID, NOME) VALUES (1, 'uno');"
                      "INSERT INTO T (ID, NOME) VALUES (2, 'due');"));
    }
    // Declared before the archive on purpose: members are destroyed in reverse order, so the
    // connection goes before the folder object that holds its file.
    test::BaseFolder base;
    std::unique_ptr<Database> arch;
};

TEST_F(DbTest, CreatedWithPageSizeAndDialect)
{
    EXPECT_EQ(test::scalar(*arch, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "4096");
    EXPECT_EQ(test::scalar(*arch, "SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");
    EXPECT_EQ(test::scalar(*arch, "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE").trimmed(),
              "UTF8");
}

TEST_F(DbTest, ValuesRoundTripBoundByName)
{
    Transaction tr(*arch, TransactionOptions::main());
    Query ins(*arch, tr);
    ins.setSql(QStringList{"INSERT INTO T (ID, NOME, CODICE, IMPORTO, PESO, GIORNO, ISTANTE,",
                           "NOTE, GRANDE)",
                           "VALUES (:ID, :NOME, :COD, :IMP, :PESO, :G, :IST, :NOTE, :GR)"});
    // 40,001 characters, more than a Firebird VARCHAR can hold, so the text has to travel as a
    // blob. The last letter takes two bytes in UTF-8: a length counted in characters instead of
    // bytes would cut it off.
    const QString memo = QString(40000, QLatin1Char('x')) + QStringLiteral("è");
    // Bound in lower case to the marker :ID: parameter names ignore case, as the column names do
    // when "codice" is read below.
    ins.setInt("id", 10);
    // An apostrophe, a comment opener and something like a marker, all inside a value: bound text
    // is never scanned as SQL, so it must come back unchanged.
    ins.setString("NOME", QStringLiteral("l'uno; -- è ':X'"));
    ins.setString("COD", "AB");
    ins.setString("IMP", "12.35"); // text into a numeric column: the server converts it
    ins.setDouble("PESO", 0.1);
    ins.setDate("G", QDate(2024, 12, 31));
    ins.setDateTime("IST", QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5, 600)));
    ins.setString("NOTE", memo);
    // Beyond the 32-bit limit of 2,147,483,647, so a narrowing anywhere on the way in or out would
    // show.
    ins.setInt("GR", 9000000000LL);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    tr.commit();

    // Uses the transaction just committed: open starts it again, so what is read here is the
    // committed row.
    Query q(*arch, tr);
    q.setSql("SELECT * FROM T WHERE ID = :ID");
    q.setInt("ID", 10);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("NOME").asString(), QStringLiteral("l'uno; -- è ':X'"));
    EXPECT_EQ(q.field("codice").asString(), "AB"); // CHAR padding is not data
    EXPECT_EQ(q.field("IMPORTO").asString(), "12.35");
    EXPECT_DOUBLE_EQ(q.field("IMPORTO").asDouble(), 12.35);
    // The text bound to IMPORTO has become a number with its scale: it reads as text, as a double
    // and as type Numeric.
    EXPECT_EQ(q.field("IMPORTO").type(), FieldType::Numeric);
    EXPECT_DOUBLE_EQ(q.field("PESO").asDouble(), 0.1);
    EXPECT_EQ(q.field("GIORNO").asDate(), QDate(2024, 12, 31));
    EXPECT_EQ(q.field("ISTANTE").asDateTime(), QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5, 600)));
    EXPECT_EQ(q.field("NOTE").asString(), memo);
    EXPECT_EQ(q.field("GRANDE").asInt64(), 9000000000LL);
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(DbTest, NullsAndMissingRows)
{
    Transaction tr(*arch, TransactionOptions::main());
    Query up(*arch, tr);
    up.setSql("UPDATE T SET NOME = :NOME, IMPORTO = :NOME2 WHERE ID = :ID");
    up.setNull("NOME");
    // An invalid QVariant is stored as NULL, just as setNull does.
    up.setValue("NOME2", QVariant());
    up.setInt("ID", 1);
    up.execute();
    EXPECT_EQ(up.rowsAffected(), 1);
    // Only the key is bound again; the two nulls stay bound from the first execute. No row has key
    // 99, and an update that finds nothing reports 0 rows and no error.
    up.setInt("ID", 99);
    up.execute();
    EXPECT_EQ(up.rowsAffected(), 0);

    Query q(*arch, tr);
    q.setSql("SELECT NOME, IMPORTO, GIORNO FROM T WHERE ID = 1");
    q.open();
    EXPECT_TRUE(q.field("NOME").isNull());
    // A null reads as the empty value of the type asked for: empty text, 0.0, an invalid date.
    // Only isNull tells it from a real zero or empty text.
    EXPECT_EQ(q.field("NOME").asString(), QString());
    EXPECT_EQ(q.field("IMPORTO").asDouble(), 0.0);
    EXPECT_FALSE(q.field("GIORNO").asDate().isValid());
    // A wrong column name throws instead of reading as null, so a misspelling can't pass for
    // missing data.
    EXPECT_THROW(q.field("NESSUNO"), Error);
}

TEST_F(DbTest, ReturningAndGenerator)
{
    Transaction tr(*arch, TransactionOptions::main());
    Query ins(*arch, tr);
    // The generator goes from 0 to 100 in one step and the new key comes back through RETURNING.
    // That row is read from the query after execute, with no open or next.
    ins.setSql(QStringList{"INSERT INTO T (ID, NOME) VALUES (GEN_ID(T_COUNTER, 100), :N)",
                           "RETURNING ID, NOME"});
    ins.setString("N", "tre");
    ins.execute();
    EXPECT_EQ(ins.field("ID").asInt(), 100);
    EXPECT_EQ(ins.field("NOME").asString(), "tre");
}

TEST_F(DbTest, EndingTheTransactionClosesItsCursors)
{
    Transaction tr(*arch, TransactionOptions::main());
    Query q(*arch, tr);
    q.setSql("SELECT ID FROM T ORDER BY ID");
    q.open();
    // A retaining commit keeps the transaction's context, so the cursor stays on row 1 and next
    // moves to row 2. The plain commit further down closes it.
    tr.commitRetaining();
    EXPECT_TRUE(q.isOpen());
    q.next();
    EXPECT_EQ(q.field(0).asInt(), 2);
    tr.commit();
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(tr.active());
    q.open(); // starts the transaction again
    // Back to key 1: reopening runs the select again instead of going on from where the closed
    // cursor stood.
    EXPECT_EQ(q.field(0).asInt(), 1);
}

TEST_F(DbTest, SecondOperatorMeetsTheLockAtOnce)
{
    // The second operator is a connection of its own to the same file, so the engine sees two
    // separate owners of the row.
    auto other = test::attachArchive(arch->name());
    Transaction a(*arch, TransactionOptions::lock());
    Transaction b(*other, TransactionOptions::lock());
    // With nowait the engine refuses a row held by another transaction at once; without it qb
    // would block this single thread for good, as the rollback that frees the row comes later.
    EXPECT_EQ(b.params(), (QStringList{"isc_tpb_concurrency", "isc_tpb_nowait"}));
    Query qa(*arch, a), qb(*other, b);
    // Setting the key to itself changes no data but creates a new record version, which is what
    // holds the row until the transaction ends.
    qa.setSql("UPDATE T SET ID = ID WHERE ID = :ID");
    qb.setSql("UPDATE T SET ID = ID WHERE ID = :ID");
    qa.setInt("ID", 1);
    qb.setInt("ID", 1);
    qa.execute();
    try {
        qb.execute();
        FAIL() << "the second update must be refused";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
    }
    // The row is freed first, then b ends as well, so that qb's next execute starts a new
    // transaction. Its key is still bound from the refused attempt.
    a.rollback();
    b.rollback();
    qb.execute();
    EXPECT_EQ(qb.rowsAffected(), 1);
}

TEST_F(DbTest, WaitingTransactionTakesTheRowWhenFreedAndGivesUpAfterItsTimeOut)
{
    auto other = test::attachArchive(arch->name());
    Transaction a(*arch, TransactionOptions::waitAtMost(1));
    Transaction b(*other, TransactionOptions::waitAtMost(1));
    // Read committed with a wait of at most one second: the update queues for the row and fails
    // only when the time-out runs out. The parameter list names the time-out but not its seconds.
    EXPECT_EQ(b.params(), (QStringList{"isc_tpb_read_committed", "isc_tpb_rec_version",
                                       "isc_tpb_wait", "isc_tpb_write", "isc_tpb_lock_timeout"}));
    Query qa(*arch, a), qb(*other, b);
    qa.setSql("UPDATE T SET ID = ID WHERE ID = 1");
    qb.setSql("UPDATE T SET ID = ID WHERE ID = 1");
    qa.execute();
    // Nothing frees the row during this wait, so the error comes from the time-out, and it must
    // still be classed as a lock conflict.
    try {
        qb.execute();
        FAIL() << "the row is held past the time-out";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
    }
    b.rollback();
    // The second wait is long enough for a loaded machine: it ends when the row is freed.
    Transaction attesa(*other, TransactionOptions::waitAtMost(60));
    // A new query for the longer wait, since a query belongs to the transaction it was built with.
    Query qc(*other, attesa);
    qc.setSql("UPDATE T SET ID = ID WHERE ID = 1");
    // The row is freed once the update is seen waiting for it.
    bool attesaVista = false;
    // The main thread is about to block inside execute, so another one has to free the row. It
    // touches only transaction a, on the first connection, while the main thread works on the
    // second.
    std::thread holder([&] {
        attesaVista = test::attendiIstruzioneInCorso(arch->name(), "UPDATE T SET ID");
        // Done whether or not the waiting update was seen, so the main thread is released either
        // way and the expectation below reports the miss.
        a.rollback();
    });
    try {
        qc.execute();
    } catch (...) {
        // Destroying a thread that is still joinable ends the program, so it is joined before the
        // exception goes on.
        holder.join();
        throw;
    }
    // The join also makes it valid to read attesaVista, which the other thread writes without a
    // lock.
    holder.join();
    EXPECT_TRUE(attesaVista) << "the update never waited for the row";
    EXPECT_EQ(qc.rowsAffected(), 1);
    attesa.rollback();
}

TEST_F(DbTest, DetachEndsEverythingAndSqlErrorsCarryTheirText)
{
    Transaction tr(*arch, TransactionOptions::main());
    Query q(*arch, tr);
    q.setSql("SELECT * FROM NON_ESISTE");
    try {
        q.open();
        FAIL();
    } catch (const Error& e) {
        // The engine's message has to reach the caller with the name of the unknown table in it,
        // and must not be taken for a lock conflict.
        EXPECT_TRUE(e.text().contains("NON_ESISTE")) << e.text().toStdString();
        EXPECT_FALSE(e.isLockConflict());
    }
    // The same query takes new SQL after its failed open.
    q.setSql("SELECT ID FROM T");
    q.open();
    // Detaching with a transaction active and a cursor open: both objects outlive the connection
    // and must report themselves as ended.
    arch->detach();
    EXPECT_FALSE(arch->connected());
    EXPECT_FALSE(tr.active());
    EXPECT_FALSE(q.isOpen());
}

// A cursor's calls share one status from row to row: a fetch that fails after good ones carries
// the engine's own text, the next failure its own and not the last one's, and the rows read
// after a failure read clean.
TEST_F(DbTest, FetchErrorsAfterGoodRowsCarryTheirOwnTextAndLeaveTheCursorClean)
{
    // Adds keys 3 to 20 named n3 to n20, so T holds 20 rows with no gaps. It runs before tr
    // starts, outside its transaction.
    arch->executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 3; BEGIN "
                                          "WHILE (I <= 20) DO BEGIN INSERT INTO T (ID, NOME) "
                                          "VALUES (:I, 'n' || :I); I = I + 1; END END"));
    Transaction tr(*arch, TransactionOptions::main());
    Query q(*arch, tr);
    // Two computed columns, each made to fail on a chosen key: A divides by zero where ID equals
    // DIVIDE, B casts a name such as 'n15' to a number where ID equals CONVERT. With 0, which is
    // no row's key, neither fails.
    q.setSql(QStringList{"SELECT ID, 1 / (ID - CAST(:DIVIDE AS INTEGER)) AS A,",
                         "CAST(IIF(ID = CAST(:CONVERT AS INTEGER), NOME, '0') AS INTEGER) AS B",
                         "FROM T ORDER BY ID"});
    struct Case
    {
        int divide, convert;
        int rowsBeforeError; // -1: every row reads
        const char* text;
    };
    // DIVIDE 10 lets keys 1 to 9 through and fails on the tenth; CONVERT 15 fails after 14 rows.
    // The order matters: a failure follows a different failure, then a clean run follows, so text
    // left over from an earlier case would be caught.
    const Case cases[] = {
        {10, 0, 9, "divide by zero"}, {0, 15, 14, "conversion error"},
        {0, 0, -1, nullptr},          {12, 0, 11, "divide by zero"},
        {0, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divide * 100 + c.convert);
        // Only the parameters change from case to case; the query object and its SQL are the same
        // throughout.
        q.setInt("DIVIDE", c.divide);
        q.setInt("CONVERT", c.convert);
        int rows = 0;
        try {
            for (q.open(); !q.eof(); q.next()) {
                // Keys run from 1 without gaps, so the key also proves that no row was skipped or
                // read twice.
                EXPECT_EQ(q.field("ID").asInt(), rows + 1);
                ++rows;
            }
            // Reached only when the whole loop ran without an error, so a case that expected one
            // fails here.
            EXPECT_EQ(c.text, nullptr) << "no error after " << rows << " rows";
            EXPECT_EQ(rows, 20);
        } catch (const Error& e) {
            ASSERT_NE(c.text, nullptr) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String(c.text), Qt::CaseInsensitive))
                << e.text().toStdString();
            // The text of the other kind of failure, which would appear if an earlier case's
            // status were still in place.
            const char* other =
                QByteArray(c.text) == "conversion error" ? "divide by zero" : "conversion error";
            EXPECT_FALSE(e.text().contains(QLatin1String(other), Qt::CaseInsensitive))
                << e.text().toStdString();
            EXPECT_EQ(rows, c.rowsBeforeError);
            // The failed cursor is closed: no reader asks it for another row.
            EXPECT_TRUE(q.eof());
            EXPECT_FALSE(q.isOpen());
        }
        // After a clean run the cursor is at its end but still open. After a failure it is already
        // closed, and closing again must do no harm.
        q.close();
    }
}

TEST(DbScript, SplitsOnTerminatorsOutsideStringsAndComments)
{
    const QStringList s = splitScript(QStringLiteral(
        "-- comment; here\nCREATE TABLE A (X VARCHAR(5));\n"
        "INSERT INTO A VALUES ('a;b');/* c; */\n"
        "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nSELECT 1 FROM X"));
    // CREATE TABLE, INSERT, CREATE PROCEDURE and SELECT. The SET TERM lines only change the
    // terminator and are not returned, and the last statement counts although nothing ends it.
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[1], "INSERT INTO A VALUES ('a;b')");
    // While ^ is the terminator, the semicolon after EXIT stays in the body.
    EXPECT_EQ(s[2], "CREATE PROCEDURE P AS BEGIN EXIT; END");
    EXPECT_EQ(s[3], "SELECT 1 FROM X");
}

// A marker inside a literal or a comment is no parameter; what the archive is asked is counted:
// a statement prepared once and opened twice in one transaction.
TEST_F(DbTest, OnlyCodeMarkersAreParametersAndEveryRequestIsCounted)
{
    Transaction tr(*arch, TransactionOptions::main());
    Query q(*arch, tr);
    q.setSql(
        QStringList{"SELECT ID FROM T WHERE NOME <> ':NO' /* :NEMMENO */", "AND ID = :ID -- :NO"});
    // Taken after setSql and before the first open, so the difference covers one prepare and
    // leaves out what the fixture did.
    const Counters prima = counters();
    q.setInt("ID", 2);
    q.open();
    EXPECT_EQ(q.paramCount(), 1);
    EXPECT_EQ(q.field(0).asInt(), 2);
    // Runs the same statement again with the key still bound: the executions rise to two, while
    // prepares and transactions stay at one.
    q.reopen();
    EXPECT_FALSE(q.eof());
    const Counters costo = counters() - prima;
    EXPECT_EQ(costo.transactions, 1u);
    EXPECT_EQ(costo.prepares, 1u);
    EXPECT_EQ(costo.statements, 2u);
}

// Only code is code: a terminator, a parameter marker or a comment opener inside a literal,
// a quoted name or a comment is none; a doubled apostrophe stays inside its literal.
TEST(DbSqlText, CutsLiteralsNamesAndCommentsFromTheCode)
{
    using K = SqlPart;
    // Each case lists the parts expected, in order. A line comment stops before its newline, which
    // goes back to code. In Q'!a'b!' only the chosen delimiter followed by an apostrophe closes
    // the literal, so the one after a doesn't. In SEQ'a' the Q ends a word, so the literal is a
    // plain one.
    const struct
    {
        QString sql;
        std::vector<std::pair<K, QString>> parti;
        // False when a literal or a block comment runs to the end of the text without its closing
        // mark; the part is still returned, up to the end.
        bool chiuso;
    } casi[] = {
        {"SELECT 1", {{K::Code, "SELECT 1"}}, true},
        {"A='it''s :X;' B", {{K::Code, "A="}, {K::Literal, "'it''s :X;'"}, {K::Code, " B"}}, true},
        {"\"a--b\".C", {{K::QuotedName, "\"a--b\""}, {K::Code, ".C"}}, true},
        {"X -- ';\nY", {{K::Code, "X "}, {K::LineComment, "-- ';"}, {K::Code, "\nY"}}, true},
        {"X/* ' */Y", {{K::Code, "X"}, {K::BlockComment, "/* ' */"}, {K::Code, "Y"}}, true},
        {"X 'open", {{K::Code, "X "}, {K::Literal, "'open"}}, false},
        {"X /* open", {{K::Code, "X "}, {K::BlockComment, "/* open"}}, false},
        {"A=q'{it's :X}' B",
         {{K::Code, "A="}, {K::Literal, "q'{it's :X}'"}, {K::Code, " B"}},
         true},
        {"Q'!a'b!'", {{K::Literal, "Q'!a'b!'"}}, true},
        {"SEQ'a'", {{K::Code, "SEQ"}, {K::Literal, "'a'"}}, true},
        {"", {}, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(::testing::PrintToString(c.sql));
        const std::vector<SqlSegment> parti = scanSql(c.sql);
        ASSERT_EQ(parti.size(), c.parti.size());
        // Starts true, so empty SQL, which has no parts, counts as closed.
        bool chiuso = true;
        for (size_t i = 0; i < parti.size(); ++i) {
            EXPECT_EQ(parti[i].kind, c.parti[i].first);
            // Parts hold a start and a length in the original text, not a copy, so they are cut
            // out of it to be compared.
            EXPECT_EQ(c.sql.mid(parti[i].start, parti[i].length), c.parti[i].second);
            chiuso = chiuso && parti[i].closed;
        }
        EXPECT_EQ(chiuso, c.chiuso);
    }
    // The script splitter walks the same parts: a doubled apostrophe keeps the ";" inside.
    EXPECT_EQ(splitScript(QStringLiteral("INSERT INTO A VALUES ('it''s; ok');SELECT 1")),
              (QStringList{"INSERT INTO A VALUES ('it''s; ok')", "SELECT 1"}));
}

// The server tests start the local server when nothing answers, as `make test` does, and
// leave a server that answers alone. Tried on ports of its own, never on the shared server.
TEST(DbServer, TheTestsStartTheServerOnlyWhenNothingAnswers)
{
    QTemporaryDir cartella;
    const QString avviato = cartella.filePath("avviato");
    const QString script = cartella.filePath("avvia-server");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho avvio >> '" + avviato.toUtf8() + "'\necho 'niente server' >&2\n");
        // Closed before it is run: the text must be on disk, and Linux refuses to execute a file
        // still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A port nothing listens on: taken from the system, then given back.
    quint16 libera = 0;
    {
        // Port 0 lets the system choose a free port; the end of this block closes the socket, so
        // nothing listens there any more.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        libera = s.serverPort();
    }
    QString why;
    EXPECT_FALSE(test::serverAvailableOn(libera, script, &why));
    QFile segno(avviato);
    ASSERT_TRUE(segno.open(QIODevice::ReadOnly)) << "the start was never tried";
    EXPECT_EQ(segno.readAll(), "avvio\n");
    segno.close();
    // The reason names the port and the script and ends with the script's own message, its newline
    // removed.
    EXPECT_EQ(why, QStringLiteral("Nessun server Firebird su 127.0.0.1:%1, e %2 non l'ha avviato: "
                                  "niente server")
                       .arg(libera)
                       .arg(script));

    // Something answers: nothing is started.
    QFile::remove(avviato);
    // A bare listener that speaks no Firebird protocol: something accepting the connection is
    // enough to count as a server. The marker was removed just above, so finding it again would
    // mean a second start.
    QTcpServer inAscolto;
    ASSERT_TRUE(inAscolto.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(test::serverAvailableOn(inAscolto.serverPort(), script, &why));
    EXPECT_FALSE(QFile::exists(avviato));
}

TEST(DbServer, CreatesAndOpensAnArchiveThroughTheServer)
{
    QString why;
    ASSERT_TRUE(test::serverAvailable(&why)) << why.toStdString();
    // The process number in the name keeps test runs going on at the same time from sharing an
    // archive.
    const QString file = test::serverFolder() +
                         QStringLiteral("/db_test_%1.fdb").arg(QCoreApplication::applicationPid());
    Database d;
    // The host prefix makes the client go through the server instead of opening the file itself.
    d.setName(QStringLiteral("localhost:") + file);
    d.create(qEnvironmentVariable("VELMO_FB_USER", "SYSDBA"),
             qEnvironmentVariable("VELMO_FB_PASSWORD", "masterkey"));
    d.executeImmediate("CREATE TABLE S (A INTEGER)");
    d.executeImmediate("INSERT INTO S VALUES (7)");
    // Detached and attached again, so the row is read over a new connection: each executeImmediate
    // has committed its own work.
    d.detach();
    d.attach(qEnvironmentVariable("VELMO_FB_USER", "SYSDBA"),
             qEnvironmentVariable("VELMO_FB_PASSWORD", "masterkey"));
    EXPECT_EQ(test::scalar(d, "SELECT A FROM S"), "7");
    // This archive lies in the server's folder, not in a test folder of its own, so it is dropped
    // explicitly.
    d.drop();
}

TEST_F(DbTest, TextInABinaryBlobComesBackAsWritten)
{
    // A BLOB with no subtype is binary, so the engine converts no characters and the db layer has
    // to choose the bytes itself.
    arch->executeImmediate("CREATE TABLE S (B BLOB)");
    Transaction tr(*arch, TransactionOptions::main());
    Query q(*arch, tr);
    q.setSql("INSERT INTO S VALUES (:B)");
    q.setString("B", QStringLiteral("perché"));
    q.execute();
    // The same query and transaction read back the row, which is not committed yet.
    q.setSql("SELECT B FROM S");
    q.open();
    EXPECT_EQ(q.field("B").asString(), QStringLiteral("perché"));
    EXPECT_EQ(q.field("B").type(), FieldType::Blob);
}

TEST(DbWrites, SetAtCreationSwitchedOnAttachAndKeptByTheFile)
{
    test::BaseFolder base;
    const QString user = QStringLiteral("SYSDBA");
    const QString password = QStringLiteral("masterkey");
    Database d;
    d.setName(base.path(QStringLiteral("forzate.fdb")));
    d.create(user, password);
    EXPECT_EQ(d.writes(), Writes::Forced);

    // The object is still attached to the first archive when it gets a new name; create then
    // leaves it on the new one.
    d.setName(base.path(QStringLiteral("bufferizzate.fdb")));
    d.create(user, password, 4096, Writes::Buffered);
    EXPECT_EQ(d.writes(), Writes::Buffered);
    d.detach();
    // Attaching without a write mode changes nothing: the mode is a property of the file, and it
    // is read back from there.
    d.attach(user, password);
    EXPECT_EQ(d.writes(), Writes::Buffered);
    // Naming a mode switches the file itself, as the next plain attach shows.
    d.attach(user, password, Writes::Forced);
    EXPECT_EQ(d.writes(), Writes::Forced);
    d.detach();
    d.attach(user, password);
    EXPECT_EQ(d.writes(), Writes::Forced);
}

// Windows peers read and write text in binary blobs in their code page.
TEST_F(DbTest, TextInABinaryBlobTravelsInTheWindowsCodePage)
{
    arch->executeImmediate("CREATE TABLE S (N INTEGER, B BLOB)");
    Transaction tr(*arch, TransactionOptions::main());
    Query ins(*arch, tr);
    ins.setSql("INSERT INTO S VALUES (:N, :B)");
    // What is bound, the bytes that must be in the column, and the text they read as. A QString is
    // encoded on the way in, while a QByteArray is stored untouched, which is how a peer's writing
    // is imitated.
    struct Case
    {
        const char* name;
        QVariant written;
        QByteArray stored;
        QString read;
    };
    // In Windows-1252 é is E9, € is 80 and ’ is 92. On reading, E0 followed by a space is not
    // valid UTF-8, so the code page is used and gives à; C3 A0 is valid UTF-8 and gives à as well.
    // Ł has no place in the code page, so that whole text is stored as UTF-8.
    const Case cases[] = {
        {"our text", QStringLiteral("perché € ’"), QByteArray("perch\xE9 \x80 \x92"),
         QStringLiteral("perché € ’")},
        {"peer's code page", QByteArray("citt\xE0 \x92"), QByteArray("citt\xE0 \x92"),
         QStringLiteral("città ’")},
        {"peer's utf8", QByteArray("citt\xC3\xA0"), QByteArray("citt\xC3\xA0"),
         QStringLiteral("città")},
        // Beyond the code page the text stays UTF-8, whole.
        {"beyond the code page", QStringLiteral("Łódź è"),
         QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA \xC3\xA8"), QStringLiteral("Łódź è")},
    };
    int n = 0;
    for (const Case& c : cases) {
        // N numbers the rows in the order of the cases, so the ordered read below can walk both
        // side by side.
        ins.setInt("N", ++n);
        ins.setValue("B", c.written);
        ins.execute();
    }
    Query q(*arch, tr);
    q.setSql("SELECT B FROM S ORDER BY N");
    q.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.field("B").asBytes(), c.stored);
        EXPECT_EQ(q.field("B").asString(), c.read);
        q.next();
    }
}

// Rows kept packed give back, long after the transaction ended, the values the query gave on
// each row: every kind of column, nulls among values, CHAR padding dropped except for OCTETS,
// blobs, an expression, read in any order.
TEST_F(DbTest, StoredRowsGiveTheQuerysValuesAfterTheTransactionEnds)
{
    // Row 1 has a value in each column. Row 2 mixes nulls with a CHAR of blanks only and an empty
    // OCTETS text, which must not turn into nulls. Row 3 has nothing but its key.
    runScript(*arch,
              QStringLiteral(
                  "CREATE TABLE V (N INTEGER, S SMALLINT, D1 NUMERIC(4,1), D3 NUMERIC(9,3), "
                  "F FLOAT, B BOOLEAN, ORA TIME, C CHAR(4), CO CHAR(4) CHARACTER SET OCTETS, "
                  "VO VARCHAR(6) CHARACTER SET OCTETS, BB BLOB, NOTE BLOB SUB_TYPE TEXT);"
                  "INSERT INTO V VALUES (1, -7, -12.5, 3.125, 1.5, TRUE, '10:11:12.3456', 'è', "
                  "'ab', 'x y', 'dati', 'memo è');"
                  "INSERT INTO V VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, '    ', NULL, '', "
                  "NULL, NULL);"
                  "INSERT INTO V (N) VALUES (3);"));
    Transaction tr(*arch, TransactionOptions::main());
    {
        Query ins(*arch, tr);
        // Values that packing could damage: -0.05 has its sign on a zero whole part, and
        // -9000000000 doesn't fit in 32 bits.
        ins.setSql("UPDATE T SET CODICE = 'Z', IMPORTO = -0.05, PESO = 0.1, "
                   "GIORNO = '2024-02-29', ISTANTE = '1999-01-02 03:04:05.6', NOTE = 'n', "
                   "GRANDE = -9000000000 WHERE ID = 1");
        ins.execute();
    }
    Query q(*arch, tr);
    // T 1 joins V 1, and T 2 joins V 2 and V 3, which makes three rows.
    q.setSql(QStringList{"SELECT T.*, V.*, T.NOME || '!' AS ESPR, CAST(NULL AS DATE) AS NIENTE",
                         "FROM T JOIN V ON V.N = T.ID OR (T.ID = 2 AND V.N > 1)",
                         "ORDER BY T.ID, V.N"});
    // Prepared first, so the columns are known when the store is reset to them, before a row is
    // read.
    q.prepare();
    RowStore store;
    store.reset(q);
    std::vector<std::vector<QVariant>> attesi;
    for (q.open(); !q.eof(); q.next()) {
        std::vector<QVariant> r;
        // The expected values are taken from the query while its transaction is alive, then the
        // same row is packed.
        for (int i = 0; i < q.fieldCount(); ++i)
            r.push_back(q.field(i).asVariant());
        attesi.push_back(r);
        store.append(q);
    }
    // Ends the transaction the blobs were read in; from here on the store can answer only from
    // what it copied.
    tr.commit();

    ASSERT_EQ(store.rowCount(), 3);
    ASSERT_EQ(store.fieldCount(), q.fieldCount());
    // Backwards, so that each row is entered at its last value.
    for (int r = store.rowCount() - 1; r >= 0; --r)
        for (int c = store.fieldCount() - 1; c >= 0; --c) {
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r).arg(q.fieldName(c)).toStdString());
            const QVariant& atteso = attesi[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const QVariant letto = store.value(r, c);
            // The type is compared too, because QVariant can find an int and a double of the same
            // value equal.
            EXPECT_EQ(letto.metaType(), atteso.metaType());
            EXPECT_EQ(letto, atteso);
        }
    const int c = q.fieldIndex("C"), co = q.fieldIndex("CO"), bb = q.fieldIndex("BB");
    EXPECT_EQ(store.value(0, c), QStringLiteral("è"));
    // 'ab' in a CHAR(4) of OCTETS keeps four characters: in raw bytes the padding can't be told
    // from data.
    EXPECT_EQ(store.value(0, co).toString().size(), 4); // OCTETS keep their padding
    EXPECT_EQ(store.value(1, c), QString());
    // Blanks only become an empty text, which is still a value and not a null.
    EXPECT_FALSE(store.value(1, c).isNull());
    EXPECT_EQ(store.value(0, bb), QByteArray("dati"));
    EXPECT_TRUE(store.value(2, q.fieldIndex("NOTE")).isNull());
    EXPECT_EQ(store.value(0, q.fieldIndex("ESPR")), QStringLiteral("uno!"));
    // Valid rows are 0 to 2. A row or column outside the range, even a negative one, reads as null
    // and doesn't throw.
    EXPECT_TRUE(store.value(3, 0).isNull());
    EXPECT_TRUE(store.value(0, store.fieldCount()).isNull());
    EXPECT_TRUE(store.value(-1, 0).isNull());

    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_TRUE(store.value(0, 0).isNull());
}

// The engine's errors tell a missing archive from one held by another program, from a file
// that is no archive, and a text too long or a key already taken.
TEST_F(DbTest, ErrorsTellWhatWentWrong)
{
    // Runs f and hands back the Error it threw, or one with an empty text if it threw none.
    // Exceptions of other types pass through.
    auto errorOf = [](auto&& f) {
        try {
            f();
        } catch (const Error& e) {
            return e;
        }
        return Error(QString());
    };
    Database missing;
    missing.setName(base.path(QStringLiteral("manca.fdb")));
    const Error e1 = errorOf([&] { missing.attach("SYSDBA", "masterkey"); });
    EXPECT_TRUE(e1.isMissingFile()) << e1.text().toStdString();
    EXPECT_FALSE(e1.isInUse());

    QFile nonArchive(base.path(QStringLiteral("testo.fdb")));
    ASSERT_TRUE(nonArchive.open(QIODevice::WriteOnly));
    // Long enough to be read as a database header page, but with no valid header in it.
    nonArchive.write(QByteArray(8192, 'x'));
    nonArchive.close();
    Database other;
    other.setName(nonArchive.fileName());
    const Error e2 = errorOf([&] { other.attach("SYSDBA", "masterkey"); });
    EXPECT_FALSE(e2.isMissingFile()) << e2.text().toStdString();
    EXPECT_FALSE(e2.isInUse());

    Transaction tr(*arch, TransactionOptions::main());
    Query q(*arch, tr);
    q.setSql("INSERT INTO T (ID, CODICE) VALUES (:ID, :C)");
    // Key 1 is already in the fixture's table, so the insert breaks the primary key.
    q.setInt("ID", 1);
    q.setString("C", "X");
    const Error e3 = errorOf([&] { q.execute(); });
    EXPECT_TRUE(e3.isDuplicateKey()) << e3.text().toStdString();
    q.setInt("ID", 3);
    // Six characters for a CHAR(5), under key 3, which is free, so the length is the only thing
    // wrong. The query and its transaction go on working after the refused insert.
    q.setString("C", "123456");
    const Error e4 = errorOf([&] { q.execute(); });
    EXPECT_TRUE(e4.isStringTruncation()) << e4.text().toStdString();
    EXPECT_FALSE(e4.isDuplicateKey());
}

} // namespace
