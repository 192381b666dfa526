#include "core/context/tabx_form.h"
#include "host/archivi_demo.h"

#include "platform/ini/ini_file.h"
#include "platform/localtables/local_table.h"
#include "platform/os/file_busy.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/installazione_demo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

using namespace core;
using namespace host;

TEST(ArchiviDemo, PreparedOnceThenFoundAndUsableByTheContext)
{
    test::BaseFolder base;
    StatoArchivi s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_TRUE(s.utentiCreato);
    EXPECT_TRUE(s.dittaCreata);
    EXPECT_EQ(s.utenti, QStringList{"1 DEMO (ditta DEMO)"});
    // The schema loads with forced writes off; the finished archives have them on.
    for (const QString& archivio : {s.archivioUtenti, s.archivioDitta})
        EXPECT_EQ(test::attachArchive(archivio)->writes(), db::Writes::Forced)
            << archivio.toStdString();
    EXPECT_EQ(QDir(base.folder() + "DEMO").entryList(QDir::Files), QStringList{"archivio.fdb"});
    // The folders an installation has beside the program: a print needs report/.
    for (const char* cartella : {"report", "Grafica", "NOMIDIT", "tmp", "immagini", "user"})
        EXPECT_TRUE(QDir(base.folder() + cartella).exists()) << cartella;
    EXPECT_TRUE(s.contabilitaCreata);
    EXPECT_EQ(s.archivioContabile, base.folder() + "DEMO/contabilita/contabilita.fdb");
    EXPECT_EQ(test::attachArchive(s.archivioContabile)->writes(), db::Writes::Forced);

    // Each company's parameters were written together, in one transaction with the user's
    // text: eight of the first company, seven of the second.
    ASSERT_TRUE(s.archivioUtentiAperto && s.archivioUtentiAperto->connected());
    EXPECT_EQ(test::scalar(*s.archivioUtentiAperto,
                           "SELECT LIST(N, ',') FROM (SELECT COUNT(*) || '/' || "
                           "COUNT(DISTINCT RDB$RECORD_VERSION) AS N FROM TABMARVITO "
                           "GROUP BY INTESTAZIONE ORDER BY INTESTAZIONE)"),
              "8/1,7/1");
    EXPECT_EQ(test::scalar(*s.archivioUtentiAperto,
                           "SELECT COUNT(*) FROM UTENTI U WHERE U.RDB$RECORD_VERSION = "
                           "(SELECT MAX(RDB$RECORD_VERSION) FROM TABMARVITO)"),
              "1");
    s.archivioUtentiAperto.reset();

    s = PreparaArchiviDemo(base.folder());
    EXPECT_FALSE(s.utentiCreato);
    EXPECT_FALSE(s.dittaCreata);
    EXPECT_FALSE(s.contabilitaCreata);
    s.archivioUtentiAperto.reset();

    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    EXPECT_EQ(ctx.GetNomeUser(), "DEMO");
    EXPECT_EQ(ctx.Ditta, "DEMO");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Kestrum"), s.archivioDitta);
    // The demo company copies its invoices into the accounting archive beside it.
    EXPECT_EQ(ctx.CaricaParametro("Attiva contabilità"), "Si");
    EXPECT_EQ(ctx.CaricaParametro("Standard Contabilità"), "FB");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Brelona FB"), s.archivioContabile);
    EXPECT_EQ(ctx.CaricaParametro("Directory contabilità"), base.folder() + "DEMO/contabilita/");
    EXPECT_TRUE(test::scalar(ctx.IBDatabaseUser, "SELECT MARVITO FROM UTENTI")
                    .startsWith("[DEMO]\nArchivio Kestrum=" + s.archivioDitta + "\n"));
    ctx.ConnettiDatabase0(s.archivioDitta);
    ASSERT_TRUE(ctx.IBDatabase1.connected());
    EXPECT_EQ(test::scalar(ctx.IBDatabase1, "SELECT TESTO FROM TABX WHERE NOME='TitoloCliCorr'"),
              "DEMO");
    ctx.Inserisci("MRV", "ContabArchivioFB", "", s.archivioContabile, "", "", "", "", "1");
    ctx.ConnettiDatabase5("ContabArchivioFB");
    ASSERT_TRUE(ctx.IBDatabase5.connected());
    EXPECT_EQ(test::scalar(ctx.IBDatabase5, "SELECT TESTO FROM TABX WHERE NOME='ModoContabScad'"),
              "1");
    EXPECT_EQ(
        test::scalar(ctx.IBDatabase1, "SELECT TESTO FROM TABX WHERE NOME='FTE_LineaFatture'"),
        "FT");
    EXPECT_TRUE(prompts->shown.isEmpty());
}

// A start stopped while it made the user archive (after its file, before its user or before
// his parameters): the next start makes it whole, the user and each company's parameters in
// one piece with his text.
TEST(ArchiviDemo, AUserArchiveWhoseMakingStoppedIsMadeWholeOnTheNextStart)
{
    const std::pair<const char*, const char*> fermate[] = {
        {"before the user", "DELETE FROM TABMARVITO; DELETE FROM UTENTI;"},
        {"before his parameters", "DELETE FROM TABMARVITO; UPDATE UTENTI SET MARVITO = NULL;"},
    };
    for (const auto& [quando, cancella] : fermate) {
        SCOPED_TRACE(quando);
        test::BaseFolder base;
        StatoArchivi s = PreparaArchiviDemo(base.folder());
        ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
        test::eseguiScript(*s.archivioUtentiAperto, QString::fromLatin1(cancella));
        s.archivioUtentiAperto.reset();

        s = PreparaArchiviDemo(base.folder());
        ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
        EXPECT_EQ(s.utenti, QStringList{"1 DEMO (ditta DEMO)"});
        EXPECT_EQ(test::scalar(*s.archivioUtentiAperto,
                               "SELECT LIST(N, ',') FROM (SELECT COUNT(*) || '/' || "
                               "COUNT(DISTINCT RDB$RECORD_VERSION) AS N FROM TABMARVITO "
                               "GROUP BY INTESTAZIONE ORDER BY INTESTAZIONE)"),
                  "8/1,7/1");
        EXPECT_TRUE(
            test::scalar(*s.archivioUtentiAperto, "SELECT MARVITO FROM UTENTI WHERE CODICE = 1")
                .contains("[DEMO2]"));
        s.archivioUtentiAperto.reset();
    }
}

