#pragma once

// The three frames of the recalls window: the read-only view of the current recall with the
// action buttons, the entry frame, and the search frame. A radio group of the recalls is a
// group box of radio buttons holding one stored value each.

#include "core/errori/guardia.h"

#include <QGroupBox>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TDataSet;
class TEditData;
} // namespace core

namespace recalls {

class TDatiRichiami;

// The channels and the states, stored value and caption, in the order of their groups.
inline const QStringList kTipiInvio{QStringLiteral("SMS"), QStringLiteral("MAIL"),
                                    QStringLiteral("TELEFONATA"), QStringLiteral("LETTERA")};
inline const QStringList kStati{QStringLiteral("DA SEGNALARE"), QStringLiteral("SEGNALATO"),
                                QStringLiteral("VISITA PRENOTATA"),
                                QStringLiteral("VISITA EFFETTUATA")};
inline const QStringList kDidascalieStati{
    QStringLiteral("Da segnalare"), QStringLiteral("Segnalato"),
    QStringLiteral("Visita prenotata"), QStringLiteral("Visita effettuata")};

class TGruppoScelte : public core::TConGuardia<QGroupBox>
{
    Q_OBJECT
public:
    TGruppoScelte(QWidget* parent, const char* nome, const QString& titolo,
                  const QStringList& didascalie, const QStringList& valori);
    // The stored value of the choice; a value none of them holds chooses the first, except a
    // recall's send left under way: then nothing is chosen and Valore keeps that state until
    // the user picks one.
    void Imposta(const QString& valore);
    QString Valore() const;
    int Indice() const;
    void Scegli(int indice);

private:
    QButtonGroup* gruppo_;
    QStringList valori_;
    QString altro_;
};

class TFrameRichiamiEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRichiamiEdit1(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void Mostra(const core::TDataSet& query);

    QLineEdit *EditID, *EditDataCreazione, *EditDataRichiamo, *EditDataInvio,
        *EditCodiceProfessionista, *EditNomeProfessionista, *EditCodicePrestazione,
        *EditNomePrestazione, *EditCodiceCliente, *EditNomeCliente, *EditCellulare, *EditTelefono,
        *EditEmail;
    QPlainTextEdit *MemoTestoSuggerito, *MemoTestoInviato;
    TGruppoScelte *RadioTipoInvio, *RadioStatus;
    QPushButton *ButtonNuovo, *ButtonElimina, *ButtonEdit, *ButtonChiudi, *ButtonAggiorna,
        *ButtonRicerche, *ButtonRichiamiVelmo, *ButtonInviaRichiami, *ButtonSchedaPaziente;
};

class TFrameRichiamiEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRichiamiEdit2(QWidget* parent);
    void Lega(TDatiRichiami* dati) { dati_ = dati; }
    void AbilitaControlli(bool abilita);
    void SettaPerInserimento(const QString& id);
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks of a save in their order (each warns with the focus on its field and answers
    // false), the empty fields filled from the patient, profile and service, then the columns
    // to write (empty fields as NULL).
    bool Valori(QVariantMap& valori);

    // Look-ups of the three codes (name and details filled when found).
    bool AgganciaProfApp(const QString& codice, QString& nome, QString& collegamento);
    bool AgganciaPrestaz(const QString& servizio, const QString& collegamento, QString& nome);

    QLineEdit *EditID, *EditDataCreazione, *EditDataInvio, *EditCodiceProfessionista,
        *EditNomeProfessionista, *EditCodicePrestazione, *EditNomePrestazione, *EditCodiceCliente,
        *EditNomeCliente, *EditCellulare, *EditTelefono, *EditEmail;
    core::TEditData* EditDataRichiamo;
    QPlainTextEdit *MemoTestoSuggerito, *MemoTestoInviato;
    TGruppoScelte *RadioTipoInvio, *RadioStatus;
    QPushButton *ButtonProfessionista, *ButtonPrestazione, *ButtonPaziente, *ButtonRichiamo,
        *ButtonCellulare, *ButtonTelefono, *ButtonEmail, *ButtonTestoSuggerito,
        *ButtonTestoInviato, *ButtonCompAuto, *ButtonMemorizza, *ButtonAnnulla;

private:
    TDatiRichiami* dati_ = nullptr;
};

class TFrameRichiamiRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRichiamiRicerche(QWidget* parent);
    void AbilitaControlli(bool abilita);
    // The fields other than the patient code are emptied.
    void AnnullaCriteriDiRicerca();
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;

    core::TEditData *EditDataCreazione, *EditDataRichiamo, *EditDataInvio;
    QLineEdit *EditPaziente, *EditCodicePaziente, *EditProfessionista, *EditPrestazione,
        *EditIDLancio, *EditTitoloLancio;
    QPushButton *ButtonDataCreazione, *ButtonDataRichiamo, *ButtonDataInvio, *ButtonPaziente,
        *ButtonCodicePaziente, *ButtonProfessionista, *ButtonPrestazione, *ButtonIDLancio,
        *ButtonTitoloLancio;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;

protected:
    // Enter in a criterion field presses ButtonAttivaSel.
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

} // namespace recalls
