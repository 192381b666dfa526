// The export of a query answer on a real archive: the text file in its forms (delimited with
// separators and quotes inside values, fixed length, qualified titles, extended memos, grouped
// amounts), the copy into an archive table and into local tables, the typed CSV file and its
// row limits (the conversions themselves are in fogli_conversione_test.cpp).

#include "query/esporta/esporta_fogli.h"
#include "query/esporta/esporta_tabella.h"
#include "query/esporta/esporta_testo.h"

#include "core/archivio/errore_sql.h"
#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/files/csv_tipizzato.h"
#include "platform/db/db.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/disco_pieno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace query;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

// Runs the exports against a small Firebird archive made anew for each fixture test, and compares
// the files, tables and messages they leave. The fixture's PROVA table has one row full of awkward
// values and one mostly null; Scrivi and Risposta wrap the calls that read from it. Righe turns a
// written file into lines: it expects a final CR LF and removes it, so the split gives no empty
// last item. Tests that need no archive stand outside the fixture and build their own data.
QStringList Righe(const QString& file, bool utf8 = false)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray b = f.readAll();
    QString t = utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b);
    EXPECT_TRUE(t.endsWith("\r\n"));
    t.chop(2);
    return t.split("\r\n");
}

class Esportazione : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createArchive(base.path("archivio.fdb"));
        archivio->executeImmediate("CREATE TABLE PROVA (CODICE INTEGER NOT NULL, "
                                   "NOME VARCHAR(40), IMPORTO NUMERIC(15,2), NOTE BLOB SUB_TYPE "
                                   "TEXT, DATA DATE)");
        // Row 1 carries a separator and quotes in the name, and a line break and a separator in
        // the memo. Row 2, below, is null in every column after the name, which shows how each
        // form writes missing values.
        archivio->executeImmediate(
            "INSERT INTO PROVA VALUES (1, 'Rossi; \"Mario\"', 1234.5, 'prima' || ASCII_CHAR(13) "
            "|| ASCII_CHAR(10) || 'seconda; riga', '2026-03-01')");
        archivio->executeImmediate("INSERT INTO PROVA VALUES (2, 'Bianchi', NULL, NULL, NULL)");
    }

    // Returns the number of records written, without the title line: 2 for PROVA whether or not
    // titles are asked for. A null codici means no grouping.
    qint64 Scrivi(const QString& file, const TOpzioniTesto& o,
                  const TCodiciRaggruppa* codici = nullptr)
    {
        return ScriviTestoQuery(
            *archivio, {"SELECT CODICE, NOME, IMPORTO, NOTE, DATA", "FROM PROVA ORDER BY CODICE"},
            {}, file, o, codici);
    }

    // Prepares the answer without its rows: only the SQL and the field descriptions, read in a
    // short transaction that ends on return. It keeps a plain pointer to the fixture's archive, so
    // it must not outlive the test.
    TRispostaDaEsportare Risposta(const QStringList& sql)
    {
        TRispostaDaEsportare r;
        r.Archivio = archivio.get();
        r.SQL = sql;
        db::Transaction tr(*archivio, db::TransactionOptions::readOnly());
        r.Campi = core::TDataSetQuery::CampiDi(*archivio, tr, sql);
        return r;
    }

    // Declared before archivio so that it is destroyed after it: the connection closes while the
    // folder holding its file is still there.
    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
};

// One form of the text file: nome labels a failure and names the output file, raggruppa decides
// whether the grouping codes are passed, and attese holds the whole file, line by line.
struct CasoTesto
{
    const char* nome;
    TOpzioniTesto opzioni;
    bool raggruppa;
    QStringList attese;
};

