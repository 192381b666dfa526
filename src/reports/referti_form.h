#pragma once

// TRefertiForm ("Gestione referti"): the register of medical reports, a record window on
// REFERTI over the business data module of the window that opens it (the documents window,
// whose "&Genera referto" writes a report from the current document and shows the register on
// it). The view frame consults the report's patient and professional, the edit frame looks
// codes up and edits the patient or professional, the search page narrows the list, and the
// print window prints the current report.
//
// New reports take the highest code plus one; when another operator stores the same code
// first, the next one is taken, so two operators never share a code and none is refused.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace core {
struct TRichiestaQor;
}

namespace reports {

class TDatiReferti;
class TFrameRefertiEdit1;
class TFrameRefertiEdit2;
class TFrameRefertiRicerche;
class TStRefertiForm;

class TRefertiForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 79;
    static constexpr int kSituazioneGriglia = 80;

    // On the caller's business data module (the caller's hold must outlive the window).
    static TRefertiForm* CreaConDataModule(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore);
    ~TRefertiForm() override;

    // A new report from the document `id` of `serie` (0 to 4), the list positioned on it.
    // False, after saying why, when the document is not there or the report could not be
    // written.
    bool GeneraRefertoDaFattura(const QString& id, int serie);
    QString NuovoCodiceReferti();

    // The commands, as the buttons run them.
    void NuovoReferto();
    void Visualizza();
    void Stampa();
    void ConsultaCliente();
    void ConsultaProfessionista();
    // The invoice picked from the invoices' list, which stands on `testo` when that names a
    // document of series 0 (`serie`); empty when the user picked none.
    QString CercaFattura(const QString& testo, int serie);
    void CercaCliente(QLineEdit* campo);
    void CercaProfessionista(QLineEdit* campo);
    // Runs the look-up `r` and writes the code chosen, if any, into `campo`.
    void Cerca(QLineEdit* campo, const core::TRichiestaQor& r);
    void EditaCliente();
    void EditaProfessionista();

    QString CodiceCorrente;
    // The current row of the list (column -> value).
    QVariantMap RigaCorrente() const;

    // The series-0 document chosen for `id`; empty: the documents window in pick mode.
    std::function<QString(const QString& id)> ScegliFattura;
    // The print window before it runs (tests give it their own print).
    std::function<void(TStRefertiForm&)> PreparaStampa;

    TFrameRefertiEdit1* FrameRefertiEdit1_1 = nullptr;
    TFrameRefertiEdit2* FrameRefertiEdit2_1 = nullptr;
    TFrameRefertiRicerche* FrameRefertiRicerche1 = nullptr;
    core::TDataSetQuery* QueryReferti = nullptr;
    core::TQorGrid* GridReferti = nullptr;
    core::TDataModuleKestrumF* DataModuleKestrumF() const { return uso_->DataModule(); }
    TDatiReferti& Dati() const { return *dati_; }

protected:
    QString ChiaveNuova() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    QWidget* CampoInizialeEdit() const override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) override;

private:
    TRefertiForm(QWidget* owner, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void Inizializzazione();
    void MostraCorrente();
    std::unique_ptr<TStRefertiForm> FinestraStampa();

    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiReferti> dati_;
};

} // namespace reports
