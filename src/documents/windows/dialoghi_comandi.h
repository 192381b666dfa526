#pragma once

// The dialogs of the documents window's commands: the acceptance of a quote
// (TRitornaPrevVelmoForm), the payment type with its collection reference (TTipoPagForm) and
// the 730 consent (TConsenso730Form). Each is a radio group with "Ok" and "Cancel".

#include "core/errori/guardia.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace documents {

// A framed group of radio buttons, one of them checked (-1: none), laid in `colonne` columns.
class TGruppoRadio : public QObject
{
    Q_OBJECT
public:
    TGruppoRadio(QWidget* padre, const char* nome, const QString& titolo, const QStringList& voci,
                 int colonne);
    QGroupBox* Riquadro = nullptr;
    QList<QRadioButton*> Voci;
    int ItemIndex() const;
    void SetItemIndex(int indice);
signals:
    void Cliccato();

private:
    QButtonGroup* gruppo_ = nullptr;
};

// "Accetta preventivo": 0 all services, 1 the urgent ones, 2 stay without doing anything,
// 3 close without doing anything.
class TRitornaPrevVelmoForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TRitornaPrevVelmoForm(QWidget* owner);
    TGruppoRadio* RadioTipoScelta;
    QPushButton *OKBtn, *CancelBtn;
};

// "Tipo pagamento": the payment (0 "Cassa", 1 "Elettr.", 2 "Differito", 3 "Altro") and, with
// collection references enabled (PanelRifIncasso's tag 1), the reference of "Altro".
class TTipoPagForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TTipoPagForm(QWidget* owner);
    // The references (codes and descriptions in the same order) and the defaults without and
    // with stamp duty.
    void ImpostaRiferimenti(const QStringList& codici, const QStringList& descrizioni,
                            const QString& codice, const QString& predefinitoNoBollo,
                            const QString& predefinitoBollo, bool bollo);
    // Shows the reference only for "Altro" with references enabled; with none chosen, chooses
    // the default that matches the stamp duty.
    void RadioPagamentoClick();
    // The chosen reference's code (empty when the panel is not in use or nothing is chosen).
    QString CodiceRiferimento() const;
    bool RiferimentoInUso() const;

    TGruppoRadio* RadioPagamento;
    QWidget* PanelRifIncasso;
    QComboBox *ComboRifIncasso, *ComboCodRifIncasso;
    QPushButton *OKBtn, *CancelBtn;

private:
    QString predefinitoNoBollo_, predefinitoBollo_;
    bool bollo_ = false;
};

// "Consenso 730": 0 "Da decidere", 1 "Acconsento", 2 "Non acconsento".
class TConsenso730Form : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TConsenso730Form(QWidget* owner);
    TGruppoRadio* RadioConsenso730;
    QPushButton *OKBtn, *CancelBtn;
};

} // namespace documents
