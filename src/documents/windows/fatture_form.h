#pragma once

// TFattureForm: the documents of one series (0 invoices, 1 pre-invoices or quotes, 2 and 3
// invoices of lines 2 and 3, 4 a professional's own invoices), a record window. The list and
// the read-only header of the current document, the edit page of the header, the search page.
//
//   std::unique_ptr<TFattureForm> f(TFattureForm::CreaConSessione(owner, serie, cella));
//   f->ImpostaClienteDaVelmo(patient);   // optional: one patient's documents
//   core::MostraEAttendiChiusura(f.get());
//
// A new document is created and numbered by the fiscal engine at once; given up before its
// first save it is deleted again only while it is the last number of its series and year (a
// later number keeps it, empty, so that the numbering has no hole). Editing decides its
// refusals on the header read again under the document's lock; a delete checks the lines again
// in its own transaction, so lines another operator added meanwhile keep the document.

#include "core/datamodules/data_module_kestrumf.h"
#include "documents/windows/dati_documenti.h"
#include "documents/windows/finestra_fatture.h"
#include "documents/windows/scelta_modale.h"

#include <memory>

namespace documents {

class TFrameFattureRicerche;
class TGraficaFatture;

class TFattureForm : public TFinestraFatture
{
    Q_OBJECT
public:
    // Window and grid situation codes by series.
    static constexpr int kSituazioneFinestra[5] = {35, 37, 39, 133, 41};
    static constexpr int kSituazioneGriglia[5] = {36, 38, 40, 134, 42};

    // With a business data module of its own, freed when the window goes.
    static TFattureForm* CreaConSessione(QWidget* owner, int serie, core::TCellaContesto* cella);
    // Borrowing the caller's (the caller's hold must outlive the window).
    static TFattureForm* CreaConDataModule(QWidget* owner, int serie,
                                           const core::TUsoDataModuleKestrumF* prestatore);
    ~TFattureForm() override;

    int Serie() const override { return serie_; }
    TDatiDocumenti* Dati() const override { return dati_.get(); }
    core::TDataModuleKestrumF* DataModuleKestrumF() const override { return uso_->DataModule(); }
    const core::TUsoDataModuleKestrumF* Uso() const override { return uso_.get(); }
    // The chart page ("Grafica"), outer page 3.
    TGraficaFatture* GraficaFatture = nullptr;

    // The documents of one client: the client criterion fixed, the selection kept on it.
    void ImpostaClienteDaVelmo(const QString& codice);
    // Series 4: the professional whose invoices the window keeps (set by the opener).
    void ImpostaProfessionista(const QString& codice);
    QString Professionista() const override { return professionista_; }
    // Pick mode: the search page on `id`; the window ends with Ok (search page's Ritorna) or
    // Annulla (its Chiudi, a save, a cancel).
    void SettaPerRicerca(const QString& id);
    bool InRicerca() const { return ricerca_; }
    // One document generated from the agenda: closing refuses while it has no amount.
    void SettaPerVisDaAgenda(const QString& id);

    using TRisultato = TRisultatoScelta;
    TRisultato RisultatoModale = TRisultato::Nessuno;

    // The record cycle's commands, as the buttons run them.
    void Nuovo(int tipoIva);
    void NuovoPers();
    // The view's refresh: the shared transaction renewed, the list reopened on its row.
    void AggiornaLista();
    void EditaDocumento();
    void AnnullaDocumento();
    bool MemorizzaDocumento() override;
    void RitornaRicerche();
    // The search page's "Ch&iudi": in pick mode the window ends with Annulla, else
    // ChiudiRicerche.
    void ChiudiRicercheDocumenti();
    // The selection cancelled (a fixed client's kept), then page 0; Esc on the search page.
    void ChiudiRicerche() override;
    void AnnullaSelezione();
    // The bar's "Annulla Selez." keeps a fixed client's selection as the search page's does.
    void AnnullaSelezioneDellaBarra() override { AnnullaSelezione(); }
    // "Pre&-Fatt.": a pre-invoice chosen through the lookup turned into an invoice.
    void PreFatture();
    // Turns the pre-invoice `id` into an invoice and asks about the pre-invoice (the lookup
    // step apart).
    void RiversaPreFattura(const QString& id);
    bool GestisciNFTProf() override;
    void ConsultaCliente();
    void ConsultaProfessionista();

    TFrameFattureRicerche* FrameFattureRicerche1 = nullptr;
    core::TQorGrid* GridFatture = nullptr;

    bool Blocca(const QString& id, bool blocca) override;

protected:
    QString ChiaveNuova() override { return {}; }
    void SettaPerInserimento(const QString& chiave) override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool MemorizzaEdit(const QString& chiave, core::TModalitaRecord modalita) override;
    bool RifiutaElimina(const QString& chiave) override;
    QString RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                       db::Transaction& transazione) override;
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) override;
    void AnnullaCriteriDiRicerca() override;
    void AbilitaVista(bool abilita) override;
    void AbilitaEdit(bool abilita) override;
    QWidget* CampoInizialeEdit() const override;
    void AbilitaRicerche(bool abilita) override;
    bool PuoChiudere() override;
    void AbbandonaModifiche() override;
    void AbilitaLista(bool abilita) override;

private:
    TFattureForm(QWidget* owner, int serie, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void PrimaDiAprireDocumenti();
    void Formatta(core::TDataSet& d);
    void MostraCorrente();
    bool Inserisci(QString& id, int tipoIva);

    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiDocumenti> dati_;
    int serie_;
    QString professionista_;
    QString clienteFisso_;
    bool ricerca_ = false;
    bool agenda_ = false;
    QString idAgenda_;
};

} // namespace documents
