#include "host/archivi_demo.h"

#include "core/context/connessione_archivio.h"
#include "core/context/tabx_form.h"
#include "platform/db/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace core;

namespace host {

QString TestoSchema(const QString& nome)
{
    QFile f(QStringLiteral(":/schema/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Schema mancante: ") + nome);
    return QString::fromUtf8(f.readAll());
}

QStringList SchemiArchivio(const QString& prefisso)
{
    QStringList nomi = QDir(QStringLiteral(":/schema")).entryList(QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : nomi) {
        if (n == prefisso + QStringLiteral(".sql") ||
            (n.startsWith(prefisso + QLatin1Char('_')) && n.endsWith(QStringLiteral(".sql"))))
            out << n;
    }
    std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const bool aBase = a == prefisso + QStringLiteral(".sql");
        const bool bBase = b == prefisso + QStringLiteral(".sql");
        return aBase != bBase ? aBase : a < b;
    });
    return out;
}

namespace {

void creaArchivio(const QString& file, const QStringList& schemi)
{
    // Made under another name and renamed when complete: whatever stops the filling half-way
    // (an error, a crash) leaves no half-made archive to be taken for a good one next time.
    const QString parziale = file + QStringLiteral(".parziale");
    QFile::remove(parziale);
    db::Database d;
    d.setName(parziale);
    // The schema loads with forced writes off (thousands of page writes, each of them
    // synchronous otherwise); the finished archive has them on, as every live archive.
    d.create(UtenteAmministratore(), PasswordAmministratore(), 4096, db::Writes::Buffered);
    try {
        for (const QString& s : schemi)
            db::runScript(d, TestoSchema(s));
        // The last detach writes every page out; forced writes hold from the next attach on.
        d.detach();
        d.attach(UtenteAmministratore(), PasswordAmministratore(), db::Writes::Forced);
        d.detach();
    } catch (...) {
        try {
            if (d.connected())
                d.drop();
        } catch (const db::Error&) {
        }
        QFile::remove(parziale);
        throw;
    }
    if (!QFile::rename(parziale, file))
        throw db::Error(QStringLiteral("Archivio non creato: ") + file);
}

QString CartellaContabile(const StatoArchivi& s)
{
    return s.cartellaBase + kDittaDemo + QStringLiteral("/contabilita/");
}

// The link with the accounting archive among the demo user's parameters (the accounting
// program keeps its chart of accounts in its own archive, no file-based tables in its folder).
QList<std::pair<QString, QString>> ParametriContabilita(const StatoArchivi& s)
{
    return {{QStringLiteral("Attiva contabilità"), QStringLiteral("Si")},
            {QStringLiteral("Directory contabilità"), CartellaContabile(s)},
            {QStringLiteral("Archivio Brelona FB"), s.archivioContabile},
            {QStringLiteral("Standard Contabilità"), QStringLiteral("FB")}};
}

// The demo user's parameters for the company, as a real installation keeps them: rows of
// TABMARVITO and the user's MARVITO text, written together in one transaction.
void ScriviParametriDitta(db::Database& utenti, const StatoArchivi& s)
{
    QList<std::pair<QString, QString>> parametri{
        {QStringLiteral("Archivio Kestrum"), s.archivioDitta},
        {QStringLiteral("Directory bin"), s.cartellaBase},
        {QStringLiteral("Directory tabelle temporanee"), s.cartellaBase + QStringLiteral("tmp")},
        {QStringLiteral("PercorsoImmagini"), s.cartellaBase + QStringLiteral("immagini")}};
    parametri << ParametriContabilita(s);
    ScriviParametriMarvito(utenti, 1, kDittaDemo, parametri);
}

// An installation made before the accounting archive was part of the demo: only the link with
// it, through the context object, which replaces the values the user had.
void ScriviParametriContabilita(const StatoArchivi& s)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    for (const auto& [didascalia, valore] : ParametriContabilita(s))
        ctx.ScriviParametroMarvito(kDittaDemo, didascalia, valore);
}

} // namespace

StatoArchivi PreparaArchiviDemo(const QString& cartellaBase)
{
    StatoArchivi s;
    s.cartellaBase = cartellaBase;
    s.archivioUtenti = cartellaBase + QStringLiteral("user/user.fdb");
    s.archivioDitta = cartellaBase + kDittaDemo + QStringLiteral("/archivio.fdb");
    s.archivioContabile = CartellaContabile(s) + QStringLiteral("contabilita.fdb");
    try {
        // The folders an installation has beside the program: the print projects (report),
        // the icons (Grafica), the users' INI files (NOMIDIT), and the folders the company
        // parameters name for work tables and pictures.
        for (const char* cartella : {"user", "report", "Grafica", "NOMIDIT", "tmp", "immagini"})
            QDir().mkpath(cartellaBase + QLatin1String(cartella));
        QDir().mkpath(cartellaBase + kDittaDemo);
        QDir().mkpath(CartellaContabile(s));
        if (!QFileInfo::exists(s.archivioDitta)) {
            creaArchivio(s.archivioDitta,
                         SchemiArchivio(QStringLiteral("principale")) +
                             SchemiArchivio(QStringLiteral("demo")));
            s.dittaCreata = true;
        }
        if (!QFileInfo::exists(s.archivioContabile)) {
            creaArchivio(s.archivioContabile,
                         SchemiArchivio(QStringLiteral("contabilita")) +
                             SchemiArchivio(QStringLiteral("democontabilita")));
            s.contabilitaCreata = true;
        }
        // The user archive is made when missing; the host then opens it once, and keeps that
        // attachment for its own rows.
        const bool nuovo = !QFileInfo::exists(s.archivioUtenti);
        if (nuovo)
            creaArchivio(s.archivioUtenti, {QStringLiteral("utenti.sql")});
        auto u = std::make_shared<db::Database>();
        u->setName(s.archivioUtenti);
        u->attach(UtenteAmministratore(), PasswordAmministratore());
        if (nuovo) {
            db::Transaction t(*u);
            db::Query q(*u, t);
            q.setSql(QStringList{
                QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA,"),
                QStringLiteral("PROFILOSICUREZZA) VALUES (1, :NOME, NULL, :DITTA, 0)")});
            q.setString(QStringLiteral("NOME"), QStringLiteral("DEMO"));
            q.setString(QStringLiteral("DITTA"), kDittaDemo);
            q.execute();
            t.commit();
            ScriviParametriDitta(*u, s);
            s.utentiCreato = true;
        } else if (s.contabilitaCreata) {
            ScriviParametriContabilita(s);
        }

        db::Transaction t(*u);
        db::Query q(*u, t);
        q.setSql(QStringLiteral("SELECT CODICE, NOMEUTENTE, DITTA FROM UTENTI ORDER BY CODICE"));
        for (q.open(); !q.eof(); q.next()) {
            s.utenti << QStringLiteral("%1 %2 (ditta %3)")
                            .arg(q.field(0).asInt())
                            .arg(q.field(1).asString(), q.field(2).asString());
        }
        q.close();
        t.commit();
        s.archivioUtentiAperto = u;
    } catch (const db::Error& e) {
        s.errori << e.text();
    }
    return s;
}

} // namespace host
