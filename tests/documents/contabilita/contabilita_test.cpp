/*
 * Drives the copying of invoices from the main archive into a separate accounting database, then
 * the state of the link between the two, the lookup of accounting settings and the building of
 * electronic-invoice folders. A transfer test prepares settings, a customer and an invoice in the
 * main archive, calls the data module, and reads the accounting archive back through a second
 * connection as joined text. Settings have to be in place before the transfer that needs them,
 * because missing ones stop it. Failures are provoked by leaving settings out, by triggers planted
 * in the accounting archive, or by a second operator working in another thread.
 */
#include "documents/contabilita/contabilita.h"

#include "../engine/documenti_di_prova.h"
#include "host/archivi_demo.h"
#include "platform/localtables/local_table.h"
#include "support/nomi_casi.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>

using namespace documents;

namespace {

// The company of the document tests with the accounting program's archive beside it, reached
// by operator 1 (and 2 once opened) through the accounting connection, and the settings that
// copy invoices into it: 22 % and 10 % mapped to the accounting codes 22 and 10, exempt
// amounts to code 15.
class ArchivioContabile
{
public:
    // The script in preparazione runs after the VAT codes are inserted and before the operator's
    // connection is attached, so the triggers a test passes here are in force from the first
    // transfer on.
    explicit ArchivioContabile(const QString& preparazione = {})
    {
        file = a.archivi.base.path(QStringLiteral("contabilita.fdb"));
        // This is the test's own connection to the accounting file, apart from IBDatabase5, which
        // the transfer uses. Reads through it therefore prove that a transfer has committed, since
        // uncommitted rows of another connection are not visible.
        contab = test::createArchive(file, host::SchemiArchivio(QStringLiteral("contabilita")));
        db::runScript(*contab,
                      QStringLiteral(
                          "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA) VALUES (22, 'Iva 22%');"
                          "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA) VALUES (10, 'Iva 10%');"
                          "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA) VALUES (15, "
                          "'Esente art.10');") +
                          preparazione);
        Collega(a.ctx());
    }

    // Takes the context as a parameter so that a second operator can be pointed at the same file,
    // and so that a test which has detached the connection can attach it again.
    void Collega(core::TTabXForm& ctx)
    {
        ctx.IBDatabase5.setName(file);
        ctx.IBDatabase5.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    }

    // The final digit pairs a rate with its code: FTE_AliquotaIVA1 goes with FTE_CodIVABrelona1.
    // The constructor does not call this, which lets a test start without settings and add them
    // one at a time.
    void Configura()
    {
        for (const auto& [nome, valore] :
             std::initializer_list<std::pair<const char*, const char*>>{
                 {"FTE_AliquotaIVA1", "22"},
                 {"FTE_CodIVABrelona1", "22"},
                 {"FTE_AliquotaIVA2", "10"},
                 {"FTE_CodIVABrelona2", "10"},
                 {"FTE_CodIVABrelonaEs", "15"},
                 {"FTE_LineaFatture", "FT"},
                 {"FTE_TipoDoc1Fatture", "FT"},
                 {"FTE_TipoDoc2Fatture", "NC"},
                 {"FTE_LineaFattur2", "F2"},
                 {"FTE_TipoDoc1Fattur2", "F2T"},
                 {"FTE_TipoDoc2Fattur2", "F2N"}})
            a.impostazione(nome, valore);
    }

    // Inserts a row and never updates one, so a test that changes a user's value afterwards does
    // it with an UPDATE of its own.
    void ImpostazioneUtente(int utente, const QString& nome, const QString& valore)
    {
        a.scrivi(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES "
                                "(GEN_ID(CODICETABXCOUNTER, 1), :N, :T, :U)"),
                 {{"N", nome}, {"T", valore}, {"U", utente}});
    }

    // A client of the main archive whose name holds an apostrophe as typed elsewhere.
    void Cliente(const QString& codice = QStringLiteral("0000007"))
    {
        // The name is 33 characters long, so cutting it to 20 gives "D'Amico Maria Antoni", and
        // the apostrophes would break any SQL text built by plain joining. PI is NULL on purpose:
        // it must come out empty in the copy.
        a.scrivi(QStringLiteral(
                     "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, "
                     "PROVINCIA, SIGLANAZIONE, PI, CF, DATANASCITA, LUOGONASCITA, PEC, "
                     "CODICEDESTINATARIO) VALUES (:C, 'D''Amico Maria Antonietta Rossella', "
                     "'D''Amico', 'Maria', 'Via dell''Orto 3', '00100', 'Roma', 'RM', 'IT', "
                     "NULL, 'DMCMRA80A41H501X', '1980-01-01', 'Roma', 'maria@pec.it', "
                     "'0000000')"),
                 {{"C", codice}});
    }

    // An invoice of the series: a T1 header at 22 % of 100 and its lines.
    qint64 Fattura(const Serie& s, const QString& numero, const QVariantMap& altre = {})
    {
        // The defaults agree with each other: 100 at 22 % is 22 of tax and 122 in total. A test
        // that changes one amount has to pass the others that depend on it.
        QVariantMap colonne{
            {"CODICECLIENTE", "0000007"}, {"TIPOIVA", 1},     {"PERCIVA", 22},
            {"TOTALEIMPORTI", 100},       {"IMPORTOIVA", 22}, {"TOTALEFATTURA", 122}};
        // Inserting an existing key replaces its value, so altre wins over the defaults. An empty
        // QVariant also replaces: {"PERCIVA", QVariant()} leaves the invoice without a rate
        // instead of falling back to 22.
        for (auto it = altre.cbegin(); it != altre.cend(); ++it)
            colonne.insert(it.key(), it.value());
        return a.testata(s, QDate(2026, 3, 14), numero, colonne);
    }

    // Every column of the first row, as text ("" for NULL), joined by "|".
    QString Riga(const QString& sql)
    {
        // A new transaction for each call, so the read sees what has been committed up to now and
        // not a view kept from an earlier read.
        db::Transaction t(*contab, db::TransactionOptions::main());
        db::Query q(*contab, t);
        q.setSql(sql);
        q.open();
        // A marker of its own, because an empty string is also what a row with a single NULL
        // column gives.
        if (q.eof())
            return QStringLiteral("(nessuna riga)");
        QStringList campi;
        for (int i = 0; i < q.fieldCount(); ++i)
            campi << q.field(i).asString();
        return campi.join(QLatin1Char('|'));
    }
    // Every row of a one-column query, joined by "|".
    QString Righe(const QString& sql)
    {
        db::Transaction t(*contab, db::TransactionOptions::main());
        db::Query q(*contab, t);
        q.setSql(sql);
        QStringList righe;
        for (q.open(); !q.eof(); q.next()) {
            // Columns are joined by "," inside a row and rows by "|", so two lines of two columns
            // read "1,100.00|2,40.00". No rows at all give an empty string.
            QStringList campi;
            for (int i = 0; i < q.fieldCount(); ++i)
                campi << q.field(i).asString();
            righe << campi.join(QLatin1Char(','));
        }
        return righe.join(QLatin1Char('|'));
    }
    QString Valore(const QString& sql) { return test::scalar(*contab, sql); }
    // Writes to the accounting archive, while a.scrivi writes to the main one. Both have tables
    // called CLIENTI, FATTURE, RIGHE and TABX, so the helper chosen decides which side a statement
    // changes.
    void Esegui(const QString& sql) { db::runScript(*contab, sql); }

