#pragma once

#include "services/scheda_gest_pres.h"

#include <QColor>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace core {
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace db {
class Transaction;
}

namespace services {

class TDatiEseguito;
class TDatiPannelli;
class TImmagineGrafica;
class TPaginaRate;
class TPannelloPrestazioni;
class TFrameGestPresPrestazEdit1;
class TFrameGestPresPrestazEdit2;
class TFrameGestPresRateEdit1;
class TFrameGestPresRateEdit2;

// The services card: on its first page the patient list with its search and, for the current
// patient, the services performed and to perform grouped in treatment cycles, with their view
// and entry frames, the patient's notes and the places of the picture, the dental chart, the
// totals, the recalls and the instalments; the instalments page behind the tab set.
//
// The current patient changes with the list's current row (scrolling, search, reopening): the
// card empties its panels at once and reloads them 200 ms after the last change (the picture
// after 1000 ms), so that scrolling through the list reads nothing per row passed.
class TGestPresForm : public TSchedaGestPres
{
    Q_OBJECT

public:
    // With `clienteIniziale` the patient list starts at that client from its first opening
    // (the client openers).
    TGestPresForm(QWidget* owner, core::TCellaDataModule* cellaDataModule,
                  const QString& clienteIniziale = {});
    ~TGestPresForm() override;

    bool ModalitaCliente = false;
    // Tooth that restricts the services grid (empty: none), tooth last clicked on the chart.
    QString DenteFiltro;
    QString DenteSelezionato;
    int ClickX = 0, ClickY = 0;
    // The services grid shows only the rows still to do or flagged.
    bool SoloCureDaFare = false;
    // Lost patients (CLASSIFICAZIONE2 "PERSO") are drawn grey in the patient list.
    bool PazientiPersiAbilitato = false;
    bool RXAbilitato = true;
    int TipoImmagine = 0;
    // How many times the panels were reloaded for a patient (the debounced reload).
    int RicarichePaziente = 0;

    // --- tab set and pages --------------------------------------------------------------------
    QStackedWidget* NotebookGestPres;

    // --- patient list -------------------------------------------------------------------------
    QLineEdit* Principale_Clienti_EditRicerca;
    QPushButton* Principale_Clienti_ButtonRicerca;
    QPushButton* Principale_Clienti_ButtonNuovo;
    QPushButton* Principale_Clienti_ButtonEdita;
    core::TQorGrid* Principale_Clienti_Grid;
    QTimer* Principale_Clienti_RicercaTimer;
    QTimer* Principale_Clienti_CodiceTimer;
    QTimer* Principale_Clienti_CodiceTimer2;
    QPlainTextEdit* Principale_Clienti_MemoNote;
    QFrame* Principale_PanelButtonAgenda;
    QPushButton* Principale_ButtonAgenda;
    QRadioButton* Principale_Clienti_RadioImage;
    QRadioButton* Principale_Clienti_RadioQR;
    QAction* Principale_Clienti_ManutenzioneRichiami; // "Manutenzione richiami"
    QAction* Principale_Eseguito_NuovoRichiamo;       // "Nuovo richiamo"

    // --- services panel -----------------------------------------------------------------------
    QLabel* Principale_Eseguito_Label;
    QPushButton* Principale_ButtonCure;
    QFrame* Principale_ShapeCure;
    QPushButton* Principale_ButtonRefresh;
    QWidget* Principale_Eseguito_Navigator;
    QPushButton* Principale_Eseguito_ButtonMostraTutto;
    QPushButton* Principale_ButtonChiudi;
    // The panel's record page (pannello_prestazioni.h): its notebook and frames, its mode, its
    // commands.
    TPannelloPrestazioni* PannelloPrestazioni;
    QStackedWidget* Principale_Prestazioni_Notebook; // 0 "Consultazione", 1 "Inserimento"
    TFrameGestPresPrestazEdit1* Principale_Eseguito_FrameEdit1;
    TFrameGestPresPrestazEdit2* Principale_Eseguito_FrameEdit2;

