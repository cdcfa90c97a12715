// The session screens drawn in a real window: the result after a won and after a lost session, the
// roulette while a level loads, and the menu character turned by a mouse drag. With KERFUZZ_SHOT_DIR
// set, each frame is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Composition.h"
#include "characters/CharacterMenuController.h"
#include "core/Configs.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/io/PreferencesStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/routines/Routines.h"
#include "presentation/ResultWindow.h"
#include "progression/PlayerManager.h"
#include "ui/RouletteWindow.h"

namespace {

using Kerfuzz::Game::GameManager;
using Kerfuzz::UI::ResultWindow;

// Each test gets its own Composition with a real window and its own data directory. Where no
// window opens, SetUp skips the test body, but TearDown still runs.
class SessionScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        // Both time servers point at the local machine, so a test does not depend on an outside
        // server answering.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        // The test name and process id keep runs that go on side by side out of each other's data.
        dir_ = std::filesystem::temp_directory_path() /
               ("kerfuzz_screens_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        // A process id can come round again, so a directory left by an earlier run is removed
        // before the game opens it.
        std::filesystem::remove_all(dir_);
        Kerfuzz::App::Composition::Options o;
        o.headless = false;
        o.dataDir = dir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        o.generatedDir = KERFUZZ_GENERATED_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        if (!game_->windowOpen()) GTEST_SKIP() << "no display to open a window on";
        ASSERT_TRUE(game_->LoadMainScene());
        Engine::Loop::RunFrames(3);
    }
    void TearDown() override {
        // The game goes first, while its directory still exists; the store then moves to memory
        // before the directory is deleted.
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dir_);
    }
    // Checks cond before each frame and once more on return, so cond may be called again after it
    // has held. The default limit of 1200 frames is 20 seconds of game time.
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames && !cond(); ++i) Engine::Loop::RunFrame(1.0f / 60);
        return cond();
    }
    Engine::Image Shot(const char* name) {
        Engine::Image img;
        EXPECT_TRUE(Engine::Renderer::Get().Capture(img));
        if (const char* out = std::getenv("KERFUZZ_SHOT_DIR")) img.WritePng(std::string(out) + "/" + name + ".png");
        return img;
    }
    // The pixel under canvas point (x, y) of the 1280 x 720 reference (centre origin, y up).
    static glm::u8vec4 At(const Engine::Image& img, float x, float y) {
        // One scale, taken from the width, serves both axes, so the picture must keep the 16:9
        // shape. At 2560 x 1440 the scale is 2, and (-190, -270) lands on pixel (900, 1260).
        const float s = img.width / 1280.0f;
        return img.At(static_cast<int>(img.width * 0.5f + x * s), static_cast<int>(img.height * 0.5f - y * s));
    }
    // Sums the red, green and blue differences and ignores alpha. Differences of 15, 15 and 10
    // make 40 and still count as the same colour; one more step counts as different.
    static bool Differs(glm::u8vec4 a, glm::u8vec4 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40; }

    // Plays a session through LevelManager without running the fights, then reloads the main scene
    // and waits for the result window. A timeout is recorded as a non-fatal failure and returns
    // null, so callers assert on the pointer before using it.
    ResultWindow* FinishSession(int wins, bool lose) {
        auto* gm = &game_->Get<GameManager>();
        auto& lm = game_->Get<Kerfuzz::Level::LevelManager>();
        lm.StartSession();
        for (int i = 0; i < wins; ++i) {
            game_->Get<Kerfuzz::Player::PlayerManager>().SetPlace(i);
            lm.WinLevel();
        }
        if (lose) lm.LoseLevel();
        // The manager is passed as a parameter, not captured: the lambda object dies at the end of
        // this statement, while parameters live in the coroutine frame until the routine ends.
        Engine::Routines::Start(gm, [](GameManager* g) -> Engine::Routine {
            co_await g->UnloadScene(GameManager::MAIN_SCENE);
            co_await g->LoadMainScene();
        }(gm));
        EXPECT_TRUE(RunUntil([] { return Kerfuzz::UI::ResultWindow::Current() != nullptr; }));
        return Kerfuzz::UI::ResultWindow::Current();
    }
    std::filesystem::path dir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
};

