// The sector-study statistics on real archives: the company's main archive and the accounting
// program's, both made empty and given just the fee notes, instalments and services each case
// needs; the result read back through attachments of the test's own.

#include "services/studi/studi_set_form.h"

#include "core/datamodules/chiamata.h"
#include "core/print/st_qor_stampa.h"
#include "core/ui/edit_data.h"
#include "host/archivi_demo.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/ditta.h"
#include "support/pdf.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace services;

namespace {

// ---- the spreading, on its own -------------------------------------------------------------

// Three groups of 340,00, 70,00 and 50,00 (cents below).
const QVector<TGruppoCiclo> kGruppi{{1, 10, 34000}, {2, 20, 7000}, {3, 30, 5000}};

// Renders the shares as "group:cents" pairs parted by one space, in the order the vector holds
// them. One string comparison then catches a missing, extra, misplaced or wrong share, and an
// empty vector gives an empty string.
QString Quote(const QVector<TQuotaGruppo>& quote)
{
    QStringList t;
    for (const TQuotaGruppo& q : quote)
        t << QStringLiteral("%1:%2").arg(q.Gruppo).arg(q.Valore);
    return t.join(QLatin1Char(' '));
}

// Calls the spreading on plain values, with no archive involved. What earlier notes paid is taken
// off the groups in order, then the amount fills what is still open. With 202,25 already paid,
// group 10 has 340,00 - 202,25 = 137,75 open; of 260,50 that leaves 122,75, groups 20 and 30 take
// 70,00 and 50,00, and the last 2,75 goes to no group.
TEST(RipartisciFattura, SharesFollowTheGroupsTheEarlierFeeNotesLeftOpen)
{
    const struct
    {
        const char* caso;
        QVector<TGruppoCiclo> gruppi;
        // Cents paid by the earlier fee notes of the cycle. They use up the groups from the first
        // on: 14000 over 10000, 8000 and 5000 closes the first and leaves 4000 of the second open.
        qint64 precedenti;
        // Cents to spread now. The limit of 10,00 applies to the rest left after a group is
        // filled, not to the amount itself: 500 on open groups still gives 10:500, while 35000
        // over a group of 34000 leaves 1000 and stops there.
        qint64 importo;
        // The expected shares. Once the whole 34000 + 7000 + 5000 = 46000 is paid nothing is open
        // any more, yet a further 3000 is not dropped: it lands on the last group.
        const char* quote;
    } casi[] = {
        {"a small fee note on open groups", kGruppi, 0, 500, "10:500"},
        {"the first fee note of a cycle", kGruppi, 0, 20025, "10:20025"},
        {"the open part first, then whole groups", kGruppi, 20225, 26050,
         "10:13775 20:7000 30:5000"},
        // 500,00 over 340,00 leaves 160,00: after 70,00 the rest is 90,00, after 80,00 ...
        {"a rest of exactly 10,00 stops",
         {{1, 10, 34000}, {2, 20, 15000}, {3, 30, 5000}},
         0,
         35000,
         "10:34000"},
        {"a rest of 10,01 goes on",
         {{1, 10, 34000}, {2, 20, 15000}, {3, 30, 5000}},
         0,
         35001,
         "10:34000 20:1001"},
        {"earlier notes pay the first group and 40,00 of the second",
         {{1, 10, 10000}, {2, 20, 8000}, {3, 30, 5000}},
         14000,
         9000,
         "20:4000 30:5000"},
        {"a group paid to the cent is not paid again", kGruppi, 34000, 6000, "20:6000"},
        {"every group paid: the amount stays with the last", kGruppi, 46000, 3000, "30:3000"},
        {"no groups, nothing to spread on", {}, 0, 3000, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(Quote(RipartisciFattura(c.gruppi, c.precedenti, c.importo)),
                  QLatin1String(c.quote));
    }
}

// Each pair of the table is asked in both directions, since an order used for sorting must not say
// yes both ways. Number 9 of 1 March comes before number 10 of 1 February, which rules out a
// comparison by date within a line and also one by text, where "10" would sort before "9".
TEST(FatturaPrecedente, NumbersCountOnlyWithinTheirYearAndLine)
{
    // Amounts and the last member stay zero or empty, so they cannot influence the answer.
    const auto f = [](int id, const char* linea, QDate data, const char* numero) {
        return TFatturaStudi{id, linea, data, numero, 0, 0, {}};
    };
    const struct
    {
        TFatturaStudi a, b;
        bool precedente;
    } casi[] = {
        // An earlier year comes first whatever its number.
        {f(1, "FT", {2023, 12, 1}, "00090"), f(2, "FT", {2024, 1, 5}, "00001"), true},
        {f(2, "FT", {2024, 1, 5}, "00001"), f(1, "FT", {2023, 12, 1}, "00090"), false},
        // Within a year and line, numbers as numbers.
        {f(3, "FT", {2024, 3, 1}, "9"), f(4, "FT", {2024, 2, 1}, "10"), true},
        {f(4, "FT", {2024, 2, 1}, "10"), f(3, "FT", {2024, 3, 1}, "9"), false},
        // Across lines of one year, by date.
        {f(5, "F2", {2024, 2, 1}, "00007"), f(6, "FT", {2024, 3, 1}, "00002"), true},
        {f(6, "FT", {2024, 3, 1}, "00002"), f(5, "F2", {2024, 2, 1}, "00007"), false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.a.Numero.toStdString() + " / " + c.b.Numero.toStdString());
        EXPECT_EQ(FatturaPrecedente(c.a, c.b), c.precedente);
    }
}

// ---- the computation on the archives -------------------------------------------------------

class StudiSettore : public ::testing::Test
{
protected:
    // The steps depend on each other: the accounting file must exist and the company's parameters
    // must name it before the session starts, because the last assertion asks the session's data
    // module to connect to it.
    void SetUp() override
    {
        ditta.creaArchivio(false);
        ditta.collegaArchivio();
        const QString cartella = ditta.base.path("DEMO/contabilita");
        // The archive file is created inside this folder, and the database engine does not make
        // missing folders.
        QDir().mkpath(cartella);
        const QString contabile = cartella + "/contabilita.fdb";
        test::createArchive(contabile, host::SchemiArchivio("contabilita"))->detach();
        // These four parameters tie company DEMO to the accounting archive: the link is switched
        // on, and the last one carries the full path of the file just created.
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Directory contabilità", cartella + "/");
        ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
        ditta.parametro(1, "DEMO", "Archivio Brelona FB", contabile);
        // Attachments separate from the session's own. What the tests read through them is what
        // the computation has committed, not what it still holds in an open transaction.
        principale = test::attachArchive(ditta.archivio);
        contabilita = test::attachArchive(contabile);
        // Fattura writes its rows on line FT and Elabora asks for the same line. This single row
        // is also why the window's line list has exactly one entry.
        contabilita->executeImmediate(
            "INSERT INTO LINEE (NOME, DESCRIZIONE, TIPO) VALUES ('FT', 'Fatture', 'FT')");
        // Service groups 1 to 3 in sector groups 10, 20 and 30 (30 without a description);
        // X has no group.
        for (const char* sql :
             {"INSERT INTO GRPREST VALUES ('G1', 'Conservativa', 1, 10)",
              "INSERT INTO GRPREST VALUES ('G2', 'Protesi', 2, 20)",
              "INSERT INTO GRPREST VALUES ('G3', 'Igiene', 3, 30)",
              "INSERT INTO G_GRSETT VALUES (10, 'Conservativa ed endodonzia')",
              "INSERT INTO G_GRSETT VALUES (20, 'Protesi')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, GRUPPOPRESTAZIONE) VALUES ('A', 'G1')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, GRUPPOPRESTAZIONE) VALUES ('B', 'G2')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, GRUPPOPRESTAZIONE) VALUES ('C', 'G3')",
              "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('X')"})
            principale->executeImmediate(sql);
        chiamata = core::TChiamata::Avvia(1, nullptr);
        ASSERT_TRUE(chiamata);
        ASSERT_TRUE(chiamata->DataModule()->CheckCollegamentoContabilita());
    }
    // The window is built on the data module cell of chiamata, so it has to go before the session
    // does.
    void TearDown() override
    {
        form.reset();
        chiamata.reset();
    }

    // A first visit of a service of the patient's cycle (its further visits do not count).
    void Servizio(const QString& paziente, int ciclo, const QString& codice, const QString& prezzo,
                  int seduta = 1)
    {
        // Quantity and date are fixed, so the price alone is the value of the service. It enters
        // the statement as decimal text with a point, which keeps its cents exact: no floating
        // point value stands in between.
        principale->executeImmediate(
            QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                           "DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
                           "NRSEDUTA) VALUES (GEN_ID(ID_G_ESEGUITO_COUNTER, 1), '%1', %2, "
                           "'2024-01-10', '%3', %4, 1, %5)")
                .arg(paziente)
                .arg(ciclo)
                .arg(codice, prezzo)
                .arg(seduta));
    }
    // The patient's cycle 1: 340,00 of group 10, 70,00 of group 20, 50,00 of group 30.
    void CicloBase(const QString& paziente, int ciclo = 1)
    {
        Servizio(paziente, ciclo, "A", "240");
        Servizio(paziente, ciclo, "A", "100");
        // A second visit, which must stay out of the totals. Counted, it would raise group 10 from
        // 240 + 100 = 340,00 to 1240,00.
        Servizio(paziente, ciclo, "A", "900", 2);
        Servizio(paziente, ciclo, "B", "70");
        Servizio(paziente, ciclo, "C", "50");
    }
    // A fee note in the accounting archive and the instalment it was made from.
    void Fattura(int id, const QString& data, const QString& numero, const QString& totale,
                 const QString& paziente, int ciclo, const QString& articolo15 = "0",
                 bool conRata = true)
    {
        // The fee note row names the patient but not the cycle. The cycle is found only on the
        // instalment, which repeats the id of this row in CODICEINTERNOPARCELLA.
        contabilita->executeImmediate(
            QStringLiteral("INSERT INTO FATTURE (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, "
                           "TOTALEDOCUMENTO, ARTICOLO15A, CODICECLIENTE) VALUES (%1, 'FT', '%2', "
                           "'%3', %4, %5, '%6')")
                .arg(id)
                .arg(data, numero, totale, articolo15, paziente));
        // Without the instalment the run cannot trace the fee note back to a patient and stops;
        // AStopUndoesTheWholeRun relies on that.
        if (conRata)
            principale->executeImmediate(
                QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, PAGATO, "
                               "CODICEINTERNOPARCELLA, NUMEROPARCELLA) VALUES "
                               "(GEN_ID(ID_G_RATE_COUNTER, 1), '%1', %2, %3, %4, '%5')")
                    .arg(paziente)
                    .arg(ciclo)
                    .arg(totale)
                    .arg(id)
                    .arg(numero));
    }
    // ROSSI's cycle paid by two fee notes with 2,00 of stamp duty each.
    void DueFatture()
    {
        CicloBase("0000001");
        // The stamp duty is part of the total but is not spread: 202,25 - 2,00 leaves 200,25 for
        // the groups. The next note in turn spreads 262,50 - 2,00 = 260,50.
        Fattura(1, "2024-02-01", "00001", "202.25", "0000001", 1, "2");
        Fattura(2, "2024-03-01", "00002", "262.50", "0000001", 1, "2");
    }
    bool Elabora(qint64 tolleranza = 0, QDate inizio = {2024, 1, 1}, QDate fine = {2024, 12, 31})
    {
        // A new object for each run: whatever a second run knows of the first, it has read from
        // the tables. The tolerance is in cents, so 200 stands for 2,00.
        TDatiStudiSettore dati(*chiamata->Contesto());
        const bool ok = dati.Elabora({inizio, fine, "FT", tolleranza});
        // Copied out before the local object goes, and on a stopped run as well.
        saltate = dati.FattureSaltate;
        return ok;
    }
    QString Valore(const QString& sql) { return test::scalar(*principale, sql); }
    // The headers as "<id fee note>:<patient>/<cycle> prec <earlier>", by fee note.
    QString Testate()
    {
        QStringList t;
        // A transaction of its own for each call, so that it sees the rows committed by the run
        // just finished and not an older state.
        db::Transaction tr(*principale, db::TransactionOptions::readOnly());
        db::Query q(*principale, tr);
        q.setSql("SELECT IDDOCUMENTO, CODICEPAZIENTE, NUMEROCICLODICURA, TOTALEDOCPRECEDENTI "
                 "FROM G_STUDIT ORDER BY IDDOCUMENTO");
        for (q.open(); !q.eof(); q.next())
            t << QStringLiteral("%1:%2/%3 prec %4")
                     .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                          q.field(3).asString());
        return t.join(QStringLiteral(", "));
    }
    // The shares of every header as "<fee note>:<group>=<value>", by fee note and group.
    QString Quote()
    {
        QStringList t;
        db::Transaction tr(*principale, db::TransactionOptions::readOnly());
        db::Query q(*principale, tr);
        // The shares hang from the header's own ID, while the text shows the id of the fee note. A
        // share whose header is gone would not appear here, so the tests on deletion count the
        // tables directly.
        q.setSql("SELECT T.IDDOCUMENTO, R.CODICEGRUPPOSETT, R.VALOREGRUPPONELDOC FROM G_STUDIR R "
                 "JOIN G_STUDIT T ON T.ID = R.ID_STUDIT ORDER BY 1, 2");
        for (q.open(); !q.eof(); q.next())
            t << QStringLiteral("%1:%2=%3")
                     .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString());
        return t.join(QLatin1Char(' '));
    }
    // Gives the stored groups as "<cycle>/<group>=<total>". The cycle is deliberately not a
    // filter: a run that touched the rows of another cycle of the same patient would show.
    QString Gruppi(const QString& paziente)
    {
        QStringList t;
        db::Transaction tr(*principale, db::TransactionOptions::readOnly());
        db::Query q(*principale, tr);
        q.setSql("SELECT NUMEROCICLODICURA, CODICEGRUPPOSETT, TOTALEGRUPPOSETT FROM G_STUDIGR "
                 "WHERE CODICEPAZIENTE = :P ORDER BY 1, 2");
        q.setString("P", paziente);
        for (q.open(); !q.eof(); q.next())
            t << QStringLiteral("%1/%2=%3")
                     .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString());
        return t.join(QLatin1Char(' '));
    }

    // Declared first and therefore destroyed last, after the attachments and the session that work
    // on its archives.
    test::Ditta ditta;
    std::unique_ptr<db::Database> principale, contabilita;
    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<TStudiSetForm> form;
    // Records the boxes shown and gives them the answers queued beforehand. The texts pile up
    // until clear() is called, so a test with several runs either clears them or counts them all
    // together.
    ui::ScopedPrompts prompts;
    // Fee notes the latest Elabora left for another run.
    int saltate = 0;
};

