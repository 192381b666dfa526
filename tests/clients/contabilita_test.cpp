/*
 * Checks the accounting side of the clients: normalising and composing ledger account codes, the
 * windows that make or link an account, the client's accounting row, and the pick forms for
 * payments, banks and legal natures. A helper class builds a throwaway company and writes just the
 * tables a test asks for, so tables and settings must be in place before a window is opened on
 * them. Scripted answers are queued before the click that raises the question, because the click
 * runs the whole dialogue before it returns. Results are then read back from the tables through
 * fresh table objects or a separate connection, not from the window alone.
 */
#include "clients/contabilita/conto_form.h"
#include "clients/contabilita/dati_contabili.h"
#include "clients/contabilita/scelte_contabili.h"
#include "core/datasets/data_set_tabella_locale.h"
#include "core/errori/errore_utente.h"
#include "core/grid/qor_grid.h"
#include "core/grid/strumento_query_locale.h"
#include "host/archivi_demo.h"
#include "query/finestre/query_form.h"
#include "query/locale/nim_query_form.h"
#include "support/comandi_in_vista.h"
#include "support/contesto_di_prova.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using localtables::Field;
using localtables::FieldType;
using localtables::Record;

namespace {

// A company with the accounting program's tables in both forms: the file-based ones under
// "ContabDir" (only those a test asks for) and the relational archive on IBDatabase5.
class Contabilita
{
public:
    // Starts on the file-based standard "PX" with an empty accounting folder. A test adds tables
    // with the methods below and moves to the relational standard by calling relazionale().
    Contabilita()
    {
        // The closing slash matters: tabella() and record() append the subfolder name directly to
        // this path.
        cartella = c.base.folder() + QStringLiteral("contab/");
        QDir().mkpath(cartella);
        parametro("ContabDir", cartella);
        parametro("StandardContabilita", "PX");
        // This client goes into the main archive, not the accounting one. Its name runs past 32
        // characters: "D'ANGELO LUCA MARIA ANTONIO" takes 27 and " FRANCESCO" would bring it to
        // 37, so a description cut between words at 32 ends with ANTONIO.
        c.principale->executeImmediate(
            QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('1234', "
                           "'D''ANGELO LUCA MARIA ANTONIO FRANCESCO GIUSEPPE')"));
    }

    // Tries to change the setting first and inserts it only when SetV answers false, so the same
    // name can be set twice: the constructor writes "PX" in StandardContabilita and relazionale()
    // later turns it into "FB".
    void parametro(const char* nome, const QString& valore)
    {
        if (!ctx().SetV(QString::fromLatin1(nome), valore))
            ctx().Inserisci(QStringLiteral("MRV"), QString::fromLatin1(nome), {}, valore, {}, {},
                            {}, {}, {});
    }

    core::TTabXForm& ctx() { return *c.ctx; }

    // A Paradox table of the accounting program.
    void tabella(const QString& sottocartella, const QString& nome, const QVector<Field>& campi,
                 const QVector<Record>& righe)
    {
        // Each table has a folder of its own below the accounting folder, and the nested ones such
        // as INITAB/DITTE are made in one go by mkpath.
        const QString dir = cartella + sottocartella;
        QDir().mkpath(dir);
        localtables::Table t(dir, nome);
        t.create(campi, 1, 1252, true);
        t.appendAll(righe);
    }

    // The 14 columns are filled by position, so their order must match the record that Conto()
    // builds. A column added or moved here has to be added or moved there too.
    void pconti(const QVector<Record>& righe)
    {
        tabella("PCONTI", "PCONTI.DB",
                {{"Codice", FieldType::Alpha, 20},
                 {"Mastro", FieldType::Alpha, 2},
                 {"Conto", FieldType::Alpha, 3},
                 {"SottoConto", FieldType::Alpha, 15},
                 {"Descrizione", FieldType::Alpha, 60},
                 {"Natura", FieldType::Alpha, 2},
                 {"Tipo", FieldType::Short},
                 {"DataUltimoAggiornamento", FieldType::Date},
                 {"ProgrDare", FieldType::Currency},
                 {"ProgrAvere", FieldType::Currency},
                 {"TotaleAPDare", FieldType::Currency},
                 {"TotaleAPAvere", FieldType::Currency},
                 {"SaldoAperturaDare", FieldType::Currency},
                 {"SaldoAperturaAvere", FieldType::Currency}},
                righe);
    }

    // Writes the single company row with the master-and-account codes that the file-based window
    // offers in its combo. An omitted second code is stored as null rather than as an empty
    // string.
    void ditte(const QString& mastro1, const QString& mastro2 = {})
    {
        tabella("INITAB/DITTE", "DITTE.DB",
                {{"CodiceDitta", FieldType::Alpha, 10},
                 {"MastroClienti1", FieldType::Alpha, 8},
                 {"MastroClienti2", FieldType::Alpha, 8}},
                {{QStringLiteral("1"), mastro1, mastro2.isEmpty() ? QVariant() : mastro2}});
    }

    // Two clients that differ in how much they hold: 0000007 has a payment, a bank and a legal
    // nature, while 0000008 has only its code and name, which shows how null fields are read back.
    void clienti()
    {
        tabella("CLIENTI", "CLIENTI.DB",
                {{"Codice", FieldType::Alpha, 20},
                 {"RagSoc", FieldType::Alpha, 120},
                 {"CodicePagamento", FieldType::Long},
                 {"CodiceBanca", FieldType::Long},
                 {"DescrizioneBanca", FieldType::Alpha, 60},
                 {"CodiceBancaABI", FieldType::Alpha, 10},
                 {"CodiceSportelloCAB", FieldType::Alpha, 10},
                 {"NContoCorrente", FieldType::Alpha, 30},
                 {"SpeseIncasso", FieldType::Alpha, 10},
                 {"Info2", FieldType::Alpha, 60},
                 {"NaturaGiuridica", FieldType::Alpha, 10},
                 {"Conto", FieldType::Alpha, 20}},
                {{QStringLiteral("0000007"),
                  QStringLiteral("ROSSI MARIO"),
                  1,
                  2,
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  QStringLiteral("PF"),
                  {}},
                 {QStringLiteral("0000008"),
                  QStringLiteral("VERDI ANNA"),
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  {}}});
    }

