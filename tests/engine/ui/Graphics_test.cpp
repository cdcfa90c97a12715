/*
 * Checks the geometry of partly filled images, the refresh of translated texts, and how text is
 * measured, wrapped and turned into draw lists. The fill tests call static functions on plain
 * rectangles, while the others build objects with the UiTest fixture's Box. Y grows downwards
 * throughout, so a vertical fill from the bottom edge has the larger y.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasPainter.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFonts.h"

namespace {

using Engine::UI::Image;
using Engine::UI::Rect;

// Shoelace formula: sums the cross products of neighbouring corners, with the modulo joining the
// last corner to the first. The unit square sums to 2 and gives 1. The absolute value makes the
// winding irrelevant, and an empty outline gives 0.
float Area(const std::vector<glm::vec2>& fan) {
    float twice = 0;
    for (size_t i = 0; i < fan.size(); ++i) {
        const glm::vec2 a = fan[i], b = fan[(i + 1) % fan.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
}

TEST(ImageFill, LinearFillsShowTheirShareFromTheOriginEdge) {
    const Rect r{100, 50, 200, 80};
    struct Case {
        Image::FillMethod method;
        int origin;
        Rect shown;
    };
    // A quarter of 200 is 50 wide, so from the right edge the strip starts at 100 + 150 = 250. A
    // quarter of 80 is 20 high, so from the bottom it starts at 50 + 60 = 110.
    for (const Case c : {Case{Image::FillMethod::Horizontal, 0, {100, 50, 50, 80}},
                         Case{Image::FillMethod::Horizontal, 1, {250, 50, 50, 80}},
                         Case{Image::FillMethod::Vertical, 0, {100, 110, 200, 20}},  // from the bottom edge
                         Case{Image::FillMethod::Vertical, 1, {100, 50, 200, 20}}})
        EXPECT_EQ(Image::FilledRect(r, c.method, c.origin, 0.25f), c.shown) << static_cast<int>(c.method) << "/" << c.origin;
    // Amounts above 1 are clamped to the full rectangle.
    EXPECT_EQ(Image::FilledRect(r, Image::FillMethod::Horizontal, 0, 1.7f), r);
}

TEST(ImageFill, ARadialFillSweepsItsShareOfTheTurnFromItsOrigin) {
    const Rect r{0, 0, 200, 100};
    // Every eighth of a turn from an edge's middle covers an eighth of the rectangle.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f})
        for (int origin = 0; origin < 4; ++origin)
            EXPECT_NEAR(Area(Image::RadialOutline(r, origin, amount, true)), amount * 20000, 1.0f)
                << "amount " << amount << " origin " << origin;
    EXPECT_TRUE(Image::RadialOutline(r, 0, 0, true).empty());

    // In between, the slice ends at its share of the turn (on the rectangle seen as a square).
    const auto tenth = Image::RadialOutline(r, 2, 0.1f, true);
    // Dividing by half the size maps the rectangle to a square from -1 to 1, where the angle can
    // be compared directly. The top is at -π/2 because y points down, and a tenth of a turn adds
    // 36 degrees.
    const glm::vec2 end = (tenth.back() - r.center()) / (r.size() * 0.5f);
    EXPECT_NEAR(std::atan2(end.y, end.x), -3.14159265f / 2 + 0.1f * 2 * 3.14159265f, 1e-4f);

    // A quarter from the top, clockwise: centre, top middle, top-right corner, right middle.
    const auto quarter = Image::RadialOutline({0, 0, 100, 100}, 2, 0.25f, true);
    ASSERT_EQ(quarter.size(), 4u);
    EXPECT_NEAR(quarter[1].x, 50, 1e-3f);
    EXPECT_NEAR(quarter[1].y, 0, 1e-3f);
    EXPECT_NEAR(quarter[2].x, 100, 1e-3f);
    EXPECT_NEAR(quarter[3].y, 50, 1e-3f);
    // Counter-clockwise the same quarter lies on the left.
    EXPECT_NEAR(Image::RadialOutline({0, 0, 100, 100}, 2, 0.25f, false)[3].x, 0, 1e-3f);
}

TEST_F(UiTest, ALocalizedTextShowsTheTranslationAndFollowsItsChanges) {
    std::string language = "en";
    // The closure reads language by reference, so changing the variable alone updates no text; the
    // notification below makes the texts ask again.
    Engine::UI::SetTranslator([&](const std::string& term) { return language + ":" + term; });
    auto& go = Box("title", nullptr, {0, 0}, {300, 60});
    auto& text = go.AddComponent<Engine::UI::Text>();
    auto& localized = go.AddComponent<Engine::UI::LocalizedText>();
    localized.SetTerm("Window.Shop");
    EXPECT_EQ(text.text, "en:Window.Shop");

    language = "ru";
    Engine::UI::NotifyTranslationsChanged();
    EXPECT_EQ(text.text, "ru:Window.Shop");

    go.SetActive(false);  // a hidden text catches up when it shows again
    language = "de";
    Engine::UI::NotifyTranslationsChanged();
    // While hidden the object misses the notification and keeps its old text; activating it is
    // what fetches the current translation.
    EXPECT_EQ(text.text, "ru:Window.Shop");
    go.SetActive(true);
    EXPECT_EQ(text.text, "de:Window.Shop");

    // The translator is set globally and refers to a local of this test, so it has to be removed
    // before the test returns. Doing so refreshes the text without a separate notification, and
    // the bare term is shown.
    Engine::UI::SetTranslator(nullptr);
    EXPECT_EQ(text.text, "Window.Shop");
}

class FontsTest : public UiTest {
protected:
    Engine::UI::CanvasPainter painter_{Engine::UI::UISettings{}};
    const Engine::UI::UIFonts& fonts() { return painter_.fonts(); }
};

TEST_F(FontsTest, DejaVuCarriesLatinCyrillicAndGreekAndTextWrapsAtWordBoundaries) {
    // Stops here if no font was found, since every check below needs real glyphs.
    ASSERT_TRUE(painter_.fontsFound());
    for (ImWchar c : {ImWchar('A'), ImWchar(0x00E9) /* é */, ImWchar(0x0416) /* Ж */, ImWchar(0x03A9) /* Ω */,
                      ImWchar(0x011F) /* ğ */})
        EXPECT_NE(fonts().font(false)->FindGlyphNoFallback(c), nullptr) << std::hex << c;

    const std::string words = "Привет мир, γειά σου κόσμε";
    // A width of 0 turns wrapping off, so this line gives the full width from which a too narrow
    // limit is derived.
    const auto one = fonts().Layout(false, 20, words, 0);
    ASSERT_EQ(one.size(), 1u);
    const auto wrapped = fonts().Layout(false, 20, words, one[0].width * 0.6f);
    ASSERT_GE(wrapped.size(), 2u);
    for (const auto& line : wrapped) {
        EXPECT_LE(line.width, one[0].width * 0.6f + 0.5f);
        EXPECT_NE(*line.begin, ' ');  // lines start on a word
    }
    // The blank line between the two breaks counts as a line of its own: a, b, empty, c.
    EXPECT_EQ(fonts().Layout(false, 20, "a\nb\n\nc", 0).size(), 4u);
    // Twice the size, twice the width.
    EXPECT_NEAR(fonts().Measure(false, 40, "Kerfuzz", 0).x, 2 * fonts().Measure(false, 20, "Kerfuzz", 0).x, 0.5f);
}

