#pragma once

// The service-code catalogue (G_PRESTAZ) and its three frames: a record window (see
// core/windows/finestra_record.h). The window keeps the table, the key, the messages and the
// documented handlers; the entry frame asks and checks the code, looks up the group, checks
// the typed numbers and writes the row through the window's engine.

#include "core/windows/finestra_record_frame.h"

#include <QTimer>

class QLineEdit;
class QPushButton;
class QLabel;

namespace core {
class TEditData;
}

namespace services {

class TCodifichePrestazioniForm;

// The view frame: the current row of the catalogue, read only, and the action buttons.
class TFrameCodifichePrestazioniEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameCodifichePrestazioniEdit1(TCodifichePrestazioniForm* finestra);
    void Inizializzazione() {}
    // The seven action buttons.
    void AbilitaControlli(bool abilita);
    // Shows the current row of the main query (nothing when it has none), each value in its
    // field's display format.
    void Mostra(const core::TDataSet& query);
    void EditSimboloChange();
    void EditGruppoChange();
    void TimerGruppoTimer();

    QLineEdit *EditCodice, *EditID, *EditGruppo, *EditNome, *EditNSedute, *EditNOperazioni,
        *EditDataUltimoAgg, *EditOrd, *EditPrezzoBase, *EditPrezzo1, *EditPrezzo2, *EditPrezzo3,
        *EditTempoTotPers, *EditTempoTotPrestaz, *EditSimbolo;
    QLineEdit* StaticGruppo;
    // Where the chart symbols of the row are drawn (121 x 162).
    QLabel* ImageSimbolo;
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonStampa,
        *ButtonVisualizza, *ButtonChiudi;
    QTimer TimerGruppo{this};

private:
    TCodifichePrestazioniForm* finestra_;
};

// The entry frame: plain edits; the code changes only through its dialog.
class TFrameCodifichePrestazioniEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    // Longest code the catalogue takes.
    static constexpr int kLunghezzaCodice = 5;

    explicit TFrameCodifichePrestazioniEdit2(TCodifichePrestazioniForm* finestra);
    void Inizializzazione() {}
    // ButtonMemorizza, ButtonAnnulla, ButtonGruppo, ButtonSimbolo.
    void AbilitaControlli(bool abilita);
    // Empties the fields and shows the skeleton row `id` as the archive has it.
    void SettaPerInserimento(const QString& id);
    // Fills the fields from the row as committed when the edit began.
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks in their order (each shows its warning, puts the focus on its field and
    // answers false) and the write of the row `id`. A failed write throws core::ErroreUtente
    // with the text of the error box; in insert mode the skeleton row is removed (and made
    // again by the next save).
    bool Memorizza(const QString& id, core::TModalitaRecord modalita);
    // True when another row (not `id`, when given) already has `codice`.
    bool VerificaEsistenzaCodice(const QString& codice, const QString& id);
    // Asks a code until it is usable (not empty, at most 5 characters, used by no other row
    // than `id`) or the user cancels (empty answer). `risposta` is where the box starts.
    QString ChiediCodice(const QString& titolo, const QString& domanda, QString risposta,
                         const QString& id);

    void ButtonCodiceClick();
    void ButtonGruppoClick();
    void ButtonSimboloClick();
    void ButtonNomeClick();
    void ButtonNSeduteClick();
    void ButtonOrdClick();
    void ButtonPrezzo1Click();
    void ButtonPrezzo2Click();
    void ButtonPrezzo3Click();
    void EditSimboloChange();
    void EditGruppoChange();
    void TimerGruppoTimer();

    QLineEdit *EditCodice, *EditID, *EditGruppo, *EditNome, *EditNSedute, *EditNOperazioni,
        *EditDataUltimoAgg, *EditOrd, *EditPrezzoBase, *EditPrezzo1, *EditPrezzo2, *EditPrezzo3,
        *EditTempoTotPers, *EditTempoTotPrestaz, *EditSimbolo;
    QLineEdit* StaticGruppo;
    QLabel* ImageSimbolo;
    QPushButton *ButtonCodice, *ButtonGruppo, *ButtonNome, *ButtonNSedute, *ButtonOrd,
        *ButtonPrezzo1, *ButtonPrezzo2, *ButtonPrezzo3, *ButtonSimbolo, *ButtonMemorizza,
        *ButtonAnnulla;
    QTimer TimerGruppo{this};

private:
    TCodifichePrestazioniForm* finestra_;
    // Read-only values carried from the row as read, never from their displayed text.
    QVariant numeroOperazioni_, tempoTotPrestaz_;
};