    // The relational accounting archive, linked as IBDatabase5.
    void relazionale(const QString& dati = {})
    {
        // The archive is created and filled through contab, the tests' own connection, and only
        // then attached a second time as IBDatabase5, the one the code under test works on.
        archivio = c.base.folder() + QStringLiteral("contabilita.fdb");
        contab =
            test::createArchive(archivio, host::SchemiArchivio(QStringLiteral("contabilita")));
        if (!dati.isEmpty())
            db::runScript(*contab, dati);
        // From here two connections share one archive file. What a window writes through
        // IBDatabase5 is visible to valore(), which reads through contab, only once it has been
        // committed.
        ctx().IBDatabase5.setName(archivio);
        ctx().IBDatabase5.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        parametro("StandardContabilita", "FB");
    }

    // Needs relazionale() to have run first, because contab is a null pointer until then.
    QString valore(const QString& sql) { return test::scalar(*contab, sql); }

    // A record of a file-based table by key, its fields joined by "|".
    QString record(const QString& sottocartella, const QString& nome, const QString& chiave)
    {
        // The table is opened anew at each call, so the answer is what the file holds now. Null
        // fields become empty text, hence runs of bars in the expected strings, and a missing key
        // gives "(nessuno)", so absence can be tested with the same call.
        localtables::Table t(cartella + sottocartella, nome);
        t.open();
        const int r = t.seek({chiave});
        if (r < 0)
            return QStringLiteral("(nessuno)");
        QStringList campi;
        for (const QVariant& v : t.record(r))
            campi << v.toString();
        return campi.join(QLatin1Char('|'));
    }

    // Declared first and therefore destroyed last: contab closes its archive before the context
    // that owns the base folder goes away.
    test::ContestoDiProva c;
    QString cartella;
    QString archivio;
    std::unique_ptr<db::Database> contab;
};

// Builds a PCONTI row by cutting the code at fixed places: two characters of master, three of
// account, the rest as sub-account. "01001000123" gives 01, 001 and 000123, while "05" leaves the
// last two empty. The type passed with it follows the level: 1 for a master, 2 for an account, 3
// for a sub-account.
Record Conto(const QString& codice, int tipo, const QString& descrizione)
{
    return {codice,
            codice.left(2),
            codice.mid(2, 3),
            codice.mid(5),
            descrizione,
            QVariant(),
            tipo,
            QDate(2026, 1, 1),
            0.0,
            0.0,
            0.0,
            0.0,
            0.0,
            0.0};
}

// ---------------------------------------------------------------------------------------------
// Account codes.

TEST(CodiciConto, NormContoSulPianoDeiConti)
{
    // The chart holds one complete numeric branch, a master without accounts (02) and a branch
    // with letters. In the last one each part is filled on the right to its width: A_ is 2
    // characters, BC_ is 3 and D_____ is 6.
    Contabilita a;
    a.pconti({Conto("01", 1, "CREDITI"), Conto("01001", 2, "CLIENTI"),
              Conto("01001000123", 3, "ROSSI MARIO"), Conto("02", 1, "DEBITI"),
              Conto("A_", 1, "ALFA"), Conto("A_BC_", 2, "ALFA BC"),
              Conto("A_BC_D_____", 3, "ALFA BC D")});
    struct Caso
    {
        const char* digitato;
        const char* codice;
        const char* descrizione;
    };
    // Numeric parts are filled with zeros on the left to 2, 3 and 6 digits, so "1.1.123" becomes
    // 01, 001, 000123. When a level is not found or not given, the code stops at the last level
    // found and asterisks take the width of the next one: six after 01001, three after 01, two
    // when not even the master exists.
    const Caso casi[] = {
        {"01.001.123", "01001000123", "ROSSI MARIO"},
        {"1.1.123", "01001000123", "ROSSI MARIO"},
        {"01 001", "01001******", ""}, // an account: its sub-accounts to choose
        {"01", "01***", ""},           // a master alone
        {"01.002.5", "01***", ""},     // the master is there, not its account
        {"02.001.1", "02***", ""},
        {"99.1.1", "**", ""},                   // no such master
        {"A.BC.D", "A_BC_D_____", "ALFA BC D"}, // letters are filled with "_", not zeros
        {"01..123", "01", ""},                  // two separators: the account is empty
    };
    // One object serves all the cases, so a result must not depend on the code normalised before
    // it.
    clients::TNormConForm norm(&a.ctx());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.digitato);
        QString codice = QString::fromLatin1(c.digitato);
        // Both arguments are read and rewritten by the call. Starting from a non-empty description
        // proves that it is cleared when no full account is found, and not just left alone.
        QString descrizione = QStringLiteral("vecchia");
        norm.NormConto(codice, descrizione);
        EXPECT_EQ(codice, QString::fromLatin1(c.codice));
        EXPECT_EQ(descrizione, QString::fromLatin1(c.descrizione));
    }
}

