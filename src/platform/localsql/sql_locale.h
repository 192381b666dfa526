#pragma once

#include "platform/localtables/local_table.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>

// SQL over local tables: a statement that names Paradox and dBase tables (in FROM and JOIN,
// bare or in double quotation marks, absolute or relative to a base folder, with or without
// extension) is run by an in-memory SQLite database that reads the tables it names through the
// local-table layer, where the layer holds their records (nothing is copied into SQLite). The
// tables keep their names as the statement writes them, so "C:\DATI\PAGAMENT.DB"."Codice"
// reads as written.
//
// The dialect the query tool writes is taken as it stands; what SQLite lacks is translated:
//  - EXTRACT(YEAR|MONTH|DAY|HOUR|MINUTE|SECOND FROM x),
//  - CAST(x AS CHARACTER(n)) (and CHAR, VARCHAR),
//  - UPPER and LOWER on every letter of the tables' code pages (SQLite's own change only the
//    unaccented ones),
//  - date literals in the month-first form the statement builder writes ('12/31/2024') and
//    the ISO one, compared with the dates of the tables, which are kept as ISO texts.
// Answers are written back as local tables through the same layer.
namespace localsql {

struct Column
{
    QString name;
    localtables::FieldType type = localtables::FieldType::Alpha;
    int size = 0;
    int decimals = 0;
    bool known = false; // the type came from a table's field, not from the values
};

struct Answer
{
    QVector<Column> columns;
    QVector<localtables::Record> rows;
    int columnIndex(const QString& name) const; // -1 when absent (letter case ignored)
};

// Every failure of a statement: `message()` is the Italian text for the user, `detail()` the
// engine's own words for the log.
class Error : public std::runtime_error
{
public:
    Error(const QString& message, const QString& detail, bool stopped = false);
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }
    // The statement was stopped by one of its bounds or by the user: message() says which.
    bool stopped() const { return m_fermata; }

private:
    QString m_message;
    QString m_detail;
    bool m_fermata = false;
};

