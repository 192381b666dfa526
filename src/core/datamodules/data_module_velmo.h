#pragma once

#include "core/context/tabx_form.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <optional>

namespace core {

class TBloccoRiga;
class TDataSetQuery;

// The data module every entry function makes right after the context object: the company
// parameters copied into MemTabX, the main-archive connection, the row locks of performed
// services, service codes and instalments, the module's project and window situation codes,
// the code look-ups through the lookup library and the accounting-link check.
class TDataModuleVelmo : public QObject
{
    Q_OBJECT

public:
    TDataModuleVelmo(QObject* owner, TCellaContesto* cella);
    ~TDataModuleVelmo() override;

    TCellaContesto* CellaContesto;
    int CodiceProgetto = 0;           // 522 once the main archive is connected
    std::array<int, 23> Situazioni{}; // situation code i is Situazioni[i - 1] == i

    TTabXForm* Contesto() const { return CellaContesto ? CellaContesto->Contesto : nullptr; }

    bool CheckLockEseguito(const QString& id, bool blocca);
    bool CheckLockGPrestaz(const QString& id, bool blocca);
    bool CheckLockRate(const QString& id, bool blocca);

    QString RicercaQorForm(const QString& richiesta);
    QString RicercaProfessionista(const QString& codiceCorrente);
    QString RicercaPrestaz(const QString& codiceProfessionista, const QString& codiceCorrente);
    QString RicercaPagamento(const QString& codiceCorrente);

    bool CheckCollegamentoContabilita();
    // The accounting archive's invoice lines (LINEE of type "FT") in name order, and the
    // document types of one line in their order; read on IBDatabase5, which
    // CheckCollegamentoContabilita opens, in a read-only transaction of their own. Database
    // errors come through (db::Error).
    QStringList LineeFattureContabilita();
    QStringList TipiDocumentoContabilita(const QString& linea);
    // Whether a fee-note line and document type can be stored where fee notes keep them (the
    // accounting archive's FATTURE, and the main archive's numbering of fee notes by line):
    // the warning naming the first that is longer than its column, or the empty text. A
    // column the archives cannot tell about (no link, no such table) takes any length.
    QString AvvisoLineaTipoParcelle(const QString& linea, const QString& tipo);

    // The services card's patient list, read on demand as the card's grid scrolls; null
    // without a main archive. It reads in a read-only read-committed transaction of its own,
    // started at each opening and ended when the rows are all read or the list closes: every
    // opening shows what the other operators have committed, and an open list holds back
    // neither their work nor the archive's garbage collection.
    TDataSetQuery* QueryClienti();
    // Makes the list's statement, complete with its order, start at the client `codice`: the
    // rows from his own value of the order's first key on (read by his code), so that a list
    // opened on a client halfway down 100,000 reads no row above him. Nothing changes when
    // the order's first key is not a column of CLIENTI.
    void PartiDaCliente(const QString& codice);
    // Its statement: code and name of every patient, or of those whose name contains
    // `ricerca` (a typed apostrophe is looked for as the acute accent it is stored as). The
    // order is the grid's, added when the list opens. A text longer than the names hold
    // finds nobody. With `conClassificazione` each row also carries CLASSIFICAZIONE2 (the
    // card draws lost patients grey).
    void PreparaQueryClienti(const QString& ricerca, bool conClassificazione = false);
    // The characters a patient's name holds, the most the search can use (0 when unknown).
    // Read from the catalogue once: the archive's structure does not change under the module.
    int LunghezzaRicercaClienti() const;

    // The three lock transactions, each a no-wait snapshot transaction of the main archive
    // with the row it holds (none before the archive is connected).
    std::unique_ptr<TBloccoRiga> Transaction_LockEseguito;
    std::unique_ptr<TBloccoRiga> Transaction_LockGPrestaz;
    std::unique_ptr<TBloccoRiga> Transaction_LockRate;

private:
    bool CheckLock(TBloccoRiga* blocco, const QString& id, bool blocca);

    std::unique_ptr<TDataSetQuery> queryClienti_;
    mutable std::optional<int> lunghezzaRicercaClienti_;
};

// The heap cell holding a data module, handed by the openers to the windows.
struct TCellaDataModule
{
    TDataModuleVelmo* DataModule = nullptr;
};

} // namespace core
