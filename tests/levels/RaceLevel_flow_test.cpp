// Race levels through the real game flow, scene manager and physics: a small straight course with a
// finish line, two checkpoints and a drop trigger, six characters, the level HUD and the level finish
// scene with its elimination screen and celebration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Composition.h"
#include "characters/CharacterBot.h"
#include "characters/CharacterMovement.h"
#include "characters/CharacterPlayer.h"
#include "characters/CharactersManager.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "levels/BaseLevelController.h"
#include "engine/physics/Rigidbody.h"
#include "levels/CheckpointController.h"
#include "levels/dropout/DropoutController.h"
#include "levels/race/RaceLevelController.h"
#include "monetisation/ResurrectionManager.h"
#include "presentation/InfoLevelWindow.h"
#include "presentation/LevelUI.h"
#include "progression/BattlePassManager.h"
#include "progression/EconomyManager.h"
#include "progression/PlayerManager.h"
#include "progression/WinSesionController.h"
#include "ui/LocalizationWrapper.h"

namespace {

using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::ICharacter;
using Kerfuzz::Game::GameManager;
using Kerfuzz::Level::LevelManager;
using Kerfuzz::Level::RaceLevelController;
using Status = LevelManager::StatusSession;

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

class RaceFlowTest : public ::testing::Test {
protected:
    void SetUp() override { Start("fill=0"); }
    void TearDown() override {
        Stop();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }
    /// A fresh game whose ad network behaves as `network` says (no rewarded ads by default).
    void Start(const std::string& network) {
        ASSERT_TRUE(Kerfuzz::DeploymentSettings::Set("AdNetwork", network));
        Engine::Platform::AdNetwork::Reset();
        Kerfuzz::App::ResetEngine();
        Kerfuzz::Configs::SetUrlTimeServers("http://127.0.0.1:1/a", "http://127.0.0.1:1/b");
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_race_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(getpid()));
        if (!game_) std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        Engine::SceneManager::RegisterSceneData("DevArena", Fixture("RaceDevArena.json"));
        Engine::SceneManager::RegisterSceneData("Level_RaceMeadow", Fixture("RaceTrack.json"));
        Engine::SceneManager::RegisterSceneData("LevelFinishScene", Fixture("RaceFinishScene.json"));
        ASSERT_TRUE(game_->LoadMainScene());
        gm_ = &game_->Get<GameManager>();
        lm_ = &game_->Get<LevelManager>();
        bus_ = &game_->Get<EventManager>();
        // Three qualify, in either mode.
        auto& config = game_->Get<Kerfuzz::Level::LevelConfig>();
        for (auto& s : config.LevelSeriesInfos)
            if (s.IdLevel == "race_meadow") s.CharactersPassing = 3, s.NumberQueue = 0;
        std::erase_if(config.LevelSeriesInfos, [](const auto& s) { return s.IdLevel == "race_slopes"; });
        for (auto& s : config.LevelSoloInfos)
            if (s.IdLevel == "race_meadow") s.CharactersPassing = 3;
        bus_->Subscribe<Kerfuzz::Event::LevelLoad>(this, &RaceFlowTest::OnLevelLoad);
        bus_->Subscribe<Kerfuzz::Event::LevelReady>(this, &RaceFlowTest::OnLevelReady);
        bus_->Subscribe<Kerfuzz::Event::StartLevel>(this, &RaceFlowTest::OnStart);
        bus_->Subscribe<Kerfuzz::Event::FinishLevel>(this, &RaceFlowTest::OnFinish);
        bus_->Subscribe<Kerfuzz::Event::CompleteLevelEvent>(this, &RaceFlowTest::OnComplete);
        bus_->Subscribe<Game_PlayMusic>(this, &RaceFlowTest::OnMusic);
    }
    void Stop() {
        if (!game_) return;
        bus_->Unsubscribe<Kerfuzz::Event::LevelLoad>(this, &RaceFlowTest::OnLevelLoad);
        bus_->Unsubscribe<Kerfuzz::Event::LevelReady>(this, &RaceFlowTest::OnLevelReady);
        bus_->Unsubscribe<Kerfuzz::Event::StartLevel>(this, &RaceFlowTest::OnStart);
        bus_->Unsubscribe<Kerfuzz::Event::FinishLevel>(this, &RaceFlowTest::OnFinish);
        bus_->Unsubscribe<Kerfuzz::Event::CompleteLevelEvent>(this, &RaceFlowTest::OnComplete);
        bus_->Unsubscribe<Game_PlayMusic>(this, &RaceFlowTest::OnMusic);
        game_.reset();
        Engine::Platform::AdNetwork::Reset();
    }

