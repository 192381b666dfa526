// The professionals' profiles on the demo archives, from the register as the host opens it:
// NERI PAOLO's accounting profile made in the demo's accounting archive (supplier, accounts and
// their link, once), then his agenda profile with its linked professionals.

#include "professionals/prof_app_form.h"
#include "professionals/profess_form.h"
#include "support/strada_demo.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using professionals::TProfessForm;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaProfili = test::StradaDemo;

TEST_F(StradaProfili, IlProfiloContabileEQuelloDAgendaDalRegistro)
{
    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    std::unique_ptr<TProfessForm> f(
        TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    Mostra(*f);
    auto* griglia = Trova<QTableView>(*f, "GridProfess");
    ASSERT_TRUE(test::PilotaDialoghi::Attendi(
        [&] { return test::RigaCon(griglia, {"NERI PAOLO"}) >= 0; }));
    test::ScegliRiga(griglia, test::RigaCon(griglia, {"NERI PAOLO"}));
    ASSERT_EQ(f->ChiaveGriglia(), "0002");

    // The accounting profile: what will be made is shown, the medicine type chosen, Ok.
    const QString collegamenti =
        "SELECT COUNT(*) FROM CONTIPR WHERE CODICEPROFESSIONISTA = '0002'";
    for (int volta = 0; volta < 2; ++volta) {
        scatole.accodaPasso("AntPrForm", [&](QWidget& d) {
            Fotografa(d, volta == 0 ? "profili_contabile" : "profili_contabile_esistente");
            auto* tipo = Trova<QComboBox>(d, "ComboTipoMed");
            if (tipo->isEnabled())
                tipo->setCurrentText("ML");
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        Premi(Trova<QPushButton>(*f, "ButtonProfiloContab"));
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.testi().join('|').toStdString();
    }
    EXPECT_EQ(Principale(collegamenti), "1") << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Contabilita("SELECT COUNT(*) FROM FORNITO WHERE RAGSOC = 'NERI PAOLO'"), "1");

    // The agenda profile: opened on his own, A02, and its linked professionals.
    bool agenda = false;
    scatole.accodaPasso("ProfAppForm", [&](QWidget& w) {
        auto& a = static_cast<professionals::TProfAppForm&>(w);
        a.resize(1366, 768);
        test::Attiva(a);
        EXPECT_EQ(a.ChiaveGriglia(), "A02");
        Fotografa(a, "profili_agenda");
        Premi(Trova<QPushButton>(a, "ButtonProfCollegati"));
        Fotografa(a, "profili_agenda_collegati");
        agenda = true;
        a.close();
    });
    Premi(Trova<QPushButton>(*f, "ButtonProfiloAgenda"));
    EXPECT_TRUE(agenda) << scatole.finestre().join('|').toStdString();
    EXPECT_EQ(scatole.testi(), QStringList{});
    Premi(Trova<QPushButton>(*f, "FrameProfessEdit1/ButtonChiudi"));
}

} // namespace
