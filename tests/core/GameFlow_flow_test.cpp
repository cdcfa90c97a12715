// The scene flow of a session through the real scene manager, services and data.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/Composition.h"
#include "core/Configs.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/io/PreferencesStore.h"
#include "progression/PlayerManager.h"

namespace {

using Kerfuzz::Game::GameManager;
using Kerfuzz::Level::LevelManager;
using Scenes = std::vector<std::string>;

// Builds the whole game on a private data directory and steps it frame by frame. Engine settings,
// scenes and time are reached through static calls and so are shared between tests, which is why
// each test starts with a reset. The flags and the history are filled by RunUntil and by the
// level-load handler, so they cover only frames run through those.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        // Nothing listens there: the time service falls back at once, with no name lookups.
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/api/timezone/Etc/UTC", "http://127.0.0.1:1/api/json/utc/now");
        // The test name and process id keep parallel runs apart, and the removal that follows
        // clears whatever an earlier run with the same id left behind.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_flow_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                    std::to_string(getpid()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        ASSERT_TRUE(game_->LoadMainScene());
        // Borrowed pointers: the composition owns these objects, so they are good only until game_
        // is reset.
        gm_ = &game_->Get<GameManager>();
        lm_ = &game_->Get<LevelManager>();
        bus_ = &game_->Get<EventManager>();
        bus_->Subscribe<Kerfuzz::Event::LevelLoad>(this, &GameFlowTest::OnLevelLoad);
    }
    // The order matters: the bus belongs to the composition, so unsubscribing comes first. The
    // preferences store then moves to memory before the data directory is deleted.
    void TearDown() override {
        bus_->Unsubscribe<Kerfuzz::Event::LevelLoad>(this, &GameFlowTest::OnLevelLoad);
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    // A loaded scene's identity: the id of its first object (a fresh load makes fresh objects).
    static uint64_t SceneId(const std::string& name) {
        Engine::Scene* s = Engine::SceneManager::GetSceneByName(name);
        // A missing or empty scene gives 0. The root count is tested first because front() on an
        // empty list is undefined.
        return s && s->rootCount() ? s->GetRootGameObjects().front()->id() : 0;
    }
    // Takes time and gravity at the moment of the event, since both may have changed by the time
    // the test looks at them.
    void OnLevelLoad() {
        ++levelLoads_;
        levelLoadAt_ = Engine::Time::unscaledTimeAsDouble();
        gravityAtLevelLoad_ = Engine::PhysicsSettings::gravity();
    }
    // Frames until `cond`, recording each new state of the active scene list.
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 2000) {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. The default limit is 2000 frames, about 33 seconds at 60 per second.
        for (int i = 0; i < maxFrames && !cond(); ++i) {
            Engine::Loop::RunFrame(1.0f / 60);
            // Only changes are stored: a scene list that stays the same for many frames appears
            // once.
            if (history_.empty() || history_.back() != gm_->ActiveScenes()) history_.push_back(gm_->ActiveScenes());
            if (Engine::PhysicsSettings::gravity() == glm::vec3(0.0f)) sawZeroGravity_ = true;
            if (Engine::Scene* loading = Engine::SceneManager::GetSceneByName("LoadingScene")) {
                auto shown = [&](const char* path) {
                    Engine::GameObject* go = loading->Find(path);
                    // Active in the hierarchy, so a window under a hidden parent does not count as
                    // shown.
                    return go && go->activeInHierarchy();
                };
                // Both flags latch: once a window has been seen they stay true until a test clears
                // them.
                rouletteShown_ |= shown("LoadingCanvas/RouletteWindow");
                resultShown_ |= shown("LoadingCanvas/ResultWindow");
            }
        }
        // Evaluated again so that a condition met on the very last frame still counts as success.
        return cond();
    }
    // Waits for three scenes as well as for the level, because the loading scene is still a fourth
    // one when the level scene appears. A failed assertion here leaves only this helper, not the
    // calling test.
    void PlayIntoFirstLevel() {
        gm_->SetGameMode(Kerfuzz::Game::GameMode::Series);
        gm_->StartSession();
        ASSERT_TRUE(RunUntil([&] { return gm_->IsLevelLoad() && gm_->ActiveScenes().size() == 3; }));
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    GameManager* gm_ = nullptr;
    LevelManager* lm_ = nullptr;
    EventManager* bus_ = nullptr;
    std::vector<Scenes> history_;
    int levelLoads_ = 0;
    double levelLoadAt_ = 0;
    glm::vec3 gravityAtLevelLoad_{0.0f};
    bool sawZeroGravity_ = false;
    bool rouletteShown_ = false;
    bool resultShown_ = false;
};