    static double Now() { return Engine::Time::timeAsDouble(); }
    void OnLevelLoad() { ++loads_; }
    void OnLevelReady() { readyAt_ = Now(); }
    void OnStart() {
        ++starts_;
        startAt_ = Now();
        musicBeforeStart_ = gameplayMusic_ > 0;
    }
    void OnFinish(const Kerfuzz::Event::FinishLevel& e) {
        ++finishes_;
        finishAt_ = Now();
        finishWin_ = e.IsWin;
        running_.clear();  // nobody runs on after the end
    }
    void OnComplete(const Kerfuzz::Event::CompleteLevelEvent& e) {
        ++completes_;
        completeAt_ = Now();
        completeWin_ = e.IsWin;
    }
    void OnMusic(const Game_PlayMusic& m) {
        if (m.Name == "gameplay") ++gameplayMusic_;
    }

    /// Frames of 1/60 s until `cond`, the running characters heading for the finish line.
    bool RunUntil(const std::function<bool()>& cond, float maxSeconds = 40) {
        const int frames = static_cast<int>(maxSeconds * 60);
        for (int i = 0; i < frames; ++i) {
            if (cond()) return true;
            for (ICharacter* c : running_)
                if (auto* m = c->gameObject().GetComponent<CharacterMovement>()) m->moveDirection = {0, 0, 1};
            Engine::Loop::RunFrame(1.0f / 60);
            if (auto* d = FindOne<Kerfuzz::Dropout::DropoutController>(); d && d->LostText) {
                const std::string& t = d->LostText->text;
                if (!t.empty() && (counter_.empty() || counter_.back() != t)) counter_.push_back(t);
            }
        }
        return cond();  // conditions with a side effect (a press) run once more only after a timeout
    }
    void RunFor(float seconds) {
        RunUntil([] { return false; }, seconds);
    }

    /// Starts a session (series) or the one level (solo) and plays until the countdown has ended.
    void PlayToStart(bool solo) {
        if (solo) {
            gm_->SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
            gm_->StartLevel("race_meadow");
        } else {
            gm_->SetGameMode(Kerfuzz::Game::GameMode::Series);
            gm_->StartSession();
        }
        ASSERT_TRUE(RunUntil([&] { return CloseInfo(); }, 12));
        ASSERT_TRUE(RunUntil([&] { return starts_ > 0; }, 6));
        race_ = FindOne<RaceLevelController>();
        ASSERT_NE(race_, nullptr);
        player_ = race_->Player();
        ASSERT_NE(player_, nullptr);
        bots_.clear();
        for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetAllCharacters())
            if (!e->IsPlayer) bots_.push_back(e->Char);
        ASSERT_EQ(bots_.size(), 5u);
        RunFor(0.3f);  // the bodies settle on their feet
    }
    /// Presses the level information's close button once it shows.
    bool CloseInfo() {
        auto* info = FindOne<Kerfuzz::UI::InfoLevelWindow>();
        if (!info || !info->CanClose()) return false;
        info->CloseButton->Press();
        return true;
    }
    Engine::UI::Button* PanelButton(const char* name) {
        Engine::Scene* level = Engine::SceneManager::GetSceneByName("Level_RaceMeadow");
        Engine::GameObject* hud = level ? level->Find("HUD/Resurrection") : nullptr;
        if (!hud || !hud->activeInHierarchy()) return nullptr;
        return hud->transform().Find(name)->gameObject().GetComponent<Engine::UI::Button>();
    }
    int Qualified() const {
        int n = 0;
        for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetActiveCharacters())
            n += e->IsDropped ? 0 : 1;
        return n;
    }
    bool Dropped(const ICharacter* c) const {
        for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetAllCharacters())
            if (e->Char == c) return e->IsDropped;
        return false;
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    GameManager* gm_ = nullptr;
    LevelManager* lm_ = nullptr;
    EventManager* bus_ = nullptr;
    RaceLevelController* race_ = nullptr;
    ICharacter* player_ = nullptr;
    std::vector<ICharacter*> bots_;
    std::vector<ICharacter*> running_;
    std::vector<std::string> counter_;
    int loads_ = 0, starts_ = 0, finishes_ = 0, completes_ = 0, gameplayMusic_ = 0;
    double readyAt_ = 0, startAt_ = 0, finishAt_ = 0, completeAt_ = 0;
    bool finishWin_ = false, completeWin_ = false, musicBeforeStart_ = false;
};