// An installation made before the accounting archive was part of the demo gets it, and the
// link to it, without losing anything else.
TEST(ArchiviDemo, TheAccountingArchiveJoinsAnOlderInstallation)
{
    test::BaseFolder base;
    StatoArchivi s = test::PreparaDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty());
    ASSERT_TRUE(QFile::remove(s.archivioContabile));
    {
        TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.ScriviParametroMarvito("DEMO", "Attiva contabilità", "No");
        ctx.ScriviParametroMarvito("DEMO", "Archivio Brelona FB", "");
    }
    s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_TRUE(s.contabilitaCreata);
    EXPECT_FALSE(s.utentiCreato);
    ui::ScopedPrompts prompts;
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    EXPECT_EQ(ctx.CaricaParametro("Attiva contabilità"), "Si");
    EXPECT_EQ(ctx.CaricaParametro("Archivio Brelona FB"), s.archivioContabile);
    EXPECT_EQ(ctx.CaricaParametro("Archivio Kestrum"), s.archivioDitta);
}

TEST(ArchiviDemo, TheHostProgramPreparesAndLoadsTheLibrary)
{
    test::BaseFolder base;
    QProcess p;
    // A command that opens no window runs where there is no display at all.
    p.setProcessEnvironment(test::AmbienteSenzaDisplay());
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"),
            {"--solo-stato", "--base", base.path("installazione")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Libreria: caricata")) << out.toStdString();
    EXPECT_TRUE(out.contains("Utenti: 1 DEMO (ditta DEMO)")) << out.toStdString();
    // Both demo companies, the second with its local accounting tables.
    EXPECT_TRUE(out.contains("Archivio della ditta DEMO: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("Archivio della ditta DEMO2: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("Contabilità della ditta DEMO2 (tabelle locali): "))
        << out.toStdString();

    // The user put in the second company, and an unknown company refused.
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"),
            {"--solo-stato", "--base", base.path("installazione"), "--ditta", "DEMO2"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString scelta = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(scelta.contains("Utenti: 1 DEMO (ditta DEMO2)")) << scelta.toStdString();
    EXPECT_TRUE(scelta.contains("DEMO2/archivio.fdb (presente)")) << scelta.toStdString();
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"),
            {"--solo-stato", "--base", base.path("installazione"), "--ditta", "NESSUNA"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("NESSUNA"));
}

// Asked to end while a window of the library is open, the stand-in host closes it (its place
// is saved, its archives closed) and ends at once.
TEST(ArchiviDemo, TheHostProgramEndsCleanlyOnSigterm)
{
    test::BaseFolder base;
    const QString cartella = base.path("installazione");
    // An installation as a first start leaves it: a copy, its making is checked above.
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--base", cartella, "impostazioni"});
    ASSERT_TRUE(p.waitForStarted());
    // The host says when the window is open (before that it opens the demo archives, briefly,
    // to see whether an earlier build made them).
    const QString archivio = cartella + "/DEMO/archivio.fdb";
    QByteArray uscita;
    for (int i = 0; i < 300 && !uscita.contains("Finestra aperta: impostazioni"); ++i) {
        p.waitForReadyRead(100);
        uscita += p.readAllStandardOutput();
    }
    ASSERT_TRUE(uscita.contains("Finestra aperta: impostazioni")) << "the window did not open";
    ASSERT_FALSE(os::fileLockHolders(archivio).isEmpty());

    // A second program on the same base finds the archives held, and says so in Italian.
    QProcess secondo;
    secondo.setProcessEnvironment(env);
    secondo.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--base", cartella, "impostazioni"});
    ASSERT_TRUE(secondo.waitForFinished(60000));
    const QString rifiuto = QString::fromLocal8Bit(secondo.readAllStandardError());
    EXPECT_EQ(secondo.exitCode(), 1);
    EXPECT_TRUE(rifiuto.contains("/user/user.fdb è in uso da parte di un altro programma (velmo"))
        << rifiuto.toStdString();
    EXPECT_FALSE(rifiuto.contains("I/O error")) << rifiuto.toStdString();

    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(15000)) << "still running after SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The window saved its place as it closed.
    auto a = test::attachArchive(archivio);
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM STOPOS1 WHERE CODICESITUAZIONE=17"), "1");
}

namespace {

// Runs statements on an archive and detaches.
void Esegui(const QString& archivio, const QString& script)
{
    auto d = test::attachArchive(archivio);
    db::runScript(*d, script);
}

// A base copied elsewhere (cp -a) and started there: every stored path that names a place of
// the first base now names it in the copy (the users' parameters and their INI text, the
// archives' settings, dati.ini), whatever else is stored is kept, and the first base's files
// are left as they were.
TEST(ArchiviDemo, ACopiedBaseHasItsStoredPathsBroughtIntoItself)
{
    test::BaseFolder base;
    const QString prima = base.folder() + "prima/";
    const QString copia = base.folder() + "copia/";
    StatoArchivi s = test::PreparaDemo(prima);
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    // The user's parameters as the first base holds them, the host's own (DEMO) and some
    // written by hand (EXTRA), and what each becomes in the copy.
    struct Valore
    {
        const char* ditta;
        const char* nome;
        QString prima;
        QString copia;
    };
    const QString senzaBarra = prima.chopped(1);
    const Valore valori[] = {
        {"DEMO", "Archivio Kestrum", prima + "DEMO/archivio.fdb", copia + "DEMO/archivio.fdb"},
        {"DEMO", "Directory bin", prima, copia},
        {"DEMO", "Directory tabelle temporanee", prima + "tmp", copia + "tmp"},
        {"DEMO", "Archivio Brelona FB", prima + "DEMO/contabilita/contabilita.fdb",
         copia + "DEMO/contabilita/contabilita.fdb"},
        {"DEMO2", "Directory contabilità", prima + "DEMO2/contabilita/",
         copia + "DEMO2/contabilita/"},
        {"EXTRA", "Cartella della base", senzaBarra, copia.chopped(1)},
        {"EXTRA", "Cartella vicina", senzaBarra + "2/a.fdb", senzaBarra + "2/a.fdb"},
        {"EXTRA", "Archivio sul server", "srv:" + prima + "a.fdb", "srv:" + prima + "a.fdb"},
        {"EXTRA", "Archivio altrove", "/altrove/a.fdb", "/altrove/a.fdb"},
    };
    QList<std::pair<QString, QString>> aMano;
    for (const Valore& v : valori)
        if (QLatin1String(v.ditta) == QLatin1String("EXTRA"))
            aMano << std::pair{QString::fromUtf8(v.nome), v.prima};
    ScriviParametriMarvito(*s.archivioUtentiAperto, 1, "EXTRA", aMano);
    s.archivioUtentiAperto.reset();
    // Two settings of the main archive: a folder of the base and one elsewhere.
    Esegui(
        s.archivioDitta,
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (9001, 'DirBasePDFFatture', "
                       "'%1pdf');"
                       "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (9002, 'DirAltrove', "
                       "'/altrove/pdf');")
            .arg(prima));
    {
        ini::IniFile dati(prima + "DEMO/dati.ini");
        ASSERT_TRUE(dati.writeString("CONFIG", "Nome Server", "srv"));
        ASSERT_TRUE(dati.writeString("CONFIG", "Cartella", prima + "DEMO/"));
    }
    ASSERT_EQ(QProcess::execute("cp", {"-a", prima, copia}), 0);

    s = PreparaArchiviDemo(copia);
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_EQ(s.basiPrecedenti, QStringList{prima});
    EXPECT_FALSE(s.dittaCreata || s.utentiCreato || s.contabilitaCreata);
    const auto parametro = [](db::Database& u, const Valore& v) {
        return test::scalar(u, QStringLiteral("SELECT VALORE FROM TABMARVITO WHERE UTENTE='1' "
                                              "AND INTESTAZIONE='%1' AND PARAMETRO='%2'")
                                   .arg(QLatin1String(v.ditta), QString::fromUtf8(v.nome)));
    };
    {
        db::Database& u = *s.archivioUtentiAperto;
        const QString marvito = test::scalar(u, "SELECT MARVITO FROM UTENTI WHERE CODICE=1");
        for (const Valore& v : valori) {
            EXPECT_EQ(parametro(u, v), v.copia) << v.nome;
            EXPECT_TRUE(marvito.contains(QStringLiteral("\n%1=%2\n").arg(v.nome, v.copia)))
                << v.nome << "\n"
                << marvito.toStdString();
        }
        EXPECT_EQ(parametro(u, {"DEMO2", "Archivio Kestrum", {}, {}}),
                  copia + "DEMO2/archivio.fdb");
    }
    s.archivioUtentiAperto.reset();
    auto principale = test::attachArchive(s.archivioDitta);
    EXPECT_EQ(test::scalar(*principale, "SELECT LIST(TESTO, '|') FROM (SELECT TESTO FROM TABX "
                                        "WHERE CODICE IN (9001, 9002) ORDER BY CODICE)"),
              copia + "pdf|/altrove/pdf");
    principale.reset();
    ini::IniFile dati(copia + "DEMO/dati.ini");
    EXPECT_EQ(dati.readString("CONFIG", "Cartella"), copia + "DEMO/");
    EXPECT_EQ(dati.readString("CONFIG", "Nome Server"), "srv");

    // The first base as it was.
    {
        auto u = test::attachArchive(prima + "user/user.fdb");
        for (const Valore& v : valori)
            EXPECT_EQ(parametro(*u, v), v.prima) << v.nome;
    }
    EXPECT_EQ(test::scalar(*test::attachArchive(prima + "DEMO/archivio.fdb"),
                           "SELECT TESTO FROM TABX WHERE CODICE=9001"),
              prima + "pdf");
    EXPECT_EQ(ini::IniFile(prima + "DEMO/dati.ini").readString("CONFIG", "Cartella"),
              prima + "DEMO/");

    // The next start finds the copy at home.
    s = PreparaArchiviDemo(copia);
    EXPECT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_TRUE(s.basiPrecedenti.isEmpty()) << s.basiPrecedenti.join('\n').toStdString();
}

// A copied base at its edges, each row a copy of a first base that holds a setting of its main
// archive, a value of its dati.ini and a parameter of a user no longer in UTENTI, each naming a
// place of it. Started, the copy names itself wherever it may; what it may not write is left as
// it was and named in the state; the first base's bytes never change and the start fails in
// nothing (the absent user's parameter follows, no text of his is written).
TEST(ArchiviDemo, ACopiedBaseAtItsEdgesNamesItselfWhereItMayAndNeverChangesTheFirst)
{
    struct Riga
    {
        const char* nome;
        const char* cartella; // the copy, beside the first base
        // Makes the copy of `prima` at `copia` (both ending with '/').
        std::function<void(const QString& prima, const QString& copia)> copia;
        bool riportati;         // the users' parameters name the copy after its start
        bool archivioRiportato; // so does the main archive's setting
        bool iniRiportato;      // so does dati.ini's value
        const char* mezzo;      // a copy between the two whose paths the copy also held
        // The one line the state names as left naming the first base, whole: %1 the first
        // base's real folder, %2 the copy, %3 the first base as spelled.
        const char* rimasto;
    };
    const auto copiaA = [](const QString& prima, const QString& copia) {
        ASSERT_EQ(QProcess::execute("cp", {"-a", prima, copia}), 0);
    };
    // A folder beside the copy.
    const auto accanto = [](const QString& copia, const char* nome) {
        return QFileInfo(copia.chopped(1)).path() + "/" + QString::fromUtf8(nome) + "/";
    };
    const Riga righe[] = {
        // Copied inside the first base; a start stopped half way had already brought the
        // main archive's setting and dati.ini into the copy, not yet the users' parameters.
        {"InsideTheFirstAfterAStoppedStart", "prima/copia/prima",
         [&](const QString& prima, const QString& copia) {
             const QString fuori = QFileInfo(prima.chopped(1)).path() + "/fuori/";
             copiaA(prima, fuori);
             ASSERT_TRUE(QDir().mkpath(prima + "copia"));
             ASSERT_TRUE(QDir().rename(fuori, copia));
             Esegui(copia + "DEMO/archivio.fdb",
                    QStringLiteral("UPDATE TABX SET TESTO='%1pdf' WHERE CODICE=9001;").arg(copia));
             ASSERT_TRUE(ini::IniFile(copia + "DEMO/dati.ini")
                             .writeString("CONFIG", "Cartella", copia + "DEMO/"));
         },
         true, true, true, "", ""},
        // Copied from a copy whose first start stopped half way, at a setting of the second
        // company too long for its column there: the main archive's setting named the middle
        // copy, the rest the first base.
        {"FromACopyWhoseStartStopped", "copia",
         [&](const QString& prima, const QString& copia) {
             const QString mezzo = accanto(copia, "copia_di_mezzo");
             copiaA(prima, mezzo);
             Esegui(mezzo + "DEMO2/archivio.fdb",
                    QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (9001, "
                                   "'DirBasePDFFatture', '%1');")
                        .arg(prima + QString(250 - prima.size(), 'x')));
             {
                 const StatoArchivi s = PreparaArchiviDemo(mezzo);
                 ASSERT_EQ(s.basiRiportate, QStringList{}) << s.errori.join('\n').toStdString();
             }
             ASSERT_EQ(test::scalar(*test::attachArchive(mezzo + "DEMO/archivio.fdb"),
                                    "SELECT TESTO FROM TABX WHERE CODICE=9001"),
                       mezzo + "pdf");
             copiaA(mezzo, copia);
         },
         true, true, true, "copia_di_mezzo", ""},
        // The main archive of the copy is a link to the first base's own.
        {"AnArchiveLinkedIntoTheFirst", "copia",
         [&](const QString& prima, const QString& copia) {
             copiaA(prima, copia);
             ASSERT_TRUE(QFile::remove(copia + "DEMO/archivio.fdb"));
             ASSERT_TRUE(QFile::link(prima + "DEMO/archivio.fdb", copia + "DEMO/archivio.fdb"));
         },
         true, false, true, "",
         "l'archivio %2DEMO/archivio.fdb è un collegamento a %1DEMO/archivio.fdb, fuori da "
         "questa cartella base: i suoi percorsi restano come sono"},
        // dati.ini of the copy is a link to the first base's own.
        {"AnIniLinkedIntoTheFirst", "copia",
         [&](const QString& prima, const QString& copia) {
             copiaA(prima, copia);
             ASSERT_TRUE(QFile::remove(copia + "DEMO/dati.ini"));
             ASSERT_TRUE(QFile::link(prima + "DEMO/dati.ini", copia + "DEMO/dati.ini"));
         },
         true, true, false, "",
         "il file %2DEMO/dati.ini è un collegamento a %1DEMO/dati.ini, fuori da questa cartella "
         "base: i suoi percorsi restano come sono"},
        // A name the Windows code page of dati.ini cannot hold.
        {"ANameTheIniCodePageLacks", "base_日本", copiaA, true, true, false, "",
         "nel file %2DEMO/dati.ini il valore Cartella della sezione [CONFIG] resta %3DEMO/: la "
         "codifica del file non può scrivere %2DEMO/"},
        // The first base itself, reached through a link: no copy at all.
        {"TheFirstThroughALink", "collegamento",
         [](const QString& prima, const QString& copia) {
             ASSERT_TRUE(QFile::link(prima.chopped(1), copia.chopped(1)));
         },
         false, false, false, "", ""},
    };
    for (const Riga& r : righe) {
        SCOPED_TRACE(r.nome);
        test::BaseFolder base;
        const QString prima = base.folder() + "prima/";
        const QString copia = base.folder() + QString::fromUtf8(r.cartella) + "/";
        StatoArchivi s = test::PreparaDemo(prima);
        ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
        s.archivioUtentiAperto.reset();
        Esegui(prima + "DEMO/archivio.fdb",
               QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (9001, "
                              "'DirBasePDFFatture', '%1pdf');")
                   .arg(prima));
        Esegui(prima + "user/user.fdb",
               QStringLiteral("INSERT INTO TABMARVITO (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, "
                              "PROGRESSIVO) VALUES ('7', 'DEMO', 'PercorsoImmagini', "
                              "'%1immagini', 1);")
                   .arg(prima));
        ASSERT_TRUE(ini::IniFile(prima + "DEMO/dati.ini")
                        .writeString("CONFIG", "Cartella", prima + "DEMO/"));
        const auto contenuto = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray datiPrima = contenuto(prima + "DEMO/dati.ini");
        r.copia(prima, copia);
        if (::testing::Test::HasFatalFailure())
            return;

        s = PreparaArchiviDemo(copia);
        EXPECT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
        QStringList basi = r.riportati ? QStringList{prima} : QStringList{};
        if (*r.mezzo)
            basi << accanto(copia, r.mezzo);
        basi.sort();
        QStringList precedenti = s.basiPrecedenti;
        precedenti.sort();
        QStringList riportate = s.basiRiportate;
        riportate.sort();
        EXPECT_EQ(precedenti, basi);
        EXPECT_EQ(riportate, basi);
        QString rimasto = QString::fromUtf8(r.rimasto);
        rimasto.replace("%1", QFileInfo(prima).canonicalFilePath() + "/")
            .replace("%2", copia)
            .replace("%3", prima);
        const QStringList rimasti = *r.rimasto ? QStringList{rimasto} : QStringList{};
        EXPECT_EQ(s.percorsiRimasti, rimasti);
        const QString dove = r.riportati ? copia : prima;
        if (s.archivioUtentiAperto) {
            db::Database& u = *s.archivioUtentiAperto;
            EXPECT_EQ(test::scalar(u, "SELECT VALORE FROM TABMARVITO WHERE UTENTE='7'"),
                      dove + "immagini");
            EXPECT_EQ(test::scalar(u, "SELECT COUNT(*) FROM UTENTI WHERE CODICE=7"), "0");
            // Brought whole, the users' parameters are the first base's, not a row more: the
            // rows of one base whose user, company and name the other lacks, as they are.
            const auto parametri = [](db::Database& d) {
                return test::scalar(d, "SELECT LIST(R, ASCII_CHAR(10)) FROM (SELECT UTENTE || "
                                       "'|' || COALESCE(INTESTAZIONE, '') || '|' || "
                                       "COALESCE(PARAMETRO, '') || '|' || COALESCE(PROGRESSIVO, "
                                       "'') || '=' || COALESCE(VALORE, '') AS R FROM TABMARVITO "
                                       "ORDER BY 1)")
                    .split('\n', Qt::SkipEmptyParts);
            };
            const auto senza = [](QStringList righe, const QStringList& altre) {
                const auto chiave = [](const QString& r) { return r.section('|', 0, 2); };
                for (const QString& a : altre)
                    for (qsizetype i = 0; i < righe.size(); ++i)
                        if (chiave(righe[i]) == chiave(a)) {
                            righe.removeAt(i);
                            break;
                        }
                return righe;
            };
            const QStringList nellaCopia = parametri(u);
            s.archivioUtentiAperto.reset();
            const QStringList nellaPrima =
                parametri(*test::attachArchive(prima + "user/user.fdb"));
            EXPECT_EQ(senza(nellaCopia, nellaPrima), QStringList{})
                << "rows of the copy that are not in the first base";
            EXPECT_EQ(senza(nellaPrima, nellaCopia), QStringList{})
                << "rows of the first base missing from the copy";
        }
        EXPECT_EQ(test::scalar(*test::attachArchive(copia + "DEMO/archivio.fdb"),
                               "SELECT TESTO FROM TABX WHERE CODICE=9001"),
                  (r.archivioRiportato ? copia : prima) + "pdf");
        EXPECT_EQ(ini::IniFile(copia + "DEMO/dati.ini").readString("CONFIG", "Cartella"),
                  (r.iniRiportato ? copia : prima) + "DEMO/");
        // The first base as it was.
        EXPECT_EQ(contenuto(prima + "DEMO/dati.ini"), datiPrima);
        EXPECT_EQ(test::scalar(*test::attachArchive(prima + "DEMO/archivio.fdb"),
                               "SELECT TESTO FROM TABX WHERE CODICE=9001"),
                  prima + "pdf");
    }
}

// The demo data give every window of the services card, the service codes, the settings, the
// statistics and the client register something real to show, and hold together: a visit points
// to its first visit, a booked plan row to its diary slot of the plan's patient, an invoiced
// instalment to its fee note of the holder in the accounting archive.
TEST(ArchiviDemo, TheDemoDataFillTheWindowsAndHoldTogether)
{
    test::BaseFolder base;
    StatoArchivi s = test::PreparaDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    s.archivioUtentiAperto.reset();
    auto p = test::attachArchive(s.archivioDitta);
    auto c = test::attachArchive(s.archivioContabile);

    for (const char* t : {"G_ESEGUITO", "G_RATE",  "G_PRESTAZ", "GRPREST",           "PRESTSTD",
                          "PRESTAZ",    "PROFESS", "PROFAPP",   "G_GRSETT",          "CLIENTI",
                          "STATUS",     "MOTIVI",  "AZIONE",    "INFORTUNISTICA",    "ASL",
                          "CLCLI1",     "CLCLI2",  "PERSONE",   "CFCODICICATASTALI", "TERAPIE",
                          "RIGHTER",    "AGETEST", "AGERIG",    "RICHIAMI",          "PREFATT",
                          "FATTURE"})
        EXPECT_NE(test::scalar(*p, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), "0") << t;
    // Filled by the windows themselves; they open.
    for (const char* t : {"G_STUDIT", "G_STUDIR", "G_STUDIGR", "G_ANALISIIMPAGATO"})
        EXPECT_EQ(test::scalar(*p, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), "0") << t;
    for (const char* t :
         {"FATTURE", "RIGHE", "LINEE", "TIPIDOC", "CODIVA", "FRASI", "TABX", "CLIENTI", "PAGAMENT",
          "BANCHE", "SPESEIN", "NATGIU", "PCONTI", "PNOTAMOV"})
        EXPECT_NE(test::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), "0") << t;

    struct Verifica
    {
        const char* cosa;
        const char* sql;
        const char* atteso;
    };
    const Verifica principale[] = {
        {"cicli di ROSSI MARIO",
         "SELECT COUNT(DISTINCT CICLODICURA) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001'", "2"},
        {"sedute senza la prima",
         "SELECT COUNT(*) FROM G_ESEGUITO V WHERE NOT EXISTS (SELECT 1 FROM G_ESEGUITO M "
         "WHERE M.ID=V.IDMADRE AND M.IDMADRE=M.ID AND M.NRSEDUTA=1 "
         "AND M.CODICEPAZIENTE=V.CODICEPAZIENTE AND M.CODICEPRESTAZIONE=V.CODICEPRESTAZIONE)",
         "0"},
        {"sedute ulteriori", "SELECT COUNT(*) FROM G_ESEGUITO WHERE NRSEDUTA>1", "3"},
        {"ponte da dente a dente",
         "SELECT COUNT(*) FROM G_ESEGUITO E JOIN PRESTSTD S ON "
         "S.CODICEPRESTAZIONE=E.CODICEPRESTAZIONE WHERE S.SIMBOLO='PF' "
         "AND E.NOMEPRESTAZIONE STARTING WITH '+' AND E.NRSEDUTA=1",
         "1"},
        {"da eseguire", "SELECT COUNT(*) FROM G_ESEGUITO WHERE DATAPRESTAZIONE IS NULL", "3"},
        {"segnalate", "SELECT COUNT(*) FROM G_ESEGUITO WHERE SEGNALAZ=1", "1"},
        {"acconti e saldo",
         "SELECT LIST(DISTINCT MOTIVORATA) FROM G_RATE WHERE MOTIVORATA IS NOT NULL",
         "ACCONTO,SALDO"},
        {"intestatario diverso dal paziente",
         "SELECT COUNT(*) FROM G_RATE WHERE INTESTATARIO<>CODICECLIENTE", "1"},
        {"rate fatturate senza la scelta sul consenso tessera",
         "SELECT COUNT(*) FROM G_RATE WHERE CODICEINTERNOPARCELLA IS NOT NULL AND "
         "COALESCE(CONSENSOTESSERA, 'DaDecidere')='DaDecidere'",
         "0"},
        {"codici con gruppo e simbolo",
         "SELECT COUNT(*) FROM G_PRESTAZ P JOIN GRPREST G ON G.CODICEGRUPPO=P.GRUPPOPRESTAZIONE "
         "WHERE P.SIMBOLO IS NOT NULL",
         "6"},
        {"gruppi senza settore",
         "SELECT COUNT(*) FROM GRPREST G WHERE NOT EXISTS "
         "(SELECT 1 FROM G_GRSETT S WHERE S.CODICE=G.GRUPPOSETTORE)",
         "0"},
        {"righe prenotate", "SELECT COUNT(*) FROM RIGHTER WHERE AGE_IDSCHEDA IS NOT NULL", "3"},
        {"prenotazioni senza il loro posto",
         "SELECT COUNT(*) FROM RIGHTER R JOIN TERAPIE T ON T.ID=R.IDTERAPIA "
         "WHERE R.AGE_IDSCHEDA IS NOT NULL AND NOT EXISTS (SELECT 1 FROM AGERIG G "
         "WHERE G.IDSCHEDA=R.AGE_IDSCHEDA AND G.ORA=R.AGE_ORA "
         "AND G.CODICESTANZA=R.AGE_CODICESTANZA AND G.CODICECLIENTE=T.CLIENTE)",
         "0"},
        {"fisioterapista", "SELECT COUNT(*) FROM PROFAPP WHERE FISIOTERAPIA='1'", "1"},
        {"appuntamento in agenda del paziente",
         "SELECT COUNT(*) FROM AGERIG WHERE CODICECLIENTE='0000001'", "1"},
        {"richiami", "SELECT COUNT(*) FROM RICHIAMI WHERE CODICECLIENTE='0000001'", "2"},
    };
    for (const Verifica& v : principale)
        EXPECT_EQ(test::scalar(*p, v.sql), v.atteso) << v.cosa;

    const Verifica contabile[] = {
        {"frasi delle parcelle",
         "SELECT COUNT(*) FROM FRASI WHERE TITOLO IN ('TESSERA','ACCONTO','SALDO')", "3"},
        {"righe delle parcelle",
         "SELECT COUNT(*) FROM FATTURE F WHERE NOT EXISTS "
         "(SELECT 1 FROM RIGHE R WHERE R.CODICEFATTURA=F.ID)",
         "0"},
        {"riferimenti del cliente",
         "SELECT COUNT(*) FROM CLIENTI C WHERE C.CONTO IS NOT NULL AND (NOT EXISTS (SELECT 1 FROM "
         "PCONTI P WHERE P.CODICE=C.CONTO) OR NOT EXISTS (SELECT 1 FROM BANCHE B WHERE "
         "B.CODICE=C.CODICEBANCA) OR NOT EXISTS (SELECT 1 FROM NATGIU N WHERE "
         "N.CODICE=C.NATURAGIURIDICA) OR NOT EXISTS (SELECT 1 FROM SPESEIN S WHERE "
         "S.CODICE=C.SPESEINCASSO) OR NOT EXISTS (SELECT 1 FROM PAGAMENT G WHERE "
         "G.CODICE=C.CODICEPAGAMENTO))",
         "0"},
    };
    for (const Verifica& v : contabile)
        EXPECT_EQ(test::scalar(*c, v.sql), v.atteso) << v.cosa;

    // The settings' line and document type are among the accounting archive's.
    const QString linea = test::scalar(*p, "SELECT TESTO FROM TABX WHERE NOME='LineaFTBrelonaFB'");
    const QString tipo =
        test::scalar(*p, "SELECT TESTO FROM TABX WHERE NOME='TipoDocumentoFtBrelonaFB'");
    EXPECT_EQ(test::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM TIPIDOC WHERE LINEA='%1' "
                                              "AND TIPODOCUMENTO='%2'")
                                   .arg(linea, tipo)),
              "1");

    // Every invoiced instalment names a fee note of its holder, with its number.
    db::Transaction t(*p, db::TransactionOptions::main());
    db::Query q(*p, t);
    q.setSql("SELECT CODICEINTERNOPARCELLA, NUMEROPARCELLA, INTESTATARIO FROM G_RATE "
             "WHERE CODICEINTERNOPARCELLA IS NOT NULL");
    int parcelle = 0;
    for (q.open(); !q.eof(); q.next(), ++parcelle) {
        EXPECT_EQ(test::scalar(*c, QStringLiteral("SELECT NDOCUMENTO || '/' || CODICECLIENTE FROM "
                                                  "FATTURE WHERE ID=%1")
                                       .arg(q.field(0).asInt())),
                  q.field(1).asString() + "/" + q.field(2).asString());
    }
    q.close();
    t.commit();
    EXPECT_EQ(parcelle, 3);
}

