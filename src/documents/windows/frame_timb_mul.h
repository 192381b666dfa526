#pragma once

// The frames of the multiple-stamp template window: the boxes of one template (title, three
// professionals with their stamp flags, seven services each with quantity, three shares, price
// and VAT rate), shown read-only in the view frame and typed in the edit frame, which proposes
// the defaults of a service (quantity, split, price), splits a service equally on request and
// checks and gathers the values its save writes; and the search frame.

#include "core/errori/guardia.h"

#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace core {
class TDataSet;
class TTabXForm;
} // namespace core

namespace documents {

// The boxes of a template, laid out as a small grid.
class TCaselleTimbro : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    TCaselleTimbro(QWidget* parent, bool modifica);

    QLineEdit *EditCodice, *EditTitolo;
    QPushButton* ButtonTitolo;
    std::array<QCheckBox*, 3> CheckMedico, CheckTimbro;
    std::array<QPushButton*, 3> ButtonMedico;
    std::array<QLineEdit*, 3> EditMedico, StaticMedico;
    std::array<QPushButton*, 7> ButtonPrestazione;
    std::array<QLineEdit*, 7> EditPrestazione, EditQtP, EditPrezzoP, EditPercIvaP;
    std::array<std::array<QLineEdit*, 3>, 7> EditPercP;
    QPushButton* ButtonRipartisci;

    // Every box from a TIMBMUL row (the column values as text; a stamp box ticked for 1).
    void Mostra(const QVariantMap& riga);
    // The professional's name shown 400 ms after his code changed (`nome` reads it).
    std::function<QString(const QString&)> Nome;

private:
    std::array<QTimer*, 3> timer_;
};

class TFrameTimbMulEdit1 : public TCaselleTimbro
{
    Q_OBJECT
public:
    explicit TFrameTimbMulEdit1(QWidget* parent);
    void Mostra(const core::TDataSet& q);
    void AbilitaControlli(bool abilita);
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonVerifica,
        *ButtonRitorna, *ButtonChiudi;
};

class TFrameTimbMulEdit2 : public TCaselleTimbro
{
    Q_OBJECT
public:
    explicit TFrameTimbMulEdit2(QWidget* parent);
    void Inizializza(core::TTabXForm* contesto) { ctx_ = contesto; }
    void SettaPerInserimento(const QString& codice);
    void SettaPerEditazione(const QVariantMap& riga);
    void AbilitaControlli(bool abilita);
    // The save's checks, in its order, and the columns it writes (an empty box as NULL); false
    // after the warning, with the box emptied and focused.
    bool Valori(QVariantMap& valori);

    // Row operations (n from 0 to 6).
    bool RicercaPrestazione(int n);
    bool VerificaPrestazioneStd(int n);
    void AgganciaPrestazione(int n);
    void AssegnaRipartizione(int n);
    // The price the professionals' price lists give the row; none when no list has it, or when
    // they disagree and the user cancels the price dialog.
    std::optional<double> EstraiDatiPrestazione(int n);
    void AgganciaPrezzo(int n);
    void RipartisciPercentuali(int n);
    void AssegnaPercentuali(int n);
    void ButtonRipartisciClick();
    void ButtonMedicoClick(int k);

    QPushButton *ButtonMemorizza, *ButtonAnnulla;

    // Numbers written as the user would type them ("45", "45,5", "33,33").
    static QString TestoNumero(double valore);
    // A box's number: 0 when empty or not a number.
    static double NumeroCasella(const QLineEdit* e);

private:
    core::TTabXForm* ctx_ = nullptr;
    int rigaFocus_ = -1;
};

class TFrameTimbMulRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameTimbMulRicerche(QWidget* parent);
    void Mostra(const core::TDataSet& q);
    void AnnullaCriteriDiRicerca();
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario);
    QLineEdit *EditCodice, *EditTitolo, *EditCodice2, *EditTitolo2;
    QPushButton *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;
};

} // namespace documents
