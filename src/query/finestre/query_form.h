#pragma once

// The query tool's window over the archive: the user edits the definition of a query on one
// starting table (fields to show, conditions, formulas), runs it and works on the answer
// (order and totals, one-record view, sums, record count). The statement is the engine's;
// the window only edits rows and shows answers.

#include "core/datasets/data_set.h"
#include "core/datasets/modello_data_set.h"
#include "core/errori/guardia.h"
#include "query/finestre/comandi_definizione.h"
#include "query/finestre/comandi_risposta.h"
#include "query/finestre/finestra_definizione.h"
#include "query/finestre/finestra_storico.h"
#include "query/finestre/modello_definizione.h"
#include "query/modello/definizione.h"
#include "query/storico/archivio_storico.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace core {
class TSemaforiSituazioni;
class TTabXForm;
} // namespace core

namespace query {

class TComandiDefinizione;
class TMotoreQuery;
class TStampaQuery;
class TStoricoQuery;

class TIBLQueryForm : public core::TConGuardia<QDialog>,
                      private TFinestraDefinizione,
                      private TFinestraRisposta,
                      private TFinestraStorico,
                      private TPassiStorico
{
    Q_OBJECT

public:
    // `archivio` is the window's own connection on the caller's archive.
    TIBLQueryForm(db::Database& archivio, const QString& tabella, const QString& directoryBin,
                  const QString& directoryLavoro, const QString& ditta, int utente,
                  QWidget* parent = nullptr);
    ~TIBLQueryForm() override;

    bool EseguiSubito = false;
    bool Occupata = false;     // busy: a long command runs (SegnaOccupata)
    bool SoloRisposta = false; // answer-only mode: only the answer, with one "&Chiudi"
    QString FileImpostazioni;
    QString NomeFileEsportazione;
    // History mode and the base key, set by the opener before the window is first shown.
    bool ArchivioStorico = false;
    TChiaveStorico ChiaveStorico;
    TStoricoQuery& Storico() { return *storico_; }
    int Passo() const;
    // The user's settings for the company: with a user number his parameters, else the
    // company's section of marvito.ini.
    QString CaricaParametro(const QString& nome);
    void SalvaParametro(const QString& nome, const QString& valore);

    TMotoreQuery& Motore() { return *motore_; }
    TModelloDefinizione& Definizione() override { return *definizione_; }
    core::TDataSet* Risposta() const;
    const QString& CartellaLavoro() const { return lavoro_; }

    // --- the definition side ----------------------------------------------------------------
    QTableView* DBGrid1;
    QWidget* PanelDestro;
    QPushButton* ButtonEseguiInterrogazione;
    QPushButton* ButtonSelezionaTutto;
    QPushButton* ButtonDeselezionaTutto;
    QPushButton* ButtonAggiungiT;
    QPushButton* ButtonEliminaT;
    QPushButton* ButtonElabAvanzate;
    QPushButton* ButtonChiudi;
    QPushButton* ButtonCount;
    QPushButton* ButtonSum;
    QMenu* PopupDefinizione;
    QAction* Precedente1;
    QAction* Successiva1;
    QAction* CopiaSqlnelclipboard1;
    QAction* Inseriscisommaconraggruppamentocorrente1;

    // --- the answer side --------------------------------------------------------------------
    QTableView* DBGrid2;
    // The answer grid's popup: "Mostra campo " + name for each memo or blob field.
    QMenu* PopupMostra;
    // The whole text of answer field `campo` at the current row, in the memo viewer.
    void PopupMostraClick(int campo);
    QWidget* PanelAlto;
    QWidget* PanelBasso;
    QPushButton* ButtonNumeroRecord;
    QPushButton* ButtonFont;
    QPushButton* ButtonCappotta;
    QPushButton* ButtonSomma;
    QPushButton* ButtonOrdina;
    QPushButton* ButtonGrafico;
    QPushButton* ButtonStampa;
    QPushButton* ButtonEsporta;
    QPushButton* ButtonRitornaQuery;
    QPushButton* ButtonChiudi2;

    // --- commands ---------------------------------------------------------------------------
    bool ButtonEseguiInterrogazioneClick() override;
    void ButtonCountClick();
    void ButtonSumClick();
    void ButtonChiudiClick() override;
    void ButtonRitornaQueryClick();
    void ButtonNumeroRecordClick();
    void CopiaSqlnelclipboard1Click();
    void Inseriscisommaconraggruppamentocorrente1Click();
    // F7 and the flip button: the current record, one field a line; pressed again, back to
    // the answer.
    void MostraUnRecord() override;
    void SettaFormRisposta();
    // The answer-only layout: no way back to the definition, the answer's own "&Chiudi".
    void VRVisualizza();
    void SettaggioControlli();

    bool UnRecordAttivo() const override { return unRecord_; }
    // The definition's state, read from its rows: locked (it holds a lock row), segmented (a
    // UNION segment follows).
    bool Bloccata() const;
    bool Affiancata() const;
    bool VistaRisposta() const override;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    core::TTabXForm* ContestoProprio();
    void Costruisci();
    // The history over the archive's store, its hints and its two menu items.
    void CostruisciStorico(db::Database& archivio);
    // Before every run: the linked stored queries' answers; false (the user told) stops it.
    bool PrimaDellEsecuzione();
    // The answer lets go of its statement before a step table is dropped or made.
    void LiberaRisposta();
    // Takes a definition a dialog changed.
    void NuovaDefinizione(TDefinizione d);
    // COUNT and SUM: the row's field counted or summed under the name the dialog proposes.
    void InserisciTotale(const QString& nome,
                         QString (*testo)(const QString& campo, const QString& nome));
    // What the definition's commands ask of the window.
    int TipoCampo(const QString& nome) override;
    bool CollegaTabella(TDefinizione& definizione) override;
    bool CampiVisibili(TDefinizione& definizione) override;
    // A UNION segment appended; the last one removed.
    bool AffiancaQuery(TDefinizione& definizione) override;
    void TogliQueryAffiancata(TDefinizione& definizione) override;
    QString TestoAffiancamento() const override;
    void DefinizioneCambiata() override;
    int PassoStorico() override;
    bool StoricoConSuccessiva() override;
    void TastoStorico(int tasto) override;
    void ComandoStorico(const QString& comando) override;
    // What the history asks of the window and of its steps in the archive.
    bool ModoStorico() const override { return ArchivioStorico; }
    TChiaveStorico ChiaveBase() const override { return ChiaveStorico; }
    QTableView& GrigliaDefinizione() override { return *DBGrid1; }
    void DefinizioneDaStorico(const TDefinizione& d) override;
    bool InCorso() const override { return Occupata; }
    const TArchivioStorico& Archivio() override;
    bool SullaTabellaIniziale(const TDefinizione& d) override;
    TDefinizione DefinizioneIniziale() override;
    bool EseguiPasso() override;
    void ImpostaPasso(int passo) override;
    void EliminaPassiPrecedenti() override;
    bool CampiNuovoPasso(int passo, QStringList& campi) override;
    bool ScriviRispostaPasso(int passo) override;
    bool AcquisisciSemaforo() override;
    void RilasciaSemaforo() override;
    bool RispostaConAspetto() override;
    void ApplicaAspetto(const TAspetto& aspetto) override;
    TAspetto AspettoRisposta() override;
    bool AspettoDiBase(const TAspetto& aspetto) override;
    bool AspettoAllaChiusura() const override { return SoloRisposta; }
    void LegaRisposta(core::TDataSet* ds);
    void FormatiRisposta(core::TDataSet& ds);
    // What the answer's commands ask of the window.
    core::TDataSet* DatiRisposta() override { return Risposta(); }
    TCodiciRaggruppa& CodiciRisposta() override;
    void RiordinaRisposta() override;
    void AspettoBaseRisposta() override { LegaRisposta(Risposta()); }
    void RaggruppamentoCambiato(int colonna, int tipo) override;
    void TornaAllaRisposta() override;
    void RispostaCambiata() override;

    std::unique_ptr<TMotoreQuery> motore_;
    TModelloDefinizione* definizione_;
    core::TModelloDataSet* modelloRisposta_;
    core::TDataSetMemoria recTmp_;
    QString ditta_, bin_, lavoro_;
    int utente_;
    bool unRecord_ = false;
    bool attivato_ = false;
    QStringList nascosteUnRecord_;
    // The answer's cell "un record" was opened from: current again on the way back.
    int rigaUnRecord_ = 0;
    int colonnaUnRecord_ = 0;
    std::unique_ptr<TStampaQuery> stampa_;
    bool fontScelto_ = false;
    core::TTabXForm* contesto_ = nullptr;
    std::optional<TArchivioStorico> archivioStorico_;
    QString tabellaBase_; // the starting table, read again at step 0
    std::unique_ptr<core::TSemaforiSituazioni> semaforo_;
    std::unique_ptr<TStoricoQuery> storico_;
    std::unique_ptr<TComandiDefinizione> comandi_;
    std::unique_ptr<TComandiRisposta> risposta_;
};

// The window's busy mark: its answer and commands wait, the cursor tells the user; closing
// the window is refused meanwhile.
void SegnaOccupata(TIBLQueryForm& finestra, bool occupata);

// "&Esporta" of the query window: its answer, settings and names handed to the command.
void EsportaDallaFinestra(TIBLQueryForm& finestra, const QString& ditta, int utente);

// "&Grafico" of the query window: the dialog over its answer, in the window's font.
void GraficoDallaFinestra(TIBLQueryForm& finestra, const QString& ditta);

} // namespace query
