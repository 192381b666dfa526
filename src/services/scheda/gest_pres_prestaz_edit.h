#pragma once

// The two frames below the services grid of the card: the read-only view of the current
// service with the panel's commands, and the entry frame that fills itself from a new or an
// existing row, proposes name and price from the doctor's price list and checks the input.

#include "core/errori/guardia.h"

#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TDataModuleVelmo;
class TEditData;
} // namespace core

namespace services {

class TDatiEseguito;

// The view frame: the current row, read only, and the buttons "Nuovo", "Nuova seduta",
// "Edit", "Elimina" and "Ciclo di cura" (the card binds them).
class TFrameGestPresPrestazEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameGestPresPrestazEdit1(QWidget* parent);

    TDatiEseguito* Dati = nullptr;

    void Inizializza() {}
    // "Nuovo", "Nuova seduta", "Edit" and "Elimina".
    void AbilitaControlli(bool abilita);
    // Shows the row (column -> value); an empty row empties the frame.
    void Mostra(const QVariantMap& riga);
    // Price, quantity and tariff level belong to the mother row: hidden on a visit.
    void AbilitaControlliSeduta(bool madre);

    QLineEdit *EditData, *EditCodice, *EditDente, *EditNomePrestazione, *EditPrezzo, *EditQta,
        *EditDottore, *EditAss1, *EditAss2, *EditLivelloTariffa, *EditCicloCura, *EditID;
    QCheckBox* CheckSegnalaz;
    QPlainTextEdit* MemoNote;
    QLabel* LabelDottore;
    QPushButton *ButtonNuovo, *ButtonNuovaSeduta, *ButtonEdit, *ButtonElimina, *ButtonCicloCura;
    QTimer* TimerDottore;

private:
    QList<QWidget*> soloMadre_;
};

// The entry frame: plain fields, each with a caption button that moves the focus to it (or
// acts: "Data", "Codice", "&Dottore").
class TFrameGestPresPrestazEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameGestPresPrestazEdit2(QWidget* parent);

    TDatiEseguito* Dati = nullptr;
    core::TDataModuleVelmo* DataModule = nullptr;

    // The row being entered and its service.
    QString IDRiga, CodicePaziente, IDMadre;
    // The code the field held when entered, or the last one taken from the price list.
    QString UltimoCodice;

    void Inizializza() {}
    // "Memorizza", "Annulla" and "&Dottore".
    void AbilitaControlli(bool abilita);
    // From a row just inserted (as read back from the archive): its doctor, cycle and, for a
    // visit, the service copied from the mother row; date, assistants and notes empty.
    void SettaPerInserimento(const QVariantMap& riga);
    // From the row being edited, as committed.
    void SettaPerEditazione(const QVariantMap& riga);
    // On a visit only date, doctor, assistants and notes can change.
    void AbilitaControlliSeduta(bool madre);
    // Name and price of `codice` from the doctor's price list, after asking when the fields
    // already hold something; false when the price list has no such code.
    bool AgganciaPrestazione(const QString& dottore, const QString& codice);
    // The checks of a save in their order (each shows its warning and answers false) and the
    // columns to write.
    bool ValoriDaMemorizzare(QVariantMap& valori);

    // The caption buttons' actions.
    void ButtonDataClick();
    void ButtonCodiceClick();
    void ButtonDottoreClick();
    // Leaving the code field: a changed code takes name and price from the price list.
    void UscitaCodice();
    // Leaving the doctor field (or Enter in it): a short number is written with four digits.
    void UscitaDottore();

    core::TEditData* EditData;
    QLineEdit *EditCodice, *EditNomePrestazione, *EditDente, *EditPrezzo, *EditQta, *EditDottore,
        *EditAss1, *EditAss2, *EditLivelloTariffa, *EditCicloCura;
    QCheckBox* CheckSegnalaz;
    QPlainTextEdit* MemoNote;
    QLabel* LabelDottore;
    QPushButton *ButtonData, *ButtonCodice, *ButtonDente, *ButtonNome, *ButtonPrezzo, *ButtonQta,
        *ButtonDottore, *ButtonAss1, *ButtonAss2, *ButtonLivello, *ButtonCiclo, *ButtonMemorizza,
        *ButtonAnnulla;
    QTimer* TimerDottore;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void Svuota();
    QList<QWidget*> soloMadre_;
    QList<QWidget*> identitaServizio_;
};

} // namespace services
