/*
 * Exercises the agenda side of TDataModuleKestrumF: generating sheets (AGETEST) and slots (AGERIG)
 * from the base week in SETTB, inserting and renumbering slots, and recording slot changes in
 * STOAGE. A test seeds rows by SQL through DueOperatori, opens operator 1 or 2, queues scripted
 * answers where questions are expected, calls the module and reads the tables back. Diary results
 * are compared as text built by diario, which reads in its own transaction and so sees committed
 * work. Seeding comes before apri, and answers have to be queued before the call that consumes
 * them.
 */
#include "core/datamodules/data_module_kestrumf.h"
#include "core/locks/transazioni_blocco.h"
#include "support/installa.h"
#include "support/kestrumf_di_prova.h"
#include "support/nomi_casi.h"

#include <gtest/gtest.h>

using namespace core;
using Shown = ui::ScriptedPrompts::Shown;

namespace {

// A week from Monday 2 March 2026.
const QDate kLunedi(2026, 3, 2);

// Agenda professional A (sheets of 15 minutes): Monday two rooms, Wednesday one slot,
// Thursday one slot in hours and one after the standard day; nothing on Tuesday and Friday.
const char* kSettimanaBase =
    "INSERT INTO PROFAPP (CODICE, TEMPO) VALUES ('A', 15);"
    "INSERT INTO PROFAPP (CODICE, TEMPO) VALUES ('B', 30);"
    "INSERT INTO SETTB VALUES ('A', 'LUN', '09:00', '1', 255);"
    "INSERT INTO SETTB VALUES ('A', 'LUN', '08:30', '2', NULL);"
    "INSERT INTO SETTB VALUES ('A', 'MER', '10:00', '1', 65280);"
    "INSERT INTO SETTB VALUES ('A', 'GIO', '09:00', '1', NULL);"
    "INSERT INTO SETTB VALUES ('A', 'GIO', '20:00', '1', NULL);"
    "INSERT INTO SETTB VALUES ('B', 'LUN', '11:00', '3', NULL);"
    "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (901, 'OraInizioDefault', '08:00');"
    "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (902, 'OraFineDefault', '19:00');";

// The diary as text, one line per sheet in date order: "dd/MM prof tempo: hour room colour
// number, ...".
QStringList diario(test::DueOperatori& op)
{
    // The read runs in a fresh transaction on the main connection, so rows an operator has written
    // but not committed stay out of the text. The LEFT JOIN keeps a sheet without slots: it comes
    // back as one row with a null hour and prints as its heading alone, for example "02/03 A 15:".
    QStringList righe;
    auto t = AvviaTransazioneNowait(*op.principale);
    db::Query q(*op.principale, *t);
    q.setSql(QStringList{
        "SELECT A.ID, A.DATA, A.CODICEPROFESSIONISTA, A.TIPOTEMPO, B.ORA, B.CODICESTANZA,",
        "B.COLORE, B.PROGRESSIVO, B.DATA AS DATARIGA FROM AGETEST A LEFT JOIN AGERIG B",
        "ON A.ID = B.IDSCHEDA ORDER BY A.DATA, A.CODICEPROFESSIONISTA, B.ORA, B.CODICESTANZA"});
    // Holds the ID of the sheet being printed; it starts empty so the first row opens a heading.
    // Rows are sorted by date and professional, not by ID, so two sheets for the same professional
    // and day would show up as extra headings instead of merging.
    QString scheda;
    for (q.open(); !q.eof(); q.next()) {
        const QString id = q.field("ID").asString();
        if (id != scheda) {
            righe << q.field("DATA").asDate().toString("dd/MM") + " " +
                         q.field("CODICEPROFESSIONISTA").asString() + " " +
                         q.field("TIPOTEMPO").asString() + ":";
            scheda = id;
        }
        // A null hour is the LEFT JOIN's row for an empty sheet: the heading is already in the
        // list and there is no slot to add.
        if (q.field("ORA").isNull())
            continue;
        // A slot carries its sheet's date.
        EXPECT_EQ(q.field("DATARIGA").asDate(), q.field("DATA").asDate());
        // A null colour or number prints as "-", so a slot without a colour that is numbered 1
        // reads "08:30 2 - 1" and the four positions stay readable.
        QString slot = " " + q.field("ORA").asString() + " " + q.field("CODICESTANZA").asString();
        slot += " " + (q.field("COLORE").isNull() ? "-" : q.field("COLORE").asString());
        slot += " " + (q.field("PROGRESSIVO").isNull() ? "-" : q.field("PROGRESSIVO").asString());
        // Appending to last() relies on the heading added above for the sheet's first row; on an
        // empty list it would be invalid.
        righe.last() += slot;
    }
    return righe;
}

struct CasoGenerazione
{
    const char* titolo;
    // Day abbreviations separated by spaces, as in "LUN MER"; days of the range not named here get
    // no sheet.
    const char* giorni;
    // Both ends are included: 1 and 1 means Tuesday alone.
    int primo, ultimo; // days after Monday
    // True passes over a chosen day that has no base week; false makes GeneraSchede ask whether to
    // create a single slot at an hour typed by the operator.
    bool salta;
    // Use "" for nothing to run, not a null pointer: the test reads the first character.
    const char* prima;            // SQL run before
    std::vector<bool> risposte;   // Yes/No answers, in order
    std::vector<const char*> ore; // input boxes' answers
    bool esito;
    // The whole diary after the run, compared after a failure too, so it also states what a
    // stopped run leaves behind.
    QStringList schede;
    QStringList avvisi;
};

// Makes GoogleTest describe a failing case by its title instead of dumping the struct's bytes.
void PrintTo(const CasoGenerazione& c, std::ostream* os)
{
    *os << c.titolo;
}

class Generazione : public ::testing::TestWithParam<CasoGenerazione>
{
};

// "Whole" holds for a sheet, not for the run. When a later day stops the generation, the sheets
// already finished stay in the archive, but without numbers, even though AppNum is on: their last
// position remains "-".
TEST_P(Generazione, SheetsFromTheBaseWeekWholeOrNotAtAll)
{
    const CasoGenerazione& c = GetParam();
    test::DueOperatori op;
    op.esegui(QString::fromUtf8(kSettimanaBase));
    // AppNum set to 1 makes the generation number the slots. It is kept out of kSettimanaBase
    // because other tests use that same week and expect slots without numbers.
    op.esegui("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (903, 'AppNum', '1');");
    if (*c.prima)
        op.esegui(QString::fromUtf8(c.prima));
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    // Drops what opening the operator may have left, so the warnings compared below belong to the
    // generation.
    op.prompts->clear();
    for (bool r : c.risposte)
        op.prompts->pushAnswer(r ? ui::Answer::Yes : ui::Answer::No);
    for (const char* o : c.ore)
        op.prompts->pushInput(QString::fromUtf8(o));
    // It is not handed to GeneraSchede, so it has to exist before the call to collect the titles,
    // texts and positions of the progress display.
    test::AvanzamentoRegistrato avanzamento;

    EXPECT_EQ(dm.GeneraSchede(c.giorni, "A", kLunedi.addDays(c.primo), kLunedi.addDays(c.ultimo),
                              "Professionista A", c.salta),
              c.esito);
    EXPECT_EQ(diario(op), c.schede);
    EXPECT_EQ(op.prompts->texts(Shown::Warning), c.avvisi);
    // Zero left over proves the questions were really asked: a run that skipped its question would
    // leave a Yes or an hour in the queue.
    EXPECT_EQ(op.prompts->pendingAnswers() + op.prompts->pendingInputs(), 0);
    // value(0) gives an empty string when nothing was recorded, so a missing progress display
    // fails the comparison instead of reading outside the list.
    EXPECT_EQ(avanzamento.titoli.value(0), "Generazione schede in corso...");
    EXPECT_EQ(avanzamento.testi.value(0), "Professionista A");
    // Checked for refused and stopped runs as well: the display must be closed on those paths too.
    EXPECT_EQ(avanzamento.aperti, avanzamento.chiusi);

    // A second run over the same range changes nothing.
    if (c.esito) {
        // The same answers are queued again in case the day without a base week asks its question
        // once more. Leftovers are not counted this time, so the run may ask or not; what matters
        // is that it succeeds and leaves hours, colours and numbers as they were.
        op.prompts->clear();
        for (bool r : c.risposte)
            op.prompts->pushAnswer(r ? ui::Answer::Yes : ui::Answer::No);
        for (const char* o : c.ore)
            op.prompts->pushInput(QString::fromUtf8(o));
        EXPECT_TRUE(dm.GeneraSchede(c.giorni, "A", kLunedi.addDays(c.primo),
                                    kLunedi.addDays(c.ultimo), "Professionista A", c.salta));
        EXPECT_EQ(diario(op), c.schede);
    }
}

// Thursday has a slot at 09:00 and one at 20:00, while the standard day in TABX runs from 08:00 to
// 19:00. The second is refused, so the run fails and Thursday's sheet must vanish together with
// its valid 09:00 slot, while Monday's remains.
const QString kFuoriOrario =
    QStringLiteral("Attenzione: l'orario 20:00 non è pervisto nell'orario standard");
const QString kDomanda = QStringLiteral(
    "Attenzione: nella settimana base del professionista non sono presenti orari nel giorno "
    "selezionato; Genero una sola riga nell'orario impostato?");

// Numbers follow the hour and restart on each sheet: Monday's 08:30 in room 2 is 1 and its 09:00
// in room 1 is 2, then Wednesday's 10:00 is 1 again. A slot made from a typed hour goes to room 0
// with no colour, and "9:00" is stored as 09:00. The sheet already present, 77, keeps its own time
// of 5 and its 09:00 slot keeps colour 1 rather than the base week's 255; the missing 08:30 is
// added and both are numbered.
INSTANTIATE_TEST_SUITE_P(
    Casi, Generazione,
    ::testing::Values(
        CasoGenerazione{"lunedi e mercoledi di una settimana",
                        "LUN MER",
                        0,
                        6,
                        true,
                        "",
                        {},
                        {},
                        true,
                        {"02/03 A 15: 08:30 2 - 1 09:00 1 255 2", "04/03 A 15: 10:00 1 65280 1"},
                        {}},
        CasoGenerazione{"giorno senza settimana base saltato",
                        "MAR MER",
                        1,
                        2,
                        true,
                        "",
                        {},
                        {},
                        true,
                        {"04/03 A 15: 10:00 1 65280 1"},
                        {}},
        CasoGenerazione{"giorno senza settimana base una riga alle nove",
                        "MAR MER",
                        1,
                        2,
                        false,
                        "",
                        {true},
                        {"9:00"},
                        true,
                        {"03/03 A 15: 09:00 0 - 1", "04/03 A 15: 10:00 1 65280 1"},
                        {}},
        CasoGenerazione{"giorno senza settimana base rifiutato",
                        "LUN MAR",
                        0,
                        1,
                        false,
                        "",
                        {false},
                        {},
                        false,
                        {"02/03 A 15: 08:30 2 - - 09:00 1 255 -"},
                        {}},
        CasoGenerazione{"orario non valido",
                        "MAR",
                        1,
                        1,
                        false,
                        "",
                        {true},
                        {"nove"},
                        false,
                        {},
                        {"Attenzione: \"nove\" non è un orario valido (scrivere ore e minuti, per "
                         "esempio 09:30)"}},
        CasoGenerazione{"fuori orario la scheda non resta a meta",
                        "LUN GIO",
                        0,
                        6,
                        true,
                        "",
                        {},
                        {},
                        false,
                        {"02/03 A 15: 08:30 2 - - 09:00 1 255 -"},
                        {kFuoriOrario}},
        CasoGenerazione{"scheda gia presente completata",
                        "LUN",
                        0,
                        0,
                        true,
                        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) "
                        "VALUES (77, '2026-03-02', 'A', 5);"
                        "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE) "
                        "VALUES (77, '09:00', '1', '2026-03-02', 1);",
                        {},
                        {},
                        true,
                        {"02/03 A 5: 08:30 2 - 1 09:00 1 1 2"},
                        {}},
        CasoGenerazione{"nessun giorno scelto",
                        "",
                        0,
                        6,
                        true,
                        "",
                        {},
                        {},
                        false,
                        {},
                        {"Nessuna scheda trovata"}}),
    test::PerTitolo());

