#pragma once

#include "platform/db/db.h"
#include "support/ambiente.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

// A fresh temporary folder for one test, removed afterwards. VELMO_BASE points at it for
// the test's duration, so the code under test finds its `user` folder and settings there.
class BaseFolder
{
public:
    BaseFolder();
    QString path(const QString& name = {}) const; // absolute, '/'-separated
    QString folder() const { return path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
    VariabileAmbiente base_;
};

// A database at `file` holding the given schema resources (names of files in schema/, e.g.
// "principale.sql"), attached (embedded). It is a copy of an archive made from those schemas
// once for every test process of the build (with forced writes off, as a test needs no crash
// safety) and kept under the build folder: a copy costs a fraction of running the schema.
std::unique_ptr<db::Database> createArchive(const QString& file, const QStringList& schemas = {});
// A company's main archive with every module's tables (and, when asked, the demo data).
std::unique_ptr<db::Database> createMainArchive(const QString& file, bool demo = false);
// Attaches an existing archive: a second operator is a second attachment.
std::unique_ptr<db::Database> attachArchive(const QString& file);

// Text of a schema resource.
QString schemaText(const QString& name);

// Server road: "localhost:" + a file in a folder the server may write. The local server is
// started when nothing answers on 127.0.0.1:3050, as `make test` starts it
// (scripts/firebird-server); `why` says what is missing when it still does not answer. No test
// stops or restarts the server: other programs may be using it.
QString serverFolder();
bool serverAvailable(QString* why);
// The same on `port`, started by `startScript`: the start is tried only when nothing answers.
bool serverAvailableOn(quint16 port, const QString& startScript, QString* why);

// Runs one SELECT and answers the first field of the first row as text (empty when no row).
QString scalar(db::Database& db, const QString& sql);
// The archive's own tables (no system table, no view, no temporary one), by name.
QStringList tabelleDellArchivio(db::Database& db, db::Transaction& t);
// The rows of every table of the archive but those of `escluse`, as sorted text: equal before
// and after means nothing else was written.
QString righeDellArchivio(db::Database& db, const QStringList& escluse = {});
// How many rows each of `tabelle` holds, each named as a failure shows it: "G_ESEGUITO 14,
// G_RATE 5".
QString righePerTabella(db::Database& db, const QStringList& tabelle);

// Another operator's moment, watched from a thread of the test's own: `archivio` is read from
// an attachment of the watcher's own, `select` (one value) in a fresh transaction every few
// milliseconds, until it answers neither empty nor "0"; answers whether it did within `ms`.
bool attendiValore(const QString& archivio, const QString& select, int ms = 60000);
// A statement of another attachment whose text holds `testo` is running on `archivio`: one
// that waits for a row another transaction holds is running until the row is freed.
bool attendiIstruzioneInCorso(const QString& archivio, const QString& testo, int ms = 60000);

// Another program attached to `archivio` (isql-fb), as a user's other program holds it: started
// with `istruzioni`, it holds the archive (and what they took) once it has answered them. Its
// input is closed, and its end awaited with a limit, by Termina or when the object goes.
class AltroProgramma
{
public:
    explicit AltroProgramma(const QString& archivio, const QByteArray& istruzioni = {});
    ~AltroProgramma();
    AltroProgramma(const AltroProgramma&) = delete;
    AltroProgramma& operator=(const AltroProgramma&) = delete;

    // Whether isql-fb could be started.
    bool avviato() const { return avviato_; }
    // Whether it answered within half a minute: it holds the archive.
    bool tiene() const { return tiene_; }
    // What it wrote, for a failing check.
    std::string uscita() const { return uscita_.toStdString(); }
    // `istruzioni`, then the end of its input: whether it ended within half a minute.
    bool Termina(const QByteArray& istruzioni = {});

private:
    QProcess processo_;
    QByteArray uscita_;
    bool avviato_ = false;
    bool tiene_ = false;
};

// The tests' own writes beside a window under test, which may hold the row they write (a save
// guard that failed leaves its lock behind): each waits at most kAttesaRiga seconds for a row
// another transaction holds, then throws, naming what it writes, so the test fails at once
// with the row named instead of hanging until the test program's time-out.
constexpr int kAttesaRiga = 5;
// `passi` in a write transaction of its own, committed at the end; `riga` names what it writes.
void scriviEntro(db::Database& db, const QString& riga,
                 const std::function<void(db::Transaction&)>& passi);
// A script as db::runScript runs it (statements split on ";", a commit after each DDL
// statement), each statement under the same limit and named by its own text.
void eseguiScript(db::Database& db, const QString& script);

} // namespace test

namespace test {

// The user archive <base>/user/user.fdb with the users table filled: user 1 "MARIO" (no
// password, company "DEMO"), user 2 "LUIGI" (password "segreta", company "ALTRA").
std::unique_ptr<db::Database> createUserArchive(const BaseFolder& base);

} // namespace test