    // What a failed transfer must not have touched.
    QString Tutto()
    {
        return Righe("SELECT CODICE, RAGSOC FROM CLIENTI ORDER BY CODICE") + "#" +
               Righe("SELECT ID, LIVELLOINVIOESTERNO, TOTALEDOCUMENTO FROM FATTURE ORDER BY ID") +
               "#" + Righe("SELECT CODICEFATTURA, NRIGA, IMPORTO FROM RIGHE ORDER BY 1, 2");
    }

    core::TDataModuleKestrumF& dm() { return a.dm(); }

    // The accounting file lies in the folder that this member provides. Members are destroyed in
    // reverse order, so contab closes its connection before this one goes.
    test::ArchivioDocumenti a;
    QString file;
    std::unique_ptr<db::Database> contab;
};

// Catches the user-facing error alone: a database error or any other exception passes through and
// fails the test. When nothing is thrown it returns a marker text, so a comparison with an
// expected message fails visibly instead of matching an empty string.
QString Messaggio(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::ErroreUtente& e) {
        return e.messaggio();
    }
    return QStringLiteral("(nessun errore)");
}

// ---- The transfer --------------------------------------------------------------------------

struct SerieRiversata
{
    // Index given to serie(), whose result is dereferenced unchecked, so it must name an existing
    // series. It also picks the transfer method: 0 takes CheckFattureInBrelona, any other value
    // CheckFattur2InBrelona.
    int serie;
    const char* nome;
    const char* linea;
    // The type expected when FLAG2 is not 1, that is the TipoDoc1 setting of the series.
    const char* tipo;
};

// Found by googletest through the argument's namespace; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const SerieRiversata& c, std::ostream* os)
{
    *os << c.nome;
}

// Holds no state: the test body builds its own ArchivioContabile, so each parameter starts from a
// new pair of archives and the counters start from zero.
class RiversamentoPerSerie : public ::testing::TestWithParam<SerieRiversata>
{
};

TEST_P(RiversamentoPerSerie, ClienteTestataERigheColonnaPerColonna)
{
    const SerieRiversata p = GetParam();
    const Serie& s = *serie(p.serie);
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    const qint64 id = c.Fattura(s, "00012");
    c.a.riga(s, id, 1, 100, 22, "Otturazione");
    // A text line without amount nor quantity: no VAT code, quantity 1.
    c.a.scrivi(QString("INSERT INTO %1 (IDFATTURA, NRIGA, DESCRIZIONE, CODICEPRESTAZIONE) "
                       "VALUES (%2, 2, 'Dente 3.6', NULL)")
                   .arg(s.righe)
                   .arg(id));
    c.a.scrivi(QString("UPDATE %1 SET CODICEPRESTAZIONE='OTT' WHERE NRIGA=1").arg(s.righe));

    const bool esito = p.serie == 0 ? c.dm().CheckFattureInBrelona(QString::number(id))
                                    : c.dm().CheckFattur2InBrelona(QString::number(id));
    EXPECT_TRUE(esito);

    // The holder whole, apostrophes included; the short name its first 20 characters.
    EXPECT_EQ(c.Riga("SELECT CODICE, RAGSOC, DESCRIZIONESINTETICA, INDIRIZZO, CAP, CITTA, "
                     "PROVINCIA, PI, CF, PFCOGNOME, PFNOME, PFDATANASCITA, PFLUOGONASCITA, "
                     "CODICEPAESE, PEC_PERFATTURAELETTRONICA, SDI_PERFATTURAELETTRONICA "
                     "FROM CLIENTI"),
              "0000007|D'Amico Maria Antonietta Rossella|D'Amico Maria Antoni|Via dell'Orto 3|"
              "00100|Roma|RM||DMCMRA80A41H501X|D'Amico|Maria|1980-01-01|Roma|IT|"
              "maria@pec.it|0000000");
    // A single rate fills the first slot and leaves the second and third NULL, not zero: 100.00
    // taxable, code 22, rate 22.00, tax 22.00. TOTALEIVA and TOTALEDOCUMENTO follow as 22.00 and
    // 122.00, and LIVELLOINVIOESTERNO starts at 1 on a first copy.
    EXPECT_EQ(c.Riga("SELECT ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, "
                     "CODICECLIENTE, TOTALEMERCE, NETTOMERCE, IMPONIBILE1, IMPONIBILE2, "
                     "IMPONIBILE3, CODIVA1, CODIVA2, CODIVA3, PERCIVA1, PERCIVA2, PERCIVA3, "
                     "IMPOSTA1, IMPOSTA2, IMPOSTA3, ESENZIONE1, ESENZIONE2, ESENZIONE3, "
                     "TOTALEIMPONIBILE, TOTALEIVA, ARTICOLO15A, TOTALEDOCUMENTO, "
                     "TOTNETTODAPAGARE, FATTURAGENERATADAPROCEST, REGISTRATO, SCARICATO, "
                     "LIVELLOINVIOESTERNO, STATUSGENINVFTELETTRONICA FROM FATTURE"),
              QStringList({"1",      p.linea,  "2026-03-14", "00012", p.tipo, "0000007", "100.00",
                           "100.00", "100.00", "",           "",      "22",   "",        "",
                           "22.00",  "",       "",           "22.00", "",     "",        "",
                           "",       "",       "100.00",     "22.00", "0.00", "122.00",  "122.00",
                           "1",      "0",      "0",          "1",     ""})
                  .join('|'));
    // CODICEFATTURA has to be the ID of the accounting header, 1 here, since that is what ties the
    // lines to their copy.
    EXPECT_EQ(c.Righe("SELECT CODICEFATTURA, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, "
                      "PREZZOUNITARIO, IMPORTO, CODIVA FROM RIGHE ORDER BY NRIGA"),
              "1,1,OTT,Otturazione,1.00,100.00,100.00,22|1,2,,Dente 3.6,1.00,,,");
    // GEN_ID with a step of 0 reads the counter without advancing it. The value 1 shows that the
    // transfer drew exactly one number.
    EXPECT_EQ(c.Valore("SELECT GEN_ID(IDFATTURECOUNTER, 0) FROM RDB$DATABASE"), "1");
}

