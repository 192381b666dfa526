#include "platform/ui/geometry.h"

#include "support/pilota_dialoghi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace ui {

void PrintTo(const WindowRect& r, std::ostream* os)
{
    *os << r.width << 'x' << r.height << " at (" << r.left << ", " << r.top << ')';
}

void PrintTo(const FramePlacement& p, std::ostream* os)
{
    *os << "contents ";
    ::PrintTo(p.contents, os);
    *os << ", frame at ";
    ::PrintTo(p.frameTopLeft, os);
}

} // namespace ui

namespace {

QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WindowRect, StoredPlaceComesBack)
{
    QWidget window;
    const ui::WindowRect rect{40, 60, 320, 200};
    ui::setWindowRect(&window, rect);
    window.show();
    EXPECT_EQ(ui::windowRect(&window), rect);

    // Stored again after the window has been shown and moved, it still reads back alike.
    const ui::WindowRect moved{15, 25, 400, 300};
    ui::setWindowRect(&window, moved);
    EXPECT_EQ(ui::windowRect(&window), moved);
}

// The place kept at a close is the place the window shows when opened again, through the
// platform's frame, whenever it is on the screen; one left above or beside the screen (a window
// system kept the contents at the top, the title bar above it) comes back with its frame, title
// bar included, on the screen and otherwise where it was.
TEST(WindowRect, AKeptPlaceReopensWhereItStoodOnTheScreen)
{
    const QRect area = Area();
    struct Caso
    {
        const char* nome;
        ui::WindowRect kept;
        ui::WindowRect shown;
    };
    const Caso casi[] = {
        {"sullo schermo", {40, 60, 320, 200}, {40, 60, 320, 200}},
        {"al bordo in alto", {40, area.top(), 320, 200}, {40, area.top(), 320, 200}},
        {"sopra lo schermo", {40, area.top() - 20, 320, 200}, {40, area.top(), 320, 200}},
        {"a sinistra dello schermo",
         {area.left() - 30, 60, 320, 200},
         {area.left(), 60, 320, 200}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QWidget window;
        ui::setWindowRect(&window, c.kept);
        window.show();
        test::PilotaDialoghi::Attendi([&] { return ui::windowRect(&window) == c.shown; }, 2000);
        EXPECT_EQ(ui::windowRect(&window), c.shown);
        EXPECT_TRUE(area.contains(window.frameGeometry()));

        // Kept again and restored on another window: the same place.
        QWidget again;
        ui::setWindowRect(&again, ui::windowRect(&window));
        again.show();
        test::PilotaDialoghi::Attendi([&] { return ui::windowRect(&again) == c.shown; }, 2000);
        EXPECT_EQ(ui::windowRect(&again), c.shown);
    }
}

// A kept size below the minimum the window's layout gives it (a row another program wrote, a
// minimum raised since, 0x0), or a minimum wider than the screen: the size is raised to that
// minimum before the window is shown, and its frame stands at the place kept brought within the
// screen, title bar and left edge on it. Resized only once shown, the window would be placed by
// its contents, not its frame, by a window system that frames it later.
TEST(WindowRect, TheLayoutsMinimumCountsBeforeTheWindowIsShown)
{
    const QRect area = Area();
    struct Caso
    {
        const char* nome;
        QSize minimo; // of the window's one child
        ui::WindowRect kept;
        QPoint frame;
    };
    const Caso casi[] = {
        {"0x0", {300, 200}, {40, 60, 0, 0}, {40, 60}},
        {"sotto il minimo", {300, 200}, {40, 60, 120, 80}, {40, 60}},
        {"minimo più largo dello schermo",
         {area.width() + 200, 200},
         {100, 60, 400, 300},
         {area.left(), 60}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* figlio = new QWidget(&window);
        figlio->setMinimumSize(c.minimo);
        layout->addWidget(figlio);
        ui::setWindowRect(&window, c.kept);
        const QSize prima = window.size();
        EXPECT_GE(prima.width(), c.minimo.width());
        EXPECT_GE(prima.height(), c.minimo.height());
        window.show();
        test::PilotaDialoghi::Attendi([&] { return window.isVisible(); }, 2000);
        EXPECT_EQ(window.size(), prima);
        EXPECT_EQ(window.frameGeometry().topLeft(), c.frame);
    }
}

// A row that keeps no size (0x0, or NULL, which reads as 0) gives the window back its own size
// at the place kept, not the smallest it can take.
TEST(WindowRect, ARowWithNoSizeLeavesTheWindowItsOwn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* figlio = new QWidget(&window);
    figlio->setMinimumSize(100, 80);
    layout->addWidget(figlio);
    window.resize(500, 400);
    ui::setWindowRect(&window, {40, 60, 0, 0});
    window.show();
    test::PilotaDialoghi::Attendi([&] { return window.isVisible(); }, 2000);
    EXPECT_EQ(ui::windowRect(&window), (ui::WindowRect{40, 60, 500, 400}));
}

// The arithmetic of the place with the frames of a window system (the offscreen platform
// draws a thin one or none): the frame, title bar first, stays on the available area.
TEST(WindowRect, TheFrameIsPlacedWithinTheArea)
{
    const QRect area(0, 30, 1366, 738); // a panel above
    const QMargins cornice(4, 27, 4, 4);
    struct Caso
    {
        const char* nome;
        QPoint frame;
        QSize contents;
        QSize minimum;
        ui::FramePlacement atteso;
    };
    const Caso casi[] = {
        {"dentro", {100, 200}, {400, 300}, {}, {{100, 200}, {400, 300}}},
        {"sopra l'area", {100, 10}, {400, 300}, {}, {{100, 30}, {400, 300}}},
        {"sopra lo schermo", {100, -20}, {400, 300}, {}, {{100, 30}, {400, 300}}},
        {"oltre il bordo destro", {1200, 200}, {400, 300}, {}, {{1366 - 408, 200}, {400, 300}}},
        {"oltre il fondo", {100, 700}, {400, 300}, {}, {{100, 768 - 331}, {400, 300}}},
        {"più grande dell'area", {-10, -10}, {2000, 1000}, {}, {{0, 30}, {1358, 707}}},
        {"minimo più grande dell'area",
         {300, 300},
         {2000, 1000},
         {1500, 800},
         {{0, 30}, {1500, 800}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ui::placeWithin(area, cornice, c.frame, c.contents, c.minimum), c.atteso);
    }
}

TEST(WindowRect, CentreOnScreen)
{
    QWidget window;
    window.resize(300, 200);
    ui::centerOnScreen(&window);
    EXPECT_EQ(window.frameGeometry().center(), Area().center());
}
