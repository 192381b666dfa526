#pragma once

// The two frames of the services card's instalments page: the read-only view of the current
// instalment with the page's commands, and the entry frame that fills itself from a new or an
// existing instalment, proposes date, plan, paid amount and reason, and checks and writes the
// instalment.

#include "core/errori/guardia.h"

#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
class TDataModuleVelmo;
class TEditData;
} // namespace core

namespace services {

class TDatiRate;

// The consent group: "Da decidere", "Acconsento", "Non acconsento", standing for the stored
// values "DaDecidere", "Acconsento", "NonAcconsento".
class TGruppoConsenso : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TGruppoConsenso(QWidget* parent);

    QGroupBox* Gruppo;
    QRadioButton *RadioDaDecidere, *RadioAcconsento, *RadioNonAcconsento;

    // "Acconsento" and "NonAcconsento" select their entry, any other value "Da decidere".
    void Imposta(const QString& valore);
    QString Valore() const;
};

// The view frame: the current instalment, read only, the holder's name (yellow when the holder
// is not the patient), the payment's description, the warning that the patient's instalments
// have different holders, and the page's buttons (the card binds them).
class TFrameGestPresRateEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameGestPresRateEdit1(QWidget* parent);

    TDatiRate* Dati = nullptr;

    void Inizializza() {}
    // "Nuovo", "Edit", "Elimina", "Edita parcella", "Consulta parcelle", "Torna a scheda".
    void AbilitaControlli(bool abilita);
    // Shows the instalment (column -> value); an empty row empties the frame.
    void Mostra(const QVariantMap& riga);

    QLineEdit *EditDataRata, *EditNRata, *EditPianoPagamento, *EditPagato, *EditMotivoRata,
        *EditNote, *EditCicloDiCura, *EditStatoCdc, *EditTipoPiano, *EditCodiceParcella,
        *EditNumeroParcella, *EditPagamento, *EditDescrizionePagamento, *EditIntestatario,
        *EditRagSocIntestatario, *EditCodiceCliente;
    TGruppoConsenso* RadioConsenso;
    QWidget* PanelIntestatari; // "Rate con intestatari differenti"
    QCheckBox* CheckEscludiRiporto;
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonEditaParcella,
        *ButtonConsultaParcelle, *ButtonTornaAScheda, *ButtonNRata;
    QTimer *TimerIntestatario, *TimerPagamento, *TimerCodiceCliente;

    void EditIntestatarioChange();
    void TimerIntestatarioTimer();
    void EditPagamentoChange();
    void TimerPagamentoTimer();
    void EditCodiceClienteChange();
    void TimerCodiceClienteTimer();
};

// The entry frame: plain fields, each with a caption button that moves the focus to it or
// proposes its value ("Data rata", "Piano pagamento", "Pagato", "Motivo rata", "Pagamento").
class TFrameGestPresRateEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameGestPresRateEdit2(QWidget* parent);

    TDatiRate* Dati = nullptr;
    core::TDataModuleVelmo* DataModule = nullptr;

    // The instalment being entered or edited and its patient.
    QString IDRata, CodicePaziente;

    // Builds the reason list: basic, or (setting "SetMotivoRate" "ESTESO") "FT LIBERA" and the
    // titles of the accounting archive's stock phrases.
    void Inizializza();
    // "Memorizza" and "Annulla".
    void AbilitaControlli(bool abilita);
    // A new instalment just inserted: today's date, its number, holder, cycle and consent.
    void SettaPerInserimento(const QString& id, const QString& paziente);
    // The instalment being edited, as committed.
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks in their order (each warns and answers false), then the write, with the
    // consent copied to the patient's other instalments not invoiced yet when it is decided.
    // A failed write throws core::ErroreUtente with its message; in insert mode the skeleton
    // row is gone then.
    bool Memorizza();

    void ButtonDataRataClick();
    void ButtonPianoPagamentoClick();
    void ButtonPagatoClick();
    void ButtonMovitoRataClick();
    void ButtonPagamentoClick();

    core::TEditData* EditDataRata;
    QLineEdit *EditNRata, *EditPianoPagamento, *EditPagato, *EditNote, *EditCicloDiCura,
        *EditStatoCdc, *EditTipoPiano, *EditCodiceParcella, *EditNumeroParcella, *EditPagamento,
        *EditDescrizionePagamento, *EditIntestatario, *EditRagSocIntestatario;
    QComboBox* ComboMotivoRata;
    TGruppoConsenso* RadioConsenso;
    QPushButton *ButtonDataRata, *ButtonNRata, *ButtonPianoPagamento, *ButtonPagato,
        *ButtonMovitoRata, *ButtonNote, *ButtonCicloDiCura, *ButtonStatoCdc, *ButtonTipoPiano,
        *ButtonCodiceParcella, *ButtonNumeroParcella, *ButtonPagamento, *ButtonIntestatario,
        *ButtonMemorizza, *ButtonAnnulla;
    QTimer *TimerIntestatario, *TimerPagamento;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void Svuota();
    void SelezionaMotivo(const QString& motivo);
    // The cycle field as a whole number, after its checks (false: warned).
    bool CicloDigitato(int& ciclo);
};

} // namespace services
