/*
 * Checks when the administrative fee is put on a document, left alone or taken off, for the five
 * document series. A table of cases drives one parameterised test, which writes the settings, the
 * price-list rows and the document, runs the series' method and compares fee and total. Two
 * further tests cover sub-documents recognised by their number and the removal of a fee whose
 * totals fail.
 */
#include "documenti_di_prova.h"

using namespace documents;

namespace {

using Dm = core::TDataModuleKestrumF;

// Picks the method by the index that serie() also receives in the test, so both must number the
// series alike. Whatever is not 0 to 3 goes to the FtProf method.
bool SpeseAmm(Dm& dm, int serie, const QString& id, QString& messaggio)
{
    switch (serie) {
    case 0:
        return dm.VerificaEAssegnaSpeseAmmFatture(id, messaggio);
    case 1:
        return dm.VerificaEAssegnaSpeseAmmPreFatture(id, messaggio);
    case 2:
        return dm.VerificaEAssegnaSpeseAmmFattur2(id, messaggio);
    case 3:
        return dm.VerificaEAssegnaSpeseAmmFattur3(id, messaggio);
    default:
        return dm.VerificaEAssegnaSpeseAmmFtProf(id, messaggio);
    }
}

// An invalid QVariant is null, and stands for a column left NULL or, in esclusaPrestaz, for a row
// that is not written.
const QVariant kNull;
// The same day as the text 01/03/2026 used in the cases, so the boundary can be tested with this
// date and the day before.
const QDate kInizio(2026, 3, 1);

// One situation and its expected outcome. In dopo a dash stands for NULL, so a dash after the bar
// means that the total was not computed at all.
struct CasoSpese
{
    const char* nome;
    int serie;
    const char* valore;      // ValSpeseAmm
    const char* inizio;      // DataInizioSpeseAmm
    QDate data;              // DATAFATTURA
    const char* tipo;        // TIPOFATT
    QVariant spese;          // SPESEAMMINISTRATIVE before
    QVariant esclusione;     // ESCLUSIONESPESEAMMINISTRATIVE of the header
    QVariant esclusaPrestaz; // of the PRESTAZ row of the header's service; null: no row
    bool conInterna;         // a sub-document whose service is excluded
    bool risposta;           // answer to the removal question
    bool domanda;            // the question is asked
    const char* dopo;        // SPESEAMMINISTRATIVE|TOTALEFATTURA afterwards
};

// Lets the test framework print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& o, const CasoSpese& c)
{
    return o << c.nome;
}

// The document has one line of 100 without VAT, so a fee of 2,50 gives 2.50|102.50. An existing
// 0.00 counts as no fee and is replaced, while 0.01 is kept and the total is not touched. An
// excluded document without a fee stays as it is; with one, the question decides between -|100.00,
// where the total is made again, and 2.50|-. On the header only 1 excludes: 2 does not.
const CasoSpese kCasi[] = {
    {"ValoreVuoto", 0, "", "01/03/2026", kInizio, "STD UNO", kNull, kNull, kNull, false, false,
     false, "-|-"},
    {"ValoreNonNumerico", 0, "due", "01/03/2026", kInizio, "STD UNO", kNull, kNull, kNull, false,
     false, false, "-|-"},
    {"DataNonValida", 1, "2,50", "31/02/2026", kInizio, "STD UNO", kNull, kNull, kNull, false,
     false, false, "-|-"},
    {"IlGiornoDInizioLeMette", 2, "2,50", "01/03/2026", kInizio, "STD UNO", kNull, kNull, kNull,
     false, false, false, "2.50|102.50"},
    {"IlGiornoPrimaNo", 3, "2,50", "01/03/2026", kInizio.addDays(-1), "STD UNO", 0.0, kNull, kNull,
     false, false, false, "0.00|-"},
    {"ZeroContaComeAssente", 4, "2,50", "01/03/2026", kInizio, "STD UNO", 0.0, kNull, kNull, false,
     false, false, "2.50|102.50"},
    {"UnCentesimoRestaComE", 0, "2,50", "01/03/2026", kInizio, "STD UNO", 0.01, kNull, kNull,
     false, false, false, "0.01|-"},
    {"ValoreZeroScrittoComeZero", 0, "0", "01/03/2026", kInizio, "STD UNO", kNull, kNull, kNull,
     false, false, false, "0.00|100.00"},
    {"PrestazioneNonInListinoNonEsclude", 0, "2,50", "01/03/2026", kInizio, "STD UNO", kNull,
     kNull, kNull, false, false, false, "2.50|102.50"},
    {"PrestazioneEsclusaSenzaSpeseNulla", 0, "2,50", "01/03/2026", kInizio, "STD UNO", kNull,
     kNull, 1, false, false, false, "-|-"},
    {"PrestazioneEsclusaSpeseTolteSeSi", 1, "2,50", "01/03/2026", kInizio, "STD UNO", 2.5, kNull,
     1, false, true, true, "-|100.00"},
    {"PrestazioneEsclusaSpeseTenuteSeNo", 1, "2,50", "01/03/2026", kInizio, "STD UNO", 2.5, kNull,
     1, false, false, true, "2.50|-"},
    {"TestataEsclusaConUno", 2, "2,50", "01/03/2026", kInizio, "STD UNO", 3, 1, 0, false, true,
     true, "-|100.00"},
    {"TestataConDueNonEsclude", 2, "2,50", "01/03/2026", kInizio, "STD UNO", kNull, 2, 0, false,
     false, false, "2.50|102.50"},
    {"MoltiSenzaInterneNonEscluso", 0, "2,50", "01/03/2026", kInizio, "STD MOLTI", kNull, kNull,
     kNull, false, false, false, "2.50|102.50"},
    {"MoltiConInternaEsclusa", 0, "2,50", "01/03/2026", kInizio, "STD MOLTI", kNull, kNull, kNull,
     true, false, false, "-|-"},
    {"InternaMaiToccata", 4, "2,50", "01/03/2026", kInizio, "INT UNO", kNull, kNull, kNull, false,
     false, false, "-|-"},
};

class SpeseAmmTest : public ::testing::TestWithParam<CasoSpese>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(SpeseAmmTest, SeguonoLaRegola)
{
    const CasoSpese& c = GetParam();
    const Serie& s = *serie(c.serie);
    a.impostazione("ValSpeseAmm", c.valore);
    a.impostazione("DataInizioSpeseAmm", c.inizio);
    // A null writes no price-list row at all, which differs from a row with 0: the service is then
    // unknown rather than explicitly not excluded.
    if (!c.esclusaPrestaz.isNull()) {
        a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", "P1"},
                                {"CODICEPRESTAZIONE", "VIS"},
                                {"ESCLUSIONESPESEAMMINISTRATIVE", c.esclusaPrestaz}});
    }
    // The exclusion is put on P2 and IGI, used by the sub-document alone. The main document has P1
    // and VIS, so if no fee is set the reason can only be the sub-document.
    if (c.conInterna) {
        a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", "P2"},
                                {"CODICEPRESTAZIONE", "IGI"},
                                {"ESCLUSIONESPESEAMMINISTRATIVE", 1}});
        a.testata(s, c.data, QString("00007INT01"),
                  {{"TIPOFATT", "INT UNO"},
                   {"CODICEPROFESSIONISTA", "P2"},
                   {"CODICEPRESTAZIONE", "IGI"}});
    }
    // TOTALEFATTURA is left out on purpose: it stays NULL unless the method computes the totals.
    const qint64 id = a.testata(s, c.data, QString("00007"),
                                {{"TIPOFATT", c.tipo},
                                 {"TIPOIVA", 0},
                                 {"CODICEPROFESSIONISTA", "P1"},
                                 {"CODICEPRESTAZIONE", "VIS"},
                                 {"SPESEAMMINISTRATIVE", c.spese},
                                 {"ESCLUSIONESPESEAMMINISTRATIVE", c.esclusione}});
    a.riga(s, id, 1, 100);
    // An answer is queued even when no question is expected; whether one was asked is told by the
    // prompts shown, checked at the end.
    a.prompts().pushAnswer(c.risposta ? ui::Answer::Yes : ui::Answer::No);

    // Starts with some text, so that the check for an empty message proves the method clears it.
    QString messaggio = "prima";
    // Leaving a document without a fee is a normal outcome, so the result is true in all the
    // cases, including those with an unreadable amount or date in the settings.
    EXPECT_TRUE(SpeseAmm(a.dm(), c.serie, QString::number(id), messaggio));
    EXPECT_TRUE(messaggio.isEmpty());
    EXPECT_EQ(a.righe(QString("SELECT SPESEAMMINISTRATIVE, TOTALEFATTURA FROM %1 WHERE ID=%2")
                          .arg(s.testata)
                          .arg(id)),
              QStringList{QString::fromLatin1(c.dopo)});
    if (c.domanda) {
        EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::YesNo),
                  QStringList{"Attenzione: sono presenti delle spese amministrative ma il "
                              "documento ne prevede l'esclusione.\rTogliere le spese "
                              "amministrative?"});
    } else {
        EXPECT_TRUE(a.prompts().shown.isEmpty());
    }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Casi, SpeseAmmTest, ::testing::ValuesIn(kCasi),
                         [](const auto& i) { return std::string(i.param.nome); });

