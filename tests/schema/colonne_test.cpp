// The archives carry every table, column and generator the services and client windows read
// and write, under the names those windows use; a column that receives another's values is at
// least as wide; money keeps its cents; hours are "hh:mm" text wherever they are compared.

#include "support/archivi.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Creates fresh Firebird archives, reads their column definitions out of the system tables and
// holds them against lists of names the program relies on. The lists are written as table and
// column pairs; campi turns a live archive into a map keyed "TABLE.COLUMN", and nome gives a list
// entry the same spelling so that the two can meet. The first test checks names, the second
// compares the type, width and scale recorded for columns that pass values to one another. The
// last test writes rows instead, since a uniqueness rule shows only when a duplicate is refused.
// Each test makes its own archives, so their order does not matter.
struct Colonna
{
    // Written in capitals because Firebird stores unquoted identifiers that way and the map lookup
    // is case-sensitive: "Clienti" would count as missing.
    const char* tabella;
    // A pointer to a literal, like tabella, so the entries own nothing and stay valid for the
    // whole run.
    const char* colonna;
};

// Columns of the main archive, table by table.
const Colonna kPrincipale[] = {
    // Performed services and treatment cycles.
    {"G_ESEGUITO", "ID"},
    {"G_ESEGUITO", "CODICEPAZIENTE"},
    {"G_ESEGUITO", "CICLODICURA"},
    {"G_ESEGUITO", "DATAPRESTAZIONE"},
    {"G_ESEGUITO", "CODICEPRESTAZIONE"},
    {"G_ESEGUITO", "NOMEPRESTAZIONE"},
    {"G_ESEGUITO", "DENTE"},
    {"G_ESEGUITO", "PREZZOPRESTAZIONE"},
    {"G_ESEGUITO", "QUANTITA"},
    {"G_ESEGUITO", "LIVELLOTARIFFA"},
    {"G_ESEGUITO", "CODICEDOTTORE"},
    {"G_ESEGUITO", "CODICEASS1"},
    {"G_ESEGUITO", "CODICEASS2"},
    {"G_ESEGUITO", "NOTEPRESTAZIONE"},
    {"G_ESEGUITO", "SEGNALAZ"},
    {"G_ESEGUITO", "IDMADRE"},
    {"G_ESEGUITO", "NRSEDUTA"},
    {"G_ESEGUITO", "VALUTA"},
    {"G_ESEGUITO", "OPERATORECREAZIONE"},
    {"G_ESEGUITO", "OPERATOREULTIMAMODIFICA"},
    {"G_ESEGUITO", "CODICEPREVENTIVO"},
    // Instalments.
    {"G_RATE", "ID"},
    {"G_RATE", "CODICECLIENTE"},
    {"G_RATE", "DATARATA"},
    {"G_RATE", "NUMERORATA"},
    {"G_RATE", "PIANOPAGAMENTO"},
    {"G_RATE", "PAGATO"},
    {"G_RATE", "MOTIVORATA"},
    {"G_RATE", "NOTE"},
    {"G_RATE", "CICLODICURA"},
    {"G_RATE", "STATOCICLODICURA"},
    {"G_RATE", "TIPOPIANO"},
    {"G_RATE", "CODICEINTERNOPARCELLA"},
    {"G_RATE", "NUMEROPARCELLA"},
    {"G_RATE", "PAGAMENTO"},
    {"G_RATE", "INTESTATARIO"},
    {"G_RATE", "CONSENSOTESSERA"},
    // Service codes, groups, standard services and price lists.
    {"G_PRESTAZ", "ID"},
    {"G_PRESTAZ", "CODICE"},
    {"G_PRESTAZ", "GRUPPOPRESTAZIONE"},
    {"G_PRESTAZ", "NOMEPRESTAZIONE"},
    {"G_PRESTAZ", "NUMEROSEDUTE"},
    {"G_PRESTAZ", "NUMEROOPERAZIONI"},
    {"G_PRESTAZ", "ORD"},
    {"G_PRESTAZ", "PREZZOBASE"},
    {"G_PRESTAZ", "PREZZO1"},
    {"G_PRESTAZ", "PREZZO2"},
    {"G_PRESTAZ", "PREZZO3"},
    {"G_PRESTAZ", "TEMPOTOTPRESTAZPERS"},
    {"G_PRESTAZ", "TEMPOTOTPRESTAZ"},
    {"G_PRESTAZ", "DATAULTIMOAGGIORNAMENTO"},
    {"G_PRESTAZ", "SIMBOLO"},
    {"GRPREST", "CODICEGRUPPO"},
    {"GRPREST", "DESCRIZIONEGRUPPO"},
    {"GRPREST", "NUMEROSEQUENZA"},
    {"GRPREST", "GRUPPOSETTORE"},
    {"PRESTSTD", "CODICEPRESTAZIONE"},
    {"PRESTSTD", "DESCRIZIONEPRESTAZIONE"},
    {"PRESTSTD", "GRUPPOPRESTAZIONE"},
    {"PRESTSTD", "PREZZOBASE"},
    {"PRESTSTD", "PREZZO1"},
    {"PRESTSTD", "PREZZO2"},
    {"PRESTSTD", "PREZZO3"},
    {"PRESTSTD", "PUNTEGGIO"},
    {"PRESTSTD", "SIMBOLO"},
    {"PRESTAZ", "CODICEPROFESSIONISTA"},
    {"PRESTAZ", "CODICEPRESTAZIONE"},
    {"PRESTAZ", "DESCRIZIONE1"},
    {"PRESTAZ", "DESCRIZIONE2"},
    {"PRESTAZ", "DESCRIZIONEBREVE"},
    {"PRESTAZ", "PREZZOUNITARIO"},
    {"PROFAPP", "CODICE"},
    {"PROFAPP", "DESCRIZIONE"},
    {"PROFAPP", "CODICECOLLEGAMENTO"},
    {"PROFAPP", "FISIOTERAPIA"},
    {"PROFESS", "CODICE"},
    {"PERSONE", "RAGSOC"},
    // Sector studies and the unpaid analysis.
    {"G_GRSETT", "CODICE"},
    {"G_GRSETT", "DESCRIZIONE"},
    {"G_STUDIT", "ID"},
    {"G_STUDIT", "DATADOCUMENTO"},
    {"G_STUDIT", "NUMERODOCUMENTO"},
    {"G_STUDIT", "LINEADOCUMENTO"},
    {"G_STUDIT", "IDDOCUMENTO"},
    {"G_STUDIT", "CODICEPAZIENTE"},
    {"G_STUDIT", "NUMEROCICLODICURA"},
    {"G_STUDIT", "TOTALEDOCUMENTO"},
    {"G_STUDIT", "TOTALECICLODICURA"},
    {"G_STUDIT", "TOTALEDOCPRECEDENTI"},
    {"G_STUDIR", "ID_STUDIT"},
    {"G_STUDIR", "NUMEROSEQUENZAGRUPPO"},
    {"G_STUDIR", "CODICEGRUPPOSETT"},
    {"G_STUDIR", "VALOREGRUPPONELDOC"},
    {"G_STUDIGR", "CODICEPAZIENTE"},
    {"G_STUDIGR", "NUMEROCICLODICURA"},
    {"G_STUDIGR", "NUMEROSEQUENZAGRUPPO"},
    {"G_STUDIGR", "CODICEGRUPPOSETT"},
    {"G_STUDIGR", "TOTALEGRUPPOSETT"},
    {"G_ANALISIIMPAGATO", "CODICE"},
    {"G_ANALISIIMPAGATO", "VALORETOT"},
    {"G_ANALISIIMPAGATO", "PAGATOTOT"},
    {"G_ANALISIIMPAGATO", "DIFF"},
    {"G_ANALISIIMPAGATO", "RAGSOC"},
    // The client register and its lists.
    {"CLIENTI", "CODICE"},
    {"CLIENTI", "RAGSOC"},
    {"CLIENTI", "COGNOME"},
    {"CLIENTI", "NOME"},
    {"CLIENTI", "INDIRIZZO"},
    {"CLIENTI", "CAP"},
    {"CLIENTI", "CITTA"},
    {"CLIENTI", "PROVINCIA"},
    {"CLIENTI", "SIGLANAZIONE"},
    {"CLIENTI", "PI"},
    {"CLIENTI", "CF"},
    {"CLIENTI", "DATANASCITA"},
    {"CLIENTI", "LUOGONASCITA"},
    {"CLIENTI", "PROVINCIADINASCITA"},
    {"CLIENTI", "SESSO"},
    {"CLIENTI", "CELLRICHIAMIEAVVISI"},
    {"CLIENTI", "TELEFONO"},
    {"CLIENTI", "TELAB"},
    {"CLIENTI", "TELUFF"},
    {"CLIENTI", "TELCEL"},
    {"CLIENTI", "TELFAX"},
    {"CLIENTI", "INVIATODA"},
    {"CLIENTI", "MEDICOCURANTE"},
    {"CLIENTI", "NOTE"},
    {"CLIENTI", "DATIINCOMPLETI"},
    {"CLIENTI", "CONSENSO1RICHIAMI"},
    {"CLIENTI", "CONSENSO2AVVISOVISITE"},
    {"CLIENTI", "CONSENSO3VARIE"},
    {"CLIENTI", "DATARICHIAMO"},
    {"CLIENTI", "AZIONERICHIAMO"},
    {"CLIENTI", "MOTIVORICHIAMO"},
    {"CLIENTI", "NUMEROLIBRETTOSANITARIO"},
    {"CLIENTI", "STATUS"},
    {"CLIENTI", "CLASSIFICAZIONE1"},
    {"CLIENTI", "CLASSIFICAZIONE2"},
    {"CLIENTI", "ESENZIONE"},
    {"CLIENTI", "NUMEROASL"},
    {"CLIENTI", "CODICEREGIONALEMEDICO"},
    {"CLIENTI", "EMAIL"},
    {"CLIENTI", "PEC"},
    {"CLIENTI", "CODICEDESTINATARIO"},
    {"CLIENTI", "NOMEINFORTUNISTICA"},
    {"CLIENTI", "INTESTATARIO"},
    {"CLIENTI", "PERSONACOLLEGATA"},
    {"STATUS", "DESCRIZIONE"},
    {"MOTIVI", "DESCRIZIONE"},
    {"AZIONE", "DESCRIZIONE"},
    {"INFORTUNISTICA", "DESCRIZIONE"},
    {"CLCLI1", "DESCRIZIONE"},
    {"CLCLI1", "DESCRIZIONE1"},
    {"CLCLI2", "DESCRIZIONE"},
    {"CLCLI2", "DESCRIZIONE1"},
    {"ASL", "CODICE"},
    {"ASL", "DESCRIZIONE"},
    {"ASL", "CODICEISTAT"},
    {"CFCODICICATASTALI", "COMUNE"},
    {"CFCODICICATASTALI", "PROVINCIA"},
    {"CFCODICICATASTALI", "CODICECATASTALE"},
    {"PREFATT", "CODICECLIENTE"},
    {"FATTURE", "PIANOTERAPIE"},
    {"FATTURE", "TOTALEFATTURA"},
    // Therapy plans, their rows and the diary they are booked into.
    {"TERAPIE", "ID"},
    {"TERAPIE", "DATA"},
    {"TERAPIE", "NUMERO"},
    {"TERAPIE", "TITOLO"},
    {"TERAPIE", "CLIENTE"},
    {"TERAPIE", "NUMEROIMPEGNATIVAA"},
    {"TERAPIE", "NUMEROIMPEGNATIVAB"},
    {"TERAPIE", "DATAIMPEGNATIVA"},
    {"TERAPIE", "DATAINIZIALE"},
    {"TERAPIE", "DATAFINALE"},
    {"TERAPIE", "DIAGNOSI"},
    {"TERAPIE", "SOLOESEGUITO"},
    {"TERAPIE", "STATUS"},
    {"RIGHTER", "IDTERAPIA"},
    {"RIGHTER", "NUMERORIGA"},
    {"RIGHTER", "DATA"},
    {"RIGHTER", "ORA"},
    {"RIGHTER", "PROFESSIONISTA"},
    {"RIGHTER", "PROFPERS"},
    {"RIGHTER", "PRESTAZIONE"},
    {"RIGHTER", "DESCRPERS"},
    {"RIGHTER", "PRESTFIS"},
    {"RIGHTER", "NOTE"},
    {"RIGHTER", "PC"},
    {"RIGHTER", "IMPORTOPERS"},
    {"RIGHTER", "AGE_IDSCHEDA"},
    {"RIGHTER", "AGE_ORA"},
    {"RIGHTER", "AGE_CODICESTANZA"},
    {"AGETEST", "ID"},
    {"AGETEST", "DATA"},
    {"AGETEST", "CODICEPROFESSIONISTA"},
    {"AGETEST", "TIPOTEMPO"},
    {"AGERIG", "IDSCHEDA"},
    {"AGERIG", "ORA"},
    {"AGERIG", "CODICESTANZA"},
    {"AGERIG", "DATA"},
    {"AGERIG", "CODICEPRESTAZIONE"},
    {"AGERIG", "CODICECLIENTE"},
    {"AGERIG", "CODICECOLLEGAMENTO"},
    {"AGERIG", "TIPOPRESTAZIONE"},
    {"AGERIG", "NOTE"},
    {"AGERIG", "NOTE1"},
    {"AGERIG", "OPERATORE"},
    {"AGERIG", "COGNOMENOME"},
    {"AGERIG", "TEL"},
    {"AGERIG", "IDAGENDA"},
    {"AGERIG", "NUMEROCICLOTERAPIA"},
    {"AGERIG", "NOMEINFORTUNISTICA"},
    {"AGERIG", "EFFETTUATA"},
    {"AGERIG", "FATTURATA"},
    {"AGERIG", "INCASSATA"},
    {"AGERIG", "VALOREPRESTAZIONE"},
    {"AGERIG", "CHIUSA"},
    {"AGERIG", "INF"},
    {"AGERIG", "DATAULTIMAMODIFICA"},
    // Recalls.
    {"RICHIAMI", "ID"},
    {"RICHIAMI", "DATACREAZIONE"},
    {"RICHIAMI", "DATARICHIAMO"},
    {"RICHIAMI", "DATAINVIO"},
    {"RICHIAMI", "TIPOINVIO"},
    {"RICHIAMI", "CODICECLIENTE"},
    {"RICHIAMI", "NOMECLIENTE"},
    {"RICHIAMI", "CODICEPROFESSIONISTA"},
    {"RICHIAMI", "NOMEPROFESSIONISTA"},
    {"RICHIAMI", "CODICEPRESTAZIONE"},
    {"RICHIAMI", "NOMEPRESTAZIONE"},
    {"RICHIAMI", "STATUS"},
    {"RICHIAMI", "TESTOSUGGERITO"},
    {"RICHIAMI", "TESTOINVIATO"},
    {"RICHIAMI", "NUMCELL"},
    {"RICHIAMI", "NUMTEL"},
    {"RICHIAMI", "EMAIL"},
    {"RICHIAMI", "IDLANCIO"},
    {"RICHIAMI", "TITOLOLANCIO"},
};

