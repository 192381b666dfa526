// A field whose own check refuses what it holds as it is left, in the windows of every room:
// left by Tab or by the save's access key, the check says so in exactly one box, and the
// keyboard is then back in that field, which the user sees whole, however the window's frames
// were scrolled away from it before. A box shown while the field still has the keyboard takes
// it from the field: a check that runs again for that is a second box inside the first.

#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace test;

namespace {

struct CasoRifiuto
{
    const char* nome;
    // The window's entry in the list of every window; its edit starts with its edit command.
    const char* finestra;
    // The field left with a value its check refuses, and the one box that says so.
    const char* campo;
    const char* testo;
    const char* rifiuto;
    // Whether the window's scroll areas can take the field out of sight (an edit page short
    // enough to fit whole in the shortest window cannot).
    bool scorre = true;
};

void PrintTo(const CasoRifiuto& c, std::ostream* os)
{
    *os << c.nome;
}

const std::vector<CasoRifiuto>& CasiDiRifiuto()
{
    static const std::vector<CasoRifiuto> casi{
        // A quote's multiple stamps: the first doctor's code, which no professional has.
        {"TimbriMultipliMedico1", "TimbriMultipli", "EditMedico1", "9999",
         "Attenzione: impostato un codice professionista inesistente"},
        // The register: the codes of the Asl and of the family doctor, decoded as left.
        {"AnagraficaAsl", "AnagraficaClienti", "EditAsl", "abc",
         "Attenzione: impostata asl inesistente"},
        {"AnagraficaMedicoCurante", "AnagraficaClienti", "EditMedicoCurante", "ZQZQ",
         "Attenzione: impostato medico curante inesistente"},
        // The reports: the patient's code.
        {"RefertiCliente", "Referti", "EditCodiceCliente", "ZQZQZQ",
         "Attenzione: impostato un codice cliente inesistente"},
        // The agenda profiles: the register professional the profile is linked to.
        {"ProfiloAgendaCollegamento", "ProfiliAgenda", "EditCodiceCollegamento", "9999",
         "Attenzione: impostato un codice professionista collegato inesistente", false},
    };
    return casi;
}

// How the user leaves the field.
struct Uscita
{
    const char* nome;
    Qt::Key tasto;
    Qt::KeyboardModifiers modificatori;
};

const Uscita kUscite[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    // The save's access key ("&Memorizza"): the save ends the field's edit first.
    {"Alt+M", Qt::Key_M, Qt::AltModifier},
};

// The field named `nome` in sight and open to typing.
QLineEdit* CampoDaLasciare(QWidget& w, const char* nome)
{
    for (QLineEdit* c : w.findChildren<QLineEdit*>(QLatin1String(nome)))
        if (c->isVisible() && c->isEnabled() && PrendeTesto(c))
            return c;
    return nullptr;
}

// Scrolls the scroll areas that hold `campo` away from it, as the user's wheel does: the window
// made as short as the user may make it, each area's bar moved to its far end, or back to its
// start where the field stays whole in sight at the end. Whether the field is then out of sight.
bool ScorriVia(QWidget& w, QWidget* campo)
{
    w.resize(w.width(), 420);
    AttendiCalma(&w);
    for (QWidget* p = campo->parentWidget(); p && p != &w; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area)
            continue;
        QScrollBar* barra = area->verticalScrollBar();
        PilotaDialoghi::Attendi([barra] { return barra->maximum() > 0; }, 2000);
        const auto inVista = [&] {
            const QRect r(campo->mapTo(area->viewport(), QPoint(0, 0)), campo->size());
            return area->viewport()->rect().contains(r);
        };
        barra->setValue(barra->maximum());
        if (inVista())
            barra->setValue(0);
    }
    return !FuoriVista(campo, w).isEmpty();
}

class RifiutoAllUscita : public ::testing::TestWithParam<CasoRifiuto>
{
};