TEST(CodiciConto, NormContoEuroEComponiCodiceConto)
{
    // The six levels here are 2, 2, 2, 3, 3 and 3 characters wide: "1.2.3.4.5.6" gives 01, 02, 03,
    // 004, 005, 006. Levels not typed add nothing, so "1.2" stops at 0102, and a letter is filled
    // on its right with "_". The method is static and looks at no chart of accounts.
    const std::pair<const char*, const char*> euro[] = {
        {"1.2.3.4.5.6", "010203004005006"}, {"1.2", "0102"}, {"A.1", "A_01"}, {"", ""}};
    for (const auto& [digitato, atteso] : euro) {
        QString codice = QString::fromLatin1(digitato);
        clients::TNormConForm::NormContoEuro(codice);
        // PrintToString puts the input in quotes, so a failure on the empty code still shows which
        // case it was.
        EXPECT_EQ(codice, QString::fromLatin1(atteso)) << ::testing::PrintToString(digitato);
    }

    Contabilita a;
    // The two configured codes take different roads: 1001 has four digits and no row in PCONTI,
    // while 05001 is complete and has its description there.
    a.relazionale(QStringLiteral(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'Mastro1Cli', '1001');"
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'Mastro2Cli', '05001');"
        "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, DESCRIZIONE, TIPO) VALUES ('05001', '05', "
        "'001', 'CLIENTI', 2);"
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('1234', 'BIANCHI ANNA');"
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('12345678', 'VERDI LUCA');"));
    clients::TContoFBForm f(nullptr, &a.ctx(), QStringLiteral("1234"), QString());
    // A configured code without its account is listed as the code alone.
    EXPECT_EQ(f.ComboMastroConto->itemText(1), QStringLiteral("1001"));
    EXPECT_EQ(f.ComboMastroConto->itemText(2), QStringLiteral("05001 - CLIENTI"));
    // The client 1234 gets the sub-account 001234 and its name.
    EXPECT_EQ(f.EditSottoConto->text(), QStringLiteral("001234"));
    // The name comes from the accounting archive: the main archive holds D'ANGELO under the same
    // code 1234.
    EXPECT_EQ(f.EditDescrizione->text(), QStringLiteral("BIANCHI ANNA"));
    // With 1001 chosen, the code is completed while composing: 1001 becomes 01001 and the typed
    // 123 becomes 000123, which gives the 11 characters 01001000123.
    f.ComboMastroConto->setCurrentIndex(1);
    f.EditSottoConto->setText(QStringLiteral("123"));
    EXPECT_EQ(f.ComponiCodiceConto(), QStringLiteral("01001000123"));
    f.ComboMastroConto->setCurrentIndex(2);
    EXPECT_EQ(f.ComponiCodiceConto(), QStringLiteral("05001000123"));
    // A client code of 8 characters: its last 6.
    clients::TContoFBForm lungo(nullptr, &a.ctx(), QStringLiteral("12345678"), QString());
    EXPECT_EQ(lungo.EditSottoConto->text(), QStringLiteral("345678"));
}

// ---------------------------------------------------------------------------------------------
// The file-based ledger-account window.

TEST(ContoForm, ProponeCreaECollegaIlConto)
{
    Contabilita a;
    a.pconti({Conto("05", 1, "CREDITI"), Conto("05001", 2, "CLIENTI")});
    a.ditte(QStringLiteral("05001"), QStringLiteral("09009")); // the second is not in PCONTI
    ui::ScriptedPrompts& p = *a.c.prompts;

    // An empty account makes the window propose a new one for client 1234, taking the sub-account
    // from the client's code and the description from its name.
    clients::TContoForm f(nullptr, &a.ctx(), QString(), QStringLiteral("cliente"),
                          QStringLiteral("1234"));
    // Two entries and not three: the file-based window leaves out a configured code that PCONTI
    // does not have, here 09009, whereas the relational window lists such a code by itself. The
    // account is at index 1, after the entry the window starts on.
    EXPECT_EQ(f.ComboMastroConto->count(), 2);
    EXPECT_EQ(f.ComboMastroConto->itemText(1), QStringLiteral("05001 - CLIENTI"));
    EXPECT_EQ(f.EditSottoConto->text(), QStringLiteral("001234"));
    // The first line of the name within 32 characters, cut between words.
    EXPECT_EQ(f.EditDescrizione->text(), QStringLiteral("D'ANGELO LUCA MARIA ANTONIO"));
    EXPECT_EQ(f.EditNatura->text(), QStringLiteral("PA"));

    // Without a master and account nothing is made.
    f.ButtonOk->click();
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList{"Attenzione: dati incompleti per creare un nuovo conto associato al "
                          "cliente"});
    f.ComboMastroConto->setCurrentIndex(1);
    // The answer has to be queued before the click, since the question is asked and answered while
    // click() is still running.
    p.pushAnswer(ui::Answer::Yes);
    f.ButtonOk->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The linked code is the chosen master and account followed by the six-character sub-account:
    // 05001 and 001234.
    EXPECT_EQ(f.Conto, QStringLiteral("05001001234"));
    EXPECT_TRUE(a.record("PCONTI", "PCONTI.DB", "05001001234")
                    .startsWith("05001001234|05|001|001234|D'ANGELO LUCA MARIA ANTONIO|PA|3|"));

    // Opened again on that account: it shows it; refusing to abandon it keeps it linked.
    clients::TContoForm g(nullptr, &a.ctx(), QStringLiteral("05.001.1234"),
                          QStringLiteral("cliente"), QStringLiteral("1234"));
    // The dotted code is normalised for display: 05 and 001 select the combo entry and 1234 is
    // shown as 001234.
    EXPECT_EQ(g.ComboMastroConto->currentIndex(), 1);
    EXPECT_EQ(g.EditSottoConto->text(), QStringLiteral("001234"));
    // Changing the sub-account to 99 would mean account 05001000099, so OK asks whether to leave
    // the linked one.
    g.EditSottoConto->setText(QStringLiteral("99"));
    p.pushAnswer(ui::Answer::No);
    g.ButtonOk->click();
    EXPECT_EQ(g.result(), QDialog::Accepted);
    // After a No the code comes back exactly as it was passed in, dots included, and not in its
    // normalised form.
    EXPECT_EQ(g.Conto, QStringLiteral("05.001.1234"));
    EXPECT_EQ(a.record("PCONTI", "PCONTI.DB", "05001000099"), QStringLiteral("(nessuno)"));
}

