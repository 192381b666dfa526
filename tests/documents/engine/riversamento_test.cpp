/*
 * Turns pre-invoices into invoices and checks what is written, what is left alone and what is
 * undone on failure. The fixture prepares a pre-invoice split between two professionals, with its
 * internal documents, and an invoice series that has reached 00030. The conversion reads the main
 * header, its lines and the internal documents and writes their counterparts under the next
 * number. The last test makes the final step fail and then looks at the shared transaction, the
 * error file and the series.
 */
#include "documenti_di_prova.h"

#include "core/archivio/errore_sql.h"

#include <QFile>

using namespace documents;

namespace {

class RiversamentoTest : public ::testing::Test
{
protected:
    // With false the archive is not opened yet, which lets a derived fixture change the tables
    // first and call apri() itself.
    explicit RiversamentoTest(bool subito = true) : a(subito) {}

    // A pre-invoice dated last month, split between two professionals (00007, 00007INT01,
    // 00007INT02), with this year's invoices up to 00030.
    void Prepara()
    {
        const QDate meseScorso = test::Oggi().addMonths(-1);
        // This invoice fixes the expected result: the next number of the year is 00031, whatever
        // number the pre-invoice has.
        a.testata(Fatture(), test::PrimoGennaio(), QString("00030"));
        // The amounts agree with the two lines written below: 100 at 22% gives 22 of tax, 50 has
        // no rate, and 150 + 22 + 2 makes the total of 174.
        pre = a.testata(PreFatt(), meseScorso, QString("00007"),
                        {{"TIPOFATT", "STD MOLTI"},
                         {"CODICECLIENTE", "C1"},
                         {"CODICEPROFESSIONISTA", "01"},
                         {"TIPOIVA", 2},
                         {"TOTALEIMPORTI", 150},
                         {"IMPONIBILE1", 100},
                         {"ALIQUOTA1", 22},
                         {"IMPOSTA1", 22},
                         {"TOTALEFATTURA", 174},
                         {"FLAG1", 2},
                         {"FLAG2", 1},
                         {"PUNTEGGIO", 0}});
        a.riga(PreFatt(), pre, 1, 100, 22, "Otturazione");
        a.riga(PreFatt(), pre, 2, 50, QVariant(), "Visita");
        // Written in reverse order of ID to their numbers: the ID order decides.
        interna2 = a.testata(PreFatt(), meseScorso, QString("00007INT02"),
                             {{"TIPOFATT", "INT UNO"}, {"CODICEPROFESSIONISTA", "02"}});
        a.riga(PreFatt(), interna2, 1, 50, QVariant(), "Visita");
        interna1 = a.testata(PreFatt(), meseScorso, QString("00007INT01"),
                             {{"TIPOFATT", "INT UNO"}, {"CODICEPROFESSIONISTA", "01"}});
        a.riga(PreFatt(), interna1, 1, 100, 22, "Otturazione");
        // Another pre-invoice of that day, not one of its internal ones.
        altra = a.testata(PreFatt(), meseScorso, QString("00008"));
    }

    // The second argument is pasted into the SELECT as it stands, so it can be one column or a
    // concatenation.
    QString Fattura(const QString& id, const QString& colonne)
    {
        return a.leggi(QString("SELECT %1 FROM FATTURE WHERE ID=%2").arg(colonne, id));
    }

