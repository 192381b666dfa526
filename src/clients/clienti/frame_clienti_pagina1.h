#pragma once

// Page 1 of the client register: the client's personal data, read only in the view frame
// (with the window's action buttons) and typed in the edit frame. Two layouts, chosen by the
// setting "TipoSchedaClienti": the standard one (the full name in one text, the health
// fields) and layout 1 (surname and name, the holder and the linked person, no health
// fields). The frames run no statement: they read and check through the register's data
// side (TDatiClienti).

#include "core/errori/guardia.h"

#include <QHash>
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
struct TRichiestaQor;
} // namespace core

namespace clients {

class TDatiClienti;

// What both frames share: the settings they apply and the decoded codes.
struct TImpostazioniPagina1
{
    bool Layout1 = false;                     // "TipoSchedaClienti" "1"
    bool Contabilita = false;                 // "AttivaContabilita" "Si"
    bool Infortunistica = false;              // "CollInfortunistica" "1"
    bool Maiuscolo = false;                   // "ForzaMaiuscoloCli" "1"
    QString EtichettaClass1, EtichettaClass2; // "PersEticClass1", "PersEticClass2"

    static TImpostazioniPagina1 Leggi(TDatiClienti& dati, const QString& attivaContabilita);
};

// The codes both frames decode a moment after the typing stops (who sent the client, the
// family doctor, the health authority, the holder, the linked person), with their decoded
// texts: a code typed empties its texts and starts its timer; the timer decodes it.
class TDecodifichePagina1
{
public:
    bool DecodificaInviato();
    bool DecodificaMedico();
    bool DecodificaAsl();
    void DecodificaIntestatario();
    void DecodificaPersonaCollegata();

    QLineEdit *EditCodice = nullptr, *EditInviatoDa = nullptr, *EditMedicoCurante = nullptr,
              *EditAsl = nullptr, *EditIntestatario = nullptr, *EditPersonaCollegata = nullptr;
    QLineEdit *StaticRagSocInviatoDa = nullptr, *StaticRagSocMedicoCurante = nullptr,
              *StaticDescrizioneAsl = nullptr, *StaticCodiceIstat = nullptr,
              *StaticIntestatario = nullptr, *StaticPersonaCollegata = nullptr;
    QTimer TimerInviatoDa, TimerMedico, TimerAsl, TimerIntestatario, TimerPersonaCollegata;

protected:
    // The decoded texts, each at the end of its code's row of `righe` (column -> row).
    void CreaDecodificati(QWidget* frame, const QHash<QString, QWidget*>& righe);
    // Once the fields are there: the timers, the typing that starts them and the decodings
    // they run, connected under `frame`.
    void AvviaDecodifiche(QObject* frame);

    TDatiClienti* dati_ = nullptr;
};

// The view frame: the current client, read only, and the window's buttons.
class TFrameClientiPagina1Edit1 : public core::TConGuardia<QWidget>, public TDecodifichePagina1
{
    Q_OBJECT
public:
    explicit TFrameClientiPagina1Edit1(QWidget* parent);
    void Inizializza(TDatiClienti* dati, const TImpostazioniPagina1& impostazioni);
    void AbilitaControlli(bool abilita);
    void SettaPerConsultazione();
    void AbilitaRitorno(bool visibile);
    void DisabilitaRefresh();
    // Shows the row (column -> value); an empty row empties the fields.
    void Mostra(const QVariantMap& riga);

    // The field of a column (a QLineEdit, a QPlainTextEdit or a QCheckBox).
    QWidget* Campo(const QString& colonna) const { return campi_.value(colonna); }

