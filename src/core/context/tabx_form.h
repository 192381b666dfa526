#pragma once

#include "platform/db/db.h"
#include "platform/db/mem_table.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <typeindex>

namespace core {

class TDataSetTabella;
class TStatoSalva;

// The context object of one call of the library: who the user is, where users and their
// parameters live (the mode), the connections to the user archive and to up to five further
// archives, and the in-memory parameter set. Never shown; it only owns things.
class TTabXForm : public QObject
{
    Q_OBJECT

public:
    // Modes: 0 users and parameters in the user archive, 1 in INI files, 3 no user archive.
    TTabXForm(QObject* owner, quint8 modalita);
    ~TTabXForm() override;

    // The in-memory parameter set (Codice, Tipo, Nome, Numero, Testo, Data, Memo, Livello1,
    // Livello2, Utente).
    db::MemTable MemTabX;

    // Connections. Declared before their transactions and queries, so that these end first.
    db::Database IBDatabase1; // main archive
    db::Database IBDatabase2;
    db::Database IBDatabase3;
    db::Database IBDatabase4;
    db::Database IBDatabase5;
    db::Database IBDatabaseUser;
    db::Transaction IBTransaction1; // concurrency, no wait
    db::Transaction IBTransaction2;
    db::Transaction IBTransaction3;
    db::Transaction IBTransaction4;
    db::Transaction IBTransaction5;
    db::Transaction TransazioneUser;
    // Shared query of most user-archive operations: each one closes it, replaces its text and
    // opens it again, so they must not overlap.
    db::Query QueryMarvito;

    int NumeroUtente = 0;
    QString NomeUtente;
    QString PasswordUtente;
    quint8 Modalita = 0;
    QString Ditta;
    QString PercorsoVerde;
    QString PercorsoRosso;

    // Users.
    void SetUserPerNum(int numero);
    void SetUserPerNome(const QString& nome);
    int GetNumUser() const { return NumeroUtente; }
    QString GetNomeUser() const { return NomeUtente; }
    void CaricaUser(QStringList& lista);
    bool VerificaPasswordUser(const QString& nome, const QString& password);
    QString DecodificaNomeUser(int numero);
    int ProfiloSicurezzaUtente();

    // Connections to the archives; the path comes from a MemTabX parameter (1 to 5) or is
    // given (0). A failure shows "Errore apertura archivio" (an archive another program holds,
    // only the connect routine's warning that says so) and leaves it disconnected.
    // The main archive (0, 1) is created when missing; the further archives (2 to 4) and the
    // accounting program's (5) are only ever opened where they are.
    void ConnettiDatabase0(const QString& percorso, bool creaSeManca = true);
    void ConnettiDatabase1(const QString& parametro);
    void ConnettiDatabase2(const QString& parametro);
    void ConnettiDatabase3(const QString& parametro);
    void ConnettiDatabase4(const QString& parametro);
    void ConnettiDatabase5(const QString& parametro);
    // The company's main archive (parameter "Archivio") as the data modules open it: connected
    // through ConnettiDatabase1 when it is not yet, and then given the tables, columns,
    // generators and indices of the program's schema that it lacks (an archive of an earlier
    // build). A completion that fails goes to the user's Errore.sql and the log; the opening
    // goes on, and the next one tries again.
    void ConnettiArchivioDitta();

    // Writes a window handle into the host's window table.
    bool ScritturaHandleDiApertura(qint64 idFinestra, qint64 handle);

    // The in-memory parameter set.
    QString GetV(const QString& nome) const;
    QString GetM(const QString& nome) const;
    bool SetV(const QString& nome, const QString& testo);
    bool SetM(const QString& nome, const QString& testo);
    void Inserisci(const QString& tipo, const QString& nome, const QString& numero,
                   const QString& testo, const QString& data, const QString& memo,
                   const QString& livello1, const QString& livello2, const QString& utente);

    // -----------------------------------------------------------------------------------------
    // Settings (tabx_form_parametri.cpp). Every value is bound; the stored conventions stay as
    // other programs read them: apostrophes in TABX texts and memos become the acute accent
    // (U+00B4), numbers are written with a point, dates given as text are read day/month/year.

