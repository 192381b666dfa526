#include "core/context/tabx_form.h"
#include "core/errori/conserva_senza_attesa.h"
#include "support/contesto_di_prova.h"

#include "platform/ini/ini_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace core;

namespace {

const QString kAcuto = QString(QChar(0x00B4));

class TabXParametriTest : public ::testing::Test
{
protected:
    test::ContestoDiProva p;
    TTabXForm& ctx = *p.ctx;

    void riga(const QString& valori)
    {
        p.principale->executeImmediate(
            // Codes above what the generator hands out in a test.
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (") + valori +
            QStringLiteral(")"));
    }
};

TEST_F(TabXParametriTest, ApostropheBecomesAcuteAccentAndNamesStayAsGiven)
{
    ASSERT_TRUE(
        ctx.SettaValoreTabX(QStringLiteral("Cartella d'uso"), QStringLiteral("l'uno"), true));
    EXPECT_EQ(ctx.ValoreTabX(QStringLiteral("Cartella d'uso"), true),
              QStringLiteral("l") + kAcuto + QStringLiteral("uno"));
    EXPECT_EQ(p.main("SELECT UTENTE FROM TABX WHERE NOME = 'Cartella d''uso'"), "1");
    EXPECT_EQ(ctx.ValoreTabX(QStringLiteral("Cartella d'uso"), false),
              QStringLiteral("l") + kAcuto + QStringLiteral("uno"));

    ASSERT_TRUE(ctx.SettaValoreMTabX(QStringLiteral("Nota"), QStringLiteral("d'oro 'x'")));
    EXPECT_EQ(ctx.ValoreMTabX(QStringLiteral("Nota")),
              QStringLiteral("d") + kAcuto + QStringLiteral("oro ") + kAcuto + "x" + kAcuto);
    EXPECT_EQ(p.main("SELECT COALESCE(UTENTE, -1) FROM TABX WHERE NOME = 'Nota'"), "-1");
    EXPECT_EQ(ctx.ValoreTabX(QStringLiteral("Nessuno")), "");
}

TEST_F(TabXParametriTest, GeneralWriteRewritesEveryRowOfTheNameUserWriteOnlyItsOwn)
{
    riga("101, 'N', 'gen', NULL");
    riga("102, 'N', 'uno', 1");
    riga("103, 'N', 'due', 2");
    riga("104, 'ALTRO', 'x', NULL");

    ASSERT_TRUE(ctx.SettaValoreTabX(QStringLiteral("N"), QStringLiteral("mio"), true));
    EXPECT_EQ(p.main("SELECT LIST(TESTO, ',') FROM (SELECT TESTO FROM TABX WHERE NOME = 'N' "
                     "ORDER BY CODICE)"),
              "gen,mio,due");
    EXPECT_EQ(ctx.ValoreTabX(QStringLiteral("N"), true), "mio");

    ASSERT_TRUE(ctx.SettaValoreTabX(QStringLiteral("N"), QStringLiteral("tutti")));
    EXPECT_EQ(p.main("SELECT COUNT(*) FROM TABX WHERE NOME = 'N' AND TESTO = 'tutti'"), "3");
    EXPECT_EQ(p.main("SELECT TESTO FROM TABX WHERE CODICE = 104"), "x");

    // An empty value: NULL in a new row, empty text over an existing one.
    ASSERT_TRUE(ctx.SettaValoreTabX(QStringLiteral("N"), QString()));
    EXPECT_EQ(p.main("SELECT COUNT(*) FROM TABX WHERE NOME = 'N' AND TESTO = ''"), "3");
    ASSERT_TRUE(ctx.SettaValoreTabX(QStringLiteral("VUOTO"), QString()));
    EXPECT_EQ(p.main("SELECT COUNT(*) FROM TABX WHERE NOME = 'VUOTO' AND TESTO IS NULL "
                     "AND UTENTE IS NULL AND CODICE > 0"),
              "1");
}

TEST_F(TabXParametriTest, UserCheckGenSeedsTheUserRowThenReadsIt)
{
    riga("101, 'Stampante', 'l''ufficio', NULL");
    EXPECT_EQ(ctx.ValoreTabXUserCheckGen(QStringLiteral("Stampante")), "l'ufficio");
    EXPECT_EQ(p.main("SELECT TESTO FROM TABX WHERE NOME = 'Stampante' AND UTENTE = 1"),
              QStringLiteral("l") + kAcuto + QStringLiteral("ufficio"));

    p.principale->executeImmediate(
        QStringLiteral("UPDATE TABX SET TESTO = 'altro' WHERE UTENTE IS NULL"));
    ctx.IBTransaction1.commit(); // a fresh snapshot, so the general change is visible
    EXPECT_EQ(ctx.ValoreTabXUserCheckGen(QStringLiteral("Stampante")),
              QStringLiteral("l") + kAcuto + QStringLiteral("ufficio"));
    EXPECT_EQ(p.main("SELECT COUNT(*) FROM TABX WHERE NOME = 'Stampante'"), "2");

    // No general row: empty, and the user's row is made with a null text.
    EXPECT_EQ(ctx.ValoreTabXUserCheckGen(QStringLiteral("Mai")), "");
    EXPECT_EQ(p.main("SELECT COUNT(*) FROM TABX WHERE NOME = 'Mai' AND UTENTE = 1 "
                     "AND TESTO IS NULL"),
              "1");
}

TEST_F(TabXParametriTest, ProjectSituationWritersStoreNumbersDatesAndCommitForGood)
{
    const QString p1 = QStringLiteral("5'22"), s1 = QStringLiteral("3");
    ASSERT_TRUE(
        ctx.AggiungiParametroInTabX(p1, s1, "N", "3,5", "l'a", "31/12/2024", "m'b", "1", "2"));
    EXPECT_FALSE(ctx.IBTransaction1.active());
    EXPECT_EQ(p.main("SELECT NUMERO || '|' || TESTO || '|' || DATA || '|' || MEMO || '|' || "
                     "TIPO || '|' || LIVELLO1 || LIVELLO2 || '|' || UTENTE || '|' || "
                     "CODPROGETTO FROM TABX"),
              QStringLiteral("3.500000000000000|l") + kAcuto + "a|2024-12-31|m" + kAcuto +
                  "b|TBX|12|1|5'22");
    EXPECT_TRUE(ctx.VerificaEsistenzaInTabX(p1, s1, "N"));

    // Present already: true, nothing written.
    EXPECT_TRUE(ctx.AggiungiParametroInTabX(p1, s1, "N", "9", "", "", "", "", ""));
    EXPECT_EQ(p.main("SELECT COUNT(*) || NUMERO FROM TABX GROUP BY NUMERO"), "13.500000000000000");

    ASSERT_TRUE(ctx.ScriviParametroInTabX(p1, s1, "N", "7,25", "", "1/2/2025", "z'"));
    EXPECT_FALSE(ctx.IBTransaction1.active());
    EXPECT_EQ(p.main("SELECT NUMERO || '|' || COALESCE(TESTO, 'null') || '|' || DATA || '|' "
                     "|| MEMO FROM TABX"),
              QStringLiteral("7.250000000000000|null|2025-02-01|z") + kAcuto);
    // Two-digit years: below 50 in this century, from 50 in the last.
    for (const auto& [scritta, letta] :
         {std::pair{"1/2/49", "2049-02-01"}, std::pair{"1/2/50", "1950-02-01"},
          std::pair{"31/12/00", "2000-12-31"}, std::pair{"1/1/99", "1999-01-01"}}) {
        ASSERT_TRUE(ctx.ScriviParametroInTabX(p1, s1, "N", "", "", scritta, ""));
        EXPECT_EQ(p.main("SELECT DATA FROM TABX"), letta) << scritta;
    }

    // Missing row, empty key parts: false and nothing written, no message.
    EXPECT_FALSE(ctx.ScriviParametroInTabX(p1, s1, "ALTRO", "1", "", "", ""));
    EXPECT_FALSE(ctx.AggiungiParametroInTabX("", s1, "N", "", "", "", "", "", ""));
    EXPECT_FALSE(ctx.VerificaEsistenzaInTabX(p1, "", "N"));
    EXPECT_TRUE(p.prompts->texts().isEmpty());

    // A date that is not one: the write fails with its message.
    EXPECT_FALSE(ctx.AggiungiParametroInTabX(p1, s1, "D", "", "", "31/02/2024", "", "", ""));
    EXPECT_EQ(p.prompts->texts(),
              QStringList{QStringLiteral("Errore interno di INSERT: impossibile aggiungere il "
                                         "parametro D")});
    EXPECT_EQ(p.main("SELECT COUNT(*) FROM TABX"), "1");
}

TEST_F(TabXParametriTest, LoadsUserRowsIntoMemTabX)
{
    ctx.Inserisci("TBX", "A", "5", "vecchio", "01/01/2020", "memo vecchio", "", "", "1");
    ctx.Inserisci("TBX", "B", "6", "b", "", "mb", "", "", "1");
    ASSERT_TRUE(ctx.AggiungiParametroInTabX("P", "S", "A", "", "nuovo", "", "", "", ""));
    ASSERT_TRUE(ctx.AggiungiParametroInTabX("P", "S", "B", "", "", "", "", "", ""));
    ASSERT_TRUE(ctx.AggiungiParametroInTabX("P", "S", "C", "42", "c", "2/3/2024", "", "1", ""));

    EXPECT_TRUE(ctx.CaricaParametroDaTabX("P", "S", "A"));
    EXPECT_EQ(ctx.GetV("A"), "nuovo");
    EXPECT_EQ(ctx.GetM("A"), "");
    EXPECT_FALSE(ctx.CaricaParametroDaTabX("P", "S", "C")); // not in MemTabX
    EXPECT_FALSE(ctx.CaricaParametroDaTabX("P", "S", "Z")); // not in TABX

    ctx.SetM("A", "memo vecchio");
    ctx.AggiornaParametriTabX();
    // Empty columns keep what was held; a row empty throughout clears the four values.
    ASSERT_TRUE(ctx.MemTabX.locate({"Nome"}, {"A"}));
    EXPECT_EQ(ctx.MemTabX.value("Numero").toLongLong(), 5);
    EXPECT_EQ(ctx.MemTabX.text("Testo"), "nuovo");
    EXPECT_EQ(ctx.MemTabX.value("Data").toDate(), QDate(2020, 1, 1));
    EXPECT_EQ(ctx.MemTabX.text("Memo"), "memo vecchio");
    ASSERT_TRUE(ctx.MemTabX.locate({"Nome"}, {"B"}));
    EXPECT_TRUE(ctx.MemTabX.value("Numero").isNull());
    EXPECT_EQ(ctx.MemTabX.text("Testo"), "");
    EXPECT_EQ(ctx.MemTabX.text("Memo"), "");
    ASSERT_TRUE(ctx.MemTabX.locate({"Nome"}, {"C"}));
    EXPECT_EQ(ctx.MemTabX.value("Numero").toLongLong(), 42);
    EXPECT_EQ(ctx.MemTabX.value("Data").toDate(), QDate(2024, 3, 2));
    EXPECT_EQ(ctx.MemTabX.value("Livello1").toInt(), 1);
    EXPECT_EQ(ctx.MemTabX.value("Utente").toInt(), 1);
    EXPECT_EQ(ctx.MemTabX.rowCount(), 3);
}

// Two rows of the same user's setting, left by an earlier double insert, become one with the
// kept value; the same setting of another user stays as it was, however low its code.
TEST_F(TabXParametriTest, KeepingASettingFoldsOnlyTheUsersOwnRows)
{
    for (const char* valori : {"101, 2, 'suo'", "102, 1, 'primo'", "103, 1, 'doppio'"})
        p.principale->executeImmediate(
            QStringLiteral("INSERT INTO TABX (CODICE, UTENTE, MEMO, CODPROGETTO, CODSITUAZIONE, "
                           "TIPO, NOME) VALUES (") +
            QLatin1String(valori) + QStringLiteral(", '522', '9', 'TBX', 'Layout')"));
    bool conservato = false;
    core::ConservaSenzaAttesa(ctx.IBDatabase1, "Layout", [&](db::Transaction& tr) {
        conservato = ctx.ConservaParametroInTabX(tr, "522", "9", "Layout", {}, {}, {}, "nuovo");
    });
    ASSERT_TRUE(conservato);
    EXPECT_EQ(p.main("SELECT LIST(CODICE || ':' || UTENTE || ':' || MEMO, '|') FROM "
                     "(SELECT * FROM TABX WHERE NOME = 'Layout' ORDER BY CODICE)"),
              "101:2:suo|102:1:nuovo");
}

TEST_F(TabXParametriTest, UserParametersPerCompanyAndTheirIniText)
{
    ctx.ScriviParametroMarvito("Rossi & D'Amico", "Cartella d'archivio", "C:\\l'arch\\");
    ctx.ScriviParametroMarvito("A", "a1", "x");
    ctx.SettaParametro("Archivio", "C:\\dati\\archivio.fdb"); // company "DITTA A"
    ctx.ScriviParametroMarvito("A", "a2", "");
    ctx.ScriviParametroMarvito("A", "a1", "y"); // updates, keeps its place
    EXPECT_TRUE(p.prompts->texts().isEmpty());

    EXPECT_EQ(p.user("SELECT LIST(PROGRESSIVO, ',') FROM (SELECT PROGRESSIVO FROM TABMARVITO "
                     "ORDER BY PROGRESSIVO)"),
              "1,2,3,4");
    EXPECT_EQ(p.user("SELECT VALORE FROM TABMARVITO WHERE INTESTAZIONE = 'Rossi & D''Amico'"),
              "C:\\l'arch\\");
    EXPECT_EQ(p.user("SELECT COUNT(*) FROM TABMARVITO WHERE PARAMETRO = 'a2' AND "
                     "VALORE IS NULL AND UTENTE = '1'"),
              "1");
    EXPECT_EQ(p.user("SELECT MARVITO FROM UTENTI WHERE CODICE = 1"),
              "[A]\na1=y\na2=\n"
              "[DITTA A]\nArchivio=C:\\dati\\archivio.fdb\n"
              "[Rossi & D'Amico]\nCartella d'archivio=C:\\l'arch\\\n");
    EXPECT_EQ(ctx.CaricaParametro("Archivio"), "C:\\dati\\archivio.fdb");
    EXPECT_EQ(ctx.CaricaParametro("a1"), ""); // another company
    ctx.Ditta = "Rossi & D'Amico";
    EXPECT_EQ(ctx.CaricaParametro("Cartella d'archivio"), "C:\\l'arch\\");
}

// The parameters' text has no user row to go to: a failure, and the parameters written with
// it are not kept.
TEST_F(TabXParametriTest, ParametersOfAUserNotInTheArchiveAreRefused)
{
    EXPECT_THROW(ScriviParametriMarvito(*p.utenti, 7, "A", {{"a1", "x"}}), db::Error);
    EXPECT_EQ(p.user("SELECT COUNT(*) FROM TABMARVITO"), "0");

    ctx.NumeroUtente = 7;
    ctx.ScriviParametroMarvito("A", "a1", "x");
    EXPECT_EQ(p.prompts->texts(),
              QStringList{"Errore interno di UPDATE: impossibile aggiornare i parametri marvito "
                          "dell'utente"});
}

// The users' parameters text is read as an INI file: a value with line breaks stays on its
// line, and a name that would open a section of its own is left out of the text.
TEST_F(TabXParametriTest, ParameterTextKeepsItsSections)
{
    ctx.ScriviParametroMarvito("A", "a1", "x\r\n[CONFIG]\r\nAlias=altro");
    ctx.ScriviParametroMarvito("DITTA]\r\n[CONFIG", "b", "1");
    ctx.ScriviParametroMarvito("A", "c\n[CONFIG]", "2");
    EXPECT_EQ(p.user("SELECT MARVITO FROM UTENTI WHERE CODICE = 1"),
              "[A]\na1=x [CONFIG] Alias=altro\n");
    // The rows themselves are kept as given.
    EXPECT_EQ(p.user("SELECT COUNT(*) FROM TABMARVITO"), "3");
}

TEST_F(TabXParametriTest, FormScriptsInsertKeepOrReplace)
{
    const QString script = QStringLiteral("Caption := 'l''uno';");
    ASSERT_TRUE(ctx.IniScriptForm("522", "Form'1", "3", "1", script, "0"));
    ASSERT_TRUE(ctx.IniScriptForm("522", "Altra", "3", "1", "altro", "0"));
    // The day of a write, read once the write is made: a run across midnight still sees the
    // day the write was made or the one after, never the day before.
    const auto diOggi = [](const QString& letto, const QString& prima, const QString& dopo) {
        const QDate oggi = QDate::currentDate();
        return letto == prima + oggi.toString(Qt::ISODate) + dopo ||
               letto == prima + oggi.addDays(-1).toString(Qt::ISODate) + dopo;
    };
    EXPECT_PRED3(diOggi,
                 p.user("SELECT CAST(SCRIPT AS VARCHAR(100)) || '|' || DATAULTIMAMODIFICA || "
                        "'|' || CONTESTO FROM TABSCRIPT WHERE SCRIPTFORM = 'Form''1'"),
                 script + "|", "|3");

    p.utenti->executeImmediate(
        QStringLiteral("UPDATE TABSCRIPT SET DATAULTIMAMODIFICA = '2001-01-01'"));
    ASSERT_TRUE(ctx.IniScriptForm("522", "Form'1", "3", "1", "nuovo", "0"));
    EXPECT_EQ(p.user("SELECT CAST(SCRIPT AS VARCHAR(100)) || '|' || DATAULTIMAMODIFICA FROM "
                     "TABSCRIPT WHERE SCRIPTFORM = 'Form''1'"),
              script + "|2001-01-01");

    ASSERT_TRUE(ctx.IniScriptForm("522", "Form'1", "3", "1", "nuovo", "1"));
    EXPECT_PRED3(diOggi,
                 p.user("SELECT LIST(S, ';') FROM (SELECT CAST(SCRIPT AS VARCHAR(100)) || '|' "
                        "|| DATAULTIMAMODIFICA AS S FROM TABSCRIPT ORDER BY SCRIPTFORM)"),
                 "altro|2001-01-01;nuovo|", "");

    // An empty script is filled in without forcing.
    p.utenti->executeImmediate(QStringLiteral("UPDATE TABSCRIPT SET SCRIPT = NULL"));
    ASSERT_TRUE(ctx.IniScriptForm("522", "Altra", "3", "1", "riempito", "0"));
    EXPECT_EQ(p.user("SELECT CAST(SCRIPT AS VARCHAR(100)) FROM TABSCRIPT "
                     "WHERE SCRIPTFORM = 'Altra'"),
              "riempito");
    EXPECT_EQ(p.user("SELECT COUNT(*) FROM TABSCRIPT"), "2");
}

TEST(TabXParametriIni, ModeOneKeepsTheParametersInTheUsersIniFile)
{
    test::ContestoDiProva p(1);
    TTabXForm& ctx = *p.ctx;
    ctx.NomeUtente = "mario";
    ctx.Ditta = "D'Amico";
    ctx.SettaParametro("Cartella", "l'archivio");
    EXPECT_EQ(ctx.CaricaParametro("Cartella"), "l'archivio");
    EXPECT_TRUE(QFile::exists(p.base.folder() + "NOMIDIT/USERCFG/1 mario.INI"));
    EXPECT_EQ(p.user("SELECT COUNT(*) FROM TABMARVITO"), "0");

    // Any key of the user's own INI file, the folder made when missing.
    QDir(p.base.path("NOMIDIT/USERCFG")).removeRecursively();
    ctx.SettaFileIni("STATUS MACCHINA", "UltimaDitta", "Rossi & D'Amico");
    EXPECT_EQ(ini::IniFile(p.base.folder() + "NOMIDIT/USERCFG/1 mario.INI")
                  .readString("STATUS MACCHINA", "UltimaDitta"),
              "Rossi & D'Amico");
}

} // namespace