TEST(ContoForm, SottocontoLungoEMastroSbagliatoSonoRifiutati)
{
    Contabilita a;
    // The four-character code 0500 has its own row in PCONTI, so the combo lists it at index 2 and
    // the check has to happen at OK.
    a.pconti({Conto("05", 1, "CREDITI"), Conto("05001", 2, "CLIENTI"), Conto("0500", 2, "X")});
    a.ditte(QStringLiteral("05001"), QStringLiteral("0500"));
    ui::ScriptedPrompts& p = *a.c.prompts;
    clients::TContoForm f(nullptr, &a.ctx(), QString(), QStringLiteral("cliente"),
                          QStringLiteral("1234"));
    f.ComboMastroConto->setCurrentIndex(1);
    f.EditSottoConto->setText(QStringLiteral("1234567"));
    p.pushAnswer(ui::Answer::Yes);
    f.ButtonOk->click();
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{"Attenzione: il sottoconto non può superare i 6 caratteri."});
    // A dialog's result is 0 until it is closed with another value, so this shows that the refusal
    // did not accept the window.
    EXPECT_EQ(f.result(), 0);
    // A configured master and account of 4 characters would make a code of 10.
    f.ComboMastroConto->setCurrentIndex(2);
    f.EditSottoConto->setText(QStringLiteral("1"));
    f.ButtonOk->click();
    // value(0) gives an empty string when no warning was recorded, so the test then fails normally
    // instead of reading past the end of the list.
    EXPECT_TRUE(p.texts(ui::ScriptedPrompts::Shown::Warning)
                    .value(0)
                    .startsWith("Attenzione: il mastro e conto \"0500\""));
    // Counts the rows in the file itself: the three from the setup are still the only ones, so
    // neither refused attempt left an account behind.
    localtables::Table t(a.cartella + "PCONTI", "PCONTI.DB");
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
}

TEST(ContoForm, DueOperatoriCreanoLoStessoConto)
{
    Contabilita a;
    a.pconti({Conto("05", 1, "CREDITI"), Conto("05001", 2, "CLIENTI")});
    a.ditte(QStringLiteral("05001"));
    ui::ScriptedPrompts& p = *a.c.prompts;
    clients::TContoForm f(nullptr, &a.ctx(), QString(), QStringLiteral("cliente"),
                          QStringLiteral("1234"));
    f.ComboMastroConto->setCurrentIndex(1);
    // The other operator makes the same account while this window is open.
    {
        // The inner block ends the other operator's table object before OK is pressed, so the
        // window meets a finished row and not a table still held open by the test.
        localtables::Table altro(a.cartella + "PCONTI", "PCONTI.DB");
        altro.open();
        altro.append(Conto("05001001234", 3, "DALL'ALTRO"));
    }
    // The answers are taken in the order queued: the first agrees to make the account, the second
    // declines to load the one found in its place.
    p.pushAnswer(ui::Answer::Yes); // "Creo un nuovo conto ...?"
    p.pushAnswer(ui::Answer::No);  // not the existing one
    f.ButtonOk->click();
    // Only the second question is in this list, because the one about creating the account is
    // recorded under a different kind of prompt.
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::YesNo),
              QStringList{"Attenzione: impossibile creare il conto impostato perchè esistente. "
                          "Carico il conto esistente?"});
    // Declining leaves the window open and the other operator's row untouched, so the user can
    // still choose a different sub-account.
    EXPECT_EQ(f.result(), 0);
    EXPECT_TRUE(a.record("PCONTI", "PCONTI.DB", "05001001234").contains("DALL'ALTRO"));
    // Loaded at the second OK: the window shows it and links it.
    p.clear();
    // This time the existing account is accepted: its description replaces the proposed one and
    // its code becomes the linked account.
    p.pushAnswer(ui::Answer::Yes);
    f.ButtonOk->click();
    EXPECT_EQ(f.EditDescrizione->text(), QStringLiteral("DALL'ALTRO"));
    EXPECT_EQ(f.Conto, QStringLiteral("05001001234"));
    // With the existing account now loaded, one more OK closes the window as accepted.
    f.ButtonOk->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------------------------------------
// The relational ledger-account window.

