// Every window of the system against an installation that fights back: its archives refuse
// every write and its base folder has no report folder. Whatever the user presses, the program
// goes on, the user reads why in Italian, and nothing is left changed.

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/entro_il_limite.h"
#include "support/finestre_ostili.h"

#include <QCoreApplication>

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cstring>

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

// Another operator holds the tables where the windows' places and the lists' looks are kept
// (he has reserved them for his own writes): the window opens, is moved and closes at once,
// showing what it shows when nobody holds them, while his hold is still on.
TEST_P(FinestreOstili, ClosesAtOnceWithoutABoxWhileAnotherHoldsWhereItsPlaceIsKept)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    qsizetype mostrati = 0, pilotati = 0;
    const auto apriSpostaEChiudi = [&] {
        bool lavorata = false;
        f.apri(ambiente, [&](QWidget& w) {
            w.move(w.pos() + QPoint(3, 3));
            lavorata = true;
            w.close();
        });
        EXPECT_TRUE(lavorata);
        // What this opening showed: the texts after those of the openings before.
        const QStringList box = prompts->texts().mid(mostrati),
                          guidati = pilota.testi().mid(pilotati);
        mostrati += box.size();
        pilotati += guidati.size();
        return box + guidati;
    };
    const QStringList libere = apriSpostaEChiudi();

    const std::unique_ptr<db::Database> altro = attachArchive(ambiente.ditta.archivio);
    db::Transaction tiene(*altro, db::TransactionOptions::lock());
    std::vector<unsigned char> riserva = db::TransactionOptions::lock().items();
    for (const char* tabella : {"STOPOS1", "STOASP1"}) {
        riserva.push_back(db::TpbLockWrite);
        riserva.push_back(static_cast<unsigned char>(std::strlen(tabella)));
        riserva.insert(riserva.end(), tabella, tabella + std::strlen(tabella));
        riserva.push_back(db::TpbProtected);
    }
    tiene.setItems(riserva);
    tiene.start();
    const QStringList tenute = EntroIlLimiteDi(
        std::chrono::seconds(120), "a window's close while its place is held", apriSpostaEChiudi);
    EXPECT_TRUE(tiene.active());
    EXPECT_EQ(tenute, libere);
}

// A window closed and opened again stands where it stood, its frame on the screen: at the top
// of the screen, and from a place kept above it (a window system that framed the window above
// its contents), with its title bar on the screen where it was.
TEST_P(FinestreOstili, ReopensWhereItStoodOnTheScreen)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // At the top of the screen, a little off its left edge. A window larger than the screen
    // (its minimum size) stands on the screen's top-left corner.
    const QPoint dove = area.topLeft() + QPoint(10, 0);
    bool cabe = true;
    f.apri(ambiente, [&](QWidget& w) {
        w.resize((area.size() / 2).expandedTo(w.minimumSize()));
        w.move(dove);
        PilotaDialoghi::Attendi([&] { return w.pos() == dove; }, 2000);
        cabe = area.adjusted(10, 0, -16, -16).contains(QRect(dove, w.frameGeometry().size()));
        w.close();
    });
    const QString tenuta =
        QStringLiteral("SELECT COUNT(*) FROM STOPOS1 WHERE POSX=%1 AND POSY=%2").arg(dove.x());
    if (scalar(*ambiente.principale, tenuta.arg(dove.y())) == QLatin1String("0"))
        GTEST_SKIP() << "the window keeps no place";
    for (const int tenutaY : {area.top(), area.top() - 20}) {
        SCOPED_TRACE(tenutaY);
        ambiente.principale->executeImmediate(
            QStringLiteral("UPDATE STOPOS1 SET POSY=%1 WHERE POSX=%2 AND POSY=%3")
                .arg(tenutaY)
                .arg(dove.x())
                .arg(area.top()));
        bool vista = false;
        f.apri(ambiente, [&](QWidget& w) {
            vista = true;
            const QPoint atteso = cabe ? dove : area.topLeft();
            PilotaDialoghi::Attendi([&] { return w.pos() == atteso; }, 2000);
            EXPECT_EQ(w.pos(), atteso);
            if (cabe) {
                EXPECT_TRUE(area.contains(w.frameGeometry()))
                    << ::testing::PrintToString(w.frameGeometry());
            }
        });
        EXPECT_TRUE(vista);
    }
    EXPECT_EQ(TestiNonItaliani(prompts->texts() + pilota.testi()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Finestre, FinestreOstili, ::testing::ValuesIn(FinestreDiOgniStanza()),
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
