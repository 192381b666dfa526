/*
 * Checks how the totals of a document are recomputed from its lines, for each of the five series,
 * and what happens to them inside the shared transaction. The table driven test stores a header
 * and lines, calls the series' member through Totali and compares twelve header columns, read back
 * by Colonne, with one expected string. The tests after it cover a call without commit and writes
 * refused by a database constraint, where the change of another document must stay pending. The
 * last one checks the rounding of a line amount.
 */
#include "documenti_di_prova.h"

using namespace documents;

namespace {

// A line reduced to what the totals use. Both values null make a blank separator, which must
// neither take one of the three rate slots nor cause a refusal.
struct Riga
{
    QVariant importo;
    QVariant aliquota;
};

struct CasoTotali
{
    const char* nome;
    int serie;
    QVariant tipoIva; // null: a header without one
    std::vector<Riga> righe;
    QVariantMap testata; // further header values (PERCIVA, FLAG1, costs...)
    // Expected return value; false is the refusal for too many rates.
    bool risposta;
    // TOTALEIMPORTI|TOTALEFATTURA|IMPORTOIVA|IMPONIBILE1..3|ALIQUOTA1..3|IMPOSTA1..3, NULL as -
    const char* colonne;
    const char* nelMessaggio;
};

std::ostream& operator<<(std::ostream& o, const CasoTotali& c)
{
    return o << c.nome;
}

const QVariant kNull;

const CasoTotali kCasi[] = {
    {"EsenteSenzaRigheConSpeseEBollo",
     0,
     0,
     {},
     {{"SPESEAMMINISTRATIVE", 10}, {"FLAG1", 2}},
     true,
     "0.00|12.00|-|-|-|-|-|-|-|-|-|-",
     ""},
    {"AliquotaUnica",
     1,
     1,
     {{60, kNull}, {40, kNull}},
     {{"PERCIVA", 22}},
     true,
     "100.00|122.00|22.00|-|-|-|-|-|-|-|-|-",
     ""},
    // The stamp duty is added after the tax, never taxed with the lines and costs.
    {"AliquotaUnicaConSpeseEBollo",
     0,
     1,
     {{100, kNull}},
     {{"PERCIVA", 22}, {"SPESEAMMINISTRATIVE", 10}, {"FLAG1", 2}},
     true,
     "100.00|136.20|24.20|-|-|-|-|-|-|-|-|-",
     ""},
    {"SpeseEscluse",
     2,
     1,
     {{100, kNull}},
     {{"PERCIVA", 22}, {"SPESEAMMINISTRATIVE", 5}, {"ESCLUSIONESPESEAMMINISTRATIVE", 1}},
     true,
     "100.00|122.00|22.00|-|-|-|-|-|-|-|-|-",
     ""},
    {"TreAliquoteConSpese",
     0,
     2,
     {{100, 22}, {50, 10}, {30, kNull}},
     {{"SPESEAMMINISTRATIVE", 5}, {"FLAG1", 2}},
     true,
     "180.00|215.10|-|105.00|50.00|30.00|22.00|10.00|-|23.10|5.00|-",
     ""},
    {"GruppoMaggioreSenzaAliquota",
     3,
     2,
     {{100, 0}, {50, 22}},
     {{"SPESEAMMINISTRATIVE", 5}},
     true,
     "150.00|166.00|-|105.00|50.00|-|-|22.00|-|-|11.00|-",
     ""},
    {"PiuAliquoteSenzaRighe",
     4,
     2,
     {},
     {{"SPESEAMMINISTRATIVE", 5}, {"FLAG1", 2}},
     true,
     "0.00|2.00|-|-|-|-|-|-|-|-|-|-",
     ""},
    {"RigheNegative",
     0,
     2,
     {{-80, 22}, {30, 10}},
     {},
     true,
     "-50.00|-64.60|-|30.00|-|-|10.00|22.00|-|3.00|-|-",
     ""},
    // A header without TIPOIVA reads as VAT exempt, as the stamp duty reads it.
    {"TipoIvaNulloComeEsente",
     0,
     kNull,
     {{100, 22}},
     {{"FLAG1", 2}, {"PERCIVA", 22}},
     true,
     "100.00|102.00|-|-|-|-|-|-|-|-|-|-",
     ""},
    {"TipoIvaSconosciuto",
     0,
     7,
     {{100, 22}},
     {{"FLAG1", 2}},
     true,
     "100.00|0.00|-|-|-|-|-|-|-|-|-|-",
     ""},
    // Blank separator lines (no amount, no rate) take no slot and refuse nothing.
    {"TreAliquoteERigheVuote",
     0,
     2,
     {{100, 22}, {kNull, kNull}, {50, 10}, {kNull, kNull}, {30, 4}},
     {},
     true,
     "180.00|208.20|-|100.00|50.00|30.00|22.00|10.00|4.00|22.00|5.00|1.20",
     ""},
    // A fourth rate that carries an amount: refused, nothing written.
    {"QuattroAliquoteRifiutate",
     0,
     2,
     {{100, 22}, {50, 10}, {30, 4}, {20, 5}},
     {},
     false,
     "-|-|-|-|-|-|-|-|-|-|-|-",
     "22%, 10%, 4%, 5%"},
};

// Reads through leggi(), so it shows committed values only, which suits the calls made with
// commit.
QString Colonne(test::ArchivioDocumenti& a, const Serie& s, qint64 id)
{
    QStringList parti;
    // This order is the order of the fields in the expected strings, so both must change together.
    // The cast to text lets COALESCE put a dash in place of NULL and keeps the two decimals.
    for (const char* c : {"TOTALEIMPORTI", "TOTALEFATTURA", "IMPORTOIVA", "IMPONIBILE1",
                          "IMPONIBILE2", "IMPONIBILE3", "ALIQUOTA1", "ALIQUOTA2", "ALIQUOTA3",
                          "IMPOSTA1", "IMPOSTA2", "IMPOSTA3"}) {
        const QString v = a.leggi(QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(20)),'-') "
                                                 "FROM %2 WHERE ID=%3")
                                      .arg(QLatin1String(c), s.testata)
                                      .arg(id));
        parti << v;
    }
    return parti.join(QLatin1Char('|'));
}

