// Hexagon floors and party arenas through the real game flow, scene manager, physics and navigation:
// six characters (the player and five bots) on a small two-floor hexagon level and a small arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/TestGame.h"
#include "app/Composition.h"
#include "characters/BotController.h"
#include "characters/CharacterMovement.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/render/Shader.h"
#include "levels/hexagon/HexLevelController.h"
#include "levels/hexagon/Hexagon.h"
#include "levels/party/PartyLevelController.h"
#include "levels/party/PartyObstacle.h"
#include "presentation/InfoLevelWindow.h"
#include "progression/PlayerManager.h"

namespace {

using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::ICharacter;
using Kerfuzz::Game::GameManager;
using Kerfuzz::Level::HexLevelController;
using Kerfuzz::Level::PartyLevelController;

nlohmann::json Fixture(const char* name) {
    std::ifstream in(std::string(KERFUZZ_FIXTURES_DIR) + "/levels/" + name);
    return nlohmann::json::parse(in);
}

template <class T>
T* FindOne() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (!go->IsDestroyed())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

/// The component entry of `type` on the scene object named `name` (searched through the children).
nlohmann::json* ComponentOf(nlohmann::json& objects, const std::string& name, const std::string& type) {
    for (auto& o : objects) {
        if (o.value("name", "") == name)
            for (auto& c : o["components"])
                if (c.value("type", "") == type) return &c;
        if (o.contains("children"))
            if (auto* found = ComponentOf(o["children"], name, type)) return found;
    }
    return nullptr;
}

class FloorLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = KerfuzzTest::StartTestGame(dataDir_, "floors_" + KerfuzzTest::CurrentTestName());
        Engine::SceneManager::RegisterSceneData("DevArena", Fixture("BotDevArena.json"));
        Engine::SceneManager::RegisterSceneData("LevelFinishScene", Fixture("RaceFinishScene.json"));
        ASSERT_TRUE(game_->LoadMainScene());
        gm_ = &game_->Get<GameManager>();
        bus_ = &game_->Get<EventManager>();
        bus_->Subscribe<Kerfuzz::Event::LevelLoad>(this, &FloorLevelTest::OnLevelLoad);
        bus_->Subscribe<Kerfuzz::Event::StartLevel>(this, &FloorLevelTest::OnStart);
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, &FloorLevelTest::OnFinish);
        bus_->Subscribe<Kerfuzz::Event::CompleteLevelEvent>(this, &FloorLevelTest::OnComplete);
    }
    void TearDown() override {
        if (game_) {
            bus_->Unsubscribe<Kerfuzz::Event::LevelLoad>(this, &FloorLevelTest::OnLevelLoad);
            bus_->Unsubscribe<Kerfuzz::Event::StartLevel>(this, &FloorLevelTest::OnStart);
            bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &FloorLevelTest::OnFinish);
            bus_->Unsubscribe<Kerfuzz::Event::CompleteLevelEvent>(this, &FloorLevelTest::OnComplete);
            game_.reset();
        }
        Engine::Platform::AdNetwork::Reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }

    static double Now() { return Engine::Time::timeAsDouble(); }
    void OnLevelLoad() { loadAt_ = Now(); }
    void OnStart() {
        ++starts_;
        startAt_ = Now();
    }
    void OnFinish(const Kerfuzz::Event::FinishLevel& e) {
        ++finishes_;
        finishWin_ = e.IsWin;
    }
    void OnComplete() { ++completes_; }

    /// The level `id` played alone (scene data `scene`), `passing` qualifying.
    void Open(const std::string& id, const std::string& sceneName, const nlohmann::json& scene, int passing) {
        Engine::SceneManager::RegisterSceneData(sceneName, scene);
        for (auto& s : game_->Get<Kerfuzz::Level::LevelConfig>().LevelSoloInfos)
            if (s.IdLevel == id) s.CharactersPassing = passing;
        gm_->SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
        gm_->StartLevel(id);
        ASSERT_TRUE(RunUntil([&] { return loadAt_ > 0; }, 12));
        player_ = nullptr;
        bots_.clear();
        for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetAllCharacters()) {
            if (e->IsPlayer)
                player_ = e->Char;
            else
                bots_.push_back(e->Char);
        }
        ASSERT_NE(player_, nullptr);
        ASSERT_EQ(bots_.size(), 5u);
    }
    /// Presses the level information's close button once it can be closed, then waits for the start.
    void CloseInfoAndStart() {
        ASSERT_TRUE(RunUntil([&] {
            auto* info = FindOne<Kerfuzz::UI::InfoLevelWindow>();
            if (!info || !info->CanClose()) return false;
            info->CloseButton->Press();
            return true;
        }, 8));
        ASSERT_TRUE(RunUntil([&] { return starts_ > 0; }, 6));
    }
    bool RunUntil(const std::function<bool()>& cond, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (cond()) return true;
            for (auto& [c, dir] : steer_)
                if (auto* m = c->gameObject().GetComponent<CharacterMovement>()) m->moveDirection = dir;
            Engine::Loop::RunFrame(1.0f / 60);
        }
        return cond();
    }
    void RunFor(float seconds) { RunUntil([] { return false; }, seconds); }
    /// Drops `c` straight into the fall collider below the floors.
    void Fall(ICharacter* c, float y) {
        c->SetPosition({0, y, 0});
        RunFor(0.25f);
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    GameManager* gm_ = nullptr;
    EventManager* bus_ = nullptr;
    ICharacter* player_ = nullptr;
    std::vector<ICharacter*> bots_;
    std::map<ICharacter*, glm::vec3> steer_;
    int starts_ = 0, finishes_ = 0, completes_ = 0;
    double loadAt_ = 0, startAt_ = 0;
    bool finishWin_ = false;
};

