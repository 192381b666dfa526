#pragma once

// The professionals' register (PROFESS): a record window whose third page is the current
// professional's price list (PRESTAZ), edited in memory and stored whole, with the professional
// print. No entry function opens it: other windows open it on one professional through the
// opening protocol (aperture_professionisti.h).
//
// The price list page holds the professional's row lock from its opening to its closing, so
// that no other operator opens the same list (empty or not) while it is being edited; the
// price-list rows' own lock is held beside it, and let go only for the moment of the store,
// which replaces the rows in one transaction.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"

#include <functional>
#include <memory>

class QStackedWidget;

namespace core {
class TDataSetMemoria;
class TPaginaLista;
class TQorGrid;
} // namespace core

namespace professionals {

class TDatiProfessionisti;
class TFrameProfessEdit1;
class TFrameProfessEdit2;
class TFrameProfessRicerche;
class TFrameProfessPrestazEdit;
class TFrameProfessPrestazButton;
struct TPrestazioneStd;

class TProfessForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 56;
    static constexpr int kSituazioneGriglia = 57;

    // With a business data module of its own on the caller's context, freed with the window.
    static TProfessForm* CreaConParametri(QWidget* owner, core::TCellaContesto* cellaContesto);
    // With the caller's business data module (the caller's hold must outlive the window).
    static TProfessForm* CreaConDataModule(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore);
    ~TProfessForm() override;

    // The opening protocol.
    void DisabilitaRefresh();
    // Positions on the professional and starts changing him; false when he is not in the
    // register. True also when the lock was refused (the window then stays in browse mode and
    // the lock has said why).
    bool SettaPerEditazione(const QString& codice);
    // Nothing that changes data is enabled; false when the professional is not there.
    bool SettaPerConsultazione(const QString& codice);

    QString CodiceCorrente;
    // The professional the user picked with "&Ritorna" of the search page: the one an opener
    // takes back (empty: none was picked).
    QString Scelto;
    bool ChiudiAlTermine = false;
    bool ContabilitaAttiva = false;
    QString PercorsoReport;
    // The current row of the list (column -> value).
    QVariantMap RigaCorrente() const;

    // The professional print of the current row: the work tables made, filled and handed to the
    // print library, and dropped on every path.
    void Stampa();
    // Sends a print request; empty: the print library. Answers false with the message when the
    // print could not be made.
    std::function<bool(const QString& richiesta, QString& messaggio)> InviaRichiesta;

    // "Pr&ofilo contab.": the current professional's supplier, accounts and link in the
    // accounting archive, after their preview.
    void ProfiloContabilita();
    // "Pro&filo agenda": the agenda profiles opened on the current professional.
    void ProfiloAgenda();

    // The price list page.
    bool VaiAPrestazioni();
    bool MemorizzazionePrestazioni();
    // "Ch&iudi" of the page: stores a modified list first; false when the page stays open.
    bool ChiudiPrestazioni();
    void NuovaRiga();
    void CambioCodice();
    void NuovaRigaStd();
    void RiportoGruppoPrestStd();
    void EliminaRiga();
    void AzzeraTutto();
    void AnnullaPrestazioni();
    void Percentuale();
    void CostoNetto();
    void CopiaTipoSpesa();
    void SetFiltro(bool attivo);
    bool IsFiltroAttivo() const;
    void ClearFiltro();
    bool PaginaPrestazioniAperta() const;
    bool PrestazioniModificate() const;
    bool PrestazioniSolaLettura() const;
    // The standard service chosen through the lookup library; tests give their own choice.
    std::function<QString()> ScegliPrestazioneStd;
    // The group picker's answer (the codes chosen, empty when cancelled); empty: the picker.
    std::function<QSet<QString>(const QList<TPrestazioneStd>&)> ScegliGruppo;

    TFrameProfessEdit1* FrameProfessEdit1 = nullptr;
    TFrameProfessEdit2* FrameProfessEdit2 = nullptr;
    TFrameProfessRicerche* FrameProfessRicerche = nullptr;
    TFrameProfessPrestazEdit* FrameProfessPrestazEdit = nullptr;
    TFrameProfessPrestazButton* FrameProfessPrestazButton = nullptr;
    core::TDataSetMemoria* TablePrestaz = nullptr;
    core::TQorGrid* GridPrestaz = nullptr;
    core::TDataModuleKestrumF* DataModuleKestrumF() const { return uso_->DataModule(); }
    TDatiProfessionisti& Dati() const { return *dati_; }

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    QString SpiegaErrore(const QString& errore) override;
    QWidget* CampoInizialeEdit() const override;
    void AbilitaLista(bool abilita) override;
    bool PuoChiudere() override;
    void AllaChiusura() override;
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    TProfessForm(QWidget* owner, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void Inizializzazione();
    void CostruisciPrestazioni();
    void MostraCorrente();
    void Memorizza();
    void AnnullaEdit();
    // Price list page: the shared list page's cycle over the window's own grid and commands.
    class TFrameListino;
    // The row's lock of the list: the professional's row and his price-list rows.
    bool BloccaPrestazioni(const QString& codice, bool blocca);
    void CaricaPrestazioni(const QString& codice);
    // Writes the list of `codice`; false after its own message, with nothing written.
    bool ScriviPrestazioni(const QString& codice);
    void EliminaRigaCorrente();
    void MostraRiga();
    void ScriviCampo(const QString& colonna, const QVariant& valore);
    // Ends the change of the current row as the list leaves it: the fixed-price rule on a
    // changed price.
    void Posta();
    double ValoreRiga(const QString& colonna) const;
    bool CodiceInLista(const QString& codice) const;
    // A service code typed for a new row or a change of code: given, within the column's
    // width and in no other row; else warned of (`avvisoInUso` when another row has it).
    bool CodiceNuovoAccettato(const QString& codice, const QString& avvisoInUso) const;
    bool ChiediTogliFiltro(const QString& domanda);
    void AggiungiRiga(const QVariantMap& valori);
    void EditPrezzoUnitarioExit();
    void TimerPercentualeTimer();
    // Hides the net cost and restarts the pause after which it is shown again.
    void RiavviaCostoNetto();
    void ApplicaFiltro();
    QList<QVariantMap> RighePrestazioni() const;

    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiProfessionisti> dati_;
    core::TPaginaLista* PaginaPrestaz_ = nullptr;
    bool prezziFissi_ = false;
    bool caricamento_ = false;
    double prezzoRicordato_ = 0;
    int larghezzaCodice_ = 10;
};

} // namespace professionals