TEST_F(RaceFlowTest, AnIdlePlayerIsOutOnceThePassingCountOfBotsHasCrossed) {
    PlayToStart(false);
    // The countdown: 0.5 s, three steps of 1 s, half a step for the start word; the music comes first.
    EXPECT_NEAR(startAt_ - readyAt_, 4.0, 0.1);
    EXPECT_TRUE(musicBeforeStart_);
    running_ = bots_;
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 15));
    EXPECT_FALSE(finishWin_);
    ASSERT_EQ(race_->FinishCharacters().size(), 3u);
    EXPECT_EQ(race_->PlayerFinishes(), 3);
    for (ICharacter* c : race_->FinishCharacters()) EXPECT_NE(c, player_);

    // No token, no ad: the finish pause, then the level completes with exactly the three qualifiers.
    ASSERT_TRUE(RunUntil([&] { return completes_ > 0; }, 7));
    EXPECT_NEAR(completeAt_ - finishAt_, Kerfuzz::Level::BaseLevelController::FINISH_PAUSE, 0.05);
    EXPECT_FALSE(completeWin_);
    EXPECT_EQ(Qualified(), 3);
    EXPECT_TRUE(Dropped(player_));
    for (ICharacter* c : race_->FinishCharacters()) EXPECT_FALSE(Dropped(c));

    // The elimination screen counts the three drops down, then hands the loss over.
    const double opened = Now();
    ASSERT_TRUE(RunUntil([&] { return lm_->_statusSession == Status::Lose; }, 8));
    const double k = 3;
    EXPECT_NEAR(Now() - opened, 1.5 + 1.5 + 0.08 * k + 1.5, 0.1);
    using Kerfuzz::Localization::LocalizationWrapper;
    const std::vector<std::string> expected = {
        LocalizationWrapper::FormatLoc("Game.Dropout.Remain", 6), LocalizationWrapper::FormatLoc("Game.Dropout.Remain", 5),
        LocalizationWrapper::FormatLoc("Game.Dropout.Remain", 4), LocalizationWrapper::FormatLoc("Game.Dropout.Remain", 3),
        LocalizationWrapper::FormatLoc("Game.Dropout.Qualified", 3)};
    EXPECT_EQ(counter_, expected);

    // Bots crossing after the end change nothing, and nothing happens twice.
    RunFor(3);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(completes_, 1);
}

TEST_F(RaceFlowTest, ThePlayerCrossingSecondWinsAtPlaceOneAndIsRewardedOnce) {
    PlayToStart(true);
    running_ = {bots_[0]};
    RunFor(0.6f);
    running_.push_back(player_);
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 15));
    EXPECT_TRUE(finishWin_);
    ASSERT_EQ(race_->FinishCharacters().size(), 2u);
    EXPECT_EQ(race_->FinishCharacters()[0], bots_[0]);
    EXPECT_EQ(race_->FinishCharacters()[1], player_);

    auto& economy = game_->Get<Kerfuzz::Economy::EconomyManager>();
    auto& pass = game_->Get<Kerfuzz::BattlePass::BattlePassManager>();
    const int soft = economy.SoftMoney();
    const int points = pass.ExpCount();
    // The one level of the session was won: the celebration, not the elimination screen, hands over.
    ASSERT_TRUE(RunUntil([&] { return lm_->_statusSession == Status::Win; }, 12));
    EXPECT_EQ(completes_, 1);
    EXPECT_TRUE(completeWin_);
    EXPECT_FALSE(FindOne<Kerfuzz::Dropout::DropoutController>()->IsOpen());
    EXPECT_TRUE(FindOne<Kerfuzz::WinSesion::WinSesionController>()->HandedOver());
    EXPECT_EQ(game_->Get<Kerfuzz::Player::PlayerManager>().OccupiedPlaces(), std::vector<int>{1});
    // Place 1 is the row (1, 2): 70 plus 10..29, and 20 points.
    EXPECT_GE(economy.SoftMoney() - soft, 80);
    EXPECT_LE(economy.SoftMoney() - soft, 99);
    EXPECT_EQ(pass.ExpCount() - points, 20);
    EXPECT_EQ(Qualified(), 3);  // two crossed, one bot spared

    const int credited = economy.SoftMoney();
    RunFor(3);
    EXPECT_EQ(economy.SoftMoney(), credited);
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(completes_, 1);
}