// Having a fixture of the same name is no clash: the parameterised cases are registered under
// Casi/Generazione, this one under Generazione.
TEST(Generazione, ProgressGoesDayByDayToTheEnd)
{
    test::DueOperatori op;
    op.esegui(QString::fromUtf8(kSettimanaBase));
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    test::AvanzamentoRegistrato avanzamento;
    ASSERT_TRUE(dm.GeneraSchede("LUN", "A", kLunedi, kLunedi.addDays(3), "", true));
    // Without AppNum nothing is numbered.
    EXPECT_EQ(diario(op), QStringList{"02/03 A 15: 08:30 2 - - 09:00 1 255 -"});
    // The range holds four days, Monday to Thursday, and the days that were not chosen count as
    // well. The steps are thirds of 100, rounded to 0, 33, 67 and 100, followed by a closing 100.
    EXPECT_EQ(avanzamento.posizioni, (QList<int>{0, 33, 67, 100, 100}));
    // One display serves the whole range; it is not reopened for each day.
    EXPECT_EQ(avanzamento.aperti, 1);
}

// Covers both sides of the other operator's commit: before it the generation must give up with a
// warning rather than wait or add a second sheet, after it the same call must adopt the sheet it
// finds.
TEST(Generazione, TwoOperatorsOnTheSameDayMakeOneSheet)
{
    test::DueOperatori op;
    op.esegui(QString::fromUtf8(kSettimanaBase));
    TDataModuleKestrumF& a = *op.apri(1).dm;

    // Another operator's generation has made Monday's sheet and not yet committed it.
    auto altra = AvviaTransazioneNowait(*op.principale);
    // The insert uses the transaction altra and stays pending until the explicit commit further
    // down, which is what creates the conflict.
    db::Query q(*op.principale, *altra);
    q.setSql("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) "
             "VALUES (500, '2026-03-02', 'A', 15)");
    q.execute();

    EXPECT_FALSE(a.GeneraSchede("LUN", "A", kLunedi, kLunedi, "", true));
    EXPECT_EQ(op.prompts->texts(Shown::Warning),
              QStringList{"Attenzione: un altro operatore sta generando la scheda del 02/03/2026 "
                          "del professionista A. Riprovare al termine della sua generazione."});
    altra->commit();
    // The heading alone shows that the refused run left no slots behind; sheet 500 is visible now
    // because its transaction has been committed.
    EXPECT_EQ(diario(op), QStringList{"02/03 A 15:"});

    // Once it is committed, the sheet is the one to fill.
    EXPECT_TRUE(a.GeneraSchede("LUN", "A", kLunedi, kLunedi, "", true));
    EXPECT_EQ(diario(op), QStringList{"02/03 A 15: 08:30 2 - - 09:00 1 255 -"});
    // The slots went into sheet 500; a second sheet for the same day would make this 2.
    EXPECT_EQ(op.main("SELECT COUNT(*) FROM AGETEST"), "1");
}

