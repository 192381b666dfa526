// ROSSI MARIO's quotes on the demo archives: the card's "Preventivi" opens the documents window
// on him, standing on his latest quote; a new quote typed and stored; the search page typed
// into, his own criterion kept; back to the card.

#include "support/strada_demo.h"

#include <QPushButton>
#include <QTest>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaDocumenti = test::StradaDemo;

TEST_F(StradaDocumenti, IPreventiviDelPazienteDallaScheda)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    const int preventivi =
        Principale("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE = '0000001'").toInt();
    ASSERT_GT(preventivi, 0);

    bool percorsa = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        EXPECT_TRUE(f.windowTitle().startsWith("Gestione pre")) << f.windowTitle().toStdString();
        auto* griglia = Trova<QTableView>(f, "GridFatture");
        EXPECT_EQ(griglia->model()->rowCount(), preventivi);
        Fotografa(f, "documenti_preventivi");

        // A new quote: numbered at once, the patient already in it; doctor and service typed.
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonNuovo"));
        QWidget* e = Trova<QWidget>(f, "FrameFattureEdit2_1");
        EXPECT_EQ(Trova<QLineEdit>(*e, "EditCodiceCliente")->text(), "0000001");
        EXPECT_FALSE(Trova<QLineEdit>(*e, "EditNDocumento")->text().isEmpty());
        Digita(*Trova<QLineEdit>(*e, "EditCodiceProfessionista"), "0001");
        Digita(*Trova<QLineEdit>(*e, "EditCodicePrestazione"), "VIS");
        Fotografa(f, "documenti_nuovo_preventivo");
        // The service's text and the stamp are offered: taken.
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*e, "ButtonMemorizza"));
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] {
            return griglia->model()->rowCount() == preventivi + 1;
        })) << scatole.testi().join('|').toStdString();
        EXPECT_EQ(Trova<QLineEdit>(f, "FrameFattureEdit1_1/EditCodicePrestazione")->text(), "VIS");

        // The search page: a number typed and Enter; the patient's criterion stays.
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonRicerche"));
        QWidget* r = Trova<QWidget>(f, "FrameFattureRicerche1");
        EXPECT_FALSE(Trova<QLineEdit>(*r, "EditCodiceCliente")->isEnabled());
        auto* numero = Trova<QLineEdit>(*r, "EditNumero");
        Digita(*numero, "00002", false);
        QTest::keyClick(numero, Qt::Key_Return);
        EXPECT_TRUE(Trova<QLineEdit>(f, "EditSelezione")->text().contains("00002"));
        EXPECT_GT(griglia->model()->rowCount(), 0);
        Premi(Trova<QPushButton>(*r, "ButtonAnnullaSel"));
        EXPECT_EQ(griglia->model()->rowCount(), preventivi + 1);
        Premi(Trova<QPushButton>(*r, "ButtonRitorna"));
        percorsa = true;
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }));
    EXPECT_TRUE(percorsa) << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE = '0000001'").toInt(),
              preventivi + 1);
    EXPECT_EQ(Principale("SELECT FIRST 1 CODICEPROFESSIONISTA||'/'||CODICEPRESTAZIONE FROM "
                         "PREFATT WHERE CODICECLIENTE = '0000001' ORDER BY ID DESC"),
              "0001/VIS");
    EXPECT_EQ(scatole.testi().size(), 1) << scatole.testi().join('|').toStdString();
}

} // namespace
