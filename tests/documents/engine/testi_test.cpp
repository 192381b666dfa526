/*
 * Exercises the text lines that the data module adds to a document: the service and its linked
 * service, the professional's stamp, the special communication and the 730 consent sentence. A
 * series number picks both the tables, through serie(), and the member to call, through the small
 * switch functions. Outside the consent tests the usual path is to fill the archive with settings
 * and a header, ask the Valuta member whether the text is due, let the Genera member write it, and
 * read the lines back. That order matters, because a Valuta member asked after the lines are
 * written answers no.
 */
#include "documenti_di_prova.h"

#include "core/archivio/errore_sql.h"

#include <QFile>

using namespace documents;

namespace {

using Dm = core::TDataModuleKestrumF;

// The members of each family, by series.
bool ValutaPrestaz(Dm& dm, int serie, const QString& id)
{
    // Series 4 has no case of its own: it reaches the FtProf member through default, and so would
    // a mistyped number in a case table.
    switch (serie) {
    case 0:
        return dm.ValutaGenTestoFatturePrestaz(id);
    case 1:
        return dm.ValutaGenTestoPreFatturePrestaz(id);
    case 2:
        return dm.ValutaGenTestoFattur2Prestaz(id);
    case 3:
        return dm.ValutaGenTestoFattur3Prestaz(id);
    default:
        return dm.ValutaGenTestoFtProfPrestaz(id);
    }
}

// The fixed true is the commit choice. It lets the tests read the result back through the archive
// helpers, which see committed rows, and it means that a line written before a later failure stays
// in the archive.
bool GeneraPrestaz(Dm& dm, int serie, const QString& id, QString& messaggio)
{
    switch (serie) {
    case 0:
        return dm.GeneraTestoFatturePrestaz(id, true, messaggio);
    case 1:
        return dm.GeneraTestoPreFatturePrestaz(id, true, messaggio);
    case 2:
        return dm.GeneraTestoFattur2Prestaz(id, true, messaggio);
    case 3:
        return dm.GeneraTestoFattur3Prestaz(id, true, messaggio);
    default:
        return dm.GeneraTestoFtProfPrestaz(id, true, messaggio);
    }
}

// The stamp exists for series 0 to 3 only, so default stands for series 3 here and not for series
// 4 as in the service functions. Passing 4 would quietly test series 3 again.
bool ValutaTimbro(Dm& dm, int serie, const QString& id)
{
    switch (serie) {
    case 0:
        return dm.ValutaGenTestoFattureTimbro(id);
    case 1:
        return dm.ValutaGenTestoPreFattureTimbro(id);
    case 2:
        return dm.ValutaGenTestoFattur2Timbro(id);
    default:
        return dm.ValutaGenTestoFattur3Timbro(id);
    }
}

// Numbered like ValutaTimbro, with default as series 3. The two switches must stay aligned, or a
// test would ask about one table and write to another.
bool GeneraTimbro(Dm& dm, int serie, const QString& id, QString& messaggio)
{
    switch (serie) {
    case 0:
        return dm.GeneraTestoFattureTimbro(id, true, messaggio);
    case 1:
        return dm.GeneraTestoPreFattureTimbro(id, true, messaggio);
    case 2:
        return dm.GeneraTestoFattur2Timbro(id, true, messaggio);
    default:
        return dm.GeneraTestoFattur3Timbro(id, true, messaggio);
    }
}

// The communication covers all five series, so default is series 4 again. The answer differs by
// series: 0 wants a document that already has text, while 2 and 4 accept an empty one.
bool ValutaComSpe(Dm& dm, int serie, const QString& id)
{
    switch (serie) {
    case 0:
        return dm.ValutaGenTestoFattureComSpe(id);
    case 1:
        return dm.ValutaGenTestoPreFattureComSpe(id);
    case 2:
        return dm.ValutaGenTestoFattur2ComSpe(id);
    case 3:
        return dm.ValutaGenTestoFattur3ComSpe(id);
    default:
        return dm.ValutaGenTestoFtProfComSpe(id);
    }
}

bool GeneraComSpe(Dm& dm, int serie, const QString& id, QString& messaggio)
{
    switch (serie) {
    case 0:
        return dm.GeneraTestoFattureComSpe(id, true, messaggio);
    case 1:
        return dm.GeneraTestoPreFattureComSpe(id, true, messaggio);
    case 2:
        return dm.GeneraTestoFattur2ComSpe(id, true, messaggio);
    case 3:
        return dm.GeneraTestoFattur3ComSpe(id, true, messaggio);
    default:
        return dm.GeneraTestoFtProfComSpe(id, true, messaggio);
    }
}

QString Id(qint64 id)
{
    return QString::number(id);
}

// Long enough to need three lines when written as a description. The break falls after a space,
// with at most 50 characters a line: the first part has exactly 50 with its trailing space, the
// second has 44 because "applicati" would bring it to 53, and the last has 38.
const QString kTestoAlternativo =
    QStringLiteral("Seduta di controllo con verifica della guarigione dei tessuti e "
                   "rimozione dei punti di sutura applicati durante la seduta precedente");

// ---- Service lines
// ------------------------------------------------------------------------------

struct CasoValuta
{
    // Also becomes part of the gtest test name, which accepts only letters, digits and underscores
    // and must be unique within the suite.
    const char* nome;
    int serie;
    // Header values on top of what the helper sets itself; a column left out here is how a case
    // tests a missing value.
    QVariantMap testata;
    // Whether the document already has one line before the question is asked.
    bool conRiga;
    bool dovuto;
};

// gtest uses this operator to print the parameter of a failing case; without it the output would
// be a dump of the object's bytes.
std::ostream& operator<<(std::ostream& o, const CasoValuta& c)
{
    return o << c.nome;
}

// The service is due when the header names one, GENERATAPRESTAZIONE is absent or 0, and the
// document has no lines. The last three cases each break one of these conditions, spread over
// different series so that all five members are called once.
const CasoValuta kValutaPrestaz[] = {
    {"DovutoSerie0", 0, {{"CODICEPRESTAZIONE", "VIS"}}, false, true},
    {"DovutoSerie4ConFlagZero",
     4,
     {{"CODICEPRESTAZIONE", "VIS"}, {"GENERATAPRESTAZIONE", 0}},
     false,
     true},
    {"SenzaPrestazione", 1, {}, false, false},
    {"GiaGenerata", 2, {{"CODICEPRESTAZIONE", "VIS"}, {"GENERATAPRESTAZIONE", 1}}, false, false},
    {"TestoNonVuoto", 3, {{"CODICEPRESTAZIONE", "VIS"}}, true, false},
};

class ValutaPrestazTest : public ::testing::TestWithParam<CasoValuta>
{
protected:
    // gtest builds a new fixture object for each case, so the cases do not share this archive
    // object and can reuse the same document number.
    test::ArchivioDocumenti a;
};

TEST_P(ValutaPrestazTest, SoloSuTestoVuotoConPrestazione)
{
    const CasoValuta& c = GetParam();
    const Serie& s = *serie(c.serie);
    const qint64 id = a.testata(s, test::Oggi(), QString("00001"), c.testata);
    // The line has text but neither amount nor rate, so it is the mere presence of a line that
    // withdraws the offer, not a total.
    if (c.conRiga)
        a.riga(s, id, 1, QVariant(), QVariant(), "testo");
    EXPECT_EQ(ValutaPrestaz(a.dm(), c.serie, Id(id)), c.dovuto);
}

INSTANTIATE_TEST_SUITE_P(Casi, ValutaPrestazTest, ::testing::ValuesIn(kValutaPrestaz),
                         [](const auto& i) { return std::string(i.param.nome); });

// One price list and catalogue setup with the lines it must produce. Empty strings and null
// variants mean that the setting, column or row is not written at all, not that it is written
// empty.
struct CasoPrestaz
{
    const char* nome;
    // Chooses the table the lines are read from as well as the member called.
    int serie;
    QVariant aliquota;       // PERCIVA of the header
    bool listino;            // the professional's price list has the service
    const char* descr2;      // DESCRIZIONE2 of the price list
    const char* abilita;     // AbGestPrestColl
    QVariant percColl;       // PRCOLL.PERCENTUALE; null: no linked service
    const char* alternativo; // PRCOLL.TESTOALTERNATIVO
    // NRIGA|QUANTITA|DESCRIZIONE|PREZZOUNITARIO|IMPORTO|CODICEPRESTAZIONE|PERCENTUALE|ALIQUOTAIVA
    std::vector<const char*> righe;
};

std::ostream& operator<<(std::ostream& o, const CasoPrestaz& c)
{
    return o << c.nome;
}

const CasoPrestaz kPrestaz[] = {
    {"UnaRigaSenzaDescrizione2",
     0,
     22,
     true,
     "",
     "1",
     {},
     "",
     {"1|1.00|Visita specialistica|80.00|80.00|VIS|10.00|22.00"}},
    {"AliquotaZeroNulla",
     1,
     0,
     true,
     "",
     "",
     {},
     "",
     {"1|1.00|Visita specialistica|80.00|80.00|VIS|10.00|-"}},
    {"AliquotaUnCentesimo",
     3,
     0.01,
     true,
     "",
     "",
     {},
     "",
     {"1|1.00|Visita specialistica|80.00|80.00|VIS|10.00|0.01"}},
    {"SenzaListinoRigaAZero", 4, 22, false, "", "", {}, "", {"1|1.00|-|0.00|0.00|VIS|0.00|22.00"}},
    {"Descrizione2ECollegataConTestoLungo",
     2,
     22,
     true,
     "seconda riga",
     "1",
     50,
     "",
     {"1|1.00|Visita specialistica|80.00|80.00|VIS|10.00|22.00", "2|-|seconda riga|-|-|-|-|-",
      "3|-|-|-|-|-|-|-",
      "4|1.00|Seduta di controllo con verifica della guarigione |40.00|40.00|CTR|-|-",
      "5|-|dei tessuti e rimozione dei punti di sutura |-|-|-|-|-",
      "6|-|applicati durante la seduta precedente|-|-|-|-|-"}},
    {"CollegataPercentualeMinimaPrezzoDiCatalogo",
     0,
     22,
     true,
     "",
     "1",
     0.01,
     "Controllo",
     {"1|1.00|Visita specialistica|80.00|80.00|VIS|10.00|22.00", "2|-|-|-|-|-|-|-",
      "3|1.00|Controllo|35.00|35.00|CTR|-|-"}},
    {"CollegateDisabilitate",
     0,
     22,
     true,
     "",
     "",
     50,
     "Controllo",
     {"1|1.00|Visita specialistica|80.00|80.00|VIS|10.00|22.00"}},
};

class PrestazTest : public ::testing::TestWithParam<CasoPrestaz>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(PrestazTest, ScriveLaPrestazioneELaCollegata)
{
    const CasoPrestaz& c = GetParam();
    const Serie& s = *serie(c.serie);
    // An empty value skips the setting, so those cases cover an installation where it was never
    // stored. In CollegateDisabilitate the link row does exist, and only the missing setting keeps
    // the second service out.
    if (*c.abilita)
        a.impostazione("AbGestPrestColl", c.abilita);
    if (c.listino) {
        QVariantMap riga{{"CODICEPROFESSIONISTA", "P1"},
                         {"CODICEPRESTAZIONE", "VIS"},
                         {"DESCRIZIONE1", "Visita specialistica"},
                         {"PREZZOUNITARIO", 80},
                         {"PERCENTUALE", 10}};
        // Left out when empty, so the column is NULL and no second line is expected.
        if (*c.descr2)
            riga.insert("DESCRIZIONE2", c.descr2);
        a.inserisci("PRESTAZ", riga);
    }
    // The catalogue row is present in every case, so it cannot by itself cause a linked line; that
    // takes the PRCOLL row. Its description is used when TESTOALTERNATIVO is empty, which gives
    // the three line text, while a filled one such as "Controllo" replaces it.
    a.inserisci("PRESTSTD", {{"CODICEPRESTAZIONE", "CTR"},
                             {"DESCRIZIONEPRESTAZIONE", kTestoAlternativo},
                             {"PREZZOBASE", 35}});
    if (!c.percColl.isNull()) {
        a.inserisci("PRCOLL", {{"CODICEPROFESSIONISTA", "P1"},
                               {"CODICEPRESTPRINCIPALE", "VIS"},
                               {"CODICEPRESTCOLLEGATA", "CTR"},
                               {"PERCENTUALE", c.percColl},
                               {"TESTOALTERNATIVO", c.alternativo}});
        // A second linked service of the same pair is never added.
        a.inserisci("PRCOLL", {{"CODICEPROFESSIONISTA", "P1"},
                               {"CODICEPRESTPRINCIPALE", "VIS"},
                               {"CODICEPRESTCOLLEGATA", "ZZZ"}});
    }
    const qint64 id = a.testata(
        s, test::Oggi(), QString("00001"),
        {{"CODICEPRESTAZIONE", "VIS"}, {"CODICEPROFESSIONISTA", "P1"}, {"PERCIVA", c.aliquota}});
    // An assertion rather than an expectation: if the offer is not made, what the writer does next
    // proves nothing about the normal path.
    ASSERT_TRUE(ValutaPrestaz(a.dm(), c.serie, Id(id)));
    // Starts with a leftover text so that the check below proves that a successful call clears the
    // message, not merely that it leaves it alone.
    QString messaggio = "prima";
    EXPECT_TRUE(GeneraPrestaz(a.dm(), c.serie, Id(id), messaggio));
    EXPECT_TRUE(messaggio.isEmpty());
    QStringList attese;
    for (const char* r : c.righe)
        attese << QString::fromUtf8(r);
    // The whole rows are compared as one string, ordered by NRIGA, so a missing, extra or
    // renumbered line fails as surely as a wrong value.
    const QStringList lette = a.righe(QString("SELECT NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,"
                                              "IMPORTO,CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA "
                                              "FROM %1 WHERE IDFATTURA=%2 ORDER BY NRIGA")
                                          .arg(s.righe)
                                          .arg(id));
    EXPECT_EQ(lette.join('\n').toStdString(), attese.join('\n').toStdString());
    // Once written, the offer does not come back.
    EXPECT_FALSE(ValutaPrestaz(a.dm(), c.serie, Id(id)));
}

INSTANTIATE_TEST_SUITE_P(Casi, PrestazTest, ::testing::ValuesIn(kPrestaz),
                         [](const auto& i) { return std::string(i.param.nome); });

// A refused line takes back only the lines of its own call: what the window still has pending
// in the shared transaction stays pending, and lines an earlier writer committed stay too.
TEST(TestiGenerati, RigaRifiutataTogliesoloLeRigheDellaChiamata)
{
    // Built with false so that the constraint can be added before apri() opens the archive. IS
    // DISTINCT FROM is true for a NULL description, so blank separator lines pass and only the
    // text ROTTA is refused.
    test::ArchivioDocumenti a(false);
    a.archivi.esegui("ALTER TABLE RIGHE ADD CONSTRAINT RIGA_ROTTA CHECK "
                     "(DESCRIZIONE IS DISTINCT FROM 'ROTTA');");
    a.apri();
    a.impostazione("AbGestPrestColl", "1");
    a.impostazione("AbilitaComSpe", "1");
    a.impostazione("ProfessionistiComSpe", "P1");
    // Two lines, of which the second is refused. "Avviso" is therefore already inserted when the
    // failure comes, which is what the rollback must undo.
    a.impostazioneMemo("TestoComSpe", "Avviso\r\nROTTA");
    a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", "P1"},
                            {"CODICEPRESTAZIONE", "VIS"},
                            {"DESCRIZIONE1", "Visita"},
                            {"PREZZOUNITARIO", 80}});
    a.inserisci("PRESTSTD", {{"CODICEPRESTAZIONE", "CTR"}, {"PREZZOBASE", 35}});
    // The alternative text makes the first line of the linked service fail, after the main service
    // line and the blank separator.
    a.inserisci("PRCOLL", {{"CODICEPROFESSIONISTA", "P1"},
                           {"CODICEPRESTPRINCIPALE", "VIS"},
                           {"CODICEPRESTCOLLEGATA", "CTR"},
                           {"TESTOALTERNATIVO", "ROTTA"}});
    const qint64 id = a.testata(
        Fatture(), test::Oggi(), QString("00001"),
        {{"CODICEPRESTAZIONE", "VIS"}, {"CODICEPROFESSIONISTA", "P1"}, {"TIPOFATT", "STD UNO"}});
    // Gives the test a row unrelated to the failing calls, whose change can be left pending.
    const qint64 altro = a.testata(Fatture(), test::Oggi(), QString("00002"));

    QString messaggio;
    // False does not mean that nothing was written: the call works in steps, and the main service
    // line survives the failure of the linked one.
    EXPECT_FALSE(a.dm().GeneraTestoFatturePrestaz(Id(id), true, messaggio));
    EXPECT_EQ(messaggio, "Errore interno durante l'aggiunta della prestazione collegata nel "
                         "testo della fattura");
    // The service line was committed before the linked service failed; the blank separator
    // of the failed call is gone with it.
    EXPECT_EQ(a.testo(Fatture(), id), QStringList{"1|Visita"});
    // A refused statement is also saved to a file. Checking how it begins shows that the insert of
    // a line was recorded and not some other statement.
    QFile f(core::PercorsoErroreSql(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("INSERT INTO RIGHE (IDFATTURA,NRIGA,QUANTITA"));

    // The window's own pending change of another document, then a writer that fails on its
    // second line.
    db::Query q(a.ctx().IBDatabase1, a.ctx().IBTransaction1);
    // Runs in the shared IBTransaction1 and is deliberately not committed, like an edit the user
    // has not saved yet.
    q.setSql(QString("UPDATE FATTURE SET FLAG3=1 WHERE ID=%1").arg(altro));
    q.execute();
    // Due because the type is STD, P1 is in the list and the document already has its "Visita"
    // line, which series 0 requires.
    ASSERT_TRUE(a.dm().ValutaGenTestoFattureComSpe(Id(id)));
    EXPECT_FALSE(a.dm().GeneraTestoFattureComSpe(Id(id), true, messaggio));
    EXPECT_EQ(messaggio, "Errore interno durante l'aggiunta della comunicazione speciale");
    // Read inside the same transaction, so the pending change is visible. FLAG3 must still be 1,
    // which a full rollback would lose, and the count must be 1: "Visita" stays while "Avviso" is
    // gone.
    q.setSql(QString("SELECT FLAG3, (SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=%1) FROM "
                     "FATTURE WHERE ID=%2")
                 .arg(id)
                 .arg(altro));
    q.open();
    EXPECT_EQ(q.field(0).asInt(), 1);
    EXPECT_EQ(q.field(1).asInt(), 1);
    q.close();
    // leggi() sees only what is committed. The -1 stands for a FLAG3 that is still NULL there, so
    // the failed call did not commit the window's change along the way either.
    EXPECT_EQ(a.leggi(QString("SELECT COALESCE(FLAG3, -1) FROM FATTURE WHERE ID=%1").arg(altro)),
              "-1");
}

