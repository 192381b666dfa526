// The module settings window on real archives: the company's main archive and the accounting
// program's, the settings read back through an attachment of their own.

#include "services/impo_form.h"

#include "core/datamodules/chiamata.h"
#include "host/archivi_demo.h"
#include "platform/db/script.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/comandi_in_vista.h"
#include "support/ditta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>

using namespace services;

namespace {

// The ten settings the window edits, in the order Ok writes them.
const QStringList kChiavi{"LineaFTBrelonaFB",
                          "TipoDocumentoFtBrelonaFB",
                          "RiepilogoAccontiFT",
                          "RiepilogoFT",
                          "PrezziPrestazFT",
                          "DisabilitaControlloTotPrestRate",
                          "AbilitaExeRX",
                          "TitoloExeRX",
                          "ExeRX",
                          "SetMotivoRate"};

using Impostazioni = std::map<QString, QString>;

// Each test gets a fresh company folder and archives. `archivio` is the test's own attachment,
// used to store settings beforehand and read them back, while the window works through the
// attachments of `chiamata`. The usual order in a test is Memorizza, Apri, clicks on the controls,
// then Memorizzate.
class ImpoForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ditta.creaArchivio(false);
        ditta.collegaArchivio();
        const QString cartella = ditta.base.path("DEMO/contabilita");
        QDir().mkpath(cartella);
        const QString contabilita = cartella + "/contabilita.fdb";
        // The accounting archive is built from two sets of scripts joined into one, and its
        // attachment is dropped at once; a test that needs to change this archive attaches to it
        // again.
        test::createArchive(contabilita, host::SchemiArchivio("contabilita") +
                                             host::SchemiArchivio("democontabilita"))
            ->detach();
        // The link is switched on here as the common case. A test may call CollegaContabilita
        // again before Apri to change it.
        CollegaContabilita(true);
        ditta.parametro(1, "DEMO", "Directory contabilità", cartella + "/");
        ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
        ditta.parametro(1, "DEMO", "Archivio Brelona FB", contabilita);
        archivio = test::attachArchive(ditta.archivio);
    }
    void TearDown() override
    {
        // The window was built on the data module of `chiamata`, so it has to go first. Tests that
        // reopen the window release the two in this same order.
        form.reset();
        chiamata.reset();
    }

    // The old rows of the parameter are deleted before the new value is set, so a later call
    // replaces the earlier choice instead of competing with it.
    void CollegaContabilita(bool si)
    {
        ditta.utenti->executeImmediate(
            "DELETE FROM TABMARVITO WHERE PARAMETRO = 'Attiva contabilità'");
        ditta.parametro(1, "DEMO", "Attiva contabilità", si ? "Si" : "No");
    }
    // The settings as stored before the window opens (general rows; no row for an absent
    // one).
    void Memorizza(const Impostazioni& valori)
    {
        // Every setting is committed on its own, since a window on another attachment sees only
        // committed rows. This inserts and never updates: storing the same name twice leaves two
        // rows, which is why the tests that loop empty TABX first. UTENTE is not given, to match
        // the general rows Memorizzate reads.
        for (const auto& [nome, valore] : valori) {
            db::Transaction t(*archivio, db::TransactionOptions::main());
            db::Query q(*archivio, t);
            q.setSql("INSERT INTO TABX (CODICE, NOME, TESTO) "
                     "VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :TESTO)");
            q.setString("NOME", nome);
            q.setString("TESTO", valore);
            q.execute();
            t.commit();
        }
    }
    // Every one of the ten settings as stored now; "<assente>" for no row.
    Impostazioni Memorizzate()
    {
        Impostazioni out;
        for (const QString& k : kChiavi) {
            // The count takes the rows of any user, while the text below comes from the general
            // row only, so "<assente>" means that no row with this name exists at all.
            const QString righe =
                test::scalar(*archivio, "SELECT COUNT(*) FROM TABX WHERE NOME='" + k + "'");
            out[k] = righe == "0" ? QStringLiteral("<assente>")
                                  : test::scalar(*archivio, "SELECT TESTO FROM TABX WHERE "
                                                            "UTENTE IS NULL AND NOME='" +
                                                                k + "'");
        }
        return out;
    }
    // Opens the window on a new `chiamata`. Before a second call in one test, `form` and then
    // `chiamata` must be reset: the assignment below would otherwise destroy the old `chiamata`
    // while the old window still stands on it.
    TImpoForm& Apri()
    {
        chiamata = core::TChiamata::Avvia(1, nullptr);
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_TRUE(chiamata);
        form = std::make_unique<TImpoForm>(nullptr, chiamata->CellaDataModule());
        form->show();
        return *form;
    }
    static QStringList Voci(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Picks an entry as a user would. A failed ASSERT leaves only this helper, not the test that
    // called it.
    static void Scegli(QComboBox* c, const QString& testo)
    {
        const int i = c->findText(testo);
        ASSERT_GE(i, 0) << testo.toStdString();
        c->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand; without it a slot connected to activated would not run.
        emit c->activated(i);
    }

    // Members are destroyed from the last to the first, so `archivio` lets go of its archive
    // before `ditta` is destroyed.
    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    // Stands in for the message boxes and the file dialog: it records what would have been shown
    // and gives back the answers queued by a test.
    ui::ScopedPrompts prompts;
    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<TImpoForm> form;
};