// The last argument turns nome into the test's suffix, so the names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Serie, RiversamentoPerSerie,
                         ::testing::Values(SerieRiversata{0, "Fatture", "FT", "FT"},
                                           SerieRiversata{2, "Fattur2", "F2", "F2T"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The slots of the accounting header for each kind of VAT of the source header.
TEST(Riversamento, SlotIvaDellaTestataPerTipoIva)
{
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    struct Caso
    {
        // Shown through SCOPED_TRACE when a check fails, since the cases share one test body.
        const char* nome;
        QVariantMap testata;
        // IMPONIBILE1-3, CODIVA1-3, PERCIVA1-3, IMPOSTA1-3, ESENZIONE1-3, TOTALEIVA,
        // ARTICOLO15A, TOTALEDOCUMENTO
        QStringList atteso;
    };
    // Must equal the DESCRIZIONERIDOTTA given to code 15 in the constructor: the exemption wording
    // in the copy is expected to be that description.
    const QString es = "Esente art.10";
    // In the first case ARTICOLO15A holds the 2.00 by which the total of 102.00 exceeds the
    // taxable 100.00. With three rates, a slot that has an amount but no rate is the exempt one:
    // the second slot gets code 15, rate 0.00 and the wording, while the first keeps 22. In the
    // last case 0.1 + 0.2 + 0.1 must give 0.40 exactly, which a sum in binary floating point does
    // not guarantee.
    const Caso casi[] = {
        {"senza IVA con bollo",
         {{"TIPOIVA", 0},
          {"PERCIVA", QVariant()},
          {"IMPORTOIVA", QVariant()},
          {"FLAG1", 2},
          {"TOTALEFATTURA", 102}},
         {"100.00", "", "", "15", "", "", "0.00", "", "", "0.00", "", "", es, "", "", "0.00",
          "2.00", "102.00"}},
        {"aliquota unica esente",
         {{"PERCIVA", QVariant()}, {"IMPORTOIVA", 0}, {"TOTALEFATTURA", 100}},
         {"100.00", "", "", "15", "", "", "0.00", "", "", "0.00", "", "", es, "", "", "0.00",
          "0.00", "100.00"}},
        // The exempt code stays, the rate, tax and wording go.
        {"aliquota unica esente a zero",
         {{"PERCIVA", QVariant()}, {"TOTALEIMPORTI", 0}, {"IMPORTOIVA", 0}, {"TOTALEFATTURA", 0}},
         {"0.00", "", "", "15", "", "", "", "", "", "", "", "", "", "", "", "0.00", "0.00",
          "0.00"}},
        // A negative amount is no small one: the tax of its slot is written as 0 and the
        // document's total is its own.
        {"aliquota unica negativa",
         {{"PERCIVA", QVariant()},
          {"TOTALEIMPORTI", -50},
          {"IMPORTOIVA", 0},
          {"TOTALEFATTURA", -50}},
         {"-50.00", "", "", "", "", "", "", "", "", "0.00", "", "", "", "", "", "0.00", "0.00",
          "-50.00"}},
        {"tre aliquote con la seconda esente",
         {{"TIPOIVA", 2},
          {"PERCIVA", QVariant()},
          {"TOTALEIMPORTI", 200},
          {"IMPONIBILE1", 100},
          {"ALIQUOTA1", 22},
          {"IMPOSTA1", 22},
          {"IMPONIBILE2", 100},
          {"TOTALEFATTURA", 222}},
         {"100.00", "100.00", "", "22", "15", "", "22.00", "0.00", "", "22.00", "0.00", "", "", es,
          "", "22.00", "0.00", "222.00"}},
        // The VAT total is the taxes summed as money.
        {"tre aliquote piene",
         {{"TIPOIVA", 2},
          {"PERCIVA", QVariant()},
          {"TOTALEIMPORTI", 3},
          {"IMPONIBILE1", 1},
          {"ALIQUOTA1", 10},
          {"IMPOSTA1", 0.1},
          {"IMPONIBILE2", 1},
          {"ALIQUOTA2", 22},
          {"IMPOSTA2", 0.2},
          {"IMPONIBILE3", 1},
          {"ALIQUOTA3", 10},
          {"IMPOSTA3", 0.1},
          {"TOTALEFATTURA", 3.4}},
         {"1.00", "1.00", "1.00", "10", "22", "10", "10.00", "22.00", "10.00", "0.10", "0.20",
          "0.10", "", "", "", "0.40", "0.00", "3.40"}},
    };
    // Becomes the invoice number, padded to five digits ("00001", "00002"). The cases share one
    // archive, so the number is also what finds the right copy again in the query below.
    int n = 0;
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        const qint64 id =
            c.Fattura(Fatture(), QString("%1").arg(++n, 5, 10, QChar('0')), k.testata);
        ASSERT_TRUE(c.dm().CheckFattureInBrelona(QString::number(id)));
        EXPECT_EQ(c.Riga(QString("SELECT IMPONIBILE1, IMPONIBILE2, IMPONIBILE3, CODIVA1, "
                                 "CODIVA2, CODIVA3, PERCIVA1, PERCIVA2, PERCIVA3, IMPOSTA1, "
                                 "IMPOSTA2, IMPOSTA3, ESENZIONE1, ESENZIONE2, ESENZIONE3, "
                                 "TOTALEIVA, ARTICOLO15A, TOTALEDOCUMENTO FROM FATTURE "
                                 "WHERE NDOCUMENTO='%1'")
                             .arg(n, 5, 10, QChar('0'))),
                  k.atteso.join('|'));
    }
}

// Rates typed with a decimal comma match the stored ones, and of two codes for one rate the
// later setting wins.
TEST(Riversamento, TranscodificaDelleAliquote)
{
    ArchivioContabile c;
    c.Configura();
    // AND binds tighter than OR, so the exception applies to the second pattern, which is the one
    // that would also match FTE_CodIVABrelonaEs. Deleting that setting would stop the transfer at
    // the check on the exempt code.
    c.a.scrivi("DELETE FROM TABX WHERE NOME STARTING WITH 'FTE_AliquotaIVA' OR "
               "NOME STARTING WITH 'FTE_CodIVABrelona' AND NOME <> 'FTE_CodIVABrelonaEs'");
    // Pairs 1 and 3 both stand for 22 %, written "22,0" and "22", with codes 7 and 22. The result
    // must be 22; a 7 would mean that the earlier pair had won. Pair 2 checks that "10,00" matches
    // a stored rate of 10.
    for (const auto& [nome, valore] :
         std::initializer_list<std::pair<const char*, const char*>>{{"FTE_AliquotaIVA1", "22,0"},
                                                                    {"FTE_CodIVABrelona1", "7"},
                                                                    {"FTE_AliquotaIVA2", "10,00"},
                                                                    {"FTE_CodIVABrelona2", "10"},
                                                                    {"FTE_AliquotaIVA3", "22"},
                                                                    {"FTE_CodIVABrelona3", "22"}})
        c.a.impostazione(nome, valore);
    c.Cliente();
    const qint64 id = c.Fattura(Fatture(), "00001",
                                {{"TIPOIVA", 2},
                                 {"PERCIVA", QVariant()},
                                 {"IMPONIBILE1", 50},
                                 {"ALIQUOTA1", 22},
                                 {"IMPOSTA1", 11},
                                 {"IMPONIBILE2", 50},
                                 {"ALIQUOTA2", 10},
                                 {"IMPOSTA2", 5}});
    c.a.riga(Fatture(), id, 1, 50, 22);
    c.a.riga(Fatture(), id, 2, 50, 10);
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(QString::number(id)));
    // The tax total is 11 + 5 = 16.00, and header and lines must go through the same mapping.
    EXPECT_EQ(c.Riga("SELECT CODIVA1, CODIVA2, TOTALEIVA FROM FATTURE"), "22|10|16.00");
    EXPECT_EQ(c.Righe("SELECT CODIVA FROM RIGHE ORDER BY NRIGA"), "22|10");
}

