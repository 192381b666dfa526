// The archives carry every table, column and generator the document windows, the stock
// phrases, the stamp templates, the medical reports and the archive of printed documents read
// and write, under the names those windows use; codes copied between columns fit; money keeps
// its cents; report, phrase and template codes order and grow as numbers. The demo company
// gives each of those windows rows to show.

#include "support/archivi.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Checks the schema and the demo rows of the archives used for documents, phrases, templates and
// reports. Helpers build lists of "TABLE.COLUMN" names, many generated from numbered patterns, and
// campi reads the real columns into a map under the same keys. The first two tests compare the
// lists with that map: first for presence, then for type, width and digits along each copy of a
// value. The other two go through SQL: one inserts rows to see how codes sort and which duplicates
// are refused, the other queries an archive created with demo data. Parallel arrays pair each
// document header table with its line table.
struct Campo
{
    // Kept as the raw code. Fixed-point columns are stored as scaled integers, so the code alone
    // does not tell money from a whole number; scale and precision complete it.
    int tipo = 0; // RDB$FIELD_TYPE
    // Characters, not bytes; 0 for columns without a character length.
    int caratteri = 0;
    // Decimal places, already turned positive: 2 for cents.
    int scala = 0;
    // Total digits on both sides of the point, 0 where the archive records none. Whole digits are
    // this minus scala: 15 and 2 leave 13.
    int precisione = 0;
};

// Firebird's codes as RDB$FIELD_TYPE returns them, so they can be compared with Campo::tipo
// directly.
const int kVarchar = 37;
// The 32-bit INTEGER, the type expected of a column that holds a document's ID.
const int kInteger = 8;

