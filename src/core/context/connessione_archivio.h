#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace db {
class Database;
} // namespace db

namespace core {

// How an attempt to open a database ended. Only a database that is truly missing may be
// created in its place; one held by another program, unreachable or not a database is left
// alone.
enum class TEsitoApertura { Aperto, Mancante, InUso, Fallito };

// Opens (or creates) one database under a name. The program uses the real one; tests install
// a recording one to see which names the connect routine tries.
class TConnettoreArchivi
{
public:
    virtual ~TConnettoreArchivi() = default;
    virtual TEsitoApertura Apri(db::Database& database, const QString& nome, const QString& utente,
                                const QString& password);
    // Creates the database with page size 4096 and dialect 3, leaving it connected.
    virtual bool Crea(db::Database& database, const QString& nome, const QString& utente,
                      const QString& password);

    static TConnettoreArchivi& Corrente();
    // Installs a connector (not owned; nullptr restores the real one); answers the previous.
    static TConnettoreArchivi* Installa(TConnettoreArchivi* connettore);
};

// The name handed to the database engine for a name the connect routine composed: a Windows
// network name (\\server\share\...) is looked for where such shares are mounted on this
// machine; anything else goes as it is.
QString NomePerMotore(const QString& nome);

// What the user reads about an archive that another program of this machine holds (the
// embedded engine gives a database file to one program at a time): the programs holding it,
// found in the system's table of file locks, and how to share it.
QString TestoArchivioInUso(const QString& nome);

// The administrator login used when a connection names none. It is the default installation's
// login unless the environment (VELMO_FB_USER, VELMO_FB_PASSWORD) or the base folder's
// dati.ini (section CONFIG, keys "Utente Amministratore", "Password Amministratore") says
// otherwise. Never logged or shown.
QString UtenteAmministratore();
QString PasswordAmministratore();

// The server name and disk letter asked of the user when dati.ini names no server. The
// libraries' entries install the two-field input dialog (InstallaDialoghiMotore); tests
// install a scripted answer; with nothing installed nobody is asked. Answers false when the
// user cancels.
using TRichiestaServer = std::function<bool(QObject* owner, QString& server, QString& disco)>;
TRichiestaServer InstallaRichiestaServer(TRichiestaServer richiesta);

// Finds out from dati.ini in `cartella` how the database is reached and opens it. A database
// that does not exist is created when `creaSeManca` (the user archive, the main archive);
// further archives, the accounting program's archive and lookups only ever open what is
// there. A database that another program holds embedded is reported to the user, and nothing
// further is tried. An empty file name means "archivio.fdb". `ultimoEsito`, when given, receives
// how the last attempt ended (InUso: the user has been told that another program holds it).
bool ConnettiArchivio(db::Database& database, const QString& cartella, QString nomeFile,
                      const QString& utente, const QString& password, QObject* owner,
                      bool creaSeManca = true, TEsitoApertura* ultimoEsito = nullptr);

bool ApriOCreaDatabase(db::Database& database, const QString& percorso, const QString& server,
                       const QString& letteraDisco, const QString& utente, const QString& password,
                       QObject* owner, bool creaSeManca = true);

void ChiediServerEDisco(QString& server, QString& letteraDisco, const QString& cartella,
                        QString& copiaServer, QObject* owner);

// Turns a network folder (\\server\share\rest\) into a name the server understands. Answers
// true when the connect routine must stop.
bool TraduciPercorsoDiRete(const QString& cartellaDiRete, const QString& percorsoNelServer,
                           QString& cartella, bool& condivisioneConNome);

// The INI file named "dati.ini" in a folder (found without regard to case, as Windows does).
QString PercorsoDatiIni(const QString& cartella);

} // namespace core
