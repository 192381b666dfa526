#pragma once

// TTerapieForm: the therapy plans of the clients (TERAPIE), a record window with the list
// page of each plan's rows (RIGHTER). It is opened from the client register on one client:
//
//   auto* f = TTerapieForm::CreaConDataModule(owner, the register's hold on its data module);
//   f->SettaPerConsEstCli(client code);
//   core::MostraEAttendiChiusura(f); delete f;
//
// (the register does it through ApriTerapieCliente, apertura_terapie.h, and never includes
// this header).
//
// The window borrows its opener's business data module and never frees it. A plan linked to
// an invoice (setting "CollegamentoFtTerapie" = "1") cannot be edited and its rows open read
// only; a plan that has rows, or that an invoice points to, cannot be deleted.

#include "clients/terapie/dati_appuntamenti.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"
#include "core/windows/pagina_lista.h"

#include <QMenu>

#include <functional>
#include <memory>

namespace clients {

class TDatiTerapie;
class TFrameTerapieEdit1;
class TFrameTerapieEdit2;
class TFrameTerapieRicerche;
class TFrameTerapieListeEdit;

class TTerapieForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 84;
    static constexpr int kSituazioneGriglia = 85;

    // With the caller's business data module (the caller's hold must outlive the window).
    static TTerapieForm* CreaConDataModule(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore);
    ~TTerapieForm() override;

    // Restricts the window to the plans of the client `codice`.
    void SettaPerConsEstCli(const QString& codice);
    // The current plan is linked to an invoice (only where plans are linked to invoices).
    bool CheckCollegamentoFt();
    bool CheckCollegamentoFt(const QString& id);

    TFrameTerapieEdit1* FrameTerapieEdit1_1 = nullptr;
    TFrameTerapieEdit2* FrameTerapieEdit2_1 = nullptr;
    TFrameTerapieRicerche* FrameTerapieRicerche1 = nullptr;
    TFrameTerapieListeEdit* FrameTerapieListeEdit1 = nullptr;
    core::TFrameListeButton* FrameTerapieListeButton1 = nullptr;
    core::TPaginaLista* TerapieListe = nullptr;
    core::TDataSetQuery* QueryTerapie = nullptr;
    core::TQorGrid* GridTerapie = nullptr;
    core::TTabellaLista& TableLista() const { return TerapieListe->TableLista; }
    QPushButton* ButtonLiberaApp = nullptr;
    QPushButton* ButtonLiberaTuttiApp = nullptr;

    core::TDataModuleKestrumF* DataModuleKestrumF() const { return uso_->DataModule(); }
    TDatiTerapie& Dati() const { return *dati_; }

    using TFinestraRecord::SettaPagina;

    void FrameTerapieEdit1_1ButtonNuovoClick();
    void FrameTerapieEdit1_1ButtonEditClick() { Edita(); }
    void FrameTerapieEdit1_1ButtonEliminaClick() { Elimina(); }
    void FrameTerapieEdit1_1ButtonRicercheClick() { SettaPagina(1); }
    void FrameTerapieEdit1_1ButtonAggiornaClick() { Aggiorna(); }
    void FrameTerapieEdit1_1ButtonChiudiClick() { close(); }
    void FrameTerapieEdit1_1ButtonListaTerapieClick() { VaiAllaListaTerapie(); }
    void FrameTerapieEdit1_1ButtonConsultaClienteClick();
    // The four print buttons (0 "Visualizza", 1 "Stampa", 2 and 3 the further prints).
    void Stampa(int quale);
    void FrameTerapieEdit2_1ButtonMemorizzaClick() { Memorizzazione(); }
    void FrameTerapieEdit2_1ButtonAnnullaClick() { Annulla(); }
    void FrameTerapieEdit2_1ButtonListaTerapieClick();
    void FrameTerapieEdit2_1ButtonCodiceClienteClick();
    void FrameTerapieEdit2_1ButtonEditaClienteClick();
    // The list page's extras: the generation of rows from the diary, the physiotherapy
    // synthesis (from the list grid's menu PopupLista) and the booking.
    void FrameTerapieListeEdit1ButtonGeneraTerapieClick() { Generazione(true); }
    void FrameTerapieListeEdit1ButtonGeneraVisiteClick() { Generazione(false); }
    void FrameTerapieListeEdit1ButtonFissaAppuntamentiClick();
    void Sintesifisioterapia1Click() { Sintesi(false); }
    void Sintesifisioterapiedalal1Click() { Sintesi(true); }
    void FrameTerapieListeButton1ButtonLiberaAppClick();
    void FrameTerapieListeButton1ButtonLiberaTuttiAppClick();
    // Frees the diary slot (sheet, hour, room) of row `numeroRiga` of the list's plan and
    // unlinks the row, together, after probing the slot's lock (refused: the data module has
    // warned). A failure is shown here.
    EsitoLiberazione LiberaAppuntamento(int numeroRiga, const QString& idScheda,
                                        const QString& ora, const QString& stanza);
    QMenu* PopupLista = nullptr;
    // Opens the list page of the current plan.
    void VaiAllaListaTerapie();
    bool MemorizzazioneLista() { return TerapieListe->MemorizzazioneLista(); }

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerInserimento(const QString& chiave) override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    bool RifiutaEdita(const QString& chiave) override;
    bool RifiutaElimina(const QString& chiave) override;
    void AbilitaLista(bool abilita) override;
    bool PuoChiudere() override;
    void AbbandonaModifiche() override;
    void AllaChiusura() override;

private:
    TTerapieForm(QWidget* owner, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void MostraCorrente();
    // The checks before a generation: the plan's start and end date, the user's consent.
    void Generazione(bool terapie);
    void Sintesi(bool intervallo);
    // Before a slot is freed: the pending change posted, a row there, the list writable and
    // saved when it was changed (each refusal warned of).
    bool ListaPerLiberare();

    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiTerapie> dati_;
    bool collegamentoFt_ = false;
};

} // namespace clients