// The second company keeps its accounting in the accounting program's local tables, which the
// client's accounting page reads; the user is put in it by name or number, as the host does.
TEST(ArchiviDemo, TheSecondCompanyKeepsItsAccountingInLocalTablesAndIsChosenByName)
{
    test::BaseFolder base;
    StatoArchivi s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    EXPECT_TRUE(s.ditta2Creata);
    EXPECT_TRUE(s.contabilita2Creata);
    EXPECT_EQ(s.cartellaContabile2, base.folder() + "DEMO2/contabilita/");

    struct Locale
    {
        const char* cartella;
        const char* tabella;
        QStringList campi;
    };
    const Locale tabelle[] = {
        {"CLIENTI",
         "CLIENTI.DB",
         {"Codice",
          "RagSoc",
          "Pi",
          "Cf",
          "Indirizzo",
          "Cap",
          "Citta",
          "Provincia",
          "Telefono1",
          "Telefono2",
          "Fax",
          "Note",
          "CodicePagamento",
          "CodiceBanca",
          "DescrizioneBanca",
          "CodiceBancaABI",
          "CodiceSportelloCAB",
          "NContoCorrente",
          "SpeseIncasso",
          "Info2",
          "NaturaGiuridica",
          "Conto"}},
        {"INITAB/PAGAMENT", "PAGAMENT.DB", {"Codice", "Descrizione"}},
        {"INITAB/BANCHE",
         "BANCHE.DB",
         {"Codice", "Descrizione", "Agenzia", "CodiceBancaABI", "CodiceSportelloCAB",
          "NSNumContoCorrente"}},
        {"INITAB/SPESEIN", "SPESEIN.DB", {"Codice", "Descrizione"}},
        {"INITAB/NATGIU", "NATGIU.DB", {"Codice", "Descrizione"}},
        {"PCONTI",
         "PCONTI.DB",
         {"Codice", "Mastro", "Conto", "SottoConto", "Descrizione", "Natura", "Tipo",
          "DataUltimoAggiornamento", "ProgrDare", "ProgrAvere", "TotaleAPDare", "TotaleAPAvere",
          "SaldoAperturaDare", "SaldoAperturaAvere"}},
        {"PNOTA/PNOTAMOV", "PNOTAMOV.DB", {"Conto"}},
        {"INITAB/DITTE",
         "DITTE.DB",
         {"CodiceDitta", "MastroClienti1", "MastroClienti5", "MastroFornitori1"}},
    };
    for (const Locale& l : tabelle) {
        SCOPED_TRACE(l.tabella);
        localtables::Table t(s.cartellaContabile2 + l.cartella, l.tabella);
        ASSERT_NO_THROW(t.open());
        EXPECT_GT(t.recordCount(), 0);
        for (const QString& campo : l.campi)
            EXPECT_GE(t.fieldIndex(campo), 0) << campo.toStdString();
    }
    // The client's account is in the chart of accounts.
    localtables::Table clienti(s.cartellaContabile2 + "CLIENTI", "CLIENTI.DB");
    localtables::Table pconti(s.cartellaContabile2 + "PCONTI", "PCONTI.DB");
    clienti.open();
    pconti.open();
    const int riga = clienti.seek({QStringLiteral("0000001")});
    ASSERT_GE(riga, 0);
    EXPECT_GE(pconti.seek({clienti.record(riga).at(clienti.fieldIndex("Conto"))}), 0);

    // Chosen by name or by number; the context then works on its archive, file-based.
    db::Database& utenti = *s.archivioUtentiAperto;
    QString errore;
    ASSERT_TRUE(ScegliDitta(utenti, 1, "2", &errore)) << errore.toStdString();
    EXPECT_EQ(ElencoUtenti(utenti), QStringList{"1 DEMO (ditta DEMO2)"});
    {
        ui::ScopedPrompts prompts;
        TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        EXPECT_EQ(ctx.Ditta, "DEMO2");
        EXPECT_EQ(ctx.CaricaParametro("Archivio Kestrum"), s.archivioDitta2);
        EXPECT_EQ(ctx.CaricaParametro("Standard Contabilità"), "PX");
        EXPECT_EQ(ctx.CaricaParametro("Directory contabilità"), s.cartellaContabile2);
        ctx.ConnettiDatabase0(s.archivioDitta2);
        ASSERT_TRUE(ctx.IBDatabase1.connected());
        EXPECT_EQ(
            test::scalar(ctx.IBDatabase1, "SELECT TESTO FROM TABX WHERE NOME='TitoloCliCorr'"),
            "DEMO2");
        EXPECT_TRUE(prompts->shown.isEmpty());
    }
    EXPECT_TRUE(ScegliDitta(utenti, 1, "demo", &errore));
    EXPECT_EQ(ElencoUtenti(utenti), QStringList{"1 DEMO (ditta DEMO)"});
    EXPECT_FALSE(ScegliDitta(utenti, 1, "ALTRA", &errore));
    EXPECT_EQ(errore, "la ditta ALTRA non ha parametri per l'utente 1");
    EXPECT_FALSE(ScegliDitta(utenti, 7, "DEMO", &errore));
    EXPECT_EQ(ElencoUtenti(utenti), QStringList{"1 DEMO (ditta DEMO)"});
}