    // --- places of the other panels -----------------------------------------------------------
    QFrame* Principale_Clienti_ImagePanel;
    QLabel* Principale_Clienti_Image; // the patient's picture or QR code
    QPushButton* Principale_Clienti_ButtonSwitchImage;
    QWidget* Principale_Grafica; // the dental chart's place
    TImmagineGrafica* Principale_Grafica_Image;
    // The four totals: services, performed, collected, performed less collected.
    QLineEdit* Principale_Totali[4];
    QPushButton *Principale_Clienti_ButtonImmagine, *ButtonOstPhoto,
        *Principale_Clienti_ButtonProgrammaRX, *Principale_Clienti_ButtonAbilitaRX,
        *Principale_ButtonPreventivi, *Principale_ButtonRate, *Principale_ButtonCicliCura,
        *Principale_ButtonStampa;
    core::TQorGrid* Principale_Rate_Grid;
    core::TQorGrid* Principale_Richiami_Grid;
    core::TQorGrid* Principale_Agenda_Grid;
    core::TQorGrid* Rate_Grid;
    core::TDataSetQuery* Principale_Rate_Query;
    core::TDataSetQuery* Principale_Richiami_Query;
    core::TDataSetQuery* Principale_Agenda_Query;
    // The agenda grid reads in a transaction of its own, restarted before every opening.
    std::unique_ptr<db::Transaction> Principale_Agenda_Transaction;

    // Situation codes of the card's grids within the module.
    static constexpr int kSituazioneGrigliaClienti = 2;
    static constexpr int kSituazioneGrigliaEseguito = 3;
    static constexpr int kSituazioneGrigliaRate = 4;
    static constexpr int kSituazioneGrigliaAgenda = 5;
    static constexpr int kSituazioneGrigliaRatePagina = 16;
    static constexpr int kSituazioneGrigliaRichiami = 23;

    TDatiEseguito* Dati() const override { return dati_.get(); }
    bool ClientiConRighe() const override;
    // The selected patient's name; empty after telling the user there is none.
    QString NominativoPazienteScelto();

    // Reopens the patient list (search text applied) and stands on the same patient.
    void CaricaClienti();
    // Takes the patient search back: the search text cleared, the whole list as it was before
    // the search and on the patient it stood on then (the card's patient when nothing was
    // typed since).
    void AnnullaRicercaClienti();
    // Makes current the patient whose CODICE equals `codice`, reading the list as far as that
    // row; the list stays where it is when none does.
    bool PosizionaCliente(const QString& codice);
    QString CodiceClienteCorrente() const override;
    // Opens the list on the client `codice` as the client openers do: the list starts at him
    // (in its order) whenever it opens without a search, so that it never reads the patients
    // above him. False when no row of the list is his.
    bool ApriSulCliente(const QString& codice);
    QString ClienteIniziale;
    // The colour of the panel behind the "Agenda" button (a Windows colour value).
    void ColoraPanelAgenda(int coloreWindows);

    // --- pages --------------------------------------------------------------------------------
    void SettaPagina(int pagina);
    void FuocoSullaScheda() override;
    void TornaAllaScheda() override;
    void Principale_Clienti_Abilita(bool abilita) override;
    void Principale_Eseguito_Abilita(bool abilita);

    // --- patient change and refresh -----------------------------------------------------------
    void Principale_Clienti_EditCodiceChange();
    void Principale_Clienti_CodiceTimerTimer();
    void Principale_Clienti_CodiceTimer2Timer();
    void Principale_ButtonRefreshClick() override;
    void Principale_ButtonRateClick();

    // --- services panel -----------------------------------------------------------------------
    bool VerificaCureDaFare(const QString& paziente);
    void MostraPulsanteCure();
    void NascondiPulsanteCure();
    void Principale_ButtonCureClick();
    void Principale_Eseguito_ButtonMostraTuttoClick();
    // The background of a patient-list row (grey for a lost patient when the setting is on)
    // and of a services-grid cell (code and name coloured by the standard service's score);
    // an invalid colour leaves the grid's own.
    QColor ColoreRigaCliente(int riga) const;
    QColor ColoreCellaPrestazione(int riga, int colonna) const;

    // --- instalments page ------------------------------------------------------------------
    // The page (rate/pagina_rate.h): its widgets, its record page, its mode and commands.
    TPaginaRate* PaginaRate;
    QWidget* Rate_Panel_1;
    QLineEdit *Rate_EditCodice, *Rate_EditCognome, *Rate_EditNome;
    QStackedWidget* Rate_Notebook; // 0 "Consultazione", 1 "Inserimento"
    TFrameGestPresRateEdit1* Rate_FrameEdit1;
    TFrameGestPresRateEdit2* Rate_FrameEdit2;

