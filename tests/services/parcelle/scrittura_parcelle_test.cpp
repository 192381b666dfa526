// The fee-note writers against a real main archive and a real accounting archive: the rows and
// header they store, the stamp duty, the numbering of the line, and two operators numbering at
// once.

#include "core/context/tabx_form.h"
#include "host/archivi_demo.h"
#include "platform/ui/scripted_prompts.h"
#include "services/parcelle/numerazione_parcelle.h"
#include "services/parcelle/scrittura_parcelle.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>

using namespace services;

namespace {

// --- word wrap ---------------------------------------------------------------------------

TEST(SpezzaTestoInRighe, CutsAtBreaksAndBeforeTheWordThatNoLongerFits)
{
    const QString nove = QStringLiteral("abcdefghi");
    QStringList dodici;
    for (int i = 0; i < 12; ++i)
        dodici << nove;
    // Five words of nine letters and four spaces make 49 characters; a sixth would bring the row
    // to 59, past the limit of 50, so the twelve words split 5, 5 and 2.
    const QString cinque = QStringList(dodici.mid(0, 5)).join(QLatin1Char(' '));
    struct Caso
    {
        const char* nome;
        QString testo;
        QStringList righe;
    };
    // CR is the break and LF is dropped, so a CR LF pair counts as one break and not two. The row
    // limit is 50: the 60 letters without a space are cut by force into 50 and 10, while text with
    // spaces is cut between words.
    const Caso casi[] = {
        {"twelve words of nine letters",
         dodici.join(QLatin1Char(' ')),
         {cinque, cinque, nove + QLatin1Char(' ') + nove}},
        {"two short lines",
         QStringLiteral("Prima riga\r\nSeconda riga"),
         {QStringLiteral("Prima riga"), QStringLiteral("Seconda riga")}},
        {"a CR alone breaks, a LF alone is dropped",
         QStringLiteral("uno\rdue\ntre"),
         {QStringLiteral("uno"), QStringLiteral("duetre")}},
        {"two breaks leave an empty row",
         QStringLiteral("a\r\n\r\nb"),
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a break at the end leaves a final empty row",
         QStringLiteral("a\r\n"),
         {QStringLiteral("a"), QString()}},
        {"a word longer than a row goes on in the next",
         QString(60, QLatin1Char('x')),
         {QString(50, QLatin1Char('x')), QString(10, QLatin1Char('x'))}},
        {"no text, no rows", QString(), {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(SpezzaTestoInRighe(c.testo), c.righe);
    }
    // The sizes are checked apart from the texts because they show that the space at a cut belongs
    // to neither row: 49 is 5 x 9 + 4, and 19 is 2 x 9 + 1, with nothing trailing or leading.
    const QStringList righe = SpezzaTestoInRighe(dodici.join(QLatin1Char(' ')));
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].size(), 49);
    EXPECT_EQ(righe[2].size(), 19);
}

// --- numbering ---------------------------------------------------------------------------

TEST(NumerazioneParcelle, TheNextNumberOfTheLine)
{
    struct Caso
    {
        const char* nome;
        // A QVariant, since the digit count may be unset in the archive; an invalid one has to
        // give the default of 4.
        QVariant ncifre;
        QString estensione;
        QStringList numeri;
        QString atteso;
    };
    // Digit counts are brought into the range 4 to 12, and 6 stays 6. The highest existing number
    // is found by value and not as text: among "0041", "42" and an empty number the highest is 42,
    // so the next is 0043. Padding sets a minimum width, so 10000 goes on to 10001 even with 4
    // digits. A suffix found after the digits is carried on when the line has no extension of its
    // own.
    const Caso casi[] = {
        {"first of the year", 6, QStringLiteral("/P"), {}, QStringLiteral("000001/P")},
        {"after the highest, with the extension",
         4,
         QStringLiteral("/P"),
         {QStringLiteral("0040/P"), QStringLiteral("0041/P")},
         QStringLiteral("0042/P")},
        {"what followed the digits, without an extension",
         4,
         {},
         {QStringLiteral("0041-B")},
         QStringLiteral("0042-B")},
        {"2 digits are 4", 2, {}, {}, QStringLiteral("0001")},
        {"20 digits are 12", 20, {}, {}, QStringLiteral("000000000001")},
        {"no digits set are 4", QVariant(), {}, {}, QStringLiteral("0001")},
        {"a number grown past its digits",
         4,
         {},
         {QStringLiteral("9999"), QStringLiteral("10000")},
         QStringLiteral("10001")},
        {"a number written in another form",
         4,
         {},
         {QStringLiteral("0041"), QStringLiteral("42"), QString()},
         QStringLiteral("0043")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const TNumerazioneLinea linea{CifreNumerazione(c.ncifre), c.estensione};
        // The "?" stands in for a refused numbering, so a case without a result fails with a
        // readable mismatch instead of reading an empty optional.
        EXPECT_EQ(NumeroParcellaSeguente(linea, c.numeri).value_or(QStringLiteral("?")), c.atteso);
    }
    // One number that does not start with digits is enough to refuse the whole numbering, even
    // beside a good "0003". The out parameter receives the offending text, which lets a caller
    // tell the user which number to correct.
    QString nonNumerico;
    EXPECT_FALSE(NumeroParcellaSeguente(
        TNumerazioneLinea{}, {QStringLiteral("0003"), QStringLiteral("A004")}, &nonNumerico));
    EXPECT_EQ(nonNumerico, QStringLiteral("A004"));
}

// --- the writers on real archives ----------------------------------------------------------

// One operator: a context with the main archive and the accounting archive attached.
std::unique_ptr<core::TTabXForm> Operatore(const test::BaseFolder& base)
{
    auto ctx = std::make_unique<core::TTabXForm>(nullptr, 3);
    // The user number ends up in the OPERATORE column of each header, where the advance test
    // expects to find 7.
    ctx->NumeroUtente = 7;
    // Both files must already exist when this runs, as attach opens them and does not create them.
    // Every call makes new attachments, which is what lets the concurrency test have independent
    // operators.
    ctx->IBDatabase1.setName(base.path(QStringLiteral("archivio.fdb")));
    ctx->IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    ctx->IBDatabase5.setName(base.path(QStringLiteral("contabilita.fdb")));
    ctx->IBDatabase5.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    return ctx;
}

// The writers work through ctx, while the checks read through the separate attachments principale
// and contabilita. A check therefore sees what a writer has committed, not what it still holds in
// an open transaction.
class ScritturaParcelle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        principale = test::createMainArchive(base.path(QStringLiteral("archivio.fdb")));
        // The second set of scripts brings the rows the tests lean on without inserting them, such
        // as the fee note numbered 00001 that the balance test looks up.
        contabilita =
            test::createArchive(base.path(QStringLiteral("contabilita.fdb")),
                                host::SchemiArchivio(QStringLiteral("contabilita")) +
                                    host::SchemiArchivio(QStringLiteral("democontabilita")));
        contabilita->executeImmediate(
            QStringLiteral("INSERT INTO LINEE (NOME, NCIFRENUMDOC, ESTENSIONENUMERAZIONE) VALUES "
                           "('PA', 4, '/P')"));
        ctx = Operatore(base);
        dati.Linea = QStringLiteral("PA");
        dati.TipoDocumento = QStringLiteral("FT");
        dati.CodiceIvaEsenzione = 15;
        dati.DescrizioneEsenzione = QStringLiteral("Esente art.10");
        dati.Pagamento = 1;
        rata.Intestatario = QStringLiteral("0000001");
        rata.Paziente = QStringLiteral("0000001");
        // Amounts in dati and rata are whole hundredths, so 10000 is 100.00. The archive columns
        // hold the amount itself, so the SQL in the tests writes 200 where the C++ side would
        // write 20000.
        rata.Pagato = 10000;
        rata.Consenso = QStringLiteral("Acconsento");
        rata.Motivo = QStringLiteral("ACCONTO");
        rata.Ciclo = 1;
    }

