// Copy and paste of documents through the real lookup library (loaded by name), on a real
// company archive.

#include "documenti_di_prova.h"

#include "core/lookup/copia_incolla.h"
#include "documents/engine/ritaglio.h"
#include "support/ambiente.h"

#include <QFile>
#include <QTemporaryDir>

#include <barrier>
#include <thread>

#include <sys/stat.h>

using namespace documents;

namespace {

// Each test starts from an archive of its own with one pre-invoice, 00007 of last year, and two
// lines. The tests copy it into the operator's clipboard file, paste it back and compare header
// and lines as joined text.
class RitaglioTest : public ::testing::Test
{
protected:
    RitaglioTest()
    {
        // STAMPATO, PUNTEGGIO and OP1 are given values that a paste does not keep: 1, 5 and 9 here
        // come out as 0, 0 and 1 in the pasted header. The note holds an ampersand, angle brackets
        // and an apostrophe, which must survive both the XML of the clipboard and the SQL of the
        // insert.
        id = a.testata(PreFatt(), test::AnnoScorso(), QStringLiteral("00007"),
                       {{"CODICECLIENTE", "C1"},
                        {"STAMPATO", 1},
                        {"PUNTEGGIO", 5},
                        {"OP1", 9},
                        {"TOTALEFATTURA", 30.5},
                        {"NOTE", QStringLiteral("nota & <cara> l'ultima")}});
        // The accented letter checks the encoding on the way through the file. The second line has
        // no VAT rate, so a null must come back as a null and not as zero.
        a.riga(PreFatt(), id, 1, 10.5, 22, QStringLiteral("Visita è"));
        a.riga(PreFatt(), id, 2, 20, {}, QStringLiteral("Igiene"));
    }

    // The header's columns that a paste keeps or sets, and its lines, as text.
    QString Testata(const QString& chiave)
    {
        // In SQL a null operand makes the whole concatenation null. Only NFATTURA has a COALESCE,
        // so a null in another of these columns would lose the entire text, not just its own part.
        return a.leggi("SELECT DATAFATTURA || '|' || COALESCE(NFATTURA, '-') || '|' || "
                       "CODICECLIENTE || '|' || STAMPATO || '|' || PUNTEGGIO || '|' || OP1 || "
                       "'|' || OP2 || '|' || TOTALEFATTURA || '|' || NOTE FROM PREFATT WHERE "
                       "ID = " +
                       chiave);
    }
    QString Righe(const QString& chiave)
    {
        // LIST does not sort by itself, so the inner query puts the lines in NRIGA order first. A
        // line reads as number, description, amount and rate, for example 2:Igiene:20.00:- where
        // the dash is a null rate.
        return a.leggi("SELECT LIST(R, ' / ') FROM (SELECT NRIGA || ':' || DESCRIZIONE || ':' || "
                       "IMPORTO || ':' || COALESCE(ALIQUOTAIVA, '-') AS R FROM PRERIGH WHERE "
                       "IDFATTURA = " +
                       chiave + " ORDER BY NRIGA)");
    }
    int Documenti() { return a.conta("SELECT COUNT(*) FROM PREFATT"); }
    // The clipboard is a file for each operator number. Tests that damage or replace it use number
    // 1, the operator of a.ctx().
    QString FileAppunti(int utente) const
    {
        return a.archivi.base.path(QStringLiteral("user/AppuntiKolfen_%1.xml").arg(utente));
    }

