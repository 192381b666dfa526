/*
 * Builds the context object of a call, identifies its user, opens archives and holds named
 * parameters in memory. The constructor opens the user archive except in mode 3, and user look-ups
 * then run through one shared query and transaction. Parameters enter the in-memory table through
 * Inserisci, and the numbered connection methods from 1 up resolve their path there, so a
 * parameter has to be stored before the connection that names it. Look-ups answer empty text or
 * zero when the archive is closed or a read fails, so callers can't tell failure from absence.
 */
#include "core/context/tabx_form.h"
#include "core/context/transazione_condivisa.h"

#include "core/archivio/completa_archivio.h"
#include "core/context/connessione_archivio.h"
#include "core/locks/transazioni_blocco.h"
#include "platform/ini/ini_file.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

namespace core {

// Hands out a reference into the context without connecting anything, so it is valid only while
// the context lives, and the caller must have opened the archive.
db::Database& ArchivioPrincipale(TTabXForm& contesto)
{
    return contesto.IBDatabase1;
}

db::Transaction& TransazionePrincipale(TTabXForm& contesto)
{
    // The transaction is started here, so a caller can run statements on it at once without
    // testing its state.
    contesto.IBTransaction1.ensureStarted();
    return contesto.IBTransaction1;
}

// Each transaction is tied to its own database in the initializer list, while the shared query is
// tied to the user archive and its transaction. The body then defines the parameter table, opens
// the user archive when the mode has one, and opens the table last.
TTabXForm::TTabXForm(QObject* owner, quint8 modalita)
    : QObject(owner), IBTransaction1(IBDatabase1, db::TransactionOptions::main()),
      IBTransaction2(IBDatabase2, db::TransactionOptions::main()),
      IBTransaction3(IBDatabase3, db::TransactionOptions::main()),
      IBTransaction4(IBDatabase4, db::TransactionOptions::main()),
      IBTransaction5(IBDatabase5, db::TransactionOptions::main()),
      TransazioneUser(IBDatabaseUser, db::TransactionOptions::main()),
      QueryMarvito(IBDatabaseUser, TransazioneUser), Modalita(modalita)
{
    // The lock transactions of the main archive are snapshots that fail at once on a conflict.
    ImpostaTransazioneNowait(IBTransaction1);
    IBDatabase1.setDefaultTransaction(&IBTransaction1);
    IBDatabase2.setDefaultTransaction(&IBTransaction2);
    IBDatabase3.setDefaultTransaction(&IBTransaction3);
    IBDatabase4.setDefaultTransaction(&IBTransaction4);
    IBDatabase5.setDefaultTransaction(&IBTransaction5);
    IBDatabaseUser.setDefaultTransaction(&TransazioneUser);

    using T = db::MemTable::Type;
    // The column names here are the keys that GetV, SetV, GetM, SetM and Inserisci pass as text,
    // so renaming one means changing those calls too. The columns are all defined before the table
    // is opened at the end of the constructor.
    MemTabX.addColumn(QStringLiteral("Codice"), T::AutoInc);
    MemTabX.addColumn(QStringLiteral("Tipo"), T::String, 10);
    MemTabX.addColumn(QStringLiteral("Nome"), T::String, 64);
    MemTabX.addColumn(QStringLiteral("Numero"), T::BigInt);
    // Texts are kept whole: a parameter such as an archive path cut to 128 characters would
    // name another file.
    MemTabX.addColumn(QStringLiteral("Testo"), T::String);
    MemTabX.addColumn(QStringLiteral("Data"), T::Date);
    MemTabX.addColumn(QStringLiteral("Memo"), T::Memo);
    MemTabX.addColumn(QStringLiteral("Livello1"), T::SmallInt);
    MemTabX.addColumn(QStringLiteral("Livello2"), T::SmallInt);
    MemTabX.addColumn(QStringLiteral("Utente"), T::SmallInt);

    cartellaBase_ = os::baseFolder();
    // Mode 3 skips the image paths, the user folder and the connection. The later user methods
    // test the mode or connected() and answer empty values instead of failing. Mode 1 does open
    // the user archive, although it takes user names from the INI files.
    if (Modalita != 3) {
        PercorsoVerde = cartellaBase_ + QStringLiteral("Grafica/Verde.bmp");
        PercorsoRosso = cartellaBase_ + QStringLiteral("Grafica/Rosso.bmp");
        const QString cartellaUser = cartellaBase_ + QStringLiteral("user");
        if (!QDir(cartellaUser).exists())
            QDir().mkdir(cartellaUser);
        if (!ConnettiArchivio(IBDatabaseUser, cartellaUser + QLatin1Char('/'),
                              QStringLiteral("user.fdb"), {}, {}, this)) {
            // Without a user archive the object stays usable: users and their parameters
            // read as empty.
            ui::prompts().error(QStringLiteral("Errore inizializzazione database utenti"));
        } else {
            // Runs only once the connection has succeeded, since the table is created on that same
            // archive.
            CreaTabScript();
        }
    }
    MemTabX.open();
}

TTabXForm::~TTabXForm()
{
    // Connections close on destruction (transactions are rolled back first).
}

// Passes the whole CREATE statement, joined into one text, to CompletaArchivio. The primary key
// covers project, form, context and user, so one form can hold a separate script for each user and
// context.
void TTabXForm::CreaTabScript()
{
    QString errore;
    try {
        QueryMarvito.close();
        const TEsitoCompletamento esito = CompletaArchivio(
            IBDatabaseUser,
            QStringList{
                QStringLiteral("CREATE TABLE TABSCRIPT("),
                QStringLiteral("PROGETTO VARCHAR(15) NOT NULL,"),
                QStringLiteral("SCRIPTFORM VARCHAR(15) NOT NULL,"),
                QStringLiteral("CONTESTO SMALLINT NOT NULL,"),
                QStringLiteral("UTENTE VARCHAR(15) NOT NULL,"),
                QStringLiteral("DESCRIZIONESITUAZIONE BLOB,"), QStringLiteral("SCRIPT BLOB,"),
                QStringLiteral("MODIFICATODAUTENTE SMALLINT,"),
                QStringLiteral("DATAULTIMAMODIFICA DATE,"), QStringLiteral("STATUS SMALLINT,"),
                QStringLiteral("CONSTRAINT NIMTAB_CHIAVEPRIMARIA PRIMARY KEY "
                               "(PROGETTO,SCRIPTFORM,CONTESTO,UTENTE))")}
                .join(QLatin1Char('\n')));
        // An incomplete outcome and a db::Error both fall through to the same error box; only a
        // complete outcome leaves silently.
        if (esito.completo())
            return;
    } catch (const db::Error&) {
    }
    ui::prompts().error(
        QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT"));
}

// ---------------------------------------------------------------------------------------------
// Users

void TTabXForm::AnnullaTransazioneUser()
{
    try {
        if (TransazioneUser.active())
            TransazioneUser.rollback();
    } catch (const db::Error&) {
    }
}

// Rolls back whatever is pending and begins again, so uncommitted work on the user archive is
// lost. With the archive disconnected no transaction is started. Errors are not caught here:
// callers keep the call inside their own try block.
void TTabXForm::RiavviaTransazioneUser()
{
    if (TransazioneUser.active())
        TransazioneUser.rollback();
    if (IBDatabaseUser.connected())
        TransazioneUser.start();
}

QString TTabXForm::LeggiDaUtenti(const QStringList& sql, const QString& parametro,
                                 const QVariant& v)
{
    // In modes 1 and 3 this answers empty without touching the archive, which is why a password or
    // a code read through it is empty or 0 there.
    if (Modalita != 0 || !IBDatabaseUser.connected())
        return {};
    try {
        // The shared query may still be open from an earlier read that threw before its own close,
        // so it is closed before its text is replaced.
        QueryMarvito.close();
        QueryMarvito.setSql(sql);
        QueryMarvito.setValue(parametro, v);
        QueryMarvito.open();
        const QString r = QueryMarvito.eof() ? QString() : QueryMarvito.field(0).asString();
        QueryMarvito.close();
        return r;
    } catch (const db::Error&) {
        // A missing table or column reads as a missing row.
        return {};
    }
}

QString TTabXForm::NomeUtentePerNumero(int numero)
{
    // In mode 1 a section "1 ROSSI" gives number 1 from the leading digits and the name "ROSSI"
    // from the third character on. The loop doesn't stop at a match, so with two sections of the
    // same number the last one wins.
    if (Modalita == 1) {
        // Sections of UTENTI.INI hold the user number and, from the third character on, the
        // name. The number must match whole, so that user 1 never takes user 11's section.
        ini::IniFile utenti(PercorsoUtentiIni());
        static const QRegularExpression cifre(QStringLiteral("^\\s*(\\d+)"));
        QString nome;
        for (const QString& sezione : utenti.sections()) {
            const auto m = cifre.match(sezione);
            // The name is taken as stored: its file is named after it as the peers name it.
            if (m.hasMatch() && m.captured(1).toInt() == numero)
                nome = sezione.mid(2);
        }
        return nome;
    }
    return LeggiDaUtenti({QStringLiteral("SELECT NOMEUTENTE FROM UTENTI"),
                          QStringLiteral("WHERE (CODICE=:CODICE)")},
                         QStringLiteral("CODICE"), numero);
}

QString TTabXForm::LeggiPasswordUtente(const QString& nome)
{
    return LeggiDaUtenti({QStringLiteral("SELECT PWDUTENTE FROM UTENTI"),
                          QStringLiteral("WHERE (NOMEUTENTE=:NOME)")},
                         QStringLiteral("NOME"), nome);
}

int TTabXForm::CodiceUtentePerNome(const QString& nome)
{
    // Empty text converts to 0, so an unknown name, a failed read and a mode other than 0 all
    // answer 0.
    return LeggiDaUtenti({QStringLiteral("SELECT CODICE FROM UTENTI"),
                          QStringLiteral("WHERE (NOMEUTENTE=:NOME)")},
                         QStringLiteral("NOME"), nome)
        .toInt();
}

QString TTabXForm::DittaUtentePerNome(const QString& nome)
{
    if (Modalita != 0)
        return {};
    try {
        // The company is read in a newly started transaction rather than in one left open by an
        // earlier call. If the restart fails, the answer is empty, as for a missing row.
        RiavviaTransazioneUser();
    } catch (const db::Error&) {
        return {};
    }
    return LeggiDaUtenti(
        {QStringLiteral("SELECT DITTA FROM UTENTI"), QStringLiteral("WHERE (NOMEUTENTE=:NOME)")},
        QStringLiteral("NOME"), nome);
}

QString TTabXForm::PercorsoUtentiIni() const
{
    return cartellaBase_ + QStringLiteral("NOMIDIT/UTENTI.INI");
}

QString TTabXForm::PercorsoIniUtente() const
{
    // The name becomes part of a file name: one that would lead out of the users' folder
    // names no file at all.
    if (NomeUtente.contains(QLatin1Char('/')) || NomeUtente.contains(QLatin1Char('\\')) ||
        NomeUtente.contains(QChar(0)))
        return {};
    // User 1 named ROSSI gives "NOMIDIT/USERCFG/1 ROSSI.INI" under the base folder. Number and
    // name are both taken from the context, so they must belong to the same user when this is
    // called.
    return cartellaBase_ + QStringLiteral("NOMIDIT/USERCFG/") + QString::number(NumeroUtente) +
           QLatin1Char(' ') + NomeUtente + QStringLiteral(".INI");
}

// Replaces number, name, password and company together, so that they describe one user. A number
// that isn't found still becomes NumeroUtente, with an empty name.
void TTabXForm::SetUserPerNum(int numero)
{
    NumeroUtente = numero;
    NomeUtente = NomeUtentePerNumero(numero);
    PasswordUtente = LeggiPasswordUtente(NomeUtente);
    if (Modalita == 1) {
        // PercorsoIniUtente builds the path from NumeroUtente and NomeUtente, so both have to be
        // assigned before this read.
        Ditta = ini::IniFile(PercorsoIniUtente())
                    .readString(QStringLiteral("STATUS MACCHINA"), QStringLiteral("UltimaDitta"));
    } else if (Modalita == 0) {
        Ditta = DittaUtentePerNome(NomeUtentePerNumero(numero));
    } else {
        NomeUtente.clear();
        PasswordUtente.clear();
        Ditta.clear();
    }
}

// Goes through the number, so the rest of the user's data is loaded in one place. A name that
// isn't found selects user 0.
void TTabXForm::SetUserPerNome(const QString& nome)
{
    SetUserPerNum(CodiceUtentePerNome(nome));
}

void TTabXForm::CaricaUser(QStringList& lista)
{
    if (Modalita == 1) {
        // Names are appended to what the list already holds. In this mode the entries are whole
        // section titles, number included, such as "1 ROSSI", while mode 0 adds bare names.
        lista << ini::IniFile(PercorsoUtentiIni()).sections();
        return;
    }
    if (Modalita != 0 || !IBDatabaseUser.connected())
        return;
    try {
        QueryMarvito.close();
        QueryMarvito.setSql(QStringList{QStringLiteral("SELECT NOMEUTENTE FROM UTENTI"),
                                        QStringLiteral("ORDER BY CODICE")});
        // Names come in order of code, not alphabetically. If the read fails halfway, those
        // already added stay in the list.
        for (QueryMarvito.open(); !QueryMarvito.eof(); QueryMarvito.next())
            lista << QueryMarvito.field(0).asString();
        QueryMarvito.close();
    } catch (const db::Error&) {
    }
}

bool TTabXForm::VerificaPasswordUser(const QString& nome, const QString& password)
{
    if (Modalita != 0)
        return true;
    // From here on, whatever prevents the comparison counts as a refusal: no connection, no row
    // with that name, or a database error.
    if (!IBDatabaseUser.connected())
        return false;
    try {
        QueryMarvito.close();
        QueryMarvito.setSql(QStringList{QStringLiteral("SELECT PWDUTENTE FROM UTENTI"),
                                        QStringLiteral("WHERE (NOMEUTENTE=:NOME)")});
        QueryMarvito.setString(QStringLiteral("NOME"), nome);
        QueryMarvito.open();
        if (QueryMarvito.eof())
            return false;
        const QString memorizzata = QueryMarvito.field(0).asString();
        QueryMarvito.close();
        return memorizzata.isEmpty() || memorizzata == password;
    } catch (const db::Error&) {
        return false;
    }
}

QString TTabXForm::DecodificaNomeUser(int numero)
{
    if (!IBDatabaseUser.connected())
        return {};
    try {
        // A local query leaves the text and state of the shared one alone. The mode isn't tested
        // here, only the connection, so mode 1 also reads this name from the archive.
        db::Query q(IBDatabaseUser, TransazioneUser);
        q.setSql(QStringList{QStringLiteral("SELECT NOMEUTENTE"), QStringLiteral("FROM UTENTI"),
                             QStringLiteral("WHERE CODICE=:CODICE")});
        q.setInt(QStringLiteral("CODICE"), numero);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    } catch (const db::Error&) {
        return {};
    }
}

int TTabXForm::ProfiloSicurezzaUtente()
{
    if (!IBDatabaseUser.connected())
        return 0;
    try {
        // The restart rolls back the user transaction, so this must not be called between a write
        // on it and its commit. No connection, no row and an error all answer 0.
        RiavviaTransazioneUser();
        db::Query q(IBDatabaseUser, TransazioneUser);
        q.setSql(QStringList{QStringLiteral("SELECT PROFILOSICUREZZA"),
                             QStringLiteral("FROM UTENTI"),
                             QStringLiteral("WHERE CODICE=:CODICE")});
        q.setInt(QStringLiteral("CODICE"), NumeroUtente);
        q.open();
        return q.eof() ? 0 : q.field(0).asInt();
    } catch (const db::Error&) {
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Connections

void TTabXForm::ConnettiDatabaseN(db::Database& database, const QString& percorso,
                                  bool creaSeManca)
{
    // A parameter that names no archive must not open (or create) "archivio.fdb" in whatever
    // folder happens to be current.
    if (percorso.trimmed().isEmpty()) {
        ui::prompts().error(QStringLiteral("Errore apertura archivio"));
        return;
    }
    // Stored paths may use either separator.
    const int k =
        std::max(percorso.lastIndexOf(QLatin1Char('\\')), percorso.lastIndexOf(QLatin1Char('/')));
    // The later of the two separators marks the split: in "C:\Dati\archivio.fdb" k is 7, giving
    // the folder "C:\Dati\" and the file "archivio.fdb". Without a separator k is -1, so the
    // folder is empty and the whole text is the file.
    const QString cartella = percorso.left(k + 1);
    const QString file = percorso.mid(k + 1);
    // An archive another program holds has been named as such, with what to do: that is the
    // one box the user reads.
    TEsitoApertura esito = TEsitoApertura::Fallito;
    if (!ConnettiArchivio(database, cartella, file, {}, {}, this, creaSeManca, &esito) &&
        esito != TEsitoApertura::InUso)
        ui::prompts().error(QStringLiteral("Errore apertura archivio"));
}

void TTabXForm::ConnettiDatabase0(const QString& percorso, bool creaSeManca)
{
    ConnettiDatabaseN(IBDatabase1, percorso, creaSeManca);
}

void TTabXForm::ConnettiDatabase1(const QString& parametro)
{
    // A parameter that isn't in memory reads as empty text, which ConnettiDatabaseN refuses with
    // its error box. The creation flag keeps its default, so a missing main archive is created.
    ConnettiDatabaseN(IBDatabase1, GetV(parametro));
}

void TTabXForm::ConnettiArchivioDitta()
{
    // An archive already connected is left as it is, so the completion runs only when this call
    // makes the connection.
    if (IBDatabase1.connected())
        return;
    ConnettiDatabase1(QStringLiteral("Archivio"));
    // The connecting method returns nothing and reports its own failure, so the connection state
    // is the only sign of success. NumeroUtente is passed on, so the user should be set
    // beforehand.
    if (IBDatabase1.connected())
        CompletaArchivioPrincipale(IBDatabase1, NumeroUtente);
}

void TTabXForm::ConnettiDatabase2(const QString& parametro)
{
    ConnettiDatabaseN(IBDatabase2, GetV(parametro), false);
}

void TTabXForm::ConnettiDatabase3(const QString& parametro)
{
    ConnettiDatabaseN(IBDatabase3, GetV(parametro), false);
}

void TTabXForm::ConnettiDatabase4(const QString& parametro)
{
    ConnettiDatabaseN(IBDatabase4, GetV(parametro), false);
}

void TTabXForm::ConnettiDatabase5(const QString& parametro)
{
    // The accounting program's archive is opened, never created: an empty one in its place
    // would take the invoices copied into it.
    ConnettiDatabaseN(IBDatabase5, GetV(parametro), false);
}

bool TTabXForm::ScritturaHandleDiApertura(qint64 idFinestra, qint64 handle)
{
    try {
        // The update begins in a new transaction, and anything uncommitted on the user archive is
        // dropped first.
        RiavviaTransazioneUser();
        QueryMarvito.close();
        QueryMarvito.setSql(
            QStringList{QStringLiteral("UPDATE BRELOLOGFUNZ SET HANDLEFINESTRA=:HANDLE"),
                        QStringLiteral("WHERE IDFINESTRA=:ID")});
        QueryMarvito.setInt(QStringLiteral("HANDLE"), handle);
        QueryMarvito.setInt(QStringLiteral("ID"), idFinestra);
        // Text and values are set beforehand, so only the execution runs inside the unit of work,
        // whose result becomes the answer.
        return UnitaDiLavoro(IBDatabaseUser, TransazioneUser, [&] { QueryMarvito.execute(); });
    } catch (const db::Error&) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// In-memory parameters

namespace {

// On success the table's cursor stays on the row found, and callers then read or write the current
// row. On failure the cursor goes back to where it was. The const_cast is needed because searching
// moves the cursor, so even the const getters change the current row.
bool primaRigaConNome(const db::MemTable& t, const QString& nome, int& riga)
{
    // Reads by name look at Nome alone and take the first row, whatever its type.
    db::MemTable& m = const_cast<db::MemTable&>(t);
    const int salvata = m.recNo();
    const bool trovata = m.locate({QStringLiteral("Nome")}, {nome});
    riga = m.recNo();
    if (!trovata)
        m.setRecNo(salvata);
    return trovata;
}

} // namespace

QString TTabXForm::GetV(const QString& nome) const
{
    int riga = -1;
    return primaRigaConNome(MemTabX, nome, riga) ? MemTabX.text(QStringLiteral("Testo"))
                                                 : QString();
}

QString TTabXForm::GetM(const QString& nome) const
{
    int riga = -1;
    return primaRigaConNome(MemTabX, nome, riga) ? MemTabX.text(QStringLiteral("Memo"))
                                                 : QString();
}

bool TTabXForm::SetV(const QString& nome, const QString& testo)
{
    int riga = -1;
    // Only an existing row is changed; an unknown name answers false and adds nothing, so new
    // parameters have to come through Inserisci.
    if (!primaRigaConNome(MemTabX, nome, riga))
        return false;
    MemTabX.setValue(QStringLiteral("Testo"), testo);
    return true;
}

bool TTabXForm::SetM(const QString& nome, const QString& testo)
{
    int riga = -1;
    if (!primaRigaConNome(MemTabX, nome, riga))
        return false;
    MemTabX.setValue(QStringLiteral("Memo"), testo);
    return true;
}

void TTabXForm::Inserisci(const QString& tipo, const QString& nome, const QString& numero,
                          const QString& testo, const QString& data, const QString& memo,
                          const QString& livello1, const QString& livello2, const QString& utente)
{
    if (!MemTabX.isOpen())
        MemTabX.open();
    // Type, name and user together identify a row here, while GetV and SetV look at the name
    // alone. Two rows with the same name but different users can therefore coexist, and a read by
    // name gets the first one.
    if (!MemTabX.locate({QStringLiteral("Tipo"), QStringLiteral("Nome"), QStringLiteral("Utente")},
                        {tipo, nome, utente})) {
        MemTabX.append();
        MemTabX.setValue(QStringLiteral("Tipo"), tipo);
        MemTabX.setValue(QStringLiteral("Nome"), nome);
        MemTabX.setValue(QStringLiteral("Utente"), utente);
    }
    // The current row is now either the one found or the one just appended, so these values
    // overwrite an existing parameter completely, and an empty argument replaces the old value
    // too.
    MemTabX.setValue(QStringLiteral("Numero"), numero);
    MemTabX.setValue(QStringLiteral("Testo"), testo);
    MemTabX.setValue(QStringLiteral("Data"), data);
    MemTabX.setValue(QStringLiteral("Memo"), memo);
    MemTabX.setValue(QStringLiteral("Livello1"), livello1);
    MemTabX.setValue(QStringLiteral("Livello2"), livello2);
}

} // namespace core