// The standard day from kSettimanaBase, 08:00 to 19:00, includes both ends, so the hours tried are
// the two limits and the minutes just outside them, 7:59 and 19:01.
TEST(InserimentoRiga, OnlyWithinTheStandardDayAndOnAnExistingSheet)
{
    test::DueOperatori op;
    op.esegui(QString::fromUtf8(kSettimanaBase));
    // The sheet has no TIPOTEMPO, which is why its heading below reads "02/03 A :" with nothing
    // before the colon.
    op.esegui(
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2026-03-02', 'A');");
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    op.prompts->clear();

    EXPECT_TRUE(dm.InserisciRecordAgeRig("1", "8:00", "1", ""));   // the start itself
    EXPECT_TRUE(dm.InserisciRecordAgeRig("1", "19:00", "1", "7")); // the end itself
    EXPECT_FALSE(dm.InserisciRecordAgeRig("1", "7:59", "1", ""));
    EXPECT_FALSE(dm.InserisciRecordAgeRig("1", "19:01", "1", ""));
    // Sheet 2 was not inserted, so the hour is good and the sheet is what gets the row refused.
    EXPECT_FALSE(dm.InserisciRecordAgeRig("2", "9:00", "1", ""));
    EXPECT_FALSE(dm.InserisciRecordAgeRig("1", "ore nove", "1", ""));
    // One warning for each of the four refusals above, in call order: index 0 is 7:59 and index 2
    // is the missing sheet. The hour is quoted as it was typed, without a leading zero.
    EXPECT_EQ(op.prompts->texts(Shown::Warning).size(), 4);
    EXPECT_EQ(op.prompts->texts(Shown::Warning).value(0),
              "Attenzione: l'orario 7:59 non è pervisto nell'orario standard");
    EXPECT_EQ(op.prompts->texts(Shown::Warning).value(2),
              "Attenzione: la scheda 2 non esiste più: riga non inserita");
    // A slot already there: the archive refuses it, the error is shown and saved.
    EXPECT_FALSE(dm.InserisciRecordAgeRig("1", "08:00", "1", ""));
    EXPECT_EQ(op.prompts->texts(Shown::Error),
              QStringList{"Errore interno durante l'inserimento del nuovo record in AGERIG"});
    // The folder is that of operator 1, the one opened above.
    EXPECT_TRUE(QFile::exists(op.base.path("user/1/Errore.sql")));

    // The two accepted rows are all that remains: "8:00" was stored as 08:00, the empty last
    // argument became no colour and "7" became the colour. Nothing is numbered by an insertion
    // here.
    EXPECT_EQ(diario(op), QStringList{"02/03 A : 08:00 1 - - 19:00 1 7 -"});
    // Different spellings of the hour find the same slot, with or without a leading zero or
    // seconds; the room is part of the key, so room 2 is not found.
    EXPECT_TRUE(dm.VerificaEsistenzaRecordAgeRig("1", "8:00", "1"));
    EXPECT_TRUE(dm.VerificaEsistenzaRecordAgeRig("1", "08:00:00", "1"));
    EXPECT_FALSE(dm.VerificaEsistenzaRecordAgeRig("1", "08:00", "2"));
}

// Sheets can be picked by ID or, with an empty ID, by a date range. Numbers restart on each sheet
// and do not need AppNum, which is not set here. A slot locked by operator 2 is left out and
// reported without stopping the rest.
TEST(Rinumerazione, ByHourAndRoomAndASlotHeldElsewhereAnswersFalse)
{
    test::DueOperatori op;
    // The slots of sheet 1 are inserted out of order, 09:00 before 08:30, so insertion order
    // cannot pass for the right numbering. Taking DATA from the sheet keeps the slot's date equal
    // to it, which diario checks.
    op.esegui("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2026-03-02', 'A');"
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (2, '2026-03-03', 'A');"
              "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (3, '2026-03-09', 'A');"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) "
              "SELECT ID, '09:00', '1', DATA FROM AGETEST WHERE ID=1;"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) "
              "SELECT ID, '09:00', '2', DATA FROM AGETEST WHERE ID=1;"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) "
              "SELECT ID, '08:30', '1', DATA FROM AGETEST WHERE ID=1;"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) "
              "SELECT ID, '10:00', '1', DATA FROM AGETEST WHERE ID=2;"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) "
              "SELECT ID, '11:00', '1', DATA FROM AGETEST WHERE ID=2;"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA) "
              "SELECT ID, '11:00', '1', DATA FROM AGETEST WHERE ID=3;");
    TDataModuleKestrumF& a = *op.apri(1).dm;
    TDataModuleKestrumF& b = *op.apri(2).dm;
    QString messaggio;

    // Given an ID, the null dates are accepted and sheets 2 and 3 stay unnumbered. Two slots share
    // 09:00, so the room decides: 08:30 gets 1, 09:00 in room 1 gets 2 and in room 2 gets 3.
    ASSERT_TRUE(a.RinumeraAppuntamenti("1", messaggio, {}, {}));
    EXPECT_EQ(messaggio, "");
    EXPECT_EQ(diario(op),
              (QStringList{"02/03 A : 08:30 1 - 1 09:00 1 - 2 09:00 2 - 3",
                           "03/03 A : 10:00 1 - - 11:00 1 - -", "09/03 A : 11:00 1 - -"}));
    // Finding no sheet is an answer of false with a message, both for an unknown ID and for a
    // range, April, in which no sheet falls.
    EXPECT_FALSE(a.RinumeraAppuntamenti("99", messaggio, {}, {}));
    EXPECT_EQ(messaggio, "Nessuna scheda trovata");
    EXPECT_FALSE(a.RinumeraAppuntamenti("", messaggio, QDate(2026, 4, 1), QDate(2026, 4, 30)));
    EXPECT_EQ(messaggio, "Nessuna scheda trovata");

    // Another operator is changing the 11:00 slot of Tuesday: the others are numbered, and the
    // answer says which one was not.
    ASSERT_TRUE(b.CheckLockAgeRig("2", "11:00", "1", true));
    test::AvanzamentoRegistrato avanzamento;
    // Monday plus 6 is 8 March, so the sheet of the 9th is outside the range and keeps its "-".
    EXPECT_FALSE(a.RinumeraAppuntamenti("", messaggio, kLunedi, kLunedi.addDays(6)));
    // The message lists the date, professional and hour of the slot left out, with a carriage
    // return ending each line.
    EXPECT_EQ(messaggio, "Attenzione: non è stato possibile numerare i seguenti appuntamenti:\r"
                         "- Data: 03/03/2026, profess.: A, ora: 11:00\r");
    EXPECT_EQ(diario(op),
              (QStringList{"02/03 A : 08:30 1 - 1 09:00 1 - 2 09:00 2 - 3",
                           "03/03 A : 10:00 1 - 1 11:00 1 - -", "09/03 A : 11:00 1 - -"}));
    EXPECT_EQ(avanzamento.titoli, QStringList{"Numerazione appuntamenti in corso..."});
    // The steps go by sheet, not by slot: two sheets fall in the range, giving 0, 50 and 100.
    EXPECT_EQ(avanzamento.posizioni, (QList<int>{0, 50, 100}));
    // Empty arguments with false release operator 2's lock; without this the next call would
    // report the 11:00 slot again.
    ASSERT_TRUE(b.CheckLockAgeRig({}, {}, {}, false));
    // Monday plus 7 takes in the 9th. Tuesday's 11:00 now gets the 2 it missed, and the sheet of
    // the 9th starts from 1.
    EXPECT_TRUE(a.RinumeraAppuntamenti("", messaggio, kLunedi, kLunedi.addDays(7)));
    EXPECT_EQ(diario(op).value(1), "03/03 A : 10:00 1 - 1 11:00 1 - 2");
    EXPECT_EQ(diario(op).value(2), "09/03 A : 11:00 1 - 1");
}

