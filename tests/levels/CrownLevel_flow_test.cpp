// Crown tag through the real game flow, physics and navigation: the shipped crown castle with a short
// clock, six characters (the player stands still, the bots chase and roam), played to the time-out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Composition.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "levels/crown/CrownSolo.h"
#include "levels/crown/CrownSoloLevelController.h"
#include "presentation/InfoLevelWindow.h"

namespace {

using Kerfuzz::Character::ICharacter;
using Kerfuzz::Level::CrownSoloLevelController;

nlohmann::json Json(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

template <class T>
T* FindOne() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

int CountCrowns() {
    int n = 0;
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed() && go->GetComponent<CrownSolo>()) ++n;
    return n;
}

class CrownFlowTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (game_) {
            bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &CrownFlowTest::OnFinish);
            game_.reset();
        }
        Engine::Platform::AdNetwork::Reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }

    /// The shipped crown scene with `gameTime` seconds, and only the first `positions` start positions
    /// when given.
    void Start(int gameTime, int positions = -1) {
        ASSERT_TRUE(Kerfuzz::DeploymentSettings::Set("AdNetwork", "fill=0"));
        Engine::Platform::AdNetwork::Reset();
        Kerfuzz::App::ResetEngine();
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_crown_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(getpid()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);

        nlohmann::json scene = Json(std::string(KERFUZZ_ASSETS_DIR) + "/scenes/Level_CrownCastle.json");
        for (auto& obj : scene["objects"])
            for (auto& c : obj.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "CrownSoloLevelController") {
                    c["gameTime"] = gameTime;
                    if (positions >= 0) c["startPositions"].erase(c["startPositions"].begin() + positions, c["startPositions"].end());
                    obj["components"] = nlohmann::json::array({c});
                }
        Engine::SceneManager::RegisterSceneData("Level_CrownCastle", scene);
        Engine::SceneManager::RegisterSceneData("DevArena", Json(std::string(KERFUZZ_FIXTURES_DIR) + "/levels/BotDevArena.json"));
        ASSERT_TRUE(game_->LoadMainScene());
        bus_ = &game_->Get<EventManager>();
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, &CrownFlowTest::OnFinish);
        auto& gm = game_->Get<Kerfuzz::Game::GameManager>();
        gm.SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
        gm.StartLevel("crown_castle");
        ASSERT_TRUE(RunUntil([&] { return CloseInfo(); }, 12));
        ASSERT_TRUE(RunUntil([&] { return (level_ = FindOne<CrownSoloLevelController>()) && level_->state() ==
                                                 Kerfuzz::Level::BaseLevelController::State::Running; }, 8));
        ASSERT_EQ(level_->crowns.size(), 3u);
    }

    void OnFinish(const Kerfuzz::Event::FinishLevel&) {
        ++finishes_;
        // The wearers the moment the level ends.
        ownersAtEnd_.clear();
        for (CrownSolo* crown : level_->LiveCrowns())
            if (crown->Owner()) ownersAtEnd_.insert(crown->Owner());
    }

    bool CloseInfo() {
        auto* info = FindOne<Kerfuzz::UI::InfoLevelWindow>();
        if (!info || !info->CanClose()) return false;
        info->CloseButton->Press();
        return true;
    }

    /// Frames of 1/60 s until `cond`, noting every change of a crown's wearer with its time.
    bool RunUntil(const std::function<bool()>& cond, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (cond()) return true;
            Engine::Loop::RunFrame(1.0f / 60);
            if (!level_ || level_->state() != Kerfuzz::Level::BaseLevelController::State::Running) continue;
            for (CrownSolo* crown : level_->LiveCrowns()) {
                ICharacter*& last = owner_[crown];
                if (crown->Owner() != last) {
                    if (last) changes_[crown].push_back(Engine::Time::timeAsDouble());
                    last = crown->Owner();
                }
            }
        }
        return cond();
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    EventManager* bus_ = nullptr;
    CrownSoloLevelController* level_ = nullptr;
    std::map<CrownSolo*, ICharacter*> owner_;
    std::map<CrownSolo*, std::vector<double>> changes_;
    std::set<ICharacter*> ownersAtEnd_;
    int finishes_ = 0;
};

TEST_F(CrownFlowTest, TheWearersAtTheTimeOutFinishAndNoCrownChangesWithinItsCoolDown) {
    Start(12);
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 14));
    EXPECT_EQ(level_->SecondsLeft(), 0);

    // Exactly the three wearers, each once, are the finishers; the player only if wearing one.
    const auto& finishers = level_->FinishCharacters();
    EXPECT_EQ(std::set<ICharacter*>(finishers.begin(), finishers.end()), ownersAtEnd_);
    EXPECT_EQ(finishers.size(), 3u);
    EXPECT_EQ(level_->IsPlayerWin(), ownersAtEnd_.count(level_->Player()) == 1);

    // The bots did play tag, and no crown changed hands twice within its cool-down.
    size_t total = 0;
    for (const auto& [crown, times] : changes_) {
        total += times.size();
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], CrownSolo::kCoolDown - 1e-3) << crown->gameObject().name();
    }
    EXPECT_GT(total, 0u);

    // Nothing changes hands after the end; the crowns go with the level.
    const std::set<ICharacter*> ended = ownersAtEnd_;
    RunUntil([] { return false; }, 1.5f);
    for (CrownSolo* crown : level_->LiveCrowns()) EXPECT_TRUE(ended.count(crown->Owner())) << crown->gameObject().name();
    EXPECT_EQ(finishes_, 1);
    ASSERT_TRUE(RunUntil([&] { return !FindOne<CrownSoloLevelController>(); }, 20));
    level_ = nullptr;
    RunUntil([] { return false; }, 0.1f);
    EXPECT_EQ(CountCrowns(), 0);
}

TEST_F(CrownFlowTest, CrownsBeyondThePlacedCharactersStayUnownedAndOff) {
    Start(3, 2);  // six characters, two start positions, three crowns
    std::vector<CrownSolo*> crowns = level_->LiveCrowns();
    ASSERT_EQ(crowns.size(), 3u);
    EXPECT_NE(crowns[0]->Owner(), nullptr);
    EXPECT_NE(crowns[1]->Owner(), nullptr);
    EXPECT_EQ(crowns[2]->Owner(), nullptr);
    EXPECT_FALSE(crowns[2]->gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 5));
    // The unowned crown adds no one (and no null) to the finishers.
    const auto& finishers = level_->FinishCharacters();
    EXPECT_EQ(finishers.size(), 2u);
    for (ICharacter* c : finishers) EXPECT_NE(c, nullptr);
}

}  // namespace
