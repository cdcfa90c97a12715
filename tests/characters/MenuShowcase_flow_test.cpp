// The menu character in the real main scene: stage places by window, a chosen emotion previewed
// once, the drag that turns it; and the preview frame's fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Composition.h"
#include "characters/CharacterAnimationType.h"
#include "characters/CharacterAnimator.h"
#include "characters/CharacterMenuController.h"
#include "characters/RotationChar.h"
#include "characters/SetPosPreview.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferencesStore.h"
#include "engine/ui/EventSystem.h"
#include "progression/SkinsConfig.h"

namespace {

using Kerfuzz::Character::CharacterMenuController;
using Kerfuzz::UI::MainSceneWindows;

// Drives the menu character through the loaded main scene: window changes and skin choices are
// sent over the event bus, a drag goes straight to the touch area, and the tests read back
// position, playing clip and angle. SetUp starts the whole game over an empty temporary directory,
// loads the scene and runs a few frames before looking up the controller. The fixture owns the
// game, while the scene and controller are plain pointers used only while it runs. The final test
// stands apart and checks a size calculation that needs no scene.
class MenuShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        // Points the time servers at the local machine before the game is built, so the tests
        // don't depend on an outside network.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        // The process id keeps parallel runs apart. The removal below clears whatever an earlier
        // run with the same id left behind.
        dir_ = std::filesystem::temp_directory_path() / ("kerfuzz_showcase_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        ASSERT_TRUE(game_->LoadMainScene());
        Engine::Loop::RunFrames(3);
        main_ = Engine::SceneManager::GetSceneByName("Main");
        showcase_ = main_->Find("MainMenu")->GetComponent<CharacterMenuController>();
        ASSERT_NE(showcase_, nullptr);
    }
    void TearDown() override {
        // The order matters: the game stops, the store moves to memory, and only then is the
        // directory deleted, so no files vanish under running code.
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dir_);
    }
    void Open(MainSceneWindows type) {
        game_->Get<EventManager>().Send(Kerfuzz::UI::ChangeWindow{.Type = type});
        // Gives the scene one frame to react before a test reads the position.
        Engine::Loop::RunFrames(1);
    }
    glm::vec3 Where() { return showcase_->CharObject->position(); }

    std::filesystem::path dir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    Engine::Scene* main_ = nullptr;
    CharacterMenuController* showcase_ = nullptr;
};

TEST_F(MenuShowcaseTest, TheCharacterTakesTheStagePlaceOfEachWindow) {
    EXPECT_EQ(Where(), showcase_->MainPos->position());
    Open(MainSceneWindows::Shop);
    // The shop has no stage place, so the character goes to the hidden position instead of staying
    // in view.
    EXPECT_EQ(Where(), CharacterMenuController::HIDDEN_POSITION);
    Open(MainSceneWindows::MainMenu);
    EXPECT_EQ(Where(), showcase_->MainPos->position());
    Open(MainSceneWindows::Skins);
    EXPECT_EQ(Where(), showcase_->SkinPos->position());
    Open(MainSceneWindows::Settings);
    EXPECT_EQ(Where(), CharacterMenuController::HIDDEN_POSITION);
    Open(MainSceneWindows::BattlePass);
    EXPECT_EQ(Where(), showcase_->BattlepassPos->position());
    // A stage place the scene leaves unset keeps the character where it stands.
    showcase_->SkinPos = nullptr;
    Open(MainSceneWindows::Skins);
    // The previous window was BattlePass, so an unchanged position means that place, not the
    // hidden one.
    EXPECT_EQ(Where(), showcase_->BattlepassPos->position());
}

TEST_F(MenuShowcaseTest, AChosenEmotionPlaysOnceAndANewChoiceReplacesIt) {
    const auto& emotions = game_->Get<Kerfuzz::Skins::SkinsConfig>().EmotionSkins;
    // The test needs two emotions to show one replacing the other.
    ASSERT_GE(emotions.size(), 2u);
    auto* body = showcase_->bodyAnimationController;
    auto& bus = game_->Get<EventManager>();
    bus.Send(Kerfuzz::Character::ChangePlayerSkin{.SkinId = emotions[0].IdSkin});
    // Already true when Send returns; the animator gets its frames only afterwards.
    EXPECT_TRUE(showcase_->IsPreviewingEmotion());
    Engine::Loop::RunFrames(2);
    ASSERT_NE(body->CurrentAnimation(), nullptr);
    EXPECT_EQ(body->CurrentAnimation()->animation->name(), emotions[0].EmotionBodyAnim);
    bus.Send(Kerfuzz::Character::ChangePlayerSkin{.SkinId = emotions[1].IdSkin});
    Engine::Loop::RunFrames(2);
    EXPECT_EQ(body->CurrentAnimation()->animation->name(), emotions[1].EmotionBodyAnim);
    // The preview ends by itself after its clip: back to idle.
    const float clip = body->CurrentAnimation()->duration;
    // Turns the clip's seconds into frames at 60 per second. A 1.51 s clip gives 90.6, cut to 90,
    // and the five extra frames cover the lost fraction and the switch to idle.
    Engine::Loop::RunFrames(static_cast<int>(clip * 60) + 5);
    EXPECT_FALSE(showcase_->IsPreviewingEmotion());
    // Compares the type, not the name, so any idle clip will do.
    EXPECT_EQ(body->CurrentAnimation()->animation->type, showcase_->IdleAnimation);
}

TEST_F(MenuShowcaseTest, DraggingAHundredPixelsRightTurnsItThirtyDegrees) {
    auto* area = main_->Find("MenuCanvas/TopPanel/CharacterTouchArea")->GetComponent<Kerfuzz::Character::RotationChar>();
    ASSERT_NE(area, nullptr);
    const float before = showcase_->CharObject->eulerAngles().y;
    Engine::UI::PointerEventData drag;
    drag.delta = {100, 0};
    area->OnDrag(drag);
    // Angles wrap at 360, so the plain difference can be off by a full turn. Going from 10 to 340
    // gives 330, which remainder brings back to -30.
    const float turned = std::remainder(showcase_->CharObject->eulerAngles().y - before, 360.0f);
    // 0.3 degrees per pixel, and a drag to the right lowers the yaw, hence the minus sign.
    EXPECT_NEAR(turned, -30.0f, 0.01f);
}

TEST(SetPosPreviewTest, FitsTheAspectInsideTheFrameAndIgnoresEmptyOnes) {
    using Kerfuzz::Character::SetPosPreview;
    struct Case {
        glm::vec2 base;
        float aspect;
        glm::vec2 expected;
    };
    // The aspect is height divided by width: 800 by 800 at 0.5 keeps the width and gives a height
    // of 400. At aspect 1 the shorter side sets both. A zero width or zero aspect returns the
    // frame unchanged, which avoids a division by zero.
    for (const Case& c : {Case{{1000, 500}, 1, {500, 500}}, Case{{500, 1000}, 1, {500, 500}},
                          Case{{800, 800}, 0.5f, {800, 400}}, Case{{0, 500}, 1, {0, 500}},
                          Case{{500, 500}, 0, {500, 500}}}) {
        const glm::vec2 got = SetPosPreview::Fit(c.base, c.aspect);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }
}

}  // namespace
