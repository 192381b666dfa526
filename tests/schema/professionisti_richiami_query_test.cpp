// The archives carry every table, column and generator the professionals' register, the recalls
// and the query tool read and write, wide enough for what they copy; the demo companies give
// each of those tables real rows, in the main archive, the accounting archive and the second
// company's file-based accounting tables.

#include "host/archivi_demo.h"
#include "platform/localtables/local_table.h"
#include "support/archivi.h"
#include "support/installazione_demo.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One column of an archive, named by table and column. nome() joins the two parts into the
// "TABLE.COLUMN" key under which campi() files its results, so spelling and case must match the
// catalogue exactly.
struct Colonna
{
    const char* tabella;
    const char* colonna;
};

// Columns looked up in the main archive, by presence alone: the tests below check type and width
// for a chosen few. Firebird keeps unquoted names in capitals and the map lookup is case
// sensitive, so a lower-case entry here would be reported as absent.
const Colonna kPrincipale[] = {
    {"PROFESS", "CODICE"},
    {"PROFESS", "TITOLO"},
    {"PROFESS", "RAGSOC"},
    {"PROFESS", "SPECIALITA"},
    {"PROFESS", "ISCROM"},
    {"PROFESS", "PI"},
    {"PROFESS", "CF"},
    {"PROFESS", "INDIRIZZO"},
    {"PROFESS", "CAP"},
    {"PROFESS", "CITTA"},
    {"PROFESS", "PROVINCIA"},
    {"PROFESS", "TELEFONO"},
    {"PROFESS", "TELAB"},
    {"PROFESS", "TELUFF"},
    {"PROFESS", "TELCEL"},
    {"PROFESS", "TELFAX"},
    {"PROFESS", "LUOGONASCITA"},
    {"PROFESS", "DATANASCITA"},
    {"PROFESS", "NOTE"},
    {"PROFESS", "PERCRITENUTA"},
    {"PROFESS", "PERCCONTRIBUTOPREV"},
    {"PRESTAZ", "CODICEPROFESSIONISTA"},
    {"PRESTAZ", "CODICEPRESTAZIONE"},
    {"PRESTAZ", "DESCRIZIONE1"},
    {"PRESTAZ", "DESCRIZIONE2"},
    {"PRESTAZ", "DESCRIZIONEBREVE"},
    {"PRESTAZ", "PREZZOUNITARIO"},
    {"PRESTAZ", "PERCENTUALE"},
    {"PRESTAZ", "PUNTEGGIO"},
    {"PRESTAZ", "TIPOSPESA"},
    {"PRESTAZ", "GRUPPOPRESTAZIONE"},
    {"PRESTAZ", "ORD"},
    {"PRESTAZ", "ESCLUSIONESPESEAMMINISTRATIVE"},
    {"PRESTSTD", "CODICEPRESTAZIONE"},
    {"PRESTSTD", "DESCRIZIONEPRESTAZIONE"},
    {"PRESTSTD", "PREZZOBASE"},
    {"PRESTSTD", "PREZZO1"},
    {"PRESTSTD", "PREZZO2"},
    {"PRESTSTD", "PREZZO3"},
    {"PRESTSTD", "PERCENTUALESTANDARD"},
    {"PRESTSTD", "PUNTEGGIO"},
    {"PRESTSTD", "GRUPPOPRESTAZIONE"},
    {"PRESTSTD", "ORD"},
    {"PRESTSTD", "ESCLUSIONESPESEAMMINISTRATIVE"},
    {"TIPISPESA", "CODICE"},
    {"TIPISPESA", "DESCRIZIONE"},
    {"CONTIPR", "ID"},
    {"CONTIPR", "CODICEPROFESSIONISTA"},
    {"CONTIPR", "TIPOCONTO"},
    {"CONTIPR", "CONTO"},
    {"PROFAPP", "CODICE"},
    {"PROFAPP", "DESCRIZIONE"},
    {"PROFAPP", "TEMPO"},
    {"PROFAPP", "CLASSIFICAZIONE"},
    {"PROFAPP", "FISIOTERAPIA"},
    {"PROFAPP", "CODICECOLLEGAMENTO"},
    {"PROFCOL", "CODICE"},
    {"PROFCOL", "COLORE"},
    {"PROFCOL", "CODICEPROFCOLL"},
    {"PROFCOL", "TEMPOOFFSET"},
    {"COLORI", "CODICE"},
    {"COLORI", "COLORE"},
    {"COLORI", "DESCRIZIONE"},
    {"C1PAPP", "DESCRIZIONE"},
    {"SETTB", "CODICEPROFESSIONISTA"},
    {"LOGSMSINVIATI", "ID"},
    {"LOGSMSINVIATI", "DATAORA"},
    {"LOGSMSINVIATI", "PROCEDURA"},
    {"LOGSMSINVIATI", "MITTENTE"},
    {"LOGSMSINVIATI", "DESTINATARIO"},
    {"LOGSMSINVIATI", "TESTO"},
    {"LOGSMSINVIATI", "ESITO"},
    {"STOINT", "CODICE1"},
    {"STOINT", "CODICE2"},
    {"STOINT", "NUMERO"},
    {"STOINT", "NOME"},
    {"STOINT", "MOSTRA"},
    {"STOINT", "CONDIZIONE"},
    {"STOASP", "CODICE1"},
    {"STOASP", "CODICE2"},
    {"STOASP", "NCAMPO"},
    {"STOASP", "NOMECAMPO"},
    {"STOASP", "DIM"},
    {"STOASP", "VIS"},
    {"STOASP", "POS"},
    {"STOASP", "RAGGRUPPA"},
    {"STOQUER", "CODICE"},
    {"STOQUER", "TITOLO"},
    {"STOQUER", "TABELLA"},
    {"STOQUER", "PERCORSO"},
};