// Each fee note gets its header, its shares after what the earlier ones paid, and the cycle
// its groups; a second run over the same period adds nothing, and a period without fee notes
// completes at once.
TEST_F(StudiSettore, ASecondRunSkipsWhatTheFirstProcessed)
{
    DueFatture();
    ASSERT_TRUE(Elabora());
    EXPECT_EQ(prompts->texts(), QStringList{});
    EXPECT_EQ(Testate(), "1:0000001/1 prec 0.00, 2:0000001/1 prec 202.25");
    // The first note takes 200,25 of group 10. For the second, the earlier payment counts with its
    // stamp duty: 340,00 - 202,25 = 137,75 is open, then come 70,00 and 50,00, and the 2,75 left
    // of 260,50 is not stored.
    EXPECT_EQ(Quote(), "1:10=200.25 2:10=137.75 2:20=70.00 2:30=50.00");
    EXPECT_EQ(Gruppi("0000001"), "1/10=340.00 1/20=70.00 1/30=50.00");
    // 340,00 + 70,00 + 50,00: the 900,00 of the second visit is not in the cycle's total.
    EXPECT_EQ(Valore("SELECT MIN(TOTALECICLODICURA) FROM G_STUDIT"), "460.00");

    ASSERT_TRUE(Elabora());
    EXPECT_EQ(Testate(), "1:0000001/1 prec 0.00, 2:0000001/1 prec 202.25");
    EXPECT_EQ(Quote(), "1:10=200.25 2:10=137.75 2:20=70.00 2:30=50.00");

    // No fee note falls in 2020. The run must still succeed, and must leave alone the two headers
    // of the other period.
    ASSERT_TRUE(Elabora(0, {2020, 1, 1}, {2020, 12, 31}));
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_STUDIT"), "2");
    EXPECT_EQ(prompts->texts(), QStringList{});
}

