#include "core/context/connessione_archivio.h"

#include "platform/ini/ini_file.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/installa.h"
#include "support/nomi_casi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace core;

namespace {

// Records every attempt of the connect routine in order; opens only the names it is told to,
// without a database behind them.
class ConnettoreTentativi : public TConnettoreArchivi
{
public:
    QStringList aperti, creati, riusciti;
    QStringList tentativi; // "apri <name>" and "crea <name>", in order
    // A name it is not told is a missing database.
    TEsitoApertura Apri(db::Database&, const QString& nome, const QString& utente,
                        const QString& password) override
    {
        EXPECT_FALSE(utente.isEmpty());
        EXPECT_FALSE(password.isEmpty());
        aperti << nome;
        tentativi << "apri " + nome;
        return riusciti.contains(nome) ? TEsitoApertura::Aperto : TEsitoApertura::Mancante;
    }
    bool Crea(db::Database&, const QString& nome, const QString&, const QString&) override
    {
        creati << nome;
        tentativi << "crea " + nome;
        return false;
    }
};

const QString kCondivisioneConNome =
    "Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - archivi - e "
    "non con la lettera che lo identifica. Si consiglia di correggere la condivisione oppure di "
    "correggere manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database";
const QString kPercorsoImpossibile =
    "Errore: nonostante le configurazioni, il particolare percorso di rete sta rendendo "
    "impossibile l'attivazione del database";
const QString kNonRiuscita = "Apertura / creazione del database non riuscita!";
const QString kNonTrovato = "Non trovato dati.ini";

struct CasoConnessione
{
    const char* titolo;
    const char* cartella; // empty: the test's own folder "gest/"
    const char* fileIni;  // where the test's folder or share is, written out by hand
    std::vector<std::pair<const char*, const char*>> datiIni;
    QStringList riusciti;   // names that open
    const char* serverDato; // the server the user gives when asked; nullptr cancels
    // Every attempt and every message, in order; "{c}" is the test's folder "gest/".
    QStringList tentativi;
    QStringList messaggi;
};

void PrintTo(const CasoConnessione& c, std::ostream* os)
{
    *os << c.titolo;
}

class ConnettiArchivioTest : public ::testing::TestWithParam<CasoConnessione>
{
};

TEST_P(ConnettiArchivioTest, TriesTheNamesOfItsConfigurationInOrder)
{
    const CasoConnessione& c = GetParam();
    test::BaseFolder base;
    // Network shares are looked for where they are mounted: here, inside the test's folder.
    const test::VariabileAmbiente rete("VELMO_RETE", base.path("rete").toUtf8());
    const QString locale = base.folder() + QStringLiteral("gest/");
    const QString cartella = *c.cartella ? QString::fromUtf8(c.cartella) : locale;
    const QString fileIni = base.path(QString::fromUtf8(c.fileIni));
    QDir().mkpath(QFileInfo(fileIni).path());
    if (!c.datiIni.empty()) {
        ini::IniFile ini(fileIni);
        for (const auto& [k, v] : c.datiIni)
            ini.writeString("CONFIG", k, v);
    }
    auto espandi = [&](QStringList l) {
        l.replaceInStrings("{c}", locale);
        return l;
    };
    ui::ScopedPrompts prompts;
    ConnettoreTentativi reg;
    reg.riusciti = espandi(c.riusciti);
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata risposta([&c](QObject*, QString& s, QString&) {
        s = QString::fromUtf8(c.serverDato);
        return c.serverDato != nullptr;
    });
    db::Database d;
    const bool esito = ConnettiArchivio(d, cartella, {}, {}, {}, nullptr);

    EXPECT_EQ(reg.tentativi, espandi(c.tentativi));
    EXPECT_EQ(prompts->texts(), c.messaggi);
    EXPECT_EQ(esito, !c.riusciti.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ConnettiArchivioTest,
    ::testing::Values(
        CasoConnessione{"alias aperto",
                        "",
                        "gest/dati.ini",
                        {{"Nome Server", "srv"}, {"Alias", "arch"}, {"PercorsoDatabase", "P"}},
                        {"srv:arch"},
                        nullptr,
                        {"apri srv:arch"},
                        {}},
        // An alias that fails gives way to the database path, which is the last word.
        CasoConnessione{
            "alias e percorso sul server",
            "",
            "gest/dati.ini",
            {{"Nome Server", "srv"}, {"Alias", "arch"}, {"PercorsoDatabase", "DATI\\ARC"}},
            {},
            "altro",
            {"apri srv:arch", "crea srv:arch", "apri \\\\srv\\DATI\\ARC\\archivio.fdb",
             "crea \\\\srv\\DATI\\ARC\\archivio.fdb"},
            {}},
        CasoConnessione{"alias poi la cartella poi il server",
                        "",
                        "gest/dati.ini",
                        {{"Nome Server", "srv"}, {"Alias", "arch"}},
                        {"srv:{c}archivio.fdb"},
                        nullptr,
                        {"apri srv:arch", "crea srv:arch", "apri {c}archivio.fdb",
                         "crea {c}archivio.fdb", "apri srv:{c}archivio.fdb"},
                        {}},
        CasoConnessione{"percorso sul server aperto",
                        "",
                        "gest/dati.ini",
                        {{"Nome Server", "srv"}, {"PercorsoDatabase", "DATI\\ARC"}},
                        {"\\\\srv\\DATI\\ARC\\archivio.fdb"},
                        nullptr,
                        {"apri \\\\srv\\DATI\\ARC\\archivio.fdb"},
                        {}},
        // Without a server in dati.ini the user is asked for one.
        CasoConnessione{
            "server chiesto",
            "",
            "gest/dati.ini",
            {},
            {"srv:{c}archivio.fdb"},
            "srv",
            {"apri {c}archivio.fdb", "crea {c}archivio.fdb", "apri srv:{c}archivio.fdb"},
            {kNonTrovato}},
        CasoConnessione{"disco condiviso con la lettera",
                        "\\\\srv\\D\\gest\\",
                        "rete/srv/D/gest/dati.ini",
                        {},
                        {},
                        nullptr,
                        {"apri srv:D:\\gest\\archivio.fdb", "crea srv:D:\\gest\\archivio.fdb"},
                        {kNonTrovato, kNonRiuscita}},
        // A "Dati.ini" written on Windows is read all the same.
        CasoConnessione{"alias in Dati.ini",
                        "",
                        "gest/Dati.ini",
                        {{"Nome Server", "srv"}, {"Alias", "arch"}},
                        {"srv:arch"},
                        nullptr,
                        {"apri srv:arch"},
                        {}},
        CasoConnessione{"condivisione con nome e percorso nel server",
                        "\\\\srv\\archivi\\gest\\",
                        "rete/srv/archivi/gest/DATI.INI",
                        {{"Percorso Nel Server", "C:\\archivi\\gest\\"}},
                        {},
                        "srv",
                        {"apri srv:C:\\archivi\\gest\\archivio.fdb",
                         "crea srv:C:\\archivi\\gest\\archivio.fdb"},
                        {kPercorsoImpossibile}},
        CasoConnessione{"condivisione con nome senza percorso",
                        "\\\\srv\\archivi\\gest\\",
                        "rete/srv/archivi/gest/dati.ini",
                        {},
                        {},
                        "srv",
                        {},
                        {kCondivisioneConNome}}),
    test::PerTitolo());

TEST(ConnettiArchivio, ServerPathStopsAfterItsOnlyAttempt)
{
    test::BaseFolder base;
    const QString cartella = base.folder();
    ini::IniFile(PercorsoDatiIni(cartella)).writeString("CONFIG", "Nome Server", "srv");
    ini::IniFile(PercorsoDatiIni(cartella)).writeString("CONFIG", "PercorsoDatabase", "DATI\\ARC");
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    db::Database d;
    EXPECT_FALSE(ConnettiArchivio(d, cartella, "x.fdb", {}, {}, nullptr));
    EXPECT_EQ(reg.aperti, QStringList{"\\\\srv\\DATI\\ARC\\x.fdb"});
    EXPECT_EQ(reg.creati, QStringList{"\\\\srv\\DATI\\ARC\\x.fdb"});
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST(ConnettiArchivio, AsksTheServerAndKeepsTheAnswersInDatiIni)
{
    test::BaseFolder base;
    const QString prima = QDir::currentPath();
    QDir::setCurrent(base.path());
    QDir().mkpath("C:/gest");
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata risposta([](QObject*, QString& s, QString& d) {
        s = "srv";
        d = "E";
        return true;
    });
    db::Database d;
    ConnettiArchivio(d, "C:\\gest\\", {}, {}, {}, nullptr);

    EXPECT_EQ(reg.aperti, (QStringList{"C:\\gest\\archivio.fdb", "srv:E:\\gest\\archivio.fdb"}));
    EXPECT_EQ(prompts->texts(), QStringList{"Non trovato dati.ini"});
    ini::IniFile ini(base.path("C:/gest/dati.ini"));
    EXPECT_EQ(ini.readString("CONFIG", "Nome Server"), "srv");
    EXPECT_EQ(ini.readString("CONFIG", "Lettera Disco Server"), "E");
    QDir::setCurrent(prima);
}

TEST(ConnettiArchivio, NoServerGivenEndsWithItsMessage)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    test::ConnettoreRegistra reg;
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata nessuno;
    db::Database d;
    EXPECT_FALSE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_EQ(prompts->texts(), (QStringList{"Non trovato dati.ini",
                                             "Apertura / creazione del database non riuscita!"}));
}

TEST(ConnettiArchivio, CreatesAMissingDatabase)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    db::Database d;
    ASSERT_TRUE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_TRUE(QFile::exists(base.path("archivio.fdb")));
    EXPECT_EQ(prompts->texts(), QStringList{"Effettuata creazione data base"});
    EXPECT_EQ(test::scalar(d, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "4096");
    EXPECT_EQ(test::scalar(d, "SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");

    // The second time it opens what is there.
    d.detach();
    prompts->clear();
    ASSERT_TRUE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
    EXPECT_TRUE(prompts->shown.isEmpty());
}

// A Windows network name in dati.ini is looked for where such shares are mounted here; where
// nothing is mounted nothing is created, least of all a file named after the Windows name in
// the current folder.
TEST(ConnettiArchivio, NetworkNamesAreMappedAndNeverCreatedAsFileNames)
{
    test::BaseFolder base;
    const QString prima = QDir::currentPath();
    QDir::setCurrent(base.path());
    test::VariabileAmbiente rete("VELMO_RETE", base.path("rete").toUtf8());
    QDir().mkpath(base.path("gest"));
    ini::IniFile ini(PercorsoDatiIni(base.path("gest")));
    ini.writeString("CONFIG", "Nome Server", "srv");
    ini.writeString("CONFIG", "PercorsoDatabase", "DATI\\ARC");
    ui::ScopedPrompts prompts;

    db::Database d;
    EXPECT_FALSE(ConnettiArchivio(d, base.folder() + "gest/", {}, {}, {}, nullptr));
    EXPECT_FALSE(d.connected());
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Files), QStringList{});
    EXPECT_FALSE(QFile::exists(base.path("rete/srv/DATI/ARC/archivio.fdb")));

    // Once the share is mounted, its archive is the one reached.
    QDir().mkpath(base.path("rete/srv/DATI/ARC"));
    test::createArchive(base.path("rete/srv/DATI/ARC/archivio.fdb"))->detach();
    prompts->clear();
    EXPECT_TRUE(ConnettiArchivio(d, base.folder() + "gest/", {}, {}, {}, nullptr));
    EXPECT_EQ(d.name(), base.path("rete/srv/DATI/ARC/archivio.fdb"));
    EXPECT_TRUE(prompts->shown.isEmpty());
    d.detach();
    QDir::setCurrent(prima);
}

// The embedded engine gives a database file to one program at a time: a second program is
// told plainly that the archive is in use and by which program, is asked no server and
// creates nothing.
TEST(ConnettiArchivio, AnArchiveHeldByAnotherProgramIsReportedAsInUse)
{
    test::BaseFolder base;
    test::createArchive(base.path("archivio.fdb"))->detach();
    test::AltroProgramma altro(base.path("archivio.fdb"));
    if (!altro.avviato())
        GTEST_SKIP() << "isql-fb is not installed";

    ui::ScopedPrompts prompts;
    bool chiesto = false;
    db::Database d;
    bool esito = false;
    {
        test::RichiestaServerInstallata risposta([&](QObject*, QString&, QString&) {
            chiesto = true;
            return false;
        });
        esito = ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr);
    }
    altro.Termina();