// Columns of the accounting archive the fee notes and the client's accounting page use.
const Colonna kContabile[] = {
    {"CLIENTI", "CODICE"},
    {"CLIENTI", "RAGSOC"},
    {"CLIENTI", "PFCOGNOME"},
    {"CLIENTI", "PFNOME"},
    {"CLIENTI", "PFDATANASCITA"},
    {"CLIENTI", "PFLUOGONASCITA"},
    {"CLIENTI", "CODICEPAESE"},
    {"CLIENTI", "TELEFONO1"},
    {"CLIENTI", "TELEFONO2"},
    {"CLIENTI", "FAX"},
    {"CLIENTI", "CODICEPAGAMENTO"},
    {"CLIENTI", "CODICEBANCA"},
    {"CLIENTI", "DESCRIZIONEBANCA"},
    {"CLIENTI", "CODICEBANCAABI"},
    {"CLIENTI", "CODICESPORTELLOCAB"},
    {"CLIENTI", "NCONTOCORRENTE"},
    {"CLIENTI", "SPESEINCASSO"},
    {"CLIENTI", "INFO2"},
    {"CLIENTI", "NATURAGIURIDICA"},
    {"CLIENTI", "CONTO"},
    {"BANCHE", "CODICE"},
    {"BANCHE", "DESCRIZIONE"},
    {"BANCHE", "AGENZIA"},
    {"BANCHE", "CODICEBANCAABI"},
    {"BANCHE", "CODICESPORTELLOCAB"},
    {"BANCHE", "NSNUMCONTOCORRENTE"},
    {"SPESEIN", "CODICE"},
    {"SPESEIN", "DESCRIZIONE"},
    {"NATGIU", "CODICE"},
    {"NATGIU", "DESCRIZIONE"},
    {"PAGAMENT", "CODICE"},
    {"PAGAMENT", "DESCRIZIONE"},
    {"PCONTI", "CODICE"},
    {"PCONTI", "MASTRO"},
    {"PCONTI", "CONTO"},
    {"PCONTI", "SOTTOCONTO"},
    {"PCONTI", "DESCRIZIONE"},
    {"PCONTI", "NATURA"},
    {"PCONTI", "TIPO"},
    {"PCONTI", "DATAULTIMOAGGIORNAMENTO"},
    {"PCONTI", "PROGRDARE"},
    {"PCONTI", "PROGRAVERE"},
    {"PCONTI", "TOTALEAPDARE"},
    {"PCONTI", "TOTALEAPAVERE"},
    {"PCONTI", "SALDOAPERTURADARE"},
    {"PCONTI", "SALDOAPERTURAAVERE"},
    {"PNOTAMOV", "CONTO"},
    {"FRASI", "TITOLO"},
    {"FRASI", "MEMOFRASI"},
    {"LINEE", "NOME"},
    {"LINEE", "NCIFRENUMDOC"},
    {"LINEE", "ESTENSIONENUMERAZIONE"},
    {"TIPIDOC", "TIPODOCUMENTO"},
    {"TIPIDOC", "LINEA"},
    {"CODIVA", "CODICE"},
    {"CODIVA", "DESCRIZIONERIDOTTA"},
    {"FATTURE", "ARTICOLO15A"},
    {"FATTURE", "INFO1"},
    {"FATTURE", "BOLLO"},
    {"RIGHE", "CODICEFATTURA"},
};