    // TABX by name, on the main archive in IBTransaction1. Reads answer empty text when there
    // is no row and let database errors through (db::Error); writers answer false on any
    // failure and commit retaining, so the windows' open datasets survive. Without the user
    // flag a write rewrites every row of that name, the users' own included.
    QString ValoreTabX(const QString& nome, bool perUtente = false);
    QString ValoreMTabX(const QString& nome, bool perUtente = false);
    bool SettaValoreTabX(const QString& nome, const QString& valore, bool perUtente = false);
    bool SettaValoreMTabX(const QString& nome, const QString& valore, bool perUtente = false);
    // The user's own value; the first time, the general value is copied into a user row.
    QString ValoreTabXUserCheckGen(const QString& nome);

    // TABX by project, situation and name, always for the current user (TIPO "TBX"). The
    // writers end IBTransaction1 with a full commit and show an error box on failure.
    bool VerificaEsistenzaInTabX(const QString& progetto, const QString& situazione,
                                 const QString& nome);
    bool AggiungiParametroInTabX(const QString& progetto, const QString& situazione,
                                 const QString& nome, const QString& numero, const QString& testo,
                                 const QString& data, const QString& memo, const QString& livello1,
                                 const QString& livello2);
    bool ScriviParametroInTabX(const QString& progetto, const QString& situazione,
                               const QString& nome, const QString& numero, const QString& testo,
                               const QString& data, const QString& memo);
    // The same row kept with these values whoever else keeps it meanwhile (another workstation
    // of the same user): updated where it is, added where it is not, in `tr` (the short
    // transaction of ConservaSenzaAttesa, which waits for no row: one that another transaction
    // holds fails at once, nothing written), rows that an earlier double insert left folded
    // into one. Shows no box: a database error goes on to the caller (db::Error). False when
    // the key is incomplete.
    bool ConservaParametroInTabX(db::Transaction& tr, const QString& progetto,
                                 const QString& situazione, const QString& nome,
                                 const QString& numero, const QString& testo, const QString& data,
                                 const QString& memo);
    // Copies TESTO and MEMO of the user's row into the MemTabX row of that name.
    bool CaricaParametroDaTabX(const QString& progetto, const QString& situazione,
                               const QString& nome);
    // Loads the user's "TBX" rows into MemTabX.
    void AggiornaParametriTabX();

    // The user's parameters for the current company (TABMARVITO in mode 0, the user's INI
    // file in mode 1, nothing in mode 3), mirrored as INI text into UTENTI.MARVITO. Values are
    // stored as given (no accent conversion).
    QString CaricaParametro(const QString& parametro);
    void SettaParametro(const QString& parametro, const QString& valore);
    void ScriviParametroMarvito(const QString& ditta, const QString& parametro,
                                const QString& valore);
    // Rebuilds user n's INI text ("[company]" headings, "parameter=value" lines, LF endings).
    void ScriviMarvito(int utente);
    void CaricaMarvito() {}
    void SettaFileIni(const QString& sezione, const QString& chiave, const QString& valore);

    // Stores a form script in TABSCRIPT unless one is there already (forza "1" replaces it).
    // False when the user archive could not be read or written.
    bool IniScriptForm(const QString& progetto, const QString& scriptform, const QString& contesto,
                       const QString& utente, const QString& script, const QString& forza);

    // -----------------------------------------------------------------------------------------
    // Edit cycle of the simple table windows, generators and calls into sibling libraries
    // (edit_tabella.cpp). The bookmark, its validity and the save state belong to the window,
    // which shows the state on its save button.

    void AggiornaTabella(TDataSetTabella& ds, QVariant& segnalibro, bool vai);
    void ChiudiTransazione(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                           TStatoSalva& stato);
    void ChiudiTransEAggiorna(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                              TStatoSalva& stato);
    void NuovoIntSuLast(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                        TStatoSalva& stato);
    void NuovoIntSuMax(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato,
                       const QString& tabella);
    void NuovoIntSuGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                              TStatoSalva& stato, const QString& generatore);
    void NuovoIntSuGenSQL(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                          TStatoSalva& stato, const QString& tabella, const QString& generatore);
    void Annulla(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato);
    bool Elimina(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato);
    void Azzera(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato,
                const QString& tabella);
    void Chiudi(TDataSetTabella& ds, TStatoSalva& stato);
    void AggiornamentoDaPulsante(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                 TStatoSalva& stato);
    // The row lock taken before an edit starts; false (after the warning) stops the edit.
    bool EventoBeforeEditDataSet(TDataSetTabella& ds, TStatoSalva& stato, const QString& tabella);
    void SetVerde(const QString& percorso) { PercorsoVerde = percorso; }
    void SetRosso(const QString& percorso) { PercorsoRosso = percorso; }