class Database
{
public:
    // `baseFolder` completes the relative table names of the statements.
    explicit Database(QString baseFolder = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setBaseFolder(const QString& folder) { m_base = folder; }
    const QString& baseFolder() const { return m_base; }

    // Runs one SELECT; `parameters` are bound to its "?" in order. The tables it names are
    // (re)read when they changed on disk since they were last read. Throws Error.
    // One statement only: past its ";" nothing but blanks, comments and more ";" may follow, as
    // SQLite reads them; anything else refuses the whole text (kMessaggioPiuIstruzioni) before
    // any of it runs. The statement may only read: one that would change anything (a PRAGMA,
    // a table, the schema, ATTACH, a transaction) is refused before it acts.
    // Every statement ends, whatever its work: it runs on a thread of its own, ended before the
    // call returns, while the calling thread watches it. It is stopped past `workLimit()` steps
    // of the engine (kMessaggioTroppoLavoro) and past `timeLimit()` milliseconds
    // (kMessaggioTempoScaduto); a value longer than kMisuraMassimaValore bytes, or an answer
    // past `answerLimit()` bytes of memory, stops it too (kMessaggioValoreTroppoGrande,
    // kMessaggioRispostaTroppoGrande); `interrupt()`, or the interruption answering true, stops
    // it with kMessaggioInterrotta. A stopped statement gives no answer; the next one runs as
    // usual.
    Answer query(const QString& sql, const QVariantList& parameters = {});

    // Steps of the engine one statement may take (about a few seconds of work).
    static constexpr qint64 kPassiMassimi = 200'000'000;
    void setWorkLimit(qint64 steps) { m_limite = steps; }
    qint64 workLimit() const { return m_limite; }
    // Time one statement may take, whatever its steps (a few heavy function calls take few).
    static constexpr int kMillisecondiMassimi = 30'000;
    void setTimeLimit(int milliseconds) { m_tempo = milliseconds; }
    int timeLimit() const { return m_tempo; }
    // Bytes of one value (a text or a blob a statement reads or makes): far above any field of
    // a local table, low enough that no single function call works for long.
    static constexpr int kMisuraMassimaValore = 8 * 1024 * 1024;
    // Bytes of memory one answer may hold: every cell counts, a number as the value that holds
    // it (or as its text, in a column that mixes numbers and texts), a text or a blob with its
    // characters or bytes besides, and every row its record. The engine's own memory may grow
    // by as much while the statement runs.
    static constexpr qint64 kMisuraMassimaRisposta = 256LL * 1024 * 1024;
    // Another bound (a smaller one in the tests); the message names the usual one.
    void setAnswerLimit(qint64 bytes) { m_risposta = bytes; }
    qint64 answerLimit() const { return m_risposta; }
    // Asked every few hundredths of a second while a statement runs, on the thread that called
    // query() (a window lets its events through there, so it keeps painting, and answers
    // whether the user asked to stop); none: never asked.
    void setInterruption(std::function<bool()> stop) { m_interruzione = std::move(stop); }
    // Stops the statement running now (from any thread; nothing when none runs): it ends
    // with kMessaggioInterrotta.
    void interrupt();
    // Whether a statement is at work now (from any thread: a stopped one until it has let go).
    bool running() const;

    // The statement as SQLite runs it, and the tables it names as written (tests, the log).
    static QString translate(const QString& sql);
    static QStringList tablesNamed(const QString& sql);
    // The table file a name of a statement stands for.
    QString tablePath(const QString& nameInStatement) const;

    struct Impl;

private:
    void load(const QString& nameInStatement);

    QString m_base;
    qint64 m_limite = kPassiMassimi;
    int m_tempo = kMillisecondiMassimi;
    qint64 m_risposta = kMisuraMassimaRisposta;
    std::function<bool()> m_interruzione;
    std::unique_ptr<Impl> m_impl;
};

inline const QString kMessaggioTroppoLavoro = QStringLiteral(
    "Attenzione: la query richiede troppo lavoro ed è stata interrotta. Restringere le "
    "condizioni o i collegamenti e riprovare.");
inline const QString kMessaggioTempoScaduto = QStringLiteral(
    "Attenzione: la query ha superato il tempo massimo concesso ed è stata interrotta. "
    "Restringere le condizioni o i collegamenti e riprovare.");
inline const QString kMessaggioValoreTroppoGrande =
    QStringLiteral("Attenzione: la query calcola un valore più grande di %1 MB ed è stata "
                   "interrotta. Correggere le condizioni o le formule e riprovare.")
        .arg(Database::kMisuraMassimaValore / (1024 * 1024));
inline const QString kMessaggioRispostaTroppoGrande =
    QStringLiteral("Attenzione: la risposta della query supera %1 MB ed è stata interrotta. "
                   "Restringere le condizioni o i collegamenti e riprovare.")
        .arg(Database::kMisuraMassimaRisposta / (1024 * 1024));
inline const QString kMessaggioPiuIstruzioni = QStringLiteral(
    "Attenzione: dopo il punto e virgola la query continua con altro testo; si esegue una sola "
    "istruzione e questa non è stata eseguita. Togliere il testo che segue e riprovare.");
inline const QString kMessaggioInterrotta =
    QStringLiteral("Query interrotta dall'utente: nessuna risposta.");

// Writes `answer` as the local table `name` in `folder` (made when missing), replacing a table
// of that name. Column names are made valid field names (letters, digits and "_", at most
// 25 characters, each once). `keyFields` first columns become the primary key. Throws
// localtables::Error.
void writeTable(const Answer& answer, const QString& folder, const QString& name,
                int keyFields = 0);

// Reads a whole local table as an answer.
Answer readTable(const QString& folder, const QString& name);

} // namespace localsql