// The names the archive had before the windows named them: none may come back.
const Colonna kNomiVecchi[] = {
    {"G_ESEGUITO", "CODICECLIENTE"},
    {"G_ESEGUITO", "CODICEPROFESSIONISTA"},
    {"G_PRESTAZ", "CODICEPRESTAZIONE"},
    {"G_PRESTAZ", "DESCRIZIONE"},
    {"G_RATE", "IMPORTO"},
    {"RIGHTER", "ID"},
    {"RIGHTER", "CODICEPRESTAZIONE"},
    {"RIGHTER", "DESCRIZIONE"},
    {"RICHIAMI", "DATA"},
    {"RICHIAMI", "STATO"},
    {"TERAPIE", "NOTE"},
};

// What the tests keep of one column. The type text leaves out width and scale, so each of the
// three can be compared by itself: equal types, but a width that may grow.
struct Campo
{
    // Takes one of three forms: "VARCHAR", "NUMERIC(15)" with the precision but not the decimals,
    // or the bare type code as digits, such as "8".
    QString tipo; // the column's SQL type as Firebird gives it back
    // Counted in characters, not bytes, so a multi-byte character set does not inflate it; 0 for a
    // column that has no character length.
    int caratteri = 0;
    // Decimal places as a positive number: 2 for an amount with cents, 0 for whole numbers and
    // text.
    int scala = 0;
};

