// The client register's deletion and its commands: the references that keep a client, the
// accounting row and the ledger account deleted after the client, the fiscal-code proposal
// stored from the view page, the mobile number an SMS goes to.

#include "clienti_di_prova.h"

#include "clients/clienti/rclienti_alt_form.h"
#include "clients/codicefiscale/proponi_cf_form.h"
#include "clients/contabilita/frame_clienti_pagina2.h"
#include "core/lookup/ricerca_qor.h"
#include "core/ui/edit_data.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/richieste_golden.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using clients::TClientiForm;
using core::TDataModuleKestrumF;
using ui::Answer;

namespace {

// A client nothing refers to yet.
const char* const kNuovoCliente =
    "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000009', 'BRUNO CARLA')";

// Holds one test::RegistroClienti, through which the cases reach the archives, the register form
// and the scripted prompts. GoogleTest builds a new fixture object for each TEST_F, so r is
// created again for every case. A typical case seeds rows, opens the register with Registro,
// queues the answers, clicks a button, then compares r.avvisi() and the rows left in the archives.
class ComandiClientiTest : public ::testing::Test
{
protected:
    // The demo clinic works in the basic mode; these cases are of the full one unless they say.
    void SetUp() override { r.impostazione("ModalitaOpBasic", "0"); }
    // The register standing on `codice`, the boxes so far forgotten.
    TClientiForm& Registro(const QString& codice)
    {
        // The archive must be prepared before this call, because the cases insert their rows and
        // settings first and then open the register on them. Answers are queued after it, since
        // the prompts are cleared on the way out.
        TClientiForm& f = r.apri();
        f.show();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return void and cannot be
        // used in a function that returns a reference. If the code is not found the case goes on,
        // so read this failure before the later ones.
        EXPECT_TRUE(f.Posiziona(codice)) << codice.toStdString();
        // Forgetting the boxes here lets a case compare r.avvisi() with an exact list: what was
        // shown while opening and positioning does not count.
        r.prompts->clear();
        return f;
    }
    bool Esiste(const char* codice)
    {
        // The count comes back as text and is compared with "1", so both a missing client and a
        // duplicated code give false.
        return r.valore(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='%1'")
                            .arg(QLatin1String(codice))) == QStringLiteral("1");
    }
    // The accounting program's local tables beside the customers: a chart with `conto` and a
    // journal with `movimenti` lines on it; customers 0000001 (first) and 0000009.
    void ContabilitaLocaleCon(const QString& conto, int movimenti)
    {
        // The accounting setup runs first, because the paths below are built from
        // r.cartellaContabile.
        r.contabilitaLocale();
        const QString radice = r.cartellaContabile + QLatin1Char('/');
        {
            // The block ends the life of this Table object before the chart is written and before
            // a case opens the register on the same file.
            localtables::Table c(radice + QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI.DB"));
            c.open();
            // The record has one value per field of the existing table and is filled by field
            // name, so the column order does not matter here. The same record serves both rows:
            // the second append changes Codice and Conto and nothing else.
            localtables::Record riga(c.fields().size());
            riga[c.fieldIndex("Codice")] = QStringLiteral("0000001");
            riga[c.fieldIndex("Conto")] = QStringLiteral("05001000001");
            c.append(riga);
            // Client 0000009 goes in second on purpose. Code that deleted the first or current
            // record instead of searching by code would remove 0000001, and the lists returned by
            // Codici would show it.
            riga[c.fieldIndex("Codice")] = QStringLiteral("0000009");
            riga[c.fieldIndex("Conto")] = conto;
            c.append(riga);
        }
        PianoLocaleCon(conto, movimenti);
    }
    // The local chart of accounts under the accounting folder, with 05001000001 and `conto`,
    // and a journal with `movimenti` lines on `conto`.
    void PianoLocaleCon(const QString& conto, int movimenti)
    {
        using localtables::FieldType;
        const QString radice = r.cartellaContabile + QLatin1Char('/');
        QDir().mkpath(radice + QStringLiteral("PCONTI"));
        localtables::Table p(radice + QStringLiteral("PCONTI"), QStringLiteral("PCONTI.DB"));
        // The code has to stay the first field of this table, because Codici reads field 0 of each
        // record.
        p.create({{"Codice", FieldType::Alpha, 20}, {"Descrizione", FieldType::Alpha, 60}}, 1,
                 1252, true);
        // This account belongs to client 0000001 and acts as the control: the cases that delete
        // `conto` expect it still in the chart.
        p.append({QStringLiteral("05001000001"), QStringLiteral("ROSSI MARIO")});
        p.append({conto, QStringLiteral("BRUNO CARLA")});
        QDir().mkpath(radice + QStringLiteral("PNOTA/PNOTAMOV"));
        localtables::Table m(radice + QStringLiteral("PNOTA/PNOTAMOV"),
                             QStringLiteral("PNOTAMOV.DB"));
        m.create({{"Numero", FieldType::Long}, {"Conto", FieldType::Alpha, 20}}, 0, 1252, true);
        // The lines are numbered from 1: with movimenti 2 the journal gets (1, conto) and (2,
        // conto). With 0 the loop does not run and the journal stays empty, which is the "conto
        // senza movimenti" case.
        for (int i = 0; i < movimenti; ++i)
            m.append({i + 1, conto});
    }
    QStringList Codici(const char* cartella, const char* tabella)
    {
        // Returns the first field of each record in table order. The expected lists in the cases
        // therefore check the order of the remaining rows as well as which ones are left.
        localtables::Table t(r.cartellaContabile + QLatin1Char('/') + QLatin1String(cartella),
                             QLatin1String(tabella));
        t.open();
        QStringList codici;
        for (int i = 0; i < t.recordCount(); ++i)
            codici << t.record(i).value(0).toString();
        return codici;
    }

    // Shared by the helpers and the cases: r.esegui and r.valore work on the main archive,
    // r.contabile and r.contabilita() on the accounting one, and r.prompts answers and records the
    // boxes.
    test::RegistroClienti r;
};

// One way of referring to client 0000009: `nome` labels the failure trace, `riga` is the SQL that
// creates the reference, `cosa` is the end of the warning expected for it. The texts are UTF-8
// literals, converted with QString::fromUtf8 where they are used.
struct CasoRiferimento
{
    const char* nome;
    const char* riga; // a row that refers to client 0000009
    // Appended to "...perché è associato ", so it has to begin with its own preposition, as in "a
    // dei richiami".
    const char* cosa;
};

// Every kind of row that refers to a client keeps it, whatever "ModalitaOpBasic" says, and
// the warning names it.
TEST_F(ComandiClientiTest, AReferencedClientIsNeverDeleted)
{
    // The inserted rows take identifiers above 9000 so that the cleanup can remove them without
    // touching the demo data. In "rate come intestatario" the instalment belongs to 0000001 and
    // names 0000009 in INTESTATARIO alone, which proves that this column is searched too. FATTURE,
    // FATTUR2, FATTUR3 and FTPROF share one wording. A new kind of reference needs a row here and
    // its reversal in the cleanup below.
    const CasoRiferimento casi[] = {
        {"prestazioni", "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE) VALUES (9001, '0000009')",
         "a delle prestazioni Velmo"},
        {"rate", "INSERT INTO G_RATE (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a delle rate Velmo"},
        {"rate come intestatario",
         "INSERT INTO G_RATE (ID, CODICECLIENTE, INTESTATARIO) VALUES (9002, '0000001', "
         "'0000009')",
         "a delle rate Velmo"},
        {"preventivi", "INSERT INTO PREFATT (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a dei preventivi"},
        {"diario",
         "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE) VALUES (9001, "
         "'09:00', 'S1', '0000009')",
         "a degli appuntamenti"},
        {"terapie", "INSERT INTO TERAPIE (ID, CLIENTE) VALUES (9001, '0000009')",
         "a dei piani di terapia"},
        {"richiami", "INSERT INTO RICHIAMI (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a dei richiami"},
        {"fatture", "INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a dei documenti"},
        {"documenti", "INSERT INTO FATTUR2 (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a dei documenti"},
        {"terza serie", "INSERT INTO FATTUR3 (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a dei documenti"},
        {"fatture del professionista",
         "INSERT INTO FTPROF (ID, CODICECLIENTE) VALUES (9001, '0000009')", "a dei documenti"},
        {"referti", "INSERT INTO REFERTI (CODICE, CODICEPAZIENTE) VALUES (9001, '0000009')",
         "a dei referti"},
        {"intestatario di un altro cliente",
         "UPDATE CLIENTI SET INTESTATARIO='0000009' WHERE CODICE='0000003'",
         "ad altri clienti come intestatario"},
        {"persona collegata di un altro cliente",
         "UPDATE CLIENTI SET PERSONACOLLEGATA='0000009' WHERE CODICE='0000001'",
         "ad altri clienti come persona collegata"},
    };
    r.esegui(kNuovoCliente);
    r.impostazione("ModalitaOpBasic", "0");
    for (const char* basic : {"0", "1"}) {
        // This relies on the TABX row that r.impostazione wrote: an UPDATE that matches no row
        // succeeds and changes nothing, and the second round would then silently repeat the first.
        r.esegui(QStringLiteral("UPDATE TABX SET TESTO='%1' WHERE NOME='ModalitaOpBasic'")
                     .arg(QLatin1String(basic)));
        for (const CasoRiferimento& c : casi) {
            SCOPED_TRACE(std::string(c.nome) + ", ModalitaOpBasic " + basic);
            // A client a missed reference let go comes back, so each row fails on its own.
            r.esegui("UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000009', "
                     "'BRUNO CARLA') MATCHING (CODICE)");
            r.esegui(QString::fromUtf8(c.riga));
            TClientiForm& f = Registro("0000009");
            // The Yes is there for the failing case. If a reference were missed, the confirmation
            // would be accepted and the client really deleted, so Esiste would report it as well
            // as the list of boxes.
            r.prompts->pushAnswer(Answer::Yes);
            f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
            // Comparing the whole list also proves that the confirmation was not shown, because
            // r.avvisi() includes the questions as well as the warnings.
            EXPECT_EQ(r.avvisi(), QStringList{QStringLiteral("Attenzione: il cliente non si può "
                                                             "eliminare perché è associato ") +
                                              QString::fromUtf8(c.cosa)});
            EXPECT_TRUE(Esiste("0000009"));
            // Each case must be tested with its own reference alone, otherwise a row left behind
            // could produce the warning in place of the one under test. G_RATE is cleaned with
            // ID>9000 because the two instalment cases use 9001 and 9002. The last two updates
            // undo the cases that changed existing clients instead of inserting rows.
            r.esegui("DELETE FROM G_ESEGUITO WHERE ID=9001; DELETE FROM G_RATE WHERE ID>9000;"
                     "DELETE FROM PREFATT WHERE ID=9001; DELETE FROM AGERIG WHERE IDSCHEDA=9001;"
                     "DELETE FROM TERAPIE WHERE ID=9001; DELETE FROM RICHIAMI WHERE ID=9001;"
                     "DELETE FROM FATTURE WHERE ID=9001; DELETE FROM FATTUR2 WHERE ID=9001;"
                     "DELETE FROM FATTUR3 WHERE ID=9001; DELETE FROM FTPROF WHERE ID=9001;"
                     "DELETE FROM REFERTI WHERE CODICE=9001;"
                     "UPDATE CLIENTI SET INTESTATARIO=NULL WHERE CODICE='0000003';"
                     "UPDATE CLIENTI SET PERSONACOLLEGATA=NULL WHERE CODICE='0000001'");
        }
    }
    // With nothing left that refers to it, the client goes after the confirmation.
    TClientiForm& f = Registro("0000009");
    // The setting still holds "1" from the last round of the loop, so this deletion runs in the
    // basic mode. No accounting archive was set up in this case, hence a single question and none
    // about an account.
    r.prompts->pushAnswer(Answer::Yes);
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_EQ(r.avvisi(), QStringList{"Eliminare il record selezionato?"});
    EXPECT_FALSE(Esiste("0000009"));
}

// Prompts whose delete confirmation lets another operator work while it is open.
class ConfermaAperta : public ui::ScriptedPrompts
{
public:
    // Work to do while the confirmation is on screen. It may stay empty: yesNo tests it first,
    // since calling an empty std::function throws.
    std::function<void()> intanto;
    bool yesNo(const QString& testo, bool icona) override
    {
        // The match is on the exact text, so rewording the question in the program would stop
        // `intanto` from running and the cases built on it would fail. The action runs before the
        // base class returns the queued answer, which puts the new reference in the archive before
        // the form learns of the Yes.
        if (testo == QStringLiteral("Eliminare il record selezionato?") && intanto)
            intanto();
        return ScriptedPrompts::yesNo(testo, icona);
    }
};

// A reference another operator commits while "Eliminare il record selezionato?" is open keeps
// the client: the references are counted again in the delete's transaction.
TEST_F(ComandiClientiTest, AReferenceMadeWhileTheConfirmationIsOpenKeepsTheClient)
{
    const CasoRiferimento casi[] = {
        {"rata", "INSERT INTO G_RATE (ID, CODICECLIENTE) VALUES (9001, '0000009')",
         "a delle rate Velmo"},
        {"prestazione", "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE) VALUES (9001, '0000009')",
         "a delle prestazioni Velmo"},
        {"piano di terapia", "INSERT INTO TERAPIE (ID, CLIENTE) VALUES (9001, '0000009')",
         "a dei piani di terapia"},
        {"intestatario", "UPDATE CLIENTI SET INTESTATARIO='0000009' WHERE CODICE='0000003'",
         "ad altri clienti come intestatario"},
    };
    // The client is inserted once for the four cases, because each of them expects it to survive.
    // A reference missed in one round would also make the following rounds fail when positioning
    // on it.
    r.esegui(kNuovoCliente);
    for (const CasoRiferimento& c : casi) {
        SCOPED_TRACE(c.nome);
        TClientiForm& f = Registro("0000009");
        ConfermaAperta conferma;
        conferma.intanto = [&] { r.esegui(QString::fromUtf8(c.riga)); };
        conferma.pushAnswer(Answer::Yes);
        // install returns the prompts that were active, and they are put back right after the
        // click. `conferma` is local to the round, so leaving it installed would leave a pointer
        // to a destroyed object. No ASSERT may come between the two calls, as it would return
        // without restoring.
        ui::Prompts* prima = ui::Prompts::install(&conferma);
        f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
        ui::Prompts::install(prima);
        // The order of the two texts is the point of the case: the question appears because the
        // first count found nothing, and the warning that follows it comes from the second count,
        // after the Yes.
        EXPECT_EQ(conferma.texts(),
                  (QStringList{QStringLiteral("Eliminare il record selezionato?"),
                               QStringLiteral("Attenzione: il cliente non si "
                                              "può eliminare perché è "
                                              "associato ") +
                                   QString::fromUtf8(c.cosa)}));
        EXPECT_TRUE(Esiste("0000009"));
        // Undoes the reference so that the next round starts with a client nothing refers to.
        // Without this the warning would come before the confirmation, and `intanto` would never
        // run.
        r.esegui("DELETE FROM G_ESEGUITO WHERE ID=9001; DELETE FROM G_RATE WHERE ID>9000;"
                 "DELETE FROM TERAPIE WHERE ID=9001;"
                 "UPDATE CLIENTI SET INTESTATARIO=NULL WHERE CODICE='0000003'");
    }
}

TEST_F(ComandiClientiTest, AClientAnotherOperatorHoldsIsNotDeleted)
{
    r.esegui(kNuovoCliente);
    // The second operator stays alive until the end of the case, so that the lock is still held at
    // the moment of the click.
    auto altro = r.altroOperatore();
    ASSERT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000009", true));
    TClientiForm& f = Registro("0000009");
    r.prompts->pushAnswer(Answer::Yes);
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_TRUE(Esiste("0000009"));
    // This checks that the confirmation was not reached, without fixing the wording of what the
    // user is told about the lock. The queued Yes would have deleted the client had the question
    // been asked.
    EXPECT_FALSE(r.avvisi().contains("Eliminare il record selezionato?"));
}

// The relational accounting archive: the account without movements goes after the client
// and its accounting row, all of them or, when the client cannot be deleted, none.
TEST_F(ComandiClientiTest, TheAccountIsDeletedAfterTheClient)
{
    r.contabilitaModoRelazionale();
    r.esegui(kNuovoCliente);
    // The CONTO of the accounting row is what ties the client to the ledger account inserted next.
    // PNOTAMOV gets no line for it, so the account counts as one without movements.
    r.contabile->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0000009', 'BRUNO CARLA', "
        "'05001000009')");
    r.contabile->executeImmediate("INSERT INTO PCONTI (CODICE) VALUES ('05001000009')");
    // The main archive refuses the client's deletion: the account and the accounting row stay.
    r.archivio->executeImmediate("CREATE EXCEPTION CLIENTE_TENUTO 'cliente tenuto'");
    // A BEFORE DELETE trigger makes the refusal come from the database itself, after both
    // questions have been answered, which is the moment when a wrong order of deletions would
    // show. The exception is created first because the trigger's body names it.
    r.archivio->executeImmediate("CREATE TRIGGER TIENI_CLIENTE FOR CLIENTI BEFORE DELETE AS "
                                 "BEGIN EXCEPTION CLIENTE_TENUTO; END");
    {
        TClientiForm& f = Registro("0000009");
        // In this accounting mode the form refuses to delete until the accounting links are
        // active, as the next case shows, so this call has to come before the click.
        f.AttivaCollegamentiContabilita();
        // The answers are used in the order queued, and the question about the account comes
        // before the one about the client. Swapping the questions in the program would pass
        // unnoticed in this block, but the list compared in the second attempt would show it.
        r.prompts->pushAnswer(Answer::Yes); // the account without movements
        r.prompts->pushAnswer(Answer::Yes); // the client
        f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
        EXPECT_TRUE(Esiste("0000009"));
        // Both answers were Yes, yet the account and the accounting row are still there and
        // exactly one error box was shown. Had the account been deleted before the client, this
        // count would be "0".
        EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM PCONTI WHERE CODICE='05001000009'"), "1");
        EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000009'"), "1");
        EXPECT_EQ(r.prompts->texts(ui::ScriptedPrompts::Shown::Error).size(), 1);
    }
    // With the trigger gone the same data is used again. The second attempt can only succeed
    // completely because the refused one left the three rows in place.
    r.archivio->executeImmediate("DROP TRIGGER TIENI_CLIENTE");
    TClientiForm& f = Registro("0000009");
    f.AttivaCollegamentiContabilita();
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::Yes);
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_EQ(r.avvisi(), (QStringList{"Attenzione: il cliente è associato ad un conto senza "
                                       "movimenti. Elimino tale conto?",
                                       "Eliminare il record selezionato?"}));
    EXPECT_FALSE(Esiste("0000009"));
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM PCONTI WHERE CODICE='05001000009'"), "0");
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000009'"), "0");
}