    QWidget* PanelPulsantiC;
    QWidget* PanelInfortunistica;
    QPushButton *ButtonNuovo, *ButtonEdita, *ButtonElimina, *ButtonRicerche, *ButtonTerapie,
        *ButtonStampa, *ButtonSMS, *ButtonAggRete, *ButtonChiudi, *ButtonRitorna, *ButtonPagina2,
        *ButtonProponiCF;

private:
    TImpostazioniPagina1 imp_;
    QHash<QString, QWidget*> campi_;
    QHash<QString, QWidget*> righe_;
    QHash<QString, QPushButton*> etichette_;
};

// The edit frame: plain entry fields, the checks and the values of the save.
class TFrameClientiPagina1Edit2 : public core::TConGuardia<QWidget>, public TDecodifichePagina1
{
    Q_OBJECT
public:
    explicit TFrameClientiPagina1Edit2(QWidget* parent);
    void Inizializza(TDatiClienti* dati, const TImpostazioniPagina1& impostazioni);
    void AbilitaControlli(bool abilita);
    void SettaPerInserimento(const QString& codice);
    // From the client's row as committed.
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks in their order (each failure warns and puts the focus on its field) and the
    // columns to write. False: nothing may be written.
    bool Memorizza(const QString& codice, QVariantMap& valori);

    // Exit checks; false keeps the focus on the field. `inModifica`: the page is inserting or
    // editing (the fiscal code is checked only then).
    bool EditInviatoDaExit();
    bool EditMedicoCuranteExit();
    bool EditAslExit();
    bool EditCfExit();

    // Lookups through the lookup library.
    void ButtonInviatoDaClick();
    void ButtonMedicoCuranteClick();
    void ButtonASLClick();
    void ButtonIntestatarioClick();
    void ButtonPersonaCollegataClick();
    // The fiscal-code proposal on the fields being typed (nothing is written here).
    void ButtonProponiCFClick();

    QWidget* Campo(const QString& colonna) const { return campi_.value(colonna); }
    bool Layout1() const { return imp_.Layout1; }

    // Surname, name, holder and linked person of the stored row that the standard layout
    // does not show: written back as they were.
    QString CognomeNascosto, NomeNascosto, IntestatarioNascosto, PersonaCollegataNascosta;
    bool AvvisoPartitaIva = false;
    // Whether the window is inserting or editing (the fiscal code is checked on exit only then).
    std::function<bool()> InModifica;
    // The user number and the application's window for the lookups.
    int Utente = 0;
    int CodiceProgetto = 511;
    std::function<void(QWidget* proponi)> ApriProponiCF;

    QLineEdit *EditCognome, *EditNome, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia,
        *EditSiglaNazione, *EditPi, *EditCf, *EditLuogoNascita, *EditProvinciaNascita,
        *EditCellRichiami, *EditTelefono, *EditTelAb, *EditTelUff, *EditTelCel, *EditTelFax,
        *EditLibrettoSanitario, *EditEsenzione, *EditCodiceRegionaleMedico, *EditEMail, *EditPEC,
        *EditCodiceDestinatario;
    QPlainTextEdit *MemoRagSoc, *MemoNote;
    core::TEditData *EditDataNascita, *EditDataRichiamo;
    QComboBox *ComboSesso, *ComboAzioneRichiamo, *ComboMotivoRichiamo, *ComboStatus,
        *ComboClassificazione1, *ComboClassificazione2, *ComboInfortunistica;
    QCheckBox *CheckDatiIncompleti, *CheckConsenso1, *CheckConsenso2, *CheckConsenso3;
    QWidget* PanelInfortunistica;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonPagina2, *ButtonProponiCF,
        *ButtonInviatoDa, *ButtonMedicoCurante, *ButtonASL, *ButtonIntestatario,
        *ButtonPersonaCollegata;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    // The lookup of `richiesta`; its answer written into `campo` (given the focus first when
    // `focus`).
    void Ricerca(QLineEdit* campo, const core::TRichiestaQor& richiesta, bool focus);
    TImpostazioniPagina1 imp_;
    QHash<QString, QWidget*> campi_;
    QHash<QString, QWidget*> righe_;
    QHash<QString, QPushButton*> etichette_;
};

} // namespace clients