TEST_F(ImpoForm, OpensOnTheAccountingLinesAndTheStoredSettingsAndOkWritesThemAll)
{
    // Three settings are left without a row: RiepilogoFT, DisabilitaControlloTotPrestRate and
    // SetMotivoRate. The window must open them as unticked, unticked and Base.
    Memorizza({{"LineaFTBrelonaFB", "FT"},
               {"TipoDocumentoFtBrelonaFB", "ML"},
               {"RiepilogoAccontiFT", "1"},
               {"PrezziPrestazFT", "1"},
               {"AbilitaExeRX", "1"},
               {"TitoloExeRX", "Rx studio"},
               {"ExeRX", "/opt/rx/visore"}});
    TImpoForm& f = Apri();
    EXPECT_EQ(f.windowTitle(), "Impostazioni - Ditta: DEMO - Utente: MARIO");
    EXPECT_EQ(Voci(f.ComboLineaFtBrelonaFB), QStringList({"F2", "FT"}));
    EXPECT_EQ(f.ComboLineaFtBrelonaFB->currentText(), "FT");
    EXPECT_EQ(Voci(f.ComboTipoDocumentoFtBrelonaFB), QStringList({"FT", "ML"}));
    EXPECT_EQ(f.ComboTipoDocumentoFtBrelonaFB->currentText(), "ML");
    EXPECT_TRUE(f.RadioBase->isChecked());
    EXPECT_TRUE(f.CheckRiepilogoAccontiFT->isChecked());
    // Enabled because its master box, RiepilogoAccontiFT, is ticked; whether it is ticked itself
    // plays no part.
    EXPECT_TRUE(f.CheckRiepilogoFT->isEnabled());
    EXPECT_TRUE(f.CheckPrezziPrestazFT->isChecked());
    EXPECT_FALSE(f.CheckDisabilitaControlloTotPrestRate->isChecked());
    EXPECT_TRUE(f.EditExeRX->isEnabled());
    EXPECT_EQ(f.EditTitoloExeRX->text(), "Rx studio");
    EXPECT_EQ(f.EditExeRX->text(), "/opt/rx/visore");
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();

    // Another line brings its own types, none chosen; the enabling rules follow the boxes.
    Scegli(f.ComboLineaFtBrelonaFB, "F2");
    // Both lines offer the same two types, so this list alone would not reveal a change of line.
    // The lost choice checked next does.
    EXPECT_EQ(Voci(f.ComboTipoDocumentoFtBrelonaFB), QStringList({"FT", "ML"}));
    EXPECT_EQ(f.ComboTipoDocumentoFtBrelonaFB->currentIndex(), -1);
    f.CheckRiepilogoAccontiFT->click();
    EXPECT_FALSE(f.CheckRiepilogoFT->isEnabled());
    EXPECT_FALSE(f.CheckPrezziPrestazFT->isEnabled());
    EXPECT_TRUE(f.CheckPrezziPrestazFT->isChecked()); // its tick stays as it was
    f.CheckAbilitaExeRX->click();
    for (QWidget* w : std::initializer_list<QWidget*>{f.ButtonTitoloExeRX, f.EditTitoloExeRX,
                                                      f.ButtonExeRX, f.EditExeRX})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    f.CheckDisabilitaControlloTotPrestRate->click();

    f.ButtonOk->click();
    EXPECT_FALSE(f.isVisible());
    // All ten rows exist now, even those that had none. The type is an empty text and not
    // "<assente>", because no type was chosen after the change of line. Disabled controls are
    // written with what they hold: PrezziPrestazFT stays "1" under an unticked master, and the
    // title and the program survive AbilitaExeRX at "0".
    EXPECT_EQ(Memorizzate(), (Impostazioni{{"LineaFTBrelonaFB", "F2"},
                                           {"TipoDocumentoFtBrelonaFB", ""},
                                           {"RiepilogoAccontiFT", "0"},
                                           {"RiepilogoFT", "0"},
                                           {"PrezziPrestazFT", "1"},
                                           {"DisabilitaControlloTotPrestRate", "1"},
                                           {"AbilitaExeRX", "0"},
                                           {"TitoloExeRX", "Rx studio"},
                                           {"ExeRX", "/opt/rx/visore"},
                                           {"SetMotivoRate", "BASE"}}));
    EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
}