TEST_F(ComandiClientiTest, RelationalAccountingDeletesOnlyFromTheMainMenuAndNeverAnAccountInUse)
{
    r.contabilitaModoRelazionale();
    r.esegui(kNuovoCliente);
    r.contabile->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, CONTO) VALUES ('0000009', '05001000009')");
    r.contabile->executeImmediate("INSERT INTO PCONTI (CODICE) VALUES ('05001000009')");
    // A single journal line is enough to make the account one in use.
    r.contabile->executeImmediate("INSERT INTO PNOTAMOV (ID, CONTO) VALUES (1, '05001000009')");
    TClientiForm& f = Registro("0000009");
    // No answer is queued, because both attempts must end in a refusal without a question. The
    // first click comes before AttivaCollegamentiContabilita and meets the main-menu rule; once
    // the links are active the second one gets as far as the account and finds its movement.
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_EQ(r.avvisi(), QStringList{"L'eliminazione è consentita solo se si accede "
                                      "all'anagrafica clienti dal menu principale"});
    f.AttivaCollegamentiContabilita();
    // Clears the first refusal, so that the next comparison sees the second click's message alone.
    r.prompts->clear();
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: il cliente non si può eliminare perché "
                                      "associato ad un conto con movimenti"});
    EXPECT_TRUE(Esiste("0000009"));
}