    test::ArchivioDocumenti a;
    qint64 id = 0;
};

TEST_F(RitaglioTest, APastedDocumentKeepsItsLinesAndTakesTheNextNumber)
{
    const QString originale = Testata(QString::number(id));
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    // The proposed number is read before the paste, because afterwards the same call would already
    // give the following one.
    const QString atteso = NumeroDocumento(a.ctx(), PreFatt());

    QString nuovo;
    ASSERT_TRUE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo))
        << a.prompts().texts().join('\n').toStdString();
    // The date is today's and not last year's, and the number is the one proposed above; client,
    // total and note are those of the original.
    EXPECT_EQ(Testata(nuovo), QDate::currentDate().toString("yyyy-MM-dd") + "|" + atteso +
                                  "|C1|0|0|1|1|30.50|nota & <cara> l'ultima");
    EXPECT_EQ(Righe(nuovo), Righe(QString::number(id)));
    EXPECT_EQ(Righe(nuovo), "1:Visita è:10.50:22.00 / 2:Igiene:20.00:-");
    // The text taken before the copy shows that neither copying nor pasting touched the original
    // header.
    EXPECT_EQ(Testata(QString::number(id)), originale);

    // The clipboard keeps the document as it was copied: it pastes again after the original
    // is gone, with the number after.
    a.scrivi(QStringLiteral("DELETE FROM PRERIGH WHERE IDFATTURA = %1").arg(id));
    a.scrivi(QStringLiteral("DELETE FROM PREFATT WHERE ID = %1").arg(id));
    // The number is asked for again, since the first paste has used the previous one.
    const QString dopo = NumeroDocumento(a.ctx(), PreFatt());
    QString ancora;
    ASSERT_TRUE(IncollaDaRitaglio(a.ctx(), PreFatt(), ancora));
    EXPECT_NE(ancora, nuovo);
    EXPECT_TRUE(Testata(ancora).contains("|" + dopo + "|C1|")) << Testata(ancora).toStdString();
    EXPECT_EQ(Righe(ancora), "1:Visita è:10.50:22.00 / 2:Igiene:20.00:-");
    EXPECT_TRUE(a.prompts().texts().isEmpty());
}

// A paste never commits a header without its number, so a program killed at any moment
// leaves either no pasted document or a numbered one. The archive itself checks it here: it
// refuses any commit that would leave a pre-invoice without a number.
TEST_F(RitaglioTest, APasteIsCommittedWithItsNumberOrNotAtAll)
{
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    // The exception has to exist before the trigger that names it can be compiled.
    a.scrivi(QStringLiteral("CREATE EXCEPTION SENZA_NUMERO 'documento senza numero'"));
    // This trigger belongs to the database and fires at the commit of any transaction, not at a
    // statement. A paste may therefore hold a header without a number while it works, but not at
    // the moment it commits.
    a.scrivi(QStringLiteral("CREATE TRIGGER MAI_SENZA_NUMERO ON TRANSACTION COMMIT AS BEGIN "
                            "IF (EXISTS (SELECT 1 FROM PREFATT WHERE NFATTURA IS NULL)) THEN "
                            "EXCEPTION SENZA_NUMERO; END"));
    // The check holds: a header committed without a number is refused.
    EXPECT_THROW(a.scrivi(QStringLiteral("INSERT INTO PREFATT (ID, DATAFATTURA) VALUES (999999, "
                                         "CURRENT_DATE)")),
                 db::Error);
    // Counted after the refused insert, so the difference checked below is the work of the paste
    // alone.
    const int prima = Documenti();
    const QString atteso = NumeroDocumento(a.ctx(), PreFatt());

    QString nuovo;
    // Success here means that the number was already on the header at commit: a paste that
    // committed first and numbered later would be stopped by the trigger.
    ASSERT_TRUE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo))
        << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM PREFATT WHERE ID = " + nuovo), atteso);
    EXPECT_EQ(Righe(nuovo), "1:Visita è:10.50:22.00 / 2:Igiene:20.00:-");
    EXPECT_EQ(Documenti(), prima + 1);
    EXPECT_TRUE(a.prompts().texts().isEmpty());
}

// A program that numbers without the series' lock takes a ticket while the paste runs: the
// pasted document, whose number that program may also hold, goes again, and the paste is
// made anew with the next free number.
TEST_F(RitaglioTest, APasteRacedByAnUnlockedNumberingIsMadeAgain)
{
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    // A new generator starts at 0 and is not undone by a rollback, so it counts the inserted
    // headers even when one of them is taken away again.
    a.scrivi(QStringLiteral("CREATE GENERATOR UNA_VOLTA"));
    // The first header inserted gets 1 from UNA_VOLTA and makes the trigger draw a ticket from the
    // series' generator. The second gets 2 and draws nothing, so only the first attempt is
    // disturbed.
    a.scrivi(QStringLiteral("CREATE TRIGGER ALTRO_PROGRAMMA FOR PREFATT AFTER INSERT AS "
                            "DECLARE X BIGINT; BEGIN IF (GEN_ID(UNA_VOLTA, 1) = 1) THEN "
                            "X = GEN_ID(GENSUPPPREFATT, 1); END"));
    const int prima = Documenti();
    // The number proposed before the paste is still the right one at the end, because the header
    // of the first attempt does not remain to hold it.
    const QString atteso = NumeroDocumento(a.ctx(), PreFatt());

    QString nuovo;
    ASSERT_TRUE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo))
        << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(a.leggi("SELECT GEN_ID(UNA_VOLTA, 0) FROM RDB$DATABASE"), "2"); // pasted twice
    EXPECT_EQ(Documenti(), prima + 1);
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM PREFATT WHERE ID = " + nuovo), atteso);
    EXPECT_EQ(Righe(nuovo), "1:Visita è:10.50:22.00 / 2:Igiene:20.00:-");
    // Two lines of the original and two of the paste that stayed. Six would mean that the removed
    // attempt had left its lines behind.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM PRERIGH"), 4);
    EXPECT_TRUE(a.prompts().texts().isEmpty());
}