// The same presence list for the accounting archive, whose catalogue is read into a separate map.
const Colonna kContabile[] = {
    {"FORNITO", "CODICE"},     {"FORNITO", "CONTO"},
    {"FORNITO", "RAGSOC"},     {"FORNITO", "DESCRIZIONESINTETICA"},
    {"FORNITO", "INDIRIZZO"},  {"FORNITO", "CAP"},
    {"FORNITO", "CITTA"},      {"FORNITO", "PROVINCIA"},
    {"FORNITO", "TELEFONO1"},  {"FORNITO", "TELEFONO2"},
    {"FORNITO", "PI"},         {"FORNITO", "CF"},
    {"FORNITO", "FAX"},        {"FORNITO", "NOTE"},
    {"PCONTI", "CODICE"},      {"PCONTI", "MASTRO"},
    {"PCONTI", "CONTO"},       {"PCONTI", "SOTTOCONTO"},
    {"PCONTI", "DESCRIZIONE"}, {"PCONTI", "NATURA"},
    {"PCONTI", "TIPO"},        {"PCONTI", "DATAULTIMOAGGIORNAMENTO"},
};

// What the catalogue says of one column. The zeros stand for "not given", as for the character
// length of a number.
struct Campo
{
    int tipo = 0; // RDB$FIELD_TYPE: 37 varchar, 27 double, 10 float, 261 blob ...
    // Length in characters, not bytes, so widths compare fairly whatever the character set; 0
    // where the catalogue gives no length.
    int caratteri = 0;
    // Digits after the decimal point as a positive number, the opposite sign to the catalogue's.
    int scala = 0;
    int precisione = 0;
};

// Reads the definition of every non-system column in one query, so a test opens the catalogue once
// and then works on the map. A key that is not there makes at() throw std::out_of_range, which is
// why the loops below ask count() first.
std::map<QString, Campo> campi(db::Database& d)
{
    std::map<QString, Campo> out;
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    // System names come padded with blanks, and TRIM removes them so that the keys match nome(). A
    // column row names only its domain in RDB$FIELD_SOURCE; type, length and scale are in
    // RDB$FIELDS, hence the join. COALESCE turns the properties that do not apply to a type into
    // 0.
    q.setSql(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
        "COALESCE(F.RDB$FIELD_PRECISION, 0) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    for (q.open(); !q.eof(); q.next()) {
        Campo c;
        c.tipo = q.field(1).asInt();
        c.caratteri = q.field(2).asInt();
        // Firebird stores the scale as a negative power of ten: a NUMERIC(15,2) column gives -2
        // here and becomes 2.
        c.scala = -q.field(3).asInt();
        c.precisione = q.field(4).asInt();
        out[q.field(0).asString()] = c;
    }
    // The cursor belongs to the transaction, so it is closed before the commit ends it.
    q.close();
    t.commit();
    return out;
}

// Builds the map key: {"PROFESS", "CAP"} gives "PROFESS.CAP", the same form as the first column of
// the query in campi().
QString nome(const Colonna& c)
{
    return QString::fromLatin1(c.tabella) + QLatin1Char('.') + QString::fromLatin1(c.colonna);
}

// Runs one statement in a transaction of its own. The commit makes the row visible to the next
// call, which can then collide with it on a key, and a statement that fails leaves the rows of
// earlier calls in place. The error goes through to the caller without reaching the commit.
void esegui(db::Database& d, const QString& sql)
{
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    q.setSql(sql);
    q.execute();
    t.commit();
}

// Fixed-length CHAR has another type number, 14, so a comparison with this one also rules out
// blank-padded text.
constexpr int kVarchar = 37;

} // namespace

