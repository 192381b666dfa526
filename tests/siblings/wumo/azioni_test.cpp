// What the print library hands to the desktop: the project opened for editing, an exported
// file shown, each through the one desktop of the platform.

#include "siblings/wumo/azioni.h"

#include "platform/os/scripted_desktop.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include <sys/stat.h>

namespace wumo {
namespace {

TEST(AzioniWumo, IlProgettoSiApreNelProgrammaDelDesktopEAttendeLUtente)
{
    QTemporaryDir cartella;
    const QString progetto = cartella.filePath(QStringLiteral("elenco clienti.lst"));
    QFile f(progetto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    os::ScopedDesktop desktop;
    ui::ScopedPrompts prompts;

    ApriProgetto(progetto);
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(desktop->calls[0],
              (os::ScriptedDesktop::Call{os::ScriptedDesktop::Call::Open, progetto, {}}));
    // It returns only when the user says the editing is over.
    ASSERT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Information).size(), 1);

    // No program for the file, or no file: refused by name, and nothing waits.
    desktop->answer = false;
    EXPECT_THROW(ApriProgetto(progetto), core::ErroreUtente);
    desktop->calls.clear();
    EXPECT_THROW(ApriProgetto(cartella.filePath(QStringLiteral("manca.lst"))), core::ErroreUtente);
    EXPECT_TRUE(desktop->calls.isEmpty());
    EXPECT_EQ(prompts->shown.size(), 1);
}

// Names that are there but are no regular file, each as a print job could name it.
struct NonFile
{
    const char* titolo;
    // Makes the thing at `percorso` (or answers another path) and answers its path.
    std::function<QString(const QString& percorso)> crea;
};

const NonFile kNonFile[] = {
    {"una pipe",
     [](const QString& p) {
         EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         return p;
     }},
    {"una cartella",
     [](const QString& p) {
         EXPECT_TRUE(QDir().mkpath(p));
         return p;
     }},
    {"un dispositivo", [](const QString&) { return QStringLiteral("/dev/zero"); }},
};

// The desktop's program would wait on a pipe for ever or read a device without end; a folder
// named like the project would open in the file browser. None is handed over, and the user
// is told why rather than asked to finish an editing that never started.
TEST(AzioniWumo, UnProgettoCheNonEUnFileOrdinarioNonVaAlDesktop)
{
    for (const NonFile& c : kNonFile) {
        SCOPED_TRACE(c.titolo);
        QTemporaryDir cartella;
        const QString progetto = c.crea(cartella.filePath(QStringLiteral("elenco clienti.lst")));
        os::ScopedDesktop desktop;
        ui::ScopedPrompts prompts;
        QString messaggio;
        try {
            ApriProgetto(progetto);
        } catch (const core::ErroreUtente& e) {
            messaggio = e.messaggio();
        }
        EXPECT_EQ(messaggio, QStringLiteral("Impossibile aprire il progetto di stampa \"%1\": "
                                            "non è un file ordinario.")
                                 .arg(progetto));
        EXPECT_TRUE(desktop->calls.isEmpty());
        EXPECT_TRUE(prompts->shown.isEmpty());
    }
}

// The mail program reads every attachment whole: one that is a pipe, a device or a folder (or
// not there) stops the message before it leaves; plain files go as they are.
TEST(AzioniWumo, UnAllegatoCheNonEUnFileOrdinarioFermaIlMessaggio)
{
    QTemporaryDir cartella;
    QDir().mkpath(cartella.filePath(QStringLiteral("bin")));
    QFile programma(cartella.filePath(QStringLiteral("bin/xdg-email")));
    ASSERT_TRUE(programma.open(QIODevice::WriteOnly));
    programma.write("#!/bin/sh\n");
    programma.close();
    programma.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const test::VariabileAmbiente path("PATH", cartella.filePath(QStringLiteral("bin")).toUtf8() +
                                                   ":" + qgetenv("PATH"));
    const QString pdf = cartella.filePath(QStringLiteral("fattura.pdf"));
    const QString foglio = cartella.filePath(QStringLiteral("foglio.txt"));
    for (const QString& f : {pdf, foglio}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    Mail m{{QStringLiteral("rossi@example.org")}, QStringLiteral("Fattura"), {}, {foglio}};

    std::vector<NonFile> casi(std::begin(kNonFile), std::end(kNonFile));
    casi.push_back({"un file che non c'è", [](const QString& p) { return p; }});
    for (const NonFile& c : casi) {
        SCOPED_TRACE(c.titolo);
        QTemporaryDir altra;
        const QString allegato = c.crea(altra.filePath(QStringLiteral("referto.pdf")));
        Mail conAllegato = m;
        conAllegato.allegati << allegato;
        os::ScopedDesktop desktop;
        QString messaggio;
        try {
            InviaMail(conAllegato, pdf, true);
        } catch (const core::ErroreUtente& e) {
            messaggio = e.messaggio();
        }
        EXPECT_EQ(messaggio, QStringLiteral("L'allegato \"%1\" non esiste o non è un file "
                                            "ordinario: il messaggio non è stato inviato.")
                                 .arg(allegato));
        EXPECT_TRUE(desktop->calls.isEmpty());
    }

    os::ScopedDesktop desktop;
    InviaMail(m, pdf, true);
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(
        desktop->calls[0].arguments,
        (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                     QStringLiteral("Fattura"), QStringLiteral("--attach"), pdf,
                     QStringLiteral("--attach"), foglio, QStringLiteral("rossi@example.org")}));
}

TEST(AzioniWumo, UnCsvEsportatoSiMostraSoloSeRichiesto)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("righe.csv"));
    Stampa s;
    Documento d;
    d.righe.colonne = {QStringLiteral("CODICE")};
    d.righe.righe << QStringList{QStringLiteral("C1")};
    s.dati.documenti << d;
    os::ScopedDesktop desktop;

    Esporta(s, QStringLiteral("CSV"), file, false, false);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(desktop->calls.isEmpty());
    Esporta(s, QStringLiteral("CSV"), file, false, true);
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(desktop->calls[0].kind, os::ScriptedDesktop::Call::Open);
    EXPECT_EQ(desktop->calls[0].path, file);
}

} // namespace
} // namespace wumo