// ---- Professional's stamp
// -----------------------------------------------------------------------

struct CasoTimbro
{
    const char* nome;
    // Columns of the professional as RigheTimbro reads them: a value and, under the same name with
    // a T in front, the flag that asks for it to be shown.
    QVariantMap professionista;
    std::vector<const char*> righe;
};

std::ostream& operator<<(std::ostream& o, const CasoTimbro& c)
{
    return o << c.nome;
}

// A value is shown when its flag is "1": Roma with TCITTA "0" leaves the address part blank, and
// CAP is not printed. The name also appears when only the title's flag is set. A tax code of 16
// characters is split 3, 3, 5 and 5, while one of 11 is left whole. Title and name break after 41
// characters, as "Ferdinando" would reach 51. A province without a city keeps its leading space.
// Apostrophes turn into acute accents, in the fixed wording too.
const CasoTimbro kTimbri[] = {
    {"SoloNome",
     {{"TRAGSOC", "1"}, {"RAGSOC", "Mario Rossi"}, {"TCITTA", "0"}, {"CITTA", "Roma"}},
     {"", "Prestazione effettuata da:", "Mario Rossi", ""}},
    {"CodiceFiscaleInQuattroGruppi",
     {{"TCF", "1"}, {"CF", "ABCDEF12G34H567I"}},
     {"", "Prestazione effettuata da:", "Cod. Fisc. ABC DEF 12G34 H567I", ""}},
    {"CodiceFiscaleDiAltraLunghezzaComE",
     {{"TCF", "1"}, {"CF", "01234567890"}},
     {"", "Prestazione effettuata da:", "Cod. Fisc. 01234567890", ""}},
    {"SpecialitaTagliataA50",
     {{"TSPECIALITA", "1"}, {"SPECIALITA", QString(51, QLatin1Char('s'))}},
     {"", "Prestazione effettuata da:", "ssssssssssssssssssssssssssssssssssssssssssssssssss", ""}},
    {"TitoloENomeLungoSuDueRighe",
     {{"TTITOLO", "1"},
      {"TITOLO", "Dott."},
      {"RAGSOC", "Giovanni Battista Alessandro Maria Ferdinando Bianchi Rossi"}},
     {"", "Prestazione effettuata da:", "Dott. Giovanni Battista Alessandro Maria ",
      "Ferdinando Bianchi Rossi", ""}},
    {"CittaEProvincia",
     {{"TCITTA", "1"},
      {"CITTA", "Roma"},
      {"TPROVINCIA", "1"},
      {"PROVINCIA", "RM"},
      {"CAP", "00100"}},
     {"", "Prestazione effettuata da:", "", "Roma (RM)"}},
    {"SoloProvincia",
     {{"TPROVINCIA", "1"}, {"PROVINCIA", "RM"}},
     {"", "Prestazione effettuata da:", "", " (RM)"}},
    {"ApostrofoInAccentoAcuto",
     {{"TRAGSOC", "1"},
      {"RAGSOC", "Studio D'Amico"},
      {"TTELEFONO", "1"},
      {"TELEFONO", "06 1"},
      {"TTELFAX", "1"},
      {"TELFAX", "06 2"},
      {"TISCROM", "1"},
      {"ISCROM", "123"},
      {"TPI", "1"},
      {"PI", "01234567890"},
      {"TINDIRIZZO", "1"},
      {"INDIRIZZO", "Via Po 1"}},
     {"", "Prestazione effettuata da:", "Studio D´Amico",
      "Iscrizione all´Ordine dei Medici N°: 123", "Partita IVA 01234567890", "", "Via Po 1",
      "Telefono: 06 1", "Fax: 06 2"}},
};

