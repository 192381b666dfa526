/*
 * Tests the grid TQorGrid against an archive built afresh for each test: its stored look, sorting,
 * searches, dialogs and painting. Most tests build a Finestra, whose BeforeOpen handler resets the
 * SQL and loads the look, and then compare the lines the grid appended to that SQL with the
 * expected ones. The look is written when the query closes, so tests about what is remembered
 * close one Finestra and build a second on the same archive. Modal dialogs are worked from
 * callbacks that run while the opening call is still waiting, and messages go to scripted prompts
 * whose record the tests read.
 */
#include "core/datasets/edit_tabella.h"
#include "core/grid/qor_grid.h"
#include "core/ui/edit_data.h"
#include "host/fine_programma.h"
#include "platform/ui/colors.h"
#include "platform/ui/ending.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/fine_richiesta.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"
#include "support/strumento_query_di_prova.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace core;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

// The tests address these columns by number: 0 ID, 1 N, 2 D, 3 I, 4 CALC. CALC is an expression
// without a table field behind it, so it serves as the column that can be neither sorted nor
// searched. The text is a list of lines because the grid adds lines of its own after them, and
// Aggiunte separates the two by counting lines.
const QStringList kSql{QStringLiteral("SELECT T.ID, T.N, T.D, T.I, T.N || '*' AS CALC"),
                       QStringLiteral("FROM T")};

// A list window as the windows of the system build one: its query, its grid, its search mark
// and the BeforeOpen handler that rebuilds the SQL and puts the search line back.
struct Finestra
{
    // The order of the body matters. The default look and the keys of the stored look (project
    // 522, situation 7, the user) are set before the first opening, because the BeforeOpen handler
    // loads the look by them. The window's handlers are added before the grid is bound, and the
    // query is opened last, when everything it triggers is in place.
    Finestra(db::Database& archivio, int utente, QStringList sql = kSql,
             const QString& tabella = QStringLiteral("T"), TAspettoPredefinito predefinito = {})
        : q(archivio), base(std::move(sql))
    {
        g.ImpostaAspettoPredefinito(std::move(predefinito));
        g.CodiceProgetto = 522;
        g.setSituazione(7);
        g.Utente = utente;
        g.NomeTabella = tabella;
        // While a search is running the handler just counts the opening and leaves the statement
        // as it stands. The look shown at such a reopening therefore does not come from here,
        // which is what the test on reopenings during a search relies on.
        q.BeforeOpen.Aggiungi([this](TDataSet&) {
            // Counted before the early return, so openings made by a search count too. Tests
            // compare it with an earlier value to tell how many times a command reopened the
            // query.
            ++aperture;
            if (ricerca)
                return;
            // Resetting the text drops the lines added at the previous opening; without it a
            // second opening would carry two ORDER BY clauses. SQLIniziale receives the statement
            // before the grid adds anything, and the look is loaded last, so that the order stored
            // with it is known when the grid completes the SQL.
            q.SQL = base;
            g.SQLIniziale = q.SQL;
            g.CaricaAspetto();
        });
        // Closings made within a search do not store the look from here. SospendiSalvaAspetto also
        // holds the saving back; the tests of the base look and of the copied look check that it
        // is false again afterwards, since a flag left set would stop this handler from ever
        // storing a look again.
        q.BeforeClose.Aggiungi([this](TDataSet&) {
            if (!ricerca && !g.SospendiSalvaAspetto)
                g.SalvaAspetto();
        });
        g.SetSorgenteDati(&q);
        // Lets columns without an index be sorted. The test on large tables sets it to false and
        // gets a refusal instead.
        g.TabellaPiccola = true;
        // The grid reports the start and the end of a search through these two calls, and the mark
        // they set is what both handlers above test. A search that failed without the closing call
        // would leave the handlers switched off.
        g.OnInizioRicerca = [this] { ricerca = true; };
        g.OnFineRicerca = [this] { ricerca = false; };
        g.resize(600, 300);
        g.show();
        q.Apri();
    }
    // The statement as it was last opened, without the lines the window wrote itself.
    QStringList Aggiunte() const { return q.SQL.mid(base.size()); }
    // The query reads its rows in batches as they are needed, and NumeroRighe counts those read so
    // far, so all of them are fetched before the loop. The values come back in row order, which
    // lets a test check the sorting and the filter with one comparison. A null value becomes an
    // empty string.
    QStringList Colonna(int c)
    {
        q.LeggiTutte();
        QStringList v;
        for (int r = 0; r < q.NumeroRighe(); ++r)
            v << q.ValoreIn(r, c).toString();
        return v;
    }

    // Declared before the grid: members are destroyed in reverse order, so the grid goes first,
    // while the data set it is bound to still exists.
    TDataSetQuery q;
    TQorGrid g;
    QStringList base;
    bool ricerca = false;
    int aperture = 0;
};

// The test framework builds a new fixture for each test, so looks, settings and constraints
// written by one test are not seen by another.
class Griglia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests insert into STOASP1 and TABX before any grid exists and the script below does not
        // create them, so they have to come with the main archive.
        archivio = test::createMainArchive(base.folder() + QStringLiteral("archivio.fdb"));
        db::runScript(*archivio,
                      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(40), D DATE, "
                      "I INTEGER, TS TIMESTAMP);"
                      "CREATE TABLE T2 (A INTEGER NOT NULL, B INTEGER NOT NULL, X VARCHAR(10), "
                      "PRIMARY KEY (A, B));"
                      "CREATE TABLE T3 (X VARCHAR(10));"
                      "INSERT INTO T3 VALUES ('x');"
                      "INSERT INTO T VALUES (1, 'ROSSI', '2024-02-01', 15, '2024-02-29 18:30');"
                      "INSERT INTO T VALUES (2, 'O´NEIL', '2024-02-29', 7, NULL);"
                      "INSERT INTO T VALUES (3, 'Perù', '2024-03-01', 150, NULL);"
                      "INSERT INTO T VALUES (4, 'rossana', '2023-12-31', 3, NULL);"
                      "INSERT INTO T VALUES (5, 'BIANCHI', NULL, NULL, NULL);"
                      "INSERT INTO T2 VALUES (2, 1, 'b');"
                      "INSERT INTO T2 VALUES (1, 2, 'a');");
    }
    QString scalare(const QString& sql) { return test::scalar(*archivio, sql); }

    // Binds `g` to the in-memory table `m`, its look kept in the test archive, and opens it.
    void ApriSuMemoria(TQorGrid& g, TDataSetMemoria& m)
    {
        // A data set held in memory is built without an archive, so the grid is told where to keep
        // its look before it is bound. Situation 8 keeps these rows apart from those a Finestra
        // writes under 7.
        g.DatabaseImpostazioni = archivio.get();
        g.CodiceProgetto = 522;
        g.setSituazione(8);
        g.Utente = 1;
        g.SetSorgenteDati(&m);
        m.Apri();
    }

    // Opens the search on field column `colonna` with F5 and lets `azione` work the dialog.
    void Cerca(Finestra& f, int colonna, const std::function<void(TRQorGridForm&)>& azione)
    {
        // F5 searches the current column, so the column is chosen first. The key call returns when
        // the dialog has closed; azione runs before that, which is why it can check the state of
        // the grid and of the query in the middle of a search.
        f.g.SelezionaColonna(colonna);
        test::GuidaDialogo<TRQorGridForm>([&] { EXPECT_TRUE(f.g.TastoFunzione(Qt::Key_F5)); },
                                          [&](TRQorGridForm& d) {
                                              EXPECT_EQ(f.g.DialogoRicerca(), &d);
                                              azione(d);
                                              // An action that ends with Return or Escape may have
                                              // closed the dialog already. One that leaves it open
                                              // would keep the modal call from returning, so it is
                                              // dismissed here.
                                              if (d.isVisible())
                                                  d.reject();
                                          });
    }
    // The event is delivered directly and handled before sendEvent returns, so the effect can be
    // checked on the next line and the widget needs no focus. No release follows the press.
    static void Tasto(QWidget* w, int tasto, const QString& testo = {})
    {
        QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
        QCoreApplication::sendEvent(w, &e);
    }
    // Types `testo` into `w` one key at a time, as the user does.
    static void Digita(QWidget* w, const QString& testo)
    {
        // The apostrophe is sent with its own key code because the search field turns it into an
        // accent. The other characters travel in the text of the event, and their key code stays
        // unknown.
        for (const QChar c : testo)
            Tasto(w, c == QLatin1Char('\'') ? Qt::Key_Apostrophe : Qt::Key_unknown, QString(c));
    }
    // Qt reports in the second argument the buttons still held after the event. A release
    // therefore names the left button as its cause but lists none as held.
    static void Mouse(QWidget* w, QEvent::Type tipo, QPoint p, bool ctrl)
    {
        QMouseEvent e(tipo, p, w->mapToGlobal(p), Qt::LeftButton,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // A double click on the title of field column `campo`, as the mouse gives it.
    static void DoppioClicTitolo(TQorGrid& g, int campo, bool ctrl = false)
    {
        // The point is the middle of the title, away from the edges, where a header takes the
        // mouse as a resize. A section starting at 100 and 80 wide gives x = 140. The events go to
        // the viewport, since that is the widget of a scrolling view that receives the mouse, and
        // the positions are already relative to it.
        QHeaderView* h = g.horizontalHeader();
        const QPoint p(h->sectionViewportPosition(campo) + h->sectionSize(campo) / 2,
                       h->height() / 2);
        // A double click reaches a widget as press, release and then the double click in place of
        // the second press. A handler that also reacts to the single click sees the same sequence
        // here as from a user.
        Mouse(h->viewport(), QEvent::MouseButtonPress, p, ctrl);
        Mouse(h->viewport(), QEvent::MouseButtonRelease, p, ctrl);
        Mouse(h->viewport(), QEvent::MouseButtonDblClick, p, ctrl);
    }
    static void DoppioClicRiga(TQorGrid& g, int riga, int campo, bool ctrl = false)
    {
        // visualRect answers in the coordinates of the viewport and is of use just for a cell laid
        // out on the screen, so the row asked for has to be among those shown.
        const QPoint p = g.visualRect(g.Modello()->index(riga, campo)).center();
        Mouse(g.viewport(), QEvent::MouseButtonPress, p, ctrl);
        Mouse(g.viewport(), QEvent::MouseButtonRelease, p, ctrl);
        Mouse(g.viewport(), QEvent::MouseButtonDblClick, p, ctrl);
    }

    // The folder is declared first and the archive last: the archive is thus closed before the
    // prompts are taken away and before the folder that holds its file goes.
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> archivio;
};

} // namespace

// TipoTabella tells the kind of source: 0 for a query here, 2 for a set in memory below, and 1 for
// a table in the test of the table source. The lines compared with Aggiunte also prove the order
// of the handlers: had the grid added its ORDER BY before the window rebuilt the SQL, the line
// would have been lost.
TEST_F(Griglia, BindingCallsTheWindowsHandlersFirstAndGivesThemBackWhenRebound)
{
    Finestra f(*archivio, 1);
    EXPECT_EQ(f.aperture, 1);
    EXPECT_EQ(f.g.TipoTabella, 0);
    EXPECT_EQ(f.g.TabellaAspettoGriglia, "STOASP1");
    EXPECT_EQ(f.g.TabellaPosizioneFinestre, "STOPOS1");
    EXPECT_EQ(f.g.TabellaAspettoGriglie, "SETGRID");
    // The window's handler rebuilt the SQL, the grid then added the key order.
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.ID"});

    // Binding the grid elsewhere has to take its own handlers off the query and leave the window's
    // in place. The count of openings reaches 2, so the window's handler still runs, but no ORDER
    // BY is added any more.
    TDataSetMemoria m;
    m.Tabella().addColumn("X", db::MemTable::Type::String, 5);
    f.g.SetSorgenteDati(&m);
    EXPECT_EQ(f.g.TipoTabella, 2);
    f.q.Chiudi();
    f.q.Apri();
    EXPECT_EQ(f.aperture, 2);
    EXPECT_EQ(f.Aggiunte(), QStringList{}); // the grid is no longer in front of the window
}

// Covers a user without a row, a row with the first and third colours at 0 and a row with the
// second at 0, so the grid has to pick the row by user and fill the gaps from the defaults one
// setting at a time.
TEST_F(Griglia, SettingsComeFromTheUsersRowOrTheirDefaults)
{
    {
        Finestra f(*archivio, 1);
        EXPECT_TRUE(f.g.AbilitaTimerRic);
        EXPECT_FALSE(f.g.AbilitaRicF5Sempre);
        EXPECT_EQ(f.g.ColoreCampiIndic, QColor(Qt::yellow));
        EXPECT_EQ(f.g.ColoreCampoOrd, QColor(Qt::red));
        EXPECT_EQ(f.g.ColoreRecordSelezionato(), ui::colorFromWindows(0xFF000001u));
    }
    // After user and project come the colours of the selected record, of the indexed titles and of
    // the sorted title, then the timer flag and the F5 flag. Colours are Windows numbers with red
    // in the low byte, so 255 is red and 65280 green. A colour of 0 gives the default: user 1
    // keeps the default record colour, user 2 the yellow of the indexed titles.
    archivio->executeImmediate("INSERT INTO SETGRID VALUES (1, 522, 0, 255, 0, 0, 1)");
    archivio->executeImmediate("INSERT INTO SETGRID VALUES (2, 522, 65280, 0, 255, 1, 0)");
    Finestra f(*archivio, 1);
    EXPECT_FALSE(f.g.AbilitaTimerRic);
    EXPECT_TRUE(f.g.AbilitaRicF5Sempre);
    EXPECT_EQ(f.g.ColoreCampiIndic, QColor(Qt::red));
    EXPECT_EQ(f.g.ColoreCampoOrd, QColor(Qt::red));
    EXPECT_EQ(f.g.ColoreRecordSelezionato(), ui::colorFromWindows(0xFF000001u));
    Finestra altro(*archivio, 2);
    EXPECT_TRUE(altro.g.AbilitaTimerRic);
    EXPECT_FALSE(altro.g.AbilitaRicF5Sempre);
    EXPECT_EQ(altro.g.ColoreRecordSelezionato(), QColor(0, 255, 0));
    EXPECT_EQ(altro.g.ColoreCampiIndic, QColor(Qt::yellow));
    EXPECT_EQ(altro.g.ColoreCampoOrd, QColor(Qt::red));
}