// Joins each user column to the field definition that holds its type and collects the lot by
// "TABLE.COLUMN". The map is a copy taken at this moment, so callers need no open query or
// transaction to use it.
std::map<QString, Campo> campi(db::Database& d)
{
    std::map<QString, Campo> out;
    // Must exist before the query and outlive it; the declaration order gives that even when an
    // exception leaves the function.
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    // TRIM removes the blanks that pad system names, which would otherwise end up inside the key.
    // COALESCE keeps columns whose system flag is null and replaces an absent length, scale or
    // precision with 0, so text and numbers can go through the same comparisons.
    q.setSql(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
        "COALESCE(F.RDB$FIELD_PRECISION, 0) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    // Fields are read by position, so the order of the SELECT list and the indexes below must
    // change together.
    for (q.open(); !q.eof(); q.next()) {
        Campo c;
        c.tipo = q.field(1).asInt();
        c.caratteri = q.field(2).asInt();
        // The stored scale is zero or negative, -2 for two decimals; the sign is turned so that a
        // larger number means more decimals.
        c.scala = -q.field(3).asInt();
        c.precisione = q.field(4).asInt();
        out[q.field(0).asString()] = c;
    }
    // Closes the cursor while its transaction is still open; the commit that follows only ends the
    // reading.
    q.close();
    t.commit();
    return out;
}

// Puts one table name before each column name: colonne("FRASI", {"CODICE", "TITOLO"}) gives
// "FRASI.CODICE" and "FRASI.TITOLO", the spelling campi uses for its keys. It checks nothing
// itself; a wrong name shows up as a missing column in the test that uses the list.
QStringList colonne(const char* tabella, std::initializer_list<const char*> nomi)
{
    QStringList out;
    for (const char* n : nomi)
        out << QString::fromLatin1(tabella) + QLatin1Char('.') + QString::fromLatin1(n);
    return out;
}

// Header tables, one per document series. The position matters: entry s here goes with entry s of
// kRighe, so a series is added to or removed from both arrays at the same place.
const char* const kTestate[] = {"FATTURE", "PREFATT", "FATTUR2", "FATTUR3", "FTPROF"};
// Line tables in the order of kTestate: PREFATT at index 1 has its lines in PRERIGH at index 1.
// Lines point to their header through IDFATTURA.
const char* const kRighe[] = {"RIGHE", "PRERIGH", "RIGHE2", "RIGHE3", "RFTPROF"};

// The recommended services, in their own archive or in the main one.
QStringList colonneConsigliate()
{
    // Kept as a separate list because it is checked twice, once within the main archive's columns
    // and once against the archive that holds this table alone.
    return colonne("PRESTAZCONSIGLIATE",
                   {"ID", "CODICEPAZIENTE", "DITTADESTINAZIONE", "CODICEPRESTAZCONSIGLIATA",
                    "CODICEMEDICOCONSIGLIATO", "NOMEMEDICOCONSIGLIATO", "NOMEMEDICOINSERIMENTO",
                    "DATARIFESECUZIONE", "NUMERORIFESECUZIONE", "TIPORIFESECUZIONE",
                    "CODICEPRESTAZESECUZIONE", "CODICEMEDICOESECUZIONE", "QUANTITA",
                    "VALOREUNITARIO", "VALORETOTALE", "PERCENTUALE"});
}

// Gathers the names expected in the main archive. Tables that share a layout are filled in by
// loops, so a column added to the common part is at once required of each table in the series.
QStringList colonnePrincipale()
{
    QStringList out;
    out << colonne("REFERTI", {"CODICE", "DATA", "IDFATTURA", "CODICEPAZIENTE",
                               "CODICEPROFESSIONISTA", "PRESTAZIONE", "TESTO"});
    out << colonne("FRASI", {"CODICE", "TITOLO", "MEMOFRASI"});
    out << colonne("TIMBMUL", {"CODICE", "TITOLO"});
    // Three professionals to a template, each with a MEDICO and a TIMBRO column: k = 2 gives
    // TIMBMUL.MEDICO2 and TIMBMUL.TIMBRO2.
    for (int k = 1; k <= 3; ++k)
        out << QStringLiteral("TIMBMUL.MEDICO%1").arg(k)
            << QStringLiteral("TIMBMUL.TIMBRO%1").arg(k);
    // Seven services to a template. The same bound of 7 returns in the tests below, wherever these
    // numbered columns are used.
    for (int n = 1; n <= 7; ++n) {
        // The pattern's %1 is the service number, while the digit after M is the professional and
        // is written out: with n = 2, "PERCP%1M3" becomes PERCP2M3, the third professional's share
        // of the second service. Seven patterns for seven services make 49 names.
        for (const char* c : {"PRESTAZIONE%1", "QTP%1", "PERCP%1M1", "PERCP%1M2", "PERCP%1M3",
                              "PREZZOP%1", "PERCIVAP%1"})
            out << QStringLiteral("TIMBMUL.") + QString::fromLatin1(c).arg(n);
    }
    out << colonne("DOCESTERNI", {"ID", "PERCORSOBASE", "PERCORSOPARZIALE", "NOMEFILE",
                                  "DATAORAINSERIMENTO", "OPERATOREINSERIMENTO", "TIPO",
                                  "DATAORAULTIMOAGGIORNAMENTO", "OPERATOREAGGIORNAMENTO"});
    out << colonne("DOCESTERNICOLL",
                   {"ID", "IDDOCESTERNO", "NRIGA", "TIPOCOLLEGAMENTO", "RIFCOLLEGAMENTO"});
    for (const char* t : {"CLASSFT1", "CLASSFT2", "CLASSFT3"})
        out << colonne(t, {"ID", "CODICE", "DESCRIZIONE"});
    out << colonne("RIFINCASSI", {"CODICE", "DESCRIZIONE"});
    out << colonne("PRCOLL", {"CODICEPROFESSIONISTA", "CODICEPRESTPRINCIPALE",
                              "CODICEPRESTCOLLEGATA", "PERCENTUALE", "TESTOALTERNATIVO"});
    out << colonne("PERCORSIBASE", {"ID", "PERCORSO"});
    out << colonne("PERCORSIUTENTI", {"IDUTENTE", "IDPERCORSO", "PERCORSO"});
    out << colonneConsigliate();
    // The five header tables must offer the same columns, so that code written for one series
    // works on the others by changing just the table name.
    for (const char* t : kTestate)
        out << colonne(t, {"ID",
                           "DATAFATTURA",
                           "NFATTURA",
                           "CODICECLIENTE",
                           "CODICEPROFESSIONISTA",
                           "CODICEPRESTAZIONE",
                           "TIPOFATT",
                           "TIPOIVA",
                           "PERCIVA",
                           "TOTALEIMPORTI",
                           "IMPORTOIVA",
                           "IMPONIBILE1",
                           "IMPONIBILE2",
                           "IMPONIBILE3",
                           "ALIQUOTA1",
                           "ALIQUOTA2",
                           "ALIQUOTA3",
                           "IMPOSTA1",
                           "IMPOSTA2",
                           "IMPOSTA3",
                           "TOTALEFATTURA",
                           "FLAG1",
                           "FLAG2",
                           "FLAG3",
                           "PUNTEGGIO",
                           "OP1",
                           "OP2",
                           "PAGAMENTO",
                           "RIFINCASSO",
                           "BOLLOVIRTUALE",
                           "INIBIZIONEBOLLO",
                           "SPESEAMMINISTRATIVE",
                           "ESCLUSIONESPESEAMMINISTRATIVE",
                           "GENERATAPRESTAZIONE",
                           "GENERATOTIMBROPROF",
                           "CONSENSO730",
                           "STAMPATO",
                           "CLASSFT1",
                           "CLASSFT2",
                           "CLASSFT3",
                           "PROGRESSIVOFTELETTRONICA"});
    // The line tables share a smaller common set; IDFATTURA and NRIGA tie a line to its document
    // and give its place in it.
    for (const char* t : kRighe)
        out << colonne(t, {"IDFATTURA", "NRIGA", "QUANTITA", "DESCRIZIONE", "PREZZOUNITARIO",
                           "IMPORTO", "CODICEPRESTAZIONE", "PERCENTUALE", "ALIQUOTAIVA"});
    // From here on, columns that only certain series need, on top of the common set: a missing
    // IDPREFT is an error in FATTURE but not in FATTUR2.
    out << colonne("FATTURE", {"PIANOTERAPIE", "IDPREFT"}) << colonne("FTPROF", {"NFTPROF"});
    out << colonne("PREFATT", {"TOTALEPREZZOBASE", "STATODOCUMENTO", "DURATAPIANO",
                               "PERIODCONTROLLI", "NOTE"});
    // The extra quote-line columns; several of them are sources or destinations of the copies
    // checked further down.
    out << colonne("PRERIGH", {"DENTE", "CODICEOPERATORE", "PREZZOBASE", "LIVELLOTARIFFA",
                               "CODICEGRUPPO", "URGENTE"});
    return out;
}

// Asks the system table for the exact name. The count comes back as text and can only be "1" or
// "0", since generator names do not repeat.
bool generatore(db::Database& d, const char* nome)
{
    return test::scalar(d, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                          "WHERE RDB$GENERATOR_NAME = '%1'")
                               .arg(QLatin1String(nome))) == "1";
}

