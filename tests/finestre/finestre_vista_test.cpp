// What the lists of every window, page and dialog show whichever way their current row was
// made current: the current cell is in sight, the highlight is on the current row and on no
// other (a Ctrl+click on it keeps it there), a list longer than one read reads on as the user
// moves down and Ctrl+End reaches its last row at once, and the query's answer is back on its
// row after "un record"; in a list where several entries can be chosen, a typed letter changes
// no choice. The demo's tables are lengthened first, so that every list that can scroll does.
//
// A picture of the screen would not tell a stale highlight: grabbing it paints every row anew.
// So the view's own state is looked at, and what it was asked to paint again after each move.

#include "core/windows/finestra_record.h"
#include "platform/ui/scripted_prompts.h"
#include "query/finestre/query_form.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"
#include "support/righe_in_piu.h"
#include "support/vista_ridipinta.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace test;

namespace {

// Longer than any view on the screen, and than the first read of a list (50 rows).
constexpr int kRighe = 130;

// A way a list's row becomes current.
enum class Genere {
    Fuoco,             // the focus first given to the list
    Tasto,             // a key, pressed once
    GiuOltreLaVista,   // Down, once more than the rows in sight
    GiuOltreLaLettura, // Down, on past the rows of the first read
    ClicSenzaRiga,     // a click where the list shows no row
    CtrlClic,          // a click with Ctrl held on the row highlighted
    UnRecord,          // F7 on a query's answer, "un record", and F7 back to the answer
    Lettera,           // a letter, in a list where several entries can be chosen
    DallaRicerca,      // a record window's search page, a row picked there, and back
};

struct TastoDiMoto
{
    const char* nome;
    Genere genere = Genere::Tasto;
    Qt::Key tasto = Qt::Key_unknown;
    Qt::KeyboardModifiers modificatori = Qt::NoModifier;
    // The button of a way back from the search page (its name or the start of it).
    const char* pulsante = nullptr;
    // The move ends on the last row of the whole list, read to its end.
    bool ultima = false;
};

// The ways, in the order they are taken on each list.
const TastoDiMoto kModi[]{
    {"il fuoco dato alla lista", Genere::Fuoco},
    {"Giù oltre la vista", Genere::GiuOltreLaVista, Qt::Key_Down},
    {"Giù oltre la prima lettura", Genere::GiuOltreLaLettura, Qt::Key_Down},
    {"PgGiù", Genere::Tasto, Qt::Key_PageDown},
    {"Ctrl+End", Genere::Tasto, Qt::Key_End, Qt::ControlModifier, nullptr, true},
    {"Inizio", Genere::Tasto, Qt::Key_Home},
    {"Ctrl+End dopo Inizio", Genere::Tasto, Qt::Key_End, Qt::ControlModifier, nullptr, true},
    {"un clic sotto l'ultima riga", Genere::ClicSenzaRiga},
    {"Ctrl+clic sulla riga evidenziata", Genere::CtrlClic},
    {"F7 due volte sulla risposta", Genere::UnRecord},
    {"PgSu", Genere::Tasto, Qt::Key_PageUp},
    {"Su", Genere::Tasto, Qt::Key_Up},
    {"Ctrl+Home", Genere::Tasto, Qt::Key_Home, Qt::ControlModifier},
    {"Destra", Genere::Tasto, Qt::Key_Right},
    {"Ctrl+Home dopo Destra", Genere::Tasto, Qt::Key_Home, Qt::ControlModifier},
    {"una lettera tra le scelte", Genere::Lettera},
    {"&Ritorna dalla ricerca", Genere::DallaRicerca, Qt::Key_unknown, {}, "ButtonRitorna"},
    {"Ch&iudi dalla ricerca", Genere::DallaRicerca, Qt::Key_unknown, {}, "ButtonChiudi"},
    {"Esc dalla ricerca", Genere::DallaRicerca, Qt::Key_Escape},
};

// The button of `w` in sight and enabled whose name starts with `nome`; null when none is.
QPushButton* PulsanteCheInizia(QWidget& w, const char* nome)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->objectName().startsWith(QLatin1String(nome)) && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// The first column in sight (0 for a list of one column).
int PrimaColonna(const QAbstractItemView& v)
{
    const auto* t = qobject_cast<const QTableView*>(&v);
    if (!t)
        return 0;
    const QHeaderView* h = t->horizontalHeader();
    for (int p = 0; p < h->count(); ++p)
        if (!t->isColumnHidden(h->logicalIndex(p)) && t->columnWidth(h->logicalIndex(p)) > 0)
            return h->logicalIndex(p);
    return 0;
}

// The rows a list shows at once in its place: its view's height over a row's.
int RigheInVista(const QAbstractItemView& v)
{
    const QRect r = v.visualRect(v.model()->index(0, PrimaColonna(v), v.rootIndex()));
    return v.viewport()->height() / std::max(1, r.height());
}

// A point of the viewport of `v` on no row, below the last row or else beside the last
// column, with the way it is named; none when the rows and columns fill the view.
std::optional<std::pair<QPoint, QString>> PuntoSenzaRiga(const QAbstractItemView& v)
{
    const QAbstractItemModel* m = v.model();
    const QRect vista = v.viewport()->rect();
    const QRect ultima =
        v.visualRect(m->index(m->rowCount(v.rootIndex()) - 1, PrimaColonna(v), v.rootIndex()));
    if (ultima.isValid() && ultima.bottom() + 3 < vista.bottom()) {
        const QPoint p(ultima.center().x(), (ultima.bottom() + vista.bottom()) / 2);
        if (!v.indexAt(p).isValid())
            return std::make_pair(p, QStringLiteral("un clic sotto l'ultima riga"));
    }
    if (const auto* t = qobject_cast<const QTableView*>(&v)) {
        const int fine = t->horizontalHeader()->length() - t->horizontalHeader()->offset();
        const QRect corrente = v.visualRect(v.currentIndex());
        if (fine + 3 < vista.right() && corrente.isValid()) {
            const QPoint p((fine + vista.right()) / 2, corrente.center().y());
            if (!v.indexAt(p).isValid())
                return std::make_pair(p, QStringLiteral("un clic accanto all'ultima colonna"));
        }
    }
    return std::nullopt;
}

QString TestiScelti(const QAbstractItemView& v)
{
    QStringList t;
    for (const QModelIndex& i : v.selectionModel()->selectedIndexes())
        t << i.data().toString();
    t.sort();
    return QLatin1Char('{') + t.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// A letter, in the list `v` of several choices: one entry chosen with a click, then the first
// letter of another entry's text typed. Empty when the choices stayed as they were.
QString LetteraTraLeScelte(QAbstractItemView& v)
{
    const QAbstractItemModel* m = v.model();
    const QModelIndex prima = m->index(0, PrimaColonna(v), v.rootIndex());
    v.scrollTo(prima);
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(prima).center());
    QApplication::processEvents();
    const QString scelte = TestiScelti(v);
    const QString propria = prima.data().toString().trimmed().toUpper();
    for (int r = 1; r < m->rowCount(v.rootIndex()); ++r) {
        const QString altra = m->index(r, prima.column(), v.rootIndex()).data().toString();
        if (altra.trimmed().isEmpty() || !altra.trimmed().at(0).isLetter() ||
            propria.startsWith(altra.trimmed().at(0).toUpper()))
            continue;
        const QString lettera = altra.trimmed().left(1);
        QTest::keyClicks(&v, lettera);
        QApplication::processEvents();
        const QString dopo = TestiScelti(v);
        if (dopo != scelte)
            return QStringLiteral("la lettera \"%1\" cambia le scelte da %2 a %3")
                .arg(lettera, scelte, dopo);
        return {};
    }
    return {};
}

// A record window's search page, a row picked there below the rows its list shows on the
// first page, and the way `modo` back: what the list shows wrong then. Empty when nothing is
// or when the window has no such page or rows.
QString DallaRicerca(core::TFinestraRecord& r, QAbstractItemView& v, const TastoDiMoto& modo)
{
    const int inVista = RigheInVista(v);
    QPushButton* ricerche = PulsanteCheInizia(r, "ButtonRicerche");
    if (!ricerche)
        return {};
    QTest::mouseClick(ricerche, Qt::LeftButton);
    if (!PilotaDialoghi::Attendi([&r, &v] { return r.Pagina() == 1 && v.isVisible(); }, 5000))
        return {};
    AttendiCalma(&r);
    const int riga = inVista + 2;
    QAbstractItemModel* m = v.model();
    while (m->rowCount(v.rootIndex()) <= riga && m->canFetchMore(v.rootIndex()))
        m->fetchMore(v.rootIndex());
    if (m->rowCount(v.rootIndex()) > riga) {
        const QModelIndex cella = m->index(riga, PrimaColonna(v), v.rootIndex());
        v.scrollTo(cella);
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(cella).center());
        if (!PilotaDialoghi::Attendi([&v, riga] { return v.currentIndex().row() == riga; }, 3000))
            return QStringLiteral("la ricerca non prende la riga %1").arg(riga + 1);
    }
    if (modo.pulsante) {
        QPushButton* b = PulsanteCheInizia(r, modo.pulsante);
        if (!b)
            return QStringLiteral("nessun pulsante ") + QLatin1String(modo.pulsante);
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        QWidget* fuoco = QApplication::focusWidget() ? QApplication::focusWidget() : &r;
        QTest::keyClick(fuoco, modo.tasto, modo.modificatori);
    }
    if (!PilotaDialoghi::Attendi([&r, &v] { return r.Pagina() == 0 && v.isVisible(); }, 5000))
        return QStringLiteral("non torna alla prima pagina");
    AttendiCalma(&r);
    QApplication::processEvents();
    if (m->rowCount(v.rootIndex()) <= riga)
        return {};
    VistaRidipinta pittura(v.viewport());
    return DifettiDellaVista(v, pittura, v.currentIndex());
}

