/*
 * Checks the row locks, the proposals for new codes and the lookups of the data module against a
 * real archive. The lock tests let two operators compete for the same rows and follow who holds
 * what after each call. The code tests store a set of codes, ask for the next one and compare its
 * number, its width and any error shown; another counts the rows read to get it. The lookups are
 * asked before and after a commit made elsewhere, with known, missing and overlong keys.
 */
#include "core/archivio/codice_progressivo.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/locks/transazioni_blocco.h"
#include "support/kestrumf_di_prova.h"
#include "support/nomi_casi.h"

#include <gtest/gtest.h>

#include <functional>

using namespace core;

namespace {

const QString kInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

using Blocco = std::function<bool(TDataModuleKestrumF&, const QString&, bool)>;

// One lock method reduced to a common shape: operator, key, and true to lock or false to release.
// The two keys must name different rows that exist in the test data, since a key without a row
// locks nothing and answers true.
struct CasoBlocco
{
    const char* nome;
    Blocco blocca;
    const char* chiave1;
    const char* chiave2;
    QString conflitto; // the warning of a conflict
};

void PrintTo(const CasoBlocco& c, std::ostream* os)
{
    *os << c.nome;
}

// Splits a key such as 1|9:00|S1 into the three arguments of the method. value() gives an empty
// string for a part that is not there, so the empty key used for a release passes three empty
// strings.
bool ageRig(TDataModuleKestrumF& dm, const QString& chiave, bool blocca)
{
    const QStringList p = chiave.split(QLatin1Char('|'));
    return dm.CheckLockAgeRig(p.value(0), p.value(1), p.value(2), blocca);
}

// This method takes its warning as an argument, so the text expected in a conflict is the one the
// case itself passes in.
const QString kTimbro = QStringLiteral(
    "Attenzione: un altro utente sta utilizzando il timbro predefinito. Attendere che lo liberi");

std::vector<CasoBlocco> casiBlocco()
{
    using D = TDataModuleKestrumF;
    // Wraps a member function with the plain signature into a Blocco. The pointer is captured by
    // value because the wrapper is called long after this helper has returned.
    auto m = [](bool (D::*f)(const QString&, bool)) -> Blocco {
        return [f](D& dm, const QString& k, bool b) { return (dm.*f)(k, b); };
    };
    // Two entries need care. The key of Prestaz is the professional's code, and 01 has two rows in
    // the data. The AgeRig keys write the hour as 9:00 and as 09:30:00 while the rows were stored
    // with 09:00 and 09:30, so the lock has to match the time and not its spelling.
    return {
        {"Clienti", m(&D::CheckLockClienti), "0000001", "0000002", kInUso},
        {"Profess", m(&D::CheckLockProfess), "01", "02", kInUso},
        {"ProfApp", m(&D::CheckLockProfApp), "A", "B", kInUso},
        {"Prestaz", m(&D::CheckLockPrestaz), "01", "02", kInUso},
        {"Stanze", m(&D::CheckLockStanze), "S1", "S2", kInUso},
        {"Macchin", m(&D::CheckLockMacchin), "M1", "M2", kInUso},
        {"Frasi", m(&D::CheckLockFrasi), "1", "2", kInUso},
        {"Colori", m(&D::CheckLockColori), "C1", "C2", kInUso},
        {"Persone", m(&D::CheckLockPersone), "0001", "0002", kInUso},
        {"PrestCons", m(&D::CheckLockPrestCons), "1", "2", kInUso},
        {"Referti", m(&D::CheckLockReferti), "1", "2", kInUso},
        {"Richiami", m(&D::CheckLockRichiami), "1", "2", kInUso},
        {"PrestStd", m(&D::CheckLockPrestStd), "OTT", "IGO", kInUso},
        {"TimbMul",
         [](D& dm, const QString& k, bool b) { return dm.CheckLockTimbMul(k, kTimbro, b); }, "0",
         "1", kTimbro},
        {"Terapie", m(&D::CheckLockTerapie), "1", "2",
         QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro "
                        "operatore")},
        {"AgeRig", ageRig, "1|9:00|S1", "1|09:30:00|S1", kInUso},
    };
}

