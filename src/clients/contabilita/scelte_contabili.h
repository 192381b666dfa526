#pragma once

// The accounting pick forms: a modal window over one lookup table of the file-based accounting
// archive (payment terms, banks, legal natures) that shows every record in the shared grid and
// lets the user move to one by a key search (to the nearest record), by a search of any value
// shown, or along the records. "&Ritorna" closes it with OK and the caller reads the fields of
// its current record; "Ch&iudi" closes it with Cancel. The tables belong to the accounting
// program: the forms only read them.
//
// The bank form asks an ABI and CAB pair with the two-value dialog TIns2ValForm.

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/grid/strumento_query_locale.h"
#include "platform/localtables/local_table.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace core {
class TDataSetTabellaLocale;
class TQorGrid;
} // namespace core

namespace clients {

// One key search of a pick form: its button and marker, the input box, the table's order and
// the columns brought to the front of the grid.
struct TRicercaChiave
{
    QString pulsante;    // object name of the button
    QString didascalia;  // its caption
    QString pannello;    // object name of its marker panel
    QString titolo;      // of the input box
    QString richiesta;   // its prompt
    QString ordine;      // empty: the primary key
    QStringList campi;   // the order's fields, as searched
    QStringList colonne; // the grid's columns, in their new order at the front
};

// What tells the three forms apart.
struct TDescrizioneScelta
{
    QString classe; // object name of the window
    QString titolo; // window caption
    int larghezza = 0;
    int altezza = 0;
    QString tabella;  // the accounting table (TabellaContabile)
    QString sorgente; // object name of the data set
    QString griglia;  // object name of the grid
    QString nomeTabella;
    QList<TRicercaChiave> ricerche;
    QList<std::pair<QString, QString>> campi; // read-only fields: object name, table field
    QString avvisoRitorno;                    // when the query tool gives back no usable code
    bool navigatore = false;                  // whether the navigator moves the records
};

class TRSceltaContabileForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    ~TRSceltaContabileForm() override;

    // The table (closed when it could not be opened) and the grid over it.
    localtables::Table& Tabella() { return tabella_; }
    core::TDataSetTabellaLocale* Dati() const { return dati_; }
    core::TQorGrid* Griglia() const { return griglia_; }

    // A field of the current record as text; empty when there is no current record.
    QString CampoCorrente(const QString& nome) const;

    void Inizializzazione();
    void CaricaIcona();
    // The key search of the given button (index in the form's searches).
    void RicercaChiave(int indice);
    void ButtonRicGenericaClick();
    void ButtonRicGenericaMemoClick();
    void ButtonRicSuccessivaClick();
    void ButtonRicSuccessivaMemoClick();
    void ButtonQueryClick();
    void ButtonCappottaClick();
    void ButtonRitornaClick() { accept(); }
    void ButtonChiudiClick() { reject(); }
    void ButtonAggReteClick();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* MemoBuffer = nullptr;
    QPushButton* ButtonRicGenerica = nullptr;
    QPushButton* ButtonRicSuccessiva = nullptr;
    QPushButton* ButtonRicGenericaMemo = nullptr;
    QPushButton* ButtonRicSuccessivaMemo = nullptr;
    QPushButton* ButtonQuery = nullptr;
    QPushButton* ButtonCappotta = nullptr;
    QPushButton* ButtonRitorna = nullptr;
    QPushButton* ButtonChiudi = nullptr;
    QPushButton* ButtonAggRete = nullptr;
    QWidget* DBNavigator1 = nullptr;

protected:
    TRSceltaContabileForm(QWidget* owner, core::TTabXForm* contesto,
                          const TDescrizioneScelta& descrizione);

private:
    // The local query tool's request on this lookup's table.
    core::TRichiestaQueryLocale RichiestaQuery();
    void MostraCorrente();
    void RicercaGenerica(const QString& modo, bool memo);
    void Naviga(int verso);
    // The values of a key search, or false when the user gave up.
    bool ChiediChiave(const TRicercaChiave& r, localtables::Record& chiave);

    core::TTabXForm* ctx_;
    TDescrizioneScelta d_;
    localtables::Table tabella_;
    core::TDataSetTabellaLocale* dati_ = nullptr;
    core::TQorGrid* griglia_ = nullptr;
    QList<QLabel*> campi_;
    QList<QWidget*> pannelli_;
    // The value search's state, kept between "&G" and "&S".
    QString testoRicerca_;
    int numeroRecord_ = 0;
    int colonna_ = 0;
};

class TRPagamenForm : public TRSceltaContabileForm
{
    Q_OBJECT
public:
    TRPagamenForm(QWidget* owner, core::TTabXForm* contesto);
    localtables::Table& TabPagament() { return Tabella(); }
    void ButtonCodiceClick() { RicercaChiave(0); }
};

class TRBancaForm : public TRSceltaContabileForm
{
    Q_OBJECT
public:
    TRBancaForm(QWidget* owner, core::TTabXForm* contesto);
    localtables::Table& TabBanche() { return Tabella(); }
    void ButtonCodiceClick() { RicercaChiave(0); }
    void ButtonContoClick() { RicercaChiave(1); }
    void ButtonDescrizioneClick() { RicercaChiave(2); }
    void ButtonCodiceAbiCabClick() { RicercaChiave(3); }
};

// The legal natures are the accounting program's table: shown, never changed here.
class TRNatGiuForm : public TRSceltaContabileForm
{
    Q_OBJECT
public:
    TRNatGiuForm(QWidget* owner, core::TTabXForm* contesto);
    localtables::Table& TabNatGiu() { return Tabella(); }
    void ButtonCodiceClick() { RicercaChiave(0); }
};

// Two values with a button above each (the caller gives the captions): OK or Cancel.
class TIns2ValForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TIns2ValForm(QWidget* owner);

    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// An ABI or CAB code as the bank order keeps it: five characters, zeros in front of a shorter
// one ("123" is "00123"), a longer one cut to its first five; an empty one stays empty.
QString CodiceAbiCab(const QString& testo);

} // namespace clients
