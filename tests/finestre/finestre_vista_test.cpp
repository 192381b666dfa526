// What the lists of every window show while the keyboard moves their current row: the current
// cell is in sight, the highlight is on the current row and on no other, and a list longer than
// one read reads on as the user moves down. The demo's tables are lengthened first, so that
// every list that can scroll does.
//
// A picture of the screen would not tell a stale highlight: grabbing it paints every row anew.
// So the view's own state is looked at, and what it was asked to paint again after each key.

#include "core/grid/qor_grid.h"
#include "platform/ui/scripted_prompts.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"
#include "support/righe_in_piu.h"
#include "support/vista_ridipinta.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

using namespace test;

namespace {

// Longer than any view on the screen, and than the first read of a list (50 rows).
constexpr int kRighe = 130;

struct TastoDiMoto
{
    const char* nome;
    Qt::Key tasto;
    Qt::KeyboardModifiers modificatori = Qt::NoModifier;
};

// Presses `t` on `g` and answers the view's faults after it, named.
QString Premi(core::TQorGrid& g, VistaRidipinta& pittura, const TastoDiMoto& t)
{
    const QModelIndex prima = g.currentIndex();
    pittura.Azzera();
    QTest::keyClick(&g, t.tasto, t.modificatori);
    const QString d = DifettiDellaVista(g, pittura, prima);
    return d.isEmpty() ? d : QString::fromUtf8(t.nome) + QStringLiteral(": ") + d;
}

// The rules the grid `g`, open in its window, breaks, each named.
QStringList RegoleDellaVista(core::TQorGrid& g)
{
    QStringList fuori;
    const QString nome = NomeWidget(&g) + QStringLiteral(": ");
    QAbstractItemModel* m = g.model();
    if (!g.isEnabled() || m->rowCount() < 2)
        return fuori;
    g.setFocus(Qt::OtherFocusReason);
    if (!PilotaDialoghi::Attendi([&g] { return QApplication::focusWidget() == &g; }, 3000))
        return {nome + QStringLiteral("non prende il fuoco")};
    VistaRidipinta pittura(g.viewport());
    const auto controlla = [&](const TastoDiMoto& t) {
        const QString d = Premi(g, pittura, t);
        if (!d.isEmpty())
            fuori << nome + d;
        return d.isEmpty();
    };
    const TastoDiMoto giu{"Giù", Qt::Key_Down};
    QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
    const bool altreDaLeggere = m->canFetchMore({});
    const int primaLettura = m->rowCount();
    // Down past the last row in sight.
    const int inVista = g.viewport()->height() / std::max(1, g.rowHeight(0));
    for (int i = 0; i <= inVista && g.currentIndex().row() < m->rowCount() - 1; ++i)
        if (!controlla(giu))
            return fuori;
    if (altreDaLeggere) {
        // On past the rows of the first read.
        while (g.currentIndex().row() < primaLettura) {
            const int riga = g.currentIndex().row();
            if (!controlla(giu))
                return fuori;
            if (g.currentIndex().row() == riga) {
                fuori << nome + QStringLiteral("Giù si ferma alla riga %1 di una lista più lunga")
                                    .arg(riga + 1);
                return fuori;
            }
        }
    }
    for (const TastoDiMoto& t : {TastoDiMoto{"PgGiù", Qt::Key_PageDown},
                                 TastoDiMoto{"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
                                 TastoDiMoto{"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier}})
        controlla(t);
    return fuori;
}

class VistaDelleListe : public ::testing::TestWithParam<FinestraDaProvare>
{
};

TEST_P(VistaDelleListe, TheCurrentRowIsHighlightedAloneInSightAndALongListReadsOn)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    RigheInPiu(*ambiente.principale, kRighe);
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool vista = false;
    f.apri(ambiente, [&](QWidget& w) {
        vista = true;
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
        AttendiCalma(&w);
        QStringList fuori;
        for (core::TQorGrid* g : w.findChildren<core::TQorGrid*>()) {
            QPointer<core::TQorGrid> griglia(g);
            if (griglia && griglia->isVisible() && griglia->model())
                fuori << RegoleDellaVista(*griglia);
        }
        EXPECT_EQ(fuori, QStringList{});
    });
    EXPECT_TRUE(vista);
}

INSTANTIATE_TEST_SUITE_P(Finestre, VistaDelleListe, ::testing::ValuesIn(FinestreDiOgniStanza()),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