// F7 on the query's answer `v`, which shows the current record one field a line, and F7 again,
// back to the answer: what the answer shows wrong then (its row, current before, is current
// again, highlighted whole, alone, in sight). Empty when nothing is, or when `w` shows no
// query's answer.
QString UnRecordERitorno(QWidget& w, QAbstractItemView& v, VistaRidipinta& pittura)
{
    auto* risposta = qobject_cast<query::TIBLQueryForm*>(&w);
    if (!risposta || !risposta->VistaRisposta() || risposta->UnRecordAttivo())
        return {};
    const QModelIndex prima = v.currentIndex();
    QTest::keyClick(&v, Qt::Key_F7);
    if (!PilotaDialoghi::Attendi([risposta] { return risposta->UnRecordAttivo(); }, 3000))
        return QStringLiteral("F7 non mostra il record corrente");
    pittura.Azzera();
    QTest::keyClick(&v, Qt::Key_F7);
    if (!PilotaDialoghi::Attendi([risposta] { return !risposta->UnRecordAttivo(); }, 3000))
        return QStringLiteral("il secondo F7 non torna alla risposta");
    AttendiCalma(&w);
    QString d = DifettiDellaVista(v, pittura, prima);
    const QModelIndex c = v.currentIndex();
    const auto aggiungi = [&d](const QString& altro) {
        d += (d.isEmpty() ? QString() : QStringLiteral("; ")) + altro;
    };
    if (c.isValid() && c.row() != prima.row())
        aggiungi(QStringLiteral("corrente la riga %1, non la %2 mostrata da F7")
                     .arg(c.row() + 1)
                     .arg(prima.row() + 1));
    if (c.isValid() && !v.selectionModel()->isRowSelected(c.row(), c.parent()))
        aggiungi(QStringLiteral("della riga %1 è evidenziata una cella, non la riga intera")
                     .arg(c.row() + 1));
    return d;
}