// The client's row relational, the chart of accounts and the journal local (the relational
// archive outside its relational mode): the account is looked for, checked and deleted in the
// local chart; the relational chart's account of the same code is not touched.
TEST_F(ComandiClientiTest, TheMixedArchiveChecksAndDeletesTheAccountInTheLocalChart)
{
    r.contabilitaRelazionale();
    // The folder must be set before PianoLocaleCon, which builds the paths of the chart and the
    // journal from it.
    r.cartellaContabile = r.ditta.base.path();
    r.tabelleContabiliLocali(r.cartellaContabile);
    PianoLocaleCon("05001000009", 1);
    r.esegui(kNuovoCliente);
    r.contabile->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, CONTO) VALUES ('0000009', '05001000009')");
    // The same account code also goes into the relational chart, as a decoy. It must still be
    // there at the end, while the local one is gone.
    r.contabile->executeImmediate("INSERT INTO PCONTI (CODICE) VALUES ('05001000009')");
    {
        TClientiForm& f = Registro("0000009");
        EXPECT_TRUE(f.AttivaCollegamentiContabilita());
        f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
        EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: il cliente non si può eliminare perché "
                                          "associato ad un conto con movimenti"});
        EXPECT_TRUE(Esiste("0000009"));
    }
    // Emptying the journal turns the refused account into one without movements, so the same
    // client can now be deleted. The table is closed before the register is opened again on that
    // folder.
    localtables::Table m(r.cartellaContabile + QStringLiteral("/PNOTA/PNOTAMOV"),
                         QStringLiteral("PNOTAMOV.DB"));
    m.open();
    m.empty();
    m.close();
    TClientiForm& f = Registro("0000009");
    EXPECT_TRUE(f.AttivaCollegamentiContabilita());
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::Yes);
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_EQ(r.avvisi(), (QStringList{"Attenzione: il cliente è associato ad un conto senza "
                                       "movimenti. Elimino tale conto?",
                                       "Eliminare il record selezionato?"}));
    EXPECT_FALSE(Esiste("0000009"));
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000009'"), "0");
    // The two charts are compared together: the local one lost 05001000009 and kept 05001000001,
    // while the relational one still has its 05001000009. A deletion sent to the wrong archive
    // would fail both checks.
    EXPECT_EQ(Codici("PCONTI", "PCONTI.DB"), QStringList{"05001000001"});
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM PCONTI WHERE CODICE='05001000009'"), "1");
}

