// The program asked to end once (SIGTERM) with windows standing two levels and more above the
// services card opened on a patient, as `velmo cliente 0000001` opens it (the entry returns when
// the card has closed). The request comes where the signal's call comes, in the event loop of
// the innermost window, whose openers each wait in a command of their own: every window closes,
// each opener once its command has returned, the card last, and the entry returns, with nothing
// written and nobody asked anything.

#include "host/fine_programma.h"
#include "platform/os/file_busy.h"
#include "platform/ui/ending.h"
#include "support/display_virtuale.h"
#include "support/fine_richiesta.h"
#include "support/strada_demo.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <random>

namespace {

using test::CasoFine;
using test::Premi;
using test::Trova;

// The patient's quotes, then F8 on their list: the query tool, worked by `sullaQuery`.
void QueryDeiPreventivi(QWidget& scheda, test::PilotaDialoghi& scatole,
                        std::function<void(QWidget&)> sullaQuery)
{
    scatole.accodaPasso("FattureForm", [&scatole, sullaQuery](QWidget& documenti) {
        test::Attiva(documenti);
        scatole.accodaPasso("query::TIBLQueryForm", sullaQuery);
        auto* lista = Trova<QTableView>(documenti, "GridFatture");
        ASSERT_NE(lista, nullptr);
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_F8);
    });
    Premi(Trova<QPushButton>(scheda, "Principale_ButtonPreventivi"));
}

const CasoFine kCasi[] = {
    {"LaQueryDeiPreventivi",
     [](QWidget& scheda, test::PilotaDialoghi& scatole, const std::function<void()>& fine) {
         QueryDeiPreventivi(scheda, scatole, [fine](QWidget&) { fine(); });
     }},
    {"LaCartellaDellEsportazioneDallaQuery",
     [](QWidget& scheda, test::PilotaDialoghi& scatole, const std::function<void()>& fine) {
         QueryDeiPreventivi(scheda, scatole, [&scatole, fine](QWidget& query) {
             test::Attiva(query);
             Premi(Trova<QPushButton>(query, "ButtonEseguiInterrogazione"));
             scatole.accodaPasso("query::TQIBEspForm", [&scatole, fine](QWidget& esporta) {
                 scatole.accodaPasso("QFileDialog", [fine](QWidget&) { fine(); });
                 Premi(Trova<QPushButton>(esporta, "ButtonSelezPercorso"));
             });
             Premi(Trova<QPushButton>(query, "ButtonEsporta"));
         });
     }},
    {"UnaDomandaSuiPreventivi",
     [](QWidget& scheda, test::PilotaDialoghi& scatole, const std::function<void()>& fine) {
         scatole.accodaPasso("FattureForm", [&scatole, fine](QWidget& documenti) {
             test::Attiva(documenti);
             scatole.accodaPasso("QMessageBox", [fine](QWidget& domanda) {
                 EXPECT_NE(static_cast<QMessageBox&>(domanda).button(QMessageBox::No), nullptr)
                     << static_cast<QMessageBox&>(domanda).text().toStdString();
                 fine();
             });
             Premi(Trova<QPushButton>(*Trova<QWidget>(documenti, "FrameFattureEdit1_1"),
                                      "ButtonGeneroReferto"));
         });
         Premi(Trova<QPushButton>(scheda, "Principale_ButtonPreventivi"));
     }},
    {"LAnagraficaSottoUnAvviso",
     [](QWidget& scheda, test::PilotaDialoghi& scatole, const std::function<void()>& fine) {
         scatole.accodaPasso("ClientiForm", [&scatole, fine](QWidget& registro) {
             test::Attiva(registro);
             Premi(Trova<QPushButton>(*Trova<QWidget>(registro, "FrameClientiPagina1Edit1_1"),
                                      "ButtonEdita"));
             auto* edit = Trova<QWidget>(registro, "FrameClientiPagina1Edit2_1");
             ASSERT_TRUE(edit && edit->isVisible());
             test::Digita(*Trova<QWidget>(*edit, "EditAsl"), "abc", false);
             scatole.accodaPasso("QMessageBox", [fine](QWidget&) { fine(); });
             test::PremiDaTastiera(Trova<QPushButton>(*edit, "ButtonMemorizza"));
         });
         Premi(Trova<QPushButton>(scheda, "Principale_Clienti_ButtonEdita"));
     }},
};

