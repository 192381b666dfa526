/*
 * Drives the editing of a table window against a test archive: new rows with computed keys, edits
 * under a row lock, saves, discards, deletions, generators and calls into sibling libraries. A
 * test opens the set with apri, then hands the same set, bookmark, flag and save state to the
 * context's methods. Results are judged by the rows read back from the archive, by Tag (1 while a
 * change waits to be saved, 0 otherwise) and by the prompts shown. Answers must be queued before
 * the call that asks, and conflicts come from a second transaction that stays open until the test
 * ends it.
 */
#include "core/datasets/edit_tabella.h"
#include "core/locks/transazioni_blocco.h"
#include "support/ambiente.h"
#include "support/contesto_di_prova.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace core;

using Kind = ui::ScriptedPrompts::Shown;

namespace {

const QString kOccupato = QStringLiteral(
    "Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare la "
    "griglia. Nel caso in cui questo messaggio riapparisse, provare ad editare il record in un "
    "secondo momento.");

// A table window on VOCI: the data set in the main archive's shared transaction, its bookmark
// and save state; the fixture's second attachment plays another operator.
class EditTabella : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The generator starts at 0 and knows nothing of the table's rows, so its first value is 1
        // even when key 1 is already stored.
        db::runScript(*c.principale, "CREATE TABLE VOCI (ID INTEGER NOT NULL PRIMARY KEY, "
                                     "NOME VARCHAR(30));"
                                     "CREATE GENERATOR IDVOCICOUNTER;");
        // Modifica consults this hook before editing, and a false result leaves the set browsing.
        // The row lock, the warning about other operators and the change of Tag to 1 all depend on
        // it.
        ds.PrimaDiModificare = [this](TDataSetTabella& d) {
            return ctx().EventoBeforeEditDataSet(d, stato, "VOCI");
        };
    }
    TTabXForm& ctx() { return *c.ctx; }
    void apri(const char* righe = "")
    {
        // The rows go in before the set is read, so that it opens with them.
        if (*righe)
            db::runScript(*c.principale, righe);
        ctx().AggiornaTabella(ds, segnalibro, false);
    }
    // Runs one statement as the other operator, in a transaction left open.
    void altro(const QString& sql)
    {
        // Later calls join the transaction already held here. It must not wait: both operators run
        // on one thread, so waiting for a lock held by the set would hang the test instead of
        // raising an error.
        if (!tAltro)
            tAltro = AvviaTransazioneNowait(*c.principale);
        db::Query q(*c.principale, *tAltro);
        q.setSql(sql);
        q.execute();
    }
    // The count comes back as text, and a new row still pending in the set is not in it.
    QString conta() { return c.main("SELECT COUNT(*) FROM VOCI"); }

    test::ContestoDiProva c;
    // Must stay below c, whose archive it is built on: members are made in order of declaration
    // and destroyed in reverse.
    TDataSetTabella ds{c.ctx->IBDatabase1, "VOCI"};
    TStatoSalva stato;
    QVariant segnalibro;
    bool valido = false;
    // Declared last so that it goes first, while the attachment it runs on still exists.
    std::unique_ptr<db::Transaction> tAltro;
};

