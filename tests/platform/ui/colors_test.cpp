/*
 * Checks the conversion between integer colour values and QColor in both directions, including a
 * palette colour and the value that stands for no colour.
 */
#include "platform/ui/colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

TEST(ColoriWindows, RoundTripAndSpecialValues)
{
    // Red sits in the lowest byte and blue in the third: 0xFF8000 gives blue 255, green 128, red
    // 0.
    EXPECT_EQ(ui::colorFromWindows(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ui::colorFromWindows(0xFF8000), QColor(0, 128, 255));
    EXPECT_EQ(ui::colorToWindows(QColor(0, 128, 255)), 0xFF8000);
    EXPECT_EQ(ui::colorToWindows(ui::colorFromWindows(0x123456)), 0x123456);

    // A stored system colour is not a near-black RGB value.
    EXPECT_EQ(ui::colorFromWindows(static_cast<int>(0xFF000005u)),
              QGuiApplication::palette().color(QPalette::Base));
    EXPECT_FALSE(ui::colorFromWindows(0x1FFFFFFF).isValid());
    EXPECT_EQ(ui::colorToWindows(QColor()), 0x1FFFFFFF);
}