TEST_F(RaceFlowTest, AFallenCharacterComesBackAtTheLastCheckpointItTouched) {
    Engine::ScopedLogCapture log;
    PlayToStart(false);
    auto* checkpoints = FindOne<Kerfuzz::Level::Checkpoint::CheckpointController>();
    ASSERT_NE(checkpoints, nullptr);
    auto fall = [&](ICharacter* c, float height = -6.5f) {
        c->SetPosition({0, height, 5});
        RunFor(0.2f);
        return c->gameObject().transform().position();
    };

    // Through both checkpoints, then into the drop: back at one of checkpoint 1's spawn points.
    running_ = {player_};
    ASSERT_TRUE(RunUntil([&] { return checkpoints->CheckpointOf(player_) == 1; }, 5));
    running_.clear();
    glm::vec3 back = fall(player_);
    EXPECT_NEAR(back.z, 11, 0.5);
    EXPECT_NEAR(std::abs(back.x), 2, 0.5);
    EXPECT_EQ(checkpoints->Respawns(player_), 1);

    // Touching an earlier checkpoint later makes it the one that counts.
    player_->SetPosition({0, 0.05f, -1.2f});
    ASSERT_TRUE(RunUntil([&] { return checkpoints->CheckpointOf(player_) == 0; }, 1));
    back = fall(player_);
    EXPECT_NEAR(back.z, -2, 0.5);

    // A bot that never touched a checkpoint goes to the first one, with an error.
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "Character isn't bestanden checkpoint!!!"), 0);
    // It tumbled as it fell: it comes back on its feet, not upside down.
    const glm::quat upsideDown = glm::angleAxis(glm::radians(180.0f), glm::vec3(1, 0, 0));
    bots_[4]->gameObject().transform().SetRotation(upsideDown);
    if (auto* rb = bots_[4]->Rigidbody()) rb->SetRotation(upsideDown);
    back = fall(bots_[4], -6.5f + 1.8f);  // its body where an upright one's would be
    EXPECT_NEAR(back.z, -2, 0.5);
    EXPECT_GT(glm::dot(bots_[4]->gameObject().transform().up(), glm::vec3(0, 1, 0)), 0.9f);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "Character isn't bestanden checkpoint!!!"), 1);

    // After the end, a fall leaves the character where it fell.
    running_ = {bots_[0], bots_[1], bots_[2]};
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 15));
    const int before = checkpoints->Respawns(bots_[3]);
    back = fall(bots_[3]);
    EXPECT_LT(back.y, -3);
    EXPECT_EQ(checkpoints->Respawns(bots_[3]), before);
}

