/*
 * Works out the names under which an archive may be reached and tries them in turn.
 * ConnettiArchivio reads dati.ini in the archive's folder and goes through an alias, a server's
 * shared folder, the folder itself and lastly a server named in the file or given by the user.
 * Attempts go through apriOCrea, which fills in the login, composes the name and hands it to the
 * current TConnettoreArchivi; the TEsitoApertura that comes back decides whether to create, warn
 * or go on. The connector and the server dialog are process-wide, so whatever is installed serves
 * the connections that follow.
 */
#include "core/context/connessione_archivio.h"
#include "core/context/chiave_blocco_query.h"
#include "core/errori/guardia.h"

#include "platform/db/db.h"
#include "platform/ini/ini_file.h"
#include "platform/os/file_busy.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace core {

namespace {

const QString kSezione = QStringLiteral("CONFIG");

// Null stands for the real connector. An installed one is not owned and must stay alive until it
// is replaced, because Corrente() dereferences it.
TConnettoreArchivi* connettoreInstallato = nullptr;

// Empty until the libraries' entries install the dialog: the engine itself asks nobody.
TRichiestaServer& richiestaServer()
{
    // Built at the first call, so it is ready even for code that runs during static
    // initialisation.
    static TRichiestaServer r;
    return r;
}

// Either slash counts as an ending: "dati/" stays as it is, while "dati" becomes "dati\".
QString conBarra(QString cartella)
{
    if (!cartella.endsWith(QLatin1Char('\\')) && !cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('\\');
    return cartella;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TEsitoApertura TConnettoreArchivi::Apri(db::Database& database, const QString& nome,
                                        const QString& utente, const QString& password)
{
    // Engine errors become an outcome here; an exception of another kind still reaches the caller.
    // Keep Mancante apart from the rest, since it is the one outcome after which apriOCrea may
    // create a database.
    try {
        database.setName(NomePerMotore(nome));
        database.attach(utente, password);
        return TEsitoApertura::Aperto;
    } catch (const db::Error& e) {
        if (e.isMissingFile())
            return TEsitoApertura::Mancante;
        if (e.isInUse())
            return TEsitoApertura::InUso;
        return TEsitoApertura::Fallito;
    }
}

bool TConnettoreArchivi::Crea(db::Database& database, const QString& nome, const QString& utente,
                              const QString& password)
{
    try {
        database.setName(NomePerMotore(nome));
        database.create(utente, password, 4096);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

QString TestoArchivioInUso(const QString& nome)
{
    // Translated as for the opening, so the locks are looked up on the very file the engine was
    // given. When no holder is found the message simply leaves out the parenthesis.
    const QString file = NomePerMotore(nome);
    const QStringList programmi = os::fileLockHolders(file);
    QString testo = QStringLiteral("Attenzione: l'archivio ") + file +
                    QStringLiteral(" è in uso da parte di un altro programma");
    if (!programmi.isEmpty())
        testo += QStringLiteral(" (") + programmi.join(QStringLiteral(", ")) + QLatin1Char(')');
    testo += QStringLiteral(".") + QLatin1Char('\n') +
             QStringLiteral("Chiudere l'altro programma e riprovare. Per lavorare sullo stesso "
                            "archivio da più programmi occorre raggiungerlo attraverso un "
                            "server Firebird, indicato nel file dati.ini accanto all'archivio "
                            "(Nome Server e Alias).");
    return testo;
}

QString NomePerMotore(const QString& nome)
{
    // "\\srv\dati\archivio.fdb" is translated; "srv:D:\dati\archivio.fdb" and
    // "C:\dati\archivio.fdb" do not begin with two backslashes and pass unchanged.
    return nome.startsWith(QStringLiteral("\\\\")) ? os::nativePath(nome) : nome;
}

TConnettoreArchivi& TConnettoreArchivi::Corrente()
{
    static TConnettoreArchivi reale;
    return connettoreInstallato ? *connettoreInstallato : reale;
}

TConnettoreArchivi* TConnettoreArchivi::Installa(TConnettoreArchivi* connettore)
{
    // Only one connector is remembered: whoever installs one must keep the returned pointer to put
    // the previous one back.
    TConnettoreArchivi* prima = connettoreInstallato;
    connettoreInstallato = connettore;
    return prima;
}

TRichiestaServer InstallaRichiestaServer(TRichiestaServer richiesta)
{
    // A moved-from std::function has an unspecified content, so the assignment that follows is
    // needed to give the holder a definite one again.
    TRichiestaServer prima = std::move(richiestaServer());
    richiestaServer() = std::move(richiesta);
    return prima;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The environment wins over dati.ini, and dati.ini over the default. An empty value counts as not
// given at both levels, so it cannot blank out a setting. Nothing is cached: each call reads the
// sources again.
QString impostazioneAmministratore(const char* variabile, const QString& chiave,
                                   const QString& predefinito)
{
    const QString env = qEnvironmentVariable(variabile);
    if (!env.isEmpty())
        return env;
    // This is the base folder's dati.ini, not the one beside the archive that ConnettiArchivio
    // reads.
    const QString ini = PercorsoDatiIni(os::baseFolder());
    if (QFileInfo::exists(ini)) {
        const QString v = ini::IniFile(ini).readString(kSezione, chiave);
        if (!v.isEmpty())
            return v;
    }
    return predefinito;
}

} // namespace

QString UtenteAmministratore()
{
    return impostazioneAmministratore("VELMO_FB_USER", QStringLiteral("Utente Amministratore"),
                                      QStringLiteral("SYSDBA"));
}

QString PasswordAmministratore()
{
    return impostazioneAmministratore("VELMO_FB_PASSWORD",
                                      QStringLiteral("Password Amministratore"),
                                      QStringLiteral("masterkey"));
}

QString ChiaveBloccoQuery()
{
    return impostazioneAmministratore("VELMO_CHIAVE_BLOCCO_QUERY",
                                      QStringLiteral("Chiave Blocco Query"),
                                      QStringLiteral("velmo-blocco-query-2026/chiave"));
}

QString PercorsoDatiIni(const QString& cartella)
{
    const QString nativa = os::nativePath(cartella);
    const QString esatto = os::joinPath(nativa, QStringLiteral("dati.ini"));
    // The exact spelling wins when the folder also holds the name in other cases; among those, the
    // first one listed is taken.
    if (QFileInfo::exists(esatto))
        return esatto;
    // Archives copied from a Windows machine may carry "Dati.ini" or "DATI.INI".
    const QDir dir(nativa);
    if (dir.exists()) {
        const QStringList trovati = dir.entryList(QStringList{QStringLiteral("*")}, QDir::Files);
        for (const QString& f : trovati) {
            if (f.compare(QStringLiteral("dati.ini"), Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
        }
    }
    // A path comes back even when there is no such file: ChiediServerEDisco writes the user's
    // answers to it.
    return esatto;
}

// ---------------------------------------------------------------------------------------------

namespace {

void avvisaArchivioInUso(const QString& nome)
{
    ui::prompts().warning(TestoArchivioInUso(nome));
}

TEsitoApertura apriOCrea(db::Database& database, const QString& percorso, const QString& server,
                         const QString& letteraDisco, const QString& utente,
                         const QString& password, bool creaSeManca)
{
    // User and password are filled in separately, each only when the caller left it empty.
    const QString user = utente.isEmpty() ? UtenteAmministratore() : utente;
    const QString pwd = password.isEmpty() ? PasswordAmministratore() : password;
    // An earlier connection is dropped first, so that connected() afterwards tells of this attempt
    // and not of a previous one.
    database.detach();

    QString nome;
    if (!server.isEmpty()) {
        QString p = percorso;
        // The server's disk letter takes the place of the client's one; a path of this
        // machine has no drive letter to replace and goes as it is.
        if (!letteraDisco.isEmpty() && p.size() >= 2 && p[1] == QLatin1Char(':'))
            p[0] = letteraDisco[0];
        // With server "srv", letter "D" and path "C:\dati\archivio.fdb" the name is
        // "srv:D:\dati\archivio.fdb". Only the first character of the letter is used, so "D:"
        // works as well as "D".
        nome = server + QLatin1Char(':') + p;
    } else {
        // The name goes to the client as composed: a plain path opens the file in this
        // process, "server:path" reaches a server.
        nome = percorso;
    }

    TConnettoreArchivi& c = TConnettoreArchivi::Corrente();
    const TEsitoApertura esito = c.Apri(database, nome, user, pwd);
    if (esito == TEsitoApertura::Aperto)
        return esito;
    // The user is told here, at the attempt itself, so callers that receive InUso need not warn
    // again.
    if (esito == TEsitoApertura::InUso) {
        avvisaArchivioInUso(nome);
        return esito;
    }
    // Only a database that is not there is created: one that exists but could not be opened
    // (unreachable server, no database, no rights) keeps what it holds, and a further archive
    // that was not found is not replaced by an empty one.
    if (esito != TEsitoApertura::Mancante || !creaSeManca)
        return esito;
    // Created under the same name and login that were just tried; success counts as Aperto, so
    // callers cannot tell a new archive from an old one.
    if (c.Crea(database, nome, user, pwd)) {
        ui::prompts().information(QStringLiteral("Effettuata creazione data base"));
        return TEsitoApertura::Aperto;
    }
    return TEsitoApertura::Fallito;
}

} // namespace

bool ApriOCreaDatabase(db::Database& database, const QString& percorso, const QString& server,
                       const QString& letteraDisco, const QString& utente, const QString& password,
                       QObject* owner, bool creaSeManca)
{
    Q_UNUSED(owner);
    return apriOCrea(database, percorso, server, letteraDisco, utente, password, creaSeManca) ==
           TEsitoApertura::Aperto;
}

bool TraduciPercorsoDiRete(const QString& cartellaDiRete, const QString& percorsoNelServer,
                           QString& cartella, bool& condivisioneConNome)
{
    // Drops the two leading backslashes, which the folder must have: "\\srv\D\rest\" leaves
    // "srv\D\rest\", split below into server "srv" and share "D".
    QString resto = cartellaDiRete.mid(2);
    int k = resto.indexOf(QLatin1Char('\\'));
    const QString server = k < 0 ? resto : resto.left(k);
    resto = k < 0 ? QString() : resto.mid(k + 1);
    k = resto.indexOf(QLatin1Char('\\'));
    const QString condivisione = k < 0 ? resto : resto.left(k);

    bool stop = false;
    // The length of the share's name decides: a single character is taken for a disk letter,
    // anything longer for a named share.
    if (condivisione.size() < 2) {
        // A disk shared by its letter: \\srv\D\rest\ is D:\rest\ on the server srv.
        const QString dopo = k < 0 ? QString() : resto.mid(k);
        // `dopo` still begins with its backslash, so the pieces join as "srv:D:\rest\".
        resto = server + QLatin1Char(':') + condivisione + QLatin1Char(':') + dopo;
    } else {
        // Set only on this branch and never cleared, so the caller must start it at false.
        condivisioneConNome = true;
        if (!percorsoNelServer.isEmpty()) {
            // The setting replaces the share and all that follows it, so it must be the whole
            // folder on the server, ending with a separator: "\\srv\archivi\ditta1\" with
            // "D:\dati\ditta1\" gives "srv:D:\dati\ditta1\".
            resto = server + QLatin1Char(':') + percorsoNelServer;
        } else {
            ui::prompts().warning(
                QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete "
                               "con un nome - ") +
                condivisione +
                QStringLiteral(" - e non con la lettera che lo identifica. Si consiglia di "
                               "correggere la condivisione oppure ") +
                QStringLiteral("di correggere manualmente la sezione Percorso Nel Server nel "
                               "file Dati.ini accanto al database"));
            stop = true;
        }
    }
    // When the answer is to stop, this holds only the share and the rest without the server, which
    // is no usable name: check the result before using it.
    cartella = resto;
    return stop;
}

void ChiediServerEDisco(QString& server, QString& letteraDisco, const QString& cartella,
                        QString& copiaServer, QObject* owner)
{
    const QString percorsoIni = PercorsoDatiIni(cartella);
    QString nomeServer;
    QString disco;
    {
        // The inner block ends this reader before a second IniFile is made on the same path for
        // writing.
        ini::IniFile ini(percorsoIni);
        nomeServer = ini.readString(kSezione, QStringLiteral("Nome Server"));
        disco = ini.readString(kSezione, QStringLiteral("Lettera Disco Server"));
    }
    // A server named in the file is used without asking, even when no disk letter goes with it.
    if (nomeServer.isEmpty()) {
        ui::prompts().information(QStringLiteral("Non trovato dati.ini"));
        QString s, d;
        const TRichiestaServer& chiedi = richiestaServer();
        // The holder is tested before the call because calling an empty std::function throws.
        // Nobody to ask, or a cancelled dialog, leaves the server name empty, which
        // ConnettiArchivio takes as no server.
        if (chiedi && chiedi(owner, s, d)) {
            nomeServer = s;
            disco = d;
            ini::IniFile ini(percorsoIni);
            // The server is used all the same for this connection; only the next start asks
            // again.
            bool scritto = ini.writeString(kSezione, QStringLiteral("Nome Server"), nomeServer);
            if (scritto && !disco.isEmpty())
                scritto = ini.writeString(kSezione, QStringLiteral("Lettera Disco Server"), disco);
            if (!scritto)
                AvvisaImpostazioniNonSalvate(percorsoIni);
        }
    }
    server = nomeServer;
    copiaServer = nomeServer;
    letteraDisco = disco;
}

bool ConnettiArchivio(db::Database& database, const QString& cartella, QString nomeFile,
                      const QString& utente, const QString& password, QObject* owner,
                      bool creaSeManca, TEsitoApertura* ultimoEsito)
{
    if (nomeFile.isEmpty())
        nomeFile = QStringLiteral("archivio.fdb");

    ini::IniFile ini(PercorsoDatiIni(cartella));
    const QString server = ini.readString(kSezione, QStringLiteral("Nome Server"));
    const QString alias = ini.readString(kSezione, QStringLiteral("Alias"));
    // Stands as the outcome when the routine stops before any attempt was made.
    TEsitoApertura ultimo = TEsitoApertura::Fallito;
    // Runs at each return below, so `ultimoEsito` is filled on every way out. It must stay
    // declared after `ultimo`, which it reads while the function unwinds.
    const auto annota = qScopeGuard([&] {
        if (ultimoEsito)
            *ultimoEsito = ultimo;
    });
    auto tenta = [&](const QString& percorso, const QString& srv, const QString& disco) {
        ultimo = apriOCrea(database, percorso, srv, disco, utente, password, creaSeManca);
        return ultimo;
    };

    // 1. An alias on a server.
    if (!server.isEmpty() && !alias.isEmpty()) {
        // The server is already part of the name, as in "srv:alias", so it is not passed apart:
        // apriOCrea would put it in front a second time.
        if (tenta(server + QLatin1Char(':') + alias, {}, {}) == TEsitoApertura::Aperto)
            return true;
    }

    // 2. A folder shared by a server.
    const QString percorsoDatabase = ini.readString(kSezione, QStringLiteral("PercorsoDatabase"));
    // This route is final: a failure here goes on neither to the folder nor to the question. With
    // server "srv" and PercorsoDatabase "archivi" the name tried is "\\srv\archivi\archivio.fdb".
    if (!percorsoDatabase.isEmpty()) {
        const QString cartellaServer = conBarra(
            QStringLiteral("\\\\") + ini.readString(kSezione, QStringLiteral("Nome Server")) +
            QLatin1Char('\\') + percorsoDatabase);
        return tenta(cartellaServer + nomeFile, {}, {}) == TEsitoApertura::Aperto;
    }

    // 3. The folder itself, translated when it is a network path.
    bool stop = false;
    bool condivisioneConNome = false;
    QString lavoro = cartella;
    if (cartella.contains(QStringLiteral("\\\\"))) {
        stop = TraduciPercorsoDiRete(
            cartella, ini.readString(kSezione, QStringLiteral("Percorso Nel Server")), lavoro,
            condivisioneConNome);
    }
    bool esito = false;
    if (!stop) {
        // The file name is appended with nothing between, so `cartella` must end with a separator.
        const TEsitoApertura e = tenta(lavoro + nomeFile, {}, {});
        esito = e == TEsitoApertura::Aperto;
        // Another program holds the archive: asking for a server would only lead the user to
        // a wrong answer; the warning already said how to share it.
        if (e == TEsitoApertura::InUso)
            return false;
        // After a named share has been translated and has failed, the error closes the matter:
        // `stop` keeps step 4 from asking for a server.
        if (!esito && condivisioneConNome) {
            ui::prompts().error(QStringLiteral(
                "Errore: nonostante le configurazioni, il particolare percorso di rete sta "
                "rendendo impossibile l'attivazione del database"));
            stop = true;
        }
    }

    // 4. Ask the server.
    if (!database.connected() && !stop) {
        QString srv, disco, copia;
        ChiediServerEDisco(srv, disco, cartella, copia, owner);
        // With no server nothing more is tried, and `ultimo` keeps the outcome of step 3.
        if (!srv.isEmpty()) {
            esito = tenta(lavoro + nomeFile, srv, disco) == TEsitoApertura::Aperto;
        } else {
            ui::prompts().error(QStringLiteral("Apertura / creazione del database non riuscita!"));
        }
    }
    return esito;
}

} // namespace core
