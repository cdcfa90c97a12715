/*
 * Lets a test build a small scene, draw it and check single pixels. The window belongs to the
 * suite: it is opened once, and a static flag tells each test whether to run or skip. A test adds
 * a camera and renderers, calls Frame for an image, uses PixelAt to find where a world point
 * landed and compares the colour with NearColor. Objects made by the helpers last only until the
 * next reset of the world.
 */
#pragma once
// Opens one small window for a test program (skipping when there is no display) and clears the
// world and the renderer around each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/routines/Routines.h"

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        // Leaves windowOpen_ false, so the tests skip instead of failing; a failed Install has the
        // same effect.
        if (!display || !*display) return;
        Engine::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.vsync = false;
        settings.msaaSamples = 0;  // exact colours at edges don't matter, but exact colours inside do
        windowOpen_ = Engine::Render::Install(false, settings);
    }
    static void TearDownTestSuite() {
        // GoogleTest calls this even if no window was opened, so Shutdown can run without a
        // successful Install before it.
        Engine::Render::Shutdown();
        Engine::Loop::Reset();
        windowOpen_ = false;
    }
    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, but TearDown still does, so
        // ResetWorld also runs without a window.
        if (!windowOpen_) GTEST_SKIP() << "no display to open a window on";
        ResetWorld();
        Engine::RenderSettings::Reset();
    }
    void TearDown() override { ResetWorld(); }

    static void ResetWorld() {
        // These are global stores shared by all tests in the program; anything left in one would
        // carry over into the next test.
        Engine::SceneManager::Reset();
        Engine::World::Get().Clear();
        Engine::Routines::Clear();
        Engine::UpdateDispatcher::Clear();
        Engine::Time::Reset();
    }

    static Engine::Camera& AddCamera(const glm::vec3& position, const glm::vec3& euler) {
        auto& go = Engine::GameObject::Create("Camera");
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles(euler);
        return go.AddComponent<Engine::Camera>();
    }

    static Engine::MeshRenderer& AddRenderer(const char* mesh, std::shared_ptr<Engine::Material> material,
                                             const glm::vec3& position, const glm::vec3& scale = glm::vec3(1.0f)) {
        // The mesh name also becomes the object's name.
        auto& go = Engine::GameObject::Create(mesh);
        go.transform().SetPosition(position);
        go.transform().SetLocalScale(scale);
        auto& r = go.AddComponent<Engine::MeshRenderer>();
        r.SetMesh(Engine::Meshes::Get(mesh));
        r.SetSharedMaterial(std::move(material));
        return r;
    }

    static Engine::Image Frame() {
        Engine::Image image;
        // A failed capture marks the test as failed but does not stop it; the caller still gets
        // the image as it is.
        EXPECT_TRUE(Engine::Renderer::Get().Capture(image));
        return image;
    }

    /// The pixel a world point lands on (image rows run top to bottom).
    static glm::u8vec4 PixelAt(const Engine::Image& image, const Engine::Camera& camera, const glm::vec3& world) {
        const glm::vec3 s = camera.WorldToScreenPoint(world);
        // Screen y counts from the bottom: with a height of 240, y = 0.5 is row 239. The point has
        // to be inside the camera's view.
        return image.At(static_cast<int>(s.x), image.height - 1 - static_cast<int>(s.y));
    }

    // Being inline, the flag can be defined in this header and is one variable for the whole
    // program.
    static inline bool windowOpen_ = false;
};

/// Colours equal within a few steps of 8-bit rounding.
inline ::testing::AssertionResult NearColor(const glm::u8vec4& actual, const glm::vec3& expected, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) {
        // Expected 0.5 becomes 128, so 125 to 131 pass; values above 1 are compared as 255. Alpha
        // is not compared.
        const int want = static_cast<int>(glm::clamp(expected[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        if (std::abs(static_cast<int>(actual[i]) - want) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", "
                                                 << int(actual.b) << ") expected about ("
                                                 << int(expected.r * 255 + 0.5f) << ", " << int(expected.g * 255 + 0.5f)
                                                 << ", " << int(expected.b * 255 + 0.5f) << ")";
    }
    return ::testing::AssertionSuccess();
}