TEST_F(EditTabella, NewKeysFromMaxLastAndGenerators)
{
    apri();
    // The table is empty, so there is no maximum to add to and the first key is 1.
    ctx().NuovoIntSuMax(ds, segnalibro, valido, stato, "VOCI");
    EXPECT_EQ(c.main("SELECT MAX(ID) FROM VOCI"), "1"); // committed at once
    EXPECT_EQ(ds.Valore(0).toInt(), 1);
    EXPECT_EQ(stato.Tag(), 0);
    // The last row of the set holds 1, so the new key is 2.
    ctx().NuovoIntSuLast(ds, segnalibro, valido, stato);
    EXPECT_EQ(c.main("SELECT MAX(ID) FROM VOCI"), "2");
    EXPECT_EQ(ds.Valore(0).toInt(), 2);

    // From a generator: pending (red) until saved.
    ctx().SetGeneratore(ds, segnalibro, valido, stato, "IDVOCICOUNTER", 9);
    // The generator was set to 9 and steps to 10. Unlike the two calls before, this one leaves the
    // row to ChiudiTransazione, so the count stays at 2 until then.
    ctx().NuovoIntSuGeneratore(ds, segnalibro, valido, stato, "IDVOCICOUNTER");
    EXPECT_EQ(stato.Tag(), 1);
    EXPECT_EQ(ds.Valore(0).toInt(), 10);
    EXPECT_EQ(conta(), "2");
    ctx().ChiudiTransazione(ds, segnalibro, valido, stato);
    EXPECT_EQ(conta(), "3");
    EXPECT_EQ(stato.Tag(), 0);

    // The generator goes from 10 to 11, and this row is stored without a separate save.
    ctx().NuovoIntSuGenSQL(ds, segnalibro, valido, stato, "VOCI", "IDVOCICOUNTER");
    EXPECT_EQ(c.main("SELECT MAX(ID) FROM VOCI"), "11");
    EXPECT_EQ(ds.Valore(0).toInt(), 1); // back on the first row

    // A table name cannot be bound as a value, so one that is no identifier must be refused. The
    // count of 4 afterwards (keys 1, 2, 10 and 11) shows that nothing was added or dropped.
    EXPECT_THROW(ctx().NuovoIntSuMax(ds, segnalibro, valido, stato, "VOCI; DROP TABLE VOCI"),
                 db::Error);
    EXPECT_EQ(conta(), "4");
    EXPECT_TRUE(c.prompts->shown.isEmpty());
}