    QString Contabilita(const QString& sql) { return test::scalar(*contabilita, sql); }
    // Reads one header column of the note last written: the writer puts the new ID in
    // dati.IdParcella, so a second call to a writer moves this helper and Righe to the new note.
    // The column name is pasted into the SQL because an identifier cannot be a parameter. Qt
    // compares a null and an empty string as equal, so the checks against QString() do not tell
    // NULL from empty text.
    QString Testata(const char* colonna)
    {
        return Contabilita(QStringLiteral("SELECT %1 FROM FATTURE WHERE ID=%2")
                               .arg(QLatin1String(colonna))
                               .arg(dati.IdParcella));
    }
    // The rows as "text|amount" (the amount empty for a row without one).
    QStringList Righe()
    {
        // A new transaction for each call, so rows committed by a writer since the previous call
        // are visible.
        db::Transaction t(*contabilita, db::TransactionOptions::main());
        db::Query q(*contabilita, t);
        q.setSql(QStringLiteral("SELECT DESCRIZIONE, IMPORTO, QUANTITA FROM RIGHE WHERE "
                                "CODICEFATTURA=:ID ORDER BY NRIGA"));
        q.setInt(QStringLiteral("ID"), dati.IdParcella);
        QStringList righe;
        for (q.open(); !q.eof(); q.next())
            righe << q.field(0).asString() + QLatin1Char('|') +
                         (q.field(1).isNull() ? QString() : q.field(1).asString());
        return righe;
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the
    // attachments in ctx, principale and contabilita have to close before the folder holding their
    // files goes away.
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> principale, contabilita;
    std::unique_ptr<core::TTabXForm> ctx;
    DatiParcella dati;
    TRataParcella rata;
};

TEST_F(ScritturaParcelle, AnAdvanceCarriesTheConsentRowsOnlyWithoutConsent)
{
    ASSERT_TRUE(test::Riuscita(GeneraParcellaAccontoSaldo(*ctx, dati, rata), *prompts));
    // The writer fills in the number and the ID in the dati passed to it; nothing has to be read
    // back to know which number was given.
    EXPECT_EQ(dati.NumeroParcella, QStringLiteral("0001/P"));
    EXPECT_EQ(Testata("INFO1"), QStringLiteral("1"));
    EXPECT_EQ(Testata("NDOCUMENTO"), QStringLiteral("0001/P"));
    EXPECT_EQ(Testata("OPERATORE"), QStringLiteral("7"));
    EXPECT_EQ(Righe(),
              QStringList{QStringLiteral("Acconto sulle prestazioni del piano di cura.|100.00")});

    // The same dati is used again with the old number and ID still in it. The writer must replace
    // both, which is why 0002/P is expected and Righe then reads the second note.
    rata.Consenso = QStringLiteral("NonAcconsento");
    ASSERT_TRUE(test::Riuscita(GeneraParcellaAccontoSaldo(*ctx, dati, rata), *prompts));
    EXPECT_EQ(dati.NumeroParcella, QStringLiteral("0002/P"));
    // INFO1 records the consent: 1 for "Acconsento", 2 for "NonAcconsento". In the second case two
    // rows of text and an empty one come before the phrase, and the amount stays on the last row.
    EXPECT_EQ(Testata("INFO1"), QStringLiteral("2"));
    EXPECT_EQ(
        Righe(),
        (QStringList{QStringLiteral("Il paziente acconsente all'invio dei dati al|"),
                     QStringLiteral("Sistema Tessera Sanitaria.|"), QStringLiteral("|"),
                     QStringLiteral("Acconto sulle prestazioni del piano di cura.|100.00")}));
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(ScritturaParcelle, TheStampIsAddedFromItsThresholdAndNeverWithoutOne)
{
    struct Caso
    {
        qint64 minimo, pagato;
        const char* totale;
        const char* bollo;
        const char* articolo;
    };
    // The threshold is inclusive: 7700 paid against 7700 gives 77.00 + 2.00 = 79.00, while 5000
    // stays at 50.00. A threshold of 0 means no stamp at all, not a stamp on everything, so 10000
    // stays at 100.00.
    const Caso casi[] = {
        {7700, 10000, "102.00", "Bollo", "2.00"},
        {7700, 7700, "79.00", "Bollo", "2.00"},
        {7700, 5000, "50.00", "", ""},
        {0, 10000, "100.00", "", ""},
    };
    dati.ValoreBollo = 200;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.pagato);
        dati.MinimoBollo = c.minimo;
        rata.Pagato = c.pagato;
        ASSERT_TRUE(test::Riuscita(GeneraParcellaDaFraseMotivo(*ctx, dati, rata), *prompts));
        EXPECT_EQ(Testata("TOTALEDOCUMENTO"), QLatin1String(c.totale));
        // The taxable total leaves the stamp out, so it equals the payment in every case. The
        // comparison is exact because these payments are whole amounts; one with cents could miss
        // by a rounding error in the double.
        EXPECT_EQ(Testata("TOTALEIMPONIBILE").toDouble() * 100, c.pagato);
        EXPECT_EQ(Testata("BOLLO"), QLatin1String(c.bollo));
        EXPECT_EQ(Testata("ARTICOLO15A"), QLatin1String(c.articolo));
    }
}

