// Where the keyboard goes in the lists of every window. Every list has the keyboard of every
// list from its maker. A list's current row moves only when the user moves it: one Tab or
// Shift+Tab from a list that cannot be typed into passes to the next or previous control and
// leaves the row where it was, a typed letter moves no record (in a list to pick one entry from
// it goes to the entry it begins), and the current cell is on a column in sight. Every list lets
// the keyboard out: Ctrl+Tab and Ctrl+Shift+Tab leave it, from a cell being typed into too,
// while Tab walks the cells of a list the user types into. And a walk with Tab from a page's
// list reaches every button of the page that takes the focus and comes back round to the list.
// No speed button takes the keyboard: a window with speed buttons opens on a field, Tab passes
// them by, and a click on a field's speed button gives the field the keyboard.

#include "core/ui/tastiera_griglie.h"
#include "platform/ui/scripted_prompts.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace test;

namespace {

// Opens the window of the list of every window named `nome` as its user reaches it, its boxes
// answered by the dialog driver, and works it with `lavora` (given the window and its
// environment); fails when there is no such entry or its window never showed.
void LavoraLaFinestraDiNome(const std::string& nome,
                            const std::function<void(QWidget&, AmbienteOstile&)>& lavora)
{
    const FinestraDaProvare* apri = FinestraDiNome(nome);
    ASSERT_TRUE(apri) << "no window " << nome << " in the list of every window";
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool vista = false;
    apri->apri(ambiente, [&](QWidget& w) {
        vista = true;
        lavora(w, ambiente);
    });
    EXPECT_TRUE(vista) << nome << " never showed";
}

bool Dentro(const QWidget* lista, const QWidget* w)
{
    return w && (w == lista || lista->isAncestorOf(w));
}

// The lists of `w` in sight, with rows to show.
QList<QPointer<QAbstractItemView>> Liste(QWidget& w)
{
    QList<QPointer<QAbstractItemView>> l;
    for (QAbstractItemView* v : w.findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->model() && (v->focusPolicy() & Qt::TabFocus))
            l << v;
    return l;
}

bool ColonnaInVista(const QAbstractItemView& v, int colonna)
{
    const auto* t = qobject_cast<const QTableView*>(&v);
    return !t || (!t->isColumnHidden(colonna) && t->columnWidth(colonna) > 0);
}

// Whether a cell in sight of row `riga` takes typed text, as Qt tells it.
bool RigaScrivibile(const QAbstractItemView& v, int riga)
{
    if (v.editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    const QAbstractItemModel* m = v.model();
    for (int c = 0; c < m->columnCount(v.rootIndex()); ++c)
        if (ColonnaInVista(v, c) &&
            (m->flags(m->index(riga, c, v.rootIndex())) & Qt::ItemIsEditable))
            return true;
    return false;
}

// The last column in sight, in the order shown (0 for a list of one column).
int UltimaColonna(const QAbstractItemView& v)
{
    const auto* t = qobject_cast<const QTableView*>(&v);
    if (!t)
        return 0;
    const QHeaderView* h = t->horizontalHeader();
    for (int p = h->count() - 1; p >= 0; --p)
        if (ColonnaInVista(v, h->logicalIndex(p)))
            return h->logicalIndex(p);
    return 0;
}

// The user stands with the mouse on row `riga`, on the last column in sight, and the list has
// the focus. False when the list would not take the row or the focus.
bool SullaRiga(QAbstractItemView& v, int riga)
{
    const QModelIndex cella = v.model()->index(riga, UltimaColonna(v), v.rootIndex());
    v.scrollTo(cella);
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(cella).center());
    v.setFocus(Qt::MouseFocusReason);
    return PilotaDialoghi::Attendi(
        [&v, riga] { return v.currentIndex().row() == riga && QApplication::focusWidget() == &v; },
        3000);
}

// Opens the editor of the first cell in sight of row `riga` that takes text, as F2 would, and
// gives it the keyboard; null when none opens.
QWidget* ApriEditore(QAbstractItemView& v, int riga)
{
    const QAbstractItemModel* m = v.model();
    for (int c = 0; c < m->columnCount(v.rootIndex()); ++c) {
        const QModelIndex cella = m->index(riga, c, v.rootIndex());
        if (!ColonnaInVista(v, c) || !(cella.flags() & Qt::ItemIsEditable))
            continue;
        v.setCurrentIndex(cella);
        v.edit(cella);
        QWidget* editore = nullptr;
        if (PilotaDialoghi::Attendi(
                [&] {
                    editore = QApplication::focusWidget();
                    return editore && editore != &v && v.isAncestorOf(editore);
                },
                3000))
            return editore;
    }
    return nullptr;
}

struct CasoGiro
{
    std::string nome;
    const char* finestra;
    // The button that shows the page (none: the window's first page).
    const char* pagina = nullptr;
    // A list page of detail rows: its list, a cell of it (its row and its column's caption)
    // and a text that cell takes, typed before "Memorizza".
    const char* lista = nullptr;
    int riga = 0;
    const char* colonna = nullptr;
    const char* testo = nullptr;
};

void PrintTo(const CasoGiro& c, std::ostream* os)
{
    *os << c.nome;
}

// The lists made to pick one entry from, named by hand as the user must find them: a typed
// letter goes to the entry it begins. Every other list of the windows is a list of records,
// whose row a letter never moves.
struct ListaDiScelta
{
    const char* finestra; // the entry of FinestreDiOgniStanza()
    const char* lista;    // the list's objectName
};
const ListaDiScelta kListeDiScelta[]{
    // The stored query whose answers are linked.
    {"SelezioneQuery", "Griglia"},
};

core::UsoVista UsoAtteso(const char* finestra, const QAbstractItemView& v)
{
    for (const ListaDiScelta& l : kListeDiScelta)
        if (QLatin1String(l.finestra) == QLatin1String(finestra) &&
            v.objectName() == QLatin1String(l.lista))
            return core::UsoVista::Scelta;
    return core::UsoVista::Record;
}

QString NomeUso(std::optional<core::UsoVista> uso)
{
    if (!uso)
        return QStringLiteral("nessuna tastiera delle liste");
    return *uso == core::UsoVista::Scelta ? QStringLiteral("lista di scelta")
                                          : QStringLiteral("lista di record");
}

// The column of `v` whose caption is `titolo`, or -1.
int ColonnaDiTitolo(const QAbstractItemView& v, const char* titolo)
{
    const QAbstractItemModel* m = v.model();
    for (int c = 0; c < m->columnCount(v.rootIndex()); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String(titolo))
            return c;
    return -1;
}

// A list page's "Memorizza" (Alt+M) after the user typed the case's text into its cell and
// left the cell with Ctrl+Shift+Tab: the rows are stored, and the keyboard is back on the list,
// on the row it had. The rules it breaks, each named.
QStringList MemorizzaDopoLaCella(QAbstractItemView& v, const CasoGiro& caso,
                                 AmbienteOstile& ambiente)
{
    const QString nome = NomeWidget(&v) + QStringLiteral(", Alt+M dopo Ctrl+Maiusc+Tab da \"") +
                         QLatin1String(caso.colonna) + QStringLiteral("\" della riga ") +
                         QString::number(caso.riga + 1) + QStringLiteral(": ");
    const int colonna = ColonnaDiTitolo(v, caso.colonna);
    if (colonna < 0)
        return {nome + QStringLiteral("la lista non ha la colonna")};
    if (!SullaRiga(v, caso.riga))
        return {nome + QStringLiteral("la lista non prende la riga")};
    const QModelIndex cella = v.model()->index(caso.riga, colonna, v.rootIndex());
    v.setCurrentIndex(cella);
    v.edit(cella);
    QLineEdit* editore = nullptr;
    if (!PilotaDialoghi::Attendi(
            [&] {
                editore = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                return editore && v.isAncestorOf(editore);
            },
            3000))
        return {nome + QStringLiteral("la cella non si apre")};
    editore->selectAll();
    QTest::keyClicks(editore, QString::fromUtf8(caso.testo));
    QTest::keyClick(editore, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    if (Dentro(&v, QApplication::focusWidget()))
        return {nome + QStringLiteral("Ctrl+Maiusc+Tab resta nella lista")};
    const QString prima = ambiente.Impronta();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    PilotaDialoghi::Attendi([&v] { return QApplication::focusWidget() == &v; }, 3000);
    QStringList fuori;
    if (ambiente.Impronta() == prima)
        fuori << nome + QStringLiteral("le righe non sono memorizzate");
    if (QApplication::focusWidget() != &v)
        fuori << nome + QStringLiteral("il fuoco è su ") + NomeWidget(QApplication::focusWidget());
    if (v.currentIndex().row() != caso.riga)
        fuori << nome + QStringLiteral("la riga corrente è la ") +
                     QString::number(v.currentIndex().row() + 1);
    return fuori;
}

// The rules the list `v`, open in the window of `caso`, breaks, each named.
QStringList RegoleDellaLista(QAbstractItemView& v, const CasoGiro& caso)
{
    QStringList fuori;
    const QString nome = NomeWidget(&v) + QStringLiteral(": ");
    const auto cellaInVista = [&](const char* quando) {
        if (v.currentIndex().isValid() && !ColonnaInVista(v, v.currentIndex().column()))
            fuori << nome + QStringLiteral("la cella corrente è su una colonna nascosta ") +
                         QLatin1String(quando);
    };
    const core::UsoVista uso = UsoAtteso(caso.finestra, v);
    if (const std::optional<core::UsoVista> data = core::UsoDellaVista(v); data != uso)
        fuori << nome + QStringLiteral("ha ") + NomeUso(data) + QStringLiteral(", non ") +
                     NomeUso(uso);
    cellaInVista("all'apertura");
    const QAbstractItemModel* m = v.model();
    if (!v.isEnabled() || m->rowCount(v.rootIndex()) < 2 || !SullaRiga(v, 1))
        return fuori;
    cellaInVista("dopo un clic");
    const bool scrivibile = RigaScrivibile(v, 1);
    // A list that is its window's only control has nowhere to let the keyboard go.
    bool altroControllo = false;
    for (const QWidget* c : v.window()->findChildren<QWidget*>())
        altroControllo = altroControllo || (!Dentro(&v, c) && c->isVisible() && c->isEnabled() &&
                                            (c->focusPolicy() & Qt::TabFocus));

    struct Tasto
    {
        const char* nome;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        bool esce;            // leaves every list
        bool editore = false; // pressed in the open editor of a cell (lists typed into only)
    };
    const Tasto tasti[]{
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Maiusc+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, true},
        {"Ctrl+Maiusc+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Ctrl+Tab da una cella aperta", Qt::Key_Tab, Qt::ControlModifier, true, true},
        {"Ctrl+Maiusc+Tab da una cella aperta", Qt::Key_Backtab,
         Qt::ControlModifier | Qt::ShiftModifier, true, true},
    };
    for (const Tasto& t : tasti) {
        if (t.editore && !scrivibile)
            continue;
        if (!SullaRiga(v, 1)) {
            fuori << nome + QStringLiteral("non riprende la riga 2 prima di ") +
                         QLatin1String(t.nome);
            continue;
        }
        QWidget* riceve = &v;
        if (t.editore) {
            riceve = ApriEditore(v, 1);
            if (!riceve) {
                fuori << nome + QStringLiteral("non apre l'editore di una cella della riga 2");
                continue;
            }
        }
        const QModelIndex prima = v.currentIndex();
        QTest::keyClick(riceve, t.tasto, t.modificatori);
        QApplication::processEvents();
        const bool uscita = !Dentro(&v, QApplication::focusWidget());
        if ((t.esce || !scrivibile) && !uscita && altroControllo)
            fuori << nome + QLatin1String(t.nome) + QStringLiteral(" non esce dalla lista") +
                         (scrivibile ? QString() : QStringLiteral(" in sola lettura"));
        if (uscita && v.currentIndex().row() != 1)
            fuori << nome + QLatin1String(t.nome) + QStringLiteral(" sposta la riga a ") +
                         QString::number(v.currentIndex().row() + 1);
        if (!uscita && altroControllo && v.currentIndex() == prima)
            fuori << nome + QLatin1String(t.nome) + QStringLiteral(" non cammina tra le celle");
        cellaInVista("dopo il tasto");
    }

    // A letter that starts another row's text in the current column, not the current row's:
    // a list of records stays on its row, a list to pick from goes to an entry it begins.
    if (!SullaRiga(v, 1))
        return fuori;
    const QModelIndex c = v.currentIndex();
    if ((v.editTriggers() & QAbstractItemView::AnyKeyPressed) && (c.flags() & Qt::ItemIsEditable))
        return fuori;
    const QString propria = c.data().toString().trimmed().toUpper();
    for (int r = 0; r < m->rowCount(v.rootIndex()); ++r) {
        const QString altra = m->index(r, c.column(), v.rootIndex()).data().toString().trimmed();
        if (r == 1 || altra.isEmpty() || !altra.at(0).isLetterOrNumber() ||
            propria.startsWith(altra.at(0).toUpper()))
            continue;
        QTest::keyClicks(&v, altra.left(1));
        QApplication::processEvents();
        if (uso == core::UsoVista::Record && v.currentIndex().row() != 1)
            fuori << nome + QStringLiteral("la lettera \"") + altra.left(1) +
                         QStringLiteral("\" sposta la riga a ") +
                         QString::number(v.currentIndex().row() + 1);
        const QString scelta = v.currentIndex().data().toString().trimmed().toUpper();
        if (uso == core::UsoVista::Scelta && !scelta.startsWith(altra.at(0).toUpper()))
            fuori << nome + QStringLiteral("la lettera \"") + altra.left(1) +
                         QStringLiteral("\" resta su \"") + scelta + QLatin1Char('"');
        break;
    }
    return fuori;
}

std::vector<CasoGiro> CasiGiro()
{
    std::vector<CasoGiro> c;
    for (const FinestraDaProvare& f : FinestreDiOgniStanza())
        c.push_back({f.nome, f.nome});
    // The list pages of a row's detail rows: a therapy plan's rows, a document's lines.
    c.push_back({"PianiTerapiaLista", "PianiTerapia", "ButtonListaTerapie", "GridListe", 1, "Note",
                 "Portare le lastre"});
    c.push_back({"Documenti0Testo", "Documenti0", "ButtonTesto", "GridTesto", 0, "Descrizione",
                 "Controllo periodico"});
    return c;
}

// Shows the page of `w` its button `pagina` names (none: the page the window opens on).
void MostraPagina(QWidget& w, const char* pagina)
{
    if (!pagina)
        return;
    QPushButton* b = nullptr;
    for (QPushButton* p : w.findChildren<QPushButton*>())
        if (p->objectName() == QLatin1String(pagina) && p->isVisible() && p->isEnabled())
            b = p;
    ASSERT_TRUE(b) << "no button " << pagina << " in sight";
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

class TastieraDelleListe : public ::testing::TestWithParam<CasoGiro>
{
};

TEST_P(TastieraDelleListe, TheRowStaysWhereTheUserPutItAndEveryListLetsTheKeyboardOut)
{
    const CasoGiro& caso = GetParam();
    LavoraLaFinestraDiNome(caso.finestra, [&](QWidget& w, AmbienteOstile& ambiente) {
        RendiAttiva(w);
        MostraPagina(w, caso.pagina);
        if (::testing::Test::HasFatalFailure())
            return;
        AttendiCalma(&w);
        QStringList fuori;
        for (const QPointer<QAbstractItemView>& v : Liste(w))
            if (v && v->isVisible())
                fuori << RegoleDellaLista(*v, caso);
        for (const QPointer<QAbstractItemView>& v : Liste(w))
            if (v && v->isVisible() && caso.lista && v->objectName() == QLatin1String(caso.lista))
                fuori << MemorizzaDopoLaCella(*v, caso, ambiente);
        EXPECT_EQ(fuori, QStringList{});
    });
}

INSTANTIATE_TEST_SUITE_P(Finestre, TastieraDelleListe, ::testing::ValuesIn(CasiGiro()),
                         [](const auto& i) { return i.param.nome; });

// ---- Back from the search page ---------------------------------------------------------------

// The service codes' catalogue: "&Ricerche", then "Ch&iudi", both with their access keys: the
// list is read again and has the keyboard; one Tab passes on and leaves its row (the code the
// user stood on) as it was, its current cell on a column in sight.
TEST(TabDopoLeRicerche, OneTabLeavesTheRowAsItWas)
{
    LavoraLaFinestraDiNome("CodificheServizi", [&](QWidget& w, AmbienteOstile&) {
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QWidget* pannello = w.findChild<QWidget*>(QStringLiteral("PanelGridPrincipale"));
        ASSERT_TRUE(pannello) << "no PanelGridPrincipale";
        QAbstractItemView* lista = pannello->findChild<QAbstractItemView*>();
        ASSERT_TRUE(lista) << "no list in PanelGridPrincipale";
        ASSERT_TRUE(PilotaDialoghi::Attendi([lista] { return lista->model()->rowCount() > 1; }))
            << "the list shows too few rows";
        lista->setFocus(Qt::OtherFocusReason);
        QWidget* ricerche = w.findChild<QWidget*>(QStringLiteral("Ricerche"));
        ASSERT_TRUE(ricerche) << "no page Ricerche";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        ASSERT_TRUE(PilotaDialoghi::Attendi([ricerche] { return ricerche->isVisible(); }, 5000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
        ASSERT_TRUE(PilotaDialoghi::Attendi(
            [lista] { return lista->isVisible() && QApplication::focusWidget() == lista; }, 5000))
            << "the focus is on " << NomeWidget(QApplication::focusWidget()).toStdString();
        AttendiCalma(&w);
        const QModelIndex prima = lista->currentIndex();
        ASSERT_TRUE(prima.isValid());
        const QString codice = prima.siblingAtColumn(0).data().toString();
        QTest::keyClick(lista, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_NE(NomeWidget(QApplication::focusWidget()), NomeWidget(lista))
            << "Tab leaves the focus on the list";
        EXPECT_EQ(lista->currentIndex().row(), prima.row());
        EXPECT_EQ(lista->currentIndex().siblingAtColumn(0).data().toString(), codice);
        EXPECT_TRUE(ColonnaInVista(*lista, lista->currentIndex().column()))
            << "column " << lista->currentIndex().column();
    });
}

// ---- A walk with Tab round a page ------------------------------------------------------------

class GiroColTab : public ::testing::TestWithParam<CasoGiro>
{
};

// From the page's list (its first in sight), Tab to the next control over and over: a list the
// user types into walks its cells at Tab, and is left with Ctrl+Tab. The walk comes back to the
// list, stops on no scroll area, and has passed every button of the
// page that takes the focus.
TEST_P(GiroColTab, FromThePagesListReachesEveryButtonAndComesBackRound)
{
    const CasoGiro& caso = GetParam();
    LavoraLaFinestraDiNome(caso.finestra, [&](QWidget& w, AmbienteOstile&) {
        RendiAttiva(w);
        MostraPagina(w, caso.pagina);
        if (::testing::Test::HasFatalFailure())
            return;
        AttendiCalma(&w);
        // The walk starts from a list the user can reach: a disabled one takes no focus.
        QList<QPointer<QAbstractItemView>> liste = Liste(w);
        liste.removeIf([](const QPointer<QAbstractItemView>& v) { return !v->isEnabled(); });
        if (liste.isEmpty()) {
            ASSERT_FALSE(caso.pagina) << "the page " << caso.pagina << " shows no list";
            return; // a window without a list
        }
        QAbstractItemView* inizio = liste.first();
        bool altroControllo = false;
        for (const QWidget* c : w.findChildren<QWidget*>())
            altroControllo =
                altroControllo || (!Dentro(inizio, c) && c->isVisible() && c->isEnabled() &&
                                   (c->focusPolicy() & Qt::TabFocus));
        if (!altroControllo)
            return; // the list is the window's only control
        inizio->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(PilotaDialoghi::Attendi(
            [inizio] { return QApplication::focusWidget() == inizio; }, 3000))
            << NomeWidget(inizio).toStdString() << " takes no focus";
        // The buttons the walk must reach, as the page shows them before it.
        QList<QPointer<QPushButton>> pulsanti;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus) &&
                b->window() == &w)
                pulsanti << b;

        QList<QWidget*> toccati;
        QString intoppo;
        bool tornato = false;
        for (int passo = 0; passo < 400 && !tornato && intoppo.isEmpty(); ++passo) {
            QWidget* fuoco = QApplication::focusWidget();
            if (!fuoco || fuoco->window() != &w) {
                intoppo = QStringLiteral("il fuoco ha lasciato la finestra");
                break;
            }
            QTest::keyClick(fuoco, Qt::Key_Tab);
            QApplication::processEvents();
            QAbstractItemView* lista = nullptr;
            for (QWidget* p = fuoco; p && p != &w; p = p->parentWidget())
                if (auto* l = qobject_cast<QAbstractItemView*>(p))
                    lista = l;
            if (lista && Dentro(lista, QApplication::focusWidget())) {
                // Tab walked the cells: a list the user types into, which Ctrl+Tab leaves.
                if (!RigaScrivibile(*lista, std::max(0, lista->currentIndex().row())))
                    intoppo = NomeWidget(lista) + QStringLiteral(": Tab resta nella lista");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                QApplication::processEvents();
                if (Dentro(lista, QApplication::focusWidget()))
                    intoppo = NomeWidget(lista) + QStringLiteral(": Ctrl+Tab resta nella lista");
            }
            toccati << QApplication::focusWidget();
            // A scroll area holding a window's frames or pages is a way to scroll, never a stop.
            if (qobject_cast<QScrollArea*>(QApplication::focusWidget()))
                intoppo =
                    NomeWidget(QApplication::focusWidget()) + QStringLiteral(": ferma il Tab");
            tornato = QApplication::focusWidget() == inizio;
        }
        EXPECT_EQ(intoppo, QString());
        EXPECT_TRUE(tornato) << "the walk never came back to " << NomeWidget(inizio).toStdString();
        QStringList mancati;
        for (const QPointer<QPushButton>& b : pulsanti)
            if (b && b->isVisible() && b->isEnabled() && !toccati.contains(b.data()))
                mancati << NomeWidget(b) + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        EXPECT_EQ(mancati, QStringList{});
    });
}

INSTANTIATE_TEST_SUITE_P(Finestre, GiroColTab, ::testing::ValuesIn(CasiGiro()),
                         [](const auto& i) { return i.param.nome; });

// ---- The speed buttons ------------------------------------------------------------------------

// The windows whose choices are speed buttons, named by hand: the buttons are what the user
// picks from, so the keyboard reaches them. Every other speed button of the windows stands for a
// command or beside its field, and never takes the keyboard.
const char* const kSceltePerPulsante[]{
    // The chart symbols, each a button with its picture.
    "SceltaSimbolo",
};

// The speed buttons of `w` in sight: the flat buttons, raised only under the mouse.
QList<QAbstractButton*> PulsantiRapidi(QWidget& w)
{
    QList<QAbstractButton*> rapidi;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        const auto* attrezzo = qobject_cast<QToolButton*>(b);
        const auto* pulsante = qobject_cast<QPushButton*>(b);
        if (b->window() == &w && b->isVisible() &&
            ((attrezzo && attrezzo->autoRaise()) || (pulsante && pulsante->isFlat())))
            rapidi << b;
    }
    return rapidi;
}

// A control that takes a value: no button but a check box or an option.
bool Campo(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return w && (!b || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w));
}

class PulsantiRapidiFuoriDalTab : public ::testing::TestWithParam<CasoGiro>
{
};

// A window with speed buttons opens with the keyboard on a field, not on a button, and a walk
// with Tab round the whole window, from there back to it, never stops on a speed button.
TEST_P(PulsantiRapidiFuoriDalTab, TheWindowOpensOnAFieldAndTabNeverStopsOnASpeedButton)
{
    const CasoGiro& caso = GetParam();
    for (const char* scelta : kSceltePerPulsante)
        if (QLatin1String(scelta) == QLatin1String(caso.finestra))
            GTEST_SKIP() << "its choices are speed buttons";
    LavoraLaFinestraDiNome(caso.finestra, [&](QWidget& w, AmbienteOstile&) {
        RendiAttiva(w);
        AttendiCalma(&w);
        const QList<QAbstractButton*> rapidi = PulsantiRapidi(w);
        if (rapidi.isEmpty())
            return;
        QWidget* inizio = QApplication::focusWidget();
        ASSERT_TRUE(inizio && inizio->window() == &w) << "the window opens with no keyboard";
        EXPECT_TRUE(Campo(inizio)) << "the window opens on " << NomeWidget(inizio).toStdString();
        QStringList fermate;
        const auto segna = [&](QWidget* fuoco) {
            if (rapidi.contains(qobject_cast<QAbstractButton*>(fuoco)))
                fermate << NomeWidget(fuoco);
        };
        segna(inizio);
        bool tornato = false;
        for (int passo = 0; passo < 400 && !tornato; ++passo) {
            QWidget* fuoco = QApplication::focusWidget();
            ASSERT_TRUE(fuoco && fuoco->window() == &w) << "the focus left the window";
            QTest::keyClick(fuoco, Qt::Key_Tab);
            QApplication::processEvents();
            // A list the user types into walks its cells at Tab and is left with Ctrl+Tab.
            for (QWidget* p = fuoco; p && p != &w; p = p->parentWidget())
                if (auto* lista = qobject_cast<QAbstractItemView*>(p);
                    lista && Dentro(lista, QApplication::focusWidget()) &&
                    QApplication::focusWidget() != inizio) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                    QApplication::processEvents();
                    break;
                }
            segna(QApplication::focusWidget());
            tornato = QApplication::focusWidget() == inizio;
        }
        EXPECT_TRUE(tornato) << "the walk never came back to " << NomeWidget(inizio).toStdString();
        EXPECT_EQ(fermate, QStringList{});
    });
}

