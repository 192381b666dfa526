#pragma once

#include "core/windows/finestra_record.h"

#include <QTimer>

class QLineEdit;
class QPushButton;
class QLabel;

namespace core {
class TEditData;
}

namespace services {

// The view frame: the current row of the catalogue, read only, and the action buttons.
class TFrameCodifichePrestazioniEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameCodifichePrestazioniEdit1(QWidget* parent);
    void AbilitaControlli(bool abilita);
    // Shows the row (column -> value); an empty row empties the fields.
    void Mostra(const QVariantMap& riga);

    QLineEdit *EditCodice, *EditID, *EditGruppo, *EditNome, *EditNSedute, *EditNOperazioni,
        *EditDataUltimoAgg, *EditOrd, *EditPrezzoBase, *EditPrezzo1, *EditPrezzo2, *EditPrezzo3,
        *EditTempoTotPers, *EditTempoTotPrestaz, *EditSimbolo;
    QLineEdit* StaticGruppo;
    // Where the chart symbols of the row are drawn (121 x 162).
    QLabel* ImageSimbolo;
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonStampa,
        *ButtonVisualizza, *ButtonChiudi;
    QTimer TimerGruppo;
};

// The entry frame: plain edits; the code changes only through its dialog.
class TFrameCodifichePrestazioniEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameCodifichePrestazioniEdit2(QWidget* parent);
    void AbilitaControlli(bool abilita);

    QLineEdit *EditCodice, *EditID, *EditGruppo, *EditNome, *EditNSedute, *EditNOperazioni,
        *EditDataUltimoAgg, *EditOrd, *EditPrezzoBase, *EditPrezzo1, *EditPrezzo2, *EditPrezzo3,
        *EditTempoTotPers, *EditTempoTotPrestaz, *EditSimbolo;
    QLineEdit* StaticGruppo;
    QLabel* ImageSimbolo;
    QPushButton *ButtonCodice, *ButtonGruppo, *ButtonSimbolo, *ButtonMemorizza, *ButtonAnnulla;
    QTimer TimerGruppo;
};

// The search frame: four criteria and the current row's key fields.
class TFrameCodifichePrestazioniRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameCodifichePrestazioniRicerche(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void AnnullaCriteriDiRicerca();
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    void Mostra(const QVariantMap& riga);

    QLineEdit *EditCodice, *EditGruppo, *EditNome;
    core::TEditData* EditDataUltimoAgg;
    QLineEdit *EditCodice2, *EditGruppo2, *EditNome2, *EditDataUltimoAgg2;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

// The service-code catalogue (G_PRESTAZ): a record window.
class TCodifichePrestazioniForm : public core::TFinestraRecord
{
    Q_OBJECT
public:
    TCodifichePrestazioniForm(QWidget* owner, core::TCellaDataModule* cellaDataModule);

    TFrameCodifichePrestazioniEdit1* FrameCodifichePrestazioniEdit1_1;
    TFrameCodifichePrestazioniEdit2* FrameCodifichePrestazioniEdit2_1;
    TFrameCodifichePrestazioniRicerche* FrameCodifichePrestazioniRicerche1;

    static constexpr int kLunghezzaCodice = 5;

    // True when another row (not `id`, when given) already has `codice`.
    bool VerificaEsistenzaCodice(const QString& codice, const QString& id);
    // The code dialog of the entry frame ("Cambio codice").
    void CambioCodice();
    void RicercaGruppo();
    // Draws the symbols of `simbolo` on the frame's picture. The chart's symbol renderer hooks
    // in here; until then the picture shows the codes.
    void DisegnaSimbolo(QLabel* immagine, const QString& simbolo);

protected:
    QString ChiaveNuova() override;
    QVariantMap ValoriScheletro() override;
    void SettaPerInserimento(const QString& chiave) override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) override;
    void AnnullaCriteriDiRicerca() override;
    void AbilitaVista(bool abilita) override;
    void AbilitaEdit(bool abilita) override;
    void AbilitaRicerche(bool abilita) override;
    QString SpiegaErrore(const QString& errore) override;

private:
    // Asks a code until it is usable or the user cancels (empty answer).
    QString ChiediCodice(const QString& titolo, const QString& domanda, QString risposta,
                         const QString& id);
    void MostraCorrente();
    QString nuovoCodice_;
    // Read-only values carried from the row as read, never from their displayed text.
    QVariant numeroOperazioni_, tempoTotPrestaz_;
};

} // namespace services
