/*
 * Checks how two operators' data modules compete for the same documents, and how they look up
 * documents, professionals, services and therapy plans. A lock covers the header and its lines,
 * and each data module holds one at a time, whatever the series. A refusal returns false and shows
 * one text, which differs for a held header, a held line and an error of the archive. The tests
 * therefore check both the result and the prompts.
 */
#include "documenti_di_prova.h"

using namespace documents;

namespace {

const QString kRecordInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");
const QString kTestoInUso =
    QStringLiteral("Attenzione: il testo corrente è già in uso da parte di un altro operatore");

class BlocchiTest : public ::testing::Test
{
protected:
    // The two headers share a number but belong to different series, and the second has no lines.
    // The second operator is opened once they are written.
    BlocchiTest()
    {
        fattura = a.testata(Fatture(), test::Oggi(), QString("00001"));
        a.riga(Fatture(), fattura, 1, 10);
        a.riga(Fatture(), fattura, 2, 20);
        fattura2 = a.testata(Fattur2(), test::Oggi(), QString("00001"));
        a.archivi.apri(2);
    }
    core::TDataModuleKestrumF& primo() { return a.dm(); }
    core::TDataModuleKestrumF& secondo() { return *a.archivi.b.dm; }
    QString id(qint64 n) { return QString::number(n); }

