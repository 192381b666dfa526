#pragma once

// The small modal dialogs of the query tool: each gives the window one text for a definition
// row (a range, a formula, a year or month extraction, a free condition, a sum over the
// current grouping, a count or sum with its name) or works on the answer (order and totals,
// the sum of a column). The window reads `Esito` (1 confirmed, 2 cancelled) after the dialog
// closes.

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "query/modello/definizione.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace core {
class TEditData;
} // namespace core

namespace query {

class TMotoreQuery;

class TDialogoQuery : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    int Esito = 2;

protected:
    TDialogoQuery(const QString& titolo, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    bool centrato_ = false;
};

// "Range Valori": two date boxes for a date field, else two value boxes.
class TRangeForm : public TDialogoQuery
{
    Q_OBJECT

public:
    // `tipo` the field's kind code; `campo` the row's Nome.
    TRangeForm(const QString& campo, int tipo, QWidget* parent = nullptr);

    QString Tipo; // "Data" or "Valore"
    core::TEditData* EditData1;
    core::TEditData* EditData2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    // The condition built at OK (empty when neither bound was given).
    QString Condizione;

    void OkClick();

private:
    QString campo_;
    int tipo_;
};

// "Inserisci Formule".
class TFormuleForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TFormuleForm(const TDefinizione& definizione, const QString& campoCorrente,
                 QWidget* parent = nullptr);

    QComboBox* ComboCampi;
    QLineEdit* EditFormula;
    QLineEdit* EditNomeRisposta;
    QPushButton* ButtonAggiungiCampo;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void OkClick();
};

// "Estrazione anni e mesi".
class TRaggMesiForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TRaggMesiForm(const QStringList& campiData, QWidget* parent = nullptr);

    QComboBox* ListCampi;
    QRadioButton* RadioAnno;
    QRadioButton* RadioMese;
    QLineEdit* EditNome;
    QPushButton* ButtonSelezioneCampo;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QString Espressione;

    void OkClick();
};

// "EDITAZIONE CONDIZIONE QUERY".
class TEditCondForm : public TDialogoQuery
{
    Q_OBJECT

public:
    explicit TEditCondForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Ordinamento e Totali": the sort key, each field with its own direction, and the fields
// totalled at the end. Writes the answer fields' order/total codes.
class TOrdETotForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TOrdETotForm(const core::TDataSet& risposta, TCodiciRaggruppa& codici, const QString& ditta,
                 QWidget* parent = nullptr);

    QListWidget* ListDisponibili;
    QListWidget* ListChiave;
    QListWidget* ListNumerici;
    QListWidget* ListTotali;
    QRadioButton* RadioCrescente;
    QRadioButton* RadioDecrescente;
    QPushButton* ButtonAggiorna;
    QPushButton* ButtonChiudi;

    // A double click on a list: its selected entry goes to the end of the paired list.
    void Sposta(QListWidget* da);
    void AggiornaClick();

private:
    QListWidgetItem* NuovaVoce(const QString& nome, bool discendente = false);
    void DirezioneScelta();
    const core::TDataSet& risposta_;
    TCodiciRaggruppa& codici_;
};

// "Calcolo somma": the total of one numeric column of the answer.
class TSommaForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TSommaForm(core::TDataSet& risposta, QWidget* parent = nullptr);

    QComboBox* ListCampi;
    QPushButton* ButtonCalcola;
    QPushButton* ButtonOk;

    // The total of the chosen field, as shown.
    QString Somma();
    void CalcolaClick();

private:
    core::TDataSet& risposta_;
};

// "Inserimento somma": a sum over the current grouping, on a column of the starting table.
class TCalcSommaForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TCalcSommaForm(TMotoreQuery& motore, QWidget* parent = nullptr);

    QComboBox* ListCampi;
    QLineEdit* EditTitolo;
    QPushButton* ButtonCampo;
    QPushButton* ButtonTitolo;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void OkClick();
};

// The count or sum of the definition's buttons: the field and the result's name.
class TQRaggruppamentiForm : public TDialogoQuery
{
    Q_OBJECT

public:
    explicit TQRaggruppamentiForm(QWidget* parent = nullptr);

    QLineEdit* EditCampoFuoco;
    QLineEdit* EditNomeConteggi;
    QCheckBox* CheckBoxDeseleziona;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// The text of a total as the sum dialog shows it: two decimals with thousands separators, and
// "0,00" for zero.
QString TestoTotale(long double totale);

} // namespace query