// Reads the whole schema in one query, so the tests can then look up hundreds of names without
// going back to the archive. The result is a detached copy: it does not follow later changes to
// the tables.
std::map<QString, Campo> campi(db::Database& d)
{
    // An ordered map is enough here: a table cannot hold two columns of one name, so no key comes
    // up twice.
    std::map<QString, Campo> out;
    // Declared before the query that uses it, so on leaving the function, even by an exception,
    // the query is destroyed first.
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    // System tables keep names in blank-padded columns, hence the TRIM on both halves: without it
    // the key would carry spaces before the dot and no lookup would match. The type facts sit in
    // RDB$FIELDS, reached through the column's field source. COALESCE makes a null system flag
    // count as a user column, and gives 0 where a length, scale or precision is not recorded.
    q.setSql(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
        "COALESCE(F.RDB$FIELD_PRECISION, 0) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    // One row is one column; an archive without user tables would simply give an empty map, and
    // the presence checks would then fail by name.
    for (q.open(); !q.eof(); q.next()) {
        Campo c;
        const int tipo = q.field(1).asInt();
        c.caratteri = q.field(2).asInt();
        // Firebird records decimals as a negative power of ten, so a NUMERIC(15,2) comes back as
        // -2 and is turned into 2 here.
        c.scala = -q.field(3).asInt();
        // 37 is Firebird's code for VARCHAR. A column with decimals is described by its precision
        // instead of its code, because fixed-point numbers are stored as integers and would
        // otherwise look like them. What is left keeps its code, which is enough to tell whether
        // two columns have the same type.
        if (tipo == 37)
            c.tipo = QStringLiteral("VARCHAR");
        else if (c.scala > 0)
            c.tipo = QStringLiteral("NUMERIC(%1)").arg(q.field(4).asInt());
        else
            c.tipo = QString::number(tipo);
        // The first field is already "TABLE.COLUMN", joined in SQL with the same dot that nome
        // uses; changing one separator without the other breaks every lookup made through nome.
        out[q.field(0).asString()] = c;
    }
    // The cursor belongs to the transaction, so it is closed before the transaction ends.
    q.close();
    // Nothing was written; the commit just ends the transaction, leaving none open on the archive
    // while the tests go on.
    t.commit();
    return out;
}

// Builds the key under which campi files a column: {"CLIENTI", "CODICE"} becomes "CLIENTI.CODICE".
// It is also the text printed when a check fails.
QString nome(const Colonna& c)
{
    return QString::fromLatin1(c.tabella) + QLatin1Char('.') + QString::fromLatin1(c.colonna);
}

} // namespace

