#include "platform/localsql/sql_locale.h"

#include "support/tabelle_locali_prova.h"

#include <sqlite3.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using localsql::Answer;
using localsql::Database;

namespace {

class SqlLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        test::CreaClientiLocali(dir.path());
        test::CreaFattureLocali(dir.path());
        test::CreaClientiLocali(dir.filePath(QStringLiteral("ARCHIVI")), QStringLiteral("ALTRI"));
    }
    // The answer as lines "a|b|c", for comparing whole answers.
    static QStringList Righe(const Answer& a)
    {
        QStringList r;
        for (const auto& rec : a.rows) {
            QStringList c;
            for (const QVariant& v : rec)
                c << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                      : v.toString());
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    QTemporaryDir dir;
};

// The bounds of SQLite's memory as the process had them, both to be left as found.
struct LimitiSqlite
{
    sqlite3_int64 duro = sqlite3_hard_heap_limit64(-1);
    sqlite3_int64 morbido = sqlite3_soft_heap_limit64(-1);
    bool operator==(const LimitiSqlite&) const = default;
};

void PrintTo(const LimitiSqlite& l, std::ostream* os)
{
    *os << "hard " << l.duro << ", soft " << l.morbido;
}

struct Caso
{
    const char* nome;
    const char* sql;
    QStringList atteso;
};

TEST_F(SqlLocale, TheToolsDialectRunsOverParadoxTables)
{
    const QList<Caso> casi = {
        {"join and group by",
         "SELECT C.Nome, SUM(XX.Importo), COUNT(*)\nFROM \"FATTURE\" XX \nLEFT JOIN \"CLIENTI\" "
         "C\n"
         "ON ((C.Codice=XX.Cliente))\nGROUP BY C.Nome ORDER BY 2 DESC",
         {"Società Àlfa|310.50|3", "Beta srl|55.25|2", "|1.00|1"}},
        {"extract year and month",
         "SELECT EXTRACT (YEAR FROM XX.Data), EXTRACT(MONTH FROM XX.Data), COUNT(*) "
         "FROM FATTURE XX GROUP BY 1, 2 ORDER BY 1, 2",
         {"2023|11|1", "2023|12|1", "2024|1|1", "2024|2|2", "2024|3|1"}},
        {"parts of dates written as texts, of an impossible date none",
         "SELECT EXTRACT(DAY FROM '2024-02-29'), EXTRACT(DAY FROM '2023-02-29'), "
         "EXTRACT(MONTH FROM '0000-01-01'), EXTRACT(YEAR FROM '2024-13-01'), "
         "EXTRACT(YEAR FROM '1999-12-31')",
         {"29||||1999"}},
        {"month-first date literal",
         "SELECT XX.Numero FROM \"FATTURE\" XX WHERE (XX.Data >= '2/3/2024') and "
         "(XX.Data < '12/31/2024') ORDER BY 1",
         {"2", "3", "6"}},
        {"upper on accented letters, through the cast to characters",
         "SELECT XX.Codice FROM \"CLIENTI\" XX WHERE (UPPER (CAST(XX.Nome AS CHARACTER(256)) ) "
         "LIKE UPPER('%società à%'))",
         {"00123"}},
        {"an alpha code keeps its zeros",
         "SELECT XX.Codice, XX.Citta FROM CLIENTI XX WHERE XX.Codice = '00200'",
         {"00200|Forlì"}},
        {"a table of a subfolder and the table name as qualifier",
         "SELECT \"ARCHIVI\\ALTRI.DB\".Nome FROM \"ARCHIVI\\ALTRI.DB\" WHERE "
         "\"ARCHIVI\\ALTRI.DB\".Codice = '00300'",
         {"Gamma spa"}},
        {"two tables in one FROM list",
         "SELECT COUNT(*) FROM FATTURE F, CLIENTI C WHERE F.Cliente = C.Codice",
         {"5"}},
        // Equalities that join by SQLite's conversions, not by equal values.
        {"an alpha code joined to a number",
         "SELECT C.Nome FROM NUMERI N JOIN CLIENTI C ON C.Codice = N.Codice ORDER BY 1",
         {"Beta srl", "Società Àlfa"}},
        {"a number joined to an alpha code",
         "SELECT N.Codice FROM CLIENTI C JOIN NUMERI N ON N.Codice = C.Codice ORDER BY 1",
         {"123", "200"}},
        {"an alpha code against a computed number",
         "SELECT COUNT(*) FROM NUMERI N JOIN CLIENTI C ON C.Codice = N.Codice + 0",
         {"0"}},
        {"an equality without regard to case",
         "SELECT C.Codice FROM CLIENTI C WHERE C.Nome = 'BETA SRL' COLLATE NOCASE",
         {"00200"}},
        {"a date against a real", "SELECT COUNT(*) FROM FATTURE F WHERE F.Data = 2024.0", {"0"}},
    };
    {
        localtables::Table t(dir.path(), QStringLiteral("NUMERI"));
        t.create({{QStringLiteral("Codice"), localtables::FieldType::Long, 0, 0}}, 0, 1252, true);
        t.appendAll({{123}, {200}, {999}});
    }
    Database db(dir.path());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Righe(db.query(QString::fromUtf8(c.sql))), c.atteso);
    }
    // An absolute name, and bound values.
    const Answer a =
        db.query(QStringLiteral("SELECT Nome FROM \"%1\" WHERE Codice = ? OR Codice = ? "
                                "ORDER BY 1")
                     .arg(dir.filePath(QStringLiteral("CLIENTI.DB"))),
                 {QStringLiteral("00123"), QStringLiteral("x' OR 1=1 --")});
    EXPECT_EQ(Righe(a), QStringList{QStringLiteral("Società Àlfa")});
}