// ---------------------------------------------------------------------------------------------
// History

struct CasoStorico
{
    const char* titolo;
    // The kind of change, which also decides the OPERAZIONE text: 0 NUOVO, 1 EDITA, 2 ELIMINA, 3
    // CAMBIO ORA. Higher values are refused, as the last test shows with 4 and 7.
    quint8 operazione;
    const char* prima;    // slot 1/09:00/1 before the change (SQL SET list); "" none
    const char* modifica; // the change, SQL run between the two calls
    // The second call looks the slot up by this hour. It differs from 09:00 just in the case that
    // really moves the slot, to 10:30.
    const char* oraDopo;  // the slot's hour after the change
    // The history row afterwards: OPERAZIONE, ORA and the columns that show the change.
    QStringList atteso;
};

void PrintTo(const CasoStorico& c, std::ostream* os)
{
    *os << c.titolo;
}

class Storico : public ::testing::TestWithParam<CasoStorico>
{
};

// Returns one history row as text, its columns joined by "|" in the order used by
// CasoStorico::atteso; changing the list here means changing the expected rows too.
QString rigaStorico(test::DueOperatori& op, const QString& id)
{
    QStringList v;
    for (const char* c : {"OPERAZIONE", "ORA", "CODICEPRESTAZIONE", "CODICECLIENTE",
                          "CODICECOLLEGAMENTO", "TIPOPRESTAZIONE", "NOTE", "COGNOMENOME", "TEL"}) {
        // The cast to text comes first so that COALESCE can put "-" in place of a null whatever
        // the column's type.
        const QString x = op.main(QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(200)), '-') "
                                                 "FROM STOAGE WHERE ID=%2")
                                      .arg(QString::fromLatin1(c), id));
        v << x;
    }
    return v.join('|');
}