TEST(SchemaColonne, EveryColumnTheWindowsUseIsThereUnderItsName)
{
    // Declared first so that it outlives the archives created under its paths, which are released
    // before it.
    test::BaseFolder base;
    auto principale = test::createMainArchive(base.path("archivio.fdb"));
    // The accounting archive is built from its one script, apart from the main one, because the
    // two define some tables of the same name with different columns.
    auto contabile = test::createArchive(base.path("contabilita.fdb"), {"contabilita.sql"});
    // Both schemas are read once, up front; the loops below work on these maps alone.
    const auto p = campi(*principale);
    const auto c = campi(*contabile);
    // EXPECT rather than ASSERT, so a single run names each missing column instead of stopping at
    // the first.
    for (const Colonna& col : kPrincipale)
        EXPECT_TRUE(p.count(nome(col))) << "archivio: " << nome(col).toStdString();
    // Looked up in the accounting map, not the main one: CLIENTI and FATTURE appear in both lists,
    // and a mix-up would check the wrong table under a right-looking name.
    for (const Colonna& col : kContabile)
        EXPECT_TRUE(c.count(nome(col))) << "contabilità: " << nome(col).toStdString();
    // The ban holds for the pair, not for the column name alone: G_ESEGUITO.CODICECLIENTE must be
    // gone while G_RATE.CODICECLIENTE is required. A vanished table would also satisfy this loop,
    // but each table named in it has columns in kPrincipale, so its loss is caught above.
    for (const Colonna& col : kNomiVecchi)
        EXPECT_FALSE(p.count(nome(col))) << "nome vecchio: " << nome(col).toStdString();

    // Generators are not columns and so are not in the map; they are looked up one at a time in
    // their own system table, in the main archive.
    for (const char* g : {"ID_G_ESEGUITO_COUNTER", "ID_G_RATE_COUNTER", "ID_G_PRESTAZ_COUNTER",
                          "G_ID_STUDIT_COUNTER", "WUMOCOUNTER", "IDTERAPIECOUNTER",
                          "IDRICHIAMICOUNTER", "IDAGETESTCOUNTER"}) {
        // Generator names are unique, so the count is "1" or "0"; scalar hands it back as text.
        // The padding blanks of the stored name do not matter, since SQL equality ignores trailing
        // spaces.
        EXPECT_EQ(test::scalar(*principale, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                                           "WHERE RDB$GENERATOR_NAME = '%1'")
                                                .arg(QLatin1String(g))),
                  "1")
            << g;
    }
}