// Stored settings that cannot be read: the error is shown, Ok is disabled and nothing is
// written, so the defaults the window fell back to never replace what is stored. Here the
// archive fails to read one setting ("RiepilogoFT") while every other one reads and writes.
TEST_F(ImpoForm, SettingsThatCannotBeReadDisableOkAndAreNeverWritten)
{
    // One list of columns serves the view, the insert trigger and the update trigger, so the three
    // cannot drift apart.
    const QString colonne = "CODICE, CODPROGETTO, CODSITUAZIONE, TIPO, NOME, NUMERO, TESTO, "
                            "DATA, MEMO, LIVELLO1, LIVELLO2, UTENTE";
    QString nuovi = colonne;
    // Turns "CODICE, CODPROGETTO, ..." into "NEW.CODICE, NEW.CODPROGETTO, ...": the replacement
    // covers each name after a comma and the prepend covers the first.
    nuovi.replace(QLatin1String(", "), QLatin1String(", NEW.")).prepend("NEW.");
    QString assegna;
    // Builds "CODICE = NEW.CODICE, CODPROGETTO = NEW.CODPROGETTO, ..." for the update trigger.
    for (const QString& c : colonne.split(", "))
        assegna += (assegna.isEmpty() ? "" : ", ") + c + " = NEW." + c;
    // The rows move to TABX_DATI and a view takes the name TABX. For the row named RiepilogoFT the
    // view computes TESTO as 1 / (CODICE - CODICE), a division by zero, so reading that text
    // raises an error while other rows give theirs. The triggers pass inserts and updates on to
    // the table. SET TERM changes the terminator so that the semicolons inside the trigger bodies
    // do not end the statement. SELECT * needs TABX_DATI to keep the column order of TABX.
    db::runScript(
        *archivio,
        "CREATE TABLE TABX_DATI (CODICE INTEGER NOT NULL PRIMARY KEY, CODPROGETTO VARCHAR(15), "
        "CODSITUAZIONE VARCHAR(15), TIPO VARCHAR(10), NOME VARCHAR(64), NUMERO DOUBLE "
        "PRECISION, TESTO VARCHAR(255), DATA DATE, MEMO BLOB SUB_TYPE TEXT, LIVELLO1 SMALLINT, "
        "LIVELLO2 SMALLINT, UTENTE SMALLINT);\n"
        "INSERT INTO TABX_DATI SELECT * FROM TABX;\n"
        "DROP TABLE TABX;\n"
        "CREATE INDEX TABX_DATI_NOME ON TABX_DATI (NOME);\n"
        "CREATE VIEW TABX (" +
            colonne +
            ") AS SELECT CODICE, CODPROGETTO, CODSITUAZIONE, TIPO, NOME, NUMERO, "
            "IIF(NOME = 'RiepilogoFT', CAST(1 / (CODICE - CODICE) AS VARCHAR(255)), TESTO), "
            "DATA, MEMO, LIVELLO1, LIVELLO2, UTENTE FROM TABX_DATI;\n"
            "SET TERM ^ ;\n"
            "CREATE TRIGGER TABX_INSERISCI FOR TABX BEFORE INSERT AS BEGIN "
            "INSERT INTO TABX_DATI (" +
            colonne + ") VALUES (" + nuovi +
            "); END^\n"
            "CREATE TRIGGER TABX_AGGIORNA FOR TABX BEFORE UPDATE AS BEGIN "
            "UPDATE TABX_DATI SET " +
            assegna +
            " WHERE CODICE = OLD.CODICE; END^\n"
            "SET TERM ; ^\n");
    // Apart from SetMotivoRate, these values differ from what the window shows for an absent row,
    // so writing the defaults over them would be noticed.
    Memorizza({{"LineaFTBrelonaFB", "FT"},
               {"TipoDocumentoFtBrelonaFB", "ML"},
               {"RiepilogoAccontiFT", "1"},
               {"RiepilogoFT", "1"},
               {"PrezziPrestazFT", "1"},
               {"DisabilitaControlloTotPrestRate", "1"},
               {"AbilitaExeRX", "1"},
               {"TitoloExeRX", "Rx studio"},
               {"ExeRX", "/opt/rx/visore"},
               {"SetMotivoRate", "BASE"}});
    // Reads the table beneath the view, since Memorizzate would stumble on RiepilogoFT as the
    // window does. LIST joins all the rows of one name, so an extra row shows too: "1" would
    // become "1|1".
    const auto memorizzate = [this] {
        Impostazioni out;
        for (const QString& k : kChiavi)
            out[k] = test::scalar(*archivio, "SELECT LIST(TESTO, '|') FROM TABX_DATI WHERE "
                                             "NOME='" +
                                                 k + "'");
        return out;
    };
    const Impostazioni prima = memorizzate();
    // Proves that the inserts went through the trigger. Had nothing been stored, the comparison at
    // the end would match empty against empty.
    ASSERT_EQ(prima.at("ExeRX"), "/opt/rx/visore");

    TImpoForm& f = Apri();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error).size(), 1)
        << prompts->texts().join('|').toStdString();
    EXPECT_FALSE(f.ButtonOk->isEnabled());
    // Qt ignores click() on a disabled button, so the window must still be open afterwards.
    f.ButtonOk->click();
    EXPECT_TRUE(f.isVisible());
    f.ButtonCancel->click();
    EXPECT_FALSE(f.isVisible());
    form.reset();
    chiamata.reset();
    EXPECT_EQ(memorizzate(), prima);
}