// Has no archive, because RigheTimbro builds its lines from the map alone.
class RigheTimbroTest : public ::testing::TestWithParam<CasoTimbro>
{
};

TEST_P(RigheTimbroTest, ComponeLeRighe)
{
    const CasoTimbro& c = GetParam();
    QStringList attese;
    for (const char* r : c.righe)
        attese << QString::fromUtf8(r);
    EXPECT_EQ(RigheTimbro(c.professionista).join('\n').toStdString(),
              attese.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Casi, RigheTimbroTest, ::testing::ValuesIn(kTimbri),
                         [](const auto& i) { return std::string(i.param.nome); });

// The save of a header asks both tests first, then writes the service lines and the stamp
// after them; in every series that has a stamp.
TEST(TestiGenerati, TimbroDopoLaPrestazioneInOgniSerie)
{
    // One archive serves all the series: the professionals and the price list are common, and each
    // pass of the loop adds documents to its own header table.
    test::ArchivioDocumenti a;
    a.inserisci("PROFESS", {{"CODICE", "P1"},
                            {"RAGSOC", "Anna D'Angelo"},
                            {"TRAGSOC", 1},
                            {"TCITTA", 1},
                            {"CITTA", "Roma"}});
    // Has a city to show but no name, title or other personal data switched on.
    a.inserisci("PROFESS", {{"CODICE", "P2"}, {"CITTA", "Roma"}, {"TCITTA", 1}});
    a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", "P1"},
                            {"CODICEPRESTAZIONE", "VIS"},
                            {"DESCRIZIONE1", "Visita"},
                            {"PREZZOUNITARIO", 80}});
    // Stops at 3 because series 4 has no stamp; ValutaTimbro would send a 4 to the member of
    // series 3.
    for (int n = 0; n <= 3; ++n) {
        // Adds the series number to any failure message inside the loop, which would otherwise not
        // say which pass failed.
        SCOPED_TRACE(n);
        const Serie& s = *serie(n);
        const qint64 id =
            a.testata(s, test::Oggi(), QString("00001"),
                      {{"CODICEPRESTAZIONE", "VIS"}, {"CODICEPROFESSIONISTA", "P1"}});
        ASSERT_TRUE(ValutaPrestaz(a.dm(), n, Id(id)));
        // Must be asked before the service is written. After that the stamp test answers no, as
        // checked below, so a caller that asked late would lose the stamp.
        ASSERT_TRUE(ValutaTimbro(a.dm(), n, Id(id)));
        QString messaggio;
        ASSERT_TRUE(GeneraPrestaz(a.dm(), n, Id(id), messaggio));
        EXPECT_FALSE(ValutaTimbro(a.dm(), n, Id(id)));
        // The writer does not repeat the test: it adds the stamp although ValutaTimbro now answers
        // no. Numbering goes on from the existing line, so the stamp's blank first line is number
        // 2.
        ASSERT_TRUE(GeneraTimbro(a.dm(), n, Id(id), messaggio));
        EXPECT_EQ(a.testo(s, id), (QStringList{"1|Visita", "2|-", "3|Prestazione effettuata da:",
                                               "4|Anna D´Angelo", "5|-", "6|Roma"}));

        // A professional whose stamp would show his address only is never offered one; nor is
        // a document whose stamp was generated already.
        const qint64 indirizzo =
            a.testata(s, test::Oggi(), QString("00002"), {{"CODICEPROFESSIONISTA", "P2"}});
        EXPECT_FALSE(ValutaTimbro(a.dm(), n, Id(indirizzo)));
        const qint64 generato =
            a.testata(s, test::Oggi(), QString("00003"),
                      {{"CODICEPROFESSIONISTA", "P1"}, {"GENERATOTIMBROPROF", 1}});
        EXPECT_FALSE(ValutaTimbro(a.dm(), n, Id(generato)));
    }
}