// Each check stops the transfer with its message before anything is written, in the order the
// transfer makes them.
TEST(Riversamento, ControlliPrimaDiScrivere)
{
    ArchivioContabile c;
    c.Cliente();
    // The invoice starts with two faults, a rate of 0 in the header and a line with an amount but
    // no rate. The test removes the cause of one message at a time, so each new message shows
    // which check comes next.
    const qint64 id = c.Fattura(Fatture(), "00001", {{"PERCIVA", 0}});
    c.a.riga(Fatture(), id, 1, 5, QVariant());
    const QString ID = QString::number(id);
    // Transfers the same invoice at every step, so the message changes because of the settings and
    // data altered in between and nothing else.
    auto riversa = [&] { return Messaggio([&] { c.dm().CheckFattureInBrelona(ID); }); };

    EXPECT_EQ(riversa(), "Transcodifica aliquota/codici IVA non configurata");
    // One mapping is enough, whichever of the three it is.
    c.a.impostazione("FTE_AliquotaIVA2", "22");
    c.a.impostazione("FTE_CodIVABrelona2", "22");
    EXPECT_EQ(riversa(), "Esenzione IVA default non configurata");
    c.a.impostazione("FTE_CodIVABrelonaEs", "15");
    EXPECT_EQ(riversa(), "Linea e/o tipo documento di destinazione in Brelona non configurati");
    c.a.impostazione("FTE_LineaFatture", "FT");
    c.a.impostazione("FTE_TipoDoc2Fatture", "NC");
    // FLAG2 is not 1: the first type is the one wanted.
    EXPECT_EQ(riversa(), "Linea e/o tipo documento di destinazione in Brelona non configurati");
    c.a.impostazione("FTE_TipoDoc1Fatture", "FT");
    // A rate stored as 0 is a rate, and 0 has no code.
    EXPECT_EQ(riversa(), "Aliquota \"0\" non transcodificata");
    // Gives the header a rate that has a code, which uncovers the next check, the one on the
    // lines.
    c.a.scrivi(QString("UPDATE FATTURE SET PERCIVA=22 WHERE ID=%1").arg(id));
    EXPECT_EQ(riversa(), "Trovate righe senza aliquota IVA");
    // With an amount of 0 the line no longer needs a rate, so the transfer gets as far as looking
    // for the customer.
    c.a.scrivi("UPDATE RIGHE SET IMPORTO=0");
    c.a.scrivi(QString("UPDATE FATTURE SET CODICECLIENTE='X9' WHERE ID=%1").arg(id));
    EXPECT_EQ(riversa(), "Cliente \"X9\" non trovato in anagrafica");
    // An ID without a header reads as a header of NULLs.
    EXPECT_EQ(Messaggio([&] { c.dm().CheckFattureInBrelona("999999"); }),
              "Cliente \"\" non trovato in anagrafica");

    EXPECT_EQ(c.Tutto(), "##");
    // A generator is not rolled back with a transaction, so a counter still at 0 proves that no
    // refused attempt got as far as drawing an ID, something empty tables alone would not show.
    EXPECT_EQ(c.Valore("SELECT GEN_ID(IDFATTURECOUNTER, 0) FROM RDB$DATABASE"), "0");

    // Once the customer is back the same invoice goes through, so nothing besides the causes
    // removed above was holding it.
    c.a.scrivi(QString("UPDATE FATTURE SET CODICECLIENTE='0000007' WHERE ID=%1").arg(id));
    EXPECT_TRUE(c.dm().CheckFattureInBrelona(ID));
}

// A line whose rate has no code stops the transfer instead of reaching the accounting program
// without one.
TEST(Riversamento, RigaConAliquotaSenzaCodice)
{
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    const qint64 id = c.Fattura(Fatture(), "00001");
    // The header's 22 % has a code and passes; the 4 % of this line has none, so the refusal comes
    // from the line.
    c.a.riga(Fatture(), id, 1, 100, 4);
    EXPECT_EQ(Messaggio([&] { c.dm().CheckFattureInBrelona(QString::number(id)); }),
              "Aliquota \"4\" non transcodificata");
    EXPECT_EQ(c.Tutto(), "##");
}