    test::ArchivioDocumenti a;
    qint64 pre = 0, interna1 = 0, interna2 = 0, altra = 0;
};

TEST_F(RiversamentoTest, FatturaDiOggiConLeSueInterneERighe)
{
    Prepara();
    QString id, messaggio;
    ASSERT_TRUE(a.dm().RiversaPreFattInFatt(QString::number(pre), id, messaggio))
        << messaggio.toStdString();
    EXPECT_TRUE(messaggio.isEmpty());
    const QString oggi = test::Oggi().toString(Qt::ISODate);
    // Number and date are new, IDPREFT points back to the pre-invoice, and the other columns carry
    // its values over. OP1 was not set on the pre-invoice and is expected as 1.
    EXPECT_EQ(
        Fattura(id, "NFATTURA || '|' || DATAFATTURA || '|' || TIPOFATT || '|' || "
                    "CODICECLIENTE || '|' || TIPOIVA || '|' || TOTALEFATTURA || '|' || "
                    "IMPONIBILE1 || '|' || ALIQUOTA1 || '|' || FLAG1 || '|' || FLAG2 || "
                    "'|' || IDPREFT || '|' || OP1"),
        QString("00031|%1|STD MOLTI|C1|2|174.00|100.00|22.00|2.00|1|%2|1").arg(oggi).arg(pre));
    EXPECT_EQ(a.leggi("SELECT LIST(DESCRIZIONE || '=' || IMPORTO, ';') FROM (SELECT DESCRIZIONE, "
                      "IMPORTO FROM RIGHE WHERE IDFATTURA=" +
                      id + " ORDER BY NRIGA)"),
              "Otturazione=100.00;Visita=50.00");
    // One internal invoice per internal pre-invoice, in ID order, dated today.
    EXPECT_EQ(a.leggi("SELECT LIST(R, ';') FROM (SELECT NFATTURA || ',' || DATAFATTURA || ',' "
                      "|| CODICEPROFESSIONISTA || ',' || IDPREFT || ',' || TIPOFATT AS R FROM "
                      "FATTURE WHERE NFATTURA STARTING WITH '00031INT' ORDER BY ID)"),
              QString("00031INT01,%1,02,%2,INT UNO;00031INT02,%1,01,%3,INT UNO")
                  .arg(oggi)
                  .arg(interna2)
                  .arg(interna1));
    // Two lines of the main invoice and one for each of its two internal invoices.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM RIGHE"), 4);
    // The pre-invoice is left as it was.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM PREFATT"), 4);

    // Deleting is a separate call, made after the conversion. It must take the two internal
    // pre-invoices and all their lines along with the main one, and leave 00008, which has the
    // same date but another number.
    ASSERT_TRUE(a.dm().EliminaPreFatt(QString::number(pre), messaggio));
    EXPECT_EQ(a.leggi("SELECT LIST(ID) FROM PREFATT"), QString::number(altra));
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM PRERIGH"), 0);
}

TEST_F(RiversamentoTest, PreFatturaSenzaRigheNeInterne)
{
    pre = a.testata(PreFatt(), test::Oggi(), QString("00001"), {{"TIPOFATT", "STD UNO"}});
    QString id, messaggio;
    ASSERT_TRUE(a.dm().RiversaPreFattInFatt(QString::number(pre), id, messaggio));
    // No invoice exists yet, so the series starts at 00001.
    EXPECT_EQ(Fattura(id, "NFATTURA || TIPOFATT"), "00001STD UNO");
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 1);
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM RIGHE"), 0);
}

TEST_F(RiversamentoTest, PreFatturaInesistenteNonCreaNulla)
{
    QString id, messaggio;
    EXPECT_FALSE(a.dm().RiversaPreFattInFatt("4242", id, messaggio));
    EXPECT_EQ(messaggio, "Attenzione: la prefattura da riversare non esiste");
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 0);
}

// Opens the archive only after a constraint has been added, so that one chosen line makes the
// database itself refuse an insert in the middle of a conversion.
class RiversamentoInterrottoTest : public RiversamentoTest
{
protected:
    RiversamentoInterrottoTest() : RiversamentoTest(false)
    {
        // The lines of the second internal invoice cannot be written.
        a.archivi.esegui("ALTER TABLE RIGHE ADD CONSTRAINT RIGA_RIFIUTATA CHECK "
                         "(DESCRIZIONE IS DISTINCT FROM 'Rifiutata');");
        a.apri();
    }
};

TEST_F(RiversamentoInterrottoTest, ATraMetaNonLasciaFattureNeNumeriConsumati)
{
    Prepara();
    // The document marked is interna1, which has the higher ID and is converted last. By then the
    // main invoice and the first internal one have been written, so there is real work to undo.
    a.scrivi(
        QString("UPDATE PRERIGH SET DESCRIZIONE='Rifiutata' WHERE IDFATTURA=%1").arg(interna1));
    // Work of the window still pending in the shared transaction is not the conversion's to
    // take back.
    db::Query propria(a.ctx().IBDatabase1, a.ctx().IBTransaction1);
    propria.setSql("INSERT INTO CLASSFT1 (CODICE) VALUES ('PROPRIA')");
    propria.execute();

    QString id, messaggio;
    EXPECT_FALSE(a.dm().RiversaPreFattInFatt(QString::number(pre), id, messaggio));
    EXPECT_EQ(messaggio,
              "Errore interno durante il riversamento del testo delle prefatture interne");
    // Committing the shared transaction makes permanent whatever is still pending in it. Any
    // remains of the conversion would then show up in the counts below, next to the row the window
    // wrote itself.
    a.ctx().IBTransaction1.commitRetaining();
    // The one invoice left is 00030, written by the preparation.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 1);
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM RIGHE"), 0);
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM CLASSFT1"), 1);
    // The failed statement is kept in the error file of operator 1, and its beginning tells which
    // insert was refused.
    QFile f(core::PercorsoErroreSql(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("INSERT INTO RIGHE (IDFATTURA,NRIGA"));

    // The number it would have had is the next one's.
    QString nuova;
    ASSERT_TRUE(a.dm().InserisciFattura(nuova, 0, test::Oggi()));
    EXPECT_EQ(Fattura(nuova, "NFATTURA"), "00031");
}

} // namespace