// The first window changes place, width, visibility, caption, colour and order, and is then
// closed; the second one, which touches nothing, has to show the same.
TEST_F(Griglia, ALookSavedByOneUserComesBackAndAnUnchangedOneIsNotRewritten)
{
    {
        Finestra f(*archivio, 1);
        QHeaderView* h = f.g.horizontalHeader();
        // moveSection works with places on the screen, whereas setColumnWidth and setColumnHidden
        // take the number of the field. N is field 1 and goes to place 0, so the columns then read
        // N, ID, D, I, CALC.
        h->moveSection(h->visualIndex(1), 0); // N first
        f.g.setColumnWidth(1, 155);
        f.g.setColumnHidden(3, true);
        f.g.Modello()->ImpostaTitolo(2, "Data");
        f.g.Modello()->ImpostaColoreColonna(2, QColor(0, 0, 255));
        f.g.TitoloDoppioClic(1, false); // sorts by N, saving the look first
        f.q.Chiudi();
    }
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOASP1 WHERE CODICEUTENTE=1 AND CODICESITUAZIONE=7"),
              "5");
    EXPECT_EQ(scalare("SELECT NOMECAMPO || ';' || ORIGINE || ';' || ORDINAMENTO FROM STOASP1 "
                      "WHERE CODICEUTENTE=1 AND POSIZIONE=0"),
              "N;T.N;1");
    // A mark the grid would not write: it survives as long as nothing is rewritten.
    archivio->executeImmediate("UPDATE STOASP1 SET NOMECOLONNA='Cognome' WHERE NOMECAMPO='N'");

    Finestra f(*archivio, 1);
    QHeaderView* h = f.g.horizontalHeader();
    EXPECT_EQ(h->logicalIndex(0), 1);
    EXPECT_EQ(f.g.columnWidth(1), 155);
    EXPECT_TRUE(f.g.isColumnHidden(3));
    EXPECT_EQ(f.g.Modello()->headerData(1, Qt::Horizontal).toString(), "Cognome");
    EXPECT_EQ(f.g.Modello()->headerData(2, Qt::Horizontal).toString(), "Data");
    EXPECT_EQ(f.g.Modello()->ColoreColonna(2), QColor(0, 0, 255));
    EXPECT_EQ(f.g.Modello()->ColoreTitolo(1), QColor(Qt::red));
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.N"});
    // Nothing has changed since the look was loaded, so this call should leave the stored rows
    // alone.
    f.g.SalvaAspetto();
    EXPECT_EQ(scalare("SELECT NOMECOLONNA FROM STOASP1 WHERE NOMECAMPO='N'"), "Cognome");
    // The rows are rewritten with the captions held by the model. Cognome was loaded from the
    // archive into the model, so it survives the rewriting as well.
    f.g.setColumnWidth(0, 41); // one width changed: every row is written again
    f.g.SalvaAspetto();
    EXPECT_EQ(scalare("SELECT NOMECOLONNA FROM STOASP1 WHERE NOMECAMPO='N'"), "Cognome");
    EXPECT_EQ(scalare("SELECT LARGHEZZA FROM STOASP1 WHERE NOMECAMPO='ID'"), "41");

    // Another user's grid keeps its own look.
    Finestra altro(*archivio, 2);
    // Field 0 is still in first place for user 2, although the rows of user 1 have the same
    // project and situation.
    EXPECT_EQ(altro.g.horizontalHeader()->logicalIndex(0), 0);
}

// Until the user stores a look the grid shows the window's own: captions, order, formats and
// widths of the named fields, everything else hidden. The user's look, once stored, wins.
TEST_F(Griglia, TheDefaultLookShowsReadableColumnsUntilTheUsersLookWins)
{
    // IMPORTO is computed so that its text needs a dot for the thousands: row 1 gives 15 * 100.5 =
    // 1507.50 and row 3 gives 150 * 100.5 = 15075.00. ID and D are in the statement but not in the
    // default look, so they are the fields that must stay hidden.
    const QStringList sql{
        QStringLiteral("SELECT T.ID, T.N, CAST(T.I * 100.5 AS NUMERIC(15,2)) AS IMPORTO, T.TS,"),
        QStringLiteral("  T.D"), QStringLiteral("FROM T")};
    // The order of the entries is the order on the screen, which differs from that of the
    // statement. TS asks for a width of 1, far less than its caption takes, so for that column it
    // is the caption that has to decide the width.
    const TAspettoPredefinito aspetto{
        {QStringLiteral("N"), QStringLiteral("Cognome e nome"), 12},
        {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), 10, TFormatoColonna::Importo},
        {QStringLiteral("TS"), QStringLiteral("Registrato il"), 1, TFormatoColonna::Data},
    };
    // Seven more rows bring the table to twelve, which gives the row header numbers of two digits
    // to make room for.
    for (int id = 6; id <= 12; ++id)
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO T (ID, N) VALUES (%1, 'X%1')").arg(id));
    // Reads what the grid displays, not the raw value, so formats are part of the comparison. The
    // field is looked up by name because its number in the statement says nothing of its place on
    // the screen.
    const auto testo = [](Finestra& f, int riga, const char* campo) {
        return f.g.model()->index(riga, f.q.IndiceCampo(QLatin1String(campo))).data().toString();
    };
    {
        Finestra f(*archivio, 1, sql, QStringLiteral("T"), aspetto);
        QAbstractItemModel* m = f.g.model();
        struct Colonna
        {
            const char* campo;
            const char* titolo; // empty: hidden
            // Place from the left on the screen; -1 stands for a field that must be hidden, for
            // which the loop makes no further check.
            int posizione;
            Qt::Alignment allineamento;
        };
        const Colonna colonne[] = {
            {"N", "Cognome e nome", 0, Qt::AlignLeft},
            {"IMPORTO", "Importo", 1, Qt::AlignRight},
            {"TS", "Registrato il", 2, Qt::AlignLeft},
            {"ID", "", -1, {}},
            {"D", "", -1, {}},
        };
        for (const Colonna& c : colonne) {
            SCOPED_TRACE(c.campo);
            const int campo = f.q.IndiceCampo(QLatin1String(c.campo));
            if (c.posizione < 0) {
                EXPECT_TRUE(f.g.isColumnHidden(campo));
                continue;
            }
            EXPECT_FALSE(f.g.isColumnHidden(campo));
            EXPECT_EQ(f.g.horizontalHeader()->visualIndex(campo), c.posizione);
            const QString titolo = m->headerData(campo, Qt::Horizontal).toString();
            EXPECT_EQ(titolo, QString::fromUtf8(c.titolo));
            // The caption is never cut, however narrow the values.
            EXPECT_GT(f.g.columnWidth(campo),
                      f.g.horizontalHeader()->fontMetrics().horizontalAdvance(titolo));
            // The alignment may also carry a vertical part, so the mask keeps the horizontal one
            // for the comparison. The title is then compared with the whole value, which ties it
            // to the alignment of the cells below it.
            const int valori = m->index(0, campo).data(Qt::TextAlignmentRole).toInt();
            EXPECT_EQ(valori & Qt::AlignHorizontal_Mask, static_cast<int>(c.allineamento));
            EXPECT_EQ(m->headerData(campo, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), valori);
        }
        // Money with thousands dots and two decimals, a date and time shown as its day.
        EXPECT_EQ(testo(f, 0, "IMPORTO"), "1.507,50");
        EXPECT_EQ(testo(f, 2, "IMPORTO"), "15.075,00");
        EXPECT_EQ(testo(f, 0, "TS"), "29/02/2024");
        // The row numbers fit their header: "12" is not cut to "1".
        f.q.LeggiTutte();
        // The width of the row header is measured after the pending events have run, so that a
        // layout put off until then has been done for the rows just read.
        QApplication::processEvents();
        EXPECT_GT(f.g.verticalHeader()->width(),
                  f.g.verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("12")));
        f.q.Chiudi(); // the first closing stores the look as it is shown
    }
    EXPECT_EQ(scalare("SELECT VISIBILE || NOMECOLONNA FROM STOASP1 WHERE NOMECAMPO='IMPORTO'"),
              "1Importo");
    // The user's own look: the identifier shown first, the name captioned and sized his way.
    archivio->executeImmediate("UPDATE STOASP1 SET POSIZIONE=99 WHERE NOMECAMPO='N'");
    // N held place 0 and has just been moved to 99, so ID can take place 0 without two rows
    // sharing it. N gets its final place, 3, in the next statement.
    archivio->executeImmediate("UPDATE STOASP1 SET VISIBILE=1, POSIZIONE=0 WHERE NOMECAMPO='ID'");
    archivio->executeImmediate(
        "UPDATE STOASP1 SET NOMECOLONNA='Paziente', LARGHEZZA=211, POSIZIONE=3 "
        "WHERE NOMECAMPO='N'");
    Finestra f(*archivio, 1, sql, QStringLiteral("T"), aspetto);
    const int id = f.q.IndiceCampo(QStringLiteral("ID"));
    const int n = f.q.IndiceCampo(QStringLiteral("N"));
    EXPECT_FALSE(f.g.isColumnHidden(id));
    EXPECT_EQ(f.g.horizontalHeader()->visualIndex(id), 0);
    EXPECT_EQ(f.g.Modello()->headerData(n, Qt::Horizontal).toString(), "Paziente");
    EXPECT_EQ(f.g.columnWidth(n), 211);
    // The user's rows changed captions, places, widths and visibility. The money format of the
    // default look still applies beside them.
    EXPECT_EQ(testo(f, 0, "IMPORTO"), "1.507,50");
}

// A stored row may name a field that is no longer in the statement. Its width, colour and hidden
// state must not slide onto the column that now stands in its place.
TEST_F(Griglia, ALookRowOfAFieldTheQueryNoLongerHasIsSkipped)
{
    // After project, situation and user come field, width, place, caption, sort, visible, colour
    // and origin. The vanished field would show if it leaked: width 33, hidden, caption x and
    // colour 255, all at place 0, where ID now stands.
    archivio->executeImmediate("INSERT INTO STOASP1 VALUES "
                               "(522, 7, 1, 'SPARITO', 33, 0, 'x', NULL, 0, 255, 'T.SPARITO')");
    archivio->executeImmediate(
        "INSERT INTO STOASP1 VALUES (522, 7, 1, 'I', 90, 1, 'Importo', NULL, 1, 0, 'T.I')");
    Finestra f(*archivio, 1);
    EXPECT_TRUE(f.q.Aperto());
    EXPECT_EQ(f.g.horizontalHeader()->logicalIndex(1), 3);
    EXPECT_EQ(f.g.columnWidth(3), 90);
    // Nothing of the vanished field reaches the column now first.
    EXPECT_FALSE(f.g.isColumnHidden(0));
    EXPECT_NE(f.g.columnWidth(0), 33);
    EXPECT_EQ(f.g.Modello()->headerData(0, Qt::Horizontal).toString(), "ID");
    EXPECT_FALSE(f.g.Modello()->ColoreColonna(0).isValid());
}

// Guards against placing columns in the order in which the archive returns the rows. Moving one
// header section shifts the others, so the places have to be applied from the lowest upwards.
TEST_F(Griglia, ALookStoredOutOfOrderGivesItsColumnOrder)
{
    // Rows written in another order than their positions.
    for (const char* campo : {"CALC", "D", "I", "N", "ID"}) {
        const int p = QStringList({"CALC", "I", "D", "N", "ID"}).indexOf(campo);
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO STOASP1 VALUES (522, 7, 1, '%1', 60, %2, '', NULL, 1, "
                           "0, '')")
                .arg(campo)
                .arg(p));
    }
    Finestra f(*archivio, 1);
    QStringList ordine;
    for (int v = 0; v < 5; ++v)
        ordine << f.q.NomeCampo(f.g.CampoInPosizione(v));
    EXPECT_EQ(ordine, QStringList({"CALC", "I", "D", "N", "ID"}));
}

// During a search the window's handler returns early and does not load the look, so the grid
// itself has to put it back each time the query opens again.
TEST_F(Griglia, EveryReopeningOfASearchShowsTheStoredLookAndALookSavedMeanwhile)
{
    Finestra f(*archivio, 1);
    // Without the timer a typed character reopens the query at once, which the count below depends
    // on: exactly one opening for each letter.
    f.g.AbilitaTimerRic = false;
    QHeaderView* h = f.g.horizontalHeader();
    h->moveSection(h->visualIndex(1), 0); // N first
    f.g.setColumnWidth(1, 155);
    f.g.setColumnHidden(3, true);
    Cerca(f, 1, [&](TRQorGridForm& d) {
        for (const char* testo : {"r", "o"}) {
            const int prima = f.aperture;
            Digita(d.EditStringa, testo);
            EXPECT_EQ(f.aperture, prima + 1) << testo;
            EXPECT_EQ(h->logicalIndex(0), 1) << testo;
            EXPECT_EQ(f.g.columnWidth(1), 155) << testo;
            EXPECT_TRUE(f.g.isColumnHidden(3)) << testo;
        }
        // The generic search saves the look first: later reopenings show what it saved.
        f.g.setColumnWidth(1, 177);
        // The field holds "ro" when the generic search runs. Unchecking the box returns to the
        // search on the single field N, without closing the dialog.
        d.EditGenerica->setChecked(true);
        d.ButtonEsegui->click();
        d.EditGenerica->setChecked(false);
        // The text is now "ros" and the condition names N alone again. The width shown has to be
        // the 177 saved by the generic search and not the 155 set before the dialog opened.
        Digita(d.EditStringa, "s");
        EXPECT_EQ(f.Aggiunte().value(0), "WHERE(UPPER(T.N) >= :QORRIC1)");
        EXPECT_EQ(f.g.columnWidth(1), 177);
        EXPECT_EQ(h->logicalIndex(0), 1);
    });
    EXPECT_EQ(scalare("SELECT LARGHEZZA FROM STOASP1 WHERE CODICEUTENTE=1 AND NOMECAMPO='N'"),
              "177");
}

