/*
 * Drives the grid's text search step by step against a small local table and checks where each
 * step lands. Every Caso is a user session: a first search, then possibly repeated "next"
 * searches. The steps of a case share the text, record number and column variables, so their order
 * matters and a later step goes on from the match before it. After a hit, the data set, the grid's
 * current cell and the record label must agree; after a miss, the user must have been told.
 */
#include "core/datasets/data_set_tabella_locale.h"
#include "core/grid/qor_grid.h"
#include "core/grid/ricerca_dato_generico_griglia.h"

#include "platform/ui/scripted_prompts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using localtables::FieldType;

namespace {

struct Passo
{
    const char* modo;
    std::optional<QString> input; // typed into the input box (INIZIALE only)
    // Counted in the order the grid shows, so the same record has another row once the grid is
    // sorted: Mario Rossi is row 0 as loaded and row 2 when sorted by name.
    int riga;                     // grid row of the match, -1 for none
    const char* campo;            // field of the match
};

struct Caso
{
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* nome;
    bool memo;
    bool ordinata; // the user sorted the grid by name first
    std::vector<Passo> passi;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing case
// would be shown as raw bytes.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

// A register window over a local Paradox table: the shared grid, offscreen, with the city
// hidden and the initials moved next to the code; the two labels and the memo control.
class RicercaInGriglia : public ::testing::TestWithParam<Caso>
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
                        {QStringLiteral("NOTE"), FieldType::Memo, 10, 0},
                        {QStringLiteral("SIGLA"), FieldType::Alpha, 4, 0}},
                       1);
        tabella.open();
        // The rows are chosen for the searches. "ross" occurs in rows 0 and 3 of NOME, "allergia"
        // only in the memos of rows 0 and 2 and in different case, and the last row leaves the
        // date, memo and initials empty.
        tabella.appendAll(
            {{1, QStringLiteral("Mario Rossi"), QStringLiteral("Milano"), QDate(1970, 5, 1),
              QStringLiteral("prima riga\r\nallergia"), QStringLiteral("MR")},
             {2,
              QStringLiteral("Anna Verdi"),
              QStringLiteral("Roma"),
              QDate(1985, 12, 25),
              {},
              QStringLiteral("AV")},
             {3, QStringLiteral("Luca Bianchi"), QStringLiteral("Milano"), QDate(2001, 1, 31),
              QStringLiteral("nota breve ALLERGIA"), QStringLiteral("LB")},
             {4, QStringLiteral("Rossana"), QStringLiteral("Torino"), {}, {}, {}}});
        griglia.resize(700, 300);
        griglia.TabellaPiccola = true;
        griglia.SetSorgenteDati(&dati);
        griglia.show();
        dati.Apri();
        // Milano stays in the data but out of sight, which is what HiddenColumnNotSearched relies
        // on.
        griglia.setColumnHidden(dati.IndiceCampo("CITTA"), true);
        // Only the visual position changes. SIGLA keeps its logical index, so IndiceCampo still
        // gives the right column for the checks below.
        griglia.horizontalHeader()->moveSection(
            griglia.horizontalHeader()->visualIndex(dati.IndiceCampo("SIGLA")), 1);
    }

    // Members are destroyed in reverse order: the grid goes before the data set it shows, that
    // before the table it refers to, and the folder holding the table's files goes last.
    QTemporaryDir dir;
    localtables::Table tabella;
    core::TDataSetTabellaLocale dati{tabella};
    core::TQorGrid griglia;
    QLabel totale;
    QLabel record;
    QPlainTextEdit memo;
};

} // namespace

TEST_P(RicercaInGriglia, Cerca)
{
    const Caso& caso = GetParam();
    ui::ScopedPrompts prompts;
    if (caso.ordinata)
        griglia.TitoloDoppioClic(dati.IndiceCampo("NOME"), false);
    // These live outside the loop because SUCCESSIVA gets no input and continues from what the
    // previous step left in them.
    QString testo;
    int numeroRecord = 0;
    int colonna = 0;
    int n = 0;
    for (const Passo& p : caso.passi) {
        SCOPED_TRACE("passo " + std::to_string(++n) + " " + p.modo);
        // Drops what earlier steps left, so the Information checks below see this step's messages
        // alone.
        prompts->clear();
        if (p.input)
            prompts->pushInput(*p.input);
        const bool trovato = core::RicercaDatoGenerico(griglia, testo, &totale, &record, &memo,
                                                       QString::fromLatin1(p.modo), numeroRecord,
                                                       colonna, caso.memo);
        // The total is that of the table's records, not of the matches, and is shown after a miss
        // too.
        EXPECT_EQ(totale.text(), "4");
        // Checked before the outcome is looked at: the data set's controls must be enabled again
        // whether or not something was found.
        EXPECT_FALSE(dati.ControlliDisabilitati());
        if (p.riga < 0) {
            EXPECT_FALSE(trovato);
            EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Information),
                      QStringList{testo + " non trovato"});
            continue;
        }
        // Fatal, unlike the other checks, since the following steps would start from a match that
        // was never made.
        ASSERT_TRUE(trovato);
        EXPECT_TRUE(prompts->texts(ui::ScriptedPrompts::Shown::Information).isEmpty());
        // The table stands on the record and the grid shows it, on the matching cell.
        EXPECT_EQ(dati.RigaCorrente(), p.riga);
        EXPECT_EQ(griglia.currentIndex().row(), p.riga);
        EXPECT_EQ(griglia.currentIndex().column(), dati.IndiceCampo(p.campo));
        // The label counts from 1 while numeroRecord counts from 0.
        EXPECT_EQ(record.text(), QString::number(numeroRecord + 1));
    }
}

// Row by row, then column by column as displayed, is the order the cases expect. Searching "r"
// stops first on "MR" because SIGLA was moved before NOME, then on "Mario Rossi" in the same row,
// then on "Anna Verdi" in row 1, whose "AV" does not match. With the sort on, the names run Anna,
// Luca, Mario, Rossana, so "ross" gives rows 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Casi, RicercaInGriglia,
    ::testing::Values(
        Caso{"FirstMatchThenNextThenNotFound",
             false,
             false,
             {{"INIZIALE", QStringLiteral("ross"), 0, "NOME"},
              {"SUCCESSIVA", {}, 3, "NOME"},
              {"SUCCESSIVA", {}, -1, ""}}},
        Caso{"ColumnsInTheOrderTheUserSees",
             false,
             false,
             {{"INIZIALE", QStringLiteral("r"), 0, "SIGLA"},
              {"SUCCESSIVA", {}, 0, "NOME"},
              {"SUCCESSIVA", {}, 1, "NOME"}}},
        Caso{"HiddenColumnNotSearched",
             false,
             false,
             {{"INIZIALE", QStringLiteral("milano"), -1, ""}}},
        Caso{"DatesAsTheGridShowsThem",
             false,
             false,
             {{"INIZIALE", QStringLiteral("25/12/1985"), 1, "NATO"}}},
        Caso{"MemosOff", false, false, {{"INIZIALE", QStringLiteral("allergia"), -1, ""}}},
        Caso{"MemosOn",
             true,
             false,
             {{"INIZIALE", QStringLiteral("allergia"), 0, "NOTE"},
              {"SUCCESSIVA", {}, 2, "NOTE"},
              {"SUCCESSIVA", {}, -1, ""}}},
        Caso{"TheGridsSortOrderIsWalked",
             false,
             true,
             {{"INIZIALE", QStringLiteral("ross"), 2, "NOME"}, {"SUCCESSIVA", {}, 3, "NOME"}}}),
    [](const auto& info) { return std::string(info.param.nome); });
