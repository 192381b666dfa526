/*
 * Drives TTabXForm in its start modes 0, 1 and 3, where users come from an archive, from INI files
 * and from nowhere. Each test prepares the base folder before it constructs the context, because
 * in mode 0 the constructor itself opens or creates user/user.fdb. Inserisci then supplies named
 * parameters, and the ConnettiDatabase methods look up their archive paths by those names. Message
 * boxes land in ScopedPrompts, so the tests compare the exact texts shown, and an empty list
 * proves that the user was not disturbed.
 */
#include "core/context/connessione_archivio.h"
#include "core/context/tabx_form.h"

#include "platform/ini/ini_file.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/installa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <iterator>
#include <utility>

using namespace core;

TEST(TTabXForm, ModeThreeTouchesNothing)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 3);
    // With no source of users the number is simply kept: the name stays empty and the password
    // check below accepts anyone.
    ctx.SetUserPerNum(4);
    EXPECT_FALSE(QDir(base.path("user")).exists());
    EXPECT_FALSE(ctx.IBDatabaseUser.connected());
    EXPECT_TRUE(ctx.MemTabX.isOpen());
    EXPECT_EQ(ctx.GetNumUser(), 4);
    EXPECT_EQ(ctx.GetNomeUser(), QString());
    EXPECT_TRUE(ctx.VerificaPasswordUser("chiunque", "x"));
    EXPECT_TRUE(prompts->shown.isEmpty());
}

TEST(TTabXForm, ModeZeroCreatesTheUserArchiveWhenMissing)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 0);
    EXPECT_TRUE(QFile::exists(base.path("user/user.fdb")));
    EXPECT_EQ(prompts->texts(), QStringList{"Effettuata creazione data base"});
    EXPECT_EQ(test::scalar(ctx.IBDatabaseUser, "SELECT COUNT(*) FROM RDB$RELATIONS "
                                               "WHERE RDB$RELATION_NAME = 'TABSCRIPT'"),
              "1");
    // No users table: a user reads as empty, nothing escapes.
    ctx.SetUserPerNum(7);
    // The number is kept even though the lookup found nothing, so a set number does not prove that
    // the user exists.
    EXPECT_EQ(ctx.GetNumUser(), 7);
    EXPECT_TRUE(ctx.GetNomeUser().isEmpty());
    EXPECT_TRUE(ctx.PasswordUtente.isEmpty());
    EXPECT_TRUE(ctx.Ditta.isEmpty());
    EXPECT_EQ(ctx.PercorsoVerde, base.folder() + "Grafica/Verde.bmp");
}

TEST(TTabXForm, UserArchiveThatCannotBeMadeLeavesTheObjectUsable)
{
    test::BaseFolder base;
    // The plain file takes the name of the folder, so user/user.fdb can be neither found nor
    // created and the constructor has to give up on it.
    QFile blocco(base.path("user")); // a file where the folder should be
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    ui::ScopedPrompts prompts;
    test::RichiestaServerInstallata nessuno;
    TTabXForm ctx(nullptr, 0);
    EXPECT_FALSE(ctx.IBDatabaseUser.connected());
    EXPECT_EQ(prompts->texts().last(), "Errore inizializzazione database utenti");
    ctx.SetUserPerNum(1);
    EXPECT_TRUE(ctx.GetNomeUser().isEmpty());
    // False here means there is no archive to write to; a connected archive that lacks the row
    // gives true, as HandleOfTheOpenedWindow shows.
    EXPECT_FALSE(ctx.ScritturaHandleDiApertura(5, 99));
    EXPECT_EQ(ctx.ProfiloSicurezzaUtente(), 0);
}

