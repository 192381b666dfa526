#include "support/archivi.h"

#include "host/archivi_demo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

using namespace host;

namespace test {

BaseFolder::BaseFolder() : base_("VELMO_BASE", dir_.path().toUtf8()) {}

QString BaseFolder::path(const QString& name) const
{
    return name.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + name;
}

QString schemaText(const QString& name)
{
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("schema mancante: ") + name);
    return QString::fromUtf8(f.readAll());
}

namespace {

// Bumped whenever the way a template is made changes (page size, character set, ...), so that
// templates made the old way are not taken for current ones.
constexpr char kTemplateFormat[] = "1";

const QString kUser = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("masterkey");

// The folder where archives made from a schema are kept for every test process of the build.
QString templateFolder()
{
    const QString f = QStringLiteral(VELMO_TEST_ARCHIVES);
    QDir().mkpath(f);
    return f;
}

// The template of an archive with these schemas and this data script: made once by whichever
// test process needs it first (the others wait on the lock), named by a hash of everything
// that goes into it, so that a changed schema makes a new one.
QString archiveTemplate(const QStringList& schemas, const QString& data)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(kTemplateFormat));
    QStringList texts;
    for (const QString& s : schemas) {
        texts << schemaText(s);
        hash.addData(QByteArray('\0' + s.toUtf8() + '\0' + texts.last().toUtf8()));
    }
    hash.addData(QByteArray('\0' + data.toUtf8()));
    const QString file =
        templateFolder() + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) + ".fdb";
    if (QFileInfo::exists(file))
        return file;

    // Only a dead process's lock is stale: making a template may take long on a busy machine.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw db::Error(QStringLiteral("modello di archivio bloccato: ") + file);
    if (QFileInfo::exists(file))
        return file;
    // Made under another name and renamed when complete: a template is whole or absent.
    const QString part = file + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    {
        db::Database d;
        d.setName(part);
        d.create(kUser, kPassword, 4096, db::Writes::Buffered);
        try {
            for (const QString& t : texts)
                db::runScript(d, t);
            if (!data.isEmpty())
                db::runScript(d, data);
        } catch (...) {
            d.drop();
            throw;
        }
    }
    if (!QFile::rename(part, file))
        throw db::Error(QStringLiteral("modello di archivio non salvato: ") + file);
    return file;
}

// A copy of the template in `file`, attached.
std::unique_ptr<db::Database> copyOf(const QString& templateFile, const QString& file)
{
    if (!QFile::copy(templateFile, file))
        throw db::Error(QStringLiteral("archivio non copiato: ") + file);
    return attachArchive(file);
}

} // namespace

std::unique_ptr<db::Database> createArchive(const QString& file, const QStringList& schemas)
{
    return copyOf(archiveTemplate(schemas, {}), file);
}

std::unique_ptr<db::Database> createMainArchive(const QString& file, bool demo)
{
    QStringList schemi = SchemiArchivio(QStringLiteral("principale"));
    if (demo)
        schemi += SchemiArchivio(QStringLiteral("demo"));
    return createArchive(file, schemi);
}

std::unique_ptr<db::Database> attachArchive(const QString& file)
{
    auto d = std::make_unique<db::Database>();
    d->setName(file);
    d->attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    return d;
}

bool attendiValore(const QString& archivio, const QString& select, int ms)
{
    // Often called on a thread of the test's own: an archive that fails is a wait not seen.
    try {
        auto osservatore = attachArchive(archivio);
        QElapsedTimer attesa;
        attesa.start();
        for (;;) {
            const QString v = scalar(*osservatore, select);
            if (!v.isEmpty() && v != QLatin1String("0"))
                return true;
            if (attesa.elapsed() >= ms)
                return false;
            QThread::msleep(10);
        }
    } catch (const db::Error& e) {
        ADD_FAILURE() << "watching " << archivio.toStdString() << ": " << e.text().toStdString();
        return false;
    }
}

bool attendiIstruzioneInCorso(const QString& archivio, const QString& testo, int ms)
{
    return attendiValore(archivio,
                         QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                        "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                        "MON$SQL_TEXT CONTAINING '%1'")
                             .arg(testo),
                         ms);
}

AltroProgramma::AltroProgramma(const QString& archivio, const QByteArray& istruzioni)
{
    processo_.setProcessChannelMode(QProcess::MergedChannels);
    processo_.start(QStringLiteral("isql-fb"),
                    {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                     QStringLiteral("-password"), QStringLiteral("masterkey"), archivio});
    avviato_ = processo_.waitForStarted(10000);
    if (!avviato_) {
        uscita_ = processo_.errorString().toUtf8();
        return;
    }
    processo_.write(istruzioni + "SELECT 'VELMO_' || 'TIENE' FROM RDB$DATABASE;\n");
    while (!uscita_.contains("VELMO_TIENE") && processo_.waitForReadyRead(30000))
        uscita_ += processo_.readAll();
    tiene_ = uscita_.contains("VELMO_TIENE");
}

