#include "platform/ui/geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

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

TEST(WindowRect, CentreOnScreen)
{
    QWidget window;
    window.resize(300, 200);
    ui::centerOnScreen(&window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center(), area.center());
}
