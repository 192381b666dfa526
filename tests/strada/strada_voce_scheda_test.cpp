// The card's entry of a service on ROSSI MARIO: typed in the order of its fields, as the
// README's first step says; and Alt and a letter there, whose "Memorizza" has no access key:
// the key that saves in every other window types nothing into the field that has the focus,
// and nothing is saved.

#include "support/strada_demo.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using test::Premi;
using test::Trova;

using StradaVoceScheda = test::StradaDemo;

TEST_F(StradaVoceScheda, AltMNellaVoceDellaSchedaNonScriveInNessunCampo)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    const QString prestazioni = Principale("SELECT COUNT(*) FROM G_ESEGUITO");

    Premi(Trova<QPushButton>(*scheda, "Principale_Eseguito_FrameEdit1/ButtonNuovo"));
    QWidget* voce = Trova<QWidget>(*scheda, "Principale_Eseguito_FrameEdit2");
    ASSERT_TRUE(voce && voce->isVisible());
    const auto campi = [voce] {
        QStringList testi;
        for (const QLineEdit* e : voce->findChildren<QLineEdit*>())
            testi << e->objectName() + '=' + e->text();
        return testi;
    };
    const QStringList prima = campi();
    auto* ass1 = Trova<QLineEdit>(*voce, "EditAss1");
    test::Digita(*ass1, "", false);
    ASSERT_EQ(QApplication::focusWidget(), ass1);
    QTest::keySequence(ass1, QKeySequence(Qt::ALT | Qt::Key_M));
    test::Pausa(100);
    EXPECT_EQ(campi(), prima);
    EXPECT_TRUE(voce->isVisible()) << "the entry was closed";

    Premi(Trova<QPushButton>(*voce, "ButtonAnnulla"));
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM G_ESEGUITO"), prestazioni);
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// Date, code, tooth, then the doctor further down: leaving the doctor completes his code and
// looks up the code typed before him in his price list.
TEST_F(StradaVoceScheda, LaVoceScrittaNellOrdineDeiCampi)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());

    Premi(Trova<QPushButton>(*scheda, "Principale_Eseguito_FrameEdit1/ButtonNuovo"));
    QWidget* voce = Trova<QWidget>(*scheda, "Principale_Eseguito_FrameEdit2");
    ASSERT_TRUE(voce && voce->isVisible());
    auto* data = Trova<QLineEdit>(*voce, "EditData");
    EXPECT_EQ(QApplication::focusWidget(), data) << "the entry does not start at the date";
    test::Digita(*data, test::Digitato(giornoDemo));
    EXPECT_EQ(data->text(), test::Mostrato(giornoDemo));
    test::Digita(*Trova<QLineEdit>(*voce, "EditCodice"), "ott");
    test::Digita(*Trova<QLineEdit>(*voce, "EditDente"), "26");
    test::Digita(*Trova<QLineEdit>(*voce, "EditDottore"), "1");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditDottore")->text(), "0001");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditNomePrestazione")->text(), "Otturazione");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditPrezzo")->text(), "90,00");
    auto* nomeDottore = Trova<QLabel>(*voce, "LabelDottore");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !nomeDottore->text().isEmpty(); }));
    EXPECT_EQ(nomeDottore->text(), "VERDI GIULIA");
    Premi(Trova<QPushButton>(*voce, "ButtonMemorizza"));
    EXPECT_TRUE(scatole.testi().isEmpty()) << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Principale("SELECT CODICEDOTTORE||'/'||DENTE||'/'||PREZZOPRESTAZIONE||'/'||"
                         "(DATAPRESTAZIONE-" +
                         test::InSql(giornoDemo) +
                         ") FROM G_ESEGUITO WHERE ID = (SELECT "
                         "MAX(ID) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND "
                         "CODICEPRESTAZIONE='OTT')"),
              "0001/26/90.00/0");
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