// Amounts reach the tables to the cent, however large; services without a group are one
// group stored as 0.
TEST_F(StudiSettore, AmountsKeepTheirCents)
{
    Servizio("0000001", 1, "A", "1234567.89");
    Servizio("0000001", 1, "X", "0.01");
    Fattura(1, "2024-02-01", "00001", "1234567.89", "0000001", 1);
    ASSERT_TRUE(Elabora());
    EXPECT_EQ(Gruppi("0000001"), "1/0=0.01 1/10=1234567.89");
    // Group 0 comes before group 10 and takes its 0,01 first, which leaves 1234567,88 of the note
    // for group 10, one cent short of that group's total.
    EXPECT_EQ(Quote(), "1:0=0.01 1:10=1234567.88");
    EXPECT_EQ(Valore("SELECT TOTALEDOCUMENTO FROM G_STUDIT"), "1234567.89");
}

// Numbers restart each year: fee note 00005 of 2023 and 00005 of 2024 are two fee notes of two
// cycles, and the 2023 one is earlier than 00001 of 2024 in the same cycle.
TEST_F(StudiSettore, TheSameNumberInTwoYearsCreditsTheRightCycles)
{
    CicloBase("0000001");
    // Another patient and another cycle number, so a note matched to the wrong instalment by its
    // number 00005 would show both in the header and in the earlier amount.
    Servizio("0000002", 3, "A", "500");
    Fattura(11, "2023-05-01", "00005", "100", "0000001", 1);
    Fattura(12, "2024-01-10", "00001", "100", "0000001", 1);
    Fattura(13, "2024-02-01", "00005", "100", "0000002", 3);
    ASSERT_TRUE(Elabora(0, {2023, 1, 1}, {2024, 12, 31}));
    EXPECT_EQ(prompts->texts(), QStringList{});
    // Note 12 carries 100,00 already paid by note 11, though its number is the lower one: the year
    // decides before the number. Note 13 starts from zero because its cycle is its own.
    EXPECT_EQ(Testate(),
              "11:0000001/1 prec 0.00, 12:0000001/1 prec 100.00, 13:0000002/3 prec 0.00");
    EXPECT_EQ(Quote(), "11:10=100.00 12:10=100.00 13:10=100.00");
}