// A value copied from one column into another never loses characters or cents: client codes
// land in columns as wide as CLIENTI.CODICE, names in columns as wide as RAGSOC, money in
// NUMERIC(15,2), and the diary's hours and the plan rows' hours are the same "hh:mm" text.
TEST(SchemaColonne, ColumnsThatReceiveAnothersValuesAreAsWideAndMoneyKeepsItsCents)
{
    // A fresh pair of archives again, so nothing here depends on the test above having run.
    test::BaseFolder base;
    auto principale = test::createMainArchive(base.path("archivio.fdb"));
    auto contabile = test::createArchive(base.path("contabilita.fdb"), {"contabilita.sql"});
    const auto p = campi(*principale);
    const auto c = campi(*contabile);

    // One flow of values between two columns. Both ends are written as ready-made map keys, so
    // they go to the lookup without passing through nome.
    struct Copia
    {
        // Looked up in the main archive by both loops below.
        const char* sorgente;
        // Belongs to the main archive in the first list and to the accounting archive in the
        // second, so the same text can mean two different columns.
        const char* destinazione;
    };
    // One source may feed many columns: widening CLIENTI.CODICE means widening each destination
    // listed beside it, or the loop below fails for those left behind.
    const Copia copie[] = {
        {"CLIENTI.CODICE", "G_ESEGUITO.CODICEPAZIENTE"},
        {"CLIENTI.CODICE", "G_RATE.CODICECLIENTE"},
        {"CLIENTI.CODICE", "G_RATE.INTESTATARIO"},
        {"CLIENTI.CODICE", "CLIENTI.INTESTATARIO"},
        {"CLIENTI.CODICE", "CLIENTI.PERSONACOLLEGATA"},
        {"CLIENTI.CODICE", "TERAPIE.CLIENTE"},
        {"CLIENTI.CODICE", "RICHIAMI.CODICECLIENTE"},
        {"CLIENTI.CODICE", "AGERIG.CODICECLIENTE"},
        {"CLIENTI.CODICE", "G_STUDIT.CODICEPAZIENTE"},
        {"CLIENTI.CODICE", "G_STUDIGR.CODICEPAZIENTE"},
        {"CLIENTI.CODICE", "G_ANALISIIMPAGATO.CODICE"},
        {"CLIENTI.RAGSOC", "G_ANALISIIMPAGATO.RAGSOC"},
        {"CLIENTI.RAGSOC", "RICHIAMI.NOMECLIENTE"},
        {"PROFESS.CODICE", "G_ESEGUITO.CODICEDOTTORE"},
        {"PRESTAZ.CODICEPRESTAZIONE", "G_ESEGUITO.CODICEPRESTAZIONE"},
        {"PRESTAZ.CODICEPRESTAZIONE", "RIGHTER.PRESTAZIONE"},
        {"PRESTAZ.CODICEPRESTAZIONE", "AGERIG.CODICEPRESTAZIONE"},
        {"PRESTAZ.DESCRIZIONE1", "RIGHTER.DESCRPERS"},
        {"PROFAPP.CODICE", "RIGHTER.PROFESSIONISTA"},
        {"PROFAPP.DESCRIZIONE", "RIGHTER.PROFPERS"},
        {"AGERIG.ORA", "RIGHTER.AGE_ORA"},
        {"AGERIG.CODICESTANZA", "RIGHTER.AGE_CODICESTANZA"},
        {"AGERIG.TIPOPRESTAZIONE", "RIGHTER.PC"},
        {"INFORTUNISTICA.DESCRIZIONE", "CLIENTI.NOMEINFORTUNISTICA"},
        {"INFORTUNISTICA.DESCRIZIONE", "AGERIG.NOMEINFORTUNISTICA"},
        {"STATUS.DESCRIZIONE", "CLIENTI.STATUS"},
        {"MOTIVI.DESCRIZIONE", "CLIENTI.MOTIVORICHIAMO"},
        {"AZIONE.DESCRIZIONE", "CLIENTI.AZIONERICHIAMO"},
        {"ASL.CODICE", "CLIENTI.NUMEROASL"},
        {"PERSONE.CODICE", "CLIENTI.MEDICOCURANTE"},
    };
    // The pairs are checked by one rule, so a new flow of values needs only a new line in the
    // list.
    for (const Copia& k : copie) {
        // The expectations compare bare numbers and type names; the trace adds the pair to the
        // message, without which a failure would not say which columns disagree.
        SCOPED_TRACE(std::string(k.sorgente) + " -> " + k.destinazione);
        // ASSERT here, unlike in the test above, because at() throws on a key that is not in the
        // map; a missing column must end the test before that.
        ASSERT_TRUE(p.count(k.sorgente) && p.count(k.destinazione));
        const Campo& s = p.at(k.sorgente);
        const Campo& d = p.at(k.destinazione);
        // Text into text, number into the same kind of number. The width is not part of the type
        // text, so a wider VARCHAR still counts as equal.
        EXPECT_EQ(d.tipo, s.tipo);
        // The destination may be wider but not narrower: a 7-character code fits in 7 or 10, not
        // in 6. For columns without a character length both sides are 0 and this holds by itself.
        EXPECT_GE(d.caratteri, s.caratteri);
    }
    // Into the accounting archive: the client's code and names.
    const Copia versoContabilita[] = {
        {"CLIENTI.CODICE", "CLIENTI.CODICE"},
        {"CLIENTI.RAGSOC", "CLIENTI.RAGSOC"},
        {"CLIENTI.COGNOME", "CLIENTI.PFCOGNOME"},
        {"CLIENTI.NOME", "CLIENTI.PFNOME"},
        {"CLIENTI.LUOGONASCITA", "CLIENTI.PFLUOGONASCITA"},
    };
    // Same idea across two archives, so an entry such as CLIENTI.CODICE to itself is no mistake:
    // the left side is the main register, the right side the accounting one.
    for (const Copia& k : versoContabilita) {
        SCOPED_TRACE(std::string(k.sorgente) + " -> contabilità " + k.destinazione);
        // The source is sought in p and the destination in c; exchanging the maps would look for
        // PFCOGNOME in the wrong archive.
        ASSERT_TRUE(p.count(k.sorgente) && c.count(k.destinazione));
        EXPECT_GE(c.at(k.destinazione).caratteri, p.at(k.sorgente).caratteri);
    }
    // The surname and name as wide as the client page's own addition of them would make them.
    EXPECT_GE(p.at("CLIENTI.COGNOME").caratteri, 64);
    // A fixed floor, needed because the pairs above only compare columns with each other and would
    // also pass if both were narrow. As PFCOGNOME and PFNOME must be at least as wide as these,
    // the floor reaches them too.
    EXPECT_GE(p.at("CLIENTI.NOME").caratteri, 64);

    // Amounts need two checks, since the type text holds the precision without the decimals: a
    // NUMERIC(15,4) also reads "NUMERIC(15)" and only its scale of 4 would give it away.
    for (const char* soldi :
         {"G_ESEGUITO.PREZZOPRESTAZIONE", "G_RATE.PIANOPAGAMENTO", "G_RATE.PAGATO",
          "G_PRESTAZ.PREZZOBASE", "G_PRESTAZ.PREZZO3", "RIGHTER.IMPORTOPERS",
          "G_STUDIT.TOTALEDOCUMENTO", "G_STUDIR.VALOREGRUPPONELDOC", "G_STUDIGR.TOTALEGRUPPOSETT",
          "G_ANALISIIMPAGATO.DIFF", "AGERIG.VALOREPRESTAZIONE", "PRESTAZ.PREZZOUNITARIO"}) {
        // Stops before at() can throw, and names the column, as there is no trace in this loop.
        ASSERT_TRUE(p.count(soldi)) << soldi;
        // Fifteen digits in all; with the two decimals checked next, thirteen remain before the
        // point.
        EXPECT_EQ(p.at(soldi).tipo, "NUMERIC(15)") << soldi;
        EXPECT_EQ(p.at(soldi).scala, 2) << soldi;
    }
    // SETTB.ORA does not appear in kPrincipale, so this loop is also what checks that it exists.
    for (const char* ora : {"AGERIG.ORA", "RIGHTER.ORA", "RIGHTER.AGE_ORA", "SETTB.ORA"}) {
        ASSERT_TRUE(p.count(ora)) << ora;
        // Hours are compared as text, which follows the clock as long as the hour has two digits:
        // "09:30" sorts before "10:00", while "9:30" would sort after it.
        EXPECT_EQ(p.at(ora).tipo, "VARCHAR") << ora;
        // Exactly five, the length of "09:30", and not a minimum as for the copied columns. The
        // width alone does not enforce the format.
        EXPECT_EQ(p.at(ora).caratteri, 5) << ora;
    }
}