TEST_F(Esportazione, IlTestoNelleSueForme)
{
    // The default options: titles written, ";" between values, and "(MEMO)" in place of a memo's
    // text, even when the memo is null.
    TOpzioniTesto delimitato;
    // Qualified titles put the column's type before its name: VARCHAR(40) gives A40_NOME and two
    // decimals give N2_IMPORTO.
    TOpzioniTesto qualificato;
    qualificato.IntestazioniQualificate = true;
    qualificato.SenzaIntestazioni = false;
    // Each column is padded to a fixed width: 11 for the integer, 40 for the name, 18 for the
    // amount, 10 for the memo mark and the date. The first name has 14 characters, so 26 blanks
    // follow it, and its quotes are not doubled here.
    TOpzioniTesto fisso;
    fisso.LunghezzaFissa = true;
    fisso.Separatore = '|';
    // With extended memos the text itself is written and a null memo becomes an empty value, so
    // row 2 ends in bare separators.
    TOpzioniTesto memo;
    memo.MemoEstesi = true;
    memo.TagACapo = "<BR>";
    memo.SenzaIntestazioni = true;
    // The final separator closes every line, so row 2 ends with two: one after the memo mark and
    // one after the empty date.
    TOpzioniTesto locale;
    locale.SeparatoreFinale = true;
    locale.SenzaIntestazioni = true;
    // Ten blanks and the eight characters of "1.234,50" make 18, the same width the amount has in
    // the fixed-length form.
    const QString importo = QString(" ").repeated(10) + "1.234,50";
    const std::vector<CasoTesto> casi{
        // A separator or a quote inside a value never moves the columns.
        {"delimitato",
         delimitato,
         false,
         {"CODICE;NOME;IMPORTO;NOTE;DATA", "1;\"Rossi; \"\"Mario\"\"\";1234,50;(MEMO);01/03/2026",
          "2;Bianchi;;(MEMO);"}},
        {"qualificato",
         qualificato,
         false,
         {"*I_CODICE;A40_NOME;N2_IMPORTO;M_NOTE;D_DATA",
          "1;\"Rossi; \"\"Mario\"\"\";1234,50;(MEMO);01/03/2026", "2;Bianchi;;(MEMO);"}},
        {"fisso",
         fisso,
         false,
         {"CODICE     |NOME" + QString(36, ' ') + "|IMPORTO" + QString(11, ' ') +
              "|NOTE      |DATA      ",
          "1          |Rossi; \"Mario\"" + QString(26, ' ') + "|1234,50" + QString(11, ' ') +
              "|(MEMO)    |01/03/2026",
          "2          |Bianchi" + QString(33, ' ') + "|" + QString(18, ' ') + "|(MEMO)    |" +
              QString(10, ' ')}},
        // The memo's two lines joined by the tag, its ";" kept between quotes.
        {"memo esteso",
         memo,
         false,
         {"1;\"Rossi; \"\"Mario\"\"\";1234,50;\"prima<BR>seconda; riga\";01/03/2026",
          "2;Bianchi;;;"}},
        // A grouped amount keeps its leading blanks without fixed length.
        {"raggruppato",
         locale,
         true,
         {"1;\"Rossi; \"\"Mario\"\"\";" + importo + ";(MEMO);01/03/2026;", "2;Bianchi;;(MEMO);;"}},
    };
    TCodiciRaggruppa codici;
    // Fields count from 0, so 2 is IMPORTO. With this code the amount gains its thousands point
    // and its leading blanks; the null amount in row 2 stays empty.
    codici.AggTipoRaggruppamento(2, "1");
    for (const CasoTesto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = base.path(QString("%1.txt").arg(c.nome));
        EXPECT_EQ(Scrivi(file, c.opzioni, c.raggruppa ? &codici : nullptr), 2);
        EXPECT_EQ(Righe(file), c.attese);
    }
}

// A text export the disk cannot hold whole: the earlier export of that name stays as it was and
// the user is told.
TEST(EsportazioneSuDiscoPieno, LasciaIlFileDiPrimaEDiceCheNonEStatoScritto)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clienti.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("esportazione di prima\r\n");
    }
    // The rows come from a dataset in memory, so no archive file competes for the limited disk
    // space.
    core::TDataSetMemoria ds;
    ds.Tabella().addColumn("CODICE", db::MemTable::Type::String, 10);
    ds.Tabella().addColumn("RAGSOC", db::MemTable::Type::String, 60);
    ds.Tabella().open();
    // The rows must exceed the 4096 given to DiscoPieno. With titles, separators and line ends
    // they come to about 4,595 bytes, so fewer or shorter rows could let the export succeed.
    for (int i = 0; i < 200; ++i) {
        ds.Tabella().append();
        ds.Tabella().setValue("CODICE", QString::number(i));
        ds.Tabella().setValue("RAGSOC", QStringLiteral("CLIENTE NUMERO %1").arg(i));
    }
    ds.Apri();

    QString messaggio;
    {
        // The limit lasts only for this block, so the checks below run without it. If nothing is
        // thrown, messaggio stays empty and the comparison after the block fails.
        const test::DiscoPieno disco(4096);
        try {
            ScriviTestoDataSet(ds, {0, 1}, file, TOpzioniTesto{});
        } catch (const core::ErroreUtente& e) {
            messaggio = e.messaggio();
        }
    }
    EXPECT_EQ(messaggio,
              QStringLiteral("Impossibile scrivere il file \"%1\"\nIl disco è pieno o non "
                             "è più raggiungibile: il file non è stato scritto.")
                  .arg(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("esportazione di prima\r\n"));
    // The folder must hold the old file alone: a partial or temporary file left by the failed
    // export would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"clienti.txt"});
}