// Executes and commits one statement on its own. An error is passed on to the caller and skips the
// commit, which is what lets the tests expect a refusal and then carry on with the same archive.
void esegui(db::Database& d, const QString& sql)
{
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    q.setSql(sql);
    q.execute();
    // Makes the row visible to later calls, each of which opens a new transaction; the duplicate
    // checks depend on it.
    t.commit();
}

} // namespace

TEST(SchemaDocumenti, EveryColumnAndGeneratorTheDocumentWindowsUseIsThere)
{
    // Holds the paths of the three archives made in this test, and is declared before them so that
    // it is destroyed after them.
    test::BaseFolder base;
    auto principale = test::createMainArchive(base.path("archivio.fdb"));
    // This archive comes from a script with the recommended services alone, so it is measured
    // against colonneConsigliate and not against the full list.
    auto consigliate =
        test::createArchive(base.path("consigliate.fdb"), {"principale_prestazconsigliate.sql"});
    const auto p = campi(*principale);
    const auto c = campi(*consigliate);
    // Missing columns are reported and the loop goes on, so one run shows the complete gap between
    // the list and the schema.
    for (const QString& col : colonnePrincipale())
        EXPECT_TRUE(p.count(col)) << "archivio: " << col.toStdString();
    // The same names already checked in the main archive, now in the separate one: a column added
    // to only one of the two scripts fails here or above.
    for (const QString& col : colonneConsigliate())
        EXPECT_TRUE(c.count(col)) << "prestazioni consigliate: " << col.toStdString();

    // The names these tables had before the windows named them: none may come back.
    for (const char* vecchio :
         {"REFERTI.CODICECLIENTE", "REFERTI.DESCRIZIONE", "FRASI.DESCRIZIONE", "FRASI.TESTO",
          "TIMBMUL.DESCRIZIONE", "PRESTAZCONSIGLIATE.CODICECLIENTE"})
        EXPECT_FALSE(p.count(vecchio)) << vecchio;

    // Names of generators, which campi does not return; each one is asked for separately.
    for (const char* g :
         {"CODICETIMBMULCOUNTER", "IDDOCESTERNICOUNTER", "IDDOCESTERNICOLLCOUNTER",
          "IDPRESTAZCONSIGLIATECOUNTER", "WUMOCOUNTER", "PROGRESSIVOFTELETTRONICACOUNTER",
          "IDFATTURECOUNTER", "IDPREFATTCOUNTER", "IDFATTUR2COUNTER", "IDFATTUR3COUNTER",
          "IDFTPROFCOUNTER", "ID_G_ESEGUITO_COUNTER"})
        EXPECT_TRUE(generatore(*principale, g)) << g;
    // The separate archive needs its own counter, because a generator belongs to a single database
    // and the one in the main archive cannot serve it.
    EXPECT_TRUE(generatore(*consigliate, "IDPRESTAZCONSIGLIATECOUNTER"));

    // What the print reads of the accounting archive: the client's payment code, the
    // electronic invoice's settings and its progressive number.
    auto contabile = test::createArchive(base.path("contabilita.fdb"), {"contabilita.sql"});
    const auto k = campi(*contabile);
    // The two short lists are joined and checked in one pass; a failure still tells them apart,
    // since the key carries the table name.
    for (const QString& col : colonne("CLIENTI", {"CODICE", "CODICEPAGAMENTO"}) +
                                  colonne("TABX", {"NOME", "TESTO", "UTENTE"}))
        EXPECT_TRUE(k.count(col)) << "contabilità: " << col.toStdString();
    // The generator of this name was required in the main archive too, so each of the two has to
    // carry one.
    EXPECT_TRUE(generatore(*contabile, "PROGRESSIVOFTELETTRONICACOUNTER"));
}

