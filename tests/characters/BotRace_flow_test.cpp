// Bots run a race on their own through the real game flow: a course with a navigation surface, a
// gap crossed by off-mesh links, point clouds from the start to beyond the finish, an idle player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/TestGame.h"
#include "app/Composition.h"
#include "characters/BotController.h"
#include "characters/CharactersManager.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "presentation/InfoLevelWindow.h"

namespace {

using Kerfuzz::Character::BotController;

// A missing or empty fixture makes the parse throw, so a wrong name fails the test in SetUp
// instead of running it on an empty scene.
nlohmann::json Fixture(const char* name) {
    std::ifstream in(std::string(KERFUZZ_FIXTURES_DIR) + "/levels/" + name);
    return nlohmann::json::parse(in);
}

// Scans the world anew on each call and takes at most one T per object. The pointers are borrowed,
// so they are good only while their objects live; destroyed objects still in the list are skipped.
template <class T>
std::vector<T*> FindAll() {
    std::vector<T*> out;
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed())
            if (auto* c = go->GetComponent<T>()) out.push_back(c);
    return out;
}

class BotRaceFlowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        game_ = KerfuzzTest::StartTestGame(dataDir_, "botrace");
        // Registered before the main scene loads and the level starts, so that loading by these
        // names finds the small fixtures.
        Engine::SceneManager::RegisterSceneData("DevArena", Fixture("BotDevArena.json"));
        Engine::SceneManager::RegisterSceneData("Level_RaceMeadow", Fixture("BotTrack.json"));
        Engine::SceneManager::RegisterSceneData("LevelFinishScene", Fixture("RaceFinishScene.json"));
        ASSERT_TRUE(game_->LoadMainScene());
        auto& config = game_->Get<Kerfuzz::Level::LevelConfig>();
        // Three places for five bots and a player: the third bot across fills them and ends the
        // level with the idle player out. This has to be set before StartLevel.
        for (auto& s : config.LevelSoloInfos)
            if (s.IdLevel == "race_meadow") s.CharactersPassing = 3;
        for (auto& c : config.CommonLevelInfos)
            if (c.IdLevel == "race_meadow") {
                c.CharactersSettings.CarefulBots = GetParam();
                // The course is run towards +z, which is why the test measures progress by z.
                c.CharactersSettings.StartDirection = {0, 0, 1};
            }
        bus_ = &game_->Get<EventManager>();
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, &BotRaceFlowTest::OnFinish);
    }
    void TearDown() override {
        // The bus was taken from game_, so the subscription has to go before game_ is reset.
        if (game_) bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &BotRaceFlowTest::OnFinish);
        game_.reset();
        Engine::Platform::AdNetwork::Reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    void OnFinish(const Kerfuzz::Event::FinishLevel& e) {
        ++finishes_;
        finishWin_ = e.IsWin;
    }
    // Turns seconds into frames of 1/60 s: 12 s is at most 720 frames. A condition that never
    // holds just lets the time pass, as with the 0.1 s (6 frames) after the finish.
    static bool RunUntil(const std::function<bool()>& cond, float seconds) {
        return Engine::Loop::RunUntil(cond, static_cast<int>(seconds * 60), 1.0f / 60);
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    EventManager* bus_ = nullptr;
    int finishes_ = 0;
    // Starts as true so that the expected loss can only come from a received event.
    bool finishWin_ = true;
};

TEST_P(BotRaceFlowTest, BotsRunTheCourseOverTheGapAndQualifyWhileTheIdlePlayerIsOut) {
    auto& gm = game_->Get<Kerfuzz::Game::GameManager>();
    gm.SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
    gm.StartLevel("race_meadow");
    ASSERT_TRUE(RunUntil(
        [] {
            for (auto* info : FindAll<Kerfuzz::UI::InfoLevelWindow>())
                if (info->CanClose()) {
                    // Returning true right after the press ends the wait, so the button is pressed
                    // once.
                    info->CloseButton->Press();
                    return true;
                }
            return false;
        },
        12));
    // The emptiness check comes first because front() on an empty vector is undefined.
    ASSERT_TRUE(RunUntil([] { return !FindAll<BotController>().empty() && FindAll<BotController>().front()->IsSteering(); }, 8));
    ASSERT_TRUE(Engine::NavMesh::HasData());
    const auto bots = FindAll<BotController>();
    ASSERT_EQ(bots.size(), 5u);
    for (BotController* b : bots) EXPECT_EQ(b->carefulBot, GetParam()) << "the level's setting, read at the start";

    // A good runner needs about 4 s for the 23 units; the bots get three times that.
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 12)) << "no three bots crossed";
    EXPECT_EQ(finishes_, 1);
    EXPECT_FALSE(finishWin_);
    int over = 0;
    // Counted as at least three, since further bots may be past z = 10 by the time the wait ends.
    for (BotController* b : bots) over += b->transform().position().z > 10 ? 1 : 0;
    EXPECT_GE(over, 3);
    // The level over, the bots stand down and their agents go.
    RunUntil([] { return false; }, 0.1f);
    for (BotController* b : bots) {
        EXPECT_FALSE(b->IsSteering());
        EXPECT_EQ(b->navMeshAgent(), nullptr);
    }
}

// The generator names the two runs Chasing (false) and Careful (true) in the test output.
INSTANTIATE_TEST_SUITE_P(Modes, BotRaceFlowTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Careful" : "Chasing"; });

}  // namespace
