/*
 * Runs the free-text search over a real local table through a view made for the test, and checks
 * where it stops, what it tells the user and what it leaves in the caller's variables. INIZIALE
 * asks for the text and SUCCESSIVA goes on with it, so the steps of a case run in order on one
 * view with the same variables. The search moves the view's cursor and selection, while scripted
 * prompts supply the typed text and keep the messages. The last test covers calls that end before
 * any searching.
 */
#include "core/files/ricerca_dato_generico.h"
#include "core/files/tabelle_locali.h"

#include "platform/ui/scripted_prompts.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using localtables::Field;
using localtables::FieldType;

namespace {

// The window's side over a real local table: the grid shows every field as a column, some
// hidden; the labels and the memo control are plain values the test reads.
class VistaDiProva : public core::RicercaDatoGenericoVista
{
public:
    VistaDiProva(localtables::Table& t, QStringList hidden) : cursor(t), hidden(std::move(hidden))
    {
        cursor.first();
    }

    int recordCount() override { return cursor.recordCount(); }
    void first() override { cursor.first(); }
    void next() override { cursor.next(); }
    bool eof() override { return cursor.eof(); }
    // Counted rather than kept as a flag, so that the test can match each switching off with a
    // switching on.
    void disableControls() override { ++disabled; }
    void enableControls() override { ++enabled; }
    void focusGrid() override { ++focused; }
    // Hidden columns count too, so a column number is also the index of its field; the search has
    // to leave them out through columnVisible.
    int columnCount() override { return cursor.tabella().fields().size(); }
    bool columnVisible(int c) override
    {
        return !hidden.contains(cursor.tabella().fields()[c].name);
    }
    FieldType columnType(int c) override { return cursor.tabella().fields()[c].type; }
    // The search compares text as displayed, not raw values: 2.25 is found as 2,25 and 25 December
    // as 25/12.
    QString columnText(int c) override
    {
        return core::TestoCampoLocale(cursor.value(c), columnType(c));
    }
    int selectedColumn() override { return selected; }
    void selectColumn(int c) override { selected = c; }
    // The optional CR is part of the break, so no line ends with one. An empty memo gives one
    // empty line, not an empty list.
    QStringList memoLines(int c) override
    {
        return cursor.value(c).toString().split(QRegularExpression(QStringLiteral("\r?\n")));
    }
    void setTotalLabel(const QString& text) override { totalLabel = text; }
    void setRecordLabel(const QString& text) override { recordLabel = text; }

    QString selectedField() { return cursor.tabella().fields()[selected].name; }

    core::CursoreTabellaLocale cursor;
    QStringList hidden;
    int selected = 0;
    int disabled = 0;
    int enabled = 0;
    int focused = 0;
    QString totalLabel;
    QString recordLabel;
};

// One call of the search with its expected outcome. Records count from 0, and field is not looked
// at when record is -1.
struct Passo
{
    const char* modo;
    std::optional<QString> input; // the text typed into the input box (INIZIALE only)
    int record;                   // expected record of the match, -1 for none
    const char* field;            // expected field of the match
};

// Each step starts from where the one before it stopped, so the order of the steps is part of the
// case.
struct Caso
{
    // Also the name of the test, so it must be unique and made of letters, digits or underscores.
    const char* label;
    bool memo;
    std::vector<Passo> passi;
};

// GoogleTest finds this through the argument's namespace and prints the label instead of the bytes
// of the struct.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.label;
}