// Holds a row for the keys of casiBlocco, apart from the recommended services, which live in an
// archive of their own and are stored by SetUp. Plan 1 has two rows in RIGHTER so that a lock on a
// row other than its first can be tried.
const char* kDati =
    "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000001', 'ROSSI');"
    "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000002', 'BIANCHI');"
    "INSERT INTO PROFESS (CODICE) VALUES ('01');"
    "INSERT INTO PROFESS (CODICE) VALUES ('02');"
    "INSERT INTO PROFAPP (CODICE) VALUES ('A');"
    "INSERT INTO PROFAPP (CODICE) VALUES ('B');"
    "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('01', 'OTT');"
    "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('01', 'IGO');"
    "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('02', 'VIS');"
    "INSERT INTO STANZE (CODICE) VALUES ('S1');"
    "INSERT INTO STANZE (CODICE) VALUES ('S2');"
    "INSERT INTO MACCHIN (CODICE) VALUES ('M1');"
    "INSERT INTO MACCHIN (CODICE) VALUES ('M2');"
    "INSERT INTO FRASI (CODICE) VALUES (1);"
    "INSERT INTO FRASI (CODICE) VALUES (2);"
    "INSERT INTO COLORI (CODICE, COLORE) VALUES ('C1', 255);"
    "INSERT INTO COLORI (CODICE) VALUES ('C2');"
    "INSERT INTO PERSONE (CODICE) VALUES ('0001');"
    "INSERT INTO PERSONE (CODICE) VALUES ('0002');"
    "INSERT INTO REFERTI (CODICE) VALUES (1);"
    "INSERT INTO REFERTI (CODICE) VALUES (2);"
    "INSERT INTO RICHIAMI (ID) VALUES (1);"
    "INSERT INTO RICHIAMI (ID) VALUES (2);"
    "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('OTT');"
    "INSERT INTO PRESTSTD (CODICEPRESTAZIONE) VALUES ('IGO');"
    "INSERT INTO TIMBMUL (CODICE) VALUES ('0');"
    "INSERT INTO TIMBMUL (CODICE) VALUES ('1');"
    "INSERT INTO TERAPIE (ID, NUMERO) VALUES (1, '00001');"
    "INSERT INTO TERAPIE (ID, NUMERO) VALUES (2, '00002');"
    "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA) VALUES (1, 1);"
    "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA) VALUES (1, 2);"
    "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA) VALUES (2, 1);"
    "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (1, '09:00', 'S1');"
    "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA) VALUES (1, '09:30', 'S1');";

// The framework builds a new fixture for each case, so no lock or warning passes from one method
// to the next.
class BloccoAnagrafiche : public ::testing::TestWithParam<CasoBlocco>
{
protected:
    void SetUp() override
    {
        // The rows are committed before either operator opens, so both start from the same data.
        // The prompts are cleared last because the test begins by expecting none.
        op.esegui(QString::fromUtf8(kDati));
        db::runScript(*op.consigliate, "INSERT INTO PRESTAZCONSIGLIATE (ID) VALUES (1);"
                                       "INSERT INTO PRESTAZCONSIGLIATE (ID) VALUES (2);");
        op.apri(1);
        op.apri(2);
        op.prompts->clear();
    }
    test::DueOperatori op;
};