// ---- Special communication
// ----------------------------------------------------------------------

struct CasoComSpe
{
    const char* nome;
    int serie;
    // An empty string leaves TIPOFATT out of the header.
    const char* tipo;
    const char* professionista;       // of the header
    std::vector<const char*> interne; // professionals of its sub-documents
    // Adds an ordinary line before the question, since some series need existing text.
    bool conTesto;
    const char* elenco; // ProfessionistiComSpe
    bool dovuto;
};

std::ostream& operator<<(std::ostream& o, const CasoComSpe& c)
{
    return o << c.nome;
}

// Codes match whole: 7 is not found in "17", nor 1 in "10;21". Semicolons and commas both
// separate, and spaces around a code are ignored. For STD MOLTI the professionals of the
// sub-documents decide and the header's own does not count: with 3 and 5 below it a list of "5"
// matches, with only 3 it does not, even if the header says 5. INT documents and those without a
// type get nothing although the professional is listed.
const CasoComSpe kComSpe[] = {
    {"CodiceInteroInElenco", 0, "STD UNO", "1", {}, true, "1;10;21", true},
    {"CodiceContenutoInUnAltroNo", 0, "STD UNO", "7", {}, true, "17", false},
    {"UnoNonTrovaDieciEVentuno", 1, "STD UNO", "1", {}, true, "10;21", false},
    {"ElencoConVirgoleESpazi", 2, "STD UNO", "21", {}, true, "1, 10 ,21", true},
    {"MoltiDaiProfessionistiDelleInterne", 0, "STD MOLTI", "9", {"3", "5"}, true, "5", true},
    {"MoltiIlProprioProfessionistaNonConta", 0, "STD MOLTI", "5", {"3"}, true, "5", false},
    {"InternaMai", 3, "INT UNO", "5", {}, true, "5", false},
    {"SenzaTipoMai", 3, "", "5", {}, true, "5", false},
    {"Serie0SenzaTestoNo", 0, "STD UNO", "5", {}, false, "5", false},
    {"Serie2SenzaTestoSi", 2, "STD UNO", "5", {}, false, "5", true},
    {"Serie4SenzaTestoSi", 4, "STD UNO", "5", {}, false, "5", true},
};

