#pragma once

// The definition grid's commands, the same in the archive's query window and in the local one:
// the keys F3 to F10 on the current row (a field picked, brackets, the field's name, a range,
// formulas, years and months, the condition editor, a value), the double click that picks a
// field, the whole definition picked or left, and the unlinking of a table. The two windows
// differ only in how they find the current row and how they read a field's type: each passes
// its own.

#include "query/modello/definizione.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class QEvent;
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
    // `finestra` owns the dialogs; `riga` gives the current row of `griglia` (-1 when none);
    // `tipoCampo` the type of a field of the definition by its name.
    TComandiDefinizione(QWidget& finestra, QTableView& griglia, TModelloDefinizione& modello,
                        std::function<int()> riga,
                        std::function<int(const QString& nome)> tipoCampo);

    // The keys' reminders as the definition's column shows them, one a line.
    static QStringList Promemoria();

    // Key F3 to F10 on the current row. A locked query keeps its structure: no field picked,
    // no formula, no extraction, no free condition; brackets, names, ranges and values stay.
    void Tasto(int tasto, bool bloccata);
    // A double click on a row's name or kind picks its field (not on a locked query); true when
    // the event was such a click, handled.
    bool DoppioClic(QEvent* e, bool bloccata);
    // Every row of kind `da` becomes of kind `a` ("&Seleziona Tutto", "&Deselez. Tutto").
    void Seleziona(int da, int a);

    // A locked query refuses the structure's commands, with the message; true when refused.
    static bool RifiutaSeBloccata(bool bloccata);
    // "E&limina tabella ": the grid takes the focus (the cell being typed is written), a locked
    // query refuses; the user picks a linked table, a table others are linked through is
    // refused with the reason, else, confirmed, it goes with its join and field rows. True
    // when the model holds the definition without it.
    bool EliminaTabella(bool bloccata);

private:
    void SelezionaRiga();
    void MettiParentesi(int riga);
    void InserisciRange(int riga);
    void InserisciFormule(int riga);
    void RaggruppaMesi(int riga);
    void EditorCondizione(int riga);
    void InserisciValore(int riga);

    QWidget& finestra_;
    QTableView& griglia_;
    TModelloDefinizione& modello_;
    std::function<int()> riga_;
    std::function<int(const QString&)> tipoCampo_;
};

} // namespace query