TEST_P(BloccoAnagrafiche, ConflictWarnsAndTheNextLockOrTheReleaseFreesTheRow)
{
    const CasoBlocco& c = GetParam();
    TDataModuleKestrumF& a = *op.a.dm;
    TDataModuleKestrumF& b = *op.b.dm;
    const QString k1 = QString::fromUtf8(c.chiave1), k2 = QString::fromUtf8(c.chiave2);

    // An assertion that stops the test, because the later steps follow from a holding the first
    // row.
    ASSERT_TRUE(c.blocca(a, k1, true));
    EXPECT_TRUE(op.prompts->shown.isEmpty());
    EXPECT_FALSE(c.blocca(b, k1, true));
    EXPECT_EQ(op.prompts->texts(ui::ScriptedPrompts::Shown::Warning), QStringList{c.conflitto});
    EXPECT_TRUE(c.blocca(b, k2, true)); // another row is free

    // Locking the second row gives up the first.
    EXPECT_FALSE(c.blocca(a, k2, true));
    // The refused attempt on k2 has already cost a its lock on k1, since a lock call gives up the
    // previous row before trying the new one. That is why b can now take k1, and by doing so frees
    // k2 for a.
    EXPECT_TRUE(c.blocca(b, k1, true)); // b gives up k2 and takes k1
    EXPECT_TRUE(c.blocca(a, k2, true));

    // A release answers true whatever the key and frees the row.
    EXPECT_TRUE(c.blocca(a, QString(), false));
    // a has released k2, so b moves there from k1. After b's own release both rows are free and a
    // can go back to the first.
    EXPECT_TRUE(c.blocca(b, k2, true));
    EXPECT_TRUE(c.blocca(b, QString(), false));
    EXPECT_TRUE(c.blocca(a, k1, true));
    // Two refusals, two windows. Successful locks and releases show nothing.
    EXPECT_EQ(op.prompts->shown.size(), 2);
}

// The names go straight into the test names, where the framework accepts only letters, digits and
// underscores and wants each one different. A new entry needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Sedici, BloccoAnagrafiche, ::testing::ValuesIn(casiBlocco()),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(BloccoTerapie, RowsHeldElsewhereRefuseThePlanAndLeaveItsHeaderFree)
{
    test::DueOperatori op;
    op.esegui(QString::fromUtf8(kDati));
    TDataModuleKestrumF& a = *op.apri(1).dm;

    // Another operator's window holds one row of plan 1.
    auto altra = AvviaTransazioneNowait(*op.principale);
    db::Query q(*op.principale, *altra);
    // Setting a column to its own value changes no data, but the row stays locked for writing
    // until the transaction ends. The row chosen is the second of the plan, so a check of the
    // first row alone would miss it.
    q.setSql("UPDATE RIGHTER SET IDTERAPIA=IDTERAPIA WHERE IDTERAPIA=1 AND NUMERORIGA=2");
    q.execute();

    EXPECT_FALSE(a.CheckLockTerapie("1", true));
    EXPECT_EQ(op.prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList{"Attenzione: la lista di terapie corrente è già in uso da parte di un "
                          "altro operatore"});
    // The same transaction now writes the header of plan 1. It does not wait for locks, so if the
    // refused call had kept the header this would raise an error at once instead of hanging.
    q.setSql("UPDATE TERAPIE SET ID=ID WHERE ID=1");
    EXPECT_NO_THROW(q.execute()); // the header was given back
    // Frees both the row and the header, and only then can the whole plan be locked.
    altra->rollback();
    EXPECT_TRUE(a.CheckLockTerapie("1", true));
}

