#pragma once

// TFrasiForm "Gestione Frasi": the stock phrases (FRASI) that the body of a document copies
// into its lines, a record window. Opened by the body page in pick mode on its search page:
// "&Ritorna" closes it with Ok and the phrase that is current is the one chosen.
//
//   std::unique_ptr<TFrasiForm> f(TFrasiForm::CreaConDataModule(owner, the caller's hold));
//   f->SettaPerRicerca();
//   core::MostraEAttendiChiusura(f.get());
//   if (f->RisultatoModale == TFrasiForm::TRisultato::Ok) use(f->CodiceScelto());
//
// A new phrase takes the highest code read as a number plus one (10 after 9).

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"
#include "documents/windows/scelta_modale.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace documents {

class TFrameFrasiEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameFrasiEdit1(QWidget* parent);
    void Mostra(const core::TDataSet& q);
    QLineEdit *EditCodice, *EditTitolo;
    QPlainTextEdit* MemoFrase;
    QPushButton *ButtonRicerche, *ButtonNuovo, *ButtonElimina, *ButtonEdit, *ButtonChiudi;
};

class TFrameFrasiEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameFrasiEdit2(QWidget* parent);
    void SettaPerInserimento(const QString& codice);
    void SettaPerEditazione(const QVariantMap& riga);
    QLineEdit *EditCodice, *EditTitolo;
    QPlainTextEdit* MemoFrase;
    QPushButton *ButtonMemorizza, *ButtonAnnulla;
};

class TFrameFrasiRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameFrasiRicerche(QWidget* parent);
    void Mostra(const core::TDataSet& q);
    void AnnullaCriteriDiRicerca();
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario);
    QLineEdit *EditCodice, *EditTitolo, *EditFrase;
    QLineEdit *EditCodice2, *EditTitolo2;
    QPlainTextEdit* MemoFrase2;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;
};

class TFrasiForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 54;
    static constexpr int kSituazioneGriglia = 55;

    static TFrasiForm* CreaConSessione(QWidget* owner, core::TCellaContesto* cella);
    static TFrasiForm* CreaConDataModule(QWidget* owner,
                                         const core::TUsoDataModuleKestrumF* prestatore);
    ~TFrasiForm() override;

    // Pick mode: opens on the search page.
    void SettaPerRicerca();
    bool InRicerca() const { return ricerca_; }
    using TRisultato = TRisultatoScelta;
    TRisultato RisultatoModale = TRisultato::Nessuno;
    // The phrase chosen (the current row's code).
    QString CodiceScelto() const { return ChiaveGriglia(); }

    void RitornaRicerche();
    void ChiudiRicercheFrasi();
    bool MemorizzaFrase();
    void AnnullaFrase();

    TFrameFrasiEdit1* FrameFrasiEdit1_1 = nullptr;
    TFrameFrasiEdit2* FrameFrasiEdit2_1 = nullptr;
    TFrameFrasiRicerche* FrameFrasiRicerche1 = nullptr;
    core::TDataSetQuery* QueryFrasi = nullptr;
    core::TQorGrid* GridFrasi = nullptr;

    using TFinestraRecord::SettaPagina;

protected:
    QString ChiaveNuova() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    QWidget* CampoInizialeEdit() const override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    void AbilitaVista(bool abilita) override;
    void AbilitaEdit(bool abilita) override;
    void AbilitaRicerche(bool abilita) override;

private:
    TFrasiForm(QWidget* owner, core::TCellaContesto* cella,
               std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void MostraCorrente();
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    bool ricerca_ = false;
};

} // namespace documents
