#pragma once

#include "core/context/tabx_form.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace core {

class TBloccoRiga;
class TDBRecordLocker;

// The business data module of the large windows (client register, professionals, documents,
// recalls): the lock transactions of the master tables and documents, the company parameters
// copied into MemTabX, the project and window situation codes, new codes, existence checks,
// small decoders and the connections to the further archives. It owns neither the context
// object nor its cell, and must be freed before them.
class TDataModuleKestrumF : public QObject
{
    Q_OBJECT

public:
    // Copies the company parameters and prepares the lock transactions. When the main archive
    // file is missing it warns and stays without locks, with every code 0.
    TDataModuleKestrumF(QObject* owner, TCellaContesto* cella);
    ~TDataModuleKestrumF() override;

    TCellaContesto* CellaContesto;
    int CodiceProgetto = 0;
    // The situation codes of the windows and grids working on this data module; 0 each when
    // the module could not be prepared.
    static constexpr int kNumeroSituazioni = 116;
    std::array<int, kNumeroSituazioni> Situazioni{};
    // The situation codes in use, in ascending order.
    static const std::array<int, kNumeroSituazioni>& CodiciSituazione();

    TTabXForm* Contesto() const { return CellaContesto ? CellaContesto->Contesto : nullptr; }

    // Lock transactions: the document locks share TransactionLockFatture; the other three
    // document ones are kept for the windows that name them. The others belong to one
    // CheckLock operation each.
    db::Transaction* TransactionLockFatture() { return lockFatture_.get(); }
    db::Transaction* TransactionLockFattur2() { return lockFattur2_.get(); }
    db::Transaction* TransactionLockPreFatt() { return lockPreFatt_.get(); }
    db::Transaction* TransactionLockFtProf() { return lockFtProf_.get(); }
    db::Transaction* TransactionLockClienti();
    db::Transaction* TransactionLockProfess();
    db::Transaction* TransactionLockProfApp();
    db::Transaction* TransactionLockPrestaz();
    db::Transaction* TransactionLockStanze();
    db::Transaction* TransactionLockMacchin();
    db::Transaction* TransactionLockFrasi();
    db::Transaction* TransactionLockColori();
    db::Transaction* TransactionLockPersone();
    db::Transaction* TransactionLockPrestCons();
    db::Transaction* TransactionLockReferti();
    db::Transaction* TransactionLockRichiami();
    db::Transaction* TransactionLockTerapie();
    db::Transaction* TransactionLockTimbMul();
    db::Transaction* TransactionLockPrestStd();
    db::Transaction* TransactionLockAgeRig();

    // Core checks and helpers.
    bool VerificaBinDir();
    bool VerificaCollContabilita();
    static void PuliziaFileTemporaneiStampa(const QString& report);
    void RicercaQorForm(const QString& richiesta, QString& risposta);
    static void EstraiDatoDalleNote(const QString& note, const QString& tag, QString& valore);
    static void SuddividiInRigheTesto(const QString& testo, QStringList& righe);
    void DecodificaTelefonoNote(const QString& codiceCliente, QString& testo);
    bool DecodificaPercorsoBase(const QString& idPercorso, QString& cartella);

    // Row locks of the master tables: with `blocca` true the row is held until the next call
    // of the same operation (which first releases it) or the end of the data module; a
    // conflict warns and answers false. With `blocca` false the lock is released; true.
    bool CheckLockClienti(const QString& codice, bool blocca);
    bool CheckLockProfess(const QString& codice, bool blocca);
    bool CheckLockProfApp(const QString& codice, bool blocca);
    bool CheckLockPrestaz(const QString& codiceProfessionista, bool blocca);
    bool CheckLockStanze(const QString& codice, bool blocca);
    bool CheckLockMacchin(const QString& codice, bool blocca);
    bool CheckLockFrasi(const QString& codice, bool blocca);
    bool CheckLockColori(const QString& codice, bool blocca);
    bool CheckLockPersone(const QString& codice, bool blocca);
    bool CheckLockPrestCons(const QString& id, bool blocca);
    bool CheckLockReferti(const QString& codice, bool blocca);
    bool CheckLockRichiami(const QString& id, bool blocca);
    bool CheckLockPrestStd(const QString& codicePrestazione, bool blocca);
    bool CheckLockTimbMul(const QString& codice, const QString& messaggio, bool blocca);
    bool CheckLockTerapie(const QString& idTerapia, bool blocca);
    // The hour is read as a time ("9:30", "09:30:00"); a text that is no time throws db::Error
    // before anything is released or locked.
    bool CheckLockAgeRig(const QString& idScheda, const QString& ora, const QString& codiceStanza,
                         bool blocca);

