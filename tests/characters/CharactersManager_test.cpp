// The character registry's registration, dropout and removal rules, with the real services.
#include "characters/CharactersManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Composition.h"
#include "characters/CharacterBot.h"
#include "characters/CharacterPlayer.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/PreferencesStore.h"
#include "progression/PlayerManager.h"

namespace {

using Kerfuzz::Character::CharacterBot;
using Kerfuzz::Character::CharacterPlayer;
using Kerfuzz::Character::CharactersManager;
using Kerfuzz::Character::ICharacter;

class CharactersManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kerfuzz::App::ResetEngine();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("kerfuzz_registry_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir_);
        Kerfuzz::App::Composition::Options o;
        o.dataDir = dataDir_.string();
        o.assetsDir = KERFUZZ_ASSETS_DIR;
        game_ = std::make_unique<Kerfuzz::App::Composition>(o);
        registry_ = &game_->Get<CharactersManager>();
        registry_->ResetCharacter();
    }
    void TearDown() override {
        game_.reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dataDir_);
    }

    template <class T>
    T& Spawn(const std::string& name) {
        auto& c = Engine::GameObject::Create(name).AddComponent<T>();
        c.Inject(game_->container());
        return c;
    }
    // Characters register when they start: in the next frame.
    static void Start() { Engine::Loop::RunFrame(1.0f / 60); }

    // A solo level whose passing count is `passing`, being played now.
    void PlayLevel(int passing) {
        auto& config = game_->Get<Kerfuzz::Level::LevelConfig>();
        config.LevelSoloInfos.push_back({"registry_test", passing, 60});
        game_->Get<Kerfuzz::Game::GameManager>().SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
        game_->Get<Kerfuzz::Level::LevelManager>().StartLevel("registry_test");
    }
    const std::vector<int>& Places() { return game_->Get<Kerfuzz::Player::PlayerManager>().OccupiedPlaces(); }

    int Count(bool dropped) const {
        return static_cast<int>(std::count_if(registry_->GetAllCharacters().begin(), registry_->GetAllCharacters().end(),
                                              [&](const auto& e) { return e->IsDropped == dropped; }));
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    CharactersManager* registry_ = nullptr;
};

TEST_F(CharactersManagerTest, FullRegistryTurnsBotsAwayButAlwaysTakesThePlayer) {
    registry_->SetMaxCountChar(2);
    auto& a = Spawn<CharacterBot>("A");
    auto& b = Spawn<CharacterBot>("B");
    auto& c = Spawn<CharacterBot>("C");
    Start();
    EXPECT_FALSE(c.gameObject().activeSelf());  // third bot: no room
    ASSERT_EQ(registry_->GetAllCharacters().size(), 2u);
    ICharacter* first = registry_->GetAllCharacters()[0]->Char;

    auto& player = Spawn<CharacterPlayer>("Player");
    Start();
    const auto& all = registry_->GetAllCharacters();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Char, &player);
    EXPECT_TRUE(all[0]->IsPlayer);
    EXPECT_EQ(registry_->Player(), all[0]);
    EXPECT_FALSE(first->gameObject().activeSelf());  // the bot it replaced is switched off
    ICharacter* kept = all[1]->Char;
    EXPECT_TRUE(kept == &a || kept == &b);
    EXPECT_TRUE(kept->gameObject().activeSelf());
}

TEST_F(CharactersManagerTest, NewcomersGoInAtRandomButNeverLast) {
    // Every later bot lands before some earlier one, so the first bot ends last whatever the draws.
    for (uint64_t seed : {1u, 2u, 3u, 42u}) {
        registry_->ResetCharacter();
        Engine::Random::InitState(seed);
        std::vector<ICharacter*> bots;
        for (int i = 0; i < 6; ++i) bots.push_back(&Spawn<CharacterBot>("Bot" + std::to_string(i)));
        Start();
        ASSERT_EQ(registry_->GetAllCharacters().size(), 6u);
        EXPECT_EQ(registry_->GetAllCharacters().back()->Char, bots[0]) << seed;
    }
}

