#include "core/datasets/edit_tabella.h"
#include "core/ui/edit_data.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace core;

namespace {

constexpr int kBackspace = 8;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;
constexpr int kSlash = 0xBF; // any key that is not an editing key
constexpr int kDigit = 0x35;

// Presses and releases a key the way a user does (the completion runs on the release).
void premi(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void digita(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        premi(w, c == QLatin1Char('/') ? Qt::Key_Slash : Qt::Key_0 + (c.unicode() - '0'), c);
}

} // namespace

TEST(CompletaData, Cases)
{
    using E = CompletamentoData;
    struct Case
    {
        const char* testo;
        int tasto;
        E::Esito esito;
        const char* atteso;
        int selInizio;
        int selLunghezza;
    };
    const Case cases[] = {
        {"3", kDigit, E::Testo, "3", 1, 0},
        {"3/", kSlash, E::Testo, "03/", 3, 0},
        {"03", kDigit, E::Testo, "03/", 3, 0},
        {"12", kDigit, E::Testo, "12/", 3, 0},
        {"31", kDigit, E::Testo, "31/", 3, 0},
        {"32", kDigit, E::Errore1, "32", 0, 2},
        {"00", kDigit, E::Errore1, "00", 0, 2},
        {"//", kSlash, E::Errore1, "//", 0, 2},
        {"03/5/", kSlash, E::Testo, "03/05/", 6, 0},
        {"03/05", kDigit, E::Testo, "03/05/", 6, 0},
        {"03/12", kDigit, E::Testo, "03/12/", 6, 0},
        {"03/13", kDigit, E::Errore2, "03/13", 3, 3},
        {"03/00", kDigit, E::Errore2, "03/00", 3, 3},
        {"03/05/24", kDigit, E::Testo, "03/05/2024", 10, 0},
        {"03/05/49", kDigit, E::Testo, "03/05/2049", 10, 0},
        {"03/05/50", kDigit, E::Testo, "03/05/1950", 10, 0},
        {"03/05/00", kDigit, E::Testo, "03/05/2000", 10, 0},
        {"03/05/19", kDigit, E::Testo, "03/05/19", 8, 0},
        {"03/05/20", kDigit, E::Testo, "03/05/20", 8, 0},
        {"03/05/198", kDigit, E::Testo, "03/05/198", 9, 0},
        {"03/05/2x", kDigit, E::Errore3, "03/05/2x", 6, 3},
        {"03/05/-5", kDigit, E::Errore3, "03/05/-5", 6, 3},
        {"03/05/ 5", kDigit, E::Errore3, "03/05/ 5", 6, 3},
        // Editing keys never complete, whatever the text.
        {"03", kBackspace, E::Testo, "03", 2, 0},
        {"32", kDelete, E::Testo, "32", 2, 0},
        {"03/5/", kLeft, E::Testo, "03/5/", 5, 0},
        {"03/05/24", kRight, E::Testo, "03/05/24", 8, 0},
        {"03/05/2x", 3, E::Testo, "03/05/2x", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.testo) + " key " + std::to_string(c.tasto));
        const CompletamentoData r = CompletaData(QString::fromLatin1(c.testo), c.tasto);
        EXPECT_EQ(r.esito, c.esito);
        EXPECT_EQ(r.testo, QString::fromLatin1(c.atteso));
        EXPECT_EQ(r.selInizio, c.selInizio);
        EXPECT_EQ(r.selLunghezza, c.selLunghezza);
    }
}

