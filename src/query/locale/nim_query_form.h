#pragma once

// The query window over local tables (Paradox and dBase files): the twin of the archive's
// window, with the same definition grid and commands, running its definitions through the
// local engine. The lookup windows of the file-based accounting tables open it in two ways:
// as a query tool that can bring a code back, and as a one-record view of their current
// record.

#include "core/errori/guardia.h"
#include "platform/localsql/sql_locale.h"
#include "query/finestre/comandi_definizione.h"
#include "query/finestre/comandi_risposta.h"
#include "query/finestre/finestra_definizione.h"
#include "query/finestre/finestra_storico.h"
#include "query/modello/definizione.h"
#include "query/storico/archivio_storico.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class QTimer;
class QWidget;

namespace core {
class TDataSet;
}

namespace query {

class TAreaLavoroLocale;
class TComandiDefinizione;
class TDataSetRispostaLocale;
class TFunzQuerForm;
class TModelloDefinizione;
class TStoricoQuery;
class TStampaQuery;

// An answer of the local engine as a grid shows it: dates day first, decimals with a comma,
// money as money ("1.234,50").
class TModelloRispostaLocale : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TModelloRispostaLocale(QObject* parent = nullptr);
    void Imposta(const localsql::Answer* risposta);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    static QString Testo(const QVariant& valore, localtables::FieldType tipo);
    // The grouping type of a column (digit 5 of its order/total code), none when unset.
    std::function<int(int colonna)> TipoRaggruppamento;

private:
    const localsql::Answer* r_ = nullptr;
};