TEST_F(CharactersManagerTest, DropoutSparesRandomBotsUpToThePassingCount) {
    struct Case {
        int active, passing;
        int winners;      // the first `winners` of the registry qualify
        int playerPlace;  // player's index among the winners, -1: not among them
        int expectedPlace, expectedDropped;
    };
    const Case cases[] = {
        {10, 6, 4, -1, 6, 4},  // two of six losing bots spared; the player never
        {10, 6, 4, 0, 0, 4},   // first to qualify: place 0
        {10, 6, 6, 2, 2, 4},   // exactly active - passing losers: nobody spared
        {5, 5, 2, -1, 5, 1},   // everyone could pass but the player didn't: only the player drops
        {8, 3, 5, 4, 4, 3},    // more qualified than the quota: nobody extra drops
        {5, 8, 5, 0, 0, 0},    // a quota above the field, everyone across: nobody drops
        {5, 8, 3, 1, 1, 0},    // a quota above the field: every loser is spared
        {5, 8, 2, -1, 8, 1},   // ... but never the player
    };
    for (const Case& c : cases) {
        TearDown();  // a fresh game for every case
        SetUp();
        PlayLevel(c.passing);
        auto& player = Spawn<CharacterPlayer>("Player");
        for (int i = 1; i < c.active; ++i) Spawn<CharacterBot>("Bot" + std::to_string(i));
        Start();
        std::vector<ICharacter*> winners;
        for (const auto& e : registry_->GetAllCharacters())
            if (!e->IsPlayer && static_cast<int>(winners.size()) < c.winners - (c.playerPlace >= 0 ? 1 : 0))
                winners.push_back(e->Char);
        if (c.playerPlace >= 0) winners.insert(winners.begin() + c.playerPlace, &player);

        registry_->DropoutCharacters(winners);
        EXPECT_EQ(Places(), std::vector<int>{c.expectedPlace}) << c.active << "/" << c.passing;
        EXPECT_EQ(Count(true), c.expectedDropped) << c.active << "/" << c.passing;
        EXPECT_EQ(registry_->Player()->IsDropped, c.playerPlace < 0) << c.active << "/" << c.passing;
        for (const auto& e : registry_->GetAllCharacters()) {
            EXPECT_TRUE(e->IsActive);  // active until the next level loads
            if (std::find(winners.begin(), winners.end(), e->Char) != winners.end()) {
                EXPECT_FALSE(e->IsDropped);
            }
        }
    }
}

TEST_F(CharactersManagerTest, UnactiveCharactersRemovesTheDroppedOnce) {
    PlayLevel(2);
    auto& player = Spawn<CharacterPlayer>("Player");
    auto& a = Spawn<CharacterBot>("A");
    auto& b = Spawn<CharacterBot>("B");
    auto& gone = Spawn<CharacterBot>("Gone");
    Start();
    registry_->DropoutCharacters({&player, &a});
    Engine::Destroy(gone.gameObject());  // a dropped character destroyed before the removal
    Start();
    registry_->UnactiveCharacters();  // must not reach into the destroyed one
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(player.gameObject().activeSelf());
    ASSERT_EQ(registry_->GetActiveCharacters().size(), 2u);
    EXPECT_EQ(Count(true), 2);  // still marked dropped

    b.gameObject().SetActive(true);  // someone else switched it on again
    registry_->UnactiveCharacters();
    EXPECT_TRUE(b.gameObject().activeSelf());  // an entry is removed only once

    registry_->ResetCharacter();
    EXPECT_TRUE(registry_->GetAllCharacters().empty());
    EXPECT_TRUE(registry_->Player());  // the player's entry survives the reset
}

TEST_F(CharactersManagerTest, LevelWithoutSettingsDropsExactlyTheNonQualifiers) {
    game_->Get<Kerfuzz::Game::GameManager>().SetGameMode(Kerfuzz::Game::GameMode::SoloMap);
    game_->Get<Kerfuzz::Level::LevelManager>().StartLevel("no_such_level");
    auto& player = Spawn<CharacterPlayer>("Player");
    Spawn<CharacterBot>("A");
    Spawn<CharacterBot>("B");
    Start();
    Engine::ScopedLogCapture log;
    registry_->DropoutCharacters({&player});
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "Level no_such_level has no settings"), 1);
    EXPECT_EQ(Count(true), 2);
    EXPECT_EQ(Places(), std::vector<int>{0});
}

}  // namespace