    EXPECT_FALSE(esito);
    EXPECT_FALSE(chiesto);
    const QStringList testi = prompts->texts();
    ASSERT_EQ(testi.size(), 1) << testi.join('|').toStdString();
    EXPECT_TRUE(testi.first().startsWith("Attenzione: l'archivio " + base.path("archivio.fdb") +
                                         " è in uso da parte di un altro programma (isql-fb)."))
        << testi.first().toStdString();
}

// An alias of the test's own in the server's list of databases, for the test's duration: the
// list is given back byte for byte afterwards, whatever happens. Test programs of other builds
// on this machine may want the list at the same time: each holds a lock on it while its alias
// is there. The server reads the list again when it changes.
class AliasDelServer
{
public:
    AliasDelServer(const QString& alias, const QString& file)
    {
        guardia_ = ::open("/tmp/velmo-databases-conf.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (guardia_ < 0 || ::flock(guardia_, LOCK_EX) != 0)
            return;
        QFile f(percorso());
        if (!f.open(QIODevice::ReadWrite))
            return;
        prima_ = f.readAll();
        QByteArray riga = "\n" + alias.toUtf8() + " = " + file.toUtf8() + "\n";
        valido_ = f.write(riga) == riga.size();
    }
    ~AliasDelServer()
    {
        ripristina();
        if (guardia_ >= 0)
            ::close(guardia_); // the lock goes with it
    }
    // Gives the list back as it was; true when it now reads exactly so.
    bool ripristina()
    {
        if (prima_.isNull())
            return false;
        QFile f(percorso());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(prima_);
        f.close();
        return f.open(QIODevice::ReadOnly) && f.readAll() == prima_;
    }
    AliasDelServer(const AliasDelServer&) = delete;
    AliasDelServer& operator=(const AliasDelServer&) = delete;
    bool valido() const { return valido_; }
    static QString percorso() { return QStringLiteral("/etc/firebird/3.0/databases.conf"); }

private:
    int guardia_ = -1;
    QByteArray prima_;
    bool valido_ = false;
};

// The first road of the connect routine: a server and an alias it knows. The archive is there
// already and is reached, not created.
TEST(ConnettiArchivio, ReachesAnArchiveThroughTheServerByAlias)
{
    QString why;
    ASSERT_TRUE(test::serverAvailable(&why)) << why.toStdString();
    test::BaseFolder base;
    const qint64 pid = QCoreApplication::applicationPid();
    const QString file = test::serverFolder() + QStringLiteral("/alias_%1.fdb").arg(pid);
    const QString alias = QStringLiteral("velmo_prova_%1").arg(pid);
    QFile::remove(file);
    {
        db::Database s;
        s.setName("localhost:" + file);
        s.create(UtenteAmministratore(), PasswordAmministratore());
        s.executeImmediate("CREATE TABLE RAGGIUNTO (A INTEGER)");
        s.detach();
    }
    {
        AliasDelServer guardia(alias, file);
        if (!guardia.valido())
            GTEST_SKIP() << "the server's list of databases cannot be written here";
        ini::IniFile ini(PercorsoDatiIni(base.folder()));
        ini.writeString("CONFIG", "Nome Server", "localhost");
        ini.writeString("CONFIG", "Alias", alias);
        ui::ScopedPrompts prompts;
        db::Database d;
        EXPECT_TRUE(ConnettiArchivio(d, base.folder(), {}, {}, {}, nullptr));
        EXPECT_EQ(d.name(), "localhost:" + alias);
        EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
        if (d.connected()) {
            EXPECT_EQ(test::scalar(d, "SELECT COUNT(*) FROM RDB$RELATIONS "
                                      "WHERE RDB$RELATION_NAME = 'RAGGIUNTO'"),
                      "1");
            d.drop();
        }
        // The machine's list is as it was.
        EXPECT_TRUE(guardia.ripristina());
    }
}

// The login used when a connection names none: the environment first, then the base folder's
// dati.ini (whatever the case of its name), then the installation's default.
TEST(ConnettiArchivio, TheAdministratorLoginComesFromEnvironmentThenDatiIniThenDefault)
{
    test::BaseFolder base;
    // Restored as found when the test ends: the suite's archives are made with the login of
    // this machine.
    const test::VariabileAmbiente senzaUtente("VELMO_FB_USER", std::nullopt);
    const test::VariabileAmbiente senzaPassword("VELMO_FB_PASSWORD", std::nullopt);
    EXPECT_EQ(UtenteAmministratore(), "SYSDBA");
    EXPECT_EQ(PasswordAmministratore(), "masterkey");
    {
        ini::IniFile ini(base.path("Dati.ini"));
        ini.writeString("CONFIG", "Utente Amministratore", "ammin");
        ini.writeString("CONFIG", "Password Amministratore", "chiave");
    }
    EXPECT_EQ(UtenteAmministratore(), "ammin");
    EXPECT_EQ(PasswordAmministratore(), "chiave");
    const test::VariabileAmbiente utente("VELMO_FB_USER", "dallambiente");
    const test::VariabileAmbiente password("VELMO_FB_PASSWORD", "segreta");
    EXPECT_EQ(UtenteAmministratore(), "dallambiente");
    EXPECT_EQ(PasswordAmministratore(), "segreta");
}

} // namespace