class ComSpeTest : public ::testing::TestWithParam<CasoComSpe>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(ComSpeTest, DovutaAiProfessionistiDellElenco)
{
    const CasoComSpe& c = GetParam();
    const Serie& s = *serie(c.serie);
    a.impostazione("AbilitaComSpe", "1");
    a.impostazione("ProfessionistiComSpe", c.elenco);
    // Begins with an empty line on purpose, so that recognising the text later cannot rely on its
    // very first line.
    a.impostazioneMemo("TestoComSpe", "\r\nComunicazione all'utenza:\r\n\r\nlo studio resta "
                                      "chiuso ad agosto.");
    QVariantMap testata{{"CODICEPROFESSIONISTA", c.professionista}};
    if (*c.tipo)
        testata.insert("TIPOFATT", c.tipo);
    const qint64 id = a.testata(s, test::Oggi(), QString("00004"), testata);
    int k = 0;
    // In this data only the number ties a sub-document to its header: professionals 3 and 5 become
    // 00004INT01 and 00004INT02.
    for (const char* p : c.interne) {
        a.testata(s, test::Oggi(), QString("00004INT0%1").arg(++k),
                  {{"CODICEPROFESSIONISTA", p}, {"TIPOFATT", "INT UNO"}});
    }
    if (c.conTesto)
        a.riga(s, id, 1, 10, QVariant(), "Visita");
    ASSERT_EQ(ValutaComSpe(a.dm(), c.serie, Id(id)), c.dovuto);
    // The cases that are not due end here; the writer is called only after a positive answer.
    if (!c.dovuto)
        return;
    QString messaggio;
    ASSERT_TRUE(GeneraComSpe(a.dm(), c.serie, Id(id), messaggio));
    QStringList atteso;
    // Counts the expected line numbers. With an existing line the four lines of the communication
    // are 2 to 5, without one they are 1 to 4.
    int n = c.conTesto ? 1 : 0;
    if (c.conTesto)
        atteso << "1|Visita";
    // Written as stored (the apostrophe included), empty lines as NULL.
    for (const char* r : {"-", "Comunicazione all'utenza:", "-",
                          "lo studio resta chiuso ad "
                          "agosto."})
        atteso << QString("%1|%2").arg(++n).arg(r);
    EXPECT_EQ(a.testo(s, id), atteso);
    // Found again by its first line that holds text: the next save does not repeat it.
    EXPECT_FALSE(ValutaComSpe(a.dm(), c.serie, Id(id)));
}