TEST_F(EditTabella, AGeneratorBehindTheStoredKeysIsExplainedNotRaised)
{
    apri("INSERT INTO VOCI (ID) VALUES (1);");
    // The generator yields 1, which the table already has. The failed insert becomes a warning
    // that names the key, and the new row is taken out of the set, leaving one row and nothing to
    // save.
    ctx().NuovoIntSuGeneratore(ds, segnalibro, valido, stato, "IDVOCICOUNTER");
    EXPECT_EQ(c.prompts->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(c.prompts->texts(Kind::Warning).value(0).contains("il codice 1 "));
    EXPECT_EQ(ds.StatoAttuale(), TDataSetTabella::Stato::Consultazione);
    EXPECT_EQ(ds.NumeroRighe(), 1);
    EXPECT_EQ(stato.Tag(), 0);
}

// Two operators store the same key: the second is told in plain words, its row is not stored
// and its data set goes back to browsing, whichever save it used.
TEST_F(EditTabella, ASecondOperatorsDuplicateKeyIsExplainedOnEverySave)
{
    for (const bool daPulsante : {false, true}) {
        SCOPED_TRACE(daPulsante ? "refresh button" : "save");
        // The pass before leaves the other operator's row 7 behind, which would spoil this one.
        db::runScript(*c.principale, "DELETE FROM VOCI;");
        apri();
        ds.Aggiungi();
        ds.ImpostaValore(0, 7);
        ds.ImpostaValore(1, "mia");
        // The row was added directly on the set, so the pending state is set by hand.
        stato.Imposta(1, {});
        altro("INSERT INTO VOCI (ID, NOME) VALUES (7, 'sua')");
        // Committed before our save, so that the save meets a stored duplicate and not a row still
        // in another transaction.
        tAltro->commit();
        tAltro.reset();
        c.prompts->clear();
        if (daPulsante) {
            // The refresh button first asks whether to save, and Yes leads it to the same failing
            // save.
            c.prompts->pushAnswer(ui::Answer::Yes);
            ctx().AggiornamentoDaPulsante(ds, segnalibro, valido, stato);
        } else {
            ctx().ChiudiTransazione(ds, segnalibro, valido, stato);
        }
        const QStringList avvisi = c.prompts->texts(Kind::Warning);
        ASSERT_EQ(avvisi.size(), 1);
        EXPECT_TRUE(avvisi.first().startsWith("Attenzione: il codice 7 è già stato registrato"))
            << avvisi.first().toStdString();
        EXPECT_EQ(ds.StatoAttuale(), TDataSetTabella::Stato::Consultazione);
        EXPECT_EQ(stato.Tag(), 0);
        EXPECT_EQ(c.main("SELECT NOME FROM VOCI WHERE ID=7"), "sua");
    }
}

TEST_F(EditTabella, EliminaCases)
{
    apri();
    // Queued although no question is expected: finding it still pending afterwards proves that an
    // empty table is reported without asking.
    c.prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(ctx().Elimina(ds, segnalibro, valido, stato));
    EXPECT_EQ(c.prompts->texts(), QStringList{"La tabella è vuota"});
    EXPECT_EQ(c.prompts->pendingAnswers(), 1); // nothing asked
    // Also discards the unused Yes, which would otherwise answer a later question.
    c.prompts->clear();

    apri("INSERT INTO VOCI (ID) VALUES (1); INSERT INTO VOCI (ID) VALUES (2);");
    // The set was read before the deletion below, so it still shows row 1 and Elimina has to
    // discover that the row is gone.
    ds.Primo();
    // Another operator deletes row 1 meanwhile.
    altro("DELETE FROM VOCI WHERE ID=1");
    tAltro->commit();
    c.prompts->clear();
    c.prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(ctx().Elimina(ds, segnalibro, valido, stato));
    EXPECT_EQ(c.prompts->texts(Kind::Warning),
              QStringList{"Questo record è già stato cancellato da un altro utente in un'altra "
                          "sessione di lavoro"});
    EXPECT_EQ(conta(), "1");

    // No keeps the row; Yes deletes and commits it.
    ds.Primo();
    c.prompts->clear();
    c.prompts->pushAnswer(ui::Answer::No);
    EXPECT_FALSE(ctx().Elimina(ds, segnalibro, valido, stato));
    EXPECT_EQ(c.prompts->texts(Kind::YesNo), QStringList{"Conferma la cacellazione del record?"});
    EXPECT_EQ(conta(), "1");

    // A row another operator holds cannot be deleted: said, and the row stays.
    altro("UPDATE VOCI SET NOME=NOME WHERE ID=2");
    c.prompts->clear();
    c.prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(ctx().Elimina(ds, segnalibro, valido, stato));
    EXPECT_EQ(c.prompts->texts(Kind::Warning),
              QStringList{"Impossibile cancellare questo record, altri utenti stanno lavorando "
                          "su questo record."});
    // Frees row 2, so that the same deletion can now succeed.
    tAltro->rollback();
    tAltro.reset();
    EXPECT_EQ(conta(), "1");

    c.prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(ctx().Elimina(ds, segnalibro, valido, stato));
    EXPECT_EQ(conta(), "0");
}

TEST_F(EditTabella, EditLocksTheRowAndAConflictKeepsTheButtonGreen)
{
    apri("INSERT INTO VOCI VALUES (1, 'uno'); INSERT INTO VOCI VALUES (2, 'due');");
    // The other operator keeps row 1 for the rest of the test; the edit that succeeds is on row 2.
    altro("UPDATE VOCI SET ID=ID WHERE ID=1");
    EXPECT_FALSE(ds.Modifica());
    EXPECT_EQ(c.prompts->texts(Kind::Warning), QStringList{kOccupato});
    EXPECT_EQ(stato.Tag(), 0);
    EXPECT_EQ(ds.StatoAttuale(), TDataSetTabella::Stato::Consultazione);

    // Our edit of row 2 holds it against the other operator until it is saved.
    ds.Prossimo();
    ASSERT_TRUE(ds.Modifica());
    EXPECT_EQ(stato.Tag(), 1);
    ds.ImpostaValore("NOME", "DUE");
    // Raised by the lock that Modifica took, before anything of ours was saved.
    EXPECT_THROW(altro("UPDATE VOCI SET NOME='x' WHERE ID=2"), db::Error);
    ctx().ChiudiTransazione(ds, segnalibro, valido, stato);
    EXPECT_EQ(c.main("SELECT NOME FROM VOCI WHERE ID=2"), "DUE");
    EXPECT_EQ(stato.Tag(), 0);
}

TEST_F(EditTabella, AnnullaAsksOnlyWhenRedAndDiscardsOnYes)
{
    apri("INSERT INTO VOCI VALUES (1, 'uno');");
    // With Tag at 0 there is nothing to discard, so this answer must remain unused.
    c.prompts->pushAnswer(ui::Answer::Yes);
    ctx().Annulla(ds, segnalibro, valido, stato);
    EXPECT_TRUE(c.prompts->shown.isEmpty());
    EXPECT_EQ(c.prompts->pendingAnswers(), 1);
    c.prompts->clear();

    ASSERT_TRUE(ds.Modifica());
    ds.ImpostaValore("NOME", "cambiato");
    ds.Sposta(0);
    c.prompts->pushAnswer(ui::Answer::Yes);
    ctx().Annulla(ds, segnalibro, valido, stato);
    EXPECT_EQ(c.prompts->texts(Kind::YesNo),
              QStringList{"Conferma l'annullamento delle modifiche apportate?"});
    EXPECT_EQ(stato.Tag(), 0);
    // The set shows the stored value again, not the one typed.
    EXPECT_EQ(ds.Valore("NOME").toString(), "uno");
    altro("UPDATE VOCI SET NOME='libero' WHERE ID=1"); // the lock went with the rollback
}

TEST_F(EditTabella, RefreshButtonAndCloseSaveOrDiscard)
{
    apri("INSERT INTO VOCI VALUES (1, 'uno');");
    const QString kAggiorna = "Attenzione: sono state fatte delle modifiche che non sono state "
                              "ancora salvate. Prima di aggiornare la griglia si desidera salvare "
                              "gli aggiornamenti?";
    const QString kChiudi = "Salvare le modifiche apportate?";
    // Each step edits the row to its own value and answers the question; the window's save
    // that follows the close then commits whatever the step left pending.
    const struct
    {
        // The cases run in order on one row, and atteso is what the archive holds after the
        // closing save. B and C therefore expect "A", stored by the first case, because their own
        // edits are discarded.
        const char* valore;
        ui::Answer risposta;
        bool chiudi;
        const char* atteso;
        int tag; // the save button after the step
    } casi[] = {{"A", ui::Answer::Yes, false, "A", 0},
                {"B", ui::Answer::No, false, "A", 0},
                // No to the close discards the edit; Yes leaves it pending for the save.
                {"C", ui::Answer::No, true, "A", 1},
                {"D", ui::Answer::Yes, true, "D", 1}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.valore);
        c.prompts->clear();
        ASSERT_TRUE(ds.Modifica());
        ds.ImpostaValore("NOME", caso.valore);
        ds.Sposta(0);
        c.prompts->pushAnswer(caso.risposta);
        if (caso.chiudi)
            ctx().Chiudi(ds, stato);
        else
            ctx().AggiornamentoDaPulsante(ds, segnalibro, valido, stato);
        EXPECT_EQ(c.prompts->texts(Kind::YesNo), QStringList{caso.chiudi ? kChiudi : kAggiorna});
        EXPECT_EQ(stato.Tag(), caso.tag);
        // Runs after every case, even with Tag at 0, where it must change nothing.
        ctx().ChiudiTransazione(ds, segnalibro, valido, stato);
        EXPECT_EQ(c.main("SELECT NOME FROM VOCI"), caso.atteso);
        // Reads the row again, so that the next case starts from what is stored.
        ctx().AggiornaTabella(ds, segnalibro, false);
    }
}

