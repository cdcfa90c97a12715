// The autopilot plays from the menu as a person would: it presses Play, closes the level information,
// and steers the player's character through the player's own input path along the navigation mesh.
// What happens then is the race's rules' business.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/TestGame.h"
#include "app/Autopilot.h"
#include "app/Composition.h"
#include "characters/BotController.h"
#include "characters/CameraPlayer.h"
#include "characters/CharacterMovement.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "levels/race/RaceLevelController.h"

namespace {

using Kerfuzz::App::Autopilot;

nlohmann::json Fixture(const char* name) {
    std::ifstream in(std::string(KERFUZZ_FIXTURES_DIR) + "/levels/" + name);
    return nlohmann::json::parse(in);
}

class AutopilotFlowTest : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        game_ = KerfuzzTest::StartTestGame(dataDir_, "autopilot");
        Engine::SceneManager::RegisterSceneData("DevArena", Fixture("RaceDevArenaRig.json"));
        Engine::SceneManager::RegisterSceneData("Level_RaceMeadow", Fixture("RaceTrack.json"));
        Engine::SceneManager::RegisterSceneData("LevelFinishScene", Fixture("RaceFinishScene.json"));
        auto& config = game_->Get<Kerfuzz::Level::LevelConfig>();
        std::erase_if(config.LevelSeriesInfos, [](const auto& s) { return s.IdLevel != "race_meadow"; });
        config.LevelSeriesInfos.front().CharactersPassing = 3;
        ASSERT_TRUE(game_->LoadMainScene());
        bus_ = &game_->Get<EventManager>();
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, &AutopilotFlowTest::OnFinish);
    }
    void TearDown() override {
        bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &AutopilotFlowTest::OnFinish);
        game_.reset();
        Engine::Platform::AdNetwork::Reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    void OnFinish(const Kerfuzz::Event::FinishLevel& e) {
        ++finishes_;
        finishWin_ = e.IsWin;
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    EventManager* bus_ = nullptr;
    int finishes_ = 0;
    bool finishWin_ = false;
};

TEST_P(AutopilotFlowTest, PlaysFromTheMenuThroughThePlayersOwnInput) {
    const float skill = GetParam();
    Autopilot::Policy policy;
    policy.skill = skill;
    Autopilot pilot(game_->container(), policy, 1);
    Kerfuzz::Level::RaceLevelController* race = nullptr;
    Kerfuzz::Character::ICharacter* player = nullptr;
    glm::vec3 startedAt{0.0f};
    float maxStick = 0;
    // In the menu the player hears through the menu's camera, in the level through the follow camera.
    Engine::Loop::RunFrame(1.0f / 60);
    ASSERT_NE(Engine::AudioListener::Active(), nullptr);
    EXPECT_NE(Engine::AudioListener::Active()->GetComponent<Engine::Camera>(), nullptr);
    EXPECT_EQ(Engine::AudioListener::Active()->gameObject().scene()->name(), "Main");
    bool heardFromTheLevelCamera = false;
    for (int frame = 0; frame < 60 * 40 && finishes_ == 0; ++frame) {
        Engine::Loop::RunFrame(1.0f / 60);
        pilot.Tick();
        if (!race)
            for (Engine::GameObject* go : Engine::World::Get().AllObjects())
                if (auto* r = go->GetComponent<Kerfuzz::Level::RaceLevelController>(); r && !go->IsDestroyed()) race = r;
        if (race && !player && race->IsGame()) {
            player = race->Player();
            startedAt = player->gameObject().transform().position();
        }
        maxStick = std::max(maxStick, glm::length(pilot.Stick()));
        if (player && race->IsGame())
            if (auto* ears = Engine::AudioListener::Active())
                heardFromTheLevelCamera = ears->GetComponent<Kerfuzz::Character::CameraPlayer>() != nullptr;
    }
    EXPECT_TRUE(heardFromTheLevelCamera);
    ASSERT_NE(race, nullptr) << "the autopilot never got into the level";
    ASSERT_NE(player, nullptr) << "the race never started";
    // The player is steered as a person would steer it, never by a bot's brain.
    EXPECT_EQ(player->gameObject().GetComponent<Kerfuzz::Character::BotController>(), nullptr);
    if (skill == 0.0f) {
        // Standing still: the race runs until its clock ends it, and the player is out.
        EXPECT_EQ(maxStick, 0.0f);
        EXPECT_LT(glm::length(player->gameObject().transform().position() - startedAt), 0.5f);
        for (int frame = 0; frame < 60 * 320 && finishes_ == 0; ++frame) {
            Engine::Loop::RunFrame(1.0f / 60);
            pilot.Tick();
        }
        EXPECT_EQ(finishes_, 1);
        EXPECT_FALSE(finishWin_);
    } else {
        // The bots here stand still: a steered player reaches the line first and wins.
        EXPECT_GT(maxStick, 0.5f);
        EXPECT_EQ(finishes_, 1);
        EXPECT_TRUE(finishWin_);
        ASSERT_FALSE(race->FinishCharacters().empty());
        EXPECT_EQ(race->FinishCharacters().front(), player);
    }
}

