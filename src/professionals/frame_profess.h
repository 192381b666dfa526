#pragma once

// The frames of the professionals' register: the read-only view of the current professional
// with the register's commands (TFrameProfessEdit1), the edit frame with its checks
// (TFrameProfessEdit2) and the search bar (TFrameProfessRicerche).

#include "core/errori/guardia.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TEditData;
}

namespace professionals {

class TFrameProfessEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfessEdit1(QWidget* parent);
    void Inizializza(bool contabilitaAttiva);
    void AbilitaControlli(bool abilita);
    void SettaPerConsultazione();
    void DisabilitaRefresh();
    void Mostra(const QVariantMap& riga);

    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonStampa;
    QPushButton *ButtonProfiloContab, *ButtonProfiloAgenda, *ButtonPrestazioni, *ButtonChiudi;
    QPushButton *ButtonCodice, *ButtonRefresh;
    QCheckBox* CheckBoxEditRep;
    QHash<QString, QLineEdit*> Campi;
    QHash<QString, QCheckBox*> Timbri;
    QPlainTextEdit* MemoNote;

private:
    bool contabilitaAttiva_ = false;
    bool consultazione_ = false;
};

class TFrameProfessEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfessEdit2(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void SettaPerInserimento(const QString& codice);
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks in their order (each shows its warning, puts the focus on its field and
    // answers false), then the values to store: texts as typed with the acute accent for an
    // apostrophe, NULL for an empty field, the flags '1' or '0'.
    bool Memorizza(QVariantMap& valori);
    // Leaving the VAT number and the fiscal code: false when the focus was put back.
    bool EditPiExit();
    bool EditCfExit(bool inModifica);
    void ButtonNoteHelpClick();

    QLineEdit* EditCodice;
    QHash<QString, QLineEdit*> Campi;
    QHash<QString, QCheckBox*> Timbri;
    core::TEditData* EditDataNascita;
    QPlainTextEdit* MemoNote;
    QLineEdit *EditPercRitenuta, *EditPercContributoPrev;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonNoteHelp;

private:
    bool avvisoCfPendente_ = false;
};

class TFrameProfessRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfessRicerche(QWidget* parent);
    // The criteria's lines (bound as ":CR_CODICE", ":CR_RAGSOC") and the summary.
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    void AnnullaCriteriDiRicerca();
    void AbilitaControlli(bool abilita);
    void MostraCorrente(const QString& codice, const QString& ragSoc);

    QLineEdit *EditCodice, *EditRagSoc, *EditCodiceCorr, *EditRagSocCorr;
    QPushButton *ButtonAttivaSelez, *ButtonAnnullaSelez, *ButtonRitorna, *ButtonChiudi;
};

} // namespace professionals