namespace {

class ContestoUtenti : public ::testing::Test
{
protected:
    test::BaseFolder base;
    // Built after base, whose folder it needs, and before any test body constructs its context.
    // Mode 0 therefore finds the archive in place and shows no creation box.
    std::unique_ptr<db::Database> utenti = test::createUserArchive(base);
    ui::ScopedPrompts prompts;
};

TEST_F(ContestoUtenti, SelectsTheUserWithNameCompanyAndProfile)
{
    // The doubled apostrophe is SQL quoting; the stored name is D'ANGELO.
    utenti->executeImmediate("INSERT INTO UTENTI (CODICE, NOMEUTENTE) VALUES (7, 'D''ANGELO')");
    TTabXForm ctx(nullptr, 0);
    EXPECT_TRUE(prompts->shown.isEmpty());
    ctx.SetUserPerNum(2);
    EXPECT_EQ(ctx.GetNomeUser(), "LUIGI");
    EXPECT_EQ(ctx.PasswordUtente, "segreta");
    EXPECT_EQ(ctx.Ditta, "ALTRA");
    EXPECT_EQ(ctx.ProfiloSicurezzaUtente(), 0); // null profile
    ctx.SetUserPerNome("MARIO");
    EXPECT_EQ(ctx.GetNumUser(), 1);
    EXPECT_EQ(ctx.Ditta, "DEMO");
    EXPECT_EQ(ctx.ProfiloSicurezzaUtente(), 3);
    EXPECT_EQ(ctx.DecodificaNomeUser(2), "LUIGI");
    EXPECT_EQ(ctx.DecodificaNomeUser(9), "");
    // CaricaUser appends to the list it is given, so the entry already there must survive; a
    // caller that wants only the users has to clear the list first.
    QStringList lista{"già"};
    ctx.CaricaUser(lista);
    EXPECT_EQ(lista, (QStringList{"già", "MARIO", "LUIGI", "D'ANGELO"}));
    // Names are values: one with an apostrophe is found, one written as SQL finds nobody.
    ctx.SetUserPerNome("D'ANGELO");
    EXPECT_EQ(ctx.GetNumUser(), 7);
    ctx.SetUserPerNome("' OR NOMEUTENTE = 'LUIGI");
    // A name that matches nobody resets the number to 0 instead of leaving the 7 of the previous
    // user selected.
    EXPECT_EQ(ctx.GetNumUser(), 0);
}

TEST_F(ContestoUtenti, PasswordChecks)
{
    TTabXForm ctx(nullptr, 0);
    struct Caso
    {
        const char* nome;
        const char* password;
        bool atteso;
    } casi[] = {{"MARIO", "qualsiasi", true}, // no stored password: anything goes
                {"LUIGI", "segreta", true},   {"LUIGI", "Segreta", false}, {"LUIGI", "", false},
                {"NESSUNO", "", false},       {"' OR ''='", "", false}};
    // The comparison is case-sensitive, and a user without a stored password differs from an
    // unknown one: MARIO passes with any text, while NESSUNO fails even with an empty one.
    for (const Caso& c : casi)
        EXPECT_EQ(ctx.VerificaPasswordUser(c.nome, c.password), c.atteso) << c.nome;
}

TEST_F(ContestoUtenti, HandleOfTheOpenedWindow)
{
    TTabXForm ctx(nullptr, 0);
    // The handle is larger than 32 bits can hold, so a narrower parameter or column on the way
    // would change the digits read back below.
    EXPECT_TRUE(ctx.ScritturaHandleDiApertura(5, 123456789012LL));
    EXPECT_TRUE(ctx.ScritturaHandleDiApertura(6, 1)); // no such row: true, nothing changed
    EXPECT_EQ(test::scalar(*utenti, "SELECT LIST(IDFINESTRA || '=' || HANDLEFINESTRA) "
                                    "FROM BRELOLOGFUNZ"),
              "5=123456789012");
}

TEST_F(ContestoUtenti, ConnectsTheMainArchiveFromAParameter)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    QDir().mkpath(base.path("ditta"));
    test::createArchive(base.path("ditta/archivio.fdb"), {"principale.sql"})->detach();
    // The connect methods take this parameter name, not a path; the file they open is the text
    // stored in the row.
    ctx.Inserisci("MRV", "Archivio", "", base.path("ditta/archivio.fdb"), "", "", "", "", "1");
    // Each of the five connects its own database and no other.
    using Connetti = void (TTabXForm::*)(const QString&);
    // Pairs each method with the database member it must open, so one loop can run the same checks
    // on all five.
    const std::pair<Connetti, db::Database TTabXForm::*> vie[] = {
        {&TTabXForm::ConnettiDatabase1, &TTabXForm::IBDatabase1},
        {&TTabXForm::ConnettiDatabase2, &TTabXForm::IBDatabase2},
        {&TTabXForm::ConnettiDatabase3, &TTabXForm::IBDatabase3},
        {&TTabXForm::ConnettiDatabase4, &TTabXForm::IBDatabase4},
        {&TTabXForm::ConnettiDatabase5, &TTabXForm::IBDatabase5}};
    for (size_t i = 0; i < std::size(vie); ++i) {
        SCOPED_TRACE(i + 1);
        // A parameter that names no archive: the context's own message, and no stray database.
        prompts->clear();
        (ctx.*vie[i].first)("NonImpostato");
        EXPECT_EQ(prompts->texts(), QStringList{"Errore apertura archivio"});
        EXPECT_FALSE((ctx.*vie[i].second).connected());

        prompts->clear();
        (ctx.*vie[i].first)("Archivio");
        ASSERT_TRUE((ctx.*vie[i].second).connected());
        EXPECT_EQ((ctx.*vie[i].second).name(), base.path("ditta/archivio.fdb"));
        // Only the later databases are checked, since earlier rounds leave theirs connected: the
        // first round looks at four, the last at none.
        for (size_t j = i + 1; j < std::size(vie); ++j)
            EXPECT_FALSE((ctx.*vie[j].second).connected()) << j + 1;
        EXPECT_TRUE(prompts->shown.isEmpty());
    }
    // A snapshot transaction that reports a lock conflict at once instead of waiting for the other
    // side.
    EXPECT_EQ(ctx.IBTransaction1.params(), (QStringList{"isc_tpb_concurrency", "isc_tpb_nowait"}));
    // The path is relative, so this looks in the working directory, where a name used without its
    // folder would have left a new database.
    EXPECT_FALSE(QFile::exists("archivio.fdb"));
}