TEST_F(EditTabella, AzzeraEmptiesTheTableOnYes)
{
    apri("INSERT INTO VOCI VALUES (1, 'uno'); INSERT INTO VOCI VALUES (2, 'due');");
    c.prompts->pushAnswer(ui::Answer::No);
    ctx().Azzera(ds, segnalibro, valido, stato, "VOCI");
    EXPECT_EQ(c.prompts->texts(Kind::YesNo),
              QStringList{"Confermare l'azzeramento della tabella?"});
    EXPECT_EQ(conta(), "2");
    c.prompts->pushAnswer(ui::Answer::Yes);
    ctx().Azzera(ds, segnalibro, valido, stato, "VOCI");
    EXPECT_EQ(conta(), "0");
    EXPECT_TRUE(ds.Vuoto());
    c.prompts->pushAnswer(ui::Answer::Yes);
    // No such table exists: the failure is told in a message and does not reach the caller as an
    // error.
    ctx().Azzera(ds, segnalibro, valido, stato, "MANCA");
    EXPECT_EQ(c.prompts->texts(Kind::Information),
              QStringList{"Impossibile azzerare la tabella!"});
}

TEST_F(EditTabella, Generators)
{
    apri();
    EXPECT_FALSE(ctx().CheckGeneratore(ds, "NUOVOCOUNTER"));
    EXPECT_TRUE(ctx().CreaGeneratore(ds, segnalibro, valido, stato, "NUOVOCOUNTER"));
    EXPECT_TRUE(ctx().CheckGeneratore(ds, "NUOVOCOUNTER"));
    // An existing generator is not made again, and the malformed name below is refused in the same
    // way, by a false result.
    EXPECT_FALSE(ctx().CreaGeneratore(ds, segnalibro, valido, stato, "NUOVOCOUNTER"));
    EXPECT_FALSE(ctx().CreaGeneratore(ds, segnalibro, valido, stato, "X; DROP TABLE VOCI"));
    EXPECT_TRUE(ctx().SetGeneratore(ds, segnalibro, valido, stato, "NUOVOCOUNTER", 41));
    // Reading the value also advances it: from 41 the first call gives 42 and the second 43, so it
    // cannot be used just to look.
    EXPECT_EQ(ctx().ValoreGeneratore("NUOVOCOUNTER"), "42");
    EXPECT_EQ(ctx().ValoreGeneratore("NUOVOCOUNTER"), "43");
    EXPECT_FALSE(ctx().SetGeneratore(ds, segnalibro, valido, stato, "MANCACOUNTER", 1));
    // A missing generator raises here, while SetGeneratore above answers false, as there is no
    // value to return.
    EXPECT_THROW(ctx().ValoreGeneratore("MANCACOUNTER"), db::Error);
    EXPECT_TRUE(c.prompts->shown.isEmpty());
}