// A list where several entries can be chosen at once: the highlight shows the choices.
bool DiPiuScelte(const QAbstractItemView& v)
{
    return v.selectionMode() == QAbstractItemView::MultiSelection;
}

// The rules the list `v`, open in its window `w`, breaks, each named with the list and the way.
QStringList RegoleDellaVista(QWidget& w, QAbstractItemView& v)
{
    QStringList fuori;
    const QString nome = NomeWidget(&v) + QStringLiteral(", ");
    QAbstractItemModel* m = v.model();
    const QModelIndex radice = v.rootIndex();
    if (!v.isEnabled() || !(v.focusPolicy() & Qt::TabFocus) || m->rowCount(radice) < 1)
        return fuori;
    VistaRidipinta pittura(v.viewport());
    const bool altreDaLeggere = m->canFetchMore(radice);
    int primaLettura = m->rowCount(radice);
    const auto annota = [&](const TastoDiMoto& t, const QString& d) {
        if (!d.isEmpty())
            fuori << nome + QString::fromUtf8(t.nome) + QStringLiteral(": ") + d;
        return d.isEmpty();
    };
    // One key press and what the view shows after it.
    const auto premi = [&](const TastoDiMoto& t) {
        const QModelIndex prima = v.currentIndex();
        pittura.Azzera();
        QTest::keyClick(&v, t.tasto, t.modificatori);
        QString d = DifettiDellaVista(v, pittura, prima);
        const int ultima = m->rowCount(radice) - 1;
        if (t.ultima && !qobject_cast<QTreeView*>(&v) &&
            (v.currentIndex().row() != ultima || m->canFetchMore(radice)))
            d += QStringLiteral("%1si ferma alla riga %2 di una lista più lunga")
                     .arg(d.isEmpty() ? QString() : QStringLiteral("; "))
                     .arg(v.currentIndex().row() + 1);
        return annota(t, d);
    };
    for (const TastoDiMoto& t : kModi) {
        if (DiPiuScelte(v) != (t.genere == Genere::Lettera))
            continue;
        if (t.genere != Genere::Fuoco && m->rowCount(radice) < 2)
            continue;
        switch (t.genere) {
        case Genere::Fuoco: {
            const QModelIndex prima = v.currentIndex();
            pittura.Azzera();
            v.setFocus(Qt::TabFocusReason);
            if (!PilotaDialoghi::Attendi([&v] { return QApplication::focusWidget() == &v; }, 3000))
                return {nome + QStringLiteral("non prende il fuoco")};
            if (!annota(t, DifettiDellaVista(v, pittura, prima)))
                return fuori;
            break;
        }
        case Genere::Tasto:
            premi(t);
            break;
        case Genere::GiuOltreLaVista: {
            QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
            const int inVista = RigheInVista(v);
            for (int i = 0; i <= inVista && v.currentIndex().row() < m->rowCount(radice) - 1; ++i)
                if (!premi(t))
                    return fuori;
            break;
        }
        case Genere::GiuOltreLaLettura:
            while (altreDaLeggere && v.currentIndex().row() < primaLettura) {
                const int riga = v.currentIndex().row();
                if (!premi(t))
                    return fuori;
                if (v.currentIndex().row() == riga) {
                    annota(t, QStringLiteral("si ferma alla riga %1 di una lista più lunga")
                                  .arg(riga + 1));
                    return fuori;
                }
            }
            break;
        case Genere::ClicSenzaRiga: {
            const auto punto = PuntoSenzaRiga(v);
            if (!punto)
                break;
            const QModelIndex prima = v.currentIndex();
            QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, punto->first);
            QApplication::processEvents();
            const QString d = DifettiDellaVista(v, pittura, prima);
            if (!d.isEmpty())
                fuori << nome + punto->second + QStringLiteral(": ") + d;
            break;
        }
        case Genere::CtrlClic: {
            const QModelIndex prima = v.currentIndex();
            if (!prima.isValid())
                break;
            // On the current cell, or on its row's first column when that cell is not shown.
            const QRect cella = v.visualRect(prima).isEmpty()
                                    ? v.visualRect(m->index(prima.row(), PrimaColonna(v), radice))
                                    : v.visualRect(prima);
            pittura.Azzera();
            QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::ControlModifier, cella.center());
            QApplication::processEvents();
            annota(t, DifettiDellaVista(v, pittura, prima));
            break;
        }
        case Genere::UnRecord:
            annota(t, UnRecordERitorno(w, v, pittura));
            break;
        case Genere::Lettera:
            annota(t, LetteraTraLeScelte(v));
            break;
        case Genere::DallaRicerca:
            if (auto* r = qobject_cast<core::TFinestraRecord*>(&w); r && r->Griglia() == &v)
                annota(t, DallaRicerca(*r, v, t));
            break;
        }
    }
    return fuori;
}

