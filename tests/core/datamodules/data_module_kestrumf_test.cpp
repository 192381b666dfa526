/*
 * Checks a data module against real archives built for each test: its start-up, the folder and
 * accounting checks, client row locks, text helpers and lookups. Most tests fill the archives
 * first and then call `op.apri`, which hands back an operator with its context and a module
 * already built on it. Parameters the module reads while it is being built must therefore be in
 * place before that call, while values set later through `SetV` reach only the checks that run
 * afterwards. Warnings and errors are collected by scripted prompts and compared as text. The
 * cleanup, note and line-splitting helpers are static and run without a module.
 */
#include "core/context/connessione_archivio.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "support/ambiente.h"
#include "support/installa.h"
#include "support/kestrumf_di_prova.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace core;

using Kind = ui::ScriptedPrompts::Shown;

namespace {

// Counts the context's in-memory rows whose `Tipo` is "MRV". The scan moves the table's own cursor
// and leaves it at the end, so a caller that relies on the current row must position it again.
int righeMrv(TTabXForm& ctx)
{
    int n = 0;
    for (ctx.MemTabX.first(); !ctx.MemTabX.eof(); ctx.MemTabX.next())
        n += ctx.MemTabX.text("Tipo") == "MRV";
    return n;
}

} // namespace

