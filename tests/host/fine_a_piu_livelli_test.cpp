// The program asked to end once (SIGTERM) with windows standing two levels and more above the
// services card opened on a patient, as `velmo cliente 0000001` opens it (the entry returns when
// the card has closed). The request comes where the signal's call comes, in the event loop of
// the innermost window, whose openers each wait in a command of their own: every window closes,
// each opener once its command has returned, the card last, and the entry returns, with nothing
// written and nobody asked anything.

#include "host/fine_programma.h"
#include "platform/ui/ending.h"
#include "support/strada_demo.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

namespace {

using test::Premi;
using test::Trova;

// Where the user stands when the end comes: `entra` walks there from the card and calls `fine`
// (the end request) in the innermost window.
struct CasoFine
{
    const char* nome;
    std::function<void(QWidget& scheda, test::PilotaDialoghi& scatole,
                       const std::function<void()>& fine)>
        entra;
};

void PrintTo(const CasoFine& c, std::ostream* os)
{
    *os << c.nome;
}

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

class FineAPiuLivelli : public test::StradaDemo, public ::testing::WithParamInterface<CasoFine>
{
protected:
    // What the windows could write, row by row, and the patient's register as it stands.
    QString Righe()
    {
        return Principale(
            "SELECT (SELECT COUNT(*) FROM G_ESEGUITO) || '/' || (SELECT COUNT(*) FROM G_RATE) "
            "|| '/' || (SELECT COUNT(*) FROM CLIENTI) || '/' || (SELECT COUNT(*) FROM FATTURE) "
            "|| '/' || (SELECT COUNT(*) FROM PREFATT) || '/' || (SELECT COUNT(*) FROM REFERTI) "
            "|| '/' || (SELECT COALESCE(NUMEROASL, "
            "'-') FROM CLIENTI WHERE CODICE='0000001') FROM RDB$DATABASE");
    }
};

TEST_P(FineAPiuLivelli, UnaSolaRichiestaChiudeOgniFinestraSenzaScrivereNulla)
{
    const QString prima = Righe();
    auto entrata =
        reinterpret_cast<VelmoEntrataClienteFn>(libreria.function("ShowGestPresCliFormX"));
    ASSERT_NE(entrata, nullptr);
    // The ending lasts for the process: the next case starts without it, and the event loops
    // it ended may run again.
    const auto dopo = qScopeGuard([] {
        ui::announceEnd(false);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    });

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

} // namespace