std::vector<CasoGiro> OgniFinestra()
{
    std::vector<CasoGiro> c;
    for (const FinestraDaProvare& f : FinestreDiOgniStanza())
        c.push_back({f.nome, f.nome});
    return c;
}

INSTANTIATE_TEST_SUITE_P(Finestre, PulsantiRapidiFuoriDalTab, ::testing::ValuesIn(OgniFinestra()),
                         [](const auto& i) { return i.param.nome; });

// The two windows of fields beside speed buttons: each opens with the keyboard in its first
// field, where what is typed at once lands, and a click on a field's speed button gives that
// field the keyboard.
struct CasoRapido
{
    const char* finestra;
    const char* primo;   // the field the window opens on
    const char* testo;   // typed at once, as the field shows it after
    const char* casella; // a check box that opens the fields to the user, ticked before the clicks
    std::vector<std::pair<const char*, const char*>> pulsanti; // a speed button, its field
};

void PrintTo(const CasoRapido& c, std::ostream* os)
{
    *os << c.finestra;
}

class CampiDeiPulsantiRapidi : public ::testing::TestWithParam<CasoRapido>
{
};

TEST_P(CampiDeiPulsantiRapidi, TheWindowOpensInItsFirstFieldAndEachButtonGivesItsField)
{
    const CasoRapido& caso = GetParam();
    LavoraLaFinestraDiNome(caso.finestra, [&](QWidget& w, AmbienteOstile&) {
        RendiAttiva(w);
        AttendiCalma(&w);
        auto* primo = w.findChild<QWidget*>(QLatin1String(caso.primo));
        ASSERT_TRUE(primo) << caso.primo;
        EXPECT_EQ(NomeWidget(QApplication::focusWidget()), NomeWidget(primo));
        if (caso.testo) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(caso.testo));
            EXPECT_EQ(TestoDel(primo), QString::fromUtf8(caso.testo));
        }
        if (auto* c = w.findChild<QCheckBox*>(QLatin1String(caso.casella));
            caso.casella && c && !c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton);
        for (const auto& [nome, campo] : caso.pulsanti) {
            auto* b = w.findChild<QAbstractButton*>(QLatin1String(nome));
            auto* c = w.findChild<QWidget*>(QLatin1String(campo));
            ASSERT_TRUE(b && c) << nome << " / " << campo;
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(NomeWidget(QApplication::focusWidget()), NomeWidget(c)) << nome;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Finestre, CampiDeiPulsantiRapidi,
                         ::testing::Values(CasoRapido{"StudiDiSettore",
                                                      "EditDataIniziale",
                                                      "01/01/2026",
                                                      nullptr,
                                                      {{"ButtonDataFinale", "EditDataFinale"},
                                                       {"ButtonLinea", "ComboLinea"},
                                                       {"ButtonTolleranza", "EditTolleranza"},
                                                       {"ButtonDataIniziale",
                                                        "EditDataIniziale"}}},
                                           // Without the accounting link the lists of its lines
                                           // and document types stay closed: the first field open
                                           // to the user is the mode of the instalments' reason.
                                           CasoRapido{"Impostazioni",
                                                      "RadioBase",
                                                      nullptr,
                                                      "CheckAbilitaExeRX",
                                                      {{"ButtonTitoloExeRX", "EditTitoloExeRX"}}}),
                         [](const auto& i) { return std::string(i.param.finestra); });

} // namespace
