// The professionals' accounting profile on both forms of the accounting archive, the agenda
// profiles with their links, and the agenda colour codes, against real archives and files.

#include "core/archivio/completa_archivio.h"
#include "core/context/tabx_form.h"
#include "core/errori/errore_utente.h"
#include "core/grid/qor_grid.h"
#include "platform/localtables/local_table.h"
#include "professionals/ant_pr_form.h"
#include "professionals/colori_form.h"
#include "professionals/dati_prof_app.h"
#include "professionals/prof_app_form.h"
#include "professionals/profilo_contabile.h"
#include "professionisti_di_prova.h"
#include "support/strada.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using localtables::FieldType;
using professionals::TColoriForm;
using professionals::TProfAppForm;
using professionals::TProfiloContabile;

// The demo company with professional 12 and the account prefixes of the main archive.
class Profilo : public test::RegistroProfessionisti, public testing::Test
{
protected:
    // Runs before each test of the fixture and touches only the main archive. Which form the
    // accounting archive takes is left to the test, which calls Relazionale() or Paradox() before
    // Motore(), since Motore() expects the accounting link to succeed.
    void SetUp() override
    {
        // The telephone has 21 characters, more than the 16 of the supplier's column, so the tests
        // can see the cut to "06 1234567890123". The name carries an acute accent in place of an
        // apostrophe: the relational archive keeps it, while the Paradox tables receive a plain
        // apostrophe.
        db::runScript(*archivio,
                      QStringLiteral("INSERT INTO PROFESS (CODICE, RAGSOC, INDIRIZZO, TELEFONO, "
                                     "NOTE) VALUES ('12', 'ROSA D´ORO', 'VIA ROMA 1', "
                                     "'06 123456789012345678', 'Riceve il lunedì');"));
        // Each type, MS and ML, has its own supplier, purchase and service prefix. A prefix is
        // five characters, two of master and three of account, so 40001 gives master 40 and
        // account 001. One description prefix ends with two spaces and the other with none, yet
        // both must come out with a single space before the name.
        const std::pair<const char*, const char*> impostazioni[] = {
            {"ContoFornMedicoMS", "40001"},       {"ContoFornMedicoML", "40002"},
            {"ContoAcqDaFornMedMS", "60001"},     {"ContoAcqDaFornMedML", "60002"},
            {"ContoPrestMedicheMS", "70001"},     {"ContoPrestMedicheML", "70002"},
            {"PrefDescrConAcq", "Acquisti da  "}, {"PrefDescrConPres", "Prestazioni di"}};
        for (const auto& [nome, valore] : impostazioni)
            impostazione(QLatin1String(nome), QLatin1String(valore));
    }

    // The relational accounting archive, the supplier code filled to four characters.
    void Relazionale()
    {
        // The folder has to exist before the archive file is created in it. The same path then
        // goes into the company's parameters, so the engine opens the very file the fixture reads
        // through contabile.
        const QString cartella = ditta.base.path("DEMO/contabilita");
        QDir().mkpath(cartella);
        const QString file = cartella + "/contabilita.fdb";
        contabile = test::createArchive(file, core::SchemiArchivio("contabilita") +
                                                  core::SchemiArchivio("democontabilita"));
        // Changed before the engine connects. With these settings the tests expect professional 12
        // to become supplier 0012 and subaccount 000012.
        db::runScript(
            *contabile,
            QStringLiteral("UPDATE TABX SET TESTO = '0' WHERE NOME = "
                           "'CaratteriRiempimentoFornitori';"
                           "DELETE FROM TABX WHERE NOME = 'CaratteriRiempimentoClienti';"));
        // "Standard Contabilità" picks the form of the accounting archive: FB here, PX in
        // Paradox(). FB also needs the path of the archive file, whereas PX works from the
        // directory alone.
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Directory contabilità", cartella + "/");
        ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
        ditta.parametro(1, "DEMO", "Archivio Brelona FB", file);
    }

    // The accounting program's Paradox tables: the company (codes of four), the chart with its
    // masters, the suppliers.
    void Paradox()
    {
        // Must be set before the first crea(), which appends the subfolder directly to it; hence
        // the closing slash.
        cartellaPx = ditta.base.path("DEMO/contabpx") + "/";
        // NumCaratteri is the length supplier codes are filled to: with 4, professional 12 becomes
        // supplier 0012.
        crea("INITAB/DITTE", "DITTE.DB",
             {{"CodiceDitta", FieldType::Alpha, 10}, {"NumCaratteri", FieldType::Short}},
             {{QStringLiteral("1"), 4}});
        PianoParadox();
        // Created empty, so any row found later was written by the engine. Telefono1 holds 16
        // characters and sets the length of the stored telephone number.
        crea("FORNITO", "FORNITO.DB",
             {{"Codice", FieldType::Alpha, 20},
              {"Conto", FieldType::Alpha, 25},
              {"RagSoc", FieldType::Alpha, 120},
              {"DescrizioneSintetica", FieldType::Alpha, 20},
              {"Indirizzo", FieldType::Alpha, 120},
              {"Telefono1", FieldType::Alpha, 16},
              {"Note", FieldType::Memo, 10}},
             {});
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Directory contabilità", cartellaPx);
        ditta.parametro(1, "DEMO", "Standard Contabilità", "PX");
    }
    // Creates the folder and a new table in it, then appends the rows. A record's values are
    // positional and must follow the order of campi. The table is closed before returning, and
    // later readers open the file afresh.
    void crea(const QString& sotto, const QString& nome, const QVector<localtables::Field>& campi,
              const QVector<localtables::Record>& righe)
    {
        QDir().mkpath(cartellaPx + sotto);
        localtables::Table t(cartellaPx + sotto, nome);
        t.create(campi, 1, 1252, true);
        t.appendAll(righe);
        t.close();
    }
    // The chart of accounts with two of its masters.
    void PianoParadox()
    {
        // Only masters 40 and 60 exist; 70 is left out, so the service account finds no master.
        // Both carry nature PP, which the accounts made under them take over: 60001000012 is
        // therefore PP here, while the relational archive gives it EC.
        QVector<localtables::Record> masters;
        for (const char* m : {"40", "60"})
            masters << localtables::Record{QLatin1String(m),
                                           QLatin1String(m),
                                           QVariant(),
                                           QVariant(),
                                           QStringLiteral("MASTRO"),
                                           QStringLiteral("PP"),
                                           1,
                                           QDate::currentDate(),
                                           0.0};
        // The nine values of each master above match these nine fields one by one, so a field
        // added here needs a value there too. A test also calls this again after deleting the
        // PCONTI folder, to get back a chart holding nothing but the masters.
        crea("PCONTI", "PCONTI.DB",
             {{"Codice", FieldType::Alpha, 25},
              {"Mastro", FieldType::Alpha, 2},
              {"Conto", FieldType::Alpha, 3},
              {"SottoConto", FieldType::Alpha, 15},
              {"Descrizione", FieldType::Alpha, 60},
              {"Natura", FieldType::Alpha, 2},
              {"Tipo", FieldType::Short},
              {"DataUltimoAggiornamento", FieldType::Date},
              {"ProgrDare", FieldType::Currency}},
             masters);
    }

