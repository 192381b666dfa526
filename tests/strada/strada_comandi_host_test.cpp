// The host's own commands (`velmo professionisti`, `richiami`, `terapie`), walked as the host
// runs them: the window each opens reaches the library's services as a window opened through
// the library does. F8 on its list opens the query tool; from the recalls, the card of a
// patient opens, F8 works on its patient list and "&Genera referto" on a quote asks its
// question.

#include "host/comandi.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

using test::Attiva;
using test::Premi;
using test::Trova;

using StradaComandiHost = test::StradaDemo;

// F8 on `griglia` of `finestra`: the query tool opens on it (its step closes it).
void F8ApreLaQuery(test::PilotaDialoghi& scatole, QWidget& finestra, const char* griglia)
{
    bool aperta = false;
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        aperta = true;
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    auto* lista = Trova<QTableView>(finestra, griglia);
    ASSERT_NE(lista, nullptr);
    Attiva(finestra);
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_F8);
    EXPECT_TRUE(aperta) << griglia << ": " << scatole.testi().join('|').toStdString();
}

struct Comando
{
    const char* nome;
    const char* finestra;
    const char* griglia;
    std::function<int()> apri;
};

TEST_F(StradaComandiHost, F8SullaListaDiOgniComandoApreLaQuery)
{
    const Comando comandi[] = {
        {"professionisti", "ProfessForm", "GridProfess",
         [] { return host::ApriProfessionisti(1); }},
        {"richiami", "RichiamiForm", "GridRichiami", [] { return host::ApriRichiami(1); }},
        {"terapie", "TerapieForm", "GridTerapie", [] { return host::ApriTerapie(1, {}); }},
    };
    for (const Comando& c : comandi) {
        SCOPED_TRACE(c.nome);
        test::PilotaDialoghi scatole;
        scatole.accodaPasso(c.finestra, [&](QWidget& f) {
            f.resize(1366, 768);
            F8ApreLaQuery(scatole, f, c.griglia);
            f.close();
        });
        EXPECT_EQ(c.apri(), 0);
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join(',').toStdString();
    }
}

// An archive that fails as a command's window reads it (a column of its table that the engine
// cannot compute) is told to the user in the entries' box, and the command answers that no
// window opened instead of ending the host.
TEST_F(StradaComandiHost, UnErroreDellArchivioAllAperturaSiVedeENonFermaIlProgramma)
{
    const struct
    {
        const char* nome;
        const char* tabella;
        std::function<int()> apri;
    } comandi[] = {
        {"richiami", "RICHIAMI", [] { return host::ApriRichiami(1); }},
        {"terapie", "TERAPIE", [] { return host::ApriTerapie(1, {}); }},
        {"professionisti", "PROFESS", [] { return host::ApriProfessionisti(1); }},
    };
    for (const auto& c : comandi) {
        SCOPED_TRACE(c.nome);
        test::eseguiScript(*principale,
                           QStringLiteral("ALTER TABLE %1 ADD GUASTO COMPUTED BY (1/0);")
                               .arg(QLatin1String(c.tabella)));
        test::PilotaDialoghi scatole;
        EXPECT_EQ(c.apri(), 1);
        ASSERT_EQ(scatole.testi().size(), 1) << scatole.testi().join('|').toStdString();
        EXPECT_TRUE(scatole.testi()[0].startsWith("Errore nell'accesso all'archivio\n"))
            << scatole.testi()[0].toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
}

// From `velmo richiami`: ROSSI MARIO's recall, "Scheda paziente", F8 on the card's patients,
// "Preventivi", and "&Genera referto" on his latest quote asks whether to write the report
// (answered No: nothing is written).
TEST_F(StradaComandiHost, DaiRichiamiLaSchedaLaQueryEIlReferto)
{
    test::PilotaDialoghi scatole;
    const QString referti = Principale("SELECT COUNT(*) FROM REFERTI");
    scatole.accodaPasso("RichiamiForm", [&](QWidget& richiami) {
        richiami.resize(1366, 768);
        Attiva(richiami);
        auto* lista = Trova<QTableView>(richiami, "GridRichiami");
        const int rossi = test::RigaCon(lista, {"ROSSI MARIO"});
        ASSERT_GE(rossi, 0) << test::Righe(lista).join('\n').toStdString();
        test::ScegliRiga(lista, rossi);
        scatole.accodaPasso("GestPresForm", [&](QWidget& scheda) {
            F8ApreLaQuery(scatole, scheda, "Principale_Clienti_Grid");
            scatole.accodaPasso("FattureForm", [&](QWidget& documenti) {
                Attiva(documenti);
                scatole.accodaRisposta(QMessageBox::No);
                Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonGeneroReferto"));
                Premi(Trova<QPushButton>(documenti, "FrameFattureEdit1_1/ButtonChiudi"));
            });
            Premi(Trova<QPushButton>(scheda, "Principale_ButtonPreventivi"));
            Premi(Trova<QPushButton>(scheda, "Principale_ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(richiami, "ButtonSchedaPaziente"));
        richiami.close();
    });
    EXPECT_EQ(host::ApriRichiami(1), 0);
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join(',').toStdString();
    EXPECT_TRUE(scatole.testi().contains("Confermare la generazione del referto?"))
        << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM REFERTI"), referti);
}

} // namespace
