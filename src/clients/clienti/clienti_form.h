#pragma once

// The client register (CLIENTI): a record window with two outer pages, the personal data
// (page 1, the frames of frame_clienti_pagina1.h) and what the accounting archive keeps about
// the client (page 2). Other windows open it modally through the protocol below and read its
// current row afterwards; the fee notes create it only to copy a holder into the accounting
// archive.
//
// How a caller opens it: CreaConParametri (a business data module of its own on the caller's
// context) or CreaConDataModule (the caller's), then one of SettaPerConsultazione,
// AbilitaRitorno, SettaPerEditazione, DisabilitaRefresh, SettaPerModalitaEsterna; then
// core::MostraEAttendiChiusura and Risultato() / QueryClienti().

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record.h"

#include <functional>
#include <memory>

class QPushButton;
class QStackedWidget;
class QLabel;

namespace clients {

class TDatiClienti;
class TFrameClientiPagina1Edit1;
class TFrameClientiPagina1Edit2;
class TFrameClientiPagina2Edit1;
class TFrameClientiPagina2Edit2;
class TTabelleContabili;

// The single-SMS window the register's SMS command opens (owner, the register's data module,
// the number chosen), installed by the room that holds that window; until then the command
// says the function is not available.
using TAperturaSMS = std::function<void(QWidget* owner, const core::TUsoDataModuleKestrumF* dm,
                                        const QString& numero)>;
void ImpostaAperturaSMS(TAperturaSMS apertura);

class TClientiForm : public core::TFinestraRecord
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 7;
    static constexpr int kSituazioneGriglia = 8;

    enum class TRisultato { Nessuno, Ok, Annulla };

    // With a business data module of its own, made on the caller's context and freed with
    // the window.
    static TClientiForm* CreaConParametri(QWidget* owner, core::TCellaContesto* cellaContesto);
    // With the caller's business data module (the caller's hold must outlive the window).
    static TClientiForm* CreaConDataModule(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore);
    ~TClientiForm() override;

    // The opening protocol.
    bool SettaPerConsultazione(const QString& codice);
    void AbilitaRitorno(bool visibile);
    // Locates the client and enters its edit page under the row lock. False when the code is
    // missing, and also when the lock was refused (the window then stays in browse mode).
    bool SettaPerEditazione(const QString& codice);
    void DisabilitaRefresh();
    void SettaPerModalitaEsterna(const QString& codice);
    // Copies the current client into the accounting archive's customers.
    bool SincronizzaDatiContabili();
    bool AttivaCollegamentiContabilita();

    // How the window closed: Ok by "Ritorna", Annulla by "Annulla" of a window opened by
    // another one, Nessuno otherwise.
    TRisultato Risultato() const { return risultato_; }
    core::TDataSetQuery* QueryClienti() const { return QueryPrincipale(); }
    // The current row of the list (column -> value).
    QVariantMap RigaCorrente() const;
    QString CodiceCorrente;

    bool VaiADatiContabili();
    bool CheckPagina2();
    bool Pagina2Utilizzabile() const { return pagina2Utilizzabile_; }
    bool ApertoDaAltraFinestra() const { return apertoDaAltraFinestra_; }
    // 0 page 1, 1 page 2.
    int PaginaEsterna() const;

    TFrameClientiPagina1Edit1* FrameClientiPagina1Edit1_1 = nullptr;
    TFrameClientiPagina1Edit2* FrameClientiPagina1Edit2_1 = nullptr;
    QWidget* Pagina2 = nullptr;
    // Page 2's record page (the accounting data, no engine: its frames write through the
    // accounting data class) and its notebook: 0 the view frame, 1 the edit frame.
    core::TPaginaRecord* PaginaContabile = nullptr;
    QStackedWidget* NotebookPagina2 = nullptr;
    TFrameClientiPagina2Edit1* FrameClientiPagina2Edit1_1 = nullptr;
    TFrameClientiPagina2Edit2* FrameClientiPagina2Edit2_1 = nullptr;
    QPushButton* ButtonChiudiPagina2 = nullptr;
    core::TModalitaRecord ModalitaPagina2() const;
    void SettaggioInterfacciaPagina2(core::TModalitaRecord modalita);

