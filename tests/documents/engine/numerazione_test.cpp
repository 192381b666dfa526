/*
 * Checks that new documents in five series get the right number, both as proposed beforehand and
 * as stored on creation. Typically a test seeds earlier headers with testata, calls the data
 * module, then reads the stored row back with leggi or conta, so it judges what reached the
 * database. Parametrised tests run the same steps over tables of cases; single tests cover two
 * numberings that overlap, numbering a header that already exists, and refused creations. Where
 * both are checked, the proposal has to be read before the document is created, because creation
 * uses that number up.
 */
#include "documenti_di_prova.h"

#include "core/archivio/errore_sql.h"

#include <QFile>

#include <thread>

using namespace documents;

namespace {

// The next number through the data module's member of each series.
QString NumeroSeguenteDi(core::TDataModuleKestrumF& dm, int serie)
{
    // Stays empty for a series outside 0 to 4, which matches no case, so a wrong index shows up as
    // a mismatch with the expected number.
    QString n;
    switch (serie) {
    case 0:
        dm.NumeroDocumentoFattura(n);
        break;
    case 1:
        dm.NumeroDocumentoPreFattura(n);
        break;
    case 2:
        dm.NumeroDocumentoFattura2(n);
        break;
    case 3:
        dm.NumeroDocumentoFattura3(n);
        break;
    case 4:
        dm.NumeroDocumentoFatturaProf(n);
        break;
    }
    return n;
}

// Creates a document of the series dated `data` through the data module's member.
bool Crea(core::TDataModuleKestrumF& dm, int serie, QString& id, const QDate& data,
          const QString& professionista = "01")
{
    // Only the last branch uses professionista, and it takes any index other than 0 to 3. The 0
    // passed in the first four calls is the value CreazioneTest expects back in TIPOIVA.
    switch (serie) {
    case 0:
        return dm.InserisciFattura(id, 0, data);
    case 1:
        return dm.InserisciPreFattura(id, 0, data);
    case 2:
        return dm.InserisciFattura2(id, 0, data);
    case 3:
        return dm.InserisciFattura3(id, 0, data);
    default:
        return dm.InserisciFatturaProf(id, professionista, data, 0);
    }
}

// A header stored before the numbering under test. Cases list them in insertion order.
struct Precedente
{
    QDate data;
    QVariant numero; // null: a header not yet numbered
};

struct CasoNumero
{
    const char* nome;
    int serie;
    QString suffisso; // EstFatt2 / EstFatt3
    std::vector<Precedente> precedenti;
    QString atteso;
    // Stays the last member because the table rows fill the fields by position: a row that leaves
    // the date out gets today.
    QDate data = test::Oggi(); // of the document being numbered
};

// GoogleTest finds this by argument type and prints the case name in its messages instead of the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& o, const CasoNumero& c)
{
    return o << c.nome;
}

// N("") gives an empty string, which is not the same as the null of QVariant(); SenzaNumeroSerie0
// needs both kinds.
QVariant N(const char* n)
{
    return QString::fromLatin1(n);
}

// These two dates must stay above the table: objects in one source file are initialised in order
// of definition, and the rows copy them.
const QDate kOggi = test::Oggi();
const QDate kGennaio = test::PrimoGennaio();

// The suffix of the preceding number wins over the setting: with "/B" set, 00007/A is followed by
// 00008/A, and the setting counts only when there is nothing to carry on. An INT ending is
// dropped, so 00012INT03 leads to 00013. Six digits can be read in two ways: 100000 is a whole
// number and gives 100001, while 000072 is 00007 with suffix 2 and gives 000082.
const CasoNumero kCasiNumero[] = {
    {"PrimoDellAnno", 0, {}, {}, "00001"},
    {"PrimoDellAnnoConSuffisso", 2, "/L2", {}, "00001/L2"},
    {"DopoIlDodici", 0, {}, {{kOggi, N("00012")}}, "00013"},
    {"SuffissoDelNumero", 0, {}, {{kOggi, N("00012/A")}}, "00013/A"},
    {"DopoUnaInterna", 0, {}, {{kOggi, N("00012")}, {kOggi, N("00012INT03")}}, "00013"},
    {"DopoUnaInternaConSuffisso",
     2,
     "/L2",
     {{kOggi, N("00012/L2")}, {kOggi, N("00012/L2INT01")}},
     "00013/L2"},
    {"SuffissoImpostato", 2, "/L2", {{kOggi, N("00007/L2")}}, "00008/L2"},
    {"SuffissoLungo", 3, "/LINEA3", {{kOggi, N("00007/LINEA3")}}, "00008/LINEA3"},
    {"SuffissoCambiatoTieneIlVecchio", 2, "/B", {{kOggi, N("00007/A")}}, "00008/A"},
    {"SuffissoNonImpostato", 2, {}, {{kOggi, N("00007/L2")}}, "00008/L2"},
    {"NonNumericoRiparte", 0, {}, {{kOggi, N("ABCDE")}}, "00001"},
    {"NonNumericoNonScavalcaUnNumero", 0, {}, {{kOggi, N("00012")}, {kOggi, N("ABCDE")}}, "00013"},
    // Series 4 too follows the highest number of the year, whatever the dates.
    {"Serie4SegueIlNumeroPiuAlto", 4, {}, {{kGennaio, N("00009")}, {kOggi, N("00003")}}, "00010"},
    {"Serie4DopoUnaDataPrecedente", 4, {}, {{kOggi, N("00001")}, {kGennaio, N("00002")}}, "00003"},
    {"Serie4Oltre99999", 4, {}, {{kOggi, N("99999")}, {kGennaio, N("100000")}}, "100001"},
    {"AnnoScorsoNonConta",
     0,
     {},
     {{test::AnnoScorso(), N("00050")}, {kOggi, N("00003")}},
     "00004"},
    // A document dated in an earlier year is numbered in that year.
    {"DatatoLAnnoScorsoSegueLAnnoScorso",
     0,
     {},
     {{test::AnnoScorso(), N("00050")}, {kOggi, N("00003")}},
     "00051",
     test::AnnoScorso(3, 1)},
    {"Serie4DatatoLAnnoScorso",
     4,
     {},
     {{test::AnnoScorso(), N("00007")}, {kOggi, N("00002")}},
     "00008",
     test::AnnoScorso(6, 1)},
    {"DatatoLAnnoScorsoConSuffisso",
     2,
     "/L2",
     {{test::AnnoScorso(), N("00020/L2")}, {kOggi, N("00004/L2")}},
     "00021/L2",
     test::AnnoScorso()},
    {"Oltre99999", 0, {}, {{kOggi, N("99998")}, {kOggi, N("99999")}}, "100000"},
    {"Dopo100000", 0, {}, {{kOggi, N("99999")}, {kOggi, N("100000")}}, "100001"},
    {"Dopo100000ConSuffisso", 0, {}, {{kOggi, N("99999/A")}, {kOggi, N("100000/A")}}, "100001/A"},
    {"Dopo100000Interna", 0, {}, {{kOggi, N("100000")}, {kOggi, N("100000INT02")}}, "100001"},
    {"CinqueCifreConSuffissoNumerico", 0, {}, {{kOggi, N("000072")}}, "000082"},
    // A header another program has inserted and not yet numbered never decides.
    {"SenzaNumeroSerie4", 4, {}, {{kGennaio, N("00005")}, {kOggi, QVariant()}}, "00006"},
    {"SenzaNumeroSerie0",
     0,
     {},
     {{kOggi, N("00005")}, {kOggi, QVariant()}, {kOggi, N("")}},
     "00006"},
};

// GoogleTest builds a new fixture object for every case, so each row of the table starts with its
// own ArchivioDocumenti.
class NumeroDocumentoTest : public ::testing::TestWithParam<CasoNumero>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(NumeroDocumentoTest, SegueLUltimoNumeroDellAnno)
{
    const CasoNumero& c = GetParam();
    const Serie& s = *serie(c.serie);
    // An empty suffix leaves the setting unwritten, which is the situation SuffissoNonImpostato
    // relies on.
    if (!c.suffisso.isEmpty())
        a.impostazione(s.impostazioneSuffisso, c.suffisso);
    // Inserted in the order listed, so in SenzaNumeroSerie0 the two headers without a number come
    // after 00005 and would be picked by a search for the latest row.
    for (const Precedente& p : c.precedenti)
        a.testata(s, p.data, p.numero);
    // What the windows propose for a document of today.
    if (c.data.year() == kOggi.year()) {
        // The proposing members take no date, so rows dated last year skip this check. It has to
        // come before the creation: after 00012 both steps expect 00013, but once that is stored a
        // proposal would move on.
        EXPECT_EQ(NumeroSeguenteDi(a.dm(), c.serie), c.atteso);
    }
    // What a document created with its date takes.
    QString id;
    // Stops the test on failure, since the query below needs a valid id; the prompts shown to the
    // operator are printed as the reason.
    ASSERT_TRUE(Crea(a.dm(), c.serie, id, c.data)) << a.prompts().texts().join("\n").toStdString();
    EXPECT_EQ(a.leggi(QStringLiteral("SELECT NFATTURA FROM %1 WHERE ID=%2").arg(s.testata, id)),
              c.atteso);
}

// The case name becomes part of the test name, so nome must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Casi, NumeroDocumentoTest, ::testing::ValuesIn(kCasiNumero),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------

struct CasoCreazione
{
    const char* nome;
    int serie;
};

std::ostream& operator<<(std::ostream& o, const CasoCreazione& c)
{
    return o << c.nome;
}

class CreazioneTest : public ::testing::TestWithParam<CasoCreazione>
{
protected:
    // Hides the free function of the same name, hence the :: in the call. The professional is left
    // at its default, "01".
    bool Crea(int serie, QString& id, const QDate& data)
    {
        return ::Crea(a.dm(), serie, id, data);
    }

