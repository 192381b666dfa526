#pragma once

// The definition grid's commands, the same in the archive's query window and in the local one:
// the keys F3 to F10 on the current row (a field picked, brackets, the field's name, a range,
// formulas, years and months, the condition editor, a value), the double click that picks a
// field, the whole definition picked or left, the tables linked and unlinked and the advanced
// operations. What differs between the two windows they ask through TFinestraDefinizione.

#include "query/finestre/finestra_definizione.h"
#include "query/modello/definizione.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class QEvent;
class QObject;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace query {

class TModelloDefinizione;

// The definition's column: its commands, "&Esegui Query" to "&Chiudi", one under the other in
// a panel 145 wide. Each window adds its reminders below them and connects them.
struct TColonnaDefinizione
{
    QWidget* Pannello;
    QVBoxLayout* Layout;
    QPushButton* EseguiInterrogazione;
    QPushButton* SelezionaTutto;
    QPushButton* DeselezionaTutto;
    QPushButton* AggiungiT;
    QPushButton* EliminaT;
    QPushButton* ElabAvanzate;
    QPushButton* Chiudi;
};
// `invio`: whether a button with the focus takes Enter, as a dialog's buttons do by default.
TColonnaDefinizione CreaColonnaDefinizione(QWidget& finestra, bool invio);
// The column put in the query window `f` (its PanelDestro and its buttons); the column's
// layout comes back for the reminders.
template <class Finestra> QVBoxLayout* CreaColonnaDefinizione(Finestra& f, bool invio)
{
    const TColonnaDefinizione c = CreaColonnaDefinizione(static_cast<QWidget&>(f), invio);
    f.PanelDestro = c.Pannello;
    f.ButtonEseguiInterrogazione = c.EseguiInterrogazione;
    f.ButtonSelezionaTutto = c.SelezionaTutto;
    f.ButtonDeselezionaTutto = c.DeselezionaTutto;
    f.ButtonAggiungiT = c.AggiungiT;
    f.ButtonEliminaT = c.EliminaT;
    f.ButtonElabAvanzate = c.ElabAvanzate;
    f.ButtonChiudi = c.Chiudi;
    return c.Layout;
}

// The answer's top bar of both windows fits the window at its own size (640 pixels): each of
// its commands may narrow down to what its caption needs, whole, and no further; with room to
// spare they keep a dialog button's width. The font button is a glyph ("Aa") with its name as
// the tip, as the bar's other glyph-sized commands would be.
void StringiBarraRisposta(const QList<QPushButton*>& pulsanti, QPushButton* font);

// The grids' keys act when they are let go, and only when their press reached the same
// widget: the release of the key whose press opened the window (a grid's F8 opening the query
// window) is no command of the window's own. One key press, one command.
class TTastiPremuti
{
public:
    // Records a press; true for the release of a key whose press `o` received.
    bool Rilasciato(QObject* o, QEvent* e);

private:
    QHash<QObject*, QSet<int>> premuti_;
};

class TComandiDefinizione
{
public:
    // `finestra` is the window served, `widget` the same window as the dialogs' owner;
    // `griglia` shows the definition held by `modello`; `ditta` names the company in the
    // dialogs' captions.
    TComandiDefinizione(TFinestraDefinizione& finestra, QWidget& widget, QTableView& griglia,
                        TModelloDefinizione& modello, const QString& ditta);

    // The keys' reminders as the definition's column shows them, one a line.
    static QStringList Promemoria();
    // The column's commands connected: "&Seleziona Tutto", "&Deselez. Tutto", "&Aggiungi
    // tabella", "E&limina tabella ", "Elab. a&vanzate".
    void CollegaPulsanti(QPushButton* selezionaTutto, QPushButton* deselezionaTutto,
                         QPushButton* aggiungiTabella, QPushButton* eliminaTabella,
                         QPushButton* elabAvanzate);
    // The grid's events as the window's filter hears them: the keys F3 to F12 let go on the
    // grid and a double click on its cells; true when handled.
    bool Filtro(QObject* o, QEvent* e);

    // The current row of the grid, -1 when none.
    int Riga() const;
    // The definition holds a lock row; it holds more than one (segments side by side).
    bool Bloccata() const;
    bool Affiancata() const;

    // Key F3 to F10 on the current row. A locked query keeps its structure: no field picked,
    // no formula, no extraction, no free condition; brackets, names, ranges and values stay.
    void Tasto(int tasto);
    // "&Seleziona Tutto" and "&Deselez. Tutto": every field shown, or none (the cursor then on
    // the first row); a locked query refuses.
    void SelezionaTutto();
    void DeselezionaTutto();
    // "&Aggiungi tabella": the grid takes the focus (the cell being typed is written), a locked
    // query refuses; the window's dialog links the table and the cursor goes to its last row.
    void AggiungiTabella();
    // "E&limina tabella ": the grid takes the focus, a locked query refuses; the user picks a
    // linked table, a table others are linked through is refused with the reason, else,
    // confirmed, it goes with its join and field rows.
    void EliminaTabella();
    // "Elab. a&vanzate": the menu of the advanced operations, then the one chosen (visible
    // fields, the lock, a segment put beside or taken away, the history's steps).
    void ElabAvanzate();

private:
    bool DoppioClic(QEvent* e);
    // A locked query refuses the structure's commands, with the message; true when refused.
    bool RifiutaSeBloccata();
    void Seleziona(int da, int a);
    // The definition replaced by `d`, read again by the window.
    void Imposta(TDefinizione d);
    // The cursor on the condition of row `riga` (the last row when -1), when there is one.
    void VaiARiga(int riga);
    void SelezionaRiga();
    void MettiParentesi(int riga);
    void InserisciRange(int riga);
    void InserisciFormule(int riga);
    void RaggruppaMesi(int riga);
    void EditorCondizione(int riga);
    void InserisciValore(int riga);

    TFinestraDefinizione& finestra_;
    QWidget& widget_;
    QTableView& griglia_;
    TModelloDefinizione& modello_;
    QString ditta_;
    TTastiPremuti tasti_;
};

} // namespace query