// A line or type the lists cannot show (no longer in the accounting archive, or the link
// off) is kept by Ok, not erased; the list shows the stored value in place of a choice.
TEST_F(ImpoForm, OkKeepsAStoredLineAndTypeTheListsCannotShow)
{
    struct Caso
    {
        const char* titolo;
        bool collegata;
        const char* linea;
        const char* tipo;
        const char* avviso; // the warning at opening, if any
    };
    // VECCHIA is a line the accounting archive does not have; ZZ is a type that the existing line
    // FT does not have; in the last case FT and ML both exist, but with the link off nothing is
    // listed.
    for (const Caso& c : {Caso{"linea non piu in contabilita", true, "VECCHIA", "XX", nullptr},
                          Caso{"tipo non piu della linea", true, "FT", "ZZ", nullptr},
                          Caso{"collegamento spento", false, "FT", "ML",
                               "Collegamento con la contabilità non abilitato"}}) {
        SCOPED_TRACE(c.titolo);
        // Memorizza only inserts, so the rows left by the previous case have to go first.
        archivio->executeImmediate("DELETE FROM TABX");
        CollegaContabilita(c.collegata);
        Memorizza({{"LineaFTBrelonaFB", c.linea}, {"TipoDocumentoFtBrelonaFB", c.tipo}});
        prompts->clear();
        TImpoForm& f = Apri();
        EXPECT_EQ(prompts->texts(),
                  c.avviso ? QStringList{QString::fromUtf8(c.avviso)} : QStringList{});
        EXPECT_EQ(f.ComboLineaFtBrelonaFB->isEnabled(), c.collegata);
        EXPECT_EQ(f.ComboTipoDocumentoFtBrelonaFB->isEnabled(), c.collegata);
        if (!c.collegata) {
            EXPECT_EQ(f.ComboLineaFtBrelonaFB->count(), 0);
            EXPECT_EQ(f.ComboTipoDocumentoFtBrelonaFB->count(), 0);
        }
        // A QComboBox shows its placeholder text only while no entry is current, so the index of
        // -1 and the placeholder together put the stored type before the user.
        EXPECT_EQ(f.ComboTipoDocumentoFtBrelonaFB->currentIndex(), -1);
        EXPECT_EQ(f.ComboTipoDocumentoFtBrelonaFB->placeholderText(), c.tipo);
        f.ButtonOk->click();
        EXPECT_FALSE(f.isVisible());
        const Impostazioni dopo = Memorizzate();
        EXPECT_EQ(dopo.at("LineaFTBrelonaFB"), c.linea);
        EXPECT_EQ(dopo.at("TipoDocumentoFtBrelonaFB"), c.tipo);
        EXPECT_EQ(dopo.at("SetMotivoRate"), "BASE"); // the others are written all the same
        form.reset();
        chiamata.reset();
    }
}