// A stop on the third fee note takes back what the run wrote for the first two.
TEST_F(StudiSettore, AStopUndoesTheWholeRun)
{
    DueFatture();
    // The last argument leaves out the instalment. The date makes it the last of the three notes,
    // so two of them are already worked out when the run stops.
    Fattura(3, "2024-04-01", "00003", "10", "0000001", 1, "0", false);
    EXPECT_FALSE(Elabora());
    EXPECT_EQ(prompts->texts(),
              QStringList{"Errore Grave: impossibile risalire al paziente della  fattura 00003 "
                          "del 01/04/2024. La testata della fattura negli studi settore verrà "
                          "eliminata. Correggere i dati e ripetere l'elaborazione."});
    // The message speaks only of the header of this fee note, but the shares, the groups and the
    // headers of the two good notes must be gone as well.
    for (const char* t : {"G_STUDIT", "G_STUDIR", "G_STUDIGR"})
        EXPECT_EQ(Valore(QStringLiteral("SELECT COUNT(*) FROM ") + t), "0") << t;
}

// The tolerance lets a fee note exceed the cycle's groups by at most its amount.
TEST_F(StudiSettore, TheToleranceBoundsAFeeNoteOverTheServices)
{
    CicloBase("0000001");
    // 462,00 against services for 460,00 is over by 2,00, exactly the tolerance of 200 cents
    // passed below, and is still accepted.
    Fattura(1, "2024-02-01", "00001", "462.00", "0000001", 1);
    ASSERT_TRUE(Elabora(200));
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_STUDIT"), "1");

    // One cent more: 2,01 over the services, past the tolerance. The header stored by the
    // successful run before must survive this stop.
    Fattura(2, "2024-02-02", "00002", "462.01", "0000001", 1);
    ASSERT_FALSE(Elabora(200));
    // The prompts were not cleared in between, so one text in all also proves that the accepted
    // note raised no box.
    ASSERT_EQ(prompts->texts().size(), 1);
    EXPECT_TRUE(prompts->texts()[0].startsWith("Errore Grave: nella fattura 00002 del 02/02/2024 "
                                               "il totale pagato nella fattura supera"));
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_STUDIT"), "1");
}