// ---- hexagons ---------------------------------------------------------------------------------------

class HexLevelTest : public FloorLevelTest {
protected:
    void OpenHex(int passing, nlohmann::json scene = Fixture("HexSmall.json")) {
        Open("hex_sky", "Level_HexSky", scene, passing);
        hex_ = FindOne<HexLevelController>();
        ASSERT_NE(hex_, nullptr);
    }
    /// The standing tile nearest under `c`.
    Hexagon* TileUnder(ICharacter* c) const {
        const glm::vec3 p = c->gameObject().transform().position();
        Hexagon* best = nullptr;
        float bestD = 1e9f;
        for (Hexagon* h : hex_->Tiles()) {
            const glm::vec3 t = h->transform().position();
            const float d = glm::length(glm::vec2(t.x - p.x, t.z - p.z)) + std::abs(t.y - p.y) * 0.1f;
            if (h->gameObject().activeInHierarchy() && d < bestD) best = h, bestD = d;
        }
        return best;
    }
    HexLevelController* hex_ = nullptr;
};

TEST_F(HexLevelTest, FloorsComeOnePerSecondAndNoTileReactsBeforeTheStart) {
    OpenHex(3);
    // One floor at once, the second a second later, then the mesh and the level ready.
    EXPECT_EQ(hex_->FloorsBuilt(), 1);
    ASSERT_TRUE(RunUntil([&] { return gm_->IsLevelLoadComplete(); }, 4));
    EXPECT_NEAR(Now() - loadAt_, 2.0, 0.05);
    EXPECT_EQ(hex_->FloorsBuilt(), 2);
    EXPECT_EQ(hex_->Tiles().size(), 38u);
    EXPECT_GT(hex_->NavBuildMilliseconds(), 0.0);
    EXPECT_EQ(hex_->MaxPlayerDrop(), 3);

    // Everyone stands on the top floor through the countdown and walks about: nothing reacts.
    for (ICharacter* b : bots_) steer_[b] = {0.3f, 0, 0.3f};
    // A tile asked to listen twice (the bus refuses a second subscription) listens once.
    for (Hexagon* h : hex_->Tiles()) EXPECT_NO_THROW(h->Init(bus_));
    RunFor(1.0f);
    for (Hexagon* h : hex_->Tiles()) EXPECT_TRUE(h->IsActive());
    steer_.clear();
    CloseInfoAndStart();
    for (Hexagon* h : hex_->Tiles()) EXPECT_TRUE(h->GameStarted());
}