TEST_F(ImpoForm, EstesoHidesAndUnticksTheFourFeeNoteBoxes)
{
    // All four start ticked, so that the unticking done by Esteso can be told from a box that was
    // never ticked.
    Memorizza({{"RiepilogoAccontiFT", "1"},
               {"RiepilogoFT", "1"},
               {"PrezziPrestazFT", "1"},
               {"DisabilitaControlloTotPrestRate", "1"}});
    TImpoForm& f = Apri();
    const QList<QCheckBox*> caselle{f.CheckRiepilogoAccontiFT, f.CheckRiepilogoFT,
                                    f.CheckPrezziPrestazFT,
                                    f.CheckDisabilitaControlloTotPrestRate};
    for (QCheckBox* c : caselle)
        EXPECT_TRUE(c->isVisible() && c->isChecked()) << c->objectName().toStdString();

    f.RadioEsteso->click();
    for (QCheckBox* c : caselle)
        EXPECT_TRUE(c->isHidden() && !c->isChecked()) << c->objectName().toStdString();
    // Going back to Base shows the boxes again but does not bring back their ticks: Esteso
    // discards them.
    f.RadioBase->click();
    for (QCheckBox* c : caselle)
        EXPECT_TRUE(c->isVisible() && !c->isChecked()) << c->objectName().toStdString();
    EXPECT_FALSE(f.CheckRiepilogoFT->isEnabled()); // its master box is unticked
    f.RadioEsteso->click();
    f.ButtonOk->click();
    const Impostazioni dopo = Memorizzate();
    // The hidden boxes are still written, as "0", replacing the "1" stored at the start.
    for (const char* k : {"RiepilogoAccontiFT", "RiepilogoFT", "PrezziPrestazFT",
                          "DisabilitaControlloTotPrestRate"})
        EXPECT_EQ(dopo.at(k), "0") << k;
    EXPECT_EQ(dopo.at("SetMotivoRate"), "ESTESO");

    // Stored as ESTESO, it opens so: anything else reads as Base.
    form.reset();
    chiamata.reset();
    TImpoForm& g = Apri();
    EXPECT_TRUE(g.RadioEsteso->isChecked());
    EXPECT_TRUE(g.CheckRiepilogoFT->isHidden());
}

TEST_F(ImpoForm, CancelAfterChangesWritesNothing)
{
    Memorizza({{"LineaFTBrelonaFB", "FT"}, {"TipoDocumentoFtBrelonaFB", "FT"}});
    // The eight settings without a row are recorded as "<assente>", so the comparison at the end
    // also catches a row that Cancel would have created.
    const Impostazioni prima = Memorizzate();
    TImpoForm& f = Apri();
    // With no stored title the field is empty, not the form's "Programma Est.".
    EXPECT_EQ(f.EditTitoloExeRX->text(), "");
    // The changes touch a list, boxes, a text field and the radio buttons, so each kind of control
    // is covered.
    Scegli(f.ComboLineaFtBrelonaFB, "F2");
    f.CheckRiepilogoAccontiFT->click();
    f.CheckAbilitaExeRX->click();
    f.EditExeRX->setText("/opt/altro");
    f.RadioEsteso->click();
    f.ButtonCancel->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Memorizzate(), prima);
    EXPECT_TRUE(prompts->shown.isEmpty());
}