// Stored groups that no longer match the services: No leaves them and the patient's fee notes
// for another run (asked once), Cancel stops, Yes rebuilds the current cycle's groups only.
TEST_F(StudiSettore, GroupDiscrepanciesAreAskedAboutOncePerPatient)
{
    CicloBase("0000001", 1);
    CicloBase("0000001", 2);
    CicloBase("0000002", 1);
    // Group 10 of cycle 1 is stored as 999,00 while the services give 340,00: this is the
    // discrepancy the run must ask about.
    principale->executeImmediate("INSERT INTO G_STUDIGR VALUES ('0000001', 1, 1, 10, 999)");
    // A group no service of cycle 2 belongs to. No fee note below is of that cycle, so the row has
    // to outlive all three answers.
    principale->executeImmediate("INSERT INTO G_STUDIGR VALUES ('0000001', 2, 9, 90, 1)");
    Fattura(21, "2024-02-01", "00001", "100", "0000001", 1);
    Fattura(22, "2024-02-02", "00002", "100", "0000001", 1);
    Fattura(23, "2024-02-03", "00003", "100", "0000002", 1);

    // A single answer is queued although two notes of the patient meet the discrepancy, since the
    // question is put once per patient.
    prompts->pushAnswer(ui::Answer::No);
    ASSERT_TRUE(Elabora()) << prompts->texts().join("\n---\n").toStdString();
    ASSERT_EQ(prompts->texts().size(), 1);
    EXPECT_TRUE(prompts->texts()[0].startsWith("Attenzione: discrepanze nella tabella G_STUDIGR.\n"
                                               "Discrepanze in Totale Gruppo tra memoria e disco "
                                               "per la fattura 00001 del 01/02/2024."));
    // Both notes of the first patient are left aside, while the second patient's note is processed
    // in the same run.
    EXPECT_EQ(saltate, 2);
    EXPECT_EQ(Testate(), "23:0000002/1 prec 0.00");
    EXPECT_EQ(Gruppi("0000001"), "1/10=999.00 2/90=1.00");

    prompts->clear();
    prompts->pushAnswer(ui::Answer::Cancel);
    EXPECT_FALSE(Elabora());
    // The header written by the run answered with No is still there: Cancel takes back its own
    // run, not the ones before.
    EXPECT_EQ(Testate(), "23:0000002/1 prec 0.00");

    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    ASSERT_TRUE(Elabora());
    EXPECT_EQ(prompts->texts().size(), 1);
    EXPECT_EQ(saltate, 0);
    EXPECT_EQ(Testate(), "21:0000001/1 prec 0.00, 22:0000001/1 prec 100.00, "
                         "23:0000002/1 prec 0.00");
    // Group 10 goes from 999,00 back to 340,00 and the two groups that were not stored are added,
    // while cycle 2 keeps its odd row.
    EXPECT_EQ(Gruppi("0000001"), "1/10=340.00 1/20=70.00 1/30=50.00 2/90=1.00");
}