// Sub-documents are told by their number as text: a character of the main number that a
// pattern would read as a wildcard does not make another document its sub-document.
TEST(SpeseAmm, NumeroConCaratteriJollyNonPrendeAltriDocumenti)
{
    test::ArchivioDocumenti a;
    a.impostazione("ValSpeseAmm", "2,50");
    a.impostazione("DataInizioSpeseAmm", "01/03/2026");
    a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", "P2"},
                            {"CODICEPRESTAZIONE", "IGI"},
                            {"ESCLUSIONESPESEAMMINISTRATIVE", 1}});
    // In a LIKE pattern the underscore matches any one character, so 00007_A followed by INT would
    // also match 00007XAINT01. This document is excluded, and if it were taken for a sub-document
    // the fee would be missing below.
    a.testata(
        Fatture(), kInizio, QString("00007XAINT01"),
        {{"TIPOFATT", "INT UNO"}, {"CODICEPROFESSIONISTA", "P2"}, {"CODICEPRESTAZIONE", "IGI"}});
    // The type has to be STD MOLTI, the one for which an excluded internal document blocks the fee
    // in the cases above.
    const qint64 id = a.testata(Fatture(), kInizio, QString("00007_A"),
                                {{"TIPOFATT", "STD MOLTI"}, {"TIPOIVA", 0}});
    QString messaggio;
    EXPECT_TRUE(a.dm().VerificaEAssegnaSpeseAmmFatture(QString::number(id), messaggio));
    EXPECT_EQ(a.leggi(QString("SELECT SPESEAMMINISTRATIVE FROM FATTURE WHERE ID=%1").arg(id)),
              "2.50");
}

