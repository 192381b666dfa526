// Where the keyboard is as an edit starts, in every record window on the common laptop's
// screen of 1366x768: "Nuovo" and the edit command of each record page in sight give the focus
// to a field that takes text, and that field lies whole inside the view of every scroll area
// that holds it and inside the window. What the user types goes where the user sees it, never
// into a field scrolled out of sight or onto a button.

#include "core/datamodules/chiamata.h"
#include "documents/windows/fatture_form.h"
#include "platform/ui/scripted_prompts.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace test;

namespace {

// ROSSI's invoices, as the card opens them: the client fixed, the selection on, so that the
// selection's bar with "Annulla Selez." stands below the pages.
const FinestraDaProvare kFattureDiRossi{
    "FattureDiRossi", [](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
        QObject padre;
        auto c = core::TChiamata::Avvia(1, &padre);
        ASSERT_TRUE(c);
        std::unique_ptr<documents::TFattureForm> f(
            documents::TFattureForm::CreaConSessione(nullptr, 0, c->CellaContesto()));
        f->ImpostaClienteDaVelmo(QStringLiteral("0000001"));
        f->AttivaSel();
        f->show();
        lavora(*f);
    }};

const FinestraDaProvare* Apritore(const std::string& nome)
{
    return nome == kFattureDiRossi.nome ? &kFattureDiRossi : FinestraDiNome(nome);
}

struct CasoEdit
{
    std::string nome;
    std::string finestra;
    // The page shown first: a tab of the bar `schede`, and the list whose current row the
    // edit works on.
    const char* schede = nullptr;
    int scheda = 0;
    const char* righe = nullptr;
};

void PrintTo(const CasoEdit& c, std::ostream* os)
{
    *os << c.nome;
}

std::vector<CasoEdit> Casi()
{
    std::vector<CasoEdit> c;
    for (const FinestraDaProvare& f : FinestreDiOgniStanza())
        c.push_back({f.nome, f.nome});
    c.push_back({kFattureDiRossi.nome, kFattureDiRossi.nome});
    // The card's instalments, a record page on a tab of their own.
    c.push_back(
        {"SchedaServiziDirettaRate", "SchedaServiziDiretta", "TabSetGestPres", 2, "Rate_Grid"});
    return c;
}

// A record page's commands that start an edit, as the record page finds them by name.
struct Comando
{
    const char* nome;
    std::initializer_list<const char*> pulsanti;
};

const Comando kComandi[]{
    {"Nuovo", {"ButtonNuovo", "ButtonNuova"}},
    {"Edit", {"ButtonEdita", "ButtonEdit"}},
};

// Whether an edit is in progress on a page in sight: its "Memorizza" or "Annulla" is there.
bool InModifica(QWidget& w)
{
    return PulsanteInVista(w, {"ButtonMemorizza", "ButtonAnnulla"}) != nullptr;
}

// What is wrong with where the keyboard is in `w`: nothing when the field with the focus takes
// text and the user sees the whole of it.
QStringList Difetti(QWidget& w)
{
    QWidget* fuoco = w.focusWidget();
    if (!fuoco)
        return {QStringLiteral("nessun controllo ha il fuoco")};
    const QString nome = NomeWidget(fuoco);
    QStringList d;
    // A list of choices the window names as its first field takes the keys too: typed
    // letters pick its item.
    if (!PrendeTesto(fuoco) && !qobject_cast<QComboBox*>(fuoco))
        d << nome + QStringLiteral(" non prende testo");
    if (!fuoco->isVisible())
        d << nome + QStringLiteral(" non è in vista");
    const auto fuoriDa = [&](QWidget* contenitore, const QString& come) {
        const QRect r(fuoco->mapTo(contenitore, QPoint(0, 0)), fuoco->size());
        if (!contenitore->rect().contains(r))
            d << QStringLiteral("%1 a (%2,%3) %4x%5 è fuori da %6 (%7x%8)")
                     .arg(nome)
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(come)
                     .arg(contenitore->width())
                     .arg(contenitore->height());
    };
    for (QWidget* p = fuoco->parentWidget(); p && p != &w; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            fuoriDa(area->viewport(), QStringLiteral("la vista di ") + NomeWidget(area));
    fuoriDa(&w, QStringLiteral("la finestra"));
    return d;
}

class FuocoAllInizioDellEdit : public ::testing::TestWithParam<CasoEdit>
{
};

TEST_P(FuocoAllInizioDellEdit, IsOnAFieldThatTakesTextInSight)
{
    const CasoEdit& caso = GetParam();
    const FinestraDaProvare* apri = Apritore(caso.finestra);
    ASSERT_NE(apri, nullptr) << caso.finestra;
    AmbienteOstile ambiente;
    for (const Comando& comando : kComandi) {
        SCOPED_TRACE(comando.nome);
        ui::ScopedPrompts prompts;
        PilotaDialoghi pilota;
        ambiente.pilota = &pilota;
        // What a command asks before it starts is answered as a user who goes on: the code a
        // new row is given, the dialog that proposes one confirmed.
        prompts->pushInput(QStringLiteral("ZQ1"));
        pilota.accodaInput(QStringLiteral("ZQ1"));
        pilota.perOgniAltra([](QWidget& d) {
            if (auto* dialogo = qobject_cast<QDialog*>(&d))
                dialogo->accept();
        });
        bool vista = false;
        apri->apri(ambiente, [&](QWidget& w) {
            vista = true;
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            QApplication::processEvents();
            AttendiCalma(&w);
            if (caso.schede) {
                auto* bar = w.findChild<QTabBar*>(QLatin1String(caso.schede));
                ASSERT_NE(bar, nullptr) << caso.schede;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(caso.scheda).center());
            }
            if (caso.righe) {
                auto* t = w.findChild<QTableView*>(QLatin1String(caso.righe));
                ASSERT_NE(t, nullptr) << caso.righe;
                ASSERT_TRUE(
                    PilotaDialoghi::Attendi([t] { return t->currentIndex().row() >= 0; }, 5000))
                    << caso.righe << " shows no current row";
            }
            QPushButton* pulsante = PulsanteInVista(w, comando.pulsanti);
            // A window with no record page in sight (a dialog, a pick list on its search page,
            // the register's second page with no insert of its own) has no such edit to start.
            if (!pulsante)
                return;
            // The edit frame takes the view frame's place: the command pressed is gone or off.
            const QPointer<QPushButton> premuto(pulsante);
            QTest::mouseClick(pulsante, Qt::LeftButton);
            const auto iniziata = [&w, &premuto] {
                return InModifica(w) && !(premuto && premuto->isVisible() && premuto->isEnabled());
            };
            if (!PilotaDialoghi::Attendi(iniziata, 5000)) {
                // A command that starts no edit says why, or opens a window of its own.
                EXPECT_FALSE(prompts->texts().isEmpty() && pilota.testi().isEmpty() &&
                             pilota.finestre().isEmpty())
                    << "no edit started, and nothing said why";
                return;
            }
            AttendiCalma(&w);
            PilotaDialoghi::Attendi([&w] { return Difetti(w).isEmpty(); }, 5000);
            EXPECT_EQ(Difetti(w), QStringList{});
            // The edit is dropped, so that the window closes: a question about the changes is
            // answered Yes.
            prompts->pushAnswer(ui::Answer::Yes);
            pilota.accodaRisposta(QMessageBox::Yes);
            if (QPushButton* annulla = PulsanteInVista(w, {"ButtonAnnulla"}))
                QTest::mouseClick(annulla, Qt::LeftButton);
        });
        EXPECT_TRUE(vista);
        ambiente.pilota = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, FuocoAllInizioDellEdit, ::testing::ValuesIn(Casi()),
                         [](const auto& i) { return i.param.nome; });

} // namespace