// Builds both archives new from their scripts, reads each catalogue once, then goes from presence
// to exact types. Absent columns are gathered with EXPECT, so one run lists them all.
TEST(SchemaProfessionistiRichiamiQuery, EveryColumnAndGeneratorIsThereWithItsType)
{
    test::BaseFolder base;
    auto principale = test::createMainArchive(base.path("archivio.fdb"));
    auto contabile = test::createArchive(base.path("contabilita.fdb"), {"contabilita.sql"});
    const auto p = campi(*principale);
    const auto c = campi(*contabile);
    for (const Colonna& col : kPrincipale)
        EXPECT_TRUE(p.count(nome(col))) << "archivio: " << nome(col).toStdString();
    for (const Colonna& col : kContabile)
        EXPECT_TRUE(c.count(nome(col))) << "contabilità: " << nome(col).toStdString();

    // The count comes back as text, hence the comparison with "1". The generator name needs no
    // TRIM here, because SQL equality ignores the trailing blanks that a string comparison in C++
    // would see.
    for (const char* g :
         {"IDCONTIPRCOUNTER", "IDLOGSMSINVIATICOUNTER", "IDRICHIAMICOUNTER", "WUMOCOUNTER"}) {
        EXPECT_EQ(test::scalar(*principale, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                                           "WHERE RDB$GENERATOR_NAME = '%1'")
                                                .arg(QLatin1String(g))),
                  "1")
            << g;
    }

    // Money keeps its cents; the stamp flags are one character, '1' or '0'; the history keys
    // are a whole number and a floating-point number.
    for (const char* soldi :
         {"PRESTAZ.PREZZOUNITARIO", "PRESTAZ.PUNTEGGIO", "PRESTSTD.PREZZO2", "PRESTSTD.PREZZO3",
          "PROFESS.PERCRITENUTA", "PROFESS.PERCCONTRIBUTOPREV"}) {
        SCOPED_TRACE(soldi);
        // ASSERT leaves the whole test at the first absent column, because at() on the next line
        // would throw.
        ASSERT_TRUE(p.count(soldi));
        // Precision and scale are both exact: a column declared with four decimals, or with fewer
        // digits in all, fails as surely as one without decimals. The two percentages of PROFESS
        // follow the same rule as the prices.
        EXPECT_EQ(p.at(soldi).precisione, 15);
        EXPECT_EQ(p.at(soldi).scala, 2);
    }
    // These flag columns are not in kPrincipale, so this loop is also their presence check.
    for (const char* flag :
         {"TTITOLO", "TRAGSOC", "TSPECIALITA", "TISCROM", "TPI", "TCF", "TINDIRIZZO", "TCAP",
          "TCITTA", "TPROVINCIA", "TTELEFONO", "TTELAB", "TTELUFF", "TTELCEL", "TTELFAX"}) {
        const QString n = QStringLiteral("PROFESS.") + QLatin1String(flag);
        ASSERT_TRUE(p.count(n)) << flag;
        EXPECT_EQ(p.at(n).tipo, kVarchar) << flag;
        EXPECT_EQ(p.at(n).caratteri, 1) << flag;
    }
    EXPECT_EQ(p.at("STOINT.CODICE1").tipo, 8);  // INTEGER
    // A FLOAT holds whole numbers exactly up to 16,777,216, so looking up a history row by
    // equality on this column works for whole keys in that range.
    EXPECT_EQ(p.at("STOINT.CODICE2").tipo, 10); // FLOAT
    EXPECT_EQ(p.at("STOASP.CODICE2").tipo, 10);
    // The lengths of these history columns must match exactly: widening one fails here too, unlike
    // the copied columns of the next test, where more room is welcome.
    EXPECT_EQ(p.at("STOINT.NOME").caratteri, 27);
    EXPECT_EQ(p.at("STOINT.CONDIZIONE").caratteri, 255);
    EXPECT_EQ(p.at("STOASP.NOMECAMPO").caratteri, 27);
    // Type 261 is a blob: message texts, outcomes and notes have no declared length, so none of
    // them appears in the width checks of the next test.
    for (const char* memo : {"LOGSMSINVIATI.TESTO", "LOGSMSINVIATI.ESITO", "PROFESS.NOTE"})
        EXPECT_EQ(p.at(memo).tipo, 261) << memo;
}

