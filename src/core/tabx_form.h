#pragma once

#include "platform/db/db.h"
#include "platform/db/mem_table.h"

#include <QObject>
#include <QString>
#include <QStringList>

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
    // given (0). A failure shows "Errore apertura archivio" and leaves it disconnected.
    void ConnettiDatabase0(const QString& percorso);
    void ConnettiDatabase1(const QString& parametro);
    void ConnettiDatabase2(const QString& parametro);
    void ConnettiDatabase3(const QString& parametro);
    void ConnettiDatabase4(const QString& parametro);
    void ConnettiDatabase5(const QString& parametro);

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
    void ConnettiDatabaseN(db::Database& database, const QString& percorso);
    // First column of the first row of a user-archive look-up through QueryMarvito with one
    // bound value; empty when there is no row, the column is null or the table is missing.
    QString LeggiDaUtenti(const QStringList& sql, const QString& parametro, const QVariant& v);
    void RiavviaTransazioneUser();

    QString cartellaBase_;
};

// The heap cell holding the reference to a call's context object: made by the window opener,
// kept by the data modules, copied by every window; freed with the context object.
struct TCellaContesto
{
    TTabXForm* Contesto = nullptr;
};

// Frees the context object in the cell and the cell itself; the pointer is left null.
void LiberaContesto(TCellaContesto*& cella);
