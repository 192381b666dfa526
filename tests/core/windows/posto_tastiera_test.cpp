// A field given the keyboard far down a scroll area is brought whole into the area's view, and
// kept there as the window it lies in is shown and laid out: a window not shown yet has no
// layout to scroll by (its area's view is the toolkit's few pixels, its text wrapped at another
// width), and each layout after the show moves the field again.

#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window not shown yet holding a scroll area of a note that wraps and 40 fields below it, a
// handful in its view, with the keyboard on the 31st; PortaInVista called on it; the window then
// shown and made shorter before anything is laid out. Once it is, the whole field is in the
// area's view: a scroll made once, while hidden, leaves it below the shorter view.
TEST(PostoTastiera, AFieldBroughtIntoSightBeforeTheWindowShowsIsInSightOnceLaidOut)
{
    QWidget finestra;
    auto* area = new QScrollArea(&finestra);
    auto* contenuto = new QWidget;
    auto* colonna = new QVBoxLayout(contenuto);
    QWidget* campo = nullptr;
    auto* nota =
        new QLabel(QStringLiteral("Una nota lunga che va a capo. ").repeated(40), contenuto);
    nota->setWordWrap(true);
    colonna->addWidget(nota);
    for (int i = 1; i <= 40; ++i) {
        QWidget* c = core::Campo(QStringLiteral("Campo%1").arg(i), contenuto);
        colonna->addWidget(c);
        if (i == 31)
            campo = c;
    }
    area->setWidget(contenuto);
    area->setWidgetResizable(true);
    (new QVBoxLayout(&finestra))->addWidget(area);
    finestra.resize(300, 300);

    campo->setFocus();
    ASSERT_EQ(finestra.focusWidget(), campo);
    core::PortaInVista(campo);
    finestra.show();
    finestra.resize(300, 160);

    const auto inVista = [&] {
        const QRect r(campo->mapTo(area->viewport(), QPoint(0, 0)), campo->size());
        return campo->isVisible() && area->viewport()->height() < 160 &&
               area->viewport()->rect().contains(r);
    };
    EXPECT_TRUE(test::PilotaDialoghi::Attendi(inVista, 5000))
        << "the field stands at " << campo->mapTo(area->viewport(), QPoint(0, 0)).y()
        << " in a view " << area->viewport()->height() << " high";
}

} // namespace
