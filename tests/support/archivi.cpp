#include "support/archivi.h"

#include "host/archivi_demo.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

using namespace host;

namespace test {

BaseFolder::BaseFolder()
{
    hadBase_ = qEnvironmentVariableIsSet("VELMO_BASE");
    oldBase_ = qgetenv("VELMO_BASE");
    qputenv("VELMO_BASE", dir_.path().toUtf8());
}

BaseFolder::~BaseFolder()
{
    if (hadBase_)
        qputenv("VELMO_BASE", oldBase_);
    else
        qunsetenv("VELMO_BASE");
}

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

std::unique_ptr<db::Database> createArchive(const QString& file, const QStringList& schemas)
{
    auto d = std::make_unique<db::Database>();
    d->setName(file);
    d->create(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    for (const QString& s : schemas)
        db::runScript(*d, schemaText(s));
    return d;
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

QString serverFolder()
{
    // The server runs as its own user: its files live in a folder everyone may write.
    const QString f = QStringLiteral("/tmp/velmo-server-tests");
    QDir().mkpath(f);
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther | QFileDevice::ExeOther |
                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                 QFileDevice::ExeGroup);
    return f;
}

bool serverAvailable(QString* why)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    if (s.waitForConnected(3000))
        return true;
    if (why)
        *why = QStringLiteral("Nessun server Firebird su 127.0.0.1:3050: avviarlo con "
                              "scripts/firebird-server (make test lo fa da sé)");
    return false;
}

QString scalar(db::Database& d, const QString& sql)
{
    db::Transaction t(d);
    db::Query q(d, t);
    q.setSql(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace test

namespace test {

std::unique_ptr<db::Database> createUserArchive(const BaseFolder& base)
{
    QDir().mkpath(base.path(QStringLiteral("user")));
    auto d = createArchive(base.path(QStringLiteral("user/user.fdb")), {"utenti.sql"});
    db::runScript(*d, QStringLiteral(
        "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) "
        "VALUES (1, 'MARIO', NULL, 'DEMO', 3);"
        "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) "
        "VALUES (2, 'LUIGI', 'segreta', 'ALTRA', NULL);"
        "INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (5, 0);"));
    return d;
}

} // namespace test