TEST_F(RitaglioTest, TwoPastesAtOnceNeverShareANumber)
{
    // The second operator has a context and a number of its own, hence a separate clipboard file,
    // and must make its own copy of the document.
    test::Operatore& b = a.archivi.apri(2);
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    ASSERT_TRUE(CopiaInRitaglio(*b.ctx, PreFatt(), QString::number(id)));
    const int prima = Documenti();

    // Both ask for their number at the same moment, so both are proposed the same one.
    std::barrier via(2);
    QString idA, idB;
    bool okA = false, okB = false;
    // Each thread touches only its own context, key and result flag. The main thread reads them
    // after both joins, so they need no lock.
    std::thread ta([&] {
        via.arrive_and_wait();
        okA = IncollaDaRitaglio(a.ctx(), PreFatt(), idA);
    });
    std::thread tb([&] {
        via.arrive_and_wait();
        okB = IncollaDaRitaglio(*b.ctx, PreFatt(), idB);
    });
    ta.join();
    tb.join();
    ASSERT_TRUE(okA && okB) << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(Documenti(), prima + 2);
    const QString nA = a.leggi("SELECT NFATTURA FROM PREFATT WHERE ID = " + idA);
    const QString nB = a.leggi("SELECT NFATTURA FROM PREFATT WHERE ID = " + idB);
    // The two emptiness checks are needed beside the comparison: one missing number and one real
    // number would also be different.
    EXPECT_FALSE(nA.isEmpty());
    EXPECT_FALSE(nB.isEmpty());
    EXPECT_NE(nA, nB);
}

TEST_F(RitaglioTest, AnEmptyOrForeignClipboardIsRefusedAndNothingIsWritten)
{
    const int prima = Documenti();
    const QString kolfen = QStringLiteral("Errore nell'accesso alla DLL Kolfen\n");
    const QString estranei = QStringLiteral("Gli appunti non contengono un documento copiato "
                                            "leggibile: copiare di nuovo il documento.");
    // Each case pairs the file's content with the message expected. A null content means that no
    // file is written, so that case must come first, while the path is still free; the later ones
    // overwrite the file of the case before.
    const std::pair<const char*, QString> casi[] = {
        {nullptr, QStringLiteral("Gli appunti sono vuoti: copiare prima un documento con "
                                 "\"Copia in ritaglio\".")},
        {"testo qualunque, non XML", estranei},
        {"<Copia><TabellaMaster>PREFATT</TabellaMaster></Copia>", estranei},
        {"<AppuntiKolfen versione=\"9\"><Copia/></AppuntiKolfen>", estranei},
        {"<AppuntiKolfen versione=\"1\"><Copia/></AppuntiKolfen>", estranei}};
    // A clipboard the copy made, with a value nested beyond what the reader descends into, and
    // a clipboard name that points at a pipe (which would wait for a writer for ever).
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    QByteArray copiato;
    {
        QFile f(FileAppunti(1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        copiato = f.readAll();
    }
    // The client's code must occur once as a field value, so that the replacement below changes
    // that field and nothing else.
    ASSERT_EQ(copiato.count(">C1</Campo>"), 1);
    // The value C1 ends up inside one hundred nested elements. The document is still well-formed
    // XML, so what is refused is its depth and not its syntax.
    const QByteArray profondo =
        copiato.replace(">C1</Campo>", ">" + QByteArray("<a>").repeated(100) + "C1" +
                                           QByteArray("</a>").repeated(100) + "</Campo>");
    {
        QFile f(FileAppunti(1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(profondo);
    }
    QString nuovo;
    a.prompts().clear();
    EXPECT_FALSE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo));
    // Comparing the whole list checks both the wording and that a single message was shown, which
    // is why the prompts are cleared before each attempt.
    EXPECT_EQ(a.prompts().texts(), QStringList{kolfen + estranei});
    // mkfifo fails when the path already exists, so the regular file has to go first.
    QFile::remove(FileAppunti(1));
    ASSERT_EQ(::mkfifo(QFile::encodeName(FileAppunti(1)).constData(), 0600), 0);
    a.prompts().clear();
    EXPECT_FALSE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo));
    EXPECT_EQ(a.prompts().texts(),
              QStringList{kolfen + QStringLiteral("Impossibile leggere gli appunti \"%1\": non è "
                                                  "un file ordinario")
                                       .arg(FileAppunti(1))});
    // Were the pipe left in place, the case without a file would not find an empty clipboard, and
    // opening the path for writing would block with no reader at the other end.
    QFile::remove(FileAppunti(1));
    EXPECT_EQ(Documenti(), prima);

    for (const auto& [contenuto, messaggio] : casi) {
        a.prompts().clear();
        if (contenuto) {
            // The file is closed at the end of this block, which flushes the content to disk
            // before the paste reads it.
            QFile f(FileAppunti(1));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(contenuto);
        }
        QString nuovo;
        EXPECT_FALSE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo)) << contenuto;
        EXPECT_EQ(a.prompts().texts(), QStringList{kolfen + messaggio}) << contenuto;
        EXPECT_EQ(Documenti(), prima);
    }
}