// What the windows could write, row by row, and the patient's register as it stands, each
// named as a failure shows it: "G_ESEGUITO 14, G_RATE 5, ..., ASL di 0000001 120201".
QString Righe(db::Database& archivio)
{
    return test::righePerTabella(
               archivio, {"G_ESEGUITO", "G_RATE", "CLIENTI", "FATTURE", "PREFATT", "REFERTI"}) +
           ", ASL di 0000001 " +
           test::scalar(archivio,
                        "SELECT COALESCE(NUMEROASL, '-') FROM CLIENTI WHERE CODICE='0000001'");
}

class FineAPiuLivelli : public test::StradaDemo, public ::testing::WithParamInterface<CasoFine>
{
protected:
    QString Righe() { return ::Righe(*principale); }
};

TEST_P(FineAPiuLivelli, UnaSolaRichiestaChiudeOgniFinestraSenzaScrivereNulla)
{
    const QString prima = Righe();
    auto entrata =
        reinterpret_cast<VelmoEntrataClienteFn>(libreria.function("ShowGestPresCliFormX"));
    ASSERT_NE(entrata, nullptr);
    const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });

    bool chiesta = false;
    test::PilotaDialoghi scatole;
    // The card must be closed by the end when its step returns: a card left open fails the
    // case and is closed by the driver, so the entry returns all the same.
    scatole.accodaPasso("GestPresForm", [&](QWidget& scheda) {
        test::Attiva(scheda);
        GetParam().entra(scheda, scatole, [&chiesta] {
            chiesta = true;
            host::TerminaSuRichiesta(*qApp);
        });
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(entrata(1, "0000001"), 0);
    const auto aperte = [] {
        QStringList nomi;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                nomi << w->objectName() + QLatin1Char(':') + w->metaObject()->className();
        return nomi;
    };
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return aperte().isEmpty(); }, 10000))
        << aperte().join(',').toStdString();
    const QString righe = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(chiesta) << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join(',').toStdString();
    EXPECT_FALSE(righe.contains("Memorizzare o annullare")) << righe.toStdString();
    EXPECT_EQ(Righe(), prima) << righe.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, FineAPiuLivelli, ::testing::ValuesIn(kCasi),
                         [](const auto& info) { return std::string(info.param.nome); });

// The same in the program itself, on a virtual display of its own: `velmo cliente 0000001`, its
// quotes ("Preventivi") and F8 on their list, then one SIGTERM: the program ends with 0 within
// the limit, its archives free and nothing written.
TEST(FineAPiuLivelliNelProgramma, UnSoloSigtermConLaQueryDeiPreventivi)
{
    test::BaseFolder base;
    const QString cartella = base.path(QStringLiteral("giro"));
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    const QString archivio = cartella + QStringLiteral("/DEMO/archivio.fdb");
    const QString prima = Righe(*test::attachArchive(archivio));
    std::mt19937 caso(std::random_device{}());
    test::DisplayVirtuale display(caso, "1366x768x24");
    ASSERT_TRUE(display.Pronto()) << "Xvfb did not start (scripts/bootstrap installs it)";
    test::HostSulDisplay host(cartella, display.Nome(),
                              {QStringLiteral("cliente"), QStringLiteral("0000001")});
    const QString scheda =
        test::FinestraSulDisplay(display.Nome(), QStringLiteral("Gestione prestazioni"), 90000);
    ASSERT_FALSE(scheda.isEmpty()) << host.Uscita().toStdString();
    // "Preventivi", at the bottom of the card, which fills the screen from its top left.
    test::SulDisplay(display.Nome(), QStringLiteral("xdotool"),
                     {"windowfocus", "--sync", scheda, "mousemove", "--window", scheda, "432",
                      "681", "click", "1"});
    const QString documenti =
        test::FinestraSulDisplay(display.Nome(), QStringLiteral("Gestione preventivi"), 60000);
    ASSERT_FALSE(documenti.isEmpty()) << host.Uscita().toStdString();
    test::SulDisplay(display.Nome(), QStringLiteral("xdotool"),
                     {"windowfocus", "--sync", documenti, "key", "F8"});
    ASSERT_FALSE(
        test::FinestraSulDisplay(display.Nome(), QStringLiteral("Query - Ditta"), 60000).isEmpty())
        << host.Uscita().toStdString();

    host.ChiediFine();
    ASSERT_TRUE(host.Terminato(30000)) << "still running after one SIGTERM\n"
                                       << host.Pile().toStdString();
    EXPECT_EQ(host.ComeTerminato(), QProcess::NormalExit);
    EXPECT_EQ(host.CodiceUscita(), 0) << host.Uscita().toStdString();
    EXPECT_EQ(os::fileLockHolders(archivio), QStringList{});
    EXPECT_EQ(Righe(*test::attachArchive(archivio)), prima);
}

} // namespace