// The reset empties the three tables; the next run rebuilds everything from the services as
// they are now.
TEST_F(StudiSettore, TheResetLetsTheRunStartAgain)
{
    DueFatture();
    ASSERT_TRUE(Elabora());
    // Changes the services after they were consolidated: group 30 goes from 50,00 to 60,00 and the
    // cycle from 460,00 to 470,00.
    principale->executeImmediate("UPDATE G_ESEGUITO SET PREZZOPRESTAZIONE = 60 "
                                 "WHERE CODICEPRESTAZIONE = 'C'");
    QString errore;
    ASSERT_TRUE(TDatiStudiSettore(*chiamata->Contesto()).Azzera(errore)) << errore.toStdString();
    for (const char* t : {"G_STUDIT", "G_STUDIR", "G_STUDIGR"})
        EXPECT_EQ(Valore(QStringLiteral("SELECT COUNT(*) FROM ") + t), "0") << t;
    ASSERT_TRUE(Elabora());
    EXPECT_EQ(Gruppi("0000001"), "1/10=340.00 1/20=70.00 1/30=60.00");
    // With 60,00 in group 30 there is now room for the whole rest of the second note: 260,50 -
    // 137,75 - 70,00 = 52,75.
    EXPECT_EQ(Quote(), "1:10=200.25 2:10=137.75 2:20=70.00 2:30=52.75");
}

// ---- the window ----------------------------------------------------------------------------

