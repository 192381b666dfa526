#pragma once

// The user's hands on a window: widgets found by their object names, text typed into a field
// and the field left with Tab, buttons and tabs pressed with the mouse, and a picture of the
// window as it stands on the screen. The windows are the loaded library's own: they are
// reached through Qt's classes and their names, never through the library's classes.

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

class QTabBar;
class QTableView;

namespace test {

// The widget at `percorso` under `radice`: object names separated by '/', each one searched
// among the descendants of the one before ("Rate_FrameEdit2/EditPagato"). Fails the test,
// listing the names there are, and answers null when there is none.
QWidget* TrovaWidget(QWidget& radice, const QString& percorso);

template <class T> T* Trova(QWidget& radice, const QString& percorso)
{
    QWidget* w = TrovaWidget(radice, percorso);
    T* t = qobject_cast<T*>(w);
    if (w && !t)
        ADD_FAILURE() << percorso.toStdString() << " is a " << w->metaObject()->className();
    return t;
}

// The window the library opened since `prima` was taken: the visible top-level window named
// `nome` (its object name, or its class "T<nome>") that was not there.
QWidget* FinestraNuova(const QWidgetList& prima, const QString& nome);

// The window made the active one, as when the user clicks on it, so that focus and keys reach
// its fields.
void Attiva(QWidget& finestra);

// Clicks into the field, selects what it holds, types `testo` over it key by key and, when
// `esci`, leaves the field with Tab.
void Digita(QWidget& campo, const QString& testo, bool esci = true);

// A mouse click on the middle of the button; the test fails when the user could not press it.
void Premi(QAbstractButton* pulsante);
// The button pressed from the keyboard, as a user who leaves the mouse alone: Alt and the
// caption's underlined letter or, when the caption has none, Tab until the button has the focus
// and then the space bar. The test fails when the keys did not press it (a letter two buttons
// share, a button Tab never reaches).
void PremiDaTastiera(QAbstractButton* pulsante);
// A mouse click on the tab `indice` of the bar.
void ScegliScheda(QTabBar* schede, int indice);

// The text of the grid's row `riga`, its cells as shown, separated by '|'.
QString TestoRiga(QTableView* griglia, int riga);
// The rows of the grid as the user reads them.
QStringList Righe(QTableView* griglia);
// The first row whose shown text holds every one of `testi`; -1 when none does.
int RigaCon(QTableView* griglia, const QStringList& testi);
// A mouse click on the row's first visible cell.
void ScegliRiga(QTableView* griglia, int riga);

// Lets the window's events (timers after a pause in typing, reloads) run for `ms`.
void Pausa(int ms);

// A picture of the screen with `finestra` on it (a screen of 1366x768 in the road tests), as
// "<nome>.png" in the tests' output folder (strada/); answers the file's path.
QString Fotografa(QWidget& finestra, const QString& nome);

} // namespace test