TEST_F(GameFlowTest, StartingASessionWalksTheSceneSequence) {
    const double t0 = Engine::Time::unscaledTimeAsDouble();
    PlayIntoFirstLevel();
    // The level manager picks the level, so its path is read back rather than written into the
    // expected list.
    const std::string level = lm_->GetCurLevelInfo()->ScenePath;
    const std::vector<Scenes> expected = {
        {"Main"},
        {"Main", "LoadingScene"},
        {"LoadingScene"},
        {"LoadingScene", "DevArena"},
        {"LoadingScene", "DevArena", "LevelFinishScene"},
        {"LoadingScene", "DevArena", "LevelFinishScene", level},
        {"DevArena", "LevelFinishScene", level},
    };
    // The order shows that the loading scene overlaps both ends: Main leaves only once it is up,
    // and it leaves only once the level is in.
    EXPECT_EQ(history_, expected);
    // While it was up, the loading scene showed the roulette, not the result.
    EXPECT_TRUE(rouletteShown_);
    EXPECT_FALSE(resultShown_);
    // Every scene was ready within a second, yet the level was announced only after 7 unscaled seconds.
    EXPECT_EQ(levelLoads_, 1);
    EXPECT_GE(levelLoadAt_ - t0, GameManager::MIN_LOADING_TIME);
    // The margin of 0.2 seconds is 12 frames at 60 per second, room for the steps around the wait.
    EXPECT_LT(levelLoadAt_ - t0, GameManager::MIN_LOADING_TIME + 0.2);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->name(), level);
    EXPECT_TRUE(sawZeroGravity_);
    EXPECT_EQ(Engine::PhysicsSettings::gravity(), glm::vec3(0, -9.81f, 0));
    EXPECT_EQ(Engine::PreferencesStore::Instance().GetInt("level_0_temp"), 1);
}

TEST_F(GameFlowTest, TheSevenSecondsCountInUnscaledTime) {
    // At a quarter of normal speed, a wait in scaled time would last 28 unscaled seconds, or 1680
    // frames. That is within RunUntil's limit, so the upper bound below is what would catch it.
    Engine::Time::SetTimeScale(0.25f);
    const double t0 = Engine::Time::unscaledTimeAsDouble();
    PlayIntoFirstLevel();
    EXPECT_GE(levelLoadAt_ - t0, GameManager::MIN_LOADING_TIME);
    EXPECT_LT(levelLoadAt_ - t0, GameManager::MIN_LOADING_TIME + 1.0);
}

TEST_F(GameFlowTest, AWonLevelKeepsTheCharactersAndReloadsTheFinishScene) {
    PlayIntoFirstLevel();
    const std::string first = lm_->GetCurLevelInfo()->ScenePath;
    // Ids are compared because a reloaded scene keeps its name: only fresh objects reveal the
    // reload.
    const uint64_t finishBefore = SceneId("LevelFinishScene");
    const uint64_t charsBefore = SceneId("DevArena");
    game_->Get<Kerfuzz::Player::PlayerManager>().SetPlace(0);
    history_.clear();
    gm_->WinLevel();
    // RunUntil tests first and steps afterwards, so WinLevel must have made this condition false
    // before it returns, or no frame would run.
    ASSERT_TRUE(RunUntil([&] { return gm_->IsLevelLoad() && gm_->ActiveScenes().size() == 3; }));
    const std::string second = lm_->GetCurLevelInfo()->ScenePath;
    EXPECT_NE(first, second);
    EXPECT_EQ(Engine::SceneManager::GetSceneByName(first), nullptr);
    EXPECT_EQ(SceneId("DevArena"), charsBefore);
    EXPECT_NE(SceneId("LevelFinishScene"), finishBefore);
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"DevArena", "LevelFinishScene", second}));
    EXPECT_EQ(levelLoads_, 2);
}