TEST(ContoFBForm, CreaNelRelazionaleERiportaNelParadox)
{
    Contabilita a;
    // The file-based chart is needed as well, because the account made in the relational archive
    // is also written there.
    a.pconti({Conto("05", 1, "CREDITI"), Conto("05001", 2, "CLIENTI")});
    a.relazionale(
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'Mastro1Cli', '05001');"
                       "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('1234', 'D''ANGELO LUCA');"));
    ui::ScriptedPrompts& p = *a.c.prompts;
    clients::TContoFBForm f(nullptr, &a.ctx(), QStringLiteral("1234"), QString());
    // Asks for the new account to be carried over to the file-based PCONTI too, which the record
    // read back from it below confirms.
    f.Allinea = true;
    f.ComboMastroConto->setCurrentIndex(1);
    f.EditDescrizione->setText(QStringLiteral("D'ANGELO LUCA"));
    f.ButtonOk->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.ContoRisultato(), QStringLiteral("05001001234"));
    // The relational archive stores the apostrophe as an acute accent, while the Paradox copy
    // checked next keeps the plain apostrophe.
    EXPECT_EQ(a.valore("SELECT DESCRIZIONE || '|' || TIPO || '|' || NATURA || '|' || SOTTOCONTO "
                       "FROM PCONTI WHERE CODICE='05001001234'"),
              QStringLiteral("D´ANGELO LUCA|3|PA|001234"));
    EXPECT_TRUE(a.record("PCONTI", "PCONTI.DB", "05001001234").contains("|D'ANGELO LUCA|"));

    // A second window that makes the same account at once: a clear message, nothing written.
    clients::TDatiContabili dati(a.ctx());
    // A try block is used in place of EXPECT_THROW because the wording of the message is checked
    // too, and ADD_FAILURE covers the case where nothing is thrown.
    try {
        dati.InserisciConto(QStringLiteral("05001001234"), QStringLiteral("ALTRO"));
        ADD_FAILURE() << "the second insert went through";
    } catch (const core::ErroreUtente& e) {
        EXPECT_EQ(e.messaggio(), "Attenzione: il conto 05001001234 è stato appena creato da un "
                                 "altro operatore. Premere di nuovo Ok per collegarlo.");
    }

    // Opened on it: it loads it; refusing to abandon it keeps the old account.
    clients::TContoFBForm g(nullptr, &a.ctx(), QStringLiteral("1234"),
                            QStringLiteral("05001001234"));
    EXPECT_EQ(g.ComboMastroConto->currentIndex(), 1);
    EXPECT_EQ(g.EditSottoConto->text(), QStringLiteral("001234"));
    // The typed 77 would give account 05001000077. The No that follows must leave that account
    // uncreated and hand back the original one.
    g.EditSottoConto->setText(QStringLiteral("77"));
    p.pushAnswer(ui::Answer::No);
    g.ButtonOk->click();
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_EQ(g.ContoRisultato(), QStringLiteral("05001001234"));
    EXPECT_EQ(a.valore("SELECT COUNT(*) FROM PCONTI WHERE CODICE='05001000077'"), "0");
    // The prompts were not cleared in this test, so this covers both windows.
    EXPECT_TRUE(p.texts(ui::ScriptedPrompts::Shown::Error).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The client's accounting row and its codes.

TEST(RigaContabile, FileBasedERelazionaleConICodiciControllati)
{
    Contabilita a;
    a.clienti();
    clients::TDatiContabili dati(a.ctx());
    // The row comes back with upper-case field names even though the Paradox table spells this one
    // CodicePagamento, so callers can use the same keys for both forms of the archive.
    EXPECT_EQ(dati.RigaCliente("0000007").value("CODICEPAGAMENTO"), QStringLiteral("1"));
    // An unknown client gives an empty map, which is how a caller tells a missing row from a row
    // with empty fields.
    EXPECT_TRUE(dati.RigaCliente("0000099").isEmpty());
    // The map names only some of the columns. After the write, the four between the ABI code and
    // the legal nature are still empty, hence the five bars in a row, and the client's name, which
    // is not in the map, is kept.
    QVariantMap riga{{"CODICEPAGAMENTO", "3"},
                     {"CODICEBANCA", "2"},
                     {"DESCRIZIONEBANCA", "Banca dell'Orto"},
                     {"CODICEBANCAABI", "03069"},
                     {"NATURAGIURIDICA", "SRL"},
                     {"CONTO", "05001000007"}};
    dati.ScriviRigaCliente("0000007", riga);
    EXPECT_EQ(a.record("CLIENTI", "CLIENTI.DB", "0000007"),
              "0000007|ROSSI MARIO|3|2|Banca dell'Orto|03069|||||SRL|05001000007");
    EXPECT_EQ(dati.RigaCliente("0000007").value("DESCRIZIONEBANCA"), "Banca dell'Orto");
    EXPECT_EQ(dati.RigaCliente("0000007").value("NATURAGIURIDICA"), "SRL");
    // The account of this client is null in the table and is read as empty text.
    EXPECT_EQ(dati.RigaCliente("0000008").value("CONTO"), "");
    // A code that is no number where the table keeps numbers: refused, nothing written.
    riga["CODICEPAGAMENTO"] = "1A";
    EXPECT_THROW(dati.ScriviRigaCliente("0000007", riga), core::ErroreUtente);
    // The payment is still the 3 written before, so the code is checked before the row is touched.
    EXPECT_EQ(dati.RigaCliente("0000007").value("CODICEPAGAMENTO"), QStringLiteral("3"));
    // A client whose row is gone: nobody else's row is written.
    EXPECT_THROW(dati.ScriviRigaCliente("0000099", riga), core::ErroreUtente);

    // The same dati object is used on after the switch to "FB", and its next write lands in the
    // relational archive: it follows the setting at the time of the call, not the one in force
    // when it was built.
    a.relazionale(QStringLiteral(
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CODICEPAGAMENTO) VALUES ('0000007', 'ROSSI', 1);"
        "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (12, 'Bonifico');"
        "INSERT INTO NATGIU (CODICE, DESCRIZIONE) VALUES ('A''B', 'Con apostrofo');"));
    riga["CODICEPAGAMENTO"] = "12";
    dati.ScriviRigaCliente("0000007", riga);
    // COALESCE is needed because joining a NULL with || makes the whole result NULL. It also shows
    // that a field missing from the map ends up as NULL here and not as empty text.
    EXPECT_EQ(a.valore("SELECT CODICEPAGAMENTO || '|' || DESCRIZIONEBANCA || '|' || "
                       "COALESCE(SPESEINCASSO, 'NULL') FROM CLIENTI WHERE CODICE='0000007'"),
              QStringLiteral("12|Banca dell´Orto|NULL"));
    for (const char* sbagliato : {"12'", "1.5", "uno"}) {
        riga["CODICEPAGAMENTO"] = sbagliato;
        try {
            dati.ScriviRigaCliente("0000007", riga);
            ADD_FAILURE() << sbagliato;
        } catch (const core::ErroreUtente& e) {
            EXPECT_TRUE(e.messaggio().contains("deve essere un numero intero")) << sbagliato;
        }
    }
    EXPECT_THROW(dati.ScriviRigaCliente("0000099", riga), core::ErroreUtente);
    // Decoding and checks: a code that is no number finds nothing, it breaks nothing.
    EXPECT_EQ(dati.Descrizione("PAGAMENT", "12"), QStringLiteral("Bonifico"));
    EXPECT_EQ(dati.Descrizione("PAGAMENT", "12 OR 1=1"), QString());
    EXPECT_FALSE(dati.Esiste("PAGAMENT", "x"));
    // Codes of legal natures are text, so an apostrophe is part of the value: it must reach the
    // search intact and match the stored A'B.
    EXPECT_TRUE(dati.Esiste("NATGIU", "A'B"));
    // An unknown code gives an empty description, but asking for a description from CLIENTI is an
    // error that reaches the caller.
    EXPECT_THROW(dati.Descrizione("CLIENTI", "1"), db::Error);
}

// ---------------------------------------------------------------------------------------------
// The pick forms.

