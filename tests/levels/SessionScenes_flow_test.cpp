// The scenes every session loads beside its level, as a session loads them: the characters scene (the
// player and a field of bots with random looks, each driving a navigation agent) and the level finish
// scene (a cell for every character, its camera and counter, the celebration).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>

#include "support/TestGame.h"
#include "app/Composition.h"
#include "characters/CharacterAnimation.h"
#include "characters/CharacterAnimator.h"
#include "characters/CharacterMenuController.h"
#include "characters/BotController.h"
#include "characters/CharacterPlayer.h"
#include "characters/CharactersManager.h"
#include "core/Configs.h"
#include "core/DeploymentSettings.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/PreferencesStore.h"
#include "engine/platform/AdNetwork.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "levels/dropout/DropoutController.h"
#include "levels/dropout/DropoutElement.h"
#include "progression/WinSesionController.h"
#include "ui/LocalizationWrapper.h"

namespace {

// A series session started from the real main scene and run until its first level is set up.
class SessionScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = KerfuzzTest::StartTestGame(dir_, "session_scenes", true);
        ASSERT_TRUE(game_->LoadMainScene());
        log_.emplace();
        auto& gm = game_->Get<Kerfuzz::Game::GameManager>();
        gm.SetGameMode(Kerfuzz::Game::GameMode::Series);
        gm.StartSession();
        for (int i = 0; i < 3000 && !gm.IsLevelLoadComplete(); ++i) Engine::Loop::RunFrame(1.0f / 60);
        ASSERT_TRUE(gm.IsLevelLoadComplete());
    }
    void TearDown() override {
        log_.reset();
        game_.reset();
        Engine::Platform::AdNetwork::Reset();
        Engine::PreferencesStore::Open(":memory:");
        std::filesystem::remove_all(dir_);
    }
    template <class T>
    T* InFinishScene() {
        Engine::Scene* finish = Engine::SceneManager::GetSceneByName("LevelFinishScene");
        if (!finish) return nullptr;
        for (Engine::GameObject* go : finish->GetRootGameObjects())
            if (auto* c = go->GetComponent<T>()) return c;
        return nullptr;
    }
    void RunFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Engine::Loop::RunFrame(1.0f / 60);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Kerfuzz::App::Composition> game_;
    std::optional<Engine::ScopedLogCapture> log_;
};

TEST_F(SessionScenesTest, TheCharactersAndFinishScenesHoldAFullField) {
    auto& game = game_;
    for (const char* scene : {"DevArena", "LevelFinishScene"}) {
        ASSERT_NE(Engine::SceneManager::GetSceneByName(scene), nullptr) << scene;
        for (const auto& e : (*log_)->Entries())
            EXPECT_FALSE(e.level == Engine::LogLevel::Error && e.message.find(scene) != std::string::npos) << e.message;
    }

    // The player and MaxCountChar - 1 bots, each bot with an agent template; looks drawn at random.
    const int field = game->Get<Kerfuzz::Level::LevelConfig>().MaxCountChar;
    const auto& registry = game->Get<Kerfuzz::Character::CharactersManager>().GetAllCharacters();
    ASSERT_EQ(static_cast<int>(registry.size()), field);
    int players = 0;
    std::set<std::pair<float, float>> skins;
    std::set<std::tuple<float, float, float>> tints;
    const int uv = Engine::Shader::PropertyToID("_MainTex_ST");
    const int mask = Engine::Shader::PropertyToID("_MaskColor");
    for (const auto& e : registry) {
        Engine::GameObject& go = e->Char->gameObject();
        if (e->IsPlayer) {
            ++players;
            EXPECT_EQ(go.GetComponent<Kerfuzz::Character::BotController>(), nullptr);  // the player is never a bot
            continue;
        }
        auto* bot = go.GetComponent<Kerfuzz::Character::BotController>();
        ASSERT_NE(bot, nullptr) << go.name();
        EXPECT_TRUE(bot->agentPrefab.valid());
        Engine::Transform* body = go.transform().Find("Look/Body");
        ASSERT_NE(body, nullptr);
        Engine::MaterialPropertyBlock block;
        body->gameObject().GetComponent<Engine::MeshRenderer>()->GetPropertyBlock(block);
        skins.insert({block.GetVector(uv).z, block.GetVector(uv).w});
        const glm::vec4 c = block.GetVector(mask);
        tints.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(players, 1);
    EXPECT_GT(skins.size(), 3u);
    EXPECT_GT(tints.size(), static_cast<size_t>(field / 2));

    // A cell for every character of a full field, and the screen's and the celebration's parts.
    auto* dropout = InFinishScene<Kerfuzz::Dropout::DropoutController>();
    auto* win = InFinishScene<Kerfuzz::WinSesion::WinSesionController>();
    ASSERT_NE(dropout, nullptr);
    ASSERT_GE(static_cast<int>(dropout->DropoutElements.size()), field);
    for (auto* cell : dropout->DropoutElements) {
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->PosChar && cell->Mesh && cell->Trans);
    }
    EXPECT_TRUE(dropout->Camera && dropout->EndPosCamera && dropout->LostText && dropout->LostBack && dropout->PostGameBack);
    EXPECT_FALSE(dropout->DropObj->activeSelf());  // hidden until a level completes
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->WinObject && win->CharacterObject && win->CharacterMenuController && win->CharacterRack && win->WinPanel &&
                win->Particle && win->BackTrans && win->DownPosBack && win->UpPosBack);
    EXPECT_FALSE(win->WinObject->activeSelf());
}