// The accounting program's archive is only ever opened: a missing one is reported and not
// replaced by an empty one, while the main archive of the same folder is still created.
TEST_F(ContestoUtenti, TheAccountingArchiveIsNeverCreated)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    test::RichiestaServerInstallata nessuno;
    QDir().mkpath(base.path("contab"));
    ctx.Inserisci("MRV", "ContabArchivioFB", "", base.path("contab/contabilita.fdb"), "", "", "",
                  "", "1");
    ctx.Inserisci("MRV", "Archivio", "", base.path("contab/archivio.fdb"), "", "", "", "", "1");
    ctx.ConnettiDatabase5("ContabArchivioFB");
    EXPECT_FALSE(ctx.IBDatabase5.connected());
    EXPECT_FALSE(QFile::exists(base.path("contab/contabilita.fdb")));
    EXPECT_TRUE(
        prompts->texts(ui::ScriptedPrompts::Shown::Error).contains("Errore apertura archivio"));

    // The file is missing here too, in the same folder, but this method creates it and says so.
    ctx.ConnettiDatabase1("Archivio");
    EXPECT_TRUE(ctx.IBDatabase1.connected());
    EXPECT_TRUE(prompts->texts().contains("Effettuata creazione data base"));

    test::createArchive(base.path("contab/contabilita.fdb"), {"contabilita.sql"})->detach();
    // The same call succeeds once the file exists, so the earlier failure left nothing behind that
    // blocks a retry.
    ctx.ConnettiDatabase5("ContabArchivioFB");
    EXPECT_TRUE(ctx.IBDatabase5.connected());
}

// The accounting archive another program holds (the embedded engine gives a file to one
// program at a time): the user reads that, and how to share it, in one box.
TEST_F(ContestoUtenti, AnArchiveAnotherProgramHoldsIsToldInOneBox)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    test::RichiestaServerInstallata nessuno;
    QDir().mkpath(base.path("contab"));
    const QString file = base.path("contab/contabilita.fdb");
    test::createArchive(file, {"contabilita.sql"})->detach();
    ctx.Inserisci("MRV", "ContabArchivioFB", "", file, "", "", "", "", "1");
    test::AltroProgramma altro(file);
    // Without a confirmed hold on the file the connection could succeed, and the checks below
    // would say nothing about sharing.
    ASSERT_TRUE(altro.tiene()) << altro.uscita();
    // Emptied so that the comparison below counts only the boxes of this one connection.
    prompts->clear();
    ctx.ConnettiDatabase5("ContabArchivioFB");
    EXPECT_FALSE(ctx.IBDatabase5.connected());
    EXPECT_EQ(prompts->texts(), QStringList{TestoArchivioInUso(file)});
    EXPECT_TRUE(prompts->texts().value(0).contains("in uso da parte di un altro programma"));
}