class SceltePagamenti : public ::testing::Test
{
protected:
    // Writes the three lookup tables before each test. The payment codes 1, 2 and 5 leave a gap,
    // so a search for 3 or 4 has no exact match.
    void SetUp() override
    {
        a.tabella("INITAB/PAGAMENT", "PAGAMENT.DB",
                  {{"Codice", FieldType::Long}, {"Descrizione", FieldType::Alpha, 60}},
                  {{1, QStringLiteral("Rimessa diretta")},
                   {2, QStringLiteral("Bonifico")},
                   {5, QStringLiteral("Carta")}});
        // The three banks sort differently by each key. By code they run 1, 2, 3; by description
        // 2, 3, 1 when case is ignored; by account 2, 3, 1; by ABI and CAB 3, 2, 1. The bank
        // reached therefore shows which key was searched, and a change to these rows alters the
        // expected results below.
        a.tabella("INITAB/BANCHE", "BANCHE.DB",
                  {{"Codice", FieldType::Long},
                   {"Descrizione", FieldType::Alpha, 60},
                   {"Agenzia", FieldType::Alpha, 60},
                   {"CodiceBancaABI", FieldType::Alpha, 10},
                   {"CodiceSportelloCAB", FieldType::Alpha, 10},
                   {"NSNumContoCorrente", FieldType::Alpha, 30},
                   {"Conto", FieldType::Alpha, 20}},
                  {{1,
                    QStringLiteral("Zeta banca"),
                    {},
                    QStringLiteral("03069"),
                    QStringLiteral("00500"),
                    {},
                    QStringLiteral("18001000003")},
                   {2,
                    QStringLiteral("alfa banca"),
                    {},
                    QStringLiteral("03069"),
                    QStringLiteral("00001"),
                    {},
                    QStringLiteral("18001000001")},
                   {3,
                    QStringLiteral("Beta"),
                    {},
                    QStringLiteral("01005"),
                    {},
                    {},
                    QStringLiteral("18001000002")}});
        a.tabella("INITAB/NATGIU", "NATGIU.DB",
                  {{"Codice", FieldType::Alpha, 10}, {"Descrizione", FieldType::Alpha, 60}},
                  {{QStringLiteral("PF"), QStringLiteral("Persona fisica")},
                   {QStringLiteral("SRL"), QStringLiteral("Società")}});
    }

    // Lists the field names as the user sees the columns: logicalIndex() turns a position on
    // screen into the model's column, which differ once a search has moved columns.
    QStringList primeColonne(core::TQorGrid& g, int quante)
    {
        QStringList c;
        for (int i = 0; i < quante; ++i)
            c << g.SorgenteDati()->NomeCampo(g.horizontalHeader()->logicalIndex(i));
        return c;
    }
    // Uses isHidden() and not isVisible(), because a child of a form that was never shown is not
    // visible even when its marker is on. The name must be that of an existing widget, since the
    // pointer is used directly.
    bool marcatore(QWidget& f, const char* nome)
    {
        return !f.findChild<QWidget*>(QString::fromLatin1(nome))->isHidden();
    }

    // Google Test builds a new fixture for each test, so changes to these tables or settings do
    // not carry over to the next one.
    Contabilita a;
};

TEST_F(SceltePagamenti, LaRicercaPerCodiceVaAlPiuVicino)
{
    ui::ScriptedPrompts& p = *a.c.prompts;
    clients::TRPagamenForm f(nullptr, &a.ctx());
    // The form opens on the first record, with no search marker lit until a search is made.
    EXPECT_EQ(f.CampoCorrente("Codice"), QStringLiteral("1"));
    EXPECT_FALSE(marcatore(f, "PanelCodice"));
    // There is no code 3, and the search stops at the next one above it: 5, although 2 is closer
    // in value.
    p.pushInput(QStringLiteral("3"));
    f.ButtonCodiceClick();
    EXPECT_EQ(f.CampoCorrente("Codice"), QStringLiteral("5"));
    EXPECT_EQ(f.findChild<QLabel*>("StaticDescrizioneEstesa")->text(), QStringLiteral("Carta"));
    EXPECT_TRUE(marcatore(f, "PanelCodice"));
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::Input),
              QStringList{"Inserisci il codice pagamento:"});
    // A code that is no number: said so, the form stays where it was.
    p.pushInput(QStringLiteral("tre"));
    f.ButtonCodiceClick();
    EXPECT_EQ(f.CampoCorrente("Codice"), QStringLiteral("5"));
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::Warning).size(), 1);
    // Without the query tool in the program the two buttons say so.
    core::TStrumentoQueryLocale installato = core::InstallaStrumentoQueryLocale({});
    // The query tool is held globally and not by the form. Installing an empty one returns the
    // previous tool, which is put back after the two clicks so that other tests do not run without
    // it.
    f.ButtonQuery->click();
    f.ButtonCappotta->click();
    core::InstallaStrumentoQueryLocale(installato);
    // mid(1) skips the first warning, the one about the code "tre".
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::Warning).mid(1),
              (QStringList{"Attenzione: lo strumento Query non è installato",
                           "Attenzione: lo strumento Query non è installato"}));
    f.ButtonChiudi->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// The three lookups open the query tool over their own table: the query road brings back the
