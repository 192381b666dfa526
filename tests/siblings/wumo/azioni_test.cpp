// What the print library hands to the desktop: the project opened for editing, an exported
// file shown, each through the one desktop of the platform.

#include "siblings/wumo/azioni.h"

#include "platform/os/scripted_desktop.h"
#include "platform/ui/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