TEST_F(ScritturaParcelle, ABalanceListsTheCycleItsAdvancesAndWhatTheyCollected)
{
    principale->executeImmediate(
        QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000001', 'ROSSI MARIO')"));
    // The five services come to 570, but the cycle is billed at 520.00: ".NOTA INTERNA", with its
    // leading dot, is left out together with its 50. "APPUNTAMENTO" at 0 is left out too, while
    // "APPUNTAMENTO URGENTE" is kept. The tooth number, when there is one, goes before the name.
    const char* servizi[][4] = {
        {"1", "CORONA CERAMICA", "300", "16"},   {"2", ".NOTA INTERNA", "50", ""},
        {"3", "APPUNTAMENTO", "0", ""},          {"4", "IMPIANTO + PILASTRO", "200", "36"},
        {"5", "APPUNTAMENTO URGENTE", "20", ""},
    };
    // The tooth argument brings its own quotes, so a missing one goes in as the keyword NULL and
    // not as the text 'NULL'. The ID also sets the date, one day apart, so the services have a
    // definite order.
    for (const auto& s : servizi)
        principale->executeImmediate(
            QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                           "DATAPRESTAZIONE, NOMEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, DENTE) "
                           "VALUES (%1, '0000001', 1, DATEADD(DAY, %1, DATE '2026-01-01'), '%2', "
                           "%3, 1, %4)")
                .arg(QLatin1String(s[0]), QLatin1String(s[1]), QLatin1String(s[2]),
                     *s[3] ? QStringLiteral("'%1'").arg(QLatin1String(s[3]))
                           : QStringLiteral("NULL")));
    // Two advances invoked by fee notes of the accounting archive, one not found there.
    const QString id =
        Contabilita(QStringLiteral("SELECT MIN(ID) FROM FATTURE WHERE NDOCUMENTO='00001'"));
    // CODICEINTERNOPARCELLA holds the ID of a note in the other archive. No foreign key can span
    // the two databases, so an instalment may point to a note that is not there, as the next
    // insert does with 99999.
    principale->executeImmediate(
        QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, NUMERORATA, CICLODICURA, "
                       "MOTIVORATA, PAGATO, CODICEINTERNOPARCELLA) VALUES (1, '0000001', 1, 1, "
                       "'ACCONTO', 200, %1)")
            .arg(id));
    principale->executeImmediate(
        QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, NUMERORATA, CICLODICURA, "
                       "MOTIVORATA, PAGATO, CODICEINTERNOPARCELLA) VALUES (2, '0000001', 2, 1, "
                       "'ACCONTO', 100, 99999)"));
    // The date belongs to a row this test did not write, so the expected text is built from the
    // archive, in the dd/mm/yyyy form the summary row uses.
    const QString data = Contabilita(
        QStringLiteral(
            "SELECT LPAD(EXTRACT(DAY FROM DATADOCUMENTO), 2, '0') || '/' || "
            "LPAD(EXTRACT(MONTH FROM DATADOCUMENTO), 2, '0') || '/' || EXTRACT(YEAR FROM "
            "DATADOCUMENTO) FROM FATTURE WHERE ID=%1")
            .arg(id));

    // The cycle's 520,00 of services less what its two advances collected (200,00 + 100,00)
    // is the balance's 220,00; the summary lists only the advance whose fee note is found.
    rata.Motivo = QStringLiteral("SALDO");
    rata.Pagato = 22000;
    rata.EscludiPrestazioniSenzaImporto = false;
    dati.RiepilogoAccontiFT = true;
    dati.RiepilogoFT = true;
    dati.PrezziPrestazioni = false;
    // The caller supplies the total of the advances, 200.00 + 100.00, and it appears as -300.00.
    // It includes the advance whose note is not found, so the closing row can exceed the sum of
    // the notes listed above it.
    dati.TotaleAcconti = 30000;
    ASSERT_TRUE(test::Riuscita(GeneraParcellaAccontoSaldo(*ctx, dati, rata), *prompts));
    EXPECT_EQ(
        Righe(),
        (QStringList{QStringLiteral("Saldo delle prestazioni del piano di cura.|"),
                     QStringLiteral("|"), QStringLiteral("16 CORONA CERAMICA|"),
                     QStringLiteral("36 + PILASTRO|"), QStringLiteral("APPUNTAMENTO URGENTE|"),
                     QStringLiteral("|"), QStringLiteral("TOTALE IMPORTO CICLO DI CURA|520.00"),
                     QStringLiteral("|"), QStringLiteral("RIEPILOGO FATTURE ACCONTO:|"),
                     QStringLiteral("FT N. 00001 del ") + data + QStringLiteral(" E.200,00|"),
                     QStringLiteral("|"),
                     QStringLiteral("TOTALE ACCONTI GIA\u00B4 PAGATI|-300.00")}));
    // The rows and the header have to agree: 520.00 - 300.00 is 220.00, the same as the payment of
    // 22000 hundredths.
    EXPECT_EQ(Testata("TOTALEDOCUMENTO"), QStringLiteral("220.00"));

    // With the prices shown each service carries its amount and no total row is written.
    dati.PrezziPrestazioni = true;
    // The list of advance notes disappears in this run, but the row with their total stays. The
    // amounts still add up to the payment: 300 + 200 + 20 - 300 = 220.
    dati.RiepilogoFT = false;
    rata.EscludiPrestazioniSenzaImporto = true;
    ASSERT_TRUE(test::Riuscita(GeneraParcellaAccontoSaldo(*ctx, dati, rata), *prompts));
    EXPECT_EQ(Righe(),
              (QStringList{QStringLiteral("Saldo delle prestazioni del piano di cura.|"),
                           QStringLiteral("|"), QStringLiteral("16 CORONA CERAMICA|300.00"),
                           QStringLiteral("36 + PILASTRO|200.00"),
                           QStringLiteral("APPUNTAMENTO URGENTE|20.00"), QStringLiteral("|"),
                           QStringLiteral("TOTALE ACCONTI GIA\u00B4 PAGATI|-300.00")}));
}