TEST_F(HexLevelTest, ATouchedTileWhitensOnItsOwnAndIsGoneItsTimeAfterTheFirstTouch) {
    OpenHex(3);
    ASSERT_TRUE(RunUntil([&] { return gm_->IsLevelLoadComplete(); }, 4));
    Hexagon* instant = nullptr;
    for (Hexagon* h : hex_->Tiles())
        if (h->gameObject().name() == "H-2_0" && h->transform().position().y < -1) instant = h;
    ASSERT_NE(instant, nullptr);
    // One tile of the lower floor vanishes at the start by itself, with no time at all.
    instant->deactivateTime = 0.0f;
    instant->destroyOnStart = true;
    CloseInfoAndStart();
    EXPECT_FALSE(instant->gameObject().activeSelf());  // the end state at once: no division by zero

    // Stood on since before the start, the player's tile counts as touched once the level runs.
    Hexagon* start = TileUnder(player_);
    ASSERT_NE(start, nullptr);
    RunFor(2.0f / 60);
    EXPECT_FALSE(start->IsActive());
    EXPECT_NEAR(start->TouchedAt(), startAt_, 2.5 / 60);
    const auto shared = start->mesh->sharedMaterial();
    // The player walks off its tile onto the next: that tile goes its time after the first touch.
    std::vector<Hexagon*> before;
    for (Hexagon* h : hex_->Tiles())
        if (!h->IsActive()) before.push_back(h);
    steer_[player_] = {1, 0, 0};
    Hexagon* touched = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        for (Hexagon* h : hex_->Tiles())
            if (!h->IsActive() && std::find(before.begin(), before.end(), h) == before.end()) touched = h;
        return touched != nullptr;
    }, 3));
    steer_.clear();
    EXPECT_NEAR(touched->TouchedAt(), Now(), 1.0 / 60 + 1e-6);
    const double at = touched->TouchedAt();
    RunFor(0.5f);
    ASSERT_TRUE(touched->gameObject().activeSelf());
    // Whitening through the tile's own property block; the shared material stays as it was.
    const glm::vec4 c = touched->mesh->propertyBlock().GetVector(Engine::Shader::PropertyToID("_Color"));
    EXPECT_GT(c.r + c.g + c.b, 2.4f);
    EXPECT_EQ(touched->mesh->sharedMaterial(), shared);
    EXPECT_LT(touched->mesh->transform().localPosition().y, -0.01f);
    ASSERT_TRUE(RunUntil([&] { return !touched->gameObject().activeSelf(); }, 1));
    EXPECT_NEAR(Now() - at, touched->deactivateTime, 1.5 / 60);
}

TEST_F(HexLevelTest, ThePlayersFallLosesAtOnce) {
    OpenHex(3);
    CloseInfoAndStart();
    Fall(player_, -12);
    EXPECT_EQ(finishes_, 1);
    EXPECT_FALSE(finishWin_);
    EXPECT_TRUE(hex_->FinishCharacters().empty());
    EXPECT_EQ(hex_->PlayerDrops(), 1);
    Fall(bots_[0], -12);  // later falls are not counted
    EXPECT_EQ(hex_->PlayerDrops(), 1);
}