TEST(DataModuleKestrumF, PreparedModuleCopiesTheCompanyParametersOnceAndHoldsItsCodes)
{
    test::DueOperatori op;
    op.parametro("1", "DEMO", "Directory bin", "/opt/bin");
    op.esegui(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (900, 'ArchivioAlt', 'X:\\alt.fdb');");
    test::Operatore& o = op.apri(1);
    TDataModuleKestrumF& dm = *o.dm;
    EXPECT_TRUE(op.prompts->shown.isEmpty()) << op.prompts->texts().join("|").toStdString();
    EXPECT_EQ(dm.CodiceProgetto, 511);
    // Spot checks at both ends and in the middle: the codes are not a plain run of numbers, as
    // index 8 already holds 21.
    EXPECT_EQ(dm.Situazioni.front(), 1);
    EXPECT_EQ(dm.Situazioni[8], 21);
    EXPECT_EQ(dm.Situazioni.back(), 155);
    EXPECT_TRUE(std::find(dm.Situazioni.begin(), dm.Situazioni.end(), 44) == dm.Situazioni.end());
    EXPECT_EQ(o.ctx->GetV("BinDir"), "/opt/bin");
    EXPECT_EQ(o.ctx->GetV("ContabDir"), ""); // absent: an empty row, not a missing one
    EXPECT_EQ(o.ctx->GetV("ArchivioAlt"), "X:\\alt.fdb");
    EXPECT_EQ(righeMrv(*o.ctx), 12);

    // The recommended-services lock waits for its archive; the others are ready.
    EXPECT_FALSE(dm.TransactionLockPrestCons()->active());
    for (db::Transaction* t :
         {dm.TransactionLockClienti(), dm.TransactionLockFatture(), dm.TransactionLockFtProf(),
          dm.TransactionLockAgeRig(), dm.TransactionLockTerapie(), dm.TransactionLockPrestStd()})
        EXPECT_TRUE(t->active());

    // A second module on the same context cell must find the parameter rows already there. The
    // count stays at 12; copying them again would raise it.
    TDataModuleKestrumF secondo(nullptr, &o.cella);
    EXPECT_EQ(righeMrv(*o.ctx), 12);
}

// With no archive the module still exists, but its codes stay zero and its lock transactions are
// null. Releasing a lock then answers true, since nothing is held, while taking one answers false,
// so callers may release without first asking whether the archive opened.
TEST(DataModuleKestrumF, MissingMainArchiveWarnsAndLeavesAModuleWithoutLocks)
{
    test::DueOperatori op;
    // The users' archive parameter points nowhere.
    db::runScript(*op.utenti, "UPDATE TABMARVITO SET VALORE='/nessuna/parte.fdb';");
    // The path has to be changed before this call, because the archive is looked up while the
    // module is being built.
    test::Operatore& o = op.apri(1);
    EXPECT_EQ(op.prompts->texts(Kind::Warning),
              QStringList{"Attenzione: l'archivio Kestrum non è stato trovato.\n"
                          "Impossibile procedere"});
    EXPECT_EQ(o.dm->CodiceProgetto, 0);
    EXPECT_EQ(o.dm->Situazioni[5], 0);
    EXPECT_FALSE(o.ctx->IBDatabase1.connected());
    EXPECT_EQ(o.dm->TransactionLockClienti(), nullptr);
    EXPECT_TRUE(o.dm->CheckLockClienti("", false));
    EXPECT_FALSE(o.dm->CheckLockClienti("0000001", true));
}

TEST(DataModuleKestrumF, FolderChecksWarnForTheFirstMissingFolder)
{
    test::DueOperatori op;
    QDir().mkpath(op.base.path("bin"));
    QDir().mkpath(op.base.path("tmp"));
    QDir().mkpath(op.base.path("contab"));
    // The temporary creates an empty file and closes it at once; only its presence on disk matters
    // here.
    QFile(op.base.path("contab.fdb")).open(QIODevice::WriteOnly);
    test::Operatore& o = op.apri(1);
    TDataModuleKestrumF& dm = *o.dm;
    TTabXForm& ctx = *o.ctx;
    const QString bin =
        "Attenzione: la directory bin non è stata trovata.\r\nImpossibile procedere";
    const QString tmp = "Attenzione: la directory tabelle temporanee non è stata trovata.\r\n"
                        "Impossibile procedere";
    const QString contab =
        "Attenzione: la directory contabilità non è stata trovata.\r\nImpossibile procedere";
    const QString fb =
        "Attenzione: l'archivio Brelona FB non è stato trovato.\r\nImpossibile procedere";
    struct Caso
    {
        std::vector<std::pair<const char*, QString>> valori;
        bool bin;
        bool contab;
        QStringList avvisi;
    };
    // The cases run in order on one context, and each adds its values to those before it, so they
    // can't be reordered. With nothing set, the bin check fails but the accounting check passes,
    // because accounting is not switched on. The second case sets `BinDir`, and the warning moves
    // on to the temporary tables folder. The last one asks for "FB" without naming an archive
    // file, so the folder that satisfied the case before is no longer enough.
    const Caso casi[] = {
        {{}, false, true, {bin}},
        {{{"BinDir", op.base.path("bin")}}, false, true, {tmp}},
        {{{"TabTempDir", op.base.path("tmp")}, {"AttivaContabilita", "Si"}},
         true,
         false,
         {contab}},
        {{{"ContabDir", op.base.path("contab")}}, true, true, {}},
        {{{"StandardContabilita", "FB"}}, true, false, {fb}},
    };
    for (const Caso& c : casi) {
        for (const auto& [k, v] : c.valori)
            ctx.SetV(k, v);
        op.prompts->clear();
        EXPECT_EQ(dm.VerificaBinDir(), c.bin);
        EXPECT_EQ(dm.VerificaCollContabilita(), c.contab);
        // Both checks write to the same list, so an expected list with one text also proves that
        // the check that passed stayed silent.
        EXPECT_EQ(op.prompts->texts(Kind::Warning), c.avvisi);
    }
}

TEST(DataModuleKestrumF, AccountingArchiveCheckAnswersWhetherItConnected)
{
    test::DueOperatori op;
    auto contab = test::createArchive(op.base.path("contab.fdb"));
    test::Operatore& o = op.apri(1);
    o.ctx->SetV("AttivaContabilita", "Si");
    // `ContabDir` is left empty in this test and the check still passes: under "FB" the archive
    // file decides, not the folder.
    o.ctx->SetV("StandardContabilita", "FB");
    o.ctx->SetV("ContabArchivioFB", op.base.path("contab.fdb"));
    EXPECT_TRUE(o.dm->VerificaCollContabilita());
    EXPECT_TRUE(o.ctx->IBDatabase5.connected());

    // A file that is no archive: the connect routine reports it, the check answers false.
    QFile(op.base.path("rotto.fdb")).open(QIODevice::WriteOnly);
    o.ctx->SetV("ContabArchivioFB", op.base.path("rotto.fdb"));
    // Must be in place before the check, since a file that does not open leads to a request for a
    // server, which here nobody answers.
    test::RichiestaServerInstallata nessuno;
    op.prompts->clear();
    EXPECT_FALSE(o.dm->VerificaCollContabilita());
    // The connection made by the first check does not survive the failed one, so no caller goes on
    // working with the former archive.
    EXPECT_FALSE(o.ctx->IBDatabase5.connected());
    EXPECT_TRUE(op.prompts->texts(Kind::Error).contains("Errore apertura archivio"));
}

// The companions are found by swapping the extension of the path passed in. Given fattura.lst, the
// six other print files go, while the .lst itself and the unrelated .txt stay.
TEST(DataModuleKestrumF, PrintCleanupDeletesTheSixCompanionFilesOnly)
{
    test::BaseFolder base;
    const QStringList estensioni{".lsv", ".lsp", ".~lst", ".lbv", ".lbp", ".~lbl", ".lst", ".txt"};
    for (const QString& e : estensioni)
        QFile(base.path("fattura") + e).open(QIODevice::WriteOnly);
    TDataModuleKestrumF::PuliziaFileTemporaneiStampa(base.path("fattura.lst"));
    QStringList rimasti = QDir(base.path()).entryList(QDir::Files);
    rimasti.sort();
    EXPECT_EQ(rimasti, (QStringList{"fattura.lst", "fattura.txt"}));
}

// A value starts after three asterisks and the tag, and runs to the next asterisk or, without one,
// to the end of the text. Other tags before the wanted one are skipped.
TEST(DataModuleKestrumF, EstraiDatoDalleNote)
{
    const struct
    {
        const char* note;
        const char* tag;
        const char* atteso;
    } casi[] = {
        {"prima ***TITOLO1:Dott.* poi altro", "TITOLO1:", "Dott."},
        {"***TITOLO1:Ing. senza chiusura", "TITOLO1:", "Ing. senza chiusura"},
        {"nessun tag qui", "TITOLO1:", ""},
        {"**TITOLO1:due asterischi*", "TITOLO1:", ""},
        {"***TITOLO2:x* ***TITOLO1:y*", "TITOLO1:", "y"},
        {"***TITOLO1:*", "TITOLO1:", ""},
    };
    for (const auto& c : casi) {
        // Starts with old text, so the cases that expect an empty result prove that the output is
        // cleared when the tag is missing.
        QString v = "vecchio";
        TDataModuleKestrumF::EstraiDatoDalleNote(c.note, c.tag, v);
        EXPECT_EQ(v, QString::fromUtf8(c.atteso)) << c.note;
    }
}

TEST(DataModuleKestrumF, SuddividiInRigheTesto)
{
    const QString x50 = QString(50, 'x');
    // In the long sentence the last blank before the limit is character 44, and "cinquanta" would
    // run to 54, so the first line keeps 44 characters. With 48 letters and three blanks, two
    // blanks fill the line to 50 and the third opens the next. In the last case the text has 51
    // characters, but a break at the blank would leave "b" alone, so it stays whole.
    const struct
    {
        QString testo;
        // Empty text gives no lines at all, and a closing line break adds no empty line, while two
        // breaks in a row do. A lone carriage return counts as a break.
        QStringList righe;
    } casi[] = {
        {"", {}},
        {"uno\r\n\r\ndue", {"uno", "", "due"}},
        {"uno\r", {"uno"}},
        {"uno\r\rdue\r", {"uno", "", "due"}},
        {"breve riga", {"breve riga"}},
        // Past the 50th character the line breaks after its last blank, which stays with it.
        {"Questa riga di prova supera la larghezza di cinquanta colonne di poco",
         {"Questa riga di prova supera la larghezza di ", "cinquanta colonne di poco"}},
        // Further blanks after the break go to the start of the next line.
        {QString(48, 'a') + "   " + QString(10, 'b'),
         {QString(48, 'a') + "  ", " " + QString(10, 'b')}},
        // "-" and "." break too.
        {QString(30, 'a') + "-" + QString(30, 'b'), {QString(30, 'a') + "-", QString(30, 'b')}},
        {QString(30, 'a') + "." + QString(30, 'b'), {QString(30, 'a') + ".", QString(30, 'b')}},
        // No break character: not cut.
        {x50 + x50, {x50 + x50}},
        // Nothing inside quotes is cut.
        {"\"" + QString(30, 'a') + " " + QString(30, 'b') + "\"",
         {"\"" + QString(30, 'a') + " " + QString(30, 'b') + "\""}},
        // An existing line break restarts the count.
        {QString(40, 'a') + "\r\n" + QString(40, 'b') + " c",
         {QString(40, 'a'), QString(40, 'b') + " c"}},
        // A last single character after the break is not moved to a line of its own.
        {QString(49, 'a') + " b", {QString(49, 'a') + " b"}},
    };
    for (const auto& c : casi) {
        QStringList righe{"vecchia"};
        TDataModuleKestrumF::SuddividiInRigheTesto(c.testo, righe);
        EXPECT_EQ(righe, c.righe) << c.testo.toStdString();
    }
}

// The numbers a client has are joined with underscores and missing ones are skipped. An empty or
// unknown code clears the output instead of leaving the previous client's number in it.
TEST(DataModuleKestrumF, DecodificaTelefonoNote)
{
    test::DueOperatori op;
    op.esegui(
        "INSERT INTO CLIENTI (CODICE, TELCEL, NOTE) VALUES ('1', '333 1', 'l''amico\r\nda Roma');"
        "INSERT INTO CLIENTI (CODICE, TELEFONO, TELUFF, TELFAX) VALUES ('2', '06 1', '06 2', '06 "
        "3');"
        "INSERT INTO CLIENTI (CODICE) VALUES ('3');");
    test::Operatore& o = op.apri(1);
    TDataModuleKestrumF& dm = *o.dm;
    QString t = "x";
    dm.DecodificaTelefonoNote("1", t);
    EXPECT_EQ(t, "333 1");
    dm.DecodificaTelefonoNote("2", t);
    EXPECT_EQ(t, "06 1_06 2_06 3");
    dm.DecodificaTelefonoNote("", t);
    EXPECT_EQ(t, "");
    dm.DecodificaTelefonoNote("9", t);
    EXPECT_EQ(t, "");
    // Until this setting is "1" the notes are left out, which is why client 1 gave only "333 1"
    // above. Once it is on, the note follows after a blank, its apostrophe becomes an acute
    // accent, and carriage return and line feed each become a blank, hence the two before "da".
    ASSERT_TRUE(o.ctx->SettaValoreTabX("TelefonoDecodificato", "1"));
    dm.DecodificaTelefonoNote("1", t);
    EXPECT_EQ(t, QString("333 1 l") + QChar(0xB4) + "amico  da Roma");
    dm.DecodificaTelefonoNote("3", t);
    EXPECT_EQ(t, "");
}

TEST(DataModuleKestrumF, DecodificaPercorsoBasePrefersTheUsersOwnPath)
{
    test::DueOperatori op;
    op.esegui(
        "INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '/pdf/uno');"
        "INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (2, '/pdf/due');"
        "INSERT INTO PERCORSIUTENTI (IDUTENTE, IDPERCORSO, PERCORSO) VALUES (2, 2, '/mio');"
        "INSERT INTO PERCORSIUTENTI (IDUTENTE, IDPERCORSO, PERCORSO) VALUES (1, 1, '/suo');");
    // Opened as user 2: path 1 has an override, but it belongs to user 1, so the shared path is
    // returned. Path 2 has one of user 2's own, which wins. An unknown id answers false and
    // empties the output.
    TDataModuleKestrumF& dm = *op.apri(2).dm;
    QString c = "x";
    EXPECT_TRUE(dm.DecodificaPercorsoBase("1", c));
    EXPECT_EQ(c, "/pdf/uno");
    EXPECT_TRUE(dm.DecodificaPercorsoBase("2", c));
    EXPECT_EQ(c, "/mio");
    EXPECT_FALSE(dm.DecodificaPercorsoBase("3", c));
    EXPECT_EQ(c, "");
}

TEST(DataModuleKestrumF, RicercaQorFormWarnsWithoutTheLookupLibrary)
{
    test::DueOperatori op;
    TDataModuleKestrumF& dm = *op.apri(1).dm;
    QString risposta = "vecchia";
    {
        // Points the library folder at a directory without the lookup library, for this one call.
        const test::VariabileAmbiente librerie("VELMO_LIB_DIR", op.base.path().toUtf8());
        dm.RicercaQorForm("<QorForm/>", risposta);
    }
    EXPECT_EQ(risposta, "");
    EXPECT_EQ(op.prompts->texts(Kind::Warning),
              QStringList{"Attenzione: file \"Kolfen.dll\" mancante"});
}

TEST(DataModuleKestrumF, LentModuleServesTheBorrowerAndOutlivesIt)
{
    test::DueOperatori op;
    op.esegui("INSERT INTO CLIENTI (CODICE) VALUES ('0000001');");
    test::Operatore& altro = op.apri(2);
    op.apri(1);
    TCellaContesto* cella = &op.a.cella;
    // Frees the module that came with the operator but keeps the context in its cell, so the
    // holder created next builds a module of its own and is its owner.
    op.a.dm.reset();

    auto registro = std::make_unique<TUsoDataModuleKestrumF>(cella);
    ASSERT_TRUE(registro->Proprietario());
    TDataModuleKestrumF* dm = registro->DataModule();
    ASSERT_NE(dm, nullptr);
    {
        TUsoDataModuleKestrumF finestra(registro.get());
        EXPECT_FALSE(finestra.Proprietario());
        EXPECT_EQ(finestra.DataModule(), dm);
        EXPECT_EQ(finestra.CellaContesto(), cella);
        EXPECT_TRUE(finestra.DataModule()->CheckLockClienti("0000001", true));
    }
    // The borrower is gone; the module and its lock are the lender's still.
    EXPECT_EQ(registro->DataModule(), dm);
    // The second operator is refused because the lock taken through the borrower belongs to the
    // shared module, not to the borrower that asked for it.
    EXPECT_FALSE(altro.dm->CheckLockClienti("0000001", true));

    // Created before the owner is freed, to show that a borrower asks for the module anew and gets
    // null, not a pointer to a freed object.
    TUsoDataModuleKestrumF ritardatario(registro.get());
    registro.reset();
    // Freeing the module released its locks; a borrower left behind finds no module.
    EXPECT_EQ(ritardatario.DataModule(), nullptr);
    EXPECT_EQ(ritardatario.CellaContesto(), nullptr);
    EXPECT_TRUE(altro.dm->CheckLockClienti("0000001", true));
}