// code of the answer row chosen, the one-record road shows the lookup's current record.
TEST_F(SceltePagamenti, LeTreScelteApronoLaQueryLocale)
{
    query::InstallaStrumentoQueryLocale();
    a.parametro("TabTempDir", a.c.base.folder() + QStringLiteral("temp/"));
    struct Scelta
    {
        const char* nome;
        // A factory and not a ready form, so each lookup is built inside the loop with its own
        // dialog pilot already in place.
        std::function<std::unique_ptr<clients::TRSceltaContabileForm>()> crea;
        QString secondo; // the second record's code
    };
    const Scelta scelte[] = {
        {"pagamenti", [&] { return std::make_unique<clients::TRPagamenForm>(nullptr, &a.ctx()); },
         "2"},
        {"banche", [&] { return std::make_unique<clients::TRBancaForm>(nullptr, &a.ctx()); }, "2"},
        {"nature giuridiche",
         [&] { return std::make_unique<clients::TRNatGiuForm>(nullptr, &a.ctx()); }, "SRL"},
    };
    for (const Scelta& s : scelte) {
        SCOPED_TRACE(s.nome);
        test::PilotaDialoghi pilota;
        auto f = s.crea();
        // The step must be queued before the button is pressed, because the click returns only
        // after the query window has closed. It runs the query, selects the second row of the
        // answer and returns with it.
        pilota.accodaPasso("NimQueryForm", [](QWidget& w) {
            auto& q = static_cast<query::TNimQueryForm&>(w);
            EXPECT_TRUE(q.ButtonElabAvanzate->isHidden());
            q.ButtonEseguiInterrogazione->click();
            ASSERT_GE(q.TabRispTmp().rows.size(), 2);
            q.DBGrid2->setCurrentIndex(q.DBGrid2->model()->index(1, 0));
            w.findChild<QPushButton*>("ButtonRitorna")->click();
        });
        f->ButtonQuery->click();
        // The pick form has moved from its first record to the one chosen in the query window.
        EXPECT_EQ(f->CampoCorrente("Codice"), s.secondo);

        // The second button starts from the record the form now stands on, so this step depends on
        // the move made by the first. The condition quotes the code even when the column is
        // numeric: for payments it is (Codice = '2').
        pilota.accodaPasso("NimQueryForm", [&](QWidget& w) {
            auto& q = static_cast<query::TNimQueryForm&>(w);
            EXPECT_TRUE(q.UnRecordAttivo());
            EXPECT_EQ(q.DBGridUnRecord->model()->index(0, 1).data().toString(), s.secondo);
            EXPECT_EQ(q.Definizione().Definizione()[0].Condizione,
                      "(Codice = '" + s.secondo + "')");
            q.ButtonChiudi2->click();
        });
        f->ButtonCappotta->click();
        // No step left over proves that both buttons really opened the query window; otherwise the
        // checks inside the steps would be skipped without a failure.
        EXPECT_EQ(pilota.passiRimasti(), 0);
        EXPECT_EQ(pilota.testi(), QStringList{});
    }
}

TEST_F(SceltePagamenti, LeQuattroRicercheDelleBanche)
{
    ui::ScriptedPrompts& p = *a.c.prompts;
    test::PilotaDialoghi pilota;
    clients::TRBancaForm f(nullptr, &a.ctx());
    core::TQorGrid& g = *f.Griglia();

    // Each search brings its own field to the front of the grid, and the others follow in the
    // order Codice, Conto, Descrizione. It also lights its own marker and puts out that of the
    // search before.
    p.pushInput(QStringLiteral("ALFA"));
    f.ButtonDescrizioneClick(); // letter case does not count
    EXPECT_EQ(f.CampoCorrente("Codice"), QStringLiteral("2"));
    EXPECT_EQ(primeColonne(g, 3), (QStringList{"Descrizione", "Codice", "Conto"}));
    EXPECT_TRUE(marcatore(f, "Panel3"));
    // The grid shows the records in the order searched.
    EXPECT_EQ(f.Dati()->RigaCorrente(), 0);

    p.pushInput(QStringLiteral("18001000002"));
    f.ButtonContoClick();
    EXPECT_EQ(f.CampoCorrente("Codice"), QStringLiteral("3"));
    EXPECT_EQ(primeColonne(g, 3), (QStringList{"Conto", "Codice", "Descrizione"}));
    EXPECT_TRUE(marcatore(f, "Panel2"));
    EXPECT_FALSE(marcatore(f, "Panel3"));

    // ABI 3069 and CAB 1 are the key pair 03069, 00001; a CAB of six characters is cut.
    for (const auto& [abi, cab, codice] :
         {std::tuple{"3069", "1", "2"}, std::tuple{"3069", "000499", "1"}}) {
        // The first pair is completed to 03069 and 00001, the exact key of bank 2. In the second,
        // 000499 is cut to 00049, which no bank has; the next key with that ABI is 00500, so the
        // search stops at bank 1.
        pilota.accodaPasso(QStringLiteral("Ins2ValForm"), [&](QWidget& w) {
            auto& d = static_cast<clients::TIns2ValForm&>(w);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("RICERCA PER CODICE ABI/CAB"));
            d.Edit1->setText(QString::fromLatin1(abi));
            d.Edit2->setText(QString::fromLatin1(cab));
            d.ButtonOk->click();
        });
        f.ButtonCodiceAbiCabClick();
        EXPECT_EQ(f.CampoCorrente("Codice"), QString::fromLatin1(codice)) << abi << " " << cab;
    }
    EXPECT_EQ(primeColonne(g, 5), (QStringList{"CodiceBancaABI", "CodiceSportelloCAB", "Codice",
                                               "Conto", "Descrizione"}));
    EXPECT_TRUE(marcatore(f, "Panel4"));
    // The captions are words, whatever order the searches gave the columns.
    QStringList titoli;
    // The loop goes by position on screen, so after the ABI/CAB search those two come first, while
    // the columns that take no part in the searches stay at the end.
    for (int i = 0; i < 7; ++i)
        titoli << g.model()
                      ->headerData(g.horizontalHeader()->logicalIndex(i), Qt::Horizontal)
                      .toString();
    EXPECT_EQ(titoli, (QStringList{"ABI", "CAB", "Codice", "Conto", "Descrizione", "Agenzia",
                                   "N. conto corrente"}));

    p.pushInput(QStringLiteral("2"));
    f.ButtonCodiceClick();
    EXPECT_EQ(f.CampoCorrente("Descrizione"), QStringLiteral("alfa banca"));
    EXPECT_EQ(primeColonne(g, 3), (QStringList{"Codice", "Conto", "Descrizione"}));
    EXPECT_TRUE(marcatore(f, "Panel1"));
    EXPECT_FALSE(marcatore(f, "Panel4"));
    f.ButtonRitorna->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(CodiceAbiCab, CinqueCaratteriConGliZeri)
{
    // Short codes are filled with zeros on the left to five characters and longer ones keep their
    // first five. A space inside becomes a zero, so "1 2" gives 00102, and an empty code stays
    // empty instead of turning into five zeros.
    const std::pair<const char*, const char*> casi[] = {
        {"123", "00123"}, {"3069", "03069"}, {"123456", "12345"}, {"", ""}, {"1 2", "00102"}};
    for (const auto& [dato, atteso] : casi)
        EXPECT_EQ(clients::CodiceAbiCab(QString::fromLatin1(dato)), QString::fromLatin1(atteso))
            << ::testing::PrintToString(dato);
}