TEST_F(SessionScreensTest, TheResultAfterAWonSessionShowsItsLevelsAndTheOffer) {
    ResultWindow* w = FinishSession(3, false);
    ASSERT_NE(w, nullptr);
    // The window exists before its button is active, so the picture has to wait for the button or
    // the sample at its place could miss it.
    ASSERT_TRUE(RunUntil([&] { return w->AdButton->gameObject().activeInHierarchy(); }));
    const Engine::Image img = Shot("result_won");
    // Three level slots drawn, the fourth left empty over the window's backdrop.
    const glm::u8vec4 empty = At(img, 1.5f * 150, 150);
    // The samples sit at x = -375, -225 and -75, each compared with the point at x = 225 on the
    // same row.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Differs(At(img, (i - 2.5f) * 150, 150), empty)) << i;
    EXPECT_TRUE(Differs(At(img, -190, -360 + 90), empty));  // the doubling button
}

TEST_F(SessionScreensTest, TheResultAfterALostSessionShowsTheLostLevelAndTheWayBack) {
    ResultWindow* w = FinishSession(1, true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunUntil([&] { return w->MainMenuButton->gameObject().activeInHierarchy(); }));
    const Engine::Image img = Shot("result_lost");
    const glm::u8vec4 empty = At(img, 1.5f * 150, 150);
    // One win and one loss fill two slots, sampled at x = -375 and -225.
    EXPECT_TRUE(Differs(At(img, -2.5f * 150, 150), empty));
    EXPECT_TRUE(Differs(At(img, -1.5f * 150, 150), empty));
    EXPECT_TRUE(Differs(At(img, 190, -360 + 90), empty));  // the main-menu button
}

TEST_F(SessionScreensTest, TheRouletteShowsAPreviewWhileTheLevelLoads) {
    game_->Get<GameManager>().StartSession();
    Kerfuzz::UI::RouletteWindow* roulette = nullptr;
    // The condition looks everything up again on each frame, because the scene, the window or its
    // active state may not be there yet. It also leaves the found window in roulette.
    ASSERT_TRUE(RunUntil([&] {
        auto* scene = Engine::SceneManager::GetSceneByName("LoadingScene");
        auto* go = scene ? scene->Find("LoadingCanvas/RouletteWindow") : nullptr;
        roulette = go && go->activeInHierarchy() ? go->GetComponent<Kerfuzz::UI::RouletteWindow>() : nullptr;
        return roulette != nullptr;
    }));
    // The condition never holds, so this simply runs 150 frames, 2.5 seconds, before the picture
    // is taken.
    RunUntil([] { return false; }, 150);
    const Engine::Image img = Shot("roulette");
    // The large preview is a rendered level picture, not the window's flat colour.
    EXPECT_TRUE(Differs(At(img, 0, 40), At(img, -600, 300)));
}

TEST_F(SessionScreensTest, AMouseDragTurnsTheMenuCharacter) {
    auto* showcase = Engine::SceneManager::GetSceneByName("Main")->Find("MainMenu")->GetComponent<Kerfuzz::Character::CharacterMenuController>();
    // The turn is measured from this angle, so the test does not depend on how the character
    // stands at the start.
    const float before = showcase->CharObject->eulerAngles().y;
    // Press on the character and drag 200 pixels to the right over a few frames.
    Engine::Input::SetMousePosition({640, 380});
    // The press gets a frame of its own at the starting point, before the pointer moves.
    Engine::Input::SetMouseButton(Engine::MouseButton::Left, true);
    Engine::Loop::RunFrame(1.0f / 60);
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::SetMousePosition({640.0f + 20 * i, 380});
        Engine::Loop::RunFrame(1.0f / 60);
    }
    Engine::Input::SetMouseButton(Engine::MouseButton::Left, false);
    Engine::Loop::RunFrame(1.0f / 60);
    Shot("menu_character_turned");
    // The remainder brings the difference into -180 to 180, so passing through zero does no harm:
    // from 30 to 330 degrees gives 300, which becomes -60.
    const float turned = std::remainder(showcase->CharObject->eulerAngles().y - before, 360.0f);
    // 200 pixels to the right turn the character by -60 degrees, or 0.3 degrees a pixel. The
    // tolerance of 7 is a little more than one 20-pixel step, which is 6 degrees.
    EXPECT_NEAR(turned, -60.0f, 7.0f);
}

}  // namespace
