#pragma once

#include "core/context/tabx_form.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace db {
class MemTable;
}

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
    // A mobile number an SMS can go to: not empty, beginning with "3", digits only.
    static bool NumeroCellValido(const QString& numero);
    // The first of the four numbers, in their order, that NumeroCellValido accepts; empty
    // when none does.
    static void CheckNumInvioSMS(const QString& numero1, const QString& numero2,
                                 const QString& numero3, const QString& numero4, QString& numero);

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

    // -----------------------------------------------------------------------------------------
    // Patients copied between the main archive and the alternative company's (IBDatabase2,
    // which ConnettiArchivioAlt connects). The test looks for the patient among the target's
    // clients (same name and birth date, or same name and city) and asks for confirmation; the
    // copy gives the patient the target's next free code, never overwriting a client stored
    // there, and answers false with a message when the source patient no longer exists.
    bool VerificaRibaltabilitaPazienteDaDittaAlt(const QString& codice);
    bool RibaltamentoPazienteDaDittaAlt(const QString& codice, QString& nuovoCodice);
    bool VerificaRibaltabilitaPazienteSuDittaAlt(const QString& codice);
    bool RibaltamentoPazienteSuDittaAlt(const QString& codice, QString& nuovoCodice);
    // NuovoCodiceCliente on the alternative archive; empty when it is not connected.
    void NuovoCodiceClienteDittaAlt(QString& codice);

    // -----------------------------------------------------------------------------------------
    // The diary: day sheets of an agenda professional (AGETEST), their slots (AGERIG), the
    // numbering of the slots and the history of their changes (STOAGE). Hours are texts read
    // as times ("9:30", "09:30:00") and stored "hh:mm"; a text that is no time is refused with
    // a message.

    // Sheets and empty slots of the professional from his base week, for each date of the
    // range whose weekday ("LUN" ... "DOM") `giorni` names. Each sheet is generated whole or
    // not at all; existing sheets and slots are never changed. False stops at that date.
    bool GeneraSchede(const QString& giorni, const QString& professionista, const QDate& primo,
                      const QDate& ultimo, const QString& didascalia, bool saltaSenzaBase);
    bool VerificaEsistenzaRecordAgeRig(const QString& idScheda, const QString& ora,
                                       const QString& codiceStanza);
    // Adds a slot to an existing sheet within the standard hours, committed retaining.
    bool InserisciRecordAgeRig(const QString& idScheda, const QString& ora,
                               const QString& codiceStanza, const QString& colore);
    // Numbers the slots of one sheet (or of every sheet of the dates) 1, 2, 3 ... by hour and
    // room. False with `messaggio` when there is no sheet or some slot could not be numbered
    // (the others keep their new numbers).
    bool RinumeraAppuntamenti(const QString& idScheda, QString& messaggio, const QDate& primo,
                              const QDate& ultimo);
    // History of one change of a slot: RiversaRecordInStorico before the change copies the slot
    // (kind 0 new, 1 edit, 2 delete, 3 change of hour) and gives the history ID;
    // AggiornaRecordInStorico after it, with the slot's key as it is then, records what changed.
    bool RiversaRecordInStorico(const QString& idScheda, const QString& ora,
                                const QString& codiceStanza, quint8 operazione,
                                QString& idStorico);
    bool AggiornaRecordInStorico(const QString& idScheda, const QString& ora,
                                 const QString& codiceStanza, quint8 operazione,
                                 const QString& idStorico);

    // An appointment of the diary invoiced (defined with the document engine): a new document
    // of the professional's own series when his notes carry "<FATTURA EMESSA DAL
    // PROFESSIONISTA>", else of the general invoices, with its lines, stamp duty, costs and
    // internal sub-documents; or a document of the client of that day chosen again. The new
    // document is whole or not made at all, and only then is the appointment's note marked.
    bool FatturaAppuntamentoAgenda(const QString& idScheda, const QString& ora,
                                   const QString& codiceStanza, const QString& professionista,
                                   bool ciclo, bool& serieProfessionista, QString& idDocumento);
    // The personalised line (an empty separator and the text of RigaPersCiclo or RigaPersAge)
    // after the last line of a document; the agenda one only for ProfessRigaPersAge when set.
    bool ValutaAggiuntaRigaPersCicloFtProf(const QString& id, bool commit, QString& messaggio);
    bool ValutaAggiuntaRigaPersCicloFatture(const QString& id, bool commit, QString& messaggio);
    bool ValutaAggiuntaRigaPersAgeFtProf(const QString& id, bool commit, QString& messaggio);
    bool ValutaAggiuntaRigaPersAgeFatture(const QString& id, bool commit, QString& messaggio);

    // -----------------------------------------------------------------------------------------
    // The accounting program (documents/contabilita defines these members; whoever calls them
    // links the document engine). They work on the context's accounting connection, which the
    // caller has connected.

    // Copies a printed invoice of series 0 / 2 into the accounting archive, holder and lines
    // with it, or leaves it alone when its electronic invoice is made and the user does not
    // ask for it again. True, or throws core::ErroreUtente (the message to show) or
    // db::Error (a failed read).
    bool CheckFattureInBrelona(const QString& id);
    bool CheckFattur2InBrelona(const QString& id);
    // Where the chart of accounts lives: 0 standard not recognised, 1 file-based tables, 2
    // relational chart mirrored into the file-based one, 3 relational chart only. Worked out
    // once per data module; a failed read throws db::Error and is tried again next time.
    quint8 StatoContabScad();
    // A setting of the accounting archive's TABX (the current user's own with `perUtente`);
    // empty when absent. Database errors are thrown.
    void ValoreTabXBrelona(const QString& nome, bool perUtente, QString& valore);
    // The electronic-invoice folder of a document: base folder, year and month (created when
    // missing), each ending with a separator. The same for every series.
    void ComponiPercorsoFTEFatture(const QString& cartellaBase, QString& percorso,
                                   const QDate& data);
    void ComponiPercorsoFTEPreFatture(const QString& cartellaBase, QString& percorso,
                                      const QDate& data);
    void ComponiPercorsoFTEFattur2(const QString& cartellaBase, QString& percorso,
                                   const QDate& data);
    void ComponiPercorsoFTEFattur3(const QString& cartellaBase, QString& percorso,
                                   const QDate& data);
    void ComponiPercorsoFTEFtProf(const QString& cartellaBase, QString& percorso,
                                  const QDate& data);
    // Export hooks of the electronic-invoice file of document `id` at `percorso`, one per
    // series: they do nothing.
    void ExportFTEFatture(const QString& id, const QString& percorso);
    void ExportFTEPreFatture(const QString& id, const QString& percorso);
    void ExportFTEFattur2(const QString& id, const QString& percorso);
    void ExportFTEFattur3(const QString& id, const QString& percorso);
    void ExportFTEFtProf(const QString& id, const QString& percorso);

    // -----------------------------------------------------------------------------------------
    // Documents of the five series: 0 invoices, 1 pre-invoices (quotes), 2 and 3 invoices of
    // lines 2 and 3, 4 invoices in a professional's name. Each family is one implementation in
    // the document engine (documents/engine, which defines these members; whoever calls them
    // links it), given the series; the names below only pick the series.

    // Creation with the series' defaults and the next number of the year, committed together;
    // the out ID is the new header's whatever happens. False after an error box.
    bool InserisciFattura(QString& id, qint16 tipoIva, const QDate& data);
    bool InserisciPreFattura(QString& id, qint16 tipoIva, const QDate& data);
    bool InserisciFattura2(QString& id, qint16 tipoIva, const QDate& data);
    bool InserisciFattura3(QString& id, qint16 tipoIva, const QDate& data);
    bool InserisciFatturaProf(QString& id, const QString& professionista, const QDate& data,
                              qint16 tipoIva);
    // Numbers an existing header; false when another program's numbering overlapped or the
    // series byte is not 0 to 4. Database errors are thrown (db::Error).
    bool AssegnaNumeroDocumento(const QString& id, quint8 serie);
    // The next number of the series for today's year (a proposal: nothing is reserved).
    void NumeroDocumentoFattura(QString& numero);
    void NumeroDocumentoPreFattura(QString& numero);
    void NumeroDocumentoFattura2(QString& numero);
    void NumeroDocumentoFattura3(QString& numero);
    void NumeroDocumentoFatturaProf(QString& numero);
    // The next NFTPROF of the professional; false when his last number is no counter.
    bool NumeroFatturaProf(const QString& professionista, QString& numero);

    // Totals and VAT slots from the lines; false with an error box when the archive refuses
    // the update, false with `messaggio` when the lines carry more rates than three slots.
    bool CalcolaImportiTotaliFattura(const QString& id, bool commit, QString& messaggio);
    bool CalcolaImportiTotaliPreFattura(const QString& id, bool commit, QString& messaggio);
    bool CalcolaImportiTotaliFattura2(const QString& id, bool commit, QString& messaggio);
    bool CalcolaImportiTotaliFattura3(const QString& id, bool commit, QString& messaggio);
    bool CalcolaImportiTotaliFatturaProf(const QString& id, bool commit, QString& messaggio);
    // Unit price times quantity, to the cent.
    double ImportoRigaFatture(double prezzo, double quantita);
    double ImportoRigaPreFatture(double prezzo, double quantita);
    double ImportoRigaFatture2(double prezzo, double quantita);
    double ImportoRigaFatture3(double prezzo, double quantita);
    double ImportoRigaFattureProf(double prezzo, double quantita);

    // Document locks, all through TransactionLockFatture: one document at a time per data
    // module, whatever its series. `blocca` false only releases.
    bool CheckLockFatture(const QString& id, bool blocca);
    bool CheckLockPreFatt(const QString& id, bool blocca);
    bool CheckLockFattur2(const QString& id, bool blocca);
    bool CheckLockFattur3(const QString& id, bool blocca);
    bool CheckLockFtProf(const QString& id, bool blocca);
    bool VerificaEsistenzaFattura(const QString& id);
    bool VerificaEsistenzaPreFatt(const QString& id);
    bool VerificaEsistenzaFattur2(const QString& id);
    bool VerificaEsistenzaFattur3(const QString& id);
    bool VerificaEsistenzaFtProf(const QString& id);
    bool VerificaEsistenzaProfess(const QString& codice);
    bool VerificaEsistenzaPrestaz(const QString& professionista, const QString& prestazione);
    void TrovaPrimoPianoTerapiaChiuso(const QString& cliente, QString& id);

    // Stamp duty: set when the document reaches the minimum, taken off on confirmation when it
    // no longer does; the totals follow. False with `messaggio` when a write failed.
    bool VerificaEAssegnaBolloFatture(const QString& id, QString& messaggio);
    bool VerificaEAssegnaBolloPreFatture(const QString& id, QString& messaggio);
    bool VerificaEAssegnaBolloFattur2(const QString& id, QString& messaggio);
    bool VerificaEAssegnaBolloFattur3(const QString& id, QString& messaggio);
    bool VerificaEAssegnaBolloFtProf(const QString& id, QString& messaggio);

    // A pre-invoice and its internal ones turned into an invoice of today with its internal
    // invoices, or nothing at all; and the pre-invoice deleted afterwards.
    bool RiversaPreFattInFatt(const QString& idPreFattura, QString& idFattura, QString& messaggio);
    bool EliminaPreFatt(const QString& id, QString& messaggio);

    // Lines the engine writes into a document's text by itself. Each `ValutaGenTesto` test
    // says whether its text is due; each `GeneraTesto` writer appends it after the last line,
    // takes back only its own lines when the archive refuses one (false with `messaggio`) and,
    // with `commit`, commits the shared transaction on success.
    // The service of the header with its price-list description, price and rate, and the
    // linked service after it (only while the text is empty and never generated).
    bool ValutaGenTestoFatturePrestaz(const QString& id);
    bool ValutaGenTestoPreFatturePrestaz(const QString& id);
    bool ValutaGenTestoFattur2Prestaz(const QString& id);
    bool ValutaGenTestoFattur3Prestaz(const QString& id);
    bool ValutaGenTestoFtProfPrestaz(const QString& id);
    bool GeneraTestoFatturePrestaz(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoPreFatturePrestaz(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFattur2Prestaz(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFattur3Prestaz(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFtProfPrestaz(const QString& id, bool commit, QString& messaggio);
    bool ValutaGenTestoPrestazColl(const QString& professionista, const QString& prestazione);
    bool GeneraTestoFatturePrestazColl(const QString& id, const QString& professionista,
                                       const QString& prestazione, const QString& quantita,
                                       const QString& prezzo, bool commit, QString& messaggio);
    bool GeneraTestoPreFatturePrestazColl(const QString& id, const QString& professionista,
                                          const QString& prestazione, const QString& quantita,
                                          const QString& prezzo, bool commit, QString& messaggio);
    bool GeneraTestoFattur2PrestazColl(const QString& id, const QString& professionista,
                                       const QString& prestazione, const QString& quantita,
                                       const QString& prezzo, bool commit, QString& messaggio);
    bool GeneraTestoFattur3PrestazColl(const QString& id, const QString& professionista,
                                       const QString& prestazione, const QString& quantita,
                                       const QString& prezzo, bool commit, QString& messaggio);
    bool GeneraTestoFtProfPrestazColl(const QString& id, const QString& professionista,
                                      const QString& prestazione, const QString& quantita,
                                      const QString& prezzo, bool commit, QString& messaggio);
    // The professional's stamp (not for invoices in a professional's name).
    bool ValutaGenTestoFattureTimbro(const QString& id);
    bool ValutaGenTestoPreFattureTimbro(const QString& id);
    bool ValutaGenTestoFattur2Timbro(const QString& id);
    bool ValutaGenTestoFattur3Timbro(const QString& id);
    bool GeneraTestoFattureTimbro(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoPreFattureTimbro(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFattur2Timbro(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFattur3Timbro(const QString& id, bool commit, QString& messaggio);
    // The company's special communication on documents of the listed professionals.
    bool ValutaGenTestoFattureComSpe(const QString& id);
    bool ValutaGenTestoPreFattureComSpe(const QString& id);
    bool ValutaGenTestoFattur2ComSpe(const QString& id);
    bool ValutaGenTestoFattur3ComSpe(const QString& id);
    bool ValutaGenTestoFtProfComSpe(const QString& id);
    bool GeneraTestoFattureComSpe(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoPreFattureComSpe(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFattur2ComSpe(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFattur3ComSpe(const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoFtProfComSpe(const QString& id, bool commit, QString& messaggio);
    // The 730 consent: the client's latest decision in the series (-1 when none), and the
    // sentence of non-consent looked for and appended.
    int DeterminaUltimoConsenso730(const QString& cliente, const QString& idEscluso, quint8 serie);
    bool VerificaPresenzaTestoFattureConsenso730(const QString& id, quint8 serie);
    bool GeneraTestoFattureConsenso730(const QString& id, quint8 serie, bool commit,
                                       QString& messaggio);

    // Administrative costs: the company's fee put on a document from its start day on, taken
    // off on confirmation when the document is excluded; the totals follow. False with
    // `messaggio` when a write failed.
    bool VerificaEAssegnaSpeseAmmFatture(const QString& id, QString& messaggio);
    bool VerificaEAssegnaSpeseAmmPreFatture(const QString& id, QString& messaggio);
    bool VerificaEAssegnaSpeseAmmFattur2(const QString& id, QString& messaggio);
    bool VerificaEAssegnaSpeseAmmFattur3(const QString& id, QString& messaggio);
    bool VerificaEAssegnaSpeseAmmFtProf(const QString& id, QString& messaggio);

    // Internal sub-documents of a document split among professionals. The split table
    // (RipartizioniFatt) is made by ComponiRipartizioniFatt, one row per service line:
    // CodiceProfessionista, RagSoc, Percentuale, Importo, CodicePrestazione,
    // PercentualePrestazione, AliquotaIva, NRiga. A regeneration replaces the old
    // sub-documents and marks the main document in one unit: it happens whole or not at all.
    bool ComponiRipartizioniFatt(const QString& id, quint8 serie, db::MemTable& tabella);
    bool GeneraFattureInterne(const QString& id, quint8 serie, db::MemTable& tabella, bool chiedi);
    bool CheckFattureInterne(const QString& id, quint8 serie);
    bool ControllaFattureInterne(const QString& id, quint8 serie, bool chiedi);
    bool EliminaFattureInterne(const QStringList& ids, quint8 serie);

private:
    // The document families, given the series byte (0 to 4).
    bool Inserisci(int serie, QString& id, qint16 tipoIva, const QDate& data,
                   const QString& professionista);
    void NumeroDocumento(int serie, QString& numero);
    bool CalcolaImportiTotali(int serie, const QString& id, bool commit, QString& messaggio);
    bool CheckLockDocumento(int serie, const QString& id, bool blocca);
    bool VerificaEsistenzaDocumento(int serie, const QString& id);
    bool VerificaEAssegnaBollo(int serie, const QString& id, QString& messaggio);
    bool ValutaGenTesto(int famiglia, int serie, const QString& id);
    bool GeneraTesto(int famiglia, int serie, const QString& id, bool commit, QString& messaggio);
    bool GeneraTestoPrestazColl(int serie, const QString& id, const QString& professionista,
                                const QString& prestazione, const QString& quantita,
                                const QString& prezzo, bool commit, QString& messaggio);
    bool VerificaEAssegnaSpeseAmm(int serie, const QString& id, QString& messaggio);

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