// A value copied from one column into another fits: codes, names, numbers and accounts; and
// every text is at least as long as the register's edit fields take it.
TEST(SchemaProfessionistiRichiamiQuery, ColumnsThatReceiveAnothersValuesAreAsWide)
{
    test::BaseFolder base;
    auto principale = test::createMainArchive(base.path("archivio.fdb"));
    auto contabile = test::createArchive(base.path("contabilita.fdb"), {"contabilita.sql"});
    const auto p = campi(*principale);
    const auto c = campi(*contabile);
    // Both ends are written as ready-made "TABLE.COLUMN" keys, so they go to the maps without
    // passing through nome().
    struct Copia
    {
        const char* sorgente;
        const char* destinazione;
    };
    // Pairs can share an end or form a chain. RICHIAMI.NOMEPROFESSIONISTA takes both
    // PROFESS.RAGSOC and PROFAPP.DESCRIZIONE, so it must hold the longer of the two.
    // CLIENTI.CELLRICHIAMIEAVVISI goes to RICHIAMI.NUMCELL and from there to
    // LOGSMSINVIATI.DESTINATARIO, so widening the first means widening all three.
    const Copia copie[] = {
        {"PROFESS.CODICE", "PRESTAZ.CODICEPROFESSIONISTA"},
        {"PROFESS.CODICE", "PROFAPP.CODICECOLLEGAMENTO"},
        {"PROFESS.CODICE", "CONTIPR.CODICEPROFESSIONISTA"},
        {"PROFAPP.CODICE", "PROFCOL.CODICE"},
        {"PROFAPP.CODICE", "PROFCOL.CODICEPROFCOLL"},
        {"PROFAPP.CODICE", "RICHIAMI.CODICEPROFESSIONISTA"},
        {"PROFAPP.CODICE", "SETTB.CODICEPROFESSIONISTA"},
        {"COLORI.CODICE", "PROFCOL.COLORE"},
        {"TIPISPESA.CODICE", "PRESTAZ.TIPOSPESA"},
        {"C1PAPP.DESCRIZIONE", "PROFAPP.CLASSIFICAZIONE"},
        {"PRESTSTD.CODICEPRESTAZIONE", "PRESTAZ.CODICEPRESTAZIONE"},
        {"PRESTSTD.GRUPPOPRESTAZIONE", "PRESTAZ.GRUPPOPRESTAZIONE"},
        {"PRESTAZ.CODICEPRESTAZIONE", "RICHIAMI.CODICEPRESTAZIONE"},
        {"PRESTAZ.DESCRIZIONE1", "RICHIAMI.NOMEPRESTAZIONE"},
        {"PROFESS.RAGSOC", "RICHIAMI.NOMEPROFESSIONISTA"},
        {"PROFAPP.DESCRIZIONE", "RICHIAMI.NOMEPROFESSIONISTA"},
        {"CLIENTI.CODICE", "RICHIAMI.CODICECLIENTE"},
        {"CLIENTI.RAGSOC", "RICHIAMI.NOMECLIENTE"},
        {"CLIENTI.CELLRICHIAMIEAVVISI", "RICHIAMI.NUMCELL"},
        {"CLIENTI.TELEFONO", "RICHIAMI.NUMTEL"},
        {"CLIENTI.EMAIL", "RICHIAMI.EMAIL"},
        {"RICHIAMI.NUMCELL", "LOGSMSINVIATI.DESTINATARIO"},
        {"TABX.TESTO", "LOGSMSINVIATI.MITTENTE"},
    };
    for (const Copia& k : copie) {
        SCOPED_TRACE(std::string(k.sorgente) + " -> " + k.destinazione);
        ASSERT_TRUE(p.count(k.sorgente) && p.count(k.destinazione));
        // Equal widths pass and a wider destination passes; only a narrower one fails. The
        // comparison means something for text columns alone, since a number or a blob counts as 0
        // characters.
        EXPECT_GE(p.at(k.destinazione).caratteri, p.at(k.sorgente).caratteri);
    }
    // The standard service's order (a number) becomes the price list's order text.
    EXPECT_GE(p.at("PRESTAZ.ORD").caratteri, 11);

    // Into the accounting archive: the professional as a supplier, and his accounts (a
    // five-character setting followed by his code) in the chart, the supplier and CONTIPR.
    const Copia versoContabilita[] = {
        {"PROFESS.CODICE", "FORNITO.CODICE"},
        {"PROFESS.RAGSOC", "FORNITO.RAGSOC"},
        {"PROFESS.INDIRIZZO", "FORNITO.INDIRIZZO"},
        {"PROFESS.CAP", "FORNITO.CAP"},
        {"PROFESS.CITTA", "FORNITO.CITTA"},
        {"PROFESS.PROVINCIA", "FORNITO.PROVINCIA"},
        {"PROFESS.TELEFONO", "FORNITO.TELEFONO1"},
        {"PROFESS.TELAB", "FORNITO.TELEFONO2"},
        {"PROFESS.PI", "FORNITO.PI"},
        {"PROFESS.CF", "FORNITO.CF"},
        {"PROFESS.TELFAX", "FORNITO.FAX"},
    };
    // The source is looked up in the main archive's map and the destination in the accounting
    // one's, so widening a column of PROFESS can call for a change in the other archive's script.
    for (const Copia& k : versoContabilita) {
        SCOPED_TRACE(std::string(k.sorgente) + " -> contabilità " + k.destinazione);
        ASSERT_TRUE(p.count(k.sorgente) && c.count(k.destinazione));
        EXPECT_GE(c.at(k.destinazione).caratteri, p.at(k.sorgente).caratteri);
    }
    // With a professional's code of 10 characters the account needs 5 + 10 = 15. The width is
    // taken from the real column, so widening PROFESS.CODICE raises the minimum of all four
    // account columns below by itself.
    const int conto = 5 + p.at("PROFESS.CODICE").caratteri;
    EXPECT_GE(c.at("PCONTI.CODICE").caratteri, conto);
    EXPECT_GE(c.at("FORNITO.CONTO").caratteri, conto);
    // PNOTAMOV is not in kContabile: if the column were absent, at() would throw here and fail the
    // test.
    EXPECT_GE(c.at("PNOTAMOV.CONTO").caratteri, conto);
    EXPECT_GE(p.at("CONTIPR.CONTO").caratteri, conto);

    // The register's edit fields and the professional print's work tables.
    const std::pair<const char*, int> lunghezze[] = {
        {"PROFESS.CODICE", 10},       {"PROFESS.TITOLO", 5},
        {"PROFESS.RAGSOC", 64},       {"PROFESS.SPECIALITA", 70},
        {"PROFESS.ISCROM", 10},       {"PROFESS.PI", 11},
        {"PROFESS.CF", 16},           {"PROFESS.INDIRIZZO", 32},
        {"PROFESS.CAP", 6},           {"PROFESS.CITTA", 32},
        {"PROFESS.PROVINCIA", 4},     {"PROFESS.TELEFONO", 40},
        {"PROFESS.TELAB", 15},        {"PROFESS.TELUFF", 15},
        {"PROFESS.TELCEL", 15},       {"PROFESS.TELFAX", 15},
        {"PROFESS.LUOGONASCITA", 32}, {"PRESTAZ.DESCRIZIONE1", 50},
        {"PRESTAZ.DESCRIZIONE2", 50}, {"PRESTAZ.DESCRIZIONEBREVE", 50},
        {"PRESTAZ.TIPOSPESA", 2},     {"PRESTAZ.GRUPPOPRESTAZIONE", 3},
        {"PROFAPP.DESCRIZIONE", 30},  {"RICHIAMI.STATUS", 17},
        {"RICHIAMI.TIPOINVIO", 10},   {"LOGSMSINVIATI.PROCEDURA", 10},
    };
    // These are minimums: a column may be wider than its edit field, never narrower, or a text the
    // field accepts would not fit when saved.
    for (const auto& [colonna, minimo] : lunghezze)
        EXPECT_GE(p.at(colonna).caratteri, minimo) << colonna;
}