// A window of the list, or one of its pages: `pagina` shows the page as the user does (none:
// the page the window opens on).
struct CasoVista
{
    std::string nome;
    const char* finestra;
    std::function<void(QWidget&)> pagina;
};

void PrintTo(const CasoVista& c, std::ostream* os)
{
    *os << c.nome;
}

// Presses the button `nome` of `w` in sight.
void PremiInVista(QWidget& w, const char* nome)
{
    QPushButton* b = PulsanteCheInizia(w, nome);
    ASSERT_NE(b, nullptr) << nome << " is not there to press";
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    AttendiCalma(&w);
}

std::function<void(QWidget&)> PremendoIl(const char* nome)
{
    return [nome](QWidget& w) { PremiInVista(w, nome); };
}

// Picks the first entry of the combo box `nome` of `w` with the keyboard.
void ScegliLaPrima(QWidget& w, const char* nome)
{
    auto* c = w.findChild<QComboBox*>(QLatin1String(nome));
    ASSERT_NE(c, nullptr) << nome;
    ASSERT_GT(c->count(), 0) << nome << " offers nothing";
    c->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(c->currentIndex(), 0) << nome;
}

std::vector<CasoVista> CasiVista()
{
    std::vector<CasoVista> c;
    for (const FinestraDaProvare& f : FinestreDiOgniStanza())
        c.push_back({f.nome, f.nome, {}});
    // The list pages of a row's detail rows: a therapy plan's rows, a document's lines, a
    // professional's prices.
    c.push_back({"PianiTerapiaLista", "PianiTerapia", PremendoIl("ButtonListaTerapie")});
    c.push_back({"Documenti0Testo", "Documenti0", PremendoIl("ButtonTesto")});
    c.push_back({"ProfessionistiPrezzi", "Professionisti", PremendoIl("ButtonPrestazioni")});
    // The query tool's answer.
    c.push_back({"QueryRisposta", "Query", PremendoIl("ButtonEseguiInterrogazione")});
    // The chart's further value fields, to choose among: its axes picked first.
    c.push_back({"GraficoQueryCampiAggiunti", "GraficoQuery", [](QWidget& w) {
                     ScegliLaPrima(w, "EditDescrizione1");
                     ScegliLaPrima(w, "EditValore");
                     PremiInVista(w, "ButtonCampiValoriAggiuntivi");
                 }});
    return c;
}