INSTANTIATE_TEST_SUITE_P(Skills, AutopilotFlowTest, ::testing::Values(0.0f, 0.7f));

}  // namespace

// A windowed ad waits for its viewer: the autopilot presses nothing else while it is up, closes it
// once its close button works, and then goes on to play.
using AutopilotAdTest = AutopilotFlowTest;
TEST_F(AutopilotAdTest, ClosesAnAdThatWaitsForItsViewerOnceItCan) {
    Engine::Loop::RunFrames(3);  // the game has set the network up by now
    auto& network = Engine::Platform::AdNetwork::Instance();
    Engine::Platform::AdNetworkSettings settings = network.Settings();
    settings.fill = 1;
    settings.latency = 0;
    settings.duration = 1.5;
    settings.autoClose = 0;
    network.Configure(settings, 1, true);
    if (!network.IsInitialized()) network.InitializeSdk();
    for (int i = 0; i < 120 && !network.IsInitialized(); ++i) Engine::Loop::RunFrame(1.0f / 60);
    const std::string unit = "autopilot-test";
    network.LoadInterstitial(unit);
    for (int i = 0; i < 10 && !network.IsInterstitialReady(unit); ++i) Engine::Loop::RunFrame(1.0f / 60);
    ASSERT_TRUE(network.IsInterstitialReady(unit));
    network.ShowInterstitial(unit, "test");
    ASSERT_NE(network.Current(), nullptr);

    Autopilot::Policy policy;
    policy.pressPlayDelay = 0;
    Autopilot pilot(game_->container(), policy, 1);
    auto& levels = game_->Get<Kerfuzz::Level::LevelManager>();
    int framesUp = 0;
    Engine::Loop::RunFrame(1.0f / 60);  // the overlay comes up
    const double gameClock = Engine::Time::timeAsDouble();
    for (int frame = 0; frame < 60 * 5 && network.Current(); ++frame, ++framesUp) {
        Engine::Loop::RunFrame(1.0f / 60);
        pilot.Tick();
        EXPECT_FALSE(levels.IsSessionStart()) << "Play pressed under the ad";
    }
    EXPECT_EQ(network.Current(), nullptr) << "the ad was never closed";
    // The game's clock stood still under the ad, and runs again once it is gone.
    EXPECT_EQ(Engine::Time::timeAsDouble(), gameClock);
    Engine::Loop::RunFrame(1.0f / 60);  // the overlay goes
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    Engine::Loop::RunFrame(1.0f / 60);
    EXPECT_GT(Engine::Time::timeAsDouble(), gameClock);
    EXPECT_GE(framesUp, 84);   // not before its countdown ran (1.5 s)
    EXPECT_LE(framesUp, 100);  // but soon after
    for (int frame = 0; frame < 60 && !levels.IsSessionStart(); ++frame) {
        Engine::Loop::RunFrame(1.0f / 60);
        pilot.Tick();
    }
    EXPECT_TRUE(levels.IsSessionStart());
}
