#pragma once

// TTimbMulForm "Timbi multipli": the multiple-stamp templates (TIMBMUL), a record window opened
// by the body page of a document to keep the templates and pick one. At each opening the
// scratch template 0 is emptied and, when it heads the list, edited at once with the document's
// main professional as professional 1. "&Ritorna" hands back the current template once it has
// passed the verification against the document; what is handed back is the template as this
// window read it, so that another operator emptying template 0 afterwards changes nothing of
// what the document receives.
//
//   std::optional<TTimbroMultiplo> t = ScegliTimbro(owner, the caller's hold, id, series);

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"
#include "documents/windows/dati_timb_mul.h"

#include <memory>
#include <optional>

namespace documents {

class TFrameTimbMulEdit1;
class TFrameTimbMulEdit2;
class TFrameTimbMulRicerche;

class TTimbMulForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 88;
    static constexpr int kSituazioneGriglia = 89;

    static TTimbMulForm* CreaConDataModule(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore,
                                           const QString& id, int serie);
    ~TTimbMulForm() override;

    enum class TRisultato { Nessuno, Ok, Annulla };
    TRisultato RisultatoModale = TRisultato::Nessuno;
    // The template handed back by "&Ritorna".
    const std::optional<TTimbroMultiplo>& Scelto() const { return scelto_; }

    // The verification of the list's current template against the document; false after its
    // warning.
    bool VerificaDatiInseriti();
    void ButtonVerificaClick();
    void ButtonRitornaClick();
    // The pop-up item: template 0 created when it is missing.
    void InseriscitimbrotemporaneopersonalizzatoCodice01Click();
    void RitornaRicerche();

    TFrameTimbMulEdit1* FrameTimbMulEdit1_1 = nullptr;
    TFrameTimbMulEdit2* FrameTimbMulEdit2_1 = nullptr;
    TFrameTimbMulRicerche* FrameTimbMulRicerche1 = nullptr;
    core::TDataSetQuery* QueryTimbMul = nullptr;
    core::TQorGrid* GridTimbMul = nullptr;

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    QWidget* CampoInizialeEdit() const override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    void AbilitaRicerche(bool abilita) override;

private:
    TTimbMulForm(QWidget* owner, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso, const QString& id, int serie);
    void Inizializza();
    void MostraCorrente();
    TTimbroMultiplo Corrente() const;
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    QString id_;
    int serie_;
    std::optional<TTimbroMultiplo> scelto_;
};

// The template window shown modally for the document; the template chosen, or none.
std::optional<TTimbroMultiplo> ScegliTimbro(QWidget* owner,
                                            const core::TUsoDataModuleKestrumF* prestatore,
                                            const QString& id, int serie);

} // namespace documents
