#pragma once

// The three frames of the therapy plan window: the read-only view of the current plan with
// the action buttons, the edit frame, and the search frame.

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"

#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TEditData;
}

namespace clients {

class TDatiTerapie;

// The client's details under a client code: emptied when the code changes and read 400 ms
// after the last change.
class TDettagliCliente : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TDettagliCliente(QWidget* parent);
    void Lega(TDatiTerapie* dati) { dati_ = dati; }
    // CLIENTE changed: the details go and the timer starts again.
    void Cambia(const QString& codice);
    void TimerClienteTimer();

    QLineEdit *EditRagSoc, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia, *EditPI, *EditCF,
        *EditNumeroAsl, *EditNumeroLibretto, *EditEsenzione;
    QTimer TimerCliente{this};

private:
    TDatiTerapie* dati_ = nullptr;
    QString codice_;
};

// The view frame: the current plan, read only, its client, its totals and the action buttons.
class TFrameTerapieEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameTerapieEdit1(QWidget* parent);
    // Print captions from the settings; the invoiced total only where plans are linked to
    // invoices.
    void Inizializza(TDatiTerapie* dati, const QString& titoloStampa2,
                     const QString& titoloStampa3, bool collegamentoFt);
    void AbilitaControlli(bool abilita);
    // Shows the current row of the main query (nothing when it has none).
    void Mostra(const core::TDataSet& query);
    void TimerIDTimer();

    bool Ristretto = false;
    QLineEdit *EditID, *EditNumero, *EditData, *EditCliente, *EditTitolo, *EditNumImpA,
        *EditNumImpB, *EditDataImp, *EditDataInizio, *EditDataFine, *EditStatus, *EditTotale,
        *EditTotaleFatturato;
    QPlainTextEdit* MemoDiagnosi;
    QCheckBox* CheckSoloEseguito;
    QLabel* LabelStatus;
    TDettagliCliente* DettagliCliente;
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonVisualizza,
        *ButtonStampa, *ButtonStampa2, *ButtonStampa3, *ButtonAggiorna, *ButtonChiudi,
        *ButtonListaTerapie, *ButtonConsultaCliente, *ButtonTotaleFatturato;
    QTimer TimerID{this};

private:
    TDatiTerapie* dati_ = nullptr;
    bool collegamentoFt_ = false;
    QString id_;
};

// The edit frame: plain entry controls, the client lookup and the register's edit.
class TFrameTerapieEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameTerapieEdit2(QWidget* parent);
    void Inizializza(TDatiTerapie* dati) { DettagliCliente->Lega(dati); }
    void AbilitaControlli(bool abilita);
    // Empties the controls and shows the skeleton row's DATA, NUMERO and ID.
    void SettaPerInserimento(const QVariantMap& scheletro);
    // The plan's columns into the controls.
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks in their order (each warns, focuses its field and answers false), then the
    // columns to write. `esisteCliente` looks the code up.
    bool Valori(QVariantMap& valori, const std::function<bool(const QString&)>& esisteCliente);

    bool Ristretto = false;
    QLineEdit *EditID, *EditNumero, *EditData, *EditCliente, *EditTitolo, *EditNumImpA,
        *EditNumImpB;
    core::TEditData *EditDataImp, *EditDataInizio, *EditDataFine;
    QComboBox* ComboStatus;
    QPlainTextEdit* MemoDiagnosi;
    QCheckBox* CheckSoloEseguito;
    TDettagliCliente* DettagliCliente;
    QPushButton *ButtonCodiceCliente, *ButtonEditaCliente, *ButtonTitolo, *ButtonStatus,
        *ButtonNumImp, *ButtonDataImp, *ButtonDataInizio, *ButtonDataFine, *ButtonDiagnosi;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonListaTerapie;

private:
    QDate data_;
};

// The search frame: date, number and ID.
class TFrameTerapieRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameTerapieRicerche(QWidget* parent);
    void Inizializza() {}
    void AbilitaControlli(bool abilita);
    void AnnullaCriteriDiRicerca();
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    void Mostra(const core::TDataSet& query);

    core::TEditData* EditData;
    QLineEdit *EditNumero, *EditID, *EditData2, *EditNumero2, *EditID2;
    QPushButton *ButtonDataNumero, *ButtonID;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;

protected:
    // Enter in a criterion field presses ButtonAttivaSel.
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

} // namespace clients