TEST(BloccoAnagrafiche, MissingKeysLockNothingAndBadHoursNeverReachTheArchive)
{
    test::DueOperatori op;
    op.esegui(QString::fromUtf8(kDati));
    TDataModuleKestrumF& a = *op.apri(1).dm;
    TDataModuleKestrumF& b = *op.apri(2).dm;
    // No client has this code. There is nothing to lock and no conflict, so the answer is true.
    EXPECT_TRUE(a.CheckLockClienti("9999999", true));
    // The whole text is compared as a code and matches no client. Were it read as part of the
    // statement, a would hold the clients' rows and b would be refused on the next line.
    EXPECT_TRUE(a.CheckLockClienti("' OR 1=1 --", true));
    EXPECT_TRUE(b.CheckLockClienti("0000001", true));
    // A code longer than the column holds matches no row: not another operator's record.
    EXPECT_TRUE(a.CheckLockClienti(QString(30, QLatin1Char('1')), true));
    EXPECT_TRUE(op.prompts->texts().isEmpty()) << op.prompts->texts().join('|').toStdString();
    // Takes the slot stored as 09:00. The calls that follow must leave it in a's hands.
    EXPECT_TRUE(a.CheckLockAgeRig("1", "9:00", "S1", true));
    // An hour that cannot be read raises an error, unlike a missing key, which answers true. One
    // text is no time at all, the other is past the end of the day.
    EXPECT_THROW(b.CheckLockAgeRig("1", "nove", "S1", true), db::Error);
    // This call comes from the holder itself. The hour must be refused before the old lock is
    // given up, or a would lose the slot to a typing mistake.
    EXPECT_THROW(a.CheckLockAgeRig("1", "25:00", "S1", true), db::Error);
    // The bad hour released nothing: the slot is still a's.
    EXPECT_FALSE(b.CheckLockAgeRig("1", "09:00", "S1", true));
}

// ---------------------------------------------------------------------------------------------
// New codes

struct CasoCodice
{
    // The title names the test. The codes are stored in the order listed, so cases can show that
    // this order does not matter.
    const char* titolo;
    const char* tabella;
    std::vector<const char*> codici; // stored before asking
    // Empty in the cases that expect an error, because a failed proposal must clear the caller's
    // variable.
    const char* atteso;
    bool errore;
};

void PrintTo(const CasoCodice& c, std::ostream* os)
{
    *os << c.titolo;
}

class NuovoCodice : public ::testing::TestWithParam<CasoCodice>
{
};

// The highest number decides, and its own writing sets the width: 0000041 and 0042 give 0043.
// Therapies are padded to at least five digits, so 7 gives 00008. A number that outgrows its width
// gets one more digit, as 9999999 gives 10000000.
TEST_P(NuovoCodice, FollowsTheHighestCodeAndWidensPastIt)
{
    const CasoCodice& c = GetParam();
    test::DueOperatori op;
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    const QString tabella = QString::fromUtf8(c.tabella);
    for (const char* codice : c.codici) {
        // Therapies need an ID besides their number, and it is drawn from the generator so that
        // several rows in one case do not clash.
        const QString colonna = tabella == "TERAPIE" ? "ID, NUMERO" : "CODICE";
        const QString valori = tabella == "TERAPIE"
                                   ? QStringLiteral("GEN_ID(IDTERAPIECOUNTER,1), '%1'")
                                   : QStringLiteral("'%1'");
        // The code is put into the value list first and the finished list into the statement. For
        // the therapy 00041 the list becomes GEN_ID(IDTERAPIECOUNTER,1), '00041'.
        op.esegui(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                      .arg(tabella, colonna, valori.arg(QString::fromUtf8(codice))));
    }
    op.prompts->clear();
    // Starts with a text no case expects, so a method that left the variable untouched would be
    // noticed.
    QString codice = "x";
    if (tabella == "CLIENTI")
        dm.NuovoCodiceCliente(codice);
    else if (tabella == "PERSONE")
        dm.NuovoCodicePersone(codice);
    else
        dm.NumeroTerapia(codice);
    EXPECT_EQ(codice, QString::fromUtf8(c.atteso)) << c.titolo;
    EXPECT_EQ(op.prompts->texts(ui::ScriptedPrompts::Shown::Error),
              c.errore ? QStringList{"Problemi nell'autoincremento codice"} : QStringList{})
        << c.titolo;
}

