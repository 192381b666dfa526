/*
 * Checks when a document receives, keeps or loses its stamp duty, read from FLAG1, and whether
 * TOTALEFATTURA is rewritten with it. A table of cases drives one parameterised test, which writes
 * the settings, a header and its lines, queues an answer, calls the method of the series and
 * compares the stored values and the question shown. Two more tests cover the duty not being
 * mandatory and the archive refusing the write.
 */
#include "documenti_di_prova.h"

#include "core/archivio/errore_sql.h"

#include <QFile>

using namespace documents;

namespace {

struct CasoBollo
{
    const char* nome;
    int serie;
    QVariant tipoIva;    // null: a header without one
    double importo;      // TOTALEIMPORTI, and the one line of the document
    QVariant bollo;      // FLAG1 before
    QVariantMap testata; // further header values
    QString minimo;      // MinBollo ("77,47" unless said)
    bool rimuovi;        // answer to the removal question, when asked
    bool domanda;        // the question is asked
    const char* dopo;    // FLAG1|TOTALEFATTURA afterwards ("-" for NULL)
    // The lines (amount, rate); none given: one line of the amount tested.
    std::vector<std::pair<double, QVariant>> righe = {};
};

// GoogleTest prints a failing parameter through this operator, so the report shows the case's
// name.
std::ostream& operator<<(std::ostream& o, const CasoBollo& c)
{
    return o << c.nome;
}

// An invalid QVariant, written to the archive as NULL. It and kMin must stay above kCasi, whose
// initialisation copies them.
const QVariant kNull;
const QString kMin = QStringLiteral("77,47");

// The duty is 2,00. At 77.47 the minimum is reached: FLAG1 becomes 2.00 and the total 79.47; one
// cent less changes nothing. Below the minimum a duty already present is removed only after a yes,
// leaving 0.00 and a total without it. In series 2, taxable amounts of 100 at 22% and 80 without a
// rate test 80 against the minimum and give 122 + 80 + 2 = 204.00. When both slots have a rate
// nothing counts towards the minimum, hence the question despite an amount of 150.
const CasoBollo kCasi[] = {
    {"AlMinimoMetteIlBollo", 0, 0, 77.47, kNull, {}, kMin, false, false, "2.00|79.47"},
    {"UnCentesimoSottoNiente", 1, 0, 77.46, kNull, {}, kMin, false, false, "-|-"},
    {"UnCentesimoContaComeNessunBollo", 4, 0, 80, 0.01, {}, kMin, false, false, "2.00|82.00"},
    {"BolloVecchioRestaSeRaggiungeIlMinimo", 0, 0, 100, 1.81, {}, kMin, false, false, "1.81|-"},
    {"SottoIlMinimoRimossoSuConferma", 0, 0, 50, 2, {}, kMin, true, true, "0.00|50.00"},
    {"SottoIlMinimoTenutoSeNo", 1, 0, 50, 2, {}, kMin, false, true, "2.00|-"},
    {"AliquotaUnicaMai", 0, 1, 100, kNull, {}, kMin, false, false, "-|-"},
    {"AliquotaUnicaMaiSerie2", 2, 1, 100, kNull, {}, kMin, false, false, "-|-"},
    {"PiuAliquoteMaiSerie0", 0, 2, 100, kNull, {}, kMin, false, false, "-|-"},
    {"InibitoResta", 0, 0, 100, kNull, {{"INIBIZIONEBOLLO", 1}}, kMin, false, false, "-|-"},
    {"MinimoZero", 4, 0, 0, kNull, {}, QStringLiteral("0"), false, false, "2.00|2.00"},
    {"MinimoNonNumerico", 0, 0, 100, kNull, {}, QStringLiteral("abc"), false, false, "-|-"},
    {"Serie3EsenteAlMinimo", 3, 0, 77.47, kNull, {}, kMin, false, false, "2.00|79.47"},
    // A header without TIPOIVA reads as VAT exempt, as its totals read it.
    {"TipoIvaNulloComeEsente", 0, kNull, 77.47, kNull, {}, kMin, false, false, "2.00|79.47"},
    {"TipoIvaNulloComeEsenteSerie2", 2, kNull, 77.47, kNull, {}, kMin, false, false, "2.00|79.47"},
    // Series 2 and 3 test the taxable amount of the first slot without a rate.
    {"Serie2SlotConAliquoteSoloChiedeDiRimuovere",
     2,
     2,
     150,
     2,
     {{"IMPONIBILE1", 100}, {"ALIQUOTA1", 22}, {"IMPONIBILE2", 50}, {"ALIQUOTA2", 10}},
     kMin,
     false,
     true,
     "2.00|-",
     {{100, 22}, {50, 10}}},
    {"Serie2SlotSenzaAliquotaAlMinimo",
     2,
     2,
     180,
     kNull,
     {{"IMPONIBILE1", 100}, {"ALIQUOTA1", 22}, {"IMPONIBILE2", 80}},
     kMin,
     false,
     false,
     "2.00|204.00",
     {{100, 22}, {80, QVariant()}}},
};

// Picks the method by series number, since each series has its own; 4, the last one used in the
// table, goes through default.
bool Bollo(core::TDataModuleKestrumF& dm, int serie, const QString& id, QString& messaggio)
{
    switch (serie) {
    case 0:
        return dm.VerificaEAssegnaBolloFatture(id, messaggio);
    case 1:
        return dm.VerificaEAssegnaBolloPreFatture(id, messaggio);
    case 2:
        return dm.VerificaEAssegnaBolloFattur2(id, messaggio);
    case 3:
        return dm.VerificaEAssegnaBolloFattur3(id, messaggio);
    default:
        return dm.VerificaEAssegnaBolloFtProf(id, messaggio);
    }
}

class BolloTest : public ::testing::TestWithParam<CasoBollo>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(BolloTest, DecideDalMinimo)
{
    const CasoBollo& c = GetParam();
    const Serie& s = *serie(c.serie);
    a.impostazione("BolloObbligatorio", "1");
    a.impostazione("MinBollo", c.minimo);
    a.impostazione("ValBollo", "2,00");
    QVariantMap testata = c.testata;
    testata.insert("TIPOIVA", c.tipoIva);
    testata.insert("TOTALEIMPORTI", c.importo);
    testata.insert("FLAG1", c.bollo);
    const qint64 id = a.testata(s, test::Oggi(), QString("00001"), testata);
    int n = 0;
    // The lines must agree with the header's slots, so cases with rates list their own; the others
    // get one line equal to TOTALEIMPORTI.
    for (const auto& [importo, aliquota] : c.righe)
        a.riga(s, id, ++n, importo, aliquota);
    if (c.righe.empty())
        a.riga(s, id, 1, c.importo);
    // Queued in every case, even when no question is expected; the check on the prompts below
    // tells whether it was asked.
    a.prompts().pushAnswer(c.rimuovi ? ui::Answer::Yes : ui::Answer::No);