// A fee whose totals cannot be made is not left behind: the caller's other pending work stays
// pending, the fee goes.
TEST(SpeseAmm, TotaliFallitiTolgonoLaSpesaENonAltro)
{
    test::ArchivioDocumenti a;
    a.impostazione("ValSpeseAmm", "2,50");
    a.impostazione("DataInizioSpeseAmm", "01/03/2026");
    const qint64 id =
        a.testata(Fattur2(), kInizio, QString("00007"), {{"TIPOFATT", "STD UNO"}, {"TIPOIVA", 2}});
    // The rates are 4, 8, 12 and 16, all different, so none of them can share a slot.
    for (int k = 1; k <= 4; ++k)
        a.riga(Fattur2(), id, k, 10, 4 * k); // four rates: more than the three slots
    const qint64 altro = a.testata(Fattur2(), kInizio, QString("00008"));
    db::Query q(a.ctx().IBDatabase1, a.ctx().IBTransaction1);
    // Written in the shared transaction and not committed: this is the pending work of the caller
    // that the failure must not take away.
    q.setSql(QString("UPDATE FATTUR2 SET FLAG3=1 WHERE ID=%1").arg(altro));
    q.execute();

    QString messaggio;
    EXPECT_FALSE(a.dm().VerificaEAssegnaSpeseAmmFattur2(QString::number(id), messaggio));
    EXPECT_TRUE(messaggio.startsWith("Attenzione: superato il numero massimo di aliquote"));
    // Both values are read in the same transaction, which sees its own uncommitted changes.
    // Undoing the whole transaction would also clear the fee, but FLAG3 would then no longer be 1.
    q.setSql(QString("SELECT A.SPESEAMMINISTRATIVE, B.FLAG3 FROM FATTUR2 A, FATTUR2 B WHERE "
                     "A.ID=%1 AND B.ID=%2")
                 .arg(id)
                 .arg(altro));
    q.open();
    EXPECT_TRUE(q.field(0).isNull());
    EXPECT_EQ(q.field(1).asInt(), 1);
    q.close();
}

} // namespace