// The keys the registers rely on: a link of agenda profiles once per colour, one history row
// per key and number (two users taking one chain-step number at once: the second is refused
// and takes the next one), one professional per code.
TEST(SchemaProfessionistiRichiamiQuery, KeysRefuseTheSecondOfTwoEqualRows)
{
    test::BaseFolder base;
    auto a = test::createMainArchive(base.path("archivio.fdb"));
    // Three inserts into one table: primo sets a key, diverso changes one part of it and must be
    // accepted, uguale repeats it and must be refused. The second shows the key is not too narrow,
    // the third that it exists at all.
    struct Caso
    {
        const char* primo;
        const char* diverso;
        const char* uguale;
    };
    // In the first case the third insert differs from the first by TEMPOOFFSET=5 and is still
    // refused, so the offset is no part of the key; the second changes only the colour, R to G,
    // and goes in, so the colour is. Likewise NOME 'B' does not save a STOINT row whose 2000, 1, 1
    // is already taken.
    const Caso casi[] = {
        {"INSERT INTO PROFCOL (CODICE, COLORE, CODICEPROFCOLL) VALUES ('A01', 'R', 'A02')",
         "INSERT INTO PROFCOL (CODICE, COLORE, CODICEPROFCOLL) VALUES ('A01', 'G', 'A02')",
         "INSERT INTO PROFCOL (CODICE, COLORE, CODICEPROFCOLL, TEMPOOFFSET) "
         "VALUES ('A01', 'R', 'A02', 5)"},
        {"INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME) VALUES (2000, 1, 1, 'A')",
         "INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME) VALUES (2000, 2, 1, 'A')",
         "INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME) VALUES (2000, 1, 1, 'B')"},
        {"INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO) VALUES (0, 1, 0)",
         "INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO) VALUES (0, 1, 1)",
         "INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO) VALUES (0, 1, 0)"},
        {"INSERT INTO PROFESS (CODICE) VALUES ('0009')",
         "INSERT INTO PROFESS (CODICE) VALUES ('0010')",
         "INSERT INTO PROFESS (CODICE) VALUES ('0009')"},
        {"INSERT INTO STOQUER (CODICE, TITOLO) VALUES (7, 'A')",
         "INSERT INTO STOQUER (CODICE, TITOLO) VALUES (8, 'A')",
         "INSERT INTO STOQUER (CODICE, TITOLO) VALUES (7, 'B')"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.uguale);
        // The first row must be committed before the other two are tried. It has no EXPECT around
        // it: if it throws, the test ends there, since the refusal below would prove nothing. Each
        // case uses a different table, so their order is free.
        esegui(*a, QString::fromLatin1(c.primo));
        EXPECT_NO_THROW(esegui(*a, QString::fromLatin1(c.diverso)));
        EXPECT_THROW(esegui(*a, QString::fromLatin1(c.uguale)), db::Error);
    }
    // A stamp flag written as the register writes it, and as a number, reads back as '1'.
    esegui(*a, "UPDATE PROFESS SET TRAGSOC='1', TCF=1 WHERE CODICE='0009'");
    // This reads the row '0009' left by the cases above. Joining the two flags checks both at
    // once: a flag read back with a blank or as "1.0" would lengthen the text, and a NULL in
    // either would make the whole result NULL.
    EXPECT_EQ(test::scalar(*a, "SELECT TRAGSOC || TCF FROM PROFESS WHERE CODICE='0009'"), "11");
}