AltroProgramma::~AltroProgramma()
{
    if (processo_.state() != QProcess::NotRunning && !Termina())
        processo_.kill();
    processo_.waitForFinished(10000);
}

bool AltroProgramma::Termina(const QByteArray& istruzioni)
{
    if (processo_.state() == QProcess::NotRunning)
        return avviato_;
    if (!istruzioni.isEmpty())
        processo_.write(istruzioni);
    processo_.closeWriteChannel();
    return processo_.waitForFinished(30000);
}

QString serverFolder()
{
    // The server runs as its own user: its files live in a folder everyone may write.
    const QString f = QStringLiteral("/tmp/velmo-server-tests");
    QDir().mkpath(f);
    QFile::setPermissions(
        f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
               QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
               QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    return f;
}

namespace {

bool answers(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    return s.waitForConnected(3000);
}

} // namespace

bool serverAvailableOn(quint16 port, const QString& startScript, QString* why)
{
    if (answers(port))
        return true;
    // Started as `make test` starts it; the script waits until the server accepts
    // connections, and asks for no password (its input is no terminal).
    QProcess start;
    start.setStandardInputFile(QProcess::nullDevice());
    start.start(startScript, {});
    const bool ended = start.waitForFinished(120000);
    if (!ended)
        start.kill(); // the script, which this test started; never the server
    const QString said = QString::fromUtf8(start.readAllStandardError()).trimmed();
    if (answers(port))
        return true;
    if (why)
        *why = QStringLiteral("Nessun server Firebird su 127.0.0.1:%1, e %2 non l'ha avviato%3")
                   .arg(port)
                   .arg(startScript, said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    return false;
}

bool serverAvailable(QString* why)
{
    return serverAvailableOn(3050, QStringLiteral(VELMO_AVVIA_SERVER), why);
}

void scriviEntro(db::Database& d, const QString& riga,
                 const std::function<void(db::Transaction&)>& passi)
{
    db::Transaction t(d, db::TransactionOptions::waitAtMost(kAttesaRiga));
    try {
        t.start();
        passi(t);
        t.commit();
    } catch (const db::Error& e) {
        // 335544510: the wait ran out (lock time-out on wait transaction).
        if (!e.isLockConflict() && !e.hasCode(335544510))
            throw;
        throw std::runtime_error(
            QStringLiteral("still held by another transaction after %1 s: %2 (%3)")
                .arg(kAttesaRiga)
                .arg(riga, QString::fromUtf8(e.what()))
                .toStdString());
    }
}

void eseguiScript(db::Database& d, const QString& script)
{
    for (const QString& istruzione : db::splitScript(script))
        scriviEntro(d, istruzione, [&](db::Transaction& t) {
            db::Query q(d, t);
            q.setParamCheck(false);
            q.setSql(istruzione);
            q.execute();
        });
}

QString scalar(db::Database& d, const QString& sql)
{
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    q.setSql(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString righePerTabella(db::Database& d, const QStringList& tabelle)
{
    QStringList conti;
    for (const QString& tabella : tabelle)
        conti << tabella + QLatin1Char(' ') +
                     scalar(d, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tabella));
    return conti.join(QStringLiteral(", "));
}

QStringList tabelleDellArchivio(db::Database& d, db::Transaction& t)
{
    QStringList nomi;
    db::Query q(d, t);
    q.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                            "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL AND "
                            "COALESCE(RDB$RELATION_TYPE, 0) = 0 ORDER BY 1"));
    for (q.open(); !q.eof(); q.next())
        nomi << q.field(0).asString();
    return nomi;
}

QString righeDellArchivio(db::Database& d, const QStringList& escluse)
{
    QStringList righe;
    db::Transaction t(d, db::TransactionOptions::readOnlySnapshot());
    for (const QString& tabella : tabelleDellArchivio(d, t)) {
        if (escluse.contains(tabella))
            continue;
        db::Query q(d, t);
        q.setSql(QStringLiteral("SELECT * FROM \"%1\"").arg(tabella));
        for (q.open(); !q.eof(); q.next()) {
            QStringList campi;
            for (int i = 0; i < q.fieldCount(); ++i)
                campi << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
            righe << tabella + QLatin1Char(':') + campi.join(QLatin1Char('|'));
        }
        q.close();
    }
    t.commit();
    righe.sort();
    return righe.join(QLatin1Char('\n'));
}

} // namespace test

namespace test {

std::unique_ptr<db::Database> createUserArchive(const BaseFolder& base)
{
    QDir().mkpath(base.path(QStringLiteral("user")));
    const QString data = QStringLiteral(
        "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) "
        "VALUES (1, 'MARIO', NULL, 'DEMO', 3);"
        "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) "
        "VALUES (2, 'LUIGI', 'segreta', 'ALTRA', NULL);"
        "INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (5, 0);");
    return copyOf(archiveTemplate({QStringLiteral("utenti.sql")}, data),
                  base.path(QStringLiteral("user/user.fdb")));
}

} // namespace test
