// A field given the keyboard far down a scroll area is brought whole into the area's view, and
// kept there as the window it lies in is shown and laid out: a window not shown yet has no
// layout to scroll by (its area's view is the toolkit's few pixels, its text wrapped at another
// width), and each layout after the show moves the field again.
//
// A field's check that refuses what it holds says so in exactly one box, whether the field is
// confirmed with Enter or left by a save that ends its edit, and the keyboard is then back in
// the field, whole in sight, however the area was scrolled away from it.

#include "core/errori/guardia.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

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

// A form whose fields scroll in an area 200 high: "Codice", whose check refuses "9999" through
// AvvisoSulCampo as it is confirmed or left; far below it "Asl", whose check only says that
// "abc" is no Asl (the save that ends its edit hands the keyboard back); far below that "Dopo";
// "Memorizza" under the area.
struct Modulo
{
    QWidget finestra;
    QScrollArea* area = new QScrollArea(&finestra);
    QLineEdit* codice = nullptr;
    QLineEdit* asl = nullptr;
    QPushButton* memorizza = new QPushButton(QStringLiteral("&Memorizza"), &finestra);

    Modulo()
    {
        auto* contenuto = new QWidget;
        auto* colonna = new QVBoxLayout(contenuto);
        const auto distanza = [&] {
            auto* vuoto = new QLabel(contenuto);
            vuoto->setFixedHeight(600);
            colonna->addWidget(vuoto);
        };
        codice = core::Campo(QStringLiteral("Codice"), contenuto);
        colonna->addWidget(codice);
        distanza();
        asl = core::Campo(QStringLiteral("Asl"), contenuto);
        colonna->addWidget(asl);
        distanza();
        colonna->addWidget(core::Campo(QStringLiteral("Dopo"), contenuto));
        area->setWidget(contenuto);
        area->setWidgetResizable(true);
        auto* l = new QVBoxLayout(&finestra);
        l->addWidget(area);
        l->addWidget(memorizza);
        core::Collega(codice, &QLineEdit::editingFinished, &finestra, [this] {
            if (codice->text() == QLatin1String("9999"))
                core::AvvisoSulCampo(codice, QStringLiteral("Codice inesistente"));
        });
        core::Collega(asl, &QLineEdit::editingFinished, &finestra, [this] {
            if (asl->text() == QLatin1String("abc"))
                ui::prompts().warning(QStringLiteral("Asl inesistente"));
        });
        finestra.resize(300, 260);
    }

    bool InVista(const QWidget* campo) const
    {
        const QRect r(campo->mapTo(area->viewport(), QPoint(0, 0)), campo->size());
        return area->viewport()->rect().contains(r);
    }
};

enum class Uscita {
    Invio,
    Salvataggio,
};

struct CasoRifiuto
{
    const char* nome;
    bool asl; // the field left: "Asl", else "Codice"
    Uscita uscita;
    const char* avviso;
};

void PrintTo(const CasoRifiuto& c, std::ostream* os)
{
    *os << c.nome;
}

class RifiutoDelCampo : public ::testing::TestWithParam<CasoRifiuto>
{
};

TEST_P(RifiutoDelCampo, SaysItOnceAndGivesTheFieldTheKeyboardBackInSight)
{
    const CasoRifiuto& caso = GetParam();
    test::PilotaDialoghi pilota;
    Modulo m;
    m.finestra.show();
    m.finestra.activateWindow();
    QApplication::setActiveWindow(&m.finestra);
    QLineEdit* campo = caso.asl ? m.asl : m.codice;
    campo->setFocus();
    QTest::keyClicks(campo, QLatin1String(caso.asl ? "abc" : "9999"));
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return campo->hasFocus(); }, 5000));
    // The user scrolls the form away from the field.
    QScrollBar* barra = m.area->verticalScrollBar();
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return barra->maximum() > 0; }, 5000));
    barra->setValue(barra->maximum());
    ASSERT_FALSE(m.InVista(campo));
    switch (caso.uscita) {
    case Uscita::Invio:
        QTest::keyClick(campo, Qt::Key_Return);
        break;
    case Uscita::Salvataggio:
        EXPECT_FALSE(core::ConcludiModifica(&m.finestra, m.memorizza)) << "the refusal passed";
        break;
    }
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return !pilota.testi().isEmpty(); }, 5000))
        << "the refusal was never said";
    // The window is the user's again, as the window manager gives it back after the box.
    m.finestra.activateWindow();
    QApplication::setActiveWindow(&m.finestra);
    test::PilotaDialoghi::Attendi([&] { return campo->hasFocus() && m.InVista(campo); }, 5000);
    QApplication::processEvents();
    EXPECT_EQ(pilota.testi(), QStringList{QLatin1String(caso.avviso)});
    EXPECT_TRUE(campo->hasFocus())
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
    EXPECT_TRUE(m.InVista(campo)) << "the field stands at "
                                  << campo->mapTo(m.area->viewport(), QPoint(0, 0)).y()
                                  << " in a view " << m.area->viewport()->height() << " high";
}

INSTANTIATE_TEST_SUITE_P(
    PostoTastiera, RifiutoDelCampo,
    ::testing::Values(
        CasoRifiuto{"CodiceConfermatoConInvio", false, Uscita::Invio, "Codice inesistente"},
        CasoRifiuto{"CodiceAlSalvataggio", false, Uscita::Salvataggio, "Codice inesistente"},
        // A check that only speaks: the save that ended the field's edit gives it back.
        CasoRifiuto{"AslAlSalvataggio", true, Uscita::Salvataggio, "Asl inesistente"}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