TEST_F(SqlLocale, FailuresAreReportedInItalian)
{
    Database db(dir.path());
    for (const char* sql : {"SELECT * FROM MANCANTE", "SELECT Nessuno FROM CLIENTI",
                            "SELECT * FROM CLIENTI WHERE"}) {
        SCOPED_TRACE(sql);
        try {
            db.query(QString::fromUtf8(sql));
            ADD_FAILURE() << "no error";
        } catch (const localsql::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Attenzione:"))) << e.what();
        }
    }
}

// One statement a call: after its ";" only what SQLite itself reads as blank may follow
// (blanks, comments, more ";"). Anything else refuses the whole text before any of it runs,
// instead of answering its first statement.
TEST_F(SqlLocale, WhatFollowsTheStatementIsBlankOrTheWholeTextIsRefused)
{
    Database db(dir.path());
    const Caso accettate[] = {
        {"a semicolon", "SELECT 1;", {"1"}},
        {"blanks after it", "SELECT 1 ;  \r\n\t\f", {"1"}},
        {"a comment to the end of the line", "SELECT 1; -- nota", {"1"}},
        {"comments and more semicolons, the last comment left open",
         "SELECT 1 /* a */ ; /* b */ ;;\n; /* aperto",
         {"1"}},
        {"a semicolon in a comment", "SELECT 1 -- ; DELETE FROM FATTURE", {"1"}},
        {"a semicolon in a literal", "SELECT 'a; SELECT 2';", {"a; SELECT 2"}},
    };
    for (const Caso& c : accettate) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Righe(db.query(QString::fromUtf8(c.sql))), c.atteso);
    }
    const QString rifiutate[] = {
        "SELECT 1; SELECT 2",
        "SELECT Numero FROM FATTURE WHERE (Numero > 1); DELETE FROM FATTURE; --",
        "SELECT 1; x",
        "SELECT 1 -- nota\n; SELECT 2",
        "; SELECT 1",
        // A table the second statement names is not looked for.
        "SELECT 1; SELECT * FROM MANCANTE",
        // Neither a vertical tab nor a lone minus is blank to SQLite, nor what follows a NUL.
        "SELECT 1;\v",
        "SELECT 1; -",
        QStringLiteral("SELECT 1;") + QChar(u'\0') + QStringLiteral("SELECT 2"),
        // A statement with effects (it is not run either: below).
        "CREATE TEMP VIEW FATTURE AS SELECT 1 AS Numero; SELECT 2",
    };
    for (const QString& sql : rifiutate) {
        SCOPED_TRACE(sql.toStdString());
        try {
            db.query(sql);
            ADD_FAILURE() << "no error";
        } catch (const localsql::Error& e) {
            EXPECT_EQ(e.message(), localsql::kMessaggioPiuIstruzioni) << e.what();
            EXPECT_FALSE(e.stopped());
        }
    }
    EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT COUNT(*) FROM FATTURE"))),
              QStringList{QStringLiteral("6")});
}

