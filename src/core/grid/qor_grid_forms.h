#pragma once

// The grid's dialogs: the search on a column, the column personalisation with its reset
// warning and the choice of another user's look, and the print options.

#include "core/errori/guardia.h"

#include "core/grid/griglia_dei_dialoghi.h"
#include "core/print/progetto_griglia.h"
#include "platform/db/db.h"

#include <QDialog>
#include <QGroupBox>
#include <QStandardItemModel>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStyledItemDelegate;
class QTableView;

namespace core {

class TEditData;

// The rows of a look table (and of the window-place table) that belong to one grid: its
// situation, user and project. Every statement on those tables picks them with Where() and
// binds the three codes with Vincola(): they are values, never statement text.
struct TChiaveLook
{
    int Situazione = 0;
    int Utente = 0;
    int Progetto = 0;

    QStringList Where(bool conOrdinamento = false) const;
    void Vincola(db::Query& q) const;
};

// The columns of a look row, in the order every INSERT of look rows names them.
const QStringList& ColonneAspetto();
// "INSERT INTO "TABELLA"(" and those columns: a VALUES clause or a SELECT of the same columns
// follows. The table is one the catalogue knows.
QStringList InserimentoAspetto(const QString& tabella);

// A titled group of mutually exclusive choices, read and set by index.
class TGruppoScelte : public TConGuardia<QGroupBox>
{
    Q_OBJECT

public:
    TGruppoScelte(const QString& titolo, const QStringList& voci, int colonne, QWidget* parent);
    int ItemIndex() const;
    void setItemIndex(int i);
    void setVoci(const QStringList& voci, int colonne);
    int count() const { return static_cast<int>(bottoni_.size()); }
    QRadioButton* Voce(int i) const { return bottoni_.value(i); }

signals:
    void cambiato(int i);

private:
    QVector<QRadioButton*> bottoni_;
    QWidget* contenitore_ = nullptr;
};

// The search on one column.
class TRQorGridForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TRQorGridForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* EditStringa;
    TGruppoScelte* EditTipoRicerca;
    QCheckBox* EditUpper;
    QPushButton* ButtonAggRete;
    TGruppoScelte* EditOrdinamento;
    TEditData* EditData1;
    TEditData* EditData2;
    QLabel* Label2;
    QCheckBox* EditGenerica;
    QPushButton* ButtonEsegui;

    // The first show fits the dialog to the screen it opens on (core::AdattaAlPrimoIngresso).
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    friend class TQorGrid;
    TGrigliaDeiDialoghi* griglia_ = nullptr;
    bool tastiAttivi_ = true;
    bool adattata_ = false;
};

// The reset warning of the look.
class TAvQorGrForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TAvQorGrForm(QWidget* parent = nullptr);
    int Risultato = 2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// The user whose look is copied.
class TAcqAspettoDaQorGridForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    explicit TAcqAspettoDaQorGridForm(QWidget* parent = nullptr);
    QString UtenteScelto() const;
    QComboBox* ComboUtente;
    QPushButton* ButtonConferma;
    QPushButton* ButtonAnnulla;
};

// The column personalisation: titles, colours and visibility of the stored look rows.
class TPQorGridForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // A child of `parent`, on the look rows of the grid `griglia`.
    TPQorGridForm(QWidget* parent, TGrigliaDeiDialoghi& griglia, const QString& tabellaAspetto,
                  int progetto, int utente, int situazione, db::Database& database);

    // (Re)loads the rows; pending changes are dropped.
    void CaricaGriglia();
    // Writes the pending changes in one transaction.
    void Salva();

    QTableView* DBGrid1;
    QStandardItemModel* IBQuery1;
    QPushButton* SpeedButton1;
    QPushButton* ButtonColoreDefault;
    QPushButton* ButtonAspettoBase;
    QPushButton* ButtonAcqAspettoDa;
    QPushButton* ButtonChiudi;

private:
    void CambiaColore();
    void ColoreDefault();
    TGrigliaDeiDialoghi& griglia_;
    QStyledItemDelegate* delegato_ = nullptr;
    int lunghezzaTitolo_ = 0; // the declared width of the stored titles

    QString tabella_;
    TChiaveLook chiave_;
    db::Database& db_;
};

// Print options of the grid: those of its list project.
using TOpzioniStampaQorGrid = TOpzioniProgettoGriglia;

class TStQorGridForm : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TStQorGridForm(QWidget* owner, const QString& nomeTabella);
    void LeggiOpzioni(TOpzioniStampaQorGrid& opzioni) const;

    QGroupBox* GroupIntestazione;
    QGroupBox* GroupOpzioni;
    QLineEdit* EditIntestazione1;
    QLineEdit* EditIntestazione2;
    TGruppoScelte* RadioAllineaIntestazione;
    TGruppoScelte* RadioOrientamentoPagina;
    QCheckBox* CheckNumeraPagine;
    QCheckBox* CheckTroncaTesti;
    QCheckBox* CheckForzaUltimaColonna;
    TGruppoScelte* RadioDimensioneFont;
    QPushButton* ButtonAnteprima;
    QPushButton* ButtonChiudi;
    QAction* Aprieditazionereportassistenzatecnica1;

    // The print object's preview and report editing.
    std::function<void(const TOpzioniStampaQorGrid&)> Anteprima;
    std::function<void(const TOpzioniStampaQorGrid&)> EditaReport;
};

} // namespace core