TEST_F(RaceFlowTest, ATokenBuysOneResurrectionPerSessionAndASecondPressSpendsNothing) {
    auto& resurrection = game_->Get<Kerfuzz::Resurrection::ResurrectionManager>();
    resurrection.AddRespawnTokens(2);
    PlayToStart(false);
    running_ = bots_;
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 15));
    EXPECT_FALSE(finishWin_);
    // The offer comes 4 s after the finish, instead of the finish pause.
    ASSERT_TRUE(RunUntil([&] { return PanelButton("Apply") != nullptr; }, 5));
    EXPECT_NEAR(Now() - finishAt_, Kerfuzz::Level::BaseLevelController::RESURRECTION_PAUSE, 0.05);
    Engine::UI::Button* apply = PanelButton("Apply");
    apply->Press();
    apply->Press();
    EXPECT_EQ(resurrection.CountToken(), 1);
    EXPECT_FALSE(resurrection.IsPossibly());

    // The level reloads; nobody was dropped and no place recorded for the failed attempt.
    ASSERT_TRUE(RunUntil([&] { return loads_ == 2; }, 6));
    EXPECT_EQ(completes_, 0);
    EXPECT_EQ(Qualified(), 6);
    EXPECT_TRUE(game_->Get<Kerfuzz::Player::PlayerManager>().OccupiedPlaces().empty());

    // The second loss of the session is final: no offer, the finish pause, one completion.
    starts_ = finishes_ = 0;
    ASSERT_TRUE(RunUntil([&] { return CloseInfo(); }, 6));
    ASSERT_TRUE(RunUntil([&] { return starts_ > 0; }, 6));
    race_ = FindOne<RaceLevelController>();
    running_ = {};
    for (const auto& e : game_->Get<Kerfuzz::Character::CharactersManager>().GetAllCharacters())
        if (!e->IsPlayer) running_.push_back(e->Char);
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 15));
    ASSERT_TRUE(RunUntil([&] { return completes_ > 0; }, 7));
    EXPECT_NEAR(completeAt_ - finishAt_, Kerfuzz::Level::BaseLevelController::FINISH_PAUSE, 0.05);
    EXPECT_EQ(resurrection.CountToken(), 1);
    EXPECT_EQ(completes_, 1);
}

TEST_F(RaceFlowTest, WithoutATokenAWatchedAdBuysTheResurrection) {
    Stop();
    Start("fill=1,latency=0.2,duration=1,close=0,auto=1");
    auto& resurrection = game_->Get<Kerfuzz::Resurrection::ResurrectionManager>();
    ASSERT_EQ(resurrection.CountToken(), 0);
    PlayToStart(false);
    running_ = bots_;
    ASSERT_TRUE(RunUntil([&] { return PanelButton("Apply") != nullptr; }, 20));
    EXPECT_TRUE(resurrection.IsUseAd());
    PanelButton("Apply")->Press();
    PanelButton("Apply")->Press();  // while the ad plays: nothing more
    ASSERT_TRUE(RunUntil([&] { return loads_ == 2; }, 8));
    EXPECT_TRUE(resurrection.IsUseAdResurrectionInGame());
    EXPECT_FALSE(resurrection.IsPossibly());
    EXPECT_EQ(completes_, 0);
}

TEST_F(RaceFlowTest, DecliningTheOfferCompletesTheLevelAtOnceAndOnlyOnce) {
    auto& resurrection = game_->Get<Kerfuzz::Resurrection::ResurrectionManager>();
    resurrection.AddRespawnTokens(1);
    PlayToStart(false);
    running_ = bots_;
    ASSERT_TRUE(RunUntil([&] { return PanelButton("Close") != nullptr; }, 20));
    Engine::UI::Button* close = PanelButton("Close");
    close->Press();
    EXPECT_EQ(completes_, 1);  // in the same call, no further pause
    close->Press();
    if (Engine::UI::Button* apply = PanelButton("Apply")) apply->Press();
    RunFor(0.5f);
    EXPECT_EQ(completes_, 1);
    EXPECT_EQ(resurrection.CountToken(), 1);
    EXPECT_TRUE(Dropped(player_));
    ASSERT_TRUE(RunUntil([&] { return lm_->_statusSession == Status::Lose; }, 8));
}

TEST_F(RaceFlowTest, ABrokenCourseStillEndsWithOneErrorPerFault) {
    Engine::SceneManager::RegisterSceneData("Level_RaceMeadow", Fixture("RaceBroken.json"));
    Engine::ScopedLogCapture log;
    PlayToStart(false);
    // The scene brings no HUD: the level got the standard one, in its own scene.
    ASSERT_NE(race_->LevelUI, nullptr);
    EXPECT_EQ(race_->LevelUI->gameObject().scene(), race_->gameObject().scene());
    running_ = bots_;
    // Nobody can reach the finish: the race's clock ends it.
    ASSERT_TRUE(RunUntil([&] { return finishes_ > 0; }, 35));
    EXPECT_FALSE(finishWin_);
    ASSERT_TRUE(RunUntil([&] { return lm_->_statusSession == Status::Lose; }, 15));
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "More characters than the map(race_meadow)"), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "has no checkpoints!!!"), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "the time ran out"), 1);
    EXPECT_EQ(completes_, 1);
    EXPECT_EQ(Qualified(), 3);
}

}  // namespace