TEST(TTabXFormIni, ModeOneMatchesTheUserNumberWhole)
{
    test::BaseFolder base;
    QDir().mkpath(base.path("NOMIDIT/USERCFG"));
    {
        ini::IniFile utenti(base.path("NOMIDIT/UTENTI.INI"));
        // The first two characters of a section hold the user number, padded with a space, and the
        // name follows. Looking for user 1 by a leading 1 would stop at 11LUIGI, which comes first
        // in the file.
        utenti.writeString("11LUIGI", "x", "1");
        utenti.writeString("1 MARIO", "x", "1");
        utenti.writeString("21ANNA", "x", "1");
        ini::IniFile mario(base.path("NOMIDIT/USERCFG/1 MARIO.INI"));
        mario.writeString("STATUS MACCHINA", "UltimaDitta", "DEMO");
    }
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 1);
    ctx.SetUserPerNum(1);
    EXPECT_EQ(ctx.GetNomeUser(), "MARIO");
    EXPECT_EQ(ctx.Ditta, "DEMO");
    ctx.SetUserPerNum(11);
    EXPECT_EQ(ctx.GetNomeUser(), "LUIGI");
    // User 11 has no file in USERCFG, so Ditta is emptied; keeping DEMO would give him the company
    // of user 1.
    EXPECT_TRUE(ctx.Ditta.isEmpty());
    QStringList lista;
    ctx.CaricaUser(lista);
    // In this mode the list holds whole section names, number included, whereas mode 0 lists bare
    // names.
    EXPECT_EQ(lista, (QStringList{"11LUIGI", "1 MARIO", "21ANNA"}));
    EXPECT_TRUE(ctx.VerificaPasswordUser("MARIO", "x"));
}

// The name runs from the section's third character to its end, as stored: user 12's section
// "12 ROSSI" names " ROSSI", whose file the peers call "12  ROSSI.INI".
TEST(TTabXFormIni, ModeOneTakesTheNameAsStored)
{
    test::BaseFolder base;
    QDir().mkpath(base.path("NOMIDIT/USERCFG"));
    ini::IniFile(base.path("NOMIDIT/UTENTI.INI")).writeString("12 ROSSI", "x", "1");
    ini::IniFile(base.path("NOMIDIT/USERCFG/12  ROSSI.INI"))
        .writeString("STATUS MACCHINA", "UltimaDitta", "DEMO");
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 1);
    ctx.SetUserPerNum(12);
    EXPECT_EQ(ctx.GetNomeUser(), " ROSSI");
    EXPECT_EQ(ctx.Ditta, "DEMO");
}

// A user name becomes part of a file name: one that leads out of the users' folder names no
// file, and nothing is written outside it.
TEST(TTabXFormIni, ModeOneUserNamesStayInsideTheirFolder)
{
    test::BaseFolder base;
    QDir().mkpath(base.path("NOMIDIT/USERCFG"));
    // From the third character on the name is x/../../fuori. Joined to USERCFG as 1
    // x/../../fuori.INI, the path would climb two levels and resolve to NOMIDIT/fuori.INI, the
    // file looked for below.
    ini::IniFile(base.path("NOMIDIT/UTENTI.INI")).writeString("1 x/../../fuori", "x", "1");
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 1);
    ctx.SetUserPerNum(1);
    ctx.Ditta = "DEMO";
    ctx.SettaParametro("Cartella", "valore");
    // The write is dropped without an error, so reading the parameter back is what shows that it
    // was not kept.
    EXPECT_TRUE(ctx.CaricaParametro("Cartella").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(base.path("NOMIDIT/fuori.INI")));
    EXPECT_FALSE(QFileInfo::exists(base.path("NOMIDIT/USERCFG/1 x")));
    // Listing the whole folder also catches a stray file under a name that the two checks above do
    // not foresee.
    EXPECT_EQ(QDir(base.path("NOMIDIT")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"USERCFG", "UTENTI.INI"}));
}

} // namespace