class TNimQueryForm : public core::TConGuardia<QDialog>,
                      private TFinestraDefinizione,
                      private TFinestraRisposta,
                      private TFinestraStorico,
                      private TPassiStorico
{
    Q_OBJECT

public:
    // The starting table by its folder and file name; the work folder holds the window's work
    // tables (below QUERY, or a numbered QUERY01 ... while another window holds it).
    TNimQueryForm(QWidget* owner, const QString& cartellaTabella, const QString& tabella,
                  const QString& cartellaLavoro, const QString& cartellaBin, const QString& ditta);
    ~TNimQueryForm() override;

    // --- what the openers set before showing the window -------------------------------------
    // The data folder: relative table folders start there; the structure commands ("&Aggiungi
    // tabella", "E&limina tabella ", "Elab. a&vanzate") exist only when it is set.
    QString CartellaBase;
    bool EseguiSubito = false;
    bool MostraUnRecordSubito = false;
    // The preset condition: written into row `RigaCondizione` (its Numero) at activation.
    int RigaCondizione = 0;
    QString TestoCondizione;
    // The key the window's query is stored under; with a Codice2 the side-by-side dialog can
    // read another stored query's answer in place of the starting table.
    TChiaveStorico ChiaveStorico;
    // History mode: the definition is restored from and kept in the local store under
    // ChiaveStorico, and the chained steps work.
    bool ArchivioStorico = false;
    TStoricoQuery& Storico() { return *storico_; }
    // Print-and-close: after the run at activation, print the answer and close the window.
    bool StampaEChiudi = false;
    // Answer-only mode: at activation the starting table is shown whole as the answer, with one
    // "&Chiudi" and no way back to the definition.
    bool SoloRisposta = false;
    // The settings file (marvito.ini) the print and the one-record view read.
    QString FileImpostazioni;

    TFunzQuerForm& Motore() { return *motore_; }
    const QString& Ditta() const { return ditta_; }
    const QString& CartellaLavoro() const { return lavoro_; }
    const TAreaLavoroLocale& Area() const { return *area_; }
    TModelloDefinizione& Definizione() override { return *definizione_; }
    // The answer shown (the engine's).
    const localsql::Answer& TabRispTmp() const;
    // The answer row under the cursor, -1 when none.
    int RigaRispostaCorrente() const;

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
    QMenu* PopupDefinizione;
    QAction* Precedente1;
    QAction* Successiva1;
    QAction* CopiaSqlnelclipboard1;
    QAction* Azzeraquerycorrenteechiudi1;

    // --- the answer side --------------------------------------------------------------------
    QTableView* DBGrid2;
    QTableView* DBGridUnRecord;
    QWidget* PanelAlto;
    QLabel* LabelNumeroRecord;
    QWidget* Panel3; // the right part of the top bar
    QPushButton* ButtonCappotta;
    QPushButton* ButtonRitornaQuery;
    QPushButton* ButtonEsporta;
    QPushButton* ButtonChiudi2;
    QPushButton* ButtonFont;
    QPushButton* ButtonSomma;
    QPushButton* ButtonOrdina;
    QPushButton* ButtonGrafico;
    QPushButton* ButtonStampa;
    QWidget* PanelBasso;
    QTimer* Timer1;

    bool ButtonEseguiInterrogazioneClick() override;
    void ButtonRitornaQueryClick();
    void ButtonChiudiClick() override;
    void CopiaSqlnelclipboard1Click();
    void MostraUnRecord() override;
    // The flip button: the one-record view; opened straight on one record, back to the
    // definition, the next run showing one record again.
    void ButtonCappottaClick();
    void SettaFormRisposta();
    // The answer-only layout, on the starting table read whole.
    void VRVisualizza();
    void SettaggioControlli();

    // --- the answer's commands -------------------------------------------------------------
    void ButtonGraficoClick();
    // "&Esporta": the export dialog, then the road it chose.
    void ButtonEsportaClick();
    // "&Stampa": the answer, or the one-record rows while they show.
    void ButtonStampaClick();
    void ButtonFontClick();
    // The answer (or the one-record rows) as the dialogs and the print read it.
    core::TDataSet& DataSetRisposta();

    bool VistaRisposta() const override;
    bool UnRecordAttivo() const override { return unRecord_; }
    // The definition's state, read from its rows: locked, and with a segment side by side.
    bool Affiancata() const;
    bool Bloccata() const;

    // Busy while a run works: the window's controls wait, Esc (or closing the window) asks
    // the running statement to stop instead of closing.
    bool Occupata() const { return occupata_; }

    // "Azzera query corrente e chiudi": the base definition and every step after it deleted
    // from the store, then the window closed.
    void Azzeraquerycorrenteechiudi1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void Costruisci();
    // The history over the local store, its hints and its menu items; the answer's look
    // (ASPRTMP.DB) starts empty.
    void CostruisciStorico();
    // Before every run: the answers of the linked stored queries made anew; false (the user
    // told) stops the run.
    bool PrimaDellEsecuzione();
    // The table the definition on screen reads: the starting table, or the answer of the step
    // before.
    QString CartellaSorgente() const;
    QString TabellaSorgente() const;
    // A new engine, its statements stoppable from the window.
    void CreaMotore();
    // Esc or closing while busy: the running statement is stopped.
    void FermaInterrogazione();
    // The answer's command buttons, the keys' hints and the grids' keys.
    void CostruisciComandi();
    // The one-record rows of answer row `riga`: memo fields in pieces of 100 characters when
    // "StampaMemoEstesi" says "Si", every other value on one line.
    void RigheUnRecord(int riga);
    // What the definition's commands ask of the window.
    int TipoCampo(const QString& nome) override;
    bool CollegaTabella(TDefinizione& definizione) override;
    bool CampiVisibili(TDefinizione& definizione) override;
    bool AffiancaQuery(TDefinizione& definizione) override;
    void TogliQueryAffiancata(TDefinizione& definizione) override;
    void DefinizioneCambiata() override;
    int PassoStorico() override;
    bool StoricoConSuccessiva() override;
    void TastoStorico(int tasto) override;
    void ComandoStorico(const QString& comando) override;
    // What the history asks of the window and of its steps in the work area.
    bool ModoStorico() const override { return ArchivioStorico; }
    TChiaveStorico ChiaveBase() const override { return ChiaveStorico; }
    QTableView& GrigliaDefinizione() override { return *DBGrid1; }
    void DefinizioneDaStorico(const TDefinizione& d) override;
    bool InCorso() const override { return occupata_; }
    // The local store (NIMQSTO below the data folder), opened (its files made when missing)
    // at its first use. Throws localtables::Error when it cannot be.
    const TArchivioStorico& Archivio() override;
    bool SullaTabellaIniziale(const TDefinizione& d) override;
    TDefinizione DefinizioneIniziale() override;
    bool EseguiPasso() override;
    void ImpostaPasso(int passo) override;
    void EliminaPassiPrecedenti() override;
    bool CampiNuovoPasso(int passo, QStringList& campi) override;
    bool ScriviRispostaPasso(int passo) override;
    // One instance's files: no lock between instances.
    bool AcquisisciSemaforo() override { return true; }
    void RilasciaSemaforo() override {}
    bool RispostaConAspetto() override;
    void ApplicaAspetto(const TAspetto& aspetto) override;
    TAspetto AspettoRisposta() override;
    bool AspettoDiBase(const TAspetto& aspetto) override;
    bool AspettoAllaChiusura() const override { return false; }
    // What the answer's commands ask of the window; "&Ord./Tot." orders by the answer's field
    // names.
    core::TDataSet* DatiRisposta() override { return &DataSetRisposta(); }
    TCodiciRaggruppa& CodiciRisposta() override;
    void RiordinaRisposta() override;
    void AspettoBaseRisposta() override;
    void RaggruppamentoCambiato(int, int) override {}
    void TornaAllaRisposta() override;
    void RispostaCambiata() override;
    // The definition as INTTMP.DB keeps it in the window's work area.
    void SalvaIntTmp();
    void VistaDefinizione();

    QString cartellaTabella_, tabella_, lavoro_, bin_, ditta_;
    std::unique_ptr<TAreaLavoroLocale> area_;
    std::unique_ptr<TFunzQuerForm> motore_;
    TModelloDefinizione* definizione_;
    TModelloRispostaLocale* modelloRisposta_;
    TModelloRispostaLocale* modelloUnRecord_;
    localsql::Answer unRecord_Righe_;
    // The width of a value in the one-record view: longer values are cut to it.
    static constexpr int kLarghezzaDato = 100;
    bool unRecord_ = false;
    bool attivato_ = false;
    bool occupata_ = false;
    bool fermaRichiesta_ = false;
    bool richiestaUnRecord_ = false;
    std::optional<TArchivioStorico> archivioStorico_;
    std::unique_ptr<TStoricoQuery> storico_;
    std::unique_ptr<TDataSetRispostaLocale> dsRisposta_, dsUnRecord_;
    std::unique_ptr<TStampaQuery> stampa_;
    bool fontScelto_ = false;
    std::unique_ptr<TComandiDefinizione> comandi_;
    std::unique_ptr<TComandiRisposta> risposta_;
};

// Puts the window behind the core's seam of the local tool (the accounting lookups' "Query"
// and one-record buttons). The library's entries call it; later calls change nothing.
void InstallaStrumentoQueryLocale();

} // namespace query