// Transferred again: the same accounting row with its count raised and its lines replaced,
// unless the accounting program has already made the electronic invoice.
TEST(Riversamento, DiNuovoSullaStessaCopia)
{
    // One invoice is transferred again and again, and LIVELLOINVIOESTERNO tells what each round
    // did: 1, 2 and 3 for ordinary copies, still 3 when the copy is left alone, then 1003 and 2003
    // when a finished one is copied again on request.
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    // The accounting program's own data of the customer stay as they are.
    c.Esegui("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO, CODICEPAGAMENTO) VALUES "
             "('0000007', 'Vecchio nome', '1.20.300', 5);");
    const qint64 id = c.Fattura(Fatture(), "00001");
    c.a.riga(Fatture(), id, 1, 60, 22);
    c.a.riga(Fatture(), id, 2, 40, 22);
    const QString ID = QString::number(id);
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(ID));
    // The row written beforehand is updated, not replaced: the name becomes ours, while CONTO and
    // CODICEPAGAMENTO survive because the transfer does not write them.
    EXPECT_EQ(c.Riga("SELECT RAGSOC, CONTO, CODICEPAGAMENTO FROM CLIENTI"),
              "D'Amico Maria Antonietta Rossella|1.20.300|5");

    c.a.scrivi("DELETE FROM RIGHE WHERE NRIGA=2");
    c.a.scrivi("UPDATE RIGHE SET IMPORTO=100");
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(ID));
    EXPECT_EQ(c.Righe("SELECT ID, LIVELLOINVIOESTERNO FROM FATTURE"), "1,2");
    EXPECT_EQ(c.Righe("SELECT NRIGA, IMPORTO FROM RIGHE"), "1,100.00");

    // A generation that ended in error does not count as an invoice already made, so the transfer
    // goes on and the level rises from 2 to 3.
    c.Esegui("UPDATE FATTURE SET STATUSGENINVFTELETTRONICA='XML_ERRORE_GEN';");
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(ID));
    EXPECT_EQ(c.Righe("SELECT ID, LIVELLOINVIOESTERNO FROM FATTURE"), "1,3");

    // Made: left alone, holder included, unless the user asks for copies again (3).
    c.Esegui("UPDATE FATTURE SET STATUSGENINVFTELETTRONICA='XML_GENERATO';"
             "DELETE FROM CLIENTI;");
    c.ImpostazioneUtente(1, "FTE_GenFTElettronica", "2");
    // A total that appears nowhere else: as long as the copy shows 122.00 it has not been
    // rewritten, and 999.00 shows that it has.
    c.a.scrivi(QString("UPDATE FATTURE SET TOTALEFATTURA=999 WHERE ID=%1").arg(id));
    EXPECT_TRUE(c.dm().CheckFattureInBrelona(ID));
    // The customer deleted above is not put back and the level stays at 3, yet the call returns
    // true: leaving a finished copy alone is not a failure.
    EXPECT_EQ(c.Tutto(), "#1,3,122.00#1,1,100.00");
    // Another user's setting is not this user's.
    c.ImpostazioneUtente(2, "FTE_GenFTElettronica", "3");
    EXPECT_TRUE(c.dm().CheckFattureInBrelona(ID));
    EXPECT_EQ(c.Tutto(), "#1,3,122.00#1,1,100.00");
    // The row now changed belongs to user 1, the operator running the transfer. The value 3 is
    // what lets a finished copy be overwritten.
    c.a.scrivi("UPDATE TABX SET TESTO='3' WHERE NOME='FTE_GenFTElettronica' AND UTENTE=1");
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(ID));
    // Copying again over an invoice already made adds 1000 to the level instead of 1, so 3 becomes
    // 1003 and the next round 2003, still on the same row.
    EXPECT_EQ(c.Tutto(), "0000007,D'Amico Maria Antonietta Rossella#1,1003,999.00#1,1,100.00");
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(ID));
    EXPECT_EQ(c.Valore("SELECT LIVELLOINVIOESTERNO FROM FATTURE"), "2003");
    EXPECT_EQ(c.Valore("SELECT COUNT(*) FROM FATTURE"), "1");
}

// The holder's copy writes its own columns only, and an empty one of ours never blanks the
// accounting program's e-invoicing addresses or short description; a filled one replaces them.
TEST(Riversamento, IlTitolareNonCancellaCioCheLaContabilitaTiene)
{
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    c.Esegui("INSERT INTO CLIENTI (CODICE, RAGSOC, DESCRIZIONESINTETICA, TELEFONO1, NOTE, "
             "PEC_PERFATTURAELETTRONICA, SDI_PERFATTURAELETTRONICA) VALUES ('0000007', "
             "'Vecchio nome', 'D AMICO M.', '06 999', 'nota della contabilità', "
             "'amico@pec.contabile.it', 'KRRH6B9');");
    // TELEFONO1 and NOTE are read along with the columns the copy does write, to show that ours
    // ('333', 'nota nostra') never reach them.
    const QString colonne = "SELECT RAGSOC, DESCRIZIONESINTETICA, TELEFONO1, NOTE, "
                            "PEC_PERFATTURAELETTRONICA, SDI_PERFATTURAELETTRONICA FROM CLIENTI";
    struct Caso
    {
        const char* nome;
        const char* clinica; // the main archive's holder before the copy
        const char* atteso;
    } casi[] = {
        {"vuoti da noi",
         "UPDATE CLIENTI SET RAGSOC='Rossi', PEC=NULL, CODICEDESTINATARIO='', TELEFONO=NULL, "
         "NOTE=NULL",
         "Rossi|Rossi|06 999|nota della contabilità|amico@pec.contabile.it|KRRH6B9"},
        {"pieni da noi",
         "UPDATE CLIENTI SET RAGSOC='Rossi Maria', PEC='maria@pec.it', "
         "CODICEDESTINATARIO='0000000', TELEFONO='333', NOTE='nota nostra'",
         "Rossi Maria|Rossi Maria|06 999|nota della contabilità|maria@pec.it|0000000"},
        {"nome vuoto da noi", "UPDATE CLIENTI SET RAGSOC=NULL, PEC=NULL, CODICEDESTINATARIO=NULL",
         "|Rossi Maria|06 999|nota della contabilità|maria@pec.it|0000000"},
    };
    int n = 0;
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        c.a.scrivi(QString::fromUtf8(k.clinica));
        // The holder is copied as part of an invoice's transfer, so each case needs an invoice,
        // and a new one keeps it a first copy.
        const qint64 id = c.Fattura(Fatture(), QString("%1").arg(++n, 5, 10, QChar('0')));
        c.a.riga(Fatture(), id, 1, 100, 22);
        ASSERT_TRUE(c.dm().CheckFattureInBrelona(QString::number(id)));
        EXPECT_EQ(c.Riga(colonne), QString::fromUtf8(k.atteso));
    }
}

// A negative amount is an amount: a credit of 100 at 22 % reaches the accounting program with
// its tax and totals, not as an empty slot.
TEST(Riversamento, ImportiNegativiNonSonoNulli)
{
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    struct Caso
    {
        const char* nome;
        QVariantMap testata;
        // IMPONIBILE1, CODIVA1, PERCIVA1, IMPOSTA1, IMPOSTA2, TOTALEIVA, TOTALEDOCUMENTO,
        // TOTNETTODAPAGARE
        const char* atteso;
    } casi[] = {
        {"aliquota unica",
         {{"TOTALEIMPORTI", -100}, {"IMPORTOIVA", -22}, {"TOTALEFATTURA", -122}},
         "-100.00|22|22.00|-22.00||-22.00|-122.00|-122.00"},
        {"tre aliquote",
         {{"TIPOIVA", 2},
          {"PERCIVA", QVariant()},
          {"TOTALEIMPORTI", -150},
          {"IMPONIBILE1", -100},
          {"ALIQUOTA1", 22},
          {"IMPOSTA1", -22},
          {"IMPONIBILE2", -50},
          {"ALIQUOTA2", 10},
          {"IMPOSTA2", -5},
          {"TOTALEFATTURA", -177}},
         "-100.00|22|22.00|-22.00|-5.00|-27.00|-177.00|-177.00"},
    };
    int n = 0;
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        const qint64 id =
            c.Fattura(Fatture(), QString("%1").arg(++n, 5, 10, QChar('0')), k.testata);
        c.a.riga(Fatture(), id, 1, -100, 22);
        ASSERT_TRUE(c.dm().CheckFattureInBrelona(QString::number(id)));
        EXPECT_EQ(c.Riga(QString("SELECT IMPONIBILE1, CODIVA1, PERCIVA1, IMPOSTA1, IMPOSTA2, "
                                 "TOTALEIVA, TOTALEDOCUMENTO, TOTNETTODAPAGARE "
                                 "FROM FATTURE WHERE NDOCUMENTO='%1'")
                             .arg(n, 5, 10, QChar('0'))),
                  k.atteso);
    }
}