TEST_F(GameFlowTest, ALostLevelWaitsOnTheResultWindowBeforeTheMenu) {
    PlayIntoFirstLevel();
    // Entering the level has already latched the roulette flag, so both are cleared to watch this
    // loading screen alone.
    rouletteShown_ = resultShown_ = false;
    int noAdsOffers = 0;
    // The local counter is both the key and the captured target, so it has to be unsubscribed
    // before the test returns.
    bus_->Subscribe<OpenNoAdsPopUp>(&noAdsOffers, [&] { ++noAdsOffers; });
    gm_->LoseLevel();
    ASSERT_TRUE(RunUntil([&] { return gm_->IsMainLoad(); }));
    EXPECT_EQ(lm_->_statusSession, LevelManager::StatusSession::Lose);
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"LoadingScene", "Main"}));
    EXPECT_FALSE(gm_->IsResultClose());
    EXPECT_TRUE(resultShown_);
    EXPECT_FALSE(rouletteShown_);
    // The loading scene holds the result window until the player leaves it.
    RunUntil([] { return false; }, 600);
    // After 600 more frames, ten seconds, the scenes have not moved and no offer was sent: time
    // alone does not close the window.
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"LoadingScene", "Main"}));
    EXPECT_EQ(noAdsOffers, 0);
    gm_->OnCloseResult();
    ASSERT_TRUE(RunUntil([&] { return noAdsOffers == 1; }));
    // The offer may arrive before the loading scene is gone, so a few more frames are allowed for
    // the unload.
    RunUntil([&] { return gm_->ActiveScenes().size() == 1; }, 10);
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"Main"}));
    EXPECT_TRUE(lm_->GetFinalRewards().empty());
    EXPECT_TRUE(lm_->GetLevelFallLevel().has_value());
    bus_->Unsubscribe<OpenNoAdsPopUp>(&noAdsOffers);
}

TEST_F(GameFlowTest, AResurrectionReloadsTheLevelWithGravityFrozenDuringThePause) {
    PlayIntoFirstLevel();
    const std::string level = lm_->GetCurLevelInfo()->ScenePath;
    const uint64_t before = SceneId(level);
    // Loading the first level froze gravity too, so the flag is cleared to prove a new freeze.
    sawZeroGravity_ = false;
    const double t0 = Engine::Time::unscaledTimeAsDouble();
    gm_->RestartLastLevel();
    ASSERT_TRUE(RunUntil([&] { return levelLoads_ == 2; }));
    EXPECT_GE(levelLoadAt_ - t0, 2.0);
    EXPECT_TRUE(sawZeroGravity_);
    // The recorded value shows that gravity is already back when the level is announced, not some
    // frames later.
    EXPECT_EQ(gravityAtLevelLoad_, glm::vec3(0, -9.81f, 0));
    EXPECT_NE(SceneId(level), before);
    // The announcement can come before the scene list has settled, hence a second wait.
    ASSERT_TRUE(RunUntil([&] { return gm_->ActiveScenes().size() == 3; }));
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"DevArena", "LevelFinishScene", level}));
}