// A query only reads: a text that would change anything (the engine's settings, the schema, a
// file) is refused, and nothing of it acts, neither as the first statement nor after its ";".
// Each text is followed by a statement whose answer (column names, then rows) shows its
// effect.
TEST_F(SqlLocale, ARefusedTextTakesNoEffect)
{
    struct Rifiutata
    {
        const char* testo;
        const QString* messaggio; // null: the general failure
        const char* verifica;
        QStringList atteso;
    };
    const QString* const coda = &localsql::kMessaggioPiuIstruzioni;
    const char* const simile = "SELECT Codice FROM CLIENTI WHERE Nome LIKE 'beta%'";
    const Rifiutata casi[] = {
        {"SELECT 1; PRAGMA case_sensitive_like=1", coda, simile, {"Codice", "00200"}},
        {"PRAGMA case_sensitive_like=1", nullptr, simile, {"Codice", "00200"}},
        {"SELECT 1; /* nota */ PRAGMA full_column_names=1",
         coda,
         "SELECT C.Nome FROM CLIENTI C WHERE C.Codice = '00300'",
         {"Nome", "Gamma spa"}},
        // The first statement to read a table after it.
        {"SELECT 1;\nPRAGMA query_only=1",
         coda,
         "SELECT COUNT(*) AS N FROM \"ARCHIVI\\ALTRI\"",
         {"N", "3"}},
        {"SELECT 1; PRAGMA hard_heap_limit=1000",
         coda,
         "SELECT COUNT(*) AS N FROM FATTURE",
         {"N", "6"}},
        {"SELECT 1; PRAGMA soft_heap_limit=1000",
         coda,
         "SELECT COUNT(*) AS N FROM FATTURE",
         {"N", "6"}},
        // A view that would stand for a table already read.
        {"CREATE TEMP VIEW CLIENTI AS SELECT 'X' AS Codice",
         nullptr,
         "SELECT COUNT(*) AS N FROM CLIENTI",
         {"N", "3"}},
        {"SELECT * FROM pragma_hard_heap_limit(1000)",
         nullptr,
         "SELECT COUNT(*) AS N FROM FATTURE",
         {"N", "6"}},
    };
    const LimitiSqlite prima;
    Database db(dir.path());
    for (const Rifiutata& c : casi) {
        SCOPED_TRACE(c.testo);
        try {
            db.query(QString::fromUtf8(c.testo));
            ADD_FAILURE() << "no error";
        } catch (const localsql::Error& e) {
            if (c.messaggio)
                EXPECT_EQ(e.message(), *c.messaggio) << e.what();
            else
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Attenzione:"))) << e.what();
            EXPECT_FALSE(e.stopped());
        }
        try {
            const Answer a = db.query(QString::fromUtf8(c.verifica));
            QStringList nomi;
            for (const localsql::Column& k : a.columns)
                nomi << k.name;
            EXPECT_EQ(QStringList{nomi.join(QLatin1Char('|'))} + Righe(a), c.atteso);
        } catch (const localsql::Error& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(LimitiSqlite{}, prima);
    }
    // Nor is a file written.
    const QString copia = dir.filePath(QStringLiteral("copia.db"));
    for (const char* sql :
         {"VACUUM INTO '%1'", "ATTACH '%1' AS altro", "SELECT 1; VACUUM INTO '%1'"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db.query(QString::fromUtf8(sql).arg(copia)), localsql::Error);
        EXPECT_FALSE(QFile::exists(copia));
    }
}

// The bound of an answer counts what the answer holds in memory whatever its values: rows of
// numbers as rows of texts or blobs, a few rows of large values by their bytes, numbers that
// become texts in a column mixing them with texts as those texts. The engine's own memory for
// a statement (the values it computes for a row) has the same bound. Past it the statement
// stops with its message, and the next one answers; SQLite's bounds of the process are left
// as they were.
TEST_F(SqlLocale, AnAnswerPastItsBoundStopsWhateverItsValues)
{
    // Ten number fields and two hundred records: joined with itself, 40,000 rows of twenty
    // numbers.
    {
        QVector<localtables::Field> campi;
        for (int k = 0; k < 10; ++k)
            campi << localtables::Field{QStringLiteral("N%1").arg(k),
                                        localtables::FieldType::Number, 0, 0};
        QVector<localtables::Record> righe;
        for (int i = 1; i <= 200; ++i) {
            localtables::Record r;
            for (int k = 0; k < 10; ++k)
                r << QVariant(i + k / 10.0);
            righe << r;
        }
        localtables::Table t(dir.path(), QStringLiteral("MISURE"));
        t.create(campi, 0, 1252, true);
        t.appendAll(righe);
    }
    Database db(dir.path());
    db.setAnswerLimit(1024 * 1024);
    // A thousand rows of twenty columns, each a text in the first two hundred rows and a
    // number of seventeen characters after them.
    QStringList misti;
    for (int k = 0; k < 20; ++k)
        misti << QStringLiteral("CASE WHEN B.N0 = 1 THEN 't' ELSE A.N0 / 7.0 END");
    const QString oltre[] = {
        "SELECT * FROM MISURE A, MISURE B",
        "SELECT A.N0 FROM MISURE A, MISURE B",
        "SELECT printf('%.40c', 't') FROM MISURE A, MISURE B",
        "SELECT zeroblob(40) FROM MISURE A, MISURE B",
        "SELECT printf('%.150000c', 't') FROM MISURE LIMIT 5",
        "SELECT zeroblob(600000) FROM MISURE LIMIT 5",
        QStringLiteral("SELECT ") + misti.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM MISURE A, MISURE B WHERE B.N0 <= 5"),
        "SELECT length(randomblob(600000) || randomblob(600000))",
    };
    // A soft bound the process set, to be found again.
    const qint64 primaDelCaso = sqlite3_soft_heap_limit64(1LL << 30);
    const auto ripristina =
        qScopeGuard([primaDelCaso] { sqlite3_soft_heap_limit64(primaDelCaso); });
    const LimitiSqlite limiti;
    for (const QString& sql : oltre) {
        SCOPED_TRACE(sql.left(100).toStdString());
        try {
            const Answer a = db.query(sql);
            ADD_FAILURE() << "answered " << a.rows.size() << " rows";
        } catch (const localsql::Error& e) {
            EXPECT_EQ(e.message(), localsql::kMessaggioRispostaTroppoGrande) << e.what();
            EXPECT_TRUE(e.stopped());
        }
        EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT COUNT(*) FROM MISURE A, MISURE B"))),
                  QStringList{QStringLiteral("40000")});
        EXPECT_EQ(LimitiSqlite{}, limiti);
    }
    // Below the bound the same join answers whole.
    EXPECT_EQ(
        db.query(QStringLiteral("SELECT * FROM MISURE A, MISURE B WHERE B.N0 <= 3")).rows.size(),
        600);
}