// The search frame: four criteria and the current row's key fields.
class TFrameCodifichePrestazioniRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameCodifichePrestazioniRicerche(QWidget* parent);
    void Inizializza() {}
    // Its four buttons.
    void AbilitaControlli(bool abilita);
    // Empties the four criterion fields.
    void AnnullaCriteriDiRicerca();
    // One bound condition and one summary item per usable criterion, in the fields' order; a
    // date that is no date adds nothing.
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    // Enter in a criterion field presses ButtonAttivaSel.
    bool EventoEditKeyPress(QObject* campo, QKeyEvent* tasto);
    void Mostra(const core::TDataSet& query);

    QLineEdit *EditCodice, *EditGruppo, *EditNome;
    core::TEditData* EditDataUltimoAgg;
    QLineEdit *EditCodice2, *EditGruppo2, *EditNome2, *EditDataUltimoAgg2;
    // The caption buttons: each puts the focus into its criterion field.
    QPushButton *ButtonCodice, *ButtonGruppo, *ButtonNome, *ButtonDataUltimoAgg;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

// The service-code catalogue (G_PRESTAZ): a record window.
class TCodifichePrestazioniForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    TCodifichePrestazioniForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);
    static TCodifichePrestazioniForm* CreaConDataModule(QWidget* owner,
                                                        core::TCellaDataModule* cellaDataModule);

    TFrameCodifichePrestazioniEdit1* FrameCodifichePrestazioniEdit1_1;
    TFrameCodifichePrestazioniEdit2* FrameCodifichePrestazioniEdit2_1;
    TFrameCodifichePrestazioniRicerche* FrameCodifichePrestazioniRicerche1;
    core::TDataSetQuery* QueryGPrestaz = nullptr;
    core::TQorGrid* GridGPrestaz = nullptr;

    // Draws tooth 11 with the symbols of `simbolo` on a frame's picture.
    void DisegnaSimbolo(QLabel* immagine, const QString& simbolo);
    // The description of the group `gruppo` (empty when no group has that code).
    QString DecodificaGruppo(const QString& gruppo);

    using TFinestraRecord::SettaPagina;

    // The handlers of the frames' buttons.
    void FrameCodifichePrestazioniEdit1_1ButtonNuovoClick();
    void FrameCodifichePrestazioniEdit1_1ButtonEditClick();
    void FrameCodifichePrestazioniEdit1_1ButtonEliminaClick();
    void FrameCodifichePrestazioniEdit1_1ButtonRicercheClick();
    void FrameCodifichePrestazioniEdit1_1ButtonVisualizzaClick();
    void FrameCodifichePrestazioniEdit1_1ButtonStampaClick();
    void FrameCodifichePrestazioniEdit1_1ButtonChiudiClick();
    void FrameCodifichePrestazioniEdit2_1ButtonMemorizzaClick();
    void FrameCodifichePrestazioniEdit2_1ButtonAnnullaClick();
    void FrameCodifichePrestazioniRicerche1ButtonAttivaSelClick();
    void FrameCodifichePrestazioniRicerche1ButtonAnnullaSelClick();
    void FrameCodifichePrestazioniRicerche1ButtonRitornaClick();
    void FrameCodifichePrestazioniRicerche1ButtonChiudiClick();

    // The main query's and the grid's events.
    void QueryGPrestazBeforeOpen(core::TDataSet& query);
    void QueryGPrestazBeforeClose(core::TDataSet& query);
    // The prices and times are shown as ",0.00" and edited as "0.##".
    void QueryGPrestazAfterOpen(core::TDataSet& query);
    void GridGPrestazInizioRicerca();
    void GridGPrestazFineRicerca();
    void GridGPrestazKeyUp(QKeyEvent* tasto);

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool MemorizzaEdit(const QString& chiave, core::TModalitaRecord modalita) override;

private:
    void MostraCorrente();
    // The code of the last new-code box: the box starts from it when asked again.
    QString nuovoCodice_;
};

} // namespace services