    // The next value of a generator of the main archive (each call consumes one).
    QString ValoreGeneratore(const QString& nome);
    bool CreaGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                        TStatoSalva& stato, const QString& nome);
    bool SetGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato,
                       const QString& nome, qint64 valore);
    bool CheckGeneratore(TDataSetTabella& ds, const QString& nome);

    // Calls an entry (one integer argument) of a library of the program's libraries folder,
    // named without folder; the library stays loaded. Anything missing does nothing.
    void AvviaFunzXDll(const QString& libreria, const QString& funzione, int argomento);
    // Hands a query or an in-memory table to the print library with a title and report name.
    void LanciaStampaConDll(const QString& titolo, const QString& report, db::Query& dati);
    void LanciaStampaConDll(const QString& titolo, const QString& report, db::MemTable& dati);

    // The folder of the host program (ends with '/').
    const QString& CartellaBase() const { return cartellaBase_; }
    // mode 1: the INI files of users
    QString PercorsoUtentiIni() const;
    QString PercorsoIniUtente() const;

private:
    QString LeggiPasswordUtente(const QString& nome);
    int CodiceUtentePerNome(const QString& nome);
    QString DittaUtentePerNome(const QString& nome);
    QString NomeUtentePerNumero(int numero);
    void CreaTabScript();
    void ConnettiDatabaseN(db::Database& database, const QString& percorso,
                           bool creaSeManca = true);
    // First column of the first row of a user-archive look-up through QueryMarvito with one
    // bound value; empty when there is no row, the column is null or the table is missing.
    QString LeggiDaUtenti(const QStringList& sql, const QString& parametro, const QVariant& v);
    void RiavviaTransazioneUser();
    // Ends the user-archive transaction by rollback after a failed write; a failure of the
    // rollback itself changes nothing for the caller, who reports the write.
    void AnnullaTransazioneUser();

    QString cartellaBase_;

    // Settings reads, prepared once (the most read rows of the system): text or memo, general
    // or per user. Declared last, so that they go before the connections they use.
    QString LeggiTabX(bool memo, const QString& nome, bool perUtente);
    bool ScriviTabX(bool memo, const QString& nome, const QString& valore, bool perUtente);
    std::unique_ptr<db::Query> letturaTabX_[4];

public:
    // What a room keeps on this context's connections for the context's life, such as
    // statements it runs again and again, prepared once: one object of each type T (built
    // from the context), made on first use and freed before the connections it uses.
    template <typename T> T& Dotazione()
    {
        std::shared_ptr<void>& d = dotazioni_[std::type_index(typeid(T))];
        if (!d)
            d = std::make_shared<T>(*this);
        return *static_cast<T*>(d.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> dotazioni_;
};

// The heap cell holding the reference to a call's context object: made by the window opener,
// kept by the data modules, copied by every window; freed with the context object.
struct TCellaContesto
{
    TTabXForm* Contesto = nullptr;
};

// A user's parameters as the INI text kept in UTENTI.MARVITO: a section per company, a line
// per parameter, in the order they were written. Read in `transazione` (started when needed).
QString TestoMarvito(db::Database& database, db::Transaction& transazione, int utente);

// Writes that text into the user's UTENTI.MARVITO in `transazione`, which the caller commits.
// Throws db::Error when the user's row is not there to take it.
void AggiornaMarvito(db::Database& database, db::Transaction& transazione, int utente);

// Writes a user's parameters for one company into the user archive in one transaction, each
// row numbered after the user's last, and the MARVITO text once at the end; committed
// together. For an archive being prepared, before any context object exists.
void ScriviParametriMarvito(db::Database& archivioUtenti, int utente, const QString& ditta,
                            const QList<std::pair<QString, QString>>& parametri);

// "Attenzione: il codice <codice> è già stato registrato ...": a new row's key another
// operator stored first.
QString MessaggioCodiceDuplicato(const QString& codice);

} // namespace core