// Recording takes two calls around the change. RiversaRecordInStorico copies the slot as it stands
// and returns the history row's ID; AggiornaRecordInStorico then takes that ID, compares the copy
// with the changed slot and settles what the row keeps.
TEST_P(Storico, EveryChangeOfASlotIsRecordedWithItsOperator)
{
    const CasoStorico& c = GetParam();
    test::DueOperatori op;
    op.esegui("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2026-03-02', 'A');"
              "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, COLORE) "
              "VALUES (1, '09:00', '1', '2026-03-02', 255);");
    if (*c.prima)
        op.esegui(QStringLiteral("UPDATE AGERIG SET %1 WHERE IDSCHEDA=1;")
                      .arg(QString::fromUtf8(c.prima)));
    // Opening operator 2 fills op.b, whose context makes the change further down, and puts 2 in
    // the OPERATORE column.
    TDataModuleKestrumF& dm = *op.apri(2).dm;
    QString id;
    // The history stores hours and minutes without seconds, so a row written at 10:15:40 reads
    // back as 10:15:00, earlier than the moment the test began. Starting a minute back absorbs
    // that.
    const QDateTime inizio = QDateTime::currentDateTime().addSecs(-60);
    ASSERT_TRUE(dm.RiversaRecordInStorico("1", "9:00", "1", c.operazione, id));
    ASSERT_FALSE(id.isEmpty());
    // The slot as it was, who and when.
    EXPECT_EQ(op.main("SELECT DATA || '|' || CODICEPROFESSIONISTA || '|' || ORA || '|' || "
                      "CODICESTANZA || '|' || COLORE || '|' || OPERATORE FROM STOAGE WHERE ID=" +
                      id),
              "2026-03-02|A|09:00|1|255|2");
    const QDateTime quando = QDateTime::fromString(
        op.main("SELECT CAST(DATAMODIFICA AS VARCHAR(10)) || ' ' || ORAMODIFICA FROM STOAGE "
                "WHERE ID=" +
                id),
        "yyyy-MM-dd hh:mm");
    EXPECT_GE(quando, inizio);
    EXPECT_LE(quando, QDateTime::currentDateTime());

    // The diary window changes the slot in the operator's own shared transaction.
    TTabXForm& ctx = *op.b.ctx;
    // The loop issues no commit, so AggiornaRecordInStorico has to find the change while it is
    // still pending in this transaction.
    for (const QString& istruzione : db::splitScript(QString::fromUtf8(c.modifica))) {
        db::Query q(ctx.IBDatabase1, ctx.IBTransaction1);
        q.setSql(istruzione);
        q.execute();
    }
    ASSERT_TRUE(dm.AggiornaRecordInStorico("1", c.oraDopo, "1", c.operazione, id));
    // Converted to std::string so that a failure prints readable text.
    EXPECT_EQ(rigaStorico(op, id).toStdString(), c.atteso.join('|').toStdString());
    // Nothing at all may be shown: recording history must not interrupt the operator with a
    // message.
    EXPECT_TRUE(op.prompts->shown.isEmpty());
}