struct CasoRifatto
{
    const char* nome;
    bool contabile;       // the accounting archive, else the main one
    const char* modifica; // what makes the archive look as it does
    bool rifatto;
};

void PrintTo(const CasoRifatto& c, std::ostream* os)
{
    *os << c.nome;
}

class ArchivioPrecedente : public ::testing::TestWithParam<CasoRifatto>
{
};

// A demo archive of an earlier build (its form mark older, or none, with the demo data) is put
// aside and made again, with a line saying so; any other archive in the demo places is left.
TEST_P(ArchivioPrecedente, IsMadeAgainOnlyWhenTheHostMadeItInAnEarlierForm)
{
    const CasoRifatto& k = GetParam();
    test::BaseFolder base;
    // The installation as a first start leaves it (a copy: its making is not what is checked).
    StatoArchivi s = test::PreparaDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    s.archivioUtentiAperto.reset();
    const QString archivio = k.contabile ? s.archivioContabile : s.archivioDitta;
    // A mark of what the user had entered there.
    Esegui(archivio, QString::fromUtf8(k.modifica) +
                         "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (9999, 'Segno', 'mio');");

    s = PreparaArchiviDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    s.archivioUtentiAperto.reset();
    EXPECT_EQ(k.contabile ? s.contabilitaCreata : s.dittaCreata, k.rifatto);
    EXPECT_FALSE(k.contabile ? s.dittaCreata : s.contabilitaCreata);
    const QString segno = "SELECT COUNT(*) FROM TABX WHERE NOME='Segno'";
    if (k.rifatto) {
        ASSERT_EQ(s.rifatti.size(), 1);
        EXPECT_TRUE(s.rifatti.first().startsWith(archivio + ": archivio dimostrativo di una "
                                                            "versione precedente"))
            << s.rifatti.first().toStdString();
        EXPECT_TRUE(
            s.rifatti.first().endsWith("(il precedente è in " + archivio + ".precedente)"));
        EXPECT_EQ(test::scalar(*test::attachArchive(archivio + ".precedente"), segno), "1");
        auto nuovo = test::attachArchive(archivio);
        EXPECT_EQ(test::scalar(*nuovo, segno), "0");
        EXPECT_EQ(test::scalar(*nuovo, "SELECT TESTO FROM TABX WHERE NOME='VersioneArchivioDemo'"),
                  QString::number(kVersioneArchiviDemo));
    } else {
        EXPECT_TRUE(s.rifatti.isEmpty()) << s.rifatti.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(archivio + ".precedente"));
        EXPECT_EQ(test::scalar(*test::attachArchive(archivio), segno), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ArchivioPrecedente,
    ::testing::Values(
        CasoRifatto{"PrincipaleSenzaMarca", false,
                    "DELETE FROM TABX WHERE NOME='VersioneArchivioDemo';", true},
        CasoRifatto{"PrincipaleDiVersionePrecedente", false,
                    "UPDATE TABX SET TESTO='1' WHERE NOME='VersioneArchivioDemo';", true},
        CasoRifatto{"PrincipaleAttuale", false, "", false},
        CasoRifatto{"PrincipaleNonDimostrativo", false,
                    "DELETE FROM TABX WHERE NOME IN ('VersioneArchivioDemo','TitoloCliCorr');",
                    false},
        CasoRifatto{"ContabileSenzaMarca", true,
                    "DELETE FROM TABX WHERE NOME='VersioneArchivioDemo';", true},
        CasoRifatto{"ContabileNonDimostrativo", true,
                    "DELETE FROM TABX WHERE NOME IN ('VersioneArchivioDemo','FTE_CFCedente');",
                    false}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