// Series 4 goes through default. The commit choice is passed on unchanged, as is the message the
// member fills in.
bool Totali(core::TDataModuleKestrumF& dm, int serie, const QString& id, bool commit,
            QString& messaggio)
{
    switch (serie) {
    case 0:
        return dm.CalcolaImportiTotaliFattura(id, commit, messaggio);
    case 1:
        return dm.CalcolaImportiTotaliPreFattura(id, commit, messaggio);
    case 2:
        return dm.CalcolaImportiTotaliFattura2(id, commit, messaggio);
    case 3:
        return dm.CalcolaImportiTotaliFattura3(id, commit, messaggio);
    default:
        return dm.CalcolaImportiTotaliFatturaProf(id, commit, messaggio);
    }
}

class TotaliTest : public ::testing::TestWithParam<CasoTotali>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(TotaliTest, RicalcolaDalleRighe)
{
    const CasoTotali& c = GetParam();
    const Serie& s = *serie(c.serie);
    QVariantMap testata = c.testata;
    // Inserted apart from the other values so that a null one reaches the header as an explicit
    // NULL.
    testata.insert("TIPOIVA", c.tipoIva);
    const qint64 id = a.testata(s, test::Oggi(), QString("00001"), testata);
    int n = 0;
    // Blank lines are numbered like the others, so they sit between the rates as they would in a
    // real document.
    for (const Riga& r : c.righe)
        a.riga(s, id, ++n, r.importo, r.aliquota);