// Codes are weighed by their length without leading zeros. A1 has two characters: beside 0000100,
// which counts as three, it is ignored and the proposal is 0000101, while beside 0000010, which
// counts as two, it ties and the proposal fails with the error. B000001 is longer than 9 and fails
// as well. Blanks do not change the number but do count in the width: a blank followed by 0000012
// takes eight characters and gives 00000013, with eight digits. On an empty table the widths are
// seven for clients, four for persons and five for therapies.
INSTANTIATE_TEST_SUITE_P(
    Casi, NuovoCodice,
    ::testing::Values(
        CasoCodice{"clienti vuoti", "CLIENTI", {}, "0000001", false},
        CasoCodice{"novantanove", "CLIENTI", {"0000098", "0000099"}, "0000100", false},
        CasoCodice{"quarantuno", "CLIENTI", {"0000041"}, "0000042", false},
        CasoCodice{"quattro cifre", "CLIENTI", {"0041"}, "0042", false},
        CasoCodice{"oltre la larghezza", "CLIENTI", {"9999999"}, "10000000", false},
        CasoCodice{"non numerico", "CLIENTI", {"0000001", "A12"}, "", true},
        CasoCodice{"persone vuote", "PERSONE", {}, "0001", false},
        CasoCodice{"persone", "PERSONE", {"0009"}, "0010", false},
        CasoCodice{"terapie vuote", "TERAPIE", {}, "00001", false},
        CasoCodice{"terapia 41", "TERAPIE", {"00041"}, "00042", false},
        CasoCodice{"terapia corta", "TERAPIE", {"7"}, "00008", false},
        CasoCodice{"terapie oltre", "TERAPIE", {"99999"}, "100000", false},
        // Past a widening the highest code is the longest, not the last in
        // alphabetical order.
        CasoCodice{"dopo l'allargamento", "CLIENTI", {"9999999", "10000000"}, "10000001", false},
        CasoCodice{
            "persone dopo l'allargamento", "PERSONE", {"9999", "10000", "0042"}, "10001", false},
        CasoCodice{"terapie dopo l'allargamento", "TERAPIE", {"99999", "100000"}, "100001", false},
        // Gaps are never filled: the proposal follows the highest code.
        CasoCodice{"con buchi", "CLIENTI", {"0000001", "0000007", "0000003"}, "0000008", false},
        CasoCodice{"persone con buchi", "PERSONE", {"0001", "0003"}, "0004", false},
        // Leading zeros do not count: the highest number wins, and gives its width.
        CasoCodice{"zeri davanti", "CLIENTI", {"0000041", "0042"}, "0043", false},
        CasoCodice{"zeri davanti corti", "CLIENTI", {"00000041", "42"}, "43", false},
        CasoCodice{"solo zeri", "CLIENTI", {"0000000"}, "0000001", false},
        // One number written twice: the shorter writing gives the width, whatever the order.
        CasoCodice{"stesso numero", "CLIENTI", {"007", "7"}, "8", false},
        CasoCodice{"stesso numero al contrario", "CLIENTI", {"7", "07", "007"}, "8", false},
        // Blanks around a code are not part of its number.
        CasoCodice{"spazi", "CLIENTI", {" 0000012", "0000011"}, "00000013", false},
        CasoCodice{"spazi in coda", "CLIENTI", {"0000012 ", "0000011"}, "00000013", false},
        CasoCodice{"terapia con spazi", "TERAPIE", {" 41", "00040"}, "00042", false},
        // A code with letters is a number only when it is not the longest.
        CasoCodice{"lettere sotto", "CLIENTI", {"A1", "0000100"}, "0000101", false},
        CasoCodice{"lettere alla pari", "CLIENTI", {"A1", "0000010"}, "", true},
        CasoCodice{"lettere sopra", "CLIENTI", {"B000001", "0000009"}, "", true},
        CasoCodice{"persone con lettere", "PERSONE", {"M01", "M02"}, "", true}),
    test::PerTitolo());