// A write refused half way (here the third line) leaves the accounting archive as it was: an
// earlier copy whole, the holder unchanged.
TEST(Riversamento, ScritturaRifiutataAMetaNonLasciaNulla)
{
    // SET TERM changes the statement terminator while the trigger is defined, because its body
    // contains semicolons. The trigger refuses any line numbered 3, so invoices of two lines go
    // through and those of three fail after customer, header and two lines have been sent.
    ArchivioContabile c(
        QStringLiteral("CREATE EXCEPTION RIGA_RIFIUTATA 'riga rifiutata dalla contabilita';"
                       "SET TERM ^ ;"
                       "CREATE TRIGGER RIGHE_PROVA FOR RIGHE BEFORE INSERT AS BEGIN "
                       "IF (NEW.NRIGA = 3) THEN EXCEPTION RIGA_RIFIUTATA; END^"
                       "SET TERM ; ^"));
    c.Configura();
    c.Cliente();
    const qint64 id = c.Fattura(Fatture(), "00001");
    c.a.riga(Fatture(), id, 1, 60, 22);
    c.a.riga(Fatture(), id, 2, 40, 22);
    const QString ID = QString::number(id);
    ASSERT_TRUE(c.dm().CheckFattureInBrelona(ID));
    // The state to return to, taken after a successful copy so that there is something a half-done
    // second copy could damage.
    const QString prima = c.Tutto();
    EXPECT_EQ(prima, "0000007,D'Amico Maria Antonietta Rossella#1,1,122.00#1,1,60.00|1,2,40.00");

    // Customer, total and lines all change in the main archive before the refused transfer, so
    // whichever part was left written would show up in Tutto. The new total fits the third line:
    // 110 at 22 % makes 134.2.
    c.a.scrivi("UPDATE CLIENTI SET RAGSOC='Nuovo nome'");
    c.a.scrivi(QString("UPDATE FATTURE SET TOTALEFATTURA=134.2 WHERE ID=%1").arg(id));
    c.a.riga(Fatture(), id, 3, 10, 22);
    const QString m = Messaggio([&] { c.dm().CheckFattureInBrelona(ID); });
    EXPECT_TRUE(m.startsWith(
        "Errore interno durante il riversamento in Brelona della fattura ID \"" + ID + "\":\r"))
        << m.toStdString();
    // The database's own text follows the heading, so the user is told the cause as well as the
    // invoice.
    EXPECT_TRUE(m.contains("riga rifiutata dalla contabilita")) << m.toStdString();
    EXPECT_EQ(c.Tutto(), prima);

    // The same on a first copy: nothing at all, though the number drawn for it is gone.
    const qint64 altra = c.Fattura(Fatture(), "00002");
    // The third of these lines meets the trigger, this time with no earlier copy to fall back on.
    for (int n = 1; n <= 3; ++n)
        c.a.riga(Fatture(), altra, n, 10, 22);
    EXPECT_NE(Messaggio([&] { c.dm().CheckFattureInBrelona(QString::number(altra)); }),
              "(nessun errore)");
    EXPECT_EQ(c.Tutto(), prima);
    // The first invoice drew 1 and this refused one drew 2. The failed second round of the first
    // invoice drew none, as its copy already had an ID. Gaps in the numbering are therefore
    // normal.
    EXPECT_EQ(c.Valore("SELECT GEN_ID(IDFATTURECOUNTER, 0) FROM RDB$DATABASE"), "2");
}

// A refused customer write names the customer.
TEST(Riversamento, ClienteRifiutato)
{
    // Refuses every write to CLIENTI, inserts and updates alike, so the transfer stops at the
    // customer and the error must name the customer, not the invoice.
    ArchivioContabile c(
        QStringLiteral("CREATE EXCEPTION CLIENTE_RIFIUTATO 'cliente rifiutato';"
                       "SET TERM ^ ;"
                       "CREATE TRIGGER CLIENTI_PROVA FOR CLIENTI BEFORE INSERT OR UPDATE AS BEGIN "
                       "EXCEPTION CLIENTE_RIFIUTATO; END^"
                       "SET TERM ; ^"));
    c.Configura();
    c.Cliente();
    const qint64 id = c.Fattura(Fatture(), "00001");
    c.a.riga(Fatture(), id, 1, 100, 22);
    const QString m = Messaggio([&] { c.dm().CheckFattureInBrelona(QString::number(id)); });
    EXPECT_TRUE(m.startsWith(
        "Errore interno durante il riversamento in Brelona del cliente \"0000007\":\r"))
        << m.toStdString();
    EXPECT_TRUE(m.contains("cliente rifiutato")) << m.toStdString();
    // Header and lines must be missing too: an invoice is never left without its customer.
    EXPECT_EQ(c.Tutto(), "##");
}

// Another workstation writes the same customer each time this one tries (here a trigger that
// writes it in a transaction of its own and commits, before this one's write): after the third
// conflict the user reads why, in Italian, and nothing of this copy is written.
TEST(Riversamento, TreConflittiDiFilaDiconoCheUnAltroOperatoreStaRiversando)
{
    // The autonomous write fires this same trigger again. The session variable CONCORRENTE, set
    // just before, makes that inner run do nothing and so prevents endless recursion. Setting it
    // back to NULL afterwards lets the next attempt meet a new conflict; without that, the later
    // attempts would no longer find a competing write and the test would not reach the third
    // conflict.
    ArchivioContabile c(QStringLiteral(
        "SET TERM ^ ;"
        "CREATE TRIGGER CLIENTI_CONCORRENTE FOR CLIENTI BEFORE INSERT OR UPDATE AS "
        "DECLARE VARIABLE R INTEGER; BEGIN "
        "IF (RDB$GET_CONTEXT('USER_SESSION', 'CONCORRENTE') IS NULL) THEN BEGIN "
        "R = RDB$SET_CONTEXT('USER_SESSION', 'CONCORRENTE', '1'); "
        "IN AUTONOMOUS TRANSACTION DO UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC) "
        "VALUES (NEW.CODICE, 'Altro operatore') MATCHING (CODICE); "
        "R = RDB$SET_CONTEXT('USER_SESSION', 'CONCORRENTE', NULL); END END^"
        "SET TERM ; ^"));
    c.Configura();
    c.Cliente();
    const qint64 id = c.Fattura(Fatture(), "00001");
    c.a.riga(Fatture(), id, 1, 100, 22);
    int tentativi = 0;
    ImpostaOsservatoreRiversamento([&] { ++tentativi; });
    const QString m = Messaggio([&] { c.dm().CheckFattureInBrelona(QString::number(id)); });
    // The observer holds a reference to a local variable and is not tied to this test's objects,
    // so it is removed before the variable goes out of scope.
    ImpostaOsservatoreRiversamento({});
    EXPECT_EQ(m, "Attenzione: un altro operatore sta riversando in contabilità la stessa "
                 "fattura.\rNulla è stato scritto: riprovare tra poco.");
    EXPECT_EQ(tentativi, 0); // no attempt got past the customer
    // The customer row present is the one the trigger committed on its own; no header and no line
    // stand beside it.
    EXPECT_EQ(c.Tutto(), "0000007,Altro operatore##");
}