    QString messaggio;
    EXPECT_EQ(Totali(a.dm(), c.serie, QString::number(id), true, messaggio), c.risposta);
    // Compared after a refusal as well: the row of dashes shows that the header was left without
    // totals, not partly filled.
    EXPECT_EQ(Colonne(a, s, id), QString::fromLatin1(c.colonne));
    // An empty expectation demands an empty message; otherwise the text must open with the warning
    // and name the rates, all four in the refused case.
    if (*c.nelMessaggio) {
        EXPECT_TRUE(messaggio.startsWith("Attenzione: superato il numero massimo di aliquote "
                                         "gestibili"));
        EXPECT_TRUE(messaggio.contains(QString::fromUtf8(c.nelMessaggio)))
            << messaggio.toStdString();
    } else {
        EXPECT_TRUE(messaggio.isEmpty()) << messaggio.toStdString();
    }
    // Too many rates are reported through the message alone, without a dialog. A write refused by
    // the database is shown in one, as a later test checks.
    EXPECT_TRUE(a.prompts().shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casi, TotaliTest, ::testing::ValuesIn(kCasi),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST(Totali, SenzaCommitRestanoNelLavoroInSospesoDelChiamante)
{
    test::ArchivioDocumenti a;
    const qint64 id = a.testata(Fatture(), test::Oggi(), QString("00001"), {{"TIPOIVA", 0}});
    a.riga(Fatture(), id, 1, 40);
    QString messaggio;
    ASSERT_TRUE(a.dm().CalcolaImportiTotaliFattura(QString::number(id), false, messaggio));
    // The call succeeded, yet an outside read still finds NULL, shown as -1.00 because COALESCE
    // takes the scale of the column.
    EXPECT_EQ(
        a.leggi(QString("SELECT COALESCE(TOTALEFATTURA, -1) FROM FATTURE WHERE ID=%1").arg(id)),
        "-1.00");
    // Plays the part of the caller: only this commit makes the 40.00 visible outside.
    a.ctx().IBTransaction1.commitRetaining();
    EXPECT_EQ(a.leggi(QString("SELECT TOTALEFATTURA FROM FATTURE WHERE ID=%1").arg(id)), "40.00");
}

TEST(Totali, ScritturaRifiutataMostraLErroreDellArchivio)
{
    // Opened only after the constraint is in place. A new header passes it, since a check on a
    // NULL total is not violated; the computed 150 does violate it.
    test::ArchivioDocumenti a(false);
    a.archivi.esegui("ALTER TABLE FATTUR2 ADD CONSTRAINT TOTALE_MASSIMO "
                     "CHECK (TOTALEFATTURA < 100);");
    a.apri();
    const qint64 id = a.testata(Fattur2(), test::Oggi(), QString("00001"), {{"TIPOIVA", 0}});
    a.riga(Fattur2(), id, 1, 150);
    QString messaggio;
    EXPECT_FALSE(a.dm().CalcolaImportiTotaliFattura2(QString::number(id), true, messaggio));
    // Exactly one dialog: a fixed first line, then the database's own error, recognised by the
    // constraint's name.
    ASSERT_EQ(a.prompts().texts().size(), 1);
    EXPECT_TRUE(a.prompts().texts().first().startsWith(
        "Errore interno durante il calcolo degli imponibili e delle imposte\n"));
    EXPECT_TRUE(a.prompts().texts().first().contains("TOTALE_MASSIMO"));
}

// Refused with commit, the totals take back their own write only: another document's change
// pending in the shared transaction stays there, for the window to commit.
TEST(Totali, ScritturaRifiutataTieneIlLavoroInSospesoAltrui)
{
    test::ArchivioDocumenti a(false);
    a.archivi.esegui("ALTER TABLE FATTURE ADD CONSTRAINT TOTALE_MASSIMO "
                     "CHECK (TOTALEFATTURA < 100);");
    a.apri();
    const qint64 id = a.testata(Fatture(), test::Oggi(), QString("00001"), {{"TIPOIVA", 0}});
    a.riga(Fatture(), id, 1, 150);
    const qint64 altro = a.testata(Fatture(), test::Oggi(), QString("00002"));
    db::Query q(a.ctx().IBDatabase1, a.ctx().IBTransaction1);
    q.setSql(QString("UPDATE FATTURE SET FLAG3=1 WHERE ID=%1").arg(altro));
    // Left uncommitted, so it shares the transaction with the refused write that follows.
    q.execute();

    QString messaggio;
    EXPECT_FALSE(a.dm().CalcolaImportiTotaliFattura(QString::number(id), true, messaggio));
    q.setSql(QString("SELECT FLAG3 FROM FATTURE WHERE ID=%1").arg(altro));
    q.open();
    // Seen from inside the transaction the change is still there, so the refusal undid less than
    // the whole transaction.
    EXPECT_EQ(q.field(0).asInt(), 1);
    q.close();
    a.ctx().IBTransaction1.commitRetaining();
    EXPECT_EQ(a.leggi(QString("SELECT FLAG3 FROM FATTURE WHERE ID=%1").arg(altro)), "1");
    // Read after the commit, so a leftover of the refused total would show here; the column is
    // still NULL.
    EXPECT_EQ(
        a.leggi(QString("SELECT COALESCE(TOTALEFATTURA, -1) FROM FATTURE WHERE ID=%1").arg(id)),
        "-1.00");
}

TEST(ImportoRiga, PrezzoPerQuantitaAlCentesimo)
{
    test::ArchivioDocumenti a;
    // 12.345 * 3 is 37.035, and the half cent goes up to 37.04. The negative line below gives
    // -37.04, so halves round away from zero and a credit mirrors its charge.
    EXPECT_DOUBLE_EQ(a.dm().ImportoRigaFatture(12.345, 3), 37.04);
    EXPECT_DOUBLE_EQ(a.dm().ImportoRigaPreFatture(-12.345, 3), -37.04);
    EXPECT_DOUBLE_EQ(a.dm().ImportoRigaFattureProf(0.1, 3), 0.3);
}

} // namespace