// The local tables: the customer's record is found by its code (it is not the first one), the
// account kept when the user says No, and removed when Yes.
TEST_F(ComandiClientiTest, TheFileBasedDeletionRemovesTheClientsOwnRecord)
{
    r.esegui(kNuovoCliente);
    // Client 0000008 is in the register but not in the accounting table, so the position of
    // 0000009 in the one list says nothing about its position in the other.
    r.esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000008', 'NERI ADA')");
    ContabilitaLocaleCon("05001000009", 0);
    TClientiForm& f = Registro("0000009");
    ASSERT_TRUE(f.Pagina2Utilizzabile());
    // The two questions are independent. No to the account does not stop the deletion: the client
    // and its accounting row go, and PCONTI keeps both codes.
    r.prompts->pushAnswer(Answer::No);  // keep the account
    r.prompts->pushAnswer(Answer::Yes); // delete the client
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_FALSE(Esiste("0000009"));
    EXPECT_EQ(Codici("CLIENTI", "CLIENTI.DB"), QStringList{"0000001"});
    EXPECT_EQ(Codici("PCONTI", "PCONTI.DB"), (QStringList{"05001000001", "05001000009"}));

    // ModalitaOpBasic "1": a client coded in the accounting archive stays.
    r.impostazione("ModalitaOpBasic", "1");
    // Client 0000001 is used because its record is still in CLIENTI.DB after the deletion above.
    // In this mode the refusal depends on that record, and it comes without any question being
    // asked.
    TClientiForm& g = Registro("0000001");
    g.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: il cliente non si può eliminare perché è "
                                      "codificato nella contabilità"});
}