class RicercaDatoGenericoTest : public ::testing::TestWithParam<Caso>
{
protected:
    void SetUp() override
    {
        tabella.setFolder(dir.path());
        tabella.setName(QStringLiteral("RUBRICA"));
        tabella.create({{QStringLiteral("CODICE"), FieldType::Long, 0, 0},
                        {QStringLiteral("NOME"), FieldType::Alpha, 20, 0},
                        {QStringLiteral("CITTA"), FieldType::Alpha, 20, 0},
                        {QStringLiteral("NATO"), FieldType::Date, 0, 0},
                        {QStringLiteral("SALDO"), FieldType::Number, 0, 0},
                        {QStringLiteral("NOTE"), FieldType::Memo, 10, 0},
                        {QStringLiteral("ATTIVO"), FieldType::Logical, 0, 0},
                        {QStringLiteral("IMPORTO"), FieldType::Currency, 0, 0},
                        {QStringLiteral("SIGLA"), FieldType::Alpha, 4, 0}},
                       1, 1252, true);
        // The rows are laid out for the cases: "ross" is in the names of records 0 and 3, "milano"
        // only in CITTA, and "allergia" only in the memos of records 0 and 2, once in capitals.
        // Record 3 has nothing after CITTA, so the search also passes over null fields.
        tabella.appendAll(
            {{1, QStringLiteral("Mario Rossi"), QStringLiteral("Milano"), QDate(1970, 5, 1), 10.5,
              QStringLiteral("prima riga\r\nseconda riga: allergia"), true, 3.0,
              QStringLiteral("MR")},
             {2,
              QStringLiteral("Anna Verdi"),
              QStringLiteral("Roma"),
              QDate(1985, 12, 25),
              2.25,
              {},
              false,
              7.0,
              QStringLiteral("ZZ1")},
             {3, QStringLiteral("Luca Bianchi"), QStringLiteral("Milano"), QDate(2001, 1, 31), 0.0,
              QStringLiteral("nota breve ALLERGIA"), true, 1.0, QStringLiteral("ZZ2")},
             {4, QStringLiteral("Rossana"), QStringLiteral("Torino"), {}, {}, {}, {}, {}, {}}});
    }

    // Declared before tabella, so the table is destroyed while its folder still exists.
    QTemporaryDir dir;
    localtables::Table tabella;
};

TEST_P(RicercaDatoGenericoTest, Searches)
{
    const Caso& caso = GetParam();
    ui::ScopedPrompts prompts;
    VistaDiProva vista(tabella, {QStringLiteral("CITTA")});
    QString testo;
    // Neither value is one the search could leave, so the checks below show that it sets both.
    int numeroRecord = -5;
    int colonna = -5;
    int passo = 0;
    for (const Passo& p : caso.passi) {
        SCOPED_TRACE("passo " + std::to_string(++passo) + " " + p.modo);
        // Drops the prompts of the previous step, so the checks count those of this one alone.
        prompts->clear();
        if (p.input) {
            prompts->pushInput(*p.input);
        }
        const bool trovato = core::RicercaDatoGenerico(vista, testo, QString::fromLatin1(p.modo),
                                                       numeroRecord, colonna, caso.memo);
        EXPECT_EQ(vista.totalLabel, QStringLiteral("4"));
        // Back at 0 after each call, match or not: the column of a match is read from the view's
        // selection.
        EXPECT_EQ(colonna, 0);
        if (p.record >= 0) {
            ASSERT_TRUE(trovato);
            EXPECT_EQ(vista.cursor.position(), p.record);
            EXPECT_EQ(numeroRecord, p.record);
            // The label counts from 1 for the user: record 3 is shown as 4.
            EXPECT_EQ(vista.recordLabel, QString::number(p.record + 1));
            EXPECT_EQ(vista.selectedField(), QString::fromLatin1(p.field));
            EXPECT_TRUE(prompts->texts(ui::ScriptedPrompts::Shown::Information).isEmpty());
        } else {
            EXPECT_FALSE(trovato);
            // The call itself fills testo from the input box; after a SUCCESSIVA the message
            // repeats the text of the earlier INIZIALE.
            EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Information),
                      QStringList({testo + QStringLiteral(" non trovato")}));
        }
        if (QString::fromLatin1(p.modo) == QLatin1String("INIZIALE")) {
            const QStringList asked = prompts->texts(ui::ScriptedPrompts::Shown::Input);
            ASSERT_EQ(asked, QStringList({QStringLiteral("Inserisci il dato generico:")}));
            EXPECT_EQ(prompts->shown.first().caption, QStringLiteral("RICERCA PER DATO GENERICO"));
        }
    }
    // Data-aware controls are off for a plain search and stay on for the memo search.
    EXPECT_EQ(vista.disabled, caso.memo ? 0 : int(caso.passi.size()));
    // Controls switched off come on again after a search without a match too.
    EXPECT_EQ(vista.enabled, vista.disabled);
}