TEST_F(StudiSettore, TheCommandsCheckThePeriodFirst)
{
    form = std::make_unique<TStudiSetForm>(nullptr, chiamata->CellaDataModule());
    // The list is filled from the accounting archive, which holds the one line inserted by SetUp.
    // The cases below select it as index 0.
    ASSERT_EQ(form->ComboLinea->count(), 1);
    const struct
    {
        const char *inizio, *fine;
        bool linea;
        const char *tolleranza, *messaggio;
    } casi[] = {
        {"", "31/12/2024", true, "", "E' necessario specificare un range date"},
        {"01/01/2024", "31/12/2024", false, "", "E' necessario specificare una linea"},
        {"31/02/2024", "31/12/2024", true, "", "E' necessario specificare una data inizio valida"},
        {"01/01/2024", "domani", true, "", "E' necessario specificare una fine inizio valida"},
        {"01/02/2024", "31/01/2024", true, "",
         "La data fine non può essere precedente alla data inizio"},
        {"01/01/2024", "31/12/2024", true, "2,5x", "Specificare un valore tolleranza valido"},
        {"01/01/2024", "31/12/2024", true, "1e3", "Specificare un valore tolleranza valido"},
    };
    // Each case spoils one input and keeps the others valid, and exactly one message is expected:
    // the click must stop at the check that fails. An exponent such as "1e3" is refused too,
    // although a plain conversion to a number would accept it.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.messaggio);
        form->EditDataIniziale->setText(c.inizio);
        form->EditDataFinale->setText(c.fine);
        form->ComboLinea->setCurrentIndex(c.linea ? 0 : -1);
        form->EditTolleranza->setText(c.tolleranza);
        prompts->clear();
        form->ButtonRiversaFattureClick();
        EXPECT_EQ(prompts->texts(), QStringList{c.messaggio});
    }
    // A point typed in the tolerance is the decimal comma.
    form->EditTolleranza->setText("2");
    // insert() changes the text without any key event, so the handler that follows a key is called
    // by hand on the next line.
    form->EditTolleranza->insert(".");
    form->EditTolleranzaKeyPress();
    EXPECT_EQ(form->EditTolleranza->text(), "2,");
}

// Computed from the window, then listed and printed: the PDF shows every fee note with its
// groups' shares, the dates as typed, and an empty description for a group without one.
TEST_F(StudiSettore, TheListIsPrintedWithEveryFeeNoteAndGroup)
{
    DueFatture();
    form = std::make_unique<TStudiSetForm>(nullptr, chiamata->CellaDataModule());
    form->ComboLinea->setCurrentIndex(0);
    form->EditDataIniziale->setText("01/01/2024");
    form->EditDataFinale->setText("31/12/2024");
    // Nothing has been computed yet, so the list has no rows to print and says so instead of
    // asking for confirmation.
    form->ButtonElencaFattClick();
    EXPECT_EQ(prompts->texts(), QStringList{"Nessun dato consolidato nel periodo indicato"});

    prompts->clear();
    // Answers the confirmation the computation asks for before it starts.
    prompts->pushAnswer(ui::Answer::Yes);
    form->ButtonRiversaFattureClick();
    EXPECT_EQ(prompts->texts().last(), "Elaborazione completata");
    EXPECT_FALSE(form->PanelElab->isVisible());

    QTemporaryDir cartella;
    const QString progetto = cartella.path() + "/STDETSET.LST";
    // The report layout is copied out of the resources into the temporary folder, where the PDF is
    // written too, so that nothing is left behind.
    ASSERT_TRUE(QFile::copy(":/report/STDETSET.LST", progetto));
    const QString pdf = cartella.path() + "/dettagli.pdf";
    // Runs just before the print: it checks what the window prepared, then turns the print into a
    // PDF file. It holds references to locals of this test while the window lives on in the
    // fixture, so no print may be started after the body ends.
    form->PrimaDiStampare = [&](core::TStQorStampa& s) {
        EXPECT_EQ(s.Parametri.TitoloStampa, "Stampa dettagli Settore");
        EXPECT_EQ(s.Azione, 1);
        s.Parametri.Report = progetto;
        s.Parametri.DirectoryTemp = cartella.path();
        s.Azione = 7;
        s.Parametri.File.Tipo = 1;
        s.Parametri.File.Nome = pdf;
        s.Parametri.File.GeneraImplicitamente = true;
    };
    // A short form of the same day. It must be understood as 1 January 2024 for the search, yet be
    // printed exactly as typed.
    form->EditDataIniziale->setText("1/1/24");
    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    form->ButtonElencaFattClick();
    EXPECT_EQ(prompts->texts(), QStringList{"Stampo Dettagli Settore del periodo indicato?"});
    const QStringList pagine = test::paginePdf(pdf);
    ASSERT_EQ(pagine.size(), 1);
    const QString& p = pagine.first();
    for (const char* atteso : {"Periodo dal 1/1/24 al 31/12/2024", "01/02/2024", "00001", "00002",
                               "Conservativa ed endodonzia", "200,25", "137,75"})
        EXPECT_TRUE(p.contains(QLatin1String(atteso))) << atteso << "\n" << p.toStdString();
    // The group number followed directly by its amount: group 30 has no row in G_GRSETT, so no
    // text may stand between the two.
    EXPECT_TRUE(p.contains(QRegularExpression("30\\s+50")))
        << "group 30 has no description" << p.toStdString();
}