// Two service codes never share a code; the rows of a plan are keyed by plan and row number.
TEST(SchemaColonne, ServiceCodesAreUniqueAndPlanRowsKeyedByPlanAndNumber)
{
    test::BaseFolder base;
    auto arch = test::createMainArchive(base.path("archivio.fdb"));
    // Runs one statement in a transaction of its own. When the statement is refused, the exception
    // leaves before the commit and reaches the caller's EXPECT_THROW, and the next call starts
    // with a new transaction.
    const auto scrivi = [&](const QString& sql) {
        db::Transaction t(*arch, db::TransactionOptions::main());
        db::Query q(*arch, t);
        q.setSql(sql);
        q.execute();
        // The row has to be committed here, because the following statement runs in another
        // transaction and must find it in place to collide with it.
        t.commit();
    };
    // Not wrapped in an expectation: if this first row cannot be written, the exception fails the
    // test, as the checks after it would mean nothing.
    scrivi("INSERT INTO G_PRESTAZ (ID, CODICE) VALUES (1, 'OTT')");
    // The ID is new and only the code repeats, so the refusal cannot come from a clash of IDs.
    EXPECT_THROW(scrivi("INSERT INTO G_PRESTAZ (ID, CODICE) VALUES (2, 'OTT')"), db::Error);
    // The counterpart: the same statement with a code not yet used goes through, which shows that
    // the refusal above was due to the duplicate and not to the form of the insert.
    EXPECT_NO_THROW(scrivi("INSERT INTO G_PRESTAZ (ID, CODICE) VALUES (3, 'IGO')"));

    // Plan 1, row 1: the pair the next two statements are measured against.
    scrivi("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA) VALUES (1, 1)");
    // The same row number in another plan must be accepted; a key on NUMERORIGA alone would refuse
    // it.
    EXPECT_NO_THROW(scrivi("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA) VALUES (2, 1)"));
    // Here both halves repeat, so the key on the pair must refuse the row.
    EXPECT_THROW(scrivi("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA) VALUES (1, 1)"), db::Error);
}
