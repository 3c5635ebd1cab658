// The search window's resize layout at 96 DPI and scaled, as a rule on numbers.
#include "ui/search_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Box(const LayoutBox& box) {
    return {box.X, box.Y, box.Width, box.Height};
}

// The lowest edge of the controls above the list with the template's font:
// 96 DPI and Wine's "MS Sans Serif" (base units 6 x 13) end them at 62.
constexpr int kTopRowAt96 = 62;

TEST(SearchLayout, AtNinetySixDpiTheFiguresHoldAsWritten) {
    const struct {
        int Cx, Cy;
        std::vector<int> List, Button, Status;
    } kCases[] = {
        {800, 600, {24, 64, 752, 472}, {24, 552, 112, 24}, {164, 552, 612, 24}},
        {1024, 709, {24, 64, 976, 581}, {24, 661, 112, 24}, {164, 661, 836, 24}},
        // Too small: extents at or below zero are passed on, no lower bound.
        {150, 100, {24, 64, 102, -28}, {24, 52, 112, 24}, {164, 52, -38, 24}},
        {0, 0, {24, 64, -48, -128}, {24, -48, 112, 24}, {164, -48, -188, 24}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.Cx) + " x " + std::to_string(c.Cy));
        for (int topRow : {0, kTopRowAt96}) {
            const SearchLayout layout = LayOutSearchWindow(c.Cx, c.Cy, 96, topRow);
            EXPECT_EQ(Box(layout.FoundList), c.List);
            EXPECT_EQ(Box(layout.OpenFolder), c.Button);
            EXPECT_EQ(Box(layout.Status), c.Status);
        }
    }
}

TEST(SearchLayout, OtherDpisScaleEveryFigure) {
    const struct {
        int Dpi;
        std::vector<int> List, Button, Status;  // for a client area of 2000 x 1500
    } kCases[] = {
        {120, {30, 80, 1940, 1340}, {30, 1440, 140, 30}, {205, 1440, 1765, 30}},
        {144, {36, 96, 1928, 1308}, {36, 1428, 168, 36}, {246, 1428, 1718, 36}},
        {168, {42, 112, 1916, 1276}, {42, 1416, 196, 42}, {287, 1416, 1671, 42}},
        {192, {48, 128, 1904, 1244}, {48, 1404, 224, 48}, {328, 1404, 1624, 48}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("DPI " + std::to_string(c.Dpi));
        // No top row, and one just clear of the scaled list.
        for (int topRow : {0, ScaleToDpi(kTopRowAt96, c.Dpi) - 2}) {
            const SearchLayout layout = LayOutSearchWindow(2000, 1500, c.Dpi, topRow);
            EXPECT_EQ(Box(layout.FoundList), c.List);
            EXPECT_EQ(Box(layout.OpenFolder), c.Button);
            EXPECT_EQ(Box(layout.Status), c.Status);
        }
    }
}

TEST(SearchLayout, ATopRowBelowTheScaledFigurePushesTheListDownItsBottomKept) {
    const struct {
        int Dpi, TopRow, ListTop;
    } kCases[] = {
        {96, 63, 65},
        {96, 100, 102},
        {144, 95, 98},  // Wine's "MS Sans Serif" stops growing at 20 pixels from 144 DPI
        {192, 140, 144},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("DPI " + std::to_string(c.Dpi) + ", top row " + std::to_string(c.TopRow));
        const SearchLayout layout = LayOutSearchWindow(1200, 900, c.Dpi, c.TopRow);
        EXPECT_EQ(layout.FoundList.Y, c.ListTop);
        EXPECT_EQ(layout.FoundList.Y + layout.FoundList.Height, 900 - ScaleToDpi(64, c.Dpi));
    }
}

// Between the DPIs people use, and past them: the three controls never meet,
// the margins stay equal on both sides, and all of it stays in the client area.
TEST(SearchLayout, AtEveryDpiTheControlsKeepApartAndInside) {
    for (int dpi = 72; dpi <= 288; dpi += 4) {
        for (int cx : {640, 1024, 1920, 3840}) {
            const int cy = cx * 3 / 4;
            const int topRow = ScaleToDpi(kTopRowAt96, dpi);
            const SearchLayout l = LayOutSearchWindow(cx, cy, dpi, topRow);
            SCOPED_TRACE("DPI " + std::to_string(dpi) + ", " + std::to_string(cx));
            EXPECT_GT(l.FoundList.Y, topRow);
            EXPECT_EQ(l.FoundList.X, cx - (l.FoundList.X + l.FoundList.Width));
            EXPECT_EQ(l.Status.X + l.Status.Width, l.FoundList.X + l.FoundList.Width);
            EXPECT_EQ(l.OpenFolder.X, l.FoundList.X);
            EXPECT_EQ(l.OpenFolder.Y, l.Status.Y);
            EXPECT_LT(l.OpenFolder.X + l.OpenFolder.Width, l.Status.X);
            EXPECT_LT(l.FoundList.Y + l.FoundList.Height, l.Status.Y);
            EXPECT_LT(l.Status.Y + l.Status.Height, cy);
            EXPECT_GT(l.FoundList.Height, 0);
            EXPECT_GT(l.Status.Width, 0);
        }
    }
}

TEST(SearchLayout, ScaleRoundsToTheNearestPixelAndTakesNoDpiAsNinetySix) {
    EXPECT_EQ(ScaleToDpi(24, 96), 24);
    EXPECT_EQ(ScaleToDpi(24, 110), 28);    // 27.5
    EXPECT_EQ(ScaleToDpi(164, 110), 188);  // 187.9
    EXPECT_EQ(ScaleToDpi(2, 120), 3);      // 2.5
    EXPECT_EQ(ScaleToDpi(64, 0), 64);
    EXPECT_EQ(ScaleToDpi(64, -1), 64);
    EXPECT_EQ(ScaleToDpi(1 << 20, 1 << 14), 178956971);  // 2^34 / 96, past 32 bits on the way
}

}  // namespace