// A setting the archive refuses (a program path longer than the settings hold) is named to
// the user and the window stays open; before, Ok closed as if all were saved.
TEST_F(ImpoForm, AWriteThatFailsIsReportedAndTheWindowStaysOpen)
{
    TImpoForm& f = Apri();
    f.CheckAbilitaExeRX->click();
    f.EditTitoloExeRX->setText("Rx");
    // 305 characters, 5 for "/opt/" and 300 more.
    f.EditExeRX->setText("/opt/" + QString(300, QLatin1Char('x')));
    f.ButtonOk->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error).size(), 1);
    const QString errore = prompts->texts(ui::ScriptedPrompts::Shown::Error).first();
    // The message lists the refused setting by its label. The button title must not appear in it,
    // because that one was saved.
    EXPECT_TRUE(errore.contains("- Eseguibile")) << errore.toStdString();
    EXPECT_FALSE(errore.contains("Titolo pulsante")) << errore.toStdString();
    // One refused setting does not undo the others: the program has no row, while the title typed
    // in the same window is stored.
    EXPECT_EQ(Memorizzate().at("ExeRX"), "<assente>");
    EXPECT_EQ(Memorizzate().at("TitoloExeRX"), "Rx");

    f.EditExeRX->setText("/opt/rx");
    // Drops the error of the first Ok, so the check for no messages below concerns the second one
    // only.
    prompts->clear();
    f.ButtonOk->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(prompts->shown.isEmpty());
    EXPECT_EQ(Memorizzate().at("ExeRX"), "/opt/rx");
}

// Enter in a field is "Ok", the window's default button, as in a dialog: the title typed and
// never left is stored and the window closes, from the main keyboard's Enter and the keypad's.
TEST_F(ImpoForm, EnterInAFieldIsOk)
{
    struct Caso
    {
        const char* nome;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
    };
    for (const Caso& c : {Caso{"Invio", Qt::Key_Return, Qt::NoModifier},
                          Caso{"Invio del tastierino", Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(c.nome);
        archivio->executeImmediate("DELETE FROM TABX");
        // The title field is enabled only with AbilitaExeRX ticked, and a disabled field takes
        // neither the click nor the focus.
        Memorizza({{"AbilitaExeRX", "1"}, {"TitoloExeRX", "Rx studio"}});
        TImpoForm& f = Apri();
        // Qt gives keyboard focus to a widget only in the active window; the hasFocus check below
        // depends on it.
        test::RendiAttiva(f);
        QLineEdit* titolo = f.EditTitoloExeRX;
        QTest::mouseClick(titolo, Qt::LeftButton);
        ASSERT_TRUE(titolo->hasFocus());
        // End and then Shift+Home select the whole text, so the typing replaces "Rx studio"
        // instead of adding to it.
        QTest::keyClick(titolo, Qt::Key_End);
        QTest::keyClick(titolo, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(titolo, "Raggi enter");
        QTest::keyClick(titolo, c.tasto, c.modificatori);
        EXPECT_FALSE(f.isVisible()) << "Enter left the window open";
        EXPECT_EQ(Memorizzate().at("TitoloExeRX"), "Raggi enter");
        EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
        form.reset();
        chiamata.reset();
    }
}

TEST_F(ImpoForm, TheProgramIsPickedFromAFileDialogStartingOnTheCurrentOne)
{
    const QString attuale = ditta.base.path("rx/visore");
    const QString nuovo = ditta.base.path("rx/nuovo visore");
    // QFile::open does not create missing folders, so the folder comes before the two empty files.
    QDir().mkpath(ditta.base.path("rx"));
    for (const QString& p : {attuale, nuovo}) {
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Memorizza({{"AbilitaExeRX", "1"}, {"ExeRX", attuale}});
    TImpoForm& f = Apri();
    // The answer is queued before the click, because the dialog is answered while click() runs.
    prompts->pushFile(nuovo);
    f.ButtonExeRX->click();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::OpenFile), QStringList{attuale});
    EXPECT_EQ(f.EditExeRX->text(), nuovo);

    // Cancelled, the field keeps what it had; a current file that is gone starts nowhere.
    QFile::remove(nuovo);
    // Nothing is queued this time, which counts as a cancelled dialog.
    prompts->clear();
    f.ButtonExeRX->click();
    // A list holding one empty text, not an empty list: the dialog did open, but without a
    // starting file.
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::OpenFile), QStringList{QString()});
    EXPECT_EQ(f.EditExeRX->text(), nuovo);
}

