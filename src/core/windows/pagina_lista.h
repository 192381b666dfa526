#pragma once

// The list page of a record window whose row owns detail rows (a therapy plan's rows, a
// document's lines, a price list's services): the rows are loaded into an in-memory table,
// edited there through the window's list frame and the shared button bar, and written back as
// a whole. While the page is open the window holds the row's lock, whenever it could be
// taken; a list whose lock was refused (or that the window keeps read only for a reason of its
// own) opens read only under a red banner, and only "Chiudi" works.
//
// How a window uses it:
//  1. Build the list frame (a widget implementing TFrameLista over Tabella()), and a
//     TPaginaLista with it and the window's bindings (TLegamiLista); hand the page to
//     TFinestraRecord::MontaLista and wire its button bar's buttons to the page's handlers
//     (or to the window's, which call them).
//  2. The window's AbilitaLista(enabled) calls AbilitaControlli(enabled).
//  3. Its list button calls Vai(current key).
// A window whose list frame lays out its own grid over TableLista and its own command buttons
// (a price list edited through its fields) builds the page with TVistaLista::DelFrame: the page
// then makes neither grid, model nor button bar (GridListe, SourceLista and Bottoni stay null)
// and keeps the cycle: the lock, the flags, the read-only state, opening, saving and closing.
//
// The row's lock stays held while the rows are written: the list frame writes them in the
// lock's own transaction, which may write what it holds, and the lock is taken again right
// after, so no other operator's write lands in between; a failed write takes back only its own
// statements. When the lock cannot be taken again the page turns read only.
//
// The grid's cells are typed in core/ui's fields: a column formatted as an amount or a quantity
// takes a typed point as its comma, as every amount box does, and a text the list refuses
// leaves the keyboard on its cell (neither Tab nor the warning's close moves it elsewhere).

#include "core/datasets/tabella_lista.h"
#include "core/errori/guardia.h"
#include "core/grid/colonne_predefinite.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace core {

// What the list page asks of the window's list frame.
class TFrameLista
{
public:
    virtual ~TFrameLista() = default;
    // Empties the table and loads the rows of the record `chiave` (the insertion flag is set
    // around it).
    virtual void CaricaLista(const QString& chiave) = 0;
    // Writes the rows of `chiave`; false after its own error box, with nothing written.
    virtual bool Memorizza(const QString& chiave) = 0;
    virtual void NuovaRiga() = 0;
    virtual void InserimentoRiga() = 0;
    virtual void EliminaRiga() = 0;
    // The page's grid after its rows were replaced (null when the frame shows the rows).
    virtual void PersonalizzaGridTesto(QTableView* griglia) = 0;
    virtual void FormattaVisualizzazioneCampi() = 0;
    virtual void AbilitaControlli(bool abilita) = 0;
    virtual void ControlliSolaLettura(bool abilita) = 0;
    // Read only or not, and the banner that says why (empty when editable).
    virtual void SettaSolaLettura(bool solaLettura, const QString& banner) = 0;
};

// Moves by `passo` the number in `campo` of every row numbered `da` or more: room for a row
// inserted at `da` (+1), or the gap a deleted row left (-1). The controls stay still meanwhile
// and the read-only numbers take the new values.
void RinumeraRighe(TTabellaLista& tabella, const QString& campo, int da, int passo);

// The window's part of the list page.
struct TLegamiLista
{
    // The row's lock operation: (key, true) takes it (warning by itself when refused),
    // (empty, false) releases it.
    std::function<bool(const QString&, bool)> Blocca;
    // The row as committed now still exists.
    std::function<bool(const QString&)> Esiste;
    // The window's own reason to keep the list read only (its banner), or empty.
    std::function<QString(const QString&)> MotivoSolaLettura;
    // Back to page 0 on the row `chiave`.
    std::function<void(const QString&)> Ritorna;
    // "Duplica": the fields a copy leaves empty, and the date field it asks for.
    QStringList CampiNonCopiati;
    QString CampoData = QStringLiteral("Data");
    // The banner of a list whose lock is held elsewhere; empty: kListaOccupata.
    QString BannerOccupata;
    // The warning of a command that needs a row on a list with none; empty: kNessunaRiga.
    QString NessunaRiga;
};

// Who shows the rows and holds the commands: the page (its grid and the shared button bar) or
// the window's list frame.
enum class TVistaLista { DellaPagina, DelFrame };

// The list button bar.
class TFrameListeButton : public TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameListeButton(QWidget* parent = nullptr);
    void Inizializza() {}
    // All its buttons (the window's own included).
    void AbilitaControlli(bool abilita);
    // All its buttons but ButtonChiudi.
    void ControlliSolaLettura(bool abilita);
    // Adds a button of the window's own before ButtonChiudi.
    QPushButton* AggiungiPulsante(const QString& nome, const QString& didascalia);

    QPushButton *ButtonMemorizza, *ButtonNuova, *ButtonInserisci, *ButtonDuplica, *ButtonElimina,
        *ButtonAnnulla, *ButtonAzzera, *ButtonChiudi;

private:
    QHBoxLayout* riga_;
};

