// Every window of the system against an installation that fights back: its archives refuse
// every write and its base folder has no report folder. Whatever the user presses, the program
// goes on, the user reads why in Italian, and nothing is left changed.

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "platform/ui/scripted_prompts.h"
#include "support/finestre_ostili.h"

#include <QCoreApplication>

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace test;

namespace {

class FinestreOstili : public ::testing::TestWithParam<FinestraDaProvare>
{
};

TEST_P(FinestreOstili, EveryCommandIsRefusedInItalianAndChangesNothing)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    ASSERT_FALSE(QDir(ambiente.ditta.base.path("report")).exists());

    bool lavorata = false;
    QString prima;
    f.apri(ambiente, [&](QWidget& w) {
        ambiente.RifiutaScritture();
        prima = ambiente.Impronta();
        QPointer<QWidget> finestra(&w);
        PremiComandi(w, pilota, f.chiudendo);
        // Still there, and usable when still shown.
        ASSERT_FALSE(finestra.isNull());
        if (finestra->isVisible()) {
            EXPECT_TRUE(finestra->isEnabled());
        }
        lavorata = true;
    });
    ASSERT_TRUE(lavorata);
    EXPECT_EQ(ambiente.Impronta(), prima);

    const QStringList testi = prompts->texts() + pilota.testi();
    if (f.messaggioAtteso) {
        EXPECT_FALSE(testi.isEmpty()) << "no refusal was shown";
    }
    EXPECT_EQ(TestiNonItaliani(testi), QStringList{}) << testi.join("\n---\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Finestre, FinestreOstili, ::testing::ValuesIn(FinestreDaProvare()),
                         [](const auto& i) { return std::string(i.param.nome); });

// A call left to the event loop runs inside the guard like a connected slot: what it throws is
// shown, and the calls after it still run. One whose window has gone does not run.
TEST(Guardia, ADeferredCallRunsInsideTheGuardAndOnlyWhileItsWindowIsThere)
{
    ui::ScopedPrompts prompts;
    QObject finestra;
    QStringList eseguite;
    core::Differisci(0, &finestra, [&] {
        eseguite << "prima";
        throw core::ErroreUtente(QStringLiteral("Il codice non è disponibile."));
    });
    core::Differisci(0, &finestra, [&] { eseguite << "seconda"; });
    {
        QObject chiusa;
        core::Differisci(0, &chiusa, [&] { eseguite << "della finestra chiusa"; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(eseguite, (QStringList{"prima", "seconda"}));
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{QStringLiteral("Il codice non è disponibile.")});
}

// A failing check on texts says which texts it saw, not the bytes of the objects.
TEST(StampaTesti, FailingChecksPrintTextsAsText)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Perù")), "\"Perù\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{"a", "è"}), "{\"a\", \"è\"}");
    EXPECT_EQ(::testing::PrintToString(QStringList{}), "{}");
}

} // namespace