TEST_F(FontsTest, AFrameOfCanvasesBecomesDrawListsWithoutAWindow) {
    auto& panel = Box("panel", nullptr, {0, 0}, {600, 300});
    panel.GetComponent<Image>()->cornerRadius = 20;
    auto& label = Box("label", &panel, {0, 0}, {500, 100});
    label.GetComponent<Image>()->color = {0, 0, 0, 0};  // invisible: nothing drawn for it
    auto& text = label.AddComponent<Engine::UI::Text>();
    text.text = "Играть";
    text.alignment = Engine::UI::TextAnchor::MiddleCenter;
    auto& timer = Box("timer", nullptr, {400, 0}, {100, 100});
    timer.GetComponent<Image>()->type = Image::Type::Filled;
    timer.GetComponent<Image>()->fillMethod = Image::FillMethod::Radial360;
    timer.GetComponent<Image>()->fillAmount = 0.5f;

    // Returns -1 when there is no draw data, so the later check for 0 proves that a frame was
    // built and was empty.
    auto vertices = [&] {
        ImDrawData* data = painter_.BuildFrame({960, 540}, 1.0f / 60);
        return data ? data->TotalVtxCount : -1;
    };
    const int full = vertices();
    EXPECT_GT(full, 6 * 4 + 3);  // a rounded panel, six glyph quads, a pie
    text.text = "Играть Играть";
    // The second word adds six more glyphs of four vertices each; the space need not add any.
    EXPECT_GE(vertices(), full + 6 * 4);
    // The label is a child of the panel, so hiding the panel removes its text as well.
    panel.SetActive(false);
    timer.SetActive(false);
    EXPECT_EQ(vertices(), 0);

    // Best fit shrinks a text until it fits its box.
    text.resizeTextForBestFit = true;
    // Far too large for a box 100 high, so the size has to come down. The half unit of slack below
    // allows for rounding in the fit.
    text.fontSize = 200;
    const float fitted = text.FittedSize(fonts(), {500, 100});
    EXPECT_LT(fitted, 100.5f);
    EXPECT_LE(fonts().Measure(false, fitted, text.text, 500).y, 100.5f);
}

}  // namespace