TEST_F(ComandiClientiTest, TheFileBasedAccountWithMovementsKeepsTheClientWithoutMovementsGoes)
{
    r.esegui(kNuovoCliente);
    ContabilitaLocaleCon("05001000009", 2);
    {
        TClientiForm& f = Registro("0000009");
        f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
        EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: il cliente non si può eliminare perché "
                                          "associato ad un conto con movimenti"});
        EXPECT_TRUE(Esiste("0000009"));
    }
    // Removes the two movements written by ContabilitaLocaleCon, so the second half runs with the
    // same client and account, and the journal is the one thing that changed.
    localtables::Table m(r.cartellaContabile + QStringLiteral("/PNOTA/PNOTAMOV"),
                         QStringLiteral("PNOTAMOV.DB"));
    m.open();
    m.empty();
    m.close();
    TClientiForm& f = Registro("0000009");
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::Yes);
    f.FrameClientiPagina1Edit1_1->ButtonElimina->click();
    EXPECT_FALSE(Esiste("0000009"));
    EXPECT_EQ(Codici("CLIENTI", "CLIENTI.DB"), QStringList{"0000001"});
    EXPECT_EQ(Codici("PCONTI", "PCONTI.DB"), QStringList{"05001000001"});
}

// Page 2 deletes only the client's own accounting row, found by its code, and its account only
// with the row; the client stays in the register.
TEST_F(ComandiClientiTest, PageTwoDeletesTheClientsOwnLocalAccountingRow)
{
    r.esegui(kNuovoCliente);
    r.impostazione("ContTuttiCliFT", "1");
    ContabilitaLocaleCon("05001000009", 1);
    TClientiForm& f = Registro("0000009");
    f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
    // PaginaEsterna is 1 on the accounting page and 0 on the view page. The case stops here if the
    // page did not open, because the button taken next belongs to that page.
    ASSERT_EQ(f.PaginaEsterna(), 1);
    QPushButton* elimina = f.FrameClientiPagina2Edit1_1->ButtonElimina;
    r.prompts->clear();
    elimina->click();
    EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: il cliente non si può eliminare perché "
                                      "associato ad un conto con movimenti"});
    {
        // The block ends the life of the table object before the button is clicked again and the
        // form reads the journal.
        localtables::Table m(r.cartellaContabile + QStringLiteral("/PNOTA/PNOTAMOV"),
                             QStringLiteral("PNOTAMOV.DB"));
        m.open();
        m.empty();
    }
    // Yes to the account, No to the row: neither goes.
    r.prompts->clear();
    // The account question comes first, so its Yes is given before the user has decided about the
    // row. The case proves that this Yes deletes nothing by itself: with No to the second question
    // both tables keep their two records and the page stays open.
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::No);
    elimina->click();
    const QString domandaConto = QStringLiteral("Attenzione: il cliente è associato ad un conto "
                                                "senza movimenti. Elimino tale conto?");
    EXPECT_EQ(r.avvisi(), (QStringList{domandaConto, "Eliminare il cliente dalla contabilità?"}));
    EXPECT_EQ(Codici("CLIENTI", "CLIENTI.DB"), (QStringList{"0000001", "0000009"}));
    EXPECT_EQ(Codici("PCONTI", "PCONTI.DB"), (QStringList{"05001000001", "05001000009"}));
    EXPECT_EQ(f.PaginaEsterna(), 1);

    // The boxes are not cleared before this attempt, because what is checked after it are the
    // tables, the page and the register, not the messages.
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::Yes);
    elimina->click();
    EXPECT_EQ(Codici("CLIENTI", "CLIENTI.DB"), QStringList{"0000001"});
    EXPECT_EQ(Codici("PCONTI", "PCONTI.DB"), QStringList{"05001000001"});
    EXPECT_EQ(f.PaginaEsterna(), 0);
    EXPECT_TRUE(Esiste("0000009"));

    // Back on page 2 the row is there again; another program removes it meanwhile: the user
    // is told, and no other client's row is deleted in its place.
    f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
    ASSERT_EQ(f.PaginaEsterna(), 1);
    EXPECT_EQ(Codici("CLIENTI", "CLIENTI.DB"), (QStringList{"0000001", "0000009"}));
    {
        localtables::Table c(r.cartellaContabile + QStringLiteral("/CLIENTI"),
                             QStringLiteral("CLIENTI.DB"));
        c.open();
        // seek returns the position of the record with that code and removeRecord takes it. This
        // imitates the other program while the form is still showing the client it loaded earlier.
        c.removeRecord(c.seek({QStringLiteral("0000009")}));
    }
    r.prompts->clear();
    r.prompts->pushAnswer(Answer::Yes);
    elimina->click();
    // The list holds the error alone, so the form noticed the missing record before asking for a
    // confirmation. The next check confirms that 0000001, the one record left, was not taken for
    // it.
    EXPECT_EQ(r.avvisi(), QStringList{"Impossibile eliminare il cliente dall'anagrafica della "
                                      "contabilità\nIl cliente 0000009 non è più in "
                                      "contabilità."});
    EXPECT_EQ(Codici("CLIENTI", "CLIENTI.DB"), QStringList{"0000001"});
}