// The lists of `w` in sight with a model, not yet in `viste`.
QList<QPointer<QAbstractItemView>> ListeNuove(QWidget& w,
                                              const QList<QPointer<QAbstractItemView>>& viste)
{
    QList<QPointer<QAbstractItemView>> l;
    for (QAbstractItemView* v : w.findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->model() && !qobject_cast<QHeaderView*>(v) && !viste.contains(v))
            l << v;
    return l;
}

class VistaDelleListe : public ::testing::TestWithParam<CasoVista>
{
};

TEST_P(VistaDelleListe, TheCurrentRowIsHighlightedAloneInSightWhicheverWayItBecameCurrent)
{
    const CasoVista& caso = GetParam();
    const FinestraDaProvare* f = FinestraDiNome(caso.finestra);
    ASSERT_NE(f, nullptr) << caso.finestra;
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    RigheInPiu(*ambiente.principale, kRighe);
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool vista = false;
    f->apri(ambiente, [&](QWidget& w) {
        vista = true;
        RendiAttiva(w);
        AttendiCalma(&w);
        if (caso.pagina) {
            caso.pagina(w);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        const QString finestra = QString::fromStdString(caso.nome) + QStringLiteral(": ");
        QStringList fuori;
        QList<QPointer<QAbstractItemView>> viste;
        const auto lavora = [&] {
            for (const QPointer<QAbstractItemView>& v : ListeNuove(w, viste)) {
                viste << v;
                if (v && v->isVisible())
                    for (const QString& d : RegoleDellaVista(w, *v))
                        fuori << finestra + d;
            }
        };
        lavora();
        // The pages of the window's tabs, each chosen as the user does.
        if (!caso.pagina)
            for (QTabBar* t : w.findChildren<QTabBar*>()) {
                const QPointer<QTabBar> schede(t);
                for (int i = 0; schede && schede->isVisible() && i < schede->count(); ++i) {
                    if (i == schede->currentIndex() || !schede->isTabEnabled(i))
                        continue;
                    schede->setCurrentIndex(i);
                    QApplication::processEvents();
                    AttendiCalma(&w);
                    lavora();
                }
            }
        EXPECT_EQ(fuori, QStringList{});
    });
    EXPECT_TRUE(vista);
}

INSTANTIATE_TEST_SUITE_P(Finestre, VistaDelleListe, ::testing::ValuesIn(CasiVista()),
                         [](const auto& i) { return i.param.nome; });

} // namespace