// printf keeps its forms (and its other name, format); a width or a precision past the bound
// of a value is refused at once, saying why, and the next statement runs.
TEST_F(SqlLocale, PrintfKeepsItsFormsWithinTheBoundOfAValue)
{
    Database db(dir.path());
    const Caso casi[] = {
        {"widths, precisions and their stars",
         "SELECT printf('%05d|%.2f|%-4s|%*d|%.*c|%,d', 42, 3.14159, 'ab', 4, 7, 3, 'x', 12345)",
         {"00042|3.14|ab  |   7|xxx|12,345"}},
        {"the other name, a percent sign and a quoted text",
         "SELECT format('%d%% %q', 5, 'l''a')",
         {"5% l''a"}},
        {"no argument, a null format, more arguments than conversions",
         "SELECT printf(), printf(NULL), printf('%s', 'a', 'b')",
         {"||a"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Righe(db.query(QString::fromUtf8(c.sql))), c.atteso);
    }
    for (const char* sql :
         {"SELECT printf('%.*c', 900000000, 'x')", "SELECT printf('%-*d', -900000000, 1)",
          "SELECT printf('%900000000d', 1)", "SELECT format('%.9000000000f', 1.0)"}) {
        SCOPED_TRACE(sql);
        try {
            db.query(QString::fromUtf8(sql));
            ADD_FAILURE() << "no error";
        } catch (const localsql::Error& e) {
            EXPECT_EQ(e.message(), localsql::kMessaggioValoreTroppoGrande) << e.what();
            EXPECT_TRUE(e.stopped());
        }
        EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT printf('%.3c', 'y')"))),
                  QStringList{"yyy"});
    }
}

// The bound of a value lies far above any field of a local table: a memo of a million
// characters is read whole.
TEST_F(SqlLocale, AMemoOfAMillionCharactersIsReadWhole)
{
    using localtables::Field;
    using localtables::FieldType;
    localtables::Table t(dir.path(), QStringLiteral("LUNGHI"));
    t.create({Field{QStringLiteral("Codice"), FieldType::Alpha, 5, 0},
              Field{QStringLiteral("Testo"), FieldType::Memo, 10, 0}},
             1, 1252, true);
    t.appendAll({{QStringLiteral("00001"), QString(1'000'000, QLatin1Char('m'))}});
    t.close();
    Database db(dir.path());
    EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT Codice, length(Testo), Testo = "
                                            "printf('%.*c', 1000000, 'm') FROM LUNGHI"))),
              QStringList{"00001|1000000|1"});
}