TEST_F(GameFlowTest, StartingTwiceIsRefused) {
    Engine::ScopedLogCapture log;
    gm_->RestartLastLevel();  // no session: nothing happens
    RunUntil([] { return false; }, 30);
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"Main"}));
    // Three calls without a frame between them: the first starts the session, and the two that
    // follow must leave one error of each kind.
    gm_->StartSession();
    gm_->StartSession();
    gm_->StartLevel("hex_sky");
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "The session has already started!!!"), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "Game has already started!!!"), 1);
}

TEST_F(GameFlowTest, AnAdditiveLocationLoadsItsSceneAtOnceAndMakesItActiveAFrameLater) {
    // The scenes are registered as JSON in memory, so the test needs no asset files for them.
    Engine::SceneManager::RegisterSceneData("Scenery", nlohmann::json::parse(R"({"objects":[{"name":"Hills"}]})"));
    Engine::SceneManager::RegisterSceneData(
        "WithScenery",
        nlohmann::json::parse(R"({"objects":[{"name":"Loader","components":[{"type":"AdditiveLocationLoader","levelToLoad":"Scenery"}]}]})"));
    Engine::Scene* level = Engine::SceneManager::LoadScene("WithScenery");
    Engine::SceneManager::SetActiveScene(level);
    Engine::Loop::RunFrame(1.0f / 60);  // Start: loaded at once
    ASSERT_NE(Engine::SceneManager::GetSceneByName("Scenery"), nullptr);
    // The scene is loaded but not yet active; the switch is seen only after the next frame.
    EXPECT_EQ(Engine::SceneManager::GetActiveScene(), level);
    Engine::Loop::RunFrame(1.0f / 60);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->name(), "Scenery");
    // The game flow does not count it among its scenes.
    EXPECT_EQ(gm_->ActiveScenes(), (Scenes{"Main"}));
}

TEST_F(GameFlowTest, ALocationThatLoadsItselfIsRefusedOnceInsteadOfMultiplying) {
    // Builds a scene with a single object whose loader names the given scene, so that scenes can
    // be pointed at themselves or at each other.
    const auto loaderOf = [](const char* scene) {
        return nlohmann::json{{"objects", {{{"name", "Loader"},
                                            {"components", {{{"type", "AdditiveLocationLoader"}, {"levelToLoad", scene}}}}}}}};
    };
    struct Case {
        const char* first;
        Scenes loaded;  // beside "Main"
        const char* error;
    };
    // In the second case Ping loads Pong, and Pong's request for Ping closes the circle and is
    // refused. Both scenes therefore stay loaded once, and the error spells out the chain.
    const Case cases[] = {
        {"Mirror", {"Mirror"}, "Scene 'Mirror' loads itself additively (Mirror -> Mirror)"},
        {"Ping", {"Ping", "Pong"}, "Scene 'Ping' loads itself additively (Ping -> Pong -> Ping)"},
    };
    for (const Case& c : cases) {
        Engine::SceneManager::RegisterSceneData("Mirror", loaderOf("Mirror"));
        Engine::SceneManager::RegisterSceneData("Ping", loaderOf("Pong"));
        Engine::SceneManager::RegisterSceneData("Pong", loaderOf("Ping"));
        Engine::ScopedLogCapture log;
        ASSERT_NE(Engine::SceneManager::LoadScene(c.first), nullptr);
        // Ten frames give a runaway chain time to show up as extra scenes or repeated errors.
        for (int i = 0; i < 10; ++i) Engine::Loop::RunFrame(1.0f / 60);
        Scenes loaded;
        for (Engine::Scene* s : Engine::SceneManager::GetLoadedScenes())
            if (s->name() != "Main") loaded.push_back(s->name());
        EXPECT_EQ(loaded, c.loaded) << c.first;
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, c.error), 1) << c.first;
        // The next case expects only its own scenes beside Main, so these are unloaded and two
        // frames are run to let the asynchronous unload finish.
        for (const auto& name : c.loaded) Engine::SceneManager::UnloadSceneAsync(name);
        for (int i = 0; i < 2; ++i) Engine::Loop::RunFrame(1.0f / 60);
    }
}

}  // namespace