// A code copied from a register, a quote line turned into a service to perform, a
// classification or a path kept in the archive of printed documents: the receiving column
// has the same type and at least the width of what it receives. Money keeps its cents.
TEST(SchemaDocumenti, CopiedValuesFitAndMoneyKeepsItsCents)
{
    // A new archive, without demo rows: this test looks only at definitions.
    test::BaseFolder base;
    auto principale = test::createMainArchive(base.path("archivio.fdb"));
    const auto p = campi(*principale);

    // A vector of owned strings rather than a fixed array of literals, because the loops below add
    // pairs whose names are built at run time. In each pair the first is the column a value comes
    // from, the second the one that receives it.
    std::vector<std::pair<QString, QString>> copie = {
        {"CLIENTI.CODICE", "REFERTI.CODICEPAZIENTE"},
        {"PROFESS.CODICE", "REFERTI.CODICEPROFESSIONISTA"},
        {"FATTURE.ID", "REFERTI.IDFATTURA"},
        {"CLIENTI.CODICE", "PRESTAZCONSIGLIATE.CODICEPAZIENTE"},
        {"PRESTAZ.CODICEPRESTAZIONE", "PRESTAZCONSIGLIATE.CODICEPRESTAZESECUZIONE"},
        {"PROFAPP.CODICE", "PRESTAZCONSIGLIATE.CODICEMEDICOESECUZIONE"},
        {"FATTURE.NFATTURA", "PRESTAZCONSIGLIATE.NUMERORIFESECUZIONE"},
        {"RIGHE.PREZZOUNITARIO", "PRESTAZCONSIGLIATE.VALOREUNITARIO"},
        {"PRESTAZ.PERCENTUALE", "PRESTAZCONSIGLIATE.PERCENTUALE"},
        // Accepting a quote merges its lines into the patient's services to perform.
        {"PRERIGH.CODICEPRESTAZIONE", "G_ESEGUITO.CODICEPRESTAZIONE"},
        {"PRERIGH.DENTE", "G_ESEGUITO.DENTE"},
        {"PRERIGH.DESCRIZIONE", "G_ESEGUITO.NOMEPRESTAZIONE"},
        {"PRERIGH.LIVELLOTARIFFA", "G_ESEGUITO.LIVELLOTARIFFA"},
        {"PRERIGH.PREZZOUNITARIO", "G_ESEGUITO.PREZZOPRESTAZIONE"},
        // The chart writes the service's group into the quote line.
        {"PRESTAZ.GRUPPOPRESTAZIONE", "PRERIGH.CODICEGRUPPO"},
        {"PRESTAZ.CODICEPRESTAZIONE", "PRERIGH.CODICEPRESTAZIONE"},
        {"PERCORSIBASE.ID", "DOCESTERNI.PERCORSOBASE"},
        {"FATTURE.NFATTURA", "DOCESTERNI.NOMEFILE"},
    };
    // Each of the three professional slots must hold a full PROFESS code.
    for (int k = 1; k <= 3; ++k)
        copie.emplace_back("PROFESS.CODICE", QStringLiteral("TIMBMUL.MEDICO%1").arg(k));
    // For each service slot the code flows into the template, while quantity, price and VAT rate
    // flow out of it into an invoice line. The template column is thus the destination in the
    // first pair and the source in the other three.
    for (int n = 1; n <= 7; ++n) {
        copie.emplace_back("PRESTSTD.CODICEPRESTAZIONE",
                           QStringLiteral("TIMBMUL.PRESTAZIONE%1").arg(n));
        copie.emplace_back(QStringLiteral("TIMBMUL.QTP%1").arg(n), "RIGHE.QUANTITA");
        copie.emplace_back(QStringLiteral("TIMBMUL.PREZZOP%1").arg(n), "RIGHE.PREZZOUNITARIO");
        copie.emplace_back(QStringLiteral("TIMBMUL.PERCIVAP%1").arg(n), "RIGHE.ALIQUOTAIVA");
    }
    // Classification n of a document takes its code from the register with the same number:
    // CLASSFT2.CODICE goes to FATTURE.CLASSFT2, and likewise for the other four series.
    for (const char* t : kTestate) {
        const QString testata = QString::fromLatin1(t);
        copie.emplace_back("RIFINCASSI.CODICE", testata + ".RIFINCASSO");
        for (int n = 1; n <= 3; ++n)
            copie.emplace_back(QStringLiteral("CLASSFT%1.CODICE").arg(n),
                               testata + QStringLiteral(".CLASSFT%1").arg(n));
    }
    // Five rules for each pair. Those that do not concern a type compare 0 with 0 and pass, so
    // text and numbers need no separate branches.
    for (const auto& [sorgente, destinazione] : copie) {
        // Names the pair in any failure below, where the expectations themselves show only
        // numbers.
        SCOPED_TRACE((sorgente + " -> " + destinazione).toStdString());
        // Has to stop the test: at() on the next lines throws for a key that is not there.
        ASSERT_TRUE(p.count(sorgente) && p.count(destinazione));
        const Campo& s = p.at(sorgente);
        const Campo& d = p.at(destinazione);
        // The codes must be equal, which also rules out a number copied into a column stored in a
        // smaller integer.
        EXPECT_EQ(d.tipo, s.tipo);
        EXPECT_GE(d.caratteri, s.caratteri);
        // Fewer decimals in the destination would round the value: 12.345 does not survive a
        // column with two.
        EXPECT_GE(d.scala, s.scala);
        // Compares the digits before the point, which total precision alone would not show. From
        // NUMERIC(15,2) to NUMERIC(15,4) the precision is equal and the scale larger, yet only 11
        // whole digits remain for a value that may have 13, so the pair fails.
        EXPECT_GE(d.precisione - d.scala, s.precisione - s.scala);
    }
    // A file's folder: a base path, a backslash, a partial folder and "\yyyy\mm\dd\".
    EXPECT_GE(p.at("DOCESTERNI.PERCORSOPARZIALE").caratteri,
              p.at("PERCORSIBASE.PERCORSO").caratteri + 1 + p.at("TABX.TESTO").caratteri + 12);
    // The four extra characters are the ".pdf" that follows the document number in an archived
    // file's name. The pair in the list above asks only for the number to fit, so this is the
    // stricter of the two.
    EXPECT_GE(p.at("DOCESTERNI.NOMEFILE").caratteri, p.at("FATTURE.NFATTURA").caratteri + 4);

    // Columns that must be exactly NUMERIC(15,2). The copy rules only compare columns with each
    // other and would accept two that are equally short of digits, so amounts get this absolute
    // check as well.
    QStringList soldi = {"PREFATT.TOTALEPREZZOBASE", "PRERIGH.PREZZOBASE",
                         "PRESTAZCONSIGLIATE.VALOREUNITARIO", "PRESTAZCONSIGLIATE.VALORETOTALE"};
    for (int n = 1; n <= 7; ++n)
        soldi << QStringLiteral("TIMBMUL.PREZZOP%1").arg(n);
    // Taken from each header table, since the series are separate tables and one could drift from
    // the rest.
    for (const char* t : kTestate)
        soldi << colonne(t, {"FLAG1", "TOTALEIMPORTI", "TOTALEFATTURA", "IMPORTOIVA",
                             "SPESEAMMINISTRATIVE", "IMPONIBILE1", "IMPOSTA3"});
    for (const char* t : kRighe)
        soldi << colonne(t, {"PREZZOUNITARIO", "IMPORTO"});
    // A missing column stops the test by name before at() is reached.
    for (const QString& s : soldi) {
        ASSERT_TRUE(p.count(s)) << s.toStdString();
        // Precision and scale are tested apart so that a failure says which one is off; together
        // they leave 13 digits before the point.
        EXPECT_EQ(p.at(s).precisione, 15) << s.toStdString();
        EXPECT_EQ(p.at(s).scala, 2) << s.toStdString();
    }
    // The document a report names is a document's ID; the texts of a report have no limit.
    EXPECT_EQ(p.at("REFERTI.IDFATTURA").tipo, kInteger);
    // 261 is Firebird's code for a BLOB, which has no declared width; a VARCHAR here would put a
    // ceiling on the length of the text.
    EXPECT_EQ(p.at("REFERTI.PRESTAZIONE").tipo, 261);
    EXPECT_EQ(p.at("REFERTI.TESTO").tipo, 261);
    EXPECT_EQ(p.at("FRASI.MEMOFRASI").tipo, 261);
    // The title, unlike the phrase's body, is an ordinary text column with a width, which the next
    // line can therefore measure.
    EXPECT_EQ(p.at("FRASI.TITOLO").tipo, kVarchar);
    // A minimum, not an exact width: the title may be widened freely.
    EXPECT_GE(p.at("FRASI.TITOLO").caratteri, 10);
}