    // Opens the call, builds the data module on its context, connects the accounting archive and
    // only then makes the engine, which takes its accounting state from that module. The
    // parameters must therefore be in place before this is called. The check is an EXPECT because
    // a fatal ASSERT cannot be used in a function that returns a value.
    TProfiloContabile Motore()
    {
        apri(QString());
        // Held by the fixture and not by a local variable, because the engine returned below is
        // built on this module's accounting state and goes on being used by the test.
        dm = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
        EXPECT_TRUE(professionals::CollegaContabilita(*chiamata->Contesto()));
        return TProfiloContabile(*chiamata->Contesto(), dm->DataModule()->StatoContabScad());
    }
    // Returns each row as its fields joined by '|', with null written as empty text, so null and
    // an empty string look the same in the expected values. Every call has its own read-only
    // transaction and so reads what has been committed by then. It needs contabile, hence a test
    // that called Relazionale().
    QStringList contabilita(const QString& sql)
    {
        QStringList r;
        db::Transaction t(*contabile, db::TransactionOptions::readOnly());
        db::Query q(*contabile, t);
        q.setSql(sql);
        for (q.open(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << (q.field(i).isNull() ? QString() : q.field(i).asString());
            r << c.join('|');
        }
        t.commit();
        return r;
    }
    // The Paradox counterpart of contabilita(): it opens the file again at each call and picks the
    // fields by name. Rows come in the table's own order, so tests that compare several of them
    // sort the list first.
    QStringList tabella(const QString& sotto, const QString& nome, const QStringList& campi)
    {
        localtables::Table t(cartellaPx + sotto, nome);
        t.open();
        QStringList r;
        for (int i = 0; i < t.recordCount(); ++i) {
            QStringList c;
            for (const QString& campo : campi)
                c << t.record(i).at(t.fieldIndex(campo)).toString();
            r << c.join('|');
        }
        return r;
    }
    // Links live in the main archive whichever form the accounting takes. Only professional 12 is
    // covered; tests that use 13 run their own query.
    QStringList collegamenti()
    {
        return righe("SELECT CODICEPROFESSIONISTA, TIPOCONTO, CONTO FROM CONTIPR "
                     "WHERE CODICEPROFESSIONISTA = '12'");
    }

    // Null until Relazionale() runs; the Paradox tests never set it.
    std::unique_ptr<db::Database> contabile;
    // Ends with a slash, and stays empty until Paradox() runs.
    QString cartellaPx;
};

// Follows one profile from preview to writing and then repeats both steps. Prepara() only
// describes what the profile would be and what already exists; Crea() writes what that preview
// says is missing.
TEST_F(Profilo, RelazionaleCreaUnaVoltaSolaFornitoreContiECollegamento)
{
    Relazionale();
    TProfiloContabile p = Motore();
    const auto a = p.Prepara("12");
    EXPECT_EQ(a.fornitore, "0012");
    EXPECT_EQ(a.sottoconto, "000012");
    EXPECT_FALSE(a.fornitoreEsiste);
    QStringList codici;
    for (const auto& tipo : a.conti)
        for (const auto& c : tipo)
            codici << c.codice;
    // An account code is the five-character prefix followed by the six-character subaccount: 40001
    // + 000012 = 40001000012. The preview lists the accounts of both types, MS first, each in the
    // order supplier, purchases, services.
    EXPECT_EQ(codici, QStringList({"40001000012", "60001000012", "70001000012", "40002000012",
                                   "60002000012", "70002000012"}));

    const auto esito = p.Crea(a, "MS", true);
    EXPECT_TRUE(esito.fornitoreCreato);
    EXPECT_TRUE(esito.collegamentoCreato);
    // The supplier's texts as the register stores them, cut to what the columns hold.
    EXPECT_EQ(contabilita("SELECT CODICE, CONTO, RAGSOC, TELEFONO1, NOTE FROM FORNITO "
                          "WHERE CODICE = '0012'"),
              QStringList{"0012|40001000012|ROSA D´ORO|06 1234567890123|Riceve il lunedì"});
    // The code is split again into its parts: 40001000012 gives master 40, account 001 and
    // subaccount 000012. The nature differs with the account, PP for the supplier, EC for
    // purchases and ER for services, and only the last two get a description prefix.
    EXPECT_EQ(contabilita("SELECT CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO "
                          "FROM PCONTI WHERE SOTTOCONTO = '000012' ORDER BY CODICE"),
              QStringList({"40001000012|40|001|000012|ROSA D´ORO|PP|3",
                           "60001000012|60|001|000012|Acquisti da ROSA D´ORO|EC|3",
                           "70001000012|70|001|000012|Prestazioni di ROSA D´ORO|ER|3"}));
    // The link points to the service account, 70001, and not to the supplier's own account 40001.
    EXPECT_EQ(collegamenti(), QStringList{"12|MS|70001000012"});

    // A second run finds everything and makes nothing.
    const auto b = p.Prepara("12");
    // The preview has to be taken again: the first one was computed before the writing and still
    // says that the supplier does not exist.
    EXPECT_TRUE(b.fornitoreEsiste);
    EXPECT_EQ(b.tipoFissato, "MS");
    for (const auto& c : b.Conti("MS"))
        EXPECT_TRUE(c.esiste) << c.codice.toStdString();
    const auto niente = p.Crea(b, "MS", true);
    EXPECT_FALSE(niente.fornitoreCreato);
    EXPECT_TRUE(niente.contiCreati.isEmpty());
    EXPECT_FALSE(niente.collegamentoCreato);
    EXPECT_EQ(collegamenti().size(), 1);
}

// Once the profile has begun in one type the type is fixed, and the dialog says why under it:
// the other type's set beside it would make a mixed profile.
TEST_F(Profilo, IlTipoFissatoDiceNellaFinestraPerche)
{
    Relazionale();
    TProfiloContabile p = Motore();
    // The cases share one pair of archives and pile up, so their order matters and shows which
    // sign prevails. The ML account alone fixes ML; a supplier on 40001 then turns the type to MS
    // although that ML account is still in the chart; the ML link finally prevails over the
    // supplier.
    struct Caso
    {
        const char* nome;
        const char* contabilita; // written before the preview, on the accounting archive
        const char* principale;  // and on the main archive
        const char* tipo;
        const char* motivo;
    } casi[] = {
        {"niente", "", "", "", ""},
        {"conti di un tipo", "INSERT INTO PCONTI (CODICE) VALUES ('70002000012');", "", "ML",
         "tipo già iniziato: conti ML già nel piano dei conti (70002000012)"},
        {"conto del fornitore",
         "INSERT INTO FORNITO (CODICE, CONTO) VALUES ('0012', '40001000012');", "", "MS",
         "tipo già iniziato: conto fornitore 40001000012"},
        {"collegamento", "",
         "INSERT INTO CONTIPR (ID, CODICEPROFESSIONISTA, TIPOCONTO, CONTO) VALUES "
         "(GEN_ID(IDCONTIPRCOUNTER, 1), '12', 'ML', '70002000012');",
         "ML", "tipo già scelto: professionista già ribaltato su tabella conti profess."},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        if (*c.contabilita)
            db::runScript(*contabile, QLatin1String(c.contabilita));
        if (*c.principale)
            db::runScript(*archivio, QString::fromUtf8(c.principale));
        const auto a = p.Prepara("12");
        EXPECT_EQ(a.tipoFissato, QLatin1String(c.tipo));
        EXPECT_EQ(a.motivoTipoFissato, QString::fromUtf8(c.motivo));
        // The dialog is built from the preview alone and is never shown or run; its widgets
        // already have their state after construction.
        professionals::TAntPrForm d(nullptr, a);
        EXPECT_EQ(d.ComboTipoMed->isEnabled(), !*c.tipo);
        // isVisible() would be false for any child of a dialog that is not shown. isVisibleTo()
        // tells whether the label would appear once the dialog did.
        EXPECT_EQ(d.LabelMotivoTipo->isVisibleTo(&d), *c.tipo != 0);
        EXPECT_EQ(d.LabelMotivoTipo->text(), QString::fromUtf8(c.motivo));
    }
}

TEST_F(Profilo, PrefissoNonDiCinqueCaratteriRifiutatoPrimaDiScrivere)
{
    Relazionale();
    // Four characters instead of five, set before the engine is built. Only the MS purchase prefix
    // is spoiled; the ML set keeps its valid values.
    impostazione("ContoAcqDaFornMedMS", "6000");
    TProfiloContabile p = Motore();
    // The preview does not reject the bad prefix; the refusal belongs to Crea(), which looks at
    // the settings of the requested type. That is why this same preview can serve for ML further
    // down.
    const auto a = p.Prepara("12");
    // Caught by hand because the message matters too: it must name the setting to correct. FAIL()
    // returns from the test, so a wrongly accepted prefix does not reach the final checks.
    try {
        p.Crea(a, "MS", true);
        FAIL() << "accepted";
    } catch (const core::ErroreUtente& e) {
        EXPECT_TRUE(e.messaggio().contains("ContoAcqDaFornMedMS")) << e.messaggio().toStdString();
    }
    // The spoiled prefix belongs to the purchase account, yet the supplier, whose own prefix 40001
    // is valid, must be absent as well: the check comes before the first write.
    EXPECT_TRUE(contabilita("SELECT CODICE FROM FORNITO WHERE CODICE = '0012'").isEmpty());
    EXPECT_TRUE(collegamenti().isEmpty());
    // The other type's settings do not matter.
    EXPECT_NO_THROW(p.Crea(a, "ML", true));
    EXPECT_EQ(collegamenti(), QStringList{"12|ML|70002000012"});
}

// A write the archive refuses half way (an account, the link) leaves nothing of the profile on
// the relational accounting archive, and a rerun, of either type, makes one whole profile.
TEST_F(Profilo, RelazionaleUnaScritturaRifiutataNonLasciaNullaEIlSecondoGiroLoCompleta)
{
    Relazionale();
    db::runScript(*archivio, "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('13', 'ALTRO');");
    // Builds a trigger on table %1 that refuses an insert when column %2 starts with a prefix
    // listed in RIFIUTI. With that table empty nothing is refused, so a test arms or disarms the
    // refusal by inserting or deleting a row. SET TERM is needed because the trigger's body
    // contains semicolons, which would otherwise end the statement.
    const QString rifiuto =
        QStringLiteral("CREATE TABLE RIFIUTI (PREFISSO VARCHAR(20));"
                       "CREATE EXCEPTION RIFIUTATO 'scrittura rifiutata';"
                       "SET TERM ^;"
                       "CREATE TRIGGER RIFIUTA FOR %1 BEFORE INSERT AS BEGIN"
                       "  IF (EXISTS(SELECT 1 FROM RIFIUTI WHERE NEW.%2 STARTING WITH PREFISSO))"
                       "  THEN EXCEPTION RIFIUTATO; END^"
                       "SET TERM ;^");
    db::runScript(*contabile, rifiuto.arg("PCONTI", "CODICE"));
    // The same trigger goes on the links in the main archive, so a refusal can also come from the
    // other archive than the one holding the supplier and the accounts.
    db::runScript(*archivio, rifiuto.arg("CONTIPR", "CODICEPROFESSIONISTA"));
    TProfiloContabile p = Motore();

    // The first case stops at the purchase account, the middle one of the MS set. The second stops
    // at the link, which is in the main archive: what was written for 13 on the accounting archive
    // must disappear all the same.
    struct Caso
    {
        const char* professionista;
        bool contabilita; // the refusing table is in the accounting archive
        const char* prefisso;
        const char* messaggio;
    } casi[] = {
        {"12", true, "60001", "Errore interno durante la creazione del conto \"60001000012\""},
        {"13", false, "13", "Errore interno durante il salvataggio delle modifiche"},
    };
    for (const Caso& caso : casi) {
        const QString codice = QLatin1String(caso.professionista);
        SCOPED_TRACE(codice.toStdString());
        // The zeros written here are right for two-character codes only: 12 becomes supplier 0012
        // and subaccount 000012.
        const QString fornitore = "00" + codice;
        const QString sottoconto = "0000" + codice;
        db::Database& dove = caso.contabilita ? *contabile : *archivio;
        db::runScript(dove, QStringLiteral("INSERT INTO RIFIUTI VALUES ('%1');")
                                .arg(QLatin1String(caso.prefisso)));
        try {
            p.Crea(p.Prepara(codice), "MS", true);
            FAIL() << "accepted";
        } catch (const core::ErroreUtente& e) {
            EXPECT_TRUE(e.messaggio().startsWith(QLatin1String(caso.messaggio)))
                << e.messaggio().toStdString();
        }
        // Searches by subaccount, which both types share, so an account left over from the failed
        // MS run would also show up in the check after the ML rerun.
        const QString deiSuoiConti =
            "SELECT CODICE FROM PCONTI WHERE SOTTOCONTO = '" + sottoconto + "' ORDER BY CODICE";
        const QString ilFornitore =
            "SELECT CODICE, CONTO FROM FORNITO WHERE CODICE = '" + fornitore + "'";
        const QString iCollegamenti = "SELECT TIPOCONTO, CONTO FROM CONTIPR "
                                      "WHERE CODICEPROFESSIONISTA = '" +
                                      codice + "'";
        EXPECT_TRUE(contabilita(ilFornitore).isEmpty());
        EXPECT_TRUE(contabilita(deiSuoiConti).isEmpty());
        EXPECT_TRUE(righe(iCollegamenti).isEmpty());

        // Nothing was begun: the type is still free, and the rerun makes one profile.
        db::runScript(dove, "DELETE FROM RIFIUTI;");
        // A new preview, taken after the refusal is lifted, must find no trace of the failed run.
        // A supplier left on 40001 would fix the type to MS and close the way to ML.
        const auto a = p.Prepara(codice);
        EXPECT_FALSE(a.fornitoreEsiste);
        EXPECT_EQ(a.tipoFissato, "");
        p.Crea(a, "ML", true);
        EXPECT_EQ(contabilita(ilFornitore), QStringList{fornitore + "|40002" + sottoconto});
        // Exactly the three ML accounts: an MS account surviving from the first attempt would
        // appear as an extra row.
        EXPECT_EQ(contabilita(deiSuoiConti),
                  QStringList({"40002" + sottoconto, "60002" + sottoconto, "70002" + sottoconto}));
        EXPECT_EQ(righe(iCollegamenti), QStringList{"ML|70002" + sottoconto});
    }
}

// On the accounting program's files what was written stays: the rerun sees the type the
// supplier was made for, refuses the other one and completes the profile begun.
TEST_F(Profilo, ParadoxUnGiroFermatoSiCompletaNelSuoTipoSenzaUnSecondoInsieme)
{
    Paradox();
    TProfiloContabile p = Motore();
    const auto a = p.Prepara("12");
    // Removed after the preview, so Prepara() still saw a complete accounting folder and the
    // failure falls inside Crea(), once the supplier has been written and the first account is
    // due.
    QDir(cartellaPx + "PCONTI").removeRecursively();
    EXPECT_THROW(p.Crea(a, "MS", true), core::ErroreUtente);
    // The supplier stays, and its account 40001000012 is the mark by which the next preview
    // recognises a profile begun as MS.
    EXPECT_EQ(tabella("FORNITO", "FORNITO.DB", {"Codice", "Conto"}),
              QStringList{"0012|40001000012"});
    EXPECT_TRUE(collegamenti().isEmpty());

    // The chart comes back with the masters only. No account of professional 12 is in it, so the
    // type found below can come only from the supplier's row.
    PianoParadox();
    const auto b = p.Prepara("12");
    EXPECT_TRUE(b.fornitoreEsiste);
    EXPECT_FALSE(b.collegamentoEsiste);
    EXPECT_EQ(b.tipoFissato, "MS");
    // Crea() itself refuses the other type; the rule does not depend on the dialog's disabled
    // combo. The refusal leaves preview b usable for the MS run that follows.
    EXPECT_THROW(p.Crea(b, "ML", true), core::ErroreUtente);
    const auto esito = p.Crea(b, "MS", true);
    EXPECT_FALSE(esito.fornitoreCreato);
    // The supplier is found and not made again, while all three accounts are still missing,
    // including the supplier's own, which his row already names.
    EXPECT_EQ(esito.contiCreati, QStringList({"40001000012", "60001000012", "70001000012"}));
    EXPECT_TRUE(esito.collegamentoCreato);
    QStringList piano = tabella("PCONTI", "PCONTI.DB", {"Codice"});
    piano.sort();
    // Two masters and three MS accounts, with nothing of the ML set. Sorted as text, "40" comes
    // before "40001000012" because it is its beginning.
    EXPECT_EQ(piano, QStringList({"40", "40001000012", "60", "60001000012", "70001000012"}));
    EXPECT_EQ(tabella("FORNITO", "FORNITO.DB", {"Codice"}), QStringList{"0012"});
    EXPECT_EQ(collegamenti(), QStringList{"12|MS|70001000012"});
}

TEST_F(Profilo, ParadoxCreaUnaVoltaSolaEUnaTabellaMancanteNonLasciaCollegamento)
{
    Paradox();
    TProfiloContabile p = Motore();
    const auto a = p.Prepara("12");
    EXPECT_EQ(a.fornitore, "0012");
    EXPECT_FALSE(a.pianoRelazionale);
    p.Crea(a, "MS", true);
    // The name's acute accent is written as a plain apostrophe in these tables, and the telephone
    // is cut to the column's 16 characters.
    EXPECT_EQ(tabella("FORNITO", "FORNITO.DB", {"Codice", "Conto", "RagSoc", "Telefono1"}),
              QStringList{"0012|40001000012|ROSA D'ORO|06 1234567890123"});
    QStringList piano =
        tabella("PCONTI", "PCONTI.DB", {"Codice", "SottoConto", "Descrizione", "Natura"});
    piano.sort();
    // The nature is copied from the master: PP under 40 and 60, empty under 70, which has no
    // master. The masters sort after their accounts here because the comparison runs on the joined
    // text, where the '0' of "40001" comes before the '|' of "40|".
    EXPECT_EQ(piano, QStringList({"40001000012|000012|ROSA D'ORO|PP", "40||MASTRO|PP",
                                  "60001000012|000012|Acquisti da ROSA D'ORO|PP", "60||MASTRO|PP",
                                  "70001000012|000012|Prestazioni di ROSA D'ORO|"}));
    // The revenue master is missing: said, and the account is made all the same.
    EXPECT_TRUE(
        avvisi().contains("Attenzione: Impossibile trovare il mastro del conto 70001000012"));
    EXPECT_EQ(collegamenti(), QStringList{"12|MS|70001000012"});
    const auto b = p.Prepara("12");
    EXPECT_TRUE(b.fornitoreEsiste);
    EXPECT_TRUE(p.Crea(b, "MS", true).contiCreati.isEmpty());

    // Another professional, and the chart gone meanwhile: the user is told, no link is left.
    db::runScript(*archivio, "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('13', 'ALTRO');");
    // The preview is taken while the chart still exists, so that its loss is met by Crea() and not
    // by Prepara().
    const auto c = p.Prepara("13");
    QDir(cartellaPx + "PCONTI").removeRecursively();
    EXPECT_THROW(p.Crea(c, "ML", true), core::ErroreUtente);
    // The link must not outlive a failure on the accounts, or it would point to an account that is
    // not in the chart.
    EXPECT_TRUE(righe("SELECT ID FROM CONTIPR WHERE CODICEPROFESSIONISTA = '13'").isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Agenda profiles and links

class Agenda : public test::RegistroProfessionisti, public testing::Test
{
protected:
    // The three profiles have distinct parts: T1 has no links and nobody links to it, T2 owns a
    // link, and T3 is the target of that link. The deletion tests depend on this; A01 and the
    // colours are not made here and come from the base fixture.
    void SetUp() override
    {
        db::runScript(*archivio, QStringLiteral(R"(
INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA) VALUES ('T1', 'Primo', '0');
INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA) VALUES ('T2', 'Secondo', '0');
INSERT INTO PROFAPP (CODICE, DESCRIZIONE, FISIOTERAPIA) VALUES ('T3', 'Terzo', '0');
INSERT INTO PROFCOL (CODICE, COLORE, CODICEPROFCOLL, TEMPOOFFSET) VALUES ('T2', 'R', 'T3', 5);
)"));
    }
    // Opens the call first, because uso() builds the data module on its context. The form belongs
    // to the fixture, so the reference is good until TearDown().
    TProfAppForm& agenda()
    {
        apri(QString());
        f.reset(TProfAppForm::CreaConDataModule(nullptr, uso()));
        return *f;
    }
    // Each call replaces the module held by the fixture, and a form goes on using the one it was
    // made with. A test should therefore open a single form this way; a second form takes another
    // operator's module.
    const core::TUsoDataModuleKestrumF* uso()
    {
        dm = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
        return dm.get();
    }
    // The fixed order makes the list comparable, and a link without an offset ends with an empty
    // field, as in "R|T2|".
    QStringList link(const QString& codice)
    {
        return righe("SELECT COLORE, CODICEPROFCOLL, TEMPOOFFSET FROM PROFCOL WHERE CODICE = '" +
                     codice + "' ORDER BY COLORE, CODICEPROFCOLL");
    }
    // Destroys the form while the data module it works on, held by the base fixture, is still
    // there.
    void TearDown() override { f.reset(); }
    std::unique_ptr<TProfAppForm> f;
};

// The linked professional's description is read-only: Tab from his code goes to the offset,
// where the keys typed next belong.
TEST(CollegamentiAgenda, TabDalCodiceCollegatoVaAllOffset)
{
    // The frame is tested alone, without an archive. It must be shown and made active because
    // keyboard focus is given only inside an active window.
    professionals::TFrameProfColEdit2 f(nullptr);
    f.resize(900, 300);
    f.show();
    test::Attiva(f);
    test::Digita(*f.EditCodiceProfColl, QStringLiteral("A01"));
    EXPECT_EQ(QApplication::focusWidget(), f.EditTempoOffset);
    // The keys go to whichever widget has the focus and not to the offset by name. If the focus
    // had stopped on the read-only description, "15" would be lost and the check on the offset
    // would fail.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
    EXPECT_EQ(f.EditTempoOffset->text(), QStringLiteral("15"));
    EXPECT_EQ(f.EditDescrizioneProfColl->text(), QString());
}

TEST_F(Agenda, DalRegistroSulProfiloOProponendoloNuovo)
{
    TProfAppForm& a = agenda();
    // 0001 already has profile A01, so the form goes straight to it without asking anything.
    a.ApriDaProfess("0001");
    EXPECT_EQ(a.ChiaveGriglia(), "A01");
    EXPECT_TRUE(prompts->shown.isEmpty());

    // Answers are queued before the call because the questions come up while it runs: first the
    // consent to a new profile, then its code. The code has ten characters, the longest accepted;
    // the next test has eleven refused.
    prompts->pushAnswer(ui::Answer::Yes);
    prompts->pushInput(QStringLiteral("0123456789"));
    a.ApriDaProfess("P1");
    ASSERT_EQ(a.Modalita(), core::TModalitaRecord::Inserimento)
        << avvisi().join('\n').toStdString();
    EXPECT_EQ(a.FrameProfAppEdit2->EditCodiceCollegamento->text(), "P1");
    EXPECT_EQ(a.FrameProfAppEdit2->EditDescrizione->text(), "BIANCHI LUCA");
    // A tempo that is not a number stops the saving but not the insertion: correcting the field
    // and pressing the button again completes the same record.
    a.FrameProfAppEdit2->EditTempo->setText("2x");
    a.FrameProfAppEdit2->ButtonMemorizza->click();
    EXPECT_EQ(avvisi().last(), "Attenzione: impostare un valore numerico valido per \"Tempo\"");
    a.FrameProfAppEdit2->EditTempo->setText("20");
    a.FrameProfAppEdit2->ComboClassificazione->setCurrentIndex(1);
    a.FrameProfAppEdit2->ButtonMemorizza->click();
    EXPECT_EQ(a.Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, TEMPO, CODICECOLLEGAMENTO, FISIOTERAPIA FROM "
                    "PROFAPP WHERE CODICECOLLEGAMENTO = 'P1'"),
              QStringList{"0123456789|BIANCHI LUCA|20|P1|0"});
}

TEST_F(Agenda, CodiciNuoviEAnnullamento)
{
    TProfAppForm& a = agenda();
    struct Caso
    {
        const char* codice;
        const char* avviso;
    };
    // One case for each check on a new code: missing, eleven characters where ten are allowed, and
    // already taken by a profile from SetUp(). The form must stay in consultation each time,
    // without beginning a record.
    for (const Caso& c : {Caso{"", "Specificare un codice"},
                          Caso{"01234567890", "Inserire un codice di al massimo 10 caratteri"},
                          Caso{"T1", "Attenzione: il codice inserito è già in uso"}}) {
        prompts->pushInput(QLatin1String(c.codice));
        a.FrameProfAppEdit1->ButtonNuovo->click();
        EXPECT_EQ(a.Modalita(), core::TModalitaRecord::Consultazione)
            << ::testing::PrintToString(c.codice);
        EXPECT_EQ(avvisi().last(), QString::fromUtf8(c.avviso));
    }
    prompts->pushInput(QStringLiteral("N1"));
    a.FrameProfAppEdit1->ButtonNuovo->click();
    ASSERT_EQ(a.Modalita(), core::TModalitaRecord::Inserimento);
    // The row is in the archive as soon as the insertion begins, before anything is saved. This
    // reserves the code, and it is also why cancelling has to delete the row again.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PROFAPP WHERE CODICE = 'N1'"), "1");
    a.FrameProfAppEdit2->ButtonAnnulla->click();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PROFAPP WHERE CODICE = 'N1'"), "0");
}

TEST_F(Agenda, EliminazioniRifiutateFinchéQualcunoLoUsa)
{
    TProfAppForm& a = agenda();
    struct Caso
    {
        const char* codice;
        const char* avviso;
    };
    // Each profile is held by something different: A01 by its base week, T2 by the links it owns,
    // T3 by being the target of a link. In the last case the message names the profile to go to,
    // T2.
    for (const Caso& c :
         {Caso{"A01", "Attenzione: eliminare prima la settimana base associata"},
          Caso{"T2", "Attenzione: eliminare prima i professionisti collegati"},
          Caso{"T3", "Attenzione: il professionista è collegato ai profili agenda T2: eliminare "
                     "prima quei collegamenti"}}) {
        // The button acts on the current row, so a failed positioning would try the deletion on
        // another profile; the ASSERT stops the test first.
        ASSERT_TRUE(a.Posiziona(c.codice));
        a.FrameProfAppEdit1->ButtonElimina->click();
        EXPECT_EQ(avvisi().last(), QString::fromUtf8(c.avviso));
        EXPECT_EQ(
            valore(
                QStringLiteral("SELECT COUNT(*) FROM PROFAPP WHERE CODICE = '%1'").arg(c.codice)),
            "1");
    }
    ASSERT_TRUE(a.Posiziona("T1"));
    prompts->pushAnswer(ui::Answer::Yes);
    a.FrameProfAppEdit1->ButtonElimina->click();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PROFAPP WHERE CODICE = 'T1'"), "0");
}

TEST_F(Agenda, CollegamentiConLeLoroVerifiche)
{
    TProfAppForm& a = agenda();
    ASSERT_TRUE(a.Posiziona("T1"));
    // The links page works on the profile selected at this moment, so T1 has to be positioned
    // first.
    ASSERT_TRUE(a.VaiAProfCollegati());
    auto* e = a.FrameProfColEdit2;
    struct Caso
    {
        const char* colore;
        const char* collegato;
        const char* offset;
        const char* avviso;
    };
    // The rows follow the order of the checks: the colour, then the linked code, then the offset,
    // each with the earlier fields already valid. The values with an apostrophe must get the
    // ordinary "not existing" message and not an error from a broken query.
    for (const Caso& c : {
             Caso{"", "T2", "", "Attenzione: è necessario specificare un colore"},
             Caso{"Z", "T2", "", "Attenzione: è necessario specificare un colore esistente"},
             Caso{"'", "T2", "", "Attenzione: è necessario specificare un colore esistente"},
             Caso{"R", "", "", "Attenzione: è necessario specificare un professionista collegato"},
             Caso{"R", "T1", "",
                  "Attenzione: non è possibile collegare un professionista a se "
                  "stesso"},
             Caso{"R", "X'9", "",
                  "Attenzione: è necessario specificare un professionista collegato esistente"},
             Caso{"R", "T2", "dieci",
                  "Attenzione: impostare un valore numerico valido per \"Tempo offset\""},
         }) {
        a.FrameProfColEdit1->ButtonNuovo->click();
        e->EditColore->setText(QLatin1String(c.colore));
        e->EditCodiceProfColl->setText(QLatin1String(c.collegato));
        e->EditTempoOffset->setText(QLatin1String(c.offset));
        EXPECT_FALSE(a.MemorizzazioneProfCol()) << c.avviso;
        EXPECT_EQ(avvisi().last(), QString::fromUtf8(c.avviso));
        // Leaves the refused insertion, so the next case starts again from ButtonNuovo with the
        // page in its normal state.
        e->ButtonAnnulla->click();
    }
    EXPECT_TRUE(link("T1").isEmpty());

    // The same linked profile under two colours, never twice under one.
    for (const char* colore : {"R", "G", "R"}) {
        // The third round repeats R with T2 and must be refused, while G with the same T2 passes:
        // the colour is part of what makes a link unique. The cancel at the end closes that
        // refused insertion.
        a.FrameProfColEdit1->ButtonNuovo->click();
        e->EditColore->setText(QLatin1String(colore));
        e->EditCodiceProfColl->setText("T2");
        a.MemorizzazioneProfCol();
        e->ButtonAnnulla->click();
    }
    EXPECT_EQ(avvisi().last(), "Attenzione: il collegamento inserito esiste già");
    EXPECT_EQ(link("T1"), QStringList({"G|T2|", "R|T2|"}));
    EXPECT_EQ(a.GridProfCol->model()->rowCount(), 2);

    // Another operator made the link meanwhile: the archive's key refuses the second one.
    db::runScript(*archivio, "INSERT INTO PROFCOL (CODICE, COLORE, CODICEPROFCOLL) VALUES "
                             "('T1', 'V', 'T3');");
    // Called on the data object directly, so the form's own search for duplicates has no part in
    // it. The violation of the key must reach the caller as a user error.
    EXPECT_THROW(a.Dati().InserisciCollegamento("T1", "V", "T3", QVariant()), core::ErroreUtente);

    // "&Azzera" takes this profile's links and nothing else.
    prompts->pushAnswer(ui::Answer::Yes);
    a.FrameProfColEdit1->ButtonAzzera->click();
    // The V link written by the other operator goes too, although this page never inserted it: the
    // clearing goes by profile and not by the rows made here.
    EXPECT_TRUE(link("T1").isEmpty());
    EXPECT_EQ(link("T2"), QStringList{"R|T3|5"});
}

TEST_F(Agenda, DueOperatoriSulloStessoCodiceOSulloStessoCollegamento)
{
    TProfAppForm& a = agenda();
    Altro altro = altroOperatore();
    // Works on the second operator's data module and must be destroyed before it. Being declared
    // after altro, it would be even if the test stopped early at an ASSERT.
    std::unique_ptr<TProfAppForm> b(TProfAppForm::CreaConDataModule(nullptr, altro.dm.get()));

    // One new code: the first takes it, the second is told.
    prompts->pushInput(QStringLiteral("N1"));
    a.FrameProfAppEdit1->ButtonNuovo->click();
    ASSERT_EQ(a.Modalita(), core::TModalitaRecord::Inserimento);
    // Both forms draw on the same queue of answers, so each code is pushed right before the click
    // that uses it. The second N1 is refused although the first operator has not saved yet,
    // because the row was written when his insertion began.
    prompts->pushInput(QStringLiteral("N1"));
    b->FrameProfAppEdit1->ButtonNuovo->click();
    EXPECT_EQ(b->Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(avvisi().last(), "Attenzione: il codice inserito è già in uso");
    a.FrameProfAppEdit2->EditDescrizione->setText("Nuovo");
    a.FrameProfAppEdit2->ButtonMemorizza->click();
    EXPECT_EQ(a.Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM PROFAPP WHERE CODICE = 'N1'"),
              QStringList{"N1|Nuovo"});

    // One new link, both pages open on T1.
    ASSERT_TRUE(a.Posiziona("T1"));
    ASSERT_TRUE(b->Posiziona("T1"));
    ASSERT_TRUE(a.VaiAProfCollegati());
    ASSERT_TRUE(b->VaiAProfCollegati());
    // Both pages are filled in before either is saved, so the second one can learn of the
    // duplicate only at the moment of saving.
    for (TProfAppForm* w : {&a, b.get()}) {
        w->FrameProfColEdit1->ButtonNuovo->click();
        w->FrameProfColEdit2->EditColore->setText("R");
        w->FrameProfColEdit2->EditCodiceProfColl->setText("T2");
    }
    EXPECT_TRUE(a.MemorizzazioneProfCol());
    // Empties the messages collected so far, so that the comparison below shows the second
    // operator's warning and nothing else.
    prompts->clear();
    EXPECT_FALSE(b->MemorizzazioneProfCol());
    EXPECT_EQ(avvisi(), QStringList{"Attenzione: il collegamento inserito esiste già"});
    EXPECT_EQ(link("T1"), QStringList{"R|T2|"});
    b->FrameProfColEdit2->ButtonAnnulla->click();
    b.reset();
}

TEST_F(Agenda, AzzeraNonRiuscitoLasciaTuttiICollegamenti)
{
    archivio->executeImmediate(QStringLiteral("CREATE EXCEPTION PROFCOL_FERMO 'fermo'"));
    // Blocks the deletion of links to T3 only. The statement is run on its own, so the semicolons
    // in its body need no SET TERM here.
    archivio->executeImmediate(
        QStringLiteral("CREATE TRIGGER PROFCOL_NON_SI_TOCCA FOR PROFCOL BEFORE DELETE AS BEGIN "
                       "IF (OLD.CODICEPROFCOLL = 'T3') THEN EXCEPTION PROFCOL_FERMO; END"));
    // A second link of T2 that the trigger would let go. Without it the test could not tell a
    // clearing undone as a whole from one that merely skipped the refused row.
    db::runScript(*archivio, QStringLiteral("INSERT INTO PROFCOL (CODICE, COLORE, "
                                            "CODICEPROFCOLL) VALUES ('T2', 'G', 'T1');"));
    TProfAppForm& a = agenda();
    ASSERT_TRUE(a.Posiziona("T2"));
    ASSERT_TRUE(a.VaiAProfCollegati());
    prompts->pushAnswer(ui::Answer::Yes);
    a.FrameProfColEdit1->ButtonAzzera->click();
    EXPECT_EQ(avvisi().last(), "Errore interno: impossibile eliminare tutti i record");
    // The G link could have been deleted and is still there: the clearing takes all the links or
    // none.
    EXPECT_EQ(link("T2"), (QStringList{"G|T1|", "R|T3|5"}));
}

// ---------------------------------------------------------------------------------------------
// Colour codes

class Colori : public Agenda
{
protected:
    // Built like agenda() and with the same limit of one form for each test. The profiles and the
    // link from Agenda::SetUp() are there too, and the refused deletion of R relies on them.
    TColoriForm& colori()
    {
        apri(QString());
        c.reset(TColoriForm::CreaConDataModule(nullptr, uso()));
        return *c;
    }
    // The colour form goes first, then the base class does its own cleaning.
    void TearDown() override
    {
        c.reset();
        Agenda::TearDown();
    }
    std::unique_ptr<TColoriForm> c;
};

TEST_F(Colori, RossoDipintoEScelteDelSelettore)
{
    TColoriForm& w = colori();
    ASSERT_TRUE(w.Posiziona("R"));
    // The query's current row serves as the row of the grid's model, so the cell examined is the
    // one of code R.
    const QModelIndex i = w.Griglia()->model()->index(w.QueryPrincipale()->RigaCorrente(), 0);
    EXPECT_EQ(w.Griglia()->model()->data(i, Qt::BackgroundRole).value<QColor>(),
              QColor(255, 0, 0));
    EXPECT_EQ(w.FrameColoriEdit1->EditNomeColore->text(), "Rosso");
    // The list shows the colour by its name, not its number.
    auto* modello = w.Griglia()->model();
    // The column is looked up by its heading, so the test does not depend on the order of the
    // columns. The ASSERT after the loop keeps a missing heading from becoming an invalid index.
    int colonna = -1;
    for (int c = 0; c < modello->columnCount(); ++c)
        if (modello->headerData(c, Qt::Horizontal).toString() == "Colore")
            colonna = c;
    ASSERT_GE(colonna, 0);
    EXPECT_EQ(modello->data(modello->index(i.row(), colonna)).toString(), "Rosso");

    // Opens the form as a selector already placed on G. Returning from it must both set Scelto and
    // give the code, since the caller reads the two.
    w.SettaPerRicerca("G");
    EXPECT_EQ(w.ChiaveGriglia(), "G");
    w.FrameColoriRicerche->ButtonRitorna->click();
    EXPECT_TRUE(w.Scelto);
    EXPECT_EQ(w.CodiceScelto(), "G");
}

TEST_F(Colori, EditSuUnColoreCancellatoNelFrattempo)
{
    TColoriForm& w = colori();
    ASSERT_TRUE(w.Posiziona("G"));
    // Deleted behind the form's back: the grid still shows G as the current row. Pressing Edit
    // must notice that the row is gone, answer with the warning used for a colour taken by another
    // user, and stay in consultation.
    db::runScript(*archivio, QStringLiteral("DELETE FROM COLORI WHERE CODICE = 'G';"));
    w.FrameColoriEdit1->ButtonEdit->click();
    EXPECT_EQ(avvisi().last(), "Attenzione: il colore corrente è in uso da un'altro utente");
    EXPECT_EQ(w.Modalita(), core::TModalitaRecord::Consultazione);
}

TEST_F(Colori, CodiciNuoviRicercaPerLetteraEdEliminazioneRifiutata)
{
    TColoriForm& w = colori();
    struct Caso
    {
        const char* codice;
        const char* avviso;
    };
    // The three refusals are a code longer than one character, a character that is not allowed,
    // and a code already present.
    for (const Caso& k :
         {Caso{"RR", "Inserire un codice di un solo carattere"},
          Caso{"'",
               "Attenzione: il codice di un colore non può essere un apostrofo né uno spazio"},
          Caso{"R", "Attenzione: il codice inserito è già in uso per un altro colore"}}) {
        prompts->pushInput(QLatin1String(k.codice));
        w.FrameColoriEdit1->ButtonNuovo->click();
        EXPECT_EQ(avvisi().last(), QString::fromUtf8(k.avviso));
    }
    prompts->pushInput(QStringLiteral("Z"));
    w.FrameColoriEdit1->ButtonNuovo->click();
    ASSERT_EQ(w.Modalita(), core::TModalitaRecord::Inserimento);
    // The code alone is not enough: saving without a colour is refused and the insertion stays
    // open, so the fields can be filled in and saved afterwards.
    w.FrameColoriEdit2->ButtonMemorizza->click();
    EXPECT_EQ(avvisi().last(), "Selezionare un colore");
    w.FrameColoriEdit2->ComboDecodColore->setCurrentText("Rosso");
    w.FrameColoriEdit2->EditDescrizione->setText("Urgenze d'estate");
    w.FrameColoriEdit2->ButtonMemorizza->click();
    // The colour is stored as a number, 255 for "Rosso", the same red the grid paints as
    // QColor(255, 0, 0). The apostrophe typed in the description is stored as an acute accent.
    EXPECT_EQ(righe("SELECT COLORE, DESCRIZIONE FROM COLORI WHERE CODICE = 'Z'"),
              QStringList{"255|Urgenze d´estate"});

    // A letter selects its code.
    w.FrameColoriEdit1->ButtonRicerche->click();
    w.FrameColoriRicerche->EditCodice->setText("Z");
    w.FrameColoriRicerche->ButtonAttivaSelez->click();
    EXPECT_EQ(w.Griglia()->model()->rowCount(), 1);
    EXPECT_EQ(w.ChiaveGriglia(), "Z");
    // Lifts the selection, which had left only Z in the grid; R could not be found below
    // otherwise.
    w.FrameColoriRicerche->ButtonAnnullaSelez->click();

    // R is used by T2's link.
    w.FrameColoriRicerche->ButtonChiudi->click();
    ASSERT_TRUE(w.Posiziona("R"));
    // Even with the confirmation ready the deletion must not go through, because T2's link to T3
    // uses colour R.
    prompts->pushAnswer(ui::Answer::Yes);
    w.FrameColoriEdit1->ButtonElimina->click();
    EXPECT_TRUE(avvisi().last().startsWith("Attenzione: il colore è usato"))
        << avvisi().last().toStdString();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM COLORI WHERE CODICE = 'R'"), "1");
}

} // namespace