// The apostrophes check that texts reach the archive unchanged, neither doubled nor breaking the
// SQL. The free note also ignores the 10000 paid in rata: it stores the header with no document
// total and no rows.
TEST_F(ScritturaParcelle, TextsAreStoredAsTheyAreAndAFreeNoteHasNoBody)
{
    dati.Banca = QStringLiteral("Banca dell'Adriatico");
    dati.CodiceBanca = 4;
    dati.ContoCorrente = QStringLiteral("000011112222");
    rata.Intestatario = QStringLiteral("D'ANGELO");
    ASSERT_TRUE(test::Riuscita(GeneraParcellaLibera(*ctx, dati, rata), *prompts));
    EXPECT_EQ(Testata("BANCA"), QStringLiteral("Banca dell'Adriatico"));
    EXPECT_EQ(Testata("CODICECLIENTE"), QStringLiteral("D'ANGELO"));
    EXPECT_EQ(Testata("CODICEBANCA"), QStringLiteral("4"));
    EXPECT_EQ(Testata("CODIVA1"), QStringLiteral("15"));
    EXPECT_EQ(Testata("ESENZIONE1"), QStringLiteral("Esente art.10"));
    EXPECT_EQ(Testata("TOTALEDOCUMENTO"), QString());
    EXPECT_EQ(Testata("CODICEBANCAABI"), QString());
    EXPECT_TRUE(Righe().isEmpty());
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST_F(ScritturaParcelle, AMissingPhraseWritesNothing)
{
    contabilita->executeImmediate(
        QStringLiteral("UPDATE FRASI SET MEMOFRASI='' WHERE TITOLO='SALDO'"));
    // The archive already holds fee notes, so the test compares the count before and after instead
    // of expecting zero.
    const QString prima = Contabilita(QStringLiteral("SELECT COUNT(*) FROM FATTURE"));
    // The reason here is still the fixture's "ACCONTO", yet the emptied "SALDO" phrase stops the
    // note: this writer needs that phrase even for an advance. An empty phrase is treated like a
    // missing one.
    EXPECT_FALSE(GeneraParcellaAccontoSaldo(*ctx, dati, rata));
    // The other writer uses the reason itself as the title of the phrase to look up, so an unknown
    // reason ends in the same warning with its own name in it.
    rata.Motivo = QStringLiteral("CONTROLLO ANNUALE");
    EXPECT_FALSE(GeneraParcellaDaFraseMotivo(*ctx, dati, rata));
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              (QStringList{QStringLiteral("Attenzione: la frase \"SALDO\" non è configurata"),
                           QStringLiteral("Attenzione: la frase \"CONTROLLO ANNUALE\" non è "
                                          "configurata")}));
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), prima);
}