// The windows write a new code between apostrophes as the highest plus one: past code 9 the
// highest is 10, not "9", and a second row with a code already taken is refused, so two
// operators numbering at once never share one.
TEST(SchemaDocumenti, ReportPhraseAndTemplateCodesOrderAsNumbersAndNeverRepeat)
{
    test::BaseFolder base;
    auto arch = test::createMainArchive(base.path("archivio.fdb"));
    // The same sequence runs on three tables because they share one rule for CODICE. Only that
    // column is filled, so the others must go on accepting rows without a value.
    for (const char* tabella : {"REFERTI", "FRASI", "TIMBMUL"}) {
        SCOPED_TRACE(tabella);
        const QString t = QString::fromLatin1(tabella);
        // Inserted in an order that is neither numeric nor alphabetical, so a correct result below
        // cannot come from the order of insertion. The values are quoted, as the windows write
        // them, and the archive converts them to the column's own type.
        for (const char* codice : {"9", "10", "2"})
            esegui(*arch, QStringLiteral("INSERT INTO %1 (CODICE) VALUES ('%2')")
                              .arg(t, QLatin1String(codice)));
        // As text the highest of the three would be "9", because '9' sorts after '1'; only a
        // numeric column answers 10.
        EXPECT_EQ(test::scalar(*arch, QStringLiteral("SELECT MAX(CODICE) FROM %1").arg(t)), "10");
        // SKIP 1 takes the second row. In numeric order, 2, 9, 10, that is 9; in text order, "10",
        // "2", "9", it would be 2.
        EXPECT_EQ(test::scalar(*arch, QStringLiteral("SELECT FIRST 1 SKIP 1 CODICE FROM %1 "
                                                     "ORDER BY CODICE")
                                          .arg(t)),
                  "9");
        // Code 10 is already there, committed by its own call, so the table must refuse it.
        EXPECT_THROW(esegui(*arch, QStringLiteral("INSERT INTO %1 (CODICE) VALUES ('10')").arg(t)),
                     db::Error);
    }
    // One file's links are numbered once each.
    esegui(*arch, "INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA) VALUES (1, 7, 1)");
    // Line number 1 again, but for file 8: accepted, because the numbering starts afresh with each
    // file.
    EXPECT_NO_THROW(
        esegui(*arch, "INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA) VALUES (2, 8, 1)"));
    EXPECT_THROW(
        esegui(*arch, "INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA) VALUES (3, 7, 1)"),
        db::Error);
}

