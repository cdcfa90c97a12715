// The UI drawn in a real window (under Xvfb in CI): colours, pictures the right way up, and text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace {

using namespace Engine::UI;

// Draws into one window shared by the whole suite and reads the pixels back. Each test builds its
// own canvas, and World is cleared after it.
class UiDrawTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    // Without DISPLAY this returns early and leaves open_ false, which makes SetUp skip each test
    // instead of failing it.
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return;
        Engine::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.vsync = false;
        settings.msaaSamples = 0;
        // The UI is installed only if the renderer was, because && stops at the first failure.
        open_ = Engine::Render::Install(false, settings) && Install(false);
    }
    // Takes the UI down before the renderer, the reverse of the order they were installed in. It
    // also runs when no window was opened.
    static void TearDownTestSuite() {
        Shutdown();
        Engine::Render::Shutdown();
        Engine::Loop::Reset();
        open_ = false;
    }
    void SetUp() override {
        if (!open_) GTEST_SKIP() << "no display to open a window on";
        auto& go = Engine::GameObject::Create("Canvas");
        auto& canvas = go.AddComponent<Canvas>();
        canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;  // one unit, one pixel
        canvas_ = &go;
    }
    void TearDown() override { Engine::World::Get().Clear(); }

    /// A rectangle with its top-left corner at (x, y) screen pixels.
    Engine::GameObject& At(float x, float y, float w, float h) {
        auto& go = Engine::GameObject::Create("box");
        go.transform().SetParent(&canvas_->transform(), false);
        auto& rt = RectTransform::Of(go);
        // Anchors and pivot all sit at the top-left corner, where canvas y grows upward, so the
        // screen's y is negated below: At(20, 100, ...) is placed at (20, -100).
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
        rt.anchoredPosition = {x, -y};
        rt.sizeDelta = {w, h};
        return go;
    }
    static Engine::Image Frame() {
        Engine::Image image;
        // A fatal assertion can't be used in a function that returns a value, so a failed capture
        // is reported and the test goes on with the image as it is.
        EXPECT_TRUE(Engine::Renderer::Get().Capture(image));
        return image;
    }

    Engine::GameObject* canvas_ = nullptr;
    // Static because GoogleTest makes a new fixture object for each test, while the window is
    // opened once for the suite.
    static inline bool open_ = false;
};

::testing::AssertionResult Near(glm::u8vec4 pixel, glm::ivec3 want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - want[i]) > 4)
            return ::testing::AssertionFailure() << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(UiDrawTest, ImagesFillsAndPicturesLandWhereTheirRectanglesAre) {
    At(20, 20, 100, 60).AddComponent<Image>().color = {1, 0, 0, 1};
    auto& half = At(20, 100, 100, 60).AddComponent<Image>();
    half.color = {0, 0, 1, 1};
    half.type = Image::Type::Filled;
    half.fillAmount = 0.5f;  // the left half only

    // A picture whose bottom row is green and top row yellow must show yellow on top.
    auto texture = std::make_shared<Engine::Texture>(1, 2, Engine::TextureFormat::RGBA8);
    // Point sampling keeps the two rows as flat colours that meet at y 70, so the probes at y 40
    // and y 100 each read a single row.
    texture->SetFilterMode(Engine::FilterMode::Point);
    texture->SetPixel(0, 0, {0, 1, 0, 1});
    texture->SetPixel(0, 1, {1, 1, 0, 1});
    // Registered under the path that belongs to the sprite name, before SetSprite asks for it by
    // that name.
    Engine::Textures::Add(Engine::UI::Sprite::PathOf("ui-test/two-rows"), texture);
    At(200, 20, 60, 100).AddComponent<Image>().SetSprite("ui-test/two-rows");

    const Engine::Image frame = Frame();
    // Taken from a corner that no rectangle covers, so the test doesn't depend on the clear
    // colour.
    const glm::u8vec4 background = frame.At(300, 230);
    EXPECT_TRUE(Near(frame.At(70, 50), {255, 0, 0}));
    EXPECT_TRUE(Near(frame.At(40, 130), {0, 0, 255}));
    // x 100 lies in the right half of the 20 to 120 span, which a fill of 0.5 must leave undrawn.
    EXPECT_TRUE(Near(frame.At(100, 130), {background.r, background.g, background.b}));
    EXPECT_TRUE(Near(frame.At(230, 40), {255, 255, 0}));
    EXPECT_TRUE(Near(frame.At(230, 100), {0, 255, 0}));
}

TEST_F(UiDrawTest, TextInCyrillicAndGreekIsDrawnInsideItsRectangle) {
    auto& back = At(10, 60, 300, 120).AddComponent<Image>();
    back.color = {0, 0, 0, 1};
    // A separate object over the same rectangle; as the later sibling it is drawn over the black
    // image.
    auto& text = At(10, 60, 300, 120).AddComponent<Text>();
    text.text = "ЖΩЖ";
    text.fontSize = 80;
    text.alignment = TextAnchor::MiddleCenter;
    text.color = {1, 1, 1, 1};

    const Engine::Image frame = Frame();
    int lit = 0, litOutside = 0;
    for (int y = 60; y < 180; ++y)
        for (int x = 10; x < 310; ++x) {
            // The high limit leaves out the dim, smoothed edges of the glyphs.
            const bool white = frame.At(x, y).r > 200 && frame.At(x, y).g > 200;
            lit += white;
            litOutside += white && (x < 60 || x > 260);  // centred: the margins stay black
        }
    // Of 36,000 pixels in the rectangle, this asks for enough white to show that glyphs were
    // really drawn.
    EXPECT_GT(lit, 800);
    EXPECT_EQ(litOutside, 0);
}

}  // namespace