// Two workstations printing the same invoice at the same moment: operator 2's transfer starts
// while operator 1's holds its writes open. The accounting archive ends with one copy.
TEST(Riversamento, DueOperatoriInsiemeUnaSolaCopia)
{
    ArchivioContabile c;
    c.Configura();
    c.Cliente();
    const qint64 id = c.Fattura(Fatture(), "00001");
    c.a.riga(Fatture(), id, 1, 100, 22);
    const QString ID = QString::number(id);
    test::Operatore& b = c.a.archivi.apri(2);
    // Operator 2 has its own context and connection to the same file, so the two transfers meet in
    // the database as two workstations would.
    c.Collega(*b.ctx);

    // The observer is called by operator 2's transfer as well, from its own thread, hence the
    // atomic. exchange(false) returns true for the first caller alone, so just one thread is
    // started.
    std::atomic<bool> primo{true};
    std::thread secondo;
    std::atomic<bool> esitoSecondo{false};
    bool inAttesa = false;
    QString erroreSecondo;
    // Runs inside operator 1's transfer while its writes are still uncommitted. For as long as
    // this function waits, the customer row stays locked and operator 2 cannot get past it.
    ImpostaOsservatoreRiversamento([&] {
        if (!primo.exchange(false))
            return;
        secondo = std::thread([&] {
            // An exception that left the thread's function would end the whole test program, so it
            // is kept as text and shown with the failed check.
            try {
                esitoSecondo = b.dm->CheckFattureInBrelona(ID);
            } catch (const std::exception& e) {
                erroreSecondo = QString::fromUtf8(e.what());
            }
        });
        // Until operator 2 waits for the customer operator 1 holds (or a few seconds).
        inAttesa = test::attendiIstruzioneInCorso(c.file, QStringLiteral("INTO CLIENTI"), 10000);
    });
    const bool esitoPrimo = c.dm().CheckFattureInBrelona(ID);
    ImpostaOsservatoreRiversamento({});
    // If the observer was never called no thread was started, and joining it would throw. The
    // results of operator 2 are read after the join, when the thread can no longer write them.
    if (secondo.joinable())
        secondo.join();

    EXPECT_TRUE(inAttesa) << "operator 2 never waited for operator 1";
    EXPECT_TRUE(esitoPrimo);
    EXPECT_TRUE(esitoSecondo) << erroreSecondo.toStdString();
    // Level 2 on row 1 shows that operator 2 waited, found the copy made by operator 1 and raised
    // it. Two rows at level 1 would mean that both had taken it for a first copy.
    EXPECT_EQ(c.Righe("SELECT ID, LIVELLOINVIOESTERNO FROM FATTURE"), "1,2");
    EXPECT_EQ(c.Valore("SELECT COUNT(*) FROM RIGHE"), "1");
    EXPECT_EQ(c.Valore("SELECT COUNT(*) FROM CLIENTI"), "1");
}

// ---- Link state ----------------------------------------------------------------------------

struct CasoStato
{
    const char* nome;
    const char* standard;
    const char* modo;   // ModoContabScad of the accounting archive; nullptr: no row
    const char* pconti; // "": no ContabDir; "manca", "buono", "rovinato"
    // The expected result. In the cases below an unknown standard gives 0; PX, an empty standard,
    // and FB with a mode other than 1 give 1; FB with mode 1 gives 2 when the local chart of
    // accounts can be read and 3 when it cannot.
    quint8 stato;
};

void PrintTo(const CasoStato& c, std::ostream* os)
{
    *os << c.nome;
}

class StatoContabScadTest : public ::testing::TestWithParam<CasoStato>
{
};

TEST_P(StatoContabScadTest, DalleImpostazioniEDalPianoDeiContiLocale)
{
    const CasoStato k = GetParam();
    ArchivioContabile c;
    core::TTabXForm& ctx = c.a.ctx();
    // A null modo leaves the row out altogether, which is a different case from a row holding
    // another value.
    if (k.modo)
        c.Esegui(QString("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ModoContabScad', "
                         "'%1');")
                     .arg(k.modo));
    const QString cartella = c.a.archivi.base.path("contab");
    const QString pconti = QString::fromUtf8(k.pconti);
    // With an empty pconti neither the folder nor the ContabDir setting exists. With "manca" both
    // exist and the PCONTI folder is there, but without its table.
    if (!pconti.isEmpty()) {
        QDir().mkpath(cartella + "/PCONTI");
        if (pconti == "buono") {
            // A table without rows is enough for "buono": what is tested is whether it can be
            // opened, not what it contains.
            localtables::Table t(cartella + "/PCONTI", "PCONTI.DB");
            t.create({{"CODICE", localtables::FieldType::Alpha, 20},
                      {"DESCRIZIONE", localtables::FieldType::Alpha, 60}},
                     1);
        } else if (pconti == "rovinato") {
            // The file is there under the right name but its content is no table, so a check for
            // mere existence would wrongly give 2 where 3 is expected.
            QFile f(cartella + "/PCONTI/PCONTI.DB");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("questo non e' un file Paradox");
        }
        // Stored as Windows paths are, with backslashes.
        ctx.SetV("ContabDir", QString(cartella).replace('/', '\\'));
    }
    ctx.SetV("StandardContabilita", QString::fromUtf8(k.standard));
    // The file-based standards never touch the accounting archive.
    if (QString(k.standard) != "FB")
        ctx.IBDatabase5.detach();
    // For the standards other than FB the connection has just been detached, so an attempt to read
    // the accounting archive would make this call throw instead of returning a state.
    EXPECT_EQ(c.dm().StatoContabScad(), k.stato);
}