INSTANTIATE_TEST_SUITE_P(Casi, ComSpeTest, ::testing::ValuesIn(kComSpe),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST(TestiGenerati, ComunicazioneSpentaOVuotaMai)
{
    test::ArchivioDocumenti a;
    a.impostazione("ProfessionistiComSpe", "5");
    a.impostazioneMemo("TestoComSpe", "Avviso");
    // Series 4 accepts a document without lines, so the missing AbilitaComSpe is the one thing
    // that makes the first answer negative; setting it turns the same document positive.
    const qint64 id = a.testata(FtProf(), test::Oggi(), QString("00001"),
                                {{"CODICEPROFESSIONISTA", "5"}, {"TIPOFATT", "STD UNO"}});
    EXPECT_FALSE(a.dm().ValutaGenTestoFtProfComSpe(Id(id)));
    a.impostazione("AbilitaComSpe", "1");
    EXPECT_TRUE(a.dm().ValutaGenTestoFtProfComSpe(Id(id)));
}

// ---- The 730 consent
// -----------------------------------------------------------------------------

TEST(Consenso730, UltimaDecisioneDelClienteNellaSerie)
{
    test::ArchivioDocumenti a;
    // Dates are relative to the test's own today, so the order of the documents is fixed whatever
    // day the test runs.
    const QDate ieri = test::Oggi().addDays(-1);
    a.testata(Fatture(), ieri.addDays(-5), QString("00008"),
              {{"CODICECLIENTE", "C1"}, {"CONSENSO730", 0}});
    a.testata(Fatture(), ieri, QString("00009"), {{"CODICECLIENTE", "C1"}, {"CONSENSO730", 1}});
    a.testata(Fatture(), ieri, QString("00010"), {{"CODICECLIENTE", "C1"}, {"CONSENSO730", 2}});
    a.testata(Fatture(), test::Oggi(), QString("00011"), {{"CODICECLIENTE", "C1"}});
    // Pairs with number 00013, which is greater but dated a day earlier. The answer 1 for C2 shows
    // that the date decides first and the number only breaks ties.
    const qint64 ultima = a.testata(Fatture(), test::Oggi(), QString("00012"),
                                    {{"CODICECLIENTE", "C2"}, {"CONSENSO730", 1}});
    a.testata(Fatture(), ieri, QString("00013"), {{"CODICECLIENTE", "C2"}, {"CONSENSO730", 2}});

    // Same date: the greater number wins; documents without a decision do not count.
    EXPECT_EQ(a.dm().DeterminaUltimoConsenso730("C1", "", 0), 2);
    // The document being edited is left out.
    EXPECT_EQ(a.dm().DeterminaUltimoConsenso730("C2", Id(ultima), 0), 2);
    EXPECT_EQ(a.dm().DeterminaUltimoConsenso730("C2", "", 0), 1);
    // Only the series asked for is searched.
    EXPECT_EQ(a.dm().DeterminaUltimoConsenso730("C1", "", 2), -1);
    // An empty client gives -1, the same answer as a client with no decision in the series, rather
    // than matching headers that have no client.
    EXPECT_EQ(a.dm().DeterminaUltimoConsenso730("", "", 0), -1);
}

TEST(Consenso730, FraseAccodataEPoiRitrovata)
{
    test::ArchivioDocumenti a;
    // The sentence expected further down is the one stored under FraseConsenso730_0, written here
    // for a header whose consent is 2.
    const qint64 id = a.testata(Fattur3(), test::Oggi(), QString("00001"), {{"CONSENSO730", 2}});
    for (int n = 1; n <= 5; ++n)
        a.riga(Fattur3(), id, n, QVariant(), QVariant(), QString("riga %1").arg(n));
    QString messaggio;
    // No sentence configured: nothing written, nothing to find.
    EXPECT_TRUE(a.dm().GeneraTestoFattureConsenso730(Id(id), 3, true, messaggio));
    EXPECT_FALSE(a.dm().VerificaPresenzaTestoFattureConsenso730(Id(id), 3));
    EXPECT_EQ(a.testo(Fattur3(), id).size(), 5);

    // Mixes a bare line feed with a carriage return and line feed; both must break the sentence,
    // which gives three lines.
    a.impostazioneMemo("FraseConsenso730_0", "Il paziente non acconsente all'invio\ndei dati "
                                             "al Sistema\r\nTessera Sanitaria.");
    // The sentence is configured now but not yet in the document, so the check has to look at the
    // lines and not only at the setting.
    EXPECT_FALSE(a.dm().VerificaPresenzaTestoFattureConsenso730(Id(id), 3));
    ASSERT_TRUE(a.dm().GeneraTestoFattureConsenso730(Id(id), 3, true, messaggio));
    // Skips the five existing lines. A blank separator comes first as number 6, then the sentence
    // as 7 to 9.
    EXPECT_EQ(a.testo(Fattur3(), id).mid(5),
              (QStringList{"6|-", "7|Il paziente non acconsente all'invio",
                           "8|dei dati al Sistema", "9|Tessera Sanitaria."}));
    EXPECT_TRUE(a.dm().VerificaPresenzaTestoFattureConsenso730(Id(id), 3));
    // Another series' lines table is not where this document's text is.
    EXPECT_FALSE(a.dm().VerificaPresenzaTestoFattureConsenso730(Id(id), 0));

    // The user edits the sentence's first line: it counts as missing again.
    a.scrivi(QString("UPDATE RIGHE3 SET DESCRIZIONE='Il paziente acconsente' WHERE IDFATTURA=%1 "
                     "AND NRIGA=7")
                 .arg(id));
    EXPECT_FALSE(a.dm().VerificaPresenzaTestoFattureConsenso730(Id(id), 3));
    ASSERT_TRUE(a.dm().GeneraTestoFattureConsenso730(Id(id), 3, true, messaggio));
    // Nine lines plus a separator and three of sentence make 13. The edited copy is left in place,
    // since the writer only appends.
    EXPECT_EQ(a.testo(Fattur3(), id).size(), 13);
}

} // namespace