TEST_F(HexLevelTest, TheLastNeededFallOfAnotherWinsWithPlaceZero) {
    OpenHex(3);
    CloseInfoAndStart();
    Fall(bots_[0], -12);
    Fall(bots_[0], -12);  // the same character twice counts once
    Fall(bots_[1], -12);
    EXPECT_EQ(finishes_, 0);
    EXPECT_NE(hex_->ConditionText().find("\n2/3"), std::string::npos);
    Fall(bots_[2], -12);
    EXPECT_EQ(finishes_, 1);
    EXPECT_TRUE(finishWin_);
    EXPECT_NE(hex_->ConditionText().find("\n3/3"), std::string::npos);
    ASSERT_EQ(hex_->FinishCharacters(), std::vector<ICharacter*>{player_});
    ASSERT_TRUE(RunUntil([&] { return completes_ > 0; }, 7));
    EXPECT_EQ(game_->Get<Kerfuzz::Player::PlayerManager>().OccupiedPlaces(), std::vector<int>{0});
}

TEST_F(HexLevelTest, FallsNeededAreCountedFromTheCharactersPlaced) {
    nlohmann::json scene = Fixture("HexSmall.json");
    auto& starts = (*ComponentOf(scene["objects"], "LevelController", "HexLevelController"))["startPositions"];
    starts.erase(starts.begin() + 4, starts.end());
    Engine::ScopedLogCapture log;
    // Six characters, four places, one qualifies: three must fall, not five (two are switched off).
    OpenHex(1, scene);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "More characters than the map(hex_sky)"), 1);
    ASSERT_EQ(hex_->Placed().size(), 4u);
    EXPECT_EQ(hex_->MaxPlayerDrop(), 3);
    int off = 0;
    for (ICharacter* c : bots_) off += c->gameObject().activeSelf() ? 0 : 1;
    off += player_->gameObject().activeSelf() ? 0 : 1;
    EXPECT_EQ(off, 2);
    CloseInfoAndStart();
    int fallen = 0;
    for (ICharacter* c : hex_->Placed())
        if (c != player_ && fallen < 3) Fall(c, -12), ++fallen;
    EXPECT_EQ(finishes_, 1);
    EXPECT_TRUE(finishWin_);
}

TEST_F(HexLevelTest, AnIdlePlayerFallsThroughWhileTheBotsKeepToStandingTiles) {
    OpenHex(1);
    CloseInfoAndStart();
    // The bots stand on a tile until it is about to go and step on to standing ones; the player, who
    // never moves, goes down with its tiles. A bot on a tile always has one to stand on or head for.
    int strayFrames = 0;
    ASSERT_TRUE(RunUntil([&] {
        for (ICharacter* b : bots_) {
            auto* bot = b->gameObject().GetComponent<Kerfuzz::Character::BotController>();
            const auto* m = bot->characterMovement;
            const bool onATile = hex_->Pilot().TileUnder(b->gameObject().transform().position()) != nullptr;
            if (onATile && m->IsStanding() && bot->IsSteering() && !hex_->Pilot().TargetOf(bot)) ++strayFrames;
        }
        return finishes_ > 0;
    }, 8));
    EXPECT_FALSE(finishWin_);
    EXPECT_EQ(hex_->PlayerDrops(), 1);  // the player's fall, no bot's
    for (ICharacter* b : bots_) EXPECT_GT(b->gameObject().transform().position().y, -8.0f);
    EXPECT_LT(strayFrames, 10);
}