// "FB senza modo" and "FB modo 2" have a good chart and still expect 1, so the chart counts only
// once the mode is 1. The case names contain spaces, which googletest does not accept in test
// names, hence the pass through NomeCaso.
INSTANTIATE_TEST_SUITE_P(Casi, StatoContabScadTest,
                         ::testing::Values(CasoStato{"PX", "PX", "1", "buono", 1},
                                           CasoStato{"vuoto", "", "1", "buono", 1},
                                           CasoStato{"sconosciuto", "SQL", "1", "buono", 0},
                                           CasoStato{"FB senza modo", "FB", nullptr, "buono", 1},
                                           CasoStato{"FB modo 2", "FB", "2", "buono", 1},
                                           CasoStato{"FB senza cartella", "FB", "1", "", 3},
                                           CasoStato{"FB senza PCONTI", "FB", "1", "manca", 3},
                                           CasoStato{"FB PCONTI rovinato", "FB", "1", "rovinato",
                                                     3},
                                           CasoStato{"FB con PCONTI", "FB", "1", "buono", 2}),
                         [](const auto& info) { return test::NomeCaso(info.param.nome); });

// Worked out once per data module; a read that fails is not taken for a state.
TEST(StatoContabScad, UnaVoltaPerDataModuleESoloSeCalcolato)
{
    ArchivioContabile c;
    core::TTabXForm& ctx = c.a.ctx();
    ctx.SetV("StandardContabilita", "FB");
    ctx.IBDatabase5.detach();
    // Nothing may be remembered from this failure: after reconnecting, the same data module must
    // work the state out and give 1.
    EXPECT_THROW(c.dm().StatoContabScad(), db::Error);
    c.Collega(ctx);
    EXPECT_EQ(c.dm().StatoContabScad(), 1);
    c.Esegui("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ModoContabScad', '1');");
    // With the new row the settings would now give another state, so the unchanged 1 shows that
    // the stored result is used.
    EXPECT_EQ(c.dm().StatoContabScad(), 1);
    // A second data module over the same cell has nothing stored and reads again. Mode 1 without a
    // ContabDir gives 3, as in the case "FB senza cartella".
    core::TDataModuleKestrumF altro(nullptr, &c.a.archivi.a.cella);
    ctx.SetV("StandardContabilita", "FB");
    // Closes a transaction that may have begun before the row was inserted, so that the next read
    // starts a new one and can see it.
    if (ctx.IBTransaction5.active())
        ctx.IBTransaction5.commit();
    EXPECT_EQ(altro.StatoContabScad(), 3);
}

// ---- Accounting settings -------------------------------------------------------------------

TEST(ValoreTabXBrelona, GeneraleOPerUtente)
{
    ArchivioContabile c;
    c.Esegui("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'FTE_Percorso', 'D:\\FTE');"
             "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (2, 'Colore', 'rosso', 1);"
             "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (3, 'Colore', 'blu', 2);"
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (4, 'L''altro', 'si');");
    struct Caso
    {
        const char* nome;
        bool perUtente;
        const char* atteso;
    };
    const Caso casi[] = {
        {"FTE_Percorso", false, "D:\\FTE"},
        {"FTE_Percorso", true, ""}, // a common row is no user's
        {"Colore", true, "rosso"},  // user 1's, not user 2's
        {"L'altro", false, "si"},   // the name is a value, apostrophe and all
        {"Assente", false, ""},
    };
    for (const Caso& k : casi) {
        // Starts with a text so that a missing setting has to clear the variable; were it left
        // untouched, the old text would remain and the check would fail.
        QString valore = "da cancellare";
        c.dm().ValoreTabXBrelona(k.nome, k.perUtente, valore);
        EXPECT_EQ(valore, k.atteso) << k.nome << " " << k.perUtente;
    }
}

// ---- Electronic-invoice folders ------------------------------------------------------------

TEST(PercorsoFTE, AnnoEMesePerOgniSerie)
{
    ArchivioContabile c;
    core::TDataModuleKestrumF& dm = c.dm();
    using Costruttore =
        void (core::TDataModuleKestrumF::*)(const QString&, QString&, const QDate&);
    // The five methods share one signature, so a single loop through member pointers puts them all
    // through the same checks.
    const Costruttore costruttori[] = {
        &core::TDataModuleKestrumF::ComponiPercorsoFTEFatture,
        &core::TDataModuleKestrumF::ComponiPercorsoFTEPreFatture,
        &core::TDataModuleKestrumF::ComponiPercorsoFTEFattur2,
        &core::TDataModuleKestrumF::ComponiPercorsoFTEFattur3,
        &core::TDataModuleKestrumF::ComponiPercorsoFTEFtProf,
    };
    const QString base = c.a.archivi.base.path("fte");
    QDir().mkpath(base);
    int serie = 0;
    for (const Costruttore f : costruttori) {
        SCOPED_TRACE(serie);
        // Each method gets a month of its own, from March to July. With a shared month, the
        // folders made by the first would satisfy the existence check of the others even if those
        // created nothing.
        const QDate data(2024, 3 + serie, 9);
        const QString mese = QString("%1").arg(3 + serie, 2, 10, QChar('0'));
        QString percorso;
        (dm.*f)(base, percorso, data);
        EXPECT_EQ(percorso, base + "/2024/" + mese + "/");
        EXPECT_TRUE(QDir(percorso).exists());
        // Already ending with its separator: none doubled; the folders are there already.
        (dm.*f)(base + "/", percorso, data);
        EXPECT_EQ(percorso, base + "/2024/" + mese + "/");
        // A stored Windows path keeps its backslashes.
        (dm.*f)("C:\\E\\", percorso, data);
        EXPECT_EQ(percorso, "C:\\E\\2024\\" + mese + "\\");
        (dm.*f)("D:\\FTE", percorso, data);
        // Without a final separator to copy, the added parts must still take the backslash from
        // the path itself: "D:\FTE" becomes "D:\FTE\2024\03\" for March.
        EXPECT_EQ(percorso, "D:\\FTE\\2024\\" + mese + "\\");
        ++serie;
    }
    // A base folder that is not there: the path as computed, nothing created.
    QString percorso;
    // Creation depends on the base folder being there: a wrong or unreachable base gives back a
    // path but must not bring a new folder tree into being.
    dm.ComponiPercorsoFTEFatture(base + "/manca", percorso, QDate(2024, 3, 9));
    EXPECT_EQ(percorso, base + "/manca/2024/03/");
    EXPECT_FALSE(QDir(base + "/manca").exists());

    // The export hooks leave nothing behind.
    dm.ExportFTEFatture(QStringLiteral("1"), QStringLiteral("x.xml"));
    dm.ExportFTEPreFatture(QStringLiteral("1"), QStringLiteral("x.xml"));
    dm.ExportFTEFattur2(QStringLiteral("1"), QStringLiteral("x.xml"));
    dm.ExportFTEFattur3(QStringLiteral("1"), QStringLiteral("x.xml"));
    dm.ExportFTEFtProf(QStringLiteral("1"), QStringLiteral("x.xml"));
    // March's folder was created by the first method of the loop and nothing has been put in it,
    // so any entry found here would come from the hooks.
    EXPECT_EQ(QDir(base + "/2024/03").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{});
}

} // namespace