// Leaving the field completes a date begun with the day from today's month and year; what
// would still be no date stays as typed, for the save's check to name.
TEST(CompletaDataInUscita, Cases)
{
    const QDate oggi(2026, 11, 14);
    const std::pair<const char*, const char*> casi[] = {
        {"14", "14/11/2026"},
        {"14/", "14/11/2026"},
        {"3", "03/11/2026"},
        {"14/3", "14/03/2026"},
        {"14/03/", "14/03/2026"},
        {"14/03/27", "14/03/2027"},
        {"14/03/2027", "14/03/2027"},
        {"", ""},
        {"31/", "31/"},
        {"32", "32"},
        {"14/13", "14/13"},
        {"14/03/2", "14/03/2"},
        {"1a", "1a"},
        {"14/03/2027/1", "14/03/2027/1"},
    };
    for (const auto& [testo, atteso] : casi)
        EXPECT_EQ(CompletaDataInUscita(QString::fromLatin1(testo), oggi), QLatin1String(atteso))
            << ::testing::PrintToString(testo);
}

TEST(TEditData, CompletesWhileTypingAndSelectsErrors)
{
    TDBEditData edit;
    edit.setCampo(QStringLiteral("DATA"));
    edit.show();

    digita(&edit, QStringLiteral("3/5/24"));
    EXPECT_EQ(edit.text(), QStringLiteral("03/05/2024"));
    EXPECT_EQ(edit.cursorPosition(), 10);

    // Backspace on "03/" leaves "03": no completion on editing keys.
    edit.setText(QStringLiteral("03/"));
    premi(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("03"));

    // An arrow key leaves the caret where the user put it.
    edit.setText(QStringLiteral("03/05/2024"));
    edit.setCursorPosition(4);
    premi(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.cursorPosition(), 3);

    edit.clear();
    digita(&edit, QStringLiteral("0313")); // the slash comes by itself
    EXPECT_EQ(edit.text(), QStringLiteral("03/13"));
    EXPECT_EQ(edit.selectionStart(), 3);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("13"));
}

// The field bound to a date column of a table: it shows the current row's date, completes
// what is typed and writes it into the row, which the table then stores.
TEST(TDBEditData, ShowsCompletesAndWritesTheColumnsDate)
{
    test::BaseFolder base;
    auto arch = test::createArchive(base.path("t.fdb"));
    db::runScript(*arch, "CREATE TABLE VISITE (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE);"
                         "INSERT INTO VISITE VALUES (1, '2024-03-07');"
                         "INSERT INTO VISITE VALUES (2, NULL);");
    ui::ScopedPrompts prompts;
    db::Transaction t(*arch, db::TransactionOptions::main());
    TDataSetTabella ds(*arch, "VISITE", &t);
    ds.Apri();
    TDBEditData edit;
    edit.setCampo("DATA");
    edit.setDataSet(&ds);
    edit.show();
    EXPECT_EQ(edit.text(), "07/03/2024");
    ds.Prossimo();
    edit.Aggiorna();
    EXPECT_EQ(edit.text(), "");

    // Typed and completed, then written when the typing ends.
    digita(&edit, QStringLiteral("3/5/24"));
    EXPECT_EQ(edit.text(), "03/05/2024");
    emit edit.editingFinished();
    EXPECT_EQ(ds.StatoAttuale(), TDataSetTabella::Stato::Modifica);
    EXPECT_EQ(ds.Valore("DATA").toDate(), QDate(2024, 5, 3));
    ds.Registra();
    t.commit();
    EXPECT_EQ(test::scalar(*arch, "SELECT DATA FROM VISITE WHERE ID = 2"), "2024-05-03");

    // Not a date: refused, the row keeps its value; emptied: null.
    t.start();
    ds.Chiudi();
    ds.Apri();
    ds.Primo();
    edit.Aggiorna();
    edit.setText("31/02/2024");
    EXPECT_FALSE(edit.Scrivi());
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning).size(), 1);
    EXPECT_EQ(ds.Valore("DATA").toDate(), QDate(2024, 3, 7));
    edit.clear();
    EXPECT_TRUE(edit.Scrivi());
    EXPECT_TRUE(ds.Valore("DATA").isNull());
    ds.Registra();
    t.commit();
    EXPECT_EQ(test::scalar(*arch, "SELECT COUNT(*) FROM VISITE WHERE DATA IS NULL"), "1");
}
