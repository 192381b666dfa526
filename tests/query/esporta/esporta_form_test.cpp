// The export dialog offscreen: the name each kind proposes and the controls it shows, the
// separator that follows the fixed length, the check of the spreadsheet program, the merge
// with a LibreOffice template into the user's own workbook, and the settings it keeps.

#include "query/esporta/esporta_form.h"

#include "platform/ini/ini_file.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace query;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

// Drives the dialog as a user would, by clicking its buttons and filling its fields, then checks
// it through three channels: its public members, the messages the scripted prompts recorded, and
// the ini file read back. Each test gets a fresh dialog and temporary folder from SetUp. Answers
// must be queued in the prompts before the click that asks for them; an unanswered question counts
// as a refusal. The ini file is reopened for each check, so what is compared is what was stored.
class EsportaForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = base.path("marvito.ini");
        // Written before the dialog is built, because the first test expects the folder field to
        // show it from the start. The member ini does not get in the way of ini::IniFile: a name
        // before :: is looked up only among namespaces and types.
        ini::IniFile(ini).writeString("DEMO", "Directory export Query", base.path("export"));
        programma = base.path("calc");
        QFile f(programma);
        // An empty file is enough to stand for the spreadsheet program. If it cannot be created,
        // the fatal check ends SetUp and the test body is not run, so form is never used while
        // null.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        form =
            std::make_unique<TQIBEspForm>(ini, "DEMO", 7, base.path("host"), ";", "CLIENTI.CSV");
        // Needed for the isVisible checks: a control inside a window that is not shown reports
        // itself as not visible.
        form->show();
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the prompts and the
    // folder still exist.
    test::BaseFolder base;
    QString ini, programma;
    ui::ScopedPrompts prompts;
    std::unique_ptr<TQIBEspForm> form;
};

TEST_F(EsportaForm, OgniTipoProponeIlSuoNomeEISuoiControlli)
{
    struct Caso
    {
        int tipo;
        QString nome;
        bool separatore, apri, unione;
    };
    // Kind 0 stands last on purpose: the checks after the loop need the text format selected, with
    // its separator and title boxes showing. The names derive from the CLIENTI.CSV given in SetUp,
    // with the extension changed for the sheets, while kind 1 proposes a table name.
    const std::vector<Caso> casi{
        {1, "EXPORT", false, false, false},     {2, "CLIENTI.xls", false, true, true},
        {3, "CLIENTI.xlsx", false, true, true}, {4, "CLIENTI.xls", false, true, false},
        {5, "CLIENTI.xls", false, true, false}, {6, "CLIENTI.xls", false, true, false},
        {7, "CLIENTI.xlsx", false, true, true}, {0, "CLIENTI.CSV", true, false, false},
    };
    EXPECT_EQ(form->windowTitle(), "Esporta - Ditta: DEMO");
    EXPECT_EQ(form->EditDirectory->text(), base.path("export") + "/");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tipo);
        form->RadioFormato[c.tipo]->click();
        EXPECT_EQ(form->EditNomeFile->text(), c.nome);
        EXPECT_EQ(form->EditSeparatore->isVisible(), c.separatore);
        EXPECT_EQ(form->ButtonApriFoglio->isEnabled(), c.apri);
        EXPECT_EQ(form->ButtonApriFoglioUnione->isEnabled(), c.unione);
        EXPECT_EQ(form->ButtonSelezPercorso->text(),
                  c.tipo == 1 ? "Nome Tabella" : "&Selez.Percorso");
        EXPECT_EQ(form->EditTag->isVisible(), c.tipo < 6);
    }
    // Fixed length puts "|" in the field; clearing it brings back the ";" the dialog was built
    // with.
    form->CheckLunghezzaFissa->click();
    EXPECT_EQ(form->EditSeparatore->text(), "|");
    form->CheckLunghezzaFissa->click();
    EXPECT_EQ(form->EditSeparatore->text(), ";");
    form->CheckNoIntestazioni->click();
    EXPECT_FALSE(form->CheckIntestazioniQualificate->isVisible());
    form->CheckNoIntestazioni->click();
    EXPECT_TRUE(form->CheckIntestazioniQualificate->isVisible());
}

