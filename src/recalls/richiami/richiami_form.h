#pragma once

// TRichiamiForm "Gestione richiami": the recalls of the patients (RICHIAMI), a record window
// over the whole table or, opened from the services card, over one patient's recalls.
//
//   auto* f = TRichiamiForm::CreaConSessione(owner, the context cell);   // own data module
//   auto* f = TRichiamiForm::CreaConDataModule(owner, the caller's hold); // borrowed
//   f->DaSchedaServizi = true; f->Posiziona(id) or f->SelezionaPaziente(code);
//   core::MostraEAttendiChiusura(f); delete f;
//
// "Scheda paziente" opens the services card on the recall's patient through the opener whoever
// opens the window installs (ImpostaAperturaScheda): the stand-in host's `richiami` command does,
// as the recalls room cannot link the services card. A window opened from the card only says so.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace recalls {

class TDatiRichiami;
struct TClienteRichiamo;
class TFrameRichiamiEdit1;
class TFrameRichiamiEdit2;
class TFrameRichiamiRicerche;
class TFrameRichiamiInvia;
class TPaginaInvioRichiami;

// Opens the services card on one patient, modal (user number, patient code).
using TAperturaScheda = std::function<void(int utente, const QString& paziente)>;
void ImpostaAperturaScheda(TAperturaScheda apertura);

class TRichiamiForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 81;
    static constexpr int kSituazioneGriglia = 82;

    static TRichiamiForm* CreaConSessione(QWidget* owner, core::TCellaContesto* cella);
    static TRichiamiForm* CreaConDataModule(QWidget* owner,
                                            const core::TUsoDataModuleKestrumF* prestatore);
    ~TRichiamiForm() override;

    // Opened from the services card (both of its commands set it).
    bool DaSchedaServizi = false;
    // The search on one patient's code, applied at once.
    void SelezionaPaziente(const QString& codice);

    core::TDataModuleKestrumF* DataModuleKestrumF() const { return uso_->DataModule(); }
    const core::TUsoDataModuleKestrumF* Uso() const { return uso_.get(); }
    TDatiRichiami& Dati() const { return *dati_; }

    TFrameRichiamiEdit1* FrameRichiamiEdit1 = nullptr;
    TFrameRichiamiEdit2* FrameRichiamiEdit2 = nullptr;
    TFrameRichiamiRicerche* FrameRichiamiRicerche = nullptr;
    // Page 2, "Invia richiami".
    TPaginaInvioRichiami* PaginaInvio = nullptr;
    TFrameRichiamiInvia* FrameRichiamiInvia1 = nullptr;
    core::TQorGrid* GridRichiami = nullptr;
    core::TDataSetQuery* QueryRichiami = nullptr;

    void ButtonCompAutoClick();
    void ButtonProfessionistaClick();
    void ButtonPrestazioneClick();
    void ButtonPazienteClick();
    void ButtonCodicePazienteClick();
    void ButtonInviaRichiamiClick();
    void ButtonSchedaPazienteClick();
    // The page "Invia richiami".
    void MostraRichiami();
    void TrovaSovrapposizioni();
    void FrameRichiamiInvia1ButtonInviaSMSClick();
    void FrameRichiamiInvia1ButtonInviaEMailClick();

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    // The recall's date: the typing starts there.
    QWidget* CampoInizialeEdit() const override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    void AbilitaLista(bool abilita) override;
    // Refused while a send runs.
    bool PuoChiudere() override;
    bool RifiutaChiusuraNelComando() override;

private:
    TRichiamiForm(QWidget* owner, core::TCellaContesto* cella,
                  std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void MostraCorrente();
    // The look-ups of the filter frame of page 2.
    void InviaProfessionistaClick();
    void InviaPrestazioneClick();
    void InviaPazienteClick();
    // The entry frame and the send page search a profile, a service and a patient alike, each
    // into its own fields.
    struct TCampiLookup
    {
        QLineEdit* CodiceProfessionista;
        QLineEdit* NomeProfessionista;
        QLineEdit* CodicePrestazione;
        QLineEdit* NomePrestazione;
        QLineEdit* CodiceCliente;
    };
    TCampiLookup CampiScheda() const;
    TCampiLookup CampiInvio() const;
    void CercaProfessionista(const TCampiLookup& c);
    void CercaPrestazione(const TCampiLookup& c);
    // The patient chosen, read; not found when none was chosen.
    TClienteRichiamo CercaPaziente(const TCampiLookup& c);
    // A code chosen in the lookup library's search of `tabella`; empty when none.
    QString Cerca(const QString& tabella, const QList<QPair<QString, QString>>& campi,
                  const QString& focus, const QString& ritorno, const QString& corrente,
                  int situazioneForm, int situazioneGriglia, const QString& filtro = {});

    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiRichiami> dati_;
};

} // namespace recalls
