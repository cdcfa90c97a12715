/*
 * Checks where UI rectangles land on screen, from plain anchors up to layout groups. The scene
 * tests build small trees with Node in canvas units, where y points up, and compare ScreenRect in
 * pixels, where y runs down from the top-left. Their expected numbers rest on a 960x540 screen
 * with the canvas at half scale, so two units make one pixel. The scale-factor test needs no scene
 * and asks a Canvas directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using Engine::UI::Rect;

// Non-fatal checks, so one failure reports every edge that is off; the label tells which rectangle
// or table row it was.
void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

TEST_F(UiTest, AnchorsPivotPositionAndSizePlaceTheRectangleOnScreen) {
    struct Case {
        const char* what;
        // The size is added to the span between the anchors, so it is the plain size only where
        // they coincide. Stretched over 1920 units, -40 leaves 1880, or 940 px.
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;  // pixels from the top-left; the canvas is at half scale
    };
    const std::vector<Case> cases = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {430, 245, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 40}, {100, 100}, {10, 470, 50, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {905, 5, 50, 25}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {10, 10, 940, 520}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {0, 0, 960, 60}},
        {"offset up moves up", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {100, 100}, {455, 195, 50, 50}},
    };
    for (const auto& c : cases) {
        auto& go = Node(c.what, nullptr, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
        ExpectRect(ScreenRect(go), c.screen, c.what);
    }
}

TEST_F(UiTest, ChildrenHangInTheirParentAndScaleWithIt) {
    auto& panel = Node("panel", nullptr, {0, 0}, {0, 0}, {200, 200}, {400, 400}, {0, 0});  // 100..300 px
    // The child's centre sits on the parent's corner: the panel spans x 100..300 and y 240..440
    // px, so a 50 px box around (300, 240) starts at (275, 215).
    auto& child = Node("child", &panel, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    ExpectRect(ScreenRect(child), {275, 215, 50, 50}, "at the parent's top-right corner");

    // Scaling the parent about its pivot (bottom-left) doubles everything inside.
    panel.transform().SetLocalScale({2, 2, 1});
    ExpectRect(ScreenRect(panel), {100, 40, 400, 400}, "scaled parent");
    // The pivot stays at (100, 440), so the panel's top-right corner moves to (500, 40). The
    // child, now 100 px, is centred there and runs off the top: nothing clamps it to the screen.
    ExpectRect(ScreenRect(child), {450, -10, 100, 100}, "child of a scaled parent");
}

TEST(CanvasScale, ScreensScaleAgainstTheReferenceByWidthHeightOrBetween) {
    Engine::UI::Canvas canvas;
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    // 3840x1080 is twice the reference width but exactly its height, so match 0 gives 2 and match
    // 1 gives 1. Halfway is the geometric mean, sqrt(2), not the average 1.5.
    for (const Case c : {Case{{1920, 1080}, 0.5f, 1}, Case{{960, 540}, 0.5f, 0.5f}, Case{{3840, 1080}, 0, 2},
                         Case{{3840, 1080}, 1, 1}, Case{{3840, 1080}, 0.5f, std::sqrt(2.0f)}}) {
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactorFor(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    canvas.scaleMode = Engine::UI::Canvas::ScaleMode::ConstantPixelSize;
    canvas.constantScaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(canvas.ScaleFactorFor({640, 480}), 1.5f);
}

TEST_F(UiTest, ASafeAreaPanelFitsTheSafeAreaAndCoverScreenRectEscapesIt) {
    // In screen pixels: 60 px are cut off at the left and right and 20 px at the bottom.
    Engine::UI::SetScreenSafeArea(Rect{60, 0, 840, 520});
    auto& safe = Node("safe", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    safe.AddComponent<Engine::UI::SafeArea>();
    auto& corner = Node("corner", &safe, {0, 1}, {0, 1}, {0, 0}, {40, 40}, {0, 1});
    ExpectRect(ScreenRect(safe), {60, 0, 840, 520}, "safe panel");
    ExpectRect(ScreenRect(corner), {60, 0, 20, 20}, "child of the safe panel");

    // A background inside the safe panel can still cover the whole screen.
    auto& back = Node("back", &safe, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    ScreenRect(back);
    Engine::UI::RectTransform::Of(back).CoverScreenRect({0, 0, 960, 540});
    ExpectRect(ScreenRect(back), {0, 0, 960, 540}, "background");
}

TEST_F(UiTest, AVerticalGroupStacksItsChildrenAndAFitterSizesItToThem) {
    // The height starts at 0, so the fitter has to supply it; the pivot on the top edge makes the
    // list grow downwards.
    auto& list = Node("list", nullptr, {0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 0}, {0.5f, 1});
    auto& group = list.AddComponent<Engine::UI::VerticalLayoutGroup>();
    // Left, right, top, bottom: the rows get 400 - 10 - 10 = 380 units of width.
    group.padding = {10, 10, 20, 30};
    group.spacing = 10;
    group.childControlWidth = true;
    group.childForceExpandHeight = false;
    list.AddComponent<Engine::UI::ContentSizeFitter>().verticalFit = Engine::UI::ContentSizeFitter::FitMode::PreferredSize;
    std::vector<Engine::GameObject*> rows;
    for (float h : {50.0f, 80.0f, 50.0f}) rows.push_back(&Node("row", &list, {0, 0}, {0, 0}, {0, 0}, {100, h}));
    // Inactive or ignored children must add neither height nor spacing; counting either one would
    // make the list 510 units taller.
    auto& hidden = Node("hidden", &list, {0, 0}, {0, 0}, {0, 0}, {100, 500});
    hidden.SetActive(false);
    auto& ignored = Node("ignored", &list, {0, 0}, {0, 0}, {0, 0}, {100, 500});
    ignored.AddComponent<Engine::UI::LayoutElement>().ignoreLayout = true;

    // 20 + 50 + 10 + 80 + 10 + 50 + 30 = 250 units = 125 px tall, hanging from the top centre.
    ExpectRect(ScreenRect(list), {380, 0, 200, 125}, "list");
    ExpectRect(ScreenRect(*rows[0]), {385, 10, 190, 25}, "first row: padded, full width");
    // Starts 20 + 50 + 10 = 80 units down, which is 40 px.
    ExpectRect(ScreenRect(*rows[1]), {385, 40, 190, 40}, "second row");
    ExpectRect(ScreenRect(*rows[2]), {385, 85, 190, 25}, "third row");
}

TEST_F(UiTest, AHorizontalGroupSharesSpareWidthAndAGridFillsRowsFromTheTopLeft) {
    auto& bar = Node("bar", nullptr, {0, 0}, {0, 0}, {0, 0}, {600, 100}, {0, 0});
    auto& row = bar.AddComponent<Engine::UI::HorizontalLayoutGroup>();
    // Controlling the height stretches the children from 10 units to the bar's full 100.
    row.childControlWidth = row.childControlHeight = true;
    auto& a = Node("a", &bar, {0, 0}, {0, 0}, {0, 0}, {100, 10});
    auto& b = Node("b", &bar, {0, 0}, {0, 0}, {0, 0}, {100, 10});
    b.AddComponent<Engine::UI::LayoutElement>().flexibleWidth = 3;
    // 400 spare units: a takes a quarter, b three quarters.
    ExpectRect(ScreenRect(a), {0, 490, 100, 50}, "a");
    // Spare width comes on top of the child's own: 100 + 300 = 400 units, 200 px. Sharing out all
    // 600 units by 1 to 3 would give 225 px instead.
    ExpectRect(ScreenRect(b), {100, 490, 200, 50}, "b");

    auto& grid = Node("grid", nullptr, {0, 1}, {0, 1}, {0, 0}, {500, 500}, {0, 1});
    auto& cells = grid.AddComponent<Engine::UI::GridLayoutGroup>();
    cells.cellSize = {100, 60};
    cells.spacing = {20, 20};
    cells.constraint = Engine::UI::GridLayoutGroup::Constraint::FixedColumnCount;
    // Four cells would fit the width (4 * 100 + 3 * 20 = 460 of 500 units), so the third item
    // wraps because of this count alone.
    cells.constraintCount = 2;
    std::vector<Engine::GameObject*> items;
    // Centre anchors and a 1x1 size, both of which the grid has to override.
    for (int i = 0; i < 3; ++i) items.push_back(&Node("item", &grid, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1}));
    ExpectRect(ScreenRect(*items[0]), {0, 0, 50, 30}, "first cell");
    ExpectRect(ScreenRect(*items[1]), {60, 0, 50, 30}, "second cell, same row");
    // One row down is 60 + 20 = 80 units, 40 px.
    ExpectRect(ScreenRect(*items[2]), {0, 40, 50, 30}, "third cell, next row");
}

}  // namespace
