// The instalment of the README's first round, walked as a new user types it on fresh demo
// archives: ROSSI MARIO's "Dettaglio rate", "Nuovo", an amount paid, the reason, the payment,
// "Memorizza", then "Edita parcella" and "Consulta parcelle". Nothing the README does not
// name may stop the user on the way: no box is shown before the fee note's editor opens.

#include "support/strada.h"
#include "support/strada_demo.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaRate = test::StradaDemo;

TEST_F(StradaRate, LaRataDelPrimoGiroDiventaUnaParcellaSenzaAvvisi)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    test::ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 2);

    // "Nuovo": the cycle still open, the holder, and the consent he has already given.
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonNuovo"));
    QWidget* rata = Trova<QWidget>(*scheda, "Rate_FrameEdit2");
    ASSERT_TRUE(rata && rata->isVisible());
    EXPECT_EQ(Trova<QLineEdit>(*rata, "EditCicloDiCura")->text(), "2");
    EXPECT_EQ(Trova<QLineEdit>(*rata, "EditIntestatario")->text(), "0000001");
    EXPECT_TRUE(Trova<QRadioButton>(*rata, "RadioAcconsento")->isChecked());

    // An amount in "Pagato", the reason its button proposes, the payment's code.
    Digita(*Trova<QLineEdit>(*rata, "EditPagato"), "90");
    Premi(Trova<QPushButton>(*rata, "ButtonMovitoRata"));
    EXPECT_EQ(Trova<QComboBox>(*rata, "ComboMotivoRata")->currentText(), "ACCONTO");
    Digita(*Trova<QLineEdit>(*rata, "EditPagamento"), "1");
    auto* pagamento = Trova<QLineEdit>(*rata, "EditDescrizionePagamento");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !pagamento->text().isEmpty(); }));
    EXPECT_EQ(pagamento->text(), "Rimessa diretta");
    Fotografa(*scheda, "rate_01_nuova_rata");
    Premi(Trova<QPushButton>(*rata, "ButtonMemorizza"));
    EXPECT_FALSE(rata->isVisible());
    EXPECT_EQ(scatole.testi(), QStringList{});
    const QString id = Principale("SELECT MAX(ID) FROM G_RATE WHERE CODICECLIENTE='0000001'");
    EXPECT_EQ(Principale("SELECT CICLODICURA||'/'||PAGATO||'/'||MOTIVORATA||'/'||CONSENSOTESSERA"
                         "||'/'||PAGAMENTO||'/'||COALESCE(CODICEINTERNOPARCELLA, '-') FROM G_RATE "
                         "WHERE ID=" +
                         id),
              "2/90.00/ACCONTO/Acconsento/1/-");

    // "Edita parcella": the fee note written and opened in the editor, and no box before it.
    bool editore = false;
    scatole.accodaPasso("FatturaForm", [&](QWidget& w) {
        editore = true;
        Fotografa(w, "rate_02_parcella");
        Premi(Trova<QPushButton>(w, "ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonEditaParcella"));
    EXPECT_TRUE(editore) << scatole.testi().join('\n').toStdString();
    EXPECT_EQ(scatole.testi(), QStringList{});
    const QString interno = Principale("SELECT CODICEINTERNOPARCELLA FROM G_RATE WHERE ID=" + id);
    ASSERT_FALSE(interno.isEmpty());
    EXPECT_EQ(Contabilita("SELECT CODICECLIENTE||'/'||PAGAMENTO||'/'||NDOCUMENTO FROM FATTURE "
                          "WHERE ID=" +
                          interno),
              "0000001/1/" + Principale("SELECT NUMEROPARCELLA FROM G_RATE WHERE ID=" + id));

    // "Consulta parcelle": the holder's fee notes, the new one among them.
    const QString numero = Principale("SELECT NUMEROPARCELLA FROM G_RATE WHERE ID=" + id);
    bool elenco = false;
    scatole.accodaPasso("ConsultaClienteForm", [&](QWidget& w) {
        auto* parcelle = Trova<QTableView>(w, "GridParcelle");
        elenco = test::RigaCon(parcelle, {numero}) >= 0;
        w.close();
    });
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonConsultaParcelle"));
    EXPECT_TRUE(elenco);
    EXPECT_EQ(scatole.testi(), QStringList{});
    test::ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 0);
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