// The demo companies fill every new table and hold together: the price lists' expense types,
// the profiles' classifications, the links' colours and profiles, the accounting profile's
// accounts and supplier, recalls in every state and channel, the stored queries numbered
// without gaps.
TEST(SchemaProfessionistiRichiamiQuery, TheDemoArchivesHoldRowsInEveryTableAndTheyHoldTogether)
{
    test::BaseFolder base;
    // The archives here are filled by the demo preparation, not only created from the scripts, so
    // what follows tests the data and not just the structure.
    host::StatoArchivi s = test::PreparaDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    s.archivioUtentiAperto.reset();
    // Both companies' main archives go through the same checks, so demo rows added for one must
    // keep these results true in the other as well.
    for (const QString& archivio : {s.archivioDitta, s.archivioDitta2}) {
        SCOPED_TRACE(archivio.toStdString());
        auto p = test::attachArchive(archivio);
        for (const char* t :
             {"PROFESS", "PRESTAZ", "TIPISPESA", "PROFAPP", "C1PAPP", "PROFCOL", "COLORI",
              "CONTIPR", "RICHIAMI", "LOGSMSINVIATI", "STOINT", "STOASP", "STOQUER"})
            EXPECT_NE(test::scalar(*p, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), "0")
                << t;
        // The sql text gives a single value, compared as text with atteso; cosa only names the
        // check in the failure message.
        struct Verifica
        {
            const char* cosa;
            const char* sql;
            const char* atteso;
        };
        // Many checks count offending rows and expect "0", which an empty table would also give;
        // the row counts above rule that out. The numbering check compares MAX(NUMERO) with the
        // number of rows: 1, 2, 3 gives 3-3=0, while 1, 2, 4 gives 4-3=1 and is reported. It works
        // because numbering starts at 1 and the key forbids repeated numbers.
        const Verifica verifiche[] = {
            {"professionisti senza dati fiscali o senza flag del timbro",
             "SELECT COUNT(*) FROM PROFESS WHERE CODICE IN ('0001', '0002', '0003') AND (CF IS "
             "NULL OR "
             "TRAGSOC IS NULL OR TTELFAX IS NULL)",
             "0"},
            {"professionisti tutti col nome nel timbro",
             "SELECT LIST(TRAGSOC, '') FROM (SELECT TRAGSOC FROM PROFESS WHERE CODICE IN "
             "('0001', '0002', '0003') ORDER BY CODICE)",
             "111"},
            {"timbri con e senza codici fiscali",
             "SELECT COUNT(DISTINCT TCF) FROM PROFESS WHERE TCF IN ('0', '1')", "2"},
            {"righe di listino senza tipo spesa noto",
             "SELECT COUNT(*) FROM PRESTAZ P WHERE P.CODICEPROFESSIONISTA IN ('0001', '0002', "
             "'0003') "
             "AND "
             "NOT EXISTS (SELECT 1 FROM TIPISPESA T WHERE T.CODICE=P.TIPOSPESA)",
             "0"},
            {"prezzo netto fisso",
             "SELECT IIF(COUNT(*) > 0, 'si', 'no') FROM PRESTSTD WHERE PREZZO2>=0.01", "si"},
            {"prezzi fissi", "SELECT TESTO FROM TABX WHERE NOME='PrezziFissi'", "1"},
            {"profili senza classificazione nota",
             "SELECT COUNT(*) FROM PROFAPP P WHERE P.CODICE IN ('A01', 'A02', 'A03') AND NOT "
             "EXISTS "
             "(SELECT 1 FROM C1PAPP C WHERE C.DESCRIZIONE=P.CLASSIFICAZIONE)",
             "0"},
            {"collegamenti a colori o profili che non ci sono",
             "SELECT COUNT(*) FROM PROFCOL L WHERE NOT EXISTS (SELECT 1 FROM COLORI C WHERE "
             "C.CODICE=L.COLORE) OR NOT EXISTS (SELECT 1 FROM PROFAPP A WHERE A.CODICE=L.CODICE) "
             "OR NOT EXISTS (SELECT 1 FROM PROFAPP B WHERE B.CODICE=L.CODICEPROFCOLL)",
             "0"},
            {"stati dei richiami", "SELECT LIST(DISTINCT STATUS) FROM RICHIAMI",
             "DA SEGNALARE,SEGNALATO,VISITA EFFETTUATA,VISITA PRENOTATA"},
            {"canali dei richiami", "SELECT LIST(DISTINCT TIPOINVIO) FROM RICHIAMI",
             "LETTERA,MAIL,SMS,TELEFONATA"},
            {"richiami con e senza cellulare",
             "SELECT COUNT(DISTINCT IIF(NUMCELL IS NULL, 0, 1)) FROM RICHIAMI", "2"},
            {"richiami inviati senza data o testo inviato",
             "SELECT COUNT(*) FROM RICHIAMI WHERE STATUS='SEGNALATO' AND "
             "(DATAINVIO IS NULL OR TESTOINVIATO IS NULL)",
             "0"},
            {"log dei richiami e dell´SMS singolo",
             "SELECT LIST(DISTINCT PROCEDURA) FROM LOGSMSINVIATI", "SMSMULTI,SMSSINGOLO"},
            {"query del catalogo senza definizione o con buchi nella numerazione",
             "SELECT COUNT(*) FROM STOQUER Q WHERE NOT EXISTS (SELECT 1 FROM STOINT I WHERE "
             "I.CODICE1=0 AND I.CODICE2=Q.CODICE) OR (SELECT MAX(NUMERO) - COUNT(*) FROM STOINT "
             "I WHERE I.CODICE1=0 AND I.CODICE2=Q.CODICE) <> 0",
             "0"},
            {"query bloccata", "SELECT COUNT(*) FROM STOINT WHERE MOSTRA=7", "1"},
            {"profilo contabile", "SELECT TIPOCONTO || CONTO FROM CONTIPR", "MS70001000001"},
            {"conto del profilo dalle impostazioni",
             "SELECT COUNT(*) FROM CONTIPR P JOIN TABX T ON T.NOME='ContoPrestMedicheMS' "
             "AND P.CONTO STARTING WITH T.TESTO",
             "1"},
        };
        for (const Verifica& v : verifiche)
            EXPECT_EQ(test::scalar(*p, QString::fromUtf8(v.sql)), v.atteso) << v.cosa;
    }

    // The accounting archive: the supplier and the accounts of the profile, under masters.
    auto c = test::attachArchive(s.archivioContabile);
    // The supplier's account is the five-character setting followed by his code: 40001 and 000001
    // make 40001000001.
    EXPECT_EQ(test::scalar(*c, "SELECT CODICE || ' ' || CONTO FROM FORNITO"),
              "000001 40001000001");
    // An account counts only if its MASTRO points to an existing row of the same NATURA. The
    // result must be 3, so a single account without its master, or under one of another nature,
    // fails.
    EXPECT_EQ(test::scalar(*c, "SELECT COUNT(*) FROM PCONTI P WHERE P.CODICE IN ('40001000001', "
                               "'60001000001', '70001000001') AND P.TIPO=3 AND EXISTS (SELECT 1 "
                               "FROM PCONTI M WHERE M.CODICE=P.MASTRO AND M.NATURA=P.NATURA)"),
              "3");
    // LIST joins the rows as they arrive, so the inner ORDER BY settles which of the two lengths
    // comes first.
    EXPECT_EQ(test::scalar(*c, "SELECT LIST(TESTO, '/') FROM (SELECT TESTO FROM TABX WHERE NOME "
                               "STARTING WITH 'CaratteriRiempimento' ORDER BY NOME)"),
              "7/6");

    // The second company's file-based accounting: the same profile, and the code lengths.
    struct Locale
    {
        const char* cartella;
        const char* tabella;
        QStringList campi;
    };
    const Locale tabelle[] = {
        {"FORNITO",
         "FORNITO.DB",
         {"Codice", "Conto", "RagSoc", "DescrizioneSintetica", "Indirizzo", "Cap", "Citta",
          "Provincia", "Telefono1", "Telefono2", "Pi", "Cf", "Fax", "Note"}},
        {"PCONTI",
         "PCONTI.DB",
         {"Codice", "Mastro", "Conto", "SottoConto", "Descrizione", "Natura", "Tipo",
          "DataUltimoAggiornamento"}},
        {"INITAB/DITTE", "DITTE.DB", {"NumCaratteri"}},
        {"INITAB/DITTE/DITCUST", "DITCUST.DB", {"FormattDiffCliFor", "NumCarFor"}},
    };
    for (const Locale& l : tabelle) {
        SCOPED_TRACE(l.tabella);
        localtables::Table t(s.cartellaContabile2 + l.cartella, l.tabella);
        // A table that cannot be opened stops the test, since counting its records and fields
        // would have no meaning.
        ASSERT_NO_THROW(t.open());
        EXPECT_GT(t.recordCount(), 0);
        for (const QString& campo : l.campi)
            EXPECT_GE(t.fieldIndex(campo), 0) << campo.toStdString();
    }
    localtables::Table fornito(s.cartellaContabile2 + "FORNITO", "FORNITO.DB");
    localtables::Table pconti(s.cartellaContabile2 + "PCONTI", "PCONTI.DB");
    fornito.open();
    pconti.open();
    // A record is a list of values in field order, so the position is asked of fieldIndex() rather
    // than written as a number, which a new field could shift.
    const QString conto = fornito.record(0).at(fornito.fieldIndex("Conto")).toString();
    EXPECT_EQ(conto, "40001000001");
    // The master's code is the first two characters of the account: "40001000001" gives "40". The
    // three accounts and their three masters must each be found by key in the chart.
    for (const QString& codice :
         {conto, conto.left(2), QStringLiteral("60001000001"), QStringLiteral("70001000001"),
          QStringLiteral("60"), QStringLiteral("70")})
        EXPECT_GE(pconti.seek({codice}), 0) << codice.toStdString();
    localtables::Table ditte(s.cartellaContabile2 + "INITAB/DITTE", "DITTE.DB");
    ditte.open();
    EXPECT_EQ(ditte.record(0).at(ditte.fieldIndex("NumCaratteri")).toInt(), 7);
}