// A proposal reserves nothing. Two operators may be offered the same code, and only the unique key
// decides who gets it, so the caller must be ready for the second store to fail.
TEST(NuovoCodiceProposto, TwoOperatorsGetTheSameProposalAndTheSecondStoreIsExplained)
{
    test::DueOperatori op;
    op.esegui("INSERT INTO CLIENTI (CODICE) VALUES ('0000041');");
    QString ca, cb;
    op.apri(1).dm->NuovoCodiceCliente(ca);
    op.apri(2).dm->NuovoCodiceCliente(cb);
    EXPECT_EQ(ca, "0000042");
    EXPECT_EQ(ca, cb);
    op.esegui("INSERT INTO CLIENTI (CODICE) VALUES ('0000042');");
    try {
        op.esegui("INSERT INTO CLIENTI (CODICE) VALUES ('0000042');");
        // Reached only if the archive accepted the same code twice.
        FAIL() << "chiave duplicata accettata";
    } catch (const db::Error& e) {
        EXPECT_TRUE(TDataModuleKestrumF::ChiaveDuplicata(e)) << e.text().toStdString();
    }
    EXPECT_TRUE(TDataModuleKestrumF::MessaggioCodiceDuplicato(cb).contains("0000042"));
    // An unrelated error must not be taken for a duplicate, or the operator would be told that the
    // code is in use when something else went wrong.
    EXPECT_FALSE(TDataModuleKestrumF::ChiaveDuplicata(db::Error("altro")));
}

// Rows of `tabella` this attachment has read so far, walking the table and through an index.
struct Letture
{
    // Both are running totals since the connection was opened, so a single reading means little
    // and the difference between two is what counts.
    qint64 sequenziali = 0;
    qint64 indice = 0;
};

// Must be given the same connection that does the work, because the query counts the reads of the
// current attachment alone.
Letture LettureDi(db::Database& d, const QString& tabella)
{
    // Firebird freezes its monitoring tables at the first look within a transaction. Each reading
    // therefore needs a transaction of its own, or the second would repeat the first.
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    // A table this connection has not read yet has no statistics, and the sum over no rows is
    // NULL. COALESCE turns that into 0.
    q.setSql("SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0), "
             "COALESCE(SUM(R.MON$RECORD_IDX_READS), 0) FROM MON$TABLE_STATS S "
             "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = S.MON$RECORD_STAT_ID "
             "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = S.MON$STAT_ID "
             "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND S.MON$TABLE_NAME = :T");
    q.setString("T", tabella);
    q.open();
    const Letture l{q.field(0).asInt64(), q.field(1).asInt64()};
    q.close();
    t.commit();
    return l;
}

// Each new code reads the highest one from an index, a handful of rows whatever the size of
// the table: a proposal that sorts or walks every row shows here as rows read.
TEST(NuovoCodiceProposto, TheHighestCodeIsReadFromAnIndexNotFromEveryRow)
{
    test::DueOperatori op;
    op.principale->executeImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
        "I = I + 1; "
        "INSERT INTO CLIENTI (CODICE) VALUES (LPAD(:I, 7, '0')); "
        "INSERT INTO PERSONE (CODICE) VALUES (LPAD(:I, 4, '0')); "
        "INSERT INTO TERAPIE (ID, NUMERO) VALUES (:I, LPAD(:I, 5, '0')); "
        "INSERT INTO REFERTI (CODICE) VALUES (:I); END END");
    test::Operatore& o = op.apri(1);
    db::Database& d = o.ctx->IBDatabase1;
    struct Caso
    {
        const char* tabella;
        // Kept as a function so that the proposal runs between the two readings and not while the
        // table of cases is being built.
        std::function<QString()> proposta;
        const char* attesa;
    };
    const Caso casi[] = {
        {"CLIENTI",
         [&] {
             QString c;
             o.dm->NuovoCodiceCliente(c);
             return c;
         },
         "0000301"},
        {"PERSONE",
         [&] {
             QString c;
             o.dm->NuovoCodicePersone(c);
             return c;
         },
         "0301"},
        {"TERAPIE",
         [&] {
             QString c;
             o.dm->NumeroTerapia(c);
             return c;
         },
         "00301"},
        {"REFERTI", [&] { return ProssimoCodice(d, "REFERTI", "CODICE"); }, "301"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tabella);
        const Letture prima = LettureDi(d, c.tabella);
        EXPECT_EQ(c.proposta(), c.attesa);
        const Letture dopo = LettureDi(d, c.tabella);
        // Not one row may be read by walking the table. Up to three through the index are allowed,
        // far from the 300 stored.
        EXPECT_EQ(dopo.sequenziali - prima.sequenziali, 0);
        EXPECT_LE(dopo.indice - prima.indice, 3);
    }
    EXPECT_EQ(op.prompts->texts(), QStringList{});
}

