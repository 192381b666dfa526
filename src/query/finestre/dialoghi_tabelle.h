#pragma once

// The dialogs that change the structure of a query: linking a table ("Aggiungi tabella", with
// the archive's table list), unlinking one, and choosing the visible fields. Each works on a
// copy of the definition; the window takes `Definizione` back when `Esito` is 1.

#include "query/finestre/dialoghi_campi.h"
#include "query/modello/operazioni.h"

class QButtonGroup;
class QTableWidget;

namespace query {

class TMotoreQuery;

// The archive's tables, neither views nor system tables, sorted by name.
class TListTabForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TListTabForm(const QStringList& tabelle, QWidget* parent = nullptr);

    QListWidget* Lista;
    QPushButton* ButtonApri;
    QPushButton* ButtonAnnulla;
    // The chosen entry; empty when none is selected.
    QString Scelta() const;
};

// "Aggiungi tabella" of the window over the archive.
class TIBAggForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TIBAggForm(TMotoreQuery& motore, const QString& ditta, const TDefinizione& definizione,
               QWidget* parent = nullptr);
    // Over tables that are not the archive's: `campiDi` answers a table's fields in order; the
    // table is chosen by the derived dialog's ButtonTabellaClick.
    TIBAggForm(std::function<QStringList(const QString&)> campiDi, const QString& ditta,
               const TDefinizione& definizione, QWidget* parent = nullptr);

    TDefinizione Definizione;

    QLineEdit* EditTabella;
    QPushButton* ButtonTabella;
    QWidget* PanelJoin;
    QComboBox* ComboCampiPrincipale;
    QComboBox* ComboCampiCollegata;
    QPushButton* ButtonAggiungiColl;
    QTableWidget* GrigliaCollegamenti;
    QTableWidget* GrigliaCampi;
    QPushButton* ButtonSelezionaTutto;
    QPushButton* ButtonDeselezionaTutto;
    QRadioButton* RadioLeft;
    QRadioButton* RadioRight;
    QRadioButton* RadioLeftPrima;
    QPushButton* ButtonRiporta;
    QPushButton* ButtonAnnulla;
    QPushButton* ButtonChiudi;

    // The table chosen in the list (or typed by a caller): loads its fields.
    void ScegliTabella(const QString& tabella);
    virtual void ButtonTabellaClick();
    void ButtonAggiungiCollClick();
    void ButtonRiportaClick();
    void ButtonAnnullaClick();
    // Switches the current field of the fields grid between carried over and not.
    void CambiaCampo();
    bool Caricata() const { return caricata_; }

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void Compatta();
    void Imposta(int riga, int mostra);

    TMotoreQuery* motore_ = nullptr;
    std::function<QStringList(const QString&)> campiDi_;
    bool caricata_ = false;
};

// "Elimina tabella collegata": the linked table to take away.
class TEliminaForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TEliminaForm(const TDefinizione& definizione, QWidget* parent = nullptr);

    QComboBox* ComboTabelle;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// "Elaborazione Campi Visibili": which fields of the starting and the linked tables have a row.
class TIBCamVisForm : public TDialogoQuery
{
    Q_OBJECT

public:
    TIBCamVisForm(TMotoreQuery& motore, const QString& ditta, const TDefinizione& definizione,
                  QWidget* parent = nullptr);
    // Over tables that are not the archive's: `campiDi` answers a table's fields in order.
    TIBCamVisForm(const QString& tabellaPrincipale,
                  std::function<QStringList(const QString&)> campiDi, const QString& ditta,
                  const TDefinizione& definizione, QWidget* parent = nullptr);

    TDefinizione Definizione;

    QTableWidget* GrigliaTabelle;
    QPushButton* ButtonMostraCampi;
    QLabel* LabelCampi;
    QTableWidget* GrigliaCampi;
    QPushButton* ButtonTuttoVisibile;
    QPushButton* ButtonTuttoInvisibile;
    QPushButton* ButtonAggiorna;
    QPushButton* ButtonAnnulla;
    QPushButton* ButtonChiudi;

    void CambiaTabella();
    void CambiaCampo();
    void ButtonMostraCampiClick();
    void ButtonAggiornaClick();
    // Every field at `da` goes to `a` (only 0 and 1 change).
    void Rendi(int da, int a);

    const QVector<TTabellaVisibile>& Tabelle() const { return tabelle_; }
    const QVector<TCampoVisibile>& Campi() const { return campi_; }

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void MostraTabelle();
    void MostraCampi();

    std::function<QStringList(const QString&)> campiDi_;
    QVector<TTabellaVisibile> tabelle_;
    QVector<TCampoVisibile> campi_;
};

} // namespace query