// The relational archive: a client another operator holds keeps its row; a row the archive
// refuses to delete keeps its account (one transaction) and the page; then both go.
TEST_F(ComandiClientiTest, PageTwoDeletesTheRelationalRowWithItsAccount)
{
    r.contabilitaModoRelazionale();
    r.esegui(kNuovoCliente);
    r.impostazione("ContTuttiCliFT", "1");
    r.contabile->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, CONTO) VALUES ('0000009', '05001000009')");
    r.contabile->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, CONTO) VALUES ('0000001', '05001000001')");
    r.contabile->executeImmediate("INSERT INTO PCONTI (CODICE) VALUES ('05001000009')");
    // Packs three counts into one text: the client's accounting row, its account, and the row of
    // 0000001 as a control. "1/1/1" means nothing was deleted, "0/0/1" that the client's row and
    // account went and the other client's row stayed. A half-finished deletion would read "1/0/1"
    // or "0/1/1".
    const auto righe = [this] {
        return r.contabilita("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000009'") + "/" +
               r.contabilita("SELECT COUNT(*) FROM PCONTI WHERE CODICE='05001000009'") + "/" +
               r.contabilita("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000001'");
    };
    TClientiForm& f = Registro("0000009");
    EXPECT_TRUE(f.AttivaCollegamentiContabilita());
    f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
    ASSERT_EQ(f.PaginaEsterna(), 1);
    QPushButton* elimina = f.FrameClientiPagina2Edit1_1->ButtonElimina;
    {
        auto altro = r.altroOperatore();
        // The lock is taken after page 2 has been opened, so the click itself has to find it. Both
        // answers are Yes, so nothing but the lock can keep the row.
        ASSERT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000009", true));
        r.prompts->clear();
        r.prompts->pushAnswer(Answer::Yes);
        r.prompts->pushAnswer(Answer::Yes);
        elimina->click();
        EXPECT_FALSE(r.avvisi().contains("Eliminare il cliente dalla contabilità?"));
        EXPECT_EQ(righe(), "1/1/1");
        // Releases the lock explicitly, so that the trigger created next is the one thing standing
        // in the way of the following attempt.
        altro.dm->DataModule()->CheckLockClienti(QString(), false);
    }
    r.contabile->executeImmediate("CREATE EXCEPTION RIGA_TENUTA 'riga tenuta'");
    // This trigger is in the accounting archive, not in the main one as in the case of the
    // register's deletion: here it is the client's accounting row that refuses to go.
    r.contabile->executeImmediate("CREATE TRIGGER TIENI_RIGA FOR CLIENTI BEFORE DELETE AS "
                                  "BEGIN EXCEPTION RIGA_TENUTA; END");
    r.prompts->clear();
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::Yes);
    elimina->click();
    // Three boxes: the two questions and the error. This is an ASSERT because the next line takes
    // the last element of the list. Only the beginning of the error is compared, so the detail
    // after the line break may vary.
    ASSERT_EQ(r.avvisi().size(), 3);
    EXPECT_TRUE(r.avvisi().last().startsWith("Impossibile eliminare il cliente dall'anagrafica "
                                             "della contabilità\n"));
    EXPECT_EQ(righe(), "1/1/1");
    EXPECT_EQ(f.PaginaEsterna(), 1);

    r.contabile->executeImmediate("DROP TRIGGER TIENI_RIGA");
    r.prompts->clear();
    r.prompts->pushAnswer(Answer::Yes);
    r.prompts->pushAnswer(Answer::Yes);
    elimina->click();
    EXPECT_EQ(r.avvisi(), (QStringList{"Attenzione: il cliente è associato ad un conto senza "
                                       "movimenti. Elimino tale conto?",
                                       "Eliminare il cliente dalla contabilità?"}));
    // With the trigger dropped the same two answers remove the row and the account together. The
    // page then returns to 0 and the client is still in the register.
    EXPECT_EQ(righe(), "0/0/1");
    EXPECT_EQ(f.PaginaEsterna(), 0);
    EXPECT_TRUE(Esiste("0000009"));
}

TEST(NumeriSMS, AMobileNumberBeginsWithThreeAndHasOnlyDigits)
{
    // The rule looks at the first character and at the digits, not at the length, so "3" alone is
    // accepted. A country prefix, a space, a dash or a final letter makes the number invalid:
    // "+393331234567" fails although the digits after the prefix would pass.
    const struct
    {
        const char* numero;
        bool valido;
    } casi[] = {{"3331234567", true},
                {"3", true},
                {"", false},
                {"0612345", false},
                {"333 1234567", false},
                {"+393331234567", false},
                {"333-123", false},
                {"33312345a", false}};
    for (const auto& c : casi)
        EXPECT_EQ(TDataModuleKestrumF::NumeroCellValido(QString::fromUtf8(c.numero)), c.valido)
            << ::testing::PrintToString(c.numero);
    // The variable starts with a value to show that the call replaces it. In the first call "" and
    // "06 123" are discarded, "3471112222" is taken and "3390000000" is not considered although it
    // is valid too. In the second call none of the four is valid and the previous choice is
    // cleared instead of being kept.
    QString scelto = "vecchio";
    TDataModuleKestrumF::CheckNumInvioSMS("", "06 123", "3471112222", "3390000000", scelto);
    EXPECT_EQ(scelto, "3471112222");
    TDataModuleKestrumF::CheckNumInvioSMS("", "06 123", "ab", "+39333", scelto);
    EXPECT_EQ(scelto, "");
}

// "IdTelSMS": 0 (or nothing, or no number) the recalls' mobile else TELCEL; 1 the first valid
// mobile of four; anything else none.
TEST_F(ComandiClientiTest, TheSMSNumberFollowsTheSetting)
{
    // Client 0000001 gets a recalls' number that is not a valid mobile, followed by two valid
    // ones. Client 0000002 gets no recalls' number, so that the fallback to TELCEL can be seen.
    r.esegui("UPDATE CLIENTI SET CELLRICHIAMIEAVVISI='06 555', TELCEL='3201112222', "
             "TELAB='3479998888' WHERE CODICE='0000001';"
             "UPDATE CLIENTI SET CELLRICHIAMIEAVVISI=NULL, TELCEL='3201112222' WHERE "
             "CODICE='0000002'");
    // With no setting or "0", client 0000001 gives "06 555": the recalls' number is taken as it
    // stands, with no validity check. "x" behaves like "0", and for 0000002 the missing number
    // leads to TELCEL. With "1" the invalid "06 555" is skipped and 3201112222 wins over
    // 3479998888 in TELAB. With "2" the result is empty although valid numbers exist.
    const struct
    {
        const char* impostazione;
        const char* cliente;
        const char* numero;
    } casi[] = {{nullptr, "0000001", "06 555"},
                {"x", "0000002", "3201112222"},
                {"0", "0000001", "06 555"},
                {"1", "0000001", "3201112222"},
                {"2", "0000001", ""}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.impostazione ? c.impostazione : "(nessuna)");
        // The row is removed in each round so that the nullptr case really runs without the
        // setting, not with a value left in the archive.
        r.esegui("DELETE FROM TABX WHERE NOME='IdTelSMS'");
        if (c.impostazione)
            r.impostazione("IdTelSMS", QLatin1String(c.impostazione));
        TClientiForm& f = Registro(QLatin1String(c.cliente));
        EXPECT_EQ(f.NumeroSMS(), QLatin1String(c.numero));
    }
}