// A new slot keeps what was entered; when just the phone is, the note says nothing was inserted,
// yet TEL is kept. An edit keeps the columns that changed: client 0000001 to 0000002 and note a to
// b are stored, the unchanged OTT becomes "-". A note changed alone counts as no change, and its
// text is not kept. A deletion keeps the old client. An hour change leaves 09:00, the old hour, in
// the row; if the slot is still at 09:00 afterwards, the note says the move did not happen.
INSTANTIATE_TEST_SUITE_P(
    Casi, Storico,
    ::testing::Values(
        CasoStorico{"nuovo appuntamento",
                    0,
                    "",
                    "UPDATE AGERIG SET CODICECLIENTE='0000001', COGNOMENOME='ROSSI', "
                    "NOTE='prima visita';",
                    "09:00",
                    {"NUOVO", "09:00", "-", "0000001", "-", "-", "prima visita", "ROSSI", "-"}},
        CasoStorico{"nuovo senza dati",
                    0,
                    "",
                    "UPDATE AGERIG SET TEL='06 1234';",
                    "09:00",
                    {"NUOVO", "09:00", "-", "-", "-", "-", "OPERAZIONE CON NESSUN INSERIMENTO",
                     "-", "06 1234"}},
        CasoStorico{
            "modifica della sola nota",
            1,
            "CODICECLIENTE='0000001', CODICEPRESTAZIONE='OTT', NOTE='a'",
            "UPDATE AGERIG SET NOTE='b';",
            "09:00",
            {"EDITA", "09:00", "-", "-", "-", "-", "OPERAZIONE CON NESSUN CAMBIAMENTO", "-", "-"}},
        CasoStorico{"modifica di cliente e nota",
                    1,
                    "CODICECLIENTE='0000001', CODICEPRESTAZIONE='OTT', NOTE='a'",
                    "UPDATE AGERIG SET CODICECLIENTE='0000002', NOTE='b';",
                    "09:00",
                    {"EDITA", "09:00", "-", "0000002", "-", "-", "b", "-", "-"}},
        CasoStorico{"eliminazione",
                    2,
                    "CODICECLIENTE='0000001'",
                    "DELETE FROM AGERIG;",
                    "09:00",
                    {"ELIMINA", "09:00", "-", "0000001", "-", "-", "-", "-", "-"}},
        CasoStorico{"cambio ora",
                    3,
                    "CODICECLIENTE='0000001', NOTE='a'",
                    "UPDATE AGERIG SET ORA='10:30';",
                    "10:30",
                    {"CAMBIO ORA", "09:00", "-", "-", "-", "-",
                     "OPERAZIONE CON NESSUN CAMBIAMENTO", "-", "-"}},
        CasoStorico{
            "cambio ora non effettuato",
            3,
            "CODICECLIENTE='0000001', NOTE='a'",
            "UPDATE AGERIG SET NOTE='b';",
            "09:00",
            {"CAMBIO ORA", "09:00", "-", "-", "-", "-", "CAMBIO ORA NON EFFETTUATO", "-", "-"}}),
    test::PerTitolo());

// The sheet exists but has no slots. That is not an error: the first call answers true and writes
// no history row, whereas a bad operation or hour answers false.
TEST(Storico, BadInputIsRefusedAndAMissingSlotRecordsNothing)
{
    test::DueOperatori op;
    op.esegui(
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (1, '2026-03-02', 'A');");
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    QString id;
    EXPECT_TRUE(dm.RiversaRecordInStorico("1", "9:00", "1", 0, id));
    EXPECT_EQ(op.main("SELECT COUNT(*) FROM STOAGE"), "0");
    EXPECT_FALSE(dm.RiversaRecordInStorico("1", "9:00", "1", 4, id));
    EXPECT_FALSE(dm.RiversaRecordInStorico("1", "nove", "1", 0, id));
    EXPECT_FALSE(dm.AggiornaRecordInStorico("1", "9:00", "1", 7, id));
    // The two errors come from operations 4 and 7; the unreadable hour "nove" gives a warning
    // instead.
    EXPECT_EQ(op.prompts->texts(Shown::Error).size(), 2);
    EXPECT_EQ(op.prompts->texts(Shown::Warning).size(), 1);
}

} // namespace