// The celebration's character is a showcase of the player's own look: it stands on the rack, jumps
// with the win animation, drops to the stage once the rack is gone and stays upright there.
TEST_F(SessionScenesTest, TheCelebrationCharacterCheersAndLandsUprightOnTheStage) {
    auto* win = InFinishScene<Kerfuzz::WinSesion::WinSesionController>();
    ASSERT_NE(win, nullptr);
    ASSERT_NE(win->CharacterMenuController, nullptr);
    auto* body = win->CharacterObject->GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    auto* animator = win->CharacterObject->transform().Find("Body")->gameObject().GetComponent<
        GameWorld::Characters::CharacterAnimator>();
    ASSERT_NE(animator, nullptr);
    const float standing = win->CharacterObject->transform().position().y;

    win->Open();
    // The win is announced in the player's language.
    bool announced = false;
    for (auto* text : win->WinObject->GetComponentsInChildren<Engine::UI::Text>())
        announced = announced || text->text == Kerfuzz::Localization::LocalizationWrapper::GetLoc("Game.Win.Champion");
    EXPECT_TRUE(announced);
    RunFor(0.5f);
    EXPECT_TRUE(body->isKinematic());  // still on the rack while the panel grows in
    EXPECT_NEAR(win->CharacterObject->transform().position().y, standing, 1e-3f);
    RunFor(0.5f);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_GT(win->CharacterObject->transform().position().y, standing + 0.3f);  // in the air
    ASSERT_NE(animator->CurrentAnimation(), nullptr);
    ASSERT_NE(animator->CurrentAnimation()->animation, nullptr);
    EXPECT_EQ(animator->CurrentAnimation()->animation->name(), "WinBody");

    RunFor(1.1f);  // rack gone, landed on the stage, not yet handed over
    EXPECT_FALSE(win->HandedOver());
    EXPECT_FALSE(win->CharacterRack->activeSelf());
    Engine::Transform* stage = win->CharacterRack->transform().parent()->Find("Stage");
    ASSERT_NE(stage, nullptr);
    const float stageTop = stage->position().y + stage->lossyScale().y;  // a cylinder two units tall
    EXPECT_NEAR(win->CharacterObject->transform().position().y, stageTop, 0.1f);
    EXPECT_GT(glm::dot(win->CharacterObject->transform().up(), glm::vec3(0, 1, 0)), 0.9f);
    EXPECT_LT(glm::length(body->velocity()), 0.5f);
}

}  // namespace