    // --- hooks of the panels that come with their own parts ---------------------------------
    // The client register, on `codice` or on a new client when it is empty; answers whether
    // the user confirmed, with the client's name in `ragioneSociale`. The two buttons "Nuovo
    // Paz." and "Anagraf. Paz." call it.
    bool ApriAnagraficaClienti(const QString& codice, QString& ragioneSociale);
    // The dental chart: drawn for the current patient, or emptied.
    void Grafica_Carica(const QString& dente);
    void Grafica_Reset();
    void Principale_AggiornaTotali(bool calcola) override;
    // The patient's picture (or QR code): loaded, or hidden.
    void Principale_Clienti_CaricaImmagine();
    void Principale_Clienti_Image_Reset();
    // The statements of the instalments, recalls and agenda grids for `paziente`; a grid whose
    // statement is empty stays closed.
    void PreparaQueryPannelli(const QString& paziente);

    // --- side panels and commands -------------------------------------------------------------
    // The host's agenda on the day, professional and time given (empty: as it opens), then
    // the appointments read again.
    void Principale_ApriAgenda(const QString& data, const QString& professionista,
                               const QString& ora);
    void Principale_ButtonAgendaClick();
    void Principale_Agenda_GridDblClick();
    void Principale_ButtonPreventiviClick();
    void Principale_ButtonCicliDiCuraClick();
    void Principale_ButtonStampaClick();
    // The tooth under a point of the chart (empty between teeth).
    QString Grafica_DenteSelezionato(int x, int y) const;
    void Principale_Grafica_ImageClick();
    void Principale_Grafica_ImageDblClick();
    // The picture panel's commands.
    void Principale_Clienti_AbilitaRX(bool abilita);
    void Principale_Clienti_ButtonAbilitaRXClick();
    void Principale_Clienti_RadioClick();
    void Principale_Clienti_ButtonSwitchImageClick();
    void Update_Principale_Clienti_SwitchImage();
    void Principale_Clienti_ButtonImmagineClick();
    void Principale_Clienti_ImageDblClick();
    void Principale_Clienti_ButtonProgrammaRXClick();
    void ButtonOstPhotoClick();

protected:
    bool PuoChiudere() override;
    void AbbandonaModifiche() override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void AllaChiusura() override;

private:
    // The tab being chosen was clicked (not walked to with the arrows).
    bool schedaCliccata_ = false;
    // Closes the list (keeping its look) and gives the data module's query back without the
    // window's handlers.
    void ScollegaClienti();
    void CostruisciPagina0(QWidget* pagina);
    void CollegaGriglia(core::TQorGrid* g, core::TDataSetQuery* q, int situazione,
                        const QString& tabella, bool* ricerca);
    void ChiudiPannelli();
    void ApriPannelli();
    // The hidden code field follows the list's current row, but for the time a search keeps
    // the list closed.
    void SeguiClienteCorrente();
    // Opened on a client, the card never stands on another patient: once the grid's search
    // ends (Esc and F6 give back the whole list from its top, a search may leave him out) the
    // list stands on him again, the search dropped when none of its rows is his.
    void TornaAlCliente();
    bool tornaAlCliente_ = false;
    // Reopens the patient list (search text applied) and stands on the patient `prima`.
    void RiapriClienti(const QString& prima);
    // The patient the card showed as the search text now in the box began to be typed; none
    // while it is empty.
    std::optional<QString> clientePrimaDellaRicerca_;
    // The whole search text is selected: what is typed or pasted next replaces it.
    bool ricercaTuttaSelezionata_ = false;
    // The window's work on the data module's patient query (handles), taken away as it goes.
    std::array<int, 3> lavoriClienti_{};
    bool pazienteInRicerca_ = false;
    QString testoPrestazioni_;
    bool ricercaGriglia_ = false;
    bool ricercaEseguito_ = false;
    bool ricercaAltre_ = false;
    QString ultimoCodice_;
    std::unique_ptr<TDatiEseguito> dati_;
    std::unique_ptr<TDatiPannelli> pannelli_;
    // The current patient's name, for his picture folder.
    QString ragioneSociale_;
};

} // namespace services