    QString messaggio;
    // True means that no error occurred, not that a duty was assigned: it is also the result when
    // nothing changes or the user says no.
    EXPECT_TRUE(Bollo(a.dm(), c.serie, QString::number(id), messaggio));
    EXPECT_TRUE(messaggio.isEmpty());
    EXPECT_EQ(a.leggi(QString("SELECT COALESCE(CAST(FLAG1 AS VARCHAR(20)),'-') || '|' || "
                              "COALESCE(CAST(TOTALEFATTURA AS VARCHAR(20)),'-') FROM %1 WHERE "
                              "ID=%2")
                          .arg(s.testata)
                          .arg(id)),
              QString::fromLatin1(c.dopo));
    if (c.domanda) {
        EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::YesNo),
                  QStringList{"Attenzione: l'importo del documento non raggiunge il minimo per "
                              "il bollo (77,47). Rimuovere il bollo?"});
    } else {
        EXPECT_TRUE(a.prompts().shown.isEmpty());
    }
}

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Casi, BolloTest, ::testing::ValuesIn(kCasi),
                         [](const auto& i) { return std::string(i.param.nome); });

// Exempt and worth 100, this invoice would get the duty if BolloObbligatorio were set. Without it
// FLAG1 stays NULL, read here as -1.
TEST(Bollo, SenzaBolloObbligatorioNonFaNulla)
{
    test::ArchivioDocumenti a;
    a.impostazione("MinBollo", "77,47");
    a.impostazione("ValBollo", "2,00");
    const qint64 id = a.testata(Fatture(), test::Oggi(), QString("00001"),
                                {{"TIPOIVA", 0}, {"TOTALEIMPORTI", 100}});
    QString messaggio;
    EXPECT_TRUE(a.dm().VerificaEAssegnaBolloFatture(QString::number(id), messaggio));
    // This ID was written to FATTURE only; with the duty not mandatory the series-2 method still
    // answers true.
    EXPECT_TRUE(a.dm().VerificaEAssegnaBolloFattur2(QString::number(id), messaggio));
    EXPECT_EQ(a.leggi(QString("SELECT COALESCE(FLAG1, -1) FROM FATTURE WHERE ID=%1").arg(id)),
              "-1.00");
}

TEST(Bollo, ScritturaRifiutataSalvaLIstruzione)
{
    test::ArchivioDocumenti a(false);
    // The constraint lets the header in, as it is inserted without FLAG1, and refuses the later
    // update that assigns the duty.
    a.archivi.esegui("ALTER TABLE FATTURE ADD CONSTRAINT BOLLO_FISSO CHECK (FLAG1 IS NULL);");
    a.apri();
    a.impostazione("BolloObbligatorio", "1");
    a.impostazione("MinBollo", "77,47");
    a.impostazione("ValBollo", "2,00");
    const qint64 id = a.testata(Fatture(), test::Oggi(), QString("00001"),
                                {{"TIPOIVA", 0}, {"TOTALEIMPORTI", 100}});
    QString messaggio;
    EXPECT_FALSE(a.dm().VerificaEAssegnaBolloFatture(QString::number(id), messaggio));
    EXPECT_EQ(messaggio, "Errore interno durante la gestione del bollo");
    QFile f(core::PercorsoErroreSql(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved text is the refused statement with its parameter names in place, so it can be
    // matched without knowing the values.
    EXPECT_TRUE(f.readAll().startsWith("UPDATE FATTURE SET\nFLAG1=:FLAG1"));
}

} // namespace