// The rows of the list table as an editable model: a cell typed in the grid is written into
// the table (read-only fields and a read-only list refuse it); rows come and go only through
// the table's own operations.
class TModelloLista : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TModelloLista(TTabellaLista* tabella, QObject* parent = nullptr);
    // The fields shown (the first `n`; the rest are the list's own bookkeeping).
    void ImpostaColonneVisibili(int n) { visibili_ = n; }
    void ImpostaTitolo(int campo, const QString& titolo);
    // The captions, formats and alignments of the list's columns by field name, where no
    // caption was set by index.
    void ImpostaAspettoPredefinito(const TAspettoPredefinito& colonne);
    void ImpostaSolaLettura(bool solaLettura) { solaLettura_ = solaLettura; }
    // The column shows an amount or a quantity: typed with the decimal comma.
    bool ColonnaDecimale(int campo) const;
    // How a typed text becomes a value of field `campo` (null QVariant with a warning shown:
    // refused); empty: the text as it is.
    std::function<QVariant(int campo, const QString& testo, bool& ok)> LeggiTesto;
    // How a value is shown; empty: core::TestoValore.
    std::function<QString(int campo, const QVariant& valore)> MostraValore;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& valore, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TTabellaLista* tab_;
    int visibili_ = -1;
    bool solaLettura_ = false;
    QHash<int, QString> titoli_;
    QHash<QString, TColonnaPredefinita> predefinite_; // by upper-case field name
    const TColonnaPredefinita* Predefinita(int campo) const;
    Qt::Alignment Allineamento(int campo) const;
};

class TPaginaLista : public TConGuardia<QWidget>
{
    Q_OBJECT
public:
    // `frame` is a widget of the window implementing TFrameLista, shown above the grid.
    TPaginaLista(QWidget* parent, QWidget* frame, TLegamiLista legami,
                 TVistaLista vista = TVistaLista::DellaPagina);

    TTabellaLista TableLista;
    TFlagLista Flag;
    // Null when the frame shows the rows and holds the commands (TVistaLista::DelFrame).
    TModelloLista* SourceLista = nullptr;
    QTableView* GridListe = nullptr;
    TFrameListeButton* Bottoni = nullptr;

    TFrameLista* Frame() const { return frame_; }
    QString Chiave() const { return chiave_; }
    bool SolaLettura() const { return solaLettura_; }
    QString Banner() const { return banner_; }
    // Whether the page holds the row's lock now.
    bool Bloccata() const { return bloccata_; }

    // Opens the list of the record `chiave` (empty: the grid has no rows). False when it did
    // not open (nothing to list, or the record is gone).
    bool Vai(const QString& chiave);
    // The look of the list's grid (see colonne_predefinite.h): the named fields in their
    // order, captioned, sized and formatted; the other fields hidden.
    void ImpostaAspettoPredefinito(TAspettoPredefinito colonne);
    // The page's controls when the window shows page 2 (on) and on every page change (off).
    void AbilitaControlli(bool abilita);
    // Saves the rows; false when there was nothing to save or the save failed. Whatever started
    // it, the field or cell being typed in ends its edit first, as a click on "Memorizza" ends
    // it, and hands its text to the row; a field that refused it has said so, and nothing is
    // saved. Stored, the rows of the open page have the keyboard back on the list, on its row
    // (posto_tastiera.h).
    bool MemorizzazioneLista();
    // Takes the row's lock again after the window wrote in the lock's transaction (which ended
    // it); a list that cannot have it any more turns read only. Answers whether it is held.
    bool Riblocca();
    // Releases the lock and forgets the list (the window closes while the page is open).
    void Rilascia();
    // Esc on the open page, as the user would press its buttons: "Annulla" when the rows hold
    // changes it can take back (text typed in a field that feeds them and not yet left among
    // them), else "Chiudi".
    void TastoEsc();
    // The page's cancel and close as the user presses them: the bar's, unless the window
    // names its own (a page whose frame holds the commands must).
    QPushButton* PulsanteAnnulla = nullptr;
    QPushButton* PulsanteChiudi = nullptr;
    // The page's save button: the field being typed in leaves its edit for it as a save starts
    // (a page whose frame holds the commands names its own).
    QPushButton* PulsanteMemorizza = nullptr;

    void ButtonNuovaClick();
    void ButtonInserisciClick();
    void ButtonDuplicaClick();
    void ButtonEliminaClick();
    void ButtonAzzeraClick();
    void ButtonAnnullaClick();
    void ButtonMemorizzaClick() { MemorizzazioneLista(); }
    void ButtonChiudiClick();
    // The bar's button `b` runs the page's command no more: the window gives it its own. Only
    // the page's connection goes.
    void LasciaPulsante(QPushButton* b);

protected:
    // The grid's own keys that would add or drop a row (Insert, Ctrl+Delete, Down on the last
    // row) reach the table, which refuses them unless a list operation is running.
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void ApplicaAspettoPredefinito();
    TAspettoPredefinito predefinito_;
    void ImpostaSolaLettura(bool solaLettura, const QString& banner);
    QString BannerOccupata() const;
    bool NessunaRiga();
    TFrameLista* frame_;
    TLegamiLista legami_;
    // The page's commands on the bar's buttons.
    QHash<QPushButton*, QMetaObject::Connection> comandi_;
    QString chiave_;
    bool solaLettura_ = false;
    bool bloccata_ = false;
    QString banner_;
};

inline const QString kListaOccupata = QStringLiteral("LISTA OCCUPATA DA UN ALTRO UTENTE");
inline const QString kNessunaRiga = QStringLiteral("Nessuna riga presente");

} // namespace core