// A separator is due when either the date or the number changes. Rows two and three share number
// 00001 but not the date, rows three and four share the date but not the number, so two separators
// are expected among the four rows.
TEST(StampaDettagliSettore, ASeparatorPartsEveryFeeNoteFromTheNext)
{
    const QVector<TRigaDettaglioSettore> righe{
        {{2024, 2, 1}, "00001", 10, "Conservativa", 10000},
        {{2024, 2, 1}, "00001", 30, "", 5000},
        {{2024, 3, 1}, "00001", 10, "Conservativa", 2000},
        {{2024, 3, 1}, "123456789012345", 20, QString(40, QLatin1Char('P')), 1},
    };
    core::TStQorStampa s;
    CompilaStampaDettagliSettore(s, "1/1/24", "31/12/2024", righe);
    ASSERT_EQ(s.NumeroTestate(), 1);
    QStringList tipi, numeri, descrizioni;
    // TipoRiga is 0 on a detail row and 1 on a separator, whose number and description stay empty.
    for (const auto& r : s.TestataCorrente()->Righe.Righe()) {
        tipi << QString::number(r->CercaDato("TipoRiga")->Intero);
        numeri << r->CercaDato("NumeroDocumento")->Testo;
        descrizioni << QString::number(r->CercaDato("DescrGruppoSett")->Testo.size());
    }
    EXPECT_EQ(tipi, (QStringList{"0", "0", "1", "0", "1", "0"}));
    // Fifteen digits are cut to the twelve the print row holds.
    EXPECT_EQ(numeri.last(), "123456789012");
    // Lengths, not texts: "Conservativa" has 12 letters, the missing description and the two
    // separators have 0, and the 40 letters of the last row are cut to 32.
    EXPECT_EQ(descrizioni, (QStringList{"12", "0", "0", "12", "0", "32"}));
    EXPECT_EQ(s.Costanti.Dati()[0]->Testo, "1/1/24");
    // The amounts arrive in cents and are printed in euro, so 1 becomes 0,01.
    EXPECT_DOUBLE_EQ(
        s.TestataCorrente()->Righe.Righe().back()->CercaDato("ValoreGruppoNelDoc")->Decimale,
        0.01);
}

} // namespace

namespace {

// The demo company computes its own fee notes cleanly: ROSSI MARIO's two fee notes of his
// first cycle and the advance of his second.
TEST(StudiSettoreDemo, TheDemoFeeNotesAreSpreadOverTheirCycles)
{
    test::Ditta ditta;
    ditta.creaArchivio(true);
    ditta.collegaArchivio();
    const QString cartella = ditta.base.path("DEMO/contabilita");
    QDir().mkpath(cartella);
    const QString contabile = cartella + "/contabilita.fdb";
    // The demo rows are added to the plain accounting archive used by the other tests.
    test::createArchive(contabile, host::SchemiArchivio("contabilita") +
                                       host::SchemiArchivio("democontabilita"))
        ->detach();
    ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
    ditta.parametro(1, "DEMO", "Directory contabilità", cartella + "/");
    ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
    ditta.parametro(1, "DEMO", "Archivio Brelona FB", contabile);
    ui::ScopedPrompts prompts;
    auto chiamata = core::TChiamata::Avvia(1, nullptr);
    ASSERT_TRUE(chiamata);
    ASSERT_TRUE(chiamata->DataModule()->CheckCollegamentoContabilita());
    TDatiStudiSettore dati(*chiamata->Contesto());
    // Read once, so that the run and the list below work on the same period even if midnight
    // passes in between.
    const QDate oggi = QDate::currentDate();
    ASSERT_TRUE(dati.Elabora({oggi.addYears(-1), oggi, "FT", 0}))
        << prompts->texts().join('\n').toStdString();
    QStringList quote;
    for (const TRigaDettaglioSettore& r : dati.DettagliSettore(oggi.addYears(-1), oggi, "FT"))
        quote << QStringLiteral("%1:%2=%3").arg(r.Numero).arg(r.Gruppo).arg(r.Valore);
    // In cents. Group 1 receives 200,00 from the first note and 138,00 from the second, which then
    // goes on to groups 3 and 4; the third note starts again from group 1 because it belongs to
    // another cycle.
    EXPECT_EQ(quote.join(' '), "00001:1=20000 00002:1=13800 00002:3=7000 00002:4=5000 "
                               "00003:1=12000 00003:2=68000");
    EXPECT_EQ(prompts->texts(), QStringList{});
}

} // namespace
