// The program asked to end (SIGTERM) while the user is in the middle of an edit reached from the
// services card: each open edit is dropped as a No to its question would drop it, every window
// closes at once, asking nobody, and nothing is written (no new row, no half row).

#include "host/fine_programma.h"
#include "platform/ui/ending.h"
#include "support/fine_richiesta.h"
#include "support/strada_demo.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>

#include <functional>

namespace {

using test::CasoFine;
using test::Premi;
using test::Trova;

// The edit frame `edit` of `finestra` shown after `pulsante` was pressed.
void InModifica(QWidget& finestra, const char* pulsante, const char* edit)
{
    Premi(Trova<QPushButton>(finestra, pulsante));
    QWidget* frame = Trova<QWidget>(finestra, edit);
    ASSERT_TRUE(frame && frame->isVisible()) << edit;
}

// Every case starts from the card on ROSSI MARIO.
const CasoFine kCasi[] = {
    {"UnaPrestazioneNuovaSullaScheda",
     [](QWidget& scheda, test::PilotaDialoghi&, const std::function<void()>& fine) {
         InModifica(scheda, "Principale_Eseguito_FrameEdit1/ButtonNuovo",
                    "Principale_Eseguito_FrameEdit2");
         fine();
     }},
    {"UnaRataNuovaSullaScheda",
     [](QWidget& scheda, test::PilotaDialoghi&, const std::function<void()>& fine) {
         test::ScegliScheda(Trova<QTabBar>(scheda, "TabSetGestPres"), 2);
         InModifica(scheda, "Rate_FrameEdit1/ButtonNuovo", "Rate_FrameEdit2");
         fine();
     }},
    {"LAnagraficaInModificaDallaScheda",
     [](QWidget& scheda, test::PilotaDialoghi& scatole, const std::function<void()>& fine) {
         scatole.accodaPasso("ClientiForm", [fine](QWidget& registro) {
             test::Attiva(registro);
             InModifica(registro, "FrameClientiPagina1Edit1_1/ButtonEdita",
                        "FrameClientiPagina1Edit2_1");
             fine();
         });
         Premi(Trova<QPushButton>(scheda, "Principale_Clienti_ButtonEdita"));
     }},
    {"LaTestataDiUnPreventivoInModifica",
     [](QWidget& scheda, test::PilotaDialoghi& scatole, const std::function<void()>& fine) {
         scatole.accodaPasso("FattureForm", [fine](QWidget& documenti) {
             test::Attiva(documenti);
             InModifica(documenti, "FrameFattureEdit1_1/ButtonEdit", "FrameFattureEdit2_1");
             fine();
         });
         Premi(Trova<QPushButton>(scheda, "Principale_ButtonPreventivi"));
     }},
};

class StradaFine : public test::StradaDemo, public ::testing::WithParamInterface<CasoFine>
{
protected:
    // What an edit could leave behind, row by row, each table named as a failure shows it.
    QString Righe()
    {
        return test::righePerTabella(*principale, {"G_ESEGUITO", "G_RATE", "CLIENTI", "FATTURE"});
    }
};

TEST_P(StradaFine, OgniFinestraSiChiudeSenzaScrivereNulla)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    const QString prima = Righe();

    // Before the end is taken back, a window it left open has its edit cancelled and is closed,
    // still asking nobody.
    const auto dopo = qScopeGuard([] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            for (QPushButton* b : w->findChildren<QPushButton*>("ButtonAnnulla"))
                if (b->isVisible() && b->isEnabled())
                    b->click();
            w->close();
        }
        test::RitiraLaFine();
    });
    testing::internal::CaptureStderr();
    GetParam().entra(*scheda, scatole, [] { host::TerminaSuRichiesta(*qApp); });
    const auto aperte = [] {
        QStringList nomi;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                nomi << w->objectName();
        return nomi;
    };
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return aperte().isEmpty(); }, 5000))
        << aperte().join(',').toStdString();
    const QString righe = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(righe.contains("Memorizzare o annullare")) << righe.toStdString();
    EXPECT_TRUE(scatole.testi().isEmpty()) << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Righe(), prima);
}

INSTANTIATE_TEST_SUITE_P(Casi, StradaFine, ::testing::ValuesIn(kCasi),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