namespace {

// One case of the sorting test: the statement and its table, the titles double-clicked in turn,
// and what must come out both in the SQL and in the stored look.
struct CasoOrdine
{
    // Becomes the last part of the name of the test, so it has to be unique within the suite and
    // made of letters, digits or underscores.
    const char* nome;
    std::vector<std::pair<int, bool>> clic; // field column, Ctrl
    // Left empty, the case uses kSql.
    QStringList sql;                        // the statement's own lines
    const char* tabella;
    QStringList atteso;      // lines the grid adds
    const char* memorizzato; // NOMECAMPO:ORDINAMENTO of the sorted look rows
};

// The test framework finds this function by the type of its argument and prints the name of the
// case in a failure, instead of a dump of the bytes of the struct.
void PrintTo(const CasoOrdine& c, std::ostream* os)
{
    *os << c.nome;
}

// Griglia is a plain fixture, so the parameter comes from WithParamInterface as a second base. The
// same pattern serves the other suites with parameters below.
class Ordine : public Griglia, public ::testing::WithParamInterface<CasoOrdine>
{
};

} // namespace

// The clicks are made in a first window whose closing stores the look. The second window receives
// no click, so the order it opens with can come from the stored rows alone.
TEST_P(Ordine, DoubleClicksOnTitlesGiveTheOrderOfEveryOpening)
{
    const CasoOrdine& c = GetParam();
    {
        Finestra f(*archivio, 1, c.sql.isEmpty() ? kSql : c.sql, QString::fromUtf8(c.tabella));
        for (auto [colonna, ctrl] : c.clic)
            f.g.TitoloDoppioClic(colonna, ctrl);
        f.q.Chiudi();
    }
    Finestra f(*archivio, 1, c.sql.isEmpty() ? kSql : c.sql, QString::fromUtf8(c.tabella));
    EXPECT_EQ(f.Aggiunte(), c.atteso);
    // A descending key is negative, so sorting by the absolute value keeps the rank: 10 before
    // -20. Cases without a stored sort expect an empty text.
    EXPECT_EQ(scalare("SELECT LIST(TRIM(NOMECAMPO) || ':' || ORDINAMENTO, ',') FROM "
                      "(SELECT * FROM STOASP1 WHERE ORDINAMENTO IS NOT NULL "
                      "ORDER BY ABS(ORDINAMENTO))"),
              QString::fromUtf8(c.memorizzato));
    // Reading to the end makes the archive run the completed statement, so an ORDER BY that it
    // would refuse cannot pass as a mere match of text.
    f.q.LeggiTutte();
    EXPECT_TRUE(f.q.NumeroRighe() > 0);
}