// "Proponi" on the view page: under the client's lock, the dialog's data stored after the
// page's own fiscal-code check; a code the page would refuse is refused here too.
TEST_F(ComandiClientiTest, TheProposalStoresTheCheckedCodeUnderTheLock)
{
    struct Caso
    {
        const char* nome;
        const char* cf;
        bool salvato;
    };
    // The two codes differ in their last character alone, so the refusal comes from the check on
    // the code and not from its length or shape. The wrong one goes first, while the client's CF
    // is still NULL, so that its round can prove that nothing was written.
    const Caso casi[] = {{"codice sbagliato", "RSSMRA85T10H501R", false},
                         {"codice giusto", "RSSMRA85T10H501O", true}};
    r.esegui("UPDATE CLIENTI SET CF=NULL, COGNOME=NULL, NOME=NULL, SESSO='M', "
             "LUOGONASCITA='ROMA', PROVINCIADINASCITA='RM' WHERE CODICE='0000001'");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TClientiForm& f = Registro("0000001");
        test::PilotaDialoghi pilota;
        // The step is queued before the click because the dialog is handled while the click is
        // still running. It captures the case by reference, which is fine since it runs within the
        // same round.
        pilota.accodaPasso("clients::TProponiCFForm", [&c](QWidget& w) {
            auto& d = static_cast<clients::TProponiCFForm&>(w);
            d.EditNome->setText("MARIO D'ANGELO");
            d.EditCF->setText(QLatin1String(c.cf));
            d.ButtonSalvaParziale->click();
        });
        f.FrameClientiPagina1Edit1_1->ButtonProponiCF->click();
        // Zero steps left proves that the dialog was really opened. Otherwise the refused case
        // could pass simply because nothing had happened.
        EXPECT_EQ(pilota.passiRimasti(), 0);
        // COALESCE is needed because in SQL joining text with NULL gives NULL, which would hide
        // the other column. The refused code leaves the name unwritten as well, giving
        // "NULL|NULL". In the accepted case the apostrophe typed in D'ANGELO is stored as the
        // acute accent ´.
        EXPECT_EQ(r.valore("SELECT COALESCE(CF, 'NULL') || '|' || COALESCE(NOME, 'NULL') FROM "
                           "CLIENTI WHERE CODICE='0000001'"),
                  c.salvato ? "RSSMRA85T10H501O|MARIO D´ANGELO" : "NULL|NULL");
        EXPECT_EQ(r.prompts->texts(ui::ScriptedPrompts::Shown::Warning).size(), c.salvato ? 0 : 1);
        // The lock was released with the dialog.
        auto altro = r.altroOperatore();
        // Another operator can take the lock only if the form has given it up, after a refusal as
        // well as after a save. This operator is local to the round, so that it does not stand in
        // the way of the next one.
        EXPECT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000001", true));
    }
    // Another operator's lock: no dialog at all.
    auto altro = r.altroOperatore();
    ASSERT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000001", true));
    TClientiForm& f = Registro("0000001");
    test::PilotaDialoghi pilota;
    // No step is queued for the dialog: the case expects that no window opens and that the user
    // gets one warning instead.
    f.FrameClientiPagina1Edit1_1->ButtonProponiCF->click();
    EXPECT_TRUE(pilota.finestre().isEmpty()) << pilota.finestre().join(", ").toStdString();
    EXPECT_EQ(r.prompts->texts(ui::ScriptedPrompts::Shown::Warning).size(), 1);
}

// "Ricerche" hands the lookup library the register's request, positioned on the current client
// (not on an empty list), and moves to the client chosen; nothing chosen changes nothing.
TEST_F(ComandiClientiTest, TheSearchGoesThroughTheLookupLibrary)
{
    QStringList richieste;
    // The answers of the lookup, used in order: the first click chooses 0000003, the second
    // chooses nothing. takeFirst must not be called on an empty list, so each further click needs
    // an answer added first, as is done before the third.
    QStringList risposte{"0000003", ""};
    auto prima = core::InstallaChiamataRicerca(
        [&](int, quintptr, const QString& richiesta, core::TAvvisiKolfen) {
            richieste << richiesta;
            return risposte.takeFirst();
        });
    TClientiForm& f = Registro("0000002");
    f.FrameClientiPagina1Edit1_1->ButtonRicerche->click();
    // value(0) gives an empty string when no request arrived, so a missing call shows up as a
    // failed comparison and not as an access outside the list.
    EXPECT_EQ(richieste.value(0), test::richiestaAttesa("ricerca_registro_clienti.xml"));
    EXPECT_EQ(f.ChiaveGriglia(), "0000003");
    f.FrameClientiPagina1Edit1_1->ButtonRicerche->click();
    EXPECT_EQ(f.ChiaveGriglia(), "0000003");
    r.esegui("DELETE FROM CLIENTI");
    // The rows were deleted behind the form's back, so the list is refreshed before the search.
    // Without this the request would still describe the client shown earlier.
    f.FrameClientiPagina1Edit1_1ButtonAggReteClick();
    risposte << "";
    f.FrameClientiPagina1Edit1_1->ButtonRicerche->click();
    EXPECT_EQ(richieste.value(2), test::richiestaAttesa("ricerca_registro_clienti_vuoto.xml"));
    // The installed function refers to local variables of this case, so the previous one has to be
    // put back before they go out of scope.
    core::InstallaChiamataRicerca(prima);
}