TEST_F(EditTabella, SiblingCallsStaySilentWithoutTheirLibrary)
{
    {
        // Points the library search at the fixture's own folder until the block ends.
        const test::VariabileAmbiente librerie("VELMO_LIB_DIR", c.base.path().toUtf8());
        ctx().Inserisci("MRV", "TitoloStampa", {}, {}, {}, {}, {}, {}, "1");
        ctx().Inserisci("MRV", "NomeReport", {}, {}, {}, {}, {}, {}, "1");
        db::MemTable dati;
        ctx().LanciaStampaConDll("Elenco voci", "voci.lst", dati);
        // A plain name, a relative path, an absolute path and an empty name: none of them may
        // raise an error or show a prompt.
        for (const char* nome : {"Vendu", "../Vendu", "/usr/lib/libc.so.6", ""})
            ctx().AvviaFunzXDll(nome, "Avvia", 1);
    }
    EXPECT_EQ(ctx().GetV("TitoloStampa"), "Elenco voci");
    EXPECT_EQ(ctx().GetV("NomeReport"), "voci.lst");
    EXPECT_TRUE(c.prompts->shown.isEmpty());
}

TEST_F(EditTabella, ASiblingEntryIsCalledWithItsArgument)
{
    const QString esito = c.base.path("esito.txt");
    {
        const test::VariabileAmbiente librerie("VELMO_LIB_DIR", VELMO_LIBRERIE_DI_PROVA);
        // Tells the test library which file to write its calls to, with the path in the file
        // system's encoding.
        const test::VariabileAmbiente registro("FUNZPROVA_ESITO", QFile::encodeName(esito));
        // Named as the windows name it, with or without the Windows suffix.
        ctx().AvviaFunzXDll("Funzprova.dll", "Avvia", 7);
        ctx().AvviaFunzXDll("funzprova", "Avvia", -3);
        // The library is found but has no such entry, so the call is dropped silently and 9 does
        // not appear in the file.
        ctx().AvviaFunzXDll("Funzprova", "Manca", 9);
    }
    QFile f(esito);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line for each call that arrived, in order; the -3 shows that the sign survives the
    // passage.
    EXPECT_EQ(f.readAll(), "7\n-3\n");
    EXPECT_TRUE(c.prompts->shown.isEmpty());
}

} // namespace