// With the alias X the name T.N does not fit the statement, so no ORDER BY is added although the
// click is stored. CALC behaves alike: clicked alone it is stored as CALC:1 and the list has no
// order at all, not even that of the key; clicked as first of two keys it is stored with 10 and
// skipped, leaving T.N. A plain click on D followed by Ctrl on N turns the single sort into the
// first key, hence D:10 and N:20.
INSTANTIATE_TEST_SUITE_P(
    Griglia, Ordine,
    ::testing::Values(
        CasoOrdine{"PrimaryKeyByDefault", {}, {}, "T", {"ORDER BY T.ID"}, ""},
        CasoOrdine{"CompositePrimaryKey",
                   {},
                   {"SELECT T2.A, T2.B, T2.X", "FROM T2"},
                   "T2",
                   {"ORDER BY T2.A,T2.B"},
                   ""},
        CasoOrdine{"NoTableNoOrder", {}, {}, "", {}, ""},
        CasoOrdine{"TableWithoutPrimaryKey", {}, {"SELECT T3.X", "FROM T3"}, "T3", {}, ""},
        CasoOrdine{"AnAliasedTableTakesNoOrderByItsName",
                   {{1, false}},
                   {"SELECT X.ID, X.N", "FROM T X"},
                   "T",
                   {},
                   "N:1"},
        CasoOrdine{"AStatementOrderingItselfKeepsItsOrder",
                   {},
                   {"SELECT T.ID, T.N", "FROM T", "ORDER BY T.N DESC"},
                   "T",
                   {},
                   ""},
        CasoOrdine{"OneClickAscending", {{1, false}}, {}, "T", {"ORDER BY T.N"}, "N:1"},
        CasoOrdine{"SecondClickDescending",
                   {{1, false}, {1, false}},
                   {},
                   "T",
                   {"ORDER BY T.N DESC"},
                   "N:2"},
        CasoOrdine{"ThirdClickAscendingAgain",
                   {{1, false}, {1, false}, {1, false}},
                   {},
                   "T",
                   {"ORDER BY T.N"},
                   "N:1"},
        CasoOrdine{"AnotherTitleStartsAscending",
                   {{1, false}, {1, false}, {3, false}},
                   {},
                   "T",
                   {"ORDER BY T.I"},
                   "I:1"},
        CasoOrdine{"CtrlGivesSeveralKeys",
                   {{1, true}, {3, true}, {3, true}},
                   {},
                   "T",
                   {"ORDER BY T.N", ",T.I DESC"},
                   "N:10,I:-20"},
        CasoOrdine{"CtrlFromASingleSortKeepsItAsFirstKey",
                   {{2, false}, {1, true}},
                   {},
                   "T",
                   {"ORDER BY T.D", ",T.N"},
                   "D:10,N:20"},
        CasoOrdine{"AComputedColumnHasNoOrder", {{4, false}}, {}, "T", {}, "CALC:1"},
        CasoOrdine{"AComputedKeyIsSkipped",
                   {{4, true}, {1, true}},
                   {},
                   "T",
                   {"ORDER BY T.N"},
                   "CALC:10,N:20"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Titles: indexed columns in the user's colour, the sort keys in theirs (first, second,
// every further one), as clicked and again at the next opening.
TEST_F(Griglia, TitleColoursShowIndexedColumnsAndTheSortKeys)
{
    // Colours of the second key and of the third one; the first key has the colour of the single
    // sort, red by default.
    const QColor seconda(243, 180, 180), seguenti(255, 164, 119);
    // Title colours of the five fields by field number. An invalid colour, written {} in the
    // comparisons, means a title without a mark.
    auto colori = [](Finestra& f) {
        QVector<QColor> v;
        for (int c = 0; c < 5; ++c)
            v << f.g.Modello()->ColoreTitolo(c);
        return v;
    };
    {
        Finestra f(*archivio, 1);
        // The value is in lower case with a blank inside it, and the title of ID is still expected
        // in the indexed colour.
        f.g.CampiIndicizzati = QStringLiteral("i d");
        DoppioClicTitolo(f.g, 1, true);
        DoppioClicTitolo(f.g, 2, true);
        DoppioClicTitolo(f.g, 3, true);
        EXPECT_EQ(f.Aggiunte(), QStringList({"ORDER BY T.N", ",T.D", ",T.I"}));
        EXPECT_EQ(colori(f), QVector<QColor>({Qt::yellow, Qt::red, seconda, seguenti, {}}));
        f.q.Chiudi();
    }
    Finestra f(*archivio, 1);
    f.g.CampiIndicizzati = QStringLiteral("ID");
    // The list of indexed fields was set after the window had opened, so the query is opened again
    // before the titles are read. The three sort keys come back from the look stored by the first
    // window.
    f.q.Chiudi();
    f.q.Apri();
    EXPECT_EQ(colori(f), QVector<QColor>({Qt::yellow, Qt::red, seconda, seguenti, {}}));
    DoppioClicTitolo(f.g, 2); // back to a single sort
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.D"});
    EXPECT_EQ(colori(f), QVector<QColor>({Qt::yellow, {}, Qt::red, {}, {}}));
}

// A double click on a row settles the sort mode as one on a title does, and is the window's.
TEST_F(Griglia, ADoubleClickOnARowSettlesTheSortModeAndRunsTheWindowsAction)
{
    Finestra f(*archivio, 1);
    int azioni = 0;
    QObject::connect(&f.g, &QAbstractItemView::doubleClicked, [&] { ++azioni; });
    f.g.TitoloDoppioClic(1, true);
    f.g.TitoloDoppioClic(3, true);
    f.g.TitoloDoppioClic(3, true);
    const int aperture = f.aperture;
    DoppioClicRiga(f.g, 1, 2);
    EXPECT_EQ(azioni, 1);
    // Mode 1 is a single sort and mode 2 a sort by keys. The plain double click keeps the first
    // key, N ascending, as the single sort and drops the rest; it changes the mode without
    // reopening the query, as the unchanged count of openings shows.
    EXPECT_EQ(f.g.ModoOrdinamento, 1);
    EXPECT_EQ(f.g.CampoOrdinamento, "N");
    EXPECT_EQ(f.g.VersoOrdinamento, 1);
    EXPECT_EQ(f.g.NumeroChiavi(), 0);
    EXPECT_EQ(f.aperture, aperture); // the rows stay as they are
    DoppioClicRiga(f.g, 1, 2, true);
    EXPECT_EQ(azioni, 2);
    EXPECT_EQ(f.g.ModoOrdinamento, 2);
    // With Ctrl the single sort on N becomes the first of the keys again. The assertion stops the
    // test here if the list is empty, as the next line reads its first element.
    ASSERT_EQ(f.g.NumeroChiavi(), 1);
    EXPECT_EQ(f.g.ChiaviOrdinamento[0].Nome, "N");
}

// A statement of the grid's own commands that fails shows the archive's message; the window's
// search mark is not left set and the grid goes on working. The look, which the commands keep
// first, is never worth a box: refused, it is not kept, the log says so and the command goes on.
TEST_F(Griglia, AFailedCommandShowsTheArchivesMessageAndTheGridGoesOn)
{
    Finestra f(*archivio, 1);
    archivio->executeImmediate(
        "ALTER TABLE STOASP1 ADD CONSTRAINT CK_PROVA CHECK (LARGHEZZA <> 77)");
    // The width 77 is the value the new constraint forbids, so the next attempt to store the look
    // fails at this column.
    f.g.setColumnWidth(1, 77);
    DoppioClicTitolo(f.g, 1); // the look cannot be kept before sorting
    EXPECT_EQ(prompts->texts(), QStringList{});
    EXPECT_TRUE(f.q.Aperto());
    // The list opens again in the order of its key: the sort on N went with the look that could
    // not be kept.
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.ID"});
    QFile log(base.folder() + QStringLiteral("user/Errori.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Aspetto della griglia (progetto 522, situazione 7) non "
                                       "conservato"));
    archivio->executeImmediate("ALTER TABLE STOASP1 DROP CONSTRAINT CK_PROVA");

    // The list's statement refused as the sort opens it again.
    const QStringList base = f.base;
    // The window's handler copies f.base into the query at the next opening, so the failing
    // statement arrives the way a real one would. The cast fails on names such as ROSSI. From the
    // line above on, base is the saved statement and hides the fixture's folder of the same name.
    f.base = {QStringLiteral("SELECT T.ID, T.N, T.D, T.I, CAST(T.N AS INTEGER) AS CALC"),
              QStringLiteral("FROM T")};
    DoppioClicTitolo(f.g, 3);
    EXPECT_EQ(prompts->texts(Kind::Error).size(), 1);
    EXPECT_TRUE(f.g.TastoFunzione(Qt::Key_F6)); // raises the search start, then fails
    EXPECT_EQ(prompts->texts(Kind::Error).size(), 2);
    // The end of the search has to be reported even when the opening failed. With the mark left
    // set the handler would no longer copy f.base into the query, and the corrected statement set
    // below would never be used.
    EXPECT_FALSE(f.ricerca);
    f.base = base;
    f.q.Apri(); // the window's refresh opens the list left closed
    DoppioClicTitolo(f.g, 2);
    // The count is still 2, so the sort on D raised no message of its own.
    EXPECT_EQ(prompts->texts(Kind::Error).size(), 2);
    EXPECT_TRUE(f.q.Aperto());
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.D"});
}

// A row the archive refuses while the user scrolls (its value cannot be computed): the refusal
// is shown in Italian, the engine's own words are kept for support, the rows read before it
// stay, and the list opened again reads every row.
TEST_F(Griglia, ARowRefusedWhileScrollingIsShownAndTheListReadsOnWhenOpenedAgain)
{
    archivio->executeImmediate("EXECUTE BLOCK AS DECLARE I INTEGER = 6; BEGIN WHILE (I <= 300) "
                               "DO BEGIN INSERT INTO T (ID, N) VALUES (:I, 'n'); I = I + 1; "
                               "END END");
    // The table now has 300 rows with IDs from 1 to 300, and R divides by ID - 200, so the row
    // with ID 200 fails. The statement orders itself by ID, which makes that row the 200th read
    // and leaves 199 good ones before it.
    Finestra f(*archivio, 1,
               {QStringLiteral("SELECT T.ID, 1 / (T.ID - 200) AS R"),
                QStringLiteral("FROM T ORDER BY T.ID")});
    // Row 200 (its R divides by zero) is past the first screen.
    ASSERT_LT(f.q.NumeroRighe(), 199);
    // Scrolling to the end makes the view ask for the next batch, and handling the events lets it
    // do so. The limit of 20 rounds ends the test even if the error never shows.
    for (int giro = 0; giro < 20 && prompts->texts(Kind::Error).isEmpty(); ++giro) {
        f.g.scrollToBottom();
        QCoreApplication::processEvents();
    }
    f.g.scrollToBottom(); // the user scrolls on: the refused list asks nothing more
    QCoreApplication::processEvents();
    QFile log(base.folder() + QStringLiteral("user/Errori.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One message in spite of the extra scroll above: having failed once, the list must not ask
    // the archive for the same row again.
    ASSERT_EQ(prompts->texts(Kind::Error).size(), 1);
    EXPECT_FALSE(prompts->texts(Kind::Error)[0].contains("divide", Qt::CaseInsensitive));
    const QByteArray dettagli = log.readAll();
    EXPECT_TRUE(dettagli.contains("divide by zero")) << dettagli.toStdString();
    EXPECT_FALSE(dettagli.contains("synchronization")) << dettagli.toStdString();
    // The IDs 1 to 199 were read before the failing row and stay. canFetchMore has to be false as
    // well, because the view would otherwise ask for more at each scroll.
    EXPECT_EQ(f.q.NumeroRighe(), 199);
    EXPECT_EQ(f.g.Modello()->rowCount(), 199); // the grid shows every row read
    EXPECT_FALSE(f.g.Modello()->canFetchMore());

    f.q.Chiudi();
    // No ID reaches 1000, so this divisor is never zero and all 300 rows can be read. The
    // statement is changed while the query is closed, and the handler picks it up at the opening.
    f.base = {QStringLiteral("SELECT T.ID, 1 / (T.ID - 1000) AS R"), QStringLiteral("FROM T")};
    f.q.Apri();
    EXPECT_EQ(f.Colonna(0).size(), 300);
    EXPECT_EQ(prompts->texts(Kind::Error).size(), 1);
}

// Field names reach the look cut to the column's declared width and upper-cased in the
// letters a to z only; stored that way, an unchanged look is not written again.
TEST_F(Griglia, FieldNamesAreStoredCutAndUpperCasedAsTheyAreCompared)
{
    // The names hold an accented letter, and the second one has 33 characters. It is stored cut to
    // 31, as DESCRIZIONE_DEL_PAZIENTE_IN_CIT, while the à of the first stays in lower case because
    // the conversion covers a to z alone.
    TDataSetMemoria m;
    m.Tabella().addColumn(QStringLiteral("città"), db::MemTable::Type::String, 20);
    m.Tabella().addColumn(QStringLiteral("descrizione_del_paziente_in_città"),
                          db::MemTable::Type::String, 20);
    TQorGrid g;
    ApriSuMemoria(g, m);
    g.SalvaAspetto();
    EXPECT_EQ(scalare("SELECT LIST(TRIM(NOMECAMPO), ',') FROM (SELECT NOMECAMPO FROM STOASP1 "
                      "WHERE CODICESITUAZIONE=8 ORDER BY POSIZIONE)"),
              QStringLiteral("CITTà,DESCRIZIONE_DEL_PAZIENTE_IN_CIT"));
    archivio->executeImmediate("UPDATE STOASP1 SET NOMECOLONNA='segno' WHERE CODICESITUAZIONE=8");
    // The look was not loaded again, so the model still holds its own captions and a rewrite would
    // replace "segno". Both rows keep it just when the names are compared in the same cut and
    // upper-cased form in which they were stored.
    g.SalvaAspetto();
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOASP1 WHERE NOMECOLONNA='segno'"), "2");
    // The field stored cut finds its column again: first, and as wide as stored.
    for (const char* sql : {"UPDATE STOASP1 SET POSIZIONE=5 WHERE POSIZIONE=0",
                            "UPDATE STOASP1 SET POSIZIONE=0, LARGHEZZA=123 WHERE POSIZIONE=1",
                            "UPDATE STOASP1 SET POSIZIONE=1 WHERE POSIZIONE=5"})
        archivio->executeImmediate(sql);
    // The three updates swapped places 0 and 1 by way of 5, so that no two rows shared a place.
    // Loading has to match the cut name to the column with the longer one, which is field 1.
    g.CaricaAspetto();
    EXPECT_EQ(g.horizontalHeader()->logicalIndex(0), 1);
    EXPECT_EQ(g.columnWidth(1), 123);
}

TEST_F(Griglia, ASortOnAnUnindexedColumnOfALargeTableIsRefused)
{
    Finestra f(*archivio, 1);
    f.g.TabellaPiccola = false;
    f.g.CampiIndicizzati = QStringLiteral("ID; N");
    f.g.TitoloDoppioClic(3, false);
    EXPECT_EQ(prompts->texts(Kind::Information).value(0),
              "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di "
              "una tabella di grandi dimensioni");
    f.g.TitoloDoppioClic(1, false);
    EXPECT_EQ(prompts->shown.size(), 1);
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.N"});
}

namespace {

// One case of the search test: what the user picks and types, and then the SQL lines, the bound
// values and the rows that must come out.
struct CasoRicerca
{
    const char* nome;
    int colonna;
    const char* testo; // for a date column: "from|to"
    // Entry of the kind list: on a text column 0 searches from the value on, 1 searches the text
    // anywhere and 2 at the start. A numeric column offers the first two.
    int tipo;
    // Entry of the order list: 0 leaves the order the user had, 1 orders by the searched column
    // ascending and 2 descending.
    int ordine;
    QStringList righe;          // lines added to the statement
    QVariantList valori;        // QORRIC1, QORRIC2
    QStringList identificativi; // IDs of the rows found
    // With -1 no title is clicked before the search.
    int ordinataSu = -1;        // field column the user sorted on before searching
};

void PrintTo(const CasoRicerca& c, std::ostream* os)
{
    *os << c.nome;
}

class Ricerca : public Griglia, public ::testing::WithParamInterface<CasoRicerca>
{
};

} // namespace

// Runs one search through the dialog and checks its four traces: the lines added to the statement,
// the bound parameters, the rows found in their order, and that no message was shown.
TEST_P(Ricerca, TheSearchBindsTheTypedValueAndReopensTheQuery)
{
    const CasoRicerca& c = GetParam();
    Finestra f(*archivio, 1);
    f.g.AbilitaTimerRic = false;
    if (c.ordinataSu >= 0)
        f.g.TitoloDoppioClic(c.ordinataSu, false);
    Cerca(f, c.colonna, [&](TRQorGridForm& d) {
        const QString testo = QString::fromUtf8(c.testo);
        // Kind and order are set before the text, because with the timer off each character typed
        // runs the search with the choices in force at that moment.
        d.EditTipoRicerca->setItemIndex(c.tipo);
        d.EditOrdinamento->setItemIndex(c.ordine);
        // A date column shows two date fields in place of the text field. The text of the case is
        // then split at the bar, so "01/02/2024|29/02/2024" fills both ends of the range.
        if (d.EditData1->isVisible()) {
            d.EditData1->setText(testo.section('|', 0, 0));
            d.EditData2->setText(testo.section('|', 1, 1));
            Tasto(d.EditData1, Qt::Key_Return);
        } else {
            Digita(d.EditStringa, testo);
            // The apostrophe is shown as the accent U+00B4, the character that a name such as
            // O´NEIL carries in the table.
            EXPECT_EQ(d.EditStringa->text(), QString(testo).replace('\'', QChar(0x00B4)));
            Tasto(d.EditStringa, Qt::Key_Return);
        }
    });
    EXPECT_EQ(f.Aggiunte(), c.righe);
    QVariantList valori;
    // A parameter the statement does not have is left out, so a search with one value compares a
    // list of one and a search that never ran an empty list.
    for (const char* k : {"QORRIC1", "QORRIC2"})
        if (f.q.Parametri().contains(k))
            valori << f.q.Parametri().value(k);
    EXPECT_EQ(valori, c.valori);
    EXPECT_EQ(f.Colonna(0), c.identificativi);
    EXPECT_TRUE(prompts->shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Griglia, Ricerca,
    ::testing::Values(
        CasoRicerca{"ContainsWithoutCase",
                    1,
                    "ros",
                    1,
                    1,
                    {"WHERE(UPPER(T.N) LIKE :QORRIC1)", "ORDER BY UPPER(T.N)"},
                    {"%ROS%"},
                    {"4", "1"}},
        CasoRicerca{"FromATextOn",
                    1,
                    "p",
                    0,
                    1,
                    {"WHERE(UPPER(T.N) >= :QORRIC1)", "ORDER BY UPPER(T.N)"},
                    {"P"},
                    {"3", "4", "1"}},
        CasoRicerca{"NoOrderChoiceKeepsTheUsersSort",
                    1,
                    "ros",
                    1,
                    0,
                    {"WHERE(UPPER(T.N) LIKE :QORRIC1)", "ORDER BY T.I"},
                    {"%ROS%"},
                    {"4", "1"},
                    3},
        CasoRicerca{"AnApostropheIsSearchedAsTheAccent",
                    1,
                    "o'n",
                    2,
                    0,
                    {"WHERE(UPPER(T.N) LIKE :QORRIC1)"},
                    {"O´N%"},
                    {"2"}},
        CasoRicerca{"AccentedLettersMatchWhateverTheirCase",
                    1,
                    "rù",
                    1,
                    2,
                    {"WHERE(UPPER(T.N) LIKE :QORRIC1)", "ORDER BY UPPER(T.N) DESC"},
                    {"%RÙ%"},
                    {"3"}},
        CasoRicerca{"ADateRange",
                    2,
                    "01/02/2024|29/02/2024",
                    0,
                    1,
                    {"WHERE(T.D >= :QORRIC1)AND(T.D <= :QORRIC2)", "ORDER BY T.D"},
                    {QDate(2024, 2, 1), QDate(2024, 2, 29)},
                    {"1", "2"}},
        CasoRicerca{"ANumberFromIt",
                    3,
                    "10",
                    0,
                    1,
                    {"WHERE(T.I >= :QORRIC1)", "ORDER BY T.I"},
                    {10.0},
                    {"1", "3"}},
        CasoRicerca{"AMinusSignAloneWaitsForItsDigits",
                    3,
                    "-",
                    0,
                    1,
                    {"ORDER BY T.ID"},
                    {},
                    {"1", "2", "3", "4", "5"}},
        CasoRicerca{"ANumberContaining",
                    3,
                    "5",
                    1,
                    0,
                    {"WHERE(CAST(T.I AS VARCHAR(40)) LIKE :QORRIC1)"},
                    {"%5%"},
                    {"1", "3"}},
        CasoRicerca{"AnEmptyTextShowsEveryRow", 1, "", 1, 1, {}, {}, {"1", "2", "3", "4", "5"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// On a timestamp column the last day of the range counts whole: a row at 18:30 of it is found.
TEST_F(Griglia, ATimestampRangeTakesTheWholeLastDay)
{
    // TS holds a time as well as a day. Row 1, at 18:30 of 29 February 2024, is the one that a
    // careless upper limit would lose.
    Finestra f(*archivio, 1, {"SELECT T.ID, T.TS", "FROM T"});
    f.g.AbilitaTimerRic = false;
    Cerca(f, 1, [&](TRQorGridForm& d) {
        // The search over every field takes the text; unchecked, both dates come back.
        d.EditGenerica->setChecked(true);
        EXPECT_TRUE(d.EditStringa->isVisible());
        EXPECT_FALSE(d.EditData1->isVisible() || d.EditData2->isVisible());
        d.EditGenerica->setChecked(false);
        EXPECT_FALSE(d.EditStringa->isVisible());
        EXPECT_TRUE(d.EditData1->isVisible() && d.EditData2->isVisible());
        d.EditOrdinamento->setItemIndex(1);
        d.EditData1->setText("01/02/2024");
        d.EditData2->setText("29/02/2024");
        Tasto(d.EditData1, Qt::Key_Return);
    });
    EXPECT_EQ(f.Aggiunte(),
              (QStringList{"WHERE(T.TS >= :QORRIC1)AND(T.TS < :QORRIC2)", "ORDER BY T.TS"}));
    EXPECT_EQ(f.q.Parametri().value("QORRIC1"), QVariant(QDate(2024, 2, 1)));
    // The last day is bound as the midnight that follows it, with a strict comparison: TS < 1
    // March 2024 00:00 still takes 18:30 of 29 February. A comparison with 29 February itself
    // would stop at its first instant.
    EXPECT_EQ(f.q.Parametri().value("QORRIC2"),
              QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(f.Colonna(0), QStringList{"1"});
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(Griglia, TheSearchLineStaysThroughTheWindowsRefreshUntilEscOrF6)
{
    // The window's own statement already has a WHERE, so the search line has to begin with AND.
    Finestra f(*archivio, 1, kSql + QStringList{"WHERE T.ID < 5"});
    f.g.AbilitaTimerRic = false;
    Cerca(f, 1, [&](TRQorGridForm& d) {
        d.EditTipoRicerca->setItemIndex(1);
        d.EditStringa->setText("ROS");
        Tasto(d.EditStringa, Qt::Key_Return);
    });
    // The dialog orders by the searched column, so rossana (4) comes before ROSSI (1).
    EXPECT_EQ(f.Colonna(0), QStringList({"4", "1"}));
    f.q.Chiudi(); // the window refreshes
    f.q.Apri();
    // The window opened the query itself, so its handler reset the SQL and the condition had to be
    // put back. The order is now that of the list, T.ID, and no longer the one picked in the
    // dialog.
    EXPECT_EQ(f.Aggiunte(), QStringList({"AND(UPPER(T.N) LIKE :QORRIC1)", "ORDER BY T.ID"}));
    f.g.TastoFunzione(Qt::Key_F6);
    // F6 removes the condition for good. Four rows are left and not five, because the window's own
    // WHERE T.ID < 5 stays.
    EXPECT_EQ(f.Colonna(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_TRUE(f.g.CondizioneRicerca.isEmpty());

    // Escape after a search has the same effect as F6: the condition is dropped, the list reopens
    // in full and the search mark is lowered.
    Cerca(f, 1, [&](TRQorGridForm& d) {
        d.EditStringa->setText("BIANCHI");
        Tasto(d.EditStringa, Qt::Key_Escape);
    });
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.ID"});
    EXPECT_EQ(f.Colonna(0).size(), 4);
    EXPECT_FALSE(f.ricerca);
}

// "Annulla ricerca" on a grid whose list never ran opens no statement (an empty one gave the
// archive's "Unexpected end of command"): nothing is shown, nothing is opened.
TEST_F(Griglia, CancellingTheSearchOfAListThatNeverRanOpensNothing)
{
    // Built by hand and not as a Finestra, whose constructor opens the query at once. This query
    // has neither a statement nor an opening behind it.
    TDataSetQuery q(*archivio);
    TQorGrid g;
    g.CodiceProgetto = 522;
    g.setSituazione(7);
    g.Utente = 1;
    g.NomeTabella = QStringLiteral("T");
    g.SetSorgenteDati(&q);
    g.TastoFunzione(Qt::Key_F6);
    EXPECT_EQ(prompts->texts(), QStringList{});
    EXPECT_FALSE(q.Aperto());
}

// A search the archive refuses (here a window's own expression that cannot read every row)
// is shown, not thrown through the dialog; its line is not kept.
TEST_F(Griglia, ASearchTheArchiveRefusesIsShownAndNotKept)
{
    Finestra f(*archivio, 1);
    f.g.AbilitaTimerRic = false;
    // The two lists go together by position: the expression in the second one is searched in place
    // of the field N named in the first. Casting the names to integers makes the archive refuse
    // the search as soon as it reads one.
    f.g.CampiPersonalizzati = QStringList{"N"};
    f.g.CampiPersonalizzatiDecodifica = QStringList{"CAST(T.N AS INTEGER)"};
    Cerca(f, 1, [&](TRQorGridForm& d) { Digita(d.EditStringa, "R"); });
    EXPECT_TRUE(
        prompts->texts(Kind::Error).value(0).startsWith("Errore nell'accesso all'archivio\n"));
    // The failed search leaves the query closed and no condition behind, so the refresh below
    // opens the full list of five rows.
    EXPECT_FALSE(f.q.Aperto());
    EXPECT_TRUE(f.g.CondizioneRicerca.isEmpty());
    f.q.Apri(); // the window's refresh
    EXPECT_EQ(f.Colonna(0).size(), 5);
}

// A number typed in the search is read as every typed number is: "nan", "inf", exponents and
// points are no numbers, get the warning and reach no statement ("nan" matched every row, a
// large exponent gave the archive's raw "out of range").
TEST_F(Griglia, ANumberSearchTakesOnlyNumbers)
{
    Finestra f(*archivio, 1);
    f.g.AbilitaTimerRic = false;
    for (const char* testo : {"nan", "inf", "1e10", "1e400", "1.5", "12a"}) {
        // The record is emptied so that the warnings counted below belong to this text alone.
        prompts->shown.clear();
        Cerca(f, 3, [&](TRQorGridForm& d) {
            d.EditTipoRicerca->setItemIndex(0);
            d.EditStringa->setText(QString::fromUtf8(testo));
            Tasto(d.EditStringa, Qt::Key_Return);
        });
        const QStringList avvisi = prompts->texts(Kind::Warning);
        EXPECT_FALSE(avvisi.isEmpty()) << testo;
        // Setting the text and pressing Return may each give the warning, so their number is not
        // fixed. The check is that there is at least one and that none of them says anything else.
        EXPECT_EQ(avvisi.count("Attenzione: inserire un valore numerico"), avvisi.size()) << testo;
        EXPECT_TRUE(f.g.CondizioneRicerca.isEmpty()) << testo;
    }
    // A number on its way ("-", "15,") waits quietly; a whole one searches.
    prompts->shown.clear();
    Cerca(f, 3, [&](TRQorGridForm& d) {
        d.EditTipoRicerca->setItemIndex(0);
        // "15," is the start of a number, so it neither warns nor searches. "15,5" uses the
        // decimal comma and is bound as 15.5; from there on just 150 is left, since 15 is below
        // it, and so row 3 is found.
        d.EditStringa->setText("15,");
        Tasto(d.EditStringa, Qt::Key_Return);
        d.EditStringa->setText("15,5");
        Tasto(d.EditStringa, Qt::Key_Return);
    });
    EXPECT_TRUE(prompts->shown.isEmpty());
    EXPECT_EQ(f.q.Parametri().value("QORRIC1"), QVariant(15.5));
    EXPECT_EQ(f.Colonna(0), QStringList{"3"});
}

TEST_F(Griglia, WithTheTimerOnlyThePauseAfterTypingReopensTheQuery)
{
    Finestra f(*archivio, 1);
    ASSERT_TRUE(f.g.AbilitaTimerRic);
    Cerca(f, 1, [&](TRQorGridForm& d) {
        const int prima = f.aperture;
        // Two texts within the pause give no opening at all: each change only leaves the timer
        // running.
        d.EditStringa->setText("R");
        d.EditStringa->setText("RO");
        EXPECT_EQ(f.aperture, prima);
        EXPECT_TRUE(f.g.TimerRicerca()->isActive());
        EXPECT_EQ(f.g.TimerRicerca()->interval(), 1000);
        // The timer is stopped and its work called directly, so the test need not wait the 1000
        // ms. One opening follows and it binds the last text, RO, so the passing R was never
        // searched.
        f.g.TimerRicerca()->stop();
        f.g.EseguiRicerca(); // what the timer runs when it fires
        EXPECT_EQ(f.aperture, prima + 1);
        EXPECT_EQ(f.q.Parametri().value("QORRIC1"), "RO");
        d.ButtonAggRete->click(); // "&+" asks for the search again, after the same pause
        EXPECT_TRUE(f.g.TimerRicerca()->isActive());
        EXPECT_EQ(f.aperture, prima + 1);
    });
    // The contrast without the timer: the same two changes reopen the query twice.
    f.g.AbilitaTimerRic = false;
    Cerca(f, 1, [&](TRQorGridForm& d) {
        const int prima = f.aperture;
        d.EditStringa->setText("R");
        d.EditStringa->setText("RO");
        EXPECT_EQ(f.aperture, prima + 2);
    });
}

// The archive gives a bound search value the column's own type: a pattern the wildcards make
// longer than the column, a value longer than it, and a memo longer than any text cast are all
// searched, never refused.
TEST_F(Griglia, ValuesAsLongAsTheColumnAndLongMemosAreSearchedWithoutTheArchivesRefusal)
{
    // N holds 40 characters. The value has 39, so with a % on either side the pattern has 41, one
    // more than the column can hold. The memo is 9008 characters long and the word searched stands
    // at its very end, so a search that cut the memo would miss it.
    const QString lungo = QString(39, QLatin1Char('L'));
    const QString nota = QString(9000, QLatin1Char('n')) + QStringLiteral(" trovami");
    {
        // The rows are written with bound parameters in one transaction, which is committed before
        // the searches so that their statements can see them.
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        archivio->executeImmediate("CREATE TABLE M (ID INTEGER NOT NULL PRIMARY KEY, "
                                   "NOTE BLOB SUB_TYPE TEXT)");
        q.setSql("INSERT INTO M VALUES (:ID, :NOTE)");
        for (const auto& [id, testo] :
             {std::pair{1, nota}, std::pair{2, QStringLiteral("altro")}}) {
            q.setInt("ID", id);
            q.setString("NOTE", testo);
            q.execute();
        }
        q.setSql("INSERT INTO T (ID, N) VALUES (6, :N)");
        q.setString("N", lungo);
        q.execute();
        t.commit();
    }
    struct Caso
    {
        QStringList sql;
        int colonna, tipo;
        QString testo;
        QStringList trovati;
    };
    // From the text of 49 letters on come O´NEIL, PERÙ, ROSSANA and ROSSI; row 6, with 39 of the
    // same letter, is shorter and so comes before the limit. The text of 40 letters fits the
    // column but is one longer than row 6, so it finds nothing. In the memo table both searches
    // find row 1, once by its end and once by its start.
    const Caso casi[] = {
        {kSql, 1, 1, lungo, {"6"}},
        {kSql, 1, 2, lungo, {"6"}},
        {kSql, 1, 0, lungo + "LLLLLLLLLL", {"2", "3", "4", "1"}},
        {kSql, 1, 1, lungo + "L", {}},
        {{"SELECT M.ID, M.NOTE", "FROM M"}, 1, 1, "trovami", {"1"}},
        {{"SELECT M.ID, M.NOTE", "FROM M"}, 1, 2, "nnn", {"1"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo.left(50).toStdString());
        prompts->clear();
        // The table name is the second word of the FROM line, T or M, so the order by key fits
        // each statement.
        Finestra f(*archivio, 1, c.sql, c.sql[1].section(' ', 1, 1));
        f.g.AbilitaTimerRic = false;
        Cerca(f, c.colonna, [&](TRQorGridForm& d) {
            d.EditTipoRicerca->setItemIndex(c.tipo);
            // With the timer off, setting the text already runs the search; no Return is needed.
            d.EditStringa->setText(c.testo);
        });
        EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
        EXPECT_EQ(f.Colonna(0), c.trovati);
    }
}

// The generic search joins one condition per field with OR inside a pair of brackets. With no
// field to name, the brackets would stay empty and the statement would be invalid.
TEST_F(Griglia, TheGenericSearchUsesOnlyFieldsWithAnOriginAndNeverBreaksTheStatement)
{
    Finestra f(*archivio, 1);
    Cerca(f, 1, [&](TRQorGridForm& d) {
        d.EditGenerica->setChecked(true);
        EXPECT_EQ(d.windowTitle(), "Ricerca su TUTTI i campi");
        EXPECT_TRUE(d.ButtonEsegui->isEnabled());
        d.EditStringa->setText("o'n");
        d.ButtonEsegui->click();
        // The four fields with an origin appear, those that are not text through a cast, and CALC
        // is left out. They share the one parameter QORGEN, so the value is bound once. The
        // apostrophe becomes the accent here too, and O´NEIL, row 2, is found.
        EXPECT_EQ(f.Aggiunte(),
                  QStringList({"WHERE(", "(CAST(T.ID AS VARCHAR(40)) CONTAINING :QORGEN)",
                               "OR(T.N CONTAINING :QORGEN)",
                               "OR(CAST(T.D AS VARCHAR(40)) CONTAINING :QORGEN)",
                               "OR(CAST(T.I AS VARCHAR(40)) CONTAINING :QORGEN)", ")"}));
        EXPECT_EQ(f.Colonna(0), QStringList{"2"});
        d.EditGenerica->setChecked(false);
        EXPECT_FALSE(d.ButtonEsegui->isEnabled());
    });

    // Nothing but expressions: the full list, never "WHERE(" ")".
    Finestra g(*archivio, 3, {"SELECT N || '' AS A, I + 0 AS B", "FROM T"}, "");
    // Column A is an expression, so F5 must show a message, open no dialog and raise no search
    // mark. The key is sent directly because Cerca expects a dialog to work in.
    g.g.SelezionaColonna(0);
    g.g.TastoFunzione(Qt::Key_F5);
    EXPECT_EQ(g.g.DialogoRicerca(), nullptr);
    EXPECT_FALSE(g.ricerca);
    EXPECT_EQ(prompts->texts(Kind::Information).value(0),
              "Attenzione: la colonna selezionata non corrisponde a un campo dell'archivio e non "
              "può essere usata per la ricerca");
}

TEST_F(Griglia, TheGenericSearchOverExpressionsOnlyKeepsTheFullList)
{
    Finestra f(*archivio, 1, {"SELECT T.ID, N || '' AS A", "FROM T"});
    Cerca(f, 0, [&](TRQorGridForm& d) {
        d.EditGenerica->setChecked(true);
        d.EditStringa->setText("ross");
        d.ButtonEsegui->click();
    });
    // Once the dialog is gone and the window refreshes, the generic condition is no longer in the
    // statement and the five rows are back.
    f.q.Chiudi();
    f.q.Apri();
    EXPECT_EQ(f.Colonna(0).size(), 5);
    // Only T.ID has an origin: the condition names it alone.
    Cerca(f, 0, [&](TRQorGridForm& d) {
        d.EditGenerica->setChecked(true);
        d.EditStringa->setText("3");
        d.ButtonEsegui->click();
        // Three lines are compared because others, such as an order, may follow the condition.
        EXPECT_EQ(f.Aggiunte().mid(0, 3),
                  QStringList({"WHERE(", "(CAST(T.ID AS VARCHAR(40)) CONTAINING :QORGEN)", ")"}));
        EXPECT_EQ(f.Colonna(0), QStringList{"3"});
    });
}

TEST_F(Griglia, TheSearchDialogKeepsItsPlaceAndOptionsPerUser)
{
    Finestra f(*archivio, 1);
    Cerca(f, 1, [&](TRQorGridForm& d) {
        EXPECT_EQ(d.windowTitle(), "Ricerca su N");
        d.move(40, 50);
        d.EditTipoRicerca->setItemIndex(2);
        d.EditOrdinamento->setItemIndex(0);
        d.EditUpper->setChecked(false);
    });
    // Left, top, then the search kind 2; the two zeros are the order choice and the unchecked
    // Upper box. The row is kept by situation and user.
    EXPECT_EQ(scalare("SELECT POSX || ',' || POSY || ',' || INFO3 || ',' || INFO1 || ',' || "
                      "INFO4 FROM STOPOS1 WHERE CODICESITUAZIONE=7 AND CODICEUTENTE=1"),
              "40,50,2,0,0");
    // A numeric column offers two kinds; the stored "LIKE %" becomes ">=".
    Cerca(f, 3, [&](TRQorGridForm& d) {
        EXPECT_EQ(d.pos(), QPoint(40, 50));
        EXPECT_FALSE(d.EditUpper->isChecked());
        EXPECT_EQ(d.EditTipoRicerca->count(), 2);
        EXPECT_EQ(d.EditTipoRicerca->ItemIndex(), 0);
    });
}

TEST_F(Griglia, TheKeysReachTheirItemsAndTheQueryToolIsNotInstalled)
{
    Finestra f(*archivio, 1);
    const QList<QAction*>& v = f.g.Voci();
    // The positions matter below: 2 is the search by key, 3 the query tool and 6 the print.
    ASSERT_EQ(v.size(), 7);
    QStringList testi;
    for (QAction* a : v)
        testi << a->text() + QLatin1Char('|') + a->shortcut().toString();
    EXPECT_EQ(testi,
              QStringList({"Ricerca su campo Corrente|F5", "Annulla ricerca|F6",
                           "Ricerca su chiave |F7", "Query|F8", "Dimezza larghezza colonna|F9",
                           "Personalizza Griglia|", "Stampa|"}));
    EXPECT_FALSE(v[2]->isVisible());
    f.g.SelezionaColonna(1);
    f.g.setColumnWidth(1, 101);
    Tasto(&f.g, Qt::Key_F9); // pressed on the grid itself
    // Half of 101 in whole numbers is 50.
    EXPECT_EQ(f.g.columnWidth(1), 50);
    {
        // For the length of this block the library folder points to the test's own directory,
        // where the query tool is not found, so F8 has to warn.
        const test::VariabileAmbiente librerie("VELMO_LIB_DIR", base.folder().toUtf8());
        f.g.TastoFunzione(Qt::Key_F8);
    }
    EXPECT_EQ(prompts->texts(Kind::Warning),
              QStringList{"Attenzione: lo strumento Query non è installato"});
    // The item of F7 is hidden, and the key reports that it was not handled.
    EXPECT_FALSE(f.g.TastoFunzione(Qt::Key_F7));

    // With the tool there, it opens on the table the statement names, for this user.
    const QString esito = base.folder() + QStringLiteral("query.txt");
    f.g.NomeTabella.clear();
    // With no table name set, the tool's table has to be read out of the statement, where it
    // stands in double quotes.
    f.g.SQLIniziale = QStringList{"SELECT *", "FROM \"T\""};
    f.g.DirectoryBin = "/bin/velmo";
    f.g.Ditta = "DITTA1";
    {
        const test::StrumentoQueryDiProva strumento(esito);
        f.g.TastoFunzione(Qt::Key_F8);
    }
    QFile letto(esito);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    // The test tool writes what it was given, separated by bars: the table T without its quotes,
    // the archive, the program directory, the firm and, last, user 1.
    EXPECT_EQ(QString::fromUtf8(letto.readAll()),
              "T|" + archivio->name() + "|/bin/velmo||DITTA1|0||1\n");
    EXPECT_EQ(prompts->texts(Kind::Warning).size(), 1);
    // The statement is back to FROM T without quotes. Together with the table name cleared below,
    // this leaves the query tool no table to open.
    f.g.SQLIniziale = f.base;

    f.g.AbilitaRicercaCampoCorrente = false;
    f.g.NomeTabella.clear();
    f.g.AbilitaVociMenu();
    EXPECT_FALSE(v[0]->isEnabled());
    EXPECT_FALSE(v[3]->isEnabled()); // no table named, none quoted in the statement
    EXPECT_FALSE(v[6]->isEnabled());
}

// The list cannot be typed into: Tab passes to the next control and Shift+Tab to the one
// before, the list keeping its row; Ctrl+Tab and Ctrl+Shift+Tab leave it as from any grid.
TEST_F(Griglia, TabAndCtrlTabLeaveAReadOnlyGridKeepingItsRow)
{
    QWidget w;
    auto* prima = new QPushButton(QStringLiteral("Prima"), &w);
    Finestra f(*archivio, 1);
    // The grid is a member of f and must not be deleted by its parent. f is declared after w and
    // so destroyed first, which takes the grid out of w before w deletes its children. Joining w
    // between the two buttons also gives the grid its place in the order of Tab.
    f.g.setParent(&w);
    auto* dopo = new QPushButton(QStringLiteral("Dopo"), &w);
    auto* l = new QVBoxLayout(&w);
    l->addWidget(prima);
    l->addWidget(&f.g);
    l->addWidget(dopo);
    w.show();
    // A widget holds the keyboard focus just while its window is active, so the window is
    // activated before the focus is set and read.
    QApplication::setActiveWindow(&w);
    ASSERT_GE(f.g.model()->rowCount(), 2);
    f.g.setFocus();
    // Row 1 and not 0, so that a grid falling back to its first row on losing or regaining the
    // focus would be noticed.
    f.g.setCurrentIndex(f.g.model()->index(1, 0));
    ASSERT_EQ(QApplication::focusWidget(), &f.g);

    struct Caso
    {
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        QWidget* fuoco;
    };
    // Qt delivers Shift+Tab as the key Backtab with the Shift modifier, so the backward cases name
    // both.
    const Caso casi[]{
        {Qt::Key_Tab, Qt::NoModifier, dopo},
        {Qt::Key_Backtab, Qt::ShiftModifier, prima},
        {Qt::Key_Tab, Qt::ControlModifier, dopo},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, prima},
    };
    for (const Caso& c : casi) {
        f.g.setFocus();
        QTest::keyClick(&f.g, c.tasto, c.modificatori);
        EXPECT_EQ(QApplication::focusWidget(), c.fuoco) << c.tasto << " " << c.modificatori;
        EXPECT_EQ(f.g.currentIndex().row(), 1) << c.tasto << " " << c.modificatori;
    }
}

TEST_F(Griglia, ThePersonalisationDialogChangesTitlesAndColours)
{
    Finestra f(*archivio, 1);
    f.g.Modello()->ImpostaColoreColonna(3, QColor(255, 0, 0));
    // Stands in for the colour chooser: it sets green and answers true, as a choice that was
    // confirmed.
    f.g.ScegliColore = [](QColor& c) {
        c = QColor(0, 128, 0);
        return true;
    };
    const bool visto = test::GuidaDialogo<TPQorGridForm>(
        [&] { f.g.PersonalizzaGriglia(); },
        [&](TPQorGridForm& d) {
            EXPECT_EQ(f.g.DialogoPersonalizza(), &d);
            EXPECT_EQ(d.windowTitle(), "Personalizzazione Griglia");
            QStandardItemModel* m = d.IBQuery1;
            ASSERT_EQ(m->rowCount(), 5); // the rows just saved for the current layout
            // In the dialog's model the rows are the fields in their stored order, here the same
            // as in the statement, while column 1 is the caption and column 3 the box for visible.
            m->item(1, 1)->setText("Nominativo");
            d.DBGrid1->setCurrentIndex(m->index(2, 0));
            d.SpeedButton1->click();
            d.DBGrid1->setCurrentIndex(m->index(3, 0));
            d.ButtonColoreDefault->click();
            m->item(0, 3)->setCheckState(Qt::Unchecked);
            // Closing stores the rows and applies them to the grid, which is what the checks after
            // the dialog read.
            d.ButtonChiudi->click();
        });
    ASSERT_TRUE(visto);
    EXPECT_EQ(f.g.Modello()->headerData(1, Qt::Horizontal).toString(), "Nominativo");
    EXPECT_EQ(f.g.Modello()->ColoreColonna(2), QColor(0, 128, 0));
    EXPECT_FALSE(f.g.Modello()->ColoreColonna(3).isValid());
    EXPECT_TRUE(f.g.isColumnHidden(0));
    // A column without a colour is stored without a number, not as black or white.
    EXPECT_EQ(scalare("SELECT COLORECOLONNA FROM STOASP1 WHERE NOMECAMPO='I'"), "");
}

// The colour of a column is chosen through the prompts, as every other question: the script
// answers it (a chooser of the toolkit's own would stand outside the script, and the driver
// would close it unanswered).
TEST_F(Griglia, TheColumnsColourIsChosenThroughThePrompts)
{
    Finestra f(*archivio, 1);
    // The answers are used in the order pushed: green for the first question, and a cancelled
    // choice for the second.
    prompts->pushColor(QColor(0, 128, 0));
    prompts->pushColor(std::nullopt);
    const bool visto = test::GuidaDialogo<TPQorGridForm>(
        [&] { f.g.PersonalizzaGriglia(); },
        [&](TPQorGridForm& d) {
            d.DBGrid1->setCurrentIndex(d.IBQuery1->index(2, 0));
            d.SpeedButton1->click();
            d.DBGrid1->setCurrentIndex(d.IBQuery1->index(3, 0));
            d.SpeedButton1->click(); // cancelled: the column keeps its colour (none)
            d.ButtonChiudi->click();
        });
    ASSERT_TRUE(visto);
    // Neither column has a colour yet, so the chooser is offered white in both cases as its
    // starting point.
    EXPECT_EQ(prompts->texts(Kind::ChooseColor), QStringList({"#ffffff", "#ffffff"}));
    EXPECT_EQ(f.g.Modello()->ColoreColonna(2), QColor(0, 128, 0));
    EXPECT_FALSE(f.g.Modello()->ColoreColonna(3).isValid());
}

// The toolkit's own colour chooser, over a grid in a window that is closed under it (by the
// program, or by the program's end): the chooser goes with its window, as cancelled, and the
// personalisation dialog's command goes on with its column as it was.
TEST_F(Griglia, TheColourChooserGoesWithItsWindowAsCancelled)
{
    struct Caso
    {
        const char* nome;
        std::function<void(QWidget& finestra)> chiudi;
    };
    const Caso casi[] = {
        {"la finestra chiusa", [](QWidget& finestra) { finestra.close(); }},
        {"la fine chiesta", [](QWidget&) { host::TerminaSuRichiesta(*qApp); }},
    };
    // Installing null puts the real windows in place of the script and returns the script. The
    // guard puts it back on leaving the test, even after a failed assertion, and withdraws the
    // request to end the program, which would otherwise reach the tests that follow.
    ui::Prompts* scritte = ui::Prompts::install(nullptr); // the toolkit's windows
    const auto rimetti = qScopeGuard([scritte] {
        ui::Prompts::install(scritte);
        test::RitiraLaFine();
    });
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Declared before f, whose grid becomes its child through the layout: f is destroyed first
        // and takes the grid away before the window deletes its children.
        QWidget finestra;
        auto* layout = new QVBoxLayout(&finestra);
        Finestra f(*archivio, 1);
        layout->addWidget(&f.g);
        finestra.show();
        bool chiusa = false;
        test::PilotaDialoghi pilota;
        // The click on the colour button waits in the chooser's own loop, so the second step runs
        // while this one is still suspended at that line. When the window closed takes the dialog
        // with it, there is nothing left to close here.
        pilota.accodaPasso(TPQorGridForm::staticMetaObject.className(), [&](QWidget& w) {
            auto& d = static_cast<TPQorGridForm&>(w);
            test::Attiva(d); // the user works in it
            d.DBGrid1->setCurrentIndex(d.IBQuery1->index(2, 0));
            d.SpeedButton1->click();
            if (d.isVisible())
                d.ButtonChiudi->click();
        });
        pilota.accodaPasso("QColorDialog", [&](QWidget& scelta) {
            // The chooser may be deleted as well as hidden when its window closes. The guarded
            // pointer becomes null in that case, and both outcomes count as closed.
            QPointer<QWidget> aperta(&scelta);
            c.chiudi(finestra);
            chiusa = !aperta || aperta->isHidden();
        });
        f.g.PersonalizzaGriglia();
        // No step left over proves that both dialogs did open; without this check a chooser that
        // never appeared would pass unnoticed.
        EXPECT_EQ(pilota.passiRimasti(), 0) << pilota.finestre().join(", ").toStdString();
        EXPECT_TRUE(chiusa) << "the chooser stayed open over its closed window";
        EXPECT_EQ(f.g.Modello()->ColoreColonna(2), QColor())
            << "the chooser closed unanswered left the third column a colour of its own";
        // Takes back the announced end, so that the next case starts from a program that is
        // running normally.
        ui::announceEnd(false);
    }
}

// A title longer than the look table's column is cut to it. With the archive refusing the
// write, "Chiudi" says why in Italian and leaves the dialog open and in its modal loop: a
// second "Chiudi" does the same, and the window goes on.
TEST_F(Griglia, PersonalisedTitlesAreCutToTheColumnAndARefusedSaveKeepsTheDialog)
{
    Finestra f(*archivio, 1);
    // 74 characters against a column of 60: the first save has to succeed quietly with the title
    // cut.
    const QString titolo = QString(74, QLatin1Char('T'));
    const bool visto =
        test::GuidaDialogo<TPQorGridForm>([&] { f.g.PersonalizzaGriglia(); },
                                          [&](TPQorGridForm& d) {
                                              d.IBQuery1->item(1, 1)->setText(titolo);
                                              d.ButtonChiudi->click();
                                          });
    ASSERT_TRUE(visto);
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(scalare("SELECT NOMECOLONNA FROM STOASP1 WHERE NOMECAMPO='N'"), titolo.left(60));

    archivio->executeImmediate("ALTER TABLE STOASP1 ADD CONSTRAINT CK_PROVA CHECK "
                               "(NOMECOLONNA <> 'Rifiutato')");
    const bool rifiutato = test::GuidaDialogo<TPQorGridForm>(
        [&] { f.g.PersonalizzaGriglia(); },
        [&](TPQorGridForm& d) {
            d.IBQuery1->item(1, 1)->setText("Rifiutato");
            // Three clicks and two errors expected, one for each Chiudi. The base look asks for a
            // confirmation that nothing here gives. After each click the dialog has to be still
            // visible, which means that its modal loop goes on.
            for (QPushButton* b : {d.ButtonAspettoBase, d.ButtonChiudi, d.ButtonChiudi}) {
                b->click();
                EXPECT_TRUE(d.isVisible());
            }
            // As Chiudi cannot succeed with this title, the dialog is dismissed without saving.
            // The caption stored by the first part is therefore still there at the end.
            d.reject();
        });
    ASSERT_TRUE(rifiutato);
    const QStringList errori = prompts->texts(Kind::Error);
    ASSERT_EQ(errori.size(), 2) << prompts->texts().join('|').toStdString();
    for (const QString& e : errori)
        EXPECT_TRUE(e.startsWith("Errore nell'accesso all'archivio\n")) << e.toStdString();
    EXPECT_EQ(scalare("SELECT NOMECOLONNA FROM STOASP1 WHERE NOMECAMPO='N'"), titolo.left(60));
}

TEST_F(Griglia, TheBaseLookForgetsTheUsersLookAndSearchPlace)
{
    Finestra f(*archivio, 1);
    // A width and a sort are stored first, and the search below stores its place, so each of the
    // things the base look must forget exists beforehand.
    f.g.setColumnWidth(1, 222);
    f.g.TitoloDoppioClic(1, false);
    Cerca(f, 1, [](TRQorGridForm&) {});
    ASSERT_EQ(scalare("SELECT COUNT(*) FROM STOPOS1 WHERE CODICESITUAZIONE=7"), "1");
    // The dialogs open one inside another: one step each, in the order they open.
    test::PilotaDialoghi pilota;
    const char* kPersonalizza = TPQorGridForm::staticMetaObject.className();
    const char* kAvviso = TAvQorGrForm::staticMetaObject.className();
    pilota.accodaPasso(kPersonalizza, [&](QWidget& w) {
        auto& d = static_cast<TPQorGridForm&>(w);
        // The click waits until the warning opened by it is answered. The first queued answer is
        // Cancel and the second OK, so the row of STOPOS1 is still counted after this click and
        // gone at the end.
        d.ButtonAspettoBase->click(); // answered Cancel: nothing is lost
        EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOPOS1 WHERE CODICESITUAZIONE=7"), "1");
        d.ButtonAspettoBase->click();
        EXPECT_EQ(d.IBQuery1->rowCount(), 5);
        d.ButtonChiudi->click();
    });
    pilota.accodaPasso(kAvviso, [](QWidget& w) {
        auto& a = static_cast<TAvQorGrForm&>(w);
        EXPECT_EQ(a.windowTitle(), "Avviso");
        // The second button is Cancel and leaves 2 as the result.
        a.BitBtn2->click();
        EXPECT_EQ(a.Risultato, 2);
    });
    pilota.accodaPasso(kAvviso,
                       [](QWidget& w) { static_cast<TAvQorGrForm&>(w).BitBtn1->click(); });
    f.g.PersonalizzaGriglia();
    ASSERT_EQ(pilota.passiRimasti(), 0)
        << "opened: " << pilota.finestre().join(", ").toStdString();
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOPOS1 WHERE CODICESITUAZIONE=7"), "0");
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOASP1 WHERE ORDINAMENTO IS NOT NULL"), "0");
    EXPECT_NE(scalare("SELECT LARGHEZZA FROM STOASP1 WHERE NOMECAMPO='N'"), "222");
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.ID"});
    // Left set, this flag would keep the window from storing the look at its next closing.
    EXPECT_FALSE(f.g.SospendiSalvaAspetto);
}

TEST_F(Griglia, AnotherUsersLookIsCopiedWholeOrNotAtAll)
{
    {
        Finestra altro(*archivio, 2);
        altro.g.setColumnWidth(1, 177);
        altro.g.TitoloDoppioClic(3, false);
        altro.q.Chiudi();
    }
    archivio->executeImmediate(
        "INSERT INTO STOASP1 VALUES (522, 7, 9, 'ID', 10, 0, 'x', NULL, 1, 0, 'T.ID')");
    Finestra f(*archivio, 1);
    // Opens the copy dialog, picks a user and confirms or cancels. It runs once before user 1 has
    // a look and once after, and the list must offer 2 and 9 both times: a user's own code is not
    // offered even when rows exist for it.
    auto scegli = [&](const QString& utente, bool conferma) {
        test::GuidaDialogo<TAcqAspettoDaQorGridForm>(
            [&] { f.g.AcquisisciAspettoDa(); },
            [&](TAcqAspettoDaQorGridForm& d) {
                QStringList voci;
                for (int i = 0; i < d.ComboUtente->count(); ++i)
                    voci << d.ComboUtente->itemText(i);
                EXPECT_EQ(voci, QStringList({"2", "9"}));
                d.ComboUtente->setCurrentText(utente);
                (conferma ? d.ButtonConferma : d.ButtonAnnulla)->click();
            });
    };
    scegli("9", false);
    // Nothing was copied on Cancel, and opening the window did not store a look either.
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOASP1 WHERE CODICEUTENTE=1"), "0");
    // Copied from the personalisation dialog, which then lists the copied rows.
    archivio->executeImmediate(
        "UPDATE STOASP1 SET NOMECOLONNA='Cognome' WHERE CODICEUTENTE=2 AND NOMECAMPO='N'");
    test::PilotaDialoghi pilota;
    pilota.accodaPasso(TPQorGridForm::staticMetaObject.className(), [&](QWidget& w) {
        auto& d = static_cast<TPQorGridForm&>(w);
        // The click waits in the copy dialog, which is the second step below. When it returns, the
        // model has to show the copied rows already, so the captions are read at once.
        d.ButtonAcqAspettoDa->click();
        QStringList titoli;
        for (int r = 0; r < d.IBQuery1->rowCount(); ++r)
            titoli << d.IBQuery1->item(r, 1)->text();
        EXPECT_TRUE(titoli.contains("Cognome")) << titoli.join(",").toStdString();
        d.ButtonChiudi->click();
    });
    pilota.accodaPasso(TAcqAspettoDaQorGridForm::staticMetaObject.className(), [](QWidget& w) {
        auto& d = static_cast<TAcqAspettoDaQorGridForm&>(w);
        d.ComboUtente->setCurrentText("2");
        d.ButtonConferma->click();
    });
    f.g.PersonalizzaGriglia();
    ASSERT_EQ(pilota.passiRimasti(), 0)
        << "opened: " << pilota.finestre().join(", ").toStdString();
    EXPECT_EQ(f.g.Modello()->headerData(1, Qt::Horizontal).toString(), "Cognome");
    EXPECT_EQ(f.g.columnWidth(1), 177);
    EXPECT_EQ(f.Aggiunte(), QStringList{"ORDER BY T.I"});
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOASP1 WHERE CODICEUTENTE=1 AND LARGHEZZA=177"), "1");

    // A copy that fails leaves the user's own rows as they were.
    archivio->executeImmediate(
        "ALTER TABLE STOASP1 ADD CONSTRAINT CK_PROVA CHECK (LARGHEZZA <> 10)");
    // The look of user 9 has a column 10 wide, the value that the new constraint refuses. Removing
    // the old rows and writing the new ones has to succeed or fail as one, or user 1 would be left
    // without a look.
    scegli("9", true);
    EXPECT_TRUE(
        prompts->texts(Kind::Error).value(0).startsWith("Fallito copia aspetto griglia:\n"));
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM STOASP1 WHERE CODICEUTENTE=1 AND LARGHEZZA=177"), "1");
    EXPECT_FALSE(f.g.SospendiSalvaAspetto);
}

// Every dialog the grid opens names its components as they are documented, each on the control
// that bears the documented caption (none given where the control has none to show).
TEST_F(Griglia, EveryDialogOfTheGridNamesItsComponentsAsDocumented)
{
    struct Componente
    {
        const char* nome;
        // Null when the component is just looked up by name and its caption is not compared.
        const char* didascalia;
    };
    struct Dialogo
    {
        const char* classe;
        // Opens the dialog from the grid and returns when it is closed.
        std::function<void(TQorGrid&)> apri;
        std::vector<Componente> componenti;
    };
    // The captions are compared character by character, so the blanks around " Tipo ricerca " and
    // the & that marks a shortcut key are part of them.
    const std::vector<Dialogo> dialoghi = {
        {"core::TRQorGridForm",
         [](TQorGrid& g) {
             g.SelezionaColonna(1);
             g.TastoFunzione(Qt::Key_F5);
         },
         {{"Label1", "Stringa di ricerca"},
          {"EditStringa", nullptr},
          {"EditTipoRicerca", " Tipo ricerca "},
          {"EditUpper", "Upper"},
          {"ButtonAggRete", "&+"},
          {"EditOrdinamento", " Tipo ordinamento "},
          {"EditData1", nullptr},
          {"EditData2", nullptr},
          {"Label2", "e (facoltativo):"},
          {"EditGenerica", "Generica"},
          {"ButtonEsegui", "Esegui"}}},
        {"core::TPQorGridForm",
         [](TQorGrid& g) { g.PersonalizzaGriglia(); },
         {{"DBGrid1", nullptr},
          {"IBQuery1", nullptr},
          {"SpeedButton1", "Cambia Colore"},
          {"ButtonColoreDefault", "Colore Default"},
          {"ButtonAspettoBase", "Aspetto Base"},
          {"ButtonAcqAspettoDa", "Acq. aspetto da"},
          {"ButtonChiudi", "Ch&iudi"}}},
        {"core::TAvQorGrForm",
         [](TQorGrid& g) { g.AspettoBase(); },
         {{"BitBtn1", "OK"}, {"BitBtn2", "Cancel"}}},
        {"core::TAcqAspettoDaQorGridForm",
         [](TQorGrid& g) { g.AcquisisciAspettoDa(); },
         {{"ComboUtente", nullptr}, {"ButtonConferma", "Conferma"}, {"ButtonAnnulla", "Annulla"}}},
        {"core::TStQorGridForm",
         [](TQorGrid& g) { g.StampaGriglia(); },
         {{"GroupIntestazione", "Intestazione"},
          {"EditIntestazione1", nullptr},
          {"EditIntestazione2", nullptr},
          {"RadioAllineaIntestazione", "Allineamento"},
          {"GroupOpzioni", "Opzioni stampa"},
          {"RadioOrientamentoPagina", "Orientamento pagina"},
          {"CheckNumeraPagine", "Esponi numerazione pagine"},
          {"CheckTroncaTesti", "Tronca testi che eccedono i bordi in griglia"},
          {"CheckForzaUltimaColonna", "Forza esposizione ultima colonna"},
          {"RadioDimensioneFont", "Dimensione font dati"},
          {"ButtonAnteprima", "Anteprima"},
          {"ButtonChiudi", "Chiudi"},
          {"Aprieditazionereportassistenzatecnica1",
           "Apri editazione report (assistenza tecnica)"}}},
    };
    // Where the caption is found depends on the kind of object: the text of a button, label or
    // action, or the title of a group. Other objects give an empty string. The casts answer null
    // for a type that does not fit, so the order of the tests is what picks the right one.
    const auto didascalia = [](const QObject* o) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            return b->text();
        if (const auto* g = qobject_cast<const QGroupBox*>(o))
            return g->title();
        if (const auto* l = qobject_cast<const QLabel*>(o))
            return l->text();
        if (const auto* a = qobject_cast<const QAction*>(o))
            return a->text();
        return QString();
    };
    Finestra f(*archivio, 1);
    for (const Dialogo& d : dialoghi) {
        SCOPED_TRACE(d.classe);
        test::PilotaDialoghi pilota;
        pilota.accodaPasso(QString::fromLatin1(d.classe), [&](QWidget& w) {
            for (const Componente& c : d.componenti) {
                // Components are found by object name at any depth below the dialog. A missing one
                // is reported without leaving the loop, since an assertion that returned here
                // would skip the reject below, and the dialog would stay open.
                const QObject* o = w.findChild<QObject*>(QString::fromLatin1(c.nome));
                EXPECT_NE(o, nullptr) << c.nome;
                if (o && c.didascalia) {
                    EXPECT_EQ(didascalia(o), QString::fromUtf8(c.didascalia)) << c.nome;
                }
            }
            static_cast<QDialog&>(w).reject();
        });
        d.apri(f.g);
        EXPECT_EQ(pilota.passiRimasti(), 0)
            << "opened: " << pilota.finestre().join(", ").toStdString();
    }
}

TEST_F(Griglia, AnEmptyUserChoiceIsRefused)
{
    Finestra f(*archivio, 1);
    // Built on its own and without users, so the choice is empty. Confirming must warn and keep
    // the dialog open.
    TAcqAspettoDaQorGridForm d;
    d.show();
    d.ButtonConferma->click();
    EXPECT_EQ(prompts->texts(Kind::Warning), QStringList{"E' necessario inserire l'id utente"});
    EXPECT_TRUE(d.isVisible());
}

TEST_F(Griglia, ThePrintDialogReadsItsOptions)
{
    TStQorGridForm d(nullptr, "FATTURE");
    EXPECT_EQ(d.windowTitle(), "Stampa FATTURE");
    TOpzioniStampaQorGrid o;
    // The preview button hands the options to this callback. The copy in o is replaced at each
    // click, so the two groups of checks read two separate states.
    d.Anteprima = [&](const TOpzioniStampaQorGrid& letto) { o = letto; };
    d.ButtonAnteprima->click();
    // The options before the user touches anything: upright page, font size 10, last column
    // forced, no page numbers.
    EXPECT_EQ(o.Orientamento, "VERTICALE");
    EXPECT_EQ(o.DimensioneFont, 10);
    EXPECT_TRUE(o.ForzaUltimaColonna);
    EXPECT_FALSE(o.NumeraPagine);
    // The choices work by position: entry 1 of the page orientation is the horizontal one, and
    // entry 0 of the font sizes is 6.
    d.RadioOrientamentoPagina->setItemIndex(1);
    d.RadioDimensioneFont->setItemIndex(0);
    d.ButtonAnteprima->click();
    EXPECT_EQ(o.Orientamento, "ORIZZONTALE");
    EXPECT_EQ(o.DimensioneFont, 6);
}

// The setting is a row of TABX for user 1, written before the grid is built. The situation seen by
// the window stays 7, while the rows go under -7 and leave the look of situation 7 untouched.
TEST_F(Griglia, WithTheUsersMemoryOffTheLookIsKeptUnderTheNegativeCode)
{
    archivio->executeImmediate("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES "
                               "(1000, 'DisabilitaMemPosGriglie', '1', 1)");
    {
        Finestra f(*archivio, 1);
        EXPECT_EQ(f.g.Situazione(), 7);
        EXPECT_EQ(f.g.SituazioneMemorizzata(), -7);
        f.g.setColumnWidth(1, 199);
        f.q.Chiudi();
    }
    EXPECT_EQ(scalare("SELECT LARGHEZZA FROM STOASP1 WHERE CODICESITUAZIONE=-7 AND "
                      "NOMECAMPO='N'"),
              "199");
    Finestra f(*archivio, 1);
    // The width stored under -7 is not taken up by the next window.
    EXPECT_NE(f.g.columnWidth(1), 199);
}

TEST_F(Griglia, AMemorySourceIsSearchedAndSortedInMemory)
{
    TDataSetMemoria m;
    m.Tabella().addColumn("NOME", db::MemTable::Type::String, 20);
    // The table has to be open before rows are appended; ApriSuMemoria opens the data set around
    // it later.
    m.Tabella().open();
    for (const char* n : {"rossi", "Bianchi", "ROSSINI"}) {
        m.Tabella().append();
        m.Tabella().setValue("NOME", n);
    }
    TQorGrid g;
    ApriSuMemoria(g, m);
    g.TitoloDoppioClic(0, false);
    // With the rows sorted in ascending order Bianchi comes first, though it was appended second.
    EXPECT_EQ(g.Modello()->data(g.Modello()->index(0, 0)).toString(), "Bianchi");
    g.SelezionaColonna(0);
    auto cerca = [&](const std::function<void(TRQorGridForm&)>& passo) {
        test::GuidaDialogo<TRQorGridForm>([&] { g.RicercaSuCampoCorrente(); }, passo);
    };
    cerca([&](TRQorGridForm& d) {
        // Kind 2 matches the start of the text whatever its case, so "ross" keeps rossi and
        // ROSSINI and drops Bianchi.
        d.EditTipoRicerca->setItemIndex(2);
        d.EditStringa->setText("ross");
        Tasto(d.EditStringa, Qt::Key_Return);
    });
    EXPECT_EQ(g.Modello()->rowCount(), 2);

    // "Query" copies the rows the grid shows into the staging table the tool then reads.
    archivio->executeImmediate("CREATE TABLE APPOGGIO (RIGA VARCHAR(30))");
    archivio->executeImmediate("INSERT INTO APPOGGIO VALUES ('vecchia')");
    // The staging table works in this transaction, which has to stay open while the grid fills it
    // and is committed before its rows are read back below.
    db::Transaction tr(*archivio, db::TransactionOptions::main());
    TDataSetTabella appoggio(*archivio, "APPOGGIO", &tr);
    g.TabellaAppoggio = &appoggio;
    g.NomeTabella = "NOMI";
    const QString esito = base.folder() + QStringLiteral("query.txt");
    {
        const test::StrumentoQueryDiProva strumento(esito);
        g.TastoFunzione(Qt::Key_F8);
    }
    tr.commit();
    // The row "vecchia" is gone and Bianchi is missing: the old content is replaced, and just the
    // rows that pass the search are copied.
    EXPECT_EQ(scalare("SELECT LIST(RIGA, ',') FROM (SELECT RIGA FROM APPOGGIO ORDER BY 1)"),
              "ROSSINI,rossi");
    QFile letto(esito);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    // The tool is given the staging table and not NOMI, the name set on the grid.
    EXPECT_TRUE(QString::fromUtf8(letto.readAll()).startsWith("APPOGGIO|"));

    cerca([&](TRQorGridForm& d) { Tasto(d.EditStringa, Qt::Key_Escape); });
    EXPECT_EQ(g.Modello()->rowCount(), 3);
    // The print runs a statement: rows held in memory have none to hand the print library.
    g.StampaGriglia();
    EXPECT_EQ(prompts->texts(Kind::Warning),
              QStringList{"Funzionalità non disponibile per questo tipo di vista"});
}

// A table source: its rows are held by the data set, which the grid sorts and filters in
// place; edits written back show at once, and its indexes come from the catalogue.
TEST_F(Griglia, ATableSourceIsSortedFilteredAndEditedInPlace)
{
    db::Transaction tr(*archivio, db::TransactionOptions::main());
    TDataSetTabella t(*archivio, "T", &tr);
    TQorGrid g;
    g.CodiceProgetto = 522;
    g.setSituazione(9);
    g.Utente = 1;
    g.SetSorgenteDati(&t); // no NomeTabella: the indexes are those of the bound table
    g.TabellaPiccola = true;
    g.show();
    t.Apri();
    EXPECT_EQ(g.TipoTabella, 1);
    EXPECT_EQ(g.CampiIndicizzati, "ID");
    EXPECT_EQ(t.Campo(1).Origine, "T.N");
    auto nomi = [&] {
        QStringList v;
        for (int r = 0; r < g.Modello()->rowCount(); ++r)
            v << g.Modello()->index(r, 1).data().toString();
        return v;
    };
    g.TitoloDoppioClic(1, false);
    // The order ignores case: rossana stands before ROSSI because A comes before I. Compared by
    // character code, capital letters would come first and the two would be swapped.
    EXPECT_EQ(nomi(), QStringList({"BIANCHI", "O´NEIL", "Perù", "rossana", "ROSSI"}));
    g.TitoloDoppioClic(1, false);
    EXPECT_EQ(nomi().first(), "ROSSI");

    auto cerca = [&](const std::function<void(TRQorGridForm&)>& passo) {
        g.SelezionaColonna(1);
        test::GuidaDialogo<TRQorGridForm>([&] { g.RicercaSuCampoCorrente(); }, passo);
    };
    // Kept as one step because it runs twice, before F6 and before Escape: each way of ending the
    // search has to start from a filtered set.
    auto rossi = [&](TRQorGridForm& d) {
        d.EditTipoRicerca->setItemIndex(2);
        d.EditUpper->setChecked(true);
        d.EditStringa->setText("ross");
        Tasto(d.EditStringa, Qt::Key_Return);
    };
    cerca(rossi);
    EXPECT_EQ(nomi(), QStringList({"rossana", "ROSSI"}));
    // The filter sits on the data set itself, not on a copy made by the grid, so it has to be
    // checked and removed there too.
    EXPECT_TRUE(t.Filtrato());
    g.TastoFunzione(Qt::Key_F6);
    EXPECT_EQ(nomi().size(), 5);
    // Esc, too, leaves no filter behind.
    cerca(rossi);
    ASSERT_EQ(nomi().size(), 2);
    cerca([&](TRQorGridForm& d) { Tasto(d.EditStringa, Qt::Key_Escape); });
    EXPECT_EQ(nomi().size(), 5);
    EXPECT_FALSE(t.Filtrato());

    // Choosing a row in the grid moves the set; an edit written back shows in its row.
    g.setCurrentIndex(g.Modello()->index(2, 1));
    // The current row of the grid and that of the data set move together, so the edit below
    // changes the row chosen on the screen.
    EXPECT_EQ(t.RigaCorrente(), 2);
    ASSERT_TRUE(t.Modifica());
    t.ImpostaValore("N", "ZETA");
    t.Registra();
    // Among these names ZETA would sort to one end, yet the edited row is still found at index 2:
    // writing back shows the value without moving the row.
    EXPECT_EQ(g.Modello()->index(2, 1).data().toString(), "ZETA");
    tr.commit();
    EXPECT_EQ(scalare("SELECT COUNT(*) FROM T WHERE N='ZETA'"), "1");
    t.Chiudi();
}

// The grid paints its plain cells itself, with one text layout each; every cell must look as
// the style paints it: texts cut at the cell's edge, numbers on the right, a centred field, the
// column and row colours, a text of two lines, the current cell, one text in several columns;
// and so must a screen painted again from the text lines the grid kept.
class AspettoCelle : public Griglia, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(AspettoCelle, EveryCellLooksAsTheStylePaintsIt)
{
    // Declared before the grid because setStyle does not take ownership: the style has to outlive
    // the widget that paints with it.
    const std::unique_ptr<QStyle> stile(QStyleFactory::create(GetParam()));
    ASSERT_TRUE(stile);
    TDataSetMemoria m;
    db::MemTable& t = m.Tabella();
    t.addColumn("NOME", db::MemTable::Type::String, 60);
    t.addColumn("IMPORTO", db::MemTable::Type::Double);
    t.addColumn("GIORNO", db::MemTable::Type::Date);
    t.addColumn("NOTE", db::MemTable::Type::Memo);
    t.addColumn("CODICE", db::MemTable::Type::String, 5);
    t.open();
    // Between them the rows bring a text wider than its column, negative and null numbers, a null
    // date, a text of two lines, empty texts and the same text in columns of different width and
    // alignment. The last one matters for kept text lines, which must not be reused where the
    // layout differs.
    const QVariantList righe[] = {
        {"ROSSI", 1234.5, QDate(2024, 2, 29), "", "AB"},
        {"Un nome tanto lungo da uscire dalla sua colonna", -1234567.25, QVariant(),
         "prima riga\nseconda riga", "Perù"},
        {"", 0.0, QDate(2023, 12, 31), "nota", ""},
        {"O´NEIL", QVariant(), QDate(2024, 3, 1), "", "X"},
        // The same text in columns of other widths and alignments.
        {"AB", 12.0, QDate(2024, 3, 1), "AB", "AB"},
    };
    for (const QVariantList& r : righe) {
        t.append();
        for (int c = 0; c < r.size(); ++c)
            t.setValue(c, r[c]);
    }
    TQorGrid g;
    g.setStyle(stile.get());
    ApriSuMemoria(g, m);
    m.ImpostaFormati("IMPORTO", ",0.00", "0.00");
    g.Modello()->ImpostaAllineamento("CODICE", Qt::AlignHCenter);
    g.Modello()->ImpostaColoreColonna(2, QColor(200, 230, 255));
    // An invalid colour means that the row has none of its own, so row 2 alone is yellow. It
    // crosses the coloured column 2, which tests how the two colours meet.
    g.Modello()->ColoreRiga = [](int r) { return r == 2 ? QColor(Qt::yellow) : QColor(); };
    g.setColumnWidth(0, 120);
    g.resize(700, 200);
    g.show();
    // The current cell and the focus are drawn in their own way, so one cell is made current and
    // the grid focused before the pictures are taken.
    g.setCurrentIndex(g.Modello()->index(1, 1));
    g.setFocus();
    EXPECT_EQ(g.Modello()->index(0, 1).data().toString(), "1.234,50");

    // The grid painted once, and painted again from the lines it kept.
    const QImage nostra = g.grab().toImage();
    const QImage ridipinta = g.grab().toImage();
    // A plain Qt delegate takes the place of the grid's own, so the third picture of the same
    // grid, in the same state, is what the style paints by itself. It has the grid as its parent
    // and is deleted with it.
    g.setItemDelegate(new QStyledItemDelegate(&g));
    const QImage delloStile = g.grab().toImage();
    for (const QImage* immagine : {&nostra, &ridipinta}) {
        ASSERT_EQ(immagine->size(), delloStile.size());
        // Counts the pixels that differ, as each comparison adds 0 or 1. Sizes are asserted equal
        // first, so the second picture is never read outside its edges.
        int diverse = 0;
        for (int y = 0; y < immagine->height(); ++y)
            for (int x = 0; x < immagine->width(); ++x)
                diverse += immagine->pixel(x, y) != delloStile.pixel(x, y);
        EXPECT_EQ(diverse, 0) << "pixel diversi da quelli dello stile"
                              << (immagine == &ridipinta ? ", dipinta di nuovo" : "");
    }
}

// These two styles are built into the toolkit on each platform, so the suite does not depend on
// the desktop it runs on.
INSTANTIATE_TEST_SUITE_P(Stili, AspettoCelle, ::testing::Values("Fusion", "Windows"));

// The grid draws the lines between its cells itself; they must fall on the pixels, in the
// colour, where the table view draws them: with both headers, without one or both, with hidden
// columns and rows, scrolled, right to left.
struct CasoLinee
{
    const char* nome;
    // Puts the grid into the state of the case, after it is shown and before the first picture is
    // taken.
    std::function<void(TQorGrid&)> prepara;
};

class LineeGriglia : public Griglia, public ::testing::WithParamInterface<CasoLinee>
{
};

TEST_P(LineeGriglia, TheLinesFallWhereTheTableViewDrawsThem)
{
    TDataSetMemoria m;
    db::MemTable& t = m.Tabella();
    t.addColumn("NOME", db::MemTable::Type::String, 30);
    t.addColumn("IMPORTO", db::MemTable::Type::Double);
    t.addColumn("CODICE", db::MemTable::Type::String, 5);
    t.open();
    // Forty rows do not fit in a height of 260, so there are rows below the visible ones and the
    // scrolled case has somewhere to go.
    for (int r = 0; r < 40; ++r) {
        t.append();
        t.setValue(0, QStringLiteral("Cliente %1").arg(r));
        t.setValue(1, r * 1.5);
        t.setValue(2, QStringLiteral("C%1").arg(r % 7));
    }
    TQorGrid g;
    ApriSuMemoria(g, m);
    g.resize(420, 260);
    g.show();
    GetParam().prepara(g);
    QCoreApplication::processEvents();
    ASSERT_EQ(g.gridStyle(), Qt::NoPen); // the view leaves the lines to the grid

    // The whole grid, and a part of the cells painted alone, as an update paints it.
    const QRect parte(37, 23, 150, 90);
    const QImage nostra = g.grab().toImage();
    const QImage nostraParte = g.viewport()->grab(parte).toImage();
    // With a pen style set the table view draws the lines itself, so the same grid in the same
    // state gives the picture to compare with.
    g.setGridStyle(Qt::SolidLine);
    const QImage dellaVista = g.grab().toImage();
    const QImage dellaVistaParte = g.viewport()->grab(parte).toImage();
    // Pictures of different size give -1, which fails the comparison with 0 instead of reading
    // pixels that do not exist.
    const auto diverse = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    EXPECT_EQ(diverse(nostra, dellaVista), 0) << "pixel diversi da quelli della vista";
    EXPECT_EQ(diverse(nostraParte, dellaVistaParte), 0) << "nella parte dipinta da sola";
}

// The cases change where the first line falls and which lines exist: headers shown or hidden,
// hidden columns and rows, a scrolled view and a mirrored one.
INSTANTIATE_TEST_SUITE_P(
    Casi, LineeGriglia,
    ::testing::Values(CasoLinee{"ConIntestazioni", [](TQorGrid&) {}},
                      CasoLinee{"SenzaNumeriDiRiga",
                                [](TQorGrid& g) { g.verticalHeader()->hide(); }},
                      CasoLinee{"SenzaTitoli", [](TQorGrid& g) { g.horizontalHeader()->hide(); }},
                      CasoLinee{"SenzaIntestazioni",
                                [](TQorGrid& g) {
                                    g.verticalHeader()->hide();
                                    g.horizontalHeader()->hide();
                                }},
                      CasoLinee{"ColonnaERigaNascoste",
                                [](TQorGrid& g) {
                                    g.setColumnHidden(0, true);
                                    g.setRowHidden(0, true);
                                    // Row 39 is the last of the forty. With the first and the last
                                    // row hidden, the lines at both ends have to come from the
                                    // rows that are still shown.
                                    g.setRowHidden(39, true);
                                    g.verticalHeader()->hide();
                                    g.horizontalHeader()->hide();
                                }},
                      CasoLinee{"Scorsa",
                                [](TQorGrid& g) {
                                    // The first column is widened so that the horizontal bar has a
                                    // range to move in; the view then starts partway through the
                                    // columns and at the last rows.
                                    g.setColumnWidth(0, 300);
                                    g.horizontalScrollBar()->setValue(37);
                                    g.scrollToBottom();
                                }},
                      CasoLinee{"DaDestraASinistra",
                                [](TQorGrid& g) {
                                    // Mirrored, the columns run from the right edge, so the
                                    // vertical lines fall on the other side of their cells.
                                    g.setLayoutDirection(Qt::RightToLeft);
                                    g.verticalHeader()->hide();
                                }}),
    [](const ::testing::TestParamInfo<CasoLinee>& i) { return std::string(i.param.nome); });