// The other company's archive beside the register's: "Rossi Mario" typed finds ROSSI MARIO in
// both, an empty list on the other side keeps the window open, and the other company's
// patient chosen is copied in under the next code and becomes the current client.
TEST_F(ComandiClientiTest, TheSearchAcrossTheOtherCompanysArchive)
{
    r.impostazione("AbilitaArchiviAlt", "1");
    r.impostazione("ModalitaRicercaClienti", "M");
    const QString file = r.ditta.base.path("alternativa.fdb");
    auto alt = test::createMainArchive(file);
    // ROSSI MARIO is in both archives under different codes, 0000001 here and 0000050 there, so
    // the codes tell which list a result comes from. The city is filled in to prove later that the
    // copy carries more than the name.
    db::runScript(*alt, "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0000050', "
                        "'ROSSI MARIO', 'NAPOLI'); INSERT INTO CLIENTI (CODICE, RAGSOC) "
                        "VALUES ('0000051', 'BIANCHI LUCA')");
    TClientiForm& f = Registro("0000002");
    // Not connected: said plainly, no window.
    {
        test::PilotaDialoghi pilota;
        f.FrameClientiPagina1Edit1_1->ButtonRicerche->click();
        EXPECT_TRUE(pilota.finestre().isEmpty());
        ASSERT_EQ(r.avvisi().size(), 1);
        EXPECT_TRUE(r.avvisi().first().startsWith("L'archivio della ditta alternativa non è "
                                                  "collegato"));
    }
    // The alternative archive is connected after the first attempt, with the register already
    // open. The same button, which had just refused, now opens the window.
    f.Contesto()->IBDatabase2.setName(file);
    f.Contesto()->IBDatabase2.attach("SYSDBA", "masterkey");
    r.prompts->clear();
    test::PilotaDialoghi pilota;
    pilota.accodaPasso("RClientiAltForm", [&](QWidget& w) {
        auto& d = static_cast<clients::TRClientiAltForm&>(w);
        // The button names the mode it would switch to: "Ric. Sing." while both archives are
        // searched, "Ric. Mult." while one is.
        EXPECT_EQ(d.ButtonModalitaRicerca->text(), "Ric. Sing.");
        EXPECT_TRUE(d.AttivoCorrenti());
        d.EditNominativo->setText("zzz");
        // Typing does not search at once: it starts a 400 ms timer, and the search belongs to the
        // timer's handler. The case checks that the timer is running and then calls the handler
        // directly, so it does not have to wait.
        d.EditNominativoChange();
        EXPECT_TRUE(d.TimerRicerca.isActive());
        EXPECT_EQ(d.TimerRicerca.interval(), 400);
        d.TimerRicercaTimer();
        // Entering the other company's grid makes it the list the choice is taken from. It is
        // empty after "zzz", so the return button must leave the window open. The grid stays the
        // active one for the second search, which is why the final click chooses 0000050 and not
        // 0000001.
        d.GridCliAltEnter();
        d.ButtonRitorna->click();
        EXPECT_TRUE(d.isVisible());
        d.EditNominativo->setText("Rossi Mario");
        d.TimerRicercaTimer();
        EXPECT_EQ(d.CodiceCorrente(), "0000001");
        EXPECT_EQ(d.CodiceAlternativo(), "0000050");
        EXPECT_EQ(d.QueryCliAlt->NumeroRighe(), 1);
        EXPECT_TRUE(d.AttivoAlternativi());
        r.prompts->pushAnswer(Answer::Yes); // already present here: copied all the same
        d.ButtonRitorna->click();
    });
    f.FrameClientiPagina1Edit1_1->ButtonRicerche->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    // The copy does not keep its original code 0000050: it receives 0000004, the one after
    // 0000003. Name and city are read back together to show that the other fields came along.
    EXPECT_EQ(r.valore("SELECT RAGSOC || '|' || CITTA FROM CLIENTI WHERE CODICE='0000004'"),
              "ROSSI MARIO|NAPOLI");
    EXPECT_EQ(f.ChiaveGriglia(), "0000004");

    // The current-archive mode, written back for everyone: the choice is the current list's.
    test::PilotaDialoghi singola;
    singola.accodaPasso("RClientiAltForm", [&](QWidget& w) {
        auto& d = static_cast<clients::TRClientiAltForm&>(w);
        d.ButtonModalitaRicercaClick();
        EXPECT_EQ(d.ButtonModalitaRicerca->text(), "Ric. Mult.");
        EXPECT_TRUE(d.GridCliAlt->isHidden());
        // The input is queued before the call because ButtonRagSocClick asks for the name to look
        // for. BIANCHI LUCA is also in the other archive as 0000051, and the result 0000002 shows
        // that the current archive was used.
        r.prompts->pushInput(QStringLiteral("bianchi"));
        d.ButtonRagSocClick();
        EXPECT_EQ(d.CodiceCorrente(), "0000002");
        d.ButtonRitorna->click();
    });
    f.FrameClientiPagina1Edit1_1->ButtonRicerche->click();
    EXPECT_EQ(singola.passiRimasti(), 0);
    // The change of mode is saved in TABX, where the setting was "M" at the start of the case, so
    // it will hold the next time the search is opened.
    EXPECT_EQ(r.valore("SELECT TESTO FROM TABX WHERE NOME='ModalitaRicercaClienti'"), "S");
    EXPECT_EQ(f.ChiaveGriglia(), "0000002");
}

TEST_F(ComandiClientiTest, TheCommandsOnAnEmptyListSayWhatIsMissing)
{
    r.esegui("DELETE FROM CLIENTI");
    // Registro cannot be used here, because it expects to find a client to stand on. Its remaining
    // steps, showing the form and clearing the boxes, are repeated by hand.
    TClientiForm& f = r.apri();
    f.show();
    r.prompts->clear();
    auto* v = f.FrameClientiPagina1Edit1_1;
    for (QPushButton* b :
         {v->ButtonElimina, v->ButtonTerapie, v->ButtonStampa, v->ButtonSMS, v->ButtonProponiCF})
        b->click();
    // The messages follow the order of the buttons in the loop: deletion, therapies and print
    // report the empty table, the SMS button that no client is selected, and the fiscal-code
    // button how to insert one. The exact list also proves that no button opens a second box.
    EXPECT_EQ(r.avvisi(), (QStringList{"La tabella è vuota", "La tabella è vuota",
                                       "La tabella è vuota", "Nessun cliente selezionato",
                                       "Premere Nuovo per inserire un nuovo record"}));
}

} // namespace