TEST_F(RitaglioTest, APasteSetsFieldsOfItsOwnAndRefusesWhatTheArchiveLacks)
{
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    const int prima = Documenti();
    // Builds the paste request by hand and calls the library entry directly, so that client, date
    // and table can be chosen freely. It returns the new header's key, or the initial 0 when the
    // paste is refused.
    auto incolla = [&](const char* cliente, const char* data, const char* tabella) {
        auto doc = core::NewIncolla();
        doc.Root().SetTabellaMasterI(QString::fromUtf8(tabella));
        doc.Root().SetGeneratoreI("IDPREFATTCOUNTER");
        auto campi = doc.Root().CampiPersI();
        core::TXMLCampoPersIType c = campi.Add();
        c.SetCampoI("CODICECLIENTE");
        // The prefix Costante= gives the field a fixed value in place of the one in the clipboard.
        c.SetRiportoI(QStringLiteral("Costante=") + cliente);
        core::TXMLCampoPersIType d = campi.Add();
        d.SetCampoI("DATAFATTURA");
        d.SetRiportoI(QStringLiteral("Costante=") + data);
        // Listing NFATTURA here leaves the number of the pasted header null instead of repeating
        // the copy's, as the dash in the text checked below shows.
        doc.Root().CampiUnivoci().Add("NFATTURA");
        qint64 chiave = 0;
        a.prompts().clear();
        core::ChiamaIncollaE2(1, doc.Testo(), chiave);
        return chiave;
    };

    // Into another client, on another date, without the copy's number.
    const qint64 chiave = incolla("C2", "01/02/2026", "PREFATT");
    ASSERT_GT(chiave, 0) << a.prompts().texts().join('\n').toStdString();
    // The typed date is day, month, year: 01/02/2026 is stored as 2026-02-01.
    EXPECT_TRUE(Testata(QString::number(chiave)).startsWith("2026-02-01|-|C2|0|0|1|1|"))
        << Testata(QString::number(chiave)).toStdString();
    EXPECT_EQ(Righe(QString::number(chiave)), "1:Visita è:10.50:22.00 / 2:Igiene:20.00:-");

    // The first request has a day that February lacks. In the second the table name carries a
    // further statement, and the whole text must be looked up as one name, which the archive does
    // not have.
    const std::tuple<const char*, const char*, const char*, QString> rifiutati[] = {
        {"C3", "31/02/2026", "PREFATT",
         "Valore \"31/02/2026\" non valido per il campo DATAFATTURA"},
        {"C3", "01/02/2026", "PREFATT; DELETE FROM PRERIGH",
         "Tabella \"PREFATT; DELETE FROM PRERIGH\" non presente nell'archivio"}};
    for (const auto& [cliente, data, tabella, messaggio] : rifiutati) {
        EXPECT_EQ(incolla(cliente, data, tabella), 0);
        EXPECT_EQ(a.prompts().texts(),
                  QStringList{"Errore nell'accesso alla DLL Kolfen\n" + messaggio});
    }
    // The one extra document is the accepted paste into client C2; the two refused requests add
    // none.
    EXPECT_EQ(Documenti(), prima + 1);
}

