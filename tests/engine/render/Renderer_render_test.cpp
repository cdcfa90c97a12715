/*
 * Draws small scenes through the real renderer and compares single pixels of the resulting image
 * with colours worked out from the scene's own numbers. A test places cameras, lights and
 * renderers in the world, calls Frame to get the image, then reads it by image position or,
 * through PixelAt, by the world point a camera sees there. Tests that loop over cases reset the
 * world first, because whatever is left in it would be drawn again. The last test opens a second
 * window and has to hand the GL context back to the main one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "RenderFixture.h"
#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace Engine {
namespace {

// Makes a new material on each call. Renderers that should share a batch must therefore be given
// the same returned pointer, not two calls with equal arguments.
std::shared_ptr<Material> Colored(const char* shader, const glm::vec4& color) {
    auto m = std::make_shared<Material>(Shader::Find(shader));
    m->SetColor("_Color", color);
    return m;
}

TEST_F(RenderTest, SkyGradientFillsTheBackgroundAlongEachViewRay) {
    Camera& cam = AddCamera({0, 1, -5}, {0, 0, 0});
    const Image image = Frame();
    const RenderSettings& sky = RenderSettings::Current();
    for (int y : {2, kHeight / 2, kHeight - 3}) {
        // Image rows count from the top and screen points from the bottom, so row y becomes
        // kHeight - 1 - y, and the added 0.5 aims at the pixel's centre. Row 2, for example, is
        // screen height kHeight - 2.5.
        const Ray ray = cam.ScreenPointToRay({kWidth / 2 + 0.5f, static_cast<float>(kHeight - 1 - y) + 0.5f});
        EXPECT_TRUE(NearColor(image.At(kWidth / 2, y), sky.SkyColor(ray.direction))) << "row " << y;
    }
}

TEST_F(RenderTest, GroundIsLitByTheSunAndDarkerInTheShadowOfABox) {
    RenderSettings::Current().ambientLight = glm::vec4(0.3f, 0.3f, 0.3f, 1);
    auto& sun = GameObject::Create("Sun").AddComponent<Light>();
    sun.transform().SetEulerAngles({45, 0, 0});  // down and towards +Z
    sun.color = glm::vec4(1.0f);
    sun.intensity = 1.0f;
    sun.shadowStrength = 0.5f;
    const glm::vec3 albedo(0.2f, 0.6f, 0.3f);
    AddRenderer("Plane", Colored("Standard", glm::vec4(albedo, 1)), {0, 0, 0});
    AddRenderer("Cube", Colored("Standard", glm::vec4(0.8f, 0.1f, 0.1f, 1)), {0, 0.5f, 0});
    Camera& cam = AddCamera({0, 12, 0}, {90, 0, 0});  // straight down

    const Image image = Frame();
    // The sun comes down at 45 degrees, so its cosine with the ground's upward normal is about
    // 0.707. Open ground gets 0.3 + 0.707 = 1.007 times its albedo; at shadow strength 0.5 the
    // shaded ground gets 0.3 + 0.354 = 0.654. The box is 1 high and ends at z = 0.5, so its shadow
    // reaches z = 1.5 and the sample at z = 1 lies in the middle of it.
    const float ndl = std::sqrt(0.5f);
    EXPECT_TRUE(NearColor(PixelAt(image, cam, {3, 0, -3}), albedo * (0.3f + ndl)));
    // The box's shadow falls beyond it along +Z.
    EXPECT_TRUE(NearColor(PixelAt(image, cam, {0, 0, 1.0f}), albedo * (0.3f + ndl * 0.5f), 6));
    // Its top faces up, lit like the ground.
    EXPECT_TRUE(NearColor(PixelAt(image, cam, {0, 1, 0}), glm::vec3(0.8f, 0.1f, 0.1f) * (0.3f + ndl)));
}

TEST_F(RenderTest, InstancedRenderersKeepTheirOwnColours) {
    auto shared = Colored("Unlit", glm::vec4(1.0f));
    std::vector<std::pair<glm::vec3, glm::vec3>> cubes;  // position, colour
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            // A 7 by 7 grid from -4.5 to 4.5. The spacing of 1.5 leaves gaps between the cubes,
            // and each grid place has its own red and green, so a mixed-up instance shows as a
            // wrong colour.
            const glm::vec3 pos(static_cast<float>(i - 3) * 1.5f, 0, static_cast<float>(j - 3) * 1.5f);
            const glm::vec3 col(static_cast<float>(i) / 6.0f, static_cast<float>(j) / 6.0f, 0.5f);
            MeshRenderer& r = AddRenderer("Cube", shared, pos);
            MaterialPropertyBlock block;
            block.SetColor("_Color", glm::vec4(col, 1));
            // The colour goes into the block and the shared material stays white. Setting it on a
            // material of the renderer's own would split the single batch expected below.
            r.SetPropertyBlock(block);
            cubes.emplace_back(pos, col);
        }
    Camera& cam = AddCamera({0, 20, 0}, {90, 0, 0});
    const Image image = Frame();
    EXPECT_EQ(Renderer::Get().lastFrameStats().batches, 1);
    EXPECT_EQ(Renderer::Get().lastFrameStats().instances, 49);
    // Samples the middle of each top face, half a unit above the cube's centre.
    for (const auto& [pos, col] : cubes) EXPECT_TRUE(NearColor(PixelAt(image, cam, pos + glm::vec3(0, 0.5f, 0)), col));
}

TEST_F(RenderTest, TextureOffsetScrollsTheTexture) {
    // Left half red, right half blue; an offset of half the width swaps them.
    auto tex = std::make_shared<Texture>(2, 1, TextureFormat::RGBA8);
    tex->SetPixel(0, 0, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 0, 1, 1});
    tex->SetFilterMode(FilterMode::Point);
    struct Case {
        const char* how;
        bool viaBlock;
        glm::vec3 expected;
    };
    for (const Case& c : {Case{"none", false, {1, 0, 0}}, Case{"block", true, {0, 0, 1}}, Case{"material", false, {0, 0, 1}}}) {
        ResetWorld();
        auto m = Colored("Unlit", glm::vec4(1.0f));
        m->SetTexture("_MainTex", tex.get());
        MeshRenderer& plane = AddRenderer("Plane", m, {0, 0, 0});
        if (c.viaBlock) {
            MaterialPropertyBlock block;
            // The first two numbers are the scale and the last two the offset, so this is the same
            // shift as the material case makes with SetTextureOffset.
            block.SetVector("_MainTex_ST", {1, 1, 0.5f, 0});
            plane.SetPropertyBlock(block);
        } else if (std::string(c.how) == "material") {
            // The case name is compared as a std::string, since comparing two const char pointers
            // would compare addresses.
            m->SetTextureOffset("_MainTex", {0.5f, 0});
        }
        Camera& cam = AddCamera({0, 12, 0}, {90, 0, 0});
        const Image image = Frame();
        // The plane runs from -5 to 5, so x = -2.5 gives u = 2.5 / 10 = 0.25, inside the red
        // texel. An offset of 0.5 moves it to 0.75, inside the blue one.
        EXPECT_TRUE(NearColor(PixelAt(image, cam, {-2.5f, 0, 0}), c.expected)) << c.how;  // u = 0.25
    }
}

TEST_F(RenderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    struct Case {
        bool enabled;
        float depth;
        bool magentaOnRight;
    };
    // At depth 1 the overlay draws last and its magenta stays; disabled it draws nothing; at depth
    // -1 it draws first and the full-size camera paints over it.
    for (const Case& c : {Case{true, 1, true}, Case{false, 1, false}, Case{true, -1, false}}) {
        ResetWorld();
        AddCamera({0, 1, -5}, {0, 0, 0});
        Camera& overlay = AddCamera({0, 1, -5}, {0, 0, 0});
        overlay.rect = {0.5f, 0, 0.5f, 1};
        overlay.clearFlags = CameraClearFlags::SolidColor;
        overlay.backgroundColor = {1, 0, 1, 1};
        overlay.depth = c.depth;
        overlay.SetEnabled(c.enabled);
        const Image image = Frame();
        const glm::u8vec4 left = image.At(kWidth / 4, kHeight / 2), right = image.At(3 * kWidth / 4, kHeight / 2);
        // The left half must stay free of magenta in each case, which shows that the overlay's
        // clear keeps to its viewport. The wide tolerance makes this negative check stricter.
        EXPECT_FALSE(NearColor(left, {1, 0, 1}, 10)) << "depth " << c.depth;
        EXPECT_EQ(static_cast<bool>(NearColor(right, {1, 0, 1})), c.magentaOnRight) << "depth " << c.depth;
    }
}

TEST_F(RenderTest, ScreenshotWritesTheFrameAsPng) {
    AddCamera({0, 1, -5}, {0, 0, 0}).clearFlags = CameraClearFlags::SolidColor;
    Camera::main()->backgroundColor = {0.25f, 0.5f, 0.75f, 1};
    const std::string path = ::testing::TempDir() + "/kerfuzz_shot.png";
    // No frame is drawn beforehand, so the colour can reach the file only if the screenshot call
    // draws one.
    ASSERT_TRUE(Renderer::Get().SaveScreenshot(path));
    Image read;
    ASSERT_TRUE(Image::ReadPng(path, read));
    EXPECT_EQ(read.width, kWidth);
    EXPECT_EQ(read.height, kHeight);
    EXPECT_TRUE(NearColor(read.At(10, 10), {0.25f, 0.5f, 0.75f}));
    std::filesystem::remove(path);
}

// Multisampling is asked for; a software rasterizer (this machine's llvmpipe) draws single-sampled,
// a GPU keeps what it was asked for when it offers it.
TEST_F(RenderTest, SoftwareRasterizersDrawWithoutMultisampling) {
    Window* main = Render::MainWindow();
    ASSERT_TRUE(main);
    WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.msaaSamples = 4;
    auto window = Window::Create(settings);
    ASSERT_TRUE(window);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Starts at -1 so that a query that writes nothing can't pass for zero samples.
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    const bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    if (software) {
        EXPECT_EQ(window->msaaSamples(), 0) << renderer;
        EXPECT_EQ(samples, 0) << renderer;
    } else {
        // A GPU may still offer no multisampling, so only agreement is required: 4 and 4 passes, 0
        // and 0 passes, 4 and 0 fails.
        EXPECT_EQ(window->msaaSamples() > 0, samples > 0) << renderer;
    }
    window.reset();
    // The queries above read the new window's context. With that window gone, the main context
    // must be current again before a later test draws.
    SDL_GL_MakeCurrent(main->sdlWindow(), main->glContext());
}

}  // namespace
}  // namespace Engine