TEST_F(SceltePagamenti, LeNatureGiuridicheSiLeggonoSoltanto)
{
    const QString file = a.cartella + "INITAB/NATGIU/NATGIU.DB";
    QFile prima(file);
    ASSERT_TRUE(prima.open(QIODevice::ReadOnly));
    // The whole file is kept as bytes, so any later write to the table shows up, even one that
    // leaves the visible data the same.
    const QByteArray byte = prima.readAll();
    prima.close();
    ui::ScriptedPrompts& p = *a.c.prompts;
    {
        clients::TRNatGiuForm f(nullptr, &a.ctx());
        core::TQorGrid& g = *f.Griglia();
        // Editing is closed at three levels: the view starts no editor, the model does not flag
        // the cell as editable, and a direct setData() call is refused as well.
        EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
        const QModelIndex cella = g.model()->index(0, 1);
        EXPECT_FALSE(g.model()->flags(cella) & Qt::ItemIsEditable);
        EXPECT_FALSE(g.model()->setData(cella, QStringLiteral("cambiata")));
        // Here the key is text: "S" comes after PF and before SRL, so the search stops at SRL.
        p.pushInput(QStringLiteral("S"));
        f.ButtonCodiceClick();
        EXPECT_EQ(f.CampoCorrente("Codice"), QStringLiteral("SRL"));
        f.ButtonRitorna->click();
    }
    // The file is read again after the block above has destroyed the form, so a write made on
    // closing would be caught too.
    QFile dopo(file);
    ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
    EXPECT_EQ(dopo.readAll(), byte);
}

// Enter on the grid of each pick form, shown as the accounting page shows it, on the row the
// user clicked: no button of the form takes it, so no search box opens, the form stays open on
// that row and nothing is returned.
TEST_F(SceltePagamenti, InvioSullaGrigliaNonApreNulla)
{
    struct Scelta
    {
        const char* griglia;
        std::function<std::unique_ptr<clients::TRSceltaContabileForm>()> crea;
    };
    const Scelta scelte[] = {
        {"GridPagament",
         [&] { return std::make_unique<clients::TRPagamenForm>(nullptr, &a.ctx()); }},
        {"GridBanche", [&] { return std::make_unique<clients::TRBancaForm>(nullptr, &a.ctx()); }},
        {"GridNatGiu", [&] { return std::make_unique<clients::TRNatGiuForm>(nullptr, &a.ctx()); }},
    };
    ui::ScriptedPrompts& p = *a.c.prompts;
    for (const Scelta& s : scelte) {
        SCOPED_TRACE(s.griglia);
        test::PilotaDialoghi pilota;
        auto f = s.crea();
        // The form must really be shown and active, because keyboard focus on the grid depends on
        // it.
        f->show();
        test::RendiAttiva(*f);
        auto* griglia = f->findChild<QAbstractItemView*>(QLatin1String(s.griglia));
        ASSERT_NE(griglia, nullptr);
        const QModelIndex seconda = griglia->model()->index(1, 0);
        // The click moves off the first row, where the form opens, so that staying on the row is a
        // real check.
        QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {},
                          griglia->visualRect(seconda).center());
        // Focus and the current row are waited for, since keys sent before the grid has focus
        // would not test what the user does.
        ASSERT_TRUE(test::PilotaDialoghi::Attendi(
            [griglia] { return griglia->hasFocus() && griglia->currentIndex().row() == 1; }));
        const QString codice = f->CampoCorrente("Codice");
        p.clear();
        // Return and the keypad's Enter are two different keys in Qt, and a dialog may press its
        // default button on either, so both are sent.
        QTest::keyClick(griglia, Qt::Key_Return);
        QTest::keyClick(griglia, Qt::Key_Enter, Qt::KeypadModifier);
        // Lets anything the keys left in the event queue run before the checks.
        QApplication::processEvents();
        EXPECT_EQ(p.texts(), QStringList{});
        EXPECT_EQ(pilota.testi(), QStringList{});
        EXPECT_TRUE(f->isVisible());
        // Rejected is also the result of a dialog that has not been closed, so it is the
        // visibility check above that shows the form stayed open.
        EXPECT_EQ(f->result(), QDialog::Rejected);
        EXPECT_EQ(f->CampoCorrente("Codice"), codice);
        // The pattern catches the markers of all three forms, PanelCodice as well as Panel1 to
        // Panel4. Any of them showing would mean that a search had run.
        for (const QWidget* pannello : f->findChildren<QWidget*>(QRegularExpression("^Panel")))
            EXPECT_TRUE(pannello->isHidden()) << pannello->objectName().toStdString();
        f->close();
    }
}

TEST_F(SceltePagamenti, UnaTabellaCheNonSiApreLoDiceEIlModuloResta)
{
    // The table is removed before the form is built, so the failure happens while the form is
    // opening and is reported from there.
    QFile::remove(a.cartella + "INITAB/PAGAMENT/PAGAMENT.DB");
    ui::ScriptedPrompts& p = *a.c.prompts;
    clients::TRPagamenForm f(nullptr, &a.ctx());
    EXPECT_EQ(p.texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{"Errore durante la connessione all'archivio dei pagamenti"});
    // With no table open, the search buttons must leave the form standing and the current field
    // reads as empty text. The return button still accepts, so whoever opened the form can receive
    // an empty code.
    p.pushInput(QStringLiteral("3"));
    f.ButtonCodiceClick();
    f.ButtonRicGenerica->click();
    EXPECT_EQ(f.CampoCorrente("Codice"), QString());
    f.ButtonRitorna->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

} // namespace