    core::TDataModuleKestrumF* DataModuleKestrumF() const { return uso_->DataModule(); }
    TDatiClienti& Dati() const { return *dati_; }

    // Handlers of the page-1 frames' buttons.
    void FrameClientiPagina1Edit1_1ButtonNuovoClick();
    void FrameClientiPagina1Edit1_1ButtonEditaClick();
    void FrameClientiPagina1Edit1_1ButtonChiudiClick();
    // The therapy plans of the current client.
    void FrameClientiPagina1Edit1_1ButtonTerapieClick();
    void FrameClientiPagina1Edit1_1ButtonRitornaClick();
    void FrameClientiPagina1Edit1_1ButtonAggReteClick();
    void FrameClientiPagina1Edit1_1ButtonPagina2Click();
    void FrameClientiPagina1Edit2_1ButtonMemorizzaClick();
    void FrameClientiPagina1Edit2_1ButtonAnnullaClick();
    void FrameClientiPagina1Edit2_1ButtonPagina2Click();
    void FrameClientiPagina2Edit1_1ButtonChiudiClick();
    void FrameClientiPagina2Edit1_1ButtonEditaClick();
    // Deletes the client's accounting row (and on request its account without movements);
    // the client stays in the register.
    void FrameClientiPagina2Edit1_1ButtonEliminaClick();
    void FrameClientiPagina2Edit2_1ButtonMemorizzaClick();
    void FrameClientiPagina2Edit2_1ButtonAnnullaClick();
    // The save of page 1, then the copy into the accounting archive and the new client's
    // automatic ledger account where the company asks for them.
    bool Memorizzazione();
    // The fiscal-code proposal on the edit page's fields.
    void ProponiCFPagina1();

    // The view page's commands.
    void FrameClientiPagina1Edit1_1ButtonEliminaClick() { Elimina(); }
    void FrameClientiPagina1Edit1_1ButtonRicercheClick();
    void FrameClientiPagina1Edit1_1ButtonStampaClick();
    void FrameClientiPagina1Edit1_1ButtonSMSClick();
    void FrameClientiPagina1Edit1_1ButtonProponiCFClick();
    // The search across the current and the alternative company's archive: the chosen
    // client of the current archive, or a copy of the other archive's under a new code.
    void RicercaDueArchivi();
    // The mobile number an SMS to the current client goes to, as "IdTelSMS" chooses it;
    // empty when none.
    QString NumeroSMS();

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerInserimento(const QString& chiave) override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    void AggiungiSQLCriteriDiRicerca(QStringList&, QHash<QString, QVariant>&, QString&) override {}
    void AnnullaCriteriDiRicerca() override {}
    void AbilitaVista(bool abilita) override;
    void AbilitaEdit(bool abilita) override;
    void AbilitaRicerche(bool) override {}
    QWidget* CampoInizialeEdit() const override;
    QString SpiegaErrore(const QString& errore) override;
    // The deletion's own checks, and the client's accounting row that goes with it.
    bool RifiutaElimina(const QString& chiave) override;
    QString RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                       db::Transaction& transazione) override;
    void DopoElimina(const QString& chiave) override;
    bool PuoChiudere() override;
    void AbbandonaModifiche() override;

private:
    TClientiForm(QWidget* owner, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void Inizializzazione();
    void MostraCorrente();
    bool ControlliPagina2(const QVariantMap& riga);
    // The dialog's check on the new code: the warning that keeps it open, or empty.
    QString NimIn1FormClose(const QString& codice);
    // The account of the client's accounting row examined before a deletion: false after the
    // warning when it has movements; `daEliminare` becomes the account when the user wants
    // it deleted with the row.
    bool ControllaContoDaEliminare(const QString& conto, QString& daEliminare);

    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiClienti> dati_;
    std::unique_ptr<TTabelleContabili> tabelle_;
    TRisultato risultato_ = TRisultato::Nessuno;
    bool apertoDaAltraFinestra_ = false;
    bool apertoDaMenuPrincipale_ = false;
    bool pagina2Utilizzabile_ = false;
    bool tuttiClientiInContabilita_ = false;
    bool modoRelazionale_ = false;
    // Of the deletion in progress: the client's accounting row, and the account to delete
    // after the client (empty: none).
    bool inContabilita_ = false;
    QString contoDaEliminare_;
};

} // namespace clients