TEST_F(SqlLocale, AChangedTableIsReadAgain)
{
    Database db(dir.path());
    EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"))),
              QStringList{QStringLiteral("3")});
    QThread::msleep(20); // a later modification time
    {
        localtables::Table t(dir.path(), QStringLiteral("CLIENTI"));
        t.open(localtables::OpenMode::Exclusive);
        t.append({QStringLiteral("00400"), QStringLiteral("Delta"), QStringLiteral("Bari")});
    }
    EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"))),
              QStringList{QStringLiteral("4")});
    // A table read before the change is still there beside the one read again.
    EXPECT_EQ(Righe(db.query(QStringLiteral(
                  "SELECT COUNT(*) FROM FATTURE F JOIN CLIENTI C ON C.Codice = F.Cliente"))),
              QStringList{QStringLiteral("5")});
}

// UPPER and LOWER change every letter as the program's own texts change, the accented ones
// of the tables' code pages included; other values are made texts, NULL stays NULL.
TEST_F(SqlLocale, UpperAndLowerChangeEveryLetter)
{
    // Each letter of the first 256 alone (a text with ß, µ or ÿ takes another way), then
    // texts with letters beyond them.
    QStringList testi;
    for (char16_t u = 1; u < 0x100; ++u)
        testi << QStringLiteral("a") + QChar(u) + QStringLiteral("Z");
    testi << QStringLiteral("città già Perché") << QStringLiteral("ŒUVRE œuvre ǅ Ωω")
          << QStringLiteral("straße µ ÿ") << QString::fromUtf8("emoji \xF0\x9F\x98\x80 é")
          << QString();
    Database db(dir.path());
    for (const QString& s : testi) {
        SCOPED_TRACE(s.toStdString());
        const Answer a = db.query(QStringLiteral("SELECT UPPER(?), LOWER(?)"), {s, s});
        ASSERT_EQ(a.rows.size(), 1);
        EXPECT_EQ(a.rows[0][0].toString(), s.toUpper());
        EXPECT_EQ(a.rows[0][1].toString(), s.toLower());
    }
    const Answer a = db.query(QStringLiteral("SELECT UPPER(12), LOWER(NULL)"));
    EXPECT_EQ(a.rows[0][0], QVariant(QStringLiteral("12")));
    EXPECT_TRUE(a.rows[0][1].isNull());
}

TEST_F(SqlLocale, AnAnswerIsWrittenBackWithItsTypes)
{
    Database db(dir.path());
    const Answer a = db.query(QStringLiteral(
        "SELECT XX.Numero, XX.Data, XX.Cliente, XX.Importo * 2 AS \"Doppio importo\", "
        "UPPER(C.Nome) FROM FATTURE XX LEFT JOIN CLIENTI C ON C.Codice = XX.Cliente "
        "ORDER BY 1"));
    const QString out = dir.filePath(QStringLiteral("RISPOSTE"));
    localsql::writeTable(a, out, QStringLiteral("R01"));
    const Answer b = localsql::readTable(out, QStringLiteral("R01"));
    ASSERT_EQ(b.columns.size(), 5);
    EXPECT_EQ(b.columns[0].type, localtables::FieldType::Long);
    EXPECT_EQ(b.columns[1].type, localtables::FieldType::Date);
    EXPECT_EQ(b.columns[2].type, localtables::FieldType::Alpha);
    EXPECT_EQ(b.columns[2].size, 5);
    EXPECT_EQ(b.columns[3].name, QStringLiteral("Doppio_importo"));
    EXPECT_EQ(b.columns[3].type, localtables::FieldType::Number);
    ASSERT_EQ(b.rows.size(), 6);
    EXPECT_EQ(b.rows[0][1].toDate(), QDate(2024, 1, 15));
    EXPECT_EQ(b.rows[0][4].toString(), QStringLiteral("SOCIETÀ ÀLFA"));
    EXPECT_TRUE(b.rows[5][4].isNull());
    // The written table is read by a statement like any other.
    EXPECT_EQ(Righe(db.query(QStringLiteral("SELECT SUM(Doppio_importo) FROM \"RISPOSTE\\R01\""))),
              QStringList{QStringLiteral("733.50")});
}

} // namespace