TEST_F(HexLevelTest, BotsAreSentToTheBestAlignedStandingNeighbour) {
    OpenHex(3);
    CloseInfoAndStart();
    Hexagon* centre = nullptr;
    for (Hexagon* h : hex_->Tiles())
        if (h->gameObject().name() == "H0_0" && h->transform().position().y > -1) centre = h;
    ASSERT_NE(centre, nullptr);
    auto* bot = bots_[0]->gameObject().GetComponent<Kerfuzz::Character::BotController>();
    bots_[0]->SetPosition(centre->transform().position() + glm::vec3(0, 0.3f, 0));
    bots_[0]->SetDirection({1, 0, 0.05f});
    auto nameOf = [](Hexagon* h) { return h ? h->gameObject().name() : std::string("none"); };
    // Facing +x: the step neighbour at +x (q+1) and, past it, the jump neighbour (q+2).
    EXPECT_EQ(nameOf(centre->Guide(*bot, 1)), "H1_0");
    EXPECT_EQ(nameOf(centre->Guide(*bot, 0)), "H2_-1");
    for (Hexagon* n : centre->_step_pathes) n->gameObject().SetActive(false);
    // No standing step neighbour: the best jump neighbour, and the centre has twelve, so a jump.
    EXPECT_EQ(nameOf(centre->Guide(*bot, 1)), "H2_-1");
    EXPECT_EQ(centre->_jump_pathes.size(), 12u);
    for (Hexagon* n : centre->_jump_pathes) n->gameObject().SetActive(false);
    EXPECT_EQ(centre->Guide(*bot, 0), nullptr);
    EXPECT_EQ(centre->Guide(*bot, 1), nullptr);
}

// ---- party arenas -----------------------------------------------------------------------------------

class PartyLevelTest : public FloorLevelTest {
protected:
    void OpenParty(int passing) {
        Open("party_arena", "Level_PartyArena", Fixture("PartySmall.json"), passing);
        party_ = FindOne<PartyLevelController>();
        ASSERT_NE(party_, nullptr);
    }
    PartyLevelController* party_ = nullptr;
};

TEST_F(PartyLevelTest, ThePauseBetweenObstaclesFollowsTheCurveAndCopiesStopGrowingOnceEachKindCameBack) {
    OpenParty(3);
    CloseInfoAndStart();
    EXPECT_EQ(party_->SpawnTimes().size(), 1u);  // the first at the start
    // The fixture's curve: 20 tenths at the start falling straight to 5 at second 6.
    RunFor(7.5f);
    const auto& times = party_->SpawnTimes();
    ASSERT_GE(times.size(), 7u);
    EXPECT_NEAR(times[1] - times[0], 2.0, 1.5 / 60);
    for (size_t i = 1; i < times.size(); ++i) {
        const float t = static_cast<float>(times[i - 1] - startAt_);
        const float expected = std::max(0.5f, 2.0f - 0.25f * t);
        EXPECT_NEAR(times[i] - times[i - 1], expected, 1.5 / 60) << "pause " << i;
    }
    // Each trip is shorter than the shortest pause: once a kind came back, its one copy is reused.
    int copies = 0;
    for (int kind : {0, 1}) {
        EXPECT_LE(party_->CopiesOf(kind), 1) << "kind " << kind;
        copies += party_->CopiesOf(kind);
    }
    EXPECT_LT(copies, static_cast<int>(times.size()));

    // A curve at or below zero keeps a minimum pause instead of an obstacle every frame.
    for (float value : {0.0f, -4.0f}) {
        party_->spawnTimeDifficly = Engine::AnimationCurve({{0, value, 0, 0}});
        EXPECT_EQ(party_->SpawnPause(3), PartyLevelController::MIN_SPAWN_PAUSE) << value;
    }
    const size_t before = times.size();
    RunFor(1.0f);
    EXPECT_LE(party_->SpawnTimes().size(), before + 1 + static_cast<size_t>(1.0f / PartyLevelController::MIN_SPAWN_PAUSE));
}

TEST_F(PartyLevelTest, AFallenBotIsSwitchedOffAndThePlayersFallLoses) {
    OpenParty(3);
    CloseInfoAndStart();
    Fall(bots_[0], -10);
    EXPECT_FALSE(bots_[0]->gameObject().activeSelf());
    EXPECT_EQ(finishes_, 0);
    EXPECT_EQ(party_->PlayerDrops(), 1);
    Fall(player_, -10);
    EXPECT_EQ(finishes_, 1);
    EXPECT_FALSE(finishWin_);
    EXPECT_FALSE(player_->gameObject().activeSelf());
    Fall(bots_[1], -10);
    EXPECT_EQ(party_->PlayerDrops(), 2);
}

}  // namespace