// The fee notes' line and type are kept whole where the fee notes go: one longer than the
// accounting archive's fee notes hold is refused, and nothing is saved; one that fits is saved.
TEST_F(ImpoForm, ALineOrTypeTheFeeNotesCannotHoldIsRefused)
{
    {
        // The accounting program's lists may be wider than its fee notes.
        auto contabilita =
            test::attachArchive(ditta.base.path("DEMO/contabilita/contabilita.fdb"));
        // The lists are widened to 12 characters so that they can offer names the fee notes cannot
        // hold: AMBULATORIO1 has 12, PRESTAZIONI 11, and AMBULATORI exactly the 10 allowed. The
        // block closes this attachment before any window opens.
        db::runScript(
            *contabilita,
            "ALTER TABLE LINEE DROP CONSTRAINT PK_LINEE;"
            "ALTER TABLE TIPIDOC DROP CONSTRAINT PK_TIPIDOC;"
            "ALTER TABLE LINEE ALTER NOME TYPE VARCHAR(12);"
            "ALTER TABLE TIPIDOC ALTER LINEA TYPE VARCHAR(12);"
            "ALTER TABLE TIPIDOC ALTER TIPODOCUMENTO TYPE VARCHAR(12);"
            "INSERT INTO LINEE (NOME, TIPO, NCIFRENUMDOC) VALUES ('AMBULATORI', 'FT', 6);"
            "INSERT INTO LINEE (NOME, TIPO, NCIFRENUMDOC) VALUES ('AMBULATORIO1', 'FT', 6);"
            "INSERT INTO TIPIDOC (TIPODOCUMENTO, LINEA) VALUES ('PA', 'AMBULATORI');"
            "INSERT INTO TIPIDOC (TIPODOCUMENTO, LINEA) VALUES ('PA', 'AMBULATORIO1');"
            "INSERT INTO TIPIDOC (TIPODOCUMENTO, LINEA) VALUES ('PRESTAZIONI', "
            "'AMBULATORI');");
    }
    // Stored once for all the cases: the two refusals must leave FT and FT in place, so the case
    // that saves comes last.
    Memorizza({{"LineaFTBrelonaFB", "FT"}, {"TipoDocumentoFtBrelonaFB", "FT"}});
    struct Caso
    {
        const char* linea;
        const char* tipo;
        const char* avviso; // nullptr: saved
    };
    for (const Caso& c :
         {Caso{"AMBULATORIO1", "PA",
               "La linea fatture contabilità \"AMBULATORIO1\" è più lunga dei 10 caratteri che "
               "la contabilità può registrare"},
          Caso{"AMBULATORI", "PRESTAZIONI",
               "Il tipo documento fatture contabilità \"PRESTAZIONI\" è più lungo dei 10 "
               "caratteri che la contabilità può registrare"},
          Caso{"AMBULATORI", "PA", nullptr}}) {
        SCOPED_TRACE(c.linea);
        prompts->clear();
        TImpoForm& f = Apri();
        // The line goes first, because choosing it reloads the types and clears the one chosen.
        Scegli(f.ComboLineaFtBrelonaFB, c.linea);
        Scegli(f.ComboTipoDocumentoFtBrelonaFB, c.tipo);
        f.ButtonOk->click();
        const Impostazioni dopo = Memorizzate();
        if (c.avviso) {
            EXPECT_EQ(prompts->texts(), QStringList{QString::fromUtf8(c.avviso)});
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(dopo.at("LineaFTBrelonaFB"), "FT");
            EXPECT_EQ(dopo.at("TipoDocumentoFtBrelonaFB"), "FT");
            // Lengths are checked before the first write. A refusal here saves none of the
            // settings, unlike a write the archive rejects, after which the others stay stored.
            EXPECT_EQ(dopo.at("SetMotivoRate"), "<assente>");
        } else {
            EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(dopo.at("LineaFTBrelonaFB"), c.linea);
            EXPECT_EQ(dopo.at("TipoDocumentoFtBrelonaFB"), c.tipo);
        }
        form.reset();
        chiamata.reset();
    }
}

} // namespace