// ---------------------------------------------------------------------------------------------
// Existence checks and decoders

TEST(VerificheEsistenza, SeeWhatOtherOperatorsCommitted)
{
    test::DueOperatori op;
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    // Asked before the rows exist and again after another connection has stored them. The answer
    // has to change, so the checks may not stay on an old view of the archive.
    EXPECT_FALSE(dm.VerificaEsistenzaCliente("0000001"));
    EXPECT_FALSE(dm.VerificaEsistenzaColore("C1"));
    EXPECT_FALSE(dm.VerificaEsistenzaProfApp("A"));
    op.esegui("INSERT INTO CLIENTI (CODICE) VALUES ('0000001');"
              "INSERT INTO COLORI (CODICE, COLORE) VALUES ('C1', 65280);"
              "INSERT INTO COLORI (CODICE) VALUES ('C2');"
              "INSERT INTO PROFAPP (CODICE) VALUES ('A');"
              "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G', 'Igiene');"
              "INSERT INTO CLCLI2 (DESCRIZIONE, DESCRIZIONE1) VALUES ('VIP', 'Cliente d''oro');");
    EXPECT_TRUE(dm.VerificaEsistenzaCliente("0000001"));
    // The quotes belong to the code being looked for. Client 0000001 exists by now, yet this
    // longer text must not find it.
    EXPECT_FALSE(dm.VerificaEsistenzaCliente("0000001' OR '1'='1"));
    // Longer than the column: no client has it, and nothing is raised.
    EXPECT_FALSE(dm.VerificaEsistenzaCliente(QString(29, QLatin1Char('1'))));
    EXPECT_TRUE(dm.VerificaEsistenzaColore("C1"));
    EXPECT_TRUE(dm.VerificaEsistenzaProfApp("A"));

    // The colour is read in the shared transaction: a fresh one sees the new rows.
    op.a.ctx->IBTransaction1.rollback();
    EXPECT_EQ(dm.OttieniColore("C1"), 65280);
    // A colour left NULL and a code that does not exist both give 0, so the result alone does not
    // tell a caller which of the two it met.
    EXPECT_EQ(dm.OttieniColore("C2"), 0);
    EXPECT_EQ(dm.OttieniColore("ZZ"), 0);

    QString d = "x";
    EXPECT_TRUE(dm.DecodificaGrPrest("G", d));
    EXPECT_EQ(d, "Igiene");
    // d still holds Igiene from the call before. A failed lookup must empty it, otherwise the
    // caller would show the description of another group.
    EXPECT_FALSE(dm.DecodificaGrPrest("H", d));
    EXPECT_EQ(d, "");
    // The number picks the classification table: 2 reads CLCLI2, where VIP was stored, while 1
    // finds no VIP and leaves an empty text. A number with no table behind it, such as 9, raises
    // an error.
    dm.DecodificaDescr1ClCli(2, "VIP", d);
    EXPECT_EQ(d, "Cliente d'oro");
    dm.DecodificaDescr1ClCli(1, "VIP", d);
    EXPECT_EQ(d, "");
    EXPECT_THROW(dm.DecodificaDescr1ClCli(9, "VIP", d), db::Error);
}

} // namespace