    // New codes: proposals only, read and not reserved (see MessaggioCodiceDuplicato).
    void NuovoCodiceCliente(QString& codice);
    void NuovoCodicePersone(QString& codice);
    void NumeroTerapia(QString& numero);

    // Existence checks and decoders on the main archive.
    bool VerificaEsistenzaCliente(const QString& codice);
    bool VerificaEsistenzaColore(const QString& codice);
    bool VerificaEsistenzaProfApp(const QString& codice);
    int OttieniColore(const QString& codice);
    bool DecodificaGrPrest(const QString& codice, QString& descrizione);
    void DecodificaDescr1ClCli(quint8 tabella, const QString& descrizione, QString& descrizione1);

    // A proposed code stored by a window may meet a row another operator stored meanwhile:
    // the windows test the database error with ChiaveDuplicata and show this message.
    static bool ChiaveDuplicata(const db::Error& errore);
    static QString MessaggioCodiceDuplicato(const QString& codice);

    // Further archives. Each answers whether its connection is open and answering afterwards.
    bool ConnettiArchivioAlt();
    bool ConnettiArchiviPrestazConsigliate();
    bool ConnettiArchiviFuji();

    // Moves the stored paths of the enabled further archives onto the disk unit (a drive
    // letter, or a mount prefix beginning with "/") that connected archive `archivio`
    // (0 alternative company, 1 recommended services, 2 imaging), and reports them.
    void ReimpostaPercorsiArchivi(int archivio, const QString& unita);

private:
    bool Blocca(TBloccoRiga* blocco, const QString& chiave, bool blocca,
                const QString& messaggio = {});
    void NuovoCodice(const QString& tabella, int larghezzaIniziale, QString& codice);
    bool EsisteCodice(const QString& tabella, const QString& codice);
    bool ConnettiConTentativi(int archivio);

    quint8 StatoContabScadValore = 0;
    bool StatoContabScadCalcolato = false;

    std::unique_ptr<db::Transaction> lockFatture_, lockFattur2_, lockPreFatt_, lockFtProf_;
    std::unique_ptr<TBloccoRiga> clienti_, profess_, profApp_, prestaz_, stanze_, macchin_, frasi_,
        colori_, persone_, prestCons_, referti_, richiami_, terapie_, timbMul_, prestStd_;
    // The therapy rows are locked in the therapy header's transaction.
    std::unique_ptr<TDBRecordLocker> righeTerapia_;
    std::unique_ptr<db::Transaction> lockAgeRig_;
    std::unique_ptr<TDBRecordLocker> ageRig_;
};

// The cell through which windows share a data module.
struct TCellaDataModuleKestrumF
{
    TDataModuleKestrumF* DataModule = nullptr;
};

// A window's hold on its business data module: either its own (made on the context cell and
// freed with the hold) or one lent by another window. The lender frees the module when its
// hold ends; a borrower that is still alive then finds no module instead of a dangling one.
class TUsoDataModuleKestrumF
{
public:
    // Own module on the context.
    explicit TUsoDataModuleKestrumF(TCellaContesto* cellaContesto);
    // Borrowed from another window's hold (the lender's window must outlive this one).
    explicit TUsoDataModuleKestrumF(const TUsoDataModuleKestrumF* prestatore);
    ~TUsoDataModuleKestrumF();
    TUsoDataModuleKestrumF(const TUsoDataModuleKestrumF&) = delete;
    TUsoDataModuleKestrumF& operator=(const TUsoDataModuleKestrumF&) = delete;

    TDataModuleKestrumF* DataModule() const { return cella_ ? cella_->DataModule : nullptr; }
    TCellaContesto* CellaContesto() const;
    bool Proprietario() const { return proprietario_; }

private:
    std::shared_ptr<TCellaDataModuleKestrumF> cella_;
    TCellaContesto* cellaContesto_ = nullptr;
    bool proprietario_ = false;
};

} // namespace core