TEST_F(Esportazione, IlMemoRtfInChiaroEIlFineRiga)
{
    // CR LF counts as one line end, and a lone LF or CR as one each, so three breaks give three
    // bars.
    EXPECT_EQ(SostituisciFineRiga("a\r\nb\nc\rd", "|"), "a|b|c|d");
    // The font table leaves no text, the escape e0 is read as an accented letter, and the last
    // \par adds no line break at the end.
    EXPECT_EQ(EsportaRTFInChiaro("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 L\\'e0 c\\par "
                                 "seconda\\par}"),
              QString::fromUtf8("Là c\r\nseconda"));
    // Text that is not RTF passes through too, with the acute accent (character 180) turned into
    // an apostrophe.
    EXPECT_EQ(EsportaRTFInChiaro(QString("l") + QChar(180) + "uno"), "l'uno");
}

TEST_F(Esportazione, LaCopiaInUnaTabellaDellArchivio)
{
    // The join pairs each row with itself, giving 2 rows. The third column's title has a blank, so
    // it is named by position, CAMPO3; the second CODICE becomes CODICE_2.
    const QStringList sql{"SELECT P.CODICE, P.NOME, P.CODICE * 2 AS \"Doppio codice\", Q.CODICE",
                          "FROM PROVA P", "JOIN PROVA Q ON Q.CODICE = P.CODICE"};
    // A name that is not an identifier and a repeated name get names of their own.
    ASSERT_TRUE(CreaCopiaTabellaExportFDB(*archivio, sql, {}, "export", 1))
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM EXPORT"), "2");
    // For code 2 the doubled value is 4, which shows that the renamed column still receives the
    // right data.
    EXPECT_EQ(test::scalar(*archivio, "SELECT CAMPO3 FROM EXPORT WHERE CODICE = 2"), "4");
    EXPECT_EQ(test::scalar(*archivio, "SELECT CODICE_2 FROM EXPORT WHERE CODICE = 1"), "1");
    EXPECT_EQ(prompts->texts(Kind::Information).last(),
              "Export su tabella in formato interbase terminato");

    // An existing name is refused; one beginning with TMP is overwritten when the user agrees.
    prompts->clear();
    // The first copy was asked for as "export" and made as EXPORT, so this name is already taken.
    EXPECT_FALSE(CreaCopiaTabellaExportFDB(*archivio, sql, {}, "EXPORT", 1));
    EXPECT_TRUE(prompts->texts(Kind::Warning).value(0).startsWith("La tabella esiste già"));
    archivio->executeImmediate("CREATE TABLE TMPX (A INTEGER)");
    prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(CreaCopiaTabellaExportFDB(*archivio, {"SELECT NOME FROM PROVA"}, {}, "tmpx", 1));
    // NOME did not exist in the old TMPX, so this count works only if the table was made again,
    // not merely refilled.
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(NOME) FROM TMPX"), "2");

    // The system's own work tables and names that are not identifiers are never made.
    // Another user's chain step is not overwritten after a "Sì" either.
    archivio->executeImmediate("CREATE TABLE TMP_ST_USER1_1_T (A INTEGER)");
    // The value 7 marks the contents: reading it back after the loop proves that the table was
    // neither remade nor emptied.
    archivio->executeImmediate("INSERT INTO TMP_ST_USER1_1_T VALUES (7)");
    archivio->executeImmediate("CREATE TABLE TMP_RSUCC0002_0000 (A INTEGER)");
    archivio->executeImmediate("INSERT INTO TMP_RSUCC0002_0000 VALUES (7)");
    // Some of these names belong to no existing table, so they are refused for the name itself, in
    // small letters as well.
    for (const char* nome : {"TMP_ST_USER1_1_T", "TMP_RSUCC0002_0000", "tmp_rsucc0003_0001",
                             "RSUCC0300", "STOINT", "X; DROP TABLE PROVA", "1ABC"}) {
        prompts->clear();
        // A Yes is kept ready so that a question about overwriting, if one were asked, would be
        // accepted; the refusal therefore cannot come from a missing answer.
        prompts->pushAnswer(ui::Answer::Yes);
        EXPECT_FALSE(CreaCopiaTabellaExportFDB(*archivio, sql, {}, nome, 1)) << nome;
        EXPECT_EQ(prompts->texts(Kind::Warning).size(), 1) << nome;
    }
    EXPECT_EQ(test::scalar(*archivio, "SELECT A FROM TMP_ST_USER1_1_T"), "7");
    EXPECT_EQ(test::scalar(*archivio, "SELECT A FROM TMP_RSUCC0002_0000"), "7");
    // One of the names carried a DROP TABLE for PROVA; both its rows must still be there.
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM PROVA"), "2");
}