// A row the archive refuses takes the header back with it; the user reads why in Italian, the
// archive's own words go to the log.
TEST_F(ScritturaParcelle, ARefusedRowLeavesNoHeader)
{
    contabilita->executeImmediate(
        QStringLiteral("UPDATE FRASI SET MEMOFRASI='Saldo' WHERE TITOLO='SALDO'"));
    // The name has 62 characters. The table of services accepts it, but a service goes into the
    // note as a single row and is not wrapped as the phrases are, so the archive refuses it as too
    // long.
    principale->executeImmediate(QStringLiteral(
        "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, NOMEPRESTAZIONE, "
        "PREZZOPRESTAZIONE, QUANTITA, DENTE) VALUES (1, '0000001', 1, "
        "'UN NOME DI PRESTAZIONE CHE DA SOLO PASSA I CINQUANTA CARATTERI', 10, 1, '11')"));
    rata.Motivo = QStringLiteral("SALDO");
    dati.RiepilogoAccontiFT = true;
    const QString prima = Contabilita(QStringLiteral("SELECT COUNT(*) FROM FATTURE"));
    EXPECT_FALSE(GeneraParcellaAccontoSaldo(*ctx, dati, rata));
    // ASSERT and not EXPECT, because the next check reads shown[0] and must not run on an empty
    // list.
    ASSERT_EQ(prompts->shown.size(), 1);
    EXPECT_EQ(prompts->shown[0].text,
              QStringLiteral("Errore interno: impossibile comporre il testo della fattura:\rUn "
                             "testo è più lungo di quanto l'archivio possa contenere."));
    EXPECT_EQ(Contabilita(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), prima);
}