TEST_F(EsportaForm, LaCartellaSceltaVaNelCampoENelleImpostazioni)
{
    // Cancelled: nothing changes. Chosen: the folder (with its bar) in the field and the
    // settings. The choice starts on the folder the field shows.
    form->ButtonSelezPercorso->click();
    EXPECT_EQ(form->EditDirectory->text(), base.path("export") + "/");
    // The first click found nothing queued and so counted as cancelled. The folder is queued
    // without a final bar, which the dialog adds.
    prompts->pushFile(base.path("uscite"));
    form->ButtonSelezPercorso->click();
    EXPECT_EQ(form->EditDirectory->text(), base.path("uscite") + "/");
    EXPECT_EQ(ini::IniFile(ini).readString("DEMO", "Directory export Query", ""),
              base.path("uscite") + "/");
    // The cancelled request is recorded too, so two clicks give two entries.
    ASSERT_EQ(prompts->shown.size(), 2);
    EXPECT_EQ(prompts->shown[0].kind, Kind::OpenFolder);
    EXPECT_EQ(prompts->shown[0].caption, "Selezione directory");
    EXPECT_EQ(prompts->shown[0].text, base.path("export") + "/");
}

TEST_F(EsportaForm, SenzaProgrammaDelFoglioIlDialogoRestaAperto)
{
    // The proposal may be empty, and the dialog then only warns instead of asking, so each outcome
    // has its own branch.
    const QString proposto = ProgrammaCalcProposto();
    if (proposto.isEmpty()) {
        form->ButtonEsportaSemplice->click();
        EXPECT_TRUE(prompts->texts(Kind::Warning)
                        .value(0)
                        .startsWith("Eseguibile Excel non indicato\nSi prega di impostare"));
        EXPECT_TRUE(form->isVisible());
        return;
    }
    // No to the proposal: the dialog stays; Yes: the program is set and the export goes on.
    form->ButtonEsportaSemplice->click();
    EXPECT_EQ(prompts->texts(Kind::YesNo),
              QStringList{"Eseguibile Excel non indicato\nPropongo di assegnare \"" + proposto +
                          "\"\nProcedo?"});
    EXPECT_TRUE(form->isVisible());
    // The earlier click had no answer queued and was taken as No; this one lets the same question
    // through.
    prompts->pushAnswer(ui::Answer::Yes);
    form->ButtonEsportaSemplice->click();
    EXPECT_EQ(form->Risultato, TQIBEspForm::Esito::Semplice);
    // No format was clicked, so the file is the folder from the ini file joined to the name given
    // in SetUp.
    EXPECT_EQ(form->FileScelto, base.path("export") + "/CLIENTI.CSV");
    EXPECT_EQ(ini::IniFile(ini).readString("DEMO", "Programma riferimento Excel", ""), proposto);
    EXPECT_EQ(ini::IniFile(ini).readString("DEMO", "StampaMemoEstesi", ""), "No");
}

TEST_F(EsportaForm, LUnioneConLibreOfficeScriveNellaCartellaDellUtente)
{
    // With the program filled in, the question about a missing one does not come up and the
    // template checks are reached.
    form->EditEseguibileExcel->setText(programma);
    form->RadioFormato[7]->click();
    form->ButtonApriFoglioUnione->click();
    EXPECT_EQ(prompts->texts(Kind::Warning), QStringList{"Excel preimpostato \"\" non trovato"});

    // A template outside the macros' folder is refused.
    const QString fuori = base.path("modello.xlsx");
    // The file has to exist, though empty, or the click would stop at the "non trovato" warning
    // before the folder is checked.
    QFile(fuori).open(QIODevice::WriteOnly);
    form->EditExcelPreimpostato->setText(fuori);
    prompts->clear();
    form->ButtonApriFoglioUnione->click();
    EXPECT_TRUE(
        prompts->texts(Kind::Warning)
            .value(0)
            .startsWith(
                "Attenzione: l'unione con LibreOffice funziona solo con template salvati in"));
    EXPECT_TRUE(form->isVisible());

    QDir().mkpath(base.path("host/dati/macro_libre_office"));
    const QString dentro = base.path("host/dati/macro_libre_office/modello.xlsx");
    QFile(dentro).open(QIODevice::WriteOnly);
    form->EditExcelPreimpostato->setText(dentro);
    prompts->clear();
    form->ButtonApriFoglioUnione->click();
    // The workbook goes under the host folder with a temporary name, not to the export folder
    // shown in the dialog.
    const QString destinazione = base.path("host/dati/export_xls/7/temp_export.xlsx");
    // Unlike the two warnings before it, this one does not stop the export: the outcome is set
    // right after it.
    EXPECT_EQ(prompts->texts(Kind::Warning),
              QStringList{"Attenzione: sto creando un foglio di calcolo unendo un template che "
                          "contiene macro e pivot, l'export avverrà su \"" +
                          destinazione + "\""});
    EXPECT_EQ(form->Risultato, TQIBEspForm::Esito::Unione);
    EXPECT_EQ(form->Tipo, "LibreOfficeXLSX");
    EXPECT_EQ(form->FileScelto, destinazione);
    EXPECT_EQ(ini::IniFile(ini).readString("DEMO", "Excel Preimpostato", ""), dentro);
}

} // namespace