// Matching ignores case and goes through a record's columns from left to right before the next
// record. So "7" stops at record 0, on the year 1970 in NATO, before it reaches record 1. "zz" is
// found in SIGLA, the last column, of record 1, and SUCCESSIVA then has to move to record 2. A
// search past the last match gives "non trovato", and asking again gives the same.
INSTANTIATE_TEST_SUITE_P(
    Casi, RicercaDatoGenericoTest,
    ::testing::Values(
        Caso{"FirstMatchInAName", false, {{"INIZIALE", QStringLiteral("rossi"), 0, "NOME"}}},
        Caso{"NextGoesOnAndEndsNotFound",
             false,
             {{"INIZIALE", QStringLiteral("ROSS"), 0, "NOME"},
              {"SUCCESSIVA", {}, 3, "NOME"},
              {"SUCCESSIVA", {}, -1, ""},
              {"SUCCESSIVA", {}, -1, ""}}},
        Caso{"HiddenColumnsAreSkipped", false, {{"INIZIALE", QStringLiteral("milano"), -1, ""}}},
        Caso{"DatesAndNumbersAsShown",
             false,
             {{"INIZIALE", QStringLiteral("25/12"), 1, "NATO"},
              {"INIZIALE", QStringLiteral("2,25"), 1, "SALDO"}}},
        Caso{"LogicalAndCurrencyAreNotSearched",
             false,
             {{"INIZIALE", QStringLiteral("true"), -1, ""},
              {"INIZIALE", QStringLiteral("7"), 0, "NATO"}}},
        Caso{"MemosOff", false, {{"INIZIALE", QStringLiteral("allergia"), -1, ""}}},
        Caso{"MemosOn",
             true,
             {{"INIZIALE", QStringLiteral("allergia"), 0, "NOTE"},
              {"SUCCESSIVA", {}, 2, "NOTE"},
              {"SUCCESSIVA", {}, -1, ""}}},
        Caso{"AfterTheLastColumnTheNextRecord",
             false,
             {{"INIZIALE", QStringLiteral("zz"), 1, "SIGLA"},
              {"SUCCESSIVA", {}, 2, "SIGLA"},
              {"SUCCESSIVA", {}, -1, ""}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RicercaDatoGenerico, CancelledOrEmptyInputAndOtherModesEndSilently)
{
    QTemporaryDir dir;
    localtables::Table t(dir.path(), QStringLiteral("VUOTA"));
    t.create({{QStringLiteral("NOME"), FieldType::Alpha, 10, 0}}, 0, 1252, true);
    t.append({QStringLiteral("uno")});
    ui::ScopedPrompts prompts;
    VistaDiProva vista(t, {});
    // Leftovers of an earlier search, which an INIZIALE must clear even when the user cancels.
    QString testo = QStringLiteral("vecchio");
    int numeroRecord = 3;
    int colonna = 2;

    prompts->pushInput(std::nullopt); // Cancel
    EXPECT_FALSE(core::RicercaDatoGenerico(vista, testo, QStringLiteral("INIZIALE"), numeroRecord,
                                           colonna, false));
    EXPECT_EQ(testo, QString());
    EXPECT_EQ(numeroRecord, 0);
    EXPECT_EQ(colonna, 0);
    // The total is shown before the user answers or despite the cancel, while the record label is
    // blanked.
    EXPECT_EQ(vista.totalLabel, QStringLiteral("1"));
    EXPECT_EQ(vista.recordLabel, QStringLiteral("    "));

    // An empty string is a confirmed empty box, unlike the nullopt of Cancel; both end without a
    // message.
    prompts->pushInput(QString());
    EXPECT_FALSE(core::RicercaDatoGenerico(vista, testo, QStringLiteral("INIZIALE"), numeroRecord,
                                           colonna, false));
    // The table does hold this text, so only the unknown mode can make the result false.
    testo = QStringLiteral("uno");
    EXPECT_FALSE(core::RicercaDatoGenerico(vista, testo, QStringLiteral("ALTRO"), numeroRecord,
                                           colonna, false));
    // Holds for the three calls together: no message, controls never switched off, focus not moved
    // to the grid.
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Information), QStringList());
    EXPECT_EQ(vista.disabled, 0);
    EXPECT_EQ(vista.focused, 0);
}

} // namespace