// The demo company gives every document window, the phrases, the templates, the reports, the
// printed documents' archive and the recommended services real rows, and they hold together:
// each series has a document with its body, totals that are the sum of the lines, a split
// document whose internal documents share its date and carry its number, a basic-mode quote
// with urgent lines, templates whose services are wholly shared, reports of real documents.
TEST(SchemaDocumenti, TheDemoDataFillTheDocumentWindowsAndHoldTogether)
{
    test::BaseFolder base;
    // The second argument is what sets this archive apart from those of the other tests: it asks
    // for the demo rows that the queries below count.
    auto arch = test::createMainArchive(base.path("archivio.fdb"), true);

    // Only requires that each table is not empty. This comes first because checks that count wrong
    // rows also give 0 on an empty table.
    for (const char* t :
         {"REFERTI", "FRASI", "TIMBMUL", "DOCESTERNI", "DOCESTERNICOLL", "CLASSFT1", "CLASSFT2",
          "CLASSFT3", "RIFINCASSI", "PRESTAZCONSIGLIATE", "PERCORSIBASE"})
        EXPECT_NE(test::scalar(*arch, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), "0") << t;
    for (int s = 0; s < 5; ++s) {
        const QString testata = QString::fromLatin1(kTestate[s]);
        const QString righe = QString::fromLatin1(kRighe[s]);
        // The queries are the same for each series, so the header table's name is what identifies
        // a failure.
        SCOPED_TRACE(testata.toStdString());
        // Looks for at least one document having a line with a service code; lines of free text
        // alone would not satisfy it.
        EXPECT_NE(test::scalar(*arch, QStringLiteral("SELECT COUNT(*) FROM %1 T WHERE EXISTS "
                                                     "(SELECT 1 FROM %2 R WHERE R.IDFATTURA=T.ID "
                                                     "AND R.CODICEPRESTAZIONE IS NOT NULL)")
                                          .arg(testata, righe)),
                  "0");
        // Totals as the engine computes them: the lines' amounts, VAT and the stamp.
        EXPECT_EQ(test::scalar(
                      *arch, QStringLiteral(
                                 "SELECT COUNT(*) FROM %1 T WHERE T.TOTALEIMPORTI <> (SELECT "
                                 "COALESCE(SUM(R.IMPORTO), 0) FROM %2 R WHERE R.IDFATTURA=T.ID) "
                                 "OR T.TOTALEFATTURA <> T.TOTALEIMPORTI + COALESCE(T.FLAG1, 0) + "
                                 "COALESCE(T.IMPORTOIVA, 0) + COALESCE(T.IMPOSTA1, 0) + "
                                 "COALESCE(T.IMPOSTA2, 0) + COALESCE(T.IMPOSTA3, 0)")
                                 .arg(testata, righe)),
                  "0");
        // Lines numbered from 1 without gaps.
        EXPECT_EQ(test::scalar(*arch, QStringLiteral("SELECT COUNT(*) FROM %1 T WHERE (SELECT "
                                                     "COUNT(*) FROM %2 R WHERE R.IDFATTURA=T.ID) "
                                                     "<> (SELECT COALESCE(MAX(R.NRIGA), 0) FROM "
                                                     "%2 R WHERE R.IDFATTURA=T.ID)")
                                          .arg(testata, righe)),
                  "0");
    }

    // One question put to the demo data. The query must return a single value, which is compared
    // as text.
    struct Verifica
    {
        // Printed when the check fails; it describes the rows being counted, so for an expected
        // "0" it names what should not exist.
        const char* cosa;
        // Literal text with no parameters; in the C++ source a doubled backslash stands for the
        // single one that SQL sees.
        const char* sql;
        // Text and not a number, so that "00004" keeps its zeros and an empty list can be expected
        // as "".
        const char* atteso;
    };
    // Some queries count rows that must exist, others count offenders and expect "0". The first
    // counts pairs, so one split invoice with two internal ones gives 2; each "_" stands for
    // exactly one character, so 'INT__' accepts INT01 and not INT1. GEN_ID with a step of 0 reads
    // the counter without moving it, and its value must match the number of templates, so that the
    // next one drawn is free. LIST over no rows is null, which COALESCE turns into an empty
    // string. Adding a demo row can change these counts.
    const Verifica verifiche[] = {
        {"fatture ripartite con le loro interne",
         "SELECT COUNT(*) FROM FATTURE M JOIN FATTURE I ON I.DATAFATTURA=M.DATAFATTURA AND "
         "I.NFATTURA LIKE M.NFATTURA || 'INT__' AND I.TIPOFATT='INT UNO' "
         "WHERE M.TIPOFATT='STD MOLTI'",
         "2"},
        {"interne che non fanno il totale della principale",
         "SELECT COUNT(*) FROM FATTURE M WHERE M.TIPOFATT='STD MOLTI' AND M.TOTALEIMPORTI <> "
         "(SELECT SUM(I.TOTALEIMPORTI) FROM FATTURE I WHERE I.DATAFATTURA=M.DATAFATTURA AND "
         "I.NFATTURA LIKE M.NFATTURA || 'INT%')",
         "0"},
        {"interne con più di una riga",
         "SELECT COUNT(*) FROM FATTURE I WHERE I.TIPOFATT='INT UNO' AND (SELECT COUNT(*) FROM "
         "RIGHE R WHERE R.IDFATTURA=I.ID) <> 1",
         "0"},
        {"preventivo base con righe urgenti e non",
         "SELECT COUNT(*) FROM PREFATT P WHERE P.STATODOCUMENTO='PRESENTATO' AND P.DURATAPIANO "
         "IS NOT NULL AND P.PERIODCONTROLLI IS NOT NULL AND EXISTS (SELECT 1 FROM PRERIGH R "
         "WHERE R.IDFATTURA=P.ID AND R.URGENTE=1 AND R.DENTE IS NOT NULL) AND EXISTS (SELECT 1 "
         "FROM PRERIGH R WHERE R.IDFATTURA=P.ID AND R.URGENTE=0)",
         "2"},
        {"preventivo base di ROSSI MARIO, non ripartito",
         "SELECT NFATTURA FROM PREFATT WHERE CODICECLIENTE='0000001' AND TIPOFATT='STD UNO' "
         "AND DURATAPIANO IS NOT NULL AND PERIODCONTROLLI IS NOT NULL",
         "00004"},
        {"righe del preventivo base fuori dal listino del professionista",
         "SELECT COUNT(*) FROM PRERIGH R JOIN PREFATT P ON P.ID=R.IDFATTURA WHERE R.URGENTE IS "
         "NOT NULL AND NOT EXISTS (SELECT 1 FROM PRESTAZ L WHERE "
         "L.CODICEPROFESSIONISTA=P.CODICEPROFESSIONISTA AND "
         "L.CODICEPRESTAZIONE=R.CODICEPRESTAZIONE)",
         "0"},
        {"modalità base", "SELECT TESTO FROM TABX WHERE NOME='ModalitaOpBasic'", "1"},
        {"impostazioni scritte due volte",
         "SELECT COALESCE(LIST(NOME), '') FROM (SELECT NOME FROM TABX GROUP BY NOME, UTENTE "
         "HAVING COUNT(*) > 1)",
         ""},
        {"modelli", "SELECT COUNT(*) FROM TIMBMUL WHERE CODICE > 0", "2"},
        {"contatore dei modelli", "SELECT GEN_ID(CODICETIMBMULCOUNTER, 0) FROM RDB$DATABASE", "2"},
        {"servizi dei modelli non ripartiti del tutto",
         "SELECT COUNT(*) FROM TIMBMUL WHERE (PRESTAZIONE1 IS NOT NULL AND PERCP1M1 + PERCP1M2 + "
         "PERCP1M3 <> 100) OR (PRESTAZIONE2 IS NOT NULL AND PERCP2M1 + PERCP2M2 + PERCP2M3 <> "
         "100)",
         "0"},
        {"professionisti dei modelli",
         "SELECT COUNT(*) FROM TIMBMUL T WHERE NOT EXISTS (SELECT 1 FROM PROFESS P WHERE "
         "P.CODICE=T.MEDICO1)",
         "0"},
        {"referti di pazienti inesistenti",
         "SELECT COUNT(*) FROM REFERTI R WHERE NOT EXISTS (SELECT 1 FROM CLIENTI C WHERE "
         "C.CODICE=R.CODICEPAZIENTE)",
         "0"},
        {"referti di una fattura",
         "SELECT COUNT(*) FROM REFERTI R JOIN FATTURE F ON F.ID=R.IDFATTURA", "1"},
        {"referti senza professionista",
         "SELECT COUNT(*) FROM REFERTI WHERE CODICEPROFESSIONISTA IS NULL", "1"},
        {"testi con l'apostrofo digitato",
         "SELECT (SELECT COUNT(*) FROM FRASI WHERE MEMOFRASI CONTAINING '''') + (SELECT COUNT(*) "
         "FROM REFERTI WHERE TESTO CONTAINING '''') FROM RDB$DATABASE",
         "0"},
        {"pdf archiviato collegato alla sua fattura",
         "SELECT COUNT(*) FROM DOCESTERNICOLL L JOIN DOCESTERNI D ON D.ID=L.IDDOCESTERNO JOIN "
         "FATTURE F ON F.ID=L.RIFCOLLEGAMENTO WHERE D.TIPO=2 AND L.TIPOCOLLEGAMENTO='Fatture' AND "
         "D.NOMEFILE=F.NFATTURA || '.pdf' AND RIGHT(D.PERCORSOPARZIALE, 1)='\\' AND "
         "D.PERCORSOBASE IN (SELECT ID FROM PERCORSIBASE)",
         "1"},
        {"consigliate ancora aperte per la ditta",
         "SELECT COUNT(*) FROM PRESTAZCONSIGLIATE WHERE DITTADESTINAZIONE='DEMO' AND "
         "CODICEMEDICOESECUZIONE IS NULL AND DATARIFESECUZIONE IS NULL AND NUMERORIFESECUZIONE "
         "IS NULL",
         "2"},
        {"classificazioni senza ID", "SELECT COUNT(*) FROM CLASSFT1 WHERE ID IS NULL", "0"},
        {"classificazioni delle fatture che non esistono",
         "SELECT COUNT(*) FROM FATTURE F WHERE (F.CLASSFT1 IS NOT NULL AND NOT EXISTS (SELECT 1 "
         "FROM CLASSFT1 C WHERE C.CODICE=F.CLASSFT1)) OR (F.RIFINCASSO IS NOT NULL AND NOT "
         "EXISTS (SELECT 1 FROM RIFINCASSI R WHERE R.CODICE=F.RIFINCASSO))",
         "0"},
    };
    // EXPECT lets the remaining checks run after one has failed. The literals hold UTF-8, so they
    // are decoded as such before they reach the query or the comparison.
    for (const Verifica& v : verifiche)
        EXPECT_EQ(test::scalar(*arch, QString::fromUtf8(v.sql)), QString::fromUtf8(v.atteso))
            << v.cosa;

    // Every share of a template goes to a professional whose price list has the service: the
    // template window gives back no other.
    QStringList quote;
    // Builds one SELECT for each service and professional, 7 by 3, turning the numbered columns
    // into rows with the common names M, P and Q. The first arg fills %1 and the second %2
    // wherever they occur: n = 2 and k = 3 give MEDICO3, PRESTAZIONE2 and PERCP2M3.
    for (int n = 1; n <= 7; ++n)
        for (int k = 1; k <= 3; ++k)
            quote << QStringLiteral("SELECT CODICE, MEDICO%2 AS M, PRESTAZIONE%1 AS P, PERCP%1M%2 "
                                    "AS Q FROM TIMBMUL")
                         .arg(n)
                         .arg(k);
    // The 21 SELECTs become one table of shares. Q > 0.01 drops unused slots, since a zero fails
    // the test and a null never satisfies it. What remains is sought in the professional's price
    // list, and a share without a match is returned as "template:professional:service", so the
    // failure message itself points to the row to correct. No mismatch gives an empty string,
    // which equals QString().
    EXPECT_EQ(
        test::scalar(*arch, QStringLiteral("SELECT COALESCE(LIST(T.CODICE || ':' || T.M || ':' || "
                                           "T.P), '') FROM (") +
                                quote.join(QStringLiteral(" UNION ALL ")) +
                                QStringLiteral(") T WHERE T.Q > 0.01 AND NOT EXISTS (SELECT 1 "
                                               "FROM PRESTAZ L WHERE L.CODICEPROFESSIONISTA=T.M "
                                               "AND L.CODICEPRESTAZIONE=T.P)")),
        QString());
}