    test::ArchivioDocumenti a;
    qint64 fattura = 0, fattura2 = 0;
};

// The refused operator does not wait: it gets false and a text at once. An empty ID with false
// releases whatever the data module holds.
TEST_F(BlocchiTest, IlSecondoOperatoreERifiutatoSubitoFinoAlRilascio)
{
    ASSERT_TRUE(primo().CheckLockFatture(id(fattura), true));
    EXPECT_FALSE(secondo().CheckLockFatture(id(fattura), true));
    EXPECT_EQ(a.prompts().texts(), QStringList{kRecordInUso});
    EXPECT_TRUE(primo().CheckLockFatture(QString(), false));
    EXPECT_TRUE(secondo().CheckLockFatture(id(fattura), true));
}

TEST_F(BlocchiTest, UnSoloBloccoPerDataModuleSuTutteLeSerie)
{
    ASSERT_TRUE(primo().CheckLockFatture(id(fattura), true));
    // Locking a series-2 document through the same data module lets the invoice go.
    ASSERT_TRUE(primo().CheckLockFattur2(id(fattura2), true));
    EXPECT_TRUE(secondo().CheckLockFatture(id(fattura), true));
    // The first operator's lock has moved to the series-2 document, so the refusals change sides.
    EXPECT_FALSE(secondo().CheckLockFattur2(id(fattura2), true));
}

TEST_F(BlocchiTest, RigaTenutaAltroveRifiutaELiberaLaTestata)
{
    db::Transaction altra(*a.archivi.principale, db::TransactionOptions::lock());
    db::Query q(*a.archivi.principale, altra);
    q.setSql(QString("UPDATE RIGHE SET IMPORTO=11 WHERE IDFATTURA=%1 AND NRIGA=1").arg(fattura));
    q.execute();
    EXPECT_FALSE(primo().CheckLockFatture(id(fattura), true));
    EXPECT_EQ(a.prompts().texts(), QStringList{kTestoInUso});
    // The header is free again: another operator may change it at once.
    q.setSql(QString("UPDATE FATTURE SET FLAG3=1 WHERE ID=%1").arg(fattura));
    q.execute();
    EXPECT_EQ(q.rowsAffected(), 1);
    // Drops both updates, the one that held the line and the one that tested the header.
    altra.rollback();
}

// The archive refuses the lock for a reason other than another operator's hold (here a
// trigger of the header, or of its lines): the user reads it in Italian, with the archive's
// own words after.
TEST(BlocchiRifiutati, UnErroreDellArchivioSiLeggeInItaliano)
{
    for (const char* tabella : {"FATTURE", "RIGHE"}) {
        SCOPED_TRACE(tabella);
        // The archive stays closed until the trigger exists; apri then opens it for the operator.
        test::ArchivioDocumenti a(false);
        // SET TERM changes the terminator so that the semicolons in the trigger body do not end
        // the statement. The trigger fires on updates only: the inserts below pass and the lock is
        // what it refuses.
        a.archivi.esegui(QString("CREATE EXCEPTION BLOCCO_RIFIUTATO 'blocco rifiutato';"
                                 "SET TERM ^;"
                                 "CREATE TRIGGER RIFIUTA FOR %1 BEFORE UPDATE AS BEGIN "
                                 "EXCEPTION BLOCCO_RIFIUTATO; END^"
                                 "SET TERM ;^")
                             .arg(tabella));
        a.apri();
        const qint64 fattura = a.testata(Fatture(), test::Oggi(), QString("00001"));
        a.riga(Fatture(), fattura, 1, 10);
        EXPECT_FALSE(a.dm().CheckLockFatture(QString::number(fattura), true));
        // An ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(a.prompts().texts().size(), 1);
        const QString testo = a.prompts().texts().first();
        EXPECT_TRUE(testo.startsWith("Errore interno durante il blocco del documento\n"))
            << testo.toStdString();
        EXPECT_TRUE(testo.contains("blocco rifiutato")) << testo.toStdString();
    }
}

// Having nothing to lock is not a refusal: a missing document or an ID that is not a number gives
// true and shows nothing.
TEST_F(BlocchiTest, SenzaRigheOSenzaTestataBloccaQuelCheCE)
{
    EXPECT_TRUE(primo().CheckLockFattur2(id(fattura2), true)); // no lines
    EXPECT_TRUE(primo().CheckLockFattur3("424242", true));     // no such document
    EXPECT_TRUE(primo().CheckLockPreFatt("non un numero", true));
    EXPECT_TRUE(primo().CheckLockFtProf(id(fattura), false));
    EXPECT_TRUE(a.prompts().shown.isEmpty());
}

TEST_F(BlocchiTest, EsistenzaPerSerieProfessionistaEPrestazione)
{
    // The same ID is looked up in the table of each series, so an invoice's ID does not exist
    // among the quotes. Text that is not a number simply does not exist.
    EXPECT_TRUE(primo().VerificaEsistenzaFattura(id(fattura)));
    EXPECT_FALSE(primo().VerificaEsistenzaPreFatt(id(fattura)));
    EXPECT_TRUE(primo().VerificaEsistenzaFattur2(id(fattura2)));
    EXPECT_FALSE(primo().VerificaEsistenzaFattur3(id(fattura2)));
    EXPECT_FALSE(primo().VerificaEsistenzaFtProf("x"));
    a.scrivi("INSERT INTO PROFESS (CODICE) VALUES ('01')");
    a.scrivi("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES ('01', 'OTT')");
    // Committed after the operator began: seen all the same.
    EXPECT_TRUE(secondo().VerificaEsistenzaProfess("01"));
    EXPECT_FALSE(secondo().VerificaEsistenzaProfess("02"));
    EXPECT_TRUE(secondo().VerificaEsistenzaPrestaz("01", "OTT"));
    EXPECT_FALSE(secondo().VerificaEsistenzaPrestaz("", "OTT"));
}

// Plan 1 is already named by an invoice and plan 2 has another status, so plan 3 is the first that
// qualifies.
TEST_F(BlocchiTest, PrimoPianoTerapiaChiusoSenzaFattura)
{
    a.scrivi("INSERT INTO TERAPIE (ID, CLIENTE, STATUS) VALUES (1, 'C1', 2)");
    a.scrivi("INSERT INTO TERAPIE (ID, CLIENTE, STATUS) VALUES (2, 'C1', 1)");
    a.scrivi("INSERT INTO TERAPIE (ID, CLIENTE, STATUS) VALUES (3, 'C1', 2)");
    a.scrivi(QString("UPDATE FATTURE SET PIANOTERAPIE=1 WHERE ID=%1").arg(fattura));
    // Starts with a value so that the test sees it replaced, and emptied when the client has no
    // such plan.
    QString piano = "x";
    primo().TrovaPrimoPianoTerapiaChiuso("C1", piano);
    EXPECT_EQ(piano, "3");
    primo().TrovaPrimoPianoTerapiaChiuso("C2", piano);
    EXPECT_EQ(piano, "");
}

} // namespace