// Values that are no number or date of their field are refused by name before anything is
// written, whether typed for the paste or found in the clipboard ("nan" once wrote
// TOTALEFATTURA -92233720368547758.08).
TEST_F(RitaglioTest, AValueThatIsNoNumberOrDateIsRefused)
{
    ASSERT_TRUE(CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id)));
    const int prima = Documenti();
    const QString kolfen = QStringLiteral("Errore nell'accesso alla DLL Kolfen\n");
    // The texts nan, inf and 1e10 are accepted by common floating-point parsers such as strtod, so
    // a plain conversion would let them through. The ISO date is refused too, although it names a
    // real day, because typed dates are written day first.
    const std::pair<const char*, const char*> digitati[] = {
        {"TOTALEFATTURA", "nan"},      {"TOTALEFATTURA", "inf"},  {"TOTALEFATTURA", "1e10"},
        {"TOTALEFATTURA", "1.234,50"}, {"DATAFATTURA", "domani"}, {"DATAFATTURA", "2026-02-01"}};
    for (const auto& [campo, valore] : digitati) {
        auto doc = core::NewIncolla();
        doc.Root().SetTabellaMasterI("PREFATT");
        doc.Root().SetGeneratoreI("IDPREFATTCOUNTER");
        core::TXMLCampoPersIType c = doc.Root().CampiPersI().Add();
        c.SetCampoI(QString::fromUtf8(campo));
        c.SetRiportoI(QStringLiteral("Costante=") + QString::fromUtf8(valore));
        doc.Root().CampiUnivoci().Add("NFATTURA");
        qint64 chiave = 0;
        a.prompts().clear();
        EXPECT_FALSE(core::ChiamaIncollaE2(1, doc.Testo(), chiave)) << campo << valore;
        EXPECT_EQ(
            a.prompts().texts(),
            QStringList{kolfen + QStringLiteral("Valore \"%1\" non valido per il campo %2")
                                     .arg(QString::fromUtf8(valore), QString::fromUtf8(campo))});
    }

    // The copy's own amount, changed in the clipboard file.
    QByteArray copiato;
    {
        QFile f(FileAppunti(1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        copiato = f.readAll();
    }
    // The amount must appear once in the file, in its two-decimal form, for the replacement to hit
    // the total alone.
    ASSERT_EQ(copiato.count(">30.50<"), 1);
    {
        QFile f(FileAppunti(1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(copiato.replace(">30.50<", ">nan<"));
    }
    QString nuovo;
    a.prompts().clear();
    EXPECT_FALSE(IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo));
    EXPECT_EQ(a.prompts().texts(),
              QStringList{kolfen + "Valore \"nan\" non valido per il campo TOTALEFATTURA"});
    EXPECT_EQ(Documenti(), prima);
}

TEST_F(RitaglioTest, WithoutTheLookupLibraryNothingHappens)
{
    const QByteArray prima = qgetenv("VELMO_LIB_DIR");
    // Both folders are temporary and distinct, so the loop goes through a failed load and then a
    // library that loads but lacks the entries.
    QTemporaryDir vuota, senzaVoci;
    // A library of that name without the entries, and no library at all.
    ASSERT_TRUE(QFile::copy(prima + "/libvelmo.so", senzaVoci.path() + "/libkolfen.so"));
    const int documenti = Documenti();
    for (const QString& cartella : {vuota.path(), senzaVoci.path()}) {
        QString nuovo;
        bool copiato = false, incollato = false;
        {
            test::VariabileAmbiente librerie("VELMO_LIB_DIR", cartella.toUtf8());
            copiato = CopiaInRitaglio(a.ctx(), PreFatt(), QString::number(id));
            incollato = IncollaDaRitaglio(a.ctx(), PreFatt(), nuovo);
        }
        EXPECT_FALSE(copiato);
        EXPECT_FALSE(incollato);
    }
    // Nothing is shown to the operator in either case: the false results are the only sign that
    // copy and paste did not happen.
    EXPECT_TRUE(a.prompts().texts().isEmpty());
    EXPECT_EQ(Documenti(), documenti);
    // The copy must fail before it creates the clipboard file, or a later paste would find one.
    EXPECT_FALSE(QFile::exists(FileAppunti(1)));
}

} // namespace