TEST_P(RifiutoAllUscita, SaysItOnceAndGivesTheFieldTheKeyboardInSight)
{
    const CasoRifiuto& caso = GetParam();
    const FinestraDaProvare* apri = FinestraDiNome(caso.finestra);
    ASSERT_NE(apri, nullptr) << caso.finestra;
    for (const Uscita& uscita : kUscite) {
        SCOPED_TRACE(uscita.nome);
        AmbienteOstile ambiente;
        // The boxes are the real ones, as the user sees them: a box takes the keyboard from
        // the window.
        PilotaDialoghi pilota;
        ambiente.pilota = &pilota;
        bool lavorata = false;
        apri->apri(ambiente, [&](QWidget& w) {
            RendiAttiva(w);
            AttendiCalma(&w);
            QPushButton* edita = PulsanteInVista(w, {"ButtonEdita", "ButtonEdit"});
            ASSERT_NE(edita, nullptr) << "no edit command in sight";
            QTest::mouseClick(edita, Qt::LeftButton);
            AttendiCalma(&w);
            ASSERT_TRUE(PulsanteInVista(w, {"ButtonMemorizza"}))
                << "no edit started; the user was told: "
                << pilota.testi().join(QStringLiteral(" | ")).toStdString();
            QLineEdit* campo = CampoDaLasciare(w, caso.campo);
            ASSERT_NE(campo, nullptr) << "no field " << caso.campo << " open to typing";
            QTest::mouseClick(campo, Qt::LeftButton);
            ASSERT_TRUE(PilotaDialoghi::Attendi([campo] { return campo->hasFocus(); }, 5000))
                << caso.campo << " did not take the keyboard";
            campo->selectAll();
            QTest::keyClicks(campo, QLatin1String(caso.testo));
            ASSERT_EQ(campo->text(), QLatin1String(caso.testo));
            AttendiCalma(&w);
            if (caso.scorre) {
                ASSERT_TRUE(ScorriVia(w, campo))
                    << caso.campo << " stays in sight however its window is scrolled";
            }
            ASSERT_TRUE(campo->hasFocus()) << "the scrolling took the keyboard from the field";
            const int mostrati = pilota.testi().size();
            QTest::keyClick(campo, uscita.tasto, uscita.modificatori);
            lavorata = true;
            ASSERT_TRUE(
                PilotaDialoghi::Attendi([&] { return pilota.testi().size() > mostrati; }, 5000))
                << caso.campo << " left holding \"" << caso.testo
                << "\", and nothing was said; the keyboard is on "
                << NomeWidget(QApplication::focusWidget()).toStdString();
            // The window is the user's again, as the window manager gives it back after a box.
            AttendiCalma(&w);
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            PilotaDialoghi::Attendi(
                [&] { return campo->hasFocus() && FuoriVista(campo, w).isEmpty(); }, 5000);
            AttendiCalma(&w);
            EXPECT_EQ(pilota.testi().mid(mostrati), QStringList{QLatin1String(caso.rifiuto)});
            EXPECT_EQ(NomeWidget(QApplication::focusWidget()), NomeWidget(campo))
                << "the keyboard is not back on the refused field";
            EXPECT_EQ(FuoriVista(campo, w), QStringList{});
            EXPECT_TRUE(PulsanteInVista(w, {"ButtonMemorizza"})) << "the edit was left";
            // The edit is dropped, so that the window closes: the field emptied first, so that
            // leaving it for "Annulla" is refused no more.
            campo->clear();
            for (int i = 0; i < 3; ++i)
                pilota.accodaRisposta(QMessageBox::Yes);
            if (QPushButton* annulla = PulsanteInVista(w, {"ButtonAnnulla"}))
                QTest::mouseClick(annulla, Qt::LeftButton);
            AttendiCalma(&w);
        });
        EXPECT_TRUE(lavorata) << caso.finestra << " never reached the field";
        ambiente.pilota = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, RifiutoAllUscita, ::testing::ValuesIn(CasiDiRifiuto()),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