// A fill the archive refuses (a division by zero met on a row): its statement holds the
// conditions typed, a patient's name among them, and is left whole in the user's own
// Errore.sql, readable by the user alone, never in the folder the process runs in; the user
// reads one plain message and is asked nothing. The table made stays, empty.
TEST_F(Esportazione, UnaCopiaRifiutataLasciaLIstruzioneSoloNelFileDellUtente)
{
    // With a mask of 0 the process removes no permissions from new files, so the restricted ones
    // checked below must come from the code that writes Errore.sql.
    const test::MascheraFile aperta(0);
    QTemporaryDir corrente;
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(corrente.path()));
    // For code 1 the divisor is 1 - 1 = 0, so the fill fails. The name passed as parameter matches
    // neither row, so the condition filters nobody out before the division.
    const bool fatta = CreaCopiaTabellaExportFDB(
        *archivio, {"SELECT NOME, 10 / (CODICE - 1) AS QUOTA FROM PROVA", "WHERE NOME <> :NOME"},
        {{"NOME", "Verdi Giuseppe"}}, "tmprifiuto", 7);
    // The current folder belongs to the whole process, so it is put back before any check can end
    // the test early.
    QDir::setCurrent(prima);
    EXPECT_FALSE(fatta);
    EXPECT_EQ(QDir(corrente.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString percorso = core::PercorsoErroreSql(7);
    const auto utente = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Qt reports the current user's rights besides the owner's. Those bits are masked out, leaving
    // exactly read and write for the owner and nothing for group or others.
    EXPECT_EQ(QFileInfo(percorso).permissions() & ~utente,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << percorso.toStdString();
    // The file holds the INSERT with its parameter still in place, and the value on a comment line
    // after it, so the statement can be read together with what was typed.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "INSERT INTO TMPRIFIUTO (NOME,QUOTA)\n"
              "SELECT NOME, 10 / (CODICE - 1) AS QUOTA FROM PROVA\nWHERE NOME <> :NOME\n"
              "-- :NOME = Verdi Giuseppe\n");

    // Counts prompts of every kind, so a question or a second message would fail here as well.
    ASSERT_EQ(prompts->shown.size(), 1) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(prompts->shown[0].kind, Kind::Error);
    EXPECT_TRUE(prompts->shown[0].text.startsWith(
        "E' avvenuto un errore durante l'esportazione: la tabella TMPRIFIUTO è stata creata ma "
        "non riempita.\n"))
        << prompts->shown[0].text.toStdString();
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM TMPRIFIUTO"), "0");
}

TEST_F(Esportazione, LaCopiaInTabelleLocali)
{
    core::TDataSetQuery q(*archivio);
    q.SQL << "SELECT CODICE, NOME, IMPORTO, DATA, CODICE + 1 AS \"più uno\" FROM PROVA ORDER BY "
             "CODICE";
    q.Apri();
    // The same open query serves both exports, so the second has to start again from the first row
    // to find its 2 records.
    for (const char* nome : {"ESPORT.DB", "ESPORT.DBF"}) {
        SCOPED_TRACE(nome);
        EsportaTabellaLocale(q, base.path("locali"), nome);
        localtables::Table t(base.path("locali"), nome);
        t.open();
        ASSERT_EQ(t.recordCount(), 2);
        // The fifth column's title is not an identifier, so it is named by its position counted
        // from 1, while fieldIndex counts from 0.
        EXPECT_EQ(t.fieldIndex("CAMPO5"), 4);
        EXPECT_EQ(t.record(0).at(1).toString(), "Rossi; \"Mario\"");
        EXPECT_DOUBLE_EQ(t.record(0).at(2).toDouble(), 1234.5);
        EXPECT_EQ(t.record(0).at(3).toDate(), QDate(2026, 3, 1));
        // The missing amount must stay null in the local table and not turn into 0.
        EXPECT_TRUE(t.record(1).at(2).isNull());
        t.close();
    }
}

TEST(CsvTipizzato, IValoriNelleFormeCheIlFoglioLegge)
{
    struct Caso
    {
        QVariant valore;
        db::FieldType tipo;
        QString atteso;
    };
    // A null gives an empty value whatever its type. Numbers take a decimal comma and no exponent,
    // even at 1e20, dates keep the year-month-day order, and text holding a separator or quotes is
    // quoted with its quotes doubled.
    const std::vector<Caso> casi{
        {QVariant(), db::FieldType::String, ""},
        {QVariant(), db::FieldType::Integer, ""},
        {42, db::FieldType::Integer, "42"},
        {1234.5, db::FieldType::Numeric, "1234,5"},
        {0.1, db::FieldType::Double, "0,1"},
        {1e20, db::FieldType::Double, "100000000000000000000"},
        {QDate(2026, 3, 1), db::FieldType::Date, "2026-03-01"},
        {QTime(9, 5, 7), db::FieldType::Time, "09:05:07"},
        {QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), db::FieldType::Timestamp,
         "2026-03-01 09:05:07"},
        {QString("Rossi; \"M\""), db::FieldType::String, "\"Rossi; \"\"M\"\"\""},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(core::ValoreCsvTipizzato(c.valore, c.tipo), c.atteso) << c.atteso.toStdString();
}

TEST_F(Esportazione, UnFoglioXlsTieneLeIntestazioniNelleSueRighe)
{
    archivio->executeImmediate("CREATE TABLE MOLTE (N INTEGER, T VARCHAR(10))");
    // The rows are made by one block inside the database, which avoids 70,000 separate statements.
    // The ";" in each text forces quotes in the CSV file.
    archivio->executeImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 70000) DO BEGIN "
        "INSERT INTO MOLTE VALUES (:I, 'r;' || :I); I = I + 1; END END");
    const TRispostaDaEsportare r = Risposta({"SELECT N, T FROM MOLTE ORDER BY N"});

    // No at the question: nothing written, nothing more said.
    EXPECT_FALSE(EsportaCsvXls(r, 0, base.path("molte.xls"), false, "/nessuno/localc"));
    // No answer is queued, so the question counts as No, and it must be the only message.
    EXPECT_EQ(prompts->texts(), QStringList{"Ci sono 70.000 record da esportare. Il formato XLS "
                                            "può gestire fino a 65.536 righe: continuare lo "
                                            "stesso?"});
    EXPECT_TRUE(QDir(base.path()).entryList({"*.csv", "*.xls"}).isEmpty());

    // The sheet's rows: the names and 65535 records; with the range line, 65534 records.
    for (bool unione : {false, true}) {
        // Each pass opens its own transaction and query, so the second reads again from the first
        // record.
        db::Transaction tr(*archivio, db::TransactionOptions::readOnly());
        db::Query q(*archivio, tr);
        q.setSql(r.SQL);
        q.open();
        core::TCsvTipizzato o;
        o.File = base.path("molte.csv");
        const qint64 intestazioni = unione ? 2 : 1;
        // The lines before the records take up sheet rows: 65536 - 1 leaves 65535 records, and
        // 65536 - 2 leaves 65534 when the range line is present.
        o.Limite = core::kRigheXls - intestazioni;
        if (unione)
            o.LineaIntervallo = "A2:B65536";
        // The count returned is that of the records alone, stopped by the limit although the query
        // has 70000.
        EXPECT_EQ(core::ScriviCsvTipizzato(q, o), core::kRigheXls - intestazioni);
        const QStringList righe = Righe(o.File, true);
        ASSERT_EQ(righe.size(), core::kRigheXls);
        // The names are the last line before the records: index 0 in the plain file, 1 when the
        // range line comes first.
        EXPECT_EQ(righe.at(intestazioni - 1), "N;T");
        EXPECT_EQ(righe.at(intestazioni), "0;\"r;0\"");
    }
}

} // namespace