// Operators writing fee notes of one line at the same moment, each through its own
// attachments, never give one number twice and leave no gap.
TEST_F(ScritturaParcelle, OperatorsWritingAtOnceNeverShareANumber)
{
    constexpr int kOperatori = 4;
    constexpr int kParcelle = 5;
    // All contexts are attached here, before a thread starts, so the threads contend over the
    // numbering and not over opening the archives.
    std::vector<std::unique_ptr<core::TTabXForm>> operatori;
    for (int i = 0; i < kOperatori; ++i)
        operatori.push_back(Operatore(base));
    // Sized in advance so that each thread appends to its own element without a lock; growing the
    // vector while they run would move the elements under them.
    std::vector<QStringList> numeri(kOperatori);
    std::vector<std::thread> fili;
    // The index is captured by value because the loop goes on changing it while the threads run.
    // The rest is captured by reference and stays alive until the joins below.
    for (int i = 0; i < kOperatori; ++i)
        fili.emplace_back([&, i] {
            for (int n = 0; n < kParcelle; ++n) {
                // Each note gets its own copy, as the writer stores the number and ID in it;
                // sharing dati among threads would be a data race. rata is shared, so the writer
                // must only read it.
                DatiParcella d = dati;
                if (GeneraParcellaLibera(*operatori[i], d, rata))
                    numeri[i] << d.NumeroParcella;
            }
        });
    for (std::thread& f : fili)
        f.join();
    // The set folds duplicates together, so 20 entries from 4 x 5 notes mean that no number was
    // given twice. Finding each of 0001/P to 0020/P in it then rules out gaps.
    QSet<QString> tutti;
    for (const QStringList& n : numeri) {
        EXPECT_EQ(n.size(), kParcelle);
        for (const QString& x : n)
            tutti.insert(x);
    }
    EXPECT_EQ(tutti.size(), kOperatori * kParcelle);
    for (int n = 1; n <= kOperatori * kParcelle; ++n)
        EXPECT_TRUE(tutti.contains(QStringLiteral("%1/P").arg(n, 4, 10, QLatin1Char('0')))) << n;
    // Clashes between operators have to be settled silently: a number that had to wait or be tried
    // again must not bring up a message.
    EXPECT_TRUE(prompts->shown.isEmpty());
}

} // namespace