    test::ArchivioDocumenti a;
};

TEST_P(CreazioneTest, InserisceENumeraConIValoriDellaSerie)
{
    const Serie& s = *serie(GetParam().serie);
    // The same settings are written for every series, so the test also shows that EstFatt2 and
    // AbilitaMedicinaLavoroFt2 affect series 2 alone.
    a.impostazione("PagamentoDefaultFatture", "2");
    a.impostazione("BolloVirtuale", "1");
    a.impostazione("AbilitaMedicinaLavoroFt2", "1");
    a.impostazione("EstFatt2", "/L2");
    // Seeded without a suffix, so the "/L2" expected for series 2 can come only from the setting.
    a.testata(s, test::PrimoGennaio(), N("00004"));

    QString id;
    ASSERT_TRUE(Crea(s.numero, id, test::Oggi()));
    ASSERT_FALSE(id.isEmpty());
    // A step of 0 reads the generator without advancing it, so equality means the document's ID
    // was the last one drawn.
    EXPECT_EQ(a.leggi("SELECT GEN_ID(" + s.generatoreId + ",0) FROM RDB$DATABASE"), id);
    // Committed with its number: another operator sees both at once.
    const QString riga = a.leggi(
        QStringLiteral("SELECT NFATTURA || '|' || TIPOFATT || '|' || TIPOIVA || '|' || PUNTEGGIO"
                       " || '|' || FLAG2 || '|' || FLAG3 || '|' || OP1 || '|' || PAGAMENTO || '|'"
                       " || BOLLOVIRTUALE || '|' || DATAFATTURA FROM %1 WHERE ID=%2")
            .arg(s.testata, id));
    const QString numero = s.numero == 2 ? "00005/L2" : "00005";
    const QString flag2 = s.numero == 2 ? "1" : "0";
    EXPECT_EQ(riga,
              numero + "|STD UNO|0|0|" + flag2 + "|0|1|2|1|" + test::Oggi().toString(Qt::ISODate));
    if (s.numeroProfessionista) {
        // The professional's count is separate from the document number: the seeded header names
        // no professional, so NFTPROF starts at 00001 although NFATTURA is 00005. The text is
        // 00001 followed by 01.
        EXPECT_EQ(a.leggi("SELECT NFTPROF || CODICEPROFESSIONISTA FROM FTPROF WHERE ID=" + id),
                  "0000101");
    }
    // The operator's own transaction sees the new document too.
    db::Query q(a.ctx().IBDatabase1, a.ctx().IBTransaction1);
    q.setSql(QStringLiteral("SELECT NFATTURA FROM %1 WHERE ID=%2").arg(s.testata, id));
    q.open();
    EXPECT_EQ(q.field(0).asString(), numero);
    EXPECT_TRUE(a.prompts().shown.isEmpty());
}

// Created today with last year's date, a document takes last year's next number; the next
// document of this year still follows this year's, so no number is given twice in a year.
TEST_P(CreazioneTest, OgniDocumentoPrendeIlNumeroDellAnnoDellaSuaData)
{
    const Serie& s = *serie(GetParam().serie);
    a.testata(s, test::AnnoScorso(), N("00090"));
    a.testata(s, test::PrimoGennaio(), N("00002"));
    // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and would not compile in a
    // lambda that returns a string.
    const auto numero = [&](const QDate& data) {
        QString id;
        EXPECT_TRUE(Crea(s.numero, id, data)) << a.prompts().texts().join("\n").toStdString();
        return a.leggi(QStringLiteral("SELECT NFATTURA FROM %1 WHERE ID=%2").arg(s.testata, id));
    };
    // The two years alternate on purpose: 00090 leads to 00091 and 00092, 00002 to 00003 and
    // 00004, and neither count moves the other. No suffix is set here, so series 2 gives plain
    // numbers too.
    EXPECT_EQ(numero(test::AnnoScorso(12, 30)), "00091");
    EXPECT_EQ(numero(test::Oggi()), "00003");
    EXPECT_EQ(numero(test::AnnoScorso(12, 31)), "00092");
    EXPECT_EQ(numero(test::Oggi()), "00004");
}

INSTANTIATE_TEST_SUITE_P(Serie, CreazioneTest,
                         ::testing::Values(CasoCreazione{"Fatture", 0},
                                           CasoCreazione{"PreFatture", 1},
                                           CasoCreazione{"Fatture2", 2},
                                           CasoCreazione{"Fatture3", 3},
                                           CasoCreazione{"FattureProf", 4}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------------

struct CasoNumeroProf
{
    const char* nome;
    std::vector<std::pair<QString, QString>> precedenti; // professional, NFTPROF of this year
    // Expected for professional 01, whatever the others have reached.
    QString atteso;
};

std::ostream& operator<<(std::ostream& o, const CasoNumeroProf& c)
{
    return o << c.nome;
}

class NumeroFatturaProfTest : public ::testing::TestWithParam<CasoNumeroProf>
{
protected:
    test::ArchivioDocumenti a;
};

TEST_P(NumeroFatturaProfTest, ContaPerProfessionistaEAnno)
{
    const CasoNumeroProf& c = GetParam();
    // Same professional but last year: if the year were ignored, the next number would be 00078.
    a.testata(FtProf(), test::AnnoScorso(), N("00001"),
              {{"NFTPROF", "00077"}, {"CODICEPROFESSIONISTA", "01"}});
    // Gives this year's headers the document numbers 00002, 00003 and so on, independent of the
    // NFTPROF being tested.
    int n = 1;
    for (const auto& [professionista, nftprof] : c.precedenti) {
        a.testata(FtProf(), test::Oggi(), QString::number(++n).rightJustified(5, '0'),
                  {{"NFTPROF", nftprof}, {"CODICEPROFESSIONISTA", professionista}});
    }
    QString numero;
    EXPECT_TRUE(a.dm().NumeroFatturaProf("01", numero));
    EXPECT_EQ(numero, c.atteso);
    QString id;
    ASSERT_TRUE(a.dm().InserisciFatturaProf(id, "01", test::Oggi(), 0));
    EXPECT_EQ(a.leggi("SELECT NFTPROF FROM FTPROF WHERE ID=" + id), c.atteso);
}

// In Oltre99999 the highest value has to be found as a number: compared as text, 99999 sorts after
// 100000 and the result would be 100000 again.
INSTANTIATE_TEST_SUITE_P(
    Casi, NumeroFatturaProfTest,
    ::testing::Values(CasoNumeroProf{"Primo", {{"02", "00009"}}, "00001"},
                      CasoNumeroProf{"DopoIlQuattro", {{"01", "00004"}, {"02", "00009"}}, "00005"},
                      CasoNumeroProf{
                          "ConSuffisso", {{"01", "00003/X"}, {"01", "00004/X"}}, "00005/X"},
                      CasoNumeroProf{"Oltre99999", {{"01", "99999"}, {"01", "100000"}}, "100001"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Stricter than the document number, which restarts at 00001 after ABCDE. Here the creation is
// refused with one prompt naming the professional, and the count of 1 shows that no new header
// remains.
TEST(NumeroFatturaProf, UltimoNumeroNonNumericoFermaLaCreazioneSenzaScrivereNulla)
{
    test::ArchivioDocumenti a;
    a.testata(FtProf(), test::Oggi(), N("00001"),
              {{"NFTPROF", "ABCDE"}, {"CODICEPROFESSIONISTA", "01"}});
    QString id;
    EXPECT_FALSE(a.dm().InserisciFatturaProf(id, "01", test::Oggi(), 0));
    ASSERT_EQ(a.prompts().texts().size(), 1);
    EXPECT_TRUE(a.prompts().texts().first().contains("professionista 01"))
        << a.prompts().texts().first().toStdString();
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FTPROF"), 1);
}

// ---------------------------------------------------------------------------------------------

// Another program numbering by the guard alone takes a ticket while this numbering is between
// its ticket and its check: a trigger stands in for it, stepping the guard as that program
// would.
TEST(NumerazioneGuardata, UnaNumerazioneAltruiNelMezzoRifiutaSenzaLasciareBuchi)
{
    // Built with false and opened by apri() below, so that the trigger is already in place when
    // the data module starts working.
    test::ArchivioDocumenti a(false);
    // Only while the first new document (ID 1) is numbered.
    a.archivi.esegui(
        "SET TERM ^;\n"
        "CREATE TRIGGER ALTRO_PROGRAMMA FOR FATTURE BEFORE UPDATE AS\n"
        "DECLARE VARIABLE B BIGINT;\n"
        "BEGIN\n"
        "  IF (NEW.ID = 1 AND NEW.NFATTURA IS NOT NULL) THEN B = GEN_ID(GENSUPPFATTURE, 1);\n"
        "END^\n"
        "SET TERM ;^\n");
    a.apri();
    a.testata(Fatture(), test::Oggi(), N("00006"));
    QString id;
    EXPECT_FALSE(a.dm().InserisciFattura(id, 0, test::Oggi()));
    EXPECT_EQ(a.prompts().texts(),
              QStringList{"Errore interno durante l'assegnazione del numero documento. "
                          "Ripetere l'operazione"});
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 1);

    // Generators are not rolled back, so the refused attempt has used up ID 1 and the trigger
    // stays quiet for this one. The number is still 00007, as the refused header left no row
    // behind.
    ASSERT_TRUE(a.dm().InserisciFattura(id, 0, test::Oggi()));
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM FATTURE WHERE ID=" + id), "00007");
}

// A numbering waits for the one before it instead of failing, and reads what it committed.
TEST(NumerazioneGuardata, AttendeLaNumerazioneInCorsoESegueIlSuoNumero)
{
    test::ArchivioDocumenti a;
    a.testata(Fatture(), test::Oggi(), N("00001"));
    auto altro = test::attachArchive(a.archivi.principale->name());
    db::Transaction t(*altro, db::TransactionOptions::waitAtMost(5));
    db::Query q(*altro, t);
    // Changes no value but locks the row of series 0 until t ends, which is what the creation
    // below has to wait for.
    q.setSql("UPDATE NUMERAZIONESERIE SET SERIE=SERIE WHERE SERIE=0");
    q.execute();
    // Still uncommitted when the creation starts. The high ID keeps clear of the one the generator
    // will hand out.
    q.setSql(
        "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (99999, CURRENT_DATE, '00002')");
    q.execute();
    // The numbering in course commits once this one is seen waiting for it.
    bool attesaVista = false;
    // A second thread is needed because InserisciFattura blocks this one. The commit runs even if
    // no wait was seen, so the lock is released and the test fails on attesaVista.
    std::thread rilascio([&] {
        attesaVista =
            test::attendiIstruzioneInCorso(a.archivi.principale->name(), "NUMERAZIONESERIE");
        t.commit();
    });
    QString id;
    const bool creata = a.dm().InserisciFattura(id, 0, test::Oggi());
    // Joined before any assertion: an ASSERT that returned early would destroy a running thread
    // and end the whole program. The join also makes attesaVista ready to read here.
    rilascio.join();
    EXPECT_TRUE(attesaVista) << "the numbering never waited for the one in course";
    ASSERT_TRUE(creata) << a.prompts().texts().join("\n").toStdString();
    // 00003 proves that the 00002 committed during the wait was read; a count taken before waiting
    // would give 00002 twice.
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM FATTURE WHERE ID=" + id), "00003");
}

TEST(NumerazioneGuardata, NumeraUnaTestataEsistente)
{
    test::ArchivioDocumenti a;
    a.testata(Fattur3(), test::Oggi(), N("00003"));
    const qint64 id = a.testata(Fattur3(), test::Oggi(), QVariant());
    EXPECT_TRUE(a.dm().AssegnaNumeroDocumento(QString::number(id), 3));
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM FATTUR3 WHERE ID=" + QString::number(id)), "00004");
    // There is no series 7, so the call reports failure.
    EXPECT_FALSE(a.dm().AssegnaNumeroDocumento(QString::number(id), 7));
    // A header of last year is numbered in its own year.
    a.testata(Fattur3(), test::AnnoScorso(), N("00040"));
    const qint64 vecchia = a.testata(Fattur3(), test::AnnoScorso(11, 30), QVariant());
    EXPECT_TRUE(a.dm().AssegnaNumeroDocumento(QString::number(vecchia), 3));
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM FATTUR3 WHERE ID=" + QString::number(vecchia)),
              "00041");
}

TEST(CreazioneRifiutata, SalvaLIstruzioneNellaCartellaDellUtente)
{
    test::ArchivioDocumenti a(false);
    // Makes the database itself refuse the insert: the creation below passes 1 as TIPOIVA, while
    // the constraint admits only 0.
    a.archivi.esegui("ALTER TABLE FATTURE ADD CONSTRAINT SOLO_ESENTI CHECK (TIPOIVA = 0);");
    a.apri();
    QString id;
    EXPECT_FALSE(a.dm().InserisciFattura(id, 1, test::Oggi()));
    EXPECT_EQ(a.prompts().texts(),
              QStringList{"Errore interno: impossibile inserire un nuovo record"});
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 0);
    const QString percorso = core::PercorsoErroreSql(1);
    EXPECT_EQ(percorso, a.archivi.base.folder() + "user/1/Errore.sql");
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(testo.startsWith("INSERT INTO FATTURE (ID,DATAFATTURA,TIPOFATT,TIPOIVA,"));
    // The id is filled in although the insert failed, and the file lists the parameter values as
    // comments beside the statement.
    EXPECT_TRUE(testo.contains("-- :ID = " + id)) << testo.toStdString();
    // The saved statement carries the document's values, so neither the group nor other users may
    // read the file.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

} // namespace