// A second company whose file-based tables an earlier build made (the company's table without
// the code length, the chart with narrower codes and without the professionals' masters, no
// suppliers) is given what it lacks, and keeps what it held.
TEST(SchemaProfessionistiRichiamiQuery, AnOlderFileBasedCompanyIsGivenWhatItLacks)
{
    test::BaseFolder base;
    host::StatoArchivi s = test::PreparaDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    // An assignment to s evaluates its right side before the old value is replaced, so without
    // this reset the old state would still hold the users' archive while the preparation runs
    // again.
    s.archivioUtentiAperto.reset();
    using localtables::FieldType;
    {
        // Puts the second company back into the earlier form. The block ends the life of these
        // table objects before the preparation opens the same files again.
        localtables::Table ditte(s.cartellaContabile2 + "INITAB/DITTE", "DITTE.DB");
        // The table is laid down again with three fields only, so NumCaratteri has to be added by
        // the preparation.
        ditte.create({{"CodiceDitta", FieldType::Alpha, 10},
                      {"RagSoc", FieldType::Alpha, 120},
                      {"MastroClienti1", FieldType::Alpha, 5}},
                     1, 1252, true);
        // The name differs on purpose from the demo's own, so that a table simply rebuilt with
        // demo data would be noticed below.
        ditte.append(
            {QStringLiteral("1"), QStringLiteral("Studio rinominato"), QStringLiteral("05001")});
        ditte.close();
        localtables::Table pconti(s.cartellaContabile2 + "PCONTI", "PCONTI.DB");
        // The code is 20 characters wide here, and below at least 25 are required, so the
        // preparation has to widen a table that already holds a row.
        pconti.create({{"Codice", FieldType::Alpha, 20}, {"Descrizione", FieldType::Alpha, 60}}, 1,
                      1252, true);
        pconti.append({QStringLiteral("05001000009"), QStringLiteral("CLIENTE AGGIUNTO")});
        pconti.close();
        localtables::Table fornito(s.cartellaContabile2 + "FORNITO", "FORNITO.DB");
        // Takes the whole supplier table away, which is a different case from a table that exists
        // but lacks fields.
        fornito.remove();
    }
    // Runs the preparation again over the same folder, finding the altered tables already in
    // place.
    s = host::PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    // The flag is also true when existing tables were only completed, not just when the company is
    // made from nothing.
    EXPECT_TRUE(s.contabilita2Creata);

    localtables::Table ditte(s.cartellaContabile2 + "INITAB/DITTE", "DITTE.DB");
    ditte.open();
    // Exactly one row: the company already there is completed, and no demo row is added beside it.
    ASSERT_EQ(ditte.recordCount(), 1);
    EXPECT_EQ(ditte.record(0).at(ditte.fieldIndex("RagSoc")).toString(), "Studio rinominato");
    EXPECT_EQ(ditte.record(0).at(ditte.fieldIndex("NumCaratteri")).toInt(), 7);
    localtables::Table pconti(s.cartellaContabile2 + "PCONTI", "PCONTI.DB");
    pconti.open();
    // The account added by hand must survive the widening, while the supplier's account and a
    // professionals' master are added around it.
    EXPECT_GE(pconti.seek({QStringLiteral("05001000009")}), 0);
    EXPECT_GE(pconti.seek({QStringLiteral("40001000001")}), 0);
    EXPECT_GE(pconti.seek({QStringLiteral("70")}), 0);
    EXPECT_GE(pconti.fields().at(pconti.fieldIndex("Codice")).size, 25);
    localtables::Table fornito(s.cartellaContabile2 + "FORNITO", "FORNITO.DB");
    ASSERT_NO_THROW(fornito.open());
    // The supplier table is made again and filled with its one demo row.
    EXPECT_EQ(fornito.recordCount(), 1);

    // A company in the current form is left as it is.
    s.archivioUtentiAperto.reset();
    // A third run over tables already brought up to date must find nothing to do, so the
    // preparation can be repeated at will without touching the company's data.
    s = host::PreparaArchiviDemo(base.folder());
    EXPECT_FALSE(s.contabilita2Creata);
}
